/*
 * Runs one action over the tables of the open list and builds the repair and compaction runs on
 * it. DoActionOnAllTables passes each table to a single FileWork object, which remembers between
 * tables whether the work on the shared database file is done. Progress of one table is converted
 * to a position in the whole run before it is shown. The cancel flag is shared by all these
 * functions: most entry points clear it, and the runner tests it after each table of a repair or
 * optimisation. OptimizeDatabase closes the tables before that work and opens them again
 * afterwards.
 */
#include "database/table_actions.h"

#include "database/data_module.h"
#include "database/list_host.h"
#include "database/open_database.h"
#include "database/table_events.h"
#include "foundation/debug_log.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/splash_screen.h"
#include "foundation/text.h"
#include "platform/program_state.h"

#include <QFileInfo>

#include <optional>

namespace {

// One table's stretch of the progress bar: Offset is where it begins and Share how long it is. The
// history begins at 182 and takes 200, so the next entry begins at 382. A changed share moves
// every later offset, kOtherShare and kProgressScale with it.
struct TableShare {
    const char* FileName;
    int Offset;
    int Share;
};

// The repair and the compaction of the history take about twice as long as those of the members, and the small
// tables next to nothing: the bar moves by these shares of 515.
constexpr TableShare kShares[] = {
    {"qvn_main.dat", 0, 100},   {"qvn_grps.dat", 100, 2},  {"qvn_link.dat", 102, 60}, {"qvn_task.dat", 162, 20},
    {"qvn_hist.dat", 182, 200}, {"qvn_stat.dat", 382, 6},  {"qvn_opts.dat", 388, 10}, {"qvn_sent.dat", 398, 40},
    {"qvn_errs.dat", 438, 10},  {"qvn_rmvd.dat", 448, 30}, {"qvn_cust.dat", 478, 1},  {"qvn_clnk.dat", 479, 30},
};
// Used for a file name that kShares lacks, such as qvn_blok.dat. Its 509 + 6 ends exactly at the
// scale of 515.
constexpr TableShare kOtherShare{"", 509, 6};
constexpr int kProgressScale = 515;

QString FileNameOf(const Table& table)
{
    return table.TableName() + ".dat";
}

/// The list tables in the order of every action, then the two extra cursors that only open and close with them.
QList<Table*> TablesFor(TableAction action)
{
    TdmQV& dm = dmQV();
    QList<Table*> tables = {&dm.tblMain,
                            &dm.tblGroups,
                            &dm.tblLinks,
                            &dm.tblSendTasks,
                            &dm.tblHistory,
                            &dm.tblStats,
                            &dm.tblPending,
                            &dm.tblSendLog,
                            &dm.tblErrors,
                            &dm.tblRemoved,
                            &dm.tblCustomFieldList,
                            &dm.tblAssignedCustomFields,
                            &dm.tblBlockedAddresses};
    if (action == TableAction::Open || action == TableAction::Close)
        tables << &dm.tblSendTasks_Display << &dm.tblMain_LookUp;
    return tables;
}

/// Each table has its file in the folder: the main file for the members, a marker file for the others.
bool TableFileExists(const Table& table)
{
    return QFileInfo::exists(table.GetDatabase().Folder() + FileNameOf(table));
}

/// The one file holds every table, so the engine's work is done once, at the first table that reaches it, and each
/// table after it reports what that work found for it.
class FileWork {
public:
    explicit FileWork(TableAction action) : m_action(action) {}

    void Run(Table& table)
    {
        Database& database = table.GetDatabase();
        switch (m_action) {
        case TableAction::Open: OpenTableWithRepair(table); return;
        case TableAction::Close: table.Close(); return;
        case TableAction::Flush:
            // The exchange sets the flag and returns its old value, so only the first table
            // flushes the database.
            if (!std::exchange(m_done, true))
                database.Flush();
            return;
        case TableAction::SetExclusive:
        case TableAction::Lock:
        case TableAction::Unlock:
            // The file has no lock of its own for a table: every statement and every read of a cursor sees one
            // committed state of all tables, and writes take the file's lock for the length of their transaction.
            return;
        case TableAction::Upgrade:
            // The file's format is the engine's current one whenever it opens.
            return;
        case TableAction::Repair: Repair(table, database); return;
        case TableAction::Optimize: Optimize(table, database); return;
        }
    }

private:
    void Repair(Table& table, Database& database)
    {
        const QString fileName = FileNameOf(table);
        // The report itself marks the work as done. It is filled by the first table and kept for
        // the later ones, which only look up their result in it.
        if (!m_report) {
            QVTableRepairProgress(fileName, "Checking and mending the database file", 0);
            m_report = database.Repair();
            if (!m_report->DamagedCopy.isEmpty())
                AddToDebugLog("RepairAllTables", "Damaged file kept as %s", m_report->DamagedCopy);
        }
        QVTableRepairProgress(fileName, RepairResultFor(table.TableName()), 100);
    }

    QString RepairResultFor(const QString& tableName) const
    {
        // The first problem that names the table is shown without its prefix. For "Table qvn_hist:
        // text" the colon is at 14, so the result starts at 16, past the colon and the space.
        for (const QString& problem : m_report->Problems)
            if (problem.startsWith(Format("Table %s:", tableName)))
                return problem.mid(problem.indexOf(':') + 2);
        // Reached when no problem names this table. The answer then describes the file as a whole:
        // undamaged, mended in place, or rebuilt with the damaged file kept as a copy.
        if (m_report->Ok)
            return "No damage found";
        return m_report->DamagedCopy.isEmpty() ? "Indexes rebuilt" : "Every row salvaged";
    }

    void Optimize(Table& table, Database& database)
    {
        const QString fileName = FileNameOf(table);
        // Only the first table reports 0 percent and waits for the engine; the tables after it go
        // straight to 100.
        if (!std::exchange(m_done, true)) {
            QVTableOptimizeProgress(fileName, 0);
            database.Optimize();
        }
        QVTableOptimizeProgress(fileName, 100);
    }

    TableAction m_action;
    bool m_done = false;
    std::optional<IntegrityReport> m_report;
};

bool NeedsFile(TableAction action)
{
    return action == TableAction::Repair || action == TableAction::Optimize || action == TableAction::Upgrade;
}

bool Cancellable(TableAction action)
{
    return action == TableAction::Repair || action == TableAction::Optimize;
}

void ShowTableProgress(const QString& caption, const QString& message, const QString& tableFileName, int percent)
{
    UpdateProgress({.Caption = caption,
                    .Message = message,
                    .Position = GetOverallTableProgress(tableFileName, percent),
                    .Total = 100,
                    .AnimationID = 1001});
}

}  // namespace

void OpenTableWithRepair(Table& table)
{
    try {
        table.Open();
        return;
    } catch (const EDatabaseError& error) {
        // Other errors, such as a refused access, go on to the caller unchanged, because a repair
        // is meant for damage only.
        if (!IsDamageCode(error.ErrorCode()))
            throw;
        AddToDebugLog("OpenTableWithRepair", "%s: %s", table.TableName(), error.Message());
    }
    const ProgressScope progress;
    ShowProgress({.Caption = "Repairing Table",
                  .Message = "Repairing " + FileNameOf(table),
                  .Position = 0,
                  .Total = 100,
                  .AnimationID = 1001});
    table.GetDatabase().Repair();
    // This open stands outside the try block, so a second failure reaches the caller instead of
    // starting another repair.
    table.Open();
}

bool DoActionOnAllTables(TableAction action, bool /*flag*/)
{
    try {
        FileWork work(action);
        const QList<Table*> tables = TablesFor(action);
        for (Table* table : tables) {
            // A table whose file is missing is passed over without an error, but the cancel test
            // below still runs for it.
            if (!NeedsFile(action) || TableFileExists(*table))
                work.Run(*table);
            // The cancel is tested after the table's work, so one that is noticed at the last
            // table has skipped nothing and still gives true. After the twelfth of thirteen tables
            // the result is false. The engine's work on the file is complete after the first table
            // that reaches it, so a cancel leaves out only the later tables' reports.
            if (Cancellable(action) && ProcessingCancelled())
                return table == tables.last();
        }
        return true;
    } catch (const std::exception& error) {
        // The action's number goes into the text, so a failed repair reads "Error on action (4):
        // ...". Changing the enum's values changes these messages.
        throw EError(Format("Error on action (%d): %s", static_cast<int>(action), ErrorText(error)));
    }
}

void OpenAllTables()
{
    SetProcessingCancelled(false);
    DoActionOnAllTables(TableAction::Open);
}

void CloseAllTables()
{
    SetProcessingCancelled(false);
    DoActionOnAllTables(TableAction::Close);
    TdmQV& dm = dmQV();
    for (Query* query : {&dm.qryStatsCombined, &dm.qryGroupActivity, &dm.qryOtherOpen, &dm.qryOtherExec})
        query->Close();
}

void SetAllTablesExclusive(bool exclusive)
{
    SetProcessingCancelled(false);
    DoActionOnAllTables(TableAction::SetExclusive, exclusive);
}

// Does not clear the cancel flag, unlike the functions that open and close. The callers clear it
// beforehand, and OptimizeDatabase reads it afterwards to decide whether to go on.
bool RepairAllTables()
{
    const ProgressScope progress;
    return DoActionOnAllTables(TableAction::Repair);
}

bool OptimizeAllTables()
{
    const ProgressScope progress;
    return DoActionOnAllTables(TableAction::Optimize);
}

void FlushAllTables()
{
    DoActionOnAllTables(TableAction::Flush);
}

void LockAllTables()
{
    SetProcessingCancelled(false);
    DoActionOnAllTables(TableAction::Lock);
}

void UnlockAllTables()
{
    SetProcessingCancelled(false);
    DoActionOnAllTables(TableAction::Unlock);
}

void UpgradeAllTables()
{
    SetProcessingCancelled(false);
    const ProgressScope progress;
    DoActionOnAllTables(TableAction::Upgrade);
}

// Scales the table's percentage to its share and adds the offset. For qvn_hist.dat at 50 percent
// the part is 50 * 200 / 100 = 100, which gives 182 + 100 = 282 of 515, or roughly 55 percent of
// the run.
int GetOverallTableProgress(const QString& tableFileName, int percent)
{
    TableShare share = kOtherShare;
    for (const TableShare& known : kShares)
        if (tableFileName.compare(QString::fromLatin1(known.FileName), Qt::CaseInsensitive) == 0)
            share = known;
    const auto part = RoundHalfEven(static_cast<double>(percent) * share.Share / 100.0);
    return PercentDone(share.Offset + part, kProgressScale, true);
}

void QVTableRepairProgress(const QString& tableFileName, const QString& step, int percent)
{
    ShowTableProgress("Repairing Database", Format("Repairing %s: %s", GetTableDisplayName(tableFileName), step),
                      tableFileName, percent);
}

void QVTableOptimizeProgress(const QString& tableFileName, int percent)
{
    ShowTableProgress("Optimizing Database", Format("Optimizing %s", GetTableDisplayName(tableFileName)), tableFileName,
                      percent);
}

void QVTableRestructureProgress(const QString& tableFileName, int percent)
{
    dmQV().Host().ShowMainWindowCaption(Format("%d%% of %s Restructured ", percent, tableFileName));
}

bool RepairDatabase(bool ask)
{
    HideSplashScreen();
    SetProcessingCancelled(false);
    if (ask && !Confirm("Do you want to repair your database to fix any corruption caused by an incomplete system "
                        "shutdown?"))
        return false;
    const auto hourglass = ShowHourglass();
    try {
        UpgradeAllTables();
        // A cancelled repair ends without a message; the confirmation below is for a run that went
        // through every table.
        if (!RepairAllTables())
            return false;
        ShowInformation("Repair of your database has been completed!");
        return true;
    } catch (const std::exception& error) {
        ShowWarning("An error was encountered whilst repairing your database: " + ErrorText(error));
        return false;
    }
}

void OptimizeDatabase(bool repair, bool optimize)
{
    // Returns before anything is closed, so a call with nothing to do leaves the open tables and
    // their current rows alone.
    if (!repair && !optimize)
        return;
    const auto hourglass = ShowHourglass();
    AddToDebugLog("OptimizeDatabase", "Start");
    SetProcessingCancelled(false);
    DisableDataSources();
    // The tables open again however the run ended; an error of that open reaches the caller.
    struct Ending {
        Ending() = default;
        Q_DISABLE_COPY_MOVE(Ending)
        ~Ending()
        {
            // Runs when the function is left, after OpenAllTables below. The data sources
            // therefore come back only after the attempt to open the tables, and also when that
            // attempt throws.
            EnableDataSources();
            HideProgress();
            AddToDebugLog("OptimizeDatabase", "End");
        }
    } ending;
    try {
        CloseAllTables();
        if (repair)
            RepairAllTables();
        // A cancel during the repair leaves the flag set, which skips the optimisation too.
        if (optimize && !ProcessingCancelled())
            OptimizeAllTables();
    } catch (const std::exception& error) {
        // The error ends here with a warning, so control still reaches the open below.
        ShowWarning("An error was encountered while optimizing your database: " + ErrorText(error));
    }
    OpenAllTables();
}
