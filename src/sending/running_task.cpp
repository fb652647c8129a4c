/*
 * Keeps the index of the task being sent while a guard object lives, then puts the previous index
 * back, so nested guards unwind correctly.
 */
#include "sending/running_task.h"

#include "platform/program_state.h"

RunningSendTask::RunningSendTask(int taskIndex) : m_previous(Instance<SendingRunState>().RunningTaskIndex)
{
    Instance<SendingRunState>().RunningTaskIndex = taskIndex;
}

RunningSendTask::~RunningSendTask()
{
    Instance<SendingRunState>().RunningTaskIndex = m_previous;
}

bool IsSendTaskRunning(int taskIndex)
{
    return taskIndex > 0 && Instance<SendingRunState>().RunningTaskIndex == taskIndex;
}
