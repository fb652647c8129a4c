#pragma once

#include "members/member_messages.h"
#include "platform/date_time.h"

#include <QString>
#include <QStringList>

// What the members layer asks of the layers above it: the message conditions, the list import, the program's rules
// and options for members, the sending layer's removed list and tasks, the requests layer's messages, and the windows.

struct BlockedMembersRun;

/// The program as the members layer reaches it upward; the program's answers are those of ProgramMemberHost
/// (app/member_host.h), which ConnectLayers provides before anything runs, and a test's those of TestMemberHost.
class MemberHost {
public:
    virtual ~MemberHost() = default;

    // The message conditions.
    /// Compares a value with a term by one of the message conditions' evaluators, ignoring the case of letters.
    virtual bool EvaluateComparison(const QString& evaluator, const QString& value, const QString& term) = 0;
    /// Compares two values by the message conditions' evaluator of that number (0 to 11).
    virtual bool EvaluateCondition(const QString& value, int evaluator, const QString& term, bool caseSensitive) = 0;

    // The list import.
    /// Unsubscribes the members whose addresses the run lists; how many entries were processed.
    virtual int UnsubscribeBlockedMembers(const BlockedMembersRun& run) = 0;

    // The program's rules and options for members.
    /// The address matches the setting IgnoreDomains.
    virtual bool IsIgnoredAddress(const TSmtpAddress& address) = 0;
    /// Completes first, last and full name by the name rule of the program's options.
    virtual void CompleteMemberNames(QString& fullName, QString& firstName, QString& lastName) = 0;
    /// The member-sending options: members may send to the list; who may (0 anyone, 1 members with sending rights,
    /// 2 those of the target group, 3 listed addresses, 4 one group's members); new members get no sending rights.
    virtual bool AllowMemberSending() = 0;
    virtual int ForwardingRights() = 0;
    virtual bool DefaultNoMemberSending() = 0;

    // The sending layer's removed list and tasks.
    /// -1 unsubscribed before, 9 removed as undeliverable (only with countUndeliverable), else -999.
    virtual int CheckPreviouslyRemovedAddress(const QString& address, const QString& group,
                                              bool countUndeliverable) = 0;
    /// Adds the current member to the removed list for the group (-1 with the groups' text); false on failure.
    virtual bool AddCurrentMemberToRemovedList(int groupId, const QString& groupList, int reason, DateTime date) = 0;
    /// A member's pending sending tasks go to its new address.
    virtual void UpdateSendTaskRecipientAddress(int memberId, const QString& newAddress) = 0;
    /// Deletes the current task of the tasks cursor with its files.
    virtual void DeleteCurrentSendingTaskRecord() = 0;

    // The requests layer's messages and removals.
    /// The acknowledgement text of a key, localized or in English.
    virtual QString GetAckString(const QString& key, const QString& address, const QString& other, bool english) = 0;
    virtual void SendEmailUpdateAcknowledgement(const AddressUpdateAcknowledgement& acknowledgement) = 0;
    virtual void SendAutomatedAcknowledgement(const AutomatedAcknowledgement& acknowledgement) = 0;
    /// The welcome message of a membership made elsewhere than in request processing.
    virtual void SendWelcomeMessage(const QString& groupName, int memberId, DateTime date) = 0;
    virtual void DeletePendingRecordsOfMember(int memberId) = 0;
    /// False when the member stays, with LastResultText() saying why.
    virtual bool UnsubscribeCurrentMemberFromAllGroups() = 0;

    // Remote administration.
    /// The keyword of a remote administration command; empty for an unknown code.
    virtual QString RemoteAdminCommandToName(int command) = 0;

    // The windows.
    /// The group-selection dialog: the chosen group (empty for all groups) and the edited address; false on cancel.
    virtual bool SelectGroup(const QString& caption, const QString& heading, bool allowAll, bool showAddress,
                             QString& group, TSmtpAddress& address) = 0;
    /// Reads the addresses (or, with phoneNumbers, the phone numbers) of a structured file through the recipients
    /// dialog; false when the user cancelled it or it failed, which it has reported.
    virtual bool LoadAddressesFromRecipientsFile(const QString& fileName, QStringList& entries, bool phoneNumbers) = 0;
    /// Custom fields were created: the main window's search fields are built again.
    virtual void CustomFieldsChanged() = 0;
    /// The current member joined (true) or left a group outside a transaction: the main window's group grid marks it.
    virtual void GroupHitChanged(int groupId, bool joined) = 0;
    /// The weekly counts of DisplayCounts() changed: the main window's panels are drawn again.
    virtual void WeeklyCountsChanged() = 0;
};

/// The program's MemberHost, for the routines that no caller hands one to: the membership's changes, the members'
/// records, fields, custom fields and statistics, bounces, vacations and the request checks, which every layer above
/// calls as free routines. The subscription and removal runs take it in their constructor.
MemberHost& MemberLayerHost();
