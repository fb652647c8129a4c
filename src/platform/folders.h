#pragma once

#include <QString>

// Where the program keeps its files on this machine. Every folder is given with a trailing "/".

/// The per-user data folder, $XDG_DATA_HOME/Vantorel/Quorvane/, made with mode 0700 when missing. Empty when it cannot
/// be made: it never falls back to a folder that other users can read.
QString UserDataFolder();
/// The per-user data folder of one of the maker's products, $XDG_DATA_HOME/Vantorel/<product>/. With create, a
/// missing folder is made with mode 0700, and a folder that cannot be made gives an empty text.
QString MakerDataFolder(const QString& product, bool create);
/// The folder of the per-user registry file, $XDG_CONFIG_HOME/Vantorel/Quorvane/, made with mode 0700 when missing.
QString UserConfigFolder();
/// The folder that holds the program file.
QString ProgramFolder();
/// The shipped files: ../share/quorvane/ from the program, in the build tree as when installed.
QString SharedDataFolder();
/// The system's temporary folder.
QString SystemTempFolder();
/// A private folder for this run's temporary files, mode 0700, removed when the program ends.
QString RunTempFolder();
/// The user's own temporary folder, $XDG_CACHE_HOME/Vantorel/Quorvane/Temp/, made with mode 0700 when missing, for
/// files that must outlive the run that made them (a queued message's attachments). Empty when it cannot be made.
QString UserTempFolder();
/// The user's documents folder.
QString DocumentsFolder();
/// Makes a folder and each missing folder above it with mode 0700. True when the folder exists afterwards.
bool MakePrivateFolder(const QString& folder);
/// Names a runtime folder of the user's own, when the session gives none, before the application object exists. A run
/// from cron or a timer has no session, and the toolkit would otherwise fall back to a folder of its own and say so on
/// standard error at every run, which cron mails to the user. The folder is $TMPDIR/runtime-UID, mode 0700: one that
/// is a link, another user's or open to others is not taken, and is left to the toolkit's own checks.
void PrepareRuntimeFolder();
