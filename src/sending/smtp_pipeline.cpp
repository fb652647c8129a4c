#include "sending/smtp_pipeline.h"

#include "platform/events.h"

#include <QAbstractEventDispatcher>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <optional>

namespace {

/// Times a connection is made again after it was lost, before it is given up.
constexpr int kReconnects = 3;

}  // namespace

struct SmtpPipeline::Connection {
    SmtpServer Server;
    std::unique_ptr<SmtpClient> Client;
    /// The messages handed to the client, oldest first; the oldest is the one the next reply is about.
    QList<PipelinedMessage> Messages;
    bool Opening = false;
    bool Ready = false;
    /// Could not be made: it takes no more messages.
    bool Broken = false;
    /// A refused message left the server inside its transaction; RSET goes first.
    bool Resetting = false;
    int Reconnects = 0;
    QString Error;
};

SmtpPipeline::SmtpPipeline(const QList<SmtpServer>& servers, int connections)
{
    for (int i = 0; i < std::max(connections, 1); ++i) {
        m_connections.push_back(std::make_unique<Connection>());
        m_connections.back()->Server = servers.value(i % std::max<qsizetype>(servers.size(), 1));
    }
}

std::chrono::milliseconds SmtpPipeline::Timeout() const
{
    std::chrono::milliseconds longest{0};
    for (const auto& connection : m_connections)
        longest = std::max(longest, connection->Server.Timeout);
    return longest;
}

SmtpPipeline::~SmtpPipeline()
{
    for (const auto& connection : m_connections)
        if (connection->Client)
            connection->Client->Abort();
}

void SmtpPipeline::Start(Connection& connection)
{
    if (connection.Client) {
        // The old client may be the one whose signal is being handled.
        connection.Client->disconnect();
        connection.Client->Abort();
        connection.Client.release()->deleteLater();
    }
    connection.Client = std::make_unique<SmtpClient>();
    SmtpClient& client = *connection.Client;
    client.Server = connection.Server;
    QObject::connect(&client, &SmtpClient::RequestDone, &client, [this, &connection](SmtpRequest request, int error) {
        OnRequestDone(connection, request, error);
    });
    connection.Opening = true;
    connection.Ready = false;
    connection.Resetting = false;
    client.Connect();
    client.Ehlo();
    if (connection.Server.Auth != SmtpAuthType::None)
        client.Auth();
}

bool SmtpPipeline::Open()
{
    for (const auto& connection : m_connections)
        Start(*connection);
    WaitUntil(
        [this] {
            return std::none_of(m_connections.begin(), m_connections.end(),
                                [](const auto& connection) { return connection->Opening; });
        },
        Timeout() * 3 + std::chrono::seconds(5));
    ErrorText.clear();
    for (const auto& connection : m_connections) {
        if (connection->Opening) {
            connection->Opening = false;
            connection->Broken = true;
            connection->Error = TimedOut().Text;
            connection->Client->Abort();
        }
        if (connection->Broken && ErrorText.isEmpty())
            ErrorText = connection->Error;
    }
    return LiveConnections() > 0;
}

int SmtpPipeline::Room() const
{
    int room = 0;
    for (const auto& connection : m_connections)
        if (connection->Ready && !connection->Resetting)
            room += kMessagesPerConnection - static_cast<int>(connection->Messages.size());
    return std::max(room - static_cast<int>(m_waiting.size()), 0);
}

int SmtpPipeline::InFlight() const
{
    qsizetype count = m_waiting.size();
    for (const auto& connection : m_connections)
        count += connection->Messages.size();
    return static_cast<int>(count);
}

int SmtpPipeline::LiveConnections() const
{
    return static_cast<int>(std::count_if(m_connections.begin(), m_connections.end(), [](const auto& connection) {
        return connection->Ready || connection->Opening;
    }));
}

void SmtpPipeline::Offer(PipelinedMessage message)
{
    m_waiting.append(std::move(message));
    Dispatch();
}

QList<PipelineOutcome> SmtpPipeline::TakeOutcomes()
{
    return std::exchange(m_outcomes, {});
}

void SmtpPipeline::Dispatch()
{
    // A connection that went without a word (the server closed it while idle, or a refused message's pipeline had
    // to be dropped) is made again, and what it carried is offered again.
    for (const auto& connection : m_connections) {
        Connection& c = *connection;
        if (c.Ready && !c.Client->IsConnected() && !c.Client->IsBusy()) {
            for (qsizetype i = c.Messages.size() - 1; i >= 0; --i)
                m_waiting.prepend(c.Messages[i]);
            c.Messages.clear();
            Reconnect(c);
        }
    }
    while (!m_waiting.isEmpty()) {
        Connection* target = nullptr;
        for (const auto& connection : m_connections) {
            Connection& c = *connection;
            if (!c.Ready || c.Resetting || c.Messages.size() >= kMessagesPerConnection)
                continue;
            if (!target || c.Messages.size() < target->Messages.size())
                target = &c;
        }
        if (!target)
            break;
        PipelinedMessage message = m_waiting.takeFirst();
        SmtpClient& client = *target->Client;
        client.MailFrom(message.From);
        client.RcptTo(message.Recipients);
        if (message.Stuffed)
            client.StuffedData(message.Text);
        else
            client.Data(message.Text);
        target->Messages.append(std::move(message));
    }
    if (LiveConnections() == 0) {
        // Nothing is left to carry them: each fails with the reason the last connection gave.
        QString reason = ErrorText;
        for (const auto& connection : m_connections)
            if (!connection->Error.isEmpty())
                reason = connection->Error;
        for (const PipelinedMessage& message : std::as_const(m_waiting))
            m_outcomes.append({.Tag = message.Tag, .Accepted = false, .Code = 0, .Text = reason});
        m_waiting.clear();
    }
}

void SmtpPipeline::Reconnect(Connection& connection)
{
    connection.Ready = false;
    if (connection.Reconnects >= kReconnects) {
        connection.Broken = true;
        return;
    }
    ++connection.Reconnects;
    Start(connection);
}

void SmtpPipeline::OnRequestDone(Connection& connection, SmtpRequest request, int error)
{
    Connection& c = connection;
    switch (request) {
    case SmtpRequest::Connect:
    case SmtpRequest::Helo:
    case SmtpRequest::Ehlo:
    case SmtpRequest::Auth:
        if (error != 0) {
            c.Opening = c.Ready = false;
            c.Broken = true;
            c.Error = c.Client->LastErrorText();
            c.Client->Abort();
        } else if (request == SmtpRequest::Auth ||
                   (request == SmtpRequest::Ehlo && c.Server.Auth == SmtpAuthType::None)) {
            c.Opening = false;
            c.Ready = true;
            c.Reconnects = 0;
        }
        Dispatch();
        return;
    case SmtpRequest::Reset:
        c.Resetting = false;
        if (error != 0)
            Reconnect(c);
        Dispatch();
        return;
    case SmtpRequest::MailFrom:
    case SmtpRequest::RcptTo:
        if (error != 0)
            Fail(c, error, c.Client->LastErrorText());
        return;
    case SmtpRequest::Data:
        if (error != 0) {
            Fail(c, error, c.Client->LastErrorText());
        } else if (!c.Messages.isEmpty()) {
            m_outcomes.append({.Tag = c.Messages.takeFirst().Tag, .Accepted = true});
        }
        return;
    case SmtpRequest::None:
    case SmtpRequest::Quit: return;
    }
}

void SmtpPipeline::Fail(Connection& connection, int code, const QString& text)
{
    Connection& c = connection;
    if (c.Messages.isEmpty())
        return;
    const bool lost = !c.Client->IsConnected();
    PipelinedMessage failed = c.Messages.takeFirst();
    // The messages behind it were dropped by the client unanswered: they go out again, before anything new.
    for (qsizetype i = c.Messages.size() - 1; i >= 0; --i)
        m_waiting.prepend(c.Messages[i]);
    c.Messages.clear();
    if (lost && failed.Attempts == 0) {
        // As on a single connection: a message whose connection broke goes out once more on a new one.
        ++failed.Attempts;
        m_waiting.prepend(std::move(failed));
    } else {
        m_outcomes.append({.Tag = failed.Tag, .Accepted = false, .Code = code, .Text = text, .ConnectionLost = lost});
    }
    if (lost) {
        c.Error = text;
        Reconnect(c);
    } else {
        c.Resetting = true;
        c.Client->Reset();
    }
    Dispatch();
}

void SmtpPipeline::WaitForProgress(const std::function<bool()>& condition)
{
    WaitUntil(
        [&] {
            Dispatch();
            return InFlight() == 0 || condition();
        },
        Timeout() + std::chrono::seconds(5));
}

void SmtpPipeline::Close()
{
    WaitUntil(
        [this] {
            Dispatch();
            return InFlight() == 0;
        },
        Timeout() * 2);
    for (const auto& connection : m_connections) {
        Connection& c = *connection;
        if (c.Client && c.Client->IsConnected())
            c.Client->Quit();
    }
    WaitUntil(
        [this] {
            return std::none_of(m_connections.begin(), m_connections.end(), [](const auto& connection) {
                return connection->Client && connection->Client->IsBusy();
            });
        },
        Timeout());
    for (const auto& connection : m_connections) {
        Connection& c = *connection;
        for (const PipelinedMessage& message : std::as_const(c.Messages))
            m_outcomes.append({.Tag = message.Tag, .Accepted = false, .Text = TimedOut().Text, .ConnectionLost = true});
        c.Messages.clear();
        c.Ready = false;
        if (c.Client)
            c.Client->Abort();
    }
    for (const PipelinedMessage& message : std::as_const(m_waiting))
        m_outcomes.append({.Tag = message.Tag, .Accepted = false, .Text = TimedOut().Text, .ConnectionLost = true});
    m_waiting.clear();
}

// The pipeline on a thread of its own

namespace {

/// The servers with everything their clients would read from the program written into them.
QList<SmtpServer> Settled(const QList<SmtpServer>& servers)
{
    QList<SmtpServer> settled;
    for (const SmtpServer& server : servers)
        settled.append(WithNetworkSettings(server));
    return settled;
}

}  // namespace

SmtpPipelineThread::SmtpPipelineThread(const QList<SmtpServer>& servers, int connections)
    : m_servers(Settled(servers)), m_connections(std::max(connections, 1)),
      m_callerEvents(QAbstractEventDispatcher::instance())
{
}

SmtpPipelineThread::~SmtpPipelineThread()
{
    if (!m_thread)
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_aborting = true;
    }
    WakeWire();
    m_thread->wait();
}

namespace {

std::chrono::milliseconds LongestTimeout(const QList<SmtpServer>& servers)
{
    std::chrono::milliseconds longest{0};
    for (const SmtpServer& server : servers)
        longest = std::max(longest, server.Timeout);
    return longest;
}

}  // namespace

bool SmtpPipelineThread::Open()
{
    m_thread.reset(QThread::create([this] { Run(); }));
    m_thread->start();
    // The thread gives up on a connection itself, within its time-outs.
    for (;;) {
        WaitUntil([this] { return m_opened || m_finished; }, std::chrono::hours(1));
        const std::lock_guard lock(m_mutex);
        if (m_opened || m_finished) {
            ErrorText = m_error;
            return m_openedWell;
        }
    }
}

int SmtpPipelineThread::Room() const
{
    return std::max(LiveConnections() * SmtpPipeline::kMessagesPerConnection - InFlight(), 0);
}

void SmtpPipelineThread::Offer(QList<PipelinedMessage> messages)
{
    if (messages.isEmpty())
        return;
    m_offered += static_cast<int>(messages.size());
    {
        const std::lock_guard lock(m_mutex);
        m_handed.append(std::move(messages));
    }
    WakeWire();
}

QList<PipelineOutcome> SmtpPipelineThread::TakeOutcomes()
{
    QList<PipelineOutcome> outcomes;
    {
        const std::lock_guard lock(m_mutex);
        outcomes.swap(m_outcomes);
    }
    m_taken += static_cast<int>(outcomes.size());
    return outcomes;
}

int SmtpPipelineThread::LiveConnections() const
{
    return m_live;
}

bool SmtpPipelineThread::HasOutcomes() const
{
    const std::lock_guard lock(m_mutex);
    return !m_outcomes.isEmpty();
}

void SmtpPipelineThread::WaitForProgress(const std::function<bool()>& condition)
{
    WaitUntil(
        [&] {
            if (InFlight() == 0 || condition())
                return true;
            const std::lock_guard lock(m_mutex);
            return !m_outcomes.isEmpty() || m_finished;
        },
        LongestTimeout(m_servers) + std::chrono::seconds(5));
}

void SmtpPipelineThread::Close()
{
    if (!m_thread)
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    WakeWire();
    // The thread's own close ends within the time-outs of its connections.
    WaitUntil([this] { return m_finished.load(); }, std::chrono::hours(1));
    m_thread->wait();
    m_thread.reset();
}

// The wake-ups hand nothing over: what they announce waits under the mutex.

void SmtpPipelineThread::WakeWire()
{
    const std::lock_guard lock(m_mutex);
    if (m_wireEvents)
        m_wireEvents->wakeUp();
}

void SmtpPipelineThread::WakeCaller()
{
    if (m_callerEvents)
        m_callerEvents->wakeUp();
}

bool SmtpPipelineThread::WireHasWork() const
{
    const std::lock_guard lock(m_mutex);
    return !m_handed.isEmpty() || m_closing || m_aborting;
}

void SmtpPipelineThread::Run()
{
    std::optional<SmtpPipeline> pipeline(std::in_place, m_servers, m_connections);
    const bool opened = pipeline->Open();
    {
        const std::lock_guard lock(m_mutex);
        m_opened = true;
        m_openedWell = opened;
        m_error = pipeline->ErrorText;
        m_live = opened ? pipeline->LiveConnections() : 0;
        m_wireEvents = opened ? QAbstractEventDispatcher::instance() : nullptr;
    }
    WakeCaller();
    // Hands what came in to the caller, in one group.
    const auto publish = [&] {
        QList<PipelineOutcome> outcomes = pipeline->TakeOutcomes();
        {
            const std::lock_guard lock(m_mutex);
            m_live = pipeline->LiveConnections();
            if (outcomes.isEmpty())
                return;
            m_outcomes.append(std::move(outcomes));
        }
        WakeCaller();
    };
    while (opened) {
        QList<PipelinedMessage> handed;
        bool closing = false;
        {
            const std::lock_guard lock(m_mutex);
            if (m_aborting)
                break;
            handed.swap(m_handed);
            closing = m_closing;
        }
        for (PipelinedMessage& message : handed)
            pipeline->Offer(std::move(message));
        if (closing) {
            pipeline->Close();
            publish();
            break;
        }
        publish();
        if (pipeline->InFlight() > 0)
            pipeline->WaitForProgress([&] { return pipeline->HasOutcomes() || WireHasWork(); });
        else
            WaitUntil([&] { return WireHasWork(); }, std::chrono::hours(1));
    }
    {
        const std::lock_guard lock(m_mutex);
        m_wireEvents = nullptr;
    }
    // Its connections go on the thread that made them.
    pipeline.reset();
    {
        const std::lock_guard lock(m_mutex);
        m_live = 0;
        m_finished = true;
    }
    WakeCaller();
}
