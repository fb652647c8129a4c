#include "ui/sending/program_sending_host.h"

#include "app/retrieval_timer.h"
#include "app/sending_timer.h"
#include "foundation/prompts.h"
#include "ui/controls/address_failure_dialog.h"
#include "ui/main/main_window.h"
#include "ui/main/window_state.h"
#include "ui/sending/schedule_dialog.h"
#include "ui/sending/send_sms_window.h"
#include "ui/sending/sms_options_dialog.h"

#include <QApplication>

bool ProgramSendingHost::ShowAddressFailures(const QStringList& refused)
{
    // A run that nobody watches has the prompt answered and logged instead of a window that waits.
    if (RunIsUnattended())
        return PromptAboutRefusedAddresses(refused);
    return ::ShowAddressFailures(nullptr, refused, true);
}

bool ProgramSendingHost::UserRecentlyActive()
{
    return ::UserRecentlyActive();
}

void ProgramSendingHost::ShowArchivedTasksFolder()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<MainWindow*>(window))
            main->State().SetArchivedTasksFolderVisible(true);
}

bool ProgramSendingHost::EditCurrentTaskMessage(bool sms)
{
    return sms ? PromptToEditSMSMessage(nullptr) : PromptToSendMessage("T~A~S~K");
}

bool ProgramSendingHost::EditCurrentTaskSchedule(bool sms)
{
    return sms ? EditSmsTaskSchedule(nullptr) : ShowScheduleDialogForCurrentTask(nullptr);
}
