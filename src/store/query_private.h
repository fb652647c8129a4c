#pragma once

// The parts of a query's run, shared by its source files. Private to the store.

#include "store/database.h"
#include "store/dialect.h"

#include <QElapsedTimer>

#include <functional>

/// Between the steps of a long statement: lets events through, reports, and stops when the handler says so.
class QueryPacer {
public:
    explicit QueryPacer(const std::function<bool(int)>& onProgress) : m_onProgress(onProgress)
    {
        m_sinceReport.start();
    }

    /// Raises EDatabaseError Cancelled when the handler answers false.
    void Report(int percent);
    /// The same, but only when the last report is 50 ms old; cheap enough for every row.
    void ReportNow(int percent)
    {
        if (m_sinceReport.elapsed() >= 50)
            Report(percent);
    }

private:
    const std::function<bool(int)>& m_onProgress;
    QElapsedTimer m_sinceReport;
};

/// Copies the rows of a SELECT into a new table in memory, named "\Memory\<name>", in the order of the result.
/// The table's fields take the types, sizes and labels of the columns that the result comes from.
void CopyIntoSnapshot(Database& database, const TranslatedStatement& select, const QString& name, QueryPacer& pacer);
/// Drops such a table; nothing when it is not there.
void DropSnapshot(Database& database, const QString& name) noexcept;

/// Runs an UPDATE or DELETE on a table of the folder in ranges of its rows' IDs, reporting between them; gives the
/// rows changed, or nothing when the statement is better run whole (a small table, or none of the folder's).
std::optional<qint64> RunInRanges(Database& database, const TranslatedStatement& statement, QueryPacer& pacer);
