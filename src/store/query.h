#pragma once

#include "store/table.h"

#include <functional>

/// A statement in the user's dialect, or a script of several. A SELECT gives a snapshot: its rows are copied into
/// a table in memory when the query opens, and the query is then a cursor on that table, with count, locate and
/// filter. Other statements report the rows that they changed.
///
/// A long UPDATE or DELETE on a table of the folder runs in ranges of "Index" inside a savepoint, and between the
/// ranges reports its progress and lets events through, so that windows can paint (and read tables) while it runs.
/// When the progress handler answers false the statement stops and everything it changed is undone.
class Query : public Table {
public:
    explicit Query(Database& database);
    ~Query() override;

    void SetSql(const QString& text);
    QString Sql() const;
    /// Values for the places "?" or ":Name" of the text, in order.
    void SetParams(const QList<Value>& values);

    /// Gets the percentage done; false stops the statement.
    std::function<bool(int percent)> OnProgress;

    /// Runs a SELECT and opens its snapshot. Raises EDatabaseError; a stopped query raises Cancelled.
    void OpenQuery();
    /// Runs every statement of the text; gives the rows changed by the last one. Raises EDatabaseError.
    qint64 ExecSql();
    qint64 RowsAffected() const;
    /// How long the last run took, in seconds.
    double ExecutionSeconds() const;

private:
    struct QueryData;
    std::unique_ptr<QueryData> q;
};
