#include "sending/sms_send_run.h"

#include "compose/computed_tokens.h"
#include "compose/personalization.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/prompts.h"
#include "foundation/text.h"
#include "platform/events.h"
#include "sending/recipient_table.h"
#include "sending/sending_limits.h"
#include "sending/sms_gateway.h"
#include "store/table.h"

namespace {

constexpr int kSmsMethod = 2;
const QString kNoRecipients = QStringLiteral("No message recipients");

}  // namespace

TSmsSendRun::TSmsSendRun(TEmailServerRunHost& host, TSmsSendRunView* view) : m_host(host), m_view(view) {}

TSmsSendRun::~TSmsSendRun()
{
    m_cursors.Walk.reset();
    m_cursors.Record.reset();
}

void TSmsSendRun::InitializeSettings(const TSmsSendRunSettings& settings)
{
    m_settings = settings;
    if (m_settings.CountryCode.trimmed().isEmpty())
        m_settings.CountryCode = QStringLiteral("1");
    AddToDebugLog("InitializeSettings", "SmsSender.SmsHost: %s", MaskedPostUrl(settings.PostURL));
    AddToDebugLog("InitializeSettings", "SmsSender.Params: %s",
                  MaskedPostParameters(settings.PostParameters).join("\r\n"));
    AddToDebugLog("InitializeSettings", "SmsSender.DefaultPrefix: %s", m_settings.CountryCode);
}

void TSmsSendRun::SetRecipients(const TSmsSendRecipients& recipients)
{
    m_fromSendList = recipients.FromSendList;
    m_list = recipients.List;
    m_listPosition = 0;
    m_maxCount = recipients.MaxCount;
    m_recipientCount = recipients.RecipientCount;
    if (m_fromSendList && SendListActive()) {
        m_cursors.Open();
        if (m_recipientCount == 0)
            m_recipientCount = static_cast<int>(m_cursors.Walk->RecordCount());
    } else if (m_recipientCount == 0) {
        m_recipientCount = static_cast<int>(m_list.size());
    }
}

void TSmsSendRun::SetMessageText(const QString& text, bool personalize)
{
    m_text = text;
    m_personalize = personalize;
}

void TSmsSendRun::SetPersonalization(const TEmailServerPersonalization& personalization, const TSmtpAddress& sender)
{
    m_personalization = personalization;
    m_sender = sender;
}

void TSmsSendRun::Start()
{
    if (m_started)
        return;
    m_started = true;
    try {
        if (m_recipientCount <= 0)
            throw EError(kNoRecipients);
        AddToDebugLog("SmsSender", "calling StartSend");
        StartSend();
    } catch (const std::exception& error) {
        const QString text = ErrorText(error);
        m_host.AddToSendLog("Commence Sending Error: " + text);
        m_host.SetLastError(text);
        if (m_settings.ErrorMode != 0)
            ShowError(text == kNoRecipients ? QStringLiteral("SENDING ERROR: no recipients specified for message")
                                            : "SMS Sending Error: " + text);
        Close(false);
    }
}

void TSmsSendRun::StartSend()
{
    if (m_host.SendLogFolderExists())
        m_host.AddToSendLog("Commencing SMS Delivery via: " + MaskedPostUrl(m_settings.PostURL));
    m_host.AddToSendLog("Parameters: " + MaskedPostParameters(m_settings.PostParameters).join("\r\n"));
    if (m_host.SendLogFolderExists())
        m_host.AddToSendLog("Text: " + m_text);

    QList<Taken> post;
    try {
        if (m_settings.PostURL.trimmed().isEmpty())
            throw EError("You have not specified your post URL");
        m_host.ResetRunVars();
        m_taken = m_posts = m_recipientsDone = m_successes = m_failures = 0;

        m_recipientsPerPost = m_personalize ? 1 : std::max(m_settings.RecipientsPerPost, 1);
        if (m_recipientsPerPost == 1) {
            m_totalPosts = m_recipientCount;
            AddToDebugLog("StartSending", "TotalMessagesToSend: %d", m_totalPosts);
        } else {
            m_totalPosts = (m_recipientCount + m_recipientsPerPost - 1) / m_recipientsPerPost;
            AddToDebugLog("StartSending", "TotalMessagesToSend: %d (%d,%d)", m_totalPosts, m_recipientCount,
                          m_recipientsPerPost);
        }
        if (m_settings.PostURL.trimmed().startsWith("https://", Qt::CaseInsensitive))
            AddToDebugLog("StartSending", "Enabling SSL: TLS 1.2 or later, with the gateway's certificate verified");

        RefreshDisplay(true);
        while (true) {
            post.clear();
            while (post.size() < m_recipientsPerPost) {
                std::optional<Taken> next = TakeRecipient();
                if (!next)
                    break;
                post.append(*next);
            }
            if (post.isEmpty())
                break;
            SendPost(post);
            post.clear();
            if (m_host.SendCancelled() != 0) {
                Close(false);
                return;
            }
        }
        m_host.AddToSendLog("Completed sending");
        m_host.AddToSendLog("Success Count: " + QString::number(m_successes));
        m_host.AddToSendLog("Failure Count: " + QString::number(m_failures));
        Close(m_successes > 0);
    } catch (const std::exception& error) {
        const QString text = ErrorText(error);
        try {
            ReturnUnsent(post);
        } catch (const std::exception& returnError) {
            AddToDebugLog("SmsSender", "Return of unsent rows: %s", ErrorText(returnError));
        }
        m_host.SetLastError(text);
        m_host.AddToSendLog("SMS Send Error: " + text);
        if (m_settings.ErrorMode != 0)
            ShowError(text);
        Close(false);
    }
}

void TSmsSendRun::SendPost(QList<Taken>& post)
{
    QStringList numbers;
    for (Taken& recipient : post) {
        m_host.AddToSendLog("Adding Recipient: " + recipient.Address.GetDisplayText());
        const QString number =
            NormalizePhoneNumber(recipient.Address.Number, m_settings.CountryCode, m_settings.IncludePlusPrefix);
        if (!number.isEmpty())
            numbers.append(number);
        recipient.Row = static_cast<int>(m_rows.size());
        m_rows.append(
            {.Caption = recipient.Address.GetDisplayText(), .Status = "Sending...", .Icon = SmsRowIcon::Sending});
    }
    if (m_view)
        m_view->RowsChanged(post.first().Row, post.last().Row);
    // A personalized text goes to one recipient a post.
    const QString text = m_personalize ? TextFor(post.last()) : m_text;
    const QString recipients = numbers.join(',');

    m_host.AddToSendLog("Sending SMS to: " + recipients);
    // From here on the rows are the post's: whatever happens, none of them goes back to waiting.
    const QList<Taken> sent = post;
    post.clear();
    QString response;
    SmsPostResult result = PostSMSToURL(
        {.Url = m_settings.PostURL,
         .Parameters = m_settings.PostParameters,
         .Sender = NormalizePhoneNumber(m_settings.Sender, m_settings.CountryCode, m_settings.IncludePlusPrefix),
         .Text = text,
         .Recipients = recipients},
        response);
    ++m_posts;
    if (sent.size() > 1 && result == SmsPostResult::Refused) {
        // The gateway refused the post, and it did not say for which numbers: none of them counts as sent.
        m_host.AddToSendLog("FAILURE for multiple recipients: \r\n" + response);
        response = Format("Gateway error for a post of %d recipients: ", sent.size()) + response;
    }
    for (const Taken& recipient : sent) {
        if (result == SmsPostResult::Accepted)
            RecordSuccess(recipient);
        else
            RecordFailure(recipient, response, result != SmsPostResult::Refused);
        ++m_recipientsDone;
        RefreshDisplay();
    }
    LetEventsThrough();
}

bool TSmsSendRun::SeekPendingRow()
{
    Table& walk = *m_cursors.Walk;
    if (!m_walkStarted) {
        walk.First();
        m_walkStarted = true;
    }
    if (walk.Eof())
        return false;
    if (walk.Get(SendList::SendStatus) == static_cast<int>(SendStatus::Pending))
        return true;
    // The next pending row after this one, through the index on the status: sent rows are not stepped over.
    return walk.LocateNextWhere("SendStatus = ?", {static_cast<int>(SendStatus::Pending)}, false);
}

std::optional<TSmsSendRun::Taken> TSmsSendRun::TakeRecipient()
{
    const int state = m_host.SendCancelled();
    if (state == 1 || state == 2)
        return std::nullopt;
    Taken taken;
    if (m_fromSendList) {
        if (m_maxCount > 0 && m_taken >= m_maxCount) {
            AddToDebugLog("_GetNextRecipient", "Exceeded Max Send Count: %d", m_maxCount);
            return std::nullopt;
        }
        if (!m_cursors.Walk || !SeekPendingRow())
            return std::nullopt;
        taken.Address = {.Name = m_cursors.Walk->Get(SendList::FullName),
                         .Number = m_cursors.Walk->Get(SendList::Email)};
        taken.RecordId = m_cursors.Walk->Get(SendList::Index);
        taken.Values = m_cursors.Walk->Get(SendList::PersonalizedFields).split("\r\n", Qt::SkipEmptyParts);
        // Committed before the text leaves: after a crash the row shows that it may have gone out.
        SetRecipientStatus(*m_cursors.Walk, SendStatus::Attempted, 0);
        m_host.RecipientAttempted(1);
    } else {
        if (m_listPosition >= m_list.size())
            return std::nullopt;
        taken.Address.SetText(m_list[m_listPosition++]);
    }
    ++m_taken;
    return taken;
}

QString TSmsSendRun::TextFor(const Taken& recipient)
{
    const QString display = recipient.Address.GetDisplayText();
    m_host.AddToSendLog("Getting Data for " + display);
    try {
        QStringList values;
        if (m_fromSendList)
            values = recipient.Values;
        if (values.isEmpty())
            m_host.AddToSendLog("Unable to get personalization fields for " + display);
        ResetRandomFieldValue();
        // The SMS profile has no signature.
        return m_personalization.Apply(m_text, false, recipient.Address.ToSmtpAddress(), m_sender, QString(), values);
    } catch (const std::exception& error) {
        ShowError("Prepare data error: " + ErrorText(error));
        return m_text;
    }
}

void TSmsSendRun::RecordSuccess(const Taken& recipient)
{
    const QString display = recipient.Address.GetDisplayText();
    m_host.AddToSendLog("Successful send for " + display);
    SetRow(recipient.Row, SmsRowIcon::Sent, "Sent Successfully");
    ++m_successes;
    if (m_fromSendList && m_cursors.Record && m_cursors.Record->FindId(recipient.RecordId))
        SetRecipientStatus(*m_cursors.Record, SendStatus::Sent, 0);
    m_host.RecipientSucceeded(recipient.Address.Number);
}

void TSmsSendRun::RecordFailure(const Taken& recipient, const QString& response, bool major)
{
    const QString display = recipient.Address.GetDisplayText();
    SetRow(recipient.Row, SmsRowIcon::Error, "Error: " + response);
    ++m_failures;
    if (m_fromSendList && m_cursors.Record && m_cursors.Record->FindId(recipient.RecordId))
        SetRecipientStatus(*m_cursors.Record, SendStatus::Failed, 0);
    m_host.RecipientFailed(recipient.Address.Number, response);
    if (major) {
        m_host.ShowSendError("Delivery of SMS messages failed: \r\n\r\n" + response, m_settings.ErrorMode);
        m_host.AddToSendLog(Format("Major Sending Error for %s: %s", display, response));
        m_host.SetLastError(response);
    } else {
        if (m_settings.ErrorMode == 2)
            m_host.ShowSendError(Format("Delivery of SMS message to %s failed: %s", display, response), 2);
        m_host.AddToSendLog(Format("Delivery Error for %s: %s", display, response));
    }
}

void TSmsSendRun::ReturnUnsent(QList<Taken>& post)
{
    if (!m_fromSendList || !m_cursors.Record)
        return;
    for (const Taken& recipient : std::as_const(post)) {
        if (!m_cursors.Record->FindId(recipient.RecordId) ||
            m_cursors.Record->Get(SendList::SendStatus) != static_cast<int>(SendStatus::Attempted))
            continue;
        SetRecipientStatus(*m_cursors.Record, SendStatus::Pending, 0);
        m_host.RecipientAttempted(-1);
        --m_taken;
    }
    post.clear();
}

void TSmsSendRun::SetRow(int row, SmsRowIcon icon, const QString& status)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row].Icon = icon;
    m_rows[row].Status = status;
    if (m_view)
        m_view->RowsChanged(row, row);
}

void TSmsSendRun::RequestStop(bool pauseButton)
{
    QString question;
    int state = 2;
    if (pauseButton && m_host.AllowPause()) {
        question = "Are you sure you want to pause delivery?\r\n\r\nNote: You can restart the task later in the "
                   "Sending Tasks dialog";
        state = 1;
    } else {
        question = "Are you sure you want to cancel delivery?";
    }
    if (m_done || state == m_host.SendCancelled() || !Confirm(question))
        return;
    AddToDebugLog("dlgSmsSend.btnCancelClick", "New State=%d", state);
    m_host.SetSendCancelled(state);
}

void TSmsSendRun::RefreshDisplay(bool force)
{
    const int results = m_successes + m_failures;
    if (results > 0)
        m_secondsPerRecipient = m_host.GetAverageSendSeconds(results, kSmsMethod);
    if (!m_view || !m_pace.Due(force))
        return;
    TEmailServerRunProgress progress;
    const int total = std::max(m_recipientCount, m_recipientsDone);
    const int done = m_recipientsDone;
    progress.Percent = PercentDone(done, total);
    progress.ProgressText = Format("%d%% (%s of %s)", progress.Percent, FormatThousands(done), FormatThousands(total));
    progress.ApplicationTitle = "Quorvane (Sending - " + QString::number(progress.Percent) + "%)";
    progress.TaskLine = Format("Sending SMS to %s recipients", FormatThousands(m_recipientCount));
    progress.NameLabel = "Text:";
    progress.NameText = m_text;
    progress.SuccessRate = m_failures == 0
                               ? QStringLiteral("100%")
                               : Format("%d%% (%d failures)", PercentDone(m_successes, results), m_failures);
    progress.TimeTaken = DurationText(m_host.ElapsedSendSeconds(), false, true);
    if (results > 0 && m_secondsPerRecipient > 0) {
        progress.SendSpeed = Format("%d per minute", static_cast<int>(60 / m_secondsPerRecipient));
        progress.TimeRemaining = TimeRemainingText(
            {.Sent = done, .Total = total, .Method = kSmsMethod, .SecondsPerRecipient = m_secondsPerRecipient});
    }
    m_view->ProgressChanged(progress);
}

void TSmsSendRun::Close(bool ok)
{
    if (m_done)
        return;
    m_done = true;
    m_result = ok;
    m_cursors.Close(
        [this](const QString& error) { m_host.AddToSendLog("Error encountered flushing buffers: " + error); });
    RefreshDisplay(true);
    if (m_view)
        m_view->Closed(ok);
}
