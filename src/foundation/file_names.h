#pragma once

#include "platform/date_time.h"

#include <QString>

// File names: their parts, extensions, masks and the characters that they may not hold. Extensions and masks match
// without regard to case, folding the letters a to z.

/// The name without folder and extension.
QString FileNameNoExt(const QString& fileName);
/// The extension with its full stop, such as ".txt"; empty when there is none. A leading full stop opens none.
QString FileExtension(const QString& fileName);
/// The full path of a relative name, with "." and ".." resolved.
QString FullPathName(const QString& fileName);

/// The extension equals ext, written as ".txt" or "*.txt".
bool HasExtension(const QString& fileName, QStringView ext);
/// The extension is one of a list such as "*.htm;*.html" (commas may stand for semicolons). ".NOTHING" in the list
/// stands for names without extension, and "*.*" matches every name.
bool FileMatchesExtList(const QString& fileName, QStringView extList);
bool IsHtmlFileName(const QString& fileName, bool alsoXmlMht = false);
/// The name matches a mask such as "*.txt" or "report-??.csv"; "*.*" and "*" match every name.
bool MatchesFileMask(QStringView name, QStringView mask);

/// Name holds a character that names may not hold here or where they are shared: \ / : * ? " < > |.
bool HasBadFileNameChars(const QString& name, bool showMessage = false);
/// Removes those characters (and the apostrophe when asked), then cuts to maxLength when that is above 0.
QString CleanFileName(const QString& name, bool alsoApostrophe = false, int maxLength = 0);

/// The name with the moment after it, "name_2025-03-12_10-30-00.ext", made free with UniqueFileName.
QString DateTimeStampedFileName(const QString& fileName, const QString& separator, DateTime moment);
/// A free name in the temporary folder for a copy of the file.
QString TempCopyName(const QString& fileName);
