#pragma once

#include "foundation/smtp_address.h"

#include <QString>
#include <QStringList>

class ContactFolder;
class ContactItem;
class MailProgram;
class TVtLogFile;

// The six things that a contact synchronisation does to one member or one contact of the store's contacts folder:
// add, update or delete a contact from a member, and add, update or delete a member from a contact. Each writes its
// line to the synchronisation log first, and one history row at its end. None raises: an error of any of them goes
// to HandleSyncError, which logs it, records it and, while the run still asks, lets the user stop the run.
//
// An action tells its caller two things: whether the run goes on, and whether the action itself failed. A failed row
// must be tried again at the next run, so the run neither counts it as done nor stamps its member as synchronised;
// that is why the second answer exists beside the first.
//
// A contact is found by its EntryID in the contacts folder that the run works on. Where the extended interface is in
// effect, a contact read to change a member must still carry the party's address, so that a card that the sync tool
// replaced by another person's is never copied into the wrong member.

/// What an action came to.
struct SyncActionOutcome {
    bool GoOn = true;     ///< False: the user chose to stop the run.
    bool Failed = false;  ///< The action ended in HandleSyncError: nothing of it counts as done.
};

/// What the run gives every action: the log, the lists it keeps and whether errors are still asked about.
struct SyncActionContext {
    TVtLogFile& Log;
    /// Cleared by the error question's "Yes to All"; from then on errors are only logged and recorded.
    bool& PromptOnError;
    /// Lines of reason, "|" and address, for the processing summary.
    QStringList& ErrorsList;
    /// The addresses that the list refused, which the run will never delete from the contacts.
    QStringList& BlockedList;
    /// The contacts folder of the run.
    const ContactFolder& Contacts;
    /// The program's desktop store, whose host is asked about directory addresses.
    MailProgram& Store;
    bool CategoriesAreGroups = true;
    QString AddContactsToGroup;
    bool SendAcknowledgements = false;
};

SyncActionOutcome SyncAddToOutlook(SyncActionContext& context, int memberIndex, const TSmtpAddress& party);
SyncActionOutcome SyncUpdateOutlookContact(SyncActionContext& context, const QString& entryID, int memberIndex,
                                           const TSmtpAddress& party);
SyncActionOutcome SyncDeleteOutlookContact(SyncActionContext& context, const QString& entryID,
                                           const TSmtpAddress& party);
SyncActionOutcome SyncAddToQVN(SyncActionContext& context, const QString& entryID, const TSmtpAddress& party);
SyncActionOutcome SyncUpdateQVNMember(SyncActionContext& context, int memberIndex, const QString& entryID,
                                      const TSmtpAddress& party);
SyncActionOutcome SyncDeleteQVNMember(SyncActionContext& context, int memberIndex, const TSmtpAddress& party);

/// Makes the member current, or raises "Could not find member in QVN" when it is gone or has another address.
void VerifySyncMember(int memberIndex, const TSmtpAddress& party);
/// The contact of the EntryID. Raises "Could not find contact in Outlook" when there is none, and, with checkAddress
/// while the extended interface is in effect, "Could not identify contact in Outlook" when it has another address.
ContactItem GetSyncContact(const ContactFolder& contacts, const QString& entryID, const TSmtpAddress& party,
                           bool checkAddress);

/// Logs and records the error and, while promptOnError is set, asks whether to go on. The result is whether the run
/// goes on; the action that called it has failed in any case.
bool HandleSyncError(int memberId, const TSmtpAddress& party, int historyCode, const QString& message,
                     const QString& actionText, bool& promptOnError, TVtLogFile& log);

/// Categories "Friends, Golf Club" as the groups "Friends,Golf_Club".
QString CategoriesToGroups(const QString& categories);
/// Group names as categories: every "_" becomes a blank.
QString GroupNamesToCategories(const QString& groups);
