#include "net/dns_resolver.h"

#include "net/mail_network.h"
#include "net/socket_errors.h"
#include "platform/events.h"
#include "platform/program_state.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <ares.h>
#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <netinet/in.h>

#include <algorithm>
#include <map>

namespace {
constexpr int kServerFailed = 11002;
constexpr int kOtherFailure = 11003;

/// The library is set up once for the program and torn down with it.
struct AresLibrary {
    AresLibrary() { ares_library_init(ARES_LIB_INIT_ALL); }
    ~AresLibrary() { ares_library_cleanup(); }
};

DnsAnswer Failure(int status)
{
    DnsAnswer answer;
    answer.Text = QString::fromUtf8(ares_strerror(status));
    switch (status) {
    case ARES_ENOTFOUND:
    case ARES_ENONAME:
        answer.Status = DnsStatus::NoSuchDomain;
        answer.Code = kSocketHostNotFound;
        break;
    case ARES_ENODATA:
        answer.Status = DnsStatus::NoRecords;
        answer.Code = kSocketNoData;
        break;
    case ARES_ETIMEOUT:
        answer.Status = DnsStatus::TimedOut;
        answer.Code = kSocketTimedOut;
        break;
    case ARES_ESERVFAIL:
    case ARES_EREFUSED:
    case ARES_ECONNREFUSED:
        answer.Status = DnsStatus::ServerFailure;
        answer.Code = kServerFailed;
        break;
    case ARES_EBADNAME:
        answer.Status = DnsStatus::Failed;
        answer.Code = kOtherFailure;
        answer.Text = kDnsInvalidHostText;
        break;
    default: answer.Status = DnsStatus::Failed; answer.Code = kOtherFailure;
    }
    return answer;
}

DnsAnswer Found()
{
    return {.Status = DnsStatus::Found, .Code = 0, .Text = {}};
}

/// Sorted by preference; a stable sort keeps the reply's order among equals.
QList<MailExchanger> ByPreference(QList<MailExchanger> exchangers)
{
    std::stable_sort(exchangers.begin(), exchangers.end(),
                     [](const MailExchanger& a, const MailExchanger& b) { return a.Preference < b.Preference; });
    return exchangers;
}
}  // namespace

/// A c-ares channel whose sockets and time-outs are watched by the event loop.
struct DnsResolver::Channel {
    ares_channel Handle = nullptr;
    int InitStatus = ARES_SUCCESS;
    struct Watch {
        std::unique_ptr<QSocketNotifier> Read;
        std::unique_ptr<QSocketNotifier> Write;
    };
    std::map<ares_socket_t, Watch> Sockets;
    QTimer Timer;

    /// What a callback needs to find its look-up again.
    struct Query {
        QPointer<DnsResolver> Resolver;
        quint64 Generation;
    };

    Channel(const QString& server, quint16 port, std::chrono::milliseconds timeout)
    {
        Instance<AresLibrary>();
        ares_options options{};
        options.timeout = static_cast<int>(timeout.count());
        options.tries = 2;
        options.sock_state_cb = &Channel::SocketState;
        options.sock_state_cb_data = this;
        InitStatus = ares_init_options(&Handle, &options, ARES_OPT_TIMEOUTMS | ARES_OPT_TRIES | ARES_OPT_SOCK_STATE_CB);
        if (InitStatus != ARES_SUCCESS)
            Handle = nullptr;
        if (Handle && !server.isEmpty()) {
            const QString entry = (server.contains(':') ? '[' + server + ']' : server) + ':' + QString::number(port);
            ares_set_servers_ports_csv(Handle, entry.toLatin1().constData());
        }
        Timer.setSingleShot(true);
        QObject::connect(&Timer, &QTimer::timeout, [this] { Process(ARES_SOCKET_BAD, ARES_SOCKET_BAD); });
    }

    ~Channel()
    {
        // Pending callbacks run with ARES_EDESTRUCTION and are ignored.
        if (Handle)
            ares_destroy(Handle);
    }

    void Process(ares_socket_t readable, ares_socket_t writable)
    {
        ares_process_fd(Handle, readable, writable);
        Rearm();
    }

    void Rearm()
    {
        timeval wait{};
        if (const timeval* next = ares_timeout(Handle, nullptr, &wait))
            Timer.start(std::max<qint64>(1, next->tv_sec * 1000 + (next->tv_usec + 999) / 1000));
        else
            Timer.stop();
    }

    static void SocketState(void* data, ares_socket_t socket, int readable, int writable)
    {
        auto& self = *static_cast<Channel*>(data);
        if (!readable && !writable) {
            if (auto found = self.Sockets.find(socket); found != self.Sockets.end()) {
                // The notifier may be the one whose signal is running: it goes on the next turn.
                for (auto* notifier : {found->second.Read.release(), found->second.Write.release()})
                    if (notifier) {
                        notifier->setEnabled(false);
                        notifier->deleteLater();
                    }
                self.Sockets.erase(found);
            }
            return;
        }
        Watch& watch = self.Sockets[socket];
        const auto make = [&](std::unique_ptr<QSocketNotifier>& notifier, QSocketNotifier::Type type) {
            if (!notifier) {
                notifier = std::make_unique<QSocketNotifier>(socket, type);
                QObject::connect(notifier.get(), &QSocketNotifier::activated, [&self, socket, type] {
                    if (type == QSocketNotifier::Read)
                        self.Process(socket, ARES_SOCKET_BAD);
                    else
                        self.Process(ARES_SOCKET_BAD, socket);
                });
            }
        };
        make(watch.Read, QSocketNotifier::Read);
        watch.Read->setEnabled(readable != 0);
        make(watch.Write, QSocketNotifier::Write);
        watch.Write->setEnabled(writable != 0);
    }
};

DnsResolver::DnsResolver(QObject* parent) : QObject(parent)
{
    const MailNetwork& network = Instance<MailNetwork>();
    m_server = network.DnsServer;
    m_port = network.DnsPort;
}

DnsResolver::~DnsResolver()
{
    Cancel();
    m_channel.reset();
}

void DnsResolver::SetServer(const QString& address, quint16 port)
{
    Cancel();
    m_server = address.trimmed();
    m_port = port;
    m_channel.reset();
}

void DnsResolver::SetTimeout(std::chrono::milliseconds timeout)
{
    Cancel();
    m_timeout = timeout;
    m_channel.reset();
}

bool DnsResolver::Start(const QString& name)
{
    Cancel();
    if (!m_channel)
        m_channel = std::make_unique<Channel>(m_server, m_port, m_timeout);
    m_busy = true;
    m_answer = {};
    if (!m_channel->Handle) {
        // Tried again at the next look-up: the failure may be passing, such as no file handle free.
        DnsAnswer answer;
        answer.Status = DnsStatus::Failed;
        answer.Code = kOtherFailure;
        answer.Text = QString(kDnsStartFailedText) + ": " + QString::fromUtf8(ares_strerror(m_channel->InitStatus));
        m_channel.reset();
        Finish(answer);
        return false;
    }
    if (name.trimmed().isEmpty()) {
        Finish(Failure(ARES_EBADNAME));
        return false;
    }
    return true;
}

void DnsResolver::Cancel()
{
    ++m_generation;
    m_busy = false;
    if (m_channel)
        ares_cancel(m_channel->Handle);
}

void DnsResolver::Finish(DnsAnswer answer)
{
    // Told on the next turn: c-ares must be out of its own call before anyone may start, cancel or delete.
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation, answer] {
            if (generation != m_generation)
                return;
            m_answer = answer;
            m_busy = false;
            Q_EMIT Done(m_answer);
        },
        Qt::QueuedConnection);
}

void DnsResolver::LookUpMx(const QString& domain)
{
    if (!Start(domain))
        return;
    auto* query = new Channel::Query{this, m_generation};
    ares_query(
        m_channel->Handle, domain.trimmed().toUtf8().constData(), ns_c_in, ns_t_mx,
        [](void* data, int status, int, unsigned char* reply, int length) {
            std::unique_ptr<Channel::Query> query(static_cast<Channel::Query*>(data));
            if (!query->Resolver || query->Generation != query->Resolver->m_generation)
                return;
            if (status != ARES_SUCCESS) {
                query->Resolver->Finish(Failure(status));
                return;
            }
            ares_mx_reply* records = nullptr;
            if (const int parsed = ares_parse_mx_reply(reply, length, &records); parsed != ARES_SUCCESS) {
                query->Resolver->Finish(Failure(parsed));
                return;
            }
            QList<MailExchanger> exchangers;
            for (const ares_mx_reply* record = records; record; record = record->next)
                exchangers.append({QString::fromUtf8(record->host).trimmed(), record->priority});
            ares_free_data(records);
            DnsAnswer answer = exchangers.isEmpty() ? Failure(ARES_ENODATA) : Found();
            answer.Exchangers = ByPreference(exchangers);
            query->Resolver->Finish(answer);
        },
        query);
    if (m_channel)
        m_channel->Rearm();
}

void DnsResolver::LookUpAddresses(const QString& host)
{
    if (QHostAddress address; address.setAddress(host.trimmed())) {
        Cancel();
        m_busy = true;
        m_answer = {};
        DnsAnswer answer = Found();
        answer.Addresses = {address};
        Finish(answer);
        return;
    }
    if (!Start(host))
        return;
    auto* query = new Channel::Query{this, m_generation};
    ares_addrinfo_hints hints{};
    hints.ai_family = AF_UNSPEC;
    ares_getaddrinfo(
        m_channel->Handle, host.trimmed().toUtf8().constData(), nullptr, &hints,
        [](void* data, int status, int, ares_addrinfo* result) {
            std::unique_ptr<Channel::Query> query(static_cast<Channel::Query*>(data));
            const bool current = query->Resolver && query->Generation == query->Resolver->m_generation;
            DnsAnswer answer = status == ARES_SUCCESS ? Found() : Failure(status);
            for (const ares_addrinfo_node* node = result ? result->nodes : nullptr; node; node = node->ai_next) {
                const QHostAddress address(node->ai_addr);
                if (!answer.Addresses.contains(address))
                    answer.Addresses.append(address);
            }
            if (result)
                ares_freeaddrinfo(result);
            if (current)
                query->Resolver->Finish(status == ARES_SUCCESS && answer.Addresses.isEmpty() ? Failure(ARES_ENODATA)
                                                                                             : answer);
        },
        query);
    if (m_channel)
        m_channel->Rearm();
}

const DnsAnswer& DnsResolver::Wait()
{
    // Two tries of the time-out each, and a turn of the loop for the answer to be told.
    WaitUntil([this] { return !m_busy; }, m_timeout * 2 + std::chrono::seconds(2));
    if (m_busy) {
        Cancel();
        m_answer = Failure(ARES_ETIMEOUT);
    }
    return m_answer;
}

QStringList GetDnsServerList()
{
    Instance<AresLibrary>();
    ares_channel channel = nullptr;
    if (const int status = ares_init(&channel); status != ARES_SUCCESS)
        return {QString::fromUtf8(ares_strerror(status))};
    ares_addr_port_node* servers = nullptr;
    const int status = ares_get_servers_ports(channel, &servers);
    QStringList list;
    if (status != ARES_SUCCESS)
        list.append(QString::fromUtf8(ares_strerror(status)));
    for (const ares_addr_port_node* server = servers; server && list.size() < 10; server = server->next) {
        char text[INET6_ADDRSTRLEN] = {};
        inet_ntop(server->family, &server->addr, text, sizeof text);
        list.append(QString::fromLatin1(text));
    }
    ares_free_data(servers);
    ares_destroy(channel);
    return list;
}
