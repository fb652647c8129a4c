#include "platform/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QtEndian>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// A hand-over is one frame: the length of the rest as four bytes, high byte first, then each parameter in UTF-8
// followed by a zero byte, which no parameter of a command line can hold. The running program answers one byte.
constexpr qsizetype kLengthSize = 4;
constexpr quint32 kMaxFrame = 64 * 1024;
constexpr char kConfirmation = '\x01';

constexpr int kConnectTimeoutMs = 1000;
constexpr int kAnswerTimeoutMs = 5000;

/// Whether the program at the other end of the socket runs as this user. The socket file's mode keeps other users
/// from connecting to us; this keeps us from handing paths to a socket that another user put in our place.
bool PeerIsThisUser(qintptr descriptor)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == getuid();
}

QByteArray EncodeFrame(const QStringList& parameters)
{
    QByteArray payload;
    for (const QString& parameter : parameters)
        payload += parameter.toUtf8() + '\0';
    QByteArray frame(kLengthSize, '\0');
    qToBigEndian(static_cast<quint32>(payload.size()), frame.data());
    return frame + payload;
}

QStringList DecodePayload(const QByteArray& payload)
{
    QStringList parameters;
    qsizetype start = 0;
    while (start < payload.size()) {
        qsizetype end = payload.indexOf('\0', start);
        if (end < 0)
            end = payload.size();
        parameters.append(QString::fromUtf8(payload.mid(start, end - start)));
        start = end + 1;
    }
    return parameters;
}

}  // namespace

QString SingleInstanceSocketPath(const QString& dataFolder)
{
    // Two spellings of one folder must meet at one socket.
    const QString folderName = QDir::cleanPath(QDir(dataFolder).absolutePath());
    const QByteArray hash = QCryptographicHash::hash(folderName.toUtf8(), QCryptographicHash::Sha256);
    QString socketFolder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (socketFolder.isEmpty() || !QDir(socketFolder).exists())
        socketFolder = QDir::tempPath();
    // A socket path is limited to about a hundred bytes, so the name holds part of the hash only.
    return QDir(socketFolder).filePath("quorvane-" + QString::fromLatin1(hash.left(12).toHex()) + ".socket");
}

QStringList LimitHandOverParameters(const QStringList& parameters)
{
    QStringList limited = parameters.mid(0, kMaxHandOverParameters);
    for (QString& parameter : limited)
        parameter.truncate(kMaxHandOverParameterLength);
    return limited;
}

HandOverResult HandOverToRunningInstance(const QString& socketPath, const QStringList& parameters)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return HandOverResult::NoneRunning;
    if (!PeerIsThisUser(socket.socketDescriptor())) {
        socket.abort();
        return HandOverResult::Foreign;
    }
    socket.write(EncodeFrame(LimitHandOverParameters(parameters)));
    if (!socket.waitForBytesWritten(kAnswerTimeoutMs))
        return HandOverResult::Unanswered;
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(kAnswerTimeoutMs))
            return HandOverResult::Unanswered;
    return socket.read(1) == QByteArray(1, kConfirmation) ? HandOverResult::HandedOver : HandOverResult::Unanswered;
}

struct SingleInstanceServer::Private {
    Receiver OnParameters;
    QLocalServer Server;

    void Accept();
    /// Reads what has come so far; true once the whole frame is there and handled.
    bool ReadFrame(QLocalSocket& socket, QByteArray& buffer);
};

void SingleInstanceServer::Private::Accept()
{
    while (QLocalSocket* connection = Server.nextPendingConnection()) {
        QObject::connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
        if (!PeerIsThisUser(connection->socketDescriptor())) {
            connection->abort();
            continue;
        }
        // A start that connects and then says nothing must not hold a connection for the rest of the run.
        QTimer::singleShot(kAnswerTimeoutMs, connection, [connection] { connection->abort(); });
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(connection, &QLocalSocket::readyRead, connection, [this, connection, buffer] {
            if (ReadFrame(*connection, *buffer))
                buffer->clear();
        });
    }
}

bool SingleInstanceServer::Private::ReadFrame(QLocalSocket& socket, QByteArray& buffer)
{
    buffer += socket.readAll();
    if (buffer.size() < kLengthSize)
        return false;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    if (length > kMaxFrame) {
        socket.abort();
        return false;
    }
    if (buffer.size() < kLengthSize + qsizetype(length))
        return false;
    const QStringList parameters = LimitHandOverParameters(DecodePayload(buffer.mid(kLengthSize, length)));
    socket.write(QByteArray(1, kConfirmation));
    socket.flush();
    socket.disconnectFromServer();
    if (OnParameters)
        OnParameters(parameters);
    return true;
}

SingleInstanceServer::SingleInstanceServer(Receiver receiver) : d(std::make_unique<Private>())
{
    d->OnParameters = std::move(receiver);
    d->Server.setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(&d->Server, &QLocalServer::newConnection, &d->Server, [this] { d->Accept(); });
}

SingleInstanceServer::~SingleInstanceServer() = default;

bool SingleInstanceServer::Listen(const QString& socketPath)
{
    // Listening puts the new socket in place of any file of that name, so a socket that answers must be found first.
    if (QFileInfo(socketPath).exists() || QFileInfo(socketPath).isSymLink()) {
        QLocalSocket probe;
        probe.connectToServer(socketPath);
        if (probe.waitForConnected(kConnectTimeoutMs)) {
            probe.abort();
            return false;
        }
        QLocalServer::removeServer(socketPath);
    }
    return d->Server.listen(socketPath);
}

QString SingleInstanceServer::SocketPath() const
{
    return d->Server.fullServerName();
}
