#pragma once

#include "database/table_definition.h"

#include <QString>

// Names in the statements that the program writes: tables by the path of their file in the open list's folder, and
// fields in double quotes, as the dialect reads them. A double quote inside a name is doubled.

/// A field name in double quotes.
QString SqlField(const QString& name);
/// A table of the open list as the quoted path of its file.
QString SqlTable(const TableSpec& table);
/// A text as a literal in single quotes.
QString SqlText(const QString& text);
