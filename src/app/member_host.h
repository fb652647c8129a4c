#pragma once

#include "members/member_host.h"

#include <QTimer>

#include <memory>

// The program's answers to what the members layer asks of the layers above it.

/// The composition's conditions, the list import, the program's rules and member-sending options, the removed list
/// and tasks of sending, the messages and removals of the requests, remote administration's keywords, and the main
/// window's dialogs, search fields, group grid and weekly panels. ConnectLayers provides it.
class ProgramMemberHost : public MemberHost {
public:
    ProgramMemberHost();
    ~ProgramMemberHost() override;

    bool EvaluateComparison(const QString& evaluator, const QString& value, const QString& term) override;
    bool EvaluateCondition(const QString& value, int evaluator, const QString& term, bool caseSensitive) override;
    int UnsubscribeBlockedMembers(const BlockedMembersRun& run) override;
    bool IsIgnoredAddress(const TSmtpAddress& address) override;
    void CompleteMemberNames(QString& fullName, QString& firstName, QString& lastName) override;
    bool AllowMemberSending() override;
    int ForwardingRights() override;
    bool DefaultNoMemberSending() override;
    int CheckPreviouslyRemovedAddress(const QString& address, const QString& group, bool countUndeliverable) override;
    bool AddCurrentMemberToRemovedList(int groupId, const QString& groupList, int reason, DateTime date) override;
    void UpdateSendTaskRecipientAddress(int memberId, const QString& newAddress) override;
    void DeleteCurrentSendingTaskRecord() override;
    QString GetAckString(const QString& key, const QString& address, const QString& other, bool english) override;
    void SendEmailUpdateAcknowledgement(const AddressUpdateAcknowledgement& acknowledgement) override;
    void SendAutomatedAcknowledgement(const AutomatedAcknowledgement& acknowledgement) override;
    void SendWelcomeMessage(const QString& groupName, int memberId, DateTime date) override;
    void DeletePendingRecordsOfMember(int memberId) override;
    bool UnsubscribeCurrentMemberFromAllGroups() override;
    QString RemoteAdminCommandToName(int command) override;
    bool SelectGroup(const QString& caption, const QString& heading, bool allowAll, bool showAddress, QString& group,
                     TSmtpAddress& address) override;
    bool LoadAddressesFromRecipientsFile(const QString& fileName, QStringList& entries, bool phoneNumbers) override;
    void CustomFieldsChanged() override;
    void GroupHitChanged(int groupId, bool joined) override;
    /// Many changes in a row give a few redraws a second, and always one after the last.
    void WeeklyCountsChanged() override;

private:
    /// Merges the redraws of the weekly panels: the first change starts the wait, and the redraw after it covers
    /// every change that came meanwhile.
    std::unique_ptr<QTimer> m_weeklyRedraw;
};
