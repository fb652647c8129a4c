/*
 * Carries one import from the choice of a source to the call that changes the members. Setting a
 * file or data source loads it, either as lines of text or through the import engine, and then
 * works out whether it has several columns and which member field each one fills. The validate
 * methods check the user's steps, Prepare fills in group and message options, and Finish or
 * DoImport hands everything to ImportFile, ImportMultiColumnFile or the host. ImportMailingList
 * drives a session from outside and decides between importing at once and showing the wizard. In
 * silent mode messages go to the debug log instead of the screen.
 */
#include "exchange/import_session.h"

#include "database/change_reasons.h"
#include "exchange/exchange_host.h"
#include "exchange/exchange_windows.h"
#include "exchange/import_engine.h"
#include "exchange/import_file.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/file_names.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/ini_file.h"
#include "foundation/ini_values.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings_folder.h"
#include "foundation/string_lists.h"
#include "foundation/text.h"
#include "members/custom_fields.h"
#include "members/request_checks.h"
#include "platform/program_state.h"
#include "requests/automated_messages.h"

#include <QFileInfo>
#include <QSet>

namespace {

// The first entry that fits wins, so order counts. Each entry holds a text, whether the whole name
// must equal it or only begin with it, and a destination code. "Organisation" begins with "Organ"
// and becomes Company (6), while "NAME" is exact so that "Name of pet" does not become Full Name.
// A MemberID column gets 100, kImportIgnore.
constexpr TGuessMappingField kGuessMappingFields[] = {
    {"E-MAIL", false, 0},         {"EMAIL", false, 0},         {"GROUP", false, 1},       {"CATEGORY", false, 1},
    {"Full Name", false, 2},      {"FULLNAME", false, 2},      {"NAME", true, 2},         {"TITLE", true, 3},
    {"SALUTATION", false, 3},     {"First Name", false, 4},    {"FIRSTNAME", false, 4},   {"Last Name", false, 5},
    {"LASTNAME", false, 5},       {"SURNAME", false, 5},       {"COMPANY", true, 6},      {"Organ", false, 6},
    {"ADDRESS", false, 7},        {"CITY", false, 8},          {"STATE", false, 9},       {"Region", false, 9},
    {"County", false, 9},         {"State/Province", true, 9}, {"Prov", false, 9},        {"ZIP", false, 10},
    {"ZIP/Postcode", true, 10},   {"Postcode", true, 10},      {"Postal code", true, 10}, {"Postalcode", true, 10},
    {"COUNTRY", false, 11},       {"PHONE", false, 12},        {"HOMEPHONE", false, 12},  {"HOME PHONE", false, 12},
    {"MOBILE", false, 13},        {"CELL", false, 13},         {"FAX", false, 14},        {"facsimile", false, 14},
    {"BIRTH", false, 15},         {"SEX", false, 16},          {"GENDER", false, 16},     {"LANG", false, 17},
    {"Insertion Date", true, 18}, {"Join Date", false, 18},    {"Notes", false, 19},      {"Comments", false, 19},
    {"MemberID", true, 100},
};
// Stops the build when an entry is added or lost unnoticed; a deliberate change of the table has
// to change this number too.
static_assert(std::size(kGuessMappingFields) == 45);

constexpr char kExampleAddress[] = "john@example.com";

QString BoolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString DefaultGroupOfSettings()
{
    return Instance<TDatabaseSettings>().GetDefaultGroup();
}

/// A line of a plain list as spreadsheets write it, the whole entry in double quotes and inner quotes doubled, without
/// those quotes. A line that holds a quoted name before an address stays as it is.
QString UnquotedListEntry(const QString& line)
{
    const QString trimmed = line.trimmed();
    // The length test keeps out a single quote mark, which would count as both the opening and the
    // closing one.
    if (trimmed.size() < 2 || !trimmed.startsWith(u'"') || !trimmed.endsWith(u'"'))
        return line;
    QString inner = trimmed.mid(1, trimmed.size() - 2);
    // Inner quotes must all come in pairs, or the outer ones do not enclose the whole entry. The
    // line "a ""b"" c" has four inner quotes in two pairs and becomes a "b" c; the line "a" "b"
    // has two inner quotes and no pair, and stays.
    if (inner.count(u'"') != inner.count(QStringLiteral("\"\"")) * 2)
        return line;
    return inner.replace(QStringLiteral("\"\""), QStringLiteral("\""));
}

}  // namespace

std::span<const TGuessMappingField> GuessMappingFields()
{
    return kGuessMappingFields;
}

int GuessDestinationCode(const QString& name)
{
    const QString upper = name.toUpper();
    for (const TGuessMappingField& entry : kGuessMappingFields) {
        const QString text = QString::fromLatin1(entry.Text);
        // Both comparisons ignore case. The prefix test lets "Email Address" match EMAIL and give
        // code 0 before ADDRESS is reached.
        if (entry.Exact ? name.compare(text, Qt::CaseInsensitive) == 0 : upper.startsWith(text.toUpper()))
            return entry.Code;
    }
    if (!name.isEmpty()) {
        // Only names that the table does not know are looked up among the custom fields. An ID of
        // 7 gives the code 1007; a negative ID means that no field was found.
        const int fieldId = GetCustomFieldID(name, false, false, false);
        if (fieldId >= 0)
            return kImportCustomFieldBase + fieldId;
    }
    return kImportNoGuess;
}

QString GetImportDestinationName(int code)
{
    // Reverses the offset that GuessDestinationCode adds: 1007 asks for the name of field 7. This
    // test has to come before the one for codes above kImportNotes, which would call a custom
    // field ignored.
    if (code >= kImportCustomFieldBase)
        return GetCustomFieldName(code - kImportCustomFieldBase, true);
    if (code < 0)
        return {};
    if (code == kImportNewCustomField)
        return QStringLiteral("New Custom Field");
    if (code > kImportNotes)
        return QStringLiteral("Ignore this Field");
    return ImportDestinationNames().value(code);
}

QString GuessDelimiter(const QString& line, const QString& fallback)
{
    constexpr char kTag[] = "GuessDelimiter";
    AddToDebugLog(kTag, "Start, Line=%s", line);
    QString result;
    // The order is by precedence, not by count: a line with one tab and three commas gives "Tab",
    // since commas also occur inside values. Tab is returned as a word, which GetDelimiterChar
    // turns back into the character. A line without any of the four gives the fallback, which may
    // be empty.
    if (line.contains(u'\t'))
        result = QStringLiteral("Tab");
    else if (line.contains(u'|'))
        result = QStringLiteral("|");
    else if (line.contains(u'#'))
        result = QStringLiteral("#");
    else if (line.contains(u','))
        result = QStringLiteral(",");
    else {
        AddToDebugLog(kTag, "No delimiter found");
        result = fallback;
    }
    AddToDebugLog(kTag, "result=%s", result);
    return result;
}

QChar GetDelimiterChar(const QString& text)
{
    if (text.isEmpty())
        return u'#';
    // A bare "T" is accepted because SetDelimiterText cuts "Tab" down to its first letter. The
    // letter T can therefore not serve as a delimiter itself.
    if (text.compare(u"T", Qt::CaseInsensitive) == 0 || text.compare(u"TAB", Qt::CaseInsensitive) == 0)
        return u'\t';
    return text[0];
}

QString MappingFileName()
{
    return GetSettingsFolder() + QStringLiteral("Mapping.ddt");
}

bool IsImportEngineFile(const QString& fileName)
{
    // The answer decides where a session's rows live: in the engine for these kinds, in m_lines
    // for the others.
    switch (GetImportSourceType(fileName, false)) {
    case ImportSourceType::Excel:
    case ImportSourceType::Access:
    case ImportSourceType::OpenOffice:
    case ImportSourceType::Advantage:
    case ImportSourceType::Html:
    case ImportSourceType::Word: return true;
    // Everything else is read as lines of text: lists, delimited files, scripts and web-form submissions.
    default: return false;
    }
}

bool IsWebFormTestFile(const QString& fileName)
{
    return HasExtension(fileName, u".formtxt");
}

int ImportMappingRow::CodeValue(int fallback) const
{
    bool ok = false;
    // An empty or non-numeric code gives the fallback, as for a row whose destination has not been
    // set yet.
    const int value = Code.toInt(&ok);
    return ok ? value : fallback;
}

ImportSession::ImportSession(ExchangeHost& host) : m_host(host), m_engine(std::make_unique<TdmImportWithSM>())
{
    const QString delimiter = m_host.DefaultDelimiter();
    // Goes through the setter so that the one-character rule holds from the start. There are no
    // mapping rows yet, so nothing is rebuilt.
    SetDelimiterText(delimiter.isEmpty() ? QStringLiteral(",") : delimiter);
}

// Defined here, where the engine's class is complete, because deleting the engine through its
// smart pointer needs that.
ImportSession::~ImportSession() = default;

void ImportSession::Tell(const QString& tag, const QString& text, MessageType type) const
{
    // A dialog would hold up an unattended run for ever, so the text is only logged. Messages of
    // the session should go through here for that reason.
    if (Silent) {
        AddToDebugLog(tag, "Not shown: %s", text);
        return;
    }
    switch (type) {
    case MessageType::Error: ShowError(text); break;
    case MessageType::Warning: ShowWarning(text); break;
    default: ShowInformation(text); break;
    }
}

bool ImportSession::DataSourceMode() const
{
    return m_engine->DataSourceMode();
}

bool ImportSession::UsesImportEngine() const
{
    // The data source is tested first because m_fileName then holds a connection string, whose
    // ending says nothing about a file type.
    return DataSourceMode() || IsImportEngineFile(m_fileName);
}

bool ImportSession::IsScriptFile() const
{
    return !DataSourceMode() && HasExtension(m_fileName, u".vtscript");
}

bool ImportSession::IsWebFormFile() const
{
    return !DataSourceMode() && IsWebFormTestFile(m_fileName);
}

int ImportSession::RowCount() const
{
    // An engine source counts as empty until a load has succeeded. For text the count is of lines,
    // so a header line is included.
    if (UsesImportEngine())
        return m_engineLoaded ? m_engineRecordCount : 0;
    return static_cast<int>(m_lines.size());
}

void ImportSession::SetFileName(const QString& fileName, bool reload)
{
    m_fileName = fileName;
    // Name and engine source are both set before FileChanged, which loads at once and reads both
    // of them.
    m_engine->SetSourceFile(fileName);
    FileChanged(reload);
}

void ImportSession::SetDataSource(const QString& connectionString, bool reload)
{
    m_fileName = connectionString;
    m_engine->SetDataSource(connectionString);
    FileChanged(reload);
}

void ImportSession::FileChanged(bool reload)
{
    // Everything derived from the previous source goes first, so that a load that fails cannot
    // leave old rows or an old readiness behind. The reload flag travels on through LoadImportFile
    // to UpdateFieldMappingGrid, where it means that the saved mapping may be used.
    m_loaded = false;
    m_rows.clear();
    m_readyToImport = false;
    m_engineLoaded = false;
    m_engineError.clear();
    if (!m_fileName.isEmpty()) {
        LoadImportFile(reload);
    } else {
        m_lines.clear();
        m_engine->ResetContent();
    }
}

bool ImportSession::LoadEngineSource(bool showMessages)
{
    TdmImportWithSM& engine = *m_engine;
    m_engineError.clear();
    // Messages and progress are held back in silent mode even when the caller asks for them. The
    // reason of a failure is left in m_engineError, for ValidateFileStep to log.
    m_engineLoaded = engine.LoadContentFromFile({.FileName = m_fileName,
                                                 .TableName = TableName,
                                                 .HeaderRow = m_hasHeaderRow,
                                                 .ShowMessages = showMessages && !Silent,
                                                 .Force = false,
                                                 .ShowProgress = !Silent},
                                                m_engineError);
    // Labels, first record and count are dropped together, so that the mapping is never built from
    // a mixture of two sources.
    if (!m_engineLoaded) {
        m_engineLabels.clear();
        m_engineFirstRecord.clear();
        m_engineRecordCount = 0;
        return false;
    }
    m_engineLabels = engine.GetFieldLabels();
    // The engine has to stand on the first record before its values are taken; they become the
    // examples in the mapping rows.
    engine.First();
    m_engineFirstRecord = engine.RecordValues();
    m_engineRecordCount = int(engine.GetRowCount());
    return true;
}

void ImportSession::LoadImportFile(bool reload)
{
    constexpr char kTag[] = "FileChange";
    const auto hourglass = ShowHourglass();
    // Cleared for engine sources as well, which leaves no text lines from a file chosen earlier.
    m_lines.clear();
    if (UsesImportEngine()) {
        // The reason shows when the user goes on from the file page.
        if (!LoadEngineSource(false))
            return;
    } else if (!LoadListFromFile(m_lines, m_fileName)) {
        // The empty name tells ImportMailingList that no usable file is set, so that it asks for
        // another one.
        m_fileName.clear();
        Tell(kTag,
             "An error was encountered opening your import file.  Ensure it is not open in another program, such as "
             "Microsoft Excel.",
             MessageType::Error);
        return;
    }
    // Returning here leaves m_loaded unset by this load, and no column guess touches the first
    // line, which does not exist.
    if (RowCount() == 0) {
        AddToDebugLog(kTag, "import file is blank");
        Tell(kTag, "Your import file is blank.", MessageType::Information);
        return;
    }
    m_loaded = true;
    AddToDebugLog(kTag, "Importing with SM=%s", BoolText(UsesImportEngine()));

    // Scripts and web-form submissions have no columns to map. Engine sources are treated as
    // columns, and for the remaining text files the first line decides.
    const bool scriptOrForm = IsScriptFile() || IsWebFormFile();
    if (scriptOrForm)
        SetMultipleColumns(false);
    else if (UsesImportEngine())
        SetMultipleColumns(true);
    else
        GuessContainsMultipleCol(m_lines.first());
    // The choice between a plain list and columns is open for ordinary text, and for an engine
    // source only when it has a single column.
    m_formatChoiceEnabled = !scriptOrForm && (!UsesImportEngine() || m_engineLabels.size() == 1);

    const bool defaultToUpdate = m_host.ImportingDefaultToUpdate();
    // Updating existing members is offered only for engine sources with columns. The host's
    // remembered choice counts only where the offer stands, so a text file starts with UpdateMode
    // off.
    m_actionChoiceEnabled = UsesImportEngine() && m_multipleColumns;
    UpdateMode = m_actionChoiceEnabled && defaultToUpdate;

    AddToDebugLog(kTag, "MultipleColumns: %s", BoolText(m_multipleColumns));
    // A plain list gets no mapping and is not marked ready either, since its group is still to be
    // chosen; scripts and forms need neither and are ready at once.
    if (m_multipleColumns)
        UpdateFieldMappingGrid(reload, true, true);
    else if (scriptOrForm)
        m_readyToImport = true;
    AddToDebugLog(kTag, "End");
}

bool ImportSession::GuessContainsMultipleCol(const QString& line)
{
    constexpr char kTag[] = "GuessContainsMultipleCol";
    AddToDebugLog(kTag, "Start, Line=%s", line);
    // With an empty fallback, an empty result can only mean that no delimiter was found.
    const bool multiple = !GuessDelimiter(line, {}).isEmpty();
    SetMultipleColumns(multiple);
    // A delimited line may hold two @ signs, a plain one only one. A comma line with three of them
    // brings the warning, but the result stands and the import can go on.
    if (line.count(u'@') > (multiple ? 2 : 1))
        Tell(kTag,
             Format("Your import file appears to contain multiple addresses on each line.  To import an address list "
                    "into Quorvane you need to put each e-mail address on a new line, e.g.\r\n\r\n%s\r\n%s\r\n%s\r\n"
                    "etc.",
                    "john@example.com", "mary@example.org", "peter@example.net"),
             MessageType::Warning);
    AddToDebugLog(kTag, "End, MultipleColumns=%s", BoolText(multiple));
    return multiple;
}

void ImportSession::SetMultipleColumns(bool multiple)
{
    AddToDebugLog("SetMultipleColumns", "MultipleColumns=%s", BoolText(multiple));
    m_multipleColumns = multiple;
}

void ImportSession::SetDelimiterText(const QString& text)
{
    m_delimiterText = text.left(1);
    // Another delimiter cuts other columns, so existing rows are rebuilt with new codes. The
    // header guess stays off, because it would also guess the delimiter and overwrite the one just
    // set.
    if (!m_delimiterText.isEmpty() && !m_rows.isEmpty())
        UpdateFieldMappingGrid(true, false, true);
}

QString ImportSession::DelimiterExample() const
{
    const QChar delimiter = DelimiterChar();
    // A tab is spelled out, since the character itself would look like a gap.
    return QStringLiteral("(e.g. ") + kExampleAddress + (delimiter == u'\t' ? QStringLiteral("<Tab>") : delimiter) +
           QStringLiteral("My_Group)");
}

QStringList ImportSession::MappingCodes() const
{
    // The heading takes index 0, so the code of row 0 stands at index 1. DoImport passes a
    // MappingOffset of 1 to match.
    QStringList codes{QStringLiteral("Destination Field")};
    for (const ImportMappingRow& row : m_rows)
        codes.append(row.Code);
    return codes;
}

void ImportSession::UpdateFieldMappingGrid(bool useSavedMapping, bool guessHeaderRow, bool rebuildCodes)
{
    // Builds one row for each column and then gives it a destination. useSavedMapping lets the
    // destinations stored by SaveFieldMapping come before guesses, guessHeaderRow works out
    // delimiter and header for text, and rebuildCodes false refreshes names and examples but keeps
    // the codes.
    constexpr char kTag[] = "UpdateFieldMappingGrid";
    AddToDebugLog(kTag, "Start");
    // Reset first, so that each early return below leaves the session waiting for a decision.
    m_readyToImport = false;
    try {
        if (RowCount() == 0) {
            AddToDebugLog(kTag, "No data in file");
            return;
        }
        const IniFile mapping(MappingFileName());
        const bool textSource = !UsesImportEngine();
        if (guessHeaderRow && textSource) {
            m_delimiterText = GuessDelimiter(m_lines.first(), m_delimiterText);
            // The added delimiter lets a last column match as well: "Name,Email" becomes
            // "NAME,EMAIL," and contains "MAIL,". The second pattern covers quoted names, and an @
            // anywhere marks the line as data instead of a header.
            const QString first = m_lines.first().toUpper() + DelimiterChar();
            m_hasHeaderRow = (first.contains(QStringLiteral("MAIL") + DelimiterChar()) ||
                              first.contains(QStringLiteral("MAIL\"") + DelimiterChar())) &&
                             !first.contains(u'@');
        }

        QList<ImportMappingRow> rows;
        if (textSource) {
            // Empty values are kept because a column is known by its position; dropping one would
            // move each later column to its neighbour's destination.
            const SplitOptions split{.KeepEmpty = true, .HonourQuotes = true};
            qsizetype next = 0;
            const QStringList names =
                SplitToList(TakeDelimitedRecord(m_lines, next, DelimiterChar()), DelimiterChar(), split);
            // next carries on where the record of names ended. Without a header there are no
            // separate examples, as the first record itself appears in place of the names.
            const QStringList examples =
                m_hasHeaderRow && next < m_lines.size()
                    ? SplitToList(TakeDelimitedRecord(m_lines, next, DelimiterChar()), DelimiterChar(), split)
                    : QStringList();
            // The example record may have fewer values than the header, so its items are not
            // indexed directly.
            for (qsizetype i = 0; i < names.size(); ++i)
                rows.append({.Name = names[i], .Example = SafeListItem(examples, i), .Code = {}});
        } else {
            for (qsizetype field = 0; field < m_engineLabels.size(); ++field)
                rows.append(
                    {.Name = m_engineLabels[field], .Example = SafeListItem(m_engineFirstRecord, field), .Code = {}});
        }
        // Codes belong to positions, so they are carried over only when the number of columns is
        // unchanged; otherwise they stay empty.
        if (!rebuildCodes && rows.size() == m_rows.size())
            for (qsizetype i = 0; i < rows.size(); ++i)
                rows[i].Code = m_rows[i].Code;
        m_rows = rows;
        if (!rebuildCodes)
            return;

        // Without names only the content helps: the first column holding an @ becomes the e-mail
        // field and the rest are ignored. The session is not marked ready, since this is too
        // little to import on unasked.
        if (!m_hasHeaderRow) {
            bool emailFound = false;
            for (ImportMappingRow& row : m_rows) {
                const bool email = !emailFound && row.Name.contains(u'@');
                emailFound = emailFound || email;
                row.Code = QString::number(email ? kImportEmail : kImportIgnore);
            }
            return;
        }
        // Readiness is assumed here and withdrawn by the first column that finds no destination.
        m_readyToImport = true;
        QSet<int> taken;
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            ImportMappingRow& row = m_rows[i];
            int code = kImportNoGuess;
            // An unattended run relies on guesses alone and does not depend on what someone chose
            // in the wizard earlier.
            if (useSavedMapping && !Silent) {
                const QString key = IniSafeName(row.Name);
                AddToDebugLog(kTag, "%d: %s", int(i), key);
                bool ok = false;
                code = mapping.ReadString(kFieldDestinationsSection, key).toInt(&ok);
                // A column never saved has no number here, and a saved custom field may have been
                // deleted since, which shows as an empty name. Both fall back to the guess.
                if (!ok || (code >= kImportCustomFieldBase &&
                            GetCustomFieldName(code - kImportCustomFieldBase, true).isEmpty()))
                    code = kImportNoGuess;
            }
            if (code == kImportNoGuess)
                code = GuessDestinationCode(row.Name);
            const bool builtIn = code >= 0 && code <= kImportNewCustomField;
            // One built-in field takes one column, the first. With "E-mail" and "Email 2", both
            // guessed as 0, the second loses its destination and the session is not ready. Address
            // is exempt, so that several columns can fill it.
            if (builtIn && code != kImportAddress && taken.contains(code))
                code = kImportNoGuess;
            if (code == kImportNoGuess) {
                row.Code = QString::number(kImportIgnore);
                m_readyToImport = false;
            } else {
                row.Code = QString::number(code);
                if (builtIn)
                    taken.insert(code);
            }
        }
    } catch (const std::exception& error) {
        Tell(kTag, "An error was encountered analyzing your import file: " + ErrorText(error), MessageType::Error);
    }
    AddToDebugLog(kTag, "End");
}

void ImportSession::SetHeaderRow(bool hasHeaderRow)
{
    // For an engine source the header setting changes how the first row is read, so the source is
    // loaded again. Text lines are already in memory and only need new names and examples.
    if (UsesImportEngine()) {
        m_hasHeaderRow = hasHeaderRow;
        LoadImportFile(true);
        return;
    }
    m_hasHeaderRow = hasHeaderRow;
    UpdateFieldMappingGrid(false, false, false);
    // Without a header there is no name for a new custom field.
    if (!hasHeaderRow)
        for (ImportMappingRow& row : m_rows)
            if (row.CodeValue() == kImportNewCustomField)
                row.Code = QString::number(kImportIgnore);
}

void ImportSession::GuessBestMapping()
{
    // Passes over the saved mapping, so that the user gets fresh guesses even for columns mapped
    // before; for text, delimiter and header are guessed again too.
    UpdateFieldMappingGrid(false, true, true);
}

bool ImportSession::SetDestination(int row, int code)
{
    if (row < 0 || row >= m_rows.size())
        return false;
    if (code == kImportNewCustomField && !m_hasHeaderRow) {
        Tell("SetDestination",
             "Columns cannot be added as new custom fields if there is not a header row in the import file.",
             MessageType::Information);
        return false;
    }
    // Two rows may share a destination at this point; CheckDuplicateDestinations settles that when
    // the step is left.
    m_rows[row].Code = QString::number(code);
    return true;
}

bool ImportSession::MoveDestination(int row, bool up)
{
    if (row < 0) {
        Tell("MoveDestination", "You have not selected a field to move!", MessageType::Warning);
        return false;
    }
    if (row >= m_rows.size()) {
        Tell("MoveDestination", "Error moving field!", MessageType::Information);
        return false;
    }
    const int other = up ? row - 1 : row + 1;
    // Moving the first row up is quietly refused, while moving the last one down beeps.
    if (other < 0)
        return false;
    if (other >= m_rows.size()) {
        Beep();
        return false;
    }
    // Only the codes change places. Names and examples describe the file's columns, whose order is
    // fixed.
    std::swap(m_rows[row].Code, m_rows[other].Code);
    return true;
}

void ImportSession::SaveFieldMapping() const
{
    // Without a header the row names are values from the first record, which are no use as keys
    // for the next file.
    if (!m_hasHeaderRow)
        return;
    try {
        EnsureFolder(GetSettingsFolder());
        IniFile mapping(MappingFileName());
        // The key is made with IniSafeName just as UpdateFieldMappingGrid makes it when reading; a
        // change on one side alone would lose the saved destinations.
        for (const ImportMappingRow& row : m_rows)
            IniWriteInt(mapping, kFieldDestinationsSection, IniSafeName(row.Name), row.CodeValue(kImportNoGuess));
        if (!mapping.UpdateFile())
            throw EError("Cannot write " + mapping.FileName());
    } catch (const std::exception& error) {
        // Failing to remember the mapping is no reason to stop the import, so the error is only
        // logged.
        AddToDebugLog("SaveFieldMapping", "Error: %s", ErrorText(error));
    }
}

bool ImportSession::ValidateFileStep()
{
    if (UsesImportEngine()) {
        // An unchanged source is not read again; a failure tells its reason.
        if (!LoadEngineSource(true)) {
            // In silent mode or after a cancel no message was asked for or needed, so the reason
            // goes to the log.
            if (Silent || m_engine->Cancelled())
                AddToDebugLog("ValidateFileStep", "Not loaded: %s", m_engineError);
            return false;
        }
        // Set anew from this load, because the table or the header choice may have changed since
        // the file was first opened.
        m_loaded = RowCount() > 0;
    }
    if (m_loaded)
        return true;
    Tell("ValidateFileStep", "You have not specified a valid import file.", MessageType::Information);
    return false;
}

bool ImportSession::CheckDuplicateDestinations(int* failedRow)
{
    QSet<int> used;
    bool ignoreAll = false;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const int code = m_rows[i].CodeValue();
        // These destinations may be used by any number of columns.
        if (code == kImportAddress || code == kImportNewCustomField || code == kImportIgnore)
            continue;
        // The first column keeps the field; a later one is what the question below is about.
        if (!used.contains(code)) {
            used.insert(code);
            continue;
        }
        if (!ignoreAll) {
            const Answer answer = MessageDialog(
                {.Text = Format("You have specified that two import fields should fill the %s field.\r\n\r\nDo you "
                                "want Quorvane to ignore the duplicate references?",
                                GetImportDestinationName(code)),
                 .Type = MessageType::Confirmation,
                 .Buttons = {Answer::Yes, Answer::No, Answer::YesToAll}});
            // Yes ignores this one column and asks again at the next duplicate; Yes to all stops
            // the asking. Any other answer ends the check and reports the row, while rows already
            // set to Ignore stay that way.
            if (answer == Answer::YesToAll)
                ignoreAll = true;
            else if (answer != Answer::Yes) {
                if (failedRow)
                    *failedRow = int(i);
                return false;
            }
        }
        m_rows[i].Code = QString::number(kImportIgnore);
    }
    return true;
}

bool ImportSession::ValidateMappingStep(int* failedRow)
{
    const bool emailMapped = std::any_of(m_rows.cbegin(), m_rows.cend(),
                                         [](const ImportMappingRow& row) { return row.CodeValue() == kImportEmail; });
    // The e-mail column is compulsory only when the database accepts nothing but members with an
    // address.
    if (!emailMapped && Instance<TDatabaseSettings>().OnlyInsertEmailEntries) {
        Tell("ValidateMappingStep", "You have not mapped your e-mail field.  This field is required!",
             MessageType::Information);
        return false;
    }
    if (!CheckDuplicateDestinations(failedRow))
        return false;
    // Delimiter and mapping are remembered only after the checks, so a refused mapping is not
    // offered again next time. An engine source has no delimiter worth remembering.
    if (!UsesImportEngine())
        m_host.SetDefaultDelimiter(m_delimiterText);
    SaveFieldMapping();
    m_readyToImport = true;
    return true;
}

bool ImportSession::StepUsed(ImportStep step) const
{
    return step != ImportStep::Mapping || m_multipleColumns;
}

bool ImportSession::GroupEnabled() const
{
    // An update changes members that exist, and a mapped group column names the group row by row;
    // in both cases the single group has no use.
    if (UpdateMode)
        return false;
    return !m_multipleColumns || std::none_of(m_rows.cbegin(), m_rows.cend(), [](const ImportMappingRow& row) {
        return row.CodeValue() == kImportGroup;
    });
}

void ImportSession::Prepare()
{
    // The boxes keep the choices of the last import; they are enabled until the group is known.
    const AckOptionChecks checks = LoadAckOptionCheckBoxes(true, true);
    SendAcknowledgement = checks.Acknowledge;
    DoubleOptIn = checks.Confirm;
    Group = m_host.DefaultGroupForNewMembers();
    // Comes last because it reads Group. Prepare has to run before DoImport, which heeds the
    // acknowledgement and opt-in choices only where the enabled flags set here allow them.
    UpdateGroupOptions();
}

void ImportSession::UpdateGroupOptions()
{
    // An empty group stands for rows that bring their own or need none. Call this again after a
    // change of Group, UpdateMode or the group mapping, as all three feed the flags.
    const AckOptionBoxes boxes = UpdateAckOptionCheckBoxes(1, GroupEnabled() ? Group : QString());
    m_ackEnabled = boxes.AcknowledgeEnabled;
    m_optInEnabled = boxes.ConfirmEnabled && !UpdateMode;
}

bool ImportSession::Finish()
{
    // A plain list has no other source for its group. With columns the group may come from the
    // rows, so a blank one passes this test.
    if (!m_multipleColumns && Group.trimmed().isEmpty()) {
        Tell("Finish", "You have not entered a group to add these addresses to!", MessageType::Information);
        return false;
    }
    if (GroupEnabled() && !CheckGroupSupported_GroupsCombo(Group, false, true, true))
        return false;
    // The choices are stored before the import runs, so they are kept even if it fails.
    m_host.SetImportingDefaultToUpdate(UpdateMode);
    SaveAckOptionCheckBoxes(m_ackEnabled, SendAcknowledgement, m_optInEnabled, DoubleOptIn);
    // The wizard closes once the import ran, whatever it achieved; only a blank file keeps it open.
    const bool hasRows = RowCount() > 0;
    DoImport();
    return hasRows;
}

bool ImportSession::DoImport()
{
    constexpr char kTag[] = "DoImport";
    if (RowCount() == 0) {
        Tell(kTag, "Your import file is blank.", MessageType::Information);
        return false;
    }
    // A box that is disabled asks for nothing, whatever it showed before.
    const bool acknowledge = SendAcknowledgement && m_ackEnabled;
    const bool doubleOptIn = DoubleOptIn && m_optInEnabled;
    // Scripts and forms leave first, since their lines are commands or submissions and not
    // members. From the script runner, -1 is the one result that counts as failure.
    if (IsScriptFile())
        return m_host.RunScriptLines(m_lines, !Silent) != -1;
    if (IsWebFormFile())
        return m_host.ProcessWebFormTestLines(m_lines, acknowledge, doubleOptIn, Silent);

    if (m_multipleColumns) {
        QString group = GroupEnabled() ? Group : QString();
        // Nobody can be asked in silent mode, so the default group from the settings stands in.
        // Otherwise the blank group is passed on as it is.
        if (Silent && group.trimmed().isEmpty())
            group = DefaultGroupOfSettings();
        // The engine is lent as a plain pointer for the length of the call, and the session goes
        // on owning it. Text sources pass their lines and a null engine instead.
        return ImportMultiColumnFile(m_host,
                                     {
                                         .FileName = m_fileName,
                                         .HasHeaderRow = m_hasHeaderRow,
                                         .Delimiter = QString(DelimiterChar()),
                                         .UseImportEngine = UsesImportEngine(),
                                         .Mapping = MappingCodes(),
                                         .MappingOffset = 1,
                                         .SummaryMode = Silent ? ImportSummaryMode::None : ImportSummaryMode::Always,
                                         .SendAcknowledgement = acknowledge,
                                         .DoubleOptIn = doubleOptIn,
                                         .DefaultGroup = group,
                                         .TextLines = m_lines,
                                         .Engine = UsesImportEngine() ? m_engine.get() : nullptr,
                                         .RowCount = RowCount(),
                                         .UpdateMode = UpdateMode,
                                         .Quiet = Silent,
                                     });
    }

    // The host gets the group as it was chosen, before a default from the settings can replace a
    // blank one.
    m_host.SetSessionAddGroup(Group);
    QString group = Group;
    if (Silent && group.trimmed().isEmpty())
        group = DefaultGroupOfSettings();
    // The quotes are removed from a copy, so the session's own lines stay as they were read.
    QStringList entries = m_lines;
    for (QString& entry : entries)
        if (entry.contains(u'"'))
            entry = UnquotedListEntry(entry);
    // Split is off: a line is one entry for the one group, and a comma in it does not start a
    // group name. At least one entry must succeed for true; 0, and the -1 of a stopped run, give
    // false.
    return ImportFile({
               .List = entries,
               .Action = ImportAction::Subscribe,
               .Group = group,
               .Split = false,
               .Delimiter = QStringLiteral(","),
               .ChangeReason = EncodeChangeReason(107, QFileInfo(m_fileName).fileName()),
               .SummaryMode = Silent ? ImportSummaryMode::None : ImportSummaryMode::Always,
               .SendAcknowledgement = acknowledge,
               .DoubleOptIn = doubleOptIn,
               .ProgressCaption = QStringLiteral("Importing Addresses"),
               .ManualEntry = true,
               .HistoryMode = RequestHistory::Always,
               // Unattended, the caller's own progress shows, if anything.
               .ShowProgress = !Silent,
               .ConfirmErrors = !Silent,
               .Bounce = BounceKind::Temporary,
           }) > 0;
}

bool ImportMailingList(ExchangeHost& host, ExchangeWindows& windows, const MailingListImport& request)
{
    constexpr char kTag[] = "ImportMailingList";
    AddToDebugLog(kTag, "Start, PromptImmediatelyForFile: %s", BoolText(request.PromptImmediately));
    // A script needs neither a mapping nor a group, so it runs without a session.
    if (request.PromptImmediately && HasExtension(request.FileName, u".vtscript")) {
        QStringList lines;
        if (!LoadListFromFile(lines, request.FileName))
            return false;
        return host.RunScriptLines(lines, !request.Silent) >= 0;
    }

    ImportSession session(host);
    // Has to be set before SetFileName, which loads the file at once and may have messages to
    // show.
    session.Silent = request.Silent;
    session.SetFileName(request.FileName, !request.Silent);
    if (request.Silent)
        host.SetImportingDefaultToUpdate(false);
    // Without the immediate mode the wizard is the only way forward, and a silent call cannot show
    // it.
    if (!request.PromptImmediately)
        return !request.Silent && windows.ShowImportWizard(session);

    // The name is empty when none was given or when the text file could not be read. A silent call
    // gives up here; otherwise the user may choose another file, and cancelling ends the import.
    if (session.FileName().isEmpty()) {
        if (request.Silent)
            return false;
        const QString chosen = windows.BrowseForImportFile({});
        if (chosen.isEmpty())
            return false;
        session.SetFileName(chosen, true);
    }
    // A plain list of addresses needs no decision either.
    const bool direct = session.ReadyToImport() || (request.Silent && session.Loaded() && !session.MultipleColumns());
    if (direct) {
        host.SetImportingDefaultToUpdate(false);
        // Loading may have switched the update mode on from the host's remembered choice. It is
        // cleared before Prepare, whose group and opt-in flags depend on it, so a direct import
        // adds members.
        session.UpdateMode = false;
        session.Prepare();
        return session.DoImport();
    }
    // A column without a destination is not dropped unasked: the silent import does nothing and
    // returns false, while an attended one goes on to the wizard with the session as loaded.
    if (request.Silent) {
        AddToDebugLog(kTag, "The mapping of %s needs a decision: not imported", request.FileName);
        return false;
    }
    return windows.ShowImportWizard(session);
}
