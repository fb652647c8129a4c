#include "sending/task_schedule.h"

#include "database/data_module.h"
#include "database/tables.h"
#include "foundation/errors.h"
#include "foundation/ini_values.h"
#include "foundation/prompts.h"
#include "foundation/string_lists.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "sending/send_tasks.h"
#include "sending/sending_profiles.h"

#include <algorithm>

namespace {

constexpr char kSection[] = "Scheduled_Sending_Defaults";
constexpr int kMinutesPerHour = 60;
constexpr int kMinutesPerDay = 1440;

Table& Tasks()
{
    return dmQV().tblSendTasks;
}

/// The task's To line: the one address of a message to several, trimmed of blanks and line breaks.
TSmtpAddress StoredDisplayedTo(const QString& stored)
{
    return TextToSmtpAddress(stored.trimmed());
}

}  // namespace

int BatchDelayMinutes(const TaskSchedule& schedule)
{
    if (schedule.PauseUntilRestart)
        return 0;
    switch (schedule.DelayUnit) {
    case BatchDelayUnit::Days: return schedule.Delay * kMinutesPerDay;
    case BatchDelayUnit::Hours: return schedule.Delay * kMinutesPerHour;
    case BatchDelayUnit::Minutes: break;
    }
    return schedule.Delay;
}

void SetBatchDelayMinutes(TaskSchedule& schedule, int minutes)
{
    schedule.PauseUntilRestart = minutes == 0;
    if (minutes == 0)
        return;
    if (minutes % kMinutesPerDay == 0) {
        schedule.Delay = minutes / kMinutesPerDay;
        schedule.DelayUnit = BatchDelayUnit::Days;
    } else if (minutes % kMinutesPerHour == 0) {
        schedule.Delay = minutes / kMinutesPerHour;
        schedule.DelayUnit = BatchDelayUnit::Hours;
    } else {
        schedule.Delay = minutes;
        schedule.DelayUnit = BatchDelayUnit::Minutes;
    }
}

TaskSchedule LoadScheduleFromCurrentTask()
{
    const Table& task = Tasks();
    TaskSchedule schedule;
    schedule.Name = task.Get(SendTask::TaskName);
    const DateTime nextSend = task.Get(SendTask::NextSend);
    const bool held = nextSend == NextSendMoment(NextSendMarker::HeldInOutbox) ||
                      task.Get(SendTask::Status) == static_cast<int>(TaskStatus::Paused);
    if (held) {
        schedule.Start = ScheduleStart::HeldInOutbox;
    } else if (nextSend < Now()) {
        schedule.Start = ScheduleStart::Now;
    } else {
        schedule.Start = ScheduleStart::OnDate;
        schedule.StartMoment = nextSend;
    }
    const int batch = task.Get(SendTask::SendCountPerBatch);
    schedule.Batches = batch > 0;
    if (batch > 0)
        schedule.BatchCount = batch;

    TSendingProfile profile;
    Instance<TSendingProfiles>().ProfileByID(task.Get(SendTask::SendMethod), kAdminRoleProfileID, profile);
    schedule.SenderOverrideAllowed = profile.SupportsCustomSender();
    schedule.Sender = TextToSmtpAddress(task.Get(SendTask::MessageSender));
    schedule.SenderOverrideOn = schedule.Sender.HasAddress();
    if (!schedule.SenderOverrideOn)
        schedule.Sender = Instance<TSendingProfiles>().GetDefaultEmailAddress();

    schedule.RecipientsPerMessage = task.Get(SendTask::SendRecipPerMessage);
    schedule.DisplayedTo = StoredDisplayedTo(task.Get(SendTask::SendCustomToRecip));
    SetBatchDelayMinutes(schedule, task.Get(SendTask::Frequency));
    return schedule;
}

bool SaveScheduleToCurrentTask(const TaskSchedule& schedule, const ScheduleSave& save)
{
    Table& task = Tasks();
    switch (static_cast<TaskStatus>(task.Get(SendTask::Status))) {
    case TaskStatus::Completed: ShowInformation("This sending task has already been completed."); return true;
    case TaskStatus::Archived:
        ShowInformation("This sending task has been archived and cannot be restarted.");
        return true;
    default: break;
    }
    try {
        task.Edit();
        task.Set(SendTask::TaskName, schedule.Name);
        switch (schedule.Start) {
        case ScheduleStart::HeldInOutbox:
            task.Set(SendTask::NextSend, NextSendMoment(NextSendMarker::HeldInOutbox));
            break;
        case ScheduleStart::OnDate: task.Set(SendTask::NextSend, schedule.StartMoment); break;
        case ScheduleStart::Now: task.Set(SendTask::NextSend, NextSendMoment(NextSendMarker::DueAtOnce)); break;
        }
        task.Set(SendTask::Frequency, BatchDelayMinutes(schedule));
        task.Set(SendTask::SendCountPerBatch, schedule.Batches ? schedule.BatchCount : 0);
        if (save.EditMode) {
            if (schedule.SenderOverrideAllowed)
                task.Set(SendTask::MessageSender,
                         schedule.SenderOverrideOn ? schedule.Sender.GetDisplayText() : QString());
            // A new To address is kept even when the count stays: the user chose it in this dialog.
            const bool countChanged = schedule.RecipientsPerMessage != save.LoadedRecipientsPerMessage;
            const bool toChanged = TSmtpAddress::Differs(schedule.DisplayedTo, save.LoadedDisplayedTo);
            if (countChanged || toChanged) {
                QString to;
                if (schedule.RecipientsPerMessage > 1 && schedule.DisplayedTo.IsValid())
                    to = schedule.DisplayedTo.GetDisplayText();
                task.Set(SendTask::SendRecipPerMessage, schedule.RecipientsPerMessage);
                task.Set(SendTask::SendCustomToRecip, to);
            }
        }
        TaskStatus status = task.Get(SendTask::RecipientSent) > 0 ? TaskStatus::Active : TaskStatus::New;
        if (schedule.Start == ScheduleStart::HeldInOutbox)
            status = TaskStatus::Paused;
        task.Set(SendTask::Status, static_cast<int>(status));
        task.Post();
    } catch (const std::exception&) {
        if (task.State() != CursorState::Browse)
            task.Cancel();
        return false;
    }
    return true;
}

void TScheduleDefaults::Load(const IniFile& ini)
{
    const TScheduleDefaults defaults;
    WhenStart = static_cast<ScheduleStart>(std::clamp(IniReadInt(ini, kSection, "WhenStart", 0), 0, 2));
    SendCount = IniReadInt(ini, kSection, "SendCount", defaults.SendCount);
    SendDelay = IniReadInt(ini, kSection, "SendDelay", defaults.SendDelay);
    SendDelayType = static_cast<BatchDelayUnit>(std::clamp(IniReadInt(ini, kSection, "SendDelayType", 1), 0, 2));
    BuildRecipListWhenSend = IniReadBool(ini, kSection, "BuildRecipListWhenSend", defaults.BuildRecipListWhenSend);
    ManualStart = IniReadBool(ini, kSection, "ManualStart", defaults.ManualStart);
    SendAll = IniReadBool(ini, kSection, "SendAll", defaults.SendAll);
    SendTime = ini.ReadString(kSection, "SendTime");
}

void TScheduleDefaults::Save(IniFile& ini) const
{
    IniWriteInt(ini, kSection, "WhenStart", static_cast<int>(WhenStart));
    IniWriteBool(ini, kSection, "SendAll", SendAll);
    IniWriteBool(ini, kSection, "ManualStart", ManualStart);
    IniWriteInt(ini, kSection, "SendCount", SendCount);
    IniWriteInt(ini, kSection, "SendDelay", SendDelay);
    IniWriteInt(ini, kSection, "SendDelayType", static_cast<int>(SendDelayType));
    IniWriteBool(ini, kSection, "BuildRecipListWhenSend", BuildRecipListWhenSend);
    ini.WriteString(kSection, "SendTime", SendTime);
}
