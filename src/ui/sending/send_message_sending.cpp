#include "app/automated_sending.h"
#include "app/program_settings.h"
#include "app/program_start.h"
#include "app/sending_timer.h"
#include "compose/personalization_tokens.h"
#include "database/data_module.h"
#include "database/record_accessors.h"
#include "database/tables.h"
#include "foundation/address_history.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/file_masks.h"
#include "foundation/files.h"
#include "foundation/inline_picture_marker.h"
#include "foundation/prompts.h"
#include "foundation/scoped_value.h"
#include "foundation/settings/editor_settings.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/settings_folder.h"
#include "foundation/shell.h"
#include "foundation/string_lists.h"
#include "foundation/text.h"
#include "members/group_switches.h"
#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/program_state.h"
#include "sending/all_sending_profiles.h"
#include "sending/amazon_attachments.h"
#include "sending/delivery_settings.h"
#include "sending/mail_send.h"
#include "sending/message_task_save.h"
#include "sending/recipient_table.h"
#include "sending/send_tasks.h"
#include "sending/sending_limits.h"
#include "sending/sending_profiles.h"
#include "ui/controls/ask_email_dialog.h"
#include "ui/controls/color_picker_button.h"
#include "ui/controls/font_combo_box.h"
#include "ui/controls/form_placement.h"
#include "ui/controls/help_viewer.h"
#include "ui/controls/ribbon.h"
#include "ui/controls/ribbon_application_menu.h"
#include "ui/controls/url_edit.h"
#include "ui/editor/attachments_frame.h"
#include "ui/editor/editor_action_list.h"
#include "ui/editor/html_control.h"
#include "ui/sending/preview_dialog.h"
#include "ui/sending/schedule_dialog.h"
#include "ui/sending/send_message_window.h"
#include "ui/sending/send_recipients_dialog.h"

#include <QAbstractItemView>
#include <QAction>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

// Sending and previewing from the new-message window: the checks in their order, storing the task, the test
// message and the preview with its statistics.

namespace {

constexpr char kNoRecipients[] = "You have not specified any recipients for this message.";
constexpr char kToAddressPrompt[] =
    "Specify the address that appears in the To field when you send messages to your mailing list:";

}  // namespace

// The chooser as the task save sees it: it also shows the built table's count in the summary.
class TdlgSendMessage::TaskChooser : public TaskRecipientChooser {
public:
    explicit TaskChooser(TdlgSendMessage& window) : m_window(window) {}

    QString GetRecipientGroupsText() const override { return m_window.Chooser().GetRecipientGroupsText(); }
    QString CheckedGroupNames() const override { return m_window.Chooser().GetSelectedGroupNames().join(','); }
    void IncrementGroupSentCounts() override { m_window.Chooser().IncrementGroupSentCounts(); }
    int BuildRecipientTable(bool personalized, const QStringList& fields, int sentLogId, QString& tableFile) override
    {
        const int count = m_window.Chooser().BuildRecipientTable(personalized, fields, sentLogId);
        tableFile = SendListFileName();
        if (count >= 0)
            m_window.UpdateRecipientStatus(count);
        return count;
    }

private:
    TdlgSendMessage& m_window;
};

// Sending

bool TdlgSendMessage::AskDisplayedToAddress()
{
    TSmtpAddress address = Instance<TProgramSettings>().DefaultToAddress;
    if (!address.IsValid())
        address = MakeSmtpAddress(Instance<TSendingProfiles>().GetSenderAddress(SendingRole::Automated).GetAddress(),
                                  "Mailing List Recipients");
    if (!AskEmailAddress(this, kToAddressPrompt, address))
        return false;
    Instance<TProgramSettings>().DefaultToAddress = address;
    m_displayedTo = address;
    RefreshAddressLines();
    return true;
}

bool TdlgSendMessage::CheckBeforeSending()
{
    if (RecipientsHidden() && m_displayedTo.IsEmpty() && !m_editMode) {
        bool& dontShow = Instance<TProgramSettings>().DontShowToAddressWarning;
        const Answer answer = MessageDlgWithCheckBox(
            {.Text = "You are sending your message with multiple hidden recipients, but have not specified a To "
                     "address (which make the messages look more professional).  Would you like to specify one now?",
             .Type = MessageType::Warning,
             .Buttons = {Answer::Yes, Answer::No, Answer::Cancel},
             .Default = Answer::No,
             .Caption = "To Address Warning",
             .CheckCaption = "Don't show this message again"},
            dontShow);
        if (answer == Answer::Cancel)
            return false;
        if (answer == Answer::Yes && !AskDisplayedToAddress())
            return false;
    }
    TSendingProfile profile = SelectedProfile();
    if (!m_editor->CheckBeforeSend(profile))
        return false;
    if (m_senderOverride.HasAddress() && !HasPersonalizationField(m_senderOverride.GetDisplayText()))
        Instance<TSendingProfiles>().DefaultEmailAddress = m_senderOverride;
    return true;
}

void TdlgSendMessage::btnSendClick(EditorSendKind mode)
{
    constexpr char kTag[] = "btnSendClick";
    AddToDebugLog(kTag, "Commence");
    if (!CheckBeforeSending())
        return;
    if (mode == EditorSendKind::Test) {
        DoSendTestMessage();
        return;
    }
    if (Instance<TMessageEditorSettings>().ShowPreviewBeforeSending && !PreviewMessage(true))
        return;
    if (const QString confirmation = Instance<TProgramSettings>().AdminSendingConfirmationMessage;
        !confirmation.isEmpty()) {
        const QString text = "Sending To: " + Chooser().GetRecipientsDescription(true) +
                             "\nCount: " + FormatThousands(m_recipientTotal) +
                             "\nSender: " + GetEffectiveSender().GetDisplayText() + "\n\n" +
                             DecodeLineBreaks(confirmation, false);
        if (MessageDialog({.Text = text, .Buttons = {Answer::Ok, Answer::Cancel}}) != Answer::Ok)
            return;
    }
    Chooser().PrepareRecipients();
    CheckRecipientsPerMessageForProfile(false);

    setEnabled(false);
    const Finally enable([this] { setEnabled(true); });
    const int method = SelectedProfile().GetSendingMethod();
    SendingLimits& limits = Instance<SendingLimits>();
    if (IsMethodBoundByLimits(method) && limits.SentCountForPeriod == 0)
        limits.PeriodStart = Now();
    if (method == MethodNumber(SendingMethod::AmazonSes) && limits.Amazon.PeriodSentCount == 0)
        limits.Amazon.PeriodStart = Now();

    // The message counts as saved, and closing stops asking about it, only once its task is stored.
    const bool stored = mode == EditorSendKind::Scheduled ? SaveAsScheduledTask() : SaveNewTask(0, false, {});
    if (stored) {
        TaskSaved();
        accept();
    }
    AddToDebugLog(kTag, "End");
}

void TdlgSendMessage::TaskSaved()
{
    m_editor->SetModified(false);
    m_noQuestion = true;
}

MessageTaskContent TdlgSendMessage::TaskContent()
{
    return {.Message = BuildMessage(false, true),
            .HtmlBasePath = m_editor->GetHTMLBasePath(),
            .CustomizedPlainText = m_editor->HTMLMode && m_editor->HasCustomPlainTextBody(),
            .Personalized = m_editor->UsesPersonalization,
            .Fields = m_editor->PersonalizationFields,
            .Defaults = m_editor->PersonalizationFieldValues,
            .DateFormat = m_editor->DateFormat,
            .CurrentYearDateFormat = m_editor->DateCurrentYearText,
            .ControlCharSet = m_editor->IsDocumentCreated() ? m_editor->HTMLEditor().CharSet() : QString(),
            .ControlDefaultCharSet =
                m_editor->IsDocumentCreated() ? m_editor->HTMLEditor().DefaultCharSet() : QString(),
            .PrepareAttachments = [this] {
                m_editor->CompressPictures(false);
                GetTrueAttachmentsList();
                return MessageTaskAttachments{.TaskList = m_attachmentList,
                                              .Files = m_editor->Attachments().GetAttachments(),
                                              .Bytes = m_attachmentBytes};
            }};
}

bool TdlgSendMessage::SaveNewTask(int mode, bool buildLater, const QString& groups)
{
    TaskChooser chooser(*this);
    const TSendingProfile profile = SelectedProfile();
    TSmtpAddress senderOverride = m_senderOverride;
    if (senderOverride.IsEmpty() && Chooser().IsGroupSelection())
        senderOverride = m_groupReply;
    MessageTaskSave save;
    save.Content = TaskContent();
    save.Recipients = {.Chooser = &chooser,
                       .Total = m_recipientTotal,
                       .DisplayText = GetMessageRecipientsText(),
                       .RecipientsPerMessage = GetRecipientsPerMessage(),
                       .To = ExtraAddressList(m_displayedTo, true),
                       .Cc = ExtraAddressList(m_cc, false),
                       .Bcc = ExtraAddressList(m_bcc, false)};
    save.Sender = {.Override = senderOverride, .Effective = GetEffectiveSender(), .ProfileID = profile.ID};
    save.Schedule = {.Mode = static_cast<TaskDetailsMode>(mode), .BuildWhenSendingStarts = buildLater};
    Q_UNUSED(groups);
    const bool stored = SaveMessageToSendTasks(save);
    if (stored)
        m_taskStored = true;
    return stored;
}

bool TdlgSendMessage::SaveAsScheduledTask()
{
    TdlgSendScheduled dialog(this);
    dialog.SetScheduleDialogMode(false);
    dialog.SetBuildListOptionEnabled(Chooser().CanBuildListWhenSending());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (!SaveNewTask(static_cast<int>(TaskDetailsMode::Scheduled), dialog.BuildListWhenSending(),
                     Chooser().GetRecipientGroupsText()))
        return false;
    if (!dialog.SaveScheduleToCurrentTask()) {
        // The task is stored, due when its row says; only its schedule is missing.
        ShowError("Error saving schedule settings");
    }
    return true;
}

void TdlgSendMessage::DoSendTestMessage()
{
    CreatedmMailSend();
    m_editor->CompressPictures(false);
    GetTrueAttachmentsList();
    const TVtMessage message = BuildMessage(true, true);
    // A test message never goes to the window's Cc and Bcc addresses.
    dmMailSend().SendTestMessage({.Profile = SelectedProfile(),
                                  .Message = message,
                                  .Attachments = m_attachmentList,
                                  .Personalized = m_editor->UsesPersonalization,
                                  .Tokens = m_editor->PersonalizationFields,
                                  .Defaults = m_editor->PersonalizationFieldValues,
                                  .DateFormat = m_editor->DateFormat,
                                  .DateCurrentYear = m_editor->DateCurrentYearText,
                                  .RecipientField = static_cast<int>(GetRecipientField()),
                                  .To = ExtraAddressList(m_displayedTo, true)});
}

bool TdlgSendMessage::SaveTaskChanges()
{
    if (!CheckBeforeSending())
        return false;
    TaskChooser chooser(*this);
    MessageTaskSave save;
    save.Content = TaskContent();
    save.Recipients = {.Chooser = &chooser,
                       .Total = m_recipientTotal,
                       .DisplayText = m_taskRecipientsText,
                       .RecipientsPerMessage = GetRecipientsPerMessage()};
    save.Sender = {.Override = m_senderOverride, .Effective = GetEffectiveSender(), .ProfileID = SelectedProfile().ID};
    save.Schedule = {.Mode = TaskDetailsMode::Editing};
    if (!SaveMessageToSendTasks(save))
        return false;
    m_taskStored = true;
    TaskSaved();
    return true;
}

void TdlgSendMessage::SaveAndClose(int choice)
{
    if (choice == static_cast<int>(EditorSaveChoice::SaveAndClose)) {
        if (SaveTaskChanges())
            accept();
        return;
    }
    close();
}

// Preview

bool TdlgSendMessage::PreviewMessage(bool withSendButton)
{
    if (m_editMode || !m_editor->CheckPersonalization(true))
        return false;
    if (m_recipientTotal == 0) {
        ShowError(kNoRecipients);
        return false;
    }
    if (m_editor->HTMLMode && m_editor->EmbeddedImages().isEmpty())
        m_editor->CheckSourceForEmbeddedImages(false, {}, false);
    Chooser().PrepareRecipients();
    const TSendingProfile profile = SelectedProfile();
    const TSmtpAddress sender = GetEffectiveSender();
    const QString senderText =
        profile.SupportsCustomSender(false) ? sender.GetDisplayText() : "\"Email Software Default Sender\"";
    const int perMessage = GetRecipientsPerMessage();
    TdlgPreview preview(Chooser(), this);
    preview.SetupPreview(
        {.Kind = RecipientType::Email,
         .Caption = "Preview Message",
         .Confirm = withSendButton,
         .Navigate = perMessage == 1,
         .DateFormat = m_editor->DateFormat,
         .CurrentYearDateFormat = m_editor->DateCurrentYearText,
         .Defaults = m_editor->PersonalizationFieldValues,
         .Fields = m_editor->PersonalizationFields,
         .Personalize = m_editor->UsesPersonalization,
         .Message = BuildMessage(true, false),
         .SenderText = senderText,
         .Signature = profile.Signature,
         .SenderAddress = HasPersonalizationField(sender.GetDisplayText()) ? profile.Sender : sender,
         .RecipientText = QString("%1 (%2 Recipients per message)").arg(GetMessageRecipientsText()).arg(perMessage)});
    if (m_editor->HTMLMode)
        for (const QString& picture : m_editor->EmbeddedImages())
            QFile::copy(picture, preview.PictureFolder() + QFileInfo(picture).fileName());
    GetTrueAttachmentsList();
    FillMessageStatistics(preview);
    const ScopedValue<TdlgPreview*> open(m_preview, &preview);
    return preview.exec() == QDialog::Accepted;
}

void TdlgSendMessage::FillMessageStatistics(TdlgPreview& preview)
{
    QStringList pictures;
    QStringList attachments;
    for (const QString& entry : std::as_const(m_attachmentList)) {
        const CidMarker marker = ParseCidMarker(entry);
        (marker.IsMarker ? pictures : attachments) << marker.FileName;
    }
    const QStringList lines = MessageStatistics({.Html = m_editor->HTMLMode,
                                                 .TextBytes = m_editor->GetEstimatedMessageSize(),
                                                 .Pictures = pictures,
                                                 .Attachments = attachments,
                                                 .AttachmentBytes = m_attachmentBytes,
                                                 .RecipientTotal = m_recipientTotal,
                                                 .RecipientsPerMessage = GetRecipientsPerMessage(),
                                                 .Method = SelectedProfile().GetSendingMethod()});
    preview.Statistics().clear();
    preview.Statistics().addItems(lines);
}
