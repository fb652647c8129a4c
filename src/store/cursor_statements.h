#pragma once

// The cursor's prepared statements, and the errors that SQLite's result codes mean. Private to the store.

#include "store/store_error.h"

#include <QHash>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace cursor {

/// Raises the EDatabaseError that a SQLite result code means; the table name goes into the text.
[[noreturn]] void RaiseSqliteError(sqlite3* handle, int resultCode, const QString& tableName);

/// A cursor's statements, prepared on first use and kept until the cursor closes.
class StatementCache {
public:
    StatementCache() = default;
    ~StatementCache() { Clear(); }
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    sqlite3_stmt* Get(sqlite3* handle, const QString& sql, const QString& tableName);
    void Clear();

private:
    QHash<QString, sqlite3_stmt*> m_statements;
};

/// One use of a prepared statement: steps it and resets it (with its bindings cleared) on the way out, so that no
/// statement is left running between calls.
class StatementRun {
public:
    StatementRun(sqlite3* handle, sqlite3_stmt* statement, const QString& tableName)
        : m_handle(handle), m_statement(statement), m_tableName(tableName)
    {
    }
    ~StatementRun();
    StatementRun(const StatementRun&) = delete;
    StatementRun& operator=(const StatementRun&) = delete;

    sqlite3_stmt* Statement() const { return m_statement; }
    /// True while there is a row; raises on an error.
    bool Step();
    /// Steps a statement that gives no rows.
    void Run();

private:
    sqlite3* m_handle;
    sqlite3_stmt* m_statement;
    const QString& m_tableName;
};

}  // namespace cursor
