#pragma once

#include "exchange/exchange_host.h"
#include "exchange/exchange_windows.h"
#include "exchange/import_file.h"
#include "foundation/prompts.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <span>

class ExchangeHost;
class TdmImportWithSM;

// The import of a member list from a file, without its window: loading the file, judging whether it holds one
// address a line or several columns, guessing the delimiter, the header row and each column's destination field,
// remembering the mapping by column name, and handing the rows to the importer. The import wizard is a window over
// one ImportSession; an unattended import uses the session alone and shows nothing.

/// GuessDestinationCode's answer when it has no guess.
inline constexpr int kImportNoGuess = -1;

/// One entry of the table that guesses a destination from a column's name.
struct TGuessMappingField {
    const char* Text;
    bool Exact;  ///< Equal ignoring case; otherwise the upper-case name begins with the upper-case text.
    int Code;
};
/// The guess table, in the order that it is searched.
std::span<const TGuessMappingField> GuessMappingFields();

/// The first entry of the guess table that matches, else a custom field of that name (1000 + its ID), else -1.
int GuessDestinationCode(const QString& name);
/// The name that the mapping shows for a destination code; empty for a negative code.
QString GetImportDestinationName(int code);

/// "Tab", "|", "#" or ",", the first of them that the line holds, else the fallback.
QString GuessDelimiter(const QString& line, const QString& fallback);
/// The delimiter that a delimiter box's text stands for: "#" for an empty text, a tab for "T" or "TAB".
QChar GetDelimiterChar(const QString& text);

/// The file that remembers the destination of each column name, in the settings folder.
QString MappingFileName();
inline constexpr const char* kFieldDestinationsSection = "FieldDestinations";

/// A file that the import engine reads: workbooks, databases, documents and HTML pages. Text files, scripts and
/// web-form submissions are read as lines.
bool IsImportEngineFile(const QString& fileName);
bool IsWebFormTestFile(const QString& fileName);

/// One column of the source and where it goes.
struct ImportMappingRow {
    QString Name;     ///< The header text, or without a header row the value of the first row.
    QString Example;  ///< The value of the first data row; only with a header row.
    QString Code;     ///< The destination code as decimal text; as the mapping grid holds it.
    int CodeValue(int fallback = kImportIgnore) const;
};

/// The pages of the wizard, for the session's rules that depend on them.
enum class ImportStep { File = 0, Mapping = 1, Options = 2 };

/// One import, from the choice of its file to the import of its rows. It keeps its host for the wizard's remembered
/// choices, the scripts and the web-form submissions.
class ImportSession {
public:
    explicit ImportSession(ExchangeHost& host);
    ~ImportSession();
    ImportSession(const ImportSession&) = delete;
    ImportSession& operator=(const ImportSession&) = delete;

    /// Set before anything else for unattended imports: no message at all, no summary, and the settings' default
    /// group when none is given. What a message would have said is logged.
    bool Silent = false;

    // The source.
    void SetFileName(const QString& fileName, bool reload);
    /// An ODBC connection string as the source.
    void SetDataSource(const QString& connectionString, bool reload);
    /// Reads the source again, as after a change of the table or worksheet.
    void Reload() { FileChanged(true); }
    /// The file name, or the connection string of a data source.
    const QString& FileName() const { return m_fileName; }
    bool DataSourceMode() const;
    /// The session's own engine, which reads every source but text files, and whose source the window's source
    /// controls show.
    TdmImportWithSM& Engine() const { return *m_engine; }
    QString TableName;  ///< The table or worksheet of an engine source.
    bool UsesImportEngine() const;
    bool IsScriptFile() const;
    bool IsWebFormFile() const;
    bool Loaded() const { return m_loaded; }
    /// The mapping needs no decision, or the file is a script or a web-form submission.
    bool ReadyToImport() const { return m_readyToImport; }
    const QStringList& Lines() const { return m_lines; }
    int RowCount() const;

    // The format and the action.
    bool MultipleColumns() const { return m_multipleColumns; }
    void SetMultipleColumns(bool multiple);
    bool FormatChoiceEnabled() const { return m_formatChoiceEnabled; }
    bool UpdateMode = false;  ///< Update existing members only; offered only for engine sources.
    bool ActionChoiceEnabled() const { return m_actionChoiceEnabled; }

    // The mapping.
    bool HasHeaderRow() const { return m_hasHeaderRow; }
    /// The header box was clicked.
    void SetHeaderRow(bool hasHeaderRow);
    const QString& DelimiterText() const { return m_delimiterText; }
    /// The delimiter box changed: keeps its first character and rebuilds a built mapping.
    void SetDelimiterText(const QString& text);
    QChar DelimiterChar() const { return GetDelimiterChar(m_delimiterText); }
    /// "(e.g. " an address, the delimiter and "My_Group)".
    QString DelimiterExample() const;
    const QList<ImportMappingRow>& Mapping() const { return m_rows; }
    /// The code column as the importer takes it: the heading first, then one code a row.
    QStringList MappingCodes() const;
    void UpdateFieldMappingGrid(bool useSavedMapping, bool guessHeaderRow, bool rebuildCodes);
    /// "Guess Best Mapping": the mapping again, without the remembered one.
    void GuessBestMapping();
    /// A destination chosen from the menu; false (after telling the user) when it cannot take it.
    bool SetDestination(int row, int code);
    /// Swaps the code of the row with the one above or below; false when nothing moved.
    bool MoveDestination(int row, bool up);
    void SaveFieldMapping() const;

    // The steps.
    bool ValidateFileStep();
    /// Selects the offending row in failedRow when it fails.
    bool ValidateMappingStep(int* failedRow = nullptr);
    bool StepUsed(ImportStep step) const;

    // The options.
    QString Group;
    bool GroupEnabled() const;
    bool SendAcknowledgement = false;
    bool DoubleOptIn = false;
    bool AcknowledgementEnabled() const { return m_ackEnabled; }
    bool DoubleOptInEnabled() const { return m_optInEnabled; }
    /// Sets the option boxes and the default group as the wizard's showing does.
    void Prepare();
    /// The group or the action changed.
    void UpdateGroupOptions();
    /// Finish: checks the group, keeps the choices and imports. False keeps the wizard open.
    bool Finish();
    /// Runs the import with the choices made. False when nothing was imported.
    bool DoImport();

private:
    void FileChanged(bool reload);
    bool LoadEngineSource(bool showMessages);
    void LoadImportFile(bool reload);
    bool GuessContainsMultipleCol(const QString& line);
    bool CheckDuplicateDestinations(int* failedRow);
    void Tell(const QString& tag, const QString& text, MessageType type) const;

    ExchangeHost& m_host;
    std::unique_ptr<TdmImportWithSM> m_engine;
    QString m_fileName;
    QStringList m_lines;
    QList<ImportMappingRow> m_rows;
    QString m_delimiterText;
    bool m_loaded = false;
    bool m_readyToImport = false;
    bool m_multipleColumns = false;
    bool m_formatChoiceEnabled = true;
    bool m_actionChoiceEnabled = false;
    bool m_hasHeaderRow = true;
    bool m_ackEnabled = false;
    bool m_optInEnabled = false;
    bool m_engineLoaded = false;
    QString m_engineError;
    QStringList m_engineLabels;
    QStringList m_engineFirstRecord;
    int m_engineRecordCount = 0;
};

struct MailingListImport {
    QString FileName;
    bool PromptImmediately = false;  ///< Asks for the file when none is given, and imports at once when it can.
    bool Silent = false;             ///< Shows nothing at all.
};
/// The import command: a command script runs as a script; any other file goes through the wizard (the program's
/// ExchangeWindows), which is shown only when the mapping needs a decision (never when silent). True when the import
/// ran.
bool ImportMailingList(ExchangeHost& host, ExchangeWindows& windows, const MailingListImport& request);
