/*
 * Finds the queued sending task that is due next, arms a timer for it, and delivers it when the
 * timer ticks; it also builds the outbox texts and opens the message window. A scan walks the task
 * rows and fills a SendScan, GetNextSendDelta passes on its seconds and shows the result unless it
 * is quiet, and ArmForSeconds turns such a wait into a timer interval. The tick scans afresh
 * instead of relying on the wait it was armed with, and delivers when the answer is 0.
 * SendNowRequested carries the user's wish from tick to tick until one gets past the checks on the
 * window and on recent activity.
 */
#include "app/sending_timer.h"

#include "app/automated_sending.h"
#include "app/main_window_services.h"
#include "app/parameter_services.h"
#include "app/program_settings.h"
#include "app/program_start.h"
#include "app/retrieval_timer.h"
#include "database/current_member.h"
#include "database/data_module.h"
#include "database/record_accessors.h"
#include "database/sql_names.h"
#include "database/tables.h"
#include "foundation/date_routines.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/prompts.h"
#include "foundation/settings/auto_checking_settings.h"
#include "foundation/settings/debug_settings.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/text.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "sending/recipient_table.h"
#include "sending/send_tasks.h"
#include "sending/sending_limits.h"
#include "sending/sending_profiles.h"
#include "sending/task_run.h"
#include "store/query.h"
#include "store/table.h"

#include <QHash>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace {

// The interval for a wait of 0 seconds. It must stay above 0, because Start takes 0 as the order
// to stop.
constexpr int kDueNowIntervalMs = 100;
/// How often a tick looks again while another window of the program is active.
constexpr int kWindowWaitIntervalMs = 500;
// From this many seconds on, the wait in milliseconds no longer fits a 32-bit int: 2,147,484 *
// 1000 is 2,147,484,000, above the limit of 2,147,483,647, while 2,147,483 * 1000 still fits.
constexpr int kLongestWaitSeconds = 2'147'484;
constexpr int kOutlookMethod = 3;
constexpr int kAmazonMethod = 6;
// With this value of MachineSendingRights, scans and ticks do nothing unless the user asked to
// send.
constexpr int kNoSendingRights = -2;

constexpr char kTimerTag[] = "tmrSchedSendTimer";
constexpr char kScanTag[] = "GetNextSendDelta";

// Tasks of these types enter the outbox and active counts only once their time has come; the scan
// counts the others in the outbox at once.
bool IsAutomatedType(int type)
{
    return type == static_cast<int>(TaskMessageType::MemberMessage) ||
           type == static_cast<int>(TaskMessageType::Automated);
}

// A type other than the two named ones falls back to the administrator's role, so an unexpected
// number in the table still yields a profile.
SendingRole RoleOfMessageType(int messageType)
{
    switch (messageType) {
    case static_cast<int>(TaskMessageType::MemberMessage): return SendingRole::Forwarding;
    case static_cast<int>(TaskMessageType::Automated): return SendingRole::Automated;
    default: return SendingRole::Administrator;
    }
}

/// The profile ID that a task's stored value stands for, as the task routines read it.
int TaskProfileID(int stored, int messageType)
{
    // A stored 2, a negative number or one above 5 is used as it stands. The values 0, 1, 3, 4 and
    // 5 are replaced by the pseudo ID of the role that the message type gives: 7 stays 7, but 4 on
    // a member message becomes the forwarding role's ID.
    if (stored == 2 || stored < 0 || stored > 5)
        return stored;
    return RolePseudoID(RoleOfMessageType(messageType));
}

/// The sending methods of the tasks' profiles, each profile read once a scan.
class ProfileMethods {
public:
    int Of(int stored, int messageType)
    {
        const int id = TaskProfileID(stored, messageType);
        const SendingRole role = RoleOfMessageType(messageType);
        // The role sits in the low eight bits and the ID above them, since the lookup below
        // depends on both: ID 7 with a role of value 1 gives 7 * 256 + 1 = 1793. Role values must
        // stay below 256 or keys would overlap.
        const qint64 key = (qint64(id) << 8) | static_cast<int>(role);
        const auto found = m_methods.constFind(key);
        if (found != m_methods.constEnd())
            return *found;
        TSendingProfile profile;
        Instance<TSendingProfiles>().ProfileByID(id, RolePseudoID(role), profile);
        return *m_methods.insert(key, profile.GetSendingMethod());
    }

private:
    // Lives for one ScanRows call, so a changed profile is seen by the next scan.
    QHash<qint64, int> m_methods;
};

/// The moment an active task is due, as the task's schedule and the delivery window give it; zero for none.
DateTime NextSendOfActiveTask(DateTime nextSend, int method, bool automated, bool& restricted)
{
    restricted = false;
    // NextSend also serves as a state: three reserved day numbers mark tasks that have no moment
    // of their own. They and a zero or negative date are sorted out before the delivery window is
    // looked at, or a held task would be given the window's end as its moment.
    const int day = nextSend.DayNumber();
    if (day == NextSendMarker::Finished || day == NextSendMarker::WaitingAfterBatch ||
        day == NextSendMarker::HeldInOutbox || nextSend.Days() <= 0)
        return {};
    // While delivery is barred, the end of the restriction takes the place of the task's own
    // moment, and the flag lets the caller name the reason.
    if (IsTimeRestrictionActive(method, automated)) {
        restricted = true;
        return NextTimeRestrictionEnd();
    }
    return nextSend;
}

// Every line ends in a line break so that it can be joined to other text; without a reason the
// result is empty. The moment is used for the delivery window alone.
QString ReasonLine(SendWaitReason reason, DateTime next)
{
    switch (reason) {
    case SendWaitReason::OutlookOutbox: return QStringLiteral("Reason: Outlook Outbox contains items\r\n");
    case SendWaitReason::Limit: return QStringLiteral("Reason: Max delivery count reached\r\n");
    case SendWaitReason::DeliveryWindow: return "Reason: Delivery disabled until " + FriendlyDateText(next) + "\r\n";
    case SendWaitReason::None: break;
    }
    return {};
}

// Strips line breaks from both ends and leaves those inside: "\r\nA\r\nB\r\n" becomes "A\r\nB".
QString TrimLineBreaks(QString text)
{
    while (text.startsWith('\r') || text.startsWith('\n'))
        text.remove(0, 1);
    while (text.endsWith('\r') || text.endsWith('\n'))
        text.chop(1);
    return text;
}

// Goes through the rows in order of NextSend, counting each and keeping the shortest wait. It ends
// early at the first task that is due, so the counts then cover the rows up to and including that
// one.
void ScanRows(SendScan& scan, bool quiet, DateTime now)
{
    const int rights = Instance<TProgramSettings>().MachineSendingRights;
    // A machine that may not send the queued automated messages must not wait for them either.
    const bool onlyAdministratorTiming = quiet || (rights != 0 && rights != kNoSendingRights);
    // Only the columns that the timing and the counts need: a task's row also holds its whole message.
    Query tasks(dmQV().DBQV);
    tasks.SetSql(
        Format("SELECT %s FROM %s WHERE (%s<>%d) AND (%s<>%d) ORDER BY %s",
               QStringList{"\"Index\"", "\"Status\"", "\"MessageType\"", "\"NextSend\"", "\"RecipientSent\"",
                           "\"RecipientTotal\"", "\"SendMethod\"", "\"TaskName\"", "\"Subject\"", "\"SendingSpeed\""}
                   .join(','),
               SqlTable(SendTask::kTable), SqlField("Status"), 5, SqlField("Status"), 13, SqlField("NextSend")));
    tasks.OpenQuery();
    AddToDebugLog(kScanTag, "tblMailSched Count: %d", tasks.RecordCount());
    if (tasks.IsEmpty())
        return;
    const TSendingSettings& sending = Instance<TSendingSettings>();
    ProfileMethods methods;
    for (tasks.First(); !tasks.Eof(); tasks.Next()) {
        const int index = int(tasks.FieldByName("Index").AsInteger());
        const Field typeField = tasks.FieldByName("MessageType");
        const bool typeSet = !typeField.IsNull();
        const int type = int(typeField.AsInteger());
        const Field statusField = tasks.FieldByName("Status");
        const bool statusSet = !statusField.IsNull();
        const int status = int(statusField.AsInteger());
        const DateTime nextSend = tasks.FieldByName("NextSend").AsDateTime();
        AddToDebugLog(kScanTag, "tblMailSched Index: %d", index);
        AddToDebugLog(kScanTag, "Message Type: %d", type);
        AddToDebugLog(kScanTag, "Status: %d", status);

        const bool automated = IsAutomatedType(type);
        // Compares the stored time itself, before the delivery window, the Outlook check or the
        // limits can move it.
        const bool dueAutomated = automated && now >= nextSend;
        if (automated) {
            ++scan.Counts.Automated;
            if (dueAutomated)
                ++scan.Counts.Outbox;
        } else {
            ++scan.Counts.Outbox;
        }
        const int method = methods.Of(int(tasks.FieldByName("SendMethod").AsInteger()), type);
        // Stays zero for rows without a status and for failed, cancelled and paused ones. The
        // tests further down all ask for a moment above zero or after now, so such rows are
        // counted but never set the wait.
        DateTime next;
        bool restricted = false;
        if (!statusSet) {
            AddToDebugLog(kScanTag, "Null Entry");
        } else if (status == static_cast<int>(TaskStatus::Failed)) {
            if (typeSet)
                ++scan.Counts.Errors;
        } else if (status == static_cast<int>(TaskStatus::Cancelled)) {
            ++scan.Counts.Cancelled;
        } else if (status == static_cast<int>(TaskStatus::Paused)) {
            ++scan.Counts.Paused;
        } else {
            AddToDebugLog(kScanTag, "Active Task");
            next = NextSendOfActiveTask(nextSend, method, type != 0, restricted);
            AddToDebugLog(kScanTag, "NextDateTime: %s", DateTimeToFileText(next));
            // An automated task still ahead is left out of the active counts and the progress,
            // though its moment may still set the wait below.
            if (!automated || dueAutomated) {
                const int sent = int(tasks.FieldByName("RecipientSent").AsInteger());
                const int total = int(tasks.FieldByName("RecipientTotal").AsInteger());
                ++scan.Counts.Active;
                scan.Counts.RecipientSent += sent;
                scan.Counts.RecipientTotal += total;
                if (method == kAmazonMethod)
                    ++scan.Counts.Amazon;
                // A task without a moment adds nothing to the remaining time, as there is no
                // telling when it will go on.
                if (next.Days() > 0)
                    scan.Counts.RemainingSeconds += EstimateSecondsRemaining(
                        {.Sent = sent,
                         .Total = total,
                         .Method = method,
                         .SecondsPerRecipient = tasks.FieldByName("SendingSpeed").AsFloat()},
                        Instance<SendingLimits>().TimeRestriction, Instance<TSendingRestrictions>());
            }
        }
        // Drops the moment after the row has been counted, so the task neither shortens the wait
        // nor is returned as due. A tick relies on this: its scan is quiet, and
        // SendAutomatedMessages has been called for the automated messages beforehand.
        if (onlyAdministratorTiming && type != static_cast<int>(TaskMessageType::Administrator))
            next = DateTime();
        AddToDebugLog(kScanTag, "%s (%d): %s",
                      tasks.Get(SendTask::TaskName).isEmpty() ? tasks.Get(SendTask::Subject)
                                                              : tasks.Get(SendTask::TaskName),
                      index, DateTimeToFileText(next));

        SendWaitReason reason = restricted ? SendWaitReason::DeliveryWindow : SendWaitReason::None;
        // The mailbox is asked last, and only for an overdue task that goes through Outlook. A
        // full outbox puts the task off from now: with a delay of 10 minutes it is next tried in
        // 10 minutes, and the scan goes on to the other tasks.
        if (next.Days() > 0 && next < now && method == kOutlookMethod && OutlookOutboxIsFull()) {
            if (Instance<TOutlookSettings>().TriggerSendReceiveAfterOLE)
                Instance<OutlookMailbox>().DeliverNow();
            next = now + std::chrono::minutes(sending.MinutesDelayBetweenAutomatedResendAttempts);
            reason = SendWaitReason::OutlookOutbox;
        }
        // Stands after the Outlook check, so the limit's end and reason replace that delay, and
        // before the test for due tasks, so a task over its limit turns into a wait instead of
        // being sent.
        if (next.Days() > 0 && ExceededMaximumSendingCountForPeriod(method)) {
            next = SendingPeriodEnd(method == kAmazonMethod, method);
            reason = SendWaitReason::Limit;
        }
        // An earlier row may already have left its wait and reason here, such as an Outlook task
        // that was put off. All of that is overwritten, or the display would explain a delay
        // although a delivery is coming up.
        if (next.Days() > 0 && next <= now) {
            scan.TaskID = index;
            scan.Seconds = 0;
            scan.NextDeliveryText = "Next delivery coming up...";
            scan.Reason = SendWaitReason::None;
            scan.ReasonLine.clear();
            scan.NextIsAutomated = type != 0;
            scan.NextUsesAmazon = method == kAmazonMethod;
            AddToDebugLog(kScanTag, "SEND_NOW");
            return;
        }
        if (next > now) {
            // Never 0 for a task still ahead: 0 means that a task is due now.
            const qint64 seconds = std::max<qint64>(RoundHalfEven(double((next - now).count()) / 1000.0), 1);
            // The wait is worked out in 64 bits and capped before it becomes an int. With the
            // lower bound above, 400 ms ahead gives 1 second and 90.4 seconds give 90.
            const int wait = static_cast<int>(std::min<qint64>(seconds, std::numeric_limits<int>::max()));
            // -1 means that no wait has been found yet. The comparison is needed despite the
            // sorted query, because a delay changes the order: a first task put off by 30 minutes
            // (1800) gives way to a second one due in 5 (300). On a tie the earlier row stays.
            if (scan.Seconds == -1 || wait < scan.Seconds) {
                scan.Seconds = wait;
                AddToDebugLog(kScanTag, "Set result to %d", wait);
                scan.NextUsesAmazon = method == kAmazonMethod;
                scan.NextIsAutomated = type != 0;
                scan.Reason = reason;
                if (!quiet) {
                    scan.NextDeliveryText = "Next delivery " + FriendlyDateText(next);
                    scan.ReasonLine = ReasonLine(reason, next);
                }
            }
        }
        // In time order: a task more than a day away has only later ones after it.
        if (quiet && nextSend > now.AddDays(1))
            return;
    }
}

void ShowScan(const SendScan& scan, bool userRequest)
{
    AddToDebugLog(kScanTag, "Next Delivery Time (%d): %s", scan.TaskID, scan.NextDeliveryText);
    SendingDisplay& display = Instance<SendingDisplay>();
    display.ShowOutbox(BuildOutboxStatusText(scan), BuildSendCountsText(scan.Counts), scan);
    display.RefreshTaskViews();
    // The user is told why nothing goes out whenever the scan found no due task, which includes
    // the case of an empty list and a pause of all sending. Automatic calls stay silent.
    if (userRequest && scan.Seconds != 0) {
        QString text = "Your message cannot be sent at this time.\r\n\r\n" + scan.ReasonLine;
        if (scan.Reason == SendWaitReason::Limit)
            text += TrimLineBreaks(SendingLimitsStatusText(scan.NextUsesAmazon));
        ShowInformation(text);
    }
}

}  // namespace

// The scan

SendScan ScanSendingTasks(bool quiet, bool userRequest)
{
    // The result of every early return and of a failure as well: after an error in the middle of
    // the rows, the caller gets what the rows before it had set.
    SendScan scan;
    const DateTime now = Now();
    AddToDebugLog(kScanTag, "Start");
    try {
        // A request of the user's passes this check but not the pause below, which holds for both.
        if (!userRequest && Instance<TProgramSettings>().MachineSendingRights == kNoSendingRights) {
            AddToDebugLog(kTimerTag, "No sending rights");
            return scan;
        }
        if (IsAllSendingPaused(Instance<SendingHost>())) {
            const DateTime until = GetPauseAllSendingUntil(Instance<SendingHost>());
            const qint64 ms = (until - now).count();
            AddToDebugLog(kTimerTag, "All sending is paused for %d minutes", static_cast<int>(ms / 60'000));
            // The seconds left, rounded up: the last minute of the pause is still a pause.
            const qint64 seconds = std::max<qint64>((ms + 999) / 1000, 1);
            // Only the wait is set, without a task or a text. Adding 999 before the division
            // rounds up, so 1500 ms give 2 seconds; a pause that has just run out gives 1, not the
            // 0 that would mean a due task.
            scan.Seconds = static_cast<int>(std::min<qint64>(seconds, std::numeric_limits<int>::max()));
            return scan;
        }
        ScanRows(scan, quiet, now);
    } catch (const std::exception& error) {
        AddToDebugLog(kScanTag, "Error: %s", ErrorText(error));
    }
    return scan;
}

// Returns 0 when taskID is due now, a positive number of seconds for a wait, and a negative one
// when there is nothing to wait for.
int GetNextSendDelta(bool quiet, int& taskID, bool userRequest)
{
    const SendScan scan = ScanSendingTasks(quiet, userRequest);
    taskID = scan.TaskID;
    if (!quiet) {
        // The display has its own handler, so that a failure while showing the scan cannot change
        // the wait that is returned.
        try {
            ShowScan(scan, userRequest);
        } catch (const std::exception& error) {
            AddToDebugLog(kScanTag, "Error: %s", ErrorText(error));
        }
    }
    AddToDebugLog(kScanTag, "End, result: %d/%d", scan.Seconds, scan.TaskID);
    return scan.Seconds;
}

bool OutlookOutboxIsFull()
{
    const TOutlookSettings& settings = Instance<TOutlookSettings>();
    if (!settings.DelaySendingWhenOutboxFull)
        return false;
    OutlookMailbox& outlook = Instance<OutlookMailbox>();
    const int outbox = outlook.OutboxItemCount();
    // Nine items in the outbox are enough to call it full. Drafts are counted only with fewer than
    // that and with the setting off: 3 items in the outbox and 25 drafts are full, 3 and 24 are
    // not.
    if (outbox >= 9 || settings.SendExtendedMapiMsgsFromOutbox)
        return outbox > 8;
    return outbox > 8 || outlook.DraftsItemCount() > 24;
}

// The outbox texts

OutboxStatus BuildOutboxStatusText(const SendScan& scan)
{
    const SendScanCounts& c = scan.Counts;
    OutboxStatus status;
    // The label names one state, in the order active, paused, cancelled. The percentage appears
    // from two active tasks on, and only with recipients to divide by: 3 tasks with 50 of 200 sent
    // give "3 Active (25%)".
    if (c.Active >= 2 && c.RecipientTotal > 0)
        status.Label =
            Format("%s Active (%d%%)", FormatThousands(c.Active), PercentDone(c.RecipientSent, c.RecipientTotal));
    else if (c.Active >= 1)
        status.Label = Format("%s Active", FormatThousands(c.Active));
    else if (c.Paused > 0)
        status.Label = Format("%s Paused", FormatThousands(c.Paused));
    else if (c.Cancelled > 0)
        status.Label = Format("%s Cancelled", FormatThousands(c.Cancelled));
    else
        status.Label = "0";
    // Errors are added to the active count but replace any other label: 2 paused tasks and 1
    // failed one read "1 in Error". The hint below still lists both.
    if (c.Errors > 0) {
        status.InError = true;
        if (c.Active > 0)
            status.Label += Format(", %s in Error", FormatThousands(c.Errors));
        else
            status.Label = Format("%s in Error", FormatThousands(c.Errors));
    }
    if (!scan.NextDeliveryText.isEmpty())
        status.Label += ".  " + scan.NextDeliveryText;

    QString hint = Format("%s Active Tasks", FormatThousands(c.Active)) + "\r\n";
    if (c.RecipientTotal > 0 || c.RemainingSeconds > 0) {
        if (c.RecipientTotal > 0)
            hint += Format("   Total Progress: %d%% (%s of %s)", PercentDone(c.RecipientSent, c.RecipientTotal),
                           FormatThousands(c.RecipientSent), FormatThousands(c.RecipientTotal)) +
                    "\r\n";
        if (c.RemainingSeconds > 0)
            hint += "   Time Remaining: " + DurationText(c.RemainingSeconds, false, true) + "\r\n";
        hint += "\r\n";
    }
    if (c.Paused > 0)
        hint += Format("%s Paused Tasks", FormatThousands(c.Paused)) + "\r\n";
    if (c.Cancelled > 0)
        hint += Format("%s Cancelled Tasks", FormatThousands(c.Cancelled)) + "\r\n";
    if (c.Errors > 0)
        hint += Format("%s Tasks in Error", FormatThousands(c.Errors)) + "\r\n";
    if (scan.NextDeliveryText.isEmpty())
        hint += "No messages awaiting delivery";
    else
        hint += scan.NextDeliveryText + (scan.NextIsAutomated ? " (Automated)" : "");
    hint += "\r\n" + scan.ReasonLine;
    // One active Amazon task is enough to choose the Amazon form of the limits text.
    if (c.Active > 0)
        hint += TrimLineBreaks(SendingLimitsStatusText(c.Amazon > 0));
    // The pieces above each bring their own line breaks, and the reason may be empty, so the loose
    // ends are removed once here.
    status.Hint = TrimLineBreaks(hint);
    return status;
}

QString BuildSendCountsText(const SendScanCounts& counts)
{
    QString text;
    if (counts.Active > 0)
        text += Format("Active: %s, ", FormatThousands(counts.Active));
    if (counts.Paused > 0)
        text += Format("Paused: %s, ", FormatThousands(counts.Paused));
    if (counts.Cancelled > 0)
        text += Format("Cancelled: %s, ", FormatThousands(counts.Cancelled));
    if (counts.Errors > 0)
        text += Format("Errors: %s, ", FormatThousands(counts.Errors));
    // Removes the separator after the last count. "Active: 3, Errors: 1" is then returned, while
    // "Active: 3" alone gives an empty text, as the outbox label already says as much.
    while (text.endsWith(' ') || text.endsWith(','))
        text.chop(1);
    AddToDebugLog(kScanTag, "Counts: %s", text);
    return text.contains(',') ? text : QString();
}

// The timer

SendingTimer::SendingTimer()
{
    // The connection needs no context object: the timer is a member, so it goes together with the
    // object that the lambda points to.
    QObject::connect(&m_timer, &QTimer::timeout, [this] { OnTick(); });
}

SendingTimer::~SendingTimer() = default;

void SendingTimer::Stop()
{
    m_timer.stop();
}

void SendingTimer::Start(int intervalMs)
{
    // A QTimer started with 0 would fire on every pass of the event loop, so 0 and less stop it
    // instead.
    if (intervalMs <= 0) {
        m_timer.stop();
        return;
    }
    m_timer.start(intervalMs);
}

// Examples: -1 stops the timer, 0 gives 100 ms, 90 gives 90,000 ms. A wait too long for the timer
// becomes its maximum of nearly 25 days, which does no harm to the schedule because the tick scans
// again and finds the task still ahead.
void SendingTimer::ArmForSeconds(int seconds)
{
    if (seconds < 0)
        Start(0);
    else if (seconds == 0)
        Start(kDueNowIntervalMs);
    else if (seconds >= kLongestWaitSeconds)
        Start(std::numeric_limits<int>::max());
    else
        Start(seconds * 1000);
}

namespace {

/// The due administrator mailing, found by its number; changes nothing when it cannot be found.
void DeliverDueTask(int taskId, bool userRequest)
{
    if (!LocateSendTask(taskId)) {
        ShowError(Format("Error locating Task #%d", taskId));
        return;
    }
    // The calls that pause the task or mark it failed take no number and act on the current task.
    // The selection is therefore checked after locating it, after the prompt and after the change
    // of status, any of which could have left another task current.
    CheckSendingTaskIsSelected(301, taskId);
    const QString name = GetCurrentTaskDisplayName(0).left(100);
    if (!ConfirmAutomatedAction("Quorvane is attempting to commence delivery of the sending task, \"" + name + "\".")) {
        // Paused, not left due: otherwise every tick would ask again.
        PauseCurrentSendTask();
        return;
    }
    CheckSendingTaskIsSelected(302, taskId);
    AddToDebugLog(kTimerTag, "Preparing send, default status is Error");
    // Failed until the delivery sets the final state: a run that is cut off leaves it in error.
    SetCurrentSendTaskFailed(false, false);
    CheckSendingTaskIsSelected(303, taskId);
    AddToDebugLog(kTimerTag, "SendBatchMessageTask");
    PrepareSendBatchMessageTask(taskId, userRequest);
}

}  // namespace

void SendingTimer::OnTick()
{
    // The checks run in a fixed order: rights, window and member edit, then the user's activity.
    // Each one that holds the tick back leaves SendNowRequested as it was.
    const int rights = Instance<TProgramSettings>().MachineSendingRights;
    AddToDebugLog(kTimerTag, "Start: %d", rights);
    // The user's Send Now lasts until a tick can act on it. Read once and cleared, it was lost to a tick that found
    // the window not yet active again, and the next one held the send back as if it were automatic work.
    const bool requested = SendNowRequested;
    if (!requested && rights == kNoSendingRights) {
        AddToDebugLog(kTimerTag, "No sending rights");
        // Looking again would be pointless without rights, so the timer stays off until something
        // arms it.
        Stop();
        return;
    }
    if (!Instance<ParameterServices>().MainWindowActive() || Instance<AutomaticWorkWindow>().MemberEditInProgress()) {
        // The task is due: it looks again soon, not after the interval it had been armed with.
        m_timer.start(kWindowWaitIntervalMs);
        AddToDebugLog(kTimerTag, "frmmain not active");
        return;
    }
    // The pause after the user's activity keeps automatic work out of the way; what the user asked for goes now.
    if (!requested && UserRecentlyActive()) {
        const int pause = Instance<TAutoCheckingSettings>().SecondsToPauseAfterActivity;
        // A pause of 0 still waits one second, since an interval of 0 would make the timer fire
        // without end. A pause of 30 gives 30,000 ms.
        m_timer.start(pause == 0 ? 1000 : pause * 1000);
        return;
    }
    // Cleared only now that this tick will act on it; the local copy serves the rest of the tick.
    SendNowRequested = false;
    // Paired with AfterDialogDisplay below. The handler in between catches what the delivery
    // throws, so that the closing call is still reached.
    LifeCycle().NewFormPreparation();
    try {
        // Needs full rights, value 0, and comes before the scan, which looks only for due
        // administrator tasks.
        if (rights == 0)
            SendAutomatedMessages(false);
        int taskId = -1;
        if (GetNextSendDelta(true, taskId, requested) != 0)
            AddToDebugLog(kTimerTag, "GetNextSendDelta<>SEND_NOW so exit");
        else if (taskId == -1)
            AddToDebugLog(kTimerTag, "Invalid Task ID");
        else
            DeliverDueTask(taskId, requested);
    } catch (const std::exception& error) {
        AddToDebugLog(kTimerTag, "Error: %s", ErrorText(error));
    }
    Instance<SendingDisplay>().RefreshTaskViews();
    AddToDebugLog(kTimerTag, "Commencing timer");
    LifeCycle().AfterDialogDisplay(false, false);
    // The permission to ignore the limits ends with the tick that got this far, whether or not a
    // message went out, so it cannot carry over to later automatic sending.
    Instance<SendingLimits>().SendWithoutLimits = false;
    if (HasSwitch(u"/AUTOCLOSE"))
        Instance<AutomaticWorkWindow>().CloseMainWindow();
}

// The message window

bool NoMessageWindows::ShowMessageWindow(const QString& source, bool, const QStringList*)
{
    AddToDebugLog("PromptToSendMessage", "Not available in this program: %s", source);
    ShowInformation("Writing messages is not available in this version.");
    // Counts as not sent, so PromptToSendMessage closes the recipient table just as after a
    // cancelled window.
    return false;
}

void NoMessageWindows::ShowSmsWindow(const QString&)
{
    ShowInformation("Writing SMS messages is not available in this version.");
}

void NoMessageWindows::ShowLetterEditor(const QString&)
{
    ShowInformation("Writing letters is not available in this version.");
}

// Returns true only when the message window reports that the message was sent; a missing profile,
// a table that could not be made and an exception all give false.
bool PromptToSendMessage(const QString& source, bool recipientsFirst, const QStringList* recipients)
{
    constexpr char kTag[] = "PromptToSendMessage";
    AddToDebugLog(kTag, "Start (sending = %s)", source);
    if (!Instance<TSendingProfiles>().HasAdminProfile()) {
        ShowError("You have not created a sending profile.  You can do this under File > Options, Sending");
        return false;
    }
    AddToDebugLog(kTag, "Commence, createdmmailsend");
    CreatedmMailSend();
    const bool editingTask = source == u"T~A~S~K";
    bool sent = false;
    LifeCycle().NewFormPreparation();
    AddToDebugLog(kTag, "Create SendMailTable");
    // When a task is edited the call on the right is skipped, so no recipient table is created or
    // loaded here.
    const bool tableReady = editingTask || !CreateOrLoadSendMailTable({}).isEmpty();
    if (!tableReady) {
        AddToDebugLog(kTag, "CreateSendMailTable not created");
    } else {
        AddToDebugLog(kTag, "CreateForms");
        try {
            sent = Instance<MessageWindows>().ShowMessageWindow(source, recipientsFirst, recipients);
        } catch (const std::exception& error) {
            const QString message = ErrorText(error);
            AddToDebugLog(kTag, "Send Dialog Error: %s", message);
            // The kind of failure is known only from the error's text, compared without regard to
            // case. The error goes no further than this handler, so the cleanup below still runs.
            if (message.contains("division by zero", Qt::CaseInsensitive)) {
                Instance<TDebugSettings>().LazyResetOfDivisionByZeroFix = true;
                ShowInformation("Quorvane has fixed an Internet Explorer issue that caused a crash.  You can now "
                                "display the send dialog");
            } else if (message.contains("mshtml.dll", Qt::CaseInsensitive)) {
                ShowError("An error was encountered loading an HTML file:\r\n\r\n" + message +
                          "\r\n\r\nRemove the invalid \"<!DOCTYPE>\" tag from the HTML file and try again");
            } else {
                ShowError("An error was encountered displaying the send dialog:\r\n\r\n" + message);
            }
        }
        AddToDebugLog(kTag, "Free Forms");
    }
    // Reached with or without a table. The argument is true only when nothing was sent and no
    // existing task was being edited.
    CloseSendMailTable(!sent && !editingTask);
    AddToDebugLog(kTag, "Close NewFormPrep");
    LifeCycle().AfterDialogDisplay(false, false);
    // Without this, the user's last click in the message window would make the next sending tick
    // wait out the activity pause.
    ForgetUserActivity();
    AddToDebugLog(kTag, "End");
    return sent;
}

void OpenSendLogMessage()
{
    const Table& log = dmQV().tblSendLog;
    // The log entry's kind picks the window. SMS messages and letters are handed their stored text
    // directly, without the profile check and the recipient table of PromptToSendMessage; any
    // other value opens the message window, with a source that marks the log.
    switch (log.Get(SendLog::ExtraInt)) {
    case 2: Instance<MessageWindows>().ShowSmsWindow(GetCurrentSentMessage().Body); break;
    case 3: Instance<MessageWindows>().ShowLetterEditor(GetCurrentSentMessage().Body); break;
    default: PromptToSendMessage("L~O~G"); break;
    }
}
