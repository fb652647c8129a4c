#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

/// How a look-up ended. "No such domain" and "no records of that kind" are told apart: mail to a domain without MX
/// records goes to the domain itself, mail to a domain that does not exist goes nowhere.
enum class DnsStatus { Found, NoSuchDomain, NoRecords, TimedOut, ServerFailure, Failed };

/// The texts of the two look-up failures that a session reports by their own numbers.
inline constexpr char kDnsInvalidHostText[] = "DNS lookup: invalid host name.";
inline constexpr char kDnsStartFailedText[] = "can't start DNS lookup";

struct MailExchanger {
    QString Host;
    int Preference = 0;
};

struct DnsAnswer {
    DnsStatus Status = DnsStatus::Failed;
    /// 0 when found; else the resolver's number: 11001 no such domain, 11004 no records, 10060 time-out, 11002 the
    /// server failed, 11003 any other failure.
    int Code = 0;
    QString Text;
    /// Lowest preference first; exchangers of equal preference in the order of the reply.
    QList<MailExchanger> Exchangers;
    QList<QHostAddress> Addresses;

    bool Found() const { return Status == DnsStatus::Found; }
};

/// Asynchronous DNS look-ups on the program's one thread. The server is the one of MailNetwork when that names
/// one, else the machine's own. One look-up at a time; Done comes on a later turn of the event loop, never from
/// inside the call that started it.
class DnsResolver : public QObject {
    Q_OBJECT

public:
    explicit DnsResolver(QObject* parent = nullptr);
    ~DnsResolver() override;

    /// Asks this server (an address) on this port instead; empty goes back to the default.
    void SetServer(const QString& address, quint16 port = 53);
    /// How long one try may take; the look-up tries twice.
    void SetTimeout(std::chrono::milliseconds timeout);

    void LookUpMx(const QString& domain);
    /// The IPv4 and IPv6 addresses of a host; an address given as text is the answer itself.
    void LookUpAddresses(const QString& host);
    void Cancel();
    bool IsBusy() const { return m_busy; }
    const DnsAnswer& Answer() const { return m_answer; }

    /// Lets events through until the look-up ends; its time-out bounds the wait.
    const DnsAnswer& Wait();

Q_SIGNALS:
    void Done(const DnsAnswer& answer);

private:
    struct Channel;
    /// False when the look-up ended at once, its answer already on the way: no resolver, or no name.
    bool Start(const QString& name);
    void Finish(DnsAnswer answer);

    std::unique_ptr<Channel> m_channel;
    QString m_server;
    quint16 m_port = 53;
    std::chrono::milliseconds m_timeout{5000};
    DnsAnswer m_answer;
    bool m_busy = false;
    quint64 m_generation = 0;  ///< Tells the answer of a look-up that was cancelled from the current one's.
};

/// The DNS servers of the machine, one address a line, at most ten; when they cannot be read, one line that says why.
QStringList GetDnsServerList();
