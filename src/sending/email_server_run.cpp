#include "sending/email_server_run.h"

#include "compose/computed_tokens.h"
#include "compose/personalization.h"
#include "compose/personalization_tokens.h"
#include "compose/personalized_attachments.h"
#include "database/member_lookup.h"
#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/format.h"
#include "foundation/ini_file.h"
#include "foundation/ini_values.h"
#include "foundation/inline_picture_marker.h"
#include "foundation/prompts.h"
#include "foundation/settings/debug_settings.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/settings_folder.h"
#include "foundation/text.h"
#include "members/bounces.h"
#include "members/member_records.h"
#include "net/email_text.h"
#include "net/mail_network.h"
#include "net/mime_encoding.h"
#include "net/socket_errors.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/program_state.h"
#include "sending/delivery_settings.h"
#include "sending/recipient_table.h"
#include "sending/run_observer.h"
#include "sending/sending_limits.h"
#include "sending/sending_profiles.h"
#include "store/table.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>

namespace {
constexpr char kValidDomainsFile[] = "ValidateValidDomains.txt";
constexpr char kInvalidDomainsFile[] = "ValidateInvalidDomains.txt";
constexpr char kDomainNotFound[] = "Domain not Found!";
// Never queried: relay sessions resolve their host themselves; the engine only wants a server to start with.
constexpr char kRelayDnsServer[] = "1.1.1.1";
constexpr int kPauseResult = 111;
constexpr int kAbortResult = 2;

QStringList TextLines(const QString& text)
{
    QString normal = text;
    normal.replace("\r\n", "\n").replace('\r', '\n');
    return normal.split('\n');
}

bool NeedsQuoting(const QString& name)
{
    return std::any_of(name.begin(), name.end(), [](QChar c) { return QStringLiteral("()<>[]:;@\\,.\"").contains(c); });
}

/// Adds a domain to a sorted list that ignores case and repeats.
void AddDomain(QStringList& list, const QString& domain)
{
    if (domain.isEmpty())
        return;
    const auto at = std::lower_bound(list.begin(), list.end(), domain, [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    if (at != list.end() && at->compare(domain, Qt::CaseInsensitive) == 0)
        return;
    list.insert(at, domain);
}

bool HasDomain(const QStringList& list, const QString& domain)
{
    const auto at = std::lower_bound(list.begin(), list.end(), domain, [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return at != list.end() && at->compare(domain, Qt::CaseInsensitive) == 0;
}

QStringList ReadLines(const QString& fileName)
{
    QStringList lines;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return lines;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

void WriteLines(const QString& fileName, const QStringList& lines)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    QTextStream out(&file);
    for (const QString& line : lines)
        out << line << '\n';
}

QString BareAddress(const QString& text)
{
    const QString address = ExtractEmailAddress(text);
    return address.isEmpty() ? text.trimmed() : address;
}
}  // namespace

// The host's defaults.

void TEmailServerRunHost::AddToSendLog(const QString& text, bool)
{
    AddToDebugLog("SEND LOG", text);
}

int TEmailServerRunHost::SendCancelled() const
{
    return static_cast<int>(ProcessingState());
}

void TEmailServerRunHost::SetSendCancelled(int state)
{
    ProcessingState() = state == 1 ? RunState::Pause : state == 2 ? RunState::Cancel : RunState::Running;
}

bool TEmailServerRunHost::AllowPause() const
{
    return Instance<SendingRunFlags>().AllowPause;
}

void TEmailServerRunHost::ShowSendLogWindow()
{
    Instance<SendingRunObserver>().ShowSendLogWindow();
}

void TEmailServerRunHost::ResetRunVars()
{
    ResetSendingRunFlags();
    m_averageMs = 0;
    m_clock.start();
}

int TEmailServerRunHost::ElapsedSendSeconds() const
{
    return m_clock.isValid() ? static_cast<int>(m_clock.elapsed() / 1000) : 0;
}

double TEmailServerRunHost::GetAverageSendSeconds(int done, int)
{
    if (done <= 0 || !m_clock.isValid())
        return 0;
    const double sample = static_cast<double>(m_clock.elapsed()) / done;
    if (sample > 0)
        m_averageMs = (sample + 30 * (m_averageMs != 0 ? m_averageMs : sample)) / 31;
    return m_averageMs / 1000;
}

int TEmailServerRunHost::NewBatchID(qint64 recordId)
{
    auto* random = QRandomGenerator::global();
    if (recordId > 0)
        return static_cast<int>(recordId * 100 + random->bounded(1, 99));
    return 3 + static_cast<int>(random->bounded(2147483637u));
}

void TEmailServerRunHost::RecipientSucceeded(const QString& address)
{
    ++SuccessCount;
    AddToSendLog(Format("%s: SUCCESS at %s", address, DateTimeToFileText(Now())));
}

void TEmailServerRunHost::RecipientFailed(const QString& address, const QString& error)
{
    ++FailureCount;
    AddToSendLog(Format("%s: FAILURE at %s%s", address, DateTimeToFileText(Now()),
                        error.trimmed().isEmpty() ? QString() : " (" + error.trimmed() + ")"));
}

void TEmailServerRunHost::ShowSendError(const QString& text, int errorMode)
{
    if (errorMode != 0)
        ::ShowSendError(text, errorMode == 1);
}

int TEmailServerRunHost::DelaySendingOfNextMessage(int seconds)
{
    switch (::DelaySendingOfNextMessage(seconds, true)) {
    case PacingResult::Abort: return kAbortResult;
    case PacingResult::Pause: return kPauseResult;
    case PacingResult::SendNow:
    case PacingResult::SkipAll: break;
    }
    return 0;
}

void TEmailServerRunOptions::Load(const IniFile& ini)
{
    UseMXLookUpForDomainValidation = IniReadBool(ini, "Servers", "UseMXLookUpForDomainValidation", false);
}

void TEmailServerRunOptions::Save(IniFile& ini) const
{
    IniWriteBool(ini, "Servers", "UseMXLookUpForDomainValidation", UseMXLookUpForDomainValidation);
}

// The run.

TEmailServerRun::TEmailServerRun(TEmailServerRunHost& host, TEmailServerRunView* view)
    : m_host(host), m_view(view), m_engine(*this), m_options(Instance<TEmailServerRunOptions>())
{
    m_engine.XMailer = Instance<TSendingSettings>().GetXMailer();
    m_engine.Port = "25";
    m_composer.Charset = "iso-8859-1";
    m_composer.TextEncoding = TEncodingType::etQuotedPrintable;
    m_displayTimer.setInterval(1000);
    QObject::connect(&m_displayTimer, &QTimer::timeout, [this] { OnDisplayTimer(); });
}

TEmailServerRun::~TEmailServerRun()
{
    m_displayTimer.stop();
    m_cursors.Walk.reset();
    m_cursors.Record.reset();
}

void TEmailServerRun::SetValidationMode(bool on)
{
    m_validation = on;
}

void TEmailServerRun::SetValidateMethod(int method)
{
    m_validateMethod = method;
    m_engine.ValidateType = method == 2 ? TValidateType::FullMXValidate : TValidateType::DomainValidateOnly;
}

bool TEmailServerRun::DomainChecks() const
{
    return m_validation && m_engine.ValidateType == TValidateType::DomainValidateOnly;
}

QString TEmailServerRun::EncodeHeaderText(const QString& text) const
{
    const QString line = OneLine(text);
    const QString charset = m_engine.CharSet.trimmed();
    if (charset.isEmpty() || charset.compare("iso-8859-1", Qt::CaseInsensitive) == 0 ||
        charset.compare("Windows-1252", Qt::CaseInsensitive) == 0)
        return line;
    const bool needs =
        std::any_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 32 || c.unicode() > 127; });
    return needs ? EncodedWord(line, charset) : line;
}

QString TEmailServerRun::EncodeAddressText(const QString& text) const
{
    const QString line = OneLine(text).trimmed();
    const QString address = ExtractEmailAddress(line);
    if (address.isEmpty())
        return EncodeHeaderText(line);
    const QString name = CleanDisplayName(ExtractDisplayName(line));
    if (name.isEmpty())
        return address;
    // Only the name is encoded: the address must stay readable for servers and for the session.
    QString shown = EncodeHeaderText(name);
    if (shown == name && NeedsQuoting(name))
        shown = '"' + QString(name).replace('\\', "\\\\").replace('"', "\\\"") + '"';
    return shown + " <" + address + '>';
}

void TEmailServerRun::InitializeSettings(const TEmailServerRunSettings& settings)
{
    m_direct = settings.Direct;
    m_processUndeliverable = settings.ProcessUndeliverable;
    m_connectTimeOut = settings.ConnectTimeOut;
    m_sendTimeOut = settings.SendTimeOut;
    m_errorMode = settings.ErrorMode;
    m_connections = std::max(1, settings.Connections);
    m_engine.SetDns(QString());
    if (m_direct) {
        m_engine.SetHostType(THostType::htInternal);
    } else {
        m_engine.SetHostType(THostType::htExternal);
        m_engine.Host = settings.RelayHost.trimmed();
    }
    m_engine.OnlyConnectOnce = Instance<TSendingSettings>().PersistentMultiSMTPSend;
    m_engine.Signon.clear();
    m_sender = settings.Sender;
    m_signature = settings.Signature;
    m_engine.SetConnections(m_connections);
    m_engine.From = OneLine(m_sender.GetAddress()).trimmed();
    m_engine.HeaderFrom = EncodeAddressText(m_sender.GetDisplayText());
    m_engine.RequestReadReceipt = settings.ReadReceipt;
    AddToDebugLog("InitializeSettings", "EmailServer.From: %s", m_engine.From);
    AddToDebugLog("InitializeSettings", "EmailServer.HeaderFrom: %s", m_engine.HeaderFrom);
    AddToDebugLog("InitializeSettings", "EmailServer.PersistentMultiSMTPSend: %s",
                  m_engine.OnlyConnectOnce ? "True" : "False");
}

void TEmailServerRun::SetRecipients(const TEmailServerRecipients& recipients)
{
    m_taskMode = recipients.TaskMode;
    m_plainList = recipients.PlainList;
    m_recipientsPerMessage = std::max(1, recipients.RecipientsPerMessage);
    m_maxSendCount = recipients.MaxSendCount;
    m_fixedTo = recipients.FixedTo;
    m_fixedCc = recipients.FixedCc;
    m_fixedBcc = recipients.FixedBcc;
    m_exclusionList = recipients.ExclusionList;
    m_recipientCount = recipients.RecipientCount;
    if (m_recipientCount == 0) {
        if (m_taskMode) {
            OpenTable();
            m_recipientCount = m_cursors.Walk ? static_cast<int>(m_cursors.Walk->RecordCount()) : 0;
        } else {
            m_recipientCount = static_cast<int>(m_plainList.size());
        }
    }
    const qsizetype all = m_recipientCount + m_fixedTo.size() + m_fixedCc.size() + m_fixedBcc.size();
    m_recipientPosition = all == 1 || recipients.RecipientsPerMessage == 1 ? 0 : recipients.RecipientPosition;
}

void TEmailServerRun::SetPersonalization(const TEmailServerPersonalization& personalization)
{
    m_personalization = personalization;
}

void TEmailServerRun::SetMessage(const TVtMessage& message, const QStringList& attachments, bool personalized)
{
    m_subject = message.Subject;
    m_htmlText = message.Body;
    m_plainText = message.GetPlainText();
    m_isHtml = message.HTML;
    m_personalized = personalized;
    m_engine.ContentType = m_isHtml ? TContentType::ctMultiPart : TContentType::ctPlainText;
    m_attachmentEntries = attachments;
    m_files.clear();
    m_pictures.clear();
    m_personalizedAttachments = false;
    for (const QString& entry : attachments) {
        if (entry.trimmed().isEmpty())
            continue;
        if (HasPersonalizationField(entry))
            m_personalizedAttachments = true;
        const CidMarker marker = ParseCidMarker(entry);
        if (!marker.IsMarker)
            m_files.append(entry);
        else if (m_isHtml)
            m_pictures.append(marker.ContentId.isEmpty() ? marker.FileName : entry);
    }
    // Entries with tokens name a file only for each recipient; the sessions get the fixed ones.
    QStringList fixedFiles;
    for (const QString& file : std::as_const(m_files))
        if (!HasPersonalizationField(file))
            fixedFiles.append(file);
    m_engine.SetAttachments(fixedFiles);
    m_engine.SetHtmlGraphicFiles(m_pictures);
    if (!(m_personalized && m_personalizedAttachments))
        BuildEmailBody(m_htmlText, m_plainText, m_attachmentEntries);
    m_engine.SetPriority(message.Urgent ? TPriorityType::ptHigh : TPriorityType::ptNormal);
}

void TEmailServerRun::OpenTable()
{
    m_cursors.Open();
}

void TEmailServerRun::BuildEmailBody(const QString& html, const QString& plain, const QStringList& attachments)
{
    AddToDebugLog("BuildEmailBody", "Start");
    m_composer.Reset();
    if (m_engine.HostType() == THostType::htInternal) {
        m_composer.SetMessageId(ExtractDomain(m_sender.GetAddress()).toLower());
        AddToDebugLog("BuildEmailBody", "Message-ID: %s", m_composer.GetMessageId());
    }
    const QString encoding = Instance<TDebugSettings>().OverrideContentTransferEncoding.trimmed();
    m_composer.TextEncoding = encoding == "-"                                      ? TEncodingType::etNoEncoding
                              : encoding.compare("7BIT", Qt::CaseInsensitive) == 0 ? TEncodingType::et7Bit
                                                                                   : TEncodingType::etQuotedPrintable;
    QStringList pictures;
    QStringList files;
    for (const QString& entry : attachments) {
        if (entry.trimmed().isEmpty())
            continue;
        const CidMarker marker = ParseCidMarker(entry);
        if (!marker.IsMarker)
            files.append(entry);
        else if (m_isHtml)
            pictures.append(entry);
    }
    // A plain message whose attachments are named for each recipient is made here too, with the files found for
    // this recipient: the sessions would get the names with their tokens.
    const bool multipart = m_isHtml || (m_personalizedAttachments && !files.isEmpty());
    if (!multipart) {
        AddToDebugLog("BuildEmailBody", "Multipart: False");
        m_body = m_isHtml ? html : plain;
        m_multiPartHeader.clear();
        return;
    }
    AddToDebugLog("BuildEmailBody", "GetPlainText");
    m_composer.SetPlainText(plain.isEmpty() ? QStringLiteral("   ") : plain);
    if (m_isHtml) {
        AddToDebugLog("BuildEmailBody", "GetHTML");
        m_composer.SetHtmlText(html);
        AddToDebugLog("BuildEmailBody", "Get embedded images");
        for (const QString& entry : std::as_const(pictures)) {
            AddToDebugLog("BuildEmailBody", "Add Graphic: %s", entry);
            const CidMarker marker = ParseCidMarker(entry);
            m_composer.AddFile(marker.FileName, true, marker.ContentId);
        }
    }
    AddToDebugLog("BuildEmailBody", "Get attachments");
    for (const QString& file : std::as_const(files)) {
        AddToDebugLog("BuildEmailBody", "Add Attachment: %s", file);
        m_composer.AddFile(file, false);
    }
    AddToDebugLog("BuildEmailBody", "BuildBody");
    m_composer.Build();
    m_body = QString::fromLatin1(m_composer.Body());
    // The session writes this after "Content-Type:" and adds its own Mime-Version, so that line comes first and
    // the composer's Mime-Version is left out.
    QStringList contentType;
    QStringList others;
    bool inContentType = false;
    for (const QString& line : std::as_const(m_composer.HeaderLines)) {
        for (const QString& part : TextLines(line)) {
            if (part.isEmpty())
                continue;
            const bool continuation = part.startsWith(' ') || part.startsWith('\t');
            if (!continuation)
                inContentType = part.startsWith("Content-Type:", Qt::CaseInsensitive);
            if (!continuation && part.startsWith("Mime-Version:", Qt::CaseInsensitive))
                continue;
            (inContentType ? contentType : others).append(part);
        }
    }
    m_multiPartHeader = (contentType + others).join("\r\n");
    AddToDebugLog("BuildEmailBody", "End, Body: \r\n%s", m_body);
}

void TEmailServerRun::Start()
{
    if (m_started)
        return;
    m_started = true;
    try {
        if (m_recipientCount < 1)
            throw EError("No message recipients");
        AddToDebugLog("EmailServer", "calling StartSend");
        StartSending();
    } catch (const std::exception& error) {
        const QString text = ErrorText(error);
        m_host.AddToSendLog("Commence Sending Error: " + text);
        m_host.SetLastError(text);
        if (m_errorMode != 0)
            ShowError(m_recipientCount < 1 ? QStringLiteral("SENDING ERROR: no recipients specified for message")
                                           : QStringLiteral("SMTP Server Sending Error.  You can change your sending "
                                                            "method under File > Options, Sending."));
        Close(false);
    }
}

void TEmailServerRun::StartSending()
{
    try {
        if (m_validation) {
            if (m_validateMethod == 0)
                LoadDomainCaches();
            m_direct = true;
            m_engine.SetHostType(THostType::htInternal);
        }
        QString dns = m_engine.Dns();
        if (dns.isEmpty())
            dns = Instance<MailNetwork>().DnsServer;
        if (dns.isEmpty())
            dns = TEmailServer::GetSystemDnsServer(1);
        if (dns.isEmpty())
            dns = TEmailServer::GetSystemDnsServer(2);
        if (m_direct) {
            m_host.AddToSendLog("DNS Server: " + dns);
            if (m_errorMode != 0 && dns.isEmpty())
                throw EError("Your DNS server could not be determined/accessed.  Ensure that your firewall does not "
                             "prevent Quorvane from accessing the Internet.");
            if (m_host.SendLogFolderExists())
                m_host.AddToSendLog("Commencing Send via Internal Server");
        } else {
            if (dns.isEmpty())
                dns = kRelayDnsServer;
            if (m_host.SendLogFolderExists())
                m_host.AddToSendLog("Commencing Send via server: " + m_engine.Host);
            if (m_engine.Host.trimmed().isEmpty())
                throw EError("You have not specified an SMTP server to connect to.");
        }
        m_engine.SetDns(dns);
        m_engine.DomainCheckByMx = m_options.UseMXLookUpForDomainValidation;

        m_host.ResetRunVars();
        m_taken = m_messageNumber = m_processed = m_successes = m_failures = m_unchecked = 0;
        m_secondsPerMessage = 0;
        m_pace.Reset();
        if (m_direct || m_validation || m_personalized)
            m_recipientsPerMessage = 1;
        if (m_recipientsPerMessage < 2) {
            m_totalMessages = m_recipientCount;
            AddToDebugLog("StartSending", "TotalMessagesToSend: %d", m_totalMessages);
        } else {
            m_totalMessages = (m_recipientCount + m_recipientsPerMessage - 1) / m_recipientsPerMessage;
            AddToDebugLog("StartSending", "TotalMessagesToSend: %d (%d,%d)", m_totalMessages, m_recipientCount,
                          m_recipientsPerMessage);
        }
        RefreshDisplay();
        m_engine.SetTimeOut(std::max(200, 2 * m_connectTimeOut + m_sendTimeOut));
        m_engine.SetSubject(EncodeHeaderText(m_subject));
        if (m_personalized) {
            m_engine.SetBody({});
            m_engine.SetMultiPartHeader(QString());
        } else {
            m_engine.SetBody(TextLines(m_body));
            m_engine.SetMultiPartHeader(m_multiPartHeader);
        }
        m_engine.SetSendStyle(TSendStyle::Selective);
        m_engine.SetServerAction(m_validation ? TServerAction::Manual : TServerAction::SendMail);
        if (m_taskMode)
            OpenTable();
        const int rows = std::min(m_connections, m_totalMessages);
        AddToDebugLog("StartSending", "Call FillListView (%d,%d)", m_connections, m_totalMessages);
        if (!FillListView(rows)) {
            // A quick validation may settle every address from the earlier runs' results: then nothing is left to
            // check, and the run is complete.
            if (m_validation && m_successes + m_failures > 0) {
                Finished(true);
                return;
            }
            throw EError("There are no recipients for this message.");
        }
        m_host.AddToSendLog("Connecting...");
        m_engine.StartRun();
        for (TEmailServerRunRow& row : m_rows)
            row.Started = !row.Caption.isEmpty();
        if (DomainChecks())
            for (int index = 0; index < m_engine.Connections() && index < m_rows.size(); ++index)
                m_engine.ValidateRecipient(index);
        m_displayTimer.start();
    } catch (const std::exception& error) {
        // Rows taken for sessions that never started go back to waiting.
        for (int index = 0; index < m_rows.size(); ++index)
            if (!m_rows[index].Started)
                ReleaseRow(index);
        const QString text = ErrorText(error);
        m_host.SetLastError(text);
        if (m_errorMode != 0)
            ShowError(text);
        m_host.AddToSendLog("Build Body Error: " + text);
        Close(false);
    }
}

std::optional<TEmailServerRun::TakenRecipient> TEmailServerRun::GetNextRecipient(int batchId, bool peek)
{
    const int state = m_host.SendCancelled();
    if (state == 1 || state == 2)
        return std::nullopt;
    if (!m_taskMode) {
        if (m_plainList.isEmpty())
            return std::nullopt;
        TakenRecipient taken{.Text = m_plainList.first()};
        if (!peek)
            m_plainList.removeFirst();
        return taken;
    }
    if (m_maxSendCount > 0 && m_taken >= m_maxSendCount) {
        AddToDebugLog("_GetNextRecipient", "Exceeded Max Send Count: %d", m_maxSendCount);
        return std::nullopt;
    }
    if (!m_validation && ExceededMaximumSendingCountForPeriod(Method())) {
        m_host.SetLimitReached();
        AddToDebugLog("_GetNextRecipient", "Exceeded ISP Sending Limit of: %d",
                      Instance<TSendingRestrictions>().CountRestrictionMaxRecipients);
        return std::nullopt;
    }
    if (!m_cursors.Walk)
        return std::nullopt;
    // The walk goes on from where the last look left it, so that a row settled on the way is settled once.
    if (!m_walkStarted) {
        m_cursors.Walk->First();
        m_walkStarted = true;
    }
    for (; !m_cursors.Walk->Eof(); m_cursors.Walk->Next()) {
        if (m_cursors.Walk->Get(SendList::SendStatus) != static_cast<int>(SendStatus::Pending))
            continue;
        const QString address = m_cursors.Walk->Get(SendList::Email).trimmed();
        const QString text = FormatAddressWithName(address, m_cursors.Walk->Get(SendList::FullName));
        if (DomainChecks()) {
            const QString domain = ExtractDomain(address, true, true);
            if (HasDomain(m_validDomains, domain)) {
                ++m_processed;
                RecordValidation(address, true, QString());
                m_host.AddToSendLog(Format("Skipping domain that is already confirmed: %s", domain));
                RefreshDisplay();
                continue;
            }
            if (HasDomain(m_invalidDomains, domain)) {
                ++m_processed;
                RecordValidation(address, false, kDomainNotFound);
                m_host.AddToSendLog(Format("Skipping domain that is already FAILED: %s", domain));
                RefreshDisplay();
                continue;
            }
        }
        if (m_direct && !m_exclusionList.isEmpty() && AddressInCommaList(address, m_exclusionList)) {
            ++m_processed;
            if (m_validation) {
                ++m_successes;
                m_host.AddToSendLog(Format("Skipping address from no check list: %s", address));
            } else {
                // Marked failed, once: left pending it would keep its task due for ever.
                m_host.AddToSendLog(Format("Skipping address from no send list: %s", address));
                ++m_taken;
                ++m_failures;
                SetRecipientStatus(*m_cursors.Walk, SendStatus::Failed, 0);
                m_host.RecipientAttempted(1);
                m_host.RecipientFailed(address, "Skipping address from no send list");
            }
            continue;
        }
        TakenRecipient taken{.Text = text,
                             .RecordId = m_cursors.Walk->Get(SendList::Index),
                             .Values = TextLines(m_cursors.Walk->Get(SendList::PersonalizedFields))};
        taken.Values.removeAll(QString());
        if (!m_validation && !peek) {
            // Committed before the message leaves: after a crash the row shows that it may have gone out.
            SetRecipientStatus(*m_cursors.Walk, SendStatus::Attempted, batchId);
            m_host.RecipientAttempted(1);
        }
        if (!peek)
            m_cursors.Walk->Next();
        return taken;
    }
    return std::nullopt;
}

std::optional<TEmailServerRun::TakenRecipient> TEmailServerRun::TakeRecipient(int batchId)
{
    std::optional<TakenRecipient> taken = GetNextRecipient(batchId, false);
    if (!taken)
        return taken;
    ++m_taken;
    if (!m_validation && m_taskMode)
        IncrementSendingCountForCurrentRestrictedPeriod(Method(), 1);
    return taken;
}

QString TEmailServerRun::NextMessageCaption()
{
    return Format("Message #%d", ++m_messageNumber);
}

void TEmailServerRun::AssignRow(int row, const std::optional<TakenRecipient>& taken, int batchId)
{
    TEmailServerRunRow& entry = m_rows[row];
    entry = TEmailServerRunRow();
    entry.BatchId = batchId;
    if (m_recipientsPerMessage == 1 && taken) {
        entry.Caption = taken->Text;
        entry.Address = EncodeAddressText(taken->Text);
        entry.Values = taken->Values;
        entry.RowAddresses = {BareAddress(taken->Text)};
        if (taken->RecordId > 0)
            entry.Rows = {taken->RecordId};
    } else {
        entry.Caption = NextMessageCaption();
        entry.Address = kPlaceholderRecipient;
    }
    entry.Status = "Connecting...";
    entry.Icon = RunRowIcon::Connecting;
    m_engine.SetRecipientLine(row, entry.Address);
}

bool TEmailServerRun::FillListView(int count)
{
    m_rows.clear();
    m_engine.SetRecipients({});
    for (int index = 0; index < count; ++index) {
        const std::optional<TakenRecipient> next = GetNextRecipient(0, true);
        if (!next) {
            AddToDebugLog("FillListView", "No recipients remaining");
            break;
        }
        const int batchId = m_host.NewBatchID(next->RecordId);
        std::optional<TakenRecipient> taken;
        m_rows.append(TEmailServerRunRow());
        if (m_recipientsPerMessage == 1) {
            taken = TakeRecipient(batchId);
            if (!taken) {
                m_rows.removeLast();
                break;
            }
            m_host.AddToSendLog("Adding recipient: " + BareAddress(taken->Text));
        }
        AssignRow(index, taken, batchId);
        if (m_recipientsPerMessage != 1)
            m_host.AddToSendLog("Preparing message thread: " + m_rows[index].Caption);
        NotifyRow(index);
    }
    return !m_rows.isEmpty();
}

void TEmailServerRun::ReleaseRow(int row)
{
    TEmailServerRunRow& entry = m_rows[row];
    if (m_taskMode && m_cursors.Record) {
        for (const qint64 id : std::as_const(entry.Rows)) {
            if (!m_cursors.Record->FindId(id))
                continue;
            if (m_cursors.Record->Get(SendList::SendStatus) != static_cast<int>(SendStatus::Attempted))
                continue;
            SetRecipientStatus(*m_cursors.Record, SendStatus::Pending, 0);
            m_host.RecipientAttempted(-1);
            --m_taken;
        }
    }
    entry.Rows.clear();
    entry.RowAddresses.clear();
}

void TEmailServerRun::PrepareData(int mailIndex, TPrepareData& data)
{
    // The session asks again, for the copies only, with an empty To: the lists stay as the first call left them.
    if (data.HeaderTo.isEmpty() || mailIndex < 0 || mailIndex >= m_rows.size())
        return;
    TEmailServerRunRow& row = m_rows[mailIndex];
    try {
        const bool real = data.HeaderTo.trimmed() != kPlaceholderRecipient;
        const QString address = real ? ExtractEmailAddress(row.Caption) : QString();
        const QString name = real ? ExtractDisplayName(row.Caption) : QString();
        const TSmtpAddress recipient = MakeSmtpAddress(address, name);
        QStringList values;
        if (m_personalized && real) {
            m_host.AddToSendLog("Getting Data for " + address);
            ResetRandomFieldValue();
            if (m_taskMode)
                values = row.Values;
            else
                m_host.AddToSendLog("Unable to get personalization fields for " + address);
        }
        const auto personalize = [&](const QString& text, bool html) {
            return m_personalization.Apply(text, html, recipient, m_sender,
                                           GetSendingSignatureText(m_signature, html, false), values);
        };

        // The sender of this very message, made with this recipient's values.
        if (HasPersonalizationField(m_sender.GetDisplayText())) {
            const TSmtpAddress sender =
                PersonalizedSender(m_sender, [&](const QString& text) { return personalize(text, false); });
            m_engine.SetSessionSender(mailIndex, OneLine(sender.GetAddress()).trimmed(),
                                      EncodeAddressText(sender.GetDisplayText()));
        }

        QStringList extra;
        if (Instance<TSendingSettings>().AddUserIDToHeader && real)
            extra.append("X-Mailer-UID: " + OneLine(GetMemberUIDForAddress(recipient, true)));
        const TSmtpAddress returnPath = TextToSmtpAddress(Instance<TDeliverySettings>().UndeliverableMessagesAddress);
        if (returnPath.IsValid() && !returnPath.GetAddress().isEmpty())
            extra.append("Return-Path: <" + OneLine(returnPath.GetAddress()) + '>');
        const TSmtpAddress replyTo = TextToSmtpAddress(Instance<TDeliverySettings>().OverrideReplyToAddress);
        if (replyTo.IsValid() && !replyTo.GetAddress().isEmpty())
            extra.append("Reply-To: <" + OneLine(replyTo.GetAddress()) + '>');
        data.ExtraHeader = extra.join("\r\n");
        AddToDebugLog("SMTPSend", "ExtraHeader: %s", data.ExtraHeader);

        if (m_personalized && real) {
            if (!m_isHtml && !m_personalizedAttachments) {
                data.Body = TextLines(personalize(m_plainText, false));
                data.ContentType = TContentType::ctPlainText;
            } else {
                const QString plain = personalize(m_plainText, false);
                const QString html = m_isHtml ? personalize(m_htmlText, true) : QString();
                QStringList attachments = m_attachmentEntries;
                if (m_personalizedAttachments)
                    attachments = GetPersonalizedAttachments(
                        {.Entries = m_attachmentEntries,
                         .Recipient = recipient,
                         .ReportMissing = [this](const QString& line) { m_host.AddToSendLog(line); },
                         .CurrentYearText = m_personalization.CurrentYearText,
                         .DateFormat = m_personalization.DateFormat,
                         .Sender = m_sender,
                         .Defaults = m_personalization.Defaults.isEmpty() ? std::nullopt
                                                                          : std::optional(m_personalization.Defaults),
                         .Values = values,
                         .Tokens = m_personalization.Tokens});
                BuildEmailBody(html, plain, attachments);
                data.Body = TextLines(m_body);
                data.MultiPartHeader = m_multiPartHeader;
                data.ContentType = m_multiPartHeader.isEmpty() ? TContentType::ctPlainText : TContentType::ctMultiPart;
            }
            if (HasPersonalizationField(m_subject))
                data.Subject = EncodeHeaderText(personalize(m_subject, false));
        }

        const auto addFixed = [&](int position, const QString& lastTaken) {
            const auto add = [&](const QStringList& list, int kind) {
                for (const QString& entry : list) {
                    if (entry.trimmed().isEmpty())
                        continue;
                    if (position == kind && SameEmailAddress(BareAddress(entry), lastTaken))
                        continue;
                    const QString encoded = EncodeAddressText(entry);
                    if (kind == 0)
                        data.HeaderTo += (data.HeaderTo.isEmpty() ? "" : ",") + encoded;
                    else if (kind == 1)
                        data.HeaderCC += (data.HeaderCC.isEmpty() ? "" : ",") + encoded;
                    data.BCc.append(OneLine(entry).trimmed());
                }
            };
            add(m_fixedTo, 0);
            add(m_fixedCc, 1);
            add(m_fixedBcc, 2);
        };

        if (!real) {
            data.Cc.clear();
            data.BCc.clear();
            data.HeaderTo.clear();
            data.HeaderCC.clear();
            QString lastTaken;
            for (int n = 0; n < m_recipientsPerMessage && GetNextRecipient(row.BatchId, true); ++n) {
                const std::optional<TakenRecipient> taken = TakeRecipient(row.BatchId);
                if (!taken)
                    break;
                lastTaken = BareAddress(taken->Text);
                row.RowAddresses.append(lastTaken);
                if (taken->RecordId > 0)
                    row.Rows.append(taken->RecordId);
                const QString encoded = EncodeAddressText(taken->Text);
                if (m_recipientPosition == 0)
                    data.HeaderTo += (data.HeaderTo.isEmpty() ? "" : ",") + encoded;
                else if (m_recipientPosition == 1)
                    data.HeaderCC += (data.HeaderCC.isEmpty() ? "" : ",") + encoded;
                data.BCc.append(OneLine(taken->Text).trimmed());
            }
            addFixed(m_recipientPosition, lastTaken);
            AddToDebugLog("EmailServer1PrepareData", "Adding Custom Recipients to: %s", data.HeaderTo);
            const int fixedCount = static_cast<int>(m_fixedTo.size() + m_fixedCc.size() + m_fixedBcc.size());
            if (fixedCount > 0)
                IncrementSendingCountForCurrentRestrictedPeriod(Method(), fixedCount);
        } else if (!m_direct) {
            data.Cc.clear();
            data.BCc.clear();
            data.HeaderCC.clear();
            addFixed(0, address);
        }
    } catch (const std::exception& error) {
        ShowError("Prepare data error: " + ErrorText(error));
    }
}

void TEmailServerRun::EmailConnected(int mailIndex)
{
    if (mailIndex < 0 || mailIndex >= m_rows.size())
        return;
    AddToDebugLog("EmailServer", "Thread Connected: %s", m_rows[mailIndex].Caption);
    m_rows[mailIndex].Status = "Sending Message";
    m_rows[mailIndex].Icon = RunRowIcon::Sending;
    NotifyRow(mailIndex);
}

void TEmailServerRun::EmailMailFrom(int mailIndex)
{
    if (!m_validation)
        return;
    try {
        m_engine.ValidateRecipient(mailIndex);
    } catch (const std::exception& error) {
        ShowError(ErrorText(error));
    }
}

void TEmailServerRun::EMailValid(int mailIndex)
{
    if (mailIndex < 0 || mailIndex >= m_rows.size())
        return;
    TEmailServerRunRow& row = m_rows[mailIndex];
    AddToDebugLog("EmailServer", "Thread Valid: %s", row.Caption);
    row.Icon = RunRowIcon::Sent;
    if (m_validation) {
        row.Status = "Address Validated";
        RecordSuccess(mailIndex);
        ++m_processed;
        RefreshDisplay();
        FinishThread(mailIndex);
    }
    NotifyRow(mailIndex);
}

void TEmailServerRun::EmailSent(int mailIndex)
{
    if (mailIndex < 0 || mailIndex >= m_rows.size())
        return;
    TEmailServerRunRow& row = m_rows[mailIndex];
    AddToDebugLog("EmailServer", "Thread Sent: %s", row.Caption);
    if (m_validation) {
        m_engine.ContinueWithMailFrom(mailIndex);
        return;
    }
    row.Status = "Message Sent";
    row.Icon = RunRowIcon::Sent;
    row.Accepted = true;
    RecordSuccess(mailIndex);
    ++m_processed;
    RefreshDisplay();
    NotifyRow(mailIndex);
}

void TEmailServerRun::EmailQuit(int mailIndex)
{
    if (mailIndex < 0 || mailIndex >= m_rows.size())
        return;
    AddToDebugLog("EmailServer", "Thread Quit: %s", m_rows[mailIndex].Caption);
    FinishThread(mailIndex);
}

void TEmailServerRun::SendRetry(int mailIndex, const QString& reSendType)
{
    if (m_validation || mailIndex < 0 || mailIndex >= m_rows.size())
        return;
    AddToDebugLog("EmailServer", "Thread Retry: %s", m_rows[mailIndex].Caption);
    if (reSendType == "MX") {
        m_rows[mailIndex].Status = "Retrying Next MX";
        m_rows[mailIndex].Icon = RunRowIcon::Connecting;
        NotifyRow(mailIndex);
    }
}

void TEmailServerRun::DisplayMsg(int, const QString& text)
{
    AddToDebugLog("LogEventStatus", text);
}

void TEmailServerRun::EMailProcessed(int mailIndex, const QString&, int code, int mxIndex, int rcIndex,
                                     const QString& host)
{
    if (mailIndex < 0 || mailIndex >= m_rows.size())
        return;
    TEmailServerRunRow& row = m_rows[mailIndex];
    if (DomainChecks()) {
        if (row.Caption.isEmpty()) {
            FinishThread(mailIndex);
            return;
        }
        if (code == kUserAborted)
            return;
        const QString address = ExtractEmailAddress(row.Caption);
        const QString domain = ExtractDomain(address, true, true);
        if (code == 0) {
            AddDomain(m_validDomains, domain);
            RecordValidation(address, true, QString());
            ++m_processed;
            RefreshDisplay();
            FinishThread(mailIndex);
            return;
        }
        const QString prefix = "Validate Attempt #";
        const int attempt = row.Status.startsWith(prefix) ? row.Status.right(1).toInt() : 1;
        if (attempt < 3) {
            row.Status = prefix + QString::number(attempt + 1);
            NotifyRow(mailIndex);
            m_engine.ValidateRecipient(mailIndex);
            return;
        }
        ++m_processed;
        if (code == kSocketHostNotFound) {
            // Only a domain that does not exist, or answers nothing, says that the address is wrong.
            AddDomain(m_invalidDomains, domain);
            RecordValidation(address, false, kDomainNotFound);
        } else {
            // A name server that fails or does not answer says nothing about the address.
            ++m_unchecked;
            m_host.AddToSendLog(Format("Delivery Error for %s: %s", row.Caption, GetErrorText(code)));
        }
        RefreshDisplay();
        FinishThread(mailIndex);
        return;
    }
    if (row.Caption.isEmpty())
        return;
    try {
        if (code == kConnectOk)
            m_host.AddToSendLog(Format("Connected to server for delivery of %s", row.Caption));
        AddToDebugLog("EmailServer", "Process status for %s: %s (%d)", row.Caption, GetErrorText(code), code);
        if (code > 0)
            row.LastCode = code;
        if (row.Accepted && (code > 0 || code == kMxRetryComplete || code == kRcRetryComplete)) {
            // The server has the message: whatever happens to QUIT, it went out once.
            FinishThread(mailIndex);
            return;
        }
        if (!m_validation && m_direct && rcIndex < 2 && code > 0 && code != kUserAborted) {
            const TDebugSettings& debug = Instance<TDebugSettings>();
            if (debug.SMTPServerConnectRetry && code > 10000) {
                m_engine.SendToRecipient(mailIndex, true);
                return;
            }
            if (debug.SMTPServerMXRetry && mxIndex >= 0) {
                m_engine.RetryNextMx(mailIndex);
                return;
            }
        }
        // Every exchanger or try was used up: the row fails with what the last one said.
        if (code == kMxRetryComplete || code == kRcRetryComplete)
            code = row.LastCode > 0 ? row.LastCode : code;
        if (code > 0 && !(m_validation && (code == kUserAborted || code == kConnectFailed))) {
            const QString shownHost = m_engine.Host.contains(',') ? host : QString();
            ProcessThreadAsError(mailIndex, code, shownHost);
            FinishThread(mailIndex);
        }
    } catch (const std::exception& error) {
        m_host.AddToSendLog(Format("Processing error for %s: %s", row.Caption, ErrorText(error)));
    }
}

void TEmailServerRun::ProcessThreadAsError(int rowIndex, int code, const QString& host)
{
    TEmailServerRunRow& row = m_rows[rowIndex];
    if (row.Caption.isEmpty())
        return;
    const QString hostText = host.isEmpty() ? QString() : " on " + host;
    // A server's reply code means something to its reader; a socket's number does not.
    const QString message = SocketErrorCodeText(code).isEmpty()
                                ? GetErrorText(code) + " (" + QString::number(code) + ")"
                                : GetErrorText(code);
    row.Status = "Send Error: " + message;
    row.Icon = RunRowIcon::Error;
    NotifyRow(rowIndex);
    ++m_processed;
    RefreshDisplay();
    if (m_recipientCount == 1 && !m_taskMode)
        m_host.SetLastError(message);
    const QString where = row.Caption + hostText;
    const QString address = ExtractEmailAddress(row.Caption);
    // In validation a refused connection says nothing about the address.
    const bool permanent = IsPermanentError(code, false) && !(m_validation && code == kSocketConnectionRefused);
    if (IsFatalError(code)) {
        if (m_validation)
            ++m_unchecked;
        if (m_errorMode != 0)
            m_host.ShowSendError("Error encountered sending your email: \r\n\r\n" + message, m_errorMode);
        m_host.AddToSendLog(Format("Major Sending Error for %s: %s", where, message));
        m_host.SetLastError(message);
    } else if (permanent) {
        m_host.AddToSendLog(Format("Mail Delivery Error for %s: %s", where, message));
        if (m_errorMode == 2)
            m_host.ShowSendError(Format("Sending of message to %s failed: %s", where, message), m_errorMode);
        if (m_validation)
            RecordValidation(address, false, message);
        else if (m_direct && m_processUndeliverable)
            MarkAddressUndeliverableByReport(MakeSmtpAddress(address), message, Now());
    } else {
        // A temporary failure, or a server that could not be reached, says nothing about the address.
        if (m_validation)
            ++m_unchecked;
        m_host.AddToSendLog(Format("Delivery Error for %s: %s", where, message));
        if (m_errorMode == 2)
            m_host.ShowSendError(Format("Sending of message to %s failed: %s", where, message), m_errorMode);
    }
    if (!m_validation)
        RecordFailure(rowIndex, message);
}

void TEmailServerRun::RecordValidation(const QString& address, bool valid, const QString& reason)
{
    SetMemberValidated(MakeSmtpAddress(address), valid, reason);
    ++(valid ? m_successes : m_failures);
}

void TEmailServerRun::RecordSuccess(int rowIndex)
{
    TEmailServerRunRow& row = m_rows[rowIndex];
    const QString address = ExtractEmailAddress(row.Caption);
    if (m_validation) {
        RecordValidation(address, true, QString());
    } else if (m_taskMode) {
        for (qsizetype i = 0; i < row.Rows.size(); ++i) {
            if (!m_cursors.Record || !m_cursors.Record->FindId(row.Rows[i]))
                continue;
            SetRecipientStatus(*m_cursors.Record, SendStatus::Sent, 0);
            m_host.RecipientSucceeded(row.RowAddresses.value(i));
            ++m_successes;
        }
    } else {
        for (const QString& each : std::as_const(row.RowAddresses))
            m_host.RecipientSucceeded(each);
        m_successes += std::max<int>(1, static_cast<int>(row.RowAddresses.size()));
    }
    row.Rows.clear();
    row.RowAddresses.clear();
    m_host.AddToSendLog("Successful send for " + (address.isEmpty() ? row.Caption : address));
}

void TEmailServerRun::RecordFailure(int rowIndex, const QString& reason)
{
    TEmailServerRunRow& row = m_rows[rowIndex];
    const QString address = ExtractEmailAddress(row.Caption);
    if (m_taskMode) {
        for (qsizetype i = 0; i < row.Rows.size(); ++i) {
            if (!m_cursors.Record || !m_cursors.Record->FindId(row.Rows[i]))
                continue;
            SetRecipientStatus(*m_cursors.Record, SendStatus::Failed, 0);
            m_host.RecipientFailed(row.RowAddresses.value(i), reason);
            ++m_failures;
        }
    } else {
        for (const QString& each : std::as_const(row.RowAddresses))
            m_host.RecipientFailed(each, reason);
        m_failures += std::max<int>(1, static_cast<int>(row.RowAddresses.size()));
    }
    row.Rows.clear();
    row.RowAddresses.clear();
    m_host.AddToSendLog("Failed send for " + (address.isEmpty() ? row.Caption : address));
}

void TEmailServerRun::FinishThread(int rowIndex)
{
    if (m_done || rowIndex < 0 || rowIndex >= m_rows.size())
        return;
    try {
        TEmailServerRunRow& row = m_rows[rowIndex];
        // A kept relay connection stays open after a message that went out, for the next one.
        const bool keepConnection = !m_validation && row.Accepted && !m_direct && m_engine.OnlyConnectOnce;
        if (!m_validation) {
            if (!row.Caption.isEmpty())
                AddToDebugLog("EmailServer", "Finishing Thread: %s", row.Caption);
            if (!keepConnection)
                m_engine.AbortSession(rowIndex);
            m_engine.ResetRetryCounters(rowIndex);
        }
        if (!row.Caption.isEmpty())
            row.Icon = RunRowIcon::Sending;
        const std::optional<TakenRecipient> next = GetNextRecipient(0, true);
        if (next) {
            const int batchId = m_host.NewBatchID(next->RecordId);
            std::optional<TakenRecipient> taken;
            if (m_recipientsPerMessage == 1)
                taken = TakeRecipient(batchId);
            if (m_recipientsPerMessage != 1 || taken) {
                AssignRow(rowIndex, taken, batchId);
                NotifyRow(rowIndex);
                const int stagger = Instance<TSendingSettings>().StaggerDelay;
                if (m_taskMode && !m_validation && m_connections < 2 && stagger > 0) {
                    const int result = m_host.DelaySendingOfNextMessage(stagger);
                    if (result == kAbortResult)
                        m_host.SetSendCancelled(2);
                    else if (result == kPauseResult)
                        m_host.SetSendCancelled(1);
                    if (m_host.SendCancelled() != 0) {
                        // The session never started on this row: it goes back to waiting for the next run.
                        ReleaseRow(rowIndex);
                        m_engine.SetSessionFinished(rowIndex);
                        m_rows[rowIndex] = TEmailServerRunRow();
                        NotifyRow(rowIndex);
                        if (m_host.SendCancelled() == 2)
                            m_engine.AbortAll();
                        return;
                    }
                }
                m_rows[rowIndex].Started = true;
                if (DomainChecks())
                    m_engine.ValidateRecipient(rowIndex);
                else
                    m_engine.SendToRecipient(rowIndex, !keepConnection);
                RefreshDisplay();
                return;
            }
        }
        AddToDebugLog("EmailServer", "Calling finish (%s)", m_rows[rowIndex].Caption);
        m_engine.SetSessionFinished(rowIndex);
        m_rows[rowIndex] = TEmailServerRunRow();
        NotifyRow(rowIndex);
    } catch (const std::exception& error) {
        ShowError(ErrorText(error));
    }
}

void TEmailServerRun::OnDisplayTimer()
{
    try {
        bool anyCaption = false;
        for (int index = 0; index < m_rows.size(); ++index) {
            TEmailServerRunRow& row = m_rows[index];
            if (row.Caption.isEmpty())
                continue;
            anyCaption = true;
            const int seconds = m_engine.GetSessionSeconds(index);
            const QString time =
                seconds <= 0 || seconds > 1000 || row.Icon == RunRowIcon::Error || row.Icon == RunRowIcon::Sent
                    ? QString()
                    : Format("%d sec.", seconds);
            if (time != row.Time) {
                row.Time = time;
                NotifyRow(index);
            }
            const int allowed =
                row.Icon == RunRowIcon::Connecting ? m_connectTimeOut : m_connectTimeOut + m_sendTimeOut;
            if (seconds > allowed && row.Icon != RunRowIcon::Error) {
                AddToDebugLog("EmailServer", "Time out Thread: %s", row.Caption);
                if (!row.Accepted)
                    ProcessThreadAsError(index, kSocketTimedOut, QString());
                FinishThread(index);
            }
        }
        // Results written since the last tick are made durable: a kill loses none of them.
        if (m_cursors.Walk)
            m_cursors.Walk->GetDatabase().Flush();
        if (!anyCaption && m_engine.Busy()) {
            AddToDebugLog("EmailServer", "Aborting...");
            m_engine.AbortAll();
        }
    } catch (const std::exception& error) {
        AddToDebugLog("EmailServer", "%s", ErrorText(error));
    }
}

void TEmailServerRun::TerminateRow(int row)
{
    if (row < 0 || row >= m_rows.size() || m_rows[row].Caption.isEmpty())
        return;
    if (!m_rows[row].Accepted)
        ProcessThreadAsError(row, kSocketTimedOut, QString());
    FinishThread(row);
}

void TEmailServerRun::RequestStop(bool pauseButton)
{
    QString question;
    int state = 2;
    if (m_validation) {
        question = "Are you sure you want to abort validation of your e-mail addresses?";
    } else if (pauseButton && m_host.AllowPause()) {
        question = "Are you sure you want to pause delivery of your messages?\r\n\r\nNote: You can restart the task "
                   "later in the Sending Tasks dialog";
        state = 1;
    } else {
        question = "Are you sure you want to cancel delivery of your messages?";
    }
    if (state == m_host.SendCancelled() || !Confirm(question))
        return;
    AddToDebugLog("dlgEmailServer.btnCancelClick", "New State=%d", state);
    m_host.SetSendCancelled(state);
    if (state == 2) {
        m_engine.AbortAll();
        Close(false);
    }
}

void TEmailServerRun::Finished(bool)
{
    m_host.AddToSendLog("Completed sending");
    m_host.AddToSendLog("Success Count: " + QString::number(m_successes));
    m_host.AddToSendLog("Failure Count: " + QString::number(m_failures));
    if (m_validation)
        m_host.AddToSendLog("Not Checked Count: " + QString::number(m_unchecked));
    if (m_done)
        return;
    if (m_validation && m_successes + m_failures == 0 && m_unchecked > 0 && m_host.SendCancelled() == 0) {
        ShowError(Format("None of the %s addresses could be checked: no name server or mail server answered.  Check "
                         "your Internet connection and try again.",
                         FormatThousands(m_unchecked)));
        Close(false);
        return;
    }
    if (m_validation && m_successes + m_failures > 0 && m_host.SendCancelled() == 0) {
        const int checked = m_successes + m_failures + m_unchecked;
        QString text = "Validation has completed:\r\n\r\n" +
                       Format("%s (%d%%) addresses were validated", FormatThousands(m_successes),
                              PercentDone(m_successes, checked)) +
                       "\r\n" +
                       Format("%s (%d%%) addresses failed validation", FormatThousands(m_failures),
                              PercentDone(m_failures, checked));
        if (m_unchecked > 0)
            text += "\r\n" + Format("%s (%d%%) addresses could not be checked", FormatThousands(m_unchecked),
                                    PercentDone(m_unchecked, checked));
        Close(Confirm(text + "\r\n\r\nDo you want to view the validated addresses?"));
        return;
    }
    Close(m_successes > 0);
}

void TEmailServerRun::Close(bool ok)
{
    if (m_done)
        return;
    m_done = true;
    m_result = ok;
    m_displayTimer.stop();
    m_cursors.Close(
        [this](const QString& error) { m_host.AddToSendLog("Error encountered flushing buffers: " + error); });
    if (DomainChecks() && m_validateMethod <= 1)
        SaveDomainCaches();
    // The window ends on the exact counts, whatever its pace let through before.
    RefreshDisplay(true);
    if (m_view)
        m_view->Closed(ok);
}

void TEmailServerRun::LoadDomainCaches()
{
    for (const QString& domain : ReadLines(GetSettingsFilePath(kValidDomainsFile)))
        AddDomain(m_validDomains, domain);
    for (const QString& domain : ReadLines(GetSettingsFilePath(kInvalidDomainsFile)))
        AddDomain(m_invalidDomains, domain);
}

void TEmailServerRun::SaveDomainCaches()
{
    if (m_validDomains.isEmpty())
        m_invalidDomains.clear();
    if (m_validDomains.size() > 1)
        WriteLines(GetSettingsFilePath(kValidDomainsFile), m_validDomains);
    if (m_invalidDomains.size() > 1)
        WriteLines(GetSettingsFilePath(kInvalidDomainsFile), m_invalidDomains);
}

void TEmailServerRun::NotifyRow(int row)
{
    if (m_view)
        m_view->RowChanged(row);
}

void TEmailServerRun::RefreshDisplay(bool force)
{
    if (!m_view)
        return;
    const int results = m_successes + m_failures;
    // Measured at every result, so that the smoothed speed does not depend on the window's pace.
    if (results > 0)
        m_secondsPerMessage = m_host.GetAverageSendSeconds(results, Method());
    if (!m_pace.Due(force))
        return;
    TEmailServerRunProgress progress;
    const int total = m_totalMessages;
    const int done = std::min(m_processed, total);
    progress.Percent = PercentDone(done, total);
    progress.ProgressText = Format("%d%% (%s of %s)", progress.Percent, FormatThousands(done), FormatThousands(total));
    progress.ApplicationTitle = "Quorvane (Sending - " + QString::number(progress.Percent) + "%)";
    if (m_validation) {
        progress.TaskLine = Format("Validating %s e-mail addresses", FormatThousands(m_recipientCount));
        progress.NameLabel = "Results:";
        progress.NameText =
            Format("%d%% of the %s addresses were validated", PercentDone(m_successes, done), FormatThousands(done));
    } else {
        if (!m_host.TaskCaption().isEmpty())
            progress.TaskLine = m_host.TaskCaption();
        else if (m_direct)
            progress.TaskLine = Format("Sending messages to %s recipients via the Internal SMTP Server",
                                       FormatThousands(m_recipientCount));
        else if (m_recipientsPerMessage > 1)
            progress.TaskLine = Format("Sending %s messages to %s recipients via SMTP", FormatThousands(total),
                                       FormatThousands(m_recipientCount));
        else
            progress.TaskLine = Format("Sending messages to %s recipients via SMTP", FormatThousands(m_recipientCount));
        if (!m_host.TaskName().isEmpty()) {
            progress.NameLabel = "Name:";
            progress.NameText = m_host.TaskName();
        } else {
            progress.NameLabel = "Subject:";
            progress.NameText = m_subject;
        }
    }
    progress.SuccessRate =
        m_failures == 0 ? QStringLiteral("100%")
                        : Format("%d%% (%s failures)", PercentDone(m_successes, results), FormatThousands(m_failures));
    progress.TimeTaken = DurationText(m_host.ElapsedSendSeconds(), false, true);
    if (results > 0) {
        const double perMessage = m_secondsPerMessage;
        if (perMessage > 0)
            progress.SendSpeed = Format("%d per minute", static_cast<int>(60 / perMessage));
        progress.TimeRemaining =
            TimeRemainingText({.Sent = done, .Total = total, .Method = Method(), .SecondsPerRecipient = perMessage});
    }
    m_view->ProgressChanged(progress);
}

QString TEmailServerPersonalization::Apply(const QString& text, bool html, const TSmtpAddress& recipient,
                                           const TSmtpAddress& sender, const QString& signature,
                                           const QStringList& values) const
{
    return ReplacePersonalizationFields({.Text = text,
                                         .IsHTML = html,
                                         .Recipient = recipient,
                                         .CurrentYearText = CurrentYearText,
                                         .DateFormat = DateFormat,
                                         .Signature = signature,
                                         .Sender = sender,
                                         .Defaults = Defaults.isEmpty() ? std::nullopt : std::optional(Defaults),
                                         .Values = values,
                                         .Tokens = Tokens});
}

TSmtpAddress PersonalizedSender(const TSmtpAddress& sender, const std::function<QString(const QString&)>& personalize)
{
    if (!HasPersonalizationField(sender.GetDisplayText()))
        return sender;
    const TSmtpAddress personalized = TextToSmtpAddress(OneLine(personalize(sender.GetDisplayText())));
    if (!personalized.IsValid() || HasPersonalizationField(personalized.GetAddress()))
        return Instance<TSendingProfiles>().GetSenderAddress(SendingRole::Administrator);
    return personalized;
}
