/*
 * Holds one member's fields in memory for an edit form and moves them between that form and the
 * shared members table. Loading fills text, flag, birthday, group and custom-field state from the
 * current record; the grid functions translate between stored and displayed forms and park text
 * they cannot read. Saving settles refused entries, the address check, names, duplicates and
 * groups first, and then writes everything inside one transaction. Nearly every step depends on
 * which record the shared table stands on, so the code locates the member again after calls that
 * may move it. The rest reads a member's history, renders the edited values as text or CSV, and
 * imports custom-field values.
 */
#include "requests/member_editor.h"

#include "database/current_member.h"
#include "database/data_module.h"
#include "database/member_lookup.h"
#include "database/record_accessors.h"
#include "database/tables.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/languages.h"
#include "foundation/member_address.h"
#include "foundation/person_names.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/request_settings.h"
#include "foundation/text.h"
#include "members/custom_fields.h"
#include "members/group_names.h"
#include "members/history_codes.h"
#include "members/history_filters.h"
#include "members/history_sentences.h"
#include "members/member_groups.h"
#include "members/member_history.h"
#include "members/member_messages.h"
#include "members/member_records.h"
#include "members/member_values.h"
#include "members/membership.h"
#include "members/membership_changes.h"
#include "members/statistics.h"
#include "members/vacation.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "requests/double_opt_in.h"
#include "requests/member_messages.h"
#include "requests/request_host.h"
#include "sending/send_tasks.h"
#include "store/case_folding.h"
#include "store/database.h"
#include "store/query.h"

#include <QRegularExpression>

namespace {

using enum MemberFieldKind;

// Rows are found by position: the same index picks the entry here, the slot in m_text and m_flag,
// and the mf constant in the switches below. The order must therefore follow those constants.
// "Birthday", for instance, is the fifteenth entry, so it has to be index 14 and equal mfBirthday.
// Moving one entry would give a row another field's caption and kind.
constexpr MemberFieldInfo kGridFields[kMemberGridRows] = {
    {"Email", Text},
    {"Full Name", Text},
    {"Title", Text},
    {"First Name", Text},
    {"Last Name", Text},
    {"Company", Text},
    {"Address", Text},
    {"City", Text},
    {"State/Province", Text},
    {"ZIP/Postcode", Text},
    {"Country", Text},
    {"Phone", Text},
    {"Mobile", Text},
    {"Fax", Text},
    {"Birthday", Date},
    {"Gender", Text},
    {"Language", Text},
    {"User ID", ReadOnly},
    {"Subscription Date", ReadOnly},
    {"New User", YesNo},
    {"Group Membership", ReadOnly},
    {"Member Activity", ReadOnly},
    {"Messages Sent", ReadOnly},
    {"Last Message", ReadOnly},
    {"Messages Read", ReadOnly},
    {"Responses", ReadOnly},
    {"Member Sent", ReadOnly},
    {"Messages Returned", ReadOnly},
    {"On Vacation", YesNo},
    {"Vacation Since", ReadOnly},
    {"Vacation Expiry", ReadOnly},
    {"Sending Rights", YesNo},
    {"Notes", Text},
    {"Last Updated", ReadOnly},
    {"Last Reminder", ReadOnly},
    {"Star Status", Stars},
    {"Send Acknowledgement", YesNo},
};

constexpr const char* kStarNames[] = {"None", "Star", "Double Star", "Super Star"};

QString DateOrUnknown(DateTime date)
{
    return date.IsZero() ? QStringLiteral("Unknown") : DateTimeDisplayText(date);
}

// Unlike DateOrUnknown, a zero date gives an empty text. The birthday row relies on this: an
// absent birthday has to compare equal to an empty cell in SetGridText.
QString DateOrEmpty(DateTime date)
{
    return date.IsZero() ? QString() : ShortDateText(date);
}

/// A counter row: the count, and ", last " with the date when it is positive.
QString CounterText(int count, DateTime last)
{
    // A negative stored count is shown as 0.
    count = std::max(count, 0);
    return FormatCountAndLastDate(count, QStringLiteral(", last "), last);
}

// Tells whether an entry's DetailID may be taken for a message number. Two of the tests are
// numeric ranges, so they depend on the order of the HistoryCode values: a new code placed between
// the ends of a range becomes a message code without a change here.
bool IsMessageCode(int code)
{
    return code == HistoryCode::MemberSentToList || code == HistoryCode::MemberSentToMember ||
           code == HistoryCode::AdminSentToList || code == HistoryCode::AdminSentToMember ||
           (code >= HistoryCode::AdminSentSmsToList && code <= HistoryCode::AdminPrintedLetterForMember) ||
           (code >= HistoryCode::AdminSentToGroup && code <= HistoryCode::AdminPrintedLabelsForGroup);
}

/// The grid's yes/no words: the program's boolean words.
std::optional<bool> ReadYesNo(const QString& text)
{
    const QString trimmed = text.trimmed();
    // A blank cell counts as "no", not as unreadable.
    if (trimmed.isEmpty())
        return false;
    // The word is read twice with opposite defaults. A recognised word gives the same answer both
    // times; an unknown one such as "perhaps" just returns the default, so the results differ and
    // the caller gets nullopt.
    const bool yes = TextToBoolDef(trimmed, true);
    const bool no = TextToBoolDef(trimmed, false);
    if (yes != no)
        return std::nullopt;
    return yes;
}

}  // namespace

// GridText and SetGridText call this before they touch their arrays, so its range check also
// guards their row argument.
const MemberFieldInfo& MemberGridField(int index)
{
    if (index < 0 || index >= kMemberGridRows)
        throw EError(Format("Incompatible Var Type: %d", index));
    return kGridFields[index];
}

// Reads back the bands that LoadMemberHistory packs into Reference: 9000042 is the user's own
// entry with history index 42, 1000017 is message 17, and 5 is a subscription with detail 5. The
// tests must run from the highest band down, and message numbers must stay below 8000000 or they
// would reach the user-entry band.
MemberHistoryItem::Kind MemberHistoryItem::RowKind() const
{
    if (Reference >= 9000000)
        return UserEntry;
    if (Reference >= 1000000)
        return Message;
    if (Reference >= 0)
        return Subscription;
    return Other;
}

// Returns the member's history oldest first, with the history index deciding between entries of
// the same date. An id below 1, as a new member has, gives an empty list without a query. A failed
// query is logged in detail and then raised again with a short text for the user.
QList<MemberHistoryItem> LoadMemberHistory(int memberId)
{
    QList<MemberHistoryItem> items;
    if (memberId < 1)
        return items;
    Query query(dmQV().DBQV);
    query.SetSql(QStringLiteral("SELECT \"Index\",\"HistoryCode\",\"Date\",\"Email\",\"Detail\",\"DetailID\" FROM "
                                "qvn_hist WHERE \"UserID\"=? ORDER BY \"Date\",\"Index\""));
    query.SetParams({memberId});
    try {
        query.OpenQuery();
    } catch (const std::exception& error) {
        AddToDebugLog("LoadMemberHistory", "Error: %s", error);
        throw EError("History retrieval error");
    }
    for (query.First(); !query.Eof() && !query.IsEmpty(); query.Next()) {
        MemberHistoryItem item;
        item.Index = query.ValueAt(0).AsInt();
        item.Code = query.ValueAt(1).AsInt();
        item.Date = query.ValueAt(2).AsDateTime();
        const int detailId = query.ValueAt(5).AsInt();
        item.Sentence = GetHistoryDescription({{}, query.ValueAt(3).AsString()}, item.Code, query.ValueAt(4).AsString(),
                                              false, detailId);
        // Entries for which no sentence can be made are left out, so the list can be shorter than
        // the number of history rows.
        if (item.Sentence.isEmpty())
            continue;
        // User entries store their own history index, since it is the history row itself that is
        // referred to; messages and subscriptions store the DetailID. A message code without a
        // positive DetailID gets no message reference, so it is not taken for message 0.
        if (IsMessageCode(item.Code) && detailId >= 1)
            item.Reference = 1000000 + detailId;
        else if (item.Code >= HistoryCode::CustomerContactTelephoneSuccess &&
                 item.Code <= HistoryCode::OtherCustomerHistory)
            item.Reference = 9000000 + item.Index;
        else if (item.Code == HistoryCode::MemberSubscribed)
            item.Reference = detailId;
        items << item;
    }
    query.Close();
    return items;
}

// The field model.

void MemberEditor::SetText(int index, const QString& text)
{
    if (m_text.at(index) == text)
        return;
    m_text[index] = text;
    m_pendingGrid.remove(index);
    SetModified(true);
}

void MemberEditor::SetFlag(int index, bool on)
{
    // Dropped before the comparison on purpose. If the flag is on, the user types "perhaps" and
    // then picks on again, the flag does not change, but the refused text still has to go or
    // GridText would keep showing it.
    m_pendingGrid.remove(index);
    if (m_flag.at(index) == on)
        return;
    m_flag[index] = on;
    // The text mirrors the flag, so readers of m_text and of m_flag agree.
    m_text[index] = BoolToText(on);
    SetModified(true);
}

// m_birthday is the value that gets saved and the text is derived from it; change both through
// here. A zero date means no birthday. As in SetFlag, refused text is discarded even when the date
// stays the same.
void MemberEditor::SetBirthday(DateTime date)
{
    m_pendingGrid.remove(mfBirthday);
    if (m_birthday == date)
        return;
    m_birthday = date;
    m_text[mfBirthday] = DateOrEmpty(date);
    SetModified(true);
}

void MemberEditor::SetBounceCount(int count)
{
    if (m_bounceCount == count)
        return;
    m_bounceCount = count;
    SetModified(true);
}

// Calls OnModified on every change, not just on the first one, but not while a record is being
// loaded and not when the mark is cleared. The load and save code sets m_modified directly, which
// also skips the callback.
void MemberEditor::SetModified(bool modified)
{
    m_modified = modified;
    if (modified && !m_loading && OnModified)
        OnModified();
}

// Gives the display form of a row, which for several rows differs from what m_text holds: gender
// is kept as a letter, language as a code, and address and notes as stored lines. SetGridText does
// the reverse, so a change to one conversion needs the matching change in the other.
QString MemberEditor::GridText(int row) const
{
    const MemberFieldInfo& info = MemberGridField(row);
    // Text that could not be read comes first, so the user sees what was typed and not the old
    // value that is still in force.
    if (m_pendingGrid.contains(row))
        return m_pendingGrid.value(row);
    switch (row) {
    case mfAddress:
    case mfNotes: return AddressLinesToText(m_text.at(row));
    case mfGender: return TextToSex(m_text.at(row)) == "M" ? "Male" : TextToSex(m_text.at(row)) == "F" ? "Female" : "";
    case mfLanguage: return m_text.at(row).isEmpty() ? QString() : LanguageCodeToName(m_text.at(row));
    case mfBirthday: return DateOrEmpty(m_birthday);
    case mfStarStatus: return kStarNames[std::clamp(m_starLevel, 0, 3)];
    default: break;
    }
    if (info.Kind == YesNo)
        return BoolToText(m_flag.at(row));
    return m_text.at(row);
}

void MemberEditor::SetGridText(int row, const QString& text)
{
    const MemberFieldInfo& info = MemberGridField(row);
    if (info.Kind == ReadOnly || info.Kind == Stars)
        return;
    // The comparison uses the display form. Leaving a cell without editing it, such as a language
    // shown by its name, therefore neither marks the member as modified nor rewrites the stored
    // code.
    if (text == GridText(row))
        return;
    switch (row) {
    case mfAddress:
    case mfNotes: SetText(row, AddressTextToLines(text, false)); return;
    case mfGender: SetText(row, TextToSex(text)); return;
    case mfLanguage: SetText(row, text.trimmed().isEmpty() ? QString() : LanguageToCode(text, u"")); return;
    case mfBirthday:
        if (text.trimmed().isEmpty()) {
            SetBirthday({});
        } else if (const std::optional<DateTime> date = ReadDateText(text.trimmed())) {
            // The time of day is cut off, so the comparison in SetBirthday is between days: a date
            // entered with 14:30 equals the same date without a time.
            SetBirthday(date->StartOfDay());
        } else {
            // Unreadable input is kept aside and not rejected at once. m_birthday stays as it was
            // until the user corrects the cell or ReadPendingGridValues reports it at the next
            // save.
            m_pendingGrid[row] = text;
            SetModified(true);
        }
        return;
    default: break;
    }
    if (info.Kind == YesNo) {
        if (const std::optional<bool> value = ReadYesNo(text)) {
            SetFlag(row, *value);
        } else {
            m_pendingGrid[row] = text;
            SetModified(true);
        }
        return;
    }
    SetText(row, text);
}

// Reports refused cells and then forgets them, after which the grid shows the values in force
// again. It returns true in every case, so a refused cell by itself does not stop a save.
bool MemberEditor::ReadPendingGridValues()
{
    for (auto it = m_pendingGrid.cbegin(); it != m_pendingGrid.cend(); ++it) {
        switch (it.key()) {
        case mfBirthday: ShowInformation("You have not specified a valid date for \"Birthday\""); break;
        case mfNewUser: ShowInformation("You have not specified a valid value for \"New User\""); break;
        case mfVacation: ShowInformation("You have not specified a valid value for \"Vacation\""); break;
        case mfSendRights: ShowInformation("You have not specified a valid value for \"Sending Rights\""); break;
        default: break;
        }
    }
    // The values that did not read keep what the record, or for the acknowledgement the setting, holds.
    if (m_pendingGrid.contains(mfSendAcknowledgement))
        m_flag[mfSendAcknowledgement] = Instance<TAutomatedMessages>().AckManualEntries;
    m_pendingGrid.clear();
    return true;
}

void MemberEditor::GroupsShown()
{
    // Moves on from the not-loaded state alone. Showing the groups page again after an edit must
    // not turn GroupsChanged back into GroupsLoaded, or the save would skip the user's changes.
    if (m_groupsState == GroupsNotLoaded)
        m_groupsState = GroupsLoaded;
}

void MemberEditor::SetGroupChecked(int groupId, bool checked)
{
    if (checked == m_checkedGroups.contains(groupId))
        return;
    if (checked)
        m_checkedGroups.insert(groupId);
    else
        m_checkedGroups.remove(groupId);
    // The state stays GroupsChanged even when a tick is undone. That costs nothing: WriteRecord
    // compares the ticked groups with the stored ones and then finds nothing to add or remove.
    m_groupsState = GroupsChanged;
    SetModified(true);
}

void MemberEditor::SetCustomFieldValue(int row, const QString& value)
{
    // A row outside the list is ignored, and so is an unchanged value, which keeps the member
    // unmodified.
    if (row < 0 || row >= m_customFields.size() || m_customFields[row].second == value)
        return;
    m_customFields[row].second = value;
    MarkCustomFieldsChanged();
}

void MemberEditor::MarkCustomFieldsChanged()
{
    m_customChanged = true;
    SetModified(true);
}

// Joins the non-blank address lines, city, state, ZIP and country with commas. An address of "12
// High St", an empty line and "Flat 2", with city York and country UK, gives "12 High St,Flat
// 2,York,UK".
QString MemberEditor::MapLocation() const
{
    QStringList parts;
    for (const QString& line : m_text.at(mfAddress).split(QRegularExpression("[\r\n]+"), Qt::SkipEmptyParts))
        if (!line.trimmed().isEmpty())
            parts << line.trimmed();
    for (int index : {mfCity, mfState, mfZIP, mfCountry})
        if (!m_text.at(index).trimmed().isEmpty())
            parts << m_text.at(index).trimmed();
    return parts.join(',');
}

// An address is enough by itself, but a city counts only together with a state or a country. A
// city, state, ZIP or country alone gives false, although MapLocation would still return a text
// for it.
bool MemberEditor::HasMapLocation() const
{
    const auto set = [this](int index) { return !m_text.at(index).trimmed().isEmpty(); };
    return set(mfAddress) || (set(mfCity) && set(mfState)) || (set(mfCity) && set(mfCountry));
}

// Loading.

void MemberEditor::PrepareNewMember()
{
    m_loading = true;
    // Only the edit mode is replaced; a mode that already stands for a new member is kept.
    if (m_mode == EditCurrent)
        m_mode = NewBlank;
    m_text.fill({});
    m_flag.fill(false);
    m_birthday = {};
    m_lastBounce = {};
    m_bounceCount = 0;
    m_starLevel = 0;
    m_starHint.clear();
    m_subscriptionHint.clear();
    m_pendingGrid.clear();
    m_memberId = 0;
    m_loadedAddress.clear();
    WelcomeBoxShown = false;
    m_groupsState = GroupsNotLoaded;
    m_memberGroups.clear();
    m_checkedGroups.clear();
    m_customFields.clear();
    // The names are loaded before they are listed, and each listed one gets a row with an empty
    // value, ready to be filled in.
    LoadCustomFieldNames();
    for (const QString& name : CustomFieldNameList())
        m_customFields.append({name, QString()});
    m_customChanged = false;
    const bool ack = Instance<TAutomatedMessages>().AckManualEntries;
    // Both boxes start from the same program setting; a save can write the user's choice back to
    // it.
    m_flag[mfSendAcknowledgement] = ack;
    m_flag[mfSendWelcome] = ack;
    m_text[mfSendAcknowledgement] = BoolToText(ack);
    for (int row : {mfActivity, mfMessagesSent, mfMessagesRead, mfResponses, mfMemberSent, mfMessagesReturned})
        m_text[row] = QStringLiteral("0");
    m_text[mfGroupMembership] = QStringLiteral("None");
    RefreshVacationCaption({});
    m_modified = false;
    m_loading = false;
}

// Works from the vacation flag and the "since" text, so both must be set before the call. Without
// a "since" date the general caption is used, and a zero expiry leaves out the ". Expires" part.
void MemberEditor::RefreshVacationCaption(DateTime expiry)
{
    if (m_flag.at(mfVacation) && !m_text.at(mfVacationSince).isEmpty())
        m_vacationCaption = Format("On vacation (delivery was disabled on %s%s)", m_text.at(mfVacationSince),
                                   expiry.IsZero() ? QString() : Format(". Expires %s", ShortDateText(expiry)));
    else
        m_vacationCaption = QStringLiteral("Member is on vacation (delivery disabled)");
}

// Copies from whichever record the members table stands on, so the caller has to position it
// first. With merge set, it fills only what the editor leaves empty and never replaces an entered
// value.
void MemberEditor::CopyFromRecord(bool merge)
{
    const Table& members = dmQV().tblMain;
    const auto take = [&](int index, const QString& value) {
        if (!merge || m_text.at(index).isEmpty())
            m_text[index] = value;
    };
    // Names and title are taken as one group, decided by the full name alone, so that two people's
    // names are not mixed. On a merge with an empty full name, a first name already in the editor
    // is replaced as well.
    if (!merge || m_text.at(mfFullName).isEmpty()) {
        m_text[mfFullName] = members.Get(Member::FullName);
        m_text[mfFirstName] = members.Get(Member::FirstName);
        m_text[mfLastName] = members.Get(Member::LastName);
        m_text[mfTitle] = members.Get(Member::Title);
    }
    take(mfCompany, members.Get(Member::Company));
    // The address parts also go together: if the editor has just the city York, nothing of the
    // other member's street, city, state or ZIP is taken, since the mix could be a place that does
    // not exist. Country is filled separately.
    if (!merge || (m_text[mfAddress] + m_text[mfCity] + m_text[mfState] + m_text[mfZIP]).isEmpty()) {
        m_text[mfAddress] = members.Get(Member::Address);
        m_text[mfCity] = members.Get(Member::City);
        m_text[mfState] = members.Get(Member::State);
        m_text[mfZIP] = members.Get(Member::ZIP);
    }
    take(mfCountry, members.Get(Member::Country));
    take(mfPhone, members.Get(Member::Phone));
    take(mfMobile, GetCurrentMemberMobile());
    take(mfFax, members.Get(Member::Fax));
    take(mfGender, members.Get(Member::Sex));
    take(mfLanguage, members.Get(Member::Language));
    if (!merge || m_birthday.IsZero()) {
        m_birthday = members.Get(Member::Birthday);
        m_text[mfBirthday] = DateOrEmpty(m_birthday);
    }
    take(mfNotes, members.Get(Member::Comments));
    // A flag has no empty state that a merge could fill, so the editor's flags stand.
    if (!merge) {
        for (auto [index, column] : {std::pair{mfSendRights, Member::SendRights},
                                     std::pair{mfVacation, Member::Vacation}, std::pair{mfNewUser, Member::NewUser}}) {
            m_flag[index] = members.Get(column);
            m_text[index] = BoolToText(m_flag[index]);
        }
    }
}

void MemberEditor::LoadMember()
{
    const auto hourglass = ShowHourglass();
    m_loading = true;
    // Clears m_loading on every way out, including the throw below. If it stayed set, OnModified
    // would no longer be called.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_loading};
    Table& members = dmQV().tblMain;
    if (members.IsEmpty())
        throw EError("No member found");
    // Runs before the record's fields are read, so the vacation flag and date loaded below are the
    // ones it leaves behind.
    CheckVacationExpiry();
    const bool copy = m_mode == NewCopy;
    m_memberId = m_mode == EditCurrent ? members.Get(Member::Index) : 0;
    // The record being read, also for a copy. m_memberId is 0 in that case because the copy has no
    // record yet, while the groups still have to be looked up under the source's id.
    const int recordId = members.Get(Member::Index);
    m_text.fill({});
    m_flag.fill(false);
    m_pendingGrid.clear();
    WelcomeBoxShown = false;
    // A copy takes over neither the address nor the user ID; with no loaded address, it also has
    // no old address to report later.
    if (copy) {
        m_loadedAddress.clear();
    } else {
        m_text[mfEmail] = members.Get(Member::Email);
        m_text[mfUserID] = "UID" + QString::number(recordId);
        m_loadedAddress = m_text[mfEmail];
        m_flag[mfRemoteAdmin] = Instance<TRemoteAdminCommands>().AllowRemoteAdminCommands &&
                                RequestLayerHost().IsRemoteAdminAddress(m_loadedAddress);
    }
    const bool ack = Instance<TAutomatedMessages>().AckManualEntries;
    m_flag[mfSendAcknowledgement] = ack;
    m_flag[mfSendWelcome] = ack;
    m_text[mfSendAcknowledgement] = BoolToText(ack);
    CopyFromRecord(false);
    if (copy) {
        m_starLevel = 0;
        m_starHint.clear();
        m_subscriptionHint.clear();
    } else {
        const DateTime joined = members.Get(Member::RecordDate);
        const DateTime synced = members.Get(Member::LastSyncDate);
        m_text[mfSubscriptionDate] = DateOrUnknown(joined);
        m_subscriptionHint = "Join Date: " + DateOrUnknown(joined) +
                             "\r\nLast Modified: " + DateOrUnknown(members.Get(Member::ModifyDate)) +
                             "\r\nLast Synchronized with Outlook: " +
                             (synced.IsZero() ? QStringLiteral("Never") : DateTimeDisplayText(synced));
        m_text[mfLastUpdated] = DateOrUnknown(members.Get(Member::ModifyDate));
        m_text[mfLastReminder] = DateOrUnknown(members.Get(Member::LastReminder));
        m_starLevel = GetCurrentMemberStarLevel();
        m_starHint = GetCurrentMemberStarStatus();
    }
    m_text[mfStarStatus] = kStarNames[std::clamp(m_starLevel, 0, 3)];

    DateTime expiry;
    const DateTime since = members.Get(Member::VacationSince);
    // A start date left in the record from an earlier vacation is ignored while the flag is off.
    if (m_flag[mfVacation] && !since.IsZero()) {
        m_text[mfVacationSince] = ShortDateText(since);
        expiry = GetVacationExpiryDate(recordId);
        m_text[mfVacationExpiry] = DateOrEmpty(expiry);
    }
    RefreshVacationCaption(expiry);

    if (copy) {
        for (int row : {mfActivity, mfMessagesSent, mfMessagesRead, mfResponses, mfMemberSent, mfMessagesReturned})
            m_text[row] = QStringLiteral("0");
        m_bounceCount = 0;
        m_lastBounce = {};
    } else {
        m_text[mfActivity] = CounterText(members.Get(Member::ActivityCount), members.Get(Member::LastActivity));
        m_text[mfMessagesSent] = CounterText(members.Get(Member::AdminSentCount), members.Get(Member::AdminSentDate));
        m_text[mfLastMessage] = GetSentMessageSubject(members.Get(Member::AdminSentMsgID));
        m_text[mfMessagesRead] =
            CounterText(members.Get(Member::ReadReceiptCount), members.Get(Member::LastReadReceipt));
        m_text[mfResponses] = CounterText(members.Get(Member::ClickCount), members.Get(Member::LastClick));
        m_text[mfMemberSent] = CounterText(members.Get(Member::UserSentCount), members.Get(Member::UserSentDate));
        m_bounceCount = std::max(0, static_cast<int>(members.Get(Member::BounceCount)));
        m_lastBounce = members.Get(Member::LastBounce);
        m_text[mfMessagesReturned] = CounterText(m_bounceCount, m_lastBounce);
    }
    // The date is shown only together with a positive count, so a date that remains after the
    // count was reset to 0 stays hidden.
    m_text[mfLastBounce] = m_bounceCount < 1 || m_lastBounce.IsZero() ? QString() : ShortDateText(m_lastBounce);
    m_text[mfBounceCount] = QString::number(m_bounceCount);

    const QStringList names = GetMemberGroupNameList(recordId);
    if (names.isEmpty()) {
        m_text[mfGroupMembership] = QStringLiteral("None");
    } else if (names.size() == 1) {
        // The name of the last group joined is preferred, with the list's single name as the
        // fallback when that id gives no name. Several groups read like "3 Groups (A, B, C)".
        QString name = GetGroupNameByID(members.Get(Member::LastGroupJoined), true);
        m_text[mfGroupMembership] = name.isEmpty() ? names.first() : name;
    } else {
        m_text[mfGroupMembership] = Format("%s Groups (%s)", FormatThousands(names.size()), names.join(", "));
    }
    m_memberGroups.clear();
    for (int id : GetMemberGroupIDList(recordId))
        m_memberGroups.insert(id);
    // The ticks start out equal to the stored memberships. Until SetGroupChecked or a merge marks
    // them as changed, a save of an existing member does not apply them.
    m_checkedGroups = m_memberGroups;
    m_groupsState = GroupsNotLoaded;

    m_customFields.clear();
    CustomFieldGrid grid;
    FillCustomFieldGrid(grid, false);
    // Rows without a name are skipped. Line breaks are decoded here for editing and encoded again
    // in WriteRecord.
    for (const QStringList& row : grid.Rows)
        if (!row.value(0).isEmpty())
            m_customFields.append({row.value(0), DecodeLineBreaksOf(row.value(1))});
    // A copy's values exist only in the editor, so they count as changed although the member as a
    // whole is still unmodified.
    m_customChanged = copy;
    m_modified = false;
}

// Saving.

/// The other member that has the address, and what the user chose to do about it.
struct MemberEditor::Duplicate {
    int Answer = 0;  ///< 0 when no other member has the address.
    int OtherId = 0;
    QString OtherAddress;
};

// The members table is shared and may have moved since loading. Reading old values or editing
// without this step could hit another member's record. A new member has id 0, and then nothing is
// moved.
void MemberEditor::MakeEditedMemberCurrent() const
{
    if (m_memberId > 0 && !LocateMemberByID(m_memberId, true))
        throw EError("Unable to locate member");
}

// Keeps the full name and the first and last names in step when just one side was edited. Changing
// "Ann Lee" to "Ann Cole" offers to set the last name to Cole; if both sides were edited, both are
// kept as entered. The old names come from the current record, so the edited member must be
// current. When the side to fill was empty before, it is filled without a question.
bool MemberEditor::AskForNames()
{
    const Table& members = dmQV().tblMain;
    const QString fullName = m_text[mfFullName].trimmed();
    const QString first = m_text[mfFirstName].trimmed();
    const QString last = m_text[mfLastName].trimmed();
    const QString oldFull = IsNew() ? QString() : QString(members.Get(Member::FullName));
    const QString oldFirst = IsNew() ? QString() : QString(members.Get(Member::FirstName));
    const QString oldLast = IsNew() ? QString() : QString(members.Get(Member::LastName));
    const bool namesUnchanged = first == oldFirst && last == oldLast;
    if (fullName != oldFull && namesUnchanged) {
        if ((oldFirst.isEmpty() && oldLast.isEmpty()) ||
            Confirm("You have changed the full name of this member. Do you also want to update the first and last "
                    "name fields?")) {
            m_text[mfFirstName] = ExtractFirstName(fullName, true);
            m_text[mfLastName] = ExtractLastName(fullName);
        }
    } else if (fullName == oldFull && !namesUnchanged) {
        if (oldFull.isEmpty() || Confirm("You have changed the first or last name of this member. Do you also want to "
                                         "update the full name field?"))
            m_text[mfFullName] = MakeFullName(first, last);
    }
    return true;
}

// Looks for another member with the entered address and asks the user what to do. Returns 0 when
// there is none, otherwise the answer. A merge changes only the editor here; the database is left
// to WriteRecord, after the remaining checks have passed.
int MemberEditor::FindDuplicate(Duplicate& duplicate)
{
    Table& members = dmQV().tblMain;
    const QString filter = members.Filter();
    const bool filtered = members.Filtered();
    const TSmtpAddress address{m_text[mfFullName], m_text[mfEmail].trimmed()};
    // Asking about the other member moves the shared table, so the filter, its on/off state and
    // the position are put back. The filter comes first, then the position; a new member has no
    // record to go back to.
    const auto restore = [&] {
        members.SetFilter(filter);
        members.SetFiltered(filtered);
        if (m_memberId > 0 && !LocateMemberByID(m_memberId, true))
            throw EError("Cannot locate record: " + QString::number(m_memberId));
    };
    if (address.Address.isEmpty())
        return 0;
    // The other member is looked for among all members, whatever the grid shows.
    const int otherId = dmQV()
                            .DBQV
                            .QueryValue(QStringLiteral("SELECT \"Index\" FROM qvn_main WHERE \"Email\" = ? COLLATE %1 "
                                                       "AND \"Index\" <> ? ORDER BY \"Index\" LIMIT 1")
                                            .arg(IsAsciiText(address.Address) ? "NOCASE" : "CASEFOLD"),
                                        {address.Address, m_memberId})
                            .AsInt();
    if (otherId <= 0)
        return 0;
    if (!LocateMemberByID(otherId, true))
        return 0;
    const int answer = RequestLayerHost().ConfirmDuplicateMember(
        Format("The contact, %s, already exists in your mailing list!", address.Address));
    // Must be filled before restore(), while the table still stands on the other member.
    duplicate = {.Answer = answer, .OtherId = otherId, .OtherAddress = members.Get(Member::Email)};
    // The merge also has to come before restore(), because CopyFromRecord reads the current
    // record. Ticked groups become the union of both members' groups: {1, 2} and {2, 5} give {1,
    // 2, 5}.
    if (answer == DuplicateMerge) {
        // The other member's details fill what the editor leaves empty; its custom values and groups join too.
        CopyFromRecord(true);
        MergeCustomFieldsFrom(otherId);
        for (int id : GetMemberGroupIDList(otherId))
            m_checkedGroups.insert(id);
        m_groupsState = GroupsChanged;
    }
    // When the settings forbid duplicate addresses, "add anyway" becomes a cancel and SaveMember
    // stops.
    if (answer == DuplicateAddAnyway && !Instance<TDatabaseSettings>().AllowDuplicateEmailAddresses)
        duplicate.Answer = DuplicateCancel;
    restore();
    return duplicate.Answer;
}

// Fills empty values alone. A value already in the editor wins over the other member's, and
// nothing is marked as changed unless something was really taken.
void MemberEditor::MergeCustomFieldsFrom(int memberId)
{
    for (auto& [name, value] : m_customFields)
        if (value.isEmpty()) {
            const QString other = GetCustomFieldValueOfMember(memberId, name);
            if (!other.isEmpty()) {
                value = other;
                m_customChanged = true;
            }
        }
}

// Returns false when a check fails, the user cancels or the write fails; the editor then keeps its
// contents for another try. The checks and questions come before the transaction, so it is not
// held open while the user is being asked.
bool MemberEditor::SaveMember()
{
    const auto hourglass = ShowHourglass();
    m_saved = true;
    m_duplicateAnswered = false;
    const bool isNew = IsNew();
    TdmQV& dm = dmQV();
    Table& members = dm.tblMain;
    // Has to come first: the old address below and the old names in AskForNames are read from the
    // current record.
    MakeEditedMemberCurrent();
    ReadPendingGridValues();

    const QString recordAddress = isNew ? QString() : QString(members.Get(Member::Email));
    const bool addressChanged = recordAddress != m_text[mfEmail].trimmed();
    // The address is checked only when it is new or changed, so an existing member with an odd old
    // address can still be edited. The text is then taken back from the checked address, in case
    // the check altered it.
    if ((addressChanged || isNew) && Instance<TDatabaseSettings>().OnlyInsertEmailEntries) {
        TSmtpAddress address{m_text[mfFullName], m_text[mfEmail].trimmed()};
        if (!RequestLayerHost().CheckEnteredAddress(address))
            return false;
        m_text[mfEmail] = address.Address;
    }
    // Runs before the duplicate search because a merge replaces the names only if the full name is
    // still empty at that point.
    AskForNames();

    Duplicate duplicate;
    if (addressChanged || isNew) {
        if (FindDuplicate(duplicate) == DuplicateCancel)
            return false;
        m_duplicateAnswered = !isNew && duplicate.Answer != 0;
    }

    // A member has to be in at least one group. An existing member whose groups were not touched
    // passes, even with none ticked.
    if ((isNew || m_groupsState == GroupsChanged) && m_checkedGroups.isEmpty()) {
        if (ShowPage)
            ShowPage(3);
        ShowInformation(isNew ? QStringLiteral("You have not specified any groups for this member.")
                              : QStringLiteral("You have not specified any groups for this member. Click \"Delete\" if "
                                               "you wish to completely remove this user from your mailing list."));
        return false;
    }

    // WriteRecord changes both before its last steps, which can still fail. Without these copies,
    // a new member whose save was undone would be treated on the next try as an existing one, with
    // an id that is not in the database.
    const int savedId = m_memberId;
    const Mode savedMode = m_mode;
    try {
        // The record, the other member's removal or merge and the memberships go in together, or not at all.
        const StatisticsSnapshot statistics;
        Transaction transaction(dm.DBQV);
        try {
            WriteRecord(duplicate);
            transaction.Commit();
        } catch (...) {
            // Open edits are cancelled while the transaction still exists, as it ends only when
            // this block is left. The statistics are restored separately because undoing the
            // database changes does not bring back the counts taken in the snapshot.
            for (Table* table : {&members, &dm.tblLinks})
                if (table->State() != CursorState::Browse)
                    table->Cancel();
            statistics.Restore();
            throw;
        }
    } catch (const std::exception& error) {
        m_memberId = savedId;
        m_mode = savedMode;
        // The tables may still hold rows that were just undone, so they are read again. Then the
        // edited member is located, since the write may have stopped on the other one.
        for (Table* table : {&members, &dm.tblLinks, &dm.tblGroups, &dm.tblHistory})
            if (table->Active())
                table->Refresh();
        if (savedId > 0)
            LocateMemberByID(savedId, true);
        ShowError("Error saving database changes: " + ErrorText(error));
        return false;
    }
    // A grid in bulk mode is left alone by a refresh.
    if (m_duplicateAnswered && !dmQV().BulkOperation)
        RequestLayerHost().RefreshMemberView();
    return true;
}

// Does all the database work of a save and reports failure by throwing, so it must run inside
// SaveMember's transaction. For an existing member, a duplicate that is replaced or merged is
// removed; for a new member, the duplicate's own record is reused.
void MemberEditor::WriteRecord(const Duplicate& duplicate)
{
    TdmQV& dm = dmQV();
    Table& members = dm.tblMain;
    // Fixed at the start because m_memberId and m_mode change further down, where the group and
    // custom-field steps still need to know how the save began.
    const bool isNew = IsNew();
    const bool overwrite = isNew && (duplicate.Answer == DuplicateReplace || duplicate.Answer == DuplicateMerge);

    // What the duplicate question decided, now that every check has passed.
    if (duplicate.OtherId > 0 && !isNew &&
        (duplicate.Answer == DuplicateReplace || duplicate.Answer == DuplicateMerge)) {
        // The history is moved before the other member is removed, while it can still be found
        // under the old id.
        if (duplicate.Answer == DuplicateMerge) {
            if (!ReassignHistory(duplicate.OtherId, m_memberId))
                throw EError("Error moving the history of the old contact");
            if (!m_loadedAddress.isEmpty() && !m_text[mfEmail].isEmpty())
                AddToHistoryEx(m_memberId, {m_text[mfFullName], m_text[mfEmail]}, HistoryCode::AdminMergedMembers,
                               m_loadedAddress);
        }
        if (!LocateMemberByID(duplicate.OtherId, true) ||
            !RemoveCurrentMemberAndSubbedGroups(AddressChanged,
                                                "Removing old contact while creating a new one of same address", false,
                                                Now(), -1, false))
            throw EError("Error removing old contact");
    }
    // The reused record keeps its id, so on a replace the old history has to be detached or it
    // would appear as the new member's. On a merge it stays.
    if (overwrite && duplicate.Answer == DuplicateReplace && !DetachHistory(duplicate.OtherId))
        throw EError("Error detaching the history of the old contact");

    const QString oldAddress = isNew ? QString() : m_loadedAddress;
    bool personalChanged = false;
    if (overwrite) {
        if (!LocateMemberByID(duplicate.OtherId, true))
            throw EError("Cannot locate record: " + QString::number(duplicate.OtherId));
        // From here on the editor stands for the duplicate's record, which is edited in place and
        // not appended.
        m_memberId = duplicate.OtherId;
        members.Edit();
    } else if (isNew) {
        const bool filtered = members.Filtered();
        members.SetFiltered(false);
        members.Append();
        Q_UNUSED(filtered);
    } else {
        MakeEditedMemberCurrent();
        members.Edit();
    }
    // Old values must be read before the setters below overwrite them, or no change could be
    // detected. A new member, also one that takes over a duplicate's record, counts as having no
    // old address.
    const QString recordAddress = isNew ? QString() : QString(members.Get(Member::Email));
    const bool addressChanged = !isNew && recordAddress != m_text[mfEmail].trimmed();
    if (!isNew)
        for (auto [index, column] : {std::pair{mfCompany, Member::Company}, std::pair{mfAddress, Member::Address},
                                     std::pair{mfCity, Member::City}, std::pair{mfState, Member::State},
                                     std::pair{mfZIP, Member::ZIP}, std::pair{mfCountry, Member::Country}})
            personalChanged = personalChanged || QString(members.Get(column)) != m_text[index];

    TAutomatedMessages& automated = Instance<TAutomatedMessages>();
    const TSmtpAddress newAddress{m_text[mfFullName], m_text[mfEmail].trimmed()};
    if (addressChanged) {
        AddToHistoryForCurrentMemberNoPost(HistoryCode::AdminUpdatedEmail, newAddress.Address);
        if (m_flag[mfSendAcknowledgement] && !recordAddress.isEmpty())
            SendAddressUpdateAcknowledgement({.Key = "EMAIL_ADDRESS_UPDATED",
                                              .Recipient = newAddress,
                                              .Copy = {m_text[mfFullName], recordAddress},
                                              .OldAddress = recordAddress,
                                              .NewAddress = newAddress.GetDisplayText(),
                                              .Successful = true});
        // The choice goes into the program-wide setting and not just this save: LoadMember and
        // PrepareNewMember read it as the starting value of both boxes for the next member.
        automated.AckManualEntries = m_flag[mfSendAcknowledgement];
    } else if (WelcomeBoxShown) {
        automated.AckManualEntries = m_flag[mfSendWelcome];
    }
    SetCurrentMemberEmail(newAddress, false);
    if (personalChanged && !overwrite)
        AddToHistoryForCurrentMemberNoPost(HistoryCode::AdminUpdatedAddress);

    TQVNAddress fields;
    fields.FirstName = m_text[mfFirstName];
    fields.LastName = m_text[mfLastName];
    fields.Company = m_text[mfCompany];
    fields.Address = m_text[mfAddress];
    fields.City = m_text[mfCity];
    fields.State = m_text[mfState];
    fields.ZIP = m_text[mfZIP];
    fields.Country = m_text[mfCountry];
    fields.Phone = m_text[mfPhone];
    fields.Mobile = m_text[mfMobile];
    fields.Fax = m_text[mfFax];
    fields.Title = m_text[mfTitle];
    fields.Sex = TextToSex(m_text[mfGender]);
    fields.Birthday = m_birthday;
    SetCurrentMemberAddressFields({.FullName = m_text[mfFullName], .Fields = fields, .OverwriteAll = true});
    SetCurrentMemberBirthday(m_birthday);
    if (m_text[mfLanguage].isEmpty())
        members.Clear(Member::Language);
    else
        members.Set(Member::Language, m_text[mfLanguage]);
    members.Set(Member::Comments, m_text[mfNotes]);
    members.Set(Member::SendRights, m_flag[mfSendRights]);
    members.Set(Member::BounceCount, m_bounceCount);
    members.Set(Member::NewUser, m_flag[mfNewUser]);
    // Set only when missing, so an edit, or a new member that takes over an existing record, keeps
    // the date shown as the join date.
    if (members.IsNull(Member::RecordDate) || DateTime(members.Get(Member::RecordDate)).IsZero())
        members.Set(Member::RecordDate, Now());
    members.Set(Member::ModifyDate, Now());
    // Read before the post for comparison below. The Vacation column is not written with the other
    // fields; a change goes through SetCurrentMemberVacation, which is given a history code. A new
    // member counts as not on vacation before.
    const bool vacationBefore = !isNew && members.Get(Member::Vacation);
    members.Post();
    // An appended record's index is read after the post. A reused record already has its id.
    if (isNew && !overwrite)
        m_memberId = members.Get(Member::Index);
    m_mode = EditCurrent;
    if (!LocateMemberByID(m_memberId, true))
        throw EError("Cannot locate record: " + QString::number(m_memberId));
    // Read back so that the editor shows the names and country as stored, in case the setters
    // adjusted them.
    m_text[mfFullName] = members.Get(Member::FullName);
    m_text[mfFirstName] = members.Get(Member::FirstName);
    m_text[mfLastName] = members.Get(Member::LastName);
    m_text[mfCountry] = members.Get(Member::Country);

    if (m_flag[mfVacation] != vacationBefore &&
        !SetCurrentMemberVacation(m_flag[mfVacation], 0, 0,
                                  m_flag[mfVacation] ? HistoryCode::VacationEnabled : HistoryCode::VacationDisabled,
                                  Now()))
        throw EError(LastResultText());
    if (addressChanged)
        UpdateSendTaskRecipientAddress(m_memberId, TextToSmtpAddress(newAddress.Address));

    // Untouched groups of an existing member are only checked. Otherwise the ticks are compared
    // with what is stored now, not with what was loaded: stored {1, 2} and ticked {2, 5} give add
    // 5 and remove 1.
    if (!isNew && !overwrite && m_groupsState != GroupsChanged) {
        CheckMemberGroupMembership(m_memberId, 0, 0);
    } else if (!m_checkedGroups.isEmpty()) {
        QSet<int> current;
        for (int id : GetMemberGroupIDList(m_memberId))
            current.insert(id);
        QStringList add, remove;
        for (int id : m_checkedGroups)
            if (!current.contains(id))
                add << QString::number(id);
        for (int id : current)
            if (!m_checkedGroups.contains(id))
                remove << QString::number(id);
        // ChangeMembershipByAdministrator gets no member id and so depends on the current record;
        // the member is located right before the call.
        if (!LocateMemberByID(m_memberId, true))
            throw EError("Cannot locate record: " + QString::number(m_memberId));
        if (!ChangeMembershipByAdministrator(add, remove, WelcomeBoxShown && m_flag[mfSendWelcome], false))
            throw EError("Error changing the groups of the member");
        m_memberGroups = m_checkedGroups;
        if (m_groupsState == GroupsChanged)
            m_groupsState = GroupsLoaded;
    }
    if (!LocateMemberByID(m_memberId, true))
        throw EError("Cannot locate record: " + QString::number(m_memberId));
    // A new member gets all its custom fields written, changed or not, and a changed existing one
    // does too. The names and values lists run in parallel, so both must be filled in the same
    // loop.
    if (m_customChanged || isNew) {
        QStringList names, values;
        for (const auto& [name, value] : m_customFields) {
            names << name;
            values << EncodeLineBreaksOf(value);
        }
        if (!SetCustomFieldsOfCurrentMember(names, &values, true))
            throw EError("Error writing the custom fields");
        m_customChanged = false;
    }
    // The saved address becomes the baseline, so a second save from the same editor reports the
    // right old address.
    m_loadedAddress = newAddress.Address;
    m_modified = false;
}

// The record as text.

QString MemberRecordCsvField(const QString& text)
{
    // Quotes only a text that holds a comma, a quote or a line break, and doubles the quotes
    // inside it. The text Smith, "Al" becomes "Smith, ""Al""".
    if (!text.contains(',') && !text.contains('"') && !text.contains('\n') && !text.contains('\r'))
        return text;
    QString quoted = text;
    quoted.replace('"', QStringLiteral("\"\""));
    return '"' + quoted + '"';
}

QString MemberRecordText(const MemberEditor& editor, const MemberRecordExport& form)
{
    QStringList lines;
    // The plain form drops a row without a label or value, while CSV keeps it, so CSV records of
    // different members have the same fixed rows.
    const auto line = [&](const QString& label, const QString& value) {
        if (form.Csv)
            lines << MemberRecordCsvField(label) + ',' + MemberRecordCsvField(value);
        else if (!label.isEmpty() && !value.isEmpty())
            lines << label + ": " + value;
    };
    const auto blank = [&] {
        if (!form.Csv)
            lines << QString();
    };
    if (!form.CustomFieldsOnly) {
        line("Email", editor.Text(mfEmail));
        line("Full Name", editor.Text(mfFullName));
        QStringList groups;
        // The ticked groups are listed once the groups page was shown or the groups were changed,
        // so unsaved ticks are included. Before that, the summary made while loading is used.
        if (editor.GroupState() != MemberEditor::GroupsNotLoaded) {
            for (int id : editor.CheckedGroups())
                groups << GetGroupNameByID(id, true);
            groups.sort(Qt::CaseInsensitive);
        }
        line("Groups", groups.isEmpty() ? editor.GroupSummary() : groups.join(','));
        blank();
        for (int row = 0; row < kMemberGridRows; ++row) {
            // The first three are already written above; the acknowledgement is an option for the
            // save and not part of the member's data.
            if (row == mfEmail || row == mfFullName || row == mfGroupMembership || row == mfSendAcknowledgement)
                continue;
            const MemberFieldInfo& info = MemberGridField(row);
            QString value;
            // Birthday, stars and flags come from the typed values and not from the grid's text,
            // so refused input never reaches the export. Stars are written as a number: 2, not
            // "Double Star".
            if (row == mfBirthday)
                value = DateOrEmpty(editor.Birthday());
            else if (row == mfStarStatus)
                value = QString::number(editor.StarLevel());
            else if (info.Kind == MemberFieldKind::YesNo)
                value = BoolToText(editor.Flag(row));
            else
                value = editor.Text(row);
            line(info.Caption, value);
        }
    }
    if (!editor.CustomFields().isEmpty())
        blank();
    for (const auto& [name, value] : editor.CustomFields())
        line(name, value);
    if (!form.CustomFieldsOnly && !form.Csv && !form.History.isEmpty()) {
        lines << QString() << QStringLiteral("History:");
        for (const auto& [date, sentence] : form.History)
            lines << date.trimmed() + ' ' + sentence;
    }
    // Does not depend on the custom-fields option, so the details can follow a custom-fields
    // export too. In CSV they come without the heading.
    if (form.SubscriptionShown) {
        if (!form.Csv)
            lines << QString() << QStringLiteral("Subscription Details:");
        lines << form.SubscriptionDetails;
    }
    return lines.join("\r\n");
}

// Importing custom-field values.

CustomFieldImport ReadCustomFieldImport(const QString& text)
{
    // The two-character line end must come first in the pattern. Otherwise \r would match by
    // itself and each such line end would add an empty line.
    const QStringList lines = text.split(QRegularExpression("\r\n|\r|\n"));
    bool any = false;
    for (const QString& line : lines)
        any = any || !line.trimmed().isEmpty();
    if (!any)
        throw EError("Import file is empty");
    const qsizetype comma = text.indexOf(',');
    const qsizetype equals = text.indexOf('=');
    CustomFieldImport import;
    // One separator serves the whole file: whichever of the two occurs first. "Colour=Red, Blue"
    // has the equals sign at 6 and the comma at 10, so the comma belongs to the value.
    if (comma >= 0 && (equals < 0 || comma < equals))
        import.Separator = ',';
    else if (equals >= 0)
        import.Separator = '=';
    else
        throw EError("Import file does not contain any separating characters (comma or equals)");
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        // Split at the first separator only, so "Note=a=b" gives the name Note and the value a=b.
        // A line without a separator is a name with an empty value, which clears that field on
        // import if it exists.
        const qsizetype at = line.indexOf(import.Separator);
        const QString name = (at < 0 ? line : line.left(at)).trimmed();
        if (name.isEmpty())
            continue;
        import.Rows.append({name, at < 0 ? QString() : line.mid(at + 1).trimmed()});
    }
    return import;
}

// Puts the imported rows into the editor and returns how many were taken. The member's values are
// not stored until the next save, but custom fields created on the way exist at once.
int ApplyCustomFieldImport(MemberEditor& editor, const CustomFieldImport& import)
{
    int taken = 0;
    // Stays unset until the first unknown name that has a value. The answer then holds for all
    // later unknown names, so the user is asked at most once per import.
    std::optional<bool> createUnknown;
    for (const auto& entry : import.Rows) {
        const QString& name = entry.first;
        const QString& value = entry.second;
        auto& fields = editor.CustomFields();
        // Names match regardless of case. If a name occurs twice in the file, the later value wins
        // and both rows are counted.
        const auto it = std::find_if(fields.begin(), fields.end(), [&](const auto& row) {
            return row.first.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (it != fields.end()) {
            it->second = value;
            ++taken;
            continue;
        }
        if (value.isEmpty())
            continue;
        if (!createUnknown)
            createUnknown = Confirm(Format("Your import file contains some unknown fields, such as %s. Do you want to "
                                           "add these as new custom fields?",
                                           name) +
                                    "\r\n(Otherwise they will be skipped)");
        if (!*createUnknown)
            continue;
        if (CreateCustomField(name, CustomFieldType::Text, {}) < 0)
            throw EError("The custom field " + name + " could not be created");
        // Added to the list at once, so a later row with the same name finds this entry and does
        // not try to create the field again.
        fields.append({name, value});
        ++taken;
    }
    if (taken > 0)
        editor.MarkCustomFieldsChanged();
    return taken;
}
