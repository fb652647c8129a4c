/*
 * Turns the codes of history rows into filter items, into conditions on the history table and into
 * SQL that marks members by their history. An item is a short text holding a code; from it come a
 * caption and picture for display, and the code list that a filter search takes. The Build
 * functions only return UPDATE text, which matches members to history by address. The month filter
 * and the deletion work on the one history table of dmQV(), so the filter set by the first affects
 * the lookup in the second. Reassigning and detaching run their own UPDATE.
 */
#include "members/history_filters.h"

#include "database/data_module.h"
#include "database/member_sql_updates.h"
#include "database/sql_dates.h"
#include "database/sql_execution.h"
#include "database/sql_names.h"
#include "database/tables.h"
#include "foundation/format.h"
#include "foundation/prompts.h"
#include "foundation/settings/request_settings.h"
#include "members/history_codes.h"
#include "platform/program_state.h"

#include <initializer_list>
#include <optional>

namespace {

// Marks a text as a history item; a decimal code follows directly, as in "HIST:9001" or
// "HIST:-33". Making, recognising and reading items all depend on this one constant.
constexpr QLatin1StringView kItemPrefix{"HIST:"};

// The filter items that stand for several codes, and the one that stands for any history row. Saved filters keep
// these numbers.
constexpr int kAnyHistoryItem = -1;
// The special items lie between -100 and 0, a range that no HistoryCode uses, so one switch can
// hold both kinds without a clash.
constexpr int kAnyCustomerContactItem = -33;
constexpr int kAnyCustomerResponseItem = -34;

using namespace HistoryCode;

// The items in the order in which FillHistoryFilterItems offers them. An "any" item stands before
// the single codes it covers. Several ordinary codes here stand for a family through ItemCodes, so
// the other codes of that family have no item of their own.
constexpr int kFilterItems[] = {kAnyHistoryItem,
                                MemberSubscribed,
                                MemberUpdatedEmail,
                                MemberUpdatedGroups,
                                MemberUnsubscribed,
                                AdminSentToMember,
                                MemberSentToMember,
                                AdminSentSmsToMember,
                                AdminPrintedLabelForMember,
                                AdminPrintedLetterForMember,
                                SentAutoResponse,
                                SentBirthdayGreeting,
                                SentWelcome,
                                SentReminder,
                                SentScheduledMessage,
                                ResponseReceived,
                                VacationEnabled,
                                VacationDisabled,
                                MemberValidated,
                                MemberFailedValidation,
                                ReturnedTransiently,
                                kAnyCustomerContactItem,
                                CustomerContactTelephoneSuccess,
                                CustomerContactTelephoneUnreachable,
                                CustomerContactTelephoneFailure,
                                CustomerContactEmail,
                                CustomerContactFax,
                                CustomerContactPost,
                                kAnyCustomerResponseItem,
                                CustomerResponseTelephone,
                                CustomerResponseEmail,
                                CustomerResponseFax,
                                CustomerResponsePost,
                                CustomerOrdered,
                                CustomerCancelled,
                                OtherCustomerHistory};

/// The codes, comma-separated without blanks, in the order given.
QString CodeList(std::initializer_list<int> codes)
{
    QStringList parts;
    for (const int code : codes)
        parts << QString::number(code);
    // The comma is more than layout: BuildHistoryFilterSQL looks for one to tell a list from a
    // single code.
    return parts.join(',');
}

/// The codes that an item stands for, for the items that stand for more than their own code.
std::optional<QString> ItemCodes(int item)
{
    // Three results are possible: a list of codes, an empty string for no restriction on the code,
    // and nullopt for an item that means just its own code.
    switch (item) {
    case kAnyHistoryItem: return QString();
    case kAnyCustomerContactItem:
        return CodeList({CustomerContactTelephoneSuccess, CustomerContactTelephoneUnreachable,
                         CustomerContactTelephoneFailure, CustomerContactEmail, CustomerContactFax,
                         CustomerContactPost});
    case kAnyCustomerResponseItem:
        return CodeList({CustomerResponseTelephone, CustomerResponseEmail, CustomerResponseFax, CustomerResponsePost});
    // The list replaces the item's code instead of adding to it, so the code itself has to be in
    // its own list, here and in the cases below.
    case ReturnedTransiently:
        return CodeList({ReturnedTransiently, ReturnedPermanently, AdminMarkedPermanentlyUndeliverable,
                         AdminRemovedUndeliverable, AdminMarkedTemporarilyUndeliverable,
                         UndeliverableWithinIgnorePeriod});
    // Collects the automated messages without an item of their own. Welcome messages, reminders,
    // birthday greetings and auto-responses have one, so they stay out of this list.
    case SentScheduledMessage:
        return CodeList({SentScheduledMessage, SentSubscribeAcknowledgement, SubscribeConfirmationSent,
                         SentSubscriptionInfo, RemoveConfirmationSent, SentVacationDisabled, SentVacationEnabled,
                         SentGroupInfo, SentAddressUpdateAcknowledgement});
    // Reads count here as well as responses, whatever the tracking settings say; ResponseCodes
    // makes the choice that depends on them.
    case ResponseReceived:
        return CodeList({ResponseReceived, MemberReadMessage, JoinedGroupInResponse, JoinedAnyGroupInResponse});
    case MemberSubscribed: return CodeList({MemberSubscribed, ResubscribeAttempted});
    case MemberUpdatedEmail: return CodeList({MemberUpdatedEmail, AdminUpdatedAddress});
    case MemberUpdatedGroups:
        return CodeList({MemberUpdatedGroups, AdminChangedMembership, MemberUpdatedDetails, AdminMovedMembers});
    case VacationDisabled: return CodeList({VacationDisabled, VacationExpired});
    default: return std::nullopt;
    }
}

// A caption, and perhaps a picture, that takes precedence over the catalogue's for one filter
// item.
struct ItemText {
    int Item;
    const char* Caption;
    int Image;  ///< -1 keeps the code's own picture.
};
// Needed for the special items, which are no history codes, and for codes whose item covers more
// than the catalogue title says. Items not listed here get their title from GetHistoryTitle.
constexpr ItemText kItemTexts[] = {
    {kAnyHistoryItem, "Any History Item", 104},
    {kAnyCustomerContactItem, "Any customer contact", 148},
    {kAnyCustomerResponseItem, "Any customer response", 158},
    {HistoryCode::ReturnedTransiently, "Message returned as undeliverable", -1},
    {HistoryCode::SentScheduledMessage, "Sent other automated message", 145},
    {HistoryCode::ResponseReceived, "Read or responded to message", 241},
};

/// The history codes of messages sent to members, and to groups, which the month filter can hide.
constexpr int HistoryMemberMessageExclusion[] = {AdminSentToMember,          MemberSentToMember,
                                                 AdminSentSmsToMember,       AdminPrintedLetterForMember,
                                                 AdminPrintedLabelForMember, JoinedAnyGroupInResponse};
// JoinedAnyGroupInResponse is in both exclusion lists, so each of the two filters hides it when
// used alone. With both applied, its condition merely appears twice.
constexpr int HistoryGroupMessageExclusion[] = {PostForwardedToGroup,       AdminSentToGroup,
                                                AdminSentSmsToGroup,        AdminPrintedLettersForGroup,
                                                AdminPrintedLabelsForGroup, JoinedAnyGroupInResponse};

// The codes that GetGroupHistoryFilter accepts together with a group number in DetailID. What
// DetailID holds depends on the code, so a match on the number alone would also find rows where
// the same number is, for example, a send-log row.
constexpr int kGroupHistoryCodes[] = {AdminDeletedMember,
                                      AdminCreatedGroup,
                                      AdminDeletedGroup,
                                      PostFailedGroupRefusesPosts,
                                      PostFailedNoRecipients,
                                      AdminMovedMembers,
                                      AutomatedCancelledTerminateGroup,
                                      AutomatedCancelledNotInGroup,
                                      SentGroupInfo,
                                      SentSubscribeAcknowledgement,
                                      SubscribeConfirmationSent,
                                      SentSubscriptionInfo,
                                      RemoveConfirmationSent,
                                      SentWelcome,
                                      SentReminder,
                                      MemberSubscribed,
                                      SubscribeBlockedCountry,
                                      SubscribeBlockedDomain,
                                      SubscribeBlockedAddress,
                                      SubscribeBlockedExceptionText,
                                      ResubscribeAttempted,
                                      SubscribeFailedInvalidAddress,
                                      SubscribeFailedGroupLocked,
                                      SubscribeBlockedByAdmin,
                                      SubscribeBlockedUnsubscribed,
                                      SubscribeBlockedUndeliverable,
                                      SubscribeFailedInvalidTld,
                                      MemberUnsubscribed,
                                      UnsubscribeFailedNotInGroup,
                                      UnsubscribeFailedUnknownAddress,
                                      PostForwardedToGroup,
                                      AdminSentToGroup,
                                      AdminSentSmsToGroup,
                                      AdminPrintedLettersForGroup,
                                      AdminPrintedLabelsForGroup,
                                      HistoryForGroup,
                                      JoinedGroupInResponse};

// A condition that lets a row through only if its code differs from each one given: for 5008 and
// 6020 it is "(field <> 5008) AND (field <> 6020)". With OR every code would pass, since none
// equals both. No codes would give an empty string, which callers that add " AND " around the
// result could not use.
QString CodeExclusion(const QString& field, std::span<const int> codes)
{
    QStringList parts;
    for (const int code : codes)
        parts << Format("(%s <> %d)", field, code);
    return parts.join(" AND ");
}

QString Members()
{
    return SqlTable(Member::kTable);
}

QString HistoryTable()
{
    return SqlTable(History::kTable);
}

// Limits an update to members whose marker already has the value restrictTo, so that one search
// can narrow the result of an earlier one. Zero is a real marker value; only a negative number
// means no limit. The text begins with " AND " and so must follow another condition.
QString Restriction(const QString& markerField, int restrictTo)
{
    return restrictTo >= 0 ? Format(" AND (M2.%s=%d)", SqlField(markerField), restrictTo) : QString();
}

// Builds the statement shared by both searches. With marker value 1, restrictTo 0 and not negated,
// it sets the marker to 1 for members whose marker is 0 and whose address occurs in the selected
// history rows. The sub-select's condition must be empty or begin with a blank and " WHERE"-style
// text, and it names the history table as H2.
QString MemberHistoryUpdate(const QString& markerField, int markerValue, bool negated, const QString& subSelect,
                            int restrictTo)
{
    // Members and history are matched by address in upper case, not by member number, so
    // differences in case don't matter and rows without a member number can still count.
    return Format("UPDATE %s M2 set %s=%d  WHERE UPPER(M2.\"Email\")%s(SELECT UPPER(\"Email\") FROM %s H2%s)%s",
                  Members(), SqlField(markerField), markerValue, negated ? " NOT IN " : " IN ", HistoryTable(),
                  subSelect, Restriction(markerField, restrictTo));
}

// ResponseReceived counts as a response under each setting; the setting decides whether joining a
// group or reading the message counts as well.
QString ResponseCodes()
{
    using Method = TMessageTrackingSettings::ResponseMethod;
    switch (Instance<TMessageTrackingSettings>().AutoSetResponseMethod) {
    case Method::AnyGroup:
    case Method::ResponseGroupsOnly:
        return CodeList({JoinedGroupInResponse, JoinedAnyGroupInResponse, ResponseReceived});
    case Method::ReadReceipts: return CodeList({MemberReadMessage, ResponseReceived});
    default: return CodeList({ResponseReceived});
    }
}

}  // namespace

// Tests only the prefix: "HIST:abc" passes here, but GetHistoryFilterItemCode throws for it.
bool IsHistoryFilterItem(const QString& text)
{
    return text.startsWith(kItemPrefix);
}

QString MakeHistoryFilterItem(int code)
{
    return kItemPrefix + QString::number(code);
}

// Expects a text that IsHistoryFilterItem accepts, because it skips the length of the prefix
// without comparing it. Negative numbers are valid, as the special items need them; an empty,
// non-numeric or overflowing rest throws.
int GetHistoryFilterItemCode(const QString& item)
{
    bool ok = false;
    const int code = item.mid(kItemPrefix.size()).toInt(&ok);
    if (!ok)
        throw EError("Unknown history item!");
    return code;
}

QString GetHistoryFilterCodes(const QString& item)
{
    const int code = GetHistoryFilterItemCode(item);
    // Only nullopt falls back to the item's own code; the empty string of the "any" item is kept.
    // So "HIST:9001" gives "9001,9006", "HIST:2005" gives "2005" and "HIST:-1" gives an empty
    // string.
    return ItemCodes(code).value_or(QString::number(code));
}

QString GetHistoryFilterItemText(const QString& item, int& imageIndex)
{
    const int code = GetHistoryFilterItemCode(item);
    // The catalogue's picture is set first, so that a table entry with -1 leaves it in place:
    // "HIST:2000" gets its own caption but keeps this picture, while "HIST:-33" changes it to 148.
    imageIndex = GetHistoryImageIndex(code);
    for (const auto& [known, caption, image] : kItemTexts) {
        if (known != code)
            continue;
        if (image >= 0)
            imageIndex = image;
        return QString::fromLatin1(caption);
    }
    return GetHistoryTitle(code);
}

// Appends to the list without clearing it, so the items can follow other filter entries.
void FillHistoryFilterItems(QStringList& list)
{
    for (const int code : kFilterItems)
        list << MakeHistoryFilterItem(code);
}

QString HistoryMemberCopiesFilter()
{
    return CodeExclusion(SqlField(History::HistoryCode.Name), HistoryMemberMessageExclusion);
}

QString HistoryGroupCopiesFilter()
{
    return CodeExclusion(SqlField(History::HistoryCode.Name), HistoryGroupMessageExclusion);
}

// Shows one month of history by putting a filter on the shared table. Errors are reported to the
// user and do not reach the caller. The text is complete before the table is touched, so an error
// while building it leaves the previous filter in force.
void FilterHistoryByMonth(int month, int year, bool hideMessageRows)
{
    try {
        const DateTime first(year, month, 1);
        // December has to move on to January of the next year, since adding 1 would give month 13.
        const DateTime next = month == 12 ? DateTime(year + 1, 1, 1) : DateTime(year, month + 1, 1);
        QString filter = Format("(%s BETWEEN %s AND %s)", SqlField(History::Date.Name), DateToSQLStr(true, first),
                                DateToSQLStr(true, next));
        if (hideMessageRows) {
            const QString code = SqlField(History::HistoryCode.Name);
            filter += " AND " + CodeExclusion(code, HistoryMemberMessageExclusion) + " AND " +
                      CodeExclusion(code, HistoryGroupMessageExclusion);
        }
        Table& history = dmQV().tblHistory;
        history.SetFilter(filter);
        history.SetFiltered(true);
        LogFilterOptimization(history);
    } catch (const std::exception& error) {
        ShowError("Date filtering error: " + ErrorText(error));
    }
}

// An empty result for a group number of zero or less means no filter. For group 7 the condition
// accepts the listed codes whose DetailID is 7.
QString GetGroupHistoryFilter(int groupId)
{
    if (groupId <= 0)
        return {};
    QStringList codes;
    for (const int code : kGroupHistoryCodes)
        codes << QString::number(code);
    return Format("(%s IN (%s)) AND (%s = %d)", SqlField(History::HistoryCode.Name), codes.join(","),
                  SqlField(History::DetailID.Name), groupId);
}

// Marks the members who answered, read or received one sent message. The search name selects the
// codes and must match exactly; an unknown name throws, so no statement is built without a code
// condition.
QString BuildHistoryMemberUpdateSQL(const HistoryMemberSearch& search)
{
    QString codes;
    if (search.SearchName == "Responded to Message")
        codes = ResponseCodes();
    else if (search.SearchName == "Read Message")
        codes = CodeList({MemberReadMessage});
    else if (search.SearchName == "Recipients of Message")
        codes = CodeList({AdminSentToMember, MemberSentToMember, AdminSentSmsToMember, AdminPrintedLetterForMember,
                          AdminPrintedLabelForMember});
    else
        throw EError("Unexpected field: " + search.SearchName);
    // SentLogId ties the rows to the one message; the codes alone would find the readers or
    // recipients of every message.
    const QString subSelect =
        Format(" WHERE (H2.\"HistoryCode\" IN (%s)) AND (H2.\"DetailID\" = %d)", codes, search.SentLogId);
    return MemberHistoryUpdate(search.MarkerField, search.MarkerValue, search.Not, subSelect, search.RestrictTo);
}

// Marks members by the date and kind of their history rows. Codes has the form that
// GetHistoryFilterCodes returns: empty, one number or a comma-separated list.
QString BuildHistoryFilterSQL(const HistoryFilterSearch& search)
{
    QString datePart;
    if (!search.Date.isEmpty())
        datePart = BuildFieldCondition({.Field = "H2.\"Date\"",
                                        .Evaluator = search.DateEvaluator,
                                        .Value = search.Date,
                                        .IsDate = true,
                                        .TextMode = false,
                                        .Value2 = search.Date2});
    QString codePart;
    // "9001,9006" becomes an "in" condition and "2005" a simple comparison; an empty text adds no
    // condition.
    if (search.Codes.contains(','))
        codePart = Format("%s in (%s)", "H2.\"HistoryCode\"", search.Codes);
    else if (!search.Codes.isEmpty())
        codePart = Format("%s=%s", "H2.\"HistoryCode\"", search.Codes);

    // If either part is empty, joining the two texts just gives the other one, or nothing. Only
    // two real parts need AND, with parentheses to keep each a unit.
    QString condition =
        datePart.isEmpty() || codePart.isEmpty() ? datePart + codePart : Format("(%s) AND (%s)", datePart, codePart);
    // Without a date and without codes any history row counts, and the sub-select needs no WHERE.
    const QString subSelect = condition.isEmpty() ? QString() : " WHERE " + condition;
    return MemberHistoryUpdate(search.MarkerField, search.MarkerValue, search.Not, subSelect, search.RestrictTo);
}

// Returns true only after the row is deleted. A refusal, an invalid number and an error all return
// false, and only an error shows a message.
bool DeleteHistoryItem(int index)
{
    if (index < 1) {
        Beep();
        return false;
    }
    try {
        if (!Confirm("Are you sure you want to delete the selected history item?"))
            return false;
        Table& history = dmQV().tblHistory;
        if (!history.FindId(index)) {
            // The row may exist but be hidden by the current filter, such as the month's, so the
            // lookup is repeated without it. The filter then stays off.
            history.SetFiltered(false);
            if (!history.FindId(index))
                throw EError("History not found!");
        }
        // Deletes the row on which FindId placed the table, so nothing may move the table in
        // between.
        history.Delete();
        return true;
    } catch (const std::exception& error) {
        ShowError("An error was encountered deleting your history: " + ErrorText(error));
        return false;
    }
}

// Moves all history rows of one member number to another. Only the number changes; the address in
// the rows stays, so the searches above, which match by address, find the same members as before.
bool ReassignHistory(int oldMemberId, int newMemberId)
{
    const QString userId = SqlField(History::UserID.Name);
    return ExecuteSQLQuery({.Sql = Format("UPDATE %s M2 set %s=%d WHERE (%s=%d)", HistoryTable(), userId, newMemberId,
                                          userId, oldMemberId)});
}

// Keeps the member's rows in the history but sets their member number to 0.
bool DetachHistory(int memberId)
{
    return ReassignHistory(memberId, 0);
}
