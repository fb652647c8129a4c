#include "foundation/format.h"
#include "store/query_private.h"
#include "store/statement.h"
#include "store/table_sql.h"

#include <QHash>
#include <QRegularExpression>

namespace {

/// A statement of our own that is prepared for one run, finalized when it goes.
class OneOff {
public:
    OneOff(sqlite3* connection, const QString& sql) : m_connection(connection)
    {
        const QByteArray text = sql.toUtf8();
        const int rc =
            sqlite3_prepare_v2(connection, text.constData(), static_cast<int>(text.size()), &m_handle, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(m_handle);
            RaiseSqliteError(connection, rc);
        }
        if (m_handle == nullptr)
            throw EDatabaseError(EngineError::SyntaxError, "The statement is empty");
    }
    ~OneOff() { sqlite3_finalize(m_handle); }
    Q_DISABLE_COPY_MOVE(OneOff)

    sqlite3_stmt* Handle() const { return m_handle; }

    bool Step()
    {
        const int rc = sqlite3_step(m_handle);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        sqlite3_reset(m_handle);
        RaiseSqliteError(m_connection, rc);
    }

private:
    sqlite3* m_connection;
    sqlite3_stmt* m_handle = nullptr;
};

/// The type of a column that is no field of a table, from its value in the first row.
FieldType TypeOfValue(sqlite3_stmt* statement, int column, bool hasRow)
{
    if (!hasRow)
        return FieldType::Memo;
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: return FieldType::Integer;
    case SQLITE_FLOAT: return FieldType::Float;
    case SQLITE_BLOB: return FieldType::Blob;
    case SQLITE_TEXT: {
        // Dates are kept as fixed-width text; such a text is a date wherever it came from, such as max("Date").
        static const QRegularExpression date(R"(^\d{4}-\d\d-\d\d$)");
        static const QRegularExpression dateTime(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}$)");
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
        if (date.match(text).hasMatch())
            return FieldType::Date;
        if (dateTime.match(text).hasMatch())
            return FieldType::DateTime;
        return FieldType::Memo;
    }
    default: return FieldType::Memo;
    }
}

/// The fields of a result: a column taken from a table keeps that field's type, size and label.
class ResultLayout {
public:
    explicit ResultLayout(Database& database) : m_database(database) {}

    TableDef Of(sqlite3_stmt* statement, bool hasRow, const QString& name)
    {
        TableDef def{.FileName = "\\Memory\\" + name, .Caption = name};
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            FieldDef field = FieldOf(statement, column, hasRow);
            field.Name = UniqueName(def, field.Name);
            def.Fields << field;
        }
        return def;
    }

private:
    FieldDef FieldOf(sqlite3_stmt* statement, int column, bool hasRow)
    {
        const QString name = QString::fromUtf8(sqlite3_column_name(statement, column));
        if (const FieldDef* origin = Origin(statement, column)) {
            FieldDef field = *origin;
            // The result's own "Index" is a plain number: the snapshot keeps its rows in the result's order.
            if (field.Type == FieldType::AutoInc)
                field.Type = FieldType::Integer;
            if (field.Name.compare(name, Qt::CaseInsensitive) != 0)
                field.Label.clear();
            field.Name = name;
            field.Required = false;
            return field;
        }
        return {.Name = name, .Type = TypeOfValue(statement, column, hasRow)};
    }

    const FieldDef* Origin(sqlite3_stmt* statement, int column)
    {
        const char* schema = sqlite3_column_database_name(statement, column);
        const char* table = sqlite3_column_table_name(statement, column);
        const char* field = sqlite3_column_origin_name(statement, column);
        if (schema == nullptr || table == nullptr || field == nullptr)
            return nullptr;
        const QString schemaName = QString::fromUtf8(schema);
        if (schemaName != "main" && schemaName != "mem")
            return nullptr;
        const QString resolved = TableRef{schemaName, QString::fromUtf8(table)}.Resolved();
        auto found = m_layouts.find(resolved);
        if (found == m_layouts.end())
            found = m_layouts.insert(resolved, m_database.TableLayout(resolved));
        const int ordinal = found->FieldIndex(QString::fromUtf8(field));
        return ordinal >= 0 ? &found->Fields[ordinal] : nullptr;
    }

    static QString UniqueName(const TableDef& def, const QString& name)
    {
        QString unique = name.isEmpty() ? QString("Column") : name;
        for (int number = 1; def.FieldIndex(unique) >= 0; ++number)
            unique = Format("%s_%d", name, number);
        return unique;
    }

    Database& m_database;
    QHash<QString, TableDef> m_layouts;
};

/// The table goes into memory alone: a query that only reads takes no lock on the folder's file.
void CreateSnapshotTable(Database& database, const TableDef& def)
{
    const TableRef ref = TableRef::FromResolved(database.ResolveTableName(def.FileName));
    database.Execute(CreateTableSql(def, ref));
    database.Execute("INSERT INTO mem.qvn_meta (TableName, UserVersion, ChangeCount, Layout) VALUES (?, 0, 1, ?)",
                     {ref.Name, LayoutToJson(def)});
}

}  // namespace

void CopyIntoSnapshot(Database& database, const TranslatedStatement& select, const QString& name, QueryPacer& pacer)
{
    sqlite3* connection = database.Handle();
    OneOff source(connection, select.Sql);
    for (qsizetype i = 0; i < select.Values.size(); ++i)
        BindValue(source.Handle(), static_cast<int>(i + 1), select.Values[i]);
    bool hasRow = source.Step();

    const TableDef def = ResultLayout(database).Of(source.Handle(), hasRow, name);
    CreateSnapshotTable(database, def);
    try {
        QStringList places;
        for (qsizetype i = 0; i < def.Fields.size(); ++i)
            places << "?";
        OneOff insert(connection, Format("INSERT INTO mem.%s VALUES (%s)", QuoteName(name), places.join(',')));
        const int columns = static_cast<int>(def.Fields.size());
        for (qint64 rows = 1; hasRow; ++rows) {
            for (int column = 0; column < columns; ++column)
                sqlite3_bind_value(insert.Handle(), column + 1, sqlite3_column_value(source.Handle(), column));
            insert.Step();
            sqlite3_reset(insert.Handle());
            // The number of rows to come is not known, so there is no share of them to report.
            if (rows % 256 == 0)
                pacer.ReportNow(0);
            hasRow = source.Step();
        }
    } catch (...) {
        sqlite3_reset(source.Handle());
        DropSnapshot(database, name);
        throw;
    }
}

void DropSnapshot(Database& database, const QString& name) noexcept
{
    try {
        database.Execute(Format("DROP TABLE IF EXISTS mem.%s", QuoteName(name)));
        database.Execute("DELETE FROM mem.qvn_meta WHERE TableName=?", {name});
    } catch (...) {  // NOLINT(bugprone-empty-catch): the table lives in memory and goes with the connection anyway.
    }
}
