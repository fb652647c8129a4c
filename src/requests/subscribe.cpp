/*
 * Turns a subscribe request into a membership, a confirmation request or a recorded refusal.
 * ProcessSubscribe splits a comma list and gives each name its own SubscribeRun, which completes
 * the details, resolves the group, checks the address, finds the member and then decides in
 * Process. The steps hand their findings on through the run's fields, so their order matters, and
 * Close turns the final m_outcome into the result text and the closing history row. The run and
 * the helpers at the end also share the cursors of the database tables, so a row is located again
 * after calls that may have moved them.
 */
#include "requests/subscribe.h"

#include "database/current_member.h"
#include "database/data_module.h"
#include "database/database_info.h"
#include "database/failure_codes.h"
#include "database/member_lookup.h"
#include "database/record_accessors.h"
#include "database/tables/link_table.h"
#include "database/tables/member_table.h"
#include "database/tables/removed_table.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/languages.h"
#include "foundation/mail_processing_options.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/request_settings.h"
#include "members/country_guess.h"
#include "members/custom_fields.h"
#include "members/group_editing.h"
#include "members/group_names.h"
#include "members/group_settings.h"
#include "members/group_switches.h"
#include "members/history_codes.h"
#include "members/member_fields.h"
#include "members/member_history.h"
#include "members/member_host.h"
#include "members/member_messages.h"
#include "members/member_records.h"
#include "members/membership.h"
#include "members/processing_error_log.h"
#include "members/request_checks.h"
#include "members/vacation.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "requests/automated_messages.h"
#include "requests/double_opt_in.h"
#include "requests/request_host.h"
#include "requests/request_outcome.h"
#include "requests/unsubscribe.h"
#include "sending/member_sending_options.h"

#include <chrono>

namespace {

constexpr char kLogTag[] = "ProcessSubscribe";
constexpr int kSubscribeAction = RequestKind::Subscribe;

/// What the request came to: the history row, the failure row and the acknowledgement.
struct Outcome {
    // A run starts out as an unexpected error, so a step that throws before anything was decided
    // still closes with a usable code and text.
    int HistoryCode = HistoryCode::ErrorSubscribe;
    int FailureCode = 0;
    QString ErrorText = "Unexpected Error";
    bool Result = false;
};

/// One subscribe request for one group, from the group's resolution to the closing history row.
class SubscribeRun {
public:
    // Keeps only a reference to the request, so the request must outlive the run. The address,
    // details, language and group are copied because later steps complete or replace them.
    SubscribeRun(RequestHost& host, MemberHost& members, const SubscribeRequest& request)
        : m_host(host), m_members(members), m_request(request), m_address(request.Address)
    {
        m_details = request.Details;
        m_language = request.Language;
        m_groupName = request.Group.trimmed();
        // Fixed once, so that the member row, the membership, the failure row and the
        // acknowledgement of one request all carry the same moment.
        m_date = request.RequestDate.IsZero() ? Now() : request.RequestDate;
        const TDatabaseSettings& settings = Instance<TDatabaseSettings>();
        m_wrongGroupAction =
            request.WrongGroupAction.value_or(RequestGroupAction(settings.GetWrongGroupWhenSubscribe()));
        m_noGroupAction = request.NoGroupAction.value_or(RequestGroupAction(settings.GetNoGroupWhenSubscribe()));
    }

    bool Run();

private:
    bool IsIgnored();
    void CompleteNamesAndCountry();
    void ResolveGroup();
    void CheckAddress();
    void FindMember();
    void Process();
    bool RefuseForGroup();
    bool RefuseInvalidAddress();
    void TrackResponse();
    void AnswerExistingMember();
    void AddMembership();
    bool CreateMemberRecord();
    void UpdateDetails(bool overwriteAll);
    void Close();

    // Only notes the result. RecordFailure reads the failure code from m_outcome, so Fail has to
    // come before it.
    void Fail(int historyCode, int failureCode)
    {
        m_outcome.HistoryCode = historyCode;
        m_outcome.FailureCode = failureCode;
        m_outcome.Result = false;
    }
    void FailUnexpectedly(const QString& text);
    void RecordFailure();
    void Acknowledge(const QString& key, bool success);
    bool GroupNamed() const { return !m_groupName.isEmpty(); }
    bool HasAddress() const { return !m_address.GetAddress().isEmpty(); }

    RequestHost& m_host;
    MemberHost& m_members;
    const SubscribeRequest& m_request;
    TSmtpAddress m_address;
    TQVNAddress m_details;
    QString m_language;
    QString m_groupName;
    DateTime m_date;
    RequestGroupAction m_wrongGroupAction = RequestGroupAction::DefaultGroup;
    RequestGroupAction m_noGroupAction = RequestGroupAction::DefaultGroup;

    // Below 0 while no group is resolved, which RefuseForGroup turns into a refusal or a new
    // group.
    int m_groupId = -1;
    /// The member row made here already counts the membership that is about to be added.
    bool m_memberCountsSet = false;
    bool m_valid = false;
    // The reason behind a false m_valid. An old code may still stand here after Process has set
    // m_valid back to true.
    int m_checkCode = 0;
    bool m_found = false;
    // Stays -1 until FindMember finds a member or CreateMemberRecord posts one.
    int m_memberId = -1;
    bool m_inGroup = false;
    Outcome m_outcome;
};

// Close runs after an exception too, so a failed request still gets its result text and, if the
// mode wants it, a history row. An ignored address returns earlier and gets neither.
bool SubscribeRun::Run()
{
    Instance<LastSubscribeOutcome>().HistoryCode = 0;
    if (!m_request.IgnoreBlocking && IsIgnored())
        return false;
    try {
        // The order carries data: the country completed here goes into the address check, the
        // group into the address check and the membership lookup, and the address as the check
        // leaves it into the member search.
        CompleteNamesAndCountry();
        ResolveGroup();
        CheckAddress();
        FindMember();
        Process();
    } catch (const std::exception& error) {
        AddToDebugLog(kLogTag, "Exception: %s", ErrorText(error));
        m_outcome.Result = false;
        // Once a step has noted a specific code, that code is kept and the exception's text goes
        // to the debug log only.
        if (m_outcome.HistoryCode == HistoryCode::ErrorSubscribe)
            m_outcome.ErrorText = ErrorText(error);
    }
    Close();
    return m_outcome.Result;
}

bool SubscribeRun::IsIgnored()
{
    if (!m_members.IsIgnoredAddress(m_address))
        return false;
    AddToDebugLog(kLogTag, "Ignore Address: %s", m_address.GetAddress());
    // Cleared so that the caller does not show the reason of an earlier request for this one.
    LastResultText().clear();
    return true;
}

// A country given with the request stops the guessing of the language too. A given language is
// kept: with "German" and no country, only the country is filled in.
void SubscribeRun::CompleteNamesAndCountry()
{
    m_members.CompleteMemberNames(m_address.Name, m_details.FirstName, m_details.LastName);
    if (!Instance<TDatabaseSettings>().GuessCountry || !m_details.Country.isEmpty())
        return;
    CountryGuess guess{.GuessTheCountry = true, .GuessTheLanguage = m_language.isEmpty()};
    GuessCountry(m_address.GetAddress(), guess);
    m_details.Country = guess.Country;
    if (m_language.isEmpty())
        m_language = guess.Language;
}

// Sets m_groupId or leaves it at -1 for RefuseForGroup. If "Weekly News" is no group,
// "Weekly_News" is tried before the wrong-group action is looked at.
void SubscribeRun::ResolveGroup()
{
    // Works on a copy, so that when CheckGroup returns false the request's own name remains for
    // the refusal's history and acknowledgement.
    const auto askAdministrator = [this] {
        QString chosen = m_groupName;
        if (CheckGroup(chosen, true, m_address, GroupCheckKind::Subscribe, false)) {
            m_groupName = chosen;
            m_groupId = GetGroupIDByName(chosen);
        }
    };
    const auto useDefaultGroup = [this](bool rename) {
        m_groupId = GetDefaultGroupID();
        // The request's own name is no group, so what it is told and what its history says is the default group.
        if (rename && m_groupId >= 0)
            m_groupName = GetGroupNameByID(m_groupId);
    };

    if (!GroupNamed()) {
        switch (m_noGroupAction) {
        // The name stays empty, so the acknowledgements later use the general texts, such as
        // ADDED_GENERAL instead of ADDED_GROUP.
        case RequestGroupAction::DefaultGroup: useDefaultGroup(false); break;
        case RequestGroupAction::ErrorList: break;
        // CreateGroup ends up here as well as Prompt, since there is no name to create a group
        // from.
        default: askAdministrator();
        }
    } else if (SupportedGroup(m_groupName)) {
        m_groupId = GetGroupIDByName(m_groupName);
    } else if (QString underscored = QString(m_groupName).replace(u' ', u'_'); SupportedGroup(underscored)) {
        m_groupName = underscored;
        m_groupId = GetGroupIDByName(m_groupName);
    } else if (m_wrongGroupAction == RequestGroupAction::Prompt &&
               (IsAllGroupsName(m_groupName, false) || m_groupName.contains(u'@'))) {
        // A name that is all groups or an address is no group to ask about.
    } else if (m_wrongGroupAction == RequestGroupAction::DefaultGroup) {
        useDefaultGroup(true);
    } else if (m_wrongGroupAction == RequestGroupAction::Prompt) {
        askAdministrator();
    }
    // CreateGroup and ErrorList match no branch above for an unknown name and arrive here with -1.
    // RefuseForGroup tells them apart.
    AddToDebugLog(kLogTag, "Group Index: %d", m_groupId);
}

void SubscribeRun::CheckAddress()
{
    // Only stores the verdict and its code. Process can still accept a known member, and
    // IgnoreBlocking lets a refused address through.
    m_valid = ValidEmailAddressEx(m_address, true, m_groupName, m_details.Country, m_checkCode,
                                  Instance<TDatabaseSettings>().FixCommonEmailErrors);
    AddToDebugLog(kLogTag, "ValidEmailAddress: %s", m_valid);
}

// Leaves tblMain on the member it finds, which TrackResponse then reads, and tblLinks on the
// membership whose count IncrementSubscribeCount raises.
void SubscribeRun::FindMember()
{
    const TDatabaseSettings& settings = Instance<TDatabaseSettings>();
    Table& members = dmQV().tblMain;
    // For the list "A,B" the first pass appends a new record, while the pass for B has
    // SubsequentGroup set and searches instead. Without that test each further group would append
    // yet another member.
    if (!m_request.SubsequentGroup && settings.AllowDuplicateEmailAddresses &&
        m_request.Source != RequestSource::Member) {
        // An import or the administrator may add a second member of the same address: always a new record.
        members.SetFiltered(false);
        m_found = false;
    } else if (!HasAddress() && !m_address.Name.isEmpty()) {
        // Without an address, the full name and the details are all there is to recognize a member
        // by.
        m_found = LocateByFullNameAndDetails(m_address.Name, m_details);
    } else {
        m_found = LocateMemberByAddress(m_address, AddressMatch::EmailAndNameThenEmail, true);
    }
    AddToDebugLog(kLogTag, "Address Found: %s", m_found);
    if (members.Filtered())
        AddToDebugLog(kLogTag, "ERROR TBLMAIN STILL FILTERED!!!");
    if (m_found)
        m_memberId = GetCurrentMemberID();
    // Looked up only for a resolved group. A group that RefuseForGroup creates afterwards has no
    // members yet, so false stays right for it.
    m_inGroup = m_found && m_groupId >= 0 && LocateMembership(m_memberId, m_groupId);
    AddToDebugLog(kLogTag, "Group Found: %s", m_inGroup);
}

// The refusals run in order: the group, the address, then the administrator's question. Nobody is
// asked about a request that fails anyway, and each refusal returns before a member row or
// membership is written.
void SubscribeRun::Process()
{
    if (RefuseForGroup())
        return;

    // A member whose domain has been blocked since can therefore still join another group. When
    // the check itself says kUnsubscribedBefore, this block is skipped and the check's verdict
    // stands.
    if (m_found && m_checkCode != kUnsubscribedBefore) {
        // A member counts as valid; only having left this very group keeps it out of it.
        m_valid = true;
        if (GroupNamed() && LeftGroupBefore(m_address.GetAddress(), m_groupName)) {
            m_checkCode = kUnsubscribedBefore;
            m_valid = false;
        }
    }
    if (RefuseInvalidAddress())
        return;

    // Only a member's own request is put to the administrator. Requests from other sources pass
    // without a question, and so does one without an address.
    if (m_request.Source == RequestSource::Member && Instance<TDatabaseSettings>().ConfirmAllSubscribes &&
        HasAddress() && !ConfirmSubscription(m_address, m_groupName)) {
        Fail(HistoryCode::SubscribeBlockedByAdmin, ProcessingFailure::BlockedByAdministrator);
        RecordFailure();
        Acknowledge("SUBSCRIBE_ADMIN_BLOCKED", false);
        return;
    }

    if (m_found)
        TrackResponse();

    // Without support for multiple groups, a known member ends up here even when asking for a
    // different group. m_inGroup is then false, and the answer is that the address is already in
    // the list.
    if (m_found && (!Instance<TDatabaseSettings>().MultipleCategorySupport || m_inGroup))
        AnswerExistingMember();
    else
        AddMembership();
}

// Returns true when it has ended the request. It is also the step that creates a missing group, so
// the code after it can rely on m_groupId being 0 or above.
bool SubscribeRun::RefuseForGroup()
{
    if (m_groupId < 0 && GroupNamed() && m_wrongGroupAction == RequestGroupAction::CreateGroup) {
        if (!Instance<GroupSettings>().AllowGroupsContainingSpaces)
            m_groupName.replace(u' ', u'_');
        // With spaces not allowed, "Weekly News" is created as "Weekly_News". If the id is still
        // below 0 afterwards, the refusal below applies.
        m_groupId = CreateGroup({.Name = m_groupName});
    }
    if (m_groupId < 0) {
        if (GroupNamed()) {
            Fail(HistoryCode::SubscribeFailedInvalidGroup, ProcessingFailure::SubscribeGroupInvalid);
            Acknowledge("INVALID_SUBSCRIBE_GROUP", false);
        } else {
            Fail(HistoryCode::SubscribeFailedGroupNotFound, ProcessingFailure::NoSubscribeGroup);
            Acknowledge("NO_SUBSCRIBE_GROUP", false);
        }
        RecordFailure();
        return true;
    }
    // The lock test needs a resolved id, so it follows the refusal above. A group that came from
    // the default or from the administrator's choice is tested as well.
    if (!m_request.IgnoreGroupLock && IsGroupLocked(m_groupId)) {
        Fail(HistoryCode::SubscribeFailedGroupLocked, ProcessingFailure::GroupLocked);
        RecordFailure();
        Acknowledge("SUBSCRIBE_LOCKED_GROUP", false);
        return true;
    }
    return false;
}

// IgnoreBlocking lets every refused address through here, malformed ones included, and an empty
// address has nothing to refuse.
bool SubscribeRun::RefuseInvalidAddress()
{
    if (m_valid || m_request.IgnoreBlocking || !HasAddress())
        return false;

    // Blocked addresses, domains and countries are acknowledged only in the Always mode, an
    // earlier unsubscribe in any mode but Never.
    const BlockedAcknowledgement mode = Instance<TBlockingOptions>().GetAcknowledgementsForBlockedAddresses();
    const bool always = mode == BlockedAcknowledgement::Always;
    QString key;
    // Cases that assign no key send no acknowledgement in any mode: exception text, removal as
    // undeliverable, an unknown top-level domain and the default case.
    switch (m_checkCode) {
    case kExceptionText:
        Fail(HistoryCode::SubscribeBlockedExceptionText, ProcessingFailure::AddressHasExceptionText);
        break;
    case kBlockedAddress:
    case kBlockedDomain:
        if (m_checkCode == kBlockedAddress) {
            Fail(HistoryCode::SubscribeBlockedAddress, ProcessingFailure::AddressBlocked);
            key = always ? "EMAIL_INVALID_BLOCKED_ADDRESS" : "";
        } else {
            Fail(HistoryCode::SubscribeBlockedDomain, ProcessingFailure::DomainBlocked);
            key = always ? "EMAIL_INVALID_BLOCKED_DOMAIN" : "";
        }
        // Counted for an address entry and a domain entry alike, whether or not an acknowledgement
        // goes out.
        CountBlockedListHit(m_address);
        break;
    case kUnsubscribedBefore:
        Fail(HistoryCode::SubscribeBlockedUnsubscribed, ProcessingFailure::AddressUnsubscribed);
        key = mode != BlockedAcknowledgement::Never ? "BLOCKED_DUE_TO_UNSUBSCIBE" : "";
        break;
    case kBlockedCountry:
        Fail(HistoryCode::SubscribeBlockedCountry, ProcessingFailure::CountryBlocked);
        key = always ? "EMAIL_INVALID_BLOCKED_COUNTRY" : "";
        break;
    case kRemovedAsUndeliverable:
        Fail(HistoryCode::SubscribeBlockedUndeliverable, ProcessingFailure::PreviouslyUndeliverable);
        break;
    case kUnknownTopLevelDomain:
        Fail(HistoryCode::SubscribeFailedInvalidTld, ProcessingFailure::InvalidTopLevelDomain);
        break;
    default: Fail(HistoryCode::SubscribeFailedInvalidAddress, ProcessingFailure::SubscribeAddressInvalid);
    }
    RecordFailure();
    if (!key.isEmpty())
        Acknowledge(key, false);
    return true;
}

// Credits the join to the last administrator's message if that is less than 28 days old and no
// click has come at or after its sending. A message sent on 1 March at noon counts until just
// before noon on 29 March. It reads the current row of tblMain, so the member has to be current.
void SubscribeRun::TrackResponse()
{
    const TMessageTrackingSettings& tracking = Instance<TMessageTrackingSettings>();
    const int method = tracking.GetResponseMethod();
    if (method == TMessageTrackingSettings::NoGroups)
        return;
    const Table& members = dmQV().tblMain;
    const DateTime sent = members.Get(Member::AdminSentDate);
    if (sent.IsZero() || m_date - sent >= std::chrono::days(28) || sent <= members.Get(Member::LastClick))
        return;
    const QString message = QString::number(members.Get(Member::AdminSentMsgID));
    // This method records a join only for the listed groups, compared without regard to case, and
    // stores the group's id. The other one records any join, with 0 for the group.
    if (method == TMessageTrackingSettings::ResponseGroupsOnly) {
        const QStringList groups = GroupNamesToList(tracking.ResponseGroups);
        if (groups.contains(m_groupName, Qt::CaseInsensitive))
            AddToHistoryForCurrentMember(HistoryCode::JoinedGroupInResponse, message, m_groupId);
    } else {
        AddToHistoryForCurrentMember(HistoryCode::JoinedAnyGroupInResponse, message, 0);
    }
}

// The request counts as failed although the member's details may be updated and a vacation ended.
// The two codes set here let callers tell an existing member from a refused one.
void SubscribeRun::AnswerExistingMember()
{
    const bool multiple = Instance<TDatabaseSettings>().MultipleCategorySupport;
    AddToDebugLog(kLogTag, "AllowMultipleGroupsMembership: %s", multiple);
    if (m_inGroup)
        Fail(HistoryCode::SubscribeFailedAlreadyInGroup, ProcessingFailure::AlreadyInGroup);
    else
        Fail(HistoryCode::SubscribeFailedAlreadyInList, ProcessingFailure::AlreadyInList);
    // Repeated attempts are recorded for members' own requests only. The row has -1 for the group
    // when the member is in the list but not in this group.
    if (m_request.Source == RequestSource::Member) {
        if (m_inGroup) {
            IncrementSubscribeCount();
            AddToHistoryEx(m_memberId, m_address, HistoryCode::ResubscribeAttempted, {}, m_groupId);
        } else {
            AddToHistoryEx(m_memberId, m_address, HistoryCode::ResubscribeAttempted, {}, -1);
        }
    }
    if (Instance<RequestProcessingSettings>().UpdateFieldsOfOldEntry)
        UpdateDetails(false);
    // Located again because the calls above may have moved tblMain. A member who asks to join
    // again is taken to be back from vacation.
    if (LocateMemberByID(m_memberId) && dmQV().tblMain.Get(Member::Vacation))
        SetVacationStatus(m_address, false, 0, m_request.SendAcknowledgements, m_date, false);
    Acknowledge(GroupNamed() && multiple ? "ALREADY_EXISTS_GROUP" : "ALREADY_EXISTS_GENERAL", false);
}

// Ends in one of three ways: a confirmation request sent and no membership written, the membership
// added, or an unexpected failure.
void SubscribeRun::AddMembership()
{
    if (m_request.DoubleOptIn) {
        // MemberId is 0 for an unknown address, not the -1 of m_memberId. Sent ends the run as a
        // success before it has written a member row, while NotApplicable falls through and joins
        // at once.
        const ConfirmationResult confirmation =
            RequestDoubleOptConfirmation(m_host, {.Kind = ConfirmationKind::Subscribe,
                                                  .Address = m_address,
                                                  .MemberId = m_found ? m_memberId : 0,
                                                  .RequestDate = m_date,
                                                  .JoinReason = m_request.JoinReason,
                                                  .CustomFields = m_request.CustomFields,
                                                  .Language = m_language,
                                                  .Details = m_details,
                                                  .Group = m_groupName});
        if (confirmation == ConfirmationResult::Sent) {
            AddToDebugLog(kLogTag, "Sent Opt-in");
            m_outcome.HistoryCode = HistoryCode::SubscribeConfirmationSent;
            m_outcome.FailureCode = ProcessingFailure::None;
            m_outcome.Result = true;
            return;
        }
        // An address that was to confirm its request is never added without that confirmation.
        if (confirmation == ConfirmationResult::Failed) {
            FailUnexpectedly("The confirmation request could not be sent");
            return;
        }
    }

    gDatabaseProperties().NewDatabase = false;
    bool created = false;
    if (m_found) {
        if (Instance<RequestProcessingSettings>().UpdateFieldsOfOldEntry)
            UpdateDetails(false);
    } else {
        if (!CreateMemberRecord())
            return;
        created = true;
    }

    // SendWelcome is off because the welcome goes out below, once the outcome is settled.
    // MemberCountsSet tells whether the new row already holds its first membership, which would
    // otherwise be counted twice.
    const int joined = AddUserToGroup(m_memberId, m_groupId,
                                      {.InsertionInfo = m_request.JoinReason,
                                       .Date = m_date,
                                       .UpdateStatistics = true,
                                       .SendWelcome = false,
                                       .SubscribeMessageFile = m_request.MessageFile,
                                       .MemberCountsSet = created && m_memberCountsSet});
    if (joined == MembershipError) {
        // A member made for this membership alone must not stay behind without a group, nor count as removed.
        if (created && LocateMemberByID(m_memberId))
            DeleteCurrentMemberRecord(-1, RemovedByAdministrator, {}, m_date, {}, false);
        FailUnexpectedly("The member could not be added to the group");
        return;
    }
    m_outcome.HistoryCode = HistoryCode::MemberAdded;
    m_outcome.FailureCode = ProcessingFailure::None;
    m_outcome.Result = true;

    if (m_request.SendAcknowledgements) {
        // A request without a group name has joined the default group, so the welcome names that
        // group while the acknowledgement uses the general text.
        SendWelcomeMessage({.Address = m_address,
                            .Group = GroupNamed() ? m_groupName : GetDefaultGroupName(),
                            .Details = m_details,
                            .Date = m_date,
                            .CustomFields = m_request.CustomFields,
                            .Language = m_language});
        Acknowledge(GroupNamed() ? "ADDED_GROUP" : "ADDED_GENERAL", true);
    }
    m_host.UpdateWeeklyStatsDisplay();
}

// Appends and posts the member row, makes it current and stores its id. Before returning false it
// has reported the error through FailUnexpectedly, so the caller only has to leave.
bool SubscribeRun::CreateMemberRecord()
{
    try {
        RemoveExampleMember();
        // Without a removed member's details to bring back, the row is written once, whole; otherwise those details
        // come first and the request's own go over them.
        const bool restoring =
            !Instance<RemovedMembersReAdding>().Active && HasRemovedMemberDetails(m_address.GetAddress());
        Table& members = dmQV().tblMain;
        members.Append();
        SetCurrentMemberEmail(m_address, false);
        members.Set(Member::Comments, m_request.Notes);
        members.Set(Member::RecordDate, m_date);
        // The row starts without a membership. Both values are replaced below when the row is
        // written whole; otherwise they are left for AddUserToGroup to bring up to date.
        members.Set(Member::GroupMembership, 0);
        members.Set(Member::LastGroupJoined, -1);
        members.Set(Member::BounceCount, m_request.BounceCount);
        members.Set(Member::NewUser, true);
        members.Set(Member::AdminSentMsgID, 0);
        members.Set(Member::AdminSentCount, 0);
        members.Set(Member::UserSentCount, 0);
        members.Set(Member::SendRights, !Instance<TMemberSendingOptions>().DefaultNoMemberSending);
        members.Set(Member::Tagged, false);
        members.Set(Member::PlainText, false);
        members.Set(Member::SearchHit, 0);
        members.Set(Member::GroupHit, 0);
        members.Set(Member::ClickCount, 0);
        members.Set(Member::ActivityCount, 0);
        members.Set(Member::LastActivity, m_date);
        members.Set(Member::Vacation, false);
        // The request may give a language's name or its code. At most the first two characters of
        // the code are stored.
        members.Set(Member::Language, LanguageToCode(m_language, u"").left(2));
        members.Set(Member::LastReminder, m_date);
        members.Set(Member::FullName, m_address.Name);
        members.Set(Member::ModifyDate, Now());
        if (!restoring) {
            SetCurrentMemberAddressFields(
                {.FullName = m_address.Name, .Fields = m_details, .OverwriteAll = true, .Language = m_language});
            // The first membership goes into the same Post as the details. When old details are to
            // be restored, this flag stays false and AddUserToGroup is told that the counts are
            // not set yet.
            m_memberCountsSet = m_groupId > 0;
            if (m_memberCountsSet) {
                members.Set(Member::GroupMembership, 1);
                members.Set(Member::LastGroupJoined, m_groupId);
            }
        }
        members.Post();
        // The id is known only after Post. The row is then located by it, so that the custom
        // fields and details below go to the new member.
        m_memberId = static_cast<int>(members.LastInsertId());
        m_found = LocateMemberByID(m_memberId);

        if (!restoring) {
            // The call that wrote the address fields above was given no custom fields, so they
            // follow here. The restoring path passes them through UpdateDetails instead.
            if (!m_request.CustomFields.isEmpty())
                SetCustomFieldsOfCurrentMember(m_request.CustomFields, nullptr, true);
            return true;
        }
        const bool restored = RestoreRemovedMemberDetails(m_address.GetAddress());
        // If nothing was restored, because the removed row is gone or reading it failed, the
        // request's details are written with OverwriteAll instead.
        UpdateDetails(!restored);
        return true;
    } catch (const std::exception& error) {
        // An error between Append and Post leaves the table in the middle of an insert. Cancelling
        // drops the unfinished row and brings the table back to browsing for the calls that
        // follow.
        if (dmQV().tblMain.State() != CursorState::Browse)
            dmQV().tblMain.Cancel();
        FailUnexpectedly(ErrorText(error));
        return false;
    }
}

// Locates the member first, because SetCurrentMemberAddressFields works on the current row and
// could otherwise change another member. It does nothing when the member is no longer found.
void SubscribeRun::UpdateDetails(bool overwriteAll)
{
    if (!LocateMemberByID(m_memberId))
        return;
    SetCurrentMemberAddressFields({.FullName = m_address.Name,
                                   .Fields = m_details,
                                   .SelfEdit = true,
                                   .OverwriteAll = overwriteAll,
                                   .CustomFields = m_request.CustomFields.isEmpty() ? nullptr : &m_request.CustomFields,
                                   .Language = m_language});
}

// Fail comes first because RecordFailure and Close read the outcome. With the code ErrorSubscribe,
// Close writes the text given here where other results have the group's name.
void SubscribeRun::FailUnexpectedly(const QString& text)
{
    Fail(HistoryCode::ErrorSubscribe, ProcessingFailure::None);
    m_outcome.ErrorText = text;
    RecordFailure();
    Acknowledge("UNEXPECTED_ERROR_OCCURED", false);
}

// Records the completed details and the resolved group name, not the request's originals, so the
// row shows what the run actually worked with.
void SubscribeRun::RecordFailure()
{
    AddToErrorLog({.Action = kSubscribeAction,
                   .Source = m_request.Source,
                   .Address = m_address,
                   .FailureCode = m_outcome.FailureCode,
                   .MessageFileName = m_request.MessageFile,
                   .Date = m_date,
                   .Group = m_groupName,
                   .CustomFields = &m_request.CustomFields,
                   .Language = m_language,
                   .AddressFields = m_details});
}

void SubscribeRun::Acknowledge(const QString& key, bool success)
{
    // Callers on the refusal paths do not test the setting themselves, so this check is what keeps
    // a request without acknowledgements silent.
    if (!m_request.SendAcknowledgements)
        return;
    const AckTexts texts = LookUpAckTexts(key, m_address, m_groupName, m_date);
    // An empty text means that no message goes out, even if there is an English one.
    if (texts.Text.isEmpty())
        return;
    SendSubscribeAcknowledgement({.Address = m_address,
                                  .Success = success,
                                  .Key = key,
                                  .Text = texts.Text,
                                  .EnglishText = texts.EnglishText,
                                  .RequestDate = m_date,
                                  .Group = m_groupName,
                                  .Language = m_language,
                                  .Details = m_details,
                                  .CustomFields = m_request.CustomFields});
}

void SubscribeRun::Close()
{
    const int code = m_outcome.HistoryCode;
    Instance<LastSubscribeOutcome>().HistoryCode = code;
    // The result text is written on failure only. A success leaves LastResultText as it was.
    if (m_outcome.Result) {
        AddToDebugLog(kLogTag, "Hist Result (OK): %d", code);
    } else {
        LastResultText() = FailureResultText(m_outcome.FailureCode);
        AddToDebugLog(kLogTag, "Hist Result (Error): %d / %s", code, LastResultText());
    }
    // The rows of joining come from the membership itself and from the member's own history.
    if (HistoryWanted(m_request.HistoryMode, m_outcome.Result) && code != HistoryCode::SubscribeConfirmationSent &&
        code != HistoryCode::SubscribeFailedAlreadyInGroup && code != HistoryCode::MemberAdded &&
        code != HistoryCode::SubscribeFailedAlreadyInList) {
        // With SuccessOnly a refusal for a locked group never gets here, with Always it leaves a
        // row. An error while writing the row is only logged, so it does not change the request's
        // result.
        try {
            if (code == HistoryCode::ErrorSubscribe)
                AddToHistory(m_address, code, m_outcome.ErrorText, 0);
            else
                AddToHistory(m_address, code, m_groupName, m_groupId);
        } catch (const std::exception& error) {
            AddToDebugLog(kLogTag, "History: %s", ErrorText(error));
        }
    }
    AddToDebugLog(kLogTag, "End: %s", m_outcome.Result);
}

}  // namespace

bool ProcessSubscribe(const SubscribeRequest& request)
{
    AddToDebugLog(kLogTag, "Begin: Add %s to %s", request.Address.GetDisplayText(), request.Group);
    // Refused before a run begins, so there is no history or failure row, and LastSubscribeOutcome
    // keeps its earlier value.
    if (request.Address.GetAddress().isEmpty() && Instance<TDatabaseSettings>().OnlyInsertEmailEntries) {
        LastResultText() = "Not Added: Invalid E-mail Address";
        AddToDebugLog(kLogTag, "Simple Email Check: Invalid");
        return false;
    }
    // The group "A, ,B" makes two passes: A, then B with SubsequentGroup set; the empty name is
    // skipped. The result is true if at least one pass succeeded, and LastSubscribeOutcome is the
    // one of the last pass.
    if (request.Group.contains(u',')) {
        AddToDebugLog(kLogTag, "Processing Multiple Groups: %s", request.Group);
        const QStringList names = request.Group.split(u',');
        bool result = false;
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString name = names[i].trimmed();
            if (name.isEmpty())
                continue;
            SubscribeRequest one = request;
            one.Group = name;
            one.SubsequentGroup = i > 0;
            // A single name holds no comma, so the recursion goes one level deep and ends in a
            // run.
            if (ProcessSubscribe(one))
                result = true;
        }
        return result;
    }
    return SubscribeRun(RequestLayerHost(), MemberLayerHost(), request).Run();
}

bool ProcessSubscribeOrUnsubscribe(bool isSubscribe, const SubscribeRequest& request)
{
    if (!isSubscribe)
        return ProcessUnsubscribe(ToUnsubscribeRequest(request));
    // Cleared on a copy, because a value left over in the caller's request would make an import
    // search for an existing member where duplicates are allowed.
    SubscribeRequest first = request;
    first.SubsequentGroup = false;
    return ProcessSubscribe(first);
}

// MemberID and AdminRemoval keep their defaults, 0 and false, so the result points to no member
// record and is no administrator's deletion. Arguments without a counterpart, such as the notes
// and custom fields, are dropped.
UnsubscribeRequest ToUnsubscribeRequest(const SubscribeRequest& request)
{
    return {.Group = request.Group,
            .Address = request.Address,
            .Details = request.Details,
            .Language = request.Language,
            .JoinReason = request.JoinReason,
            .RequestDate = request.RequestDate,
            .IgnoreBlocking = request.IgnoreBlocking,
            .SendAcknowledgements = request.SendAcknowledgements,
            .DoubleOptIn = request.DoubleOptIn,
            .Source = request.Source,
            .HistoryMode = request.HistoryMode};
}

// The question shows the name with the address, or the address alone when there is no name.
// Process treats false as a refusal by the administrator.
bool ConfirmSubscription(const TSmtpAddress& address, const QString& group)
{
    const QString who =
        address.Name.isEmpty() ? address.GetAddress() : Format("%s (%s)", address.Name, address.GetAddress());
    const QString text = Format("%s is attempting to join the group, %s.", who,
                                group.isEmpty() ? QStringLiteral("<Unspecified>") : group) +
                         "\n\nDo you want to allow this?";
    return Confirm(text);
}

// Works on the current row of tblLinks, so the membership must have been located before the call.
void IncrementSubscribeCount()
{
    try {
        Table& links = dmQV().tblLinks;
        links.Edit();
        links.Set(Link::SubscribeCount, links.Get(Link::SubscribeCount) + 1);
        links.Post();
    } catch (const std::exception& error) {
        // Cancelling keeps the table from staying in edit mode. The error goes no further, so a
        // count that could not be saved does not stop the answer to the member.
        if (dmQV().tblLinks.State() != CursorState::Browse)
            dmQV().tblLinks.Cancel();
        AddToDebugLog("IncrementSubscribeCount", "%s", ErrorText(error));
    }
}

// Drops the filter of tblRemoved and moves its cursor. An error counts as no details found, and
// the new member is then written without the old ones.
bool HasRemovedMemberDetails(const QString& address)
{
    try {
        Table& removed = dmQV().tblRemoved;
        removed.SetFiltered(false);
        return !address.isEmpty() && removed.Locate({"Email"}, {address}, {.CaseInsensitive = true});
    } catch (const std::exception& error) {
        AddToDebugLog("HasRemovedMemberDetails", "%s", ErrorText(error));
        return false;
    }
}

// Needs the new member to be current in tblMain, which CreateMemberRecord sees to. It finds the
// removed row itself and so does not depend on where HasRemovedMemberDetails left the cursor.
bool RestoreRemovedMemberDetails(const QString& address)
{
    try {
        Table& removed = dmQV().tblRemoved;
        removed.SetFiltered(false);
        if (address.isEmpty() || !removed.Locate({"Email"}, {address}, {.CaseInsensitive = true}))
            return false;
        TQVNAddress fields;
        QStringList customFields;
        GetRemovedMemberAddressFields(fields, &customFields);
        SetCurrentMemberAddressFields({.FullName = removed.Get(Removed::FullName),
                                       .Fields = fields,
                                       .SelfEdit = true,
                                       .OverwriteAll = false,
                                       .CustomFields = customFields.isEmpty() ? nullptr : &customFields,
                                       .Language = removed.Get(Removed::Language)});
        return true;
    } catch (const std::exception& error) {
        AddToDebugLog("RestoreRemovedMemberDetails", "%s", ErrorText(error));
        return false;
    }
}
