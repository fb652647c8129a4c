/*
 * Carries out one administrative command on the mailing list, asked for by a sender or by a
 * script, and reports the outcome. PerformRemoteAdminCommand builds a CommandRun and passes it
 * through the password, rights and argument checks, then to the handler, the success wording and
 * the final logging and reply. The steps share that record: a refusing check leaves its reason in
 * Reply, and Handled decides between success and error. Complete runs after a refusal or an
 * exception as well. LastErrorText is shared with code outside the run and supplies the reason
 * when no step wrote a reply.
 */
#include "incoming/remote_admin.h"

#include "database/member_field_catalogue.h"
#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/errors.h"
#include "foundation/last_error.h"
#include "foundation/mail_records.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/request_settings.h"
#include "foundation/settings_folder.h"
#include "foundation/text.h"
#include "incoming/remote_admin_steps.h"
#include "incoming/retrieval_host.h"
#include "members/address_changes.h"
#include "members/group_commands.h"
#include "members/group_names.h"
#include "members/history_codes.h"
#include "members/member_history.h"
#include "members/member_records.h"
#include "members/membership.h"
#include "members/request_checks.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "sending/member_sending_options.h"
#include "sending/message_forwarding.h"

#include <QRegularExpression>

#include <algorithm>
#include <initializer_list>

namespace {

using Command = TRemoteAdminCommand;

constexpr char kExampleAddress[] = "someone@example.com";
constexpr char kPasswordMask[] = "********";

/// One command on its way from the checks to the reply.
struct CommandRun {
    /// The program's member-list mail, backup and status report, for the run's whole life.
    RetrievalHost& Host;
    // Held by reference, like the host, so the caller's request must outlive the run.
    const RemoteAdminCommandRequest& Request;
    Command Code;
    QString Keyword;
    // A copy, because CheckArguments cuts it down to the group name for the two commands that send
    // a message; the steps after it see the short form.
    QString Argument;
    TSmtpAddress Address;  ///< The address that the line named.
    QString SenderAddress;
    // The text for the sender. While it is empty no step has given an answer, and Complete looks
    // for one.
    QString Reply;
    // The reason as the history stores it, without the "ERROR: " prefix. It is filled from an
    // exception or from LastErrorText; a refusal by one of the checks leaves it empty.
    QString ErrorText;
    /// The reply as the debug log may show it: a mistyped password is never written there.
    QString LoggedReply;
    // Starts as false, so a run that a check stops counts as failed without further steps.
    bool Handled = false;

    int CodeNumber() const { return static_cast<int>(Code); }
    bool Is(std::initializer_list<Command> codes) const
    {
        return std::find(codes.begin(), codes.end(), Code) != codes.end();
    }
};

// Words the argument for the replies: "News" becomes "the group, News" and "News,Press" becomes
// "the groups, News,Press".
QString GroupDescription(const QString& argument)
{
    if (IsAllGroupsName(argument.trimmed()))
        return QStringLiteral("all groups");
    return (argument.contains(u',') ? QStringLiteral("the groups, ") : QStringLiteral("the group, ")) + argument;
}

// Commands from a script, and lists with no password set, pass without a comparison. On a refusal
// the reply is already written when this returns false.
bool CheckPassword(CommandRun& run)
{
    const QString& expected = Instance<TRemoteAdminCommands>().RemoteAdminCommandsPassword;
    if (run.Request.FromScript || expected.isEmpty())
        return true;
    // Blanks around the given word are dropped, but the comparison is exact, so upper and lower
    // case count.
    const QString given = run.Request.Password.trimmed();
    if (given == expected)
        return true;
    if (given.isEmpty()) {
        run.Reply = "ERROR: Remote Admin Commands require a password to be specified in the format, "
                    "Password:MyPassword (where MyPassword is the password specified by the administrator)";
        return false;
    }
    // One pattern gives both texts, so they differ in the password alone: the sender reads back
    // what was typed, while Complete logs the masked form.
    const char* pattern = "ERROR: %s is not the correct password for Remote Admin Commands ";
    run.Reply = Format(pattern, given);
    run.LoggedReply = Format(pattern, kPasswordMask);
    return false;
}

// Asks for one of three rights, depending on the command: being a remote admin address at all,
// being admin for all groups, or being admin for the group in the argument. Commands from a script
// are not checked one by one.
bool CheckRights(CommandRun& run)
{
    if (run.Request.FromScript)
        return true;
    const QString& sender = run.SenderAddress;
    switch (run.Code) {
    case Command::BounceList:
        if (IsRemoteAdminAddress(sender))
            return true;
        run.Reply = Format("ERROR: %s is not an address that is permitted to send Remote Admin Commands", sender);
        return false;
    // Commands inside a script skip this function, so whoever starts a script must already hold
    // the right to every group.
    case Command::CreateGroup:
    case Command::ProcessScript:
        if (IsAdminForAllGroups(sender))
            return true;
        run.Reply = Format("ERROR: %s is not an address that is permitted to create groups using Remote Admin Commands",
                           sender);
        return false;
    // A code without a case of its own goes on to the group check below, so a new command is
    // judged by its argument unless it gets a case here.
    default: break;
    }
    // A member's field and a member's pending messages reach across every group: the argument names no group.
    const bool allGroups = run.Is({Command::SetMemberField, Command::DeleteMessagesOfMember});
    if (allGroups ? IsAdminForAllGroups(sender) : IsAdminForGroup(sender, run.Argument))
        return true;
    // This only picks the wording: an argument that stands for all groups, or a command that
    // reaches across them, is not quoted as a group name.
    if (allGroups || IsAllGroupsName(run.Argument.trimmed()))
        run.Reply = Format("ERROR: %s is not an address that is permitted to send Remote Admin Commands for All Groups",
                           sender);
    else
        run.Reply =
            Format("ERROR: %s is not an address that is permitted to send Remote Admin Commands for the group, %s",
                   sender, run.Argument);
    return false;
}

/// A script has no message body to give the list commands, and a script may not start another one. Refused before
/// the arguments are looked at, so that the script's log names the real reason.
void RefuseInScript(const CommandRun& run)
{
    if (!run.Request.FromScript)
        return;
    // Thrown rather than written to Reply, so that the catch in PerformRemoteAdminCommand fills
    // both the reply and the error text.
    if (run.Is({Command::SubscribeList, Command::UnsubscribeList, Command::BounceList}))
        throw EError("Unsupported command in VtScript!");
    if (run.Code == Command::ProcessScript)
        throw EError("Aargh, Inception!");
}

// Refuses what the handlers could not work with and writes the reason to Reply. It also shortens
// the argument of the send commands, so it has to run before CarryOut and DescribeSuccess.
bool CheckArguments(CommandRun& run)
{
    RefuseInScript(run);
    // The range relies on the order of the enumeration: a command placed between these two codes
    // will demand an address as well.
    if (run.Code >= Command::EnableMemberCanSend && run.Code <= Command::DeleteMessagesOfMember &&
        run.Address.GetAddress().isEmpty()) {
        run.Reply = Format("ERROR: This command requires you to specify an email address (e.g. %s ", run.Keyword) +
                    kExampleAddress + ")";
        return false;
    }
    const bool toGroup = run.Is({Command::SendToGroup, Command::RelayToGroup});
    // The rest of the argument is the start of the message's subject: "News Spring offer" leaves
    // "News" here. SendToGroupByCommand takes the subject from the message itself.
    if (toGroup)
        run.Argument = run.Argument.trimmed().section(u' ', 0, 0);
    // Commands missing from this list, such as the export or the unsubscribing, may come without a
    // group and get past this point with an empty argument.
    if ((toGroup || run.Is({Command::SubscribeList, Command::CreateGroup, Command::LockGroup, Command::UnlockGroup,
                            Command::EnableMemberSending, Command::DisableMemberSending})) &&
        run.Argument.trimmed().isEmpty()) {
        run.Reply = Format(
            toGroup ? "ERROR: This command requires you to specify a group (e.g. %s Group_Name Subject of Message)"
                    : "ERROR: This command requires you to specify a group (e.g. %s Group_Name)",
            run.Keyword);
        return false;
    }
    // CreateGroup is not in this list, since the group it names is not expected to exist yet.
    if (run.Is({Command::ExportMailingList, Command::SubscribeList, Command::UnsubscribeList, Command::LockGroup,
                Command::UnlockGroup, Command::EnableMemberSending, Command::DisableMemberSending, Command::SendToGroup,
                Command::RelayToGroup, Command::AddGroupAdmin, Command::RemoveGroupAdmin})) {
        const QString group = run.Argument.trimmed();
        // Only a single name is looked up here. An empty argument, a comma list and the name for
        // all groups go on to the handler unexamined.
        if (!group.isEmpty() && !group.contains(u',') && !IsAllGroupsName(group) && !SupportedGroup(group)) {
            run.Reply = Format("ERROR: \"%s\" is not a group of this mailing list", run.Argument);
            return false;
        }
    }
    if (run.Is({Command::SubscribeList, Command::UnsubscribeList, Command::BounceList, Command::ProcessScript})) {
        const QStringList& lines = run.Request.BodyLines;
        // A body of one blank line counts as no body, so the sender is told what is missing
        // instead of reading that nothing was processed.
        if (lines.isEmpty() || (lines.size() == 1 && lines.first().trimmed().isEmpty())) {
            run.Reply = "ERROR: You have not specified any addresses to process in the message body";
            return false;
        }
    }
    return true;
}

/// The carried password word, wherever the command put it, is taken out of a text that is forwarded or repeated.
QString WithoutCarriedPassword(const QString& text, const QString& password)
{
    // With an empty password the pattern below would match the bare word "Password:" and cut it
    // out of ordinary text.
    if (password.isEmpty())
        return text;
    QString result = text;
    // An HTML text carries the password in escaped form: a&b stands there as a&amp;b, which the
    // plain form would not match.
    for (const QString& form : {password, password.toHtmlEscaped()}) {
        // Case is ignored for the keyword but not for the password, and escaping keeps characters
        // such as "." literal. One following blank goes too, so with the password a.b the text
        // "pw:a.b Hello" becomes "Hello".
        const QRegularExpression word("(?i:PW|PASSWORD):" + QRegularExpression::escape(form) + " ?");
        result.remove(word);
    }
    return result;
}

QStringList LinesWithoutCarriedPassword(const QStringList& lines, const QString& password)
{
    QStringList result;
    result.reserve(lines.size());
    for (const QString& line : lines)
        result << WithoutCarriedPassword(line, password);
    return result;
}

// Hands the body's lines to the import and words the reply from the count. An import that changes
// no address still counts as handled; only a body without lines gives false.
bool ProcessAddressesInRemoteCommand(CommandRun& run, ImportAction action)
{
    const QStringList& lines = run.Request.BodyLines;
    if (lines.isEmpty())
        return false;
    const qint64 count = ImportRemoteCommandAddresses({.Lines = lines,
                                                       .Action = action,
                                                       .Group = run.Argument,
                                                       .Silent = run.Request.Silent,
                                                       .Sender = run.Request.Sender});
    const char* done = action == ImportAction::Subscribe     ? "subscribed"
                       : action == ImportAction::Unsubscribe ? "unsubscribed"
                                                             : "processed as undeliverable";
    // The reply repeats the message body, which may hold the password that came with the command,
    // so the lines are stripped before they are joined. A count of 1 takes the singular wording.
    run.Reply = (count == 1 ? Format("Success: %s address was %s", FormatThousands(count), done)
                            : Format("Success: %s addresses were %s", FormatThousands(count), done)) +
                "\r\nAddresses:\r\n" + LinesWithoutCarriedPassword(lines, run.Request.Password).join("\r\n");
    return true;
}

// Runs the body's lines as commands in the sender's name. The reply gives the number of lines
// processed and repeats the script without the password.
bool ProcessScriptInRemoteCommand(CommandRun& run)
{
    const QStringList& lines = run.Request.BodyLines;
    if (lines.isEmpty())
        return false;
    const qint64 count = RunRemoteCommandScript(lines, run.Request.Sender);
    run.Reply = (count == 1 ? QStringLiteral("Success: 1 command line was processed")
                            : Format("Success: %s command lines were processed", FormatThousands(count))) +
                "\r\nScript:\r\n" + LinesWithoutCarriedPassword(lines, run.Request.Password).join("\r\n");
    return true;
}

/// The message's HTML text: given apart from the plain text, or, from a caller that hands over only one body, that
/// body when it is an HTML document.
QString HtmlBodyOf(const CommandMessageDetails& details)
{
    // HTML handed over separately wins, even when the plain body looks like HTML too.
    if (!details.HtmlBody.isEmpty())
        return details.HtmlBody;
    const QString& body = details.Body;
    return body.contains(u"<html", Qt::CaseInsensitive) || body.contains(u"<body", Qt::CaseInsensitive) ? body
                                                                                                        : QString();
}

// Forwards the incoming message itself to the group, once the command words and the password are
// out of its subject and bodies. Returns what the forwarding reports; a subject with nothing left
// is a failure.
bool SendToGroupByCommand(CommandRun& run, bool relay)
{
    // The details come from a callback that is called only for the two send commands. A request
    // without one cannot send, and the exception becomes the reply.
    if (!run.Request.MessageDetails)
        throw EError("Cannot get message details");
    const CommandMessageDetails details = run.Request.MessageDetails();
    QString subject = details.Subject.trimmed();
    // Drops the keyword and the group from the subject: "SendToGroup News Spring offer" becomes
    // "News Spring offer", then "Spring offer". Trimming after each cut copes with repeated
    // blanks, and a subject of two words or fewer ends up empty.
    for (int word = 0; word < 2; ++word) {
        const qsizetype blank = subject.indexOf(u' ');
        subject = blank < 0 ? QString() : subject.mid(blank + 1).trimmed();
    }
    // The password word may stand in the subject as well, and what is left here is what the group
    // will read.
    subject = RemovePasswordWord(subject.trimmed()).trimmed();
    if (subject.isEmpty()) {
        // Left in LastErrorText rather than in Reply: Complete adds the "ERROR: " prefix and also
        // records the reason in the history.
        LastErrorText() =
            Format("This command requires you to specify a group (e.g. %s Group_Name Subject of Message)", run.Keyword);
        return false;
    }
    const QString& password = run.Request.Password;
    const QString html = HtmlBodyOf(details);
    // When HtmlBodyOf had to fall back on the body, the two are equal, and the plain part stays
    // empty instead of showing the HTML source.
    const QString plain = html == details.Body ? QString() : WithoutCarriedPassword(details.Body, password);
    TVtMessage message = html.isEmpty() ? MakePlainVtMessage(subject, plain)
                                        : MakeVtMessage({.Subject = subject,
                                                         .Body = WithoutCarriedPassword(html, password),
                                                         .PlainTextBody = plain,
                                                         .HTML = true});
    // The only point where relaying and sending differ. The same option is used for the sender's
    // name and for the sender's address.
    const QString option = relay ? QStringLiteral("S") : QStringLiteral("D");
    return ForwardMessageToGroup({.Group = run.Argument,
                                  .Message = message,
                                  .Attachments = details.Attachments,
                                  .SenderNameOption = option,
                                  .SenderEmailOption = option,
                                  .IncomingSender = details.Sender,
                                  .ArrivedByMail = true});
}

// Takes FIELD=VALUE from the argument; the member comes from the address parsed earlier. Either
// the reply or LastErrorText is meant to explain a false result.
bool SetMemberField(CommandRun& run)
{
    // The first "=" separates, so a value may contain more of them: "Note=a=b" sets Note to "a=b".
    // With "Note=" an empty value is passed on.
    const qsizetype equals = run.Argument.indexOf(u'=');
    if (equals < 0) {
        run.Reply = "ERROR: The command could not be processed. This command needs to be in the format: "
                    "SetMemberField EMAIL_ADDRESS FIELD=NEW_VALUE";
        return false;
    }
    const QString notValid = "ERROR: The command could not be processed. You have not specified a valid field";
    const QString label = run.Argument.left(equals).trimmed();
    // The sender writes the name that is displayed; an empty result means that no field goes by
    // it.
    const QString field = DisplayNameToFieldName(label);
    if (label.isEmpty() || field.isEmpty()) {
        run.Reply = notValid;
        return false;
    }
    if (SetFieldOfMember(run.Address, field, run.Argument.mid(equals + 1).trimmed()))
        return true;
    // Compared word for word, so this text must stay the same as where the error is set. Other
    // failures leave Reply empty, and Complete reports LastErrorText instead.
    if (LastErrorText() == "Invalid custom field")
        run.Reply = notValid;
    return false;
}

// Calls the handler for the command and keeps its result in Handled. It relies on the checks
// having passed, and leaves Reply empty where the general wording or DescribeSuccess will supply
// it.
void CarryOut(CommandRun& run)
{
    RetrievalHost& host = run.Host;
    const QString& argument = run.Argument;
    switch (run.Code) {
    case Command::None: break;
    case Command::ExportMailingList:
        run.Handled = host.SendMailingList(run.Request.Sender.GetDisplayText(), argument);
        break;
    case Command::SubscribeList:
    case Command::UnsubscribeList:
    case Command::BounceList:
        run.Handled = ProcessAddressesInRemoteCommand(run, run.Code == Command::SubscribeList ? ImportAction::Subscribe
                                                           : run.Code == Command::UnsubscribeList
                                                               ? ImportAction::Unsubscribe
                                                               : ImportAction::MarkUndeliverable);
        break;
    case Command::CreateGroup:
    case Command::LockGroup:
    case Command::UnlockGroup:
    case Command::EnableMemberSending:
    case Command::DisableMemberSending: {
        const CommandReply reply =
            run.Code == Command::CreateGroup ? CreateGroupsByCommand(argument)
            : run.Code <= Command::UnlockGroup
                ? SetGroupsLockedByCommand(argument, run.Code == Command::LockGroup)
                : SetGroupsMemberSendingByCommand(argument, run.Code == Command::EnableMemberSending,
                                                  Instance<TMemberSendingOptions>().AllowMemberSending);
        // On success DescribeSuccess writes over this text, so it reaches the sender only when the
        // command failed.
        if (!reply.Text.isEmpty())
            run.Reply += (run.Reply.isEmpty() ? QString() : QStringLiteral("\r\n")) + reply.Text;
        run.Handled = reply.Result;
        break;
    }
    case Command::GetQVNStatus:
        run.Handled = true;
        run.Reply = host.StatusReport();
        break;
    case Command::BackupMailingList: run.Handled = host.BackupMailingList(); break;
    case Command::SendToGroup:
    case Command::RelayToGroup: run.Handled = SendToGroupByCommand(run, run.Code == Command::RelayToGroup); break;
    case Command::EnableMemberCanSend:
    case Command::DisableMemberCanSend:
        run.Handled = SetMemberSendRights(run.Address, run.Code == Command::EnableMemberCanSend);
        break;
    case Command::AddGroupAdmin: {
        TRemoteAdminCommands& settings = Instance<TRemoteAdminCommands>();
        run.Handled = AddRemoteAdminAddress(settings.AuthorizedAddresses, run.Address.GetAddress(), argument, -1);
        // The new right must also be in the addresses file. A failed write throws, so the sender
        // gets an error rather than a success for something that was not stored.
        if (!run.Handled)
            run.Reply = "ERROR: The command could not be processed. You may have specified an invalid group";
        else if (!settings.SaveAuthorizedAddresses(GetSettingsFolder()))
            throw EError(Format("The file %s could not be written.",
                                GetSettingsFolder() + TRemoteAdminCommands::kAddressesFile));
        break;
    }
    case Command::RemoveGroupAdmin:
        // Reply is handed over so that the call can put its own reason there; after a success
        // DescribeSuccess replaces it.
        run.Handled = RemoveGroupAdmin(run.Address.GetAddress(), argument, run.Reply);
        break;
    case Command::SetMemberField: run.Handled = SetMemberField(run); break;
    case Command::DeleteMessagesOfMember:
        run.Handled = DeletePendingTasksForAddress(run.Address);
        if (!run.Handled)
            run.Reply = "ERROR: The command could not be processed. The member could not be found";
        break;
    case Command::ProcessScript: run.Handled = ProcessScriptInRemoteCommand(run); break;
    case Command::ProcessResponse: run.Handled = RecordResponse(run.Address, argument, Now()); break;
    case Command::ProcessRead: run.Handled = RecordReadReceipt(run.Address, argument, Now()); break;
    }
}

// Replaces the reply of a handled command with its success wording. A failed command returns at
// once, which keeps the reason that a check or a handler has written.
void DescribeSuccess(CommandRun& run)
{
    if (!run.Handled)
        return;
    const QString groups = GroupDescription(run.Argument);
    const QString address = run.Address.GetAddress();
    switch (run.Code) {
    case Command::CreateGroup: run.Reply = Format("Success: Created %s", groups); break;
    case Command::LockGroup: run.Reply = Format("Success: Locked %s", groups); break;
    case Command::UnlockGroup: run.Reply = Format("Success: Unlocked %s", groups); break;
    case Command::EnableMemberSending: run.Reply = Format("Success: Enabled member sending to %s", groups); break;
    case Command::DisableMemberSending: run.Reply = Format("Success: Disabled member sending to %s", groups); break;
    // Reads the same setting as ReplyIsTheAnswer, which may hold the acknowledgement back; this
    // text then appears only in the debug log.
    case Command::BackupMailingList: {
        const TDatabaseBackup& backup = Instance<TDatabaseBackup>();
        run.Reply = backup.BackUpToEmail ? Format("Success: Backed up database and sent to %s", backup.BackUpEmail)
                                         : QStringLiteral("Success: Backed up the database to file");
        break;
    }
    case Command::SendToGroup:
    case Command::RelayToGroup: run.Reply = Format("Success: Sent message to %s", groups); break;
    case Command::EnableMemberCanSend:
        run.Reply = Format("Success: Enabled sending rights for the member, %s", address);
        break;
    case Command::DisableMemberCanSend:
        run.Reply = Format("Success: Disabled sending rights for the member, %s", address);
        break;
    case Command::AddGroupAdmin:
        run.Reply = Format("Success: Added %s as a permitted Admin address for %s", address, groups);
        break;
    case Command::RemoveGroupAdmin:
        run.Reply = Format("Success: Removed %s as a permitted Admin address for %s", address, groups);
        break;
    case Command::SetMemberField:
        run.Reply = Format("Success: Set field of member, %s: %s", address, run.Argument);
        break;
    case Command::DeleteMessagesOfMember:
        run.Reply = Format("Success: Deleted pending messages of member, %s", address);
        break;
    case Command::ProcessResponse: run.Reply = Format("Success: Response recorded for member, %s", address); break;
    case Command::ProcessRead: run.Reply = Format("Success: Read recorded for member, %s", address); break;
    default: break;  // The handler's own reply stands.
    }
}

// Puts the command together again from its parsed parts, for the log and for the acknowledgement's
// subject and body. The sending-rights commands show just the address, while the group admin
// commands show the groups first and the address after them.
QString CommandText(const CommandRun& run)
{
    QString text = run.Keyword;
    if (run.Is({Command::EnableMemberCanSend, Command::DisableMemberCanSend})) {
        if (!run.Address.GetAddress().isEmpty())
            text += ' ' + run.Address.GetAddress();
    } else if (!run.Argument.isEmpty())
        text += ' ' + run.Argument;
    if (run.Is({Command::AddGroupAdmin, Command::RemoveGroupAdmin}))
        text += ' ' + run.Address.GetAddress();
    return text;
}

// True when the command has itself mailed its result to the sender, so that an acknowledgement
// would be a second message. A backup counts only if it is mailed and goes to the sender's own
// address; a failure is acknowledged in any case.
bool ReplyIsTheAnswer(const CommandRun& run)
{
    if (!run.Handled)
        return false;
    if (run.Code == Command::ExportMailingList)
        return true;
    const TDatabaseBackup& backup = Instance<TDatabaseBackup>();
    return run.Code == Command::BackupMailingList && backup.BackUpToEmail &&
           SameEmailAddress(backup.BackUpEmail, run.SenderAddress);
}

// Closes the run whatever its outcome: it settles the reply, then logs it, records it in the
// history and mails it. A script's command stops after the log, with no history entry or mail from
// here.
void Complete(CommandRun& run)
{
    // A failure that left no reason says so in the general words below, rather than in a bare "ERROR: ".
    if (run.Reply.isEmpty() && !run.Handled && !LastErrorText().isEmpty()) {
        run.Reply = "ERROR: " + LastErrorText();
        run.ErrorText = LastErrorText();
    }
    if (run.Reply.isEmpty())
        run.Reply = run.Handled ? QStringLiteral("Success: The command was processed successfully")
                                : QStringLiteral("ERROR: The command could not be processed");
    const QString commandText = CommandText(run);
    AddToDebugLog("PerformRemoteAdminCommand", "%s: %s", commandText,
                  run.LoggedReply.isEmpty() ? run.Reply : run.LoggedReply);
    if (run.Request.FromScript)
        return;

    const TSmtpAddress& sender = run.Request.Sender;
    // A failure stores the argument and the reason joined by "~": "News" with the reason "Disk
    // full" gives "News~Disk full", and a refusal by a check gives "News~".
    if (run.Handled)
        AddToHistory(sender, HistoryCode::RemoteAdminCommandDone, run.Argument, run.CodeNumber(), Now());
    else
        AddToHistory(sender, HistoryCode::ErrorRemoteAdminCommand, run.Argument + "~" + run.ErrorText, run.CodeNumber(),
                     Now());
    if (ReplyIsTheAnswer(run))
        return;
    const QString subject = (run.Handled ? QStringLiteral("Quorvane Processing Success: ")
                                         : QStringLiteral("Quorvane Processing ERROR: ")) +
                            commandText;
    const QString body = Format("Processed remote admin command: \"%s\"", commandText) + "\r\n\r\n" + run.Reply;
    SendRemoteCommandReply({.TaskName = "Remote Admin Command acknowledgement to " + run.SenderAddress,
                            .Message = MakePlainVtMessage(subject, body),
                            .Recipient = sender,
                            .CcAddress = Instance<TRemoteAdminCommands>().RemoteAdminCommandsCcAddress});
}

}  // namespace

// False means only that remote commands are switched off and nothing was done. A command that was
// refused or that failed still returns true, because its outcome has been reported; scripts are
// not bound by the switch.
bool PerformRemoteAdminCommand(RetrievalHost& host, const RemoteAdminCommandRequest& request)
{
    if (!request.FromScript && !Instance<TRemoteAdminCommands>().AllowRemoteAdminCommands)
        return false;
    CommandRun run{.Host = host,
                   .Request = request,
                   .Code = static_cast<Command>(request.Code),
                   .Keyword = RemoteAdminCommandToName(request.Code),
                   .Argument = request.Argument,
                   .Address = TextToSmtpAddress(request.AddressText),
                   .SenderAddress = request.Sender.GetAddress()};
    // Text left by earlier work would otherwise be reported by Complete as the reason for this
    // command's failure.
    LastErrorText().clear();
    try {
        // Stops a code that has no name before the checks and the switch statements see it.
        if (run.Keyword.isEmpty())
            throw EError("Unknown Remote Admin Command");
        // The first check to refuse ends the chain, so its reply is not overwritten by a later one
        // and the command is not carried out.
        if (CheckPassword(run) && CheckRights(run) && CheckArguments(run)) {
            CarryOut(run);
            DescribeSuccess(run);
        }
    } catch (const std::exception& error) {
        // Replaces whatever was written before the exception. Handled must be reset too: when the
        // addresses file cannot be written, AddGroupAdmin has already set it to true.
        run.Reply = "ERROR: " + ErrorText(error);
        run.ErrorText = ErrorText(error);
        run.Handled = false;
    }
    // Outside the try block, so refusals and exceptions are reported as well, while an exception
    // raised in Complete itself goes on to the caller.
    Complete(run);
    return true;
}
