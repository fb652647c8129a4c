#include "members/member_records.h"

#include "database/change_reasons.h"
#include "database/current_member.h"
#include "database/data_module.h"
#include "database/member_lookup.h"
#include "database/tables.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/languages.h"
#include "foundation/last_error.h"
#include "foundation/mail_processing_options.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/request_settings.h"
#include "foundation/text.h"
#include "members/country_guess.h"
#include "members/custom_fields.h"
#include "members/group_names.h"
#include "members/history_codes.h"
#include "members/member_fields.h"
#include "members/member_groups.h"
#include "members/member_history.h"
#include "members/member_host.h"
#include "members/member_values.h"
#include "members/membership.h"
#include "members/vacation.h"
#include "platform/clock.h"
#include "platform/program_state.h"

namespace {

void CancelEdit(Table& table)
{
    if (table.State() == CursorState::Edit || table.State() == CursorState::Insert)
        table.Cancel();
}

bool IsSendingCode(int code)
{
    return code == HistoryCode::AdminSentToMember || code == HistoryCode::AdminSentSmsToMember ||
           code == HistoryCode::AdminPrintedLetterForMember;
}

/// "3, last 12/03/2025 10:30", or the count alone when there is no date.
QString CountAndDate(int count, const Table& members, Column<DateTime> date)
{
    const DateTime when = members.Get(date);
    QString text = FormatThousands(count);
    if (!members.IsNull(date) && when.Days() > 0)
        text += ", last " + DateTimeDisplayText(when);
    return text;
}

QString MembershipBlock(int groupId, int memberId, bool& found)
{
    Table& groups = dmQV().tblGroups;
    Table& links = dmQV().tblLinks;
    found = false;
    groups.SetFiltered(false);
    if (!groups.FindId(groupId) || groups.Get(Group::GroupDeleted))
        return {};
    links.SetFiltered(false);
    if (!links.Locate({"UserID", "GroupID"}, {memberId, groupId}))
        return {};
    found = true;
    const Table& members = dmQV().tblMain;
    const QString description = groups.Get(Group::Description);
    QString rights;
    MemberHost& host = MemberLayerHost();
    if (host.AllowMemberSending() && (host.ForwardingRights() == 1 || host.ForwardingRights() == 2))
        rights = members.Get(Member::SendRights) && groups.Get(Group::UsersCanSendTo) ? "Sending Rights: Enabled\r\n"
                                                                                      : "Sending Rights: Disabled\r\n";
    const DateTime inserted = links.Get(Link::InsertionDate);
    return Format("Address found in group, %s:\r\n%s%sInsertion Date: %s\r\nDetails: %s", groups.Get(Group::Group),
                  description.isEmpty() ? QString() : "Description: " + description + "\r\n", rights,
                  inserted.IsZero() || links.IsNull(Link::InsertionDate) ? QString("Unknown")
                                                                         : DateTimeDisplayText(inserted),
                  DescribeChangeReasons(links.Get(Link::InsertionInfo)));
}

}  // namespace

bool SetMemberSendRights(const TSmtpAddress& address, bool sendRights)
{
    if (address.IsEmpty() || !LookUpMemberByAddress(address)) {
        LastErrorText() = Format("%s was not found in the mailing list", address.GetAddress());
        return false;
    }
    Table& members = dmQV().tblMain_LookUp;
    try {
        members.Edit();
        members.Set(Member::SendRights, sendRights);
        members.Post();
        return true;
    } catch (const std::exception& error) {
        CancelEdit(members);
        LastErrorText() = ErrorText(error);
        return false;
    }
}

bool SetFieldOfMember(const TSmtpAddress& address, const QString& field, const QString& value)
{
    if (address.IsEmpty() || !LocateMemberByAddress(address)) {
        LastErrorText() = Format("%s was not found in the mailing list", address.GetAddress());
        return false;
    }
    try {
        SetFieldOfCurrentMember(field, value, false);
        return true;
    } catch (const std::exception& error) {
        CancelEdit(dmQV().tblMain);
        LastErrorText() = ErrorText(error);
        return false;
    }
}

void RecordMemberSentMessage(const TSmtpAddress& address, int sentLogId)
{
    Table& members = dmQV().tblMain;
    try {
        if (address.IsEmpty() || !LocateMemberByAddress(address))
            return;
        members.Edit();
        members.Set(Member::UserSentDate, Now());
        members.Set(Member::UserSentCount, members.Get(Member::UserSentCount) + 1);
        if (sentLogId >= 0)
            AddToHistoryEx(members.Get(Member::Index), address, HistoryCode::MemberSentToList, {}, sentLogId);
        members.Post();
    } catch (const std::exception& error) {
        CancelEdit(members);
        AddToDebugLog("RecordMemberSentMessage", "Error: %s", ErrorText(error));
    }
}

bool SetMemberValidated(const TSmtpAddress& address, bool valid, const QString& reason)
{
    Table& members = dmQV().tblMain;
    try {
        if (!LocateMemberByAddress(address))
            return true;
        // Taken before the change: a member that the change takes out of a filter ("never validated") leaves the
        // cursor on another member.
        const int memberId = members.Get(Member::Index);
        const TSmtpAddress memberAddress = GetCurrentMemberAddress();
        if (members.IsNull(Member::Validated) || members.Get(Member::Validated) != valid) {
            members.Edit();
            members.Set(Member::Validated, valid);
            members.Post();
        }
        if (valid)
            AddToHistoryEx(memberId, memberAddress, HistoryCode::MemberValidated);
        else
            AddToHistoryEx(memberId, memberAddress, HistoryCode::MemberFailedValidation, reason);
    } catch (const std::exception& error) {
        CancelEdit(members);
        AddToDebugLog("SetMemberValidated", "Error: %s", ErrorText(error));
    }
    return true;
}

std::optional<RowCells> AdminSentChanges(const Table& members, int messageId, int historyCode, DateTime sentDate,
                                         DateTime now)
{
    if (sentDate.Days() > 0 && sentDate <= members.Get(Member::AdminSentDate))
        return std::nullopt;  // counted already
    RowCells cells;
    const auto set = [&cells](auto column, Value value) { cells.append({column.Ordinal, std::move(value)}); };
    if (IsSendingCode(historyCode) && Instance<TDatabaseSettings>().ClearNewUserWhenSending)
        set(Member::NewUser, false);
    set(Member::AdminSentCount, members.Get(Member::AdminSentCount) + 1);
    set(Member::AdminSentDate, now);
    set(Member::AdminSentMsgID, messageId);
    const int resetMonths = Instance<TBounceOptions>().ResetBounceMonths;
    if ((historyCode == HistoryCode::AdminSentToMember || historyCode == HistoryCode::MemberSentToMember) &&
        resetMonths > 0 && members.Get(Member::LastBounce).AddDays(qint64(resetMonths) * 30) < now)
        set(Member::BounceCount, 0);
    if (IsSendingCode(historyCode) && Instance<TAutomatedMessages>().UpdateReminderDateOnAnySend)
        set(Member::LastReminder, now);
    return cells;
}

void RecordAdminSentToCurrentMember(int messageId, int historyCode, DateTime sentDate)
{
    Table& members = dmQV().tblMain;
    try {
        const std::optional<RowCells> changes = AdminSentChanges(members, messageId, historyCode, sentDate, Now());
        if (!changes)
            return;
        members.Edit();
        for (const auto& [ordinal, value] : *changes)
            members.SetValueAt(ordinal, value);
        if (messageId >= 0)
            AddToHistoryEx(members.Get(Member::Index), GetCurrentMemberAddress(), historyCode, {}, messageId);
        members.Post();
    } catch (const std::exception& error) {
        CancelEdit(members);
        AddToDebugLog("BuildRecipientList", "Error: %s", ErrorText(error));
    }
}

AdminSentRecords::AdminSentRecords() : m_members(dmQV().tblMain)
{
    if (dmQV().tblHistory.Active())
        m_history.emplace(dmQV().tblHistory);
}

AdminSentRecords::~AdminSentRecords()
{
    TdmQV& dm = dmQV();
    try {
        if (m_wroteMembers && dm.tblMain.Active())
            dm.tblMain.Refresh();
        if (m_wroteHistory && dm.tblHistory.Active())
            dm.tblHistory.Refresh();
    } catch (const std::exception& error) {
        AddToDebugLog("BuildRecipientList", "Error: %s", ErrorText(error));
    }
}

void AdminSentRecords::RecordForCurrentMember(int messageId, int historyCode, DateTime sentDate)
{
    const Table& members = dmQV().tblMain;
    try {
        const DateTime now = Now();
        const std::optional<RowCells> changes = AdminSentChanges(members, messageId, historyCode, sentDate, now);
        if (!changes)
            return;
        const int memberId = members.Get(Member::Index);
        if (messageId >= 0 && m_history) {
            if (const std::optional<RowCells> row =
                    HistoryRowCells(memberId, GetCurrentMemberAddress(), historyCode, {}, messageId, now)) {
                try {
                    m_history->Insert(*row);
                    m_wroteHistory = true;
                } catch (const std::exception& error) {
                    AddToDebugLog("AddToHistoryEx", "ERROR: %s", error);
                }
            }
        }
        m_wroteMembers = true;
        m_members.Update(memberId, *changes);
    } catch (const std::exception& error) {
        AddToDebugLog("BuildRecipientList", "Error: %s", ErrorText(error));
    }
}

void CopyGroupMembershipsToMember(int otherMemberId)
{
    const QList<int> groupIds = GetMemberGroupIDList(dmQV().tblMain.Get(Member::Index));
    for (const int groupId : groupIds) {
        if (groupId < 0)
            continue;
        if (!LocateMemberByID(otherMemberId, true))
            throw EError("Error locating Member ID");
        if (AddUserToGroup(dmQV().tblMain.Get(Member::Index), groupId,
                           {.InsertionInfo = EncodeChangeReason(int(ChangeReason::AdminAdjustment)),
                            .UpdateStatistics = true}) == MembershipError)
            throw EError("Error adding user to group");
    }
    // The joins wrote their own history, so the recount writes a row only where the stored count was wrong.
    UpdateGroupMembershipCount(otherMemberId, MembershipCountMode::Recount, -1, 0, {});
}

void SetCurrentMemberAddressFields(const MemberAddressFields& values)
{
    Table& members = dmQV().tblMain;
    const TQVNAddress& fields = values.Fields;
    const bool all = values.OverwriteAll;
    const auto write = [&](Column<QString> column, const QString& value) {
        if (all || !value.isEmpty())
            members.Set(column, value);
    };
    if (values.SelfEdit)
        members.Edit();

    QString fullName = values.FullName, firstName = fields.FirstName, lastName = fields.LastName;
    MemberLayerHost().CompleteMemberNames(fullName, firstName, lastName);
    if (all || !fullName.isEmpty()) {
        members.Set(Member::FullName, fullName);
        members.Set(Member::FirstName, firstName);
        members.Set(Member::LastName, lastName);
    }
    write(Member::Company, fields.Company);
    if (all || !(fields.Address + fields.City + fields.State + fields.ZIP).isEmpty()) {
        members.Set(Member::Address, fields.Address);
        members.Set(Member::City, fields.City);
        members.Set(Member::State, fields.State);
        members.Set(Member::ZIP, fields.ZIP);
    }
    CountryGuess guess{.GuessTheCountry = Instance<TDatabaseSettings>().GuessCountry, .Country = fields.Country};
    GuessCountry(members.Get(Member::Email), guess);
    write(Member::Country, guess.Country);
    if (!values.Language.isEmpty())
        members.Set(Member::Language, LanguageToCode(values.Language, u""));
    write(Member::Phone, fields.Phone);
    write(Member::Fax, fields.Fax);
    if (all || !fields.Mobile.isEmpty())
        SetCurrentMemberMobile(fields.Mobile);
    write(Member::Title, fields.Title);
    if (fields.Birthday.Days() > 0)
        SetCurrentMemberBirthday(fields.Birthday);
    write(Member::Sex, fields.Sex);
    UpdateModifyDate();
    if (values.SelfEdit)
        members.Post();

    if (values.CustomFields) {
        if (!values.SelfEdit)
            throw EError("No edit call to SetCustomFieldsOfCurrentUser!");
        SetCustomFieldsOfCurrentMember(*values.CustomFields, nullptr, all);
    }
}

QString GetMembershipDetails(const QString& groupText, bool full)
{
    Table& members = dmQV().tblMain;
    const int memberId = members.Get(Member::Index);
    QString blocks;
    int count = 0;
    if (!groupText.isEmpty()) {
        const int groupId = GetGroupIDByName(groupText, false, false, true);
        bool found = false;
        const QString block =
            groupId < 0 || IsGroupDeleted(groupId) ? QString() : MembershipBlock(groupId, memberId, found);
        if (groupId < 0 || IsGroupDeleted(groupId))
            blocks = Format("Invalid group specified: %s.", groupText);
        else
            blocks = found ? block : Format("Address not found in group, %s.", groupText);
        blocks += "\r\n\r\n";
    } else {
        for (const int groupId : GetMemberGroupIDList(memberId)) {
            bool found = false;
            const QString block = MembershipBlock(groupId, memberId, found);
            if (found) {
                blocks += block + "\r\n\r\n";
                ++count;
            }
        }
        const QString address = GetCurrentMemberAddress().GetDisplayText();
        blocks = (count == 1 ? Format("One record was found for the address, %s:", address)
                             : Format("%d records were found for the address, %s:", count, address)) +
                 "\r\n\r\n" + blocks;
    }
    QString text = blocks;
    if (full) {
        const bool memberSending = MemberLayerHost().AllowMemberSending();
        text += "\r\n" +
                Format("Membership details for %s:\r\n\r\nJoin Date: %s\r\nMember ID: %s\r\nMessages sent to member: "
                       "%s\r\n%sMessages returned as undeliverable: %s",
                       GetCurrentMemberAddress().GetDisplayText(), DateTimeDisplayText(members.Get(Member::RecordDate)),
                       GetCurrentMemberUID(),
                       CountAndDate(members.Get(Member::AdminSentCount), members, Member::AdminSentDate),
                       memberSending
                           ? Format("Messages sent by member: %s",
                                    CountAndDate(members.Get(Member::UserSentCount), members, Member::UserSentDate)) +
                                 "\r\n"
                           : QString(),
                       FormatThousands(members.Get(Member::BounceCount)));
        CheckVacationExpiry();
        if (members.Get(Member::Vacation)) {
            const DateTime since = members.Get(Member::VacationSince);
            text += "\r\n" + (since.Days() > 0
                                  ? Format("Vacation Mode: Active since %s (Sending is disabled)", ShortDateText(since))
                                  : QString("Vacation Mode: Active (Sending is disabled)"));
        }
    }
    return text;
}
