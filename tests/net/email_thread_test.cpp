#include "net/email_text.h"
#include "net/email_thread.h"
#include "net/mail_network.h"
#include "platform/events.h"
#include "tests/support/mail_servers.h"
#include "tests/support/program_test.h"
#include "tests/support/test_foundation_host.h"

using namespace std::chrono_literals;

namespace {
/// Keeps every report; a Selective owner tries the next exchanger after a failed connection, as the engine does.
class RecordingOwner : public TEmailThreadOwner {
public:
    void EMailProcessed(int, const QString&, int code, int mxIndex, int, const QString& host) override
    {
        Codes.append(code);
        Hosts.append(host);
        MxIndexes.append(mxIndex);
        if (Session && NextMxOn.contains(code))
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [this] { Session->TryNextMx(); }, Qt::QueuedConnection);
    }
    bool HasPrepareData() const override { return true; }
    void PrepareData(int, TPrepareData& data) override
    {
        if (!data.HeaderTo.isEmpty())
            data.BCc.append(Bcc);
    }

    void Clear()
    {
        Codes.clear();
        Hosts.clear();
        MxIndexes.clear();
    }

    bool Ended() const
    {
        return !Codes.isEmpty() && (Codes.last() == kQuitOk || (Codes.last() > 0 && !NextMxOn.contains(Codes.last())) ||
                                    Codes.last() == kMxRetryComplete);
    }

    QList<int> Codes;
    QStringList Hosts;
    QList<int> MxIndexes;
    QList<int> NextMxOn;
    QStringList Bcc;
    TEmailThread* Session = nullptr;
};

class EmailThreadTest : public ProgramTest {
protected:
    void SetUp() override
    {
        servers =
            std::make_unique<MailServers>(Path("servers"), MailServerSet{.Smtp = true, .Sink = true, .Dns = true});
        ASSERT_EQ(servers->Error(), "");
        MailNetwork& network = Instance<MailNetwork>();
        network.DnsServer = "127.0.0.1";
        network.DnsPort = servers->DnsPort;
        network.DirectDeliveryPort = servers->SinkPort;
        network.StartTlsPorts.append(servers->SmtpPort);
        qputenv("SSL_CERT_FILE", servers->CaFile().toLocal8Bit());
        run.Body = {"Hello,", ".a line with a leading dot", "bye"};
        run.Subject = "Test";
    }

    std::unique_ptr<TEmailThread> Session(TSendStyle style = TSendStyle::Selective)
    {
        auto session = std::make_unique<TEmailThread>(
            0, owner, run,
            TEmailClientSettings{.From = "list@example.org", .HeaderFrom = "List <list@example.org>", .Timeout = 5s});
        session->Style = style;
        owner.Session = session.get();
        return session;
    }

    void Deliver(const QString& recipient)
    {
        run.Recipients = {recipient};
        run.Cursor = 0;
        const auto session = Session();
        session->NextRecipient();
        ASSERT_TRUE(WaitUntil([&] { return owner.Ended(); }, 20s)) << owner.Codes.size();
    }

    std::unique_ptr<MailServers> servers;
    TEmailRunShared run;
    RecordingOwner owner;
};

TEST_F(EmailThreadTest, DeliversToTheExchangerWithTheLowestPreference)
{
    Deliver("Ann <ann@example.test>");
    EXPECT_EQ(owner.Codes, (QList<int>{kConnectOk, kMailFromOk, kRcptOk, kMailSentOk, kQuitOk}));
    EXPECT_EQ(owner.Hosts.first(), "mx1.example.test");
    ASSERT_TRUE(servers->WaitForSink(1));
    EXPECT_THAT(servers->SinkLog().first().toStdString(),
                testing::StartsWith("127.0.0.1 list@example.org ann@example.test "));
}

TEST_F(EmailThreadTest, MovesOnToTheNextExchangerAndWithoutMxToTheDomainItself)
{
    owner.NextMxOn = {kSocketConnectionRefused};
    Deliver("bob@fallback.test");
    EXPECT_EQ(owner.Codes.first(), kSocketConnectionRefused);
    EXPECT_EQ(owner.Codes.last(), kQuitOk);
    EXPECT_EQ(owner.Hosts.last(), "mx2.example.test");

    owner.Clear();
    Deliver("cy@nomx.test");
    EXPECT_EQ(owner.Codes.last(), kQuitOk);
    EXPECT_EQ(owner.Hosts.last(), "nomx.test");
    EXPECT_EQ(owner.MxIndexes.first(), -1);

    ASSERT_TRUE(servers->WaitForSink(2));
    EXPECT_THAT(servers->SinkLog()[0].toStdString(),
                testing::StartsWith("127.0.0.2 list@example.org bob@fallback.test "));
    EXPECT_THAT(servers->SinkLog()[1].toStdString(), testing::StartsWith("127.0.0.1 list@example.org cy@nomx.test "));
}

TEST_F(EmailThreadTest, ReportsUnusableAddressesWithoutSendingAnything)
{
    const struct {
        const char* recipient;
        const char* bcc;
        int code;
    } cases[] = {
        {"nobody", "", kAddressError},
        {"eve@example.test\r\nRCPT TO:<victim@example.org>", "", kAddressError},
        {"ann@example.test", "x@example.org>\r\nDATA", kAddressError},
        {"ann@missing.test", "", kSocketHostNotFound},
    };
    for (const auto& [recipient, bcc, code] : cases) {
        owner.Clear();
        owner.Bcc = QString(bcc).isEmpty() ? QStringList() : QStringList{bcc};
        Deliver(recipient);
        EXPECT_EQ(owner.Codes, QList<int>{code}) << recipient;
    }
    EXPECT_EQ(servers->SinkLog(), QStringList());
}

TEST_F(EmailThreadTest, RelaysWithLogOnInTheOrderHeloEhloAuthMailFrom)
{
    run.AuthType = TAuthType::atAuthLogin;
    run.Recipients = {"unknown@example.org", "ann@example.org"};
    auto session = std::make_unique<TEmailThread>(0, owner, run,
                                                  TEmailClientSettings{.Host = "localhost",
                                                                       .Port = QString::number(servers->SmtpPort),
                                                                       .UseSsl = true,
                                                                       .From = "list@example.org",
                                                                       .HeaderFrom = "List <list@example.org>",
                                                                       .Username = "list",
                                                                       .Password = "secret",
                                                                       .Timeout = 5s});
    session->HostType = THostType::htExternal;
    session->Style = TSendStyle::Progressive;
    QStringList commands;
    QObject::connect(&session->Client(), &SmtpClient::RequestDone,
                     [&](SmtpRequest request, int) { commands.append(QString::number(static_cast<int>(request))); });
    session->NextRecipient();
    ASSERT_TRUE(WaitUntil([&] { return session->Finished(); }, 20s));
    // The first recipient is refused; the second gets the message.
    EXPECT_EQ(owner.Codes,
              (QList<int>{kConnectOk, kMailFromOk, 550, kConnectOk, kMailFromOk, kRcptOk, kMailSentOk, kQuitOk}));
    using R = SmtpRequest;
    QStringList expected;
    for (const R request : {R::Connect, R::Helo, R::Ehlo, R::Auth, R::MailFrom, R::RcptTo})
        expected.append(QString::number(static_cast<int>(request)));
    EXPECT_EQ(commands.mid(0, 6), expected);
    EXPECT_EQ(servers->Envelopes(), QStringList{"list@example.org ann@example.org"});
}

TEST(WrapLongLines, PutsEachTailOnALineOfItsOwn)
{
    const QStringList wrapped = WrapLongLines({"first", QString(2500, 'x'), "next"});
    ASSERT_EQ(wrapped.size(), 5);
    EXPECT_EQ(wrapped[1].size(), 1021);
    EXPECT_EQ(wrapped[2].size(), 1021);
    EXPECT_EQ(wrapped[3].size(), 458);
    EXPECT_EQ(wrapped[4], "next");
    EXPECT_EQ(WrapLongLines({QString(1021, 'y')}), QStringList{QString(1021, 'y')});
}

TEST(EmailText, TakesAddressAndNameTextsApart)
{
    EXPECT_EQ(CharsetClause("-"), "");
    EXPECT_EQ(CharsetClause("utf-8"), "; charset=\"utf-8\"");
    EXPECT_EQ(AddressFromAngleText("\"Lee, Ann\" <ann@example.org>"), "ann@example.org");
    EXPECT_EQ(AddressFromAngleText("ann@example.org"), "ann@example.org");
    EXPECT_EQ(NameFromAngleText("\"Lee, Ann\" <ann@example.org>"), "Lee, Ann");
    EXPECT_EQ(NameFromAngleText("ann@example.org"), "");
    EXPECT_EQ(ExtractRecipientDomain("Ann <ann@Example.org>"), "Example.org");
    EXPECT_EQ(DeleteLeft("abc", 0), "abc");
    EXPECT_EQ(KeepLeft("abc", 2), "ab");
    EXPECT_EQ(RemoveAllText("a-b-c", "-"), "abc");
}

TEST(SessionMessage, WritesTheHeaderLinesInOrderAndKeepsInjectedLinesOut)
{
    ProgramState program;
    TestFoundationHost::Use();
    Instance<Clock>().Set(DateTime(2025, 3, 12, 10, 30));
    const QByteArray text = ComposeSessionMessage({.From = "List <list@example.org>",
                                                   .To = "\"Lee, Ann\" <ann@example.org>, bob@example.org",
                                                   .Subject = "Hi\r\nBcc: victim@example.org",
                                                   .Charset = "utf-8",
                                                   .Priority = 3,
                                                   .ExtraHeader = "X-One: 1\r\nX-Two: 2",
                                                   .XMailer = "Mailer",
                                                   .Lines = {"Body"}});
    const QByteArray header = text.left(text.indexOf("\r\n\r\n"));
    EXPECT_THAT(header.toStdString(),
                testing::MatchesRegex("From: List <list@example.org>\r\n"
                                      "To: \"Lee, Ann\" <ann@example.org>,\r\n\tbob@example.org\r\n"
                                      "Subject: Hi  Bcc: victim@example.org\r\n"
                                      "Sender: List <list@example.org>\r\n"
                                      "Mime-Version: 1.0\r\n"
                                      "Date: Wed, 12 Mar 2025 [0-9][0-9]:30:00 GMT\r\n"
                                      "Content-Type: text/plain; charset=\"utf-8\"\r\n"
                                      "X-Priority: 3\r\nPriority: Normal\r\n"
                                      "X-One: 1\r\nX-Two: 2\r\n"
                                      "X-Mailer: Mailer"));
    EXPECT_TRUE(text.endsWith("\r\n\r\nBody\r\n"));
}
}  // namespace
