#pragma once

#include <QString>

// Where the program keeps its files on this machine. Every folder is given with a trailing "/".

/// The per-user data folder, $XDG_DATA_HOME/Vantorel/Quorvane/, made with mode 0700 when missing. Empty when it cannot
/// be made: it never falls back to a folder that other users can read.
QString UserDataFolder();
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
/// The user's documents folder.
QString DocumentsFolder();
