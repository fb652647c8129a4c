/*
 * Carries out a member's request to change address, details or groups, and turns it into an
 * unsubscribe or subscribe where that fits better. The steps share the current member:
 * LocateMemberToModify makes the right record current, and UpdateDetails and the group change then
 * write to whichever record that is, so the locating must come first. The outcome is the return
 * value, with the reason for a failure left in LastResultText.
 */
#include "requests/modify.h"

#include "database/change_reasons.h"
#include "database/current_member.h"
#include "database/member_lookup.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "members/address_changes.h"
#include "members/address_check.h"
#include "members/group_editing.h"
#include "members/history_codes.h"
#include "members/member_history.h"
#include "members/member_messages.h"
#include "members/member_records.h"
#include "members/membership_changes.h"
#include "platform/clock.h"
#include "requests/request_outcome.h"
#include "requests/subscribe.h"
#include "requests/unsubscribe.h"
#include "sending/send_tasks.h"

namespace {

constexpr char kLogTag[] = "ProcessModifyUserEntry";
/// The group action of the new group set: a group that does not exist yet is created.
constexpr int kCreateMissingGroups = 3;

/// Finds the member of the request, changing its address first when the new address belongs to a member too. The
/// member found is the current one; address becomes the address to use from here on.
bool LocateMemberToModify(const ModifyRequest& request, TSmtpAddress& address)
{
    bool found = LocateMemberByAddress(request.Address);
    AddToDebugLog(kLogTag, "Found %s: %s", request.Address.GetAddress(), found);
    // Only a real address may replace one: a text that merely holds a personalization token is none.
    if (!IsValidEmailAddress(request.NewAddress.GetAddress()))
        return found;

    AddToDebugLog(kLogTag, "Update to %s", request.NewAddress.GetAddress());
    // Locating moves the current member as well as answering, so after this call the old address's
    // record may no longer be current. Each branch below therefore has to end on the record that
    // is to be edited.
    const bool newFound = LocateMemberByAddress(request.NewAddress);
    if (!found) {
        found = newFound;
    } else if (newFound) {
        // Both addresses have a member, so the address change routine has to settle the two before
        // the result is located again under the new address.
        if (!ChangeEmailAddressOrDomain(request.Address, request.NewAddress,
                                        {.SendAcknowledgement = request.SendAcknowledgements}))
            throw EError("Error encountered updating email address for " + request.Address.GetAddress());
        found = LocateMemberByAddress(request.NewAddress);
    } else {
        // Only the old address is known. Its record is made current again after the search for the
        // new one; the stored address is still the old one until UpdateDetails writes it.
        found = LocateMemberByAddress(request.Address);
    }
    address = request.NewAddress;
    if (address.Name.isEmpty())
        address.Name = request.Address.Name;
    return found;
}

void UpdateDetails(const ModifyRequest& request, const TSmtpAddress& address)
{
    AddToDebugLog(kLogTag, "Update user details, e.g. %s", address.Name);
    // Read before the email is set below, since the comparison further down needs the address as
    // it was.
    const TSmtpAddress stored = GetCurrentMemberAddress();
    const int memberId = GetCurrentMemberID();
    SetCurrentMemberEmail(address, true);
    SetCurrentMemberAddressFields({.FullName = address.Name,
                                   .Fields = request.Details,
                                   .SelfEdit = true,
                                   .OverwriteAll = false,
                                   .CustomFields = request.CustomFields.isEmpty() ? nullptr : &request.CustomFields,
                                   .Language = request.Language});
    if (stored.GetAddress().compare(address.GetAddress(), Qt::CaseInsensitive) != 0)
        UpdateSendTaskRecipientAddress(memberId, address);
    AddToHistoryEx(memberId, address, HistoryCode::MemberUpdatedDetails, {}, 0, Now());
}

}  // namespace

bool ProcessModifyUserEntry(const ModifyRequest& request)
{
    AddToDebugLog(kLogTag, "Start: %s", request.Address.GetAddress());
    LastResultText().clear();
    // A lone "-" stands for no groups: " - " and an empty text both give an empty list here.
    const QString groups = request.Groups.trimmed() == "-" ? QString() : request.Groups.trimmed();

    // An empty list means leaving every group only when the request updates groups. This branch
    // returns before the try block, so an exception from the unsubscribe reaches the caller
    // whatever RaiseErrors says.
    if (request.UpdateGroups && groups.isEmpty()) {
        AddToDebugLog(kLogTag, "No groups, so unsub");
        return ProcessUnsubscribe({.Group = "ALL GROUPS",
                                   .Address = request.Address,
                                   .Details = request.Details,
                                   .Language = request.Language,
                                   .JoinReason = request.JoinReason,
                                   .RequestDate = request.RequestDate,
                                   .IgnoreBlocking = request.IgnoreBlocking,
                                   .SendAcknowledgements = request.SendAcknowledgements,
                                   .DoubleOptIn = request.DoubleOptIn,
                                   .Source = RequestSource::Member,
                                   .HistoryMode = request.HistoryMode});
    }

    try {
        TSmtpAddress address = request.Address;
        if (!LocateMemberToModify(request, address)) {
            AddToDebugLog(kLogTag, "Address not found... Subscribe it? %s", request.SubscribeIfNotFound);
            if (!request.SubscribeIfNotFound) {
                LastResultText() = FailureResultText(1);
                return false;
            }
            // The list can be empty here only if the request does not update groups, and then the
            // default group is used. A list that was given is used even if UpdateGroups is off.
            return ProcessSubscribe({.Address = request.Address,
                                     .Group = groups.isEmpty() ? GetDefaultGroupName() : groups,
                                     .Details = request.Details,
                                     .Language = request.Language,
                                     .CustomFields = request.CustomFields,
                                     .JoinReason = request.JoinReason,
                                     .RequestDate = request.RequestDate,
                                     .IgnoreBlocking = request.IgnoreBlocking,
                                     .SendAcknowledgements = request.SendAcknowledgements,
                                     .DoubleOptIn = request.DoubleOptIn,
                                     .Source = RequestSource::Member,
                                     .HistoryMode = request.HistoryMode,
                                     .MessageFile = request.MessageFile,
                                     .IgnoreGroupLock = request.IgnoreGroupLock,
                                     .WrongGroupAction = request.WrongGroupAction,
                                     .BounceCount = request.BounceCount});
        }
        if (request.UpdateDetails)
            UpdateDetails(request, address);
        if (request.UpdateGroups) {
            AddToDebugLog(kLogTag, "Update groups to: %s", groups);
            // A refusal is turned into an exception so that it ends in the same handler as other
            // errors and obeys RaiseErrors.
            if (!SetCurrentMemberGroups(groups, EncodeChangeReason(ChangeReason::WebForm, address.GetAddress()),
                                        request.SendAcknowledgements, request.IgnoreGroupLock, kCreateMissingGroups,
                                        true, request.MessageFile))
                throw EError("Error encountered setting group membership for " + address.GetAddress());
        }
        return true;
    } catch (const std::exception& error) {
        AddToDebugLog(kLogTag, "Exception: %s", ErrorText(error));
        // With RaiseErrors the same exception goes on to the caller and its text is not stored;
        // otherwise the text becomes the result and the caller sees only false.
        if (request.RaiseErrors)
            throw;
        LastResultText() = ErrorText(error);
        return false;
    }
}
