#pragma once

#include "store/schema.h"
#include "store/store_error.h"
#include "store/value.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct sqlite3;
class StatementCache;
class Savepoint;

/// How a database folder is opened.
struct DatabaseOptions {
    QString Folder;  ///< The list's folder; its tables live in one file there, the main table's file.
    QString MainFileName = "qvn_main.dat";
    bool Shared = false;  ///< Several programs use the folder, perhaps over a network: no write-ahead log.
    bool ReadOnly = false;
    int BusyTimeoutMs = 5000;  ///< How long a write waits for another program's lock before it fails as locked.
};

/// What a check or repair of a database found.
struct IntegrityReport {
    bool Ok = true;
    QStringList Problems;  ///< The engine's own words, one problem a line.
    QString DamagedCopy;   ///< After a repair: where the damaged file was kept.
    qint64 RowsSalvaged = 0;
    qint64 RowsLost = 0;
};

/// One open database: the folder's main file with all its tables, an in-memory part for the "\Memory\" and working
/// tables, and the separate files (such as a sending task's recipients) that are opened as databases of their own.
///
/// Writes begin IMMEDIATE, so that a conflict shows at the start of a transaction and not half-way. The file is kept
/// in write-ahead mode with synchronous NORMAL; a shared folder uses the rollback journal, since the log needs
/// shared memory that a network folder cannot give. Flush makes everything committed durable.
class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    /// Opens the folder's main file, creating it when missing (unless read-only). Raises EDatabaseError: a file in
    /// a foreign format gives ForeignFormat and is left untouched; another program holding it alone,
    /// TableExclusive; damage, TableDamaged.
    void Open(const DatabaseOptions& options);
    /// Opens one file that holds a table of its own, such as a task's recipient table. It keeps the rollback journal,
    /// unless writeAheadLog asks for the log with synchronous NORMAL: many small commits, and Flush makes them durable.
    void OpenFile(const QString& fileName, bool readOnly = false, bool writeAheadLog = false);
    /// Opens a database that lives in memory alone, for working tables that no other connection sees. Its tables
    /// are named "\\Memory\\Name", as those of the in-memory part of a folder's database are.
    void OpenInMemory();
    void Close();
    bool IsOpen() const;
    const DatabaseOptions& Options() const;
    /// The folder with "/", or the file's folder.
    QString Folder() const;

    // Tables. A name is the table's file name with or without ".dat", a path to it in this folder, or
    // "\Memory\Name" for a table that lives in memory until the database closes.

    /// The name inside the database for any of the forms above: "qvn_main" for a table of the folder, "mem.Name" for
    /// one in memory (QuotedTable in store/table_sql.h makes either fit for SQL). The table need not exist yet; empty
    /// when the name cannot be a table of this database, such as a path into another folder.
    QString ResolveTableName(const QString& name) const;
    bool TableExists(const QString& name) const;
    /// Creates the table with its indexes, and for a table of the folder the small marker file of its name, so that
    /// the folder shows one file for each table.
    void CreateTable(const TableDef& table);
    /// Brings an existing table to a layout: new fields are added, removed ones dropped, changed ones converted,
    /// indexes made to match, and every row kept.
    void AlterTable(const TableDef& table);
    void DropTable(const QString& name);
    /// Deletes every row; the IDs go on from where they were.
    void EmptyTable(const QString& name);
    /// The layout that the database holds for a table, read from the database itself.
    TableDef TableLayout(const QString& name) const;
    QStringList TableNames() const;

    /// The version of a table's layout, kept in the database's own meta table.
    int UserVersion(const QString& table) const;
    void SetUserVersion(const QString& table, int version);
    /// The last ID that the table issued; IDs are never issued twice.
    qint64 LastAutoInc(const QString& table) const;
    void SetLastAutoInc(const QString& table, qint64 value);

    /// A number that changes whenever a table's rows change, here or in another program, and that survives a
    /// restart. Cursors compare it to know when what they hold is stale.
    qint64 ChangeCount(const QString& table) const;
    /// The same as this connection's last read saw the file: another program's commit shows once this connection
    /// reads again. It costs no statement while nothing was committed since the last time it was asked.
    qint64 KnownChangeCount(const QString& table) const;
    /// Counts a change made through this connection.
    void NoteChange(const QString& table);
    /// The number of rows of a table. Counting is a scan of the table, so outside transactions the count is kept
    /// and given again until the table's rows change.
    qint64 RowCount(const QString& table);

    // Transactions. Inside one, every table of the folder commits or rolls back together.

    void StartTransaction();
    void Commit(bool flush = true);
    void Rollback();
    bool InTransaction() const;
    /// Makes what was committed durable on disk.
    void Flush();

    /// Runs a statement of the engine's own language with bound values; for our code, not the user's text. Gives the
    /// rows changed, and counts the change (NoteChange) of each table that the statement wrote, once.
    qint64 Execute(const QString& sql, const QList<Value>& values = {});
    /// The first column of the first row, or NULL.
    Value QueryValue(const QString& sql, const QList<Value>& values = {});
    /// Every row of a statement of the engine's own language, one call each, in order.
    void QueryRows(const QString& sql, const QList<Value>& values,
                   const std::function<void(const QList<Value>& row)>& each);

    // Keeping and mending

    /// A consistent copy of the open database into another file, made while it stays open.
    void BackupTo(const QString& fileName);
    IntegrityReport CheckIntegrity();
    /// Rebuilds the indexes and, when the file is damaged, salvages every readable row into a new file, which takes
    /// its place; the damaged file is kept beside it.
    IntegrityReport Repair();
    /// Gives the space of deleted rows back and rebuilds the indexes.
    void Optimize();

    /// Attaches another database file under a name for the length of a statement that joins across them.
    class Attachment {
    public:
        Attachment(Database& database, const QString& fileName, const QString& alias);
        ~Attachment();
        Q_DISABLE_COPY_MOVE(Attachment)

    private:
        Database& m_database;
        QString m_alias;
    };

    /// For the store's own classes.
    sqlite3* Handle() const;
    /// The connection's prepared statements (store/statement.h).
    StatementCache& Statements() const;

private:
    friend class Savepoint;
    struct Data;
    std::unique_ptr<Data> d;
};

/// A transaction that rolls back unless it is committed: the way to keep a group of writes whole. Inside another
/// transaction it is a savepoint of that one, so that it undoes only its own writes.
class Transaction {
public:
    explicit Transaction(Database& database);
    ~Transaction();
    Q_DISABLE_COPY_MOVE(Transaction)

    void Commit(bool flush = true);

private:
    Database& m_database;
    std::unique_ptr<Savepoint> m_savepoint;
    bool m_done = false;
};

/// A savepoint inside or outside a transaction, released on Release and rolled back otherwise.
class Savepoint {
public:
    explicit Savepoint(Database& database);
    ~Savepoint();
    Q_DISABLE_COPY_MOVE(Savepoint)

    void Release();
    void RollbackTo();

private:
    Database& m_database;
    QString m_name;
    bool m_ownsTransaction = false;  ///< Begun outside a transaction, it began one, which it also ends.
    bool m_done = false;
};
