#pragma once

#include "database/table_definition.h"
#include "store/value.h"

#include <QList>
#include <QString>

class Table;

// The bulk statements of the group routines, in the dialect, on the data module's statement query: long ones run
// in ranges with progress and can be stopped, which undoes them.

/// A table of the open list as its file's path in double quotes, and a field name in double quotes.
QString GroupSqlTable(const TableSpec& table);
QString GroupSqlField(const char* name);

struct GroupStatement {
    QString Sql;
    QList<Value> Params;
    /// Read anew after the statement.
    Table* Refresh = nullptr;
    /// Shown in the status bar while the statement runs; empty for none.
    QString ProgressCaption;
};

/// A stopped statement, like a failed one, has left nothing changed.
enum class StatementOutcome { Done, Stopped, Failed };

struct StatementResult {
    StatementOutcome Outcome = StatementOutcome::Failed;
    qint64 RowsAffected = 0;
    QString ErrorText;
    bool Done() const { return Outcome == StatementOutcome::Done; }
};

/// Runs one statement that gives no rows. Never raises.
StatementResult RunGroupStatement(const GroupStatement& statement);
