#include "net/socket_errors.h"

#include <netdb.h>

#include <cerrno>
#include <cstring>

namespace {

QString SystemText(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

QString HostNotFoundText()
{
    return QString::fromLocal8Bit(gai_strerror(EAI_NONAME));
}

/// The error number of the system behind each code, where there is one.
int ErrnoOf(int code)
{
    switch (code) {
    case kSocketAccessDenied: return EACCES;
    case kSocketAddressInUse: return EADDRINUSE;
    case kSocketNetworkDown: return ENETDOWN;
    case kSocketNetworkUnreachable: return ENETUNREACH;
    case kSocketConnectionAborted: return ECONNABORTED;
    case kSocketConnectionReset: return ECONNRESET;
    case kSocketNoBufferSpace: return ENOBUFS;
    case kSocketNotConnected: return ENOTCONN;
    case kSocketTimedOut: return ETIMEDOUT;
    case kSocketConnectionRefused: return ECONNREFUSED;
    case kSocketHostUnreachable: return EHOSTUNREACH;
    default: return 0;
    }
}

QString PeerText(const SocketPeer& peer)
{
    if (peer.Host.isEmpty())
        return {};
    return peer.Port ? QStringLiteral("%1 port %2").arg(peer.Host).arg(peer.Port) : peer.Host;
}

SocketFailure Failure(int code, const QString& reason, const SocketPeer& peer)
{
    const QString where = PeerText(peer);
    if (where.isEmpty())
        return {code, reason};
    if (peer.Connecting)
        return {code, QStringLiteral("Could not connect to %1: %2").arg(where, reason)};
    return {code, QStringLiteral("The connection to %1 failed: %2").arg(where, reason)};
}

const QString& ClosedText()
{
    static const QString text = QStringLiteral("closed the connection");
    return text;
}

}  // namespace

QString SocketErrorCodeText(int code)
{
    if (code == kSocketHostNotFound)
        return HostNotFoundText();
    if (code == kSocketNoData)
        return QString::fromLocal8Bit(gai_strerror(EAI_NODATA));
    const int number = ErrnoOf(code);
    return number ? SystemText(number) : QString();
}

SocketFailure MapSocketError(QAbstractSocket::SocketError error, const QString& detail, const SocketPeer& peer)
{
    using E = QAbstractSocket::SocketError;
    // Where the socket's own text may be the better one (TLS, proxies, resources), it is the reason.
    const auto withDetail = [&](int code) {
        return Failure(code, detail.isEmpty() ? SocketErrorCodeText(code) : detail, peer);
    };
    switch (error) {
    case E::ConnectionRefusedError: return Failure(kSocketConnectionRefused, SystemText(ECONNREFUSED), peer);
    case E::RemoteHostClosedError: return ClosedGracefully(peer);
    case E::HostNotFoundError: return Failure(kSocketHostNotFound, HostNotFoundText(), peer);
    case E::SocketAccessError: return Failure(kSocketAccessDenied, SystemText(EACCES), peer);
    case E::SocketResourceError: return withDetail(kSocketNoBufferSpace);
    case E::SocketTimeoutError: return Failure(kSocketTimedOut, SystemText(ETIMEDOUT), peer);
    case E::NetworkError: return withDetail(kSocketNetworkUnreachable);
    case E::AddressInUseError: return Failure(kSocketAddressInUse, SystemText(EADDRINUSE), peer);
    case E::SocketAddressNotAvailableError: return Failure(kSocketHostUnreachable, SystemText(EADDRNOTAVAIL), peer);
    case E::SslHandshakeFailedError:
    case E::SslInternalError:
    case E::SslInvalidUserDataError: {
        const QString reason = detail.isEmpty() ? QStringLiteral("The TLS handshake failed") : detail;
        const QString where = PeerText(peer);
        return {kSocketConnectionAborted,
                where.isEmpty() ? "Could not make a secure connection: " + reason
                                : QStringLiteral("Could not make a secure connection to %1: %2").arg(where, reason)};
    }
    case E::ProxyConnectionRefusedError:
    case E::ProxyConnectionClosedError:
    case E::ProxyConnectionTimeoutError:
    case E::ProxyNotFoundError:
    case E::ProxyProtocolError:
    case E::ProxyAuthenticationRequiredError: return withDetail(kSocketNetworkDown);
    default: return withDetail(kSocketConnectionReset);
    }
}

SocketFailure ClosedGracefully(const SocketPeer& peer)
{
    const QString where = PeerText(peer);
    return {kSocketConnectionAborted,
            (where.isEmpty() ? QStringLiteral("The server") : where) + QLatin1Char(' ') + ClosedText()};
}

SocketFailure TimedOut(const SocketPeer& peer, std::chrono::milliseconds limit)
{
    const QString reason = SystemText(ETIMEDOUT);
    const QString where = PeerText(peer);
    if (peer.Connecting || where.isEmpty())
        return Failure(kSocketTimedOut, reason, peer);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    if (seconds <= 0)
        return {kSocketTimedOut, QStringLiteral("No answer from %1: %2").arg(where, reason)};
    return {kSocketTimedOut,
            QStringLiteral("No answer from %1 within %2 seconds: %3").arg(where).arg(seconds).arg(reason)};
}

SocketFailure NotConnected(const SocketPeer& peer)
{
    const QString where = PeerText(peer);
    return {kSocketNotConnected, where.isEmpty() ? QStringLiteral("Not connected to the server")
                                                 : QStringLiteral("Not connected to %1").arg(where)};
}

bool IsClosedByPeerText(const QString& text)
{
    return text.endsWith(ClosedText());
}

bool IsTimedOutText(const QString& text)
{
    return text.endsWith(SystemText(ETIMEDOUT));
}
