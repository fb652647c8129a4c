#include "exchange/import_reader_kinds.h"
#include "foundation/errors.h"
#include "foundation/format.h"

#include <QFile>
#include <QtEndian>

// The library's header opens a C block before it includes GLib, which C++ needs to have seen first.
#include <glib.h>
#include <mdbtools.h>

#include <vector>

// The tables of an Access database (".mdb", and ".accdb" files of the versions that the library reads). The library
// trusts the file it is given, so the reader first checks the header and the size itself: a file that is not a
// database, or one cut short, never reaches it. The library also follows a table's map of used pages without looking
// at it, so each map is checked before any rows are read.

namespace {

// The largest value that a column hands over, in UTF-8 bytes: a memo of the 65535 characters that Access lets a user
// type, with room to spare.
constexpr size_t kBindSize = 256 * 1024;
constexpr qsizetype kSignatureAt = 4;
constexpr qsizetype kVersionAt = 0x14;
constexpr int kCatalogPage = 2;
constexpr char kTableDefinitionPage = 0x02;

struct DatabaseFile {
    int PageSize = 4096;
    quint32 Version = 0;
};

/// Checks what the library would trust: the signature, the version, whole pages and the catalog's page.
DatabaseFile CheckDatabaseFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EError(Format("Cannot open file \"%s\". %s", fileName, file.errorString()));
    const QByteArray header = file.read(kVersionAt + 4);
    const QByteArray signature = header.mid(kSignatureAt, 16);
    if (header.size() < kVersionAt + 4 || !header.startsWith(QByteArray("\0\1\0\0", 4)) ||
        (signature != QByteArray("Standard Jet DB\0", 16) && signature != QByteArray("Standard ACE DB\0", 16)))
        throw EError(Format("The file \"%s\" is not an Access database", fileName));

    DatabaseFile database;
    database.Version = qFromLittleEndian<quint32>(header.constData() + kVersionAt);
    if (database.Version > MDB_VER_ACCDB_2019)
        throw EError(Format("The Access database \"%s\" is of a version that cannot be read", fileName));
    database.PageSize = database.Version == MDB_VER_JET3 ? 2048 : 4096;

    const qint64 size = file.size();
    if (size % database.PageSize != 0 || size < (kCatalogPage + 1) * database.PageSize ||
        !file.seek(qint64{kCatalogPage} * database.PageSize) || file.read(1) != QByteArray(1, kTableDefinitionPage))
        throw EError(Format("The Access database \"%s\" is damaged", fileName));
    return database;
}

/// A map of used pages that the library can follow: one kept in the row itself (type 0: the first page and a bit for
/// each page from it) or one that lists the pages that hold the bits (type 1).
bool HasSoundUsageMap(const MdbTableDef& table)
{
    return table.usage_map && table.map_sz >= 5 && table.usage_map[0] <= 1;
}

class OpenDatabase {
public:
    explicit OpenDatabase(const QString& fileName) : m_fileName(fileName), m_file(CheckDatabaseFile(fileName))
    {
        m_handle.reset(mdb_open(QFile::encodeName(fileName).constData(), MDB_NOFLAGS));
        if (!m_handle)
            throw EError(Format("The Access database \"%s\" cannot be opened", fileName));
        if (!HasSoundCatalog() || !mdb_read_catalog(m_handle.get(), MDB_TABLE))
            throw Damaged();
        // Values in forms that the reader turns back into numbers, dates and flags.
        mdb_set_bind_size(m_handle.get(), kBindSize);
        mdb_set_date_fmt(m_handle.get(), "%Y-%m-%d %H:%M:%S");
        mdb_set_shortdate_fmt(m_handle.get(), "%Y-%m-%d %H:%M:%S");
        mdb_set_boolean_fmt_numbers(m_handle.get());
    }
    OpenDatabase(const OpenDatabase&) = delete;
    OpenDatabase& operator=(const OpenDatabase&) = delete;

    bool IsJet3() const { return m_file.Version == MDB_VER_JET3; }
    EError Damaged() const { return EError(Format("The Access database \"%s\" is damaged", m_fileName)); }

    /// The tables that the user made: no system tables, no tables linked from elsewhere.
    QList<MdbCatalogEntry*> UserTables() const
    {
        QList<MdbCatalogEntry*> tables;
        for (guint i = 0; i < m_handle->num_catalog; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(m_handle->catalog, i));
            if (mdb_is_user_table(entry))
                tables.append(entry);
        }
        return tables;
    }

    /// The user table of that name (any case, as Access compares them).
    MdbCatalogEntry* FindTable(const QString& name) const
    {
        MdbCatalogEntry* found = nullptr;
        for (MdbCatalogEntry* entry : UserTables()) {
            const QString entryName = QString::fromUtf8(entry->object_name);
            if (entryName == name)
                return entry;
            if (!found && entryName.compare(name, Qt::CaseInsensitive) == 0)
                found = entry;
        }
        return found;
    }

private:
    /// The catalog's own definition and map of used pages, read the way the library reads them for the catalog.
    bool HasSoundCatalog() const
    {
        MdbCatalogEntry catalog{};
        catalog.mdb = m_handle.get();
        catalog.object_type = MDB_TABLE;
        catalog.table_pg = kCatalogPage;
        qstrncpy(catalog.object_name, "MSysObjects", sizeof catalog.object_name);
        MdbTableDef* table = mdb_read_table(&catalog);
        const bool sound = table && HasSoundUsageMap(*table);
        if (table)
            mdb_free_tabledef(table);
        return sound;
    }

    QString m_fileName;
    DatabaseFile m_file;
    struct Close {
        void operator()(MdbHandle* handle) const { mdb_close(handle); }
    };
    std::unique_ptr<MdbHandle, Close> m_handle;
};

ImportColumn Column(const MdbColumn& column, bool jet3)
{
    ImportColumn result{.Name = QString::fromUtf8(column.name)};
    switch (column.col_type) {
    case MDB_TEXT:
        result.Type = ImportDataType::String;
        // Later versions keep two bytes a character.
        result.Size = jet3 ? column.col_size : column.col_size / 2;
        break;
    case MDB_REPID:
        result.Type = ImportDataType::String;
        result.Size = 38;  // a GUID in braces
        break;
    case MDB_MEMO: result.Type = ImportDataType::Memo; break;
    case MDB_BOOL: result.Type = ImportDataType::Boolean; break;
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT: result.Type = ImportDataType::Integer; break;
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC: result.Type = ImportDataType::Float; break;
    case MDB_DATETIME: result.Type = ImportDataType::DateTime; break;
    default: result.Type = ImportDataType::Blob; break;  // binary, OLE objects, attachments
    }
    return result;
}

/// The bound text of a value as the value of its column.
Value ColumnValue(ImportDataType type, const char* text, int length)
{
    if (length <= 0)
        return {};
    const QByteArray bytes(text, length);
    switch (type) {
    case ImportDataType::Boolean: return Value(bytes.trimmed() == "1");
    case ImportDataType::Integer: {
        bool ok = false;
        const qint64 number = bytes.trimmed().toLongLong(&ok);
        return ok ? Value(number) : Value(QString::fromUtf8(bytes));
    }
    case ImportDataType::Float: {
        bool ok = false;
        const double number = bytes.trimmed().toDouble(&ok);
        return ok ? Value(number) : Value(QString::fromUtf8(bytes));
    }
    case ImportDataType::DateTime: {
        const QDateTime moment = QDateTime::fromString(QString::fromLatin1(bytes), u"yyyy-MM-dd HH:mm:ss");
        return moment.isValid() ? Value(DateTime(moment)) : Value();
    }
    case ImportDataType::Blob: return {};
    default: return Value(QString::fromUtf8(bytes));
    }
}

class AccessReader : public ImportReader {
public:
    QStringList TableNames(const QString& source) override
    {
        const OpenDatabase database(source);
        QStringList names;
        for (const MdbCatalogEntry* entry : database.UserTables())
            names.append(QString::fromUtf8(entry->object_name));
        return names;
    }

    void Read(const ImportReadRequest& request, ImportReaderEvents& events) override
    {
        const OpenDatabase database(request.Source);
        MdbCatalogEntry* entry = database.FindTable(request.Table);
        if (!entry)
            throw EError(Format("The Access database \"%s\" holds no table \"%s\"", request.Source, request.Table));

        const struct Definition {
            MdbTableDef* Table;
            ~Definition()
            {
                if (Table)
                    mdb_free_tabledef(Table);
            }
        } definition{mdb_read_table(entry)};
        MdbTableDef* table = definition.Table;
        if (!table || !HasSoundUsageMap(*table) || !mdb_read_columns(table))
            throw database.Damaged();

        QList<ImportColumn> columns;
        std::vector<QByteArray> buffers(table->num_cols);
        std::vector<int> lengths(table->num_cols, 0);
        for (guint i = 0; i < table->num_cols; ++i) {
            const auto* column = static_cast<const MdbColumn*>(g_ptr_array_index(table->columns, i));
            columns.append(Column(*column, database.IsJet3()));
            if (columns.last().Type == ImportDataType::Blob)
                continue;  // never read: the engine keeps no binary values
            buffers[i] = QByteArray(static_cast<qsizetype>(kBindSize), '\0');
            mdb_bind_column(table, static_cast<int>(i) + 1, buffers[i].data(), &lengths[i]);
        }
        events.CreateStructure(columns);

        mdb_rewind_table(table);
        const qint64 total = table->num_rows;
        qint64 position = 0;
        QList<Value> values(columns.size());
        while (mdb_fetch_row(table)) {
            bool empty = true;
            for (qsizetype i = 0; i < columns.size(); ++i) {
                values[i] =
                    buffers[i].isEmpty() ? Value() : ColumnValue(columns[i].Type, buffers[i].constData(), lengths[i]);
                empty = empty && values[i].IsNull();
                lengths[i] = 0;
            }
            if (!empty && !events.Record(values, ++position, total))
                return;
        }
    }
};

}  // namespace

std::unique_ptr<ImportReader> MakeAccessReader()
{
    return std::make_unique<AccessReader>();
}
