#include "sending/task_display.h"

#include "database/current_member.h"
#include "database/data_module.h"
#include "database/sql_dates.h"
#include "database/tables.h"
#include "foundation/date_routines.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/text.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "sending/send_tasks.h"
#include "sending/sending_limits.h"
#include "sending/sending_profiles.h"

#include <QRegularExpression>

namespace {

std::optional<int> IntOf(const Value& value)
{
    if (value.IsNull())
        return std::nullopt;
    bool ok = false;
    const int number = value.AsString().trimmed().toInt(&ok);
    if (ok)
        return number;
    const double real = value.AsString().trimmed().toDouble(&ok);
    return ok ? std::optional<int>(static_cast<int>(real)) : std::nullopt;
}

int IntOr(const Value& value, int fallback = 0)
{
    return IntOf(value).value_or(fallback);
}

TaskRow RowFromValues(const std::function<Value(int ordinal)>& at)
{
    TaskRow row;
    row.Index = IntOr(at(SendTask::Index.Ordinal));
    row.Status = IntOr(at(SendTask::Status.Ordinal));
    row.MessageType = IntOr(at(SendTask::MessageType.Ordinal));
    row.SendMethod = IntOr(at(SendTask::SendMethod.Ordinal));
    row.Frequency = IntOf(at(SendTask::Frequency.Ordinal));
    row.SendCountPerBatch = IntOr(at(SendTask::SendCountPerBatch.Ordinal));
    row.RecipientTotal = IntOf(at(SendTask::RecipientTotal.Ordinal));
    row.RecipientSent = IntOf(at(SendTask::RecipientSent.Ordinal));
    row.Success = IntOf(at(SendTask::RecipientSentSuccess.Ordinal));
    row.Failure = IntOf(at(SendTask::RecipientSentFailure.Ordinal));
    row.Attempts = IntOf(at(SendTask::SendAttempts.Ordinal));
    row.Bounced = IntOf(at(SendTask::BouncedCount.Ordinal));
    row.Responses = IntOf(at(SendTask::ResponseCount.Ordinal));
    row.NextSend = at(SendTask::NextSend.Ordinal).AsDateTime();
    row.TaskCreateDate = at(SendTask::TaskCreateDate.Ordinal).AsDateTime();
    row.SendingSpeed = at(SendTask::SendingSpeed.Ordinal).AsFloat();
    row.TaskName = at(SendTask::TaskName.Ordinal).AsString();
    row.Subject = at(SendTask::Subject.Ordinal).AsString();
    row.DisplayRecipients = at(SendTask::DisplayRecipients.Ordinal).AsString();
    row.MessageSender = at(SendTask::MessageSender.Ordinal).AsString();
    row.LastError = at(SendTask::LastError.Ordinal).AsString();
    return row;
}

}  // namespace

bool TaskRow::IsSms() const
{
    return SendMethod == kSmsProfileID;
}

TaskRow TaskRowOf(const Table& tasks)
{
    return RowFromValues([&](int ordinal) { return tasks.ValueAt(ordinal); });
}

TaskRow TaskRowOf(const QList<Value>& values)
{
    return RowFromValues([&](int ordinal) { return ordinal < values.size() ? values[ordinal] : Value(); });
}

QString JoinedLines(const QString& text)
{
    QStringList lines = text.split(QRegularExpression("\r\n|\r|\n"), Qt::SkipEmptyParts);
    for (QString& line : lines)
        line = line.trimmed();
    lines.removeAll(QString());
    return lines.join(", ");
}

QString TaskCountText(const std::optional<int>& count)
{
    if (!count || *count == -1)
        return "Unknown";
    return FormatThousands(*count);
}

QString TaskOptionalCountText(const std::optional<int>& count)
{
    if (count && *count <= 0)
        return {};
    return TaskCountText(count);
}

QString TaskFrequencyText(int minutes)
{
    return minutes == 0 ? QString() : "Every " + MinutesToText(minutes);
}

QString TaskBatchText(int sendCountPerBatch, const std::optional<int>& frequency)
{
    if (sendCountPerBatch == 0)
        return "All recipients";
    const int minutes = frequency.value_or(1);
    if (minutes == 0)
        return FormatThousands(sendCountPerBatch) + " recipients (manual start)";
    return FormatThousands(sendCountPerBatch) + " recipients every " + MinutesToText(minutes);
}

QString TaskSuccessRateText(int successes, int failures)
{
    if (successes <= 0)
        return {};
    const int percent = PercentDone(successes, successes + failures, true);
    if (failures > 0)
        return Format("%d%% (%s of %s)", percent, FormatThousands(successes), FormatThousands(successes + failures));
    return Format("%d%%", percent);
}

int TaskProgressPercent(const std::optional<int>& sent, int total)
{
    if (!sent)
        return 0;
    return std::clamp(PercentDone(*sent, total == -1 ? 1 : total, true), 0, 100);
}

QString TaskProgressText(const std::optional<int>& sent, int total, int failures)
{
    if (!sent)
        return {};
    if (total == -1)
        return Format("%d%%", PercentDone(*sent, 1, true));
    const QString text =
        Format("%d%% (%s of %s", PercentDone(*sent, total, true), FormatThousands(*sent), FormatThousands(total));
    if (failures <= 0)
        return text + ')';
    return text + Format(", %s failed)", FormatThousands(std::min(failures, *sent)));
}

int TaskSendingMethod(int sendMethod, bool automated)
{
    TSendingProfile profile;
    TSendingProfiles& profiles = Instance<TSendingProfiles>();
    if (sendMethod == kSmsProfileID)
        return profiles.MakeSmsProfile().GetSendingMethod();
    profiles.ProfileByID(sendMethod, RolePseudoID(automated ? SendingRole::Automated : SendingRole::Administrator),
                         profile);
    return profile.GetSendingMethod();
}

QString TaskNextSendText(SendingHost& host, const TaskRow& row)
{
    if (row.NextSend < NextSendMoment(100))
        return {};
    switch (row.Status) {
    case 5:
    case 7:
    case 9:
    case 11:
    case 13: return {};
    default: break;
    }
    if (row.NextSend > Now())
        return FriendlyDateText(row.NextSend);
    if (IsAllSendingPaused(host))
        return FriendlyDateText(GetPauseAllSendingUntil(host));
    const int method = TaskSendingMethod(row.SendMethod, row.IsAutomated());
    if (IsSendingRestricted(method))
        return SendingResumeTimeText(method, "Pending");
    return "Overdue";
}

QString TaskRemainingText(const TaskRow& row)
{
    const int total = row.RecipientTotal.value_or(0);
    if (total <= 1)
        return {};
    if (row.Status != int(TaskStatus::New) && row.Status != int(TaskStatus::Active) &&
        row.Status != int(TaskStatus::Failed) && row.Status != int(TaskStatus::Paused))
        return {};
    return TimeRemainingText({.Sent = row.RecipientSent.value_or(0),
                              .Total = total,
                              .Method = TaskSendingMethod(row.SendMethod, row.IsAutomated()),
                              .SecondsPerRecipient = row.SendingSpeed});
}

int TaskStatusImageIndex(int status, bool isSms)
{
    switch (TaskStatus(status)) {
    case TaskStatus::New:
    case TaskStatus::Archived: return isSms ? 9 : 73;
    case TaskStatus::Active: return isSms ? 173 : 115;
    case TaskStatus::Completed: return isSms ? 176 : 23;
    case TaskStatus::Cancelled: return isSms ? 175 : 146;
    case TaskStatus::Failed: return isSms ? 177 : 218;
    case TaskStatus::Paused: return isSms ? 174 : 94;
    }
    return -1;
}

QString TaskProfileName(int sendMethod, bool automatedList)
{
    TSendingProfiles& profiles = Instance<TSendingProfiles>();
    if (sendMethod == kSmsProfileID)
        return profiles.MakeSmsProfile().GetProfileName();
    TSendingProfile profile;
    profiles.ProfileByID(sendMethod, RolePseudoID(automatedList ? SendingRole::Automated : SendingRole::Administrator),
                         profile);
    return profile.GetProfileName();
}

QString TaskSenderText(const TaskRow& row, bool automatedList)
{
    if (!row.MessageSender.trimmed().isEmpty())
        return JoinedLines(row.MessageSender);
    TSendingProfiles& profiles = Instance<TSendingProfiles>();
    if (row.IsSms())
        return profiles.MakeSmsProfile().Sender.GetDisplayText();
    TSendingProfile profile;
    profiles.ProfileByID(row.SendMethod,
                         RolePseudoID(automatedList ? SendingRole::Automated : SendingRole::Administrator), profile);
    return JoinedLines(profile.Sender.GetDisplayText());
}

// The lists

bool IsTaskListMode(int mode)
{
    return mode >= static_cast<int>(TaskList::Outbox) && mode <= static_cast<int>(TaskList::Archived);
}

QString TaskListFilter(TaskList list)
{
    const QString messageType = QuoteText(u"MessageType", true);
    const QString status = QuoteText(u"Status", true);
    switch (list) {
    case TaskList::Outbox:
        return Format("((%s in (%d, %d)) OR  ((%s in (%d,%d)) AND (%s <= %s))) AND (%s<>%d) AND (%s<>%d)", messageType,
                      0, 1, messageType, 2, 3, QuoteText(u"NextSend", true), DateTimeToSQLStr(true, Now()), status, 5,
                      status, 13);
    case TaskList::Completed: return Format("(%s=%d)", status, 5);
    case TaskList::Automated: return Format("(%s in (%d,%d))", messageType, 2, 3);
    case TaskList::Archived: return Format("(%s=%d)", status, 13);
    }
    return {};
}

QString TaskListCountText(int mode, qint64 count, const QString& nextDelivery)
{
    const QString number = FormatThousands(count);
    const QString plural = count == 1 ? QString() : QString("s");
    switch (mode) {
    case static_cast<int>(TaskList::Outbox): {
        QString text = Format("%s sending task%s awaiting delivery", number, plural);
        if (!nextDelivery.isEmpty())
            text += " (" + nextDelivery + ")";
        return text;
    }
    case static_cast<int>(TaskList::Completed): return Format("%s completed sending task%s", number, plural);
    case static_cast<int>(TaskList::Automated): return Format("%s automated task%s awaiting delivery", number, plural);
    case static_cast<int>(TaskList::Archived): return Format("%s archived task%s", number, plural);
    default: return Format("%s sending task%s", number, plural);
    }
}

QString TaskListCaption(int mode)
{
    switch (mode) {
    case static_cast<int>(TaskList::Outbox): return "Outbox";
    case static_cast<int>(TaskList::Completed): return "Completed Tasks";
    case static_cast<int>(TaskList::Automated): return "Automated Tasks";
    case static_cast<int>(TaskList::Archived): return "Archived Tasks";
    default: return {};
    }
}

// The property list

namespace {

QString FrequencyProperty(const Table& task)
{
    const int frequency = task.Get(SendTask::Frequency);
    if (task.Get(SendTask::MessageType) == int(TaskMessageType::Automated))
        return frequency == 0 ? QString("Single delivery") : "Resend after " + MinutesToText(frequency);
    if (const int batch = task.Get(SendTask::SendCountPerBatch); batch > 0) {
        if (frequency == 0)
            return FormatThousands(batch) + " recipients (manual start)";
        return FormatThousands(batch) + " recipients every " + MinutesToText(frequency);
    }
    const int method = TaskSendingMethod(task.Get(SendTask::SendMethod), false);
    const auto& limit = Instance<TSendingRestrictions>();
    const auto& window = Instance<SendingLimits>().TimeRestriction;
    if (IsSendingLimited(method, task.Get(SendTask::MessageType) == int(TaskMessageType::Automated)))
        return Format("Restricted by ISP Limits to %s", SendingLimitDescription(limit, window, false));
    if (method == 6)
        return Format("Restricted by Amazon to %s", AmazonLimitDescription());
    return "All recipients at once";
}

QString RecipientsPerMessageProperty(const Table& task)
{
    const int perMessage = task.Get(SendTask::SendRecipPerMessage);
    if (task.Get(SendTask::RecipientTotal) == 1 || perMessage <= 1)
        return "Individual deliveries";
    QString text = Format("%d per message", perMessage);
    switch (task.Get(SendTask::SendRecipField)) {
    case 0: text += "(\"To\" Field)"; break;
    case 1: text += "(\"Cc\" Field)"; break;
    default: break;
    }
    return text;
}

QString ProgressProperty(const Table& task, bool withCounts)
{
    const int total = task.Get(SendTask::RecipientTotal);
    const int sent = task.Get(SendTask::RecipientSent);
    if (total == -1)
        return sent != 0 ? Format("%s sent", FormatThousands(sent)) : QString("0%");
    const int percent = PercentDone(sent, total, true);
    if (withCounts)
        return Format("%d%%  (%s of %s)", percent, FormatThousands(sent), FormatThousands(total));
    return Format("%d%%", percent);
}

QString SuccessRateProperty(const Table& task, bool withCounts)
{
    const int successes = task.Get(SendTask::RecipientSentSuccess);
    const int failures = task.Get(SendTask::RecipientSentFailure);
    const int bounced = std::max(0, task.Get(SendTask::BouncedCount));
    if (successes + failures == 0)
        return {};
    if (withCounts && bounced == 0)
        return Format("%d%%  (Successfully Sent: %s, Failed: %s)", PercentDone(successes, successes + failures, true),
                      FormatThousands(successes), FormatThousands(failures));
    if (withCounts)
        return Format("%d%%  (Successfully Sent: %s, Failed: %s, Bounced: %s)",
                      PercentDone(successes - bounced, successes + failures, true), FormatThousands(successes),
                      FormatThousands(failures), FormatThousands(bounced));
    return Format("%d%%", PercentDone(successes - bounced, successes + failures, true));
}

QString RecipientsProperty(const Table& task, bool withCounts)
{
    QString text = task.Get(SendTask::DisplayRecipients);
    const int total = task.Get(SendTask::RecipientTotal);
    if (withCounts && total > 0 && !(total == 1 && text.contains('@')))
        text += " (" + FormatThousands(total) + ")";
    return text;
}

}  // namespace

void FillSendTaskPropertyList(SendingHost& host, const TaskPropertyOptions& options,
                              const std::function<void(int row, const QString& text)>& callback, QStringList* list)
{
    const int rows = options.Full ? 25 : 20;
    const auto give = [&](int row, const QString& text) {
        if (callback)
            callback(row, text);
        if (list && row < rows)
            list->append(text);
    };
    if (options.TaskIndex == -999) {
        for (int row = 0; row < rows; ++row)
            give(row, kTaskPropertyCaptions[static_cast<size_t>(row)]);
        return;
    }
    Table& task = dmQV().tblSendTasks;
    if (options.TaskIndex >= 0 && (task.IsEmpty() || task.Get(SendTask::Index) != options.TaskIndex)) {
        task.SetFiltered(false);
        task.Refresh();
        if (!LocateSendTask(options.TaskIndex))
            throw EError("Unable to locate task");
    }
    const bool sms = task.Get(SendTask::SendMethod) == kSmsProfileID;
    const int type = task.Get(SendTask::MessageType);
    const int total = task.Get(SendTask::RecipientTotal);
    const int status = task.Get(SendTask::Status);
    const TaskRow row = TaskRowOf(task);

    give(0, task.Get(SendTask::Subject));
    give(1, MessageTypeText(type, task.Get(SendTask::Frequency), sms));
    give(2, FriendlyDateText(task.Get(SendTask::TaskCreateDate), {.IncludeToday = true}));
    give(3, QString::number(task.Get(SendTask::TaskID)));
    give(4, RecipientsProperty(task, options.WithCounts));
    give(5, FormatThousands(total));
    give(6, TaskProfileName(task.Get(SendTask::SendMethod), type == 3));
    give(7,
         sms ? Instance<TSendingProfiles>().MakeSmsProfile().Sender.GetDisplayText() : TaskSenderText(row, type == 3));
    give(8, FrequencyProperty(task));
    give(9, RecipientsPerMessageProperty(task));
    give(10, SendTaskStatusText(host, task, false, TaskSendingMethod(task.Get(SendTask::SendMethod), type == 3)));
    give(11, Format("%s of %s", FormatThousands(task.Get(SendTask::RecipientSent)), FormatThousands(total)));
    give(12, ProgressProperty(task, options.WithCounts));
    if (total == 1 || (status != int(TaskStatus::New) && status != int(TaskStatus::Active) &&
                       status != int(TaskStatus::Failed) && status != int(TaskStatus::Paused))) {
        give(13, "-");
    } else {
        const QString remaining =
            TimeRemainingText({.Sent = task.Get(SendTask::RecipientSent),
                               .Total = total,
                               .Method = TaskSendingMethod(task.Get(SendTask::SendMethod), type == 3),
                               .SecondsPerRecipient = GetCurrentTaskSendingSpeed()});
        give(13, remaining);
    }
    const QString speed = GetCurrentTaskSpeedText();
    give(14, speed.isEmpty() ? QString("Unknown") : speed);
    give(15, FormatThousands(task.Get(SendTask::RecipientSentSuccess)));
    if (const int responses = task.Get(SendTask::ResponseCount); responses > 0)
        give(16, Format("%s (%d%%)", FormatThousands(responses), PercentDone(responses, total)));
    else
        give(16, FormatThousands(responses));
    give(17, FormatThousands(task.Get(SendTask::BouncedCount)));
    give(18, FormatThousands(task.Get(SendTask::RecipientSentFailure)));
    give(19, SuccessRateProperty(task, options.WithCounts));
    if (options.Full) {
        give(20, task.Get(SendTask::HTMLFormat) ? "HTML" : "Plain Text");
        give(21, task.Get(SendTask::Body));
        give(22, task.Get(SendTask::PlainTextBody));
        give(23, task.Get(SendTask::Attachments));
        give(24, task.Get(SendTask::CharSet));
    }
    if (callback)
        callback(kTaskCreationDateRow,
                 DateTimeText(DateTextKind::ShortDate, 0, {}, task.Get(SendTask::TaskCreateDate), false));
}

double GetCurrentTaskSendingSpeed()
{
    return dmQV().tblSendTasks.Get(SendTask::SendingSpeed);
}

QString GetCurrentTaskSpeedText()
{
    return RecipientsPerHourText(false, GetCurrentTaskSendingSpeed());
}

TSmtpAddress GetCurrentTaskSenderAddress()
{
    const Table& task = dmQV().tblSendTasks;
    TSmtpAddress address;
    address.SetText(
        TaskSenderText(TaskRowOf(task), task.Get(SendTask::MessageType) == int(TaskMessageType::Automated)));
    return address;
}

// The chart

TaskProgressCounts TaskProgressCountsOf(const Table& task)
{
    return {.Total = std::max(0, task.Get(SendTask::RecipientTotal)),
            .Success = std::max(0, task.Get(SendTask::RecipientSentSuccess)),
            .Failure = std::max(0, task.Get(SendTask::RecipientSentFailure)),
            .Bounced = std::max(0, task.Get(SendTask::BouncedCount)),
            .Responses = std::max(0, task.Get(SendTask::ResponseCount)),
            .Unsubscribed = std::max(0, task.Get(SendTask::UnsubscribedCount))};
}

QList<ChartSlice> FillTaskProgressPie(const TaskProgressCounts& c)
{
    const auto label = [](const char* text, bool known) { return known ? QString(text) : QString(text) + " *"; };
    const int pending = c.Total - c.Success - c.Failure;
    const struct {
        QString Label;
        int Value;
        int R, G, B;
    } slices[] = {
        {"Pending", pending, 192, 192, 192},
        {"Sent", c.Success - c.Bounced - c.Responses - c.Unsubscribed, 0, 128, 0},
        {label("Responses", c.ResponsesKnown), c.Responses, 0, 0, 255},
        {"Failed", c.Failure, 255, 0, 0},
        {label("Returned", c.ReturnedKnown), c.Bounced, 255, 140, 0},
        {label("Unsubscribed", c.UnsubscribedKnown), c.Unsubscribed, 64, 64, 64},
    };
    QList<ChartSlice> pie;
    for (const auto& slice : slices)
        if (slice.Value > 0)
            pie.append({slice.Label, double(slice.Value), slice.R, slice.G, slice.B});
    if (pie.isEmpty())
        pie.append({"Pending", double(pending), 128, 128, 128});
    return pie;
}

QList<ChartSlice> FillTaskProgressBar(const TaskProgressCounts& c)
{
    QList<ChartSlice> bars{
        {"Recipients", double(c.Total), 128, 128, 128},
        {"Sent", double(c.Success + c.Failure), 255, 140, 0},
        {c.ReturnedKnown ? QString("Delivered") : QString("Delivered *"), double(c.Success - c.Bounced), 0, 128, 0},
    };
    if (c.Responses > 0)
        bars.append({c.ResponsesKnown ? QString("Responses") : QString("Responses *"), double(c.Responses), 0, 0, 255});
    return bars;
}

// The commands

TaskCommandStates ComputeTaskCommandStates(const TaskCommandInput& in)
{
    TaskCommandStates s;
    const bool none = in.Selected <= 0;
    const bool automated = in.Mode == static_cast<int>(TaskList::Automated);
    const bool archived = in.Mode == static_cast<int>(TaskList::Archived);
    if (in.Selected == 1) {
        s.SendNow.Enabled = in.Row.Status != int(TaskStatus::Completed) && !archived;
        s.SendToAll.Enabled = !archived;
        s.SendToAll.Visible = in.Row.SendCountPerBatch > 0;
        s.Restart.Enabled = in.Row.RecipientSent.value_or(0) > 0 && !archived;
        s.Pause.Enabled =
            (in.Row.Status == int(TaskStatus::New) || in.Row.Status == int(TaskStatus::Active)) && !archived;
    } else {
        s.SendNow.Enabled = s.SendToAll.Enabled = s.Restart.Enabled = !none && !archived;
        s.SendToAll.Visible = !automated && !archived;
        s.Pause.Enabled = !none && !automated && !archived;
    }
    for (TaskCommandState* state : {&s.Properties, &s.EditMessage, &s.Delete, &s.Archive, &s.Unarchive, &s.Export})
        state->Enabled = !none;
    s.EditMessage.Visible = in.RowEditable;
    s.EditSchedule.Visible = !none && in.RowWaiting && in.RowEditable;
    s.EditSchedule.Enabled = !none;
    s.SendWithoutLimits.Visible = !automated && in.LimitsApply;
    s.SendWithoutLimits.Enabled = s.SendNow.Enabled;
    s.Archive.Visible = !archived;
    s.Unarchive.Visible = archived;
    return s;
}
