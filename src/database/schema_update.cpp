/*
 * Walks the list's tables in order and creates each one, alters it or leaves it as it is,
 * depending on whether the stored layout equals the one built from its TableSpec. A SchemaRun
 * carries the step counter and the backup flag, so one object has to serve the whole walk. The
 * forms that take a folder open a database of their own and hand it to the forms that take an open
 * one. The task table's form goes straight to CreateOrAlter, without progress or checks.
 */
#include "database/schema_update.h"

#include "database/tables.h"
#include "foundation/debug_log.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/progress.h"
#include "store/database.h"

#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>

namespace {

constexpr auto kLogTag = "CreateOrAlterAllTables";
// Two steps for each table (its layout and its check) and one to end on.
constexpr int kProgressSteps = 27;

bool SameFields(const FieldDef& a, const FieldDef& b)
{
    // A different label alone is enough to have the table altered.
    return a.Name == b.Name && a.Type == b.Type && a.Size == b.Size && a.Required == b.Required && a.Label == b.Label;
}

bool SameIndex(const IndexDef& a, const IndexDef& b)
{
    return a.Name.compare(b.Name, Qt::CaseInsensitive) == 0 && a.Fields == b.Fields && a.Unique == b.Unique &&
           a.Descending == b.Descending && a.CaseInsensitive == b.CaseInsensitive;
}

bool SameLayout(const TableDef& stored, const TableDef& wanted)
{
    // Length and order count as well: a field that was added, dropped or moved makes the layouts
    // differ.
    if (!std::equal(stored.Fields.begin(), stored.Fields.end(), wanted.Fields.begin(), wanted.Fields.end(), SameFields))
        return false;
    // The primary index is the key itself: whether a stored layout lists it is the engine's business.
    const auto named = [](const TableDef& table) {
        QList<IndexDef> indexes;
        for (const IndexDef& index : table.Indexes)
            if (!index.Name.isEmpty())
                indexes.append(index);
        return indexes;
    };
    const QList<IndexDef> storedIndexes = named(stored);
    const QList<IndexDef> wantedIndexes = named(wanted);
    // The same indexes listed in another order also count as a changed layout.
    return std::equal(storedIndexes.begin(), storedIndexes.end(), wantedIndexes.begin(), wantedIndexes.end(),
                      SameIndex);
}

/// One run over the tables: the progress counter and whether the database was copied yet.
class SchemaRun {
public:
    SchemaRun(Database& database, const TableSetup& setup) : m_database(database), m_setup(setup) {}

    void LayoutStep(const TableSpec& spec)
    {
        if (m_setup.ShowProgress)
            Show(Format("Upgrading table: %s", QString::fromLatin1(spec.Caption)));
        // The step was shown before this choice, so the bar moves the same way when only some
        // tables are wanted.
        if (m_setup.Tables.isEmpty() || m_setup.Tables.contains(spec.Number))
            CreateOrAlter(spec);
    }

    void CheckStep(const TableSpec& spec)
    {
        if (!m_setup.ShowProgress || !m_setup.CheckTables) {
            // A check that is left out still uses up its step. With progress but no checks, the
            // first table's layout shows at 1 and the second's at 3, just as with checks.
            ++m_step;
            return;
        }
        Show(Format("Checking table: %s", QString::fromLatin1(spec.Caption)));
        Check(spec);
    }

    void CreateOrAlter(const TableSpec& spec)
    {
        const TableDef wanted = MakeTableDef(spec);
        if (!m_database.TableExists(wanted.FileName)) {
            AddToDebugLog(kLogTag, "Creating %s", wanted.FileName);
            m_database.CreateTable(wanted);
            // With 0 the new table's numbering is left as the engine begins it.
            if (wanted.LastAutoInc > 0)
                m_database.SetLastAutoInc(wanted.FileName, wanted.LastAutoInc);
        } else if (!SameLayout(m_database.TableLayout(wanted.FileName), wanted)) {
            AddToDebugLog(kLogTag, "Altering %s", wanted.FileName);
            // Has to come before AlterTable, or the copy would already hold the new layout.
            KeepBackup();
            TableDef altered = wanted;
            // An existing table goes on with the IDs it has issued.
            altered.LastAutoInc = m_database.LastAutoInc(wanted.FileName);
            m_database.AlterTable(altered);
        }
        // Written on all three paths, created, altered and unchanged, so that a table whose layout
        // already fits also reports the current version to GetDatabaseVersion.
        m_database.SetUserVersion(wanted.FileName, kTableVersion);
    }

private:
    void Show(const QString& message)
    {
        ShowProgress({.Caption = "Upgrading Database",
                      .Message = message,
                      .Position = m_step++,
                      .Total = kProgressSteps,
                      .AnimationID = 1001});
    }

    void KeepBackup()
    {
        // One run makes at most one copy. A second one, made before a later table is altered,
        // would already contain the new layout of the tables before it.
        if (!m_setup.KeepBackups || m_backupKept)
            return;
        m_backupKept = true;
        const QString fileName = LayoutBackupFileName(m_database);
        AddToDebugLog(kLogTag, "Keeping the old layout in %s", fileName);
        m_database.BackupTo(fileName);
    }

    void Check(const TableSpec& spec)
    {
        const QString name = m_database.ResolveTableName(QString::fromLatin1(spec.FileName));
        if (name.isEmpty())
            return;
        // Given a table's name, SQLite limits the check to that table and its indexes and answers
        // "ok" when it finds no problem. Other text goes to the log and leads to a repair, which
        // is called on the database and not on the one table.
        const QString result = m_database.QueryValue(QString("PRAGMA integrity_check(\"%1\")").arg(name)).AsString();
        if (result.compare("ok", Qt::CaseInsensitive) == 0)
            return;
        AddToDebugLog(kLogTag, "Repairing %s: %s", spec.FileName, result);
        m_database.Repair();
    }

    Database& m_database;
    // Held by reference, so the setup must outlive the run.
    const TableSetup& m_setup;
    int m_step = 1;
    bool m_backupKept = false;
};

}  // namespace

void CreateOrAlterAllTables(const TableSetup& setup)
{
    Database database;
    database.Open({.Folder = setup.Folder, .Shared = setup.SharedFolder});
    CreateOrAlterAllTables(database, setup);
}

void CreateOrAlterAllTables(Database& database, const TableSetup& setup)
{
    const HourglassHandler hourglass;
    SchemaRun run(database, setup);
    try {
        // Each table is checked right after its own layout step, so the check sees it as altered.
        // An error ends the walk at that table, and the ones after it are not touched.
        for (const TableSpec* spec : kListTables) {
            run.LayoutStep(*spec);
            run.CheckStep(*spec);
        }
    } catch (...) {
        HideProgress();
        HideStatusProgress();
        throw;
    }
    HideProgress(setup.ShowProgress);
    HideStatusProgress();
}

void CreateOrAlterTaskTable(const QString& folder, bool compressIndexes, bool keepBackups)
{
    Database database;
    database.Open({.Folder = folder});
    CreateOrAlterTaskTable(database, compressIndexes, keepBackups);
}

void CreateOrAlterTaskTable(Database& database, bool compressIndexes, bool keepBackups)
{
    const TableSetup setup{.CompressIndexes = compressIndexes, .KeepBackups = keepBackups};
    SchemaRun(database, setup).CreateOrAlter(SendTask::kTable);
}

int GetDatabaseVersion(const Database& database)
{
    // Versions 3 and 5 give 3: the database counts as current only when both tables are.
    return std::min(database.UserVersion(QString::fromLatin1(Member::kTable.FileName)),
                    database.UserVersion(QString::fromLatin1(SendTask::kTable.FileName)));
}

QString LayoutBackupFileName(const Database& database)
{
    const QFileInfo mainFile(database.Folder() + database.Options().MainFileName);
    // The folder is joined as it stands, so it must end in a separator. Only the last suffix is
    // dropped: a main file "list.data.db" gives "list.data.DBK".
    return database.Folder() + mainFile.completeBaseName() + ".DBK";
}
