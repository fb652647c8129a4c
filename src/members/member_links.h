#pragma once

#include "foundation/settings/failure_types.h"
#include "foundation/smtp_address.h"
#include "platform/date_time.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

/// An address change's acknowledgement to the member: the text key, who gets it, and whether the change went
/// through.
struct AddressUpdateAcknowledgement {
    QString Key;
    TSmtpAddress Recipient;
    TSmtpAddress Copy;
    QString OldAddress;
    QString NewAddress;
    bool Successful = false;
};

/// An automated acknowledgement sent from a message file of the settings folder.
struct AutomatedAcknowledgement {
    QString Description;
    QString MessageFile;
    TSmtpAddress Recipient;
    int MessageType = 0;
    QString ResultText;
    QString EnglishResultText;
};

/// A row of the processing-error log, as the address changes write it.
struct ErrorLogRow {
    int Action = RequestKind::Modify;  ///< A RequestKind.
    int Origin = 0;                    ///< 1 the administrator, 2 an import, else the member.
    TSmtpAddress Address;
    int FailureCode = 0;
    DateTime Date;
    QString Group;
};

/// What the member routines ask of the rest of the program: the groups, the error log and the main
/// window's rules, which are written elsewhere. The program connects each at start-up. One that is not connected
/// does nothing and reports nothing found, so that a member routine never fails for want of it.
struct MemberLinks {
    // Groups.
    std::function<int(const QString& name, bool showError, bool useCache, bool findDeleted)> GetGroupIDByName;
    std::function<QString(int groupId, bool useCache)> GetGroupNameByID;
    /// Whether the group's row is marked deleted.
    std::function<bool(int groupId)> IsGroupDeleted;
    /// Creates the group, or revives a deleted one of that name; its ID, -1 on failure.
    std::function<int(const QString& name)> CreateGroup;
    /// The IDs of the current member's groups, in the order of its membership rows.
    std::function<QList<int>()> GetCurrentMemberGroupIDs;
    /// The current member's group text: its last joined group when it is in one, else the names joined by commas.
    std::function<QString()> GetCurrentMemberGroupText;
    /// The ID of the default group, created when missing.
    std::function<int()> GetDefaultGroupID;
    /// Joins the current member to a group: 0 done, 1 nothing to do, 2 error.
    std::function<int(int groupId, int changeReason)> AddCurrentMemberToGroup;
    /// Recounts the memberships of a member into its GroupMembership.
    std::function<void(int memberId)> RecountMemberships;
    /// Gives the current member exactly the named groups.
    std::function<bool(const QString& groupNames, int changeReason, const QString& reasonText)> SetCurrentMemberGroups;
    /// Removes the current member with its memberships, as an unsubscribe, deletion or address change (-999).
    std::function<bool(int reason, const QString& logText, DateTime date, int historyCode, bool statistics)>
        RemoveCurrentMemberAndSubbedGroups;
    /// Removes the current member, who is the new list's example, with its memberships: it was never a person, so it
    /// leaves no removed-list row, history or statistics behind.
    std::function<bool()> RemoveCurrentExampleMember;
    /// The group-selection dialog: the chosen group (empty for all groups) and the edited address; false on cancel.
    std::function<bool(const QString& caption, const QString& heading, bool allowAll, bool showAddress, QString& group,
                       TSmtpAddress& address)>
        SelectGroup;

    // Lists and logs.
    std::function<void(const ErrorLogRow& row)> AddToErrorLog;
    /// The member addresses at a domain.
    std::function<QStringList(const QString& domain)> GetAddressesInDomain;
    /// The blocked-address list holds the address (byAddress) or its domain (byDomain).
    std::function<bool(const QString& address, bool byAddress, bool byDomain)> IsBlockedAddress;
    /// -1 unsubscribed before, 9 removed as undeliverable (only with countUndeliverable), else -999.
    std::function<int(const QString& address, const QString& group, bool countUndeliverable)>
        CheckPreviouslyRemovedAddress;

    /// Members may send to the list, and the sending rights of their groups are to be shown.
    std::function<bool()> MemberSendingShown;
    /// New members get no sending rights.
    std::function<bool()> DefaultNoMemberSending;
    /// The flag of the list's information file that a new list holds the example member.
    std::function<bool()> ContainsExampleEntry;
    std::function<void(bool)> SetContainsExampleEntry;
    /// The day of the list's last mailing.
    std::function<DateTime()> LastMessageSentDate;

    // The main window's rules and the messages it sends.
    /// The address matches the setting IgnoreDomains.
    std::function<bool(const TSmtpAddress& address)> IsIgnoredAddress;
    /// Completes first, last and full name by the name rule of the program's options.
    std::function<void(QString& fullName, QString& firstName, QString& lastName)> CompleteMemberNames;
    /// The search-field choices must be built again: custom fields were created.
    std::function<void()> CustomFieldsChanged;
    /// A member's pending sending tasks go to its new address.
    std::function<void(int memberId, const QString& newAddress)> UpdateSendTaskRecipientAddress;
    /// The acknowledgement text of a key, localized and in English.
    std::function<QString(const QString& key, const QString& address, const QString& other, bool english)> GetAckString;
    std::function<void(const AddressUpdateAcknowledgement& acknowledgement)> SendEmailUpdateAcknowledgement;
    std::function<void(const AutomatedAcknowledgement& acknowledgement)> SendAutomatedAcknowledgement;
    /// Compares two values as the message conditions do (evaluators 0 to 11).
    std::function<bool(const QString& value, int evaluator, const QString& term, bool caseSensitive)>
        EvaluateComparison;

    MemberLinks();
};

MemberLinks& Links();

/// The text of the last request's result, which callers report after a false result. It is the one program-wide
/// text of the last failure, the same as LastErrorText().
QString& LastResultText();
