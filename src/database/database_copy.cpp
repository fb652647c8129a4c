/*
 * Copies, lists and deletes the files of a list's folder, and copies its settings folder.
 * ListDatabaseFiles decides which files belong to a list, and both the copying and the deleting
 * start from its result. Each file is then copied either through the database engine or byte by
 * byte, depending on HoldsDatabase, because a file that a connection holds open must not be opened
 * a second time here. ReadableCopyOf and ReadableFiles use the same engine copy for single files
 * that others want to read. Failures end as a false, -1 or empty result plus a log entry or a
 * message.
 */
#include "database/database_copy.h"

#include "database/data_module.h"
#include "database/list_host.h"
#include "foundation/debug_log.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/settings_folder.h"
#include "platform/file_locks.h"
#include "platform/program_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

namespace {

// The least number of matching files that makes a folder count as a list; a list may hold more.
constexpr int kTablesInDatabase = 13;
// Serves both as the exception's text and as the mark by which CopyDatabaseToFolder recognises a
// cancel.
const QString kCancelled = "Backup was Cancelled!";

// Folder names here are joined to file names by plain appending, so they need exactly one slash at
// the end.
QString WithSlash(const QString& folder)
{
    return folder.endsWith('/') ? folder : folder + '/';
}

// The suffix is what follows the last dot, so "QVN_MAIN.DAT" passes, while "qvn_main.dat-wal" has
// the suffix "dat-wal" and is left out. "qvn_sent.dat" does not begin with "qvn_send_task" and so
// passes in either case.
bool IsDatabaseFileName(const QString& name, bool includeSendTasks)
{
    if (!name.startsWith("qvn_", Qt::CaseInsensitive))
        return false;
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix != "ddt" && suffix != "dat" && suffix != "idx" && suffix != "blb")
        return false;
    return includeSendTasks || !name.startsWith("qvn_send_task", Qt::CaseInsensitive);
}

/// Whether the file holds a database of the engine rather than a marker or a side file.
bool HoldsDatabase(const QString& fileName)
{
    // Only the engine opens a list's files, and a descriptor of our own would drop its locks when it closes.
    if (ProcessHasFileOpen(fileName))
        return true;
    QFile file(fileName);
    // The header ends in a zero byte, so the length 16 must be given: without it the array would
    // stop after 15 characters and never equal the 16 bytes read. A shorter file never matches.
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3\0", 16);
}

// Compares absolute paths, so a relative name and a full one can match, and neither file has to
// exist.
bool SameFile(const QString& a, const QString& b)
{
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

/// A database file is copied through the engine, which gives one committed state even while another connection
/// writes it and takes what still waits in its log; a byte copy could give neither.
void CopyDatabaseFile(const QString& source, const QString& target)
{
    TdmQV& dm = dmQV();
    // A file that belongs to one of the two open connections is backed up through that same
    // connection.
    if (dm.DBQV.IsOpen() && SameFile(source, dm.DBQV.Folder() + dm.DBQV.Options().MainFileName)) {
        dm.DBQV.BackupTo(target);
        return;
    }
    if (dm.SendListDB.IsOpen() && SameFile(source, dm.SendListDB.Folder() + dm.SendListDB.Options().MainFileName)) {
        dm.SendListDB.BackupTo(target);
        return;
    }
    // A file of neither connection gets one of its own, which lasts only for this copy.
    Database closed;
    closed.OpenFile(source, true);
    closed.BackupTo(target);
}

// Turns an exception from the engine into the same false that a failed byte copy gives, so the
// caller has one failure to handle. The exception's text goes to the log only.
bool CopyOneFile(const QString& source, const QString& target)
{
    try {
        if (HoldsDatabase(source))
            CopyDatabaseFile(source, target);
        else if (!CopyFileChecked(source, target))
            return false;
        return true;
    } catch (const std::exception& error) {
        AddToDebugLog("CopyDatabaseToFolder", "%s: %s", source, ErrorText(error));
        return false;
    }
}

/// The files directly in a folder, hidden ones included; nothing when it cannot be listed.
std::optional<QStringList> FilesIn(const QString& folder)
{
    const QDir dir(folder);
    // No value means that the folder is missing, while an empty list means that it has no files;
    // SettingsFolderCopy treats the two differently.
    if (!dir.exists())
        return std::nullopt;
    return dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Copies one folder level per Run call with the same options each time. It keeps a reference to
// the options, so they must outlive it.
class SettingsFolderCopy {
public:
    explicit SettingsFolderCopy(const SettingsCopy& copy) : m_copy(copy) {}

    /// False when a file could not be copied or the folder could not be read; only a missing sub-folder is
    /// allowed, since a settings folder need not have one.
    bool Run(const QString& source, const QString& target, bool mayBeMissing)
    {
        const std::optional<QStringList> files = FilesIn(source);
        if (!files) {
            if (mayBeMissing)
                return true;
            return Fail("Error processing folder, " + source);
        }
        for (const QString& name : *files) {
            const QString targetFile = target + name;
            // Without AskOverwrite nobody was asked, so a file already in the target stays and
            // does not count as a failure.
            if (!m_copy.AskOverwrite && QFileInfo::exists(targetFile))
                continue;
            // Stops at the first file that fails; the files copied before it stay in the target.
            if (!CopyFileChecked(source + name, targetFile))
                return Fail("Error copying file, " + source + name);
        }
        return true;
    }

private:
    // Gives false in every case, so that Run can report and return in one statement.
    bool Fail(const QString& text) const
    {
        AddToDebugLog("CopySettingsToFolder", text);
        if (m_copy.ShowErrors)
            ShowError(text);
        return false;
    }

    const SettingsCopy& m_copy;
};

}  // namespace

QString ReadableCopyOf(const QString& fileName, const QString& copyFolder)
{
    // A file that no connection holds can be read directly, so no copy is made and the caller gets
    // the same name back.
    if (!ProcessHasFileOpen(fileName))
        return fileName;
    // These files make sense only beside their database, and the engine's copy of it already
    // includes what they hold.
    for (const char* side : {"-wal", "-shm", "-journal"})
        if (fileName.endsWith(side))
            return {};
    const QString copy = WithSlash(copyFolder) + QFileInfo(fileName).fileName();
    try {
        // Clears away an earlier copy of the same name, so that the backup does not meet old
        // content.
        QFile::remove(copy);
        CopyDatabaseFile(fileName, copy);
        return copy;
    } catch (const std::exception& error) {
        AddToDebugLog("ReadableCopyOf", "%s: %s", fileName, ErrorText(error));
        return {};
    }
}

QStringList ReadableFiles(const QStringList& files, const QString& copyParent)
{
    // Stays empty until the first file that needs a copy, so a call with no open files creates no
    // folder.
    std::optional<QTemporaryDir> copies;
    QStringList readable;
    for (const QString& file : files) {
        if (file.isEmpty())
            continue;
        if (!ProcessHasFileOpen(file)) {
            readable << file;
            continue;
        }
        if (!copies) {
            // Never a folder relative to the working folder, which is the list's own.
            if (copyParent.isEmpty() || !QFileInfo(copyParent).isDir())
                continue;
            copies.emplace(WithSlash(copyParent) + "copies-XXXXXX");
            // The copies must outlast this function, since the caller gets only their paths; with
            // automatic removal they would vanish on return.
            copies->setAutoRemove(false);
        }
        if (copies->isValid())
            if (const QString copy = ReadableCopyOf(file, copies->path()); !copy.isEmpty())
                readable << copy;
    }
    // rmdir removes only an empty folder, so this clears up when every copy failed and does
    // nothing when there is one.
    if (copies && copies->isValid())
        QDir().rmdir(copies->path());
    return readable;
}

int ListDatabaseFiles(QStringList& list, const QString& folder, bool includeSendTasks)
{
    list.clear();
    try {
        const QDir dir(folder);
        if (!dir.exists()) {
            AddToDebugLog("ListDatabaseFiles", "Find files error: %s", folder);
            return -1;
        }
        qint32 size = 0;
        const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Unsorted);
        for (const QFileInfo& entry : entries) {
            if (!IsDatabaseFileName(entry.fileName(), includeSendTasks))
                continue;
            list << entry.absoluteFilePath();
            // Each file is rounded down by itself: files of 1536 and 1000 bytes add 1 and 0,
            // although together they exceed 2 KiB.
            size += static_cast<qint32>(entry.size() / 1024);
        }
        // The list is not cleared here, so a caller can still see how many files there were.
        if (list.size() < kTablesInDatabase) {
            AddToDebugLog("ListDatabaseFiles", "Invalid Folder: %s", folder);
            return -1;
        }
        return size;
    } catch (const std::exception& error) {
        AddToDebugLog("ListDatabaseFiles", "Error: %s", ErrorText(error));
        return -1;
    }
}

int GetDatabaseFilesInfo(const QString& folder, int& fileCount)
{
    QStringList files;
    const int size = ListDatabaseFiles(files, folder, true);
    // The count is valid even when the size is -1: a folder with five matching files gives -1 and
    // a fileCount of 5, and a missing folder gives -1 and 0.
    fileCount = static_cast<int>(files.size());
    return size;
}

bool CopyDatabaseToFolder(const DatabaseCopy& copy)
{
    const auto hourglass = ShowHourglass();
    const ProgressScope progress;
    const QString caption = copy.IsBackup ? "Backing Up Database" : "Copying Database";
    const QString message = copy.IsBackup ? "Your mailing list is being backed-up prior to upgrading"
                                          : "Copying your mailing list to a new folder";
    const QString source = WithSlash(copy.Source);
    const QString target = WithSlash(copy.Target);

    // Starts as the caller's permission and turns true once the user agrees. The handler below
    // reads it to decide whether the target files may be deleted.
    bool overwriteAllowed = copy.Overwrite;
    QStringList copied;
    try {
        if (!ForceFolder(target))
            throw EError("Cannot create: " + target);
        QStringList files;
        if (ListDatabaseFiles(files, source, copy.IncludeSendTasks) < 0)
            throw EError("Cannot find database files in: " + source);
        for (qsizetype i = 0; i < files.size(); ++i) {
            // A cancel is thrown like an error so that it passes through the same clean-up.
            if (!UpdateProgress({.Caption = caption, .Message = message, .Position = i, .Total = files.size()}))
                throw EError(kCancelled);
            const QString targetFile = target + QFileInfo(files[i]).fileName();
            if (!overwriteAllowed && QFileInfo::exists(targetFile)) {
                if (!Confirm(Format("A Quorvane database already exists in the folder, %s.\n\nAre you sure you want "
                                    "to overwrite it?",
                                    target)))
                    return false;
                // One yes covers the remaining files, and it also keeps the handler from deleting
                // files that replaced older ones.
                overwriteAllowed = true;
            }
            // Noted before the copying starts, so that a half-written file is removed too.
            copied << targetFile;
            if (!CopyOneFile(files[i], targetFile))
                throw EError("Error copying files.  Check there is sufficient disk space");
        }
        if (copy.CopySettings && EachDBHasOwnSettings() && FolderExists(source + "Config/"))
            CopySettingsToFolder({.Source = source + "Config/",
                                  .Target = target + "Config/",
                                  .AskOverwrite = copy.Overwrite,
                                  .SaveSettingsFirst = true,
                                  .ShowErrors = copy.ShowErrors});
        return true;
    } catch (const std::exception& error) {
        const QString text = ErrorText(error);
        AddToDebugLog("CopyDatabaseToFolder", "Error: %s", text);
        // While this is still false, no noted file existed before the copy, so deleting them
        // destroys nothing of the user's. The folder goes only if it is then empty.
        if (!overwriteAllowed) {
            for (const QString& file : std::as_const(copied))
                DeleteFileSafe(file);
            QDir().rmdir(target);
        }
        if (copy.ShowErrors && text != kCancelled)
            ShowError("An error was encountered copying your database: " + text);
        return false;
    }
}

void PromptToCopyDatabase(bool showDone)
{
    const QString target =
        PromptForFolder({.Caption = "Copy Database",
                         .Heading = "Select a destination folder to copy your database\nNote: It is recommended that "
                                    "you create a new folder",
                         .NewFolderButton = true});
    if (target.isEmpty())
        return;
    // Overwrite stays false, so a target that already holds a list leads to a question first.
    const bool copied = CopyDatabaseToFolder({.Source = dmQV().DBQV.Folder(),
                                              .Target = target,
                                              .ShowErrors = true,
                                              .CopySettings = true,
                                              .IncludeSendTasks = true});
    if (copied && showDone)
        ShowInformation(QString("Your database has been copied to: \n%1\n\n(Use \"File > Open Mailing List\" to switch "
                                "to the copied database)")
                            .arg(target));
}

bool CopySettingsToFolder(const SettingsCopy& copy)
{
    const auto hourglass = ShowHourglass();
    const QString source = WithSlash(copy.Source);
    const QString target = WithSlash(copy.Target);
    try {
        // Only "Settings.ini" in the target is checked, and one yes covers all the files, those in
        // the sub-folders included.
        if (copy.AskOverwrite && QFileInfo::exists(target + "Settings.ini") &&
            !Confirm(Format("Settings files already exist in the folder, %s.\n\nAre you sure you want to overwrite "
                            "them?",
                            target)))
            return false;
        for (const QString& folder : {target, target + "Responder/", target + "GroupMessages/"})
            if (!ForceFolder(folder))
                throw EError("Unable to create folder: " + folder);
        // Writes the settings in memory to their files before these are read, so the copy has the
        // current values.
        if (copy.SaveSettingsFirst)
            dmQV().Host().SaveAllSettings();
    } catch (const std::exception& error) {
        AddToDebugLog("CopySettingsToFolder", "Error: %s", ErrorText(error));
        if (copy.ShowErrors)
            ShowError(ErrorText(error));
        return false;
    }
    SettingsFolderCopy folders(copy);
    bool copied = folders.Run(source, target, false);
    for (const QString sub : {"Responder/", "GroupMessages/"})
        copied = folders.Run(source + sub, target + sub, true) && copied;
    return copied;
}

void PromptToCopySettings(bool showDone)
{
    const QString folder = PromptForFolder({.Caption = "Specify a folder to copy your current settings to:"});
    if (folder.isEmpty())
        return;
    if (CopySettingsToFolder({.Source = GetSettingsFolder(),
                              .Target = folder,
                              .AskOverwrite = true,
                              .SaveSettingsFirst = true,
                              .ShowErrors = true}) &&
        showDone)
        ShowInformation("Your settings have been copied to: \n" + folder);
}

bool DeleteDatabaseFilesInFolder(const QString& folder)
{
    const auto hourglass = ShowHourglass();
    const ProgressScope progress;
    try {
        QStringList files;
        // A folder with fewer than thirteen matching files is refused before anything is deleted.
        if (ListDatabaseFiles(files, folder, true) < 0)
            throw EError("Cannot find database files in: " + folder);
        for (qsizetype i = 0; i < files.size(); ++i) {
            // A cancel keeps the files not yet reached, but those already deleted do not come
            // back.
            if (!UpdateProgress({.Caption = "Deleting Database Backup",
                                 .Message = "Your backup mailing list is being deleted",
                                 .Position = i,
                                 .Total = files.size()}))
                return false;
            if (!DeleteFileSafe(files[i]))
                throw EError("Unable to delete file: " + files[i]);
        }
        QDir().rmdir(folder);
        return true;
    } catch (const std::exception& error) {
        ShowError("An error was encountered deleting your database: " + ErrorText(error));
        return false;
    }
}

QString FindSendLogFile(const QString& storedPath)
{
    if (FileExistsQuiet(storedPath))
        return storedPath;
    const Database& database = dmQV().DBQV;
    if (!database.IsOpen())
        return storedPath;
    // A path stored on another system may use either separator.
    const QString name = storedPath.mid(std::max(storedPath.lastIndexOf('/'), storedPath.lastIndexOf('\\')) + 1);
    const QString moved = database.Folder() + "SendLogs/" + name;
    // An empty name, from a path that ends in a separator, would point at the folder itself.
    return !name.isEmpty() && FileExistsQuiet(moved) ? moved : storedPath;
}
