/*
 * Puts up the editors for two automation lists, each behind a warning that has to be accepted
 * once. Each entry point runs its checks, then passes a mode number and a file name to
 * OpenTaskList, which resolves the name in the settings folder. The acceptance flags live in the
 * shared TProgramSettings instance. A false result can mean a refused precondition, a declined
 * warning or what EditTaskList returned.
 */
#include "app/automation_task_lists.h"

#include "app/program_settings.h"
#include "foundation/prompts.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/settings_folder.h"
#include "platform/program_state.h"
#include "requests/automated_messages.h"

namespace {

// The values go to EditTaskList as plain integers, so renumbering them would change the mode it
// receives.
enum class TaskListMode { FolderProcessing = 0, AutoResponder = 1 };

/// True when the warning was accepted now or before.
bool AcceptOnce(bool& shown, const QString& warning)
{
    if (shown)
        return true;
    if (!Confirm(warning, MessageType::Warning))
        return false;
    // The flag is a reference into the settings and is set on acceptance alone, so a user who
    // declines is asked again next time.
    shown = true;
    return true;
}

bool OpenTaskList(TaskListMode mode, const QString& fileName)
{
    return EditTaskList({.Mode = int(mode), .ScheduleFile = GetSettingsFilePath(fileName), .Caption = "Tasks"});
}

}  // namespace

bool EditFolderProcessingTasks()
{
    // Tested before the warning, so that a user of other mail software is not asked to accept
    // something that cannot be opened, and the flag stays unset.
    if (Instance<TEmailSoftwareSetting>().Kind() != EmailSoftwareKind::Outlook) {
        ShowInformation("This option is only available if QVN is connecting with Microsoft Outlook.  You can enable "
                        "this functionality by going into Advanced options and specifying Outlook as the e-mail "
                        "software for \"Retrieval of addresses from message folders\".");
        return false;
    }
    if (!AcceptOnce(Instance<TProgramSettings>().ShownRetrievalTasksWarning,
                    "ADVANCED OPTION WARNING\r\n\r\nAutomatic Folder Processing is an advanced function that "
                    "automatically retrieves addresses from message folders in your mailing list software and "
                    "adds/removes them to/from your mailing list (e.g. for adding all of the people who e-mail you to "
                    "ask questions).  You do NOT need to use this function for standard processing of mailing list "
                    "messages.\r\n\r\nDo you want to continue?"))
        return false;
    return OpenTaskList(TaskListMode::FolderProcessing, "RetrievalTasks.ddt");
}

bool EditAutoResponderRules()
{
    if (!AcceptOnce(Instance<TProgramSettings>().ShownAutoResponderWarning,
                    "ADVANCED OPTION WARNING\r\n\r\nAuto-Responding is an advanced function that automatically "
                    "replies to common messages (e.g. form submission messages from your web site).  You do NOT need "
                    "to use this function for replying to mailing list messages (subscribes and unsubscribes) as it "
                    "is handled under the Acknowledgement tab of Options.\r\n\r\nDo you want to continue?"))
        return false;
    return OpenTaskList(TaskListMode::AutoResponder, "RespondingRules.ddt");
}
