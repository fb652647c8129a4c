#include "net/dns_resolver.h"
#include "net/mail_network.h"
#include "platform/events.h"
#include "tests/support/mail_servers.h"
#include "tests/support/program_test.h"

#include <QUdpSocket>

using namespace std::chrono_literals;

namespace {
class DnsResolverTest : public ProgramTest {
protected:
    void SetUp() override
    {
        servers = std::make_unique<MailServers>(Path("servers"), MailServerSet{.Dns = true});
        ASSERT_EQ(servers->Error(), "");
        Instance<MailNetwork>().DnsServer = "127.0.0.1";
        Instance<MailNetwork>().DnsPort = servers->DnsPort;
    }

    static QString Exchangers(const DnsAnswer& answer)
    {
        QStringList texts;
        for (const MailExchanger& exchanger : answer.Exchangers)
            texts.append(QString("%1 %2").arg(exchanger.Preference).arg(exchanger.Host));
        return texts.join(", ");
    }

    std::unique_ptr<MailServers> servers;
};

TEST_F(DnsResolverTest, GivesMailExchangersLowestPreferenceFirstAndTellsNoSuchDomainFromNoMx)
{
    const struct {
        const char* domain;
        DnsStatus status;
        int code;
        const char* exchangers;
    } cases[] = {
        {"example.test", DnsStatus::Found, 0, "10 mx1.example.test, 20 mx2.example.test"},
        {"fallback.test", DnsStatus::Found, 0, "10 down.fallback.test, 20 mx2.example.test"},
        {"nomx.test", DnsStatus::NoRecords, 11004, ""},
        {"missing.test", DnsStatus::NoSuchDomain, 11001, ""},
    };
    DnsResolver resolver;
    for (const auto& [domain, status, code, exchangers] : cases) {
        resolver.LookUpMx(domain);
        const DnsAnswer& answer = resolver.Wait();
        EXPECT_EQ(answer.Status, status) << domain << ": " << answer.Text.toStdString();
        EXPECT_EQ(answer.Code, code) << domain;
        EXPECT_EQ(Exchangers(answer), exchangers) << domain;
    }
}

TEST_F(DnsResolverTest, FindsTheAddressesOfAHost)
{
    const struct {
        const char* host;
        const char* address;
        DnsStatus status;
    } cases[] = {
        {"mx2.example.test", "127.0.0.2", DnsStatus::Found},
        {"nomx.test", "127.0.0.1", DnsStatus::Found},
        {"10.1.2.3", "10.1.2.3", DnsStatus::Found},
        {"missing.test", "", DnsStatus::NoSuchDomain},
        {"  ", "", DnsStatus::Failed},
    };
    DnsResolver resolver;
    for (const auto& [host, address, status] : cases) {
        resolver.LookUpAddresses(host);
        const DnsAnswer& answer = resolver.Wait();
        EXPECT_EQ(answer.Status, status) << host << ": " << answer.Text.toStdString();
        EXPECT_EQ(answer.Addresses.value(0).toString(), address) << host;
    }
    // No name at all is never asked for, and is told apart from a name that does not exist.
    resolver.LookUpMx("");
    EXPECT_EQ(resolver.Wait().Text, kDnsInvalidHostText);
}

TEST_F(DnsResolverTest, SeveralLookUpsRunAtOnceAndASilentServerEndsInATimeOut)
{
    std::vector<std::unique_ptr<DnsResolver>> resolvers;
    int done = 0;
    for (const char* domain : {"example.test", "fallback.test", "nomx.test", "missing.test"}) {
        auto& resolver = resolvers.emplace_back(std::make_unique<DnsResolver>());
        QObject::connect(resolver.get(), &DnsResolver::Done, [&] { ++done; });
        resolver->LookUpMx(domain);
    }
    EXPECT_TRUE(WaitUntil([&] { return done == 4; }, 10s));

    // A socket that reads nothing: the question goes out and no answer comes.
    QUdpSocket silent;
    ASSERT_TRUE(silent.bind(QHostAddress::LocalHost, 0));
    DnsResolver resolver;
    resolver.SetServer("127.0.0.1", silent.localPort());
    resolver.SetTimeout(200ms);
    resolver.LookUpMx("example.test");
    EXPECT_EQ(resolver.Wait().Code, 10060);
}

using DnsServers = ProgramTest;

TEST_F(DnsServers, AreTheMachinesOwn)
{
    const QStringList servers = GetDnsServerList();
    ASSERT_FALSE(servers.isEmpty());
    EXPECT_LE(servers.size(), 10);
}
}  // namespace
