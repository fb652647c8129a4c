#include "net/socket_errors.h"

namespace {
SocketFailure Failure(int code, const QString& text, const QString& detail)
{
    QString message = QStringLiteral("Socket Error # %1 %2").arg(code).arg(text);
    if (!detail.isEmpty() && detail.compare(text, Qt::CaseInsensitive) != 0)
        message += QStringLiteral(" (%1)").arg(detail);
    return {code, message};
}
}  // namespace

SocketFailure MapSocketError(QAbstractSocket::SocketError error, const QString& detail)
{
    using E = QAbstractSocket::SocketError;
    switch (error) {
    case E::ConnectionRefusedError: return Failure(kSocketConnectionRefused, "Connection refused.", detail);
    case E::RemoteHostClosedError: return ClosedGracefully();
    case E::HostNotFoundError: return Failure(kSocketHostNotFound, "Host not found.", detail);
    case E::SocketAccessError: return Failure(kSocketAccessDenied, "Permission denied.", detail);
    case E::SocketResourceError: return Failure(kSocketNoBufferSpace, "No buffer space available.", detail);
    case E::SocketTimeoutError: return Failure(kSocketTimedOut, "Connection timed out.", detail);
    case E::NetworkError: return Failure(kSocketNetworkUnreachable, "Network is unreachable.", detail);
    case E::AddressInUseError: return Failure(kSocketAddressInUse, "Address already in use.", detail);
    case E::SocketAddressNotAvailableError: return Failure(kSocketHostUnreachable, "Address not available.", detail);
    case E::SslHandshakeFailedError:
    case E::SslInternalError:
    case E::SslInvalidUserDataError: return Failure(kSocketConnectionAborted, "Error connecting with SSL.", detail);
    case E::ProxyConnectionRefusedError:
    case E::ProxyConnectionClosedError:
    case E::ProxyConnectionTimeoutError:
    case E::ProxyNotFoundError:
    case E::ProxyProtocolError:
    case E::ProxyAuthenticationRequiredError: return Failure(kSocketNetworkDown, "Proxy failure.", detail);
    default: return Failure(kSocketConnectionReset, "Connection failed.", detail);
    }
}

SocketFailure ClosedGracefully()
{
    return {kSocketConnectionAborted, QStringLiteral("Socket Error # 10053 Connection Closed Gracefully.")};
}

SocketFailure TimedOut()
{
    return {kSocketTimedOut, QStringLiteral("Socket Error # 10060 Connection timed out.")};
}

SocketFailure NotConnected()
{
    return {kSocketNotConnected, QStringLiteral("Socket Error # 10057 Socket is not connected.")};
}
