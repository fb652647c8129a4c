#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// One running program for each data folder. The running program listens on a local socket that only its user can
// reach; a later start connects to it, hands over its parameters and ends.

/// The socket through which later starts reach the program that uses this data folder: in the user's runtime folder
/// when there is one, else in the system's temporary folder, named after a hash of the data folder.
QString SingleInstanceSocketPath(const QString& dataFolder);

/// What a hand-over carries at most: the rest of a longer command line is left out, and a longer parameter is cut.
inline constexpr int kMaxHandOverParameters = 10;
inline constexpr int kMaxHandOverParameterLength = 300;

/// The parameters as a hand-over carries them.
QStringList LimitHandOverParameters(const QStringList& parameters);

enum class HandOverResult {
    NoneRunning,  ///< Nothing listens on the socket: this start is the first.
    HandedOver,   ///< The running program took the parameters.
    Unanswered,   ///< A program of this user listens but did not confirm them in time; it is running all the same.
    Foreign,      ///< The socket belongs to another user: nothing was sent.
};

/// As a later start: connects to the running program and hands it the parameters. Blocks for a few seconds at most.
HandOverResult HandOverToRunningInstance(const QString& socketPath, const QStringList& parameters);

/// The running program's side. Parameters that a later start hands over reach the receiver on this thread, from the
/// event loop.
class SingleInstanceServer {
public:
    using Receiver = std::function<void(const QStringList& parameters)>;

    explicit SingleInstanceServer(Receiver receiver);
    ~SingleInstanceServer();
    SingleInstanceServer(const SingleInstanceServer&) = delete;
    SingleInstanceServer& operator=(const SingleInstanceServer&) = delete;

    /// Listens on the socket. A socket file left by a program that crashed is removed, but only once a connection
    /// to it has failed: one that answers belongs to a running program, and the result is false.
    bool Listen(const QString& socketPath);
    QString SocketPath() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
