#include "ui/main/help_and_support.h"

#include "app/automated_sending.h"
#include "app/program_settings.h"
#include "app/retrieval_timer.h"
#include "app/sending_timer.h"
#include "database/data_module.h"
#include "database/database_copy.h"
#include "database/database_info.h"
#include "database/record_accessors.h"
#include "database/schema_update.h"
#include "database/tables.h"
#include "foundation/debug_log.h"
#include "foundation/debug_logger.h"
#include "foundation/email_address.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/scoped_value.h"
#include "foundation/settings/request_settings.h"
#include "foundation/settings_folder.h"
#include "platform/build_settings.h"
#include "platform/desktop.h"
#include "platform/folders.h"
#include "platform/program_state.h"
#include "requests/automated_messages.h"
#include "sending/mapi_control.h"
#include "sending/send_tasks.h"
#include "sending/sending_limits.h"
#include "sending/sending_profiles.h"
#include "ui/controls/icons.h"
#include "ui/controls/menu_helpers.h"
#include "ui/database/open_database_dialog.h"
#include "ui/main/action_catalogue.h"
#include "ui/main/display_mode.h"
#include "ui/main/display_modes.h"
#include "ui/main/embedded_pages.h"
#include "ui/main/key_folders_dialog.h"
#include "ui/main/main_window.h"
#include "ui/main/window_state.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace {

constexpr auto kSendingTaskImage = 115;

bool IsStartableStatus(int status)
{
    return status == static_cast<int>(TaskStatus::New) || status == static_cast<int>(TaskStatus::Active) ||
           status == static_cast<int>(TaskStatus::Paused);
}

}  // namespace

QStringList SupportAttachments(const QString& logFile)
{
    QStringList files;
    for (const QString& file : {logFile, GetDebugFolder() + "Debuglog.txt", GetSettingsFolder() + "TestSend.txt"}) {
        if (!file.isEmpty() && QFileInfo(file).isFile() && !files.contains(file))
            files.append(file);
    }
    return files;
}

QStringList KeyFolderItems()
{
    const QString databaseFolder = GetDatabasePath();
    QStringList items{"Settings Folder: " + GetSettingsFolder(), "Database Folder: " + databaseFolder,
                      "Sending Logs Folder: " + databaseFolder + "SendLogs"};
    if (QFileInfo::exists(GetDebugFolder() + "Debuglog.txt"))
        items.append("Debug Log Folder: " + GetDebugFolder());
    const QString stationery = UserDataFolder() + "UserStationery/";
    if (QFileInfo(stationery).isDir())
        items.append("User Stationery Folder: " + stationery);
    return items;
}

QString KeyFolderOfItem(const QString& item)
{
    const qsizetype colon = item.indexOf(": ");
    return colon < 0 ? QString() : item.mid(colon + 2);
}

QList<StartableTask> StartableSendingTasks()
{
    QList<StartableTask> tasks;
    Table& table = dmQV().tblSendTasks;
    const Finally unfilter([&table] { table.SetFiltered(false); });
    table.SetFilter(Format("(%s=%d) AND (%s in (%d,%d,%d))", "\"MessageType\"",
                           static_cast<int>(TaskMessageType::Administrator), "\"Status\"",
                           static_cast<int>(TaskStatus::Active), static_cast<int>(TaskStatus::Paused),
                           static_cast<int>(TaskStatus::New)));
    table.SetFiltered(true);
    for (table.First(); !table.Eof(); table.Next()) {
        const QString name = GetCurrentTaskDisplayName(0);
        if (!name.isEmpty())
            tasks.append({.TaskID = static_cast<int>(table.Get(SendTask::Index)),
                          .Name = name,
                          .Caption = GetCurrentTaskDisplayName(45)});
    }
    return tasks;
}

bool StartWaitingSendingTask(int taskId)
{
    bool started = false;
    StopAutomaticTimers();
    const Finally rearm([&started] { CommenceTimer(started, true); });
    Table& table = dmQV().tblSendTasks;
    table.SetFiltered(false);
    for (table.First(); !table.Eof(); table.Next()) {
        if (taskId != 0 && table.Get(SendTask::Index) != taskId)
            continue;
        // Only the administrator's mailings start this way: automated messages have their own delivery.
        if (table.Get(SendTask::MessageType) != static_cast<int>(TaskMessageType::Administrator) ||
            !IsStartableStatus(table.Get(SendTask::Status)))
            continue;
        if (taskId <= 0 &&
            !Confirm("Do you want to commence sending for the following task?\n\n" + GetCurrentTaskDisplayName(0)))
            return false;
        started = StartSendTask(-1, false, false);
        return started;
    }
    ShowInformation("No active sending tasks could be found.");
    return false;
}

void SendFilesOfFolder()
{
    TSendingProfile profile;
    Instance<TSendingProfiles>().GetProfile(SendingRole::Automated, profile);
    if (MessageDialog({.Text = "FOLDER SENDING UTILITY\n\nThis function will send all of the files in a specified "
                               "folder to a single recipient (using a single message for each file).\n\n"
                               "Sending Profile: " +
                               profile.GetProfileName(),
                       .Type = MessageType::Information,
                       .Buttons = {Answer::Ok, Answer::Cancel}}) != Answer::Ok)
        return;
    QString folder = PromptForFolder({.Caption = "Select the folder containing files you want to email:"});
    if (folder.isEmpty())
        return;
    if (!folder.endsWith('/'))
        folder += '/';
    // A file of the open list goes as a copy that the engine makes; its log and shared memory are in that copy.
    QStringList files;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name))
        files << folder + name;
    files = ReadableFiles(files, UserTempFolder());
    if (files.isEmpty()) {
        ShowError("No files were found.");
        return;
    }
    const std::optional<QString> recipient =
        PromptForText({.Caption = "File Recipient",
                       .Label = Format("Specify the recipient for these %d files", static_cast<int>(files.size()))});
    if (!recipient)
        return;
    const std::optional<QString> subject = PromptForText({.Caption = "Message Subject",
                                                          .Label = "Specify the subject for the messages",
                                                          .Text = "Files from " + folder});
    if (!subject)
        return;
    const ProgressScope progress;
    const int count = static_cast<int>(files.size());
    for (int i = 0; i < count; ++i) {
        const QString file = QFileInfo(files[i]).fileName();
        if (!UpdateProgress({.Caption = "Sending Files",
                             .Message = "Sending File: " + file,
                             .Position = i,
                             .Total = count,
                             .AnimationID = 0}))
            return;
        const bool sent = SendMessageNoFile_ALT(
            {.TaskName = "Forwarded Email to " + recipient->trimmed(),
             .Message = MakePlainVtMessage(*subject, Format("File %d of %d: %s", i + 1, count, file)),
             .Recipient = {.Name = {}, .Address = ExtractEmailAddress(*recipient)},
             .Attachments = {files[i]}});
        if (!sent) {
            ShowError("Send message error.");
            return;
        }
    }
}

bool CheckStructureOfDatabase()
{
    QString folder;
    if (!PromptForDatabaseFolder(kCheckDatabaseStructurePrompt, folder))
        return false;
    folder = NormalizeDatabasePath(folder);
    // Checking a folder without a list would create a new, empty one there.
    if (!DatabaseExistsInFolder(folder)) {
        ShowWarning(Format("The folder %s does not contain a database.", folder));
        return false;
    }
    try {
        const TableSetup setup{
            .Folder = folder, .CompressIndexes = dmQV().CompressDBIndexes, .ShowProgress = true, .CheckTables = true};
        TdmQV& dm = dmQV();
        if (dm.DatabaseOpen && QFileInfo(GetDatabasePath()) == QFileInfo(folder))
            CreateOrAlterAllTables(dm.DBQV, setup);
        else
            CreateOrAlterAllTables(setup);
    } catch (const std::exception& error) {
        ShowError("Unexpected error encountered while checking your database: " + ErrorText(error));
        return false;
    }
    return true;
}

// The window part

HelpAndSupport::HelpAndSupport(MainWindow& window) : m_window(window) {}
HelpAndSupport::~HelpAndSupport() = default;

void HelpAndSupport::Build() {}

bool HelpAndSupport::Available(const QString& actionName) const
{
    if (actionName == "actEmailSupport")
        return !BuildSettings::SupportEmail().isEmpty();
    return true;
}

QString HelpAndSupport::TakeLogFile(const QString& logFile)
{
    if (!logFile.isEmpty())
        m_lastLogFile = logFile;
    return m_lastLogFile;
}

bool HelpAndSupport::OpenInMailProgram(const QStringList& recipients, const QString& subject,
                                       const QStringList& attachments)
{
    TMapiControl mail;
    mail.Recipients = recipients;
    mail.Subject = subject;
    mail.AttachedFiles = attachments;
    mail.ShowDialog = true;
    if (const QString problem = mail.ProgramProblem(); !problem.isEmpty()) {
        ShowError(problem);
        return false;
    }
    if (mail.DoSend() != 0) {
        ShowError("Your e-mail program could not be opened.");
        return false;
    }
    return true;
}

void HelpAndSupport::SendSupportRequest(const QString& logFile)
{
    try {
        CreatedmMailSend();
        // Their buffered lines belong in the files that go out.
        Instance<DebugLogger>().Flush();
        dmQV().SendingLog.Close();
        const QString support = BuildSettings::SupportEmail();
        OpenInMailProgram(support.isEmpty() ? QStringList() : QStringList{support},
                          Format("Support Request for %s", "Quorvane"), SupportAttachments(TakeLogFile(logFile)));
    } catch (const std::exception& error) {
        ShowError(ErrorText(error));
    }
}

void HelpAndSupport::ForwardSendingLog(const QString& logFile, const QString& subject)
{
    try {
        const QString log = TakeLogFile(logFile);
        dmQV().SendingLog.Close();
        OpenInMailProgram({}, subject, QFileInfo(log).isFile() ? QStringList{log} : QStringList());
    } catch (const std::exception& error) {
        ShowError(ErrorText(error));
    }
}

void HelpAndSupport::ShowKeyFolders()
{
    KeyFoldersDialog dialog(KeyFolderItems(), &m_window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    for (const QString& item : dialog.Checked())
        OpenWithDesktop(KeyFolderOfItem(item));
}

void HelpAndSupport::PromptToUpdateTable()
{
    CheckStructureOfDatabase();
}

void HelpAndSupport::FolderSendingUtility()
{
    try {
        SendFilesOfFolder();
    } catch (const std::exception& error) {
        ShowError(ErrorText(error));
    }
}

void HelpAndSupport::ResendLastMessage()
{
    try {
        Table& log = dmQV().tblSendLog;
        log.SetFiltered(false);
        log.Last();
        if (log.IsEmpty() || (log.Get(SendLog::Subject).isEmpty() && log.Get(SendLog::Body).isEmpty() &&
                              log.Get(SendLog::SenderEmail).isEmpty())) {
            ShowInformation("You do not have any messages in your send log.");
            return;
        }
        OpenSendLogMessage();
    } catch (const std::exception& error) {
        AddToDebugLog("ResendLastMessage", "Error: %s", ErrorText(error));
        Beep();
    }
}

void HelpAndSupport::FillStartSendingTaskMenu(QMenu* menu)
{
    if (!menu)
        return;
    ClearPopupMenu(*menu);
    for (const StartableTask& task : StartableSendingTasks()) {
        AddMenuItemEx(menu, {.Caption = task.Caption,
                             .Hint = task.Name,
                             .OnClick = [this](QAction* item) { StartSendingTask(item->data().toInt()); },
                             .Tag = task.TaskID,
                             .ImageIndex = kSendingTaskImage});
    }
    menu->menuAction()->setVisible(!menu->isEmpty());
}

void HelpAndSupport::StartSendingTask(int taskId)
{
    StartWaitingSendingTask(taskId);
}

bool HelpAndSupport::SendWithoutRestrictionsOffered() const
{
    const QAction* sendNow = m_window.Actions().Action("actSendTaskNow");
    return m_window.Display().GetDisplayMode() == dmOutbox && sendNow && sendNow->isVisible() && sendNow->isEnabled();
}

void HelpAndSupport::SendWithoutRestrictions()
{
    if (!SendWithoutRestrictionsOffered())
        return;
    Instance<SendingLimits>().SendWithoutLimits = true;
    m_window.Actions().Action("actSendTaskNow")->trigger();
}

void HelpAndSupport::PrepareDisplayModeMenu(QMenu* menu)
{
    m_window.State().NoteUserActivity();
    if (!menu)
        return;
    for (QMenu* submenu : menu->findChildren<QMenu*>())
        if (submenu->title().remove('&') == "Start Sending Task")
            FillStartSendingTaskMenu(submenu);
    for (QAction* item : menu->findChildren<QAction*>()) {
        const QString name = item->objectName();
        if (name == "tbpDebugLogging")
            item->setChecked(Instance<DebugLogger>().Enabled());
        else if (name == "tbpConfirmAllAutomatedActions")
            item->setChecked(Instance<TProgramSettings>().ConfirmAllAutomatedActions);
        else if (name == "tbpSendWithoutRestrictions")
            item->setVisible(SendWithoutRestrictionsOffered());
    }
}

void HelpAndSupport::RefreshSendTasks()
{
    if (IsSendingTaskMode(m_window.Display().GetDisplayMode()))
        Instance<SendingTasksPage>().Refresh();
}

void HelpAndSupport::UpdateDatabaseActions()
{
    ActionCatalogue& actions = m_window.Actions();
    actions.UpdateToolbarButtons();
    const bool open = dmQV().DatabaseOpen;
    for (const char* name :
         {"actImportFromFile", "actImportFromBackup", "actExportToFile", "actBackup", "actExportToOutlook",
          "actExportOutlookFolder", "actDBProperties", "actPrintDB", "actPrintGraph"})
        if (QAction* action = actions.Action(name))
            action->setEnabled(open);
    if (!open)
        m_window.Display().ShowDisplayMode(dmHome);
}
