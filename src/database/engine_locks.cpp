/*
 * Finds database files that this process has open but no longer locks, for the main database and
 * the recipient database alike, and logs each one. The findings are collected first and reported
 * afterwards.
 */
#include "database/engine_locks.h"

#include "database/data_module.h"
#include "foundation/debug_log.h"
#include "foundation/debug_logger.h"
#include "platform/file_locks.h"

#include <QtGlobal>

namespace {

void AddFilesWithoutLocks(const Database& database, QStringList& lost)
{
    // A database in memory alone has no folder.
    if (!database.IsOpen() || database.Folder().isEmpty())
        return;
    // The names are joined without a separator, so Folder() must end with one.
    const QString main = database.Folder() + database.Options().MainFileName;
    const QString sharedMemory = main + "-shm";
    // Without the log's shared memory in use the engine holds no lock between transactions.
    if (!ProcessHasFileOpen(sharedMemory))
        return;
    // A file counts as lost only when both tests agree: open here, and without a lock of this
    // process.
    for (const QString& file : {main, sharedMemory})
        if (ProcessHasFileOpen(file) && !ProcessHoldsLockOn(file))
            lost << file;
}

}  // namespace

QStringList DatabaseFilesWithoutLocks()
{
    QStringList lost;
    TdmQV& dm = dmQV();
    AddFilesWithoutLocks(dm.DBQV, lost);
    AddFilesWithoutLocks(dm.SendListDB, lost);
    return lost;
}

bool CheckDatabaseLocks(const QString& what)
{
    const QStringList lost = DatabaseFilesWithoutLocks();
    // Every lost file gets its own log lines before the result is returned.
    for (const QString& file : lost) {
        const QString text = "After " + what + " this program holds no lock on " + file +
                             ": another program may take the list for unused and delete its log";
        WriteErrorLogLine(text);
        AddToDebugLog("CheckDatabaseLocks", text);
#ifndef NDEBUG
        qCritical("%s", qUtf8Printable(text));
#endif
    }
    return lost.isEmpty();
}
