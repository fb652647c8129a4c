/*
 * Turns SQLite result codes into EDatabaseError and keeps prepared statements for reuse. A
 * StatementCache owns the statements; a StatementRun borrows one for a single use, and its Step
 * hands failures to RaiseSqliteError. Runs must end before the cache is cleared, because their
 * destructors still reset the statement.
 */
#include "store/cursor_statements.h"

#include "foundation/format.h"

#include <sqlite3.h>

namespace cursor {

void RaiseSqliteError(sqlite3* handle, int resultCode, const QString& tableName)
{
    const QString detail = QString::fromUtf8(handle ? sqlite3_errmsg(handle) : sqlite3_errstr(resultCode));
    // The low byte is the primary code: 2067, the extended code for a unique violation, gives 19,
    // SQLITE_CONSTRAINT. Other constraints, such as NOT NULL, leave the switch for the general
    // error.
    switch (resultCode & 0xff) {
    case SQLITE_CONSTRAINT:
        if (resultCode == SQLITE_CONSTRAINT_UNIQUE || resultCode == SQLITE_CONSTRAINT_PRIMARYKEY)
            throw EDatabaseError(
                EngineError::DuplicateKey,
                Format("Key violation: the row would make a duplicate key in table %s (%s)", tableName, detail));
        break;
    case SQLITE_BUSY:
        throw EDatabaseError(EngineError::RecordLocked,
                             Format("The row in table %s is locked by another user (%s)", tableName, detail));
    case SQLITE_LOCKED:
        throw EDatabaseError(EngineError::TableLocked,
                             Format("Table %s is locked by another user (%s)", tableName, detail));
    case SQLITE_CORRUPT:
        throw EDatabaseError(EngineError::TableDamaged, Format("Corrupt table %s: %s", tableName, detail));
    case SQLITE_NOTADB:
        throw EDatabaseError(EngineError::ForeignFormat,
                             Format("The file of table %s is not a database (%s)", tableName, detail));
    case SQLITE_INTERRUPT:
        throw EDatabaseError(EngineError::Cancelled, Format("The work on table %s was stopped", tableName));
    default: break;
    }
    throw EDatabaseError(EngineError::General, Format("Error in table %s: %s", tableName, detail));
}

// The text alone is the key, so Clear must come before use with another connection. The same text
// gives the same statement again: callers must not finalize it or have two runs of it at once.
sqlite3_stmt* StatementCache::Get(sqlite3* handle, const QString& sql, const QString& tableName)
{
    if (sqlite3_stmt* statement = m_statements.value(sql))
        return statement;
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = sql.toUtf8();
    const int result = sqlite3_prepare_v3(handle, text.constData(), static_cast<int>(text.size()),
                                          SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (result != SQLITE_OK) {
        sqlite3_finalize(statement);
        RaiseSqliteError(handle, result, tableName);
    }
    m_statements.insert(sql, statement);
    return statement;
}

void StatementCache::Clear()
{
    for (sqlite3_stmt* statement : std::as_const(m_statements))
        sqlite3_finalize(statement);
    m_statements.clear();
}

StatementRun::~StatementRun()
{
    // Resetting ends the read that a half-stepped statement holds open, but it keeps the bindings,
    // so they are cleared separately.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

bool StatementRun::Step()
{
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    // The extended code tells a duplicate key from the other constraints.
    const int extended = sqlite3_extended_errcode(m_handle);
    // The connection's extended code counts only if its low byte agrees with the step's own
    // result; otherwise the plain result is raised.
    RaiseSqliteError(m_handle, (extended & 0xff) == (result & 0xff) ? extended : result, m_tableName);
}

void StatementRun::Run()
{
    while (Step()) {
    }
}

}  // namespace cursor
