#include "sending/amazon_ses_run.h"

#include "compose/computed_tokens.h"
#include "compose/personalization.h"
#include "compose/personalization_tokens.h"
#include "compose/personalized_attachments.h"
#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/inline_picture_marker.h"
#include "foundation/prompts.h"
#include "foundation/settings/debug_settings.h"
#include "foundation/text.h"
#include "net/mime_encoding.h"
#include "platform/events.h"
#include "platform/program_state.h"
#include "sending/amazon_attachments.h"
#include "sending/amazon_ses_client.h"
#include "sending/recipient_table.h"
#include "sending/sending_limits.h"
#include "sending/sending_profiles.h"
#include "store/table.h"

#include <QRegularExpression>

namespace {
constexpr int kMethod = 6;
constexpr qint64 kCountdownAboveMs = 3500;
constexpr int kPauseResult = 111;
constexpr int kAbortResult = 2;

QStringList ValueLines(const QString& text)
{
    QString normal = text;
    normal.replace("\r\n", "\n").replace('\r', '\n');
    return normal.split('\n', Qt::SkipEmptyParts);
}

int CountEntries(const QStringList& list)
{
    return static_cast<int>(
        std::count_if(list.begin(), list.end(), [](const QString& entry) { return !entry.trimmed().isEmpty(); }));
}

/// A header line of the composer's, with its folded lines joined; empty when it has none.
QString ComposerHeader(const TEmailServerMime& composer, const QString& name)
{
    for (const QString& line : composer.HeaderLines)
        if (line.startsWith(name + ':', Qt::CaseInsensitive))
            return QString(line.mid(name.size() + 1)).replace(QRegularExpression("\r?\n[ \t]+"), " ").trimmed();
    return {};
}
}  // namespace

TAmazonSesRun::TAmazonSesRun(TEmailServerRunHost& host, TEmailServerRunView* view) : m_host(host), m_view(view)
{
    m_composer.Charset = "iso-8859-1";
    m_composer.TextEncoding = TEncodingType::etQuotedPrintable;
}

TAmazonSesRun::~TAmazonSesRun()
{
    m_cursors.Walk.reset();
    m_cursors.Record.reset();
}

void TAmazonSesRun::InitializeSettings(const TAmazonSesRunSettings& settings)
{
    m_amazon = settings.Amazon;
    m_sender = settings.Sender;
    m_signature = settings.Signature;
    m_errorMode = settings.ErrorMode;
    AddToDebugLog("InitializeSettings", "AmazonSender.SesHost: %s", GetSesHost());
}

void TAmazonSesRun::SetRecipients(const TAmazonSesRecipients& recipients)
{
    m_fromSendList = recipients.FromSendList;
    m_list = recipients.List;
    m_fixedTo = recipients.FixedTo;
    m_fixedCc = recipients.FixedCc;
    m_fixedBcc = recipients.FixedBcc;
    m_maxCount = recipients.MaxCount;
    m_recipientCount = recipients.RecipientCount;
    if (m_recipientCount == 0) {
        if (m_fromSendList) {
            OpenTable();
            m_recipientCount = m_cursors.Walk ? static_cast<int>(m_cursors.Walk->RecordCount()) : 0;
        } else {
            m_recipientCount = static_cast<int>(m_list.size());
        }
    }
    m_recipientsPerMessage = std::clamp(recipients.RecipientsPerMessage, 1, kSesMostRecipientsPerMessage);
    m_recipientPosition = recipients.RecipientPosition;
    const bool noFixedTo = CountEntries(m_fixedTo) == 0;
    const int fixed = CountEntries(m_fixedTo) + CountEntries(m_fixedCc) + CountEntries(m_fixedBcc);
    if (noFixedTo &&
        ((m_recipientPosition == 2 && m_recipientCount == 1) || (m_recipientPosition == 1 && m_recipientCount >= 1)))
        m_recipientPosition = 0;
    if (m_recipientCount + fixed == 1 || m_recipientsPerMessage == 1)
        m_recipientPosition = 0;
}

void TAmazonSesRun::SetPersonalization(const TEmailServerPersonalization& personalization)
{
    m_personalization = personalization;
}

void TAmazonSesRun::SetMessage(const TVtMessage& message, const QStringList& attachments, bool personalize)
{
    m_message = message;
    m_plainText = message.GetPlainText();
    m_personalize = personalize;
    m_files.clear();
    m_pictures.clear();
    m_attachmentEntries = attachments;
    m_attachmentsPersonalized = false;
    for (const QString& entry : attachments) {
        if (entry.trimmed().isEmpty())
            continue;
        const CidMarker marker = ParseCidMarker(entry);
        const QString file = marker.IsMarker ? marker.FileName : entry;
        if (!IsSesAttachmentType(file, false))
            throw EError(Format("Cannot attach file, %s: This file type is not supported by Amazon SES.", file));
        if (HasPersonalizationField(entry))
            m_attachmentsPersonalized = true;
        if (!marker.IsMarker)
            m_files.append(entry);
        else if (m_message.HTML)
            m_pictures.append(marker.ContentId.isEmpty() ? marker.FileName : entry);
    }
    // Without personalization every message has this body; with it, each is built for its recipient.
    if (!m_personalize)
        m_prepared =
            BuildEmailMultipartBody(m_message.HTML ? m_message.Body : QString(), m_plainText, m_pictures, m_files);
}

void TAmazonSesRun::OpenTable()
{
    m_cursors.Open();
}

TAmazonSesRun::Built TAmazonSesRun::BuildEmailMultipartBody(const QString& html, const QString& plain,
                                                            const QStringList& pictures, const QStringList& attachments)
{
    AddToDebugLog("BuildEmailMultipartBody", "Start");
    m_composer.Reset();
    const QString encoding = Instance<TDebugSettings>().OverrideContentTransferEncoding.trimmed();
    m_composer.TextEncoding = encoding == "-"                                      ? TEncodingType::etNoEncoding
                              : encoding.compare("7BIT", Qt::CaseInsensitive) == 0 ? TEncodingType::et7Bit
                                                                                   : TEncodingType::etQuotedPrintable;
    AddToDebugLog("BuildEmailMultipartBody", "GetPlainText");
    m_composer.SetPlainText(plain.isEmpty() ? QStringLiteral("   ") : plain);
    if (!html.isEmpty()) {
        AddToDebugLog("BuildEmailMultipartBody", "GetHTML");
        m_composer.SetHtmlText(html);
        AddToDebugLog("BuildEmailMultipartBody", "Get embedded images");
        for (const QString& entry : pictures) {
            if (entry.trimmed().isEmpty())
                continue;
            AddToDebugLog("BuildEmailMultipartBody", "Add Graphic: %s", entry);
            const CidMarker marker = ParseCidMarker(entry);
            m_composer.AddFile(marker.IsMarker ? marker.FileName : entry, true, marker.ContentId);
        }
    }
    AddToDebugLog("BuildEmailMultipartBody", "Get attachments");
    for (const QString& file : attachments) {
        if (file.trimmed().isEmpty())
            continue;
        AddToDebugLog("BuildEmailMultipartBody", "Add Attachment: %s", file);
        m_composer.AddFile(file, false);
    }
    AddToDebugLog("BuildEmailMultipartBody", "BuildBody");
    m_composer.Build();
    Built built;
    built.Body = m_composer.Body();
    built.Boundary = m_composer.GetBoundary();
    // The header says what the composer made: mixed parts with their boundary, or a body of one part alone.
    const QString type = ComposerHeader(m_composer, "Content-Type");
    if (!type.startsWith("multipart/mixed", Qt::CaseInsensitive) || built.Boundary.isEmpty()) {
        built.ContentType = type;
        built.ContentTransferEncoding = ComposerHeader(m_composer, "Content-Transfer-Encoding");
    }
    AddToDebugLog("BuildEmailMultipartBody", "Boundary: %s", built.Boundary);
    AddToDebugLog("BuildEmailMultipartBody", "End: %d bytes", static_cast<int>(built.Body.size()));
    return built;
}

void TAmazonSesRun::Start()
{
    if (m_started)
        return;
    m_started = true;
    try {
        if (m_recipientCount <= 0)
            throw EError("No message recipients");
        AddToDebugLog("AmazonSender", "calling StartSend");
        StartSend();
    } catch (const std::exception& error) {
        const QString text = ErrorText(error);
        m_host.AddToSendLog("Commence Sending Error: " + text);
        m_host.SetLastError(text);
        if (m_errorMode != 0)
            ShowError(m_recipientCount <= 0 ? QStringLiteral("SENDING ERROR: no recipients specified for message")
                                            : "SES Sending Error: " + text);
        Close(false);
    }
}

void TAmazonSesRun::StartSend()
{
    if (m_host.SendLogFolderExists())
        m_host.AddToSendLog("Commencing SES Delivery via: " + GetSesHost());
    m_host.ResetRunVars();
    m_taken = m_messagesDone = m_successes = m_failures = m_messageNumber = 0;
    m_pace.Reset();
    if (m_personalize)
        m_recipientsPerMessage = 1;
    if (m_recipientsPerMessage < 2) {
        m_totalMessages = m_recipientCount;
        AddToDebugLog("StartSending", "TotalMessagesToSend: %d", m_totalMessages);
    } else {
        m_totalMessages = (m_recipientCount + m_recipientsPerMessage - 1) / m_recipientsPerMessage;
        AddToDebugLog("StartSending", "TotalMessagesToSend: %d (%d,%d)", m_totalMessages, m_recipientCount,
                      m_recipientsPerMessage);
    }
    if (m_fromSendList)
        OpenTable();
    RefreshDisplay(true);
    try {
        while (!m_done && GetNextRecipient(0, true)) {
            if (!SendNextMessage())
                return;
        }
    } catch (const std::exception& error) {
        const QString text = ErrorText(error);
        m_host.SetLastError(text);
        m_host.AddToSendLog("SES Send Error: " + text);
        if (m_errorMode != 0)
            ShowError(text);
        Close(false);
        return;
    }
    if (m_done)
        return;
    m_host.AddToSendLog("Completed sending");
    m_host.AddToSendLog("Success Count: " + QString::number(m_successes));
    m_host.AddToSendLog("Failure Count: " + QString::number(m_failures));
    Close(m_successes > 0);
}

bool TAmazonSesRun::SendNextMessage()
{
    Batch batch;
    batch.To = m_fixedTo;
    batch.Cc = m_fixedCc;
    batch.Bcc = m_fixedBcc;
    batch.To.removeAll(QString());
    batch.Cc.removeAll(QString());
    batch.Bcc.removeAll(QString());
    batch.FixedCount = static_cast<int>(batch.To.size() + batch.Cc.size() + batch.Bcc.size());
    if (batch.FixedCount > 0)
        IncrementSendingCountForCurrentRestrictedPeriod(kMethod, batch.FixedCount);
    const std::optional<Taken> next = GetNextRecipient(0, true);
    batch.Id = m_host.NewBatchID(next ? next->RowId : 0);

    QString subject = m_message.Subject;
    Built built;
    TSmtpAddress sender = m_sender;
    try {
        for (int n = 0; n < m_recipientsPerMessage; ++n) {
            std::optional<Taken> taken = GetNextRecipient(batch.Id, false);
            if (!taken)
                break;
            m_host.AddToSendLog("Adding Recipient: " + taken->Text);
            (m_recipientPosition == 0 ? batch.To : m_recipientPosition == 1 ? batch.Cc : batch.Bcc).append(taken->Text);
            batch.Recipients.append(*taken);
        }
        if (batch.Recipients.isEmpty()) {
            ReturnBatch(batch);
            return true;
        }

        if (m_personalize) {
            const Taken& recipient = batch.Recipients.first();
            QStringList values;
            if (m_fromSendList && !recipient.Values.isEmpty())
                values = recipient.Values;
            else
                m_host.AddToSendLog("Unable to get personalization fields for " + recipient.Address);
            // The random value is drawn anew for every message.
            ResetRandomFieldValue();
            const TSmtpAddress to = MakeSmtpAddress(recipient.Address, ExtractDisplayName(recipient.Text));
            const auto personalize = [&](const QString& text, bool html) {
                return m_personalization.Apply(text, html, to, m_sender,
                                               GetSendingSignatureText(m_signature, html, false), values);
            };
            sender = PersonalizedSender(m_sender, [&](const QString& text) { return personalize(text, false); });
            m_host.AddToSendLog("Getting Data for " + recipient.Address);
            const QString plain = personalize(m_plainText, false);
            const QString html = m_message.HTML ? personalize(m_message.Body, true) : QString();
            QStringList files = m_files;
            QStringList pictures = m_pictures;
            if (m_attachmentsPersonalized) {
                const QStringList entries = GetPersonalizedAttachments(
                    {.Entries = m_attachmentEntries,
                     .Recipient = to,
                     .ReportMissing = [this](const QString& line) { m_host.AddToSendLog(line); },
                     .CurrentYearText = m_personalization.CurrentYearText,
                     .DateFormat = m_personalization.DateFormat,
                     .Sender = m_sender,
                     .Defaults = m_personalization.Defaults.isEmpty() ? std::nullopt
                                                                      : std::optional(m_personalization.Defaults),
                     .Values = values,
                     .Tokens = m_personalization.Tokens});
                files.clear();
                pictures.clear();
                for (const QString& entry : entries) {
                    const CidMarker marker = ParseCidMarker(entry);
                    const QString file = marker.IsMarker ? marker.FileName : entry;
                    if (!file.trimmed().isEmpty() && !IsSesAttachmentType(file, false))
                        throw EError(
                            Format("Cannot attach file, %s: This file type is not supported by Amazon SES.", file));
                    if (!marker.IsMarker)
                        files.append(entry);
                    else if (m_message.HTML)
                        pictures.append(marker.ContentId.isEmpty() ? marker.FileName : entry);
                }
            }
            built = BuildEmailMultipartBody(html, plain, pictures, files);
            if (HasPersonalizationField(subject))
                subject = personalize(subject, false);
        } else {
            built = m_prepared;
        }

        if (GetAmazonRequiredWaitMS() > kCountdownAboveMs) {
            const int seconds = static_cast<int>((GetAmazonRequiredWaitMS() - 500) / 1000);
            const int result = m_host.DelaySendingOfNextMessage(seconds);
            if (result == kAbortResult)
                RequestStop(false);
            else if (result == kPauseResult)
                RequestStop(true);
            if (m_host.SendCancelled() != 0) {
                ReturnBatch(batch);
                Close(false);
                return false;
            }
        }
    } catch (...) {
        // Nothing was posted: the rows wait for the next run.
        ReturnBatch(batch);
        throw;
    }

    const bool several = m_recipientsPerMessage > 1;
    TEmailServerRunRow row;
    row.Caption = several ? Format("Message #%d", ++m_messageNumber) : batch.Recipients.first().Address;
    row.Status = "Sending...";
    row.Icon = RunRowIcon::Sending;
    row.BatchId = batch.Id;
    m_rows.append(row);
    const int rowIndex = static_cast<int>(m_rows.size() - 1);
    NotifyRow(rowIndex);
    LetEventsThrough();

    SesCall call{.AccessKeyId = m_amazon.AccessKeyId,
                 .SecretAccessKey = m_amazon.SecretAccessKey,
                 .ShowErrors = m_errorMode != 0,
                 .DataSent =
                     [](const QByteArray& data) {
                         if (DebugLogEnabled())
                             AddToDebugLog("Amazon Send", QString::fromUtf8(data));
                     },
                 .DataReceived = [this](const QByteArray& data) { m_host.AddToSendLog(QString::fromUtf8(data)); }};
    // The row's own address decides: its display text alone could hide a second address in a line break.
    QString response;
    for (const Taken& taken : std::as_const(batch.Recipients))
        if (response.isEmpty())
            response = SesAddressProblem(taken.Address);
    const bool ok = response.isEmpty() &&
                    SesSendMultipartEmail(call,
                                          {.MaxSendRate = Instance<SendingLimits>().Amazon.MaxRecipPerSecond,
                                           .Header = {.From = sender.GetDisplayText(),
                                                      .To = batch.To,
                                                      .Cc = batch.Cc,
                                                      .Bcc = batch.Bcc,
                                                      .Subject = subject,
                                                      .Boundary = built.Boundary,
                                                      .Charset = m_composer.Charset,
                                                      .ContentType = built.ContentType,
                                                      .ContentTransferEncoding = built.ContentTransferEncoding},
                                           .Body = built.Body},
                                          response);
    RecordResult(batch, rowIndex, ok, response);
    ++m_messagesDone;
    RefreshDisplay();
    if (Stopped()) {
        Close(false);
        return false;
    }
    return true;
}

std::optional<TAmazonSesRun::Taken> TAmazonSesRun::GetNextRecipient(int batchId, bool peek)
{
    if (Stopped())
        return std::nullopt;
    Taken taken;
    if (!m_fromSendList) {
        if (m_list.isEmpty())
            return std::nullopt;
        taken.Text = OneLine(m_list.first()).trimmed();
        taken.Address = ExtractEmailAddress(m_list.first());
        if (taken.Address.isEmpty())
            taken.Address = m_list.first().trimmed();
        if (!peek) {
            m_list.removeFirst();
            ++m_taken;
        }
        return taken;
    }
    if (m_maxCount > 0 && m_taken >= m_maxCount) {
        AddToDebugLog("_GetNextRecipient", "Exceeded Max Send Count: %d", m_maxCount);
        return std::nullopt;
    }
    if (ExceededMaximumSendingCountForPeriod(kMethod)) {
        m_host.SetLimitReached();
        AddToDebugLog("_GetNextRecipient", "Exceeded ISP Sending Limit of: %d",
                      Instance<SendingLimits>().Amazon.MaxRecipientsPerDay);
        return std::nullopt;
    }
    if (!m_cursors.Walk)
        return std::nullopt;
    // The first waiting row in table order, through the status index: the rows already sent are never stepped over.
    if (!m_cursors.Walk->Locate({SendList::SendStatus.Name}, {static_cast<int>(SendStatus::Pending)},
                                {.CaseInsensitive = false}))
        return std::nullopt;
    taken.RowId = m_cursors.Walk->Get(SendList::Index);
    taken.Address = m_cursors.Walk->Get(SendList::Email).trimmed();
    taken.Text = FormatAddressWithName(taken.Address, m_cursors.Walk->Get(SendList::FullName));
    taken.Values = ValueLines(m_cursors.Walk->Get(SendList::PersonalizedFields));
    if (peek)
        return taken;
    // Committed before the message leaves: after a crash the row shows that it may have gone out.
    SetRecipientStatus(*m_cursors.Walk, SendStatus::Attempted, batchId);
    m_host.RecipientAttempted(1);
    ++m_taken;
    IncrementSendingCountForCurrentRestrictedPeriod(kMethod, 1);
    return taken;
}

void TAmazonSesRun::ReturnBatch(const Batch& batch)
{
    int returned = 0;
    for (const Taken& taken : batch.Recipients) {
        if (taken.RowId > 0 && m_cursors.Record && m_cursors.Record->FindId(taken.RowId) &&
            m_cursors.Record->Get(SendList::SendStatus) == static_cast<int>(SendStatus::Attempted)) {
            SetRecipientStatus(*m_cursors.Record, SendStatus::Pending, 0);
            m_host.RecipientAttempted(-1);
            ++returned;
        } else if (taken.RowId == 0) {
            ++returned;
        }
    }
    if (!m_fromSendList) {
        // The plain list's entries go back to its head, in their order.
        for (auto it = batch.Recipients.rbegin(); it != batch.Recipients.rend(); ++it)
            m_list.prepend(it->Text);
        m_taken -= static_cast<int>(batch.Recipients.size());
    } else {
        m_taken -= returned;
        if (returned > 0)
            IncrementSendingCountForCurrentRestrictedPeriod(kMethod, -returned);
    }
    if (batch.FixedCount > 0)
        IncrementSendingCountForCurrentRestrictedPeriod(kMethod, -batch.FixedCount);
    if (m_cursors.Walk)
        m_cursors.Walk->GetDatabase().Flush();
}

void TAmazonSesRun::RecordResult(const Batch& batch, int rowIndex, bool ok, const QString& response)
{
    TEmailServerRunRow& row = m_rows[rowIndex];
    const QString shown = batch.Recipients.size() == 1 ? batch.Recipients.first().Text : row.Caption;
    if (ok) {
        m_host.AddToSendLog("Successful send for " + shown);
        row.Icon = RunRowIcon::Sent;
        row.Status = "Sent Successfully";
    } else {
        row.Icon = RunRowIcon::Error;
        row.Status = "Error: " + response;
    }
    NotifyRow(rowIndex);
    if (m_fromSendList) {
        for (const Taken& taken : batch.Recipients) {
            if (!m_cursors.Record || !m_cursors.Record->FindId(taken.RowId))
                continue;
            SetRecipientStatus(*m_cursors.Record, ok ? SendStatus::Sent : SendStatus::Failed, 0);
            if (ok) {
                m_host.RecipientSucceeded(taken.Address);
                ++m_successes;
            } else {
                m_host.RecipientFailed(taken.Address, response);
                ++m_failures;
            }
        }
        if (m_cursors.Walk)
            m_cursors.Walk->GetDatabase().Flush();
    } else {
        ++(ok ? m_successes : m_failures);
    }
    if (ok)
        return;
    if (m_errorMode != 0)
        m_host.ShowSendError("Delivery via SES failed: \r\n\r\n" + response, m_errorMode);
    m_host.AddToSendLog(Format("Major Sending Error for %s: %s", shown, response));
    m_host.SetLastError(response);
}

void TAmazonSesRun::RequestStop(bool pauseButton)
{
    const bool pause = pauseButton && m_host.AllowPause();
    const int state = pause ? 1 : 2;
    const QString question = pause ? QStringLiteral("Are you sure you want to pause delivery?\r\n\r\nNote: You can "
                                                    "restart the task later in the Sending Tasks dialog")
                                   : QStringLiteral("Are you sure you want to cancel delivery?");
    if (state == m_host.SendCancelled() || !Confirm(question))
        return;
    AddToDebugLog("dlgSesSend.btnCancelClick", "New State=%d", state);
    m_host.SetSendCancelled(state);
}

bool TAmazonSesRun::Stopped() const
{
    const int state = m_host.SendCancelled();
    return state == 1 || state == 2;
}

void TAmazonSesRun::Close(bool ok)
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

void TAmazonSesRun::NotifyRow(int row)
{
    if (m_view)
        m_view->RowChanged(row);
}

void TAmazonSesRun::RefreshDisplay(bool force)
{
    const int results = m_successes + m_failures;
    const double perMessage = results > 0 ? m_host.GetAverageSendSeconds(m_messagesDone, kMethod) : 0;
    if (!m_view || !m_pace.Due(force))
        return;
    TEmailServerRunProgress progress;
    const int total = m_totalMessages;
    const int done = std::min(m_messagesDone, std::max(total, 0));
    progress.Percent = PercentDone(done, total);
    progress.ProgressText = Format("%d%% (%s of %s)", progress.Percent, FormatThousands(done), FormatThousands(total));
    progress.ApplicationTitle = "Quorvane (Sending - " + QString::number(progress.Percent) + "%)";
    progress.TaskLine = Format("Sending Emails to %s recipients", FormatThousands(m_recipientCount));
    progress.NameLabel = "Subject:";
    progress.NameText = m_message.Subject;
    if (results > 0)
        progress.SuccessRate = m_failures == 0
                                   ? QStringLiteral("100%")
                                   : Format("%d%% (%d failures)", PercentDone(m_successes, results), m_failures);
    progress.TimeTaken = DurationText(m_host.ElapsedSendSeconds(), false, true);
    if (m_messagesDone > 0) {
        if (perMessage > 0)
            progress.SendSpeed = Format("%d per minute", static_cast<int>(60 / perMessage));
        progress.TimeRemaining =
            TimeRemainingText({.Sent = done, .Total = total, .Method = kMethod, .SecondsPerRecipient = perMessage});
    }
    m_view->ProgressChanged(progress);
}
