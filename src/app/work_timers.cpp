/*
 * These calls do nothing, and no scheduled mailing is reported as due.
 */
#include "app/work_timers.h"

void StartRetrievalTimer(int) {}
void NoteUserActivity() {}
void ArmWorkTimers() {}
void StopWorkTimers() {}
void PerformClosingDailyTasks() {}
void SendQueuedAutomatedMessages() {}
std::optional<qint64> ScheduledSendingDueWithinADay()
{
    return std::nullopt;
}
