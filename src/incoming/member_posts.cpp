#include "incoming/member_posts.h"

#include "database/change_reasons.h"
#include "database/member_lookup.h"
#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/mail_records.h"
#include "foundation/settings/database_settings.h"
#include "incoming/member_post_review.h"
#include "incoming/remote_admin.h"
#include "incoming/retrieval_run.h"
#include "members/group_filter.h"
#include "members/group_names.h"
#include "members/group_switches.h"
#include "members/history_codes.h"
#include "members/member_groups.h"
#include "members/member_history.h"
#include "members/member_records.h"
#include "members/request_checks.h"
#include "platform/program_state.h"
#include "requests/automated_messages.h"
#include "requests/subscribe.h"
#include "sending/member_sending_options.h"
#include "sending/message_forwarding.h"

namespace {

// The history of posts that were not forwarded.
constexpr int kUnknownGroupHistory = HistoryCode::PostFailedInvalidGroup;
constexpr int kOwnerDeclinedHistory = HistoryCode::ModeratorBlockedPost;
constexpr int kGroupRefusesPostsHistory = HistoryCode::PostFailedGroupRefusesPosts;
constexpr int kNoSendingRightsHistory = HistoryCode::PostFailedNoSendingRights;
constexpr int kNoGroupHistory = HistoryCode::PostFailedNoGroup;

const char* TrueFalse(bool value)
{
    return value ? "True" : "False";
}

TMemberSendingOptions& Options()
{
    return Instance<TMemberSendingOptions>();
}

/// The subject names a group in brackets: it holds "[", and its first "]" is not its first character.
bool SubjectHasGroupBrackets(const QString& subject)
{
    return subject.contains(u'[') && subject.indexOf(u']') >= 1;
}

/// The text between the first "[" and the first "]" after it, trimmed; empty when there is no such "]".
QString BracketedGroup(const QString& subject)
{
    const qsizetype open = subject.indexOf(u'[');
    const qsizetype close = open < 0 ? -1 : subject.indexOf(u']', open + 1);
    return close < 0 ? QString() : subject.mid(open + 1, close - open - 1).trimmed();
}

QString LinesText(const QStringList& lines)
{
    return lines.isEmpty() ? QString() : lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

bool RecordRefusal(const TRetrievalRun& run, int code, const QString& group, int groupId = 0)
{
    return AddToHistoryForAddress(run.Sender, code, MakeHistoryDetail(group, run.Subject), groupId);
}

/// The notice to a refused sender, when the options want one; true only when it went out.
bool NoticeIfWanted(const TRetrievalRun& run, const QString& key, const QString& group)
{
    return Options().CanSendWarningMessage() && SendInvalidMemberMessageNotice(run, key, group);
}

bool RejectUnknownGroup(const TRetrievalRun& run, const QString& group)
{
    RecordRefusal(run, kUnknownGroupHistory, group);
    return NoticeIfWanted(run, "MEMBER_MESSAGE_GROUP_UNKNOWN", group);
}

bool RejectUnspecifiedGroup(const TRetrievalRun& run)
{
    RecordRefusal(run, kNoGroupHistory, {});
    return NoticeIfWanted(run, "MEMBER_MESSAGE_GROUP_UNSPECIFIED", {});
}

bool RejectBlockedGroup(const TRetrievalRun& run, const QString& group)
{
    RecordRefusal(run, kGroupRefusesPostsHistory, group, GetGroupIDByName(group, false, true));
    return NoticeIfWanted(run, "MEMBER_MESSAGE_GROUP_BLOCKED", group);
}

/// Shows the post to the list owner; the owner's edits go back into the run's message.
bool OwnerConfirmsPost(TRetrievalRun& run, const QString& question)
{
    MemberPostReview review{.Heading = question,
                            .Subject = run.Subject,
                            .PlainBody = run.PlainBody,
                            .HtmlBody = run.HtmlBody,
                            .IsHTML = run.IsHTML,
                            .Attachments = run.Attachments};
    if (!ConfirmForwardMembersMessage(review))
        return false;
    run.Subject = review.Subject;
    run.PlainBody = review.PlainBody;
    run.HtmlBody = review.HtmlBody;
    run.IsHTML = review.IsHTML;
    run.Attachments = review.Attachments;
    return true;
}

/// Makes a sender whose post the owner accepted a member with sending rights.
void GrantSendingRights(const TRetrievalRun& run, const QString& group, bool isMember, const QString& storedFile)
{
    if (!isMember) {
        const QString target = group.isEmpty() ? Instance<TDatabaseSettings>().GetDefaultGroup() : group;
        ProcessSubscribe({.Address = run.Sender,
                          .Group = target,
                          .JoinReason = EncodeChangeReason(ChangeReason::MemberSentToGroup, group),
                          .MessageFile = storedFile});
    }
    SetMemberSendRights(run.Sender, true);
}

bool Forward(const TRetrievalRun& run, const QString& group)
{
    AddToDebugLog(u"ForwardMailMessage", u"Forward it (%s)", run.CharSet);
    const TMemberSendingOptions& options = Options();
    const TVtMessage message = MakeVtMessage({.Subject = run.Subject,
                                              .Body = LinesText(run.IsHTML ? run.HtmlBody : run.PlainBody),
                                              .PlainTextBody = LinesText(run.PlainBody),
                                              .HTML = run.IsHTML,
                                              .CharSet = run.CharSet});
    return ForwardMessageToGroup({.Group = group,
                                  .Message = message,
                                  .Attachments = run.Attachments,
                                  .SenderNameOption = options.ForwardedMessageSenderNameOption,
                                  .SenderEmailOption = options.ForwardedMessageSenderEmailOption,
                                  .MemberPost = true,
                                  .IncomingSender = run.Sender,
                                  .SenderAdministersGroup = IsAdminForGroup(run.Sender.GetAddress(), group),
                                  .DeleteAttachments = true,
                                  .ArrivedByMail = true});
}

bool CheckRightsAndForward(TRetrievalRun& run, QString group, const QString& storedFile)
{
    TMemberSendingOptions& options = Options();
    bool canSend = MemberCanSend(run.Sender, group, options);
    bool confirmed = true;
    const int moderation = options.MemberSendingModeration;
    if ((moderation == 1 && !canSend) || moderation == 2) {
        const bool isMember = canSend || LookUpMemberByAddress(run.Sender);
        confirmed = OwnerConfirmsPost(run, MakeForwardConfirmationPrompt(run.Sender, group, isMember, canSend));
        if (confirmed && !canSend) {
            GrantSendingRights(run, group, isMember, storedFile);
            canSend = true;
        }
    }
    if (!canSend) {
        RecordRefusal(run, kNoSendingRightsHistory, group);
        return NoticeIfWanted(run, "MEMBER_MESSAGE_INSUFFICIENT_RIGHTS", group);
    }
    if (!confirmed) {
        RecordRefusal(run, kOwnerDeclinedHistory, group);
        return NoticeIfWanted(run, "MEMBER_MESSAGE_ADMIN_BLOCKED", group);
    }
    return Forward(run, group);
}

}  // namespace

bool IsMembersMessage(const TRetrievalRun& run)
{
    if (!run.ProcessMembersMessages)
        return false;
    bool result = true;
    switch (Options().MemberMessageDetermination) {
    case 1:
        AddToDebugLog(u"IsMembersMessage", u"Check Subject: %s", run.Subject);
        result = SubjectHasGroupBrackets(run.Subject);
        break;
    case 2:
        result = !GetGroupsFromToRecipients(run.ToRecipients).isEmpty();
        AddToDebugLog(u"IsMembersMessage", u"Check Username (%s) of Email (%s)", result, run.ToRecipients.join(", "));
        break;
    default: AddToDebugLog(u"IsMembersMessage", u"Forward all messages"); break;
    }
    AddToDebugLog(u"IsMembersMessage", u"result: %s", TrueFalse(result));
    return result;
}

QString GetGroupsFromToRecipients(const QStringList& recipients)
{
    QStringList groups;
    for (qsizetype i = 0; i < recipients.size(); ++i) {
        const QString candidate = ExtractUserName(recipients[i], true).trimmed();
        AddToDebugLog(u"GetGroupsFromToRecipients", u"Check Username (%s) of Email (%s)", candidate, recipients[i]);
        if (candidate.isEmpty())
            continue;
        if (IsAllGroupsName(candidate, false)) {
            if (i == 0)
                return candidate;
            continue;
        }
        if (SupportedGroup(candidate))
            groups.append(candidate);
    }
    return groups.join(u',');
}

bool GetDestGroupForMembersMessage(const TRetrievalRun& run, QString& group)
{
    group.clear();
    bool found = false;
    const TMemberSendingOptions& options = Options();
    try {
        switch (options.ForwardingGroup) {
        case 3: found = true; break;
        case 1:
            group = GetGroupsFromToRecipients(run.ToRecipients);
            if (group.isEmpty())
                group = options.MemberSendingDefaultGroup;
            found = !group.isEmpty();
            break;
        case 2:
            group = GetGroupNamesOfAddress(run.Sender.GetAddress());
            found = !group.isEmpty();
            break;
        default:
            if (!SubjectHasGroupBrackets(run.Subject))
                return false;
            group = BracketedGroup(run.Subject);
            if (!group.isEmpty() && Instance<TDatabaseSettings>().AllowSubGroups && options.AlsoSendToSubGroups) {
                AddToDebugLog(u"GetDestGroupForMembersMessage", u"Looking for sub-groups of: %s", group);
                group = ExpandSubGroups(group);
            }
            found = !group.isEmpty();
            break;
        }
    } catch (const std::exception& error) {
        AddToDebugLog(u"GetDestGroupForMembersMessage", u"Error: %s", error);
    }
    AddToDebugLog(u"GetDestGroupForMembersMessage", u"Group: %s (%s)", group, TrueFalse(found));
    return found;
}

QString MakeForwardConfirmationPrompt(const TSmtpAddress& sender, const QString& group, bool isMember, bool canSend)
{
    const QString who = sender.Name.trimmed().isEmpty() ? sender.GetAddress()
                                                        : Format("%s (%s)", sender.Name.trimmed(), sender.GetAddress());
    const QString target = IsAllGroupsName(group) ? QStringLiteral("the mailing list") : "the group, " + group;
    if (!isMember)
        return Format("An UNKNOWN user, %s, has submitted the following message to %s. Do you want to add the user to "
                      "your mailing list and enable sending rights?",
                      who, target);
    if (canSend)
        return Format("The user, %s, has submitted the following message. Do you want to forward it to %s?", who,
                      target);
    return Format("A member, %s, WITHOUT SENDING RIGHTS has submitted the following message to %s. Do you want to "
                  "enable sending for this member?",
                  who, target);
}

bool ForwardMembersMessage(TRetrievalRun& run, const QString& storedFile)
{
    AddToDebugLog(u"ForwardMailMessage", u"Start.  Sender=%s, Subject=%s", run.Sender.GetAddress(), run.Subject);
    bool result = false;
    try {
        QString group;
        if (!GetDestGroupForMembersMessage(run, group))
            return group.isEmpty() ? RejectUnspecifiedGroup(run) : RejectUnknownGroup(run, group);
        AddToDebugLog(u"ForwardMailMessage", u"Recipient Group: %s", group);
        if (!group.isEmpty()) {
            const QString named = group;
            switch (GroupPermitsUserSending(group)) {
            case 0: return RejectUnknownGroup(run, named);
            case 1: return RejectBlockedGroup(run, named);
            default: break;
            }
        }
        result = CheckRightsAndForward(run, group, storedFile);
    } catch (const std::exception& error) {
        result = false;
        AddToDebugLog(u"ForwardMailMessage", u"Error: %s", error);
    }
    AddToDebugLog(u"ForwardMailMessage", u"End.  Result: %s", TrueFalse(result));
    return result;
}

bool SendInvalidMemberMessageNotice(const TRetrievalRun& run, const QString& key, const QString& group)
{
    QString chosen = key;
    if (chosen.isEmpty()) {
        switch (Options().MemberMessageDetermination) {
        case 1: chosen = QStringLiteral("INVALID_MEMBER_MESSAGE_SUBJECT"); break;
        case 2: chosen = QStringLiteral("INVALID_MEMBER_MESSAGE_EMAIL_STEM"); break;
        default: chosen = QStringLiteral("INVALID_MEMBER_MESSAGE_OTHER"); break;
        }
    }
    const AckStringQuery query{.Key = chosen, .Address = run.Sender.GetAddress(), .Group = group, .Date = {}};
    return SendUnforwardableNotice(run.Sender, GetAckString(query), GetEnglishAckString(query));
}
