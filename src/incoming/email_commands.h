#pragma once

#include "foundation/smtp_address.h"
#include "foundation/word_list.h"
#include "incoming/email_command_services.h"
#include "members/bounces.h"
#include "platform/date_time.h"

#include <QString>
#include <QStringList>

#include <optional>

// Commands written into a message by a member or an administrator: a subscribe or unsubscribe word with a group, a
// change of address, a vacation switch, an information request or a remote-administration keyword. The subject and
// first body lines of retrieved mail, the lines of command scripts and lines typed by the user all come here.
// Incoming mail is anybody's: a line that is no command, however long or odd, is answered false and nothing else.

/// The kinds of command. The debug log shows these numbers.
enum class TCommandMessageType {
    None = 0,
    Subscribe = 1,
    Unsubscribe = 2,
    Modify = 3,  ///< A change of address: the old and the new one.
    RemoteAdmin = 4,
    SubscriptionInfo = 5,
    GroupInfo = 6,
    Vacation = 7,
    Bounce = 8,
    Response = 9,
    ReadReceipt = 10,
};

/// What a command line says.
struct ParsedCommand {
    TCommandMessageType Type = TCommandMessageType::None;
    QString Address;  ///< The address that the line names; empty when none.
    QString Group;    ///< The group or the argument; the new address of a change.
    QString Password;
    bool Silent = false;  ///< No acknowledgement and no double opt-in.
    BounceKind Bounce = BounceKind::Temporary;
    int RemoteCode = 0;
};

/// Longer lines are no command: nobody writes one, and each word of a line may cost a look-up.
inline constexpr qsizetype kMaxCommandLineLength = 32768;

/// The word, or the word without blanks and "!,.?" at its ends, is one of the ";"-separated synonyms or one of the
/// extra words; case does not count.
bool CheckForCommand(const QString& word, const QString& synonyms, const WordList* extraWords);

/// The line cut into its parts, without ignored words, with the SILENT word and the password word taken out.
struct CommandLineParts {
    QStringList Parts;
    bool Silent = false;
    QString Password;
};
CommandLineParts SplitCommandLine(const QString& line, const WordList& ignoredWords);

/// Whether the line is a command. toAddress is the address the message was sent to; empty for other lines.
bool ParseCommandLine(const QString& line, const QString& toAddress, ParsedCommand& command);

/// One line to carry out.
struct CommandLineRequest {
    QString Line;
    /// The address that commands act on, unless the line names one.
    TSmtpAddress Sender;
    /// The message's own sender, when the line comes from a retrieved message (empty when the sender address is
    /// not supported). Only it can hold the rights of a remote-administration command: a message's reference
    /// header, which may give Sender, is written by whoever sends the message.
    std::optional<TSmtpAddress> MessageSender;
    QString ToAddress;
    DateTime MessageDate;
    QString DetailsText;  ///< Passed on to the subscribe and unsubscribe handling unchanged.
    QStringList BodyLines;
    CommandMessageSource MessageDetails;
    bool FromScript = false;
};

/// Carries out the line's command. The result is whether it was a command; handled tells whether it was carried out.
bool ProcessCommandLineEx(const CommandLineRequest& request, bool& handled);
/// A line of a command script.
bool ProcessCommandLine(const QString& line, const TSmtpAddress& sender, bool fromScript, DateTime messageDate);
