#pragma once

#include <QString>
#include <QStringList>

/// Fills the list with the full paths of a folder's database files: "qvn_*" files directly in it with the extension
/// ".ddt", ".dat", ".idx" or ".blb", the sending tasks' recipient tables ("qvn_send_task*") only when asked for.
/// Gives their size in KiB (each file's rounded down), or -1 when the folder cannot be listed or holds fewer than
/// thirteen such files; the list then holds what was found.
int ListDatabaseFiles(QStringList& list, const QString& folder, bool includeSendTasks);
/// The same with the recipient tables; fileCount is the number of files listed.
int GetDatabaseFilesInfo(const QString& folder, int& fileCount);

struct DatabaseCopy {
    QString Source;
    QString Target;
    bool IsBackup = false;   ///< The safety copy before an upgrade, with its own progress texts.
    bool Overwrite = false;  ///< Replaces files in the target without asking.
    bool ShowErrors = false;
    bool CopySettings = false;  ///< The database's own settings folder goes with it, where it has one.
    bool IncludeSendTasks = false;
};

/// Copies a database's files into a folder. A file that is a database is copied as one consistent state, also while
/// it is open and written. A failed or cancelled copy removes what it copied, unless overwriting was allowed.
bool CopyDatabaseToFolder(const DatabaseCopy& copy);
/// The file to read in place of one that a connection of this program holds open, such as a file of the open list
/// that goes out as an attachment: a copy in the folder given, made through the engine with everything committed.
/// Reading the file itself would drop the engine's locks on it (platform/file_locks.h). The file itself when no
/// connection holds it; empty for the engine's own log and shared-memory files, whose content the copy of their
/// database carries, and when the copy fails.
QString ReadableCopyOf(const QString& fileName, const QString& copyFolder);
/// ReadableCopyOf for each file, the copies in a new folder below copyParent that is made only when a copy is needed
/// (and then left for whoever reads them later); empty names and the files without a readable form are left out.
QStringList ReadableFiles(const QStringList& files, const QString& copyParent);
/// Asks for a folder and copies the open database there, with its settings and the recipient tables.
void PromptToCopyDatabase(bool showDone);

struct SettingsCopy {
    QString Source;
    QString Target;
    bool AskOverwrite = false;  ///< Asks before replacing; without it, files that exist are left as they are.
    bool SaveSettingsFirst = false;
    bool ShowErrors = false;
};

/// Copies the settings files and the "Responder" and "GroupMessages" folders. False when a file could not be
/// copied; source folders without those sub-folders copy without complaint.
bool CopySettingsToFolder(const SettingsCopy& copy);
/// Asks for a folder and copies the settings in use there.
void PromptToCopySettings(bool showDone);

/// Deletes a folder's database files, and the folder when it is then empty.
bool DeleteDatabaseFilesInFolder(const QString& folder);

/// A task's sending log: the stored file when it exists, else the file of that name in the open database's
/// "SendLogs" folder when that exists, else the stored path.
QString FindSendLogFile(const QString& storedPath);
