#pragma once

#include <QString>
#include <QStringList>

// The guard of the engine's locks on the open list.
//
// Under the write-ahead log the engine holds a lock on the list's file and on its shared-memory file for as long as
// it has them open; that is how another program, or a second copy of this one, knows that the list is in use. Any
// close() of another descriptor of those files in this process drops those locks (see platform/file_locks.h). The
// other program then checkpoints and deletes the log under us, and what we commit afterwards is lost at a crash.
// Nothing of ours opens the files, but a dialog may bring in code that does (a file chooser's icons and types, a
// desktop's own dialog), so the windows ask here after each such dialog.

/// The files of the open list, and of the open recipient table, that this process holds open under the write-ahead
/// log but holds no lock on any more. Empty when all is well, or when no such database is open.
QStringList DatabaseFilesWithoutLocks();

/// Logs an error, in the error log and the debug log (and on the console in a debug build), for every file that
/// DatabaseFilesWithoutLocks names; what names the dialog or action that ran just before. True when none lost its
/// locks.
bool CheckDatabaseLocks(const QString& what);
