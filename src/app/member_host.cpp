#include "app/member_host.h"

#include "app/main_window_services.h"
#include "app/program_start.h"
#include "compose/condition_evaluators.h"
#include "database/change_reasons.h"
#include "exchange/import_file.h"
#include "incoming/remote_admin.h"
#include "members/blocked_list.h"
#include "platform/program_state.h"
#include "requests/double_opt_in.h"
#include "requests/member_messages.h"
#include "requests/unsubscribe.h"
#include "sending/member_sending_options.h"
#include "sending/removed_addresses.h"
#include "sending/send_tasks.h"

namespace {

/// How long the weekly panels wait for further changes before they are drawn again.
constexpr int kWeeklyRedrawMs = 250;

}  // namespace

ProgramMemberHost::ProgramMemberHost() = default;
ProgramMemberHost::~ProgramMemberHost() = default;

bool ProgramMemberHost::EvaluateComparison(const QString& evaluator, const QString& value, const QString& term)
{
    return ::EvaluateComparison(value, evaluator, term, false);
}

bool ProgramMemberHost::EvaluateCondition(const QString& value, int evaluator, const QString& term, bool caseSensitive)
{
    return ::EvaluateComparison(value, evaluator, term, caseSensitive);
}

int ProgramMemberHost::UnsubscribeBlockedMembers(const BlockedMembersRun& run)
{
    return ImportFile({.List = run.Entries,
                       .Action = static_cast<ImportAction>(run.Action),
                       .Group = run.Groups,
                       .ChangeReason = EncodeChangeReason(run.ChangeReason),
                       .ProgressCaption = run.ProgressCaption,
                       .ShowProgress = true});
}

bool ProgramMemberHost::IsIgnoredAddress(const TSmtpAddress& address)
{
    return ::IsIgnoredAddress(address);
}

void ProgramMemberHost::CompleteMemberNames(QString& fullName, QString& firstName, QString& lastName)
{
    ::CompleteMemberNames(fullName, firstName, lastName);
}

bool ProgramMemberHost::AllowMemberSending()
{
    return Instance<TMemberSendingOptions>().AllowMemberSending;
}

int ProgramMemberHost::ForwardingRights()
{
    return Instance<TMemberSendingOptions>().ForwardingRights;
}

bool ProgramMemberHost::DefaultNoMemberSending()
{
    return Instance<TMemberSendingOptions>().DefaultNoMemberSending;
}

int ProgramMemberHost::CheckPreviouslyRemovedAddress(const QString& address, const QString& group,
                                                     bool countUndeliverable)
{
    return ::CheckPreviouslyRemovedAddress(address, group, countUndeliverable);
}

bool ProgramMemberHost::AddCurrentMemberToRemovedList(int groupId, const QString& groupList, int reason, DateTime date)
{
    // Who left and who bounced: what later subscriptions are checked against.
    return ::AddCurrentMemberToRemovedList(groupId, groupList, reason, date);
}

void ProgramMemberHost::UpdateSendTaskRecipientAddress(int memberId, const QString& newAddress)
{
    ::UpdateSendTaskRecipientAddress(memberId, TextToSmtpAddress(newAddress));
}

void ProgramMemberHost::DeleteCurrentSendingTaskRecord()
{
    // A member's tasks go with their message and recipient files, not their rows alone.
    ::DeleteCurrentSendingTaskRecord(false);
}

QString ProgramMemberHost::GetAckString(const QString& key, const QString& address, const QString& other, bool english)
{
    return MemberAckText(key, address, other, english);
}

void ProgramMemberHost::SendEmailUpdateAcknowledgement(const AddressUpdateAcknowledgement& acknowledgement)
{
    SendAddressUpdateAcknowledgement(acknowledgement);
}

void ProgramMemberHost::SendAutomatedAcknowledgement(const AutomatedAcknowledgement& acknowledgement)
{
    SendMemberAcknowledgement(acknowledgement);
}

void ProgramMemberHost::SendWelcomeMessage(const QString& groupName, int memberId, DateTime date)
{
    WelcomeMember(groupName, memberId, date);
}

void ProgramMemberHost::DeletePendingRecordsOfMember(int memberId)
{
    ::DeletePendingRecordsOfMember(memberId, false);
}

bool ProgramMemberHost::UnsubscribeCurrentMemberFromAllGroups()
{
    return ::UnsubscribeCurrentMemberFromAllGroups();
}

QString ProgramMemberHost::RemoteAdminCommandToName(int command)
{
    return ::RemoteAdminCommandToName(command);
}

bool ProgramMemberHost::SelectGroup(const QString& caption, const QString& heading, bool allowAll, bool showAddress,
                                    QString& group, TSmtpAddress& address)
{
    return Instance<MainWindowDialogs>().SelectGroup(caption, heading, allowAll, showAddress, group, address);
}

bool ProgramMemberHost::LoadAddressesFromRecipientsFile(const QString& fileName, QStringList& entries,
                                                        bool phoneNumbers)
{
    return Instance<MainWindowDialogs>().LoadAddressesFromRecipientsFile(fileName, entries, phoneNumbers);
}

void ProgramMemberHost::CustomFieldsChanged()
{
    Instance<MainWindowView>().RefreshSearchFields();
}

void ProgramMemberHost::GroupHitChanged(int, bool)
{
    Instance<MainWindowView>().MarkCurrentMemberInGroups();
}

void ProgramMemberHost::WeeklyCountsChanged()
{
    if (!m_weeklyRedraw) {
        m_weeklyRedraw = std::make_unique<QTimer>();
        m_weeklyRedraw->setSingleShot(true);
        m_weeklyRedraw->setInterval(kWeeklyRedrawMs);
        QObject::connect(m_weeklyRedraw.get(), &QTimer::timeout,
                         [] { Instance<MainWindowView>().RefreshSevenDayStatistics(); });
    }
    if (!m_weeklyRedraw->isActive())
        m_weeklyRedraw->start();
}
