#pragma once

#include <QString>

class Table;

/// What the runner does to each table of the open list. The numbers appear in its error texts.
enum class TableAction {
    Open = 1,  ///< Opens, repairing damage once.
    Close = 2,
    SetExclusive = 3,  ///< Sets the table's exclusive flag to the runner's flag.
    Repair = 4,        ///< Only where the table's file exists.
    Optimize = 5,      ///< Only where the table's file exists.
    Flush = 6,
    Lock = 7,
    Unlock = 8,
    Upgrade = 9,  ///< To the engine's current file format; only where the table's file exists.
};

/// Opens the table. When the engine reports damage, the database is repaired under a progress window and the table
/// opened again; a second failure, or any other error, reaches the caller.
void OpenTableWithRepair(Table& table);

/// Applies one action to every table of the data module in a fixed order: the thirteen list tables and, for opening
/// and closing only, the two extra cursors. A repair or optimisation that the user cancels stops after the table at
/// hand. Gives false when a cancel skipped tables. Raises EError "Error on action (%d): %s".
bool DoActionOnAllTables(TableAction action, bool flag = false);

void OpenAllTables();
/// Also closes the statistics, group activity and shared queries.
void CloseAllTables();
void SetAllTablesExclusive(bool exclusive);
/// False when a cancel skipped tables. The progress window is hidden afterwards, also after an error.
bool RepairAllTables();
bool OptimizeAllTables();
void FlushAllTables();
void LockAllTables();
void UnlockAllTables();
void UpgradeAllTables();

/// Where one table's own percentage puts the whole run, on the scale on which each table has its share.
int GetOverallTableProgress(const QString& tableFileName, int percent);

/// The progress of the engine on one table, shown in the cancellable progress window. The window's cancel is not
/// passed back to the engine: the runner stops after the table.
void QVTableRepairProgress(const QString& tableFileName, const QString& step, int percent);
void QVTableOptimizeProgress(const QString& tableFileName, int percent);
/// A change of layout shows in the main window's caption.
void QVTableRestructureProgress(const QString& tableFileName, int percent);

/// Repairs the whole database after an optional question, and says how it went. The tables must be closed. Gives
/// true when the repair went through every table.
bool RepairDatabase(bool ask);
/// The maintenance run's repair and compaction, with the tables closed meanwhile and opened again at the end.
void OptimizeDatabase(bool repair, bool optimize);
