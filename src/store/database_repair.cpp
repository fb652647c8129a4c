#include "foundation/format.h"
#include "store/database_private.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <limits>

// Checking, mending and compacting the folder's file.

namespace {

int Prepare(sqlite3* connection, const QString& sql, sqlite3_stmt** statement)
{
    return sqlite3_prepare_v2(connection, sql.toUtf8().constData(), -1, statement, nullptr);
}

void ExecOn(sqlite3* connection, const QString& sql)
{
    CheckSqlite(connection, sqlite3_exec(connection, sql.toUtf8().constData(), nullptr, nullptr, nullptr));
}

/// "CREATE TABLE x" as the database keeps it, made to create x in another schema.
QString InSchema(const QString& createSql, const QString& keyword, const QString& schema)
{
    const qsizetype at = createSql.indexOf(keyword, 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    const qsizetype nameAt = at + keyword.size();
    return createSql.left(nameAt) + schema + '.' + createSql.mid(nameAt).trimmed();
}

struct SchemaItem {
    QString Name;
    QString Sql;
};

/// Copies what can be read of a damaged file into an empty one, table by table and row by row.
class Salvage {
public:
    Salvage(sqlite3* source, sqlite3* target, IntegrityReport& report)
        : m_source(source), m_target(target), m_report(report)
    {
    }

    void Run()
    {
        QList<SchemaItem> tables;
        QList<SchemaItem> indexes;
        sqlite3_stmt* schema = nullptr;
        if (Prepare(m_source, "SELECT type, name, sql FROM main.sqlite_master WHERE sql IS NOT NULL", &schema) ==
            SQLITE_OK) {
            int rc = SQLITE_ROW;
            while ((rc = sqlite3_step(schema)) == SQLITE_ROW) {
                const QString type = Text(schema, 0);
                const SchemaItem item{Text(schema, 1), Text(schema, 2)};
                if (type == "table" && !item.Name.startsWith("sqlite_"))
                    tables << item;
                else if (type == "index")
                    indexes << item;
            }
            if (rc != SQLITE_DONE)
                m_report.Problems << "The list of tables cannot be read whole";
        } else {
            m_report.Problems << "The list of tables cannot be read";
        }
        sqlite3_finalize(schema);

        ExecOn(m_target, "BEGIN");
        for (const SchemaItem& table : tables) {
            ExecOn(m_target, InSchema(table.Sql, "TABLE ", "main"));
            CopyRows(table.Name);
        }
        KeepSequences(tables);
        for (const SchemaItem& index : indexes) {
            // A unique index may no longer hold, since a salvaged row cannot tell which of two was right.
            if (sqlite3_exec(m_target, InSchema(index.Sql, "INDEX ", "main").toUtf8().constData(), nullptr, nullptr,
                             nullptr) != SQLITE_OK)
                m_report.Problems << Format("The index %s could not be rebuilt: %s", index.Name,
                                            QString::fromUtf8(sqlite3_errmsg(m_target)));
        }
        ExecOn(m_target, "COMMIT");
    }

private:
    static QString Text(sqlite3_stmt* statement, int column)
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
    }

    void CopyRows(const QString& table)
    {
        const QString quoted = QuoteName(table);
        QStringList columns;
        bool rowidColumn = false;
        {
            sqlite3_stmt* info = nullptr;
            Prepare(m_source, "SELECT name, type, pk FROM main.pragma_table_info(?)", &info);
            sqlite3_bind_text(info, 1, table.toUtf8().constData(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(info) == SQLITE_ROW) {
                columns << QuoteName(Text(info, 0));
                rowidColumn = rowidColumn || (sqlite3_column_int(info, 2) == 1 && Text(info, 1).toUpper() == "INTEGER");
            }
            sqlite3_finalize(info);
        }
        if (columns.isEmpty())
            return;
        // Where no column holds the row's ID, it is copied apart, so that IDs stay what they were.
        QStringList targets = columns;
        if (!rowidColumn)
            targets.prepend("rowid");
        QStringList places;
        for (qsizetype i = 0; i < targets.size(); ++i)
            places << "?";
        sqlite3_stmt* insert = nullptr;
        CheckSqlite(m_target, Prepare(m_target,
                                      Format("INSERT OR IGNORE INTO main.%s (%s) VALUES (%s)", quoted,
                                             targets.join(", "), places.join(", ")),
                                      &insert));
        const QString selected = "SELECT rowid, " + columns.join(", ") + " FROM main." + quoted;

        QSet<qint64> copied;
        qint64 damaged = 0;
        const auto copy = [&](sqlite3_stmt* row) {
            const qint64 id = sqlite3_column_int64(row, 0);
            if (copied.contains(id))
                return;
            const int first = rowidColumn ? 1 : 0;
            for (int i = first; i < sqlite3_column_count(row); ++i)
                sqlite3_bind_value(insert, i - first + 1, sqlite3_column_value(row, i));
            if (sqlite3_step(insert) == SQLITE_DONE)
                copied.insert(id);
            sqlite3_reset(insert);
        };
        // Forward and then backward along the IDs; past a page that cannot be read, the walk jumps ever further
        // ahead until it finds rows again.
        Walk(selected + " WHERE rowid>? ORDER BY rowid", std::numeric_limits<qint64>::min(), 0, +1, copy, damaged);
        // The indexes name rows too, also those on a page that the walks cannot reach.
        const QList<qint64> indexed = IdsFromIndexes(table);
        qint64 highest = 0;
        for (const qint64 id : indexed)
            highest = std::max(highest, id);
        for (const qint64 id : std::as_const(copied))
            highest = std::max(highest, id);
        const qint64 above = highest == std::numeric_limits<qint64>::max() ? highest : highest + 1;
        Walk(selected + " WHERE rowid<? ORDER BY rowid DESC", std::numeric_limits<qint64>::max(), above, -1, copy,
             damaged);
        qint64 lost = 0;
        for (const qint64 id : indexed) {
            if (copied.contains(id))
                continue;
            sqlite3_stmt* row = nullptr;
            if (Prepare(m_source, selected + " WHERE rowid=?", &row) == SQLITE_OK) {
                sqlite3_bind_int64(row, 1, id);
                if (sqlite3_step(row) == SQLITE_ROW)
                    copy(row);
            }
            sqlite3_finalize(row);
            if (!copied.contains(id))
                ++lost;
        }
        sqlite3_finalize(insert);

        // The meta table is the engine's own: its one row a table is no row of the user's.
        if (table != "qvn_meta") {
            m_report.RowsSalvaged += copied.size();
            m_report.RowsLost += lost;
        }
        if (damaged > 0 || lost > 0)
            m_report.Problems << Format("Table %s: %d rows salvaged, %d rows lost", table, copied.size(), lost);
        if (!copied.isEmpty())
            m_maxIds.insert(table, *std::max_element(copied.cbegin(), copied.cend()));
    }

    template <class Copy>
    void Walk(const QString& sql, qint64 from, qint64 restart, int direction, const Copy& copy, qint64& damaged)
    {
        qint64 position = from;
        qint64 jump = 1;
        for (int failures = 0; failures < 64;) {
            sqlite3_stmt* rows = nullptr;
            if (Prepare(m_source, sql, &rows) != SQLITE_OK) {
                sqlite3_finalize(rows);
                ++damaged;
                return;
            }
            sqlite3_bind_int64(rows, 1, position);
            int rc = SQLITE_ROW;
            bool moved = false;
            while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
                position = sqlite3_column_int64(rows, 0);
                moved = true;
                copy(rows);
            }
            sqlite3_finalize(rows);
            if (rc == SQLITE_DONE)
                return;
            ++damaged;
            ++failures;
            // IDs may lie anywhere in their range, and a damaged file may let the walk read nothing at all: it ends
            // where the next jump would leave the range, without any step overflowing.
            if (moved)
                jump = 1;
            else if (jump > std::numeric_limits<qint64>::max() / 2)
                return;
            else
                jump *= 2;
            // Nothing read yet: the jumps start from where the IDs are known to begin or end.
            if (position == from)
                position = restart;
            if (__builtin_add_overflow(position, direction > 0 ? jump : -jump, &position))
                return;
        }
    }

    QList<qint64> IdsFromIndexes(const QString& table)
    {
        QSet<qint64> ids;
        sqlite3_stmt* list = nullptr;
        Prepare(m_source, "SELECT name FROM main.pragma_index_list(?)", &list);
        sqlite3_bind_text(list, 1, table.toUtf8().constData(), -1, SQLITE_TRANSIENT);
        QStringList names;
        while (sqlite3_step(list) == SQLITE_ROW)
            names << Text(list, 0);
        sqlite3_finalize(list);
        for (const QString& name : names) {
            sqlite3_stmt* rows = nullptr;
            if (Prepare(m_source, Format("SELECT rowid FROM main.%s INDEXED BY %s", QuoteName(table), QuoteName(name)),
                        &rows) == SQLITE_OK)
                while (sqlite3_step(rows) == SQLITE_ROW)
                    ids.insert(sqlite3_column_int64(rows, 0));
            sqlite3_finalize(rows);
        }
        return ids.values();
    }

    void KeepSequences(const QList<SchemaItem>& tables)
    {
        // IDs are never issued twice: each table goes on after the higher of its old sequence and its rows.
        QHash<QString, qint64> sequences = m_maxIds;
        sqlite3_stmt* old = nullptr;
        if (Prepare(m_source, "SELECT name, seq FROM main.sqlite_sequence", &old) == SQLITE_OK)
            while (sqlite3_step(old) == SQLITE_ROW)
                sequences[Text(old, 0)] = std::max(sequences.value(Text(old, 0)), qint64{sqlite3_column_int64(old, 1)});
        sqlite3_finalize(old);
        for (const SchemaItem& table : tables) {
            if (!table.Sql.contains("AUTOINCREMENT", Qt::CaseInsensitive) || !sequences.contains(table.Name))
                continue;
            sqlite3_stmt* write = nullptr;
            CheckSqlite(m_target, Prepare(m_target, "DELETE FROM main.sqlite_sequence WHERE name=?", &write));
            sqlite3_bind_text(write, 1, table.Name.toUtf8().constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(write);
            sqlite3_finalize(write);
            CheckSqlite(m_target,
                        Prepare(m_target, "INSERT INTO main.sqlite_sequence (name, seq) VALUES (?, ?)", &write));
            sqlite3_bind_text(write, 1, table.Name.toUtf8().constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(write, 2, sequences.value(table.Name));
            sqlite3_step(write);
            sqlite3_finalize(write);
        }
    }

    sqlite3* m_source;
    sqlite3* m_target;
    IntegrityReport& m_report;
    QHash<QString, qint64> m_maxIds;
};

QString FreeName(const QString& fileName)
{
    QString name = fileName;
    for (int number = 2; QFileInfo::exists(name) || QFileInfo::exists(name + "-wal"); ++number)
        name = fileName + QString::number(number);
    return name;
}

}  // namespace

IntegrityReport Database::CheckIntegrity()
{
    IntegrityReport report;
    try {
        Statement statement(*this, "PRAGMA main.integrity_check");
        while (statement.Step()) {
            const QString line = statement.Column(0).AsString();
            if (line != "ok")
                report.Problems << line;
        }
    } catch (const EDatabaseError& error) {
        if (error.Code() != EngineError::TableDamaged)
            throw;
        report.Problems << error.Message();
    }
    report.Ok = report.Problems.isEmpty();
    return report;
}

IntegrityReport Database::Repair()
{
    if (d->path.isEmpty())
        throw EDatabaseError(EngineError::General, "No database was opened that could be repaired");
    // A file of another program is never touched.
    d->CheckFormat();
    if (InTransaction())
        throw EDatabaseError(EngineError::General, "A database cannot be repaired inside a transaction");

    // Works on the open database, or on the one whose opening failed for its damage; leaves it open.
    sqlite3* source = nullptr;
    IntegrityReport report;
    if (!IsOpen()) {
        try {
            d->OpenConnection();
        } catch (const EDatabaseError& error) {
            if (error.Code() != EngineError::TableDamaged)
                throw;
            report.Problems << error.Message();
            CheckSqlite(nullptr,
                        sqlite3_open_v2(d->path.toUtf8().constData(), &source, SQLITE_OPEN_READWRITE, nullptr));
        }
    }
    if (source == nullptr) {
        report = CheckIntegrity();
        if (!report.Ok) {
            // Damage that lies only in indexes is mended by building them anew.
            try {
                d->Exec("REINDEX");
            } catch (const EDatabaseError&) {  // NOLINT(bugprone-empty-catch): the check below tells what is left.
            }
            const IntegrityReport after = CheckIntegrity();
            if (after.Ok)
                return {.Ok = true, .Problems = report.Problems};
        } else {
            d->Exec("REINDEX");
            return report;
        }
        d->statements.reset();
        source = d->connection;
        d->connection = nullptr;
    }

    // The rows that can be read go into a new file, which takes the place of the damaged one; that one is kept
    // beside it, with its log, so that nothing more is lost than was lost already.
    const QString salvaged = d->path + ".salvage";
    QFile::remove(salvaged);
    QFile::remove(salvaged + "-journal");
    sqlite3* target = nullptr;
    try {
        CheckSqlite(nullptr, sqlite3_open_v2(salvaged.toUtf8().constData(), &target,
                                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr));
        ExecOn(target, "PRAGMA synchronous=FULL");
        Salvage(source, target, report).Run();
    } catch (...) {
        sqlite3_close_v2(target);
        sqlite3_close_v2(source);
        QFile::remove(salvaged);
        throw;
    }
    sqlite3_close_v2(target);
    sqlite3_close_v2(source);

    report.Ok = false;
    report.DamagedCopy = FreeName(d->path + ".damaged");
    if (!QFile::rename(d->path, report.DamagedCopy))
        throw EDatabaseError(EngineError::General, Format("The damaged file '%s' cannot be moved aside", d->path));
    // A log left beside the new file would be read into it.
    for (const QString suffix : {"-wal", "-shm", "-journal"})
        if (QFileInfo::exists(d->path + suffix) && !QFile::rename(d->path + suffix, report.DamagedCopy + suffix))
            QFile::remove(d->path + suffix);
    if (!QFile::rename(salvaged, d->path))
        throw EDatabaseError(EngineError::General, Format("The repaired file cannot take the place of '%s'", d->path));
    d->OpenConnection();
    return report;
}

void Database::Optimize()
{
    if (InTransaction())
        throw EDatabaseError(EngineError::General, "A database cannot be compacted inside a transaction");
    // Compacting rebuilds every table and index; when another program reads the file meanwhile it cannot, and
    // rebuilding the indexes is what is left to do.
    try {
        d->Exec("VACUUM main");
    } catch (const EDatabaseError& error) {
        if (error.Code() != EngineError::RecordLocked && error.Code() != EngineError::TableLocked)
            throw;
        d->Exec("REINDEX");
    }
    d->Exec("ANALYZE main");
}
