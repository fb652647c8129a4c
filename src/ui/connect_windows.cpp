#include "ui/connect_windows.h"

#include "app/component_registration.h"
#include "app/retrieval_tasks.h"
#include "database/search_state.h"
#include "foundation/outlook_folder.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/smtp_address.h"
#include "incoming/folder_address_extraction.h"
#include "mailstore/mail_program/outlook_items.h"
#include "platform/program_state.h"
#include "sending/bulk_sender.h"
#include "sending/sending_links.h"
#include "ui/controls/bit_button.h"
#include "ui/controls/common_dialogs.h"
#include "ui/controls/group_tree_combo.h"
#include "ui/controls/help_viewer.h"
#include "ui/controls/processing_summary_dialog.h"
#include "ui/controls/progress_window.h"
#include "ui/database/list_properties_dialog.h"
#include "ui/database/open_database_dialog.h"
#include "ui/database/optimize_database_dialog.h"
#include "ui/editor/condition_value_editors.h"
#include "ui/exchange/contact_sync_confirm_dialog.h"
#include "ui/exchange/contacts_export_dialogs.h"
#include "ui/exchange/exchange_windows.h"
#include "ui/exchange/import_wizard.h"
#include "ui/exchange/mail_search_window.h"
#include "ui/exchange/outlook_folder_picker.h"
#include "ui/exchange/program_mail_host.h"
#include "ui/exchange/recipients_file_dialog.h"
#include "ui/history/history_page.h"
#include "ui/imaging/preview_dialog.h"
#include "ui/incoming/auto_responder_edit_dialog.h"
#include "ui/incoming/edit_ack_message_dialog.h"
#include "ui/incoming/email_software_addresses.h"
#include "ui/incoming/folder_processing_task_dialog.h"
#include "ui/incoming/folder_task_windows.h"
#include "ui/incoming/get_messages_dialog.h"
#include "ui/incoming/web_form_schema_editor.h"
#include "ui/letters/letter_editor.h"
#include "ui/main/check_for_updates_dialog.h"
#include "ui/main/member_action_handlers.h"
#include "ui/main/page_commands.h"
#include "ui/main/splash_window.h"
#include "ui/main/window_state.h"
#include "ui/members/address_update_dialog.h"
#include "ui/members/find_member_dialog.h"
#include "ui/members/group_dialogs.h"
#include "ui/members/member_confirm_overwrite_dialog.h"
#include "ui/members/member_windows.h"
#include "ui/members/phone_call_dialog.h"
#include "ui/members/removal_confirmation_dialog.h"
#include "ui/members/replace_dialog.h"
#include "ui/members/vacation_status_dialog.h"
#include "ui/options/options_dialog.h"
#include "ui/options/sending_profile_editor.h"
#include "ui/options/setup_wizard.h"
#include "ui/sending/amazon_sender_dialog.h"
#include "ui/sending/email_server_dialog.h"
#include "ui/sending/send_message_window.h"
#include "ui/sending/send_sms_window.h"
#include "ui/sending/send_summary_dialog.h"
#include "ui/sending/send_task_properties.h"
#include "ui/sending/send_tasks_grid.h"
#include "ui/sending/sending_run_windows.h"
#include "ui/sending/sms_options_dialog.h"
#include "ui/sending/sms_sender_dialog.h"
#include "ui/statistics/graph_settings_dialog.h"
#include "ui/statistics/statistics_page.h"

#include <QApplication>
#include <QPointer>

namespace {

void ProvideMemberDialogs()
{
    Instance<CommandDialogs>().FindMember = PromptToFindMember;
    MemberCommandWindows& windows = Instance<MemberCommandWindows>();
    // The desktop store answers as the mail program's version that searches all folders.
    windows.OutlookSearchAllowed = [] { return true; };
    windows.SearchOutlookForMember = [](const QString& address, const QString& name) {
        SearchMemberInOutlook(MakeSmtpAddress(address, name), SearchWindowPlace::Previous);
    };
    windows.ConfirmRemoval = [](qint64 count, const QString& member) {
        return PromptToConfirmRemoval(nullptr, count, member);
    };
    windows.UpdateEmailAddresses = [](const QString& oldAddress, const QString& newAddress) {
        PromptToUpdateEmailAddresses(TextToSmtpAddress(oldAddress), TextToSmtpAddress(newAddress));
    };
    windows.Replace = RunReplaceDialog;
    windows.ComposeSms = [](const QStringList* numbers) { PromptToSendSMSMessage(numbers); };
}

/// The export of a mail folder's messages to a CSV file: the file and delimiter chosen first are the ones that the
/// run writes, and the next export offers them again.
void ProvideFolderExportWindows()
{
    struct ExportChoice {
        QString FileName;
        QString Delimiter;
    };
    auto choice = std::make_shared<ExportChoice>();
    MemberCommandWindows& windows = Instance<MemberCommandWindows>();
    windows.ChooseMessageCsvExport = [choice](const QString&) {
        return EditMessageExportSettings(QApplication::activeWindow(), choice->FileName, choice->Delimiter);
    };
    windows.ChooseOutlookFolder = [](const QString& heading) {
        TOutlookFolder folder;
        if (!PromptForOutlookFolder(QApplication::activeWindow(), heading, folder))
            return QString();
        return OutlookFolderToString(folder);
    };
    windows.ProcessOutlookFolder = [choice](const QString& folder, int taskKind, const QString& caption,
                                            const QString& progressCaption) {
        FolderRunSettings run;
        run.Action = taskKind;
        run.ExportFile = choice->FileName;
        run.FieldDelimiter = choice->Delimiter;
        run.Caption = caption;
        run.Text = progressCaption;
        CollectedAddresses result;
        // The run stops at the first row that cannot be written; the user must not take that for a finished export.
        if (!ProcessOutlookFolderMessages(result, folder, run) && !ProcessingCancelled())
            ShowError(QString("The messages could not be exported to \"%1\".").arg(choice->FileName));
    };
    Instance<CommandDialogs>().ExportEmailSoftwareFolder = ExportMailFolderToCsv;
}

}  // namespace

void ConnectWindows()
{
    ProvideMemberDialogs();
    ProvideFolderExportWindows();
    Instance<RunAudience>().Unattended = NobodyCanSeeThisRun();
    Provide<Prompts, DialogPrompts>();
    Provide<SplashScreen, SplashWindows>();
    Provide<ProgressView, WindowProgressView>();
    Provide<ProcessingSummaryView, WindowProcessingSummaryView>();
    Instance<ConditionEditorServices>().InitGroupTreeCombo = InitGroupTreeCombo;
    Provide<SendingRunObserver, SendingRunWindows>().ShowTaskRecipients = [] { ShowSendingRecipients(); };
    Provide<SendingSummaryView, SendSummaryWindows>();
    Provide<RetrievalRunView, RetrievalRunWindows>();
    Provide<AutomatedMessageEditor, AutomatedMessageWindows>();
    Provide<MemberPostReviewer, MemberPostWindows>();
    Provide<SendingProfileEditor, SendingProfileWindows>();
    Provide<ImportWizardView, ImportWizardWindows>();
    ProvideMemberListDialogs();
    ProvideContactsExportDialogs();
    ProvideOutlookFolderPicker();
    Provide<MailProgramHost, ProgramMailHost>();
    ProvideMessageWindows();
    ProvideLetterEditor();
    ProvideRecipientsFileDialogs();
    ProvidePreviewDialogs();
    Instance<BulkSenders>().Engine = std::make_shared<EmailServerWindowSender>();
    Instance<BulkSenders>().AmazonSes = std::make_shared<AmazonSesWindowSender>();
    Instance<BulkSenders>().Sms = std::make_shared<SmsWindowSender>();
    Instance<SendingLinks>().EditCurrentSmsTaskSchedule = [] { return EditSmsTaskSchedule(nullptr); };
    ProvideSendTaskPages();
    ProvideStatisticsPage();
    ProvideSendTaskWindows();
    ProvideHistoryPage();
    ProvideOptionsDialog();
    ProvideGroupWindows();
    ProvideMemberWindows();
    Instance<CommandDialogs>().SetUpWizard = SetUpWizard;
    Instance<CommandDialogs>().ListProperties = ShowDatabaseProperties;
    Instance<CommandDialogs>().PhoneCall = PromptPhoneCall;
    Instance<CommandDialogs>().RegisterComponents = ConfirmRegisterComponents;
    ProvideOptimizeDatabaseDialogs();
    ProvideVacationStatusDialog();
    ProvideAddressCollection();
    ProvideWebFormSchemaEditor();
    Instance<AutoResponderEditorLinks>().EditWebFormSchema = EditWebFormSchema;
    Instance<FolderTaskWindows>().EditFolderProcessingTask = EditFolderProcessingTask;
    // A task run from the task list is one retrieval task on the folder that the user picked.
    Instance<FolderTaskWindows>().RunFolderTask = [](const QString& section, const QString& folder) {
        RunRetrievalTasks(section, true, folder);
    };
    Provide<UpdateCheckView, UpdateCheckWindows>();
    Instance<OutlookSyncLinks>().ConfirmActions = ConfirmSyncActions;
}
