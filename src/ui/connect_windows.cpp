#include "ui/connect_windows.h"

#include "app/program_mail_store.h"
#include "database/search_state.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "platform/program_state.h"
#include "sending/bulk_sender.h"
#include "ui/controls/bit_button.h"
#include "ui/controls/common_dialogs.h"
#include "ui/controls/help_viewer.h"
#include "ui/controls/processing_summary_dialog.h"
#include "ui/controls/progress_window.h"
#include "ui/database/open_database_dialog.h"
#include "ui/database/optimize_database_dialog.h"
#include "ui/exchange/contact_sync_confirm_dialog.h"
#include "ui/exchange/import_wizard.h"
#include "ui/exchange/mail_search_window.h"
#include "ui/exchange/program_exchange_windows.h"
#include "ui/exchange/program_mail_host.h"
#include "ui/exchange/recipients_file_dialog.h"
#include "ui/history/history_page.h"
#include "ui/imaging/preview_dialog.h"
#include "ui/incoming/edit_ack_message_dialog.h"
#include "ui/incoming/get_messages_dialog.h"
#include "ui/incoming/web_form_schema_editor.h"
#include "ui/main/check_for_updates_dialog.h"
#include "ui/main/program_request_host.h"
#include "ui/main/splash_window.h"
#include "ui/main/window_state.h"
#include "ui/members/group_dialogs.h"
#include "ui/members/member_command_windows.h"
#include "ui/members/member_confirm_overwrite_dialog.h"
#include "ui/members/member_windows.h"
#include "ui/options/sending_profile_editor.h"
#include "ui/sending/amazon_sender_dialog.h"
#include "ui/sending/email_server_dialog.h"
#include "ui/sending/program_sending_host.h"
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

void ConnectWindows()
{
    ProvideMemberCommandWindows();
    Instance<RunAudience>().Unattended = NobodyCanSeeThisRun();
    Provide<Prompts, DialogPrompts>();
    Provide<SplashScreen, SplashWindows>();
    Provide<ProgressView, WindowProgressView>();
    Provide<ProcessingSummaryView, WindowProcessingSummaryView>();
    Provide<SendingRunObserver, SendingRunWindows>().ShowTaskRecipients = [] { ShowSendingRecipients(); };
    Provide<SendingSummaryView, SendSummaryWindows>();
    Provide<RetrievalRunView, RetrievalRunWindows>();
    Provide<AutomatedMessageEditor, AutomatedMessageWindows>();
    Provide<MemberPostReviewer, MemberPostWindows>();
    Provide<SendingProfileEditor, SendingProfileWindows>();
    Provide<ExchangeWindows, ProgramExchangeWindows>();
    BuildProgramMailStore(std::make_unique<ProgramMailHost>());
    Provide<RequestHost, ProgramRequestHost>();
    Provide<SendingHost, ProgramSendingHost>();
    ProvideMessageWindows();
    ProvideRecipientsFileDialogs();
    ProvidePreviewDialogs();
    Instance<BulkSenders>().Engine = std::make_shared<EmailServerWindowSender>();
    Instance<BulkSenders>().AmazonSes = std::make_shared<AmazonSesWindowSender>();
    Instance<BulkSenders>().Sms = std::make_shared<SmsWindowSender>();
    ProvideSendTaskPages();
    ProvideStatisticsPage();
    ProvideSendTaskWindows();
    ProvideHistoryPage();
    ProvideMemberWindows();
    ProvideOptimizeDatabaseDialogs();
    Provide<UpdateCheckView, UpdateCheckWindows>();
}
