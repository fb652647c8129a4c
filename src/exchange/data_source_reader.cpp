#include "exchange/import_file.h"
#include "exchange/import_reader_kinds.h"
#include "foundation/errors.h"
#include "foundation/format.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

// A table or view of an ODBC data source, reached through Qt's ODBC driver with the connection string as the database
// name. Every read has a connection of its own, closed when the read ends. A table is asked for only when the source's
// own list holds it, named as one identifier in the driver's quotes, and the connection string's password is masked in
// every error.

namespace {

// The ODBC types of long texts and long binary values, as the driver reports them for a column.
constexpr int kSqlLongVarChar = -1;
constexpr int kSqlWideLongVarChar = -10;

QString DriverText(const QSqlError& error)
{
    // The driver's text may quote the connection string.
    return MaskConnectionPassword(error.text().trimmed());
}

class Connection {
public:
    explicit Connection(const QString& connectionString)
    {
        QSqlDatabase database = QSqlDatabase::addDatabase("QODBC", m_name);
        if (!database.isValid())
            throw EError("Data sources cannot be read: the ODBC driver of Qt is not installed");
        database.setDatabaseName(connectionString);
        if (!database.open())
            throw EError(Format("The data source cannot be opened: %s", DriverText(database.lastError())));
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    QSqlDatabase Database() const { return QSqlDatabase::database(m_name, false); }

    /// The tables and views, in the order the source gives them.
    QStringList Tables() const
    {
        const QSqlDatabase database = Database();
        QStringList names = database.tables(QSql::Tables);
        for (const QString& view : database.tables(QSql::Views))
            if (!names.contains(view))
                names.append(view);
        return names;
    }

    /// The name as the source's own list spells it; raises when the list lacks it.
    QString ListedTable(const QString& name) const
    {
        const QStringList tables = Tables();
        if (tables.contains(name))
            return name;
        for (const QString& table : tables)
            if (table.compare(name, Qt::CaseInsensitive) == 0)
                return table;
        throw EError(Format("The data source holds no table \"%s\"", name));
    }

    /// The name as a quoted identifier, with the quotes that the driver uses. The driver's own escaping leaves a name
    /// alone that begins or ends with its quote and splits a name at its dots, so the name is quoted here as a whole,
    /// each quote inside it doubled.
    QString QuotedTable(const QString& name) const
    {
        const QString probe = Database().driver()->escapeIdentifier("t", QSqlDriver::TableName);
        if (probe.size() == 3 && probe[1] == u't' && !probe[0].isSpace() && !probe[2].isSpace()) {
            const QChar close = probe[2];
            return probe[0] + QString(name).replace(close, QString(2, close)) + close;
        }
        // A source without quoted names: only plain names can be asked for.
        static const QRegularExpression plain("^[A-Za-z_][A-Za-z0-9_]*$");
        if (!plain.match(name).hasMatch())
            throw EError(Format("The table \"%s\" cannot be named to this data source", name));
        return name;
    }

private:
    /// Removes the connection when the read ends, also when it could not be opened.
    struct Registration {
        QString Name = "import-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
        Registration() = default;
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        ~Registration()
        {
            QSqlDatabase::database(Name, false).close();
            QSqlDatabase::removeDatabase(Name);
        }
    };

    Registration m_registration;
    const QString& m_name = m_registration.Name;
};

ImportColumn Column(const QSqlField& field)
{
    ImportColumn column{.Name = field.name()};
    switch (field.metaType().id()) {
    case QMetaType::Bool: column.Type = ImportDataType::Boolean; break;
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: column.Type = ImportDataType::Integer; break;
    case QMetaType::Float:
    case QMetaType::Double: column.Type = ImportDataType::Float; break;
    case QMetaType::QDate: column.Type = ImportDataType::Date; break;
    case QMetaType::QTime: column.Type = ImportDataType::Time; break;
    case QMetaType::QDateTime: column.Type = ImportDataType::DateTime; break;
    case QMetaType::QByteArray: column.Type = ImportDataType::Blob; break;
    default:
        if (field.typeID() == kSqlLongVarChar || field.typeID() == kSqlWideLongVarChar) {
            column.Type = ImportDataType::Memo;
        } else {
            column.Type = ImportDataType::String;
            column.Size = qMax(0, field.length());
        }
        break;
    }
    return column;
}

Value ColumnValue(const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::Bool: return Value(value.toBool());
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return Value(value.toLongLong());
    case QMetaType::Float:
    case QMetaType::Double: return Value(value.toDouble());
    case QMetaType::QDate: return Value(DateTime(value.toDate()));
    case QMetaType::QTime: return Value(DateTime::FromMSecs(value.toTime().msecsSinceStartOfDay()));
    case QMetaType::QDateTime: return Value(DateTime(value.toDateTime()));
    case QMetaType::QByteArray: return {};  // the engine keeps no binary values
    default: return Value(value.toString());
    }
}

class DataSourceReader : public ImportReader {
public:
    QStringList TableNames(const QString& source) override
    {
        const Connection connection(source);
        return connection.Tables();
    }

    void Read(const ImportReadRequest& request, ImportReaderEvents& events) override
    {
        const Connection connection(request.Source);
        const QString table = connection.QuotedTable(connection.ListedTable(request.Table));
        const qint64 total = RowCount(connection, table);

        QSqlQuery query(connection.Database());
        query.setForwardOnly(true);
        query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!query.exec("SELECT * FROM " + table))
            throw EError(Format("The table \"%s\" cannot be read: %s", request.Table, DriverText(query.lastError())));

        const QSqlRecord record = query.record();
        QList<ImportColumn> columns;
        for (int i = 0; i < record.count(); ++i)
            columns.append(Column(record.field(i)));
        events.CreateStructure(columns);

        qint64 position = 0;
        QList<Value> values(columns.size());
        while (query.next()) {
            bool empty = true;
            for (int i = 0; i < columns.size(); ++i) {
                values[i] = ColumnValue(query.value(i));
                empty = empty && values[i].IsNull();
            }
            if (!empty && !events.Record(values, ++position, total))
                return;
        }
        if (query.lastError().isValid())
            throw EError(Format("The table \"%s\" cannot be read: %s", request.Table, DriverText(query.lastError())));
    }

private:
    /// The rows that the table holds, for the progress; 0 when the source does not say.
    static qint64 RowCount(const Connection& connection, const QString& quotedTable)
    {
        QSqlQuery count(connection.Database());
        count.setForwardOnly(true);
        if (!count.exec("SELECT COUNT(*) FROM " + quotedTable) || !count.next())
            return 0;
        return count.value(0).toLongLong();
    }
};

}  // namespace

std::unique_ptr<ImportReader> MakeDataSourceReader()
{
    return std::make_unique<DataSourceReader>();
}
