/*
 * Imports member rows from delimited text lines or from an import engine that is already loaded,
 * and turns each usable row into a subscribe or modify request. ImportMultiColumnFile builds a
 * MultiColumnRun, whose Run reads the header through RowSource, bases a ColumnMapping on it, opens
 * a transaction and loops over the rows. ReadRow sorts the cells into a RowValues; ProcessRow
 * settles group and address and sends the row on through Carry. The header must be read before the
 * first row, because for text it moves the shared reading position and it names new custom fields.
 */
#include "database/change_reasons.h"
#include "exchange/exchange_host.h"
#include "exchange/import_engine.h"
#include "exchange/import_file.h"
#include "exchange/import_transaction.h"
#include "exchange/sheet_values.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/hourglass.h"
#include "foundation/member_address.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/text.h"
#include "members/custom_fields.h"
#include "members/member_messages.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "requests/modify.h"
#include "requests/subscribe.h"

#include <QFileInfo>
#include <QHash>

#include <optional>

namespace {

constexpr char kTag[] = "ImportMultiColumnFile";
// Counts processed rows, not lines read: with 12000 processed rows, blocks are committed after
// rows 5000 and 10000, and the last 2000 by the final commit in Run.
constexpr int kCommitInterval = 5000;

/// One row's values, by destination.
struct RowValues {
    QString Email;
    QString Group;
    QString FullName;
    TQVNAddress Details;
    QStringList CustomValues;
    QString Notes;
    QString Language;
    DateTime InsertionDate;
};

/// The rows of a run: text lines cut at the delimiter, or the engine's records.
class RowSource {
public:
    // Only the first character of the delimiter setting counts, and an empty setting means a
    // comma. The import is kept by reference, so it must outlive this object.
    RowSource(const MultiColumnImport& import, TdmImportWithSM* engine)
        : m_import(import), m_engine(engine),
          m_delimiter(import.Delimiter.isEmpty() ? QChar(',') : import.Delimiter.at(0))
    {
    }

    QStringList ReadHeader()
    {
        if (m_import.UseImportEngine) {
            // The caller's engine holds the source, loaded when its columns were mapped.
            if (!m_engine || !m_engine->IsOpen())
                throw EError("The import file has not been loaded");
            return m_engine->GetFieldLabels();
        }
        // Without a header row nothing is consumed here, so the first line reaches Next as data.
        // With one, the call below moves m_next past the header record.
        if (!m_import.HasHeaderRow || m_import.TextLines.isEmpty())
            return {};
        return SplitToList(WithoutByteOrderMark(TakeDelimitedRecord(m_import.TextLines, m_next, m_delimiter)),
                           m_delimiter, {.KeepEmpty = true, .HonourQuotes = true});
    }

    /// The next row's cells, and the index of its first text line; false at the end. An empty text line gives no
    /// cells. A quoted value may go on over several lines.
    bool Next(QStringList& cells, qsizetype& index)
    {
        cells.clear();
        if (m_import.UseImportEngine) {
            // The first call goes to the first record and later ones step on, with the end tested
            // after each move. Without m_started every call would return to the first record and
            // the loop would not end.
            if (m_started)
                m_engine->Next();
            else
                m_engine->First();
            m_started = true;
            if (m_engine->Eof())
                return false;
            index = m_record++;
            cells = m_engine->RecordValues();
            return true;
        }
        if (m_next >= m_import.TextLines.size())
            return false;
        index = m_next;
        const QString record = TakeDelimitedRecord(m_import.TextLines, m_next, m_delimiter);
        // A blank line returns true with no cells, so the caller passes over it instead of taking
        // it for the end. A byte order mark can only open the very first line, which arrives here
        // only when no header was read.
        if (!record.trimmed().isEmpty())
            cells = SplitToList(index == 0 ? WithoutByteOrderMark(record) : record, m_delimiter,
                                {.KeepEmpty = true, .HonourQuotes = true, .TrimItems = true});
        return true;
    }

private:
    static QString WithoutByteOrderMark(const QString& line)
    {
        return line.startsWith(QChar(0xFEFF)) ? line.mid(1) : line;
    }

    const MultiColumnImport& m_import;
    TdmImportWithSM* m_engine;
    QChar m_delimiter;
    qsizetype m_next = 0;
    // Numbers the engine's records from 0, as they have no text line to serve as index.
    qsizetype m_record = 0;
    bool m_started = false;
};

/// The destination of each column, with the names of custom fields looked up once for the whole run.
class ColumnMapping {
public:
    ColumnMapping(const MultiColumnImport& import, const QStringList& header) : m_import(import), m_header(header) {}

    int CodeOf(qsizetype column) const
    {
        // Without a mapping, the column number is itself the code up to kImportNotes, and every
        // later column becomes a new custom field named by its header.
        if (m_import.Mapping.isEmpty())
            return column <= kImportNotes ? static_cast<int>(column) : kImportNewCustomField;
        // With a MappingOffset of 2, column 3 reads entry 5. A position outside the list, or an
        // entry that is not a whole number, makes the column ignored rather than failing the
        // import.
        const qsizetype position = m_import.MappingOffset + column;
        if (position < 0 || position >= m_import.Mapping.size())
            return kImportIgnore;
        bool ok = false;
        const int code = m_import.Mapping.at(position).trimmed().toInt(&ok);
        return ok ? code : kImportIgnore;
    }

    /// The custom field that a column feeds; empty for none.
    QString CustomFieldName(int code, qsizetype column)
    {
        // A column beyond the end of the header, or under a blank label, gets no name, and ReadRow
        // then drops its value.
        if (code == kImportNewCustomField)
            return column < m_header.size() ? m_header.at(column).trimmed() : QString();
        if (code <= kImportCustomFieldBase)
            return {};
        // Codes above the base stand for existing fields: base + 7 asks for the name of field 7.
        // An empty answer is cached as well, so a field without a name is not looked up again for
        // every row.
        const auto found = m_fieldNames.constFind(code);
        if (found != m_fieldNames.constEnd())
            return *found;
        const QString name = GetCustomFieldName(code - kImportCustomFieldBase, true);
        m_fieldNames.insert(code, name);
        return name;
    }

private:
    const MultiColumnImport& m_import;
    // Refers to the list held in Run, which must live as long as the mapping.
    const QStringList& m_header;
    QHash<int, QString> m_fieldNames;
};

/// A date cell: workbooks and OpenDocument files give their dates in the fixed forms, which the regional settings
/// would misread (a 1 February as a 2 January); other sources give dates as the user writes them.
DateTime CellDateTime(const QString& cell, bool fixedDates, DateTime fallback)
{
    // A text that the fixed forms do not match falls through to the regional reading below.
    if (fixedDates)
        if (const std::optional<DateTime> moment = SheetTextToDateTime(cell))
            return *moment;
    return TextToTimeDef(cell, fallback);
}

// Where a case assigns the cell directly, the later of two columns with the same code wins, even
// with an empty cell. Codes without a case are dropped silently.
void StoreCell(RowValues& row, int code, const QString& cell, bool fixedDates)
{
    TQVNAddress& details = row.Details;
    switch (code) {
    case kImportEmail: row.Email = cell; break;
    case kImportGroup: row.Group = cell; break;
    case kImportFullName: row.FullName = cell; break;
    case kImportTitle: details.Title = cell; break;
    case kImportFirstName: details.FirstName = cell; break;
    case kImportLastName: details.LastName = cell; break;
    case kImportCompany: details.Company = cell; break;
    case kImportAddress:
        // Several columns may feed the street address, one line each.
        details.Address = JoinNonEmpty(details.Address, AddressTextToLines(cell, false), u"\r\n");
        break;
    case kImportCity: details.City = cell; break;
    case kImportState: details.State = cell; break;
    case kImportZip: details.ZIP = cell; break;
    case kImportCountry: details.Country = cell; break;
    case kImportPhone: details.Phone = cell; break;
    case kImportMobile: details.Mobile = cell; break;
    case kImportFax: details.Fax = cell; break;
    case kImportBirthday: details.Birthday = CellDateTime(cell, fixedDates, DateTime()); break;
    case kImportSex: details.SetSexText(cell); break;
    case kImportLanguage: row.Language = cell; break;
    // The current time is the fallback only for a cell that is present; a row without this column
    // keeps the default DateTime.
    case kImportInsertionDate: row.InsertionDate = CellDateTime(cell, fixedDates, Now()); break;
    case kImportNotes: row.Notes = AddressTextToLines(cell, false); break;
    default: break;
    }
}

RowValues ReadRow(const QStringList& cells, ColumnMapping& mapping, bool fixedDates)
{
    RowValues row;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const int code = mapping.CodeOf(i);
        if (code == kImportIgnore)
            continue;
        // Custom fields must be caught before StoreCell, whose switch has no case for them. They
        // travel as one text each: a column "Shoe size" with the cell 42 gives "Shoe size=42".
        if (code >= kImportNewCustomField) {
            const QString name = mapping.CustomFieldName(code, i);
            if (!name.isEmpty())
                row.CustomValues.append(name + "=" + cells.at(i));
            continue;
        }
        StoreCell(row, code, cells.at(i), fixedDates);
    }
    return row;
}

class MultiColumnRun {
public:
    // Members are initialised in the order of their declaration, so m_source must stay declared
    // before m_changeReason, which takes the file name from it after the password masking. A
    // RowCount of 0 or less falls back to the number of text lines.
    MultiColumnRun(ExchangeHost& host, const MultiColumnImport& import)
        : m_host(host), m_import(import), m_defaultGroup(import.DefaultGroup),
          m_rowTotal(import.RowCount > 0 ? import.RowCount : static_cast<int>(import.TextLines.size())),
          m_source(MaskConnectionPassword(import.FileName)),
          m_changeReason(EncodeChangeReason(ChangeReason::Import, QFileInfo(m_source).fileName()))
    {
    }

    // Returns true once at least one row was processed, even if that row was refused or the run
    // was later cancelled or ended by an error.
    bool Run()
    {
        AddToDebugLog(kTag, m_import.UpdateMode ? "Start Merge: %s" : "Start Import: %s", m_source);
        const auto hourglass = ShowHourglass();
        bool cancelled = false;
        try {
            RowSource rows(m_import, m_import.Engine);
            const QStringList header = rows.ReadHeader();
            ColumnMapping mapping(m_import, header);
            AddToDebugLog(kTag, "Row Count: %d", m_import.RowCount);
            // Opened only after the header has been read, so a source that is not loaded fails
            // with no transaction begun; the catch block tests for that case.
            m_transaction.emplace();
            cancelled = !RunRows(rows, mapping);
            // A cancelled run is committed too: rows processed before the user stopped are kept,
            // and only the report is left out.
            m_transaction->Commit();
            if (!m_import.Quiet)
                HideProgress();
            if (!cancelled)
                Report();
        } catch (const std::exception& error) {
            // Rows of earlier commits stay; only the open part is undone.
            if (m_transaction)
                m_transaction->Rollback();
            AddToDebugLog(kTag, "ERROR 2: %s", error);
            if (!m_import.Quiet)
                ShowError(ErrorText(error));
        }
        HideProgress(m_import.RowCount > 100);
        if (!cancelled)
            AddToDebugLog(kTag, "End, process count: %d", m_processed);
        return m_processed > 0;
    }

private:
    /// False when the user cancelled.
    bool RunRows(RowSource& rows, ColumnMapping& mapping)
    {
        QStringList cells;
        qsizetype index = 0;
        const bool fixedDates =
            m_import.UseImportEngine && m_import.Engine && GivesFixedDateTexts(m_import.Engine->SourceType());
        while (rows.Next(cells, index)) {
            // The try block sits inside the loop so that a bad row costs only itself. A quiet run
            // goes on after every such error; otherwise the user decides. Answering No leaves the
            // loop but still returns true, so the run is committed and reported like a completed
            // one.
            try {
                if (!ShowRowProgress(index))
                    return false;
                if (cells.isEmpty())
                    continue;
                const RowValues row = ReadRow(cells, mapping, fixedDates);
                ProcessRow(row);
            } catch (const std::exception& error) {
                SetProgressError();
                AddToDebugLog(kTag, "ERROR: %s", error);
                if (!m_import.Quiet && !ContinueAfterError(index, ErrorText(error)))
                    break;
            }
        }
        return true;
    }

    bool ShowRowProgress(qsizetype index)
    {
        // Only the display depends on Quiet and on an update being due; the test for cancelling is
        // made for every row, blank ones included.
        if (!m_import.Quiet && ProgressDue())
            UpdateProgress({.Caption = "Importing Addresses",
                            .Message = Format("Processing record %s", FormatThousands(index + 1)),
                            .Position = index,
                            .Total = m_rowTotal - 1});
        return !ProcessingCancelled();
    }

    void ProcessRow(const RowValues& row)
    {
        AddToDebugLog(kTag, "Found Group: %s", row.Group);
        // The group is settled before the address is tested, so a missing group raises its error
        // even for a row that would be passed over below.
        const QString group = GroupOf(row);
        const TSmtpAddress address = MakeSmtpAddress(row.Email, row.FullName, true);
        // Such a row leaves no trace in the counts, as it returns before m_processed is raised.
        if (address.GetAddress().isEmpty() && Instance<TDatabaseSettings>().OnlyInsertEmailEntries)
            return;
        m_lastEmail = row.Email;

        // Cleared so that a text found after Carry belongs to this row and not to an earlier one.
        // A row refused without any text counts as processed, but neither as succeeded nor as a
        // failure.
        LastResultText().clear();
        if (Carry(row, group, address))
            ++m_succeeded;
        else if (!LastResultText().isEmpty())
            m_failures.append(LastResultText() + "|" + row.Email);
        if (++m_processed % kCommitInterval == 0)
            m_transaction->CommitBlock();
    }

    QString GroupOf(const RowValues& row)
    {
        // A group of nothing but blanks counts as missing; any other is used untrimmed.
        if (!row.Group.trimmed().isEmpty())
            return row.Group;
        if (m_defaultGroup.isEmpty() && !m_asked && !m_import.Quiet) {
            // Asked once: the answer serves every later row without a group.
            m_asked = true;
            m_defaultGroup = PromptForImportGroupName(
                "Add to Group", "Which group should be used for members that do not have one specified?");
        }
        // Reached when the user left the question empty, or in a quiet run without a default
        // group. As m_asked stays set, each later row without a group raises this error without a
        // new question.
        if (m_defaultGroup.isEmpty())
            throw EError("No group was specified for an import record");
        return m_defaultGroup;
    }

    // RaiseErrors is off for a modification because ProcessRow expects a refusal as a false
    // result, with its text in LastResultText. SubscribeIfNotFound is off as well, so a merge does
    // not ask for unknown members to be added.
    bool Carry(const RowValues& row, const QString& group, const TSmtpAddress& address) const
    {
        const bool joinLocked = m_host.CanJoinLockedGroupWhenManuallyInserting();
        if (m_import.UpdateMode)
            return ProcessModifyUserEntry({.UpdateGroups = true,
                                           .UpdateDetails = true,
                                           .Groups = group,
                                           .Address = address,
                                           .Details = row.Details,
                                           .JoinReason = m_changeReason,
                                           .RequestDate = row.InsertionDate,
                                           .SendAcknowledgements = m_import.SendAcknowledgement,
                                           .DoubleOptIn = m_import.DoubleOptIn,
                                           .HistoryMode = RequestHistory::Always,
                                           .IgnoreGroupLock = joinLocked,
                                           .WrongGroupAction = RequestGroupAction::CreateGroup,
                                           .Language = row.Language,
                                           .CustomFields = row.CustomValues,
                                           .SubscribeIfNotFound = false,
                                           .RaiseErrors = false});
        return ProcessSubscribe({.Address = address,
                                 .Group = group,
                                 .Details = row.Details,
                                 .Language = row.Language,
                                 .CustomFields = row.CustomValues,
                                 .JoinReason = m_changeReason,
                                 .RequestDate = row.InsertionDate,
                                 .SendAcknowledgements = m_import.SendAcknowledgement,
                                 .DoubleOptIn = m_import.DoubleOptIn,
                                 .Source = RequestSource::Import,
                                 .HistoryMode = RequestHistory::Always,
                                 .IgnoreGroupLock = joinLocked,
                                 .WrongGroupAction = RequestGroupAction::CreateGroup,
                                 .NoGroupAction = RequestGroupAction::DefaultGroup,
                                 .Notes = row.Notes,
                                 .BounceCount = 0});
    }

    static bool ContinueAfterError(qsizetype index, const QString& message)
    {
        return MessageDialog({.Text = Format("An error was encountered processing line %s:", FormatThousands(index)) +
                                      "\r\n\r\n" + message + "\r\n\r\nDo you want to continue importing?",
                              .Type = MessageType::Warning,
                              .Buttons = {Answer::Yes, Answer::No}}) == Answer::Yes;
    }

    void Report()
    {
        const ImportSummaryMode mode = m_import.SummaryMode;
        // Rows that ended in an exception are not in m_failures; they were logged, and outside
        // quiet runs shown, when they occurred. With OnFailures they do not bring up a summary by
        // themselves.
        if (mode != ImportSummaryMode::Always && !(mode == ImportSummaryMode::OnFailures && !m_failures.isEmpty()))
            return;
        if (m_import.Quiet) {
            AddToDebugLog(kTag, "Processed %d, succeeded %d, failures %d", m_processed, m_succeeded, m_failures.size());
            return;
        }
        ShowImportationProcessingSummary({.Action = ImportAction::Subscribe,
                                          .LastAddress = TextToSmtpAddress(m_lastEmail),
                                          .Processed = m_processed,
                                          .Succeeded = m_succeeded,
                                          .Failures = m_failures});
    }

    ExchangeHost& m_host;
    const MultiColumnImport& m_import;
    std::optional<ImportTransaction> m_transaction;
    QString m_defaultGroup;
    bool m_asked = false;
    int m_rowTotal;
    QString m_source;
    QString m_changeReason;
    int m_processed = 0;
    int m_succeeded = 0;
    QStringList m_failures;
    QString m_lastEmail;
};

}  // namespace

bool ImportMultiColumnFile(ExchangeHost& host, const MultiColumnImport& import)
{
    // The run object lives for this one call, so counts, failures and the group the user entered
    // never carry over to the next import.
    return MultiColumnRun(host, import).Run();
}
