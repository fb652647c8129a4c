/*
 * Runs prepared SQLite statements for the store and turns SQLite's failures into EDatabaseError. A
 * Statement acquires an entry from the StatementCache by its SQL text, binds and steps it, and on
 * destruction resets it and gives it back for the next use. On a miss the cache prepares the text,
 * and during that call the authorizer NoteWrites fills the entry's list of written tables through
 * Capture. Failed calls go to RaiseSqliteError, which picks the best code and message and lets
 * SqliteError choose the EngineError.
 */
#include "store/statement.h"

#include "foundation/format.h"
#include "store/cursor_rows.h"

#include <QRegularExpression>

namespace {

QString WithDoing(const QString& text, const QString& doing)
{
    return doing.isEmpty() ? text : Format("%s (%s)", text, doing);
}

/// The name after "no such table: " and the like, without a schema.
QString NameAfter(const QString& message, const QString& lead)
{
    // Of "no such table: main.orders" this leaves "main.orders", and the cut at the last dot gives
    // "orders".
    QString name = message.mid(message.indexOf(lead) + lead.size()).trimmed();
    const qsizetype dot = name.lastIndexOf('.');
    if (dot >= 0)
        name = name.mid(dot + 1);
    return name;
}

}  // namespace

EDatabaseError SqliteError(int resultCode, const QString& engineMessage, const QString& doing)
{
    // The low byte holds the primary code and the higher bits the detail: SQLITE_CONSTRAINT_UNIQUE
    // is 2067, or 8 * 256 + 19, and gives 19, SQLITE_CONSTRAINT.
    const int primary = resultCode & 0xff;
    switch (primary) {
    case SQLITE_CONSTRAINT:
        if (resultCode == SQLITE_CONSTRAINT_UNIQUE || resultCode == SQLITE_CONSTRAINT_PRIMARYKEY ||
            resultCode == SQLITE_CONSTRAINT_ROWID)
            return {EngineError::DuplicateKey,
                    WithDoing(Format("Key violation: duplicate value in a unique index. %s", engineMessage), doing)};
        if (resultCode == SQLITE_CONSTRAINT_NOTNULL)
            return {EngineError::General, WithDoing(Format("A required field has no value. %s", engineMessage), doing)};
        return {EngineError::General, WithDoing(engineMessage, doing)};
    case SQLITE_BUSY:
        return {EngineError::RecordLocked,
                WithDoing("Record locked: another program holds the database for writing", doing)};
    case SQLITE_LOCKED:
        return {EngineError::TableLocked, WithDoing("Table locked: it is in use by another statement", doing)};
    case SQLITE_CORRUPT:
        return {EngineError::TableDamaged, WithDoing(Format("Corrupt database file: %s", engineMessage), doing)};
    case SQLITE_NOTADB:
        return {EngineError::ForeignFormat,
                WithDoing("The file is in a foreign format and is no database of this program", doing)};
    case SQLITE_INTERRUPT:
        return {EngineError::Cancelled, WithDoing("The statement was stopped and its changes were undone", doing)};
    // SQLite reports unknown names and bad syntax under this one code, so only the wording of the
    // message tells them apart.
    case SQLITE_ERROR:
        if (engineMessage.contains("no such table"))
            return {EngineError::UnknownTable,
                    WithDoing(Format("Table '%s' not found", NameAfter(engineMessage, "no such table:")), doing)};
        if (engineMessage.contains("no such column"))
            return {EngineError::UnknownField,
                    WithDoing(Format("Field '%s' not found", NameAfter(engineMessage, "no such column:")), doing)};
        if (engineMessage.contains("syntax error") || engineMessage.contains("incomplete input"))
            return {EngineError::SyntaxError, WithDoing(engineMessage, doing)};
        return {EngineError::General, WithDoing(engineMessage, doing)};
    default: return {EngineError::General, WithDoing(engineMessage, doing)};
    }
}

void RaiseSqliteError(sqlite3* connection, int resultCode, const QString& doing)
{
    // The connection's code is the extended one of the same failure when it has one.
    int code = resultCode;
    QString message = QString::fromUtf8(sqlite3_errstr(resultCode));
    // The connection's own message is used only when its primary code matches, as it could
    // otherwise belong to a different call. With 19 passed in and 2067 on the connection, both
    // reduce to 19 and the error is built from 2067. Without a match, or without a connection,
    // SQLite's general text for the code stays.
    if (connection != nullptr && (sqlite3_extended_errcode(connection) & 0xff) == (resultCode & 0xff)) {
        code = sqlite3_extended_errcode(connection);
        message = QString::fromUtf8(sqlite3_errmsg(connection));
    }
    throw SqliteError(code, message, doing);
}

// Written from the day number and the time of day, never through a time zone, so that a time in the hour that
// summer time skips is kept as it was given.
QString StoredDateTime(DateTime moment)
{
    return cursor::StoredDateText(moment, true);
}

QString StoredDate(DateTime moment)
{
    return cursor::StoredDateText(moment, false);
}

// Positions count from 1. What is not null, a number or bytes goes in as text, dates included.
void BindValue(sqlite3_stmt* statement, int position, const Value& value)
{
    int rc = SQLITE_OK;
    if (value.IsNull()) {
        rc = sqlite3_bind_null(statement, position);
    } else if (value.IsInteger()) {
        rc = sqlite3_bind_int64(statement, position, value.AsInteger());
    } else if (value.IsFloat()) {
        rc = sqlite3_bind_double(statement, position, value.AsFloat());
    } else if (value.IsBytes()) {
        // The array lives only in this branch, so SQLITE_TRANSIENT makes SQLite take its own copy
        // before the call returns.
        const QByteArray bytes = value.AsBytes();
        rc = sqlite3_bind_blob64(statement, position, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()),
                                 SQLITE_TRANSIENT);
    } else {
        // SQLite copies the text and stores it as UTF-8 itself, which saves a converted copy of our own.
        const QString text = value.IsDateTime() ? StoredDateTime(value.AsDateTime()) : value.AsString();
        // The length is in bytes, not characters: "abc" is passed as 6.
        rc =
            sqlite3_bind_text16(statement, position, text.utf16(), static_cast<int>(text.size() * 2), SQLITE_TRANSIENT);
    }
    CheckSqlite(sqlite3_db_handle(statement), rc, "binding a value");
}

// The stored type alone decides the result, so a date that BindValue wrote as text comes back as a
// string value, and NULL as an empty Value.
Value ColumnValue(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: return Value(static_cast<qint64>(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT: return Value(sqlite3_column_double(statement, column));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return Value(QString::fromUtf8(text, sqlite3_column_bytes(statement, column)));
    }
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
        return Value(QByteArray(bytes, sqlite3_column_bytes(statement, column)));
    }
    default: return {};
    }
}

namespace {

// SQLite calls this while it compiles a statement, once for each action the statement would take.
// It answers SQLITE_OK on every path, so it only listens and forbids nothing.
int NoteWrites(void* data, int action, const char* table, const char*, const char* schema, const char*)
{
    auto* cache = static_cast<StatementCache*>(data);
    if (cache->Capture == nullptr || table == nullptr || schema == nullptr)
        return SQLITE_OK;
    if (action != SQLITE_INSERT && action != SQLITE_UPDATE && action != SQLITE_DELETE)
        return SQLITE_OK;
    const QString name = QString::fromUtf8(table);
    const QString schemaName = QString::fromUtf8(schema);
    // SQLite's own tables are left out, such as the schema table that a CREATE TABLE writes to,
    // and so is qvn_meta.
    if (name.startsWith("sqlite_", Qt::CaseInsensitive) || name.compare("qvn_meta", Qt::CaseInsensitive) == 0)
        return SQLITE_OK;
    if (schemaName != "main" && schemaName != "mem")
        return SQLITE_OK;
    const QString entry = schemaName + '.' + name;
    // An update is reported for each column that it sets, so the same table can come up several
    // times for one statement.
    if (!cache->Capture->contains(entry, Qt::CaseInsensitive))
        cache->Capture->append(entry);
    return SQLITE_OK;
}

}  // namespace

// A connection has a single authorizer: setting another one elsewhere would replace this one and
// leave WrittenTables empty.
StatementCache::StatementCache(sqlite3* connection) : m_connection(connection)
{
    sqlite3_set_authorizer(connection, NoteWrites, this);
}

// The authorizer goes first, as it holds a pointer to this object. Entries are finalized whether
// or not they are in use, so the Statements must be gone by now and the connection still open.
StatementCache::~StatementCache()
{
    sqlite3_set_authorizer(m_connection, nullptr, nullptr);
    for (const auto& entry : std::as_const(m_entries))
        sqlite3_finalize(entry->Handle);
}

// Gives the entry for exactly this text and counts one more user; each call needs a matching
// Release. The entry lives on the heap behind a shared pointer, so the reference stays good when
// the hash grows, and Clear spares it while it has users.
StatementCache::Entry& StatementCache::Acquire(const QString& sql)
{
    if (auto found = m_entries.find(sql); found != m_entries.end()) {
        ++found.value()->Users;
        return *found.value();
    }
    // A program builds few distinct statements; one that builds many (a cursor's seeks with their filters) must
    // not make the cache grow without end.
    if (m_entries.size() > 400)
        Clear();

    auto entry = std::make_shared<Entry>();
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    // Set for the prepare call alone, so that the actions SQLite reports land in this entry's list
    // and in no other.
    Capture = &entry->WrittenTables;
    const int rc = sqlite3_prepare_v3(m_connection, text.constData(), static_cast<int>(text.size() + 1),
                                      SQLITE_PREPARE_PERSISTENT, &entry->Handle, &tail);
    Capture = nullptr;
    // The entry is not in the hash yet, so a text that fails leaves nothing behind and is prepared
    // anew the next time.
    if (rc != SQLITE_OK) {
        sqlite3_finalize(entry->Handle);
        RaiseSqliteError(m_connection, rc);
    }
    if (entry->Handle == nullptr)
        throw EDatabaseError(EngineError::SyntaxError, "The statement is empty");
    // SQLite prepares only the first statement and points tail at the rest: "SELECT 1; SELECT 2"
    // sets HasMore, while "SELECT 1; " leaves only a blank and does not.
    entry->HasMore = tail != nullptr && !QByteArray(tail).trimmed().isEmpty();
    entry->Users = 1;
    m_entries.insert(sql, entry);
    return *entry;
}

// The statement stays prepared for the next user; only Clear or the cache's destructor finalizes
// it.
void StatementCache::Release(Entry& entry)
{
    --entry.Users;
}

void StatementCache::Clear()
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it.value()->Users == 0) {
            sqlite3_finalize(it.value()->Handle);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

Statement::Statement(Database& database, const QString& sql) : Statement(database.Statements(), sql) {}

Statement::Statement(StatementCache& cache, const QString& sql)
    : m_cache(cache), m_entry(&cache.Acquire(sql)), m_sql(sql)
{
}

// A reset ends the read but keeps the bound values, so these are cleared separately; otherwise the
// next user would inherit them. Release comes last, because from then on Clear may finalize the
// handle.
Statement::~Statement()
{
    sqlite3_reset(m_entry->Handle);
    sqlite3_clear_bindings(m_entry->Handle);
    m_cache.Release(*m_entry);
}

// SQLite refuses to bind to a statement that has been stepped and not reset. Surplus values are
// dropped: with 4 placeholders and first = 3, only two values are bound, at 3 and 4.
void Statement::Bind(const QList<Value>& values, int first)
{
    const int count = sqlite3_bind_parameter_count(m_entry->Handle);
    for (qsizetype i = 0; i < values.size() && first + i <= count; ++i)
        BindValue(m_entry->Handle, static_cast<int>(first + i), values[i]);
}

bool Statement::Step()
{
    const int rc = sqlite3_step(m_entry->Handle);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Reset first, so that the statement is not left half-way when the error goes up.
    sqlite3_reset(m_entry->Handle);
    RaiseSqliteError(m_cache.Connection(), rc);
}

// Rows that do come are passed over unread, and an error leaves the loop as Step's exception.
void Statement::Run()
{
    while (Step()) {
    }
}

// The bound values stay, so the statement can be run again with only the changed ones bound anew.
void Statement::Reset()
{
    sqlite3_reset(m_entry->Handle);
}
