#pragma once

#include <QString>

/// Imports history rows from a text file of lines "DATE,EMAIL,HISTORY[,DETAIL[,DETAILID]]", asking at a bad line
/// whether to go on, and reports how many rows were written.
void ImportHistoryFromFile(const QString& fileName);
