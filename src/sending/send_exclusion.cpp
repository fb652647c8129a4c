/*
 * Decides whether one recipient is left out of a mailing, and words the reason. Decide reads the
 * member's facts, runs its tests in a fixed order and stops at the first that applies;
 * IsMemberExcludedFromSending logs the outcome when it is an exclusion. With IsMember set, the
 * members cursor must already stand on the recipient, because the row is read without comparing
 * its address. The excluded list is brought to lower case once, so that each recipient costs only
 * set look-ups.
 */
#include "sending/send_exclusion.h"

#include "database/data_module.h"
#include "database/tables.h"
#include "foundation/address_list_entries.h"
#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/foundation_host.h"
#include "foundation/settings/sending_settings.h"
#include "members/blocked_list.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "sending/removed_addresses.h"
#include "sending/sms_address.h"

namespace {

// The defaults are the facts of a non-member: no vacation, no recent mailing, and a postal address
// taken as present.
struct RecipientFacts {
    bool Vacation = false;
    bool SentRecently = false;
    bool HasPostal = true;
};

RecipientFacts FactsOf(const ExclusionCheck& check)
{
    if (!check.IsMember)
        return {};
    const Table& member = dmQV().tblMain;
    RecipientFacts facts;
    facts.Vacation = member.Get(Member::Vacation);
    // With Days at 7, a mailing six days ago counts as recent and one exactly seven days ago does
    // not. Days of 0 switches the test off.
    facts.SentRecently = check.Days > 0 && member.Get(Member::AdminSentDate) > Now().AddDays(-check.Days);
    // Address and city must both hold more than blanks.
    facts.HasPostal = !member.Get(Member::Address).trimmed().isEmpty() && !member.Get(Member::City).trimmed().isEmpty();
    return facts;
}

bool RemovedBefore(const ExclusionCheck& check)
{
    // Decides whether an earlier removal as undeliverable counts like an unsubscription in the
    // look-up below.
    const bool undeliverable = Instance<TSendExclusionSettings>().ExcludeUndeliverableWithUnsubscribers;
    if (CheckPreviouslyRemovedAddress(check.Address, {}, undeliverable) != kNotRemovedBefore)
        return true;
    // Whoever is not a member now and unsubscribed once stays left out, whatever the re-subscription rule says of
    // rejoining: a file or a typed list must not bring back someone who asked to go. A member may have rejoined.
    return !check.IsMember && EmailInUnsubscribedTable(check.Address, {});
}

bool NeverSendTo(const ExclusionCheck& check)
{
    if (Foundation().IsRestrictedAddress(check.Address))
        return true;
    const QString list = check.NeverSendList ? *check.NeverSendList : NeverSendList();
    return AddressInCommaList(check.Address, list);
}

ExclusionReason Decide(const ExclusionCheck& check)
{
    const RecipientFacts facts = FactsOf(check);
    const bool empty = check.Address.trimmed().isEmpty();
    if (check.Kind == ContactKind::Email && empty)
        return ExclusionReason::NoEmailAddress;
    if (check.Kind == ContactKind::Mobile && empty)
        return ExclusionReason::NoMobileNumber;
    if (check.Kind == ContactKind::Postal && !facts.HasPostal && check.RequirePostal)
        return ExclusionReason::NoPostalAddress;
    if (facts.SentRecently)
        return ExclusionReason::SentRecently;
    if (check.Excluded && !check.Excluded->IsEmpty()) {
        // A mobile number that is not found as a number still goes through the address test below.
        if (check.Kind == ContactKind::Mobile && check.Excluded->HoldsNumber(check.Address))
            return ExclusionReason::ExcludedList;
        if (check.Excluded->HoldsAddress(check.Address))
            return ExclusionReason::ExcludedList;
    }
    // Letters are tested here too, by whatever address the check carries.
    if (check.ExcludeUnsubscribed && check.Kind != ContactKind::Mobile) {
        if (RemovedBefore(check))
            return ExclusionReason::Unsubscribed;
        if (IsInBlockedList(check.Address, true, true))
            return ExclusionReason::Blocked;
    }
    if (check.Kind == ContactKind::Email && NeverSendTo(check))
        return ExclusionReason::Blocked;
    // Being last, vacation is reported only when nothing else applies: a blocked member on
    // vacation gives Blocked.
    if (facts.Vacation)
        return ExclusionReason::Vacation;
    return ExclusionReason::NotExcluded;
}

}  // namespace

ExcludedRecipients::ExcludedRecipients(const QStringList& entries)
{
    for (const QString& entry : entries) {
        const QString text = entry.trimmed().toLower();
        if (text.isEmpty())
            continue;
        m_entries.insert(text);
        // "Name <address>" lines match by their address.
        if (HasBracketedAddress(text))
            m_entries.insert(ExtractEmailAddress(text).toLower());
    }
}

bool ExcludedRecipients::HoldsAddress(const QString& address) const
{
    const QString bare = ExtractEmailAddress(address).toLower();
    // The check for an empty result keeps text without an address from matching anything.
    return !bare.isEmpty() && (m_entries.contains(bare) || m_entries.contains(DomainWildcard(bare).toLower()));
}

bool ExcludedRecipients::HoldsNumber(const QString& text) const
{
    const QString number = ExtractPhoneNumber(text).toLower();
    // Text without a number in it matches nothing.
    return !number.isEmpty() && m_entries.contains(number);
}

ExclusionReason IsMemberExcludedFromSending(const ExclusionCheck& check)
{
    const ExclusionReason reason = Decide(check);
    if (reason != ExclusionReason::NotExcluded)
        AddToDebugLog("IsMemberExcludedFromSending", "Excluded: %s",
                      ExclusionReasonText(reason, check.Address, check.Days));
    return reason;
}

QString ExclusionReasonText(ExclusionReason reason, const QString& address, int days)
{
    const QString who = address.isEmpty() ? QString("Contact") : address;
    // There is no default case, so a compiler can warn when a new reason lacks its text. The line
    // after the switch answers for numbers outside the enum.
    switch (reason) {
    case ExclusionReason::NotExcluded: return Format("%s is not excluded", who);
    case ExclusionReason::ExcludedList: return Format("%s is listed in your excluded recipients list", who);
    case ExclusionReason::Vacation: return Format("%s has enabled vacation mode", who);
    case ExclusionReason::SentRecently: return Format("%s has been sent an email in the last %d days", who, days);
    case ExclusionReason::Unsubscribed: return Format("%s was found in your Unsubscribed Addresses list", who);
    case ExclusionReason::NoEmailAddress: return Format("%s does not have an email address", who);
    case ExclusionReason::NoMobileNumber: return Format("%s does not have a mobile phone number", who);
    case ExclusionReason::NoPostalAddress: return Format("%s does not have a postal address", who);
    case ExclusionReason::Blocked: return Format("%s is a blocked email address", who);
    }
    return "Unknown Status";
}
