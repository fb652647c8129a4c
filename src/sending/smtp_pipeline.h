#pragma once

#include "net/smtp_client.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QAbstractEventDispatcher;
class QThread;

// Messages over one or more kept connections to one SMTP server. Each connection carries a few messages at once:
// where the server offers PIPELINING, the next message's MAIL, RCPT and DATA go out in one group with the previous
// message's end of data, so that a message costs one round trip. A message counts as accepted only on the server's
// reply to its end of data; the messages behind a failed one on its connection are offered again (on a new
// connection when the old one was lost), so that each message ends in exactly one outcome.

/// One message for the pipeline; Tag is the caller's, handed back with its outcome.
struct PipelinedMessage {
    qint64 Tag = 0;
    QString From;
    QStringList Recipients;
    QByteArray Text;  ///< Header, empty line and body; dot-stuffed on the way out unless Stuffed.
    bool Stuffed = false;
    int Attempts = 0;
};

struct PipelineOutcome {
    qint64 Tag = 0;
    bool Accepted = false;
    int Code = 0;  ///< The server's reply code or the socket error's number when it failed.
    QString Text;
    /// The connection went with it: the message may or may not have arrived.
    bool ConnectionLost = false;
};

class SmtpPipeline {
public:
    /// Messages that one connection carries at once: one waiting for the reply to its end of data, one whose
    /// commands went out with it, and the others queued to go out with the next ends of data, so that a caller can
    /// hand over many at a time, with one commit of their rows, while the connection stays busy with the rest.
    static constexpr int kMessagesPerConnection = 32;

    /// The connections take the servers in turn.
    SmtpPipeline(const QList<SmtpServer>& servers, int connections);
    ~SmtpPipeline();
    SmtpPipeline(const SmtpPipeline&) = delete;
    SmtpPipeline& operator=(const SmtpPipeline&) = delete;

    /// Connects, greets and logs on every connection. True when at least one is ready; else ErrorText says why the
    /// first failed.
    bool Open();
    /// How many more messages the ready connections take now.
    int Room() const;
    /// Hands a message to the connection with the fewest messages on it. A message offered without room waits.
    void Offer(PipelinedMessage message);
    /// The outcomes since the last call, in the order they came.
    QList<PipelineOutcome> TakeOutcomes();
    /// Messages offered whose outcome has not been taken.
    int InFlight() const;
    /// Connections that are ready or carrying messages.
    int LiveConnections() const;
    /// Outcomes wait to be taken.
    bool HasOutcomes() const { return !m_outcomes.isEmpty(); }
    /// Lets events through until the condition holds, nothing is in flight, or the time-out of one reply passes.
    void WaitForProgress(const std::function<bool()>& condition);
    /// Ends every connection with QUIT, after the messages on it; what is still unanswered then fails.
    void Close();

    QString ErrorText;

private:
    struct Connection;

    void OnRequestDone(Connection& connection, SmtpRequest request, int error);
    void Fail(Connection& connection, int code, const QString& text);
    void Dispatch();
    void Reconnect(Connection& connection);
    void Start(Connection& connection);
    std::chrono::milliseconds Timeout() const;

    std::vector<std::unique_ptr<Connection>> m_connections;
    QList<PipelinedMessage> m_waiting;
    QList<PipelineOutcome> m_outcomes;
};

/// A pipeline on a thread of its own that only sends and reads replies, so that each reply is handled the moment it
/// comes, whatever the caller's thread is doing. The caller hands messages over in groups and takes the outcomes back
/// in groups. Its counts are those of the messages it handed over and the outcomes it took: a message is in flight
/// until its outcome is taken, so that the messages in doubt at any time are at most the room of the connections.
class SmtpPipelineThread {
public:
    SmtpPipelineThread(const QList<SmtpServer>& servers, int connections);
    /// Drops the connections without waiting for what is on them, and joins the thread.
    ~SmtpPipelineThread();
    SmtpPipelineThread(const SmtpPipelineThread&) = delete;
    SmtpPipelineThread& operator=(const SmtpPipelineThread&) = delete;

    /// Starts the thread, which connects, greets and logs on every connection; lets the caller's events through
    /// meanwhile. True when at least one connection is ready; else ErrorText says why the first failed.
    bool Open();
    /// How many more messages the live connections take now.
    int Room() const;
    /// Hands the messages over, to go out in their order.
    void Offer(QList<PipelinedMessage> messages);
    /// The outcomes that came since the last call, in the order they came.
    QList<PipelineOutcome> TakeOutcomes();
    /// Messages handed over whose outcome has not been taken.
    int InFlight() const { return m_offered - m_taken; }
    int LiveConnections() const;
    bool HasOutcomes() const;
    /// Lets the caller's events through until outcomes wait to be taken, nothing is in flight, the condition holds,
    /// or the time-out of one reply passes.
    void WaitForProgress(const std::function<bool()>& condition);
    /// Ends every connection with QUIT after the messages on it, as SmtpPipeline::Close, and joins the thread.
    void Close();

    QString ErrorText;

private:
    /// The thread's own loop: it owns the connections.
    void Run();
    void WakeWire();
    void WakeCaller();
    bool WireHasWork() const;

    const QList<SmtpServer> m_servers;
    const int m_connections;
    std::unique_ptr<QThread> m_thread;
    /// The caller's event loop, which the thread wakes when outcomes come or it ends.
    QAbstractEventDispatcher* const m_callerEvents;

    // Set by the thread, read by the caller's waits.
    std::atomic<int> m_live = 0;
    std::atomic<bool> m_opened = false;
    std::atomic<bool> m_finished = false;

    mutable std::mutex m_mutex;
    // Under the mutex.
    QList<PipelinedMessage> m_handed;
    QList<PipelineOutcome> m_outcomes;
    bool m_openedWell = false;
    QString m_error;
    bool m_closing = false;
    bool m_aborting = false;
    QAbstractEventDispatcher* m_wireEvents = nullptr;  ///< The thread's event loop, while it runs.

    // The caller's own.
    int m_offered = 0;
    int m_taken = 0;
};
