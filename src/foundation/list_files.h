#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The option lists of the settings folder: plain text files, one entry a line.

/// The entries of a list file, or nothing when the file cannot be read. A missing file is not read either.
std::optional<QStringList> ReadListFile(const QString& fileName);
/// Replaces the file by the entries, each followed by a line break.
bool WriteListFile(const QString& fileName, const QStringList& entries);

/// Loads a list from the file of that name in the settings folder and gives true. When that file is missing, the
/// list is loaded from the default file when one is given, and is emptied otherwise; the result is then false. A
/// file that cannot be read shows an error, leaves the list as it was and gives false.
bool LoadListFromSettingsFile(QStringList& list, const QString& fileName, const QString& defaultPath = {});
/// Writes a list to the file of that name in the settings folder; raises EError when it cannot be written.
void SaveListToSettingsFile(const QStringList& list, const QString& fileName);
