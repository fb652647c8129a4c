#pragma once

// What the sending summary window does with its task. The window stays open beside the main window and runs no
// dialog bracket, so that automatic retrieval and scheduled sending go on while it shows; these routines therefore
// arm the timers themselves where a change of the tasks asks for it.

/// "Yes" to re-attempting the failed recipients: the task is due at once and the timers are armed for it. False,
/// with the reason shown, when the task cannot be started.
bool ResendSummaryTask(int taskId);

/// "Delete Task": with ask, the user confirms first. On deletion the main window's task views follow. True when
/// the task is gone.
bool DeleteSummaryTask(int taskId, bool ask);
