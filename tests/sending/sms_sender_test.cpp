#include "compose/personalization.h"
#include "foundation/debug_logger.h"
#include "foundation/settings/database_settings.h"
#include "platform/program_state.h"
#include "sending/bulk_sender.h"
#include "sending/sending_profiles.h"
#include "sending/sms_gateway.h"
#include "sending/sms_sender.h"
#include "tests/sending/delivery_fixture.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace {

constexpr char kPassword[] = "Pa55-w0rd!";
constexpr char kApiKey[] = "k3y-in-the-query";

struct GatewayPost {
    QString Scheme;
    QString Path;
    QUrlQuery Form;
};

// SMS tasks delivered the way the program delivers them: the sending engine's SMS method, a real gateway over https
// (or plain http) on the loopback, and the recipient table of the task.
class SmsDelivery : public DeliveryTest {
protected:
    TSmsHostSettings& gateway = Instance<TSmsHostSettings>();
    DebugLogger& debugLog = Instance<DebugLogger>();
    const QString sendLog = Path("list/SendLogs/Mail_Sent_1.txt");

    SmsDelivery()
    {
        StartServers({.SmsGateway = true});
        Instance<BulkSenders>().Sms = std::make_shared<SmsSender>();
        gateway.PostURL = servers->SmsGatewayUrl(QString("/send?api_id=") + kApiKey);
        gateway.PostParameters = {"user=list", QString("password=") + kPassword, "to = %recipient% ", "text=%Text%",
                                  "from=%Sender%"};
        gateway.Sender = "+1 555 0100";
        gateway.CountryPrefix = "United Kingdom (+44)";
        debugLog.SetEnabled(true);
    }

    ~SmsDelivery() override { Instance<BulkSenders>().Sms.reset(); }

    bool Send(int count, const QString& text = "Doors open at 7", int errorMode = 0)
    {
        QStringList tokens;
        GetPersonalizationFieldsUsedInMessage(text, tokens);
        const bool prepared = engine.PrepareDelivery({.RecipientCount = count,
                                                      .Message = MakePlainVtMessage({}, text),
                                                      .Personalized = !tokens.isEmpty(),
                                                      .Tokens = tokens,
                                                      .Sender = MakeSmtpAddress("list@example.org", "The List"),
                                                      .LogFile = sendLog,
                                                      .ProfileName = "SMS",
                                                      .Method = MethodNumber(SendingMethod::Sms)});
        EXPECT_TRUE(prepared);
        return engine.Batch_SendMessages(0, Instance<TSendingProfiles>().MakeSmsProfile(), errorMode, 1);
    }

    QList<GatewayPost> Posts() const
    {
        QList<GatewayPost> posts;
        for (const QString& line : servers->SmsGatewayRequests()) {
            const QStringList parts = line.split('\t');
            posts.append({parts.value(0), parts.value(1), QUrlQuery(parts.value(2))});
        }
        return posts;
    }

    static QString Field(const GatewayPost& post, const char* name)
    {
        return post.Form.queryItemValue(name, QUrl::FullyDecoded);
    }

    QByteArray Logs()
    {
        debugLog.Flush();
        QFile debug(debugLog.LogFileName());
        QFile send(sendLog);
        EXPECT_TRUE(debug.open(QIODevice::ReadOnly));
        EXPECT_TRUE(send.open(QIODevice::ReadOnly));
        return debug.readAll() + send.readAll();
    }

    QStringList Numbers(int count, const QString& pattern)
    {
        QStringList numbers;
        for (int i = 0; i < count; ++i)
            numbers << pattern.arg(i, 2, 10, QChar('0'));
        return numbers;
    }
};

TEST_F(SmsDelivery, TwelveRecipientsAtFiveAPostMakeThreePostsOverTlsAndNoLogHoldsTheLogOn)
{
    gateway.RecipientsPerPost = 5;
    AddRecipients(Numbers(12, "0044 20 7946 00%1"));
    EXPECT_TRUE(Send(12, "Doors open at 7 – bring a friend"));

    const QList<GatewayPost> posts = Posts();
    ASSERT_EQ(posts.size(), 3);
    const QStringList all = Numbers(12, "4420794600%1");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(posts[i].Scheme, "https");
        EXPECT_EQ(posts[i].Path, QString("/send?api_id=") + kApiKey);
        // "00" numbers carry their own country code: no second one goes in front.
        EXPECT_EQ(Field(posts[i], "to"), all.mid(i * 5, 5).join(','));
        EXPECT_EQ(Field(posts[i], "text"), QString::fromUtf8("Doors open at 7 – bring a friend"));
        EXPECT_EQ(Field(posts[i], "password"), kPassword);
        EXPECT_EQ(Field(posts[i], "from"), "15550100");
    }
    EXPECT_EQ(Statuses().values(), QList<int>(12, static_cast<int>(SendStatus::Sent)));
    EXPECT_EQ(engine.SuccessCount, 12);

    const QByteArray logs = Logs();
    EXPECT_TRUE(logs.contains("TotalMessagesToSend: 3 (12,5)"));
    EXPECT_TRUE(logs.contains("password=****"));
    EXPECT_TRUE(logs.contains("to=%recipient%"));
    EXPECT_FALSE(logs.contains(kPassword));
    EXPECT_FALSE(logs.contains(kApiKey));
}

TEST_F(SmsDelivery, AKeyInTheUrlsPathOrOnALineOfItsOwnStaysOutOfTheLogs)
{
    constexpr char kPathKey[] = "p4th-k3y-77";
    constexpr char kLineKey[] = "l1ne-k3y-88";
    gateway.PostURL = servers->SmsGatewayUrl(QString("/v2/") + kPathKey + "/send");
    gateway.PostParameters.append(kLineKey);
    AddRecipients({"0044 20 7946 0001"});
    EXPECT_TRUE(Send(1));

    const QList<GatewayPost> posts = Posts();
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts[0].Path, QString("/v2/") + kPathKey + "/send?");
    EXPECT_TRUE(posts[0].Form.hasQueryItem(kLineKey));
    const QByteArray logs = Logs();
    EXPECT_TRUE(QRegularExpression("Posting to: https://[a-z0-9.]+:[0-9]+/\\*\\*\\*\\*\\s")
                    .match(QString::fromUtf8(logs))
                    .hasMatch())
        << logs.toStdString();
    EXPECT_FALSE(logs.contains(kPathKey)) << logs.toStdString();
    EXPECT_FALSE(logs.contains(kLineKey)) << logs.toStdString();
    EXPECT_FALSE(logs.contains(kPassword));
}

TEST_F(SmsDelivery, AnErrorAnswerToAPostOfFiveFailsEachOfItsRows)
{
    gateway.RecipientsPerPost = 5;
    AddRecipients(Numbers(5, "+44 20 7946 00%1"));
    AddRecipients({"07700 900123"});
    ASSERT_TRUE(servers->SetSmsGatewayAnswer("ERR: 114, Cannot route message"));
    Send(6);

    const QList<GatewayPost> posts = Posts();
    ASSERT_EQ(posts.size(), 2);
    EXPECT_EQ(Field(posts[0], "to").split(',').size(), 5);
    EXPECT_EQ(Field(posts[1], "to"), "447700900123");
    EXPECT_EQ(Statuses().values(), QList<int>(6, static_cast<int>(SendStatus::Failed)));
    EXPECT_EQ(engine.SuccessCount, 0);
    EXPECT_EQ(engine.FailureCount, 6);
    const QByteArray logs = Logs();
    EXPECT_TRUE(logs.contains("FAILURE for multiple recipients"));
    EXPECT_EQ(logs.count("(Gateway error for a post of 5 recipients: 114, Cannot route message)"), 10)
        << "one line in the send log and its copy in the debug log for each row";
    EXPECT_TRUE(logs.contains("07700 900123: FAILURE"));
    EXPECT_FALSE(logs.contains("IGNORING FAILURE"));
}

TEST_F(SmsDelivery, PlainHttpPostsWithoutTlsAndAnErrorStatusFailsTheRecipient)
{
    gateway.PostURL = servers->SmsGatewayUrl("/plain", true);
    AddRecipients({"+1 (555) 010-0001", "+1 (555) 010-0002"});
    ASSERT_TRUE(servers->SetSmsGatewayAnswer("Service unavailable", 503));
    Send(2);
    const QList<GatewayPost> posts = Posts();
    ASSERT_EQ(posts.size(), 2);
    EXPECT_EQ(posts[0].Scheme, "http");
    EXPECT_EQ(Field(posts[0], "to"), "15550100001");
    EXPECT_EQ(Statuses().values(), QList<int>(2, static_cast<int>(SendStatus::Failed)));
    EXPECT_TRUE(
        Logs().contains("Major Sending Error for +1 (555) 010-0001: The server answered with the HTTP status 503"));

    ASSERT_TRUE(servers->SetSmsGatewayAnswer({}, 0));
    AddRecipients({"+1 555 010 0003"});
    EXPECT_TRUE(Send(1));
    EXPECT_EQ(Posts().size(), 3);
    EXPECT_EQ(Statuses().value("+1 555 010 0003"), static_cast<int>(SendStatus::Sent));
}

TEST_F(SmsDelivery, AnErrorAnswerToOneRecipientFailsItAndIsShownWhenEachFailureIsAsked)
{
    Instance<TSendingSettings>().ShowSendingErrors = true;
    AddRecipients({"+44 20 7946 0000", "+44 20 7946 0001"});
    ASSERT_TRUE(servers->SetSmsGatewayAnswer("Error: 301, No credit left"));
    prompts.Expect("Delivery of SMS message to +44 20 7946 0000 failed: 301, No credit left");
    prompts.Expect("Delivery of SMS message to +44 20 7946 0001 failed: 301, No credit left");
    Send(2, "Doors open at 7", 2);
    EXPECT_EQ(Posts().size(), 2);
    EXPECT_EQ(Statuses().values(), QList<int>(2, static_cast<int>(SendStatus::Failed)));
    EXPECT_TRUE(Logs().contains("Delivery Error for +44 20 7946 0001: 301, No credit left"));
}

TEST_F(SmsDelivery, APersonalizedTextGoesOneAPostWithTheValuesOfItsOwnRow)
{
    gateway.RecipientsPerPost = 5;
    // The same number twice, as a list that allows duplicates has it.
    TDatabaseSettings& database = Instance<TDatabaseSettings>();
    database.AllowDuplicateEmailAddresses = true;
    database.SendToDuplicateEmailAddresses = true;
    CloseSendMailTable(true);
    ASSERT_FALSE(CreateOrLoadSendMailTable({}).isEmpty());
    for (const char* name : {"Ann", "Bea", "Cy"}) {
        Table& rows = *dm.tblSendList;
        rows.Append();
        rows.Set(SendList::Email, QString(name) == "Cy" ? "+44 7700 900300" : "+44 7700 900100");
        rows.Set(SendList::FullName, name);
        rows.Set(SendList::PersonalizedFields, QString("FIRSTNAME=") + name);
        rows.Set(SendList::SendStatus, 0);
        rows.Post();
    }
    Send(3, "Hi %FirstName%, doors open at 7");
    QStringList texts;
    for (const GatewayPost& post : Posts())
        texts << Field(post, "to") + ' ' + Field(post, "text");
    EXPECT_EQ(texts, QStringList({"447700900100 Hi Ann, doors open at 7", "447700900100 Hi Bea, doors open at 7",
                                  "447700900300 Hi Cy, doors open at 7"}));
    EXPECT_EQ(
        dm.SendListDB.QueryValue(QString("SELECT count(*) FROM \"%1\" WHERE SendStatus=5").arg(SendListTableName()))
            .AsInt(),
        3);
    EXPECT_EQ(engine.SuccessCount, 3);
}

TEST_F(SmsDelivery, AGatewayThatTheTrustedAuthoritiesDidNotSignGetsNothing)
{
    // Whatever the SSL setting for mail servers says, the gateway's certificate is verified.
    Instance<TSendingSettings>().SSLMethodForSMTP = 3;
    qputenv("SSL_CERT_FILE", servers->OtherCaFile().toLocal8Bit());
    AddRecipients({"+44 20 7946 0000"});
    Send(1);
    EXPECT_TRUE(Posts().isEmpty());
    EXPECT_EQ(Statuses().values(), QList<int>{static_cast<int>(SendStatus::Failed)});
    EXPECT_TRUE(Logs().contains("Major Sending Error for +44 20 7946 0000: "));
}

TEST_F(SmsDelivery, AnEmptyPostUrlEndsTheRunBeforeAnyPost)
{
    gateway.PostURL.clear();
    AddRecipients({"+44 20 7946 0000"});
    EXPECT_FALSE(Send(1));
    EXPECT_TRUE(Posts().isEmpty());
    EXPECT_EQ(Statuses().values(), QList<int>{static_cast<int>(SendStatus::Pending)});
    EXPECT_TRUE(Logs().contains("SMS Send Error: You have not specified your post URL"));
}

}  // namespace
