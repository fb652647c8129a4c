#include "store/database.h"

#include "foundation/format.h"
#include "platform/file_locks.h"
#include "store/case_folding.h"
#include "store/database_private.h"
#include "store/statement.h"
#include "store/table_sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <optional>

bool IsDamageCode(int code)
{
    switch (code) {
    case 8711:
    case 8961:
    case 8962:
    case 8963:
    case static_cast<int>(EngineError::TableDamaged):
    case 9217:
    case 9218:
    case 9998:
    case 10023:
    case 10029: return true;
    default: return false;
    }
}

namespace {

const QString kMeta = "qvn_meta";

QString WithSlash(const QString& folder)
{
    QString cleaned = QDir::cleanPath(QDir(folder).absolutePath());
    if (!cleaned.endsWith('/'))
        cleaned += '/';
    return cleaned;
}

/// The table's name from a file name: "qvn_link.dat" gives "qvn_link".
QString BaseTableName(const QString& fileName)
{
    if (fileName.endsWith(".dat", Qt::CaseInsensitive))
        return fileName.left(fileName.size() - 4);
    return fileName;
}

}  // namespace

Database::Database() : d(std::make_unique<Data>()) {}

Database::~Database()
{
    try {
        Close();
    } catch (...) {  // NOLINT(bugprone-empty-catch): a destructor must not throw, and closing has nothing to report.
    }
}

sqlite3* Database::Handle() const
{
    if (d->connection == nullptr)
        throw EDatabaseError(EngineError::General, "The database is not open");
    return d->connection;
}

StatementCache& Database::Statements() const
{
    if (!d->statements)
        throw EDatabaseError(EngineError::General, "The database is not open");
    return *d->statements;
}

bool Database::IsOpen() const
{
    return d->connection != nullptr;
}

const DatabaseOptions& Database::Options() const
{
    return d->options;
}

QString Database::Folder() const
{
    return d->folder;
}

void Database::Open(const DatabaseOptions& options)
{
    Close();
    d->options = options;
    d->folder = WithSlash(options.Folder);
    d->path = d->folder + options.MainFileName;
    d->singleFile = false;
    d->memoryOnly = false;
    d->OpenConnection();
}

void Database::OpenFile(const QString& fileName, bool readOnly, bool writeAheadLog)
{
    Close();
    const QFileInfo info(fileName);
    d->options = {.Folder = info.absolutePath(), .MainFileName = info.fileName(), .ReadOnly = readOnly};
    d->folder = WithSlash(info.absolutePath());
    d->path = d->folder + info.fileName();
    d->singleFile = true;
    d->fileWriteAheadLog = writeAheadLog;
    d->memoryOnly = false;
    d->OpenConnection();
}

void Database::OpenInMemory()
{
    Close();
    d->options = {};
    d->folder.clear();
    d->path.clear();
    d->singleFile = true;
    d->fileWriteAheadLog = false;
    d->memoryOnly = true;
    d->OpenConnection();
}

void Database::Close()
{
    d->CloseConnection();
}

// Opening

void Database::Data::Exec(const QString& sql)
{
    char* error = nullptr;
    const int rc = sqlite3_exec(connection, sql.toUtf8().constData(), nullptr, nullptr, &error);
    sqlite3_free(error);
    CheckSqlite(connection, rc);
}

bool HoldsForeignFormat(const QString& path, bool& unreadable)
{
    unreadable = false;
    // A file that a connection of this process has open is the engine's; opening and closing a descriptor of our
    // own would drop every lock that the engine holds on it.
    QFile file(path);
    if (!file.exists() || file.size() == 0 || ProcessHasFileOpen(path))
        return false;
    if (!file.open(QIODevice::ReadOnly)) {
        unreadable = true;
        return false;
    }
    return file.read(16) != QByteArray("SQLite format 3\0", 16);
}

void Database::Data::CheckFormat() const
{
    // SQLite would take a foreign file for a database only to fail on reading it, but it might create its journal
    // files beside it first. Looking at the header ourselves leaves such a file entirely alone.
    bool unreadable = false;
    if (HoldsForeignFormat(path, unreadable))
        throw EDatabaseError(EngineError::ForeignFormat,
                             Format("'%s' is in a foreign format and is no database of this program", path));
    if (unreadable)
        throw EDatabaseError(EngineError::General, Format("Cannot open the database file '%s'", path));
}

void Database::Data::OpenConnection()
{
    QByteArray address = "file::memory:";
    if (!memoryOnly) {
        CheckFormat();
        const bool exists = QFileInfo::exists(path);
        if (!exists && options.ReadOnly)
            throw EDatabaseError(EngineError::UnknownTable, Format("Database file '%s' not found", path));
        if (!exists)
            QDir().mkpath(folder);
        // Read-only goes into the file's address, since the flag would make the in-memory part read-only as well.
        address = "file:" + QUrl::toPercentEncoding(path, "/") + (options.ReadOnly ? "?mode=ro" : "");
    }
    // The program has one thread, and a connection never leaves the thread that opened it: the engine's locks around
    // each call on it would only cost time.
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX | (options.ReadOnly ? 0 : SQLITE_OPEN_CREATE);
    int rc = sqlite3_open_v2(address.constData(), &connection, flags, nullptr);
    if (rc != SQLITE_OK) {
        const EDatabaseError error =
            SqliteError(sqlite3_extended_errcode(connection), QString::fromUtf8(sqlite3_errmsg(connection)), path);
        sqlite3_close_v2(connection);
        connection = nullptr;
        throw error;
    }
    sqlite3_extended_result_codes(connection, 1);
    sqlite3_busy_timeout(connection, options.BusyTimeoutMs);
    // A double-quoted name that is no column must be an error, never quietly a text.
    sqlite3_db_config(connection, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(connection, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    try {
        RegisterCaseFolding(connection);
        // Reading the schema first shows a damaged or foreign file, and a file that another program holds alone.
        Exec("SELECT count(*) FROM sqlite_master");
        if (!options.ReadOnly) {
            // A shared folder may be on a network, where the log's shared memory does not work.
            const bool wal = !options.Shared && (!singleFile || fileWriteAheadLog);
            // Another program that has the file open in the other mode keeps it in that mode, which also works.
            try {
                Exec(wal ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE");
            } catch (const EDatabaseError& error) {
                if (error.Code() != EngineError::RecordLocked)
                    throw;
            }
            Exec(wal ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL");
        }
        Exec("PRAGMA cache_size=-65536");
        // Every posted row is a savepoint inside the caller's transaction: its undo pages and the engine's other
        // scratch data stay in memory instead of a file that is written a few times for each row.
        Exec("PRAGMA temp_store=MEMORY");
        Exec("ATTACH DATABASE ':memory:' AS mem");
        statements = std::make_unique<StatementCache>(connection);
        const QString meta = " (TableName TEXT PRIMARY KEY COLLATE NOCASE, UserVersion INTEGER, "
                             "ChangeCount INTEGER NOT NULL DEFAULT 0, Layout TEXT)";
        Exec("CREATE TABLE mem." + kMeta + meta);
        if (!options.ReadOnly)
            Exec("CREATE TABLE IF NOT EXISTS main." + kMeta + meta);
    } catch (EDatabaseError& error) {
        CloseConnection();
        if (error.Code() == EngineError::RecordLocked || error.Code() == EngineError::TableLocked)
            throw EDatabaseError(EngineError::TableExclusive,
                                 Format("The database '%s' is locked: another program holds it", path));
        throw;
    }
}

void Database::Data::CloseConnection()
{
    resolved.clear();
    ForgetTransactionChanges();
    if (connection == nullptr)
        return;
    if (!sqlite3_get_autocommit(connection))
        sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
    statements.reset();
    sqlite3_close_v2(connection);
    connection = nullptr;
}

bool Database::Data::HasMainMeta() const
{
    sqlite3_stmt* statement = nullptr;
    // Only a read-only database can lack the table, since every other open creates it.
    if (!options.ReadOnly)
        return true;
    const int rc = sqlite3_prepare_v2(connection, "SELECT 1 FROM main.qvn_meta", -1, &statement, nullptr);
    sqlite3_finalize(statement);
    return rc == SQLITE_OK;
}

// Names

QString Database::ResolveTableName(const QString& name) const
{
    // Cursors ask for every change count and every post; the answer changes only with the spelling of a table that
    // was created anew, which SQL and the meta table do not mind.
    if (const auto found = d->resolved.constFind(name); found != d->resolved.cend())
        return found.value();
    QString text = name.trimmed();
    text.replace('\\', '/');
    if (text.isEmpty())
        return {};

    TableRef ref{"main", {}};
    if (text.startsWith("/Memory/", Qt::CaseInsensitive) || text.startsWith("Memory/", Qt::CaseInsensitive)) {
        ref = {"mem", BaseTableName(text.mid(text.indexOf('/', 1) + 1))};
    } else if (text.startsWith("mem.", Qt::CaseInsensitive)) {
        ref = {"mem", text.mid(4)};
    } else if (text.contains('/')) {
        const QFileInfo info(QDir(d->folder).absoluteFilePath(text));
        if (WithSlash(info.absolutePath()) != d->folder)
            return {};
        if (d->singleFile && info.fileName().compare(d->options.MainFileName, Qt::CaseInsensitive) != 0)
            return {};
        ref.Name = BaseTableName(info.fileName());
    } else {
        ref.Name = BaseTableName(text);
    }
    if (ref.Name.isEmpty() || ref.Name.contains('/'))
        return {};

    // The name as the database spells it, when the table is there.
    if (d->connection != nullptr) {
        Statement statement(
            *d->statements,
            Format("SELECT name FROM %s.sqlite_master WHERE type='table' AND name=? COLLATE NOCASE", ref.Schema));
        statement.Bind({ref.Name});
        if (statement.Step()) {
            ref.Name = statement.Column(0).AsString();
            if (d->resolved.size() > 1000)
                d->resolved.clear();
            d->resolved.insert(name, ref.Resolved());
        }
    }
    return ref.Resolved();
}

bool Database::TableExists(const QString& name) const
{
    const QString resolved = ResolveTableName(name);
    if (resolved.isEmpty() || d->connection == nullptr)
        return false;
    const TableRef ref = TableRef::FromResolved(resolved);
    Statement statement(
        *d->statements,
        Format("SELECT 1 FROM %s.sqlite_master WHERE type='table' AND name=? COLLATE NOCASE", ref.Schema));
    statement.Bind({ref.Name});
    return statement.Step();
}

TableRef Database::Data::Existing(const Database& database, const QString& name) const
{
    const QString resolved = database.ResolveTableName(name);
    if (resolved.isEmpty() || !database.TableExists(resolved))
        throw EDatabaseError(EngineError::UnknownTable, Format("Table '%s' not found", name));
    return TableRef::FromResolved(resolved);
}

QString Database::Data::MarkerPath(const TableRef& ref, const QString& fileName) const
{
    if (ref.Schema != "main" || singleFile)
        return {};
    const QString file = fileName.isEmpty() ? ref.Name + ".dat" : QFileInfo(fileName).fileName();
    if (file.compare(options.MainFileName, Qt::CaseInsensitive) == 0)
        return {};
    return folder + file;
}

// Tables

void Database::CreateTable(const TableDef& table)
{
    const QString resolved = ResolveTableName(table.FileName);
    if (resolved.isEmpty())
        throw EDatabaseError(EngineError::UnknownTable,
                             Format("The table '%s' cannot be created in this database", table.FileName));
    if (TableExists(resolved))
        throw EDatabaseError(EngineError::General, Format("Table '%s' already exists", table.FileName));
    const TableRef ref = TableRef::FromResolved(resolved);

    Data::WriteScope transaction(*d, ref.Schema == "main");
    d->Exec(CreateTableSql(table, ref));
    for (const IndexDef& index : table.Indexes)
        if (!index.Name.isEmpty())
            d->Exec(QualifiedCreateIndexSql(CreateIndexSql(table, ref.Name, index), ref.Schema));
    d->WriteMeta(ref, table.UserVersion, LayoutToJson(d->Stored(table, ref)));
    if (table.LastAutoInc > 0 && table.FieldIndex("Index") >= 0)
        d->SetSequence(ref, table.LastAutoInc);
    transaction.Commit();

    // The folder shows a file for each of its tables; one that is there already is left as it is.
    const QString marker = d->MarkerPath(ref, table.FileName);
    if (!marker.isEmpty() && !QFileInfo::exists(marker)) {
        QFile file(marker);
        if (file.open(QIODevice::WriteOnly))
            file.write(Format("Table %s: its rows are kept in %s\n", ref.Name, d->options.MainFileName).toUtf8());
    }
}

void Database::DropTable(const QString& name)
{
    const TableRef ref = d->Existing(*this, name);
    const QString layout = d->ReadMetaText(ref, "Layout");
    TableDef def;
    const QString fileName = LayoutFromJson(layout, def) ? def.FileName : QString();
    {
        Data::WriteScope transaction(*d, ref.Schema == "main");
        d->Exec(Format("DROP TABLE %s", QuotedTable(ref.Resolved())));
        Statement statement(*this, Format("DELETE FROM %s.qvn_meta WHERE TableName=?", ref.Schema));
        statement.Bind({ref.Name});
        statement.Run();
        d->ForgetChangeCounts();
        transaction.Commit();
    }
    const QString marker = d->MarkerPath(ref, fileName);
    if (!marker.isEmpty())
        QFile::remove(marker);
}

void Database::EmptyTable(const QString& name)
{
    const TableRef ref = d->Existing(*this, name);
    Execute(Format("DELETE FROM %s", QuotedTable(ref.Resolved())));
}

TableDef Database::TableLayout(const QString& name) const
{
    const TableRef ref = d->Existing(*this, name);
    TableDef def;
    if (!LayoutFromJson(d->ReadMetaText(ref, "Layout"), def))
        def = d->DerivedLayout(ref);
    def.UserVersion = static_cast<int>(d->ReadMetaNumber(ref, "UserVersion"));
    def.LastAutoInc = d->Sequence(ref);
    return def;
}

QStringList Database::TableNames() const
{
    QStringList names;
    for (const QString schema : {"main", "mem"}) {
        Statement statement(*d->statements,
                            Format("SELECT name FROM %s.sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%%' "
                                   "AND name<>'qvn_meta' ORDER BY name",
                                   schema));
        while (statement.Step())
            names << TableRef{schema, statement.Column(0).AsString()}.Resolved();
    }
    return names;
}

TableDef Database::Data::DerivedLayout(const TableRef& ref) const
{
    // A table made by plain SQL has no layout in the meta table: read what its columns and indexes say.
    TableDef def;
    def.FileName = ref.Schema == "mem" ? "\\Memory\\" + ref.Name : ref.Name + ".dat";
    {
        Statement statement(*statements, Format("SELECT name, type, pk FROM %s.pragma_table_info(?)", ref.Schema));
        statement.Bind({ref.Name});
        while (statement.Step()) {
            const QString type = statement.Column(1).AsString().toUpper();
            FieldDef field{.Name = statement.Column(0).AsString()};
            if (statement.Column(2).AsInteger() > 0 && type == "INTEGER")
                field.Type = FieldType::AutoInc;
            else if (type.contains("INT"))
                field.Type = FieldType::Integer;
            else if (type.contains("REAL") || type.contains("FLOA") || type.contains("DOUB"))
                field.Type = FieldType::Float;
            else if (type.contains("BLOB"))
                field.Type = FieldType::Blob;
            else
                field.Type = FieldType::Memo;
            def.Fields << field;
        }
    }
    Statement indexes(*statements,
                      Format("SELECT name, \"unique\" FROM %s.pragma_index_list(?) WHERE origin='c'", ref.Schema));
    indexes.Bind({ref.Name});
    while (indexes.Step()) {
        IndexDef index{.Name = indexes.Column(0).AsString(), .Unique = indexes.Column(1).AsInteger() != 0};
        if (index.Name.startsWith(ref.Name + '_', Qt::CaseInsensitive))
            index.Name = index.Name.mid(ref.Name.size() + 1);
        Statement columns(*statements,
                          Format("SELECT name, desc, coll FROM %s.pragma_index_xinfo(?) WHERE key=1", ref.Schema));
        columns.Bind({IndexSqlName(ref.Name, index.Name)});
        while (columns.Step()) {
            const QString field = columns.Column(0).AsString();
            if (!index.Unique && field.compare("Index", Qt::CaseInsensitive) == 0)
                continue;
            index.Fields << field;
            index.Descending = index.Descending || columns.Column(1).AsInteger() != 0;
            index.CaseInsensitive = index.CaseInsensitive || columns.Column(2).AsString() == "NOCASE";
        }
        def.Indexes << index;
    }
    return def;
}

// The meta table

TableDef Database::Data::Stored(const TableDef& table, const TableRef& ref) const
{
    // The layout names its table the way the folder shows it, wherever the caller had the name from.
    TableDef stored = table;
    stored.FileName = ref.Schema == "mem" ? "\\Memory\\" + ref.Name : QFileInfo(table.FileName).fileName();
    if (ref.Schema == "main" && stored.FileName.isEmpty())
        stored.FileName = ref.Name + ".dat";
    return stored;
}

QString Database::Data::ReadMetaText(const TableRef& ref, const char* column) const
{
    return ReadMeta(ref, column).AsString();
}

qint64 Database::Data::ReadMetaNumber(const TableRef& ref, const char* column) const
{
    return ReadMeta(ref, column).AsInteger();
}

Value Database::Data::ReadMeta(const TableRef& ref, const char* column) const
{
    if (ref.Schema == "main" && !HasMainMeta())
        return {};
    Statement statement(*statements, Format("SELECT %s FROM %s.qvn_meta WHERE TableName=?", column, ref.Schema));
    statement.Bind({ref.Name});
    return statement.Step() ? statement.Column(0) : Value();
}

void Database::Data::WriteMeta(const TableRef& ref, int userVersion, const QString& layout)
{
    Statement statement(*statements, Format("INSERT INTO %s.qvn_meta (TableName, UserVersion, ChangeCount, Layout) "
                                            "VALUES (?1, ?2, 1, ?3) ON CONFLICT (TableName) DO UPDATE SET "
                                            "UserVersion=?2, ChangeCount=ChangeCount+1, Layout=?3",
                                            ref.Schema));
    statement.Bind({ref.Name, userVersion, layout});
    statement.Run();
    ForgetChangeCounts();
}

qint64 Database::Data::Sequence(const TableRef& ref) const
{
    Statement exists(*statements, Format("SELECT 1 FROM %s.sqlite_master WHERE type='table' AND name='sqlite_sequence'",
                                         ref.Schema));
    if (!exists.Step())
        return 0;
    Statement statement(*statements, Format("SELECT seq FROM %s.sqlite_sequence WHERE name=?", ref.Schema));
    statement.Bind({ref.Name});
    return statement.Step() ? statement.Column(0).AsInteger() : 0;
}

void Database::Data::SetSequence(const TableRef& ref, qint64 value)
{
    // The table of sequences exists once any table with an auto-increment field does.
    Statement update(*statements, Format("UPDATE %s.sqlite_sequence SET seq=?2 WHERE name=?1", ref.Schema));
    update.Bind({ref.Name, value});
    update.Run();
    if (sqlite3_changes(connection) == 0) {
        Statement insert(*statements, Format("INSERT INTO %s.sqlite_sequence (name, seq) VALUES (?, ?)", ref.Schema));
        insert.Bind({ref.Name, value});
        insert.Run();
    }
}

int Database::UserVersion(const QString& table) const
{
    return static_cast<int>(d->ReadMetaNumber(d->Existing(*this, table), "UserVersion"));
}

void Database::SetUserVersion(const QString& table, int version)
{
    const TableRef ref = d->Existing(*this, table);
    Statement statement(*this, Format("INSERT INTO %s.qvn_meta (TableName, UserVersion) VALUES (?1, ?2) "
                                      "ON CONFLICT (TableName) DO UPDATE SET UserVersion=?2",
                                      ref.Schema));
    statement.Bind({ref.Name, version});
    statement.Run();
}

qint64 Database::LastAutoInc(const QString& table) const
{
    return d->Sequence(d->Existing(*this, table));
}

void Database::SetLastAutoInc(const QString& table, qint64 value)
{
    d->SetSequence(d->Existing(*this, table), value);
}

qint64 Database::ChangeCount(const QString& table) const
{
    const QString resolved = ResolveTableName(table);
    if (resolved.isEmpty() || d->connection == nullptr)
        return 0;
    const TableRef ref = TableRef::FromResolved(resolved);
    const QString key = ref.Schema + '.' + ref.Name;
    d->changeCounts.remove(key);
    return d->ReadMetaNumber(ref, "ChangeCount") + d->unwrittenChanges.value(key);
}

qint64 Database::KnownChangeCount(const QString& table) const
{
    const QString resolved = ResolveTableName(table);
    if (resolved.isEmpty() || d->connection == nullptr)
        return 0;
    return d->KnownChangeCount(TableRef::FromResolved(resolved));
}

qint64 Database::Data::KnownChangeCount(const TableRef& ref) const
{
    // Every cursor asks at every step and around every write; a statement each time costs more than the write of a
    // row. The version is the one that the connection's last read saw, as the cursors' own check takes it.
    unsigned int version = 0;
    sqlite3_file_control(connection, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    if (version != changeCountsVersion) {
        changeCounts.clear();
        changeCountsVersion = version;
    }
    const QString key = ref.Schema + '.' + ref.Name;
    const auto known = changeCounts.constFind(key);
    if (known != changeCounts.constEnd())
        return *known;
    const qint64 count = ReadMetaNumber(ref, "ChangeCount") + unwrittenChanges.value(key);
    changeCounts.insert(key, count);
    return count;
}

qint64 Database::RowCount(const QString& table)
{
    const QString resolved = ResolveTableName(table);
    if (resolved.isEmpty() || d->connection == nullptr)
        return 0;
    const TableRef ref = TableRef::FromResolved(resolved);
    const QString sql = "SELECT COUNT(*) FROM " + QuotedTable(resolved);
    // Inside a transaction a rollback can bring a change count back that already stood for other rows, and the
    // tables in memory (query results among them) are made afresh under names used before.
    if (InTransaction() || ref.Schema != "main")
        return QueryValue(sql).AsInteger();
    const QString key = ref.Schema + '.' + ref.Name;
    const qint64 stamp = ChangeCount(table);
    if (const auto known = d->rowCounts.constFind(key); known != d->rowCounts.constEnd() && known->first == stamp)
        return known->second;
    const qint64 count = QueryValue(sql).AsInteger();
    d->rowCounts.insert(key, {stamp, count});
    return count;
}

void Database::NoteChange(const QString& table)
{
    const QString resolved = ResolveTableName(table);
    if (!resolved.isEmpty())
        d->NoteChange(TableRef::FromResolved(resolved));
}

void Database::Data::NoteChange(const TableRef& ref)
{
    const QString key = ref.Schema + '.' + ref.Name;
    // Other programs see a transaction's changes only at its commit, so within one the count is written once and
    // raised in memory after that; the rest goes into the file just before the commit.
    const bool inTransaction = !sqlite3_get_autocommit(connection);
    if (inTransaction && writtenInTransaction.contains(key)) {
        ++unwrittenChanges[key];
    } else {
        WriteChangeCount(ref, 1);
        if (inTransaction)
            writtenInTransaction.insert(key);
    }
    const auto known = changeCounts.find(key);
    if (known != changeCounts.end())
        ++*known;
}

void Database::Data::WriteChangeCount(const TableRef& ref, qint64 changes)
{
    Statement statement(*statements, Format("INSERT INTO %s.qvn_meta (TableName, ChangeCount) VALUES (?1, ?2) "
                                            "ON CONFLICT (TableName) DO UPDATE SET ChangeCount=ChangeCount+?2",
                                            ref.Schema));
    statement.Bind({ref.Name, changes});
    statement.Run();
}

void Database::Data::WriteUnwrittenChanges()
{
    const QHash<QString, qint64> changes = std::exchange(unwrittenChanges, {});
    writtenInTransaction.clear();
    for (auto change = changes.cbegin(); change != changes.cend(); ++change) {
        const qsizetype dot = change.key().indexOf('.');
        WriteChangeCount({.Schema = change.key().left(dot), .Name = change.key().mid(dot + 1)}, change.value());
    }
}

void Database::Data::ForgetTransactionChanges()
{
    unwrittenChanges.clear();
    writtenInTransaction.clear();
    ForgetChangeCounts();
}

// Transactions

void Database::StartTransaction()
{
    if (InTransaction())
        throw EDatabaseError(EngineError::General, "A transaction is already active");
    Statement statement(*this, "BEGIN IMMEDIATE");
    statement.Run();
}

void Database::Commit(bool flush)
{
    if (!InTransaction())
        return;
    d->WriteUnwrittenChanges();
    {
        Statement statement(*this, "COMMIT");
        statement.Run();
    }
    if (flush)
        Flush();
}

void Database::Rollback()
{
    if (!InTransaction())
        return;
    d->ForgetTransactionChanges();
    Statement statement(*this, "ROLLBACK");
    statement.Run();
}

bool Database::InTransaction() const
{
    return d->connection != nullptr && !sqlite3_get_autocommit(d->connection);
}

void Database::Flush()
{
    if (d->connection == nullptr || d->options.ReadOnly)
        return;
    // Under the log, committed pages may wait in it without a sync; the checkpoint syncs the log and copies it into
    // the file. The rollback journal runs with synchronous FULL, so its commits are on disk already.
    Statement mode(*this, "PRAGMA main.journal_mode");
    if (mode.Step() && mode.Column(0).AsString().compare("wal", Qt::CaseInsensitive) == 0) {
        mode.Reset();
        Statement checkpoint(*this, "PRAGMA main.wal_checkpoint(FULL)");
        checkpoint.Run();
    }
}

// Statements

qint64 Database::Execute(const QString& sql, const QList<Value>& values)
{
    // The meta table is written directly only for tables of a snapshot; the counts that it holds are read again.
    if (sql.contains(QLatin1String("qvn_meta"), Qt::CaseInsensitive))
        d->ForgetChangeCounts();
    StatementCache& cache = Statements();
    Statement first(cache, sql);
    if (first.Info().HasMore)
        return d->ExecuteScript(sql, values);

    const QStringList written = first.Info().WrittenTables;
    // The count of changes goes with the write into the same transaction.
    std::optional<Data::WriteScope> scope;
    if (!written.isEmpty() && !InTransaction())
        scope.emplace(*d, std::any_of(written.cbegin(), written.cend(),
                                      [](const QString& table) { return table.startsWith("main."); }));
    const sqlite3_int64 before = sqlite3_total_changes64(d->connection);
    first.Bind(values);
    first.Run();
    const qint64 changed = sqlite3_total_changes64(d->connection) - before;
    first.Reset();
    if (changed > 0)
        for (const QString& table : written)
            d->NoteChange(TableRef::FromResolved(table.startsWith("main.") ? table.mid(5) : table));
    if (scope)
        scope->Commit();
    return changed;
}

Database::Data::WriteScope::WriteScope(Data& data, bool touchesFile) : m_data(data)
{
    if (touchesFile && sqlite3_get_autocommit(data.connection)) {
        data.Exec("BEGIN IMMEDIATE");
        return;
    }
    m_savepoint = Format("qvn_write%d", ++data.savepoints);
    data.Exec("SAVEPOINT " + m_savepoint);
}

Database::Data::WriteScope::~WriteScope()
{
    if (m_done || m_data.connection == nullptr)
        return;
    if (m_savepoint.isEmpty())
        m_data.ForgetTransactionChanges();
    else
        m_data.ForgetSavepointChanges();
    const QString undo = m_savepoint.isEmpty() ? "ROLLBACK" : "ROLLBACK TO " + m_savepoint + "; RELEASE " + m_savepoint;
    sqlite3_exec(m_data.connection, undo.toUtf8().constData(), nullptr, nullptr, nullptr);
}

void Database::Data::WriteScope::Commit()
{
    if (m_savepoint.isEmpty())
        m_data.WriteUnwrittenChanges();
    m_data.Exec(m_savepoint.isEmpty() ? "COMMIT" : "RELEASE " + m_savepoint);
    m_done = true;
}

qint64 Database::Data::ExecuteScript(const QString& sql, const QList<Value>& values)
{
    // Several statements: each is prepared on its own (they are not worth keeping) and takes the values that its
    // places need, in order.
    const QByteArray text = sql.toUtf8();
    const char* rest = text.constData();
    qsizetype used = 0;
    qint64 changed = 0;
    while (rest != nullptr && *rest != '\0') {
        sqlite3_stmt* statement = nullptr;
        const char* tail = nullptr;
        QStringList written;
        statements->Capture = &written;
        const int rc = sqlite3_prepare_v2(connection, rest, -1, &statement, &tail);
        statements->Capture = nullptr;
        CheckSqlite(connection, rc);
        rest = tail;
        if (statement == nullptr)
            continue;
        const int places = sqlite3_bind_parameter_count(statement);
        for (int i = 1; i <= places && used < values.size(); ++i)
            BindValue(statement, i, values[used++]);
        const sqlite3_int64 before = sqlite3_total_changes64(connection);
        int step = SQLITE_ROW;
        while (step == SQLITE_ROW)
            step = sqlite3_step(statement);
        sqlite3_finalize(statement);
        CheckSqlite(connection, step);
        changed = sqlite3_total_changes64(connection) - before;
        if (changed > 0)
            for (const QString& table : written)
                NoteChange(TableRef::FromResolved(table.startsWith("main.") ? table.mid(5) : table));
    }
    return changed;
}

Value Database::QueryValue(const QString& sql, const QList<Value>& values)
{
    Statement statement(*this, sql);
    statement.Bind(values);
    return statement.Step() ? statement.Column(0) : Value();
}

void Database::QueryRows(const QString& sql, const QList<Value>& values,
                         const std::function<void(const QList<Value>& row)>& each)
{
    Statement statement(*this, sql);
    statement.Bind(values);
    const int columns = statement.ColumnCount();
    QList<Value> row(columns);
    while (statement.Step()) {
        for (int column = 0; column < columns; ++column)
            row[column] = statement.Column(column);
        each(row);
    }
}

// Transaction and Savepoint

Transaction::Transaction(Database& database) : m_database(database)
{
    // Inside another transaction this one is a savepoint of it, so that it still undoes its own part alone.
    if (database.InTransaction()) {
        m_savepoint = std::make_unique<Savepoint>(database);
        return;
    }
    database.StartTransaction();
}

Transaction::~Transaction()
{
    if (m_done || m_savepoint)
        return;
    try {
        m_database.Rollback();
    } catch (...) {  // NOLINT(bugprone-empty-catch): the error that ended the transaction is the one to report.
    }
}

void Transaction::Commit(bool flush)
{
    if (m_savepoint)
        m_savepoint->Release();
    else
        m_database.Commit(flush);
    m_done = true;
}

Savepoint::Savepoint(Database& database) : m_database(database)
{
    // Outside a transaction, one begins first: IMMEDIATE, so that a busy database shows now and not at a write.
    if (!database.InTransaction()) {
        database.StartTransaction();
        m_ownsTransaction = true;
    }
    m_name = Format("qvn_save%d", ++database.d->savepoints);
    database.d->Exec("SAVEPOINT " + m_name);
}

Savepoint::~Savepoint()
{
    if (m_done)
        return;
    try {
        RollbackTo();
    } catch (...) {  // NOLINT(bugprone-empty-catch): the error that ended the savepoint is the one to report.
    }
}

void Savepoint::Release()
{
    if (m_done)
        return;
    m_done = true;
    m_database.d->Exec("RELEASE " + m_name);
    if (m_ownsTransaction)
        m_database.Commit(false);
}

void Savepoint::RollbackTo()
{
    if (m_done)
        return;
    m_done = true;
    if (m_ownsTransaction) {
        m_database.Rollback();
        return;
    }
    m_database.d->ForgetSavepointChanges();
    m_database.d->Exec("ROLLBACK TO " + m_name);
    m_database.d->Exec("RELEASE " + m_name);
}
