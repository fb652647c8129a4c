/*
 * Decides whether an address may be accepted and whether a group name can be used, asking the user
 * about unknown groups. The address tests raise on the first failure, and ValidEmailAddressEx
 * turns that into false plus a reason code, which GetEmailErrorCode puts into words. The other
 * address functions are thin layers over it. The group checks all end in CheckGroup, which passes
 * known groups silently, asks about others, and may create the group; the combo-box version first
 * sorts out "all groups", empty text and comma-separated lists.
 */
#include "members/request_checks.h"

#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/mail_processing_options.h"
#include "foundation/person_names.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/text.h"
#include "members/address_check.h"
#include "members/blocked_list.h"
#include "members/group_checks.h"
#include "members/group_editing.h"
#include "members/history_codes.h"
#include "members/lookup_table.h"
#include "members/member_history.h"
#include "members/member_host.h"
#include "platform/program_state.h"

namespace {

/// Ends the check: each failing test raises, and the check turns that into its false result.
class ERefused : public EError {
public:
    using EError::EError;
};

// The code is set before the throw because the catch in ValidEmailAddressEx does not look at the
// exception: the caller learns the reason from the code alone.
void Refuse(int& code, int reason, const QString& text)
{
    code = reason;
    throw ERefused(text);
}

void CheckSyntax(TSmtpAddress& address, int& code, bool repair)
{
    const QString text = address.GetAddress();
    if (Instance<TDatabaseSettings>().CheckAddressesValid) {
        const AddressCheck check = CheckEmailAddress(text);
        if (check.Valid)
            return;
        code = static_cast<int>(check.Code);
        // Keeps the old text for the history entry, as a successful repair overwrites the address.
        const QString before = text;
        if (repair && CorrectSmtpAddress(address)) {
            AddToHistory(address, HistoryCode::MisspeltAddressCorrected, before);
            return;
        }
        throw ERefused(Format("Invalid Email: \"%s\"", text));
    }
    // Without the strict check an address needs only an "@" after its first character.
    if (text.indexOf(u'@') < 1)
        Refuse(code, kNoAtSign, Format("Invalid Email: \"%s\"", text));
}

// The first test that hits decides the reason, so the order matters: an address that is blocked
// itself and also lies in a blocked domain is reported as a blocked address.
void CheckBlocking(const TSmtpAddress& address, const QString& group, const QString& country, int& code)
{
    const TBlockingOptions& blocking = Instance<TBlockingOptions>();
    const QString text = address.GetAddress();
    if (blocking.MatchesExceptionList(text))
        Refuse(code, kExceptionText, "Email contains exception text");
    // The two flags choose what is compared, whole addresses here and domains in the next test.
    // Two calls are needed to give each its own reason.
    if (IsInBlockedList(text, true, false))
        Refuse(code, kBlockedAddress, "Blocked Address");
    if (IsInBlockedList(text, false, true))
        Refuse(code, kBlockedDomain, "Blocked Domain");
    if (!group.isEmpty()) {
        // Only the results -1 and 9 refuse the address; any other lets it go on to the next test.
        // Without a group this look-up is skipped.
        const int removal = MemberLayerHost().CheckPreviouslyRemovedAddress(text, group, true);
        if (removal == -1)
            Refuse(code, kUnsubscribedBefore, "Unsubscribed Address");
        if (removal == 9)
            Refuse(code, kRemovedAsUndeliverable, "Undeliverable Address");
    }
    if (!country.isEmpty() && blocking.IsBlockedCountry(country))
        Refuse(code, kBlockedCountry, "Blocked Country");
    if (blocking.BlockInvalidTlds && !EmailAddressHasKnownTLD(text))
        Refuse(code, kUnknownTopLevelDomain, "Invalid TLD");
}

/// The question of CheckGroup, by who asks and whether a group was named.
QString GroupPrompt(const QString& group, GroupCheckKind kind)
{
    // Each case in this inner switch returns, so the wordings further down can count on a group
    // name to quote.
    if (group.isEmpty()) {
        switch (kind) {
        case GroupCheckKind::Subscribe:
            return "A member subscribing to your mailing list has not specified a group. Select the group to "
                   "subscribe them to:";
        case GroupCheckKind::Unsubscribe:
            return "A member unsubscribing from your mailing list has not specified a group. From which group "
                   "should they be removed?";
        case GroupCheckKind::Administrator:
            return "You have not specified a group. Choose a group from your mailing list:";
        }
    }
    switch (kind) {
    case GroupCheckKind::Subscribe:
        return Format("A member subscribing to your mailing list has specified an unknown group, \"%s\". ", group) +
               "Add this group to your mailing list?";
    case GroupCheckKind::Unsubscribe:
        return Format("A member unsubscribing from your mailing list has specified an unknown group, \"%s\". ", group) +
               "From which group should they be removed?";
    // Leaves the switch for the return at the end, which holds the administrator's wording.
    case GroupCheckKind::Administrator: break;
    }
    return Format("You have specified an unknown group, \"%s\". ", group) + "Add this group to your mailing list?";
}

// Surrounding spaces and letter case do not matter: " all groups " matches, "all-groups" does not.
bool IsAllGroupsText(const QString& text)
{
    const QString upper = UpperAZ(text.trimmed());
    return upper == u"ALL" || upper == u"ALL_GROUPS" || upper == u"ALL GROUPS";
}

}  // namespace

bool ValidEmailAddressEx(TSmtpAddress& address, bool checkBlocking, const QString& group, const QString& country,
                         int& code, bool repair)
{
    // Callers have to go by the result first: a look-up that raises by itself gives false without
    // setting a reason here.
    code = kAddressAccepted;
    try {
        // Syntax comes first because it may repair the address, and the blocking tests then read
        // the corrected text.
        CheckSyntax(address, code, repair);
        if (checkBlocking)
            CheckBlocking(address, group, country, code);
        return true;
    } catch (const std::exception&) {
        // A refusal, or a look-up that failed: either way the address does not pass.
        return false;
    }
}

bool ValidEmailAddress(const TSmtpAddress& address, bool checkBlocking, const QString& group, const QString& country)
{
    // The full check takes a changeable address and a code. Here repair is off and both are
    // dropped, so the caller's address stays as it is.
    TSmtpAddress copy = address;
    int code = 0;
    return ValidEmailAddressEx(copy, checkBlocking, group, country, code, false);
}

bool ValidEmailAddressText(const QString& text, bool checkBlocking, const QString& group, const QString& country)
{
    return ValidEmailAddress(TextToSmtpAddress(text), checkBlocking, group, country);
}

// Takes the first suggestion that is itself valid and replaces only the address part, so the name
// stays. Without such a suggestion nothing is changed.
bool CorrectSmtpAddress(TSmtpAddress& address)
{
    QStringList suggestions;
    SuggestEmailAddressCorrections(address.GetAddress(), suggestions, false);
    for (const QString& suggestion : suggestions)
        if (IsValidEmailAddress(suggestion)) {
            address.Address = suggestion;
            return true;
        }
    return false;
}

QString GetEmailErrorCode(int code)
{
    if (code == 0)
        return "Unknown error occured!";
    // Codes 1 to 11 are worded by the address checker's own function, the rest by the switch
    // below.
    if (code >= 1 && code <= 11)
        return GetEmailAddressErrorText(code);
    switch (code) {
    case kExceptionText: return "E-mail address contains Exception text as specified in Options";
    case kBlockedAddress: return "E-mail Address found in the Blocked Addresses list";
    case kUnsubscribedBefore:
        return Instance<TBlockingOptions>().BlockAdminDeletionsFromResubscribing
                   ? "E-mail address found in the Unsubscribed or Deleted Members list"
                   : "E-mail address found in the Unsubscribed Members list";
    case kBlockedCountry: return "User is from a country that has been blocked";
    case kBlockedDomain: return "E-mail Domain found in the Blocked Addresses list";
    case kRemovedAsUndeliverable:
        return "E-mail address was previously removed from the database after too many undeliverable messages";
    case kUnknownTopLevelDomain: return "E-mail Address has an invalid (or unknown) Top-Level Domain";
    case kNoAtSign: return "A valid e-mail address was not specified";
    default: return "Invalid error code!";
    }
}

QString GetEmailErrorText(const TSmtpAddress& address)
{
    // Runs the check afresh without a group or country, so refusals for an earlier removal or a
    // blocked country do not come up here. An address with no other fault gives "Unknown".
    TSmtpAddress copy = address;
    int code = 0;
    if (ValidEmailAddressEx(copy, true, {}, {}, code, false))
        return "Unknown";
    return GetEmailErrorCode(code);
}

bool SupportedGroup(const QString& group)
{
    return !group.trimmed().isEmpty() && GroupExists(group, false);
}

// With confirmOnly the user can only accept or reject the name as typed. Otherwise a selection
// dialog opens, which can replace both the group and the address. The return value says whether
// the caller may go on.
bool CheckGroup(QString& group, bool showAddress, TSmtpAddress& address, GroupCheckKind kind, bool confirmOnly)
{
    AddToDebugLog("CheckGroup", "Start, Group=%s", group);
    if (SupportedGroup(group))
        return true;
    const QString prompt = GroupPrompt(group, kind);

    bool result = false;
    if (confirmOnly) {
        // With no name there is nothing to confirm, so the user is only told and the result stays
        // false.
        if (group.isEmpty()) {
            ShowInformation("You have not specified a group.");
        } else {
            result = Confirm(
                Format("You have specified an unknown group: \"%s\". Are you sure you want to continue?", group));
        }
    } else {
        AddToDebugLog("CheckGroup", "GetGroup_bool");
        QString chosen = kind == GroupCheckKind::Subscribe ? ProperCase(group, true) : group;
        // The dialog works on copies, so that cancelling it leaves the caller's group and address
        // untouched.
        TSmtpAddress edited = address;
        result = MemberLayerHost().SelectGroup("Choose Group", prompt, kind == GroupCheckKind::Unsubscribe, showAddress,
                                               chosen, edited);
        if (result) {
            group = chosen;
            address = edited;
        }
    }
    // A group chosen or confirmed here exists afterwards; one to leave need not.
    if (result && kind != GroupCheckKind::Unsubscribe && !group.isEmpty())
        CreateGroup({.Name = group});
    AddToDebugLog("CheckGroup", "End");
    return result;
}

bool CheckGroup(QString& group, GroupCheckKind kind, bool confirmOnly)
{
    // Stands in for the address this version does not offer; whatever the dialog puts there is
    // dropped.
    TSmtpAddress none;
    return CheckGroup(group, false, none, kind, confirmOnly);
}

bool CheckGroupSupported_GroupsCombo(QString& text, bool allowAll, bool allowList, bool confirmOnlyForList)
{
    AddToDebugLog("CheckGroup_Tcombo", "Start");
    if (IsAllGroupsText(text)) {
        // The text is not changed, so a caller that allows all groups must still recognise the
        // word itself.
        if (!allowAll)
            ShowInformation("You cannot specify \"ALL\" as a group.");
        return allowAll;
    }
    if (text.trimmed().isEmpty()) {
        if (allowAll)
            return Confirm("You have not specified a group. Do you want to process as \"All Groups\"?");
        ShowInformation("You have not specified a group.");
        return false;
    }
    const bool hasComma = text.contains(u',');
    // An apostrophe alone does not make a list. With allowList, "O'Neil" is checked as one name
    // and "A,B" goes to the loop below; without it, both end in the message about commas and
    // apostrophes.
    if (!hasComma && (!text.contains(u'\'') || allowList)) {
        AddToDebugLog("CheckGroup_Tcombo", "Calling CheckGroup 2");
        QString group = text;
        const bool result = CheckGroup(group, GroupCheckKind::Administrator, true);
        text = group;
        AddToDebugLog("CheckGroup_Tcombo", "End");
        return result;
    }
    if (!allowList) {
        ShowInformation("Group names cannot contain commas or apostrophes.");
        return false;
    }
    QStringList names;
    // Starts as false, so that text made only of commas and spaces, such as ", ,", is refused.
    bool result = false;
    for (const QString& item : text.split(u',')) {
        QString group = item.trimmed();
        if (group.isEmpty())
            continue;
        AddToDebugLog("CheckGroup_Tcombo", "Calling CheckGroup");
        // The first refused name ends the loop, so the final result is true only if every name
        // passed. Groups created for earlier names remain.
        result = CheckGroup(group, GroupCheckKind::Administrator, confirmOnlyForList);
        names << group;
        if (!result)
            break;
    }
    // A refused list keeps its text as typed. An accepted one is rebuilt from the checked names:
    // "A, ,B" becomes "A,B", with any name that was replaced in the dialog.
    if (result)
        text = names.join(",");
    return result;
}
