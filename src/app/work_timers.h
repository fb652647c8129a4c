#pragma once

#include <QtGlobal>

#include <optional>

// Where the life cycle meets the retrieval timer, the scheduled-sending timer and the automated sending: the few
// things that start-up, the dialog bracket and the close sequence ask of them.

/// The retrieval timer alone, after this delay: the first retrieval of a run.
void StartRetrievalTimer(int delayMs);
/// The user is active now, so the automatic work pauses as after any action.
void NoteUserActivity();
/// Arms both timers for their next work.
void ArmWorkTimers();
/// Stops both timers.
void StopWorkTimers();
/// The daily tasks in their closing form: only when they have not run today, and without the parts that need the
/// display.
void PerformClosingDailyTasks();
/// Sends the automated messages that are due now and cannot wait.
void SendQueuedAutomatedMessages();
/// The seconds until a scheduled mailing is due (0 when due now), when one is due within a day.
std::optional<qint64> ScheduledSendingDueWithinADay();
