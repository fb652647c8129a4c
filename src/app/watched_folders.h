#pragma once

#include <QString>

// The watched folders: every file dropped into the sending folder is sent to the group named in its file name, and
// every file dropped into the import folder is imported without a window. A file moves into the folder's "Done/"
// before it is processed, so that a crash never processes it twice, and on into "Failed/" when processing fails.

inline constexpr const char* kWatchedSendKinds = "*.qvn;*.vtmsg;*.htm;*.html;*.txt";
inline constexpr const char* kWatchedImportKinds =
    "*.formtxt;*.txt;*.csv;*.xls;*.xlsx;*.xlsm;*.xlsb;*.xltx;*.xltm;*.mdb;*.odt;*.adt;*.vtscript";

/// "Done/" and "Failed/" below the watched folder.
QString WatchedDoneFolder(const QString& folder);
QString WatchedFailedFolder(const QString& folder);

/// Processes every matching file of one watched folder, not of its sub-folders, in name order: send true for the
/// sending folder, false for the import folder. An empty folder name does nothing.
void ProcessWatchedFolder(const QString& folder, bool send);
