#include "requests/unsubscribe.h"

#include "database/change_reasons.h"
#include "database/current_member.h"
#include "database/data_module.h"
#include "database/failure_codes.h"
#include "database/member_lookup.h"
#include "database/member_sql_updates.h"
#include "database/record_accessors.h"
#include "database/tables/member_table.h"
#include "foundation/date_routines.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/request_settings.h"
#include "members/group_names.h"
#include "members/history_codes.h"
#include "members/member_history.h"
#include "members/member_host.h"
#include "members/member_messages.h"
#include "members/membership.h"
#include "members/processing_error_log.h"
#include "members/request_checks.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "requests/automated_messages.h"
#include "requests/double_opt_in.h"
#include "requests/request_host.h"
#include "requests/request_outcome.h"

#include <QLocale>

namespace {

constexpr char kLogTag[] = "ProcessUnsubscribe";
constexpr char kPassLogTag[] = "_ProcessUnsubscribe";
constexpr char kAllGroups[] = "ALL GROUPS";
constexpr int kUnsubscribeAction = RequestKind::Unsubscribe;
/// The first pass and at most this many passes over further records of one address.
constexpr int kMaxRepeatPasses = 1000;

QString GroupOrAll(const QString& group)
{
    return group.isEmpty() ? QString(kAllGroups) : group;
}

void SendAcknowledgement(const UnsubscribeRequest& request, const TSmtpAddress& address, const TQVNAddress& details,
                         const QString& group, const QString& key, bool success, const QString& appended = {},
                         const QString& englishAppended = {})
{
    if (!request.SendAcknowledgements)
        return;
    const AckTexts texts = LookUpAckTexts(key, address, group, request.RequestDate);
    if (texts.Text.isEmpty())
        return;
    SendUnsubscribeAcknowledgement({.Address = address,
                                    .Success = success,
                                    .Key = key,
                                    .Text = texts.Text + appended,
                                    .EnglishText = texts.EnglishText + englishAppended,
                                    .RequestDate = request.RequestDate,
                                    .Group = group,
                                    .Language = request.Language,
                                    .Details = details});
}

/// One pass of one address over one group, or over all groups.
class UnsubscribePass {
public:
    UnsubscribePass(RequestHost& host, MemberHost& members, const UnsubscribeRequest& request, bool repeatPass)
        : m_host(host), m_members(members), m_request(request), m_repeatPass(repeatPass), m_address(request.Address),
          m_details(request.Details)
    {
        m_groupName = request.Group.trimmed();
        if (m_groupName.compare("Me", Qt::CaseInsensitive) == 0)
            m_groupName.clear();
    }

    bool Run();

private:
    void ResolveGroup();
    void PrepareMarker();
    void FindMember();
    bool LocateNext();
    void Process();
    void Remove();
    void AnswerNonMember();
    void Close();

    void Fail(int historyCode, int failureCode)
    {
        m_historyCode = historyCode;
        m_failureCode = failureCode;
        m_result = false;
    }
    void RecordFailure()
    {
        AddToErrorLog({.Action = kUnsubscribeAction,
                       .Source = m_request.Source,
                       .Address = m_address,
                       .FailureCode = m_failureCode,
                       .Date = m_request.RequestDate,
                       .Group = GroupOrAll(m_groupName),
                       .Language = m_request.Language,
                       .AddressFields = m_details});
    }
    void Acknowledge(const QString& key, bool success, const QString& appended = {},
                     const QString& englishAppended = {})
    {
        SendAcknowledgement(m_request, m_address, m_details, m_groupName, key, success, appended, englishAppended);
    }
    bool Multiple() const { return Instance<TDatabaseSettings>().MultipleCategorySupport; }

    RequestHost& m_host;
    MemberHost& m_members;
    const UnsubscribeRequest& m_request;
    const bool m_repeatPass;
    TSmtpAddress m_address;
    TQVNAddress m_details;
    QString m_groupName;
    bool m_groupNamed = false;  ///< The request named a group, as opposed to all groups or none.
    bool m_allGroups = false;
    int m_groupId = -1;
    QString m_marker;  ///< The field that marks the records of the address already looked at; empty for none.
    bool m_found = false;
    bool m_inGroup = false;
    int m_memberId = -1;

    int m_historyCode = HistoryCode::ErrorUnsubscribe;
    int m_failureCode = 0;
    QString m_errorText = "Unexpected Error";
    bool m_result = false;
};

bool UnsubscribePass::Run()
{
    AddToDebugLog(kPassLogTag, "Begin (%s)", m_address.GetAddress());
    if (!m_request.IgnoreBlocking && m_members.IsIgnoredAddress(m_address)) {
        AddToDebugLog(kPassLogTag, "Ignore Address: %s", m_address.GetAddress());
        LastResultText().clear();
        return false;
    }
    try {
        ResolveGroup();
        PrepareMarker();
        FindMember();
        if (m_repeatPass && !m_found)
            return false;
        Process();
    } catch (const std::exception& error) {
        AddToDebugLog(kPassLogTag, "Exception: %s", ErrorText(error));
        m_result = false;
    }
    Close();
    return m_result;
}

void UnsubscribePass::ResolveGroup()
{
    if (IsAllGroupsName(m_groupName, false)) {
        m_groupName = kAllGroups;
        m_allGroups = true;
        return;
    }
    m_groupNamed = !m_groupName.isEmpty();
    if (m_groupNamed && SupportedGroup(m_groupName)) {
        m_groupId = GetGroupIDByName(m_groupName);
        return;
    }
    const TDatabaseSettings& settings = Instance<TDatabaseSettings>();
    const auto action = RequestGroupAction(m_groupNamed ? settings.GetWrongGroupWhenUnsubscribe()
                                                        : settings.GetNoGroupWhenUnsubscribe());
    if (action == RequestGroupAction::ErrorList)
        return;
    if (action == RequestGroupAction::RemoveFromAll) {
        m_allGroups = true;
        return;
    }
    QString chosen = m_groupName;
    if (!CheckGroup(chosen, true, m_address, GroupCheckKind::Unsubscribe, false))
        return;
    if (IsAllGroupsName(chosen, true)) {
        m_allGroups = true;
    } else {
        m_groupName = chosen;
        m_groupNamed = true;
        m_groupId = GetGroupIDByName(chosen);
    }
}

void UnsubscribePass::PrepareMarker()
{
    if (!Instance<TDatabaseSettings>().AllowDuplicateEmailAddresses || m_allGroups || m_groupId < 0 ||
        m_address.GetAddress().isEmpty())
        return;
    m_marker = m_host.ShowsGroupsPage() ? "GroupHit" : "SearchHit";
    if (!m_repeatPass && !UpdateFieldOfEmailAddress(m_address, m_marker, "0"))
        m_marker.clear();
}

void UnsubscribePass::FindMember()
{
    const bool byId = m_request.MemberID > 0 && !m_repeatPass;
    int firstFound = -1;
    m_found = LocateNext();
    // Each record of the address is looked at once: a marked record is never found again in this pass.
    while (m_found) {
        m_memberId = GetCurrentMemberID();
        m_inGroup = m_allGroups || (m_groupId >= 0 && LocateMembership(m_memberId, m_groupId));
        if (!m_marker.isEmpty()) {
            Table& members = dmQV().tblMain;
            members.Edit();
            members.FieldByName(m_marker).SetValue(1);
            members.Post();
        }
        if (m_inGroup || byId || m_marker.isEmpty())
            break;
        if (firstFound < 0)
            firstFound = m_memberId;
        m_found = LocateNext();
    }
    if (!m_found && firstFound >= 0 && !m_repeatPass) {
        // Records of the address exist, only none in the group.
        m_found = LocateMemberByID(firstFound);
        m_memberId = firstFound;
        m_inGroup = false;
    }
    AddToDebugLog(kPassLogTag, "Found: %s, in group: %s", m_found, m_inGroup);
}

bool UnsubscribePass::LocateNext()
{
    if (m_request.MemberID > 0 && !m_repeatPass)
        return LocateMemberByID(m_request.MemberID);
    if (m_address.GetAddress().isEmpty() && !m_address.Name.isEmpty())
        return LocateByFullNameAndDetails(m_address.Name, m_details);
    if (m_marker.isEmpty())
        return LocateMemberByAddress(m_address);
    Table& members = dmQV().tblMain;
    const QStringList fields{"Email", m_marker};
    const QList<Value> values{m_address.GetAddress(), 0};
    if (members.Locate(fields, values, {.CaseInsensitive = true}))
        return true;
    if (!members.Filtered())
        return false;
    members.SetFiltered(false);
    return members.Locate(fields, values, {.CaseInsensitive = true});
}

void UnsubscribePass::Process()
{
    if (!m_allGroups && m_groupId < 0) {
        if (m_groupNamed) {
            Fail(HistoryCode::UnsubscribeFailedInvalidGroup, ProcessingFailure::UnsubscribeGroupInvalid);
            Acknowledge("INVALID_UNSUBSCRIBE_GROUP", false);
        } else {
            Fail(HistoryCode::UnsubscribeFailedNoGroup, ProcessingFailure::NoUnsubscribeGroup);
            Acknowledge("NO_UNSUBSCRIBE_GROUP", false);
        }
        RecordFailure();
        return;
    }
    if (m_request.SendAcknowledgements && m_found) {
        const TSmtpAddress stored = GetCurrentMemberAddress();
        if (m_address.Name.isEmpty())
            m_address.Name = stored.Name;
        if (m_details.FirstName.isEmpty() && m_details.Address.isEmpty())
            m_details = GetCurrentMemberAddressFields();
    }
    if (m_found && m_inGroup)
        Remove();
    else
        AnswerNonMember();
}

void UnsubscribePass::Remove()
{
    if (m_request.DoubleOptIn) {
        const ConfirmationResult confirmation =
            RequestDoubleOptConfirmation(m_host, {.Kind = ConfirmationKind::Unsubscribe,
                                                  .Address = m_address,
                                                  .MemberId = m_memberId,
                                                  .RequestDate = m_request.RequestDate,
                                                  .JoinReason = m_request.JoinReason,
                                                  .Language = m_request.Language,
                                                  .Details = m_details,
                                                  .Group = m_groupName});
        if (confirmation == ConfirmationResult::Sent) {
            m_historyCode = HistoryCode::RemoveConfirmationSent;
            m_failureCode = 0;
            m_result = !m_repeatPass;
            return;
        }
    }
    try {
        if (m_allGroups) {
            if (!LocateMemberByID(m_memberId) ||
                !RemoveCurrentMemberAndSubbedGroups(Unsubscribed, DescribeChangeReasons(m_request.JoinReason), false,
                                                    m_request.RequestDate, -1, true))
                throw EError("The member could not be removed from all groups");
            m_historyCode = m_request.AdminRemoval ? HistoryCode::AdminDeletedMember : HistoryCode::MemberUnsubscribed;
        } else {
            const int left = RemoveUserFromGroup(m_memberId, m_groupId,
                                                 {.Reason = Unsubscribed,
                                                  .Date = m_request.RequestDate,
                                                  .ShowErrors = false,
                                                  .AddToRemovedList = true,
                                                  .UpdateStatistics = true,
                                                  .CheckOrphan = true});
            if (left == MembershipError)
                throw EError("The member could not be removed from the group");
            m_historyCode = HistoryCode::UnsubscribeSucceeded;
        }
    } catch (const std::exception& error) {
        Fail(HistoryCode::ErrorUnsubscribe, ProcessingFailure::None);
        m_errorText = ErrorText(error);
        RecordFailure();
        Acknowledge("UNEXPECTED_ERROR_OCCURED", false);
        return;
    }
    m_failureCode = 0;
    m_result = true;
    Acknowledge(!m_allGroups && Multiple() ? "REMOVED_GROUP" : "REMOVED_GENERAL", true);
    m_host.UpdateWeeklyStatsDisplay();
}

void UnsubscribePass::AnswerNonMember()
{
    const bool inNamedGroup = m_found && !m_allGroups;
    DateTime removed;
    if (inNamedGroup) {
        Fail(HistoryCode::UnsubscribeFailedNotInGroup, ProcessingFailure::AddressNotInGroup);
        if (!Instance<TDatabaseSettings>().AllowDuplicateEmailAddresses)
            removed = RemovalDateOf(m_address.GetAddress(), m_groupName);
    } else {
        Fail(HistoryCode::UnsubscribeFailedUnknownAddress, ProcessingFailure::RemoveAddressNotFound);
        removed = RemovalDateOf(m_address.GetAddress(), {});
    }
    LastResultText() = FailureResultText(m_failureCode);
    if (!removed.IsZero())
        LastResultText() += " (Removed " + FriendlyDateText(removed.StartOfDay()) + ")";

    if (m_request.Source == RequestSource::Member &&
        Instance<RequestProcessingSettings>().AddFailedUnsubscribesToRemovedList)
        AddUnsubscribedToRemovedList(m_address, m_details.GetTabText(), m_request.RequestDate, m_groupId);
    if (m_request.HistoryMode == RequestHistory::Always && removed.IsZero())
        RecordFailure();
    if (!m_request.SendAcknowledgements)
        return;

    const bool groupKeys = m_found && m_groupNamed && Multiple();
    const DateTime left = RemovalDateOf(m_address.GetAddress(), Multiple() && m_groupNamed ? m_groupName : QString());
    QString onText, englishOnText;
    if (!left.IsZero()) {
        const QString key = groupKeys ? "ADDRESS_UNSUBSCRIBED_ON_DATE_GROUP" : "ADDRESS_UNSUBSCRIBED_ON_DATE_GENERAL";
        const AckTexts texts = LookUpAckTexts(key, m_address, m_groupName, left);
        onText = "\r\n\r\n" + texts.Text;
        englishOnText = "\r\n\r\n" + texts.EnglishText;
    }
    // A request of today that finds no member was most likely answered already: the member left today.
    if (m_request.RequestDate.StartOfDay() != Today())
        Acknowledge(groupKeys ? "NO_EXISTS_GROUP" : "NO_EXISTS_GENERAL", false, onText, englishOnText);
}

void UnsubscribePass::Close()
{
    if (!m_result && m_failureCode != 4 && m_failureCode != 10)
        LastResultText() = FailureResultText(m_failureCode);
    if (HistoryWanted(m_request.HistoryMode, m_result) && m_historyCode != HistoryCode::RemoveConfirmationSent) {
        if (m_historyCode == HistoryCode::ErrorUnsubscribe)
            AddToHistory(m_address, m_historyCode, m_errorText, 0);
        else if (m_allGroups || m_groupName.isEmpty())
            AddToHistory(m_address, m_historyCode, {}, -1);
        else
            AddToHistory(m_address, m_historyCode, m_groupName, m_groupId);
    }
    AddToDebugLog(kPassLogTag, "End");
}

bool IsDomainRequest(const QString& address)
{
    return address.startsWith("*@") && address.size() >= 3;
}

bool ProcessDomain(const UnsubscribeRequest& request, const QString& domainRequest)
{
    const QString domain = domainRequest.mid(2);
    QStringList addresses;
    GetAddressesInDomain(domain, addresses);
    const int groupId = IsAllGroupsName(request.Group.trimmed(), true) ? -1 : GetGroupIDByName(request.Group.trimmed());
    if (addresses.isEmpty()) {
        if (request.HistoryMode == RequestHistory::Always) {
            AddToHistory(request.Address, HistoryCode::UnsubscribeFailedUnknownDomain, request.Group);
            AddToErrorLog({.Action = kUnsubscribeAction,
                           .Source = request.Source,
                           .Address = request.Address,
                           .FailureCode = ProcessingFailure::RemoveAddressNotFound,
                           .Date = request.RequestDate,
                           .Group = GroupOrAll(request.Group),
                           .Language = request.Language,
                           .AddressFields = request.Details});
        }
        LastResultText() = FailureResultText(4);
        SendAcknowledgement(request, request.Address, request.Details, request.Group, "NO_EXISTS_DOMAIN", false);
        return false;
    }

    const QString question =
        Format("Processing command: UNSUBSCRIBE %s %s", domainRequest, request.Group) + "\n\n" +
        Format("There are %s e-mail addresses for the domain, %s, in the database. Are you sure you want to process "
               "this command?",
               QLocale().toString(addresses.size()), domain);
    if (!Confirm(question)) {
        LastResultText() = "Admin cancelled processing";
        return false;
    }

    bool result = false;
    for (const QString& address : addresses) {
        UnsubscribeRequest one = request;
        one.Address = MakeSmtpAddress(address, request.Address.Name);
        one.MemberID = 0;
        // The domain request writes the history of its addresses itself.
        one.HistoryMode = RequestHistory::None;
        const bool removed = ProcessUnsubscribe(one);
        result = result || removed;
        if (request.AdminRemoval && HistoryWanted(request.HistoryMode, removed))
            AddToHistory(one.Address, HistoryCode::AdminDeletedMember, {}, groupId);
    }
    if (!request.AdminRemoval && HistoryWanted(request.HistoryMode, result))
        AddToHistory(request.Address, HistoryCode::DomainUnsubscribed, request.Group,
                     static_cast<int>(addresses.size()));
    // The domain stays recorded as unsubscribed, so that its addresses cannot simply come back.
    AddUnsubscribedToRemovedList(MakeSmtpAddress(domainRequest, request.Address.Name), {}, request.RequestDate,
                                 groupId);
    return result;
}

}  // namespace

bool ProcessUnsubscribePass(const UnsubscribeRequest& given, bool repeatPass)
{
    UnsubscribeRequest request = given;
    if (request.RequestDate.IsZero())
        request.RequestDate = Now();
    return UnsubscribePass(RequestLayerHost(), MemberLayerHost(), request, repeatPass).Run();
}

bool ProcessUnsubscribe(const UnsubscribeRequest& given)
{
    UnsubscribeRequest request = given;
    AddToDebugLog(kLogTag, "Begin (%s)", request.Address.GetAddress());
    if (request.RequestDate.IsZero())
        request.RequestDate = Now();

    const QString trimmed = request.Address.GetAddress();
    if (IsDomainRequest(trimmed))
        return ProcessDomain(request, trimmed);

    const TDatabaseSettings& settings = Instance<TDatabaseSettings>();
    if (settings.FixCommonEmailErrors && !trimmed.isEmpty() && !ValidEmailAddress(request.Address, false))
        CorrectSmtpAddress(request.Address);
    if (request.Address.GetAddress().isEmpty() && settings.OnlyInsertEmailEntries) {
        LastResultText() = "Not Processed: Invalid E-mail Address";
        return false;
    }

    if (request.Group.contains(u',')) {
        AddToDebugLog(kLogTag, "Processing Multiple Groups: %s", request.Group);
        bool result = false;
        for (const QString& name : request.Group.split(u',')) {
            if (name.trimmed().isEmpty())
                continue;
            UnsubscribeRequest one = request;
            one.Group = name.trimmed();
            if (ProcessUnsubscribe(one))
                result = true;
        }
        return result;
    }

    if (!ProcessUnsubscribePass(request, false))
        return false;
    const bool optOut = request.DoubleOptIn && !GetUnsubDoubleOptFileForGroup(request.Group.trimmed()).isEmpty();
    if (settings.AllowDuplicateEmailAddresses && !request.Address.GetAddress().isEmpty() && !optOut) {
        UnsubscribeRequest again = request;
        again.MemberID = 0;
        int passes = 0;
        while (ProcessUnsubscribePass(again, true)) {
            if (++passes >= kMaxRepeatPasses) {
                AddToDebugLog(kLogTag, "*** ERROR *** SURPASSED LIMIT");
                break;
            }
        }
    }
    return true;
}

bool UnsubscribeFromAllGroups(const TSmtpAddress& address, const TQVNAddress& details, const QString& joinReason,
                              bool ignoreBlocking, RequestHistory history)
{
    return ProcessUnsubscribe({.Group = kAllGroups,
                               .Address = address,
                               .Details = details,
                               .JoinReason = joinReason,
                               .RequestDate = Now(),
                               .IgnoreBlocking = ignoreBlocking,
                               .SendAcknowledgements = false,
                               .DoubleOptIn = false,
                               .Source = RequestSource::Administrator,
                               .HistoryMode = history,
                               .AdminRemoval = true});
}

bool UnsubscribeCurrentMemberFromAllGroups()
{
    const Table& members = dmQV().tblMain;
    return ProcessUnsubscribe(
        {.Group = kAllGroups,
         .Address = {.Name = members.Get(Member::FullName), .Address = members.Get(Member::Email)},
         .Details = GetCurrentMemberAddressFields(),
         .JoinReason = EncodeChangeReason(ChangeReason::AdminProcessing),
         .RequestDate = Now(),
         .SendAcknowledgements = Instance<TAutomatedMessages>().AckManualEntries,
         .DoubleOptIn = Instance<TDoubleOptInSettings>().DoubleOptInManualEntries,
         .Source = RequestSource::Administrator,
         .MemberID = GetCurrentMemberID()});
}
