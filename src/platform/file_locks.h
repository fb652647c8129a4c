#pragma once

#include <QString>

// What this process holds of a file, as the system sees it.
//
// On Linux a close() of any descriptor of a file drops every POSIX lock that the process holds on it, the database
// engine's included. Another program then takes a list for unused, checkpoints its log and deletes the log under the
// running program, whose later commits go into deleted files. So code that would open a file which the engine may
// hold asks ProcessHasFileOpen first, and the guard of the open list asks ProcessHoldsLockOn.

/// Whether a descriptor of this process is open on the file: the same device and inode, under whatever name. False
/// when the file does not exist.
bool ProcessHasFileOpen(const QString& path);

/// Whether the file must not be opened because the database engine may hold it: this process has it open, or it is
/// the write-ahead log, shared memory or rollback journal ("-wal", "-shm", "-journal") beside a file that this process
/// has open. Nothing is opened to find out.
bool ProcessHoldsDatabaseFile(const QString& path);

/// Whether this process holds a POSIX lock on any range of the file. False when the file does not exist or the
/// system shows no locks.
bool ProcessHoldsLockOn(const QString& path);
