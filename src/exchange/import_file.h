#pragma once

#include "exchange/exchange_host.h"
#include "foundation/smtp_address.h"
#include "members/bounces.h"
#include "requests/request_arguments.h"

#include <QString>
#include <QStringList>

// Turning a list of entries into member changes. Every list-driven change of members comes here: the import wizard,
// the add-addresses dialog, the blocked-list check, the Outlook folder walk, the remote list commands and the history
// page's imports. Each entry goes through the same request handling as a request by mail, inside one transaction
// that is committed every 5000 entries, so that a long list never holds one open transaction and a run that is
// stopped keeps what it did.

/// What ImportFile does with each entry. The values are those that the callers store and pass.
enum class ImportAction : int {
    Subscribe = 1,
    Unsubscribe = -1,
    UnsubscribeFromAll = -9,
    MarkUndeliverable = 9,
    RecordResponse = 11,
    Vacation = -3,
    RemovedAsUndeliverable = 88,
    RemovedAsUnsubscribed = 89,
};

/// When a run reports its outcome.
enum class ImportSummaryMode : int { None = 0, OnFailures = 1, Always = 2 };

/// The arguments of ImportFile, in the order the callers know them.
struct ImportFileArguments {
    QStringList List;
    ImportAction Action = ImportAction::Subscribe;
    QString Group;
    /// Each line holds an address and a group, cut at Delimiter's first character (quotes honoured).
    bool Split = false;
    QString Delimiter;  ///< Empty means ",".
    QString ChangeReason;
    ImportSummaryMode SummaryMode = ImportSummaryMode::None;
    bool SendAcknowledgement = false;
    bool DoubleOptIn = false;
    QString ProgressCaption;
    /// Every caller passes true: the requests count as an import.
    bool ManualEntry = true;
    RequestHistory HistoryMode = RequestHistory::Always;
    bool ShowProgress = false;
    /// An exception on one entry asks whether to go on.
    bool ConfirmErrors = false;
    /// Optional parallel lists: addresses in upper case, details as TQVNAddress::GetTabText lines, group texts.
    const QStringList* AddressList = nullptr;
    const QStringList* DetailList = nullptr;
    const QStringList* GroupList = nullptr;
    BounceKind Bounce = BounceKind::Temporary;  ///< For MarkUndeliverable only.
};

/// The number of entries whose request succeeded, or -1 when the user stopped the run after an error or cancelled
/// the processing summary.
int ImportFile(const ImportFileArguments& arguments);

struct ImportSummary {
    ImportAction Action = ImportAction::Subscribe;
    TSmtpAddress LastAddress;
    int Processed = 0;
    int Succeeded = 0;
    /// Lines of a reason, "|" and an address.
    QStringList Failures;
    bool OkCancel = false;
    bool AllowAlwaysShow = false;
};

/// Tells the user how a run went; false only when the user cancelled the summary dialog.
bool ShowImportationProcessingSummary(const ImportSummary& summary);

/// The destination codes of the columns of a multi-column import. Codes from 0 to 19 name the member's fields.
enum ImportDestination : int {
    kImportEmail = 0,
    kImportGroup = 1,
    kImportFullName = 2,
    kImportTitle = 3,
    kImportFirstName = 4,
    kImportLastName = 5,
    kImportCompany = 6,
    kImportAddress = 7,
    kImportCity = 8,
    kImportState = 9,
    kImportZip = 10,
    kImportCountry = 11,
    kImportPhone = 12,
    kImportMobile = 13,
    kImportFax = 14,
    kImportBirthday = 15,
    kImportSex = 16,
    kImportLanguage = 17,
    kImportInsertionDate = 18,
    kImportNotes = 19,
    kImportNewCustomField = 20,
    kImportIgnore = 100,
    kImportCustomFieldBase = 1000,  ///< Plus the ID of an existing custom field.
};

/// The names of the destinations 0 to 19, in code order.
const QStringList& ImportDestinationNames();
/// The name of any destination code: a field, "New Custom Field", "Ignore this Field" or a custom field's name.
QString ImportDestinationName(int code);

/// The import engine (exchange/import_engine.h), which reads office files and data sources.
class TdmImportWithSM;

struct MultiColumnImport {
    /// A file name, or a data source's connection string.
    QString FileName;
    bool HasHeaderRow = false;
    QString Delimiter;
    bool UseImportEngine = false;
    /// At MappingOffset + column index, the column's destination code as decimal text.
    QStringList Mapping;
    int MappingOffset = 0;
    ImportSummaryMode SummaryMode = ImportSummaryMode::OnFailures;
    bool SendAcknowledgement = false;
    bool DoubleOptIn = false;
    QString DefaultGroup;
    QStringList TextLines;
    TdmImportWithSM* Engine = nullptr;
    int RowCount = 0;
    /// Modify the members that exist instead of subscribing.
    bool UpdateMode = false;
    /// For the unattended import: nothing is shown, messages are only logged and a row error does not stop the run.
    bool Quiet = false;
};

/// True when at least one row with an address was processed.
bool ImportMultiColumnFile(ExchangeHost& host, const MultiColumnImport& import);

/// The chosen file, or defaultName when none was chosen. includeUnformatted also offers text, XML, HTML and RTF
/// files read for the addresses they hold.
QString PromptForImportFile(bool includeUnformatted, const QString& folder, const QString& defaultName);

/// The file filter of PromptForImportFile.
QString ImportFileFilter(bool includeUnformatted);

/// A connection string with the values of its password keys replaced by asterisks, for logs and change reasons.
QString MaskConnectionPassword(const QString& source);

/// Asks for the group of rows that name none; empty when cancelled.
QString PromptForImportGroupName(const QString& title, const QString& prompt);
