/*
 * Runs the mail engine against a local mail sink and a local DNS server, and checks its error
 * texts, its settings, how its sessions share out the recipients and how a run ends. Before each
 * test the fixture points the shared network settings and the engine at those servers. The engine
 * reports into a recorder, which the tests read afterwards. A run goes on after StartRun returns,
 * so a test waits for the recorder's Ended flag before it judges the totals.
 */
#include "net/mail_network.h"
#include "platform/events.h"
#include "sending/email_server.h"
#include "tests/support/mail_servers.h"
#include "tests/support/program_test.h"

using namespace std::chrono_literals;

namespace {
class RecordingEvents : public TEmailServerEvents {
public:
    // The peak is sampled just before each quit lowers the count. Connected can only rise between
    // two quits, so that moment holds the highest value since the last one: connect, connect, quit
    // records 2. A session that ends without kQuitOk stays counted.
    void EMailProcessed(int mailIndex, const QString& recipient, int code, int, int, const QString&) override
    {
        Reports.append({mailIndex, recipient, code});
        if (code == kConnectOk)
            ++Connected;
        if (code == kQuitOk) {
            MostAtOnce = std::max(MostAtOnce, Connected);
            --Connected;
        }
    }
    void Finished(bool aborted) override
    {
        Ended = true;
        WasAborted = aborted;
    }

    struct Report {
        int MailIndex;
        QString Recipient;
        int Code;
    };
    QList<Report> Reports;
    int Connected = 0;
    int MostAtOnce = 0;
    bool Ended = false;
    bool WasAborted = false;
};

TEST(EmailServerCodes, TextsAndKinds)
{
    EXPECT_EQ(GetErrorText(-140), "MailSent OK");
    EXPECT_EQ(GetErrorText(10061), "Connection refused");
    EXPECT_EQ(GetErrorText(11004), "No address associated with hostname");
    EXPECT_EQ(GetErrorText(10044), "Mailbox FULL!");
    EXPECT_EQ(GetErrorText(499), "Error #499");
    const struct {
        int code;
        bool permanent;
    } cases[] = {{550, true},  {553, true},  {10061, true}, {11001, true}, {450, false},
                 {452, false}, {421, false}, {609, false},  {615, false},  {10054, false}};
    for (const auto& [code, permanent] : cases)
        EXPECT_EQ(IsPermanentError(code, false), permanent) << code;
    // For 10060 the second argument decides, unlike the codes in the table, which are checked with
    // false only.
    EXPECT_FALSE(IsPermanentError(10060, false));
    EXPECT_TRUE(IsPermanentError(10060, true));
    EXPECT_TRUE(IsFatalError(421));
    EXPECT_TRUE(IsFatalError(609));
    EXPECT_FALSE(IsFatalError(550));
}

class EmailServerTest : public ProgramTest {
protected:
    void SetUp() override
    {
        // The servers must be running first, because their port numbers are read into the network
        // settings below.
        servers = std::make_unique<MailServers>(Path("servers"), MailServerSet{.Sink = true, .Dns = true});
        ASSERT_EQ(servers->Error(), "");
        MailNetwork& network = Instance<MailNetwork>();
        network.DnsServer = "127.0.0.1";
        network.DnsPort = servers->DnsPort;
        network.DirectDeliveryPort = servers->SinkPort;
        engine.From = "list@example.org";
        engine.HeaderFrom = "List <list@example.org>";
        engine.SetDns("127.0.0.1");
        engine.SetBody({"Hello"});
        engine.SetSubject("Test");
    }

    std::unique_ptr<MailServers> servers;
    RecordingEvents events;
    // Declared after the recorder it reports to, so it is destroyed before it and cannot report
    // into a dead object.
    TEmailServer engine{events};
};

TEST_F(EmailServerTest, SettingsKeepSaneValuesAndCannotChangeDuringARun)
{
    engine.SetTimeOut(0);
    EXPECT_EQ(engine.TimeOut(), 60);
    engine.SetTimeOut(-5);
    EXPECT_EQ(engine.TimeOut(), 60);
    engine.SetConnections(0);
    EXPECT_EQ(engine.Connections(), 1);
    engine.SetDns("  127.0.0.1 ");
    EXPECT_EQ(engine.Dns(), "127.0.0.1");

    TEmailServer idle(events);
    // The missing sender is found before the missing DNS server, so the DNS message shows only
    // once From is set.
    EXPECT_THROW(idle.StartRun(), TEmailServerException);  // No sender.
    idle.From = "list@example.org";
    try {
        idle.StartRun();
        FAIL();
    } catch (const TEmailServerException& error) {
        EXPECT_EQ(error.Message(), "No DNS SERVER Available");
    }
    // A refused start must not leave the engine busy.
    EXPECT_FALSE(idle.Busy());

    engine.SetRecipients({"ann@example.test"});
    engine.StartRun();
    EXPECT_THROW(engine.SetSubject("Other"), TEmailServerException);
    EXPECT_THROW(engine.SetConnections(3), TEmailServerException);
    ASSERT_TRUE(WaitUntil([&] { return events.Ended; }, 20s));
}

TEST_F(EmailServerTest, SessionsRunSideBySideAndTakeTheNextRecipientThemselves)
{
    QStringList recipients;
    for (int i = 0; i < 9; ++i)
        recipients.append(QString("user%1@example.test").arg(i));
    engine.SetRecipients(recipients);
    engine.SetConnections(3);
    engine.StartRun();
    EXPECT_EQ(engine.SessionCount(), 3);
    // Progressive sessions are finished when nothing is left; the sweep then ends the run.
    ASSERT_TRUE(WaitUntil([&] { return events.Ended; }, 20s));
    EXPECT_FALSE(events.WasAborted);
    EXPECT_FALSE(engine.Busy());
    EXPECT_EQ(servers->SinkLog().size(), 9);
    int sent = 0;
    for (const auto& report : std::as_const(events.Reports))
        sent += report.Code == kMailSentOk;
    EXPECT_EQ(sent, 9);
    // Asks for 2 rather than 3, since how far the three sessions overlap depends on timing.
    EXPECT_GE(events.MostAtOnce, 2);
}

TEST_F(EmailServerTest, RelayHostsAndLogOnsAreTakenInTurn)
{
    engine.SetHostType(THostType::htExternal);
    engine.SetSendStyle(TSendStyle::Selective);
    engine.Host = "127.0.0.1, 127.0.0.2 ,127.0.0.3";
    engine.Port = QString::number(servers->SinkPort);
    engine.Username = "list,-";
    engine.Password = "secret,-";
    engine.SetConnections(4);
    engine.SetRecipients({"a@example.test", "b@example.test", "c@example.test", "d@example.test"});
    engine.StartRun();
    ASSERT_EQ(engine.SessionCount(), 4);
    // The host list is split at commas and trimmed, and the fourth session starts again at the
    // first host. The log-on follows the host, not the session: session 3 is back at host 0 and
    // gets "list", while counting by session would give 3 % 2 = 1, the "-" entry. That entry means
    // an empty user name.
    const QStringList hosts{"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.1"};
    const QStringList users{"list", "", "list", "list"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(engine.Session(i)->Host(), hosts[i]) << i;
        EXPECT_EQ(engine.Session(i)->Settings().Username, users[i]) << i;
    }
    engine.AbortAll();
    ASSERT_TRUE(WaitUntil([&] { return events.Ended; }, 5s));
    EXPECT_TRUE(events.WasAborted);
    int aborted = 0;
    for (const auto& report : std::as_const(events.Reports))
        if (report.Code == kUserAborted) {
            ++aborted;
            // An aborted session reports "R" in place of a recipient's address.
            EXPECT_EQ(report.Recipient, "R");
        }
    EXPECT_EQ(aborted, 4);
    EXPECT_EQ(engine.LiveSessions(), 0);
}

TEST_F(EmailServerTest, ARunWithoutRecipientsEndsWhenAborted)
{
    engine.SetConnections(10);
    engine.StartRun();
    // No recipients means no sessions, whatever the connection setting, and the run then stays
    // open until AbortAll ends it.
    EXPECT_EQ(engine.SessionCount(), 0);
    EXPECT_FALSE(WaitUntil([&] { return events.Ended; }, 300ms));
    engine.AbortAll();
    ASSERT_TRUE(WaitUntil([&] { return events.Ended; }, 5s));
    EXPECT_TRUE(events.WasAborted);
}
}  // namespace
