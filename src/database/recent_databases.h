#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The list folders opened most recently, newest first, which the File menu shows. The list is read from
// "Recent.txt" in the per-user data folder when the data module starts, and written there when the main window
// closes.

struct TRecentDatabases {
    static constexpr int kMaxEntries = 10;

    QStringList Paths;
};

/// The program's one list.
TRecentDatabases& RecentDatabases();

/// "Recent.txt" in the per-user data folder.
QString RecentDatabasesFileName();
/// Replaces the list by the file's lines; a missing file empties it. Never raises.
void LoadRecentDatabases(const QString& fileName = RecentDatabasesFileName());
/// False when the file could not be written.
bool SaveRecentDatabases(const QString& fileName = RecentDatabasesFileName());

/// Moves the folder to the top, or adds it there, dropping the oldest entry of a full list. Folders that differ
/// only in letter case count as one; the new text stays.
void AddPathToRecentDatabasesList(const QString& folder);
/// With prune, drops the entries whose folder holds no list; then rebuilds the menu.
void UpdateRecentDatabasesList(bool prune);

struct RecentDatabaseItem {
    QString Title;  ///< The list's name from its information file, else the folder's own name.
    QString Path;   ///< The full folder, as the menu's hint; the menu shortens it for its notes.
};
/// The menu's entries, in list order.
QList<RecentDatabaseItem> RecentDatabaseItems();
