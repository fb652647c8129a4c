#pragma once

#include <utility>

// The inside of Database, shared by the files that implement it.

#include "store/database.h"
#include "store/statement.h"
#include "store/table_sql.h"

#include <QHash>
#include <QSet>

#include <sqlite3.h>

/// Whether a file that is there holds something other than a database of the engine, judged by its header. A file
/// that this process has open already counts as the engine's and is not opened again. unreadable tells a file that
/// could not be opened.
bool HoldsForeignFormat(const QString& path, bool& unreadable);

struct Database::Data {
    sqlite3* connection = nullptr;
    std::unique_ptr<StatementCache> statements;
    DatabaseOptions options;
    QString folder;                  ///< With "/".
    QString path;                    ///< The main file.
    bool singleFile = false;         ///< Opened by OpenFile: one file with a table of its own, no marker files.
    bool fileWriteAheadLog = false;  ///< A single file that asked for the log.
    bool memoryOnly = false;         ///< Opened by OpenInMemory: no file at all.
    int savepoints = 0;
    QHash<QString, QString> resolved;  ///< Names of tables that are there, as ResolveTableName gave them.
    /// The tables' change counts as this connection last read or raised them, by schema and name. They hold while
    /// the file's data version stands: it moves at every commit, ours or another program's. A rollback or a direct
    /// write of the meta table forgets them.
    mutable QHash<QString, qint64> changeCounts;
    /// Each table's row count with the change count that it was counted at.
    QHash<QString, std::pair<qint64, qint64>> rowCounts;
    mutable unsigned int changeCountsVersion = 0;
    /// Within a transaction: the tables whose count was raised in the file once, and the changes noted after that.
    QSet<QString> writtenInTransaction;
    QHash<QString, qint64> unwrittenChanges;

    /// Keeps a group of the engine's own writes whole. Outside a transaction, writes to the folder's file begin
    /// IMMEDIATE, like every write transaction; writes only to the memory part take no lock on the file, so that
    /// snapshots are made while another program writes. Inside a transaction it is a savepoint.
    class WriteScope {
    public:
        WriteScope(Data& data, bool touchesFile);
        ~WriteScope();
        Q_DISABLE_COPY_MOVE(WriteScope)
        void Commit();

    private:
        Data& m_data;
        QString m_savepoint;
        bool m_done = false;
    };

    void OpenConnection();
    void CloseConnection();
    /// Raises ForeignFormat for a file that is there and no SQLite file.
    void CheckFormat() const;
    void Exec(const QString& sql);
    qint64 ExecuteScript(const QString& sql, const QList<Value>& values);

    /// Raises UnknownTable unless the table is there.
    TableRef Existing(const Database& database, const QString& name) const;
    /// The marker file of a table of the folder; empty for the main file's own table and for tables in memory.
    QString MarkerPath(const TableRef& ref, const QString& fileName) const;
    /// The layout as the meta table keeps it.
    TableDef Stored(const TableDef& table, const TableRef& ref) const;
    TableDef DerivedLayout(const TableRef& ref) const;

    bool HasMainMeta() const;
    Value ReadMeta(const TableRef& ref, const char* column) const;
    QString ReadMetaText(const TableRef& ref, const char* column) const;
    qint64 ReadMetaNumber(const TableRef& ref, const char* column) const;
    /// Keeps the table's version and layout, and counts a change.
    void WriteMeta(const TableRef& ref, int userVersion, const QString& layout);
    void NoteChange(const TableRef& ref);
    qint64 KnownChangeCount(const TableRef& ref) const;
    void ForgetChangeCounts() const { changeCounts.clear(); }
    void WriteChangeCount(const TableRef& ref, qint64 changes);
    /// Just before a commit.
    void WriteUnwrittenChanges();
    /// At a rollback: the changes are gone with their counts.
    void ForgetTransactionChanges();
    /// At the rollback of a savepoint its writes of counts may be gone; the changes noted are kept, which at worst
    /// makes a cursor read again.
    void ForgetSavepointChanges()
    {
        writtenInTransaction.clear();
        ForgetChangeCounts();
    }
    qint64 Sequence(const TableRef& ref) const;
    void SetSequence(const TableRef& ref, qint64 value);
};
