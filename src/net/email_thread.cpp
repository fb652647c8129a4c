#include "net/email_thread.h"

#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "net/email_text.h"
#include "net/mail_network.h"
#include "platform/clock.h"
#include "platform/program_state.h"

#include <QFileInfo>
#include <QTimer>

namespace {
constexpr int kRetryLimit = 10;

/// What a failed look-up of the server's own name reports: a name no resolver can ask for and a resolver that could
/// not start have numbers of their own; anything else keeps the resolver's.
int ConnectLookUpCode(const DnsAnswer& answer)
{
    if (answer.Text == QLatin1String(kDnsInvalidHostText))
        return kDnsInvalidHost;
    if (answer.Text.contains(QLatin1String(kDnsStartFailedText)))
        return kDnsStartFailed;
    return answer.Code;
}

quint16 PortNumber(const QString& port)
{
    const QString name = port.trimmed().toLower();
    if (name.isEmpty() || name == "smtp")
        return 25;
    if (name == "submission")
        return 587;
    if (name == "smtps")
        return 465;
    return static_cast<quint16>(name.toUInt());
}

/// A recipient text whose address may go into RCPT TO, and which holds no control character anywhere.
bool IsUsableRecipient(const QString& text)
{
    return IsSafeEnvelopeAddress(AddressFromAngleText(text)) &&
           std::none_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 32 || c.unicode() == 127; });
}

SmtpAuthType ClientAuth(TAuthType type)
{
    switch (type) {
    case TAuthType::atAuthPlain: return SmtpAuthType::Plain;
    case TAuthType::atAuthLogin: return SmtpAuthType::Login;
    case TAuthType::atAuthCramMD5: return SmtpAuthType::CramMD5;
    case TAuthType::atAuthAutoDetect: return SmtpAuthType::AutoDetect;
    case TAuthType::atAuthNone: break;
    }
    return SmtpAuthType::None;
}
}  // namespace

TEmailThread::TEmailThread(int mailIndex, TEmailThreadOwner& owner, TEmailRunShared& run, TEmailClientSettings settings)
    : m_mailIndex(mailIndex), m_owner(owner), m_run(run), m_settings(std::move(settings)), m_client(new SmtpClient),
      m_contentType(run.ContentType)
{
    QStringList attachments;
    for (const QString& entry : std::as_const(m_settings.Attachments)) {
        const QString file = entry.trimmed();
        if (file.isEmpty())
            continue;
        if (!file.contains('%') && !QFileInfo(file).isFile()) {
            delete m_client;
            throw EError("File not found '" + file + "'");
        }
        attachments.append(file);
    }
    m_settings.Attachments = attachments;
    m_activity = Now();
    m_activityTick = TickCount();
    QObject::connect(m_client, &SmtpClient::RequestDone,
                     [this](SmtpRequest request, int error) { OnRequestDone(request, error); });
    QObject::connect(m_client, &SmtpClient::ServerLine,
                     [this](const QString& line) { m_owner.DisplayMsg(m_mailIndex, line); });
    QObject::connect(&m_dns, &DnsResolver::Done, [this](const DnsAnswer& answer) { OnDnsDone(answer); });
}

TEmailThread::~TEmailThread()
{
    m_owner.SessionFreed(m_mailIndex);
    m_client->disconnect();
    if (HostType == THostType::htExternal && OnlyConnectOnce && m_client->IsConnected() && !m_client->IsBusy()) {
        // The kept relay connection is closed politely; the client frees itself when the server has answered.
        SmtpClient* client = m_client;
        QObject::connect(client, &SmtpClient::RequestDone, client, &QObject::deleteLater);
        QTimer::singleShot(m_settings.Timeout, client, &QObject::deleteLater);
        client->Quit();
    } else {
        delete m_client;
    }
}

int TEmailThread::ElapsedSeconds() const
{
    return m_startTick < 0 ? 0 : static_cast<int>((TickCount() - m_startTick) / 1000);
}

QString TEmailThread::ExtractRecipientDomainOf(const QString& text)
{
    return ExtractRecipientDomain(text).trimmed();
}

void TEmailThread::Report(int code)
{
    m_owner.EMailProcessed(m_mailIndex, m_recipient, code, m_mxIndex, m_rcIndex, m_settings.Host);
    switch (code) {
    case kQuitOk: m_owner.EmailQuit(m_mailIndex); break;
    case kMailSentOk: m_owner.EmailSent(m_mailIndex); break;
    case kRcptOk: m_owner.EMailValid(m_mailIndex); break;
    case kMailFromOk: m_owner.EmailMailFrom(m_mailIndex); break;
    case kConnectOk:
    case kOpenOk: m_owner.EmailConnected(m_mailIndex); break;
    default: break;
    }
}

void TEmailThread::PrepareData()
{
    if (!m_owner.HasPrepareData())
        return;
    TPrepareData data{.HeaderTo = m_headerTo,
                      .HeaderCC = m_headerCc,
                      .Subject = m_subject,
                      .MultiPartHeader = m_multiPartHeader,
                      .ExtraHeader = m_extraHeader,
                      .Body = m_lines,
                      .ContentType = m_contentType,
                      .Cc = m_cc,
                      .BCc = m_bcc};
    m_owner.PrepareData(m_mailIndex, data);
    m_headerTo = data.HeaderTo;
    m_headerCc = data.HeaderCC;
    m_subject = data.Subject;
    m_multiPartHeader = data.MultiPartHeader;
    m_extraHeader = data.ExtraHeader;
    m_lines = data.Body;
    m_contentType = data.ContentType;
    m_cc = data.Cc;
    m_bcc = data.BCc;
}

void TEmailThread::NextRecipient()
{
    if (m_run.Cursor >= m_run.Recipients.size()) {
        // A Progressive session counts as finished once nothing is left, that is after its last result.
        if (Style == TSendStyle::Progressive)
            m_finished = true;
        else
            Report(kDnsNotResponding);
        ++m_run.Cursor;
        return;
    }
    m_mailIndex = m_run.Cursor++;
    m_recipient = m_run.Recipients[m_mailIndex].trimmed();
    m_lines = m_run.Body;
    m_subject = m_run.Subject;
    m_headerTo = m_recipient;
    m_headerCc.clear();
    m_multiPartHeader = m_settings.MultiPartHeader;
    m_extraHeader = m_settings.ExtraHeader;
    m_contentType = m_run.ContentType;
    m_cc.clear();
    m_bcc.clear();
    PrepareData();
    m_lines = WrapLongLines(m_lines);
    m_mxIndex = 0;
    TakeRecipient();
}

void TEmailThread::StartRecipient(const QString& text)
{
    m_start = m_activity = Now();
    m_startTick = m_activityTick = TickCount();
    if (++m_rcIndex >= kRetryLimit) {
        m_rcIndex = -1;
        Report(kRcRetryComplete);
        return;
    }
    m_recipient = text.trimmed();
    if (m_mailIndex >= 0 && m_mailIndex < m_run.Recipients.size())
        m_run.Recipients[m_mailIndex] = m_recipient;
    if (Domain().isEmpty() || !IsUsableRecipient(m_recipient)) {
        Report(kAddressError);
        return;
    }
    m_headerTo = m_recipient;
    m_lines = m_run.Body;
    m_subject = m_run.Subject;
    m_multiPartHeader = m_settings.MultiPartHeader;
    m_extraHeader = m_settings.ExtraHeader;
    m_contentType = m_run.ContentType;
    m_owner.SendRetry(m_mailIndex, "Normal");
    PrepareData();
    m_lines = WrapLongLines(m_lines);
    m_running = true;
    StartHost();
}

void TEmailThread::TakeRecipient()
{
    m_running = true;
    m_start = m_activity = Now();
    m_startTick = m_activityTick = TickCount();
    if (Domain().isEmpty() || !IsUsableRecipient(m_recipient)) {
        Report(kAddressError);
        if (Style == TSendStyle::Progressive)
            NextRecipient();
        return;
    }
    StartHost();
}

void TEmailThread::StartHost()
{
    m_domainCheck = false;
    m_dnsBusy = true;
    if (HostType == THostType::htExternal) {
        if (m_settings.Host.trimmed().isEmpty()) {
            // Nothing can be done: the session ends through its time-out.
            AddToDebugLog("TEmailThread", "The HOST is empty! External HostType needs a HOST name.");
            return;
        }
        StartSmtp();
        return;
    }
    const MailNetwork& network = Instance<MailNetwork>();
    if (network.DnsServer.isEmpty() && !m_run.Dns.isEmpty())
        m_dns.SetServer(m_run.Dns.first().trimmed());
    m_resolvingHost = false;
    m_dns.LookUpMx(Domain());
}

void TEmailThread::LookUpDomain(const QString& text, int mailIndex)
{
    m_start = m_activity = Now();
    m_startTick = m_activityTick = TickCount();
    m_mailIndex = mailIndex;
    m_recipient = text.trimmed();
    if (m_mailIndex >= 0 && m_mailIndex < m_run.Recipients.size())
        m_run.Recipients[m_mailIndex] = m_recipient;
    if (Domain().isEmpty()) {
        Report(kAddressError);
        return;
    }
    m_dnsBusy = true;
    m_mxIndex = 0;
    if (HostType != THostType::htInternal)
        return;
    m_domainCheck = true;
    m_resolvingHost = false;
    if (Instance<MailNetwork>().DnsServer.isEmpty() && !m_run.Dns.isEmpty())
        m_dns.SetServer(m_run.Dns.first().trimmed());
    if (m_run.DomainCheckByMx)
        m_dns.LookUpMx(Domain());
    else
        m_dns.LookUpAddresses(Domain());
}

void TEmailThread::OnDnsDone(const DnsAnswer& answer)
{
    m_activity = Now();
    m_activityTick = TickCount();
    if (m_resolvingHost) {
        m_resolvingHost = false;
        if (!answer.Found()) {
            m_lastError = ConnectLookUpCode(answer);
            Report(m_lastError);
            if (Style == TSendStyle::Progressive)
                NextRecipient();
            return;
        }
        m_client->Server.Addresses = answer.Addresses;
        m_client->Connect();
        return;
    }
    m_settings.Host.clear();
    if (m_domainCheck) {
        m_dnsBusy = false;
        const bool empty = answer.Found() && answer.Exchangers.isEmpty() && answer.Addresses.isEmpty();
        Report(empty ? kSocketHostNotFound : answer.Code);
        return;
    }
    if (answer.Found()) {
        m_exchangers.clear();
        for (const MailExchanger& exchanger : answer.Exchangers)
            m_exchangers.append(exchanger.Host);
        m_settings.Host = m_exchangers.value(0).trimmed();
    } else if (answer.Status == DnsStatus::NoRecords) {
        m_exchangers = {Domain()};
        m_settings.Host = Domain();
        m_mxIndex = -1;
    } else {
        m_exchangers = {Domain()};
        m_settings.Host = Domain();
        m_mxIndex = -1;
    }
    StartSmtp();
}

void TEmailThread::StartSmtp()
{
    m_dnsBusy = false;
    if (m_settings.Host.trimmed().isEmpty()) {
        Report(kDnsNotResponding);
        if (Style == TSendStyle::Progressive)
            NextRecipient();
        return;
    }
    m_rcptList.clear();
    if (AddressFromAngleText(m_recipient).trimmed() != kPlaceholderRecipient)
        m_rcptList.append(AddressFromAngleText(m_recipient).trimmed());
    if (m_owner.HasPrepareData()) {
        // Asked once more, for the copies only; what else it returns is not used.
        TPrepareData data{.ContentType = m_contentType, .Cc = m_cc, .BCc = m_bcc};
        m_owner.PrepareData(m_mailIndex, data);
    }
    for (const QStringList* list : {&m_cc, &m_bcc})
        for (const QString& entry : *list)
            if (!entry.trimmed().isEmpty())
                if (AddressFromAngleText(entry).trimmed() != kPlaceholderRecipient)
                    m_rcptList.append(IsUsableRecipient(entry) ? AddressFromAngleText(entry.trimmed()).trimmed()
                                                               : entry);
    // An address with a line break or another control character would give the server commands of its own.
    const bool safe = IsSafeEnvelopeAddress(m_settings.From) &&
                      std::all_of(m_rcptList.begin(), m_rcptList.end(), IsSafeEnvelopeAddress);
    if (!safe) {
        Report(kAddressError);
        if (Style == TSendStyle::Progressive)
            NextRecipient();
        return;
    }
    if (HostType == THostType::htExternal && OnlyConnectOnce && m_client->IsConnected()) {
        MailFrom();
        return;
    }
    Connect();
}

void TEmailThread::ConfigureClient()
{
    SmtpServer& server = m_client->Server;
    server.Host = m_settings.Host.trimmed();
    server.Addresses.clear();
    server.Port =
        HostType == THostType::htInternal ? Instance<MailNetwork>().DirectDeliveryPort : PortNumber(m_settings.Port);
    server.UseSsl = m_settings.UseSsl;
    server.Auth = ClientAuth(m_run.AuthType);
    server.UserName = m_settings.Username;
    server.Password = m_settings.Password;
    server.HeloName = m_settings.Signon;
    server.Timeout = m_settings.Timeout;
}

void TEmailThread::Connect()
{
    m_owner.DisplayMsg(m_mailIndex, QString("[%1] Action Connecting").arg(m_mailIndex));
    ConfigureClient();
    if (HostType == THostType::htInternal) {
        // Exchangers are found through the same server as the MX records, which the machine may not ask.
        m_resolvingHost = true;
        m_dns.LookUpAddresses(m_client->Server.Host);
        return;
    }
    m_client->Connect();
}

void TEmailThread::MailFrom()
{
    m_owner.DisplayMsg(m_mailIndex, QString("[%1] Action MailFrom : %2").arg(m_mailIndex).arg(m_settings.HeaderFrom));
    m_client->MailFrom(AddressFromAngleText(m_settings.From).trimmed());
    if (Action == TServerAction::SendMail && m_client->Offers("PIPELINING")) {
        // The server takes the envelope and DATA in one go; the replies still come one by one.
        m_client->RcptTo(m_rcptList);
        SendData();
    }
}

void TEmailThread::SendData()
{
    m_owner.DisplayMsg(m_mailIndex, QString("[%1] Action Sending Mail .......").arg(m_mailIndex));
    QByteArray text;
    try {
        text = MessageText();
    } catch (const EError& error) {
        AddToDebugLog("TEmailThread", "%s", error.Message());
        m_client->Abort();
        Report(kDataFailed);
        return;
    }
    m_client->Data(text);
}

void TEmailThread::RcptTo()
{
    m_owner.DisplayMsg(m_mailIndex, QString("[%1] Action RCPT : %2").arg(m_mailIndex).arg(m_headerTo));
    m_client->RcptTo(m_rcptList);
}

void TEmailThread::Quit()
{
    m_owner.DisplayMsg(m_mailIndex, QString("[%1] Action Quit").arg(m_mailIndex));
    m_client->Quit();
}

void TEmailThread::Abort()
{
    m_dns.Cancel();
    m_resolvingHost = false;
    m_client->Abort();
}

void TEmailThread::TryNextMx()
{
    ++m_rcIndex;
    if (m_mxIndex != -1)
        ++m_mxIndex;
    if (m_mxIndex >= m_exchangers.size())
        m_mxIndex = -1;
    if (m_mxIndex == -1) {
        Abort();
        Report(kMxRetryComplete);
        return;
    }
    m_owner.SendRetry(m_mailIndex, "MX");
    m_settings.Host = m_exchangers[m_mxIndex].trimmed();
    m_rcptList = {AddressFromAngleText(m_recipient).trimmed()};
    m_activity = Now();
    m_activityTick = TickCount();
    Connect();
}

QByteArray TEmailThread::MessageText() const
{
    SessionMessage message{
        .From = m_settings.HeaderFrom,
        .To = m_headerTo,
        .Cc = m_headerCc,
        .Subject = m_subject,
        .RequestReadReceipt = m_settings.RequestReadReceipt,
        .MultiPartHeader = m_contentType == TContentType::ctMultiPart ? m_multiPartHeader : QString(),
        .Html = m_contentType == TContentType::ctHTML,
        .Charset = m_settings.CharSet,
        .Priority = ClientPriority(m_run.Priority),
        .ExtraHeader = m_extraHeader,
        .XMailer = m_settings.XMailer,
        .Lines = m_lines,
        .Attachments = m_contentType == TContentType::ctMultiPart ? QStringList() : m_settings.Attachments,
    };
    return ComposeSessionMessage(message);
}

void TEmailThread::OnRequestDone(SmtpRequest request, int error)
{
    m_activity = Now();
    m_activityTick = TickCount();
    m_lastError = error;
    if (error && request == SmtpRequest::Ehlo && m_run.AuthType == TAuthType::atAuthNone && error >= 500 &&
        error < 600) {
        m_client->Helo();  // A server that knows no EHLO is greeted as the dialogue has it.
        return;
    }
    if (error) {
        Report(error);
        if (Style == TSendStyle::Progressive) {
            m_client->Abort();
            NextRecipient();
        }
        return;
    }
    const bool pipelined = m_client->IsBusy();  // The rest of the transaction is already on its way.
    switch (request) {
    case SmtpRequest::Connect:
        // Without a log-on EHLO stands for HELO: only its answer tells whether the server takes pipelined commands.
        if (m_run.AuthType == TAuthType::atAuthNone)
            m_client->Ehlo();
        else
            m_client->Helo();
        break;
    case SmtpRequest::Helo:
    case SmtpRequest::Ehlo:
        if (request == SmtpRequest::Helo || m_run.AuthType == TAuthType::atAuthNone) {
            Report(kConnectOk);
            if (m_run.AuthType != TAuthType::atAuthNone)
                m_client->Ehlo();
            else
                MailFrom();
        } else {
            m_client->Auth();
        }
        break;
    case SmtpRequest::Auth: MailFrom(); break;
    case SmtpRequest::MailFrom:
        Report(kMailFromOk);
        if (!pipelined && (Action == TServerAction::SendMail || Action == TServerAction::ValidateMail))
            RcptTo();
        break;
    case SmtpRequest::RcptTo:
        Report(kRcptOk);
        if (pipelined)
            break;
        if (Action == TServerAction::SendMail)
            SendData();
        else if (Action == TServerAction::ValidateMail)
            Quit();
        break;
    case SmtpRequest::Data:
        m_mxIndex = 0;
        m_rcIndex = 0;
        if (Action == TServerAction::SendMail) {
            if (HostType == THostType::htExternal && OnlyConnectOnce) {
                Report(kMailSentOk);
                Report(kQuitOk);
            } else {
                Report(kMailSentOk);
                Quit();
            }
        } else {
            Report(kMailSentOk);
        }
        break;
    case SmtpRequest::Quit:
        Report(kQuitOk);
        if (Style == TSendStyle::Progressive)
            NextRecipient();
        break;
    case SmtpRequest::Reset:
    case SmtpRequest::None: break;
    }
}
