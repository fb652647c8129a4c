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
