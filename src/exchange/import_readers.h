#pragma once

#include "store/value.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// The readers of the import engine: each reads one kind of source (a workbook, a database, a document's tables, a
// data source) and hands its columns and then its rows to the engine, one row at a time, so that a source of any size
// is read without being held in memory. A reader raises EError when the source cannot be read: a damaged file, a file
// of another kind than its name says, a missing table.

/// The kinds of import source. Stored nowhere; the order is the engine's table of source types.
enum class ImportSourceType {
    None = 0,
    DataSource = 1,  ///< An ODBC connection string.
    Text = 2,
    Excel = 3,
    Access = 4,
    OpenOffice = 5,  ///< OpenDocument spreadsheets and text documents.
    Advantage = 6,
    Html = 7,
    Word = 8,
    Script = 9,
};

/// What a column holds, as far as a reader knows. Every reader but the databases' says String.
enum class ImportDataType { String, Integer, Float, DateTime, Date, Time, Boolean, Memo, Blob, Graphic };

struct ImportColumn {
    QString Name;  ///< The header text, or empty without a header row; the engine makes the field name from it.
    ImportDataType Type = ImportDataType::String;
    int Size = 0;  ///< Characters of a string column; 0 when the reader does not know.
};

struct ImportReadRequest {
    QString Source;       ///< The file's path, or the connection string.
    QString Table;        ///< The worksheet or table; empty for sources that have one.
    bool HeaderRow = true;  ///< The first row names the columns; databases always name them.
    QChar Delimiter = ',';  ///< Text files only.
};

/// Where a reader puts what it reads: the engine's table.
class ImportReaderEvents {
public:
    virtual ~ImportReaderEvents() = default;
    /// Called once before the first row. The engine may raise to end the read.
    virtual void CreateStructure(const QList<ImportColumn>& columns) = 0;
    /// One row, a value for each column in column order (fewer values: the rest are empty). Rows whose every value is
    /// empty are not passed. position counts the rows passed from 1; total is the rows the reader expects, 0 when it
    /// does not know. False: the user cancelled, and the reader stops at once.
    virtual bool Record(const QList<Value>& values, qint64 position, qint64 total) = 0;
    /// A row that could not be read is skipped; the reader goes on.
    virtual void RecordError(const QString& message) = 0;
};

class ImportReader {
public:
    virtual ~ImportReader() = default;
    /// The worksheets or tables of the source, in their order; empty for sources that have none to choose.
    virtual QStringList TableNames(const QString& source) { Q_UNUSED(source) return {}; }
    /// Reads the source into events. Raises EError when it cannot be read.
    virtual void Read(const ImportReadRequest& request, ImportReaderEvents& events) = 0;
};

/// The reader of a kind of source; null for the kinds that no reader on this system reads (scripts, and the
/// Advantage tables, for which there is no library).
std::unique_ptr<ImportReader> MakeImportReader(ImportSourceType type, const QString& source);
