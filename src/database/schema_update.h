#pragma once

#include "database/table_definition.h"

#include <QList>
#include <QString>

class Database;

/// How the list's tables are created or brought to this layout.
struct TableSetup {
    QString Folder;               ///< Not used by the forms that are given an open database.
    bool CompressIndexes = true;  ///< The CompressDBIndexes setting; the engine's indexes have no compression to set.
    bool ShowProgress = false;
    bool CheckTables = false;   ///< Checks each table after its layout and repairs it when damaged; only with progress.
    QList<TableNumber> Tables;  ///< Empty for every table.
    bool KeepBackups = true;    ///< Keeps a copy of the database file before the first table whose layout changes.
    bool SharedFolder = false;  ///< How the folder is opened: as the data module opens a shared one.
};

/// Creates each missing table of the set and brings each existing one to this layout, keeping every row. Errors of
/// the engine are not caught: they reach the caller after the progress is hidden.
void CreateOrAlterAllTables(const TableSetup& setup);
/// The same on a database that is open already.
void CreateOrAlterAllTables(Database& database, const TableSetup& setup);

/// The same for the sending tasks table alone.
void CreateOrAlterTaskTable(const QString& folder, bool compressIndexes, bool keepBackups);
void CreateOrAlterTaskTable(Database& database, bool compressIndexes, bool keepBackups);

/// The lower of the layout versions of the members and the tasks tables: kTableVersion for a database of this
/// layout.
int GetDatabaseVersion(const Database& database);

/// The file that keeps the database as it was before its layout changed, beside the database's own file.
QString LayoutBackupFileName(const Database& database);
