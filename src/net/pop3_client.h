#pragma once

#include "net/socket_errors.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QSslSocket>
#include <QStringList>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>

/// The number of a failure that the server told with "-ERR"; LastErrorText holds its text.
constexpr int kPop3Refused = -1;

/// How the client logs on.
enum class Pop3Login {
    /// APOP when the greeting offers it, and USER and PASS when it does not or the server refuses APOP.
    Auto,
    UserPass,
    Apop,
};

/// The mailbox server a client talks to, and how.
struct Pop3Server {
    QString Host;
    quint16 Port = 110;
    /// TLS from the start, or on the ports of UsesStls through STLS; never a fall-back to plain text.
    bool UseSsl = false;
    QString UserName;
    QString Password;
    Pop3Login Login = Pop3Login::Auto;
    /// How long the server may keep the client waiting for a connection or for one reply.
    std::chrono::milliseconds Timeout = std::chrono::seconds(30);
};

/// A message's number and its size in bytes, or its unique ID.
struct Pop3Listing {
    int Number = 0;
    qint64 Size = 0;
    QString UniqueId;
};

/// A POP3 client on one connection. Each call waits for its answer, with events let through, and returns false on
/// a failure, which LastError and LastErrorText describe: a socket error number of socket_errors.h, or kPop3Refused.
///
/// Delete only marks a message: the server removes what is marked when Quit ends the session. A caller calls Quit
/// only after it has made durable what it did with the messages it deleted; a connection that ends in any other way
/// (Abort, the destructor, a failure, the program killed) deletes nothing, so that the next session sees those
/// messages again.
///
/// Where the server offers PIPELINING, Delete and Prefetch write their command without waiting for its answer, so
/// that a mailbox is read and emptied without a round trip for each command.
class Pop3Client {
public:
    Pop3Client();
    ~Pop3Client();
    Pop3Client(const Pop3Client&) = delete;
    Pop3Client& operator=(const Pop3Client&) = delete;

    /// Read by Connect.
    Pop3Server Server;

    /// Connects, reads the greeting, turns to TLS where Server asks for it and learns the server's capabilities.
    bool Connect();
    bool Login();
    /// The number of messages and their size in bytes.
    bool Stat(int& count, qint64& size);
    /// Every message with its size.
    bool List(QList<Pop3Listing>& messages);
    bool List(int number, qint64& size);
    /// Every message with its unique ID.
    bool Uidl(QList<Pop3Listing>& messages);
    bool Uidl(int number, QString& uniqueId);
    /// The message as the server keeps it, with CR LF line ends and without the dots the protocol adds.
    bool Retrieve(int number, QByteArray& message);
    /// Asks for the message now, where the server offers PIPELINING, so that the Retrieve of it that follows finds it
    /// on its way. Does nothing elsewhere.
    void Prefetch(int number);
    /// The header and the first lines of the body.
    bool Top(int number, int lines, QByteArray& text);
    /// Marks the message deleted. Where the commands are pipelined the answer is read later: a refusal then shows in
    /// FailedDeletions, and a lost connection in the next call.
    bool Delete(int number);
    /// Takes back every mark of the session.
    bool Reset();
    bool Noop();
    /// Ends the session, in which the server removes the messages marked deleted. True when it confirmed that.
    bool Quit();
    /// Drops the connection without a word: nothing marked is deleted.
    void Abort();

    bool IsConnected() const;
    /// The connection is encrypted.
    bool IsSecure() const;
    /// The server named this capability (such as "PIPELINING" or "UIDL") in its answer to CAPA.
    bool Offers(const QString& capability) const;

    int LastError() const { return m_lastError; }
    QString LastErrorText() const { return m_lastErrorText; }
    /// The messages whose pipelined DELE the server refused in this session.
    const QList<int>& FailedDeletions() const { return m_failedDeletions; }

private:
    /// A command written and the answer it waits for.
    struct Exchange {
        bool MultiLine = false;
        int RetrieveNumber = 0;  ///< A RETR, which a later Retrieve may take over.
        int DeleteNumber = 0;    ///< A DELE whose answer nobody waits for.
        bool StatusRead = false;
        bool Done = false;
        bool Ok = false;
        QString Status;  ///< The text after "+OK" or "-ERR".
        QByteArray Data;
    };
    using ExchangePtr = std::shared_ptr<Exchange>;

    ExchangePtr Send(const QByteArray& line, bool multiLine = false);
    ExchangePtr Expect(bool multiLine = false);
    bool Wait(const ExchangePtr& exchange);
    /// Lets events through until done holds; false when the connection was lost or the server fell silent first.
    bool WaitFor(const std::function<bool()>& done);
    bool Command(const QByteArray& line, QString* status = nullptr);
    bool MultiLineCommand(const QByteArray& line, QByteArray& data);
    bool StartTls();
    bool ReadCapabilities();
    bool LoginApop();
    bool LoginUserPass();
    bool ParseListing(const QByteArray& data, QList<Pop3Listing>& messages, bool sizes);
    void OnReadyRead();
    bool ParseOne(Exchange& exchange);
    void OnSocketError(QAbstractSocket::SocketError error);
    void Fail(int code, const QString& text);
    void Fail(const SocketFailure& failure);
    void FailConnection(const SocketFailure& failure);
    void DropConnection();
    /// The server, as the texts of the socket's failures name it.
    SocketPeer Peer() const;
    bool Pipelining() const { return m_pipelining; }

    QPointer<QSslSocket> m_socket;
    std::deque<ExchangePtr> m_awaiting;  ///< Written, waiting for their answers in order.
    ExchangePtr m_prefetched;
    QByteArray m_input;
    qsizetype m_scanned = 0;  ///< How much of m_input a multi-line answer has been searched for its end.
    quint64 m_activity = 0;   ///< Counts what the server sent, so that a wait times out only on silence.
    QStringList m_capabilities;
    QByteArray m_apopTimestamp;
    QString m_sslErrors;
    bool m_pipelining = false;
    bool m_greeted = false;  ///< The server's greeting has come: the connection is made.
    bool m_encrypted = false;
    bool m_closedByPeer = false;
    int m_lastError = 0;
    QString m_lastErrorText;
    QList<int> m_failedDeletions;
};
