#pragma once

#include "platform/date_time.h"
#include "sending/sending_profiles.h"

#include <QString>

// Running one due sending task: its recipient table (built now when the task was saved with a recipient
// specification), the share of this run (the rest of the batch, what the period limit allows), the delivery through
// the sending engine, and the counters, next run and state written back into the task.

/// Finds the task, checks its profile and loads or builds its recipients, then runs it. True when the run completed
/// the task, or when there was nobody to send to.
bool PrepareSendBatchMessageTask(int taskIndex, bool interactive);
/// The run itself, on the task's open recipient table. True when the task ended completed in this run.
bool SendBatchMessageTask(int taskIndex, bool interactive);

/// Builds the current task's recipient table from its groups: the number of recipients, 0 for none, -1 on an error.
int BuildRecipientListForCurrentSendingTask(bool interactive);

struct RecipientTableFill {
    QString Groups;
    bool Not = false;
    QString DisplayText;
    QStringList Tokens;
    bool Personalized = false;
    bool AdminMessage = true;
    int SendLogRow = -1;
    bool Sms = false;
};
/// Creates a recipient table and fills it from the members of the groups. Gives the table's file; raises EError
/// when the group filter or the build fails, before any recipient is added for a failed filter.
QString FillSendTaskRecipientTable(const RecipientTableFill& fill);

/// Puts every undelivered recipient of the current task back to pending and its counters to the delivered count.
/// True when undelivered recipients remain.
bool ResetCurrentSendTaskRecipients();
/// 123 with SendTasksFIFO; otherwise 124 to 223 in turn, so that tasks that continue take turns.
DateTime NextRotatingDueDate();
/// The current task's next run: 0 for none; the end of the blackout window (restricted set) when it is in force.
DateTime NextSendingForCurrentSendTask(bool& restricted);

/// The turn counter of NextRotatingDueDate, for the whole run of the program.
struct TaskRotation {
    int Counter = 0;
};

/// The sending role of a task of this message type: forwarded members' posts, automated messages, or the
/// administrator's own mailings.
SendingRole RoleOfMessageType(int messageType);
/// The sending profile of the current task, or the profile of its role when the task names none that exists.
TSendingProfile CurrentTaskProfile();
