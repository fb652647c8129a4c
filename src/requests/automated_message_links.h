#pragma once

#include "foundation/member_address.h"
#include "foundation/smtp_address.h"
#include "platform/date_time.h"

#include <QString>

#include <functional>

// The daily automated messages (birthday greetings, reminders) hand each message to the message-file sender of the
// incoming-mail side, which sits above this layer: it personalizes the file for the recipient and queues it through
// the sending profile of the role. The program connects both slots at start-up.

/// The sending role of automated messages.
inline constexpr int kAutomatedMessagesRole = 40;

/// One message file to personalize and queue for one recipient.
struct MessageFileToSend {
    QString LogName;
    QString MessageFile;
    TSmtpAddress Recipient;
    int HistoryCode = 0;  ///< 0: the sender writes no history row.
    DateTime MessageDate;
    QString GroupName;
    QString Language;
    TQVNAddress Details;
    TSmtpAddress Sender;  ///< Replaces the profile's sender when it has an address.
    int Role = kAutomatedMessagesRole;
};

/// The delayed follow-up messages of a message file's ".skd" companion, to schedule for one recipient.
struct ScheduledMessagesToQueue {
    QString ScheduleFile;
    TSmtpAddress Recipient;
    int Role = kAutomatedMessagesRole;
    QString MessageFolder;  ///< Where a moved message file of the schedule is looked for.
    DateTime Date;
    QString GroupName;
    QString Language;
    TQVNAddress Details;
    TSmtpAddress Sender;
};

struct AutomatedMessageLinks {
    /// True when the message was queued. Unconnected: the message is queued as an automated sending task here,
    /// personalized for the recipient, with its history row when a code is given.
    std::function<bool(const MessageFileToSend& message)> SendMessageFromFile;
    /// True when follow-ups were queued. Unconnected: nothing is scheduled, and the debug log says so.
    std::function<bool(const ScheduledMessagesToQueue& schedule)> ProcessScheduledMessagesFile;

    AutomatedMessageLinks();
};

AutomatedMessageLinks& AutomatedMessages();
