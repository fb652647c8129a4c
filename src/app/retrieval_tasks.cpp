#include "app/retrieval_tasks.h"

#include "app/program_settings.h"
#include "app/retrieval_host.h"
#include "app/retrieval_timer.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/hourglass.h"
#include "foundation/ini_file.h"
#include "foundation/ini_values.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/settings/mail_program_settings.h"
#include "incoming/folder_address_extraction.h"
#include "incoming/folder_processing_tasks.h"
#include "platform/program_state.h"

#include <stdexcept>

namespace {

constexpr const char* kTag = "RunRetrievalTasks";

/// An address source of the task's "SelectedRetrievalFields": on when its character is "1".
bool SourceOn(const QString& sources, int index)
{
    return index < sources.size() && sources[index] == '1';
}

FolderRunSettings TaskRunSettings(const IniFile& ini, const QString& section, const QString& sources)
{
    const TProgramSettings& program = Instance<TProgramSettings>();
    FolderRunSettings run;
    run.Parts = {.Sender = SourceOn(sources, 0),
                 .Recipients = SourceOn(sources, 1),
                 .Body = SourceOn(sources, 2),
                 .Attachments = SourceOn(sources, 3)};
    run.MoveToFolderText = ini.ReadString(section, "MoveProcessed");
    run.Action = IniReadInt(ini, section, "Action", 1);
    run.Group = ini.ReadString(section, "Group");
    run.AfterAction = IniReadInt(ini, section, "AfterMessageProcessing", 0);
    run.PermanentlyDelete = Instance<TOutlookSettings>().OutlookPermanentlyDeleteItems;
    run.WebFormSchema = ini.ReadString(section, "WebFormSchema");
    run.ExportFile = ini.ReadString(section, "ExportFileName");
    run.FieldDelimiter = ini.ReadString(section, "WebFormFieldDelimiter");
    run.SendOptIn = program.RetrievalTasksSendOptIn;
    run.SendAcknowledgement = program.RetrievalTasksSendAcknowledgement;
    run.Caption = QStringLiteral("Processing Automated Retrieval Tasks");
    return run;
}

}  // namespace

void RunRetrievalTasks(const QString& taskName, bool useGivenFolder, const QString& folder)
{
    const auto hourglass = ShowHourglass();
    SetProcessingCancelled(false);
    RetrievalTimer& timer = Instance<RetrievalTimer>();
    try {
        IniFile ini;
        ini.SetFileName(FolderTasksFileName());
        ini.Reload();
        QStringList tasks;
        if (!taskName.isEmpty()) {
            tasks.append(taskName);
        } else {
            for (const QString& section : ini.ReadSections())
                if (IniReadBool(ini, section, "Active", false))
                    tasks.append(section);
            if (tasks.isEmpty()) {
                AddToDebugLog(kTag, "No active tasks");
                timer.NoActiveRetrievalTasks = true;
                return;
            }
        }
        for (int index = 0; index < tasks.size(); ++index) {
            const QString& section = tasks[index];
            const QString sources = ini.ReadString(section, "SelectedRetrievalFields");
            if (sources.size() < 4) {
                AddToDebugLog(kTag, QString("Skipping " + section));
                continue;
            }
            const QString processFolder = useGivenFolder ? folder : ini.ReadString(section, "ProcessFolder");
            FolderRunSettings run = TaskRunSettings(ini, section, sources);
            run.Text = QString("Processing Automated Retrieval Task %1 of %2").arg(index + 1).arg(tasks.size());
            AddToDebugLog(kTag, QString("Task " + section));
            CollectedAddresses result;
            const bool ran = ProcessOutlookFolderMessages(RetrievalLayerHost(), result, processFolder, run);
            if (ProcessingCancelled())
                break;
            // A run that stopped without the user cancelling it failed: its export could not be written.
            if (!ran)
                throw std::runtime_error("The task \"" + section.toStdString() + "\" could not be completed");
        }
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, QString("ERROR: " + ErrorText(error)));
        if (MessageDialog({.Text = "An error was encountered processing an automatic retrieval task. Do you want to "
                                   "disable all tasks?",
                           .Type = MessageType::Error,
                           .Buttons = {Answer::Yes, Answer::No}}) == Answer::Yes)
            timer.NoActiveRetrievalTasks = true;
    }
}
