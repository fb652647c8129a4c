#pragma once

#include <QAbstractSocket>
#include <QString>

// Socket failures are told to the sending code as the numbers and texts that its rules look for: 10060 for a time-out,
// 10061 for a refused connection, 11001 for an unknown host, "Socket Error" in the text of every socket failure and
// "gracefully" when the server closed the connection.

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

/// The number and text of a socket's failure. detail is what the socket itself says, added to the text.
SocketFailure MapSocketError(QAbstractSocket::SocketError error, const QString& detail = {});

/// The failure of a connection that the other side closed in an orderly way.
SocketFailure ClosedGracefully();
/// The failure of a wait that ran out of time.
SocketFailure TimedOut();
/// The failure of a command given where no connection is open.
SocketFailure NotConnected();
