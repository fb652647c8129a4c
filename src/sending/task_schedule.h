#pragma once

#include "foundation/ini_file.h"
#include "foundation/smtp_address.h"
#include "platform/date_time.h"

#include <QString>

// When a sending task starts, whether it goes out in batches and how long it waits between them: what the schedule
// dialog shows and edits, read from and written to the current row of the tasks table.

/// When the task starts. The remembered default stores these values.
enum class ScheduleStart { Now = 0, OnDate = 1, HeldInOutbox = 2 };
/// The unit of the pause between batches. Stored; keep the values.
enum class BatchDelayUnit { Minutes = 0, Hours = 1, Days = 2 };

struct TaskSchedule {
    QString Name;
    ScheduleStart Start = ScheduleStart::Now;
    DateTime StartMoment;  ///< For OnDate.
    bool Batches = false;
    int BatchCount = 1000;
    /// After each batch the task waits until the user restarts it, instead of pausing for the delay.
    bool PauseUntilRestart = false;
    int Delay = 1;
    BatchDelayUnit DelayUnit = BatchDelayUnit::Hours;

    // What only an edited task shows.
    /// The task's profile sends with a sender of the message's own.
    bool SenderOverrideAllowed = false;
    bool SenderOverrideOn = false;
    TSmtpAddress Sender;
    int RecipientsPerMessage = 1;
    TSmtpAddress DisplayedTo;
};

/// The pause between batches in minutes; 0 for a task that waits for the user.
int BatchDelayMinutes(const TaskSchedule& schedule);
/// Shows a pause in the largest unit that divides it: days, then hours, else minutes.
void SetBatchDelayMinutes(TaskSchedule& schedule, int minutes);

/// The schedule of the current task. Raises EError when the row cannot be read.
TaskSchedule LoadScheduleFromCurrentTask();

/// What the dialog knows besides the schedule when it stores it.
struct ScheduleSave {
    bool EditMode = false;
    /// The recipients per message and the displayed To address of the task as it was loaded.
    int LoadedRecipientsPerMessage = 0;
    TSmtpAddress LoadedDisplayedTo;
};
/// Writes the schedule into the current task. A completed or archived task is left alone and the user told why,
/// and that counts as done; false after an error, with the row back in browse state.
bool SaveScheduleToCurrentTask(const TaskSchedule& schedule, const ScheduleSave& save);

/// The choices of the last schedule, the defaults of the next one.
struct TScheduleDefaults {
    ScheduleStart WhenStart = ScheduleStart::Now;
    int SendCount = 1000;
    int SendDelay = 1;
    BatchDelayUnit SendDelayType = BatchDelayUnit::Hours;
    bool BuildRecipListWhenSend = true;
    bool ManualStart = false;
    bool SendAll = false;  ///< No batches.
    QString SendTime;      ///< The time of day last chosen; empty for now.

    void Load(const IniFile& ini);
    void Save(IniFile& ini) const;
};
