/*
 * Takes the SMS composer's text on to a stored task, a test message or a preview. Sending, saving,
 * testing and previewing all pass CheckText before they use the text, and it also gathers the
 * personalization fields that the later calls hand on. A new message runs through SendOrSchedule
 * and CreateTask, a stored one through LoadFromTask and SaveChanges. Both ways reach TaskStored
 * before accept(), so the window closes without asking about unsaved text. Sending and previewing
 * refuse in edit mode, and saving refuses outside it.
 */
#include "app/automated_sending.h"
#include "app/program_settings.h"
#include "compose/personalization_tokens.h"
#include "database/data_module.h"
#include "foundation/debug_log.h"
#include "foundation/prompts.h"
#include "foundation/scoped_value.h"
#include "foundation/settings/editor_settings.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/text.h"
#include "platform/program_state.h"
#include "sending/mail_send.h"
#include "sending/message_task_save.h"
#include "sending/recipient_table.h"
#include "sending/sending_profiles.h"
#include "sending/sms_gateway.h"
#include "sending/sms_message.h"
#include "ui/sending/preview_dialog.h"
#include "ui/sending/send_recipients_dialog.h"
#include "ui/sending/send_sms_window.h"
#include "ui/sending/sms_options_dialog.h"

#include <QListWidget>
#include <QPlainTextEdit>

// Sending, testing and previewing from the SMS composer: the checks in their order, storing the task, and the
// preview with its statistics.

// The chooser as the task code sees it.
class TdlgSendSMS::TaskChooser : public TaskRecipientChooser {
public:
    // Holds only a reference, so it must not outlive the window; CreateTask keeps it on the stack
    // for one call.
    explicit TaskChooser(TdlgSendSMS& window) : m_window(window) {}

    QString GetRecipientGroupsText() const override { return m_window.Chooser().GetRecipientGroupsText(); }
    QString CheckedGroupNames() const override { return m_window.Chooser().GetSelectedGroupNames().join(','); }
    void IncrementGroupSentCounts() override { m_window.Chooser().IncrementGroupSentCounts(); }
    int BuildRecipientTable(bool personalized, const QStringList& fields, int sentLogId, QString& tableFile) override
    {
        // The table is built before its file name is asked for, and the caller gets the count as
        // the result and the name through tableFile.
        const int count = m_window.Chooser().BuildRecipientTable(personalized, fields, sentLogId);
        tableFile = SendListFileName();
        return count;
    }

private:
    TdlgSendSMS& m_window;
};

bool TdlgSendSMS::CheckText()
{
    // Must come first: it sets m_personalized from the fields now in the text, and the check below
    // depends on that flag.
    CollectFields();
    return CheckSmsText(Text(), m_personalized, MaxLength());
}

void TdlgSendSMS::SendOrSchedule(bool scheduled)
{
    // Static, because the lambda below uses the array without capturing it.
    static constexpr char kTag[] = "btnSendClick";
    AddToDebugLog(kTag, "Commence");
    const Finally end([] { AddToDebugLog(kTag, "End"); });
    if (IsEditMode() || !CheckText())
        return;
    // A finished check goes straight on. Only a check that did not finish leads to the question,
    // and answering yes still sends.
    if (Instance<TMessageEditorSettings>().CheckSpellingBeforeSending && !CheckSpelling(false) && m_spellingStopped &&
        !Confirm("The spelling check was stopped before it finished. Do you want to send anyway?"))
        return;
    if (const QString confirmation = Instance<TProgramSettings>().AdminSendingConfirmationMessage;
        !confirmation.isEmpty()) {
        // A '|' in the configured message stands for a line break, so "Check the list|Then send"
        // is shown on two lines below the recipients and the count.
        const QString text = "Sending To: " + Chooser().GetRecipientsDescription(true) +
                             "\nCount: " + FormatThousands(m_recipientCount) + "\n\n" +
                             QString(confirmation).replace('|', '\n');
        if (MessageDialog({.Text = text, .Buttons = {Answer::Ok, Answer::Cancel}}) != Answer::Ok)
            return;
    }
    if (scheduled) {
        // The dialog edits a copy, so cancelling it leaves m_startTime as it was and nothing is
        // sent.
        DateTime start = m_startTime;
        if (!PromptToEditSMSSendingOptions(this, false, true, start))
            return;
        m_startTime = start;
    }
    // The text counts as saved, and closing stops asking about it, only once its task is stored.
    if (CreateTask()) {
        TaskStored();
        accept();
    }
}

bool TdlgSendSMS::CreateTask()
{
    // Runs before the adapter is handed over, so the task is built from recipients that are
    // already prepared.
    Chooser().PrepareRecipients();
    TaskChooser chooser(*this);
    // The window takes no input while the task is created, which keeps the text and recipients
    // from changing under it. The guard enables it again on every way out, an exception included.
    setEnabled(false);
    const Finally enable([this] { setEnabled(true); });
    m_taskCreated = CreateSmsTask(
        {.Text = Text(),
         .DateFormat = m_dateFormat,
         .CurrentYearDateFormat = m_currentYearDateFormat,
         .StartTime = m_startTime},
        {.Chooser = &chooser, .Count = m_recipientCount, .DisplayText = Chooser().GetRecipientsDescription(false)});
    return m_taskCreated;
}

// Either of the two settings alone makes CloseQuery let the window go: an unmodified document, or
// m_sending.
void TdlgSendSMS::TaskStored()
{
    TextEditor().document()->setModified(false);
    m_sending = true;
}

bool TdlgSendSMS::SaveChanges()
{
    if (!IsEditMode() || !CheckText())
        return false;
    // A failed save returns before TaskStored, so the text still counts as modified and the window
    // stays open.
    if (!SaveSmsToSendTasks({.Content = {.Text = Text(),
                                         .DateFormat = m_dateFormat,
                                         .CurrentYearDateFormat = m_currentYearDateFormat,
                                         .StartTime = m_startTime},
                             .Editing = true}))
        return false;
    TaskStored();
    accept();
    return true;
}

// Expects edit mode to be set already. Outside it, the UpdateCountStatus call at the end would
// replace the stored count with the chooser's estimate.
bool TdlgSendSMS::LoadFromTask()
{
    SmsTaskLoad load;
    if (!LoadSmsFromTask(load))
        return false;
    SetText(load.Text);
    // Follows SetText, so that loading the text does not count as a change by the user.
    TextEditor().document()->setModified(false);
    m_startTime = load.StartTime;
    m_dateFormat = load.DateFormat;
    m_currentYearDateFormat = load.CurrentYearDateFormat;
    m_taskRecipientsText = load.RecipientsText;
    m_recipientCount = load.RecipientCount;
    m_taskFields = load.Fields;
    UpdateCountStatus();
    return true;
}

void TdlgSendSMS::SendTestSMS()
{
    // Besides checking, this refreshes m_fields and m_customFields, which go into the test message
    // as its tokens and defaults.
    if (!CheckText())
        return;
    CreatedmMailSend();
    dmMailSend().SendTestMessage({.Profile = Instance<TSendingProfiles>().MakeSmsProfile(),
                                  .Message = MakeSmsMessage(Text()),
                                  .Personalized = m_personalized,
                                  .Tokens = m_fields,
                                  .Defaults = m_customFields,
                                  .DateFormat = m_dateFormat,
                                  .DateCurrentYear = m_currentYearDateFormat});
}

bool TdlgSendSMS::PreviewSMS()
{
    if (IsEditMode())
        return false;
    // Uses the count from the last UpdateCountStatus instead of counting again.
    if (m_recipientCount == 0) {
        ShowError("You have not specified any recipients for this message.");
        return false;
    }
    if (!CheckText())
        return false;
    // Done before the preview is built on the same chooser and before its description is read
    // below.
    Chooser().PrepareRecipients();
    const TSmsHostSettings& gateway = Instance<TSmsHostSettings>();
    TSendingProfiles& profiles = Instance<TSendingProfiles>();
    TdlgPreview preview(Chooser(), this);
    preview.SetupPreview({.Kind = RecipientType::Sms,
                          .Caption = "Preview SMS Message",
                          .DateFormat = m_dateFormat,
                          .CurrentYearDateFormat = m_currentYearDateFormat,
                          .Defaults = m_customFields,
                          .Fields = m_fields,
                          .Personalize = m_personalized,
                          .Message = MakeSmsMessage(Text()),
                          .SenderText = gateway.Sender.isEmpty() ? "\"Default SMS Account\"" : gateway.Sender,
                          .Signature = profiles.MakeSmsProfile().Signature,
                          .SenderAddress = profiles.GetSenderAddress(SendingRole::Administrator),
                          .RecipientText = Chooser().GetRecipientsDescription(false),
                          .SmsMaxLength = gateway.MaxLength});
    preview.Statistics().clear();
    preview.Statistics().addItems(SmsStatistics({.Text = Text(),
                                                 .RecipientCount = m_recipientCount,
                                                 .Personalized = m_personalized,
                                                 .RecipientsPerPost = gateway.RecipientsPerPost,
                                                 .SecondsPerRecipient = Instance<TAverageDeliveryTimes>().Sms}));
    preview.exec();
    // True means that the preview was shown, however the user closed it.
    return true;
}
