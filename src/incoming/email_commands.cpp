#include "incoming/email_commands.h"

#include "database/change_reasons.h"
#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/mail_processing_options.h"
#include "foundation/settings/request_settings.h"
#include "foundation/text.h"
#include "members/group_settings.h"
#include "platform/program_state.h"

namespace {

const QString kGroupInfoWords = QStringLiteral("GROUPINFO;GROUPINFORMATION;");
const QString kSubInfoWords = QStringLiteral(
    "SUBINFO;SUBSCRIBEINFO;SUBINFORMATION;SUBSCRIBEINFORMATION;SUBSCRIPTIONINFO;SUBSCRIPTIONINFORMATION");
const QString kVacationWords = QStringLiteral("VACATION;VACATIONMODE;HOLIDAYMODE;VACTION;VACATOIN");
const QString kBounceWords = QStringLiteral("BOUNCESOFT;BOUNCEHARD;BOUNCEREMOVE");
const QString kResponseWords = QStringLiteral("PROCESSRESPONSE;");
const QString kReadReceiptWords = QStringLiteral("PROCESSREAD;");
const QString kVacationArguments = QStringLiteral(";ENABLE;ON;DISABLE;OFF;CANCEL;");

/// The program's e-mail command services. Every command line comes here, from the retrieval's classification, the
/// command scripts and the tests, and most reach it through the parsing of a line's words: this is the one place
/// where the e-mail commands read it.
EmailCommandServices& Services()
{
    return Instance<EmailCommandServices>();
}

bool IsEmailAddressText(QStringView text)
{
    return LooksLikeEmailAddress(text);
}

/// The message was sent to one of the list's command addresses. A setting left empty is no address, so that mail
/// without a To and script lines do not match it.
bool SentToCommandAddress(const QString& toAddress, const QString& commandAddress)
{
    const QString address = ExtractEmailAddress(commandAddress);
    return !address.isEmpty() && SameText(ExtractEmailAddress(toAddress), address);
}

qsizetype PasswordMarker(QStringView word)
{
    const qsizetype pw = word.indexOf(u"PW:", 0, Qt::CaseInsensitive);
    const qsizetype password = word.indexOf(u"PASSWORD:", 0, Qt::CaseInsensitive);
    if (pw < 0)
        return password;
    return password < 0 ? pw : std::min(pw, password);
}

/// "%20" and "!" become blanks, but a password may hold "!": in a word that carries one, the "!" after the
/// password marker stays.
QString PrepareLine(const QString& line)
{
    const QString text = QString(line).replace(QStringLiteral("%20"), QStringLiteral(" "));
    QString prepared;
    prepared.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == u' ') {
            prepared += u' ';
            ++i;
            continue;
        }
        qsizetype end = text.indexOf(u' ', i);
        if (end < 0)
            end = text.size();
        const QStringView word = QStringView(text).mid(i, end - i);
        qsizetype keepFrom = PasswordMarker(word);
        if (keepFrom < 0)
            keepFrom = word.size();
        for (qsizetype k = 0; k < word.size(); ++k)
            prepared += word[k] == u'!' && k < keepFrom ? QChar(u' ') : word[k];
        i = end;
    }
    return prepared.trimmed();
}

/// Adds the words of a line to its parts by the joining rules.
class PartCollector {
public:
    PartCollector(QStringList& parts, bool joining) : m_parts(parts), m_joining(joining) {}

    void Add(const QString& word)
    {
        AddWord(word);
        if (SameText(word, u"ProcessResponse") || SameText(word, u"ProcessRead"))
            m_afterResponse = true;
    }

private:
    void AddWord(const QString& word)
    {
        if (word.size() == 1 && !word[0].isLetterOrNumber() && word[0] != u'@')
            return;
        const QString previous = m_parts.isEmpty() ? QString() : m_parts.last();
        EmailCommandServices& services = Services();
        if (services.IsMemberReference(word)) {
            m_parts.append(services.MemberReferenceAddress(word));
            return;
        }
        if (m_afterResponse && IsIntegerText(word) && word.toLongLong() > 0) {
            const QString address = services.MemberReferenceAddress("UID" + word.trimmed());
            m_parts.append(address.isEmpty() ? word : address);
            return;
        }
        if (word.contains(u'@') || m_parts.size() < 2 || previous.contains(u'@')) {
            m_parts.append(word);
            return;
        }
        if (previous.endsWith(u',')) {
            m_parts.last() += word;  // A comma list of groups written with blanks after the commas.
            return;
        }
        if (m_joining || m_afterResponse) {
            m_parts.last() += u' ' + word;
            return;
        }
        m_parts.append(word);
    }

    QStringList& m_parts;
    const bool m_joining;
    bool m_afterResponse = false;
};

bool JoiningWords(const QString& line)
{
    if (ContainsNoCase(u"SendToGroup", line) || ContainsNoCase(u"RelayToGroup", line))
        return false;
    if (ContainsNoCase(u"SetMemberField", line))
        return true;
    return Instance<GroupSettings>().AllowGroupsContainingSpaces;
}

/// Removes, from the last part to the first, every part that is neither an address nor an existing group.
void DropUnknownGroupParts(QStringList& parts)
{
    for (qsizetype i = parts.size() - 1; i >= 0; --i)
        if (!IsEmailAddressText(parts[i]) && !Services().GroupExists(parts[i]))
            parts.removeAt(i);
}

/// An address that the sender's mail program split at a blank, put together again around the first part with "@".
QString RejoinSplitAddress(QStringList& parts)
{
    const auto withAt = std::find_if(parts.cbegin(), parts.cend(), [](const QString& p) { return p.contains(u'@'); });
    if (withAt == parts.cend())
        return {};
    const qsizetype j = withAt - parts.cbegin();
    const bool hasBefore = j > 0;
    const bool hasAfter = j + 1 < parts.size();
    const struct {
        bool possible;
        qsizetype first;
        qsizetype count;
    } tries[] = {{hasBefore, j - 1, 2}, {hasAfter, j, 2}, {hasBefore && hasAfter, j - 1, 3}};
    for (const auto& [possible, first, count] : tries) {
        if (!possible)
            continue;
        const QString joined = parts.mid(first, count).join(QString());
        if (IsEmailAddressText(joined)) {
            parts.remove(first, count);
            return joined;
        }
    }
    return {};
}

bool VacationArgumentValid(const QString& argument)
{
    return kVacationArguments.contains(';' + UpperAZ(argument) + ';') || IsIntegerText(argument.trimmed());
}

/// The command word's type; None when the word is no command.
TCommandMessageType TypeOfWord(const QString& word, int remoteCode)
{
    const TMailingListCommandOptions& options = Instance<TMailingListCommandOptions>();
    if (remoteCode >= 1)
        return TCommandMessageType::RemoteAdmin;
    if (options.AllowGroupInfo && CheckForCommand(word, kGroupInfoWords, nullptr))
        return TCommandMessageType::GroupInfo;
    if (options.AllowSubInfo && CheckForCommand(word, kSubInfoWords, nullptr))
        return TCommandMessageType::SubscriptionInfo;
    if (CheckForCommand(word, kVacationWords, nullptr))
        return TCommandMessageType::Vacation;
    if (CheckForCommand(word, "UNSUBSCRIBE", &options.UnsubscribeWords))
        return TCommandMessageType::Unsubscribe;
    if (CheckForCommand(word, "SUBSCRIBE", &options.SubscribeWords))
        return TCommandMessageType::Subscribe;
    if (CheckForCommand(word, kBounceWords, nullptr))
        return TCommandMessageType::Bounce;
    if (CheckForCommand(word, kResponseWords, nullptr))
        return TCommandMessageType::Response;
    if (CheckForCommand(word, kReadReceiptWords, nullptr))
        return TCommandMessageType::ReadReceipt;
    return TCommandMessageType::None;
}

bool ParseParts(QStringList& parts, const QString& toAddress, ParsedCommand& command)
{
    const TMailingListCommandOptions& options = Instance<TMailingListCommandOptions>();
    const bool toAddAddress = SentToCommandAddress(toAddress, options.AddAddress);
    const bool toRemoveAddress = !toAddAddress && SentToCommandAddress(toAddress, options.RemoveAddress);
    if (parts.isEmpty()) {
        if (toAddAddress)
            parts = QStringList{"SUBSCRIBE"};
        else if (toRemoveAddress)
            parts = QStringList{"UNSUBSCRIBE"};
        else
            return false;
    }

    const QString word = parts.first();
    if (CheckForCommand(word, "MODIFY", &options.ModifyWords) && parts.size() >= 3 && IsEmailAddressText(parts[1]) &&
        IsEmailAddressText(parts[2])) {
        command.Address = parts[1];
        command.Group = parts[2];
        command.Type = TCommandMessageType::Modify;
        return true;
    }

    AddToDebugLog("ParseCommandLine", "Determine type: %s", word);
    if (Instance<TRemoteAdminCommands>().AllowRemoteAdminCommands) {
        command.RemoteCode = Services().RemoteAdminCommandFromName(word);
        AddToDebugLog("ParseCommandLine", "RAC - %s = %d", word, command.RemoteCode);
    }
    command.Type = TypeOfWord(word, command.RemoteCode);
    bool commandWordIsArgument = false;
    if (command.Type == TCommandMessageType::None) {
        if (!toAddAddress && !toRemoveAddress) {
            AddToDebugLog("ParseCommandLine", "Unknown message type");
            return false;
        }
        command.Type = toAddAddress ? TCommandMessageType::Subscribe : TCommandMessageType::Unsubscribe;
        commandWordIsArgument = true;
        DropUnknownGroupParts(parts);
    }
    if (command.Type == TCommandMessageType::Bounce)
        command.Bounce = BounceKindFromText(word);
    AddToDebugLog("ParseCommandLine", "Message Type: %d", int(command.Type));
    if (!commandWordIsArgument)
        parts.removeFirst();

    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (IsEmailAddressText(parts[i])) {
            command.Address = parts.takeAt(i);
            break;
        }
    }
    if (command.Address.isEmpty() && !Instance<GroupSettings>().AllowGroupsContainingSpaces)
        command.Address = RejoinSplitAddress(parts);
    command.Group = parts.isEmpty() ? QString() : parts.first();

    if (command.Type == TCommandMessageType::Vacation && !VacationArgumentValid(command.Group)) {
        AddToDebugLog("ParseCommandLine", "No enable or disable command for VACATION");
        command.Type = TCommandMessageType::None;
        return false;
    }
    return true;
}

}  // namespace

bool CheckForCommand(const QString& word, const QString& synonyms, const WordList* extraWords)
{
    AddToDebugLog("CheckForCommand", "Checking %s for %s", word, synonyms);
    QString trimmed = TrimCharsBoth(word, u" !,.?");
    if (trimmed.isEmpty())
        trimmed = QStringLiteral("!!!");
    const QString list = ';' + synonyms + ';';
    bool result = ContainsNoCase(QString(';' + word + ';'), list) || ContainsNoCase(QString(';' + trimmed + ';'), list);
    if (!result && extraWords)
        result = extraWords->Contains(word) || extraWords->Contains(trimmed);
    AddToDebugLog("CheckForCommand", "End. Result: %s", BoolToText(result));
    return result;
}

CommandLineParts SplitCommandLine(const QString& line, const WordList& ignoredWords)
{
    CommandLineParts result;
    QString text = PrepareLine(line);
    if (text.isEmpty())
        return result;
    PartCollector collector(result.Parts, JoiningWords(text));
    text += u' ';
    qsizetype pos = 0;
    while (pos < text.size() && !(pos == text.size() - 1 && text[pos] == u' ')) {
        qsizetype end = text.indexOf(u' ', pos);
        if (result.Parts.isEmpty()) {
            for (qsizetype k = pos; k < end; ++k) {
                if (text[k] == u',') {
                    end = k;
                    break;
                }
            }
        }
        const QString word = TrimCharsBoth(QStringView(text).mid(pos, end - pos).trimmed(), u"\"");
        pos = end + 1;
        if (SameText(word, u"SILENT"))
            result.Silent = true;
        else if (ContainsNoCase(u"PW:", word) || ContainsNoCase(u"PASSWORD:", word))
            result.Password = TextAfter(word, u":");
        else if (!word.isEmpty() && !ignoredWords.Contains(word.toLower()))
            collector.Add(word);
    }
    return result;
}

bool ParseCommandLine(const QString& line, const QString& toAddress, ParsedCommand& command)
{
    command = ParsedCommand();
    if (line.size() > kMaxCommandLineLength) {
        AddToDebugLog("ParseCommandLine", "Command line of %d characters ignored", int(line.size()));
        return false;
    }
    AddToDebugLog("ParseCommandLine", "Command Line: %s", line);
    CommandLineParts split = SplitCommandLine(line, Instance<TMailingListCommandOptions>().IgnoreWords);
    command.Silent = split.Silent;
    command.Password = split.Password;
    AddToDebugLog("ParseCommandLine", "Entry Parts: %d", int(split.Parts.size()));
    const bool result = ParseParts(split.Parts, toAddress, command);
    AddToDebugLog("ParseCommandLine", "Result=%s", BoolToText(result));
    return result;
}

bool ProcessCommandLineEx(const CommandLineRequest& request, bool& handled)
{
    handled = false;
    AddToDebugLog("ProcessCommandLineEx", "Command Line: %s (%s)", request.Line, request.Sender.GetDisplayText());
    ParsedCommand command;
    if (!ParseCommandLine(request.Line, request.ToAddress, command))
        return false;

    const TSmtpAddress address = command.Address.isEmpty() ? request.Sender : TextToSmtpAddress(command.Address);
    if (address.IsEmpty() && command.Type != TCommandMessageType::RemoteAdmin) {
        AddToDebugLog("ProcessCommandLineEx", "Error, no ProcessEmail specified");
        return true;
    }
    AddToDebugLog("ProcessCommandLineEx", "Entry Resolution Successful");
    handled = true;
    AddToDebugLog("ProcessCommandLineEx", "Command Type: %d", int(command.Type));

    EmailCommandServices& services = Services();
    const DateTime date = request.MessageDate;
    switch (command.Type) {
    case TCommandMessageType::Subscribe:
    case TCommandMessageType::Unsubscribe:
        services.ProcessSubscribeOrUnsubscribe(
            {.Subscribe = command.Type == TCommandMessageType::Subscribe,
             .Group = command.Group,
             .Address = address,
             .ChangeReason = EncodeChangeReason(ChangeReason::Email, request.Sender.GetDisplayText()),
             .Date = date,
             .SendAcknowledgements = !command.Silent,
             .AllowDoubleOptIn = !command.Silent,
             .DetailsText = request.DetailsText});
        break;
    case TCommandMessageType::Modify:
        services.ChangeAddress(TextToSmtpAddress(command.Address), TextToSmtpAddress(command.Group), !command.Silent,
                               date);
        break;
    case TCommandMessageType::RemoteAdmin:
        handled = services.PerformRemoteAdminCommand({.FromScript = request.FromScript,
                                                      .Code = command.RemoteCode,
                                                      .Argument = command.Group,
                                                      .Password = command.Password,
                                                      .AddressText = command.Address,
                                                      .BodyLines = request.BodyLines,
                                                      .Sender = request.MessageSender.value_or(request.Sender),
                                                      .Silent = command.Silent,
                                                      .MessageDetails = request.MessageDetails});
        break;
    case TCommandMessageType::SubscriptionInfo:
        services.SendSubscriptionInformationAdvisory(address, command.Group);
        break;
    case TCommandMessageType::GroupInfo: services.SendGroupInformationAdvisory(address, command.Group); break;
    case TCommandMessageType::Vacation:
        services.SetVacationStatusFromCommand(address, command.Group, !command.Silent, date);
        break;
    case TCommandMessageType::Bounce: handled = services.MarkAddressUndeliverable(command.Bounce, address, date); break;
    case TCommandMessageType::Response: handled = services.RecordResponse(address, command.Group, date); break;
    case TCommandMessageType::ReadReceipt: handled = services.RecordReadReceipt(address, date); break;
    case TCommandMessageType::None: break;
    }
    return true;
}

bool ProcessCommandLine(const QString& line, const TSmtpAddress& sender, bool fromScript, DateTime messageDate)
{
    bool handled = false;
    ProcessCommandLineEx({.Line = line, .Sender = sender, .MessageDate = messageDate, .FromScript = fromScript},
                         handled);
    return handled;
}
