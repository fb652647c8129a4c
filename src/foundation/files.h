#pragma once

#include "platform/date_time.h"

#include <QString>
#include <QStringList>

// Folder, file and shell routines. A folder that they return ends in "/". They report failure by their result and
// show a message only when a flag asks for one.

/// The per-user folder of a product of the maker, with "/". With mustExist, a folder that cannot be made gives the
/// private temporary folder of this run instead.
QString VendorDataFolder(const QString& product = "Quorvane", bool mustExist = true);
QString TempFolder();
QString RemoveSlash(QStringView folder);

bool FolderExists(const QString& folder);
bool ForceFolder(const QString& folder, bool ask = false, bool showErrors = false);
bool EnsureFolder(const QString& folder, bool showErrors = false);

bool FileExistsSafe(const QString& fileName);
bool DeleteFileSafe(const QString& fileName);
/// A name that no file has yet: the name itself, or one with a number after the separator ("(" and "[" enclose it).
QString UniqueFileName(const QString& fileName, const QString& separator = "_", int minDigits = 0);

/// The whole file as text. Raises EError when the file cannot be opened.
QString LoadFileText(const QString& fileName);
bool SaveFileText(const QString& fileName, const QString& text);

struct LogAppend {
    bool Rewrite = false;
    int MaxMB = 0;        ///< 0 never moves the file aside; more than 10 counts as 10.
    QString RotatedName;  ///< Where a full file goes; empty gives its name with "-yyyy-mm-dd" before the extension.
};
/// Appends a line to a text file, first moving a file that has grown past its limit aside.
bool AppendToLogFile(const QString& fileName, const QString& line, const LogAppend& options = {});

/// Parameter 1, 2, 3 or 4 is this switch, ignoring case; a value after a colon is part of the parameter.
bool HasSwitch(QStringView name);
