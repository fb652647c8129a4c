/*
 * Carries out the single actions of a synchronisation run, one contact or member per call, and
 * reports for each whether the run goes on and whether the action failed. Each action passes
 * RunAction a body that looks its records up again before it changes either side; an exception
 * from the body ends that action and goes to HandleSyncError, which logs it and may ask the user.
 * The actions share the current member, which VerifySyncMember sets and the copy, update and
 * removal calls then work on without being given an ID. They also share the context, whose prompt
 * flag, blocked list and error list carry over from one action to the next.
 */
#include "exchange/contact_sync_actions.h"

#include "database/change_reasons.h"
#include "database/current_member.h"
#include "database/data_module.h"
#include "database/member_lookup.h"
#include "database/tables/member_table.h"
#include "exchange/contacts_export.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/languages.h"
#include "foundation/log_file.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/text.h"
#include "mailstore/contact_folder.h"
#include "mailstore/mail_program/contact_details.h"
#include "members/group_name_rules.h"
#include "members/history_codes.h"
#include "members/member_groups.h"
#include "members/member_history.h"
#include "members/member_host.h"
#include "members/member_messages.h"
#include "members/member_records.h"
#include "members/membership.h"
#include "members/membership_changes.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "requests/subscribe.h"
#include "sending/send_tasks.h"

#include <exception>

namespace {

/// Delete due to synchronisation, as the membership statistics count it.
constexpr int kSyncRemovalReason = -9;

/// Runs the body of an action and turns whatever it raises into the shared error handling.
template <typename Body>
SyncActionOutcome RunAction(SyncActionContext& context, const QString& logLine, int errorCode, int memberId,
                            const TSmtpAddress& party, const QString& actionText, Body&& body)
{
    const auto hourglass = ShowHourglass();
    // Logged before the body runs, so that a failed action shows its start line first and the
    // ERROR line after it.
    context.Log.Add(logLine + party.GetAddress());
    try {
        body();
        return {};
    } catch (const std::exception& error) {
        // Only exceptions derived from std::exception end here; anything else leaves the action
        // and reaches the caller.
        const bool goOn = HandleSyncError(memberId, party, errorCode, ErrorText(error), actionText,
                                          context.PromptOnError, context.Log);
        // Failed stays true even when the user chooses to continue: GoOn steers the run, Failed
        // describes this one row.
        return {.GoOn = goOn, .Failed = true};
    }
}

// Decides whether GetSyncContact may compare a contact's address with the expected one.
bool UsesExtendedInterface()
{
    return Instance<TOutlookSettings>().GetUseExtendedMAPI();
}

}  // namespace

// Text without a comma is cleaned as one name. A list such as "Friends,Work" is split, each item
// is cleaned on its own, and the results are joined with a bare comma. The result is empty when no
// item is left, and SyncUpdateQVNMember handles that case.
QString CategoriesToGroups(const QString& categories)
{
    if (!categories.contains(u','))
        return CleanGroupNames(categories.trimmed());
    QStringList groups;
    for (const QString& item : SplitCommaList(categories, false, true))
        if (!item.isEmpty())
            groups.append(CleanGroupNames(item));
    return groups.join(u',');
}

// Turns "Key_Clients,Staff" into "Key Clients,Staff"; the commas stay. The change can't be undone
// from the result, since "A_B" and "A B" both give "A B".
QString GroupNamesToCategories(const QString& groups)
{
    QString categories = groups;
    return categories.replace(u'_', u' ');
}

// Makes the member current and confirms that it still has the address that the action was planned
// for, ignoring case. It must run before any call that works on the current member.
void VerifySyncMember(int memberIndex, const TSmtpAddress& party)
{
    // The order matters: the address is read from the current member, so it means something only
    // once the look-up has succeeded.
    if (!LocateMemberByID(memberIndex, true) ||
        GetCurrentMemberAddress().GetAddress().compare(party.GetAddress(), Qt::CaseInsensitive) != 0)
        throw EError("Could not find member in QVN");
}

// Finds the contact by its entry ID; an item of another kind counts as not found. The actions that
// write to the member list ask for the address check, while those that change or delete the
// contact rely on the entry ID alone.
ContactItem GetSyncContact(const ContactFolder& contacts, const QString& entryID, const TSmtpAddress& party,
                           bool checkAddress)
{
    const std::optional<ContactFolderItem> item = contacts.ItemByEntryID(entryID);
    if (!item || !std::holds_alternative<ContactItem>(*item))
        throw EError("Could not find contact in Outlook");
    ContactItem contact = std::get<ContactItem>(*item);
    // With the extended interface off, the address is not compared, even if the caller asked for
    // it.
    if (checkAddress && UsesExtendedInterface() &&
        contact.Get(ContactProperty::Email1Address).trimmed().compare(party.GetAddress(), Qt::CaseInsensitive) != 0)
        throw EError("Could not identify contact in Outlook");
    return contact;
}

// Returns whether the run goes on. The log and the history are written before the user is asked,
// so the error is recorded whatever the answer.
bool HandleSyncError(int memberId, const TSmtpAddress& party, int historyCode, const QString& message,
                     const QString& actionText, bool& promptOnError, TVtLogFile& log)
{
    log.Add(Format("ERROR %s, %s: %s", actionText, party.GetAddress(), message));
    AddToHistoryEx(memberId, party, historyCode, message);
    if (!promptOnError)
        return true;
    const Answer answer =
        MessageDialog({.Text = Format("An error was encountered %s, %s: ", actionText, party.GetAddress()) + "\n\n" +
                               message + "\n\nDo you want to continue synchronizing?",
                       .Type = MessageType::Error,
                       .Buttons = {Answer::Yes, Answer::No, Answer::YesToAll}});
    if (answer == Answer::No)
        return false;
    // The flag is the context's own, passed by reference, so later errors of the same run are
    // recorded without a prompt.
    if (answer == Answer::YesToAll)
        promptOnError = false;
    return true;
}

SyncActionOutcome SyncAddToOutlook(SyncActionContext& context, int memberIndex, const TSmtpAddress& party)
{
    return RunAction(context, "Add to Outlook: ", HistoryCode::SyncErrorAddingContact, memberIndex, party,
                     "adding the Outlook contact", [&] {
                         VerifySyncMember(memberIndex, party);
                         // Created only after the member is verified, so that a member who can't
                         // be found leaves no new contact behind.
                         ContactItem contact = context.Contacts.AddContact();
                         CopyCurrentMemberToOutlookContact(contact, context.CategoriesAreGroups);
                         AddToHistoryEx(memberIndex, party, HistoryCode::SyncContactAdded);
                     });
}

SyncActionOutcome SyncUpdateOutlookContact(SyncActionContext& context, const QString& entryID, int memberIndex,
                                           const TSmtpAddress& party)
{
    return RunAction(context, "Update Outlook Contact: ", HistoryCode::SyncErrorUpdatingContact, memberIndex, party,
                     "updating the Outlook contact", [&] {
                         VerifySyncMember(memberIndex, party);
                         ContactItem contact = GetSyncContact(context.Contacts, entryID, party, false);
                         CopyCurrentMemberToOutlookContact(contact, context.CategoriesAreGroups);
                         AddToHistoryEx(memberIndex, party, HistoryCode::SyncContactUpdated);
                     });
}

// No member takes part, so a failure is recorded under member ID 0, and success by address alone.
SyncActionOutcome SyncDeleteOutlookContact(SyncActionContext& context, const QString& entryID,
                                           const TSmtpAddress& party)
{
    return RunAction(context, "Delete Outlook Contact: ", HistoryCode::SyncErrorDeletingContact, 0, party,
                     "deleting the Outlook contact", [&] {
                         ContactItem contact = GetSyncContact(context.Contacts, entryID, party, false);
                         contact.Delete();
                         AddToHistory(party, HistoryCode::SyncContactDeleted);
                     });
}

// A refused address is not a failure: the body returns normally, so the outcome does not have
// Failed set, and the refusal is passed on through BlockedList, ErrorsList and the log.
SyncActionOutcome SyncAddToQVN(SyncActionContext& context, const QString& entryID, const TSmtpAddress& party)
{
    return RunAction(
        context, "Add to QVN: ", HistoryCode::SyncErrorAddingMember, 0, party, "adding the QVN member", [&] {
            const ContactItem contact = GetSyncContact(context.Contacts, entryID, party, true);
            ContactDetails details;
            GetDetailsFromOutlookContact(context.Store, contact, details, false);
            // When categories serve as groups, AddContactsToGroup is not consulted here, even if
            // the categories yield no group.
            const QString groups =
                context.CategoriesAreGroups ? CategoriesToGroups(details.Categories) : context.AddContactsToGroup;
            // Added as an import is: the blocking rules and locked groups apply, missing groups are made.
            const bool added = ProcessSubscribe({.Address = details.Email1,
                                                 .Group = groups,
                                                 .Details = details.Details,
                                                 .Language = details.Language,
                                                 .JoinReason = EncodeChangeReason(ChangeReason::OutlookSync),
                                                 .IgnoreBlocking = false,
                                                 .SendAcknowledgements = context.SendAcknowledgements,
                                                 .Source = RequestSource::Import,
                                                 .HistoryMode = RequestHistory::Always,
                                                 .WrongGroupAction = RequestGroupAction::CreateGroup,
                                                 .NoGroupAction = RequestGroupAction::DefaultGroup});
            if (added) {
                // Relies on the new member being the current one after ProcessSubscribe.
                AddToHistoryEx(GetCurrentMemberID(), party, HistoryCode::SyncMemberAdded);
                return;
            }
            const QString address = details.Email1.GetAddress();
            context.BlockedList.append(address);
            QString reason = LastResultText();
            if (reason.isEmpty())
                reason = "Unexpected error";
            // An ignored address appears in the blocked list and the log only; other refusals also
            // get a history row and an entry in ErrorsList.
            if (MemberLayerHost().IsIgnoredAddress(details.Email1)) {
                reason = "Address in Ignore list";
            } else {
                context.ErrorsList.append(reason + "|" + address);
                AddToHistoryEx(0, party, HistoryCode::SyncMemberBlocked, reason);
            }
            context.Log.Add(Format("EMAIL BLOCKED BY RULE, %s: %s", party.GetAddress(), reason));
        });
}

SyncActionOutcome SyncUpdateQVNMember(SyncActionContext& context, int memberIndex, const QString& entryID,
                                      const TSmtpAddress& party)
{
    return RunAction(
        context, "Update QVN Member: ", HistoryCode::SyncErrorUpdatingMember, memberIndex, party,
        "updating the QVN member", [&] {
            VerifySyncMember(memberIndex, party);
            const ContactItem contact = GetSyncContact(context.Contacts, entryID, party, true);
            ContactDetails details;
            GetDetailsFromOutlookContact(context.Store, contact, details, false);
            // Must be worked out before SetCurrentMemberEmail, which overwrites the stored
            // address. A difference can arise when the extended interface is off, since
            // GetSyncContact then accepts a contact whose address has changed. A change of case
            // alone does not count.
            const bool addressChanged =
                dmQV().tblMain.Get(Member::Email).trimmed().compare(details.Email1.GetAddress(), Qt::CaseInsensitive) !=
                0;
            SetCurrentMemberEmail(details.Email1, true);
            SetCurrentMemberAddressFields({.FullName = details.Email1.Name,
                                           .Fields = details.Details,
                                           .SelfEdit = true,
                                           .OverwriteAll = true,
                                           .Language = details.Language});
            if (addressChanged)
                UpdateSendTaskRecipientAddress(memberIndex, details.Email1);
            // A contact without categories leaves the member's groups as they are, rather than
            // emptying them.
            if (context.CategoriesAreGroups && !details.Categories.trimmed().isEmpty()) {
                QString groups = CategoriesToGroups(details.Categories);
                // Reached when the categories hold some text but no usable group name, for example
                // only separators.
                if (groups.isEmpty())
                    groups = context.AddContactsToGroup;
                // A false result is turned into an exception, so that the row counts as failed and
                // the success entry below is not written.
                if (!SetCurrentMemberGroups(groups, EncodeChangeReason(ChangeReason::OutlookSync),
                                            context.SendAcknowledgements, false, int(RequestGroupAction::CreateGroup),
                                            true))
                    throw EError("Error encountered setting group membership for " + details.Email1.GetAddress());
            }
            AddToHistoryEx(memberIndex, party, HistoryCode::SyncMemberUpdated);
        });
}

SyncActionOutcome SyncDeleteQVNMember(SyncActionContext& context, int memberIndex, const TSmtpAddress& party)
{
    return RunAction(context, "Delete QVN Member: ", HistoryCode::SyncErrorDeletingMember, memberIndex, party,
                     "deleting the QVN member", [&] {
                         VerifySyncMember(memberIndex, party);
                         // The history code goes in with the removal, so no separate history call
                         // follows. A false result becomes an exception, which makes the outcome a
                         // failure.
                         if (!RemoveCurrentMemberAndSubbedGroups(kSyncRemovalReason, "Delete due to synchronization",
                                                                 false, Now(), HistoryCode::SyncMemberDeleted, true))
                             throw EError("Unable to delete member");
                     });
}
