#include "store/query_private.h"
#include "store/statement.h"
#include "store/table_sql.h"

#include <algorithm>

namespace {

// Below this many IDs a statement runs whole: it is over before a window would notice.
constexpr qint64 kWholeBelow = 20000;

// How long one range should take. A range pays what the statement costs before it reaches its rows (a sub-select
// is worked out anew for each range), so a range lasts several times that, within these bounds.
constexpr qint64 kShortestRangeNs = 100'000'000;
constexpr qint64 kLongestRangeNs = 750'000'000;
constexpr qint64 kRangesPerStartCost = 6;

/// The ranges' sizes, from what the ranges before took.
class RangeSizer {
public:
    qint64 Span() const { return m_span; }

    void Took(qint64 nanoseconds)
    {
        ++m_ranges;
        if (m_ranges == 1) {
            // The first range holds one ID: what it takes is what any range costs before its rows.
            m_startNs = nanoseconds;
            m_targetNs = std::clamp(kRangesPerStartCost * m_startNs, kShortestRangeNs, kLongestRangeNs);
            m_span = 1024;
            return;
        }
        // What a range costs above the start, but never taken below a quarter of it: times this short are rough.
        const double perId =
            static_cast<double>(std::max<qint64>(nanoseconds - m_startNs, nanoseconds / 4 + 1'000)) / m_span;
        const auto wanted = static_cast<qint64>(static_cast<double>(m_targetNs - m_startNs) / perId);
        // After the second range the cost of a row is known well enough to go straight to the size wanted.
        m_span = m_ranges == 2 ? std::clamp<qint64>(wanted, 1, m_span * 64)
                               : std::clamp(wanted, std::max<qint64>(m_span / 2, 1), m_span * 4);
    }

private:
    int m_ranges = 0;
    qint64 m_span = 1;
    qint64 m_startNs = 0;
    qint64 m_targetNs = kShortestRangeNs;
};

/// Whether the engine would walk the statement's rows by the range of their IDs. It may instead walk a list from
/// the condition (an IN of a sub-select) and test each row against the range, and then every range costs as much
/// as the whole statement.
bool RangeLeads(sqlite3* connection, const QString& sql)
{
    const QByteArray text = ("EXPLAIN QUERY PLAN " + sql).toUtf8();
    sqlite3_stmt* plan = nullptr;
    if (sqlite3_prepare_v2(connection, text.constData(), static_cast<int>(text.size()), &plan, nullptr) != SQLITE_OK) {
        sqlite3_finalize(plan);
        return true;
    }
    bool leads = true;
    while (sqlite3_step(plan) == SQLITE_ROW) {
        const QString detail = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)));
        if (detail.startsWith("SEARCH ") || detail.startsWith("SCAN ")) {
            leads = detail.contains("rowid>? AND rowid<?");
            break;
        }
    }
    sqlite3_finalize(plan);
    return leads;
}

/// The statement limited to a range of IDs, with its values around the two places of the range's ends.
struct RangedForm {
    QString Sql;
    QList<Value> Before;
    QList<Value> After;
};

/// The rows that the condition picks, gathered before the statement changes any. A statement whose engine walks a
/// list (an IN of a sub-select) would otherwise work the list out and walk all of it for every range; gathered,
/// each range walks only its own rows. The engine itself gathers such rows before it changes them, so the
/// statement does the same.
class PickedRows {
public:
    PickedRows(Database& database, const TranslatedStatement& statement) : m_database(database)
    {
        for (int number = 1;; ++number) {
            m_name = QString("qvn_picked_%1").arg(number);
            if (!database.TableExists("\\Memory\\" + m_name))
                break;
        }
        database.Execute("CREATE TABLE mem." + QuoteName(m_name) + " (Id INTEGER PRIMARY KEY)");
        const QString from =
            statement.TargetTable +
            (statement.TargetAlias == statement.TargetTable ? QString() : " AS " + statement.TargetAlias);
        database.Execute("INSERT INTO mem." + QuoteName(m_name) + " SELECT " + statement.TargetAlias + ".rowid FROM " +
                             from + (statement.Where.isEmpty() ? QString() : " WHERE " + statement.Where),
                         statement.WhereValues);
    }
    ~PickedRows()
    {
        try {
            m_database.Execute("DROP TABLE IF EXISTS mem." + QuoteName(m_name));
            m_database.Execute("DELETE FROM mem.qvn_meta WHERE TableName=?", {m_name});
        } catch (...) {  // NOLINT(bugprone-empty-catch): it lives in memory, and goes with the connection.
        }
    }
    Q_DISABLE_COPY_MOVE(PickedRows)

    QString Table() const { return "mem." + QuoteName(m_name); }

private:
    Database& m_database;
    QString m_name;
};

RangedForm PickedForm(const TranslatedStatement& statement, const PickedRows& picked)
{
    const QString where = statement.Where.isEmpty() ? QString() : " WHERE " + statement.Where;
    const QString head = statement.Sql.left(statement.Sql.size() - where.size());
    return {.Sql = head + " WHERE " + statement.TargetAlias + ".rowid IN (SELECT Id FROM " + picked.Table() +
                   " WHERE Id BETWEEN ? AND ?)",
            .Before = statement.Values.mid(0, statement.Values.size() - statement.WhereValues.size())};
}

/// Whether the statement can be limited to gathered rows: its text must end in its condition.
bool CanPick(const TranslatedStatement& statement)
{
    const QString where = statement.Where.isEmpty() ? QString() : " WHERE " + statement.Where;
    return statement.Sql.endsWith(where) && statement.WhereValues.size() <= statement.Values.size() &&
           !statement.TargetAlias.isEmpty() && !statement.TargetTable.isEmpty();
}

/// The lowest and highest ID of a table, or nothing when it is empty.
std::optional<std::pair<qint64, qint64>> Bounds(Database& database, const QString& table, const QString& id)
{
    Statement bounds(database, "SELECT min(" + id + "), max(" + id + ") FROM " + table);
    if (!bounds.Step() || bounds.Column(0).IsNull())
        return std::nullopt;
    return std::pair{bounds.Column(0).AsInteger(), bounds.Column(1).AsInteger()};
}

qint64 RunRanges(Database& database, const RangedForm& form, qint64 first, qint64 last, QueryPacer& pacer)
{
    Statement ranged(database, form.Sql);
    const int rangePlace = static_cast<int>(form.Before.size()) + 1;
    RangeSizer sizer;
    QElapsedTimer timer;
    qint64 changed = 0;
    for (qint64 low = first; low <= last;) {
        const qint64 high = std::min(last, low + sizer.Span() - 1);
        timer.start();
        ranged.Reset();
        ranged.Bind(form.Before);
        ranged.Bind({low, high}, rangePlace);
        ranged.Bind(form.After, rangePlace + 2);
        ranged.Run();
        changed += sqlite3_changes64(database.Handle());
        sizer.Took(timer.nsecsElapsed());
        low = high + 1;
        if (low <= last)
            pacer.Report(static_cast<int>((low - first) * 100 / (last - first + 1)));
    }
    return changed;
}

}  // namespace

std::optional<qint64> RunInRanges(Database& database, const TranslatedStatement& statement, QueryPacer& pacer)
{
    if (statement.RangeSql.isEmpty() || statement.TableName.isEmpty())
        return std::nullopt;
    // Tables in memory are quick, and a window that paints cannot be waiting for them.
    const QString table = database.ResolveTableName(statement.TableName);
    if (table.isEmpty() || TableRef::FromResolved(table).Schema != "main" || !database.TableExists(table))
        return std::nullopt;

    const std::optional<std::pair<qint64, qint64>> bounds = Bounds(database, QuotedTable(table), "rowid");
    if (!bounds || bounds->second - bounds->first < kWholeBelow)
        return std::nullopt;

    qint64 changed = 0;
    if (RangeLeads(database.Handle(), statement.RangeSql) || !CanPick(statement)) {
        changed = RunRanges(database, {.Sql = statement.RangeSql, .Before = statement.Values}, bounds->first,
                            bounds->second, pacer);
    } else {
        const PickedRows picked(database, statement);
        if (const auto ids = Bounds(database, picked.Table(), "Id"))
            changed = RunRanges(database, PickedForm(statement, picked), ids->first, ids->second, pacer);
    }
    // One change for the statement, as a statement run whole counts it.
    if (changed > 0)
        database.NoteChange(table);
    return changed;
}
