#pragma once

#include "platform/date_time.h"

class QWidget;

/// "SMS Sending Options": the gateway (editHost) and the start of an SMS task (editSchedule), as asked. The start is
/// exchanged as a date-time: 19 paused, 123 at once, else the date and time. On OK the gateway settings are stored
/// into the program's TSmsHostSettings and the start is written back; Cancel changes nothing.
bool PromptToEditSMSSendingOptions(QWidget* owner, bool editHost, bool editSchedule, DateTime& startTime);
/// The current sending task's start through the schedule part alone, written back to the task on OK.
bool EditSmsTaskSchedule(QWidget* owner);
