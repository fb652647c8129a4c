#include "sending/email_server.h"

#include "foundation/debug_log.h"
#include "net/dns_resolver.h"
#include "net/socket_errors.h"
#include "platform/clock.h"

#include <QHash>
#include <QHostAddress>

namespace {
struct CodeText {
    int Code;
    const char* Text;
};

// The texts that the run window, the send log and the error windows show for each result.
constexpr CodeText kCodeTexts[] = {
    {-100, "Open OK"},
    {-110, "Connect OK"},
    {-120, "MailFrom OK"},
    {-130, "Rcpt OK"},
    {-140, "MailSent OK"},
    {-150, "Quit OK"},
    {-612, "MxRetry Complete"},
    {-613, "RCRetry Complete"},
    {421, "Too many concurrent SMTP connections from one IP address"},
    {426, "SMTP Aborted"},
    {450, "Mailbox unavailable"},
    {451, "Local error in processing"},
    {452, "Insufficient system storage"},
    {500, "Invalid Email Address"},
    {501, "Syntax error (or Invalid Address)"},
    {502, "Command Not Implemented"},
    {503, "Bad sequence of commands"},
    {504, "Command parameter not implemented"},
    {521, "Domain does not accept mail"},
    {530, "Access denied"},
    {535, "SMTP authentication unsuccessful"},
    {550, "MailBox Unavailable"},
    {551, "User Not Local"},
    {552, "Mailbox Full!"},
    {553, "Account Deactivated"},
    {554, "Transaction Failed"},
    {600, "Thread was aborted"},
    {601, "Invalid DNS"},
    {602, "Request timed out"},
    {603, "OPEN Command Failed"},
    {604, "RCPT Command Failed"},
    {605, "MAILFROM Command Failed"},
    {606, "QUIT Command Failed"},
    {607, "DATA Command Failed"},
    {608, "User Aborted"},
    {609, "Dns Server Not Responding"},
    {610, "CONNECT Command Failed"},
    {611, "HELO Command Failed"},
    {612, "AUTH Command Failed"},
    {614, "Thread released"},
    {615, "Email Address Error"},
    {671, "DNS Lookup Failed; Invalid Host"},
    {672, "DNS Lookup Failed; Window Error"},
    {673, "DNS Lookup Failed to initialize"},
    {10004, "Invalid Reference (SMTP Error)"},
    {10005, "Need a \"Host\" for use in the \"SMTP_Send\" command"},
    {10006, "Need a \"From\" for use in the \"SMTP_Send\" command"},
    {10007, "Need a recipient for use in the \"SMTP_Send\" command"},
    {10008, "Already logged in"},
    {10009, "Bad file number"},
    {10013, "Permission denied"},
    {10014, "Bad address"},
    {10022, "Invalid argument"},
    {10024, "Too many open files"},
    {10035, "Operation would block"},
    {10036, "Operation now in progress"},
    {10037, "Operation already in progress"},
    {10038, "Socket operation on non-socket"},
    {10039, "Destination address required"},
    {10040, "Bad sequence of commands"},
    {10041, "Command parameter not implemented"},
    {10042, "Requested action not taken: Mailbox unavailable"},
    {10043, "User not local"},
    {10044, "Mailbox FULL!"},
    {10045, "Mailbox name not allowed"},
    {10046, "Transaction Failed"},
    {10047, "Address not supported by protocol"},
    {10048, "Address already in use"},
    {10049, "Can't assign requested address"},
    {10050, "Network is down"},
    {10051, "Network is unreachable"},
    {10052, "Net dropped connection or reset"},
    {10053, "Software caused connection abort"},
    {10054, "Connection reset by peer"},
    {10055, "No buffer space available"},
    {10056, "Socket is already connected"},
    {10057, "Socket is not connected"},
    {10058, "Can't send after socket shutdown"},
    {10059, "Too many references"},
    {10060, "Connection attempt timed out"},
    {10061, "Connection attempt was forcefully rejected"},
    {10062, "Too many levels"},
    {10063, "File name too long"},
    {10064, "Host is down"},
    {10065, "No Route to Host"},
    {10066, "Directory not empty"},
    {10067, "Too many processes"},
    {10068, "Too many users"},
    {10069, "Disc Quota Exceeded"},
    {10070, "Stale NFS file handle"},
    {10071, "Too many levels of remote"},
    {10091, "Network SubSystem is unavailable"},
    {10092, "WINSOCK DLL Version out of range"},
    {10093, "Successful WSASTARTUP not yet performed"},
    {11001, "Sender address INVALID"},
    {11002, "Non-Authoritative Host not found"},
    {11003, "Non-Recoverable errors encountered"},
    {11004, "Name valid but no data of requested type"},
};

QStringList CommaPieces(const QString& text)
{
    QStringList pieces;
    for (const QString& piece : text.split(',')) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            pieces.append(trimmed);
    }
    return pieces;
}

QString RotationEntry(const QStringList& list, int index)
{
    const QString entry = index < list.size() ? list[index] : list.value(0);
    return entry == "-" ? QString() : entry;
}
}  // namespace

QString GetErrorText(int code)
{
    // A socket's failure reads as this system says it, not as the numbers' old table.
    if (const QString system = SocketErrorCodeText(code); !system.isEmpty())
        return system;
    for (const CodeText& entry : kCodeTexts)
        if (entry.Code == code)
            return entry.Text;
    return "Error #" + QString::number(code);
}

bool IsPermanentError(int code, bool timeOutsArePermanent)
{
    switch (code) {
    case 500:
    case 501:
    case 550:
    case 551:
    case 552:
    case 553:
    case 554:
    case 10041:
    case 10042:
    case 10043:
    case 10044:
    case 10045:
    case 10061:
    case 11001: return true;
    case 10060: return timeOutsArePermanent;
    default: return false;
    }
}

bool IsFatalError(int code)
{
    return code == 421 || code == 609;
}

/// Passes a session's events on while the session is alive; a freed one that is still winding down is silent.
class TEmailServer::SessionLink : public TEmailThreadOwner {
public:
    explicit SessionLink(TEmailServerEvents& events) : m_events(events) {}

    bool Live = true;

    void EMailProcessed(int mailIndex, const QString& recipient, int code, int mxIndex, int rcIndex,
                        const QString& host) override
    {
        if (Live)
            m_events.EMailProcessed(mailIndex, recipient, code, mxIndex, rcIndex, host);
    }
    bool HasPrepareData() const override { return Live && m_events.HasPrepareData(); }
    void PrepareData(int mailIndex, TPrepareData& data) override
    {
        if (Live)
            m_events.PrepareData(mailIndex, data);
    }
    void DisplayMsg(int mailIndex, const QString& text) override
    {
        if (Live)
            m_events.DisplayMsg(mailIndex, text);
    }
    void EMailValid(int mailIndex) override
    {
        if (Live)
            m_events.EMailValid(mailIndex);
    }
    void EmailMailFrom(int mailIndex) override
    {
        if (Live)
            m_events.EmailMailFrom(mailIndex);
    }
    void EmailConnected(int mailIndex) override
    {
        if (Live)
            m_events.EmailConnected(mailIndex);
    }
    void EmailSent(int mailIndex) override
    {
        if (Live)
            m_events.EmailSent(mailIndex);
    }
    void EmailQuit(int mailIndex) override
    {
        if (Live)
            m_events.EmailQuit(mailIndex);
    }
    void SendRetry(int mailIndex, const QString& reSendType) override
    {
        if (Live)
            m_events.SendRetry(mailIndex, reSendType);
    }

private:
    TEmailServerEvents& m_events;
};

TEmailServer::TEmailServer(TEmailServerEvents& events) : m_events(events)
{
    m_completion.setInterval(100);
    m_completion.setSingleShot(true);
    QObject::connect(&m_completion, &QTimer::timeout, &m_context, [this] { OnCompletion(); });
    m_sweep.setInterval(1000);
    QObject::connect(&m_sweep, &QTimer::timeout, &m_context, [this] { Sweep(); });
}

TEmailServer::~TEmailServer()
{
    m_completion.stop();
    m_sweep.stop();
    for (Slot& slot : m_slots)
        if (slot.Link)
            slot.Link->Live = false;
    m_slots.clear();
    m_retired.clear();
}

void TEmailServer::CheckIdle() const
{
    if (m_busy)
        throw TEmailServerException("Component is still busy");
}

void TEmailServer::SetConnections(int value)
{
    CheckIdle();
    m_connections = value <= 0 ? 1 : value;
}

void TEmailServer::SetTimeOut(int seconds)
{
    CheckIdle();
    m_timeOut = seconds <= 0 ? 60 : seconds;
}

void TEmailServer::SetTimeOutEnable(bool value)
{
    CheckIdle();
    m_timeOutEnable = value;
}

void TEmailServer::SetRecipients(const QStringList& lines)
{
    CheckIdle();
    m_run.Recipients = lines;
}

void TEmailServer::SetRecipientLine(int index, const QString& text)
{
    while (m_run.Recipients.size() <= index)
        m_run.Recipients.append(QString());
    m_run.Recipients[index] = text;
}

void TEmailServer::SetBody(const QStringList& lines)
{
    CheckIdle();
    m_run.Body = lines;
}

void TEmailServer::SetSubject(const QString& text)
{
    CheckIdle();
    m_run.Subject = text;
}

void TEmailServer::SetMultiPartHeader(const QString& text)
{
    CheckIdle();
    m_multiPartHeader = text;
}

void TEmailServer::SetAttachments(const QStringList& files)
{
    CheckIdle();
    m_attachments = files;
}

void TEmailServer::SetHtmlGraphicFiles(const QStringList& files)
{
    CheckIdle();
    m_htmlGraphicFiles = files;
}

void TEmailServer::SetServerAction(TServerAction value)
{
    CheckIdle();
    m_serverAction = value;
}

void TEmailServer::SetPriority(TPriorityType value)
{
    CheckIdle();
    m_run.Priority = value;
}

void TEmailServer::SetSendStyle(TSendStyle value)
{
    CheckIdle();
    m_sendStyle = value;
}

void TEmailServer::SetHostType(THostType value)
{
    CheckIdle();
    m_hostType = value;
}

void TEmailServer::SetAuthType(TAuthType value)
{
    CheckIdle();
    m_run.AuthType = value;
}

void TEmailServer::SetDns(const QString& servers)
{
    CheckIdle();
    m_dns = servers.trimmed();
}

TEmailThread* TEmailServer::Session(int mailIndex) const
{
    if (mailIndex < 0 || mailIndex >= static_cast<int>(m_slots.size()))
        return nullptr;
    return m_slots[mailIndex].Session.get();
}

int TEmailServer::StartRun()
{
    if (From.isEmpty())
        throw TEmailServerException("The email FROM property is empty");
    m_busy = true;
    m_aborted = false;
    try {
        if (m_timeOutEnable)
            m_sweep.start();
        m_live = 0;
        m_startTime = Now();
        if (m_dns.isEmpty())
            throw TEmailServerException("No DNS SERVER Available");
        m_run.Dns.clear();
        for (const QString& piece : m_dns.split(' ', Qt::SkipEmptyParts))
            m_run.Dns.append(piece.trimmed());
        m_run.ValidateType = ValidateType;
        m_run.ContentType = ContentType;
        m_run.DomainCheckByMx = DomainCheckByMx;
        m_run.Cursor = 0;
        CreateSessions();
        m_allFinished = false;
    } catch (...) {
        m_busy = false;
        m_sweep.stop();
        for (Slot& slot : m_slots)
            if (slot.Link)
                slot.Link->Live = false;
        std::move(m_slots.begin(), m_slots.end(), std::back_inserter(m_retired));
        m_slots.clear();
        m_live = 0;
        QTimer::singleShot(0, &m_context, [this] { DeleteRetired(); });
        throw;
    }
    return 0;
}

void TEmailServer::CreateSessions()
{
    for (Slot& slot : m_slots)
        if (slot.Link)
            slot.Link->Live = false;
    std::move(m_slots.begin(), m_slots.end(), std::back_inserter(m_retired));
    m_slots.clear();
    m_rotation = 0;
    const int count = std::min<int>(m_connections, static_cast<int>(m_run.Recipients.size()));
    const bool rotating = Host.contains(',');
    const QStringList hosts = CommaPieces(Host);
    const QStringList users = CommaPieces(Username);
    const QStringList passwords = CommaPieces(Password);
    for (int index = 0; index < count; ++index) {
        TEmailClientSettings settings{.Port = Port,
                                      .Signon = Signon,
                                      .From = From,
                                      .HeaderFrom = HeaderFrom,
                                      .MultiPartHeader = m_multiPartHeader,
                                      .CharSet = CharSet,
                                      .XMailer = XMailer,
                                      .ExtraHeader = ExtraHeader,
                                      .RequestReadReceipt = RequestReadReceipt,
                                      .Attachments = m_attachments};
        if (rotating && !hosts.isEmpty()) {
            if (m_rotation >= hosts.size())
                m_rotation = 0;
            settings.Host = hosts[m_rotation];
            settings.Username = users.isEmpty() ? QString() : RotationEntry(users, m_rotation);
            settings.Password = passwords.isEmpty() ? QString() : RotationEntry(passwords, m_rotation);
            ++m_rotation;
        } else {
            settings.Host = Host;
            settings.Username = Username;
            settings.Password = Password;
        }
        // The run's time-out bounds the whole recipient; no single wait of the client may outlast it.
        settings.Timeout = std::chrono::seconds(m_timeOut);
        Slot slot;
        slot.Link = std::make_unique<SessionLink>(m_events);
        slot.Session = std::make_unique<TEmailThread>(index, *slot.Link, m_run, settings);
        TEmailThread& session = *slot.Session;
        session.Action = m_serverAction;
        session.Style = m_sendStyle;
        session.HostType = m_hostType;
        session.OnlyConnectOnce = OnlyConnectOnce;
        m_slots.push_back(std::move(slot));
        ++m_live;
    }
    // The sessions start once all exist, so that an event of the first one finds the others in their slots.
    const bool domainOnly =
        m_serverAction == TServerAction::ValidateMail && ValidateType == TValidateType::DomainValidateOnly;
    if (domainOnly)
        return;
    for (int index = 0; index < static_cast<int>(m_slots.size()); ++index)
        if (TEmailThread* session = Session(index)) {
            if (m_sendStyle == TSendStyle::Selective)
                m_run.Cursor = index;  // A Selective session starts on its own line.
            session->NextRecipient();
        }
}

void TEmailServer::Sweep()
{
    for (int index = 0; index < static_cast<int>(m_slots.size()); ++index) {
        TEmailThread* session = Session(index);
        if (!session)
            continue;
        if (m_allFinished || session->IdleMilliseconds() > m_timeOut * 1000LL)
            FreeSession(index, !m_allFinished);
    }
    if (m_slots.empty())
        return;
    bool allFinished = true;
    bool oneIdle = false;
    for (const Slot& slot : m_slots) {
        if (!slot.Session || !slot.Session->Finished()) {
            allFinished = false;
            break;
        }
        if (slot.Session->IdleMilliseconds() > 1000)
            oneIdle = true;
    }
    if (allFinished && oneIdle)
        m_allFinished = true;
}

void TEmailServer::FreeSession(int slot, bool abort)
{
    Slot& entry = m_slots[slot];
    if (!entry.Session)
        return;
    entry.Link->Live = false;
    if (abort)
        entry.Session->Abort();
    m_retired.push_back(std::move(entry));
    m_slots[slot] = Slot();
    QTimer::singleShot(0, &m_context, [this] { DeleteRetired(); });
    if (--m_live <= 0) {
        m_live = 0;
        m_busy = false;
        m_completion.start();
    }
}

void TEmailServer::DeleteRetired()
{
    m_retired.clear();
}

void TEmailServer::OnCompletion()
{
    m_completion.stop();
    m_sweep.stop();
    m_events.Finished(m_aborted);
}

void TEmailServer::AbortAll()
{
    m_aborted = true;
    for (int index = 0; index < static_cast<int>(m_slots.size()); ++index)
        if (Session(index))
            m_events.EMailProcessed(index, "R", kUserAborted, 0, 0, QString());
    const bool anyLive = m_live > 0;
    for (int index = 0; index < static_cast<int>(m_slots.size()); ++index)
        if (Session(index))
            FreeSession(index, true);
    m_busy = false;
    // A run without sessions ends here too, so that its owner always hears of the end.
    if (!anyLive && !m_completion.isActive())
        m_completion.start();
}

void TEmailServer::SendToRecipient(int mailIndex, bool abortFirst)
{
    TEmailThread* session = Session(mailIndex);
    if (!session)
        return;
    try {
        if (abortFirst)
            session->Abort();
        TEmailClientSettings& settings = session->Settings();
        settings.HeaderFrom = HeaderFrom;
        settings.MultiPartHeader = m_multiPartHeader;
        session->StartRecipient(m_run.Recipients.value(mailIndex));
    } catch (const std::exception& error) {
        AddToDebugLog("SendToRecipient", "%s", ErrorText(error));
    }
}

void TEmailServer::ValidateRecipient(int mailIndex)
{
    TEmailThread* session = Session(mailIndex);
    if (!session)
        return;
    try {
        const QString recipient = m_run.Recipients.value(mailIndex);
        if (ValidateType == TValidateType::DomainValidateOnly)
            session->LookUpDomain(recipient, mailIndex);
        else
            session->RcptTo();
    } catch (const std::exception& error) {
        AddToDebugLog("ValidateRecipient", "%s", ErrorText(error));
    }
}

void TEmailServer::RetryNextMx(int mailIndex)
{
    if (TEmailThread* session = Session(mailIndex)) {
        session->Abort();
        session->TryNextMx();
    }
}

void TEmailServer::ResetRetryCounters(int mailIndex)
{
    if (TEmailThread* session = Session(mailIndex))
        session->ResetRetryCounters();
}

void TEmailServer::AbortSession(int mailIndex)
{
    if (TEmailThread* session = Session(mailIndex))
        session->Abort();
}

void TEmailServer::SetSessionFinished(int mailIndex)
{
    if (TEmailThread* session = Session(mailIndex))
        session->SetFinished();
}

void TEmailServer::ContinueWithMailFrom(int mailIndex)
{
    TEmailThread* session = Session(mailIndex);
    if (!session)
        return;
    try {
        session->Settings().HeaderFrom = HeaderFrom;
        session->MailFrom();
    } catch (const std::exception& error) {
        AddToDebugLog("ContinueWithMailFrom", "%s", ErrorText(error));
    }
}

int TEmailServer::GetSessionSeconds(int mailIndex) const
{
    const TEmailThread* session = Session(mailIndex);
    return session ? session->ElapsedSeconds() : 0;
}

void TEmailServer::SetSessionSender(int mailIndex, const QString& from, const QString& headerFrom)
{
    if (TEmailThread* session = Session(mailIndex)) {
        session->Settings().From = from;
        session->Settings().HeaderFrom = headerFrom;
    }
}

QString TEmailServer::GetSystemDnsServer(int n)
{
    int found = 0;
    for (const QString& line : GetDnsServerList()) {
        const QString address = line.trimmed();
        if (QHostAddress(address).isNull())
            continue;
        if (++found == n)
            return address;
    }
    return {};
}
