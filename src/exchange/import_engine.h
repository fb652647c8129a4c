#pragma once

#include "exchange/import_readers.h"
#include "store/schema.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Table;

// The import engine: reads one source (a workbook, a database, a document's tables, an HTML page, a text file or an
// ODBC data source) into one in-memory table, "ImportData", and offers that table row by row to the import wizard,
// the multi-column import and the recipients-file dialog. Each of those creates an engine of its own and frees it
// with itself. The source controls of a window (file box, table list, header box) are set up from the engine's state
// by UpdateControls (ui/exchange/import_source_controls.h). The table lives in a database of its own in memory
// (Database::OpenInMemory), so that no two engines share a table and a read never locks the list's file. The rows of a
// read go in as one transaction, every line break of a text as CR LF as the members table keeps them, and a read that
// is cancelled or fails leaves no rows. A source whose worksheets or tables cannot be listed is refused with the reason
// that the listing gave.

/// The type of a source by its name: the data-source mode first, then the file masks (any case).
ImportSourceType GetImportSourceType(const QString& name, bool dataSourceMode);
/// ODBC sources, Access and Advantage tables: the field names come from the database and the header box does not
/// apply.
bool IsDatabaseSource(ImportSourceType type);
/// ODBC sources, workbooks and Access databases: a table or worksheet must be chosen.
bool NeedsTableName(ImportSourceType type);

/// The name of the field that a column becomes, by the rules of the engine's table: a missing name becomes "Field"
/// and the position, a name that holds "@" or "." "Email_Field_" and the position from 1, at most 30 characters, a
/// first character that a field name cannot begin with gets "Field " before it, and a name that an earlier column
/// took gets "_" and the position from 1 after it. For the databases' sources "-" is removed. taken holds the names
/// of the earlier columns (any case) and gets the new one.
QString ImportFieldName(const QString& columnName, int index, ImportSourceType type, QStringList& taken);
/// The field that holds a column: a text column of up to 250 characters a string of its size, a longer one up to
/// 100000 a memo, one longer still none; a size of 0, and every workbook column, counts as 500, and every workbook
/// column is a memo. Blobs and pictures take a string of 30.
std::optional<FieldDef> ImportFieldDef(const ImportColumn& column, ImportSourceType type, const QString& name);

struct ImportLoad {
    QString FileName;  ///< A file's path, or the connection string in the data-source mode.
    QString TableName;
    bool HeaderRow = true;
    bool ShowMessages = false;
    bool Force = false;  ///< Read again even when this source, table and header choice are loaded.
    /// The progress display of the analysis, with its Cancel, and the report of a column name that cannot be a
    /// field's; off for imports that show nothing.
    bool ShowProgress = true;
};

class TdmImportWithSM {
public:
    TdmImportWithSM();
    ~TdmImportWithSM();
    TdmImportWithSM(const TdmImportWithSM&) = delete;
    TdmImportWithSM& operator=(const TdmImportWithSM&) = delete;

    /// Loads the source into the table. Never raises: false with the reason in errorText (and an error dialog with
    /// ShowMessages). False also when the user cancelled the analysis; the table is then emptied.
    bool LoadContentFromFile(const ImportLoad& load, QString& errorText);
    /// Empties the table and forgets the loaded source.
    void ResetContent();

    // The source, as the windows' source controls show it.
    bool DataSourceMode() const { return m_dataSourceMode; }
    const QString& SourceName() const { return m_sourceName; }
    /// A file chosen by the user or given by the caller: leaves the data-source mode.
    void SetSourceFile(const QString& fileName);
    /// A connection string: enters the data-source mode.
    void SetDataSource(const QString& connectionString);
    /// Takes the file box's text when no source was set.
    void SetSourceNameIfEmpty(const QString& text);
    ImportSourceType SourceType() const;
    ImportSourceType GetSourceType(const QString& name) const;
    /// The worksheets or tables of the current source; raises EError when it cannot be read, and keeps the reason for
    /// the error of a load of that source without a table.
    QStringList TableNames();
    /// The table name of the last load, which the table list selects again.
    const QString& LastTableName() const { return m_lastTableName; }
    /// Asks for an import file (without the unformatted kinds), starting in the folder of current; true when one was
    /// chosen, which becomes the source.
    bool PromptForImportFilename(const QString& current);

    // The loaded rows.
    int GetColumnCount() const { return m_columnCount; }
    qint64 GetRowCount() const;
    bool HeaderRow() const { return m_headerRow; }
    bool Cancelled() const { return m_cancelled; }
    /// The table is open and the source is a file.
    bool HasFileContent() const;
    bool IsOpen() const;
    QString GetFieldLabel(int index) const;
    QStringList GetFieldLabels() const;
    /// The field of that name (any case); -1 when there is none.
    int FindFieldIndex(const QString& name) const;
    /// The current record's value of the field as text: dates in the short date format, times in the long time
    /// format, date-times in the default date-time format, blobs empty; empty when it cannot be read.
    QString GetCellText(int index) const;
    /// Every field of the current record, as GetCellText gives them.
    QStringList RecordValues() const;

    /// The filter of the recipients dialog: the field compared with the value by the evaluator ("=", "<>", ">",
    /// ">=", "<" or "<="); "*" in the value matches any text. The field name and the value are data and never
    /// become part of the filter's syntax. False when a name is missing or nothing is loaded; an error dialog and
    /// false when the filter cannot be set.
    bool SetImportFilter(bool enabled, const QString& fieldName, const QString& evaluator, const QString& value);

    // The cursor over the (filtered) rows.
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const;
    /// From 1; 0 when there is no current row.
    qint64 RecNo() const;
    void SetRecNo(qint64 recNo);
    /// The table itself, for the record field editor; only while IsOpen.
    Table& ImportTable();

    /// The name of the in-memory table.
    static constexpr const char* kTableName = "\\Memory\\ImportData";

private:
    class Loader;
    friend class Loader;
    bool ShowLoadError(const ImportLoad& load, const QString& text, QString& errorText);
    std::unique_ptr<Loader> m_loader;
    bool m_dataSourceMode = false;
    QString m_sourceName;
    QString m_loadedKey;
    QString m_lastTableName;
    /// Why the tables of the source of that name could not be listed.
    QString m_tableListSource;
    QString m_tableListError;
    int m_columnCount = 0;
    bool m_headerRow = true;
    bool m_cancelled = false;
};
