#include "store/query_private.h"
#include "store/statement.h"
#include "store/table_sql.h"

#include <algorithm>

namespace {

// Below this many IDs a statement runs whole: it is over before a window would notice.
constexpr qint64 kWholeBelow = 20000;

// How long one range should take. A range pays what the statement costs to start (a sub-select is worked out
// anew for each), so ranges last at least a few times that, within these bounds.
constexpr qint64 kShortestRangeNs = 100'000'000;
constexpr qint64 kLongestRangeNs = 1'000'000'000;

/// The ranges' sizes, from what the ranges before took.
class RangeSizer {
public:
    qint64 Span() const { return m_span; }

    void Took(qint64 nanoseconds)
    {
        if (m_fixedNs < 0) {
            // The first range holds one ID: what it takes is what any range costs before its rows.
            m_fixedNs = nanoseconds;
            m_targetNs = std::clamp(4 * m_fixedNs, kShortestRangeNs, kLongestRangeNs);
            m_span = 1024;
            return;
        }
        const double perId = static_cast<double>(std::max<qint64>(nanoseconds - m_fixedNs, 1'000)) / m_span;
        const double wanted = static_cast<double>(m_targetNs - std::min(m_fixedNs, m_targetNs / 2)) / perId;
        m_span = std::clamp(static_cast<qint64>(wanted), std::max<qint64>(m_span / 2, 1), m_span * 8);
    }

private:
    qint64 m_span = 1;
    qint64 m_fixedNs = -1;
    qint64 m_targetNs = kShortestRangeNs;
};

}  // namespace

std::optional<qint64> RunInRanges(Database& database, const TranslatedStatement& statement, QueryPacer& pacer)
{
    if (statement.RangeSql.isEmpty() || statement.TableName.isEmpty())
        return std::nullopt;
    // Tables in memory are quick, and a window that paints cannot be waiting for them.
    const QString table = database.ResolveTableName(statement.TableName);
    if (table.isEmpty() || TableRef::FromResolved(table).Schema != "main" || !database.TableExists(table))
        return std::nullopt;

    qint64 first = 0;
    qint64 last = 0;
    {
        Statement bounds(database, "SELECT min(rowid), max(rowid) FROM " + QuotedTable(table));
        if (!bounds.Step() || bounds.Column(0).IsNull())
            return std::nullopt;
        first = bounds.Column(0).AsInteger();
        last = bounds.Column(1).AsInteger();
    }
    if (last - first < kWholeBelow)
        return std::nullopt;

    Statement ranged(database, statement.RangeSql);
    const int rangePlace = static_cast<int>(statement.Values.size()) + 1;
    RangeSizer sizer;
    QElapsedTimer timer;
    qint64 changed = 0;
    for (qint64 low = first; low <= last;) {
        const qint64 high = std::min(last, low + sizer.Span() - 1);
        timer.start();
        ranged.Reset();
        ranged.Bind(statement.Values);
        ranged.Bind({low, high}, rangePlace);
        ranged.Run();
        changed += sqlite3_changes64(database.Handle());
        sizer.Took(timer.nsecsElapsed());
        low = high + 1;
        if (low <= last)
            pacer.Report(static_cast<int>((low - first) * 100 / (last - first + 1)));
    }
    // One change for the statement, as a statement run whole counts it.
    if (changed > 0)
        database.NoteChange(table);
    return changed;
}
