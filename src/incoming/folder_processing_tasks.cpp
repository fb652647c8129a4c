#include "incoming/folder_processing_tasks.h"

#include "foundation/ini_file.h"
#include "foundation/ini_values.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings_folder.h"
#include "incoming/retrieval_accounts.h"
#include "members/request_checks.h"
#include "platform/program_state.h"
#include "sending/member_sending_options.h"

#include <QFileInfo>

#include <exception>
#include <iterator>

namespace {

const QString kLoadError = QStringLiteral("An error was encountered loading your task settings.");
const QString kSaveError = QStringLiteral("An error was encountered saving your task settings.");
constexpr int kAddressSources = 4;
constexpr int kActionCount = int(std::size(kFolderTaskActions));

/// An account's default folder is its Inbox.
TOutlookFolder FolderRead(const TOutlookFolder& folder)
{
    return IsDefaultOutlookFolder(folder) ? InitOutlookFolder(kInboxFolderName) : folder;
}

bool ListedAccountReads(const TOutlookFolder& folder)
{
    const TRetrievalAccounts& accounts = Instance<TRetrievalAccounts>();
    for (int index = 0; index < accounts.Count(); ++index) {
        const TRetrievalAccount account = accounts.GetAccount(index);
        if (GetRetrievalMethod(account) == int(RetrievalMethod::OutlookFolder) &&
            SameOutlookFolder(FolderRead(account.OutlookFolder), folder))
            return true;
    }
    return false;
}

bool MemberSendingAccountReads(const TOutlookFolder& folder)
{
    const TRetrievalAccount& account = Instance<TRetrievalAccounts>().MemberSendingAccount;
    return Instance<TMemberSendingOptions>().AllowMemberSending && account.Enabled &&
           GetRetrievalMethod(account) == int(RetrievalMethod::OutlookFolder) &&
           SameOutlookFolder(FolderRead(account.OutlookFolder), folder);
}

int ClampedAction(int action)
{
    return action >= 0 && action < kActionCount ? action : kAddToList;
}

}  // namespace

int FolderTaskActionPositionOf(int code)
{
    for (int position = 0; position < kActionCount; ++position)
        if (kFolderTaskActions[position].Code == code)
            return position;
    return kAddToList;
}

QString FolderTasksFileName()
{
    return GetSettingsFilePath("RetrievalTasks.ddt");
}

QString FolderTaskDisplayName(int action, const TOutlookFolder& folder)
{
    const QString text = QString::fromUtf8(kFolderTaskActions[ClampedAction(action)].DisplayName);
    const QString folderName = IsDefaultOutlookFolder(folder) ? QString() : GetOutlookFolderDisplayName(folder);
    return folderName.isEmpty() ? text : text + ", " + folderName;
}

TFolderProcessingTask NewFolderProcessingTask()
{
    TFolderProcessingTask task;
    task.Group = Instance<TDatabaseSettings>().GetDefaultGroup();
    task.DisplayName = FolderTaskDisplayName(task.Action, task.ProcessFolder);
    return task;
}

bool LoadFolderProcessingTask(TFolderProcessingTask& task, const QString& taskFile, const QString& section)
{
    bool loaded = false;
    try {
        IniFile ini;
        ini.SetFileName(taskFile);
        if (ini.Reload()) {
            task.ProcessFolder = StringToOutlookFolder(ini.ReadString(section, "ProcessFolder"));
            const int after = IniReadInt(ini, section, "AfterMessageProcessing", 0);
            task.AfterProcessing = after == int(FolderTaskAfterProcessing::Move) ? FolderTaskAfterProcessing::Move
                                   : after == int(FolderTaskAfterProcessing::Delete)
                                       ? FolderTaskAfterProcessing::Delete
                                       : FolderTaskAfterProcessing::Nothing;
            task.MoveFolder = StringToOutlookFolder(ini.ReadString(section, "MoveProcessed"));
            task.Group = ini.ReadString(section, "Group");
            task.Action = FolderTaskActionPositionOf(IniReadInt(ini, section, "Action", 1));
            const QString sources = ini.ReadString(section, "SelectedRetrievalFields");
            task.AddressSources = sources.size() < kAddressSources ? QStringLiteral("1100") : sources;
            task.ExportFileName = ini.ReadString(section, "ExportFileName");
            task.WebFormFieldDelimiter = ini.ReadString(section, "WebFormFieldDelimiter");
            task.WebFormSchema = ini.ReadString(section, "WebFormSchema");
            loaded = true;
        }
    } catch (const std::exception&) {
        loaded = false;
    }
    if (!loaded)
        ShowError(kLoadError);
    task.DisplayName = FolderTaskDisplayName(task.Action, task.ProcessFolder);
    return loaded;
}

bool SaveFolderProcessingTask(TFolderProcessingTask& task, const QString& taskFile, const QString& section)
{
    task.DisplayName = FolderTaskDisplayName(task.Action, task.ProcessFolder);
    const bool moving =
        task.AfterProcessing == FolderTaskAfterProcessing::Move && IsOutlookFolderSpecified(task.MoveFolder);
    const int after = moving ? int(FolderTaskAfterProcessing::Move)
                      : task.AfterProcessing == FolderTaskAfterProcessing::Delete
                          ? int(FolderTaskAfterProcessing::Delete)
                          : int(FolderTaskAfterProcessing::Nothing);
    bool saved = false;
    try {
        IniFile ini;
        ini.SetFileName(taskFile);
        // The other tasks stay as they are: the section is written into the file as it stands.
        if (!QFileInfo::exists(taskFile) || ini.Reload()) {
            ini.WriteString(section, "ProcessFolder", OutlookFolderToString(task.ProcessFolder));
            ini.WriteString(section, "AfterMessageProcessing", QString::number(after));
            ini.WriteString(section, "MoveProcessed", OutlookFolderToString(task.MoveFolder));
            ini.WriteString(section, "Group", task.Group);
            ini.WriteString(section, "Action", QString::number(kFolderTaskActions[ClampedAction(task.Action)].Code));
            ini.WriteString(section, "SelectedRetrievalFields", task.AddressSources);
            ini.WriteString(section, "FolderName", GetOutlookFolderDisplayName(task.ProcessFolder));
            ini.WriteString(section, "DisplayName", task.DisplayName);
            ini.WriteString(section, "DisplayImage", QString::number(kFolderTaskDisplayImage));
            ini.WriteString(section, "ExportFileName", task.ExportFileName);
            ini.WriteString(section, "WebFormFieldDelimiter", task.WebFormFieldDelimiter);
            ini.WriteString(section, "WebFormSchema", task.WebFormSchema);
            saved = ini.UpdateFile();
        }
    } catch (const std::exception&) {
        saved = false;
    }
    if (!saved)
        ShowError(kSaveError);
    return saved;
}

bool FolderTaskAddressSource(const TFolderProcessingTask& task, int source)
{
    return task.AddressSources.mid(source, 1) == u"1";
}

bool CheckFolderProcessingTask(TFolderProcessingTask& task)
{
    if (!IsOutlookFolderSpecified(task.ProcessFolder)) {
        ShowInformation("You have not specified a folder to process.");
        return false;
    }
    const TOutlookFolder folder = FolderRead(task.ProcessFolder);
    if (ListedAccountReads(folder) &&
        !Confirm("The folder that you have specified is the same as that for checking of mailing list messages.  This "
                 "means the only messages that will be processed by this function are those that are not valid "
                 "mailing list messages. Are you sure you want to use this folder?",
                 MessageType::Warning))
        return false;
    if (MemberSendingAccountReads(folder) &&
        !Confirm("The folder that you have specified is the same as that for checking for messages sent by members.  "
                 "This means the only messages that will be processed by this function are those that are not valid "
                 "for forwarding to your mailing list. Are you sure you want to use this folder?",
                 MessageType::Warning))
        return false;
    const bool moving = task.AfterProcessing == FolderTaskAfterProcessing::Move;
    if (moving && IsOutlookFolderSpecified(task.MoveFolder) && SameOutlookFolder(FolderRead(task.MoveFolder), folder)) {
        ShowInformation("You have specified the same folder to process and to move your processed messages to.");
        return false;
    }
    if (task.Action == kAddToList && !CheckGroupSupported_GroupsCombo(task.Group, false, true, false))
        return false;
    if (task.Action == kExportToCsv && task.ExportFileName.trimmed().isEmpty()) {
        ShowInformation("You have not specifed an export filename.");
        return false;
    }
    if (moving && !IsOutlookFolderSpecified(task.MoveFolder)) {
        ShowInformation("You have not specified a folder to move processed messages to");
        return false;
    }
    return true;
}
