#include "members/batch_operations.h"

#include "database/current_member.h"
#include "database/data_module.h"
#include "database/database_info.h"
#include "database/failure_codes.h"
#include "database/record_accessors.h"
#include "database/sql_names.h"
#include "database/sql_open.h"
#include "database/tables.h"
#include "database/transactions.h"
#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/mail_processing_options.h"
#include "foundation/person_names.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "members/address_changes.h"
#include "members/blocked_list.h"
#include "members/bounces.h"
#include "members/custom_fields.h"
#include "members/group_names.h"
#include "members/history_codes.h"
#include "members/member_groups.h"
#include "members/member_history.h"
#include "members/membership.h"
#include "members/membership_changes.h"
#include "members/processing_error_log.h"
#include "members/vacation.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "store/dialect.h"

namespace {

constexpr int kBlockSize = 5000;
constexpr char kRunTable[] = "temp.qv_batch_run";

BatchWindow& Window()
{
    return BatchState().Window;
}

Database& Db()
{
    return dmQV().DBQV;
}

/// A temporary table of member IDs in order; the name is "temp." and the table's.
void CreateIdTable(const QString& name)
{
    Db().Execute(Format("CREATE TEMP TABLE IF NOT EXISTS %s (Pos INTEGER PRIMARY KEY, ID INTEGER NOT NULL UNIQUE)",
                        name.mid(5)));
}

/// The members table's filter in the engine's SQL, with its values; "1" for every member.
TranslatedStatement MemberCondition(const QString& filter)
{
    TranslatedStatement condition = TranslateFilter(filter, Db().TableLayout("qvn_main"));
    if (condition.Sql.trimmed().isEmpty())
        condition.Sql = "1";
    return condition;
}

struct ActionTexts {
    QString Caption;
    QString Message;
};

ActionTexts TextsOf(const BatchRun& run)
{
    switch (run.Action) {
    case BatchAction::ResetBounceCount:
        return {"Resetting Undeliverable Message Count", "Resetting Undeliverable Message Count for member: %s"};
    case BatchAction::EnableSendRights: return {"Enabling Sending Rights", "Enabling sending rights for member: %s"};
    case BatchAction::DisableSendRights: return {"Disabling Sending Rights", "Disabling sending rights for member: %s"};
    case BatchAction::ClearNewUser: return {"Clearing New Member Status", "Clearing New Member field for %s"};
    case BatchAction::Check: return {"Checking Members", "Setting member as checked: %s"};
    case BatchAction::Uncheck: return {"Unchecking Members", "Setting member as unchecked: %s"};
    case BatchAction::Remove:
        if (run.IntParam == Unsubscribed)
            return {"Unsubscribing Members", "Unsubscribing member from the mailing list: %s"};
        if (run.IntParam == Undeliverable)
            return {"Removing Undeliverable Members", "Removing undeliverable member from the mailing list: %s"};
        return {"Deleting Members", "Deleting member from the mailing list: %s"};
    case BatchAction::BlockAddress: return {"Moving to the Blocked List", "Adding member to the Blocked List: %s"};
    case BatchAction::ChangeMembership:
    case BatchAction::AddToGroup: return {"Changing Group Membership", "Changing group membership for %s"};
    case BatchAction::CopyToClipboard:
    case BatchAction::CopyAddressesToClipboard: return {"Copying to Clipboard", "Copying member to the Clipboard: %s"};
    case BatchAction::UpdateField: {
        const auto& replace = Window().ReplaceTextMode;
        return {"Updating Member Field",
                replace && replace() ? "Updating field for member: %s" : "Setting field for member: %s"};
    }
    case BatchAction::CapitalizeNames:
        return {"Fixing Name Capitalization", "Fixing the name capitalization for member: %s"};
    case BatchAction::CheckSelection: return {"Processing Selection", "Changing checked status for member: %s"};
    case BatchAction::CollectAddresses: return {"Processing Selection", "Retrieving address of member: %s"};
    case BatchAction::VacationOn: return {"Enabling Vacation Mode", "Enabling vacation mode for member: %s"};
    case BatchAction::VacationOff: return {"Disabling Vacation Mode", "Disabling vacation mode for member: %s"};
    case BatchAction::BlockDomain:
        return {"Moving to the Blocked List", "Adding domain of member to the Blocked List: %s"};
    case BatchAction::CollectMobileNumbers: return {"Processing Selection", "Retrieving mobile number of member: %s"};
    case BatchAction::AddHistory: return {"Adding History", "Adding History to member: %s"};
    case BatchAction::CollectIds: return {"Processing Selection", "Retrieving selected addresses: %s"};
    case BatchAction::ExamineCheckboxFields: return {"Getting Checked Status", "Getting checked status for member: %s"};
    case BatchAction::RemoveBlockedByException:
        return {"Checking for Blocked Addresses", "Checking if address should is blocked: %s"};
    case BatchAction::ClearCustomField: return {"Clearing Custom Field", "Clearing custom field of member: %s"};
    case BatchAction::CollectDuplicates:
    case BatchAction::MarkDuplicates: return {"Checking for Duplicates", "Checking for duplicates of %s"};
    case BatchAction::RecordUndeliverable: return {"Recording Undeliverable", "Recording Undeliverable for member: %s"};
    case BatchAction::RecordReadReceipt: return {"Recording Read Receipt", "Recording Read Receipt for member: %s"};
    case BatchAction::RecordResponse: return {"Recording Response", "Recording Response for member: %s"};
    }
    return {};
}

int AnimationOf(BatchAction action)
{
    const bool removes =
        action == BatchAction::Remove || action == BatchAction::BlockAddress || action == BatchAction::BlockDomain;
    return removes ? HistoryCode::AdminUpdatedAddress : HistoryCode::AdminDeletedMember;
}

// ---- The run's members

/// Writes the IDs of the run's members, in the order of the visit, into the run table; gives their number.
qint64 FillRunTable(const BatchRun& run)
{
    CreateIdTable(QString::fromLatin1(kRunTable));
    Db().Execute(Format("DELETE FROM %s", kRunTable));
    if (run.Source == BatchSource::Selected) {
        const MemberSelection* selection = run.Selection;
        if (!selection && Window().Selection)
            selection = Window().Selection();
        if (!selection)
            return 0;
        Db().Execute(Format("INSERT INTO %s (ID) SELECT ID FROM %s ORDER BY Pos", kRunTable, selection->TableSql()));
    } else {
        const TranslatedStatement condition = MemberCondition(run.Filter);
        Db().Execute(Format("INSERT INTO %s (ID) SELECT \"Index\" FROM \"qvn_main\" WHERE %s ORDER BY \"Index\"",
                            kRunTable, condition.Sql),
                     condition.Values);
    }
    return Db().QueryValue(Format("SELECT COUNT(*) FROM %s", kRunTable)).AsInteger();
}

/// The members in run positions first to last.
QString BlockMembers(qint64 first, qint64 last)
{
    return Format("\"Index\" IN (SELECT ID FROM %s WHERE Pos BETWEEN %d AND %d)", kRunTable, first, last);
}

QList<qint64> BlockIds(qint64 first, qint64 last)
{
    QList<qint64> ids;
    Db().QueryRows(Format("SELECT ID FROM %s WHERE Pos BETWEEN ? AND ? ORDER BY Pos", kRunTable),
                   {Value(first), Value(last)}, [&](const QList<Value>& row) { ids.append(row[0].AsInteger()); });
    return ids;
}

QString EmailOrNameOf(qint64 id)
{
    const Value address = Db().QueryValue(
        "SELECT COALESCE(NULLIF(\"Email\", ''), \"FullName\") FROM \"qvn_main\" WHERE \"Index\" = ?", {Value(id)});
    return address.AsString();
}

// ---- Checks of addresses and checkbox fields, as statements

/// Another member has the same address, compared by the column's NOCASE, so that its index answers each member's
/// question: addresses that differ only in the case of letters beyond ASCII do not count as the same here, where a
/// comparison of two stored texts through the folding would read the whole table once for each member. Members
/// without an address have no duplicates.
constexpr char kHasDuplicate[] = "(COALESCE(M.\"Email\", '') <> '' AND EXISTS (SELECT 1 FROM \"qvn_main\" O WHERE "
                                 "O.\"Email\" = M.\"Email\" COLLATE NOCASE AND O.\"Index\" <> M.\"Index\"))";

/// A custom value that reads true, as TextToBoolDef reads it.
constexpr char kValueIsTrue[] = "UPPER(COALESCE(V.\"Value\", '')) IN ('TRUE', 'YES', '-1')";

struct CheckboxFields {
    QList<int> Ids;  ///< In the order of the run's names.
    QString IdList;  ///< "1,4,7": our own numbers only.
};

CheckboxFields CheckboxFieldsOf(const QStringList* names)
{
    CheckboxFields fields;
    QStringList ids;
    if (names)
        for (const QString& name : *names) {
            const int id = GetCustomFieldID(name, false, true, false);
            fields.Ids.append(id);
            ids.append(QString::number(id));
        }
    fields.IdList = ids.isEmpty() ? "-1" : ids.join(',');
    return fields;
}

// ---- Actions that only set fields: one statement a block

bool IsSetBased(BatchAction action)
{
    switch (action) {
    case BatchAction::ResetBounceCount:
    case BatchAction::EnableSendRights:
    case BatchAction::DisableSendRights:
    case BatchAction::ClearNewUser:
    case BatchAction::Check:
    case BatchAction::Uncheck:
    case BatchAction::CheckSelection:
    case BatchAction::MarkDuplicates:
    case BatchAction::ExamineCheckboxFields: return true;
    default: return false;
    }
}

/// What a field-setting action writes: the SET clause.
QString SetClause(BatchAction action)
{
    switch (action) {
    case BatchAction::ResetBounceCount: return "\"BounceCount\" = 0";
    case BatchAction::EnableSendRights: return "\"SendRights\" = 1";
    case BatchAction::DisableSendRights: return "\"SendRights\" = 0";
    case BatchAction::ClearNewUser: return "\"NewUser\" = 0";
    case BatchAction::Check:
    case BatchAction::CheckSelection: return "\"Tagged\" = 1";
    case BatchAction::Uncheck: return "\"Tagged\" = 0";
    default: return {};
    }
}

void RunSetBlock(const BatchRun& run, qint64 first, qint64 last, const CheckboxFields& fields)
{
    const QString members = BlockMembers(first, last);
    if (run.Action == BatchAction::MarkDuplicates) {
        Db().Execute(Format("UPDATE \"qvn_main\" AS M SET \"Tagged\" = %s WHERE %s", kHasDuplicate, members));
        return;
    }
    if (run.Action != BatchAction::ExamineCheckboxFields) {
        Db().Execute(Format("UPDATE \"qvn_main\" SET %s WHERE %s", SetClause(run.Action), members));
        return;
    }
    const auto mode = static_cast<CheckboxCountMode>(run.IntParam);
    const QString valuesOfBlock =
        Format("V.\"FieldID\" IN (%s) AND V.\"UserID\" IN (SELECT ID FROM %s WHERE Pos BETWEEN %d AND %d)",
               fields.IdList, kRunTable, first, last);
    if (mode == CheckboxCountMode::ClearAll) {
        Db().Execute(Format("UPDATE \"qvn_clnk\" AS V SET \"Value\" = 'False', \"ValueStr\" = 'False', "
                            "\"EditDate\" = ? WHERE %s AND %s",
                            valuesOfBlock, kValueIsTrue),
                     {Value(Now())});
    } else if (run.Counts) {
        Db().QueryRows(
            Format("SELECT V.\"FieldID\", COUNT(*) FROM \"qvn_clnk\" V WHERE %s AND %s GROUP BY V.\"FieldID\"",
                   valuesOfBlock, kValueIsTrue),
            {}, [&](const QList<Value>& row) {
                for (qsizetype i = 0; i < fields.Ids.size() && i < run.Counts->size(); ++i)
                    if (fields.Ids[i] == row[0].AsInt())
                        (*run.Counts)[i] += row[1].AsInt();
            });
    }
    if (mode != CheckboxCountMode::ShowCounts) {
        const QString checked = Format("EXISTS (SELECT 1 FROM \"qvn_clnk\" V WHERE V.\"UserID\" = M.\"Index\" AND "
                                       "V.\"FieldID\" IN (%s) AND %s)",
                                       fields.IdList, kValueIsTrue);
        Db().Execute(Format("UPDATE \"qvn_main\" AS M SET \"Tagged\" = %s WHERE %s AND COALESCE(\"Tagged\", 0) <> %s",
                            checked, members, checked));
    }
}

// ---- Actions that read: one query a block

bool IsCollecting(BatchAction action)
{
    switch (action) {
    case BatchAction::CopyToClipboard:
    case BatchAction::CopyAddressesToClipboard:
    case BatchAction::CollectAddresses:
    case BatchAction::CollectMobileNumbers:
    case BatchAction::CollectIds:
    case BatchAction::CollectDuplicates: return true;
    default: return false;
    }
}

void CollectBlock(const BatchRun& run, qint64 first, qint64 last, QStringList& clipboard)
{
    const bool duplicates = run.Action == BatchAction::CollectDuplicates;
    Db().QueryRows(
        Format("SELECT M.\"Index\", M.\"Email\", M.\"FullName\", M.\"MobileRaw\" FROM %s R JOIN \"qvn_main\" "
               "M ON M.\"Index\" = R.ID WHERE R.Pos BETWEEN %d AND %d%s ORDER BY R.Pos",
               kRunTable, first, last, duplicates ? QString(" AND ") + kHasDuplicate : QString()),
        {}, [&](const QList<Value>& row) {
            const QString id = row[0].AsString();
            const QString email = row[1].AsString();
            const QString name = row[2].AsString();
            const QString mobile = row[3].AsString();
            switch (run.Action) {
            case BatchAction::CopyToClipboard: {
                const auto& excluded = Window().IsExcludedDomain;
                if (!(excluded && excluded(email)))
                    clipboard.append(FormatAddressWithName(email, name));
                break;
            }
            case BatchAction::CopyAddressesToClipboard:
            case BatchAction::CollectAddresses:
            case BatchAction::CollectDuplicates:
                if (run.List && (!email.isEmpty() || duplicates))
                    run.List->append(FormatAddressWithName(email, name));
                break;
            case BatchAction::CollectMobileNumbers: {
                const auto& valid = Window().IsValidPhoneNumber;
                if (run.List && valid && valid(mobile))
                    run.List->append(FormatAddressWithName(mobile, name));
                break;
            }
            case BatchAction::CollectIds:
                if (run.List)
                    run.List->append(id);
                break;
            default: break;
            }
        });
}

// ---- Actions on one member at a time: the current record of the members cursor

bool EditsRecord(BatchAction action)
{
    return action == BatchAction::CapitalizeNames;
}

void RemoveBlockedMember()
{
    Table& members = dmQV().tblMain;
    QStringList customFields;
    GetCustomFieldsOfCurrentMember(customFields);
    const int memberId = members.Get(Member::Index);
    const int groupId = GetFirstGroupIDOfMember(memberId);
    TSmtpAddress address;
    address.Address = members.Get(Member::Email);
    address.Name = members.Get(Member::FullName);
    AddToErrorLog({.Action = RequestKind::Subscribe,
                   .Source = RequestSource::Administrator,
                   .Address = address,
                   .FailureCode = ProcessingFailure::AddressHasExceptionText,
                   .Date = Now(),
                   .Group = groupId > 0 ? GetGroupNameByID(groupId) : QString(),
                   .CustomFields = &customFields,
                   .Language = members.Get(Member::Language),
                   .AddressFields = GetCurrentMemberAddressFields()});
    RemoveCurrentMemberAndSubbedGroups(RemovedByAdministrator, "Removed as address contains text found in Blocked list",
                                       false, Now(), HistoryCode::AdminDeletedMember, true);
}

/// False stops the run without an error.
bool ApplyToCurrentMember(const BatchRun& run, bool largeRun)
{
    Table& members = dmQV().tblMain;
    const QString email = members.Get(Member::Email);
    switch (run.Action) {
    case BatchAction::Remove: RemoveCurrentMemberByAction(run.IntParam); break;
    case BatchAction::BlockAddress:
    case BatchAction::BlockDomain: {
        const bool domain = run.Action == BatchAction::BlockDomain;
        AddToBlockedAddressesList(domain ? DomainWildcard(email) : email, true, true);
        RemoveCurrentMemberAndSubbedGroups(RemovedByAdministrator,
                                           domain ? "Moving domains to Blocked Addresses List"
                                                  : "Moving addresses to Blocked Addresses List",
                                           true, Now(), HistoryCode::AdminDeletedMember, true);
        break;
    }
    case BatchAction::ChangeMembership: {
        const BatchWindow& window = Window();
        return ChangeMembershipByAdministrator(window.CheckedGroupIds ? window.CheckedGroupIds() : QStringList(),
                                               window.ClearedGroupIds ? window.ClearedGroupIds() : QStringList(),
                                               window.SendWelcomeMessages && window.SendWelcomeMessages(), largeRun);
    }
    case BatchAction::AddToGroup: {
        const int groupId = GetGroupIDByName(run.Text, false);
        if (groupId <= 0)
            return false;
        return ChangeMembershipByAdministrator({QString::number(groupId)}, {}, false, largeRun);
    }
    case BatchAction::UpdateField:
        if (const auto& update = Window().UpdateCurrentMemberField)
            update();
        break;
    case BatchAction::CapitalizeNames:
        members.Set(Member::Title, CapitalizeFirstName(members.Get(Member::Title)));
        members.Set(Member::FirstName, CapitalizeFirstName(members.Get(Member::FirstName)));
        members.Set(Member::LastName, CapitalizeName(members.Get(Member::LastName)));
        members.Set(Member::FullName, ProperCaseName(members.Get(Member::FullName)));
        members.Set(Member::ModifyDate, Now());
        break;
    case BatchAction::VacationOn: SetCurrentMemberVacation(true, run.IntParam, 0, -1, Now()); break;
    case BatchAction::VacationOff: SetCurrentMemberVacation(false, 0, 0, -1, Now()); break;
    case BatchAction::AddHistory: AddToHistoryForCurrentMember(run.IntParam, run.Text, 0, run.Date); break;
    case BatchAction::RemoveBlockedByException:
        if (Instance<TBlockingOptions>().MatchesExceptionList(email))
            RemoveBlockedMember();
        break;
    case BatchAction::ClearCustomField:
        if (CustomFieldExists(run.Text))
            DeleteCustomFieldOfCurrentMember(run.Text);
        break;
    case BatchAction::RecordUndeliverable:
        MarkAddressUndeliverable(BounceKind::Temporary, TSmtpAddress{.Name = {}, .Address = email}, Now());
        break;
    case BatchAction::RecordReadReceipt: RecordReadReceipt({.Name = {}, .Address = email}, {}, Now()); break;
    case BatchAction::RecordResponse: RecordResponse({.Name = {}, .Address = email}, {}, Now()); break;
    default: break;
    }
    return true;
}

/// Asks whether to go on after a member failed; the message names the member.
bool ContinueAfterError(const QString& message, const QString& member, const std::exception& error)
{
    SetProgressError();
    const QString text = "Error Encountered " + Format(message, member) + "\r\n\r\n" + ErrorText(error) + "\r\n\r\n" +
                         "Do you want to continue processing?";
    return MessageDialog({.Text = text, .Type = MessageType::Error, .Buttons = {Answer::Yes, Answer::No}}) ==
           Answer::Yes;
}

/// The members cursor, unfiltered and in ID order for the run, as it was afterwards.
class MemberCursorScope {
public:
    MemberCursorScope()
        : m_members(dmQV().tblMain), m_filtered(m_members.Filtered()), m_index(m_members.IndexName()),
          m_id(m_members.IsEmpty() ? -1 : m_members.Get(Member::Index))
    {
        m_members.SetFiltered(false);
        m_members.SetIndexName({});
    }
    ~MemberCursorScope()
    {
        try {
            m_members.SetIndexName(m_index);
            m_members.SetFiltered(m_filtered);
            m_members.Refresh();
            if (m_id >= 0)
                m_members.Locate({"Index"}, {Value(m_id)});
        } catch (const std::exception& error) {
            AddToDebugLog("BatchProcessMembers", "Restoring the members cursor: %s", ErrorText(error));
        }
    }
    Q_DISABLE_COPY_MOVE(MemberCursorScope)

private:
    Table& m_members;
    bool m_filtered;
    QString m_index;
    qint64 m_id;
};

/// What the run undoes on every way out.
class RunScope {
public:
    RunScope(bool several, bool refresh, bool bulk, bool largeRun, qint64 count)
        : m_several(several), m_refresh(refresh), m_bulk(bulk), m_largeRun(largeRun), m_count(count)
    {
        if (m_several && Window().SuspendGrid)
            Window().SuspendGrid(true, m_refresh);
        if (m_bulk && !InListTransaction()) {
            StartTransaction();
            m_ownsTransaction = true;
        }
    }
    ~RunScope()
    {
        try {
            if (m_ownsTransaction)
                CommitTransaction();
        } catch (const std::exception& error) {
            AddToDebugLog("BatchProcessMembers", "Commit: %s", ErrorText(error));
            RollbackTransaction();
        }
        if (m_largeRun && Window().RecountMembershipGroups)
            Window().RecountMembershipGroups();
        if (m_several) {
            if (Window().SuspendGrid)
                Window().SuspendGrid(false, m_refresh);
            HideProgress(m_count > 100);
        }
    }
    Q_DISABLE_COPY_MOVE(RunScope)

    void CommitBlock()
    {
        if (m_ownsTransaction)
            CommitAndRestartTransaction();
    }

private:
    bool m_several, m_refresh, m_bulk, m_largeRun;
    qint64 m_count;
    bool m_ownsTransaction = false;
};

bool RunInBlocks(const BatchRun& run, qint64 count, RunScope& scope, const ActionTexts& texts)
{
    const CheckboxFields fields =
        run.Action == BatchAction::ExamineCheckboxFields ? CheckboxFieldsOf(run.List) : CheckboxFields{};
    QStringList clipboard;
    for (qint64 first = 1; first <= count; first += kBlockSize) {
        const qint64 last = std::min(count, first + kBlockSize - 1);
        const QString member = EmailOrNameOf(BlockIds(first, first).value(0));
        if (count > 1 && !UpdateProgress({.Caption = texts.Caption,
                                          .Message = Format(texts.Message, member),
                                          .Position = first,
                                          .Total = count,
                                          .AnimationID = AnimationOf(run.Action)}))
            break;
        try {
            // A failed block leaves none of its members half-done.
            Savepoint block(Db());
            if (IsCollecting(run.Action))
                CollectBlock(run, first, last, clipboard);
            else
                RunSetBlock(run, first, last, fields);
            block.Release();
        } catch (const std::exception& error) {
            if (!ContinueAfterError(texts.Message, member, error))
                return false;
            continue;
        }
        if (last < count)
            scope.CommitBlock();
    }
    if (run.Action == BatchAction::CopyToClipboard && Window().SetClipboardText)
        Window().SetClipboardText(clipboard.join("\r\n"));
    return true;
}

bool RunEachMember(const BatchRun& run, qint64 count, bool largeRun, RunScope& scope, const ActionTexts& texts)
{
    Table& members = dmQV().tblMain;
    const MemberCursorScope cursor;
    const bool editsRecord = EditsRecord(run.Action);
    const bool several = count > 1;
    for (qint64 first = 1; first <= count; first += kBlockSize) {
        const QList<qint64> ids = BlockIds(first, std::min(count, first + kBlockSize - 1));
        for (qsizetype i = 0; i < ids.size(); ++i) {
            const qint64 position = first + i;
            QString member;
            bool stop = false;
            try {
                // Every member is looked up by its ID, so removals on the way skip nobody and repeat nobody.
                if (!members.Locate({"Index"}, {Value(ids[i])}))
                    continue;
                member = GetCurrentMemberEmailOrName();
                if (several && !UpdateProgress({.Caption = texts.Caption,
                                                .Message = Format(texts.Message, member),
                                                .Position = position,
                                                .Total = count,
                                                .AnimationID = AnimationOf(run.Action)}))
                    return true;
                if (editsRecord)
                    members.Edit();
                stop = !ApplyToCurrentMember(run, largeRun);
                if (editsRecord && members.State() == CursorState::Edit)
                    members.Post();
            } catch (const std::exception& error) {
                if (members.State() == CursorState::Edit || members.State() == CursorState::Insert)
                    members.Cancel();
                if (!ContinueAfterError(texts.Message, member, error))
                    return false;
                continue;
            }
            if (stop)
                return true;
            if ((position + 1) % kBlockSize == 0)
                scope.CommitBlock();
        }
    }
    return true;
}

}  // namespace

MemberBatchState& BatchState()
{
    return Instance<MemberBatchState>();
}

// ---- MemberSelection

// The main window makes its grid's selection before the list is open: the table comes with the first use.
MemberSelection::MemberSelection() : m_table(QString("temp.qv_selection_%1").arg(++BatchState().SelectionTables)) {}

MemberSelection::~MemberSelection()
{
    try {
        if (Db().IsOpen())
            Db().Execute(Format("DROP TABLE IF EXISTS %s", m_table));
    } catch (const std::exception& error) {
        AddToDebugLog("MemberSelection", "Dropping the selection: %s", ErrorText(error));
    }
}

void MemberSelection::Prepare() const
{
    // Temporary tables go with the connection: a list opened since then starts with none.
    CreateIdTable(m_table);
}

void MemberSelection::Clear()
{
    // Without an open list there is no table, and so nothing selected.
    if (!Db().IsOpen())
        return;
    Prepare();
    Db().Execute(Format("DELETE FROM %s", m_table));
}

void MemberSelection::Add(const QList<qint64>& memberIds)
{
    Prepare();
    Transaction transaction(Db());
    const QString sql = Format("INSERT OR IGNORE INTO %s (ID) VALUES (?)", m_table);
    for (const qint64 id : memberIds)
        Db().Execute(sql, {Value(id)});
    transaction.Commit(false);
}

void MemberSelection::AddFiltered(const QString& filter)
{
    Prepare();
    const TranslatedStatement condition = MemberCondition(filter);
    Db().Execute(Format("INSERT OR IGNORE INTO %s (ID) SELECT \"Index\" FROM \"qvn_main\" WHERE %s ORDER BY \"Index\"",
                        m_table, condition.Sql),
                 condition.Values);
}

qint64 MemberSelection::Count() const
{
    Prepare();
    return Db().QueryValue(Format("SELECT COUNT(*) FROM %s", m_table)).AsInteger();
}

// ---- The engine and its callers

bool BatchProcessMembers(const BatchRun& run)
{
    const auto hourglass = ShowHourglass();
    const ActionTexts texts = TextsOf(run);
    if (run.Action == BatchAction::Check || run.Action == BatchAction::Uncheck)
        BatchState().DuplicateFlagsCurrent = false;
    const qint64 count = FillRunTable(run);
    if (count == 0)
        return true;
    const bool several = count > 1;
    const bool bulk = count > 10;
    const bool largeRun =
        (run.Action == BatchAction::ChangeMembership || run.Action == BatchAction::AddToGroup) && count > 100;
    RunScope scope(several, run.Refresh, bulk, largeRun, count);
    const bool result = IsSetBased(run.Action) || IsCollecting(run.Action)
                            ? RunInBlocks(run, count, scope, texts)
                            : RunEachMember(run, count, largeRun, scope, texts);
    if (IsSetBased(run.Action))
        dmQV().tblMain.Refresh();
    return result;
}

namespace {

bool NeedsPropertiesRefresh(BatchAction action)
{
    switch (static_cast<int>(action)) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 12:
    case 13:
    case 15:
    case 16:
    case 17:
    case 18:
    case 22:
    case 26:
    case 29:
    case 30:
    case 31: return true;
    default: return false;
    }
}

void RefreshWindow(BatchAction action)
{
    const BatchWindow& window = Window();
    if (window.UpdateDisplay)
        window.UpdateDisplay();
    if (NeedsPropertiesRefresh(action) && window.RefreshMemberProperties)
        window.RefreshMemberProperties();
}

BatchRun RunOf(BatchAction action, BatchSource source, bool refresh, const BatchArguments& arguments)
{
    return {.Action = action,
            .Source = source,
            .Refresh = refresh,
            .Text = arguments.Text,
            .IntParam = arguments.IntParam,
            .Date = arguments.Date,
            .List = arguments.List,
            .Counts = arguments.Counts};
}

}  // namespace

bool BatchProcessSelectedMembers(BatchAction action, const BatchArguments& arguments)
{
    const MemberSelection* selection = Window().Selection ? Window().Selection() : nullptr;
    if (!selection || selection->Count() == 0) {
        ShowInformation("You have not selected any members.");
        return false;
    }
    BatchRun run = RunOf(action, BatchSource::Selected, true, arguments);
    run.Selection = selection;
    const bool result = BatchProcessMembers(run);
    RefreshWindow(action);
    return result;
}

bool BatchProcessAllMembers(BatchAction action, bool refresh, const BatchArguments& arguments)
{
    const bool result = BatchProcessMembers(RunOf(action, BatchSource::Table, refresh, arguments));
    if (refresh)
        RefreshWindow(action);
    return result;
}

bool BatchProcessDisplayedMembers(BatchAction action, bool refresh, const BatchArguments& arguments)
{
    BatchRun run = RunOf(action, BatchSource::Table, refresh, arguments);
    if (Window().Filter)
        run.Filter = Window().Filter();
    const bool result = BatchProcessMembers(run);
    if (refresh)
        RefreshWindow(action);
    return result;
}

bool IsDuplicateMemberAddress(const QString& email, qint64 memberId)
{
    const QString sql =
        Format("SELECT %s FROM %s WHERE (%s=%s) and (%s<>%d)", SqlField("Index"), SqlTable(Member::kTable),
               SqlField("Email"), SqlText(email), SqlField("Index"), memberId);
    return PerformSQLCount(sql) > 0;
}

void RefreshDuplicateMembers()
{
    BatchProcessAllMembers(BatchAction::MarkDuplicates, false);
    BatchState().DuplicateFlagsCurrent = true;
}

void ShowCheckboxFieldCounts(CheckboxCountMode mode, bool tellWhenNone)
{
    const bool tell = mode != CheckboxCountMode::MarkChecked || tellWhenNone;
    const BatchWindow& window = Window();
    if (window.SuspendGrid)
        window.SuspendGrid(true, true);
    LoadCustomFieldNames();
    QStringList names;
    for (const QString& name : CustomFieldNameList())
        if (GetCustomFieldType(name) == static_cast<int>(CustomFieldType::Checkbox))
            names.append(name);
    if (names.isEmpty()) {
        if (tell)
            ShowInformation("You do not have any custom checkbox fields.\r\n\r\nTo create a checkbox field select "
                            "Home > Edit Member, \"Custom Fields\" tab. Click \"Edit Custom Field List\" and create a "
                            "new checkbox field.");
    } else {
        QList<int> counts(names.size(), 0);
        const bool done =
            BatchProcessAllMembers(BatchAction::ExamineCheckboxFields, false,
                                   {.IntParam = static_cast<int>(mode), .List = &names, .Counts = &counts});
        if (done && mode == CheckboxCountMode::ShowCounts) {
            HideProgress();
            QString text = "Checkbox Field Counts:\r\n";
            for (qsizetype i = 0; i < names.size(); ++i)
                text += "\r\n" + names[i] + ": " + QString::number(counts[i]);
            ShowInformation(text);
        }
    }
    if (window.SuspendGrid)
        window.SuspendGrid(false, true);
}
