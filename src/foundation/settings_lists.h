#pragma once

#include <QString>
#include <QStringList>

// The option lists of the settings folder: plain text files, one entry a line.

/// Loads a list from the file of that name in the settings folder and gives true. When that file is missing, the
/// list is loaded from the default file when one is given, and is emptied otherwise; the result is then false. A
/// file that cannot be read shows an error, leaves the list as it was and gives false.
bool LoadListFromSettingsFile(QStringList& list, const QString& fileName, const QString& defaultPath = {});
/// Writes a list to the file of that name in the settings folder; raises EError when it cannot be written.
void SaveListToSettingsFile(const QStringList& list, const QString& fileName);
