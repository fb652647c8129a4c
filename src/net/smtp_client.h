#pragma once

#include "net/socket_errors.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

/// The requests of an SMTP client; each ends in SmtpClient::RequestDone.
enum class SmtpRequest { None, Connect, Helo, Ehlo, Auth, MailFrom, RcptTo, Data, Reset, Quit };

/// How the client logs on. The order is that of the sending settings.
enum class SmtpAuthType { None, Plain, Login, CramMD5, AutoDetect };

/// One reply of the server: its code and the text of each of its lines.
struct SmtpReply {
    int Code = 0;
    QStringList Lines;

    /// The code and the lines, as one line: "550 5.1.1 No such user".
    QString Text() const;
};

/// The server a client talks to, and how.
struct SmtpServer {
    QString Host;
    /// Where to connect, when the host's addresses are already known; else the host name is looked up. The host
    /// name is still the name that a certificate must carry.
    QList<QHostAddress> Addresses;
    quint16 Port = 25;
    /// TLS from the start, or on the ports of UsesStartTls through STARTTLS; never a fall-back to plain text.
    bool UseSsl = false;
    SmtpAuthType Auth = SmtpAuthType::None;
    QString UserName;
    QString Password;
    /// The name given in HELO and EHLO; empty gives the local host name.
    QString HeloName;
    /// How long the server may keep the client waiting for one reply, or a connection for its greeting.
    std::chrono::milliseconds Timeout = std::chrono::seconds(60);
    /// Taken from the program's mail network settings when the connection is made, unless given here: a client on
    /// another thread than the program's has them given, and touches no program-wide object.
    std::optional<bool> StartTls;
    std::optional<QSslConfiguration> TlsConfiguration;
};

/// The server with the program's mail network settings written into it (StartTls and TlsConfiguration), for a
/// client that runs on a thread of its own.
SmtpServer WithNetworkSettings(SmtpServer server);

/// An asynchronous SMTP client on one connection. Requests are queued and each ends in RequestDone, with error 0 or
/// the server's reply code or the socket error's number. MAIL FROM, RCPT TO and DATA may be queued back to back:
/// where the server offers PIPELINING they go out together, and the next message's go out with the previous
/// message's end of data, so that a message costs one round trip. After a failure the requests queued behind it are
/// dropped without a RequestDone of their own. Several clients run side by side on the one thread.
class SmtpClient : public QObject {
    Q_OBJECT

public:
    explicit SmtpClient(QObject* parent = nullptr);
    ~SmtpClient() override;

    /// Read by Connect.
    SmtpServer Server;

    void Connect();
    void Helo();
    void Ehlo();
    void Auth();
    void MailFrom(const QString& address);
    /// One RCPT TO for each address; the first that is refused fails the request. RecipientReplies has them all.
    void RcptTo(const QStringList& addresses);
    /// Sends the message (header, empty line, body) with its lines dot-stuffed and ended by CR LF, and the final
    /// dot in the same write.
    void Data(const QByteArray& message);
    /// The same for a message that DotStuffed has made ready already, on a worker thread for instance.
    void StuffedData(const QByteArray& stuffed);
    void Reset();
    void Quit();
    /// Drops the connection and every request at once, without RequestDone.
    void Abort();

    bool IsConnected() const;
    /// Requests are queued or waiting for their reply.
    bool IsBusy() const { return !m_queued.isEmpty() || !m_awaiting.isEmpty(); }
    /// The server named this extension (such as "PIPELINING" or "AUTH") in its reply to the last EHLO.
    bool Offers(const QString& extension) const;
    QStringList AuthMechanisms() const;

    /// The last reply of the server.
    const SmtpReply& LastReply() const { return m_lastReply; }
    /// The error of the last failed request since the queue was last idle; 0 when none failed.
    int LastError() const { return m_lastError; }
    QString LastErrorText() const { return m_lastErrorText; }
    /// The replies to the RCPT TO commands of the last RcptTo, in order.
    const QList<SmtpReply>& RecipientReplies() const { return m_recipientReplies; }

    /// Lets events through until every queued request has ended, within the time-out of each. False when one failed.
    bool WaitForDone();

Q_SIGNALS:
    void RequestDone(SmtpRequest request, int error);
    /// Every line the server sends, as it arrives.
    void ServerLine(const QString& line);

private:
    /// One command and the reply it waits for. A request is one or more steps; the last one ends it.
    struct Step {
        SmtpRequest Request = SmtpRequest::None;
        /// The line to write, made when it is written (some depend on the reply before them). Null: the step waits
        /// for a reply that needs no command, such as the greeting.
        std::function<QByteArray()> Line;
        /// Replaces the step by the steps it stands for when it comes up (the log-on, by the mechanism chosen then).
        std::function<QList<Step>()> Expand;
        /// Called with an accepted reply; a non-zero answer fails the request with that code.
        std::function<int(const SmtpReply&)> Then;
        QList<int> Accepted;
        bool EndsRequest = true;
        /// May be written before the replies to the steps before it, where the server offers PIPELINING.
        bool Pipelined = false;
        /// The end of a message's data: pipelined steps may follow it before its reply.
        bool EndsData = false;
        /// Waits for the TLS handshake rather than for a reply.
        bool AwaitsTls = false;
        /// Its reply is only eaten: an earlier step of the pipeline failed.
        bool Discarded = false;
    };

    void Queue(QList<Step> steps);
    void Pump();
    QList<Step> AuthSteps();
    void OnReadyRead();
    void OnReply(const SmtpReply& reply);
    void OnEncrypted();
    void OnSocketError(QAbstractSocket::SocketError error);
    void OnTimeout();
    void Fail(SmtpRequest request, int code, const QString& text);
    void FailNow(SmtpRequest request, int code, const QString& text);
    void StartConnecting();
    /// The server's port is one where TLS starts with STARTTLS.
    bool StartsTls() const;
    void Done(SmtpRequest request);
    void ParseExtensions(const SmtpReply& reply);
    /// The server, as the texts of the socket's failures name it.
    SocketPeer Peer(bool connecting) const;
    QString EffectiveHeloName() const;
    void DropConnection();

    QPointer<QSslSocket> m_socket;
    QTimer m_timer;
    QList<Step> m_queued;    ///< Not yet written.
    QList<Step> m_awaiting;  ///< Written, waiting for their replies in order.
    QByteArray m_input;
    SmtpReply m_partial;
    SmtpReply m_lastReply;
    QStringList m_extensions;
    QList<SmtpReply> m_recipientReplies;
    QString m_sslErrors;
    int m_addressIndex = 0;
    int m_lastError = 0;
    QString m_lastErrorText;
    int m_announcedFailures = 0;  ///< Failures of requests that could not start, told on the next turn.
    bool m_closedByPeer = false;
};

/// The lines of a message made ready for DATA: CR LF line ends, a dot doubled at the start of a line, and the final
/// dot line.
QByteArray DotStuffed(const QByteArray& message);
