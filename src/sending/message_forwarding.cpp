/*
 * Turns a member's post, an administrator's message or a file from disk into one immediate row of
 * the sending-tasks table, addressed to a group. ForwardMessageFileToGroup takes group, subject
 * and body from a file and hands them to ForwardMessageToGroup, which works out the sender from
 * two options, frames a member's post with header and footer, collects the personalization fields
 * and fills the row. The row lives in the data module's shared table, so the calls between Append
 * and Post belong together. The stored task is the only result; no mail goes out from here.
 */
#include "sending/message_forwarding.h"

#include "compose/computed_tokens.h"
#include "compose/message_files.h"
#include "compose/personalization.h"
#include "database/data_module.h"
#include "database/member_lookup.h"
#include "database/record_accessors.h"
#include "database/tables/member_table.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/html_text.h"
#include "foundation/ini_values.h"
#include "foundation/person_names.h"
#include "foundation/prompts.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/settings_folder.h"
#include "members/group_names.h"
#include "members/group_switches.h"
#include "members/history_codes.h"
#include "members/member_history.h"
#include "platform/program_state.h"
#include "sending/mail_send.h"
#include "sending/member_sending_options.h"
#include "sending/send_tasks.h"
#include "sending/sending_profiles.h"

#include <QFileInfo>

#include <optional>

namespace {

constexpr char kForwardTag[] = "ForwardMessageToGroup";
/// The list history's code of a post that could not be forwarded.
constexpr int kForwardingFailedHistoryCode = HistoryCode::ErrorCreatingSendingTask;

TSendingProfile ForwardingProfile()
{
    return Instance<TSendingProfiles>().GetProfile(SendingRole::Forwarding);
}

/// The forwarding profile's sender, else the program's default sender.
TSmtpAddress ForwardingSender()
{
    return Instance<TSendingProfiles>().GetSenderAddress(SendingRole::Forwarding);
}

// Makes the one-letter codes case-insensitive ("d" counts as "D") while a longer custom text keeps
// the case the user typed.
QString OneLetterUpper(const QString& option)
{
    return option.size() == 1 ? option.toUpper() : option;
}

// An HTML message falls back to the plain signature, converted to HTML, when the profile has no
// HTML one. A plain message never gets the HTML signature.
QString SignatureText(const TSendingProfile& profile, bool html)
{
    if (!html)
        return profile.Signature.PlainSignature;
    if (!profile.Signature.HTMLSignature.isEmpty())
        return profile.Signature.HTMLSignature;
    return TextToHtml(profile.Signature.PlainSignature);
}

/// The address that a forwarding task sends to besides the group, as the settings name it.
std::optional<QStringList> DefaultToList(const TSendingProfile& profile)
{
    // Nullopt leaves the task without a To list of its own. That happens for the built-in SMTP
    // method, for one recipient per message or fewer, and for a default address that is not valid.
    if (profile.GetSendingMethod() == MethodNumber(SendingMethod::BuiltInSmtpServer) ||
        Instance<TSendingSettings>().MessageRecipientCount <= 1)
        return std::nullopt;
    TSmtpAddress defaultTo;
    defaultTo.SetText(IniReadString(GetSettingsIniFileName(), "Settings", "DefaultToAddress", {}));
    if (!defaultTo.IsValid())
        return std::nullopt;
    return QStringList{defaultTo.GetDisplayText()};
}

/// Drops the tokens that read local files. A message from outside may hold them, and its sender's address proves
/// nothing, so they would mail the program's files to the group.
void DropFileTokens(QStringList& tokens)
{
    // Edits the caller's list only. The token text stays in the message, but the task no longer
    // lists it as a field to fill.
    tokens.removeIf([](const QString& token) { return IsReadFromFileToken(token); });
}

struct ForwardedText {
    // Already personalized; when requested, it ends with a blank line, so the body can follow
    // directly. Both texts stay empty when not requested.
    QString Header;
    QString Footer;
};

// Fills the header and footer once, with the poster as the recipient, so every group member reads
// the same text about who wrote the post.
ForwardedText PersonalizedFraming(const ForwardRequest& request, bool header, bool footer, const QString& signature)
{
    const TMemberSendingOptions& options = Instance<TMemberSendingOptions>();
    const bool html = request.Message.HTML;
    const auto personalize = [&](const QString& text) {
        return PersonalizeMessageForAddress({.Text = text,
                                             .Recipient = request.IncomingSender,
                                             .Signature = signature,
                                             .GroupName = request.Group,
                                             .IsHTML = html});
    };
    ForwardedText result;
    if (header)
        result.Header = personalize(options.GetHeader(html, false)) + QStringLiteral("\r\n\r\n");
    if (footer)
        result.Footer = personalize(options.GetFooter(html, true));
    return result;
}

// An empty group means the whole list, so the task name becomes "Admin message to mailing list"
// rather than ending in nothing.
QString GroupForName(const QString& group)
{
    return group.isEmpty() ? QStringLiteral("mailing list") : group;
}

}  // namespace

// LeaveAlone returns the subject untouched. Every other mode first strips the group's existing
// tag, and only AddTag puts a new one in front, so replies do not pile up tags: "Re: [Board]
// Agenda" becomes "[Board] Re:  Agenda", with both spaces around the old tag kept.
QString ForwardMessageToGroupSubject(const QString& subject, const QString& group, int mode)
{
    constexpr char kTag[] = "ForwardMessageToGroup_Subject";
    AddToDebugLog(kTag, "ForwardGroupInSubject: %d", mode);
    if (mode == static_cast<int>(GroupInSubject::LeaveAlone))
        return subject;

    const QString tag = group.isEmpty() ? QStringLiteral("[All]") : '[' + group + ']';
    AddToDebugLog(kTag, "Prefix: %s", tag);
    QString result = subject;
    result.remove(tag, Qt::CaseInsensitive);
    // A list of groups can appear with or without spaces after its commas. For "A,B" both "[A,B]"
    // and "[A, B]" are removed, and the spaced form is the one added back.
    QString spaced = tag;
    spaced.replace(',', QStringLiteral(", "));
    result.remove(spaced, Qt::CaseInsensitive);
    // The name that stands for all groups gets no tag, even in AddTag mode; an old one has still
    // been removed above.
    if (mode == static_cast<int>(GroupInSubject::AddTag) && !IsAllGroupsName(group))
        result = spaced + ' ' + result;
    AddToDebugLog(kTag, "End: %s", result);
    return result;
}

// "D" takes the group's reply address, "S" the poster's own, and anything else is used as a custom
// address. Whatever the route, a result without "@" is replaced by the forwarding sender's
// address, so an empty or half-filled option still yields that sender.
QString EmailForForwardedMessage(const QString& option, const QString& incomingAddress, const QString& group)
{
    constexpr char kTag[] = "EmailForForwardedMessage";
    AddToDebugLog(kTag, "Start, Sending Option: %s", option);
    const QString choice = OneLetterUpper(option);
    QString result;
    if (choice == u"D") {
        result = GetGroupReplyAddress(group).Address;
        if (result.isEmpty())
            result = ForwardingSender().Address;
    } else if (choice == u"S") {
        result = incomingAddress;
    } else {
        result = choice;
    }
    // The placeholder counts only at the start of the address. Spaces become underscores because
    // the name turns into the part before "@": "Board Members" gives "Board_Members", and an empty
    // group gives "All_Groups".
    if (result.startsWith(u"%Group%", Qt::CaseInsensitive)) {
        QString name = group.isEmpty() ? QStringLiteral("All Groups") : group;
        result.replace(QStringLiteral("%Group%"), name.replace(' ', '_'), Qt::CaseInsensitive);
    }
    if (!result.contains('@'))
        result = ForwardingSender().Address;
    AddToDebugLog(kTag, "End, result: %s", result);
    return result;
}

// Empty or "G" names the mailing list, "D" the group's reply address or the forwarding sender, "S"
// the poster; any other text is a template whose placeholders are filled in, ignoring case.
QString NameForForwardedMessage(const QString& option, const TSmtpAddress& incoming, const QString& group)
{
    const QString choice = OneLetterUpper(option);
    if (choice.isEmpty() || choice == u"G") {
        // Only the first letter is raised: group "board" gives "Board Mailing List".
        QString name =
            IsAllGroupsName(group) ? QStringLiteral("Mailing List") : group + QStringLiteral(" Mailing List");
        if (!name.isEmpty())
            name[0] = name[0].toUpper();
        return name;
    }
    if (choice == u"D") {
        const TSmtpAddress groupAddress = GetGroupReplyAddress(group);
        // A group with its own reply address supplies the name as well, even a blank one, so the
        // group's address is not shown under the forwarding sender's name.
        return groupAddress.IsEmpty() ? ForwardingSender().Name : groupAddress.Name;
    }
    if (choice == u"S")
        return incoming.Name;

    // Found on first use and then kept, so a template with several name placeholders searches the
    // member table at most once. The order is the name in the post, then the member record with
    // that address, then "Member".
    std::optional<QString> fullName;
    const auto senderName = [&] {
        if (!fullName) {
            fullName = incoming.Name;
            // The lookup leaves the member it found as the current row of tblMain_LookUp, so the
            // name has to be read straight after it.
            if (fullName->isEmpty() && !incoming.Address.isEmpty() && LookUpMemberByAddress(incoming))
                fullName = dmQV().tblMain_LookUp.Get(Member::FullName);
            if (fullName->isEmpty())
                fullName = QStringLiteral("Member");
        }
        return *fullName;
    };
    QString result = choice;
    result.replace(QStringLiteral("%Group%"), group.isEmpty() ? QStringLiteral("Mailing List") : group,
                   Qt::CaseInsensitive);
    // The test comes first because senderName() would run as an argument even with nothing to
    // replace, costing a needless lookup. With no name and no member record, "%FullName%
    // (%Group%)" for group Board gives "Member (Board)".
    if (result.contains(u"%FullName%", Qt::CaseInsensitive))
        result.replace(QStringLiteral("%FullName%"), senderName(), Qt::CaseInsensitive);
    if (result.contains(u"%FirstName%", Qt::CaseInsensitive))
        result.replace(QStringLiteral("%FirstName%"), ExtractFirstName(senderName(), true), Qt::CaseInsensitive);
    if (result.contains(u"%LastName%", Qt::CaseInsensitive))
        result.replace(QStringLiteral("%LastName%"), ExtractLastName(senderName()), Qt::CaseInsensitive);
    return result;
}

// Address and name are decided independently, so the options can be mixed: "S" for the address
// with "G" for the name sends from the poster's address under "Board Mailing List".
TSmtpAddress GetForwardedMessageSender(const TSmtpAddress& incoming, const QString& group, const QString& emailOption,
                                       const QString& nameOption)
{
    return MakeSmtpAddress(EmailForForwardedMessage(emailOption, incoming.Address, group),
                           NameForForwardedMessage(nameOption, incoming, group));
}

// Returns true only once the row is posted. A failure while storing an ordinary member's post goes
// to the list history without a dialog, so incoming mail can go on unattended; other failures
// reach the outer handler, which tells the user.
bool ForwardMessageToGroup(const ForwardRequest& request)
{
    AddToDebugLog(kForwardTag, "Forwarding to recipients of group: %s", request.Group);
    bool result = false;
    bool adminMessage = !request.MemberPost;
    try {
        const TMemberSendingOptions& options = Instance<TMemberSendingOptions>();
        // Messages that are not members' posts start out as administrators' messages. A member's
        // post becomes one when its sender administers the group or uses one of the list's own
        // sender addresses.
        if (request.MemberPost) {
            AddToDebugLog(kForwardTag, "Is Admin?");
            if (request.SenderAdministersGroup ||
                Instance<TSendingProfiles>().IsListSenderAddress(request.IncomingSender.Address))
                adminMessage = true;
        }
        // Depends on how the post arrived, not on adminMessage: an administrator's mailed post is
        // still framed, tagged and stripped of attachments as the member options say.
        const bool memberOptions = request.MemberPost;
        const bool keepAttachments = !memberOptions || options.ForwardAttachments;
        const bool addHeader = memberOptions && options.AddMembersMessageHeader;
        const bool addFooter = memberOptions && options.AddMembersMessageFooter;

        AddToDebugLog(kForwardTag, "Read Profiles");
        const TSmtpAddress sender = GetForwardedMessageSender(request.IncomingSender, request.Group,
                                                              request.SenderEmailOption, request.SenderNameOption);
        const TSendingProfile profile = ForwardingProfile();
        const QString signature = SignatureText(profile, request.Message.HTML);

        AddToDebugLog(kForwardTag, "Intialize");
        const std::optional<QStringList> to = DefaultToList(profile);

        ResetRandomFieldValue();
        const ForwardedText framing = PersonalizedFraming(request, addHeader, addFooter, signature);

        // A working copy, since the request is const and the body, subject and character set may
        // all change below.
        TVtMessage message = request.Message;
        QStringList tokens;
        QStringList defaults;
        bool personalized = false;
        // Fields are collected before the header and footer go in, so text brought in by the
        // framing is not scanned for tokens. In an ordinary member's post tokens stay as typed,
        // and the task is stored as not personalized.
        if (adminMessage) {
            GetPersonalizationFieldsUsedInMessage(message.Subject + QStringLiteral("\r\n") + message.Body, tokens,
                                                  false, false, &defaults);
            // Has to run before the emptiness test, so that a message whose only tokens read files
            // is stored as not personalized.
            if (request.MemberPost || request.ArrivedByMail)
                DropFileTokens(tokens);
            personalized = !tokens.isEmpty();
        }

        // In HTML the framing goes inside the body element, because text put before or after the
        // whole page would fall outside its markup.
        if (addHeader || addFooter) {
            if (message.HTML)
                message.Body = InsertBeforeBodyEnd(InsertAtBodyStart(message.Body, framing.Header), framing.Footer);
            else
                message.Body = framing.Header + message.Body + framing.Footer;
        }

        AddToDebugLog(kForwardTag, "Sending message of subject: %s", message.Subject);
        AddToDebugLog(kForwardTag, "Body: %s", message.Body);
        AddToDebugLog(kForwardTag, "Sender: %s", sender.GetDisplayText());
        QStringList attachments;
        if (keepAttachments) {
            attachments = request.Attachments;
            AddToDebugLog("ForwardOutlookMessage", "Attachments: %d", attachments.size());
        } else {
            AddToDebugLog("ForwardOutlookMessage", "Ignore Attachments");
        }

        Table& tasks = dmQV().tblSendTasks;
        try {
            // Fetched before Append, so a failure here leaves no half-filled row open.
            const int taskID = GetNewSendTaskID();
            tasks.Append();
            SetSendTaskDetails(
                {.Name = (adminMessage ? QStringLiteral("Admin message to ") : QStringLiteral("member's message to ")) +
                         GroupForName(request.Group),
                 .TaskID = taskID,
                 .MessageType =
                     adminMessage ? TaskMessageType::ForwardedByAdministrator : TaskMessageType::MemberMessage,
                 .Mode = TaskDetailsMode::Immediate,
                 .SenderOverride = sender,
                 .ProfileID = kForwardingRoleProfileID});
            // Has to come before SetSendTaskMessage, which is handed the changed subject.
            // Administrators' messages from other routes keep their subject as written.
            if (memberOptions)
                message.Subject =
                    ForwardMessageToGroupSubject(message.Subject, request.Group, options.ForwardGroupInSubject);
            message.CharSet = CheckCharSetValid(message.CharSet);
            const TPersonalizationSettings& dates = Instance<TPersonalizationSettings>();
            SetSendTaskMessage({.Message = message,
                                .Attachments = attachments,
                                .DeleteAttachments = request.DeleteAttachments,
                                .CurrentYearDateFormat = dates.PersonalizationCustomDateCurrentYearText,
                                .DateFormat = dates.PersonalizationCustomDateFormat,
                                .Defaults = defaults,
                                .Fields = tokens,
                                .Personalized = personalized});
            // No recipient table is built here; the task gets a specification of the group instead
            // of a finished file, so there is no count to pass on.
            SetSendTaskRecipients({.Total = -1,
                                   .DisplayText = DescribeGroupList(request.Group, false),
                                   .To = to,
                                   .TableFile = MakeSendTableSpec(request.Group, false),
                                   .RecipientsPerMessage = -1,
                                   .Bcc = QStringList(),
                                   .Cc = QStringList()});
            tasks.Post();
            result = true;
        } catch (const std::exception& error) {
            // The exception may come before Append has opened a row, when there is nothing to
            // cancel. An open row must be cancelled, or the shared table would stay in insert
            // state for its next user.
            if (tasks.State() == CursorState::Insert || tasks.State() == CursorState::Edit)
                tasks.Cancel();
            // Passes the error to the outer handler, which shows it.
            if (adminMessage)
                throw;
            AddToDebugLog(kForwardTag, "Error(1): %s", ErrorText(error));
            AddToListHistory(kForwardingFailedHistoryCode, ErrorText(error));
        }
    } catch (const std::exception& error) {
        AddToDebugLog(kForwardTag, "Error(2): %s", ErrorText(error));
        if (request.MemberPost)
            ShowError("An error was encountered initiating forwarding of folder messages:\r\n\r\n" + ErrorText(error));
        else
            MessageDialog(
                {.Text = "An error was encountered initiating Mail Forwarding:\r\n\r\n" + ErrorText(error) + "\r\n",
                 .Type = MessageType::Error,
                 .Buttons = {Answer::Yes, Answer::No}});
        result = false;
    }
    AddToDebugLog(kForwardTag, "End, result: %s", result);
    return result;
}

// Returns false, without a dialog of its own, when the name has no bracket pair, the file cannot
// be read, or the subject or body is empty. Empty brackets "[]" address the whole list.
bool ForwardMessageFileToGroup(const QString& fileName)
{
    constexpr char kTag[] = "ForwardMessageFileToGroup";
    try {
        // Removes only the last extension, so dots elsewhere in the name survive into the subject.
        const QString name = QFileInfo(fileName).completeBaseName();
        const qsizetype open = name.indexOf('[');
        const qsizetype close = open < 0 ? -1 : name.indexOf(']', open + 1);
        if (close < 0)
            return false;
        // In "Agenda [Board] March" the brackets are at 7 and 13, so five characters from position
        // 8 give "Board". Only the first pair counts; later brackets stay in the subject.
        const QString group = name.mid(open + 1, close - open - 1);
        const QString before = name.left(open).trimmed();
        const QString after = name.mid(close + 1).trimmed();
        // "Agenda [Board] March" gives "Agenda March", not the two words run together.
        const QString defaultSubject = before.isEmpty() || after.isEmpty() ? before + after : before + ' ' + after;

        TVtMessage message;
        QStringList attachments;
        const QString extension = QFileInfo(fileName).suffix().toLower();
        // Such a file brings its own subject, so its name supplies only the group. Embedded
        // pictures join the attachments in one list.
        if (IsQVNMessageFile(fileName)) {
            MessageFileContent content{.EmbeddedImages = QStringList(), .Attachments = QStringList()};
            if (!LoadQVNMessageFile(fileName, content))
                return false;
            message = content.Message;
            attachments = *content.Attachments + *content.EmbeddedImages;
        } else if (extension == u"htm" || extension == u"html") {
            const QString html = LoadFileText(fileName);
            // The page title wins over the file name, which serves only when the title is missing
            // or blank.
            QString subject = GetHtmlTitle(html).trimmed();
            if (subject.isEmpty())
                subject = defaultSubject;
            message = MakeVtMessage({.Subject = subject, .Body = html, .HTML = true});
        } else {
            message = MakePlainVtMessage(defaultSubject, LoadFileText(fileName));
        }
        message.CharSet = CheckCharSetValid(message.CharSet);
        // "[Board].txt" stops here because its name leaves no subject, while "[Board].html" passes
        // if the page has a title.
        if (message.Subject.isEmpty() || message.Body.isEmpty())
            return false;
        // The files that the message names are the user's own: they stay after the sending, whatever the file says.
        return ForwardMessageToGroup(
            {.Group = group,
             .Message = message,
             .Attachments = attachments,
             .IncomingSender = Instance<TSendingProfiles>().GetSenderAddress(SendingRole::Administrator),
             .DeleteAttachments = false});
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, "Error: %s", ErrorText(error));
        return false;
    }
}
