#include "sending/smtp_delivery.h"

#include "foundation/errors.h"
#include "foundation/inline_picture_marker.h"
#include "net/mail_network.h"
#include "net/mime_composer.h"
#include "net/mime_encoding.h"
#include "net/smtp_client.h"
#include "net/socket_errors.h"
#include "platform/clock.h"
#include "platform/events.h"

#include <QRandomGenerator>
#include <QSslSocket>

#include <chrono>
#include <functional>

namespace {

constexpr qsizetype kLongestSevenBitLine = 998;

/// Text that can go out as "7bit": no byte above 127 and no line longer than the limit of a mail line.
bool IsSevenBitSafe(const QByteArray& bytes)
{
    qsizetype lineLength = 0;
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) > 127)
            return false;
        if (c == '\n' || c == '\r') {
            lineLength = 0;
        } else if (++lineLength > kLongestSevenBitLine) {
            return false;
        }
    }
    return true;
}

TEncodingType EncodingOfName(const QString& name)
{
    const QString lower = name.trimmed().toLower();
    if (lower == "-")
        return TEncodingType::etNoEncoding;
    if (lower == "base64")
        return TEncodingType::etBase64;
    if (lower == "7bit")
        return TEncodingType::et7Bit;
    return TEncodingType::etQuotedPrintable;
}

TEncodingType PlainEncoding(const QString& text, const QString& charset)
{
    return IsSevenBitSafe(EncodeText(text, charset)) ? TEncodingType::et7Bit : TEncodingType::etQuotedPrintable;
}

TEmailServerPart2* FindPart(TEmailServerPart2& part, const QString& contentType)
{
    for (TEmailServerPart2* child : part.Parts) {
        if (child->HeaderValue("Content-Type").compare(contentType, Qt::CaseInsensitive) == 0)
            return child;
        if (TEmailServerPart2* found = FindPart(*child, contentType))
            return found;
    }
    return nullptr;
}

/// A display name that holds a character with a meaning in an address header goes in quotes.
bool NeedsQuotes(const QString& name)
{
    for (const QChar c : name)
        if (QStringLiteral("()<>[]:;@\\,.\"").contains(c))
            return true;
    return false;
}

QByteArray HeaderLine(const char* name, const QString& value)
{
    return QByteArray(name) + ": " + value.toUtf8() + "\r\n";
}

QByteArray MailboxList(const QStringList& entries, const QString& charset)
{
    QByteArrayList mailboxes;
    for (const QString& entry : entries)
        if (!entry.trimmed().isEmpty())
            mailboxes.append(HeaderMailbox(TextToSmtpAddress(entry), charset));
    return mailboxes.join(",\r\n\t");
}

QString RfcDate(const QDateTime& at)
{
    return at.toString(Qt::RFC2822Date);
}

}  // namespace

QByteArray HeaderMailbox(const TSmtpAddress& address, const QString& charset)
{
    const QString bare = OneLine(address.GetAddress()).trimmed();
    const QString name = OneLine(address.Name).simplified();
    if (name.isEmpty() || name == bare)
        return bare.toUtf8();
    QString shown = EncodedWord(name, charset);
    if (shown == name && NeedsQuotes(name))
        shown = '"' + name + '"';
    return (shown + " <" + bare + '>').toUtf8();
}

QByteArray ComposeSmtpMessage(const SmtpMessageParts& parts)
{
    const QString charset = parts.Charset.isEmpty() ? QStringLiteral("utf-8") : parts.Charset;
    const TVtMessage& message = parts.Message;

    TEmailServerMime mime;
    std::optional<QRandomGenerator> random;
    if (parts.RandomSeed)
        mime.Random = &random.emplace(*parts.RandomSeed);
    mime.Charset = charset;
    const bool override = !parts.TransferEncoding.trimmed().isEmpty();
    if (message.HTML) {
        mime.TextEncoding = override ? EncodingOfName(parts.TransferEncoding) : TEncodingType::etQuotedPrintable;
        const QString plain = message.PlainTextBody.isEmpty() ? QStringLiteral("   ") : message.PlainTextBody;
        mime.SetPlainText(plain);
        mime.SetHtmlText(message.Body);
    } else {
        mime.TextEncoding = override ? EncodingOfName(parts.TransferEncoding) : PlainEncoding(message.Body, charset);
        mime.SetPlainText(message.Body);
    }
    for (const QString& entry : parts.Attachments) {
        const CidMarker marker = ParseCidMarker(entry);
        mime.AddFile(marker.FileName, marker.IsMarker, marker.ContentId);
    }
    if (message.HTML) {
        // The plain alternative keeps "7bit" where its text allows it, whatever the HTML part is sent in.
        const TEncodingType plainEncoding =
            override ? TEncodingType::et7Bit : PlainEncoding(mime.PlainLines.join("\r\n"), charset);
        if (TEmailServerPart2* plain = FindPart(mime, "text/plain")) {
            plain->Raw = plain->RawContent();
            plain->Encode(plainEncoding);
        }
    }
    // One reading of the clock for the Date header and the message ID: each reading costs a time-zone conversion.
    const QDateTime now = parts.Date.isValid() ? parts.Date : Now().ToQDateTime();
    mime.SetMessageId(parts.From.GetAddress().section('@', 1).isEmpty() ? QStringLiteral("localhost")
                                                                        : parts.From.GetAddress().section('@', 1),
                      now);
    mime.Build();

    QByteArray out;
    out += "From: " + HeaderMailbox(parts.From, charset) + "\r\n";
    if (parts.ReplyTo.HasAddress())
        out += "Reply-To: " + HeaderMailbox(parts.ReplyTo, charset) + "\r\n";
    if (const QByteArray to = MailboxList(parts.To, charset); !to.isEmpty())
        out += "To: " + to + "\r\n";
    if (const QByteArray cc = MailboxList(parts.Cc, charset); !cc.isEmpty())
        out += "Cc: " + cc + "\r\n";
    if (const QByteArray bcc = MailboxList(parts.Bcc, charset); !bcc.isEmpty())
        out += "Bcc: " + bcc + "\r\n";
    out += HeaderLine("Subject", EncodedWord(OneLine(parts.Subject), charset));
    out += HeaderLine("Date", RfcDate(now));
    if (const QString id = mime.GetMessageId(); !id.isEmpty())
        out += HeaderLine("Message-ID", id.startsWith('<') ? id : '<' + id + '>');
    out += "MIME-Version: 1.0\r\n";
    out += parts.Urgent ? "X-Priority: 1\r\nImportance: high\r\n" : "X-Priority: 3\r\n";
    if (!parts.DispositionNotificationTo.isEmpty())
        out += "Disposition-Notification-To: " +
               HeaderMailbox(TextToSmtpAddress(parts.DispositionNotificationTo), charset) + "\r\n";
    if (!parts.ReturnPath.isEmpty())
        out += HeaderLine("Return-Path", OneLine(parts.ReturnPath));
    if (!parts.XMailer.isEmpty()) {
        out += HeaderLine("X-Mailer", OneLine(parts.XMailer));
        if (parts.XMailer.toUpper().contains("OUTLOOK"))
            out += "X-MimeOLE: Produced By Microsoft MimeOLE V6.00.2800.1409\r\n";
    }
    if (!parts.XMailerUid.isEmpty())
        out += HeaderLine("X-Mailer-UID", OneLine(parts.XMailerUid));
    for (const QString& line : mime.HeaderLines)
        if (!line.startsWith("Message-ID", Qt::CaseInsensitive) && !line.trimmed().isEmpty())
            out += line.toLatin1() + "\r\n";
    out += "\r\n";
    out += mime.Body();
    if (!out.endsWith("\r\n"))
        out += "\r\n";
    return out;
}

// The connection

SmtpDelivery::SmtpDelivery() = default;

SmtpDelivery::~SmtpDelivery()
{
    if (m_client)
        m_client->Abort();
}

SmtpServer SmtpServerOf(const TSmtpSettings& settings, const QString& heloName)
{
    // A host text "host,user,password" names the log-on with it; "-" stands for an empty part.
    const auto part = [](const QString& text) {
        const QString first = text.section(',', 0, 0);
        return first == u"-" ? QString() : first;
    };
    QString host = settings.Host;
    QString user = settings.Username;
    QString password = settings.Password;
    if (host.contains(',')) {
        host = host.section(',', 0, 0);
        user = part(user);
        password = part(password);
    }
    return {.Host = host.trimmed(),
            .Port = static_cast<quint16>(settings.Port),
            .UseSsl = settings.UseSSL,
            .Auth = settings.Authentication == SmtpAuthentication::SmtpLogon ? SmtpAuthType::Login : SmtpAuthType::None,
            .UserName = user,
            .Password = password,
            .HeloName = heloName,
            .Timeout = std::chrono::seconds(std::max(settings.TimeOut, 1))};
}

QList<SmtpServer> SmtpServersOf(const TSmtpSettings& settings)
{
    const QStringList hosts = settings.Host.split(',', Qt::SkipEmptyParts);
    if (hosts.size() < 2)
        return {SmtpServerOf(settings)};
    // "host1,host2" with "user1,user2" and "password1,password2" beside them; "-" stands for an empty part.
    const QStringList users = settings.Username.split(',');
    const QStringList passwords = settings.Password.split(',');
    const auto part = [](const QStringList& parts, qsizetype i) {
        const QString text = parts.value(i).trimmed();
        return text == u"-" ? QString() : text;
    };
    QList<SmtpServer> servers;
    for (qsizetype i = 0; i < hosts.size(); ++i) {
        SmtpServer server = SmtpServerOf(settings);
        server.Host = hosts[i].trimmed();
        server.UserName = part(users, i);
        server.Password = part(passwords, i);
        servers.append(server);
    }
    return servers;
}

bool SmtpDelivery::Connect(const TSmtpSettings& settings, const QString& heloName)
{
    m_client = std::make_unique<SmtpClient>();
    m_client->Server = SmtpServerOf(settings, heloName);
    m_client->Connect();
    m_client->Ehlo();
    if (m_client->Server.Auth != SmtpAuthType::None)
        m_client->Auth();
    ConnectionLost = false;
    if (m_client->WaitForDone()) {
        ErrorText.clear();
        ErrorCode = 0;
        return true;
    }
    ErrorCode = m_client->LastError();
    ErrorText = m_client->LastErrorText();
    m_client->Abort();
    return false;
}

bool SmtpDelivery::Disconnect()
{
    if (!m_client)
        return true;
    bool done = true;
    if (m_client->IsConnected()) {
        m_client->Quit();
        done = m_client->WaitForDone();
        if (!done) {
            ErrorCode = m_client->LastError();
            ErrorText = m_client->LastErrorText();
        }
    }
    m_client->Abort();
    return done;
}

bool SmtpDelivery::IsConnected() const
{
    return m_client && m_client->IsConnected();
}

bool SmtpDelivery::Send(const QString& from, const QStringList& recipients, const QByteArray& message)
{
    ConnectionLost = false;
    if (!IsConnected()) {
        const SocketFailure failure =
            m_client ? NotConnected({.Host = m_client->Server.Host, .Port = m_client->Server.Port}) : NotConnected();
        ErrorCode = failure.Code;
        ErrorText = failure.Text;
        ConnectionLost = true;
        return false;
    }
    m_client->MailFrom(from);
    m_client->RcptTo(recipients);
    m_client->Data(message);
    if (m_client->WaitForDone()) {
        ErrorCode = 0;
        ErrorText.clear();
        return true;
    }
    ErrorCode = m_client->LastError();
    ErrorText = m_client->LastErrorText();
    if (ErrorText.isEmpty())
        ErrorText = m_client->LastReply().Text();
    ConnectionLost = !m_client->IsConnected() || IsClosedByPeerText(ErrorText);
    if (!ConnectionLost) {
        // A refused recipient or message leaves the server inside the transaction.
        m_client->Reset();
        m_client->WaitForDone();
    }
    return false;
}

// The POP3 log-on before sending

namespace {

class PopConversation {
public:
    PopConversation(QSslSocket& socket, std::chrono::milliseconds timeout) : m_socket(socket), m_timeout(timeout) {}

    /// The next line of the server; an error text when it does not start with "+OK" or does not come.
    QString Expect()
    {
        if (!WaitUntil([&] { return m_socket.canReadLine() || m_socket.state() != QAbstractSocket::ConnectedState; },
                       m_timeout) ||
            !m_socket.canReadLine()) {
            return Failure();
        }
        const QString line = QString::fromUtf8(m_socket.readLine()).trimmed();
        return line.startsWith("+OK", Qt::CaseInsensitive) ? QString() : (line.isEmpty() ? "No reply" : line);
    }

    QString Command(const QByteArray& line)
    {
        m_socket.write(line + "\r\n");
        return Expect();
    }

    QString Failure() const
    {
        if (m_socket.error() == QAbstractSocket::UnknownSocketError) {
            // Nothing failed on the socket: the wait ran out.
            return TimedOut(m_peer, m_timeout).Text;
        }
        if (m_socket.error() == QAbstractSocket::RemoteHostClosedError)
            return ClosedGracefully(m_peer).Text;
        return MapSocketError(m_socket.error(), m_sslErrors.isEmpty() ? m_socket.errorString() : m_sslErrors, m_peer)
            .Text;
    }

    QString m_sslErrors;
    /// The server, named in the texts of failures; connecting until its greeting has come.
    SocketPeer m_peer;

private:
    QSslSocket& m_socket;
    std::chrono::milliseconds m_timeout;
};

}  // namespace

QString PopLogOn(const TPopSettings& settings, int timeoutSeconds)
{
    const std::chrono::milliseconds timeout = std::chrono::seconds(std::max(timeoutSeconds, 1));
    QSslSocket socket;
    socket.setSslConfiguration(MailTlsConfiguration());
    PopConversation pop(socket, timeout);
    QObject::connect(&socket, &QSslSocket::sslErrors, [&](const QList<QSslError>& errors) {
        QStringList texts;
        for (const QSslError& error : errors)
            texts.append(error.errorString());
        pop.m_sslErrors = texts.join("; ");
    });
    const QString host = settings.Host.trimmed();
    const quint16 port = static_cast<quint16>(settings.Port);
    pop.m_peer = {.Host = host, .Port = port, .Connecting = true};
    // The POP3 port turns to TLS by STLS; any other port speaks TLS from the start. Never a fall-back to plain.
    const bool startTls = settings.UseSSL && port == 110;
    if (settings.UseSSL && !startTls)
        socket.connectToHostEncrypted(host, port);
    else
        socket.connectToHost(host, port);
    const auto connected = [&] {
        return settings.UseSSL && !startTls ? socket.isEncrypted() : socket.state() == QAbstractSocket::ConnectedState;
    };
    if (!WaitUntil([&] { return connected() || socket.state() == QAbstractSocket::UnconnectedState; }, timeout) ||
        !connected()) {
        QString failure = pop.Failure();
        socket.abort();
        return failure;
    }
    QString error = pop.Expect();
    pop.m_peer.Connecting = false;
    if (error.isEmpty() && startTls) {
        error = pop.Command("STLS");
        if (error.isEmpty()) {
            socket.startClientEncryption();
            if (!WaitUntil([&] { return socket.isEncrypted() || socket.state() != QAbstractSocket::ConnectedState; },
                           timeout) ||
                !socket.isEncrypted())
                error = pop.Failure();
        }
    }
    if (error.isEmpty())
        error = pop.Command("USER " + OneLine(settings.Username).toUtf8());
    if (error.isEmpty())
        error = pop.Command("PASS " + OneLine(settings.Password).toUtf8());
    if (error.isEmpty() || socket.state() == QAbstractSocket::ConnectedState)
        pop.Command("QUIT");
    socket.abort();
    return error;
}
