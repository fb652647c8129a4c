#pragma once

#include <QAbstractSocket>
#include <QString>

#include <chrono>

// Socket failures carry two things. The number is what the sending code's rules look at (10060 for a time-out, 10061
// for a refused connection, 11001 for an unknown host, 10053 for a connection that the other side closed): those
// numbers are stored with results and keep their meaning. The text is what the user reads, and says what failed in
// this system's own words, with the host and port: "Could not connect to 127.0.0.1 port 2599: Connection refused".

enum SocketErrorCode : int {
    kSocketNoError = 0,
    kSocketAccessDenied = 10013,
    kSocketAddressInUse = 10048,
    kSocketNetworkDown = 10050,
    kSocketNetworkUnreachable = 10051,
    kSocketConnectionAborted = 10053,
    kSocketConnectionReset = 10054,
    kSocketNoBufferSpace = 10055,
    kSocketNotConnected = 10057,
    kSocketTimedOut = 10060,
    kSocketConnectionRefused = 10061,
    kSocketHostUnreachable = 10065,
    kSocketHostNotFound = 11001,
    kSocketNoData = 11004,
};

struct SocketFailure {
    int Code = kSocketNoError;
    QString Text;
};

/// The far end of a connection, named in the texts of its failures. An empty host leaves the texts without it.
struct SocketPeer {
    QString Host;
    quint16 Port = 0;
    /// The connection was still being made: its failures read "Could not connect to ...".
    bool Connecting = false;
};

/// The number and text of a socket's failure. detail is what the socket itself says; it is the reason given where
/// the error has no single system text (TLS, proxies, the rest).
SocketFailure MapSocketError(QAbstractSocket::SocketError error, const QString& detail = {},
                             const SocketPeer& peer = {});

/// The failure of a connection that the other side closed in an orderly way.
SocketFailure ClosedGracefully(const SocketPeer& peer = {});
/// The failure of a wait that ran out of time; a positive limit is named in the text.
SocketFailure TimedOut(const SocketPeer& peer = {}, std::chrono::milliseconds limit = {});
/// The failure of a command given where no connection is open.
SocketFailure NotConnected(const SocketPeer& peer = {});

/// Whether a failure's text is that of ClosedGracefully, for the rules that only have the text.
bool IsClosedByPeerText(const QString& text);
/// Whether a failure's text is that of a time-out, for the rules that only have the text.
bool IsTimedOutText(const QString& text);

/// The system's text for one of the numbers above ("Connection refused" for 10061); empty for any other number.
QString SocketErrorCodeText(int code);
