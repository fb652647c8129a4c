#pragma once

// The engine's own access to SQLite, for the classes of the store: prepared statements kept by SQL text, values
// bound and read back, and the translation of SQLite's result codes into EDatabaseError.

#include "store/database.h"

#include <QHash>

#include <sqlite3.h>

#include <memory>

/// The error for an SQLite result code (extended codes are understood) and the engine's message. `doing` says what
/// was being done, such as a table's name; it goes into the text.
EDatabaseError SqliteError(int resultCode, const QString& engineMessage, const QString& doing = {});
/// Raises the error of the connection's last failed call.
[[noreturn]] void RaiseSqliteError(sqlite3* connection, int resultCode, const QString& doing = {});
/// Raises unless the code is SQLITE_OK, SQLITE_ROW or SQLITE_DONE.
inline void CheckSqlite(sqlite3* connection, int resultCode, const QString& doing = {})
{
    if (resultCode != SQLITE_OK && resultCode != SQLITE_ROW && resultCode != SQLITE_DONE)
        RaiseSqliteError(connection, resultCode, doing);
}

/// How dates are stored: fixed-width text, so that text order is time order.
QString StoredDateTime(DateTime moment);
QString StoredDate(DateTime moment);

/// Binds a value; a DateTime goes in as StoredDateTime, a date-only field wants StoredDate bound as text instead.
void BindValue(sqlite3_stmt* statement, int position, const Value& value);
Value ColumnValue(sqlite3_stmt* statement, int column);

/// The prepared statements of one connection, kept by SQL text. A statement is never left stepping: the Statement
/// that uses it resets it when it goes. While statements are prepared, the tables that they write are noted.
class StatementCache {
public:
    struct Entry {
        sqlite3_stmt* Handle = nullptr;
        QStringList WrittenTables;  ///< "schema.table" for each table of the folder or of memory that it changes.
        bool HasMore = false;       ///< The text goes on after this statement.
        int Users = 0;
    };

    explicit StatementCache(sqlite3* connection);
    ~StatementCache();
    Q_DISABLE_COPY_MOVE(StatementCache)

    Entry& Acquire(const QString& sql);
    void Release(Entry& entry);
    /// Finalizes the statements that nobody uses.
    void Clear();

    sqlite3* Connection() const { return m_connection; }

    /// While set, the tables that a statement being prepared writes are added here.
    QStringList* Capture = nullptr;

private:
    sqlite3* m_connection;
    QHash<QString, std::shared_ptr<Entry>> m_entries;
};

/// One use of a cached statement: bind, step, read, and the reset when it goes.
///
///     Statement statement(database, R"(SELECT "Email" FROM "qvn_main" WHERE "Index"=?)");
///     statement.Bind({id});
///     if (statement.Step())
///         address = statement.Column(0).AsString();
class Statement {
public:
    Statement(Database& database, const QString& sql);
    Statement(StatementCache& cache, const QString& sql);
    ~Statement();
    Q_DISABLE_COPY_MOVE(Statement)

    sqlite3_stmt* Handle() const { return m_entry->Handle; }
    const StatementCache::Entry& Info() const { return *m_entry; }

    /// Binds values from position `first` on.
    void Bind(const QList<Value>& values, int first = 1);
    /// True when a row is ready.
    bool Step();
    /// Steps to the end; for statements that give no rows.
    void Run();
    Value Column(int column) const { return ColumnValue(m_entry->Handle, column); }
    int ColumnCount() const { return sqlite3_column_count(m_entry->Handle); }
    void Reset();

private:
    StatementCache& m_cache;
    StatementCache::Entry* m_entry;
    QString m_sql;
};
