#pragma once

#include "database/data_module.h"
#include "database/transactions.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/progress.h"
#include "store/database.h"

#include <QRegularExpression>
#include <QStringList>

#include <memory>

// The pieces that the history operations' loops over rows share.

namespace history_rows {

inline QStringList MemoLines(const QString& text)
{
    static const QRegularExpression kBreaks(R"(\r\n|\r|\n)");
    return text.split(kBreaks, Qt::SkipEmptyParts);
}

inline bool FindRow(Table& table, qint64 key)
{
    return table.FindId(key);
}

/// Rows written between two commits of a long loop.
inline constexpr int kRowsPerCommit = 200;

/// One transaction over a loop of rows, a savepoint for each: a failed row is undone whole, and what was done before
/// stays when the loop ends early.
class RowBatch {
public:
    RowBatch() : m_own(!InListTransaction())
    {
        if (m_own)
            StartTransaction();
    }
    ~RowBatch()
    {
        m_row.reset();
        if (!m_own)
            return;
        try {
            CommitTransaction();
        } catch (const std::exception& error) {
            AddToDebugLog("RowBatch", "Commit failed: %s", ErrorText(error));
            RollbackTransaction();
        }
    }
    Q_DISABLE_COPY_MOVE(RowBatch)

    void BeginRow() { m_row = std::make_unique<Savepoint>(dmQV().DBQV); }
    void RowDone()
    {
        if (m_row)
            m_row->Release();
        m_row.reset();
        if (++m_rows % kRowsPerCommit == 0)
            CommitNow();
    }
    void RowFailed()
    {
        if (m_row)
            m_row->RollbackTo();
        m_row.reset();
    }
    /// Before a question: nobody else waits on the list while the user thinks.
    void CommitNow()
    {
        if (m_own && !m_row)
            CommitAndRestartTransaction();
    }

private:
    bool m_own;
    int m_rows = 0;
    std::unique_ptr<Savepoint> m_row;
};

/// The progress of a loop over the rows, shown only above a number of rows; false once the user cancelled.
class RowProgress {
public:
    RowProgress(QString caption, qint64 total, qint64 threshold, bool beep)
        : m_caption(std::move(caption)), m_total(total), m_shown(total > threshold),
          m_scope(beep && total > 100 ? ProgressScope::WithBeep : ProgressScope::Quietly)
    {
    }
    bool Step(qint64 position, const QString& message)
    {
        if (!m_shown)
            return true;
        return UpdateProgress({.Caption = m_caption, .Message = message, .Position = position, .Total = m_total});
    }

private:
    QString m_caption;
    qint64 m_total;
    bool m_shown;
    ProgressScope m_scope;
};

/// Sets a value for the length of a block and puts the old one back on every way out.
template <class T>
class Restoring {
public:
    Restoring(T& place, T value) : m_place(place), m_old(place) { m_place = value; }
    ~Restoring() { m_place = m_old; }
    Q_DISABLE_COPY_MOVE(Restoring)

private:
    T& m_place;
    T m_old;
};

}  // namespace history_rows
