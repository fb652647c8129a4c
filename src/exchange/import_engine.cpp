/*
 * Reads an import source into a private table in memory and lets the caller browse, filter and
 * read it as text. LoadContentFromFile works out the source type, makes a reader and hands it the
 * Loader, whose CreateStructure turns source columns into fields and whose Record converts and
 * inserts rows. Begin must run before the reader and Finish after it, because the source type
 * steers the field names and the cursor opens only on committed rows. ResetContent takes
 * everything down again, before a read as well as after a cancelled or failed one. The browsing
 * methods share the Loader's table and give empty results while it is not open.
 */
#include "exchange/import_engine.h"

#include "exchange/exchange_host.h"
#include "exchange/import_file.h"
#include "exchange/import_session.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/file_names.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/text.h"
#include "platform/program_state.h"
#include "store/database.h"
#include "store/table.h"
#include "store/table_sql.h"

#include <QFileInfo>

#include <optional>

namespace {

// Applies to the source's own name; a "Field " prefix or a "_4" suffix added later may make the
// finished name longer.
constexpr int kMaxFieldNameLength = 30;
/// A column of unknown size is taken to hold texts of this length.
constexpr int kDefaultColumnSize = 500;
// Up to this size a column becomes a String field, above it a Memo: 250 gives a String, 251 a
// Memo.
constexpr int kLongestString = 250;
// A text column declared larger than this gets no field at all.
constexpr int kLongestMemo = 100000;
// The size of the String field that stands in for a blob or graphic column.
constexpr int kOtherColumnSize = 30;
/// SQLite takes at most 2000 columns in a table or a result, and the engine's table is read with its row number
/// beside its columns.
constexpr int kMostColumns = 1999;

const char* const kAnalyzingCaption = "Analyzing File";

/// Raised when a source gives no row; the message depends on the kind of source.
class ENoData : public EError {
public:
    // This text stays internal: LoadContentFromFile catches the exception and words its own
    // message by source type.
    ENoData() : EError("No Data") {}
};

// Makes the header-row choice a part of the loaded key, so that the same file read with and
// without a header row counts as two different loads.
QString FlagText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Takes the given characters off both ends only; inner ones stay, so "[a[b]" without "[]" gives
// "a[b". A text made up of nothing else comes back empty.
QString Stripped(QString text, QStringView characters)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && characters.contains(text.at(start)))
        ++start;
    while (end > start && characters.contains(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// A digit, a blank, a sign or a character above code 254 cannot begin a name; ImportFieldName then
// puts "Field " in front, so "2020" becomes "Field 2020".
bool IsFieldNameStart(QChar c)
{
    const char16_t code = c.unicode();
    return (code >= u'A' && code <= u'Z') || (code >= u'a' && code <= u'z') || code == u'_' ||
           (code >= 128 && code <= 254);
}

bool ReadsDatabaseNames(ImportSourceType type)
{
    return type == ImportSourceType::DataSource || type == ImportSourceType::Access;
}

/// A text in the fixed forms of import files: day/month/year dates, ":" between the parts of a time, "," between
/// thousands and "." before decimals, "True" and "False".
std::optional<Value> ConvertText(const QString& text, FieldType type, bool timeOnly)
{
    // Only the parsed types use the trimmed text; a text field gets its value back with the blanks
    // at its ends.
    const QString trimmed = text.trimmed();
    switch (type) {
    case FieldType::Integer: {
        bool ok = false;
        // Every comma goes, wherever it stands: "1,234" gives 1234. A text with decimals such as
        // "12.5" fails here, and the caller then drops the row.
        const qint64 number = QString(trimmed).remove(u',').toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        return Value(number);
    }
    case FieldType::Float: {
        bool ok = false;
        // "$1,234.50" becomes 1234.5.
        const double number = QString(trimmed).remove(u',').remove(u'$').toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return Value(number);
    }
    case FieldType::Boolean:
        if (trimmed.compare(u"True", Qt::CaseInsensitive) == 0 || trimmed == u"1")
            return Value(qint64(1));
        if (trimmed.compare(u"False", Qt::CaseInsensitive) == 0 || trimmed == u"0")
            return Value(qint64(0));
        return std::nullopt;
    case FieldType::Date:
    case FieldType::DateTime: {
        const QStringList parts = trimmed.split(u' ', Qt::SkipEmptyParts);
        // Day 0, which a time without a date keeps as its date part.
        QDate date(1899, 12, 30);
        QTime time(0, 0);
        // The index of the first part that belongs to the time: 0 for a time of day alone, 1 once
        // the date has been taken. "5/3/2024 2:30 PM" splits into three parts, giving 5 March 2024
        // and the clock text "2:30 PM".
        qsizetype next = 0;
        if (!timeOnly) {
            date = QDate::fromString(parts.value(0), QStringLiteral("d/M/yyyy"));
            if (!date.isValid())
                return std::nullopt;
            next = 1;
        }
        // A date without a time means midnight.
        if (next < parts.size()) {
            const QString clock = parts.mid(next).join(u' ');
            // The forms are tried in turn until one fits the whole text; "2:30 PM" fails the first
            // three and fits "h:mm AP". When none fits, the last attempt leaves the time invalid
            // and the value is refused.
            for (const char* form : {"H:mm:ss", "H:mm", "h:mm:ss AP", "h:mm AP", "H:mm:ss.zzz"}) {
                time = QTime::fromString(clock, QString::fromLatin1(form));
                if (time.isValid())
                    break;
            }
            if (!time.isValid())
                return std::nullopt;
        }
        // A Date field drops the time, yet a time that cannot be read has already refused the
        // value above.
        return Value(DateTime(date, type == FieldType::Date ? QTime(0, 0) : time));
    }
    default: return Value(text);
    }
}

/// A text's line breaks as the members table holds them, CR LF, whether the source ends its lines with CR LF, LF or
/// a CR alone: the readers of workbooks and documents give LF, those of pages and text files CR LF.
QString WithListLineBreaks(const QString& text)
{
    // Most texts hold no break and are returned without building a copy.
    if (!text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString result;
    result.reserve(text.size() + text.size() / 8);
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            result += QStringLiteral("\r\n");
            // The LF of a CR LF pair is skipped, so that the pair counts as one break: "a\r\nb\rc"
            // keeps two breaks, not three.
            if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
                ++i;
        } else {
            result += c;
        }
    }
    return result;
}

}  // namespace

// Data source mode wins over everything, because the name is then a connection string whose ending
// means nothing. Otherwise the first mask that fits the file name decides, and an empty or
// unmatched name gives None.
ImportSourceType GetImportSourceType(const QString& name, bool dataSourceMode)
{
    if (dataSourceMode)
        return ImportSourceType::DataSource;
    if (name.isEmpty())
        return ImportSourceType::None;
    static const struct {
        ImportSourceType Type;
        const char16_t* Masks;
    } kMasks[] = {
        {ImportSourceType::Text, u"*.csv;*.txt;*.prn;*.tab;*.asc"},
        {ImportSourceType::Excel, u"*.xls;*.xlsx;*.xlsm;*.xlsb;*.xltx;*.xltm"},
        {ImportSourceType::Access, u"*.mdb"},
        {ImportSourceType::OpenOffice, u"*.odt;*.ods"},
        {ImportSourceType::Advantage, u"*.adt"},
        {ImportSourceType::Html, u"*.htm;*.html"},
        {ImportSourceType::Word, u"*.doc;*.docx"},
        {ImportSourceType::Script, u"*.vtscript"},
    };
    for (const auto& entry : kMasks)
        if (FileMatchesExtList(name, entry.Masks))
            return entry.Type;
    return ImportSourceType::None;
}

// For these types LoadContentFromFile turns the header row off, whatever the caller asked for.
bool IsDatabaseSource(ImportSourceType type)
{
    return type == ImportSourceType::DataSource || type == ImportSourceType::Access ||
           type == ImportSourceType::Advantage;
}

// Differs from IsDatabaseSource in both directions: a workbook needs a sheet name though it is no
// database, and an Advantage file is a database source that needs no table name.
bool NeedsTableName(ImportSourceType type)
{
    return type == ImportSourceType::DataSource || type == ImportSourceType::Excel || type == ImportSourceType::Access;
}

// Turns a column's heading into a field name and records it in taken, which must be the same list
// for all columns of one source. The index counts source columns from 0, dropped ones included.
QString ImportFieldName(const QString& columnName, int index, ImportSourceType type, QStringList& taken)
{
    QString name = columnName;
    if (name.trimmed().isEmpty())
        name = QStringLiteral("Field") + QString::number(index);
    // Brackets go before the cut, so they use up none of the 30 characters.
    name = Stripped(name, u"[]").left(kMaxFieldNameLength);
    if (name.isEmpty())
        name = QStringLiteral("Field") + QString::number(index + 1);
    else if (name.contains(u'@') || name.contains(u'.'))
        name = QStringLiteral("Email_Field_") + QString::number(index + 1);
    else
        name = name.trimmed();
    if (!IsFieldNameStart(name.at(0)))
        name = QStringLiteral("Field ") + name;
    // Hyphens go before the check for duplicates, so that "a-b" and "ab" are seen as the same
    // name.
    if (ReadsDatabaseNames(type))
        name.remove(u'-');
    // Names are compared without regard to case: a second "Name" at index 3 becomes "Name_4". The
    // suffixed name is not checked again; CreateStructure refuses a clash that remains.
    if (taken.contains(name, Qt::CaseInsensitive))
        name += u'_' + QString::number(index + 1);
    taken.append(name);
    return name;
}

// Gives the field that will hold a column, or nothing when the column is to be left out. Only a
// String column that is too long is left out.
std::optional<FieldDef> ImportFieldDef(const ImportColumn& column, ImportSourceType type, const QString& name)
{
    const bool workbook = type == ImportSourceType::Excel;
    // An unknown size counts as 500, which is above the String limit, so a text column without a
    // size becomes a Memo.
    const int size = column.Size <= 0 || workbook ? kDefaultColumnSize : column.Size;
    FieldDef field{.Name = name};
    // Workbook cells are all kept as text of any length, whatever type the reader reports for the
    // column.
    if (workbook) {
        field.Type = FieldType::Memo;
        return field;
    }
    switch (column.Type) {
    case ImportDataType::String:
        if (size > kLongestMemo)
            return std::nullopt;
        if (size > kLongestString)
            field.Type = FieldType::Memo;
        else {
            field.Type = FieldType::String;
            field.Size = size;
        }
        break;
    case ImportDataType::Integer: field.Type = FieldType::Integer; break;
    case ImportDataType::Float: field.Type = FieldType::Float; break;
    // A time of day is kept as a moment on day 0; the engine remembers that it shows as a time.
    case ImportDataType::Time:
    case ImportDataType::DateTime: field.Type = FieldType::DateTime; break;
    case ImportDataType::Date: field.Type = FieldType::Date; break;
    case ImportDataType::Boolean: field.Type = FieldType::Boolean; break;
    case ImportDataType::Memo: field.Type = FieldType::Memo; break;
    case ImportDataType::Blob:
    case ImportDataType::Graphic:
        // Only a placeholder: GetCellText recognises these columns by their kind and shows them
        // empty.
        field.Type = FieldType::String;
        field.Size = kOtherColumnSize;
        break;
    }
    return field;
}

/// The table of the loaded source and the reading into it. The table lives in a database of its own in memory, so
/// that each engine has its own "ImportData" and the list's file is never locked while a source is read.
class TdmImportWithSM::Loader : public ImportReaderEvents {
public:
    explicit Loader(TdmImportWithSM& engine) : m_engine(engine) { m_database.OpenInMemory(); }

    // Declared before the table so that, as members are destroyed in reverse order, the cursor
    // goes before the database it reads.
    Database m_database;
    std::unique_ptr<Table> m_table;
    /// For each column of the source, the field that holds it, or -1.
    QList<int> m_fieldOfColumn;
    /// For each field, whether it holds a time of day alone, or a blob's place.
    QList<ImportDataType> m_kinds;
    // Empty until CreateStructure has finished its checks, which is how Record knows whether there
    // is a table to insert into.
    QString m_insertSql;
    // The fields in the order of the insert statement's places; Record takes each field's type and
    // size from here.
    std::optional<TableDef> m_layout;
    bool m_inTransaction = false;

    // The read in progress.
    ImportSourceType m_type = ImportSourceType::None;
    // Goes into the progress messages in place of the full source name.
    QString m_progressName;
    bool m_showProgress = true;
    qint64 m_imported = 0;

    bool TableExists() const { return m_database.TableExists(kTableName); }

    // Puts the loader back to its empty state and may be called at any point of a read, or twice
    // in a row. The open transaction ends first, then the cursor closes, and only then is the
    // table dropped, since SQLite refuses to drop a table that is still being read.
    void Reset()
    {
        if (m_inTransaction) {
            // Cleared before the call, so that a rollback that throws is not tried again by the
            // next Reset.
            m_inTransaction = false;
            m_database.Rollback();
        }
        if (m_table) {
            m_table->SetFiltered(false);
            m_table->SetFilter({});
            m_table->Close();
            m_table.reset();
        }
        // The rollback does not remove the table, because CreateStructure creates it before the
        // transaction starts.
        if (TableExists())
            m_database.DropTable(kTableName);
        m_fieldOfColumn.clear();
        m_kinds.clear();
        m_insertSql.clear();
        m_layout.reset();
    }

    void Begin(ImportSourceType type, const QString& source, bool showProgress)
    {
        m_type = type;
        m_showProgress = showProgress;
        m_imported = 0;
        // For a data source the source is a connection string, so a fixed word takes the place of
        // a file name.
        m_progressName =
            type == ImportSourceType::DataSource ? QStringLiteral("Database") : QFileInfo(source).fileName();
        // A workbook or a database may take a while before its first row comes.
        if (m_showProgress)
            UpdateProgress({.Caption = "Analyzing Import File...",
                            .Message = Format("Analyzing content of %s", m_progressName),
                            .Total = 0});
    }

    /// Commits the rows and opens the cursor on them.
    void Finish()
    {
        // The rows are committed even after a cancelled read; LoadContentFromFile then drops them
        // through ResetContent.
        if (m_inTransaction) {
            m_inTransaction = false;
            m_database.Commit(false);
        }
        // A reader that never reported its columns leaves no table. The cursor then stays unset,
        // and the load ends as one without data.
        if (!TableExists())
            return;
        m_table = std::make_unique<Table>(m_database, kTableName);
        m_table->Open();
    }

    // Called by the reader before its first record. It builds the table, the column-to-field map
    // and the insert statement, then opens the transaction that Finish commits or Reset rolls
    // back.
    void CreateStructure(const QList<ImportColumn>& columns) override
    {
        constexpr char kTag[] = "SMImportCreateStructure";
        // Clears the engine's column count and loaded key along with the loader's lists; the type
        // and progress settings from Begin survive it.
        m_engine.ResetContent();
        AddToDebugLog(kTag, "Columns: %d", columns.size());
        if (columns.isEmpty())
            throw EError("No valid columns found in import file");
        TableDef layout{.FileName = kTableName, .Caption = QStringLiteral("ImportData")};
        QStringList taken;
        for (int i = 0; i < columns.size(); ++i) {
            const ImportColumn& column = columns.at(i);
            AddToDebugLog(kTag, "Processing %d: %s", i, column.Name);
            const QString name = ImportFieldName(column.Name, i, m_type, taken);
            AddToDebugLog(kTag, "Add Field: %s", name);
            const std::optional<FieldDef> field = ImportFieldDef(column, m_type, name);
            AddToDebugLog(kTag, "Data Type: %d", int(column.Type));
            if (!field) {
                // The column keeps its place in the map, so that later values still line up. With
                // three columns of which the second is left out, the map reads 0, -1, 1.
                m_fieldOfColumn.append(-1);
                continue;
            }
            // Catches what the suffix in ImportFieldName cannot solve: of the headings "A", "A_3"
            // and "A", the third is renamed to "A_3" and meets the second.
            for (const FieldDef& earlier : layout.Fields)
                if (earlier.Name.compare(name, Qt::CaseInsensitive) == 0) {
                    const QString message = Format("Invalid field name '%s' specified in import file", name);
                    if (m_showProgress)
                        ShowError(message);
                    AddToDebugLog(kTag, "Error: %s", message);
                    throw EError(message);
                }
            m_fieldOfColumn.append(int(layout.Fields.size()));
            // Counted by field, not by source column, so it grows only when a field is added.
            m_kinds.append(column.Type);
            layout.Fields.append(*field);
            AddToDebugLog(kTag, "Mapping: %s=%s", name,
                          ReadsDatabaseNames(m_type) ? u'[' + Stripped(column.Name, u"[]") + u']' : column.Name);
        }
        AddToDebugLog(kTag, "CreateDataset: %d", layout.Fields.size());
        if (layout.Fields.isEmpty())
            throw EError("No valid columns found in import file");
        if (layout.Fields.size() > kMostColumns)
            throw EError(
                Format("The file has %d columns; at most %d can be imported", int(layout.Fields.size()), kMostColumns));
        m_database.CreateTable(layout);
        m_layout = layout;
        QStringList names;
        QStringList places;
        for (const FieldDef& field : layout.Fields) {
            names.append(QuoteName(field.Name));
            places.append(QStringLiteral("?"));
        }
        // One statement serves all rows; its places follow the order of the layout's fields, and
        // so must the values that Record passes.
        m_insertSql = "INSERT INTO " + QuotedTable(m_database.ResolveTableName(kTableName)) + " (" + names.join(u", ") +
                      ") VALUES (" + places.join(u", ") + ")";
        m_engine.m_columnCount = int(layout.Fields.size());
        // Every row of a read goes in at once, at the end, or not at all.
        m_database.StartTransaction();
        // Set only after the transaction has started, so that Reset does not roll back one that
        // never began.
        m_inTransaction = true;
    }

    // Stores one source row and returns false when the reader should stop. A row with an
    // unreadable value is logged and left out as a whole while the read goes on; a failed insert
    // throws and ends the load.
    bool Record(const QList<Value>& values, qint64 position, qint64 total) override
    {
        if (m_insertSql.isEmpty())
            throw EError("No valid columns found in import file");
        const TableDef& layout = *m_layout;
        QList<Value> row(layout.Fields.size());
        // The shorter list sets the limit: surplus values are ignored, and fields without a value
        // keep the default one.
        for (qsizetype column = 0; column < m_fieldOfColumn.size() && column < values.size(); ++column) {
            const int fieldIndex = m_fieldOfColumn.at(column);
            if (fieldIndex < 0)
                continue;
            const FieldDef& field = layout.Fields.at(fieldIndex);
            const Value& value = values.at(column);
            if (value.IsNull())
                continue;
            const bool textField = field.Type == FieldType::String || field.Type == FieldType::Memo;
            // Texts are parsed for typed fields, and every value bound for a text field is turned
            // into text. Other values, such as a number for an Integer field, are stored as the
            // reader gave them.
            if (value.IsText() || textField) {
                const QString text = textField ? WithListLineBreaks(value.AsString()) : value.AsString();
                // An empty text counts as no value, so an empty cell in a date or number column
                // does not cost the row.
                if (text.isEmpty())
                    continue;
                const std::optional<Value> converted =
                    ConvertText(text, field.Type, m_kinds.at(fieldIndex) == ImportDataType::Time);
                if (!converted) {
                    RecordError(
                        Format("Row %d: '%s' is not a valid value for the field %s", position, text, field.Name));
                    return KeepGoing(position, total);
                }
                // Too long a text is cut, not refused: a field of size 30 keeps the first 30
                // characters.
                row[fieldIndex] = field.Type == FieldType::String && field.Size > 0
                                      ? Value(converted->AsString().left(field.Size))
                                      : *converted;
            } else {
                row[fieldIndex] = value;
            }
        }
        m_database.Execute(m_insertSql, row);
        ++m_imported;
        return KeepGoing(m_imported, total);
    }

    // Only logs; the user sees no message for single rows, and the load can still succeed.
    void RecordError(const QString& message) override
    {
        AddToDebugLog("SMImportFromTextErrorEvent", "Error: %s", message);
    }

private:
    /// Shows how far the read is, now and then, and tells whether the user cancelled it.
    bool KeepGoing(qint64 position, qint64 total)
    {
        // A failure to draw the progress must not end the import, so it is logged and the read
        // goes on.
        try {
            if (m_showProgress && ProgressDue())
                UpdateProgress({.Caption = kAnalyzingCaption,
                                .Message = Format("Analyzing content of %s", m_progressName),
                                .Position = position,
                                .Total = total});
        } catch (const std::exception& error) {
            AddToDebugLog("SMImportAfterRecordEvent", "Error: %s", error);
        }
        if (!ProcessingCancelled())
            return true;
        // The return value stops the reader; the flag tells LoadContentFromFile afterwards that
        // the rows are incomplete and must go.
        m_engine.m_cancelled = true;
        return false;
    }

    // The engine owns this loader, so the reference stays valid for the loader's whole life.
    TdmImportWithSM& m_engine;
};

TdmImportWithSM::TdmImportWithSM() : m_loader(std::make_unique<Loader>(*this)) {}

// An exception that left the destructor would end the program, so a failed clean-up is only
// logged.
TdmImportWithSM::~TdmImportWithSM()
{
    try {
        ResetContent();
    } catch (const std::exception& error) {
        AddToDebugLog("ResetContent", "Error: %s", error);
    }
}

// Returns false in every case, so that a caller can report the error and leave in one statement.
bool TdmImportWithSM::ShowLoadError(const ImportLoad& load, const QString& text, QString& errorText)
{
    errorText = text;
    AddToDebugLog("LoadContentFromFile", "Error: %s", MaskConnectionPassword(text));
    if (load.ShowMessages)
        ShowError(text);
    return false;
}

// Loads the source and returns true when its table is open with at least one row, or when the same
// load is already in place. The checks up to the reader's creation leave earlier content alone;
// from ResetContent on, a failure leaves nothing loaded.
bool TdmImportWithSM::LoadContentFromFile(const ImportLoad& load, QString& errorText)
{
    constexpr char kTag[] = "LoadContentFromFile";
    m_cancelled = false;
    errorText.clear();
    m_headerRow = load.HeaderRow;
    const QString shownName = MaskConnectionPassword(load.FileName);
    AddToDebugLog(kTag, "Load: %s (%s)", shownName, load.TableName);
    if (load.FileName.isEmpty())
        return ShowLoadError(load, QStringLiteral("You have not specified an import file."), errorText);

    // Depends on the mode last set, so SetDataSource must come before the load of a connection
    // string.
    const ImportSourceType type = GetSourceType(load.FileName);
    QString key;
    if (!NeedsTableName(type)) {
        key = load.FileName + "~~" + FlagText(load.HeaderRow);
    } else {
        if (load.TableName.isEmpty()) {
            // A damaged or mislabelled file had no table to offer: the reader says why.
            QString text = QStringLiteral("Your import file is invalid.");
            // The reason is added only if TableNames last failed on this very source, so that an
            // older file's error is not quoted.
            if (!m_tableListError.isEmpty() && m_tableListSource == load.FileName)
                text += "\r\n\r\n" + m_tableListError;
            return ShowLoadError(load, text, errorText);
        }
        key = load.FileName + "~~" + load.TableName + "~~" + FlagText(load.HeaderRow);
        m_lastTableName = load.TableName;
    }
    const std::unique_ptr<ImportReader> reader = MakeImportReader(type, load.FileName);
    if (!reader)
        return ShowLoadError(load, QStringLiteral("You have specified an unknown import file type."), errorText);
    // The key holds the names and the header choice but nothing of the file's content; Force is
    // the way to read a changed file again.
    if (!load.Force && key == m_loadedKey)
        return true;

    bool loaded = false;
    const auto hourglass = ShowHourglass();
    try {
        ResetContent();
        ImportReadRequest request{
            .Source = load.FileName, .Table = load.TableName, .HeaderRow = load.HeaderRow && !IsDatabaseSource(type)};
        if (type == ImportSourceType::Text) {
            const QString delimiter = ExchangeLayerHost().DefaultDelimiter();
            // A .csv file is split at commas whatever the host prefers; other text files use the
            // host's delimiter, or a comma if it has none.
            request.Delimiter =
                HasExtension(load.FileName, u".csv") || delimiter.isEmpty() ? QChar(u',') : GetDelimiterChar(delimiter);
        }
        AddToDebugLog(kTag, "Reading %s", shownName);
        m_loader->Begin(type, load.FileName, load.ShowProgress);
        reader->Read(request, *m_loader);
        m_loader->Finish();
        // Comes before the row count, so that a read cancelled at its start is not reported as an
        // empty file. The user asked for it, so no message box is shown.
        if (m_cancelled) {
            AddToDebugLog(kTag, "Cancelled");
            ResetContent();
            errorText = QStringLiteral("The analysis of your import file was cancelled.");
        } else if (!IsOpen() || GetRowCount() == 0) {
            // Also reached when the source had rows but each of them was refused.
            throw ENoData();
        } else {
            // Set only after success, and cleared by ResetContent, so a failed load is always read
            // again.
            m_loadedKey = key;
            AddToDebugLog(kTag, "RowCount: %d", GetRowCount());
            loaded = true;
        }
    } catch (const ENoData&) {
        ResetContent();
        QString text;
        switch (type) {
        case ImportSourceType::DataSource:
        case ImportSourceType::Access:
            text = "The specified table of your import file does not contain any data";
            break;
        case ImportSourceType::Excel:
            text = "The specified worksheet of your Excel file does not contain any data";
            break;
        default: text = "The specified import file does not contain any data"; break;
        }
        ShowLoadError(load, text, errorText);
    } catch (const std::exception& error) {
        // A second failure here is only logged, so that the user is told of the first one and the
        // progress display below is still hidden.
        try {
            ResetContent();
        } catch (const std::exception& resetError) {
            AddToDebugLog(kTag, "Error: %s", resetError);
        }
        ShowLoadError(load, "An error was encountered analyzing your file: " + ErrorText(error), errorText);
    }
    // The early returns above need no such call, because the progress is first shown by Begin.
    if (load.ShowProgress)
        HideProgress();
    return loaded;
}

// Clearing the key matters as much as dropping the table: a key left behind would make the next
// load of the same source return true with nothing loaded.
void TdmImportWithSM::ResetContent()
{
    AddToDebugLog("ResetContent", "Start");
    m_columnCount = 0;
    m_loadedKey.clear();
    m_loader->Reset();
}

// Forgets the loaded key but leaves the loaded rows open; they go with the next load.
void TdmImportWithSM::SetSourceFile(const QString& fileName)
{
    m_loadedKey.clear();
    m_sourceName = fileName;
    m_dataSourceMode = false;
}

void TdmImportWithSM::SetDataSource(const QString& connectionString)
{
    m_loadedKey.clear();
    m_sourceName = connectionString;
    m_dataSourceMode = true;
}

// Changes neither the mode nor the loaded key, unlike the two setters above.
void TdmImportWithSM::SetSourceNameIfEmpty(const QString& text)
{
    if (m_sourceName.isEmpty())
        m_sourceName = text;
}

ImportSourceType TdmImportWithSM::SourceType() const
{
    return GetSourceType(m_sourceName);
}

ImportSourceType TdmImportWithSM::GetSourceType(const QString& name) const
{
    return GetImportSourceType(name, m_dataSourceMode);
}

// Lists the tables or worksheets to choose from, and remembers why there are none, so that a later
// load without a table name can say so. Types that need no table name give an empty list and no
// reason.
QStringList TdmImportWithSM::TableNames()
{
    m_tableListSource.clear();
    m_tableListError.clear();
    const ImportSourceType type = SourceType();
    if (m_sourceName.isEmpty() || !NeedsTableName(type))
        return {};
    const std::unique_ptr<ImportReader> reader = MakeImportReader(type, m_sourceName);
    if (!reader)
        return {};
    QStringList names;
    try {
        names = reader->TableNames(m_sourceName);
    } catch (const std::exception& error) {
        // The reason may quote the connection string.
        m_tableListSource = m_sourceName;
        m_tableListError = MaskConnectionPassword(ErrorText(error));
        // The caller still gets the exception; the stored text only serves the later load.
        throw;
    }
    if (names.isEmpty()) {
        m_tableListSource = m_sourceName;
        m_tableListError = type == ImportSourceType::Excel    ? QStringLiteral("The workbook holds no worksheet.")
                           : type == ImportSourceType::Access ? QStringLiteral("The database holds no table.")
                                                              : QStringLiteral("The data source holds no table.");
    }
    return names;
}

// Returns false and keeps the current source when no file is chosen.
bool TdmImportWithSM::PromptForImportFilename(const QString& current)
{
    // In data source mode the current name is a connection string, from which no folder can be
    // taken.
    const QString folder = current.isEmpty() || m_dataSourceMode ? QString() : QFileInfo(current).absolutePath();
    const QString chosen = PromptForImportFile(false, folder, {});
    if (chosen.isEmpty())
        return false;
    SetSourceFile(chosen);
    AddToDebugLog("PromptForImportFilename", "Filename: %s", chosen);
    return true;
}

qint64 TdmImportWithSM::GetRowCount() const
{
    return IsOpen() ? m_loader->m_table->RecordCount() : 0;
}

// Goes by the mode now set, so it turns false once a data source is chosen, even while a file's
// rows are still open.
bool TdmImportWithSM::HasFileContent() const
{
    return IsOpen() && !m_dataSourceMode;
}

// Stays false from Reset until Finish, so the methods guarded by it see no half-read table.
bool TdmImportWithSM::IsOpen() const
{
    return m_loader->m_table && m_loader->m_table->Active();
}

// The index counts the table's fields, which run behind the source's columns once a column has
// been left out.
QString TdmImportWithSM::GetFieldLabel(int index) const
{
    if (!IsOpen() || index < 0 || index >= m_loader->m_table->FieldCount())
        return {};
    return m_loader->m_table->FieldAt(index).DisplayLabel();
}

QStringList TdmImportWithSM::GetFieldLabels() const
{
    QStringList labels;
    if (!IsOpen())
        return labels;
    for (int i = 0; i < m_loader->m_table->FieldCount(); ++i)
        labels.append(GetFieldLabel(i));
    return labels;
}

// Gives -1 both for an unknown name and when no table is open.
int TdmImportWithSM::FindFieldIndex(const QString& name) const
{
    return IsOpen() ? m_loader->m_table->Layout().FieldIndex(name) : -1;
}

// The text of one field in the current record. Null values, bad indexes, an empty table and errors
// all give an empty text, so a caller cannot tell them apart.
QString TdmImportWithSM::GetCellText(int index) const
{
    try {
        if (!IsOpen() || index < 0 || index >= m_loader->m_table->FieldCount() || m_loader->m_table->IsEmpty())
            return {};
        const Value value = m_loader->m_table->ValueAt(index);
        if (value.IsNull())
            return {};
        // The field type alone is not enough: a time of day is stored as a DateTime field and a
        // blob column as a String field.
        const ImportDataType kind = m_loader->m_kinds.value(index, ImportDataType::String);
        switch (m_loader->m_table->Layout().Fields.at(index).Type) {
        case FieldType::Date: return DateTimeText(DateTextKind::ShortDate, 0, {}, value.AsDateTime(), false);
        case FieldType::DateTime:
            if (kind == ImportDataType::Time)
                return DateTimeText(DateTextKind::Time, 0, {}, value.AsDateTime(), true);
            return DateTimeText(DateTextKind::ShortDateTime, 0, u" ", value.AsDateTime(), true);
        case FieldType::Blob: return {};
        case FieldType::Boolean: return value.AsBoolean() ? QStringLiteral("True") : QStringLiteral("False");
        default:
            if (kind == ImportDataType::Blob || kind == ImportDataType::Graphic)
                return {};
            return value.AsString();
        }
    } catch (const std::exception& error) {
        AddToDebugLog("GetCellText", "Error: %s", error);
        return {};
    }
}

// Holds one text per field, empty ones included, so that positions match those of GetFieldLabels.
QStringList TdmImportWithSM::RecordValues() const
{
    QStringList values;
    for (int i = 0; i < m_columnCount; ++i)
        values.append(GetCellText(i));
    return values;
}

// Returns false without a message when the field, the comparison or the open table is missing,
// even for switching off; other failures are shown to the user.
bool TdmImportWithSM::SetImportFilter(bool enabled, const QString& fieldName, const QString& evaluator,
                                      const QString& value)
{
    if (fieldName.isEmpty() || evaluator.isEmpty() || !IsOpen())
        return false;
    Table& table = *m_loader->m_table;
    try {
        if (!enabled) {
            // The filter's text stays set, so switching the same filter on again need not set it
            // anew.
            table.SetFiltered(false);
            return true;
        }
        static const QStringList kEvaluators{"=", "<>", ">", ">=", "<", "<="};
        const QString op = evaluator.trimmed();
        // The comparison goes into the filter unquoted, so nothing outside this list may pass.
        if (!kEvaluators.contains(op))
            throw EError(Format("'%s' is no comparison", evaluator));
        if (FindFieldIndex(fieldName) < 0)
            throw EError(Format("Field '%s' not found", fieldName));
        // The name and the value are quoted as the filter language reads them, inner quotes doubled, so that they
        // stay a name and a text whatever they hold. A "*" in the value matches any text: at its end the filter
        // language reads it so itself; anywhere else an equality becomes a pattern, the value's own "%", "_" and
        // "\" escaped.
        const auto literal = [](const QString& text) {
            // "O'Neil" becomes 'O''Neil'.
            return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
        };
        const qsizetype star = value.indexOf(u'*');
        QString filter;
        // "*son" has its star at 0, before the last place 3, and becomes LIKE '%son'; "son*" has
        // it at the last place and stays a plain comparison. "a*b*" counts by its first star, so
        // both turn into "%".
        if ((op == u"=" || op == u"<>") && star >= 0 && star < value.size() - 1) {
            QString pattern;
            pattern.reserve(value.size() + 4);
            for (const QChar c : value) {
                if (c == u'*') {
                    pattern += u'%';
                    continue;
                }
                // "5*%" thus becomes "5%\%": any text between a 5 and a real percent sign.
                if (c == u'\\' || c == u'%' || c == u'_')
                    pattern += u'\\';
                pattern += c;
            }
            filter = QuoteName(fieldName) + (op == u"=" ? QStringLiteral(" LIKE ") : QStringLiteral(" NOT LIKE ")) +
                     literal(pattern) + QStringLiteral(R"( ESCAPE '\')");
        } else {
            filter = QuoteName(fieldName) + u' ' + op + u' ' + literal(value);
        }
        if (table.Filter() != filter)
            table.SetFilter(filter);
        table.SetFiltered(true);
        return true;
    } catch (const std::exception& error) {
        ShowError("Error filtering import table: " + ErrorText(error));
        return false;
    }
}

void TdmImportWithSM::First()
{
    if (IsOpen())
        m_loader->m_table->First();
}

void TdmImportWithSM::Next()
{
    if (IsOpen())
        m_loader->m_table->Next();
}

void TdmImportWithSM::Prior()
{
    if (IsOpen())
        m_loader->m_table->Prior();
}

void TdmImportWithSM::Last()
{
    if (IsOpen())
        m_loader->m_table->Last();
}

// True when no table is open, so that a loop running until the end stops at once.
bool TdmImportWithSM::Eof() const
{
    return !IsOpen() || m_loader->m_table->Eof();
}

qint64 TdmImportWithSM::RecNo() const
{
    return IsOpen() ? m_loader->m_table->RecNo() : 0;
}

void TdmImportWithSM::SetRecNo(qint64 recNo)
{
    if (IsOpen())
        m_loader->m_table->SetRecNo(recNo);
}

// Unlike the methods above, it throws when nothing is loaded, as there is no table to refer to.
// The reference is valid only until the next ResetContent, which destroys the table.
Table& TdmImportWithSM::ImportTable()
{
    if (!IsOpen())
        throw EError("The import table is not open");
    return *m_loader->m_table;
}
