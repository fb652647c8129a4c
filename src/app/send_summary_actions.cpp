#include "app/send_summary_actions.h"

#include "app/retrieval_timer.h"
#include "app/sending_timer.h"
#include "foundation/debug_log.h"
#include "foundation/prompts.h"
#include "platform/program_state.h"
#include "sending/send_tasks.h"

bool ResendSummaryTask(int taskId)
{
    AddToDebugLog("SendSummary", "Resend task %d", taskId);
    if (!StartSendTask(taskId, false, false))
        return false;
    // The task is due now: the sending timer must learn of it, not wait for its old interval.
    CommenceTimer(false, true);
    return true;
}

bool DeleteSummaryTask(int taskId, bool ask)
{
    if (ask && !Confirm("Are you sure you want to delete this sending tasks"))
        return false;
    AddToDebugLog("SendSummary", "Delete task %d", taskId);
    if (!DeleteSendTask(taskId, true))
        return false;
    Instance<SendingDisplay>().RefreshTaskViews();
    return true;
}
