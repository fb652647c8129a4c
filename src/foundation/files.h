#pragma once

#include "platform/date_time.h"

#include <QStandardPaths>
#include <QString>
#include <QStringList>

// Folder, file and shell routines. A folder that they return ends in "/". They report failure by their result and
// show a message only when a flag asks for one.

/// The per-user folder of a product of the maker, with "/". With mustExist, a folder that cannot be made gives the
/// private temporary folder of this run instead.
QString VendorDataFolder(const QString& product = "Quorvane", bool mustExist = true);
/// This run's private temporary folder, removed when the program ends.
QString TempFolder();
/// A name for a temporary HTML file: "~msg", a random number from 0 to 9998 and ".htm" in TempFolder. The file is
/// not made; two names may meet, so a caller that keeps the file writes it with a fresh name each time.
QString TempHTMLFile();
/// A new folder in TempFolder named Prefix and the present moment; empty when it cannot be made.
QString TimeStampedTempFolder(const QString& prefix, bool showErrors = false);
/// A folder of the desktop's own, such as the pictures or downloads folder, without a trailing "/".
QString SpecialFolder(QStandardPaths::StandardLocation location);
/// The folder in which programs are installed, the one above the program's own folder; without a trailing "/".
QString ProgramFilesFolder();
/// Where the system keeps its own programs, without a trailing "/".
QString SystemFolder();
/// Trims blanks and control characters, then removes one trailing "/" (or ""). The root stays "/".
QString RemoveSlash(QStringView folder);
QString ParentFolder(const QString& folder);
QString LastFolderName(const QString& path);
/// The same folder: folder names here differ by case.
bool SameFolder(const QString& a, const QString& b);

bool FolderExists(const QString& folder);
/// Makes the folder and each missing one above it, asking first when told.
bool ForceFolder(const QString& folder, bool ask = false, bool showErrors = false);
bool EnsureFolder(const QString& folder, bool showErrors = false);
/// Removes an empty folder; an empty name counts as done.
bool RemoveFolderSafe(const QString& folder);
/// The folder itself when no folder has that name, else the first free one with a number after the separator.
QString UniqueFolderName(const QString& folder, const QString& separator = "_");

bool FileExistsQuiet(const QString& fileName);
bool FileExistsSafe(const QString& fileName);
/// The owner may not write the file.
bool IsReadOnly(const QString& fileName);
bool ClearReadOnly(const QString& fileName);

/// Copies over an existing target. A copy of a file onto itself is refused. With compareSizes, true only when both
/// files have the same size afterwards.
bool CopyFileChecked(const QString& source, const QString& target, bool compareSizes = false);
/// Copies, then deletes the source; when the source stays, so does nothing else: the copy is removed again.
bool MoveFileChecked(const QString& source, const QString& target, bool compareSizes = false);
/// True when the file was deleted or there was none; an empty name counts as none.
bool DeleteFileSafe(const QString& fileName);
/// Deletes the files of a folder, not its sub-folders, that match the mask, hidden ones included. A file that cannot
/// be deleted is skipped. Raises EError when the folder or the mask is empty.
bool DeleteFilesByMask(const QString& folder, const QString& mask);

struct FolderCopy {
    QString Mask = "*.*";
    bool ShowErrors = false;
    bool SkipExisting = false;  ///< Leaves a target that exists alone.
};
/// Copies the files of a folder that match the mask, hidden ones included, into another; the first failure ends it.
bool CopyFolderFiles(const QString& sourceFolder, const QString& targetFolder, const FolderCopy& how = {});

struct FileListing {
    QString Mask = "*.*";
    QString ExtList = "*.*";  ///< As FileMatchesExtList reads it.
    bool IncludeHidden = false;
    bool IncludeSystem = false;  ///< Entries that are neither files nor folders, such as sockets and broken links.
    bool IncludeFolders = false;
    bool FullPaths = false;
    bool NoExtensions = false;
    bool ShowErrors = false;
};
/// The entries of a folder, not its sub-folders, sorted by name. False when the folder does not exist.
bool ListFiles(QStringList& list, const QString& folder, const FileListing& how = {});
/// The sub-folders of a folder; with notNewerThan, those changed after it are left out.
bool ListFolders(QStringList& list, const QString& folder, bool fullPaths = false, DateTime notNewerThan = {},
                 bool showErrors = false);

/// The size in bytes; 0 when there is no such file.
qint64 FileSize64(const QString& fileName);
qint64 FileSizeKB(const QString& fileName);
/// Such as "1.5 MB" or "5 GB".
QString SizeText(qint64 bytes);
/// Such as "2 KB"; "999 bytes" only with showSmall.
QString BytesToText(qint64 bytes, bool showSmall = false);
/// The last change of the file, or its creation when asked and known; no date when it cannot be read.
DateTime FileDateSafe(const QString& fileName, bool creationTime = false);
/// A Windows file time, in 100 ns since 1601 UTC as mail programs store it, in local time to the second.
DateTime FileTimeToDateTime(qint64 fileTime);
/// A name that no file has yet: the name itself, or one with a number after the separator ("(" and "[" enclose it).
QString UniqueFileName(const QString& fileName, const QString& separator = "_", int minDigits = 0);

/// The whole file as text. Raises EError when the file cannot be opened.
QString LoadFileText(const QString& fileName);
/// Writes the whole text as UTF-8; the old file stays whole until the new one is complete.
bool SaveFileText(const QString& fileName, const QString& text);
/// True when the file does not exist or the user agrees to overwrite it.
bool ConfirmOverwrite(const QString& fileName);

struct LogAppend {
    bool Rewrite = false;
    int MaxMB = 0;        ///< 0 never moves the file aside; more than 10 counts as 10.
    QString RotatedName;  ///< Where a full file goes; empty gives its name with "-yyyy-mm-dd" before the extension.
};
/// Appends a line to a text file, first moving a file that has grown past its limit aside.
bool AppendToLogFile(const QString& fileName, const QString& line, const LogAppend& options = {});

/// Parameter 1, 2, 3 or 4 is this switch, ignoring case; a value after a colon is part of the parameter.
bool HasSwitch(QStringView name);
