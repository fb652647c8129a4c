/*
 * Answers the members layer's calls on its host from functions and values that a test sets on the
 * object. An override whose function is set passes its arguments on and returns that result;
 * otherwise it gives a fixed answer or does nothing, except that deleting a task still removes the
 * table row. Use() hands out one shared object for the program state, so an answer set by a
 * fixture also holds for later callers until it is replaced.
 */
#pragma once

#include "database/data_module.h"
#include "members/member_host.h"
#include "platform/program_state.h"

#include <functional>

/// The members layer's host of a test. Unless the test sets an answer here: no value matches a pattern and the
/// conditions compare "is" and "is not" by text; nobody is unsubscribed, ignored or renamed; no member sending; nobody
/// was removed before and the removed list takes nothing; a task's row goes alone; no acknowledgement, welcome or
/// pending row; the unsubscription and every window are unavailable, and nothing is drawn again.
class TestMemberHost : public MemberHost {
public:
    // Calling an empty std::function throws, so each override checks its function first. An answer
    // may therefore be set or cleared at any time between calls.
    std::function<bool(const QString& evaluator, const QString& value, const QString& term)> Comparison;
    std::function<bool(const QString& value, int evaluator, const QString& term, bool caseSensitive)> Condition;
    std::function<int(const BlockedMembersRun& run)> Unsubscribe;
    std::function<bool(const TSmtpAddress& address)> Ignored;
    std::function<void(QString& fullName, QString& firstName, QString& lastName)> CompleteNames;
    // Read afresh on each call, so a test can change these values between two steps.
    bool MemberSending = false;
    int Rights = 0;
    bool NoSendingForNewMembers = false;
    std::function<int(const QString& address, const QString& group, bool countUndeliverable)> RemovedBefore;
    std::function<bool(int groupId, const QString& groupList, int reason, DateTime date)> AddToRemovedList;
    std::function<void(int memberId, const QString& newAddress)> TaskAddressChanged;
    std::function<void()> DeleteTask;
    std::function<QString(const QString& key, const QString& address, const QString& other, bool english)> AckText;
    std::function<void(const AddressUpdateAcknowledgement& acknowledgement)> UpdateAcknowledged;
    std::function<void(const AutomatedAcknowledgement& acknowledgement)> AutomatedAcknowledged;
    std::function<void(const QString& groupName, int memberId, DateTime date)> Welcome;
    std::function<void(int memberId)> PendingDeleted;
    std::function<bool()> UnsubscribeFromAll;
    std::function<QString(int command)> CommandName;
    // The group and the address are the caller's own variables: the function writes the choice
    // into them and returns true to accept it.
    std::function<bool(const QString& caption, const QString& heading, bool allowAll, bool showAddress, QString& group,
                       TSmtpAddress& address)>
        GroupChoice;
    std::function<bool(const QString& fileName, QStringList& entries, bool phoneNumbers)> RecipientsFile;
    // The counters only go up here. A test that shares the host should compare with the value
    // before its step, or set them to 0 first.
    int CustomFieldChanges = 0;
    int WeeklyChanges = 0;

    /// The program's MemberHost when a test or its fixture provided one, else a fresh one provided now.
    static TestMemberHost& Use()
    {
        if (auto* host = dynamic_cast<TestMemberHost*>(ProgramState::Current().Existing<MemberHost>()))
            return *host;
        // Provided under the type MemberHost, which is the type looked up above, so the next call
        // finds this same object.
        return Provide<MemberHost, TestMemberHost>();
    }

    bool EvaluateComparison(const QString& evaluator, const QString& value, const QString& term) override
    {
        // Unset, the answer is false for every evaluator, also for one that expresses a negation.
        return Comparison && Comparison(evaluator, value, term);
    }
    bool EvaluateCondition(const QString& value, int evaluator, const QString& term, bool caseSensitive) override
    {
        if (Condition)
            return Condition(value, evaluator, term, caseSensitive);
        // Without the message conditions: "is" and "is not" by text.
        const bool same = value.compare(term, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
        // Evaluator 1 negates and every other number tests for equality. With value "Paris", term
        // "paris" and caseSensitive false, same is true, so evaluator 1 gives false and evaluator
        // 0 gives true; with caseSensitive true both results turn round.
        return evaluator == 1 ? !same : same;
    }
    int UnsubscribeBlockedMembers(const BlockedMembersRun& run) override { return Unsubscribe ? Unsubscribe(run) : 0; }
    bool IsIgnoredAddress(const TSmtpAddress& address) override { return Ignored && Ignored(address); }
    void CompleteMemberNames(QString& fullName, QString& firstName, QString& lastName) override
    {
        // The names are references, so the function edits the caller's strings; unset, they stay
        // as they came.
        if (CompleteNames)
            CompleteNames(fullName, firstName, lastName);
    }
    bool AllowMemberSending() override { return MemberSending; }
    int ForwardingRights() override { return Rights; }
    bool DefaultNoMemberSending() override { return NoSendingForNewMembers; }
    int CheckPreviouslyRemovedAddress(const QString& address, const QString& group, bool countUndeliverable) override
    {
        return RemovedBefore ? RemovedBefore(address, group, countUndeliverable) : -999;
    }
    bool AddCurrentMemberToRemovedList(int groupId, const QString& groupList, int reason, DateTime date) override
    {
        // Unset, this reports success although nothing is stored. The negated test does that; the
        // && form used for the other answers would report failure.
        return !AddToRemovedList || AddToRemovedList(groupId, groupList, reason, date);
    }
    void UpdateSendTaskRecipientAddress(int memberId, const QString& newAddress) override
    {
        if (TaskAddressChanged)
            TaskAddressChanged(memberId, newAddress);
    }
    void DeleteCurrentSendingTaskRecord() override
    {
        // A set function replaces the deletion, so it must remove the row itself if the test
        // expects it gone. Otherwise the current row of the task table is deleted, and the caller
        // must have moved to the right one before.
        if (DeleteTask)
            DeleteTask();
        else
            dmQV().tblSendTasks.Delete();
    }
    QString GetAckString(const QString& key, const QString& address, const QString& other, bool english) override
    {
        return AckText ? AckText(key, address, other, english) : QString();
    }
    void SendEmailUpdateAcknowledgement(const AddressUpdateAcknowledgement& acknowledgement) override
    {
        if (UpdateAcknowledged)
            UpdateAcknowledged(acknowledgement);
    }
    void SendAutomatedAcknowledgement(const AutomatedAcknowledgement& acknowledgement) override
    {
        if (AutomatedAcknowledged)
            AutomatedAcknowledged(acknowledgement);
    }
    void SendWelcomeMessage(const QString& groupName, int memberId, DateTime date) override
    {
        if (Welcome)
            Welcome(groupName, memberId, date);
    }
    void DeletePendingRecordsOfMember(int memberId) override
    {
        if (PendingDeleted)
            PendingDeleted(memberId);
    }
    bool UnsubscribeCurrentMemberFromAllGroups() override
    {
        // A set function returns before the text below is written, so it has to leave its own
        // result text if the caller is to read one.
        if (UnsubscribeFromAll)
            return UnsubscribeFromAll();
        // The reason is stored before the false return, so that the caller can pick it up from
        // LastResultText.
        LastResultText() = QStringLiteral("The unsubscription is not available.");
        return false;
    }
    QString RemoteAdminCommandToName(int command) override { return CommandName ? CommandName(command) : QString(); }
    bool SelectGroup(const QString& caption, const QString& heading, bool allowAll, bool showAddress, QString& group,
                     TSmtpAddress& address) override
    {
        // Unset, this counts as a cancelled choice: false, with group and address untouched.
        return GroupChoice && GroupChoice(caption, heading, allowAll, showAddress, group, address);
    }
    bool LoadAddressesFromRecipientsFile(const QString& fileName, QStringList& entries, bool phoneNumbers) override
    {
        // Unset, no file is opened and entries keeps what it held.
        return RecipientsFile && RecipientsFile(fileName, entries, phoneNumbers);
    }
    void CustomFieldsChanged() override { ++CustomFieldChanges; }
    void GroupHitChanged(int, bool) override {}
    void WeeklyCountsChanged() override { ++WeeklyChanges; }
};
