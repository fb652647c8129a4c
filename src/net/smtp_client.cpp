#include "net/smtp_client.h"

#include "net/mail_network.h"
#include "platform/events.h"

#include <QCryptographicHash>
#include <QHostInfo>
#include <QMessageAuthenticationCode>

namespace {
constexpr int kTlsRefused = kSocketConnectionAborted;
constexpr int kNoMechanism = 504;
}  // namespace

QString SmtpReply::Text() const
{
    return QString::number(Code) + ' ' + Lines.join(' ');
}

SmtpClient::SmtpClient(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SmtpClient::OnTimeout);
}

SmtpClient::~SmtpClient()
{
    if (m_socket)
        m_socket->abort();
}

bool SmtpClient::IsConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState && !m_closedByPeer;
}

bool SmtpClient::Offers(const QString& extension) const
{
    for (const QString& line : m_extensions)
        if (line.section(' ', 0, 0).compare(extension, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList SmtpClient::AuthMechanisms() const
{
    for (const QString& line : m_extensions)
        if (line.section(' ', 0, 0).compare("AUTH", Qt::CaseInsensitive) == 0)
            return line.toUpper().split(' ', Qt::SkipEmptyParts).mid(1);
    return {};
}

QString SmtpClient::EffectiveHeloName() const
{
    QString name = Server.HeloName.isEmpty() ? QHostInfo::localHostName() : Server.HeloName;
    if (name.isEmpty())
        name = "localhost";
    return name.replace(' ', '_');
}

void SmtpClient::Connect()
{
    DropConnection();
    m_queued.clear();
    m_awaiting.clear();
    m_lastError = 0;
    m_lastErrorText.clear();
    m_extensions.clear();
    m_closedByPeer = false;
    m_addressIndex = 0;

    QList<Step> steps{{.Request = SmtpRequest::Connect, .Accepted = {220}}};
    if (Server.UseSsl && StartsTls()) {
        // The secure connection is set up before anyone asks for it, so that no command of the caller, and no
        // password above all, can go out before the server has shown a valid certificate.
        steps.first().EndsRequest = false;
        steps.append({.Request = SmtpRequest::Connect,
                      .Line = [this] { return "EHLO " + EffectiveHeloName().toUtf8(); },
                      .Then =
                          [this](const SmtpReply& reply) {
                              ParseExtensions(reply);
                              if (Offers("STARTTLS"))
                                  return 0;
                              m_lastErrorText = "The server does not offer STARTTLS, which a secure connection needs";
                              return kTlsRefused;
                          },
                      .Accepted = {250},
                      .EndsRequest = false});
        steps.append({.Request = SmtpRequest::Connect,
                      .Line = [] { return QByteArray("STARTTLS"); },
                      .Then =
                          [this](const SmtpReply&) {
                              m_extensions.clear();
                              m_socket->startClientEncryption();
                              return 0;
                          },
                      .Accepted = {220},
                      .EndsRequest = false});
        steps.append({.Request = SmtpRequest::Connect, .AwaitsTls = true});
    }
    m_awaiting = steps.mid(0, 1);
    m_queued = steps.mid(1);
    StartConnecting();
}

bool SmtpClient::StartsTls() const
{
    return Server.StartTls ? *Server.StartTls : UsesStartTls(Server.Port);
}

void SmtpClient::StartConnecting()
{
    m_socket = new QSslSocket(this);
    // Only a secure connection needs the trusted authorities, whose first loading takes a noticeable moment.
    if (Server.UseSsl) {
        m_socket->setSslConfiguration(Server.TlsConfiguration ? *Server.TlsConfiguration : MailTlsConfiguration());
        m_socket->setPeerVerifyName(Server.Host);
    }
    m_sslErrors.clear();
    connect(m_socket, &QSslSocket::readyRead, this, &SmtpClient::OnReadyRead);
    connect(m_socket, &QSslSocket::encrypted, this, &SmtpClient::OnEncrypted);
    connect(m_socket, &QSslSocket::errorOccurred, this, &SmtpClient::OnSocketError);
    connect(m_socket, &QSslSocket::connected, this, [socket = m_socket.data()] {
        // Without it a message's last packet waits for the server's acknowledgement of the one before.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    });
    connect(m_socket, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
        QStringList texts;
        for (const QSslError& error : errors)
            texts.append(error.errorString());
        m_sslErrors = texts.join("; ");
    });
    connect(m_socket, &QSslSocket::bytesWritten, this, [this] {
        if (IsBusy())
            m_timer.start(Server.Timeout);
    });

    const QString target =
        m_addressIndex < Server.Addresses.size() ? Server.Addresses[m_addressIndex].toString() : Server.Host;
    m_timer.start(Server.Timeout);
    if (Server.UseSsl && !StartsTls())
        m_socket->connectToHostEncrypted(target, Server.Port, Server.Host);
    else
        m_socket->connectToHost(target, Server.Port);
}

void SmtpClient::Helo()
{
    Queue({{.Request = SmtpRequest::Helo,
            .Line = [this] { return "HELO " + EffectiveHeloName().toUtf8(); },
            .Accepted = {250}}});
}

void SmtpClient::Ehlo()
{
    Queue({{.Request = SmtpRequest::Ehlo,
            .Line = [this] { return "EHLO " + EffectiveHeloName().toUtf8(); },
            .Then =
                [this](const SmtpReply& reply) {
                    ParseExtensions(reply);
                    return 0;
                },
            .Accepted = {250}}});
}

void SmtpClient::Auth()
{
    Queue({{.Request = SmtpRequest::Auth, .Expand = [this] { return AuthSteps(); }}});
}

QList<SmtpClient::Step> SmtpClient::AuthSteps()
{
    SmtpAuthType type = Server.Auth;
    if (type == SmtpAuthType::AutoDetect) {
        const QStringList offered = AuthMechanisms();
        type = offered.contains("PLAIN")      ? SmtpAuthType::Plain
               : offered.contains("LOGIN")    ? SmtpAuthType::Login
               : offered.contains("CRAM-MD5") ? SmtpAuthType::CramMD5
                                              : SmtpAuthType::None;
    }
    const QByteArray user = Server.UserName.toUtf8();
    const QByteArray password = Server.Password.toUtf8();
    const auto line = [](QByteArray text) { return [text] { return text; }; };
    switch (type) {
    case SmtpAuthType::Plain:
        return {{.Request = SmtpRequest::Auth,
                 .Line = line("AUTH PLAIN " + ('\0' + user + '\0' + password).toBase64()),
                 .Accepted = {235}}};
    case SmtpAuthType::Login:
        return {{.Request = SmtpRequest::Auth, .Line = line("AUTH LOGIN"), .Accepted = {334}, .EndsRequest = false},
                {.Request = SmtpRequest::Auth, .Line = line(user.toBase64()), .Accepted = {334}, .EndsRequest = false},
                {.Request = SmtpRequest::Auth, .Line = line(password.toBase64()), .Accepted = {235}}};
    case SmtpAuthType::CramMD5:
        return {{.Request = SmtpRequest::Auth, .Line = line("AUTH CRAM-MD5"), .Accepted = {334}, .EndsRequest = false},
                {.Request = SmtpRequest::Auth,
                 .Line =
                     [this, user, password] {
                         const QByteArray challenge = QByteArray::fromBase64(m_lastReply.Lines.value(0).toLatin1());
                         const QByteArray digest =
                             QMessageAuthenticationCode::hash(challenge, password, QCryptographicHash::Md5).toHex();
                         return (user + ' ' + digest).toBase64();
                     },
                 .Accepted = {235}}};
    case SmtpAuthType::None:
    case SmtpAuthType::AutoDetect: break;
    }
    // Failed through a step that expects what no server answers to a command it never gets.
    m_lastErrorText = "The server offers no log-on that the client knows";
    return {{.Request = SmtpRequest::Auth, .Then = [](const SmtpReply&) { return kNoMechanism; }}};
}

void SmtpClient::MailFrom(const QString& address)
{
    Queue({{.Request = SmtpRequest::MailFrom,
            .Line = [text = "MAIL FROM:<" + address.toUtf8() + '>'] { return text; },
            .Accepted = {250},
            .Pipelined = true}});
}

void SmtpClient::RcptTo(const QStringList& addresses)
{
    QList<Step> steps;
    for (const QString& address : addresses)
        steps.append({.Request = SmtpRequest::RcptTo,
                      .Line = [text = "RCPT TO:<" + address.toUtf8() + '>'] { return text; },
                      .Then =
                          [this](const SmtpReply& reply) {
                              m_recipientReplies.append(reply);
                              return 0;
                          },
                      .Accepted = {250, 251},
                      .EndsRequest = false,
                      .Pipelined = true});
    if (steps.isEmpty()) {
        FailNow(SmtpRequest::RcptTo, 503, "No recipient to send to");
        return;
    }
    steps.first().Line = [this, first = steps.first().Line] {
        m_recipientReplies.clear();
        return first();
    };
    steps.last().EndsRequest = true;
    Queue(steps);
}

void SmtpClient::Data(const QByteArray& message)
{
    StuffedData(DotStuffed(message));
}

void SmtpClient::StuffedData(const QByteArray& stuffed)
{
    Queue({{.Request = SmtpRequest::Data,
            .Line = [] { return QByteArray("DATA"); },
            .Accepted = {354},
            .EndsRequest = false,
            .Pipelined = true},
           // Not pipelined: it waits for the 354. The final dot goes out in the same write as the text, and so do the
           // next message's commands when they are queued already.
           {.Request = SmtpRequest::Data, .Line = [stuffed] { return stuffed; }, .Accepted = {250}, .EndsData = true}});
}

void SmtpClient::Reset()
{
    Queue({{.Request = SmtpRequest::Reset, .Line = [] { return QByteArray("RSET"); }, .Accepted = {250}}});
}

void SmtpClient::Quit()
{
    Queue({{.Request = SmtpRequest::Quit, .Line = [] { return QByteArray("QUIT"); }, .Accepted = {221}}});
}

void SmtpClient::Abort()
{
    m_queued.clear();
    m_awaiting.clear();
    m_timer.stop();
    DropConnection();
}

void SmtpClient::DropConnection()
{
    if (!m_socket)
        return;
    QSslSocket* socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void SmtpClient::Queue(QList<Step> steps)
{
    if (!IsBusy()) {
        m_lastError = 0;
        m_lastErrorText.clear();
    }
    if (!m_socket || (m_socket->state() != QAbstractSocket::ConnectedState && m_awaiting.isEmpty())) {
        const SocketFailure failure = m_closedByPeer ? ClosedGracefully(Peer(false)) : NotConnected(Peer(false));
        FailNow(steps.first().Request, failure.Code, failure.Text);
        return;
    }
    m_queued += steps;
    Pump();
}

void SmtpClient::Pump()
{
    QByteArray out;
    while (!m_queued.isEmpty()) {
        if (m_queued.first().Expand) {
            if (!m_awaiting.isEmpty())
                break;  // What it stands for may depend on the replies still to come.
            const QList<Step> expanded = m_queued.takeFirst().Expand();
            for (qsizetype i = expanded.size() - 1; i >= 0; --i)
                m_queued.prepend(expanded[i]);
            continue;
        }
        const Step& next = m_queued.first();
        // The end of a message's data may be followed by the next message's commands in the same group.
        const bool mayGoAhead = next.Pipelined && Offers("PIPELINING") &&
                                std::all_of(m_awaiting.begin(), m_awaiting.end(),
                                            [](const Step& step) { return step.Pipelined || step.EndsData; });
        if (!m_awaiting.isEmpty() && !mayGoAhead)
            break;
        Step step = m_queued.takeFirst();
        if (step.Line) {
            QByteArray line = step.Line();
            out += line;
            if (!line.endsWith("\r\n"))
                out += "\r\n";
        }
        m_awaiting.append(step);
        if (!step.Line && !step.AwaitsTls) {
            // A step without a command only decides: it gets the last reply once more.
            const SmtpReply reply = m_lastReply;
            m_awaiting.removeLast();
            if (const int error = step.Then ? step.Then(reply) : 0) {
                Fail(step.Request, error, m_lastErrorText);
                return;
            }
            if (step.EndsRequest) {
                Done(step.Request);
                return;
            }
        }
    }
    if (!out.isEmpty() && m_socket) {
        m_socket->write(out);
        // Out now, not when the event loop next looks at the socket: whoever heard the reply may keep the thread
        // busy for a while first, and the server waits for these lines.
        m_socket->flush();
        m_timer.start(Server.Timeout);
    }
}

void SmtpClient::OnReadyRead()
{
    m_input += m_socket->readAll();
    if (IsBusy())
        m_timer.start(Server.Timeout);
    qsizetype end;
    while (m_socket && (end = m_input.indexOf('\n')) >= 0) {
        QByteArray line = m_input.left(end);
        m_input.remove(0, end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        const QString text = QString::fromUtf8(line);
        QPointer<SmtpClient> self(this);
        Q_EMIT ServerLine(text);
        if (!self)
            return;
        bool isNumber = false;
        const int code = text.left(3).toInt(&isNumber);
        m_partial.Code = isNumber ? code : 0;
        m_partial.Lines.append(text.mid(4));
        if (text.size() > 3 && text[3] == '-')
            continue;
        const SmtpReply reply = std::exchange(m_partial, {});
        OnReply(reply);
        if (!self)
            return;  // Freed by whoever heard the outcome.
    }
}

void SmtpClient::OnReply(const SmtpReply& reply)
{
    m_lastReply = reply;
    if (m_awaiting.isEmpty() || m_awaiting.first().AwaitsTls)
        return;  // Nobody asked: a server may say 421 before it closes.
    Step step = m_awaiting.takeFirst();
    if (step.Discarded) {
        if (reply.Code == 354)
            Abort();  // The server waits for a text that must not go out: only dropping the line ends it.
        else
            Pump();
        return;
    }
    if (!step.Accepted.contains(reply.Code)) {
        if (step.Request == SmtpRequest::RcptTo)
            m_recipientReplies.append(reply);
        Fail(step.Request, reply.Code ? reply.Code : 500, reply.Text());
        return;
    }
    if (const int error = step.Then ? step.Then(reply) : 0) {
        Fail(step.Request, error, m_lastErrorText);
        return;
    }
    if (step.EndsRequest) {
        Done(step.Request);
        return;
    }
    Pump();
}

void SmtpClient::OnEncrypted()
{
    if (!m_awaiting.isEmpty() && m_awaiting.first().AwaitsTls) {
        const Step step = m_awaiting.takeFirst();
        if (step.EndsRequest)
            Done(step.Request);
        else
            Pump();
    }
}

void SmtpClient::Done(SmtpRequest request)
{
    if (!IsBusy())
        m_timer.stop();
    QPointer<SmtpClient> self(this);
    Q_EMIT RequestDone(request, 0);
    if (self)
        Pump();
}

void SmtpClient::Fail(SmtpRequest request, int code, const QString& text)
{
    m_lastError = code;
    m_lastErrorText = text;
    m_queued.clear();
    // What went out behind the failed step still gets its replies; they are eaten in turn.
    for (Step& step : m_awaiting)
        step.Discarded = true;
    if (m_awaiting.isEmpty())
        m_timer.stop();
    Q_EMIT RequestDone(request, code);
}

void SmtpClient::FailNow(SmtpRequest request, int code, const QString& text)
{
    m_lastError = code;
    m_lastErrorText = text;
    ++m_announcedFailures;
    QMetaObject::invokeMethod(
        this,
        [this, request, code] {
            --m_announcedFailures;
            Q_EMIT RequestDone(request, code);
        },
        Qt::QueuedConnection);
}

void SmtpClient::OnSocketError(QAbstractSocket::SocketError error)
{
    if (!m_socket)
        return;
    const bool connecting = !m_awaiting.isEmpty() && m_awaiting.first().Request == SmtpRequest::Connect &&
                            m_socket->state() != QAbstractSocket::ConnectedState && m_lastReply.Code == 0;
    if (connecting && m_addressIndex + 1 < Server.Addresses.size() &&
        (error == QAbstractSocket::ConnectionRefusedError || error == QAbstractSocket::SocketTimeoutError ||
         error == QAbstractSocket::NetworkError)) {
        ++m_addressIndex;
        DropConnection();
        StartConnecting();
        return;
    }
    // Before the greeting, a TLS handshake included, the connection is still being made.
    const bool beforeGreeting =
        !m_awaiting.isEmpty() && m_awaiting.first().Request == SmtpRequest::Connect && m_lastReply.Code == 0;
    SocketFailure failure =
        MapSocketError(error, m_sslErrors.isEmpty() ? m_socket->errorString() : m_sslErrors, Peer(beforeGreeting));
    m_closedByPeer = error == QAbstractSocket::RemoteHostClosedError;
    const SmtpRequest request = !m_awaiting.isEmpty() ? m_awaiting.first().Request
                                : !m_queued.isEmpty() ? m_queued.first().Request
                                                      : SmtpRequest::None;
    const bool quitting = request == SmtpRequest::Quit;
    DropConnection();
    m_queued.clear();
    m_awaiting.clear();
    m_timer.stop();
    if (request == SmtpRequest::None)
        return;
    if (quitting && m_closedByPeer) {
        // Some servers close the line before their 221 arrives: the session is over all the same.
        m_lastReply = {221, {}};
        Done(request);
        return;
    }
    Fail(request, failure.Code, failure.Text);
}

void SmtpClient::OnTimeout()
{
    if (!IsBusy())
        return;
    const SmtpRequest request = !m_awaiting.isEmpty() ? m_awaiting.first().Request : m_queued.first().Request;
    const bool connecting = !m_socket || m_socket->state() != QAbstractSocket::ConnectedState;
    const SocketFailure failure = TimedOut(Peer(connecting), Server.Timeout);
    DropConnection();
    m_queued.clear();
    m_awaiting.clear();
    Fail(request, failure.Code, failure.Text);
}

SocketPeer SmtpClient::Peer(bool connecting) const
{
    return {.Host = Server.Host, .Port = Server.Port, .Connecting = connecting};
}

void SmtpClient::ParseExtensions(const SmtpReply& reply)
{
    m_extensions = reply.Lines.mid(1);
}

bool SmtpClient::WaitForDone()
{
    // Each step may take the whole time-out, after which the client fails it itself; the wait's own limit is only
    // a guard.
    const auto limit = Server.Timeout * (m_queued.size() + m_awaiting.size() + 2);
    QPointer<SmtpClient> self(this);
    WaitUntil([&] { return !self || (!IsBusy() && m_announcedFailures == 0); }, limit);
    if (!self)
        return false;
    if (IsBusy()) {
        const SocketFailure failure = TimedOut(Peer(false), Server.Timeout);
        Abort();
        m_lastError = failure.Code;
        m_lastErrorText = failure.Text;
    }
    return m_lastError == 0;
}

QByteArray DotStuffed(const QByteArray& message)
{
    // Written through a pointer: a message is several kilobytes, and appending byte by byte is most of the cost of
    // sending it. No byte grows to more than two, and the end adds five.
    QByteArray out(message.size() * 2 + 5, Qt::Uninitialized);
    const char* in = message.constData();
    const char* const end = in + message.size();
    char* write = out.data();
    bool lineStart = true;
    while (in < end) {
        const char c = *in++;
        if (lineStart && c == '.')
            *write++ = '.';
        if (c == '\r' || c == '\n') {
            *write++ = '\r';
            *write++ = '\n';
            if (c == '\r' && in < end && *in == '\n')
                ++in;
            lineStart = true;
        } else {
            *write++ = c;
            lineStart = false;
        }
    }
    if (!lineStart) {
        *write++ = '\r';
        *write++ = '\n';
    }
    *write++ = '.';
    *write++ = '\r';
    *write++ = '\n';
    out.truncate(write - out.constData());
    return out;
}

SmtpServer WithNetworkSettings(SmtpServer server)
{
    server.StartTls = UsesStartTls(server.Port);
    if (server.UseSsl)
        server.TlsConfiguration = MailTlsConfiguration();
    return server;
}
