/*
 * Tests sending through Amazon SES from the small pieces up to whole deliveries. The first group
 * checks encoding, signing, raw headers and the reading of answers as plain functions; the next
 * covers the pacing and endpoint kept in the shared AmazonSesState. The deliveries fill the send
 * list, call PrepareDelivery through PrepareSes, then Batch_SendMessages, and compare what the
 * test server recorded with the row statuses and logs. In these tests a row has status 0 while
 * unsent, 5 once accepted and 9 when it failed.
 */
#include "compose/personalization.h"
#include "foundation/debug_logger.h"
#include "foundation/settings/database_settings.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "sending/amazon_ses_client.h"
#include "sending/amazon_ses_run.h"
#include "sending/amazon_ses_sender.h"
#include "sending/bulk_sender.h"
#include "sending/sending_layer_settings.h"
#include "sending/sending_limits.h"
#include "tests/sending/delivery_fixture.h"
#include "tests/support/test_list_host.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

using namespace std::chrono_literals;

// The client's own pieces first, then whole deliveries through the sending engine to the tests' SES server, which
// checks every signature with an independent signer.

TEST(SesClient, EncodesValuesAsUtf8BytesAndKeepsFormSeparatorsOutOfThem)
{
    // The separators of a form must be encoded inside a value: left as it is, "a&Action=Delete"
    // would add a second Action to the request. At sign and slash stay as they are. Other
    // characters go byte by byte in UTF-8, so the euro sign becomes %E2%82%AC.
    const struct {
        const char* value;
        const char* expected;
    } cases[] = {{"list@example.org", "list@example.org"},
                 {"a&Action=Delete", "a%26Action%3DDelete"},
                 {"x+y z#1%*<>", "x%2By%20z%231%25%2A%3C%3E"},
                 {"ab/cd==", "ab/cd%3D%3D"},
                 {"Zoë €", "Zo%C3%AB%20%E2%82%AC"},
                 {"line\r\nnext", "line%0D%0Anext"}};
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(SesEncodeValue(QString::fromUtf8(value)), expected) << value;
}

TEST(SesClient, Base64DropsItsPaddingOnlyWhenAskedAndNeverBelowTwoCharacters)
{
    // One byte fills two characters and needs two padding signs, two bytes fill three and need
    // one, three bytes fill four and need none. Dropping the padding therefore leaves 2, 3 and 4
    // characters here.
    EXPECT_EQ(SesBase64("a", false), "YQ==");
    EXPECT_EQ(SesBase64("a", true), "YQ");
    EXPECT_EQ(SesBase64("ab", true), "YWI");
    EXPECT_EQ(SesBase64("abc", true), "YWJj");
}

TEST(SesClient, SignsForTheRegionOfTheEndpointElseUsEast)
{
    // The region is the part of the host between "email." and ".amazonaws.com". A host without
    // that form, such as the local test server, is signed for us-east-1.
    EXPECT_EQ(SesSigningRegion(QUrl("https://email.eu-west-1.amazonaws.com")), "eu-west-1");
    EXPECT_EQ(SesSigningRegion(QUrl("https://email.us-gov-west-1.amazonaws.com/")), "us-gov-west-1");
    EXPECT_EQ(SesSigningRegion(QUrl("https://127.0.0.1:8443/")), "us-east-1");
    EXPECT_EQ(SesSigningRegion(QUrl(kSesDefaultHost)), "us-east-1");
    // The signature is shown to nobody: the masked form keeps the credential and hides the rest.
    const SesSignature signature = SignSesRequest("AKID", "secret", QUrl(kSesDefaultHost), "Action=GetSendQuota",
                                                  QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
    // The time is fixed, so the stamp is known in full: 3:04:05 on 2 January 2026 in UTC. Its date
    // also stands in the credential checked next.
    EXPECT_EQ(signature.AmzDate, "20260102T030405Z");
    EXPECT_TRUE(
        signature.Authorization.startsWith("AWS4-HMAC-SHA256 Credential=AKID/20260102/us-east-1/ses/aws4_request, "
                                           "SignedHeaders=content-type;host;x-amz-date, Signature="));
    // The signature is an HMAC-SHA256 written as 64 hexadecimal digits, and the masked form has
    // four stars in its place. Apart from that the two are equally long.
    EXPECT_EQ(signature.Authorization.size(), signature.Masked.size() - 4 + 64);
    EXPECT_TRUE(signature.Masked.endsWith("Signature=****"));
}

TEST(SesClient, TheRawHeaderKeepsEveryValueOnItsLineAndEncodesWhatIsNotAscii)
{
    QByteArray lines;
    QString error;
    ASSERT_TRUE(SesBuildRawHeader(
        {.From = "Liste Süd <list@example.org>",
         .To = {"Ann\r\nBcc: eve@example.org <ann@example.org>", "Lee, Bea <bea@example.org>", "cy@example.org"},
         .Subject = "Grüße\r\nBcc: eve@example.org",
         .Boundary = "b1",
         .Charset = "iso-8859-1"},
        lines, error))
        << error.toStdString();
    // A line break inside a name or subject would start a new header line, here a Bcc. CR and LF
    // each become a blank, which is why two stand together. Names with a comma or colon are
    // quoted, so "Lee, Bea" is not read as two recipients, and text outside ASCII is encoded in
    // the charset given: ü is FC in iso-8859-1.
    EXPECT_EQ(lines.toStdString(),
              "From: =?iso-8859-1?Q?Liste=20S=FCd?= <list@example.org>\r\n"
              "To: \"Ann  Bcc: eve@example.org\" <ann@example.org>, \"Lee, Bea\" <bea@example.org>, "
              "cy@example.org\r\n"
              "Subject: =?iso-8859-1?Q?Gr=FC=DFe=20=20Bcc:=20eve@example.org?=\r\n"
              "MIME-Version: 1.0\r\n"
              "Content-Type: multipart/mixed; boundary=\"b1\"\r\n");
    // An address itself cannot be mended: the message does not go.
    for (const char* address : {"Bob <bob@example.org\r\n>", "bob\x01@example.org", "Bob <bob@x.org> <eve@x.org>"}) {
        // A line break, a control character and a second address in one entry. Unlike a name, an
        // address would mean something else after a repair, so the function returns false and
        // gives the reason.
        EXPECT_FALSE(SesBuildRawHeader({.From = "list@example.org", .Bcc = {address}, .Subject = "x"}, lines, error))
            << address;
        EXPECT_TRUE(error.contains("cannot be used")) << error.toStdString();
    }
}

TEST(SesClient, ReadsTheServiceAnswersAndTheirErrors)
{
    // Has line breaks and indents between the elements, where the next answer has none; both must
    // read alike. The case of an address is kept as the service gave it.
    const QString list = "<ListVerifiedEmailAddressesResult>\n  <VerifiedEmailAddresses>\n"
                         "    <member>a@example.org</member>\n    <member>B@Example.org</member>\n"
                         "  </VerifiedEmailAddresses>\n</ListVerifiedEmailAddressesResult>";
    EXPECT_EQ(ParseSesVerifiedAddresses(list), (QStringList{"a@example.org", "B@Example.org"}));
    EXPECT_EQ(ParseSesVerifiedAddresses("<VerifiedEmailAddresses><member>a@x</member><member>b@x</member>"
                                        "</VerifiedEmailAddresses>"),
              (QStringList{"a@x", "b@x"}));
    // The service writes its numbers with decimals. They are cut, not rounded, so 14.9 gives a
    // rate of 14, and the order of the elements does not matter.
    const SesSendingQuota quota = ParseSesSendingQuota(
        "<SentLast24Hours>3.0</SentLast24Hours><Max24HourSend>50000.0</Max24HourSend><MaxSendRate>14.9</MaxSendRate>");
    EXPECT_EQ(quota.Max24HourSend, 50000);
    EXPECT_EQ(quota.MaxSendRate, 14);
    EXPECT_EQ(quota.SentLast24Hours, 3);
    // Text that is no number reads as 0.
    EXPECT_EQ(ParseSesSendingQuota("<MaxSendRate>many</MaxSendRate><Max24HourSend>1e99</Max24HourSend>").MaxSendRate,
              0);
    EXPECT_EQ(ParseSesError("<Error><Code>MessageRejected</Code><Message>Not verified.</Message></Error>"),
              "MessageRejected: Not verified.");
}

class SesClientTest : public ProgramTest {
protected:
    /// The list's host, before anything that reaches the list.
    TestListHost& listHost = TestListHost::Use();
};

TEST_F(SesClientTest, ASendHoldsTheNextOneBackByItsRecipientsAtTheAccountsRate)
{
    // Without keys nothing is posted, but the pacing is set as for any send.
    const SesCall call;
    QString response;
    const struct {
        int rate;
        QStringList to;
        QStringList cc;
        // Recipients divided by the rate: three To and one Cc at 5 a second take 800 ms. A rate of
        // 0 is handled as 1 a second, so two recipients take 2000 ms.
        qint64 expectedMs;
    } cases[] = {{5, {"a@x.org", "b@x.org", "c@x.org"}, {"d@x.org"}, 800}, {0, {"a@x.org", "b@x.org"}, {}, 2000}};
    for (const auto& c : cases) {
        // Clears the moment left by the case before, so that each wait is measured from now.
        Instance<AmazonSesState>().NextSendTick = 0;
        const qint64 before = TickCount();
        EXPECT_FALSE(
            SesSendRawEmail(call, {.MaxSendRate = c.rate, .Source = "l@x.org", .To = c.to, .Cc = c.cc}, response));
        const qint64 next = Instance<AmazonSesState>().NextSendTick;
        // The send sets its moment at some time between the two readings of the clock. Measured
        // from the first the wait is at least the expected one, measured from the second at most
        // that, however long the call takes.
        EXPECT_GE(next - before, c.expectedMs) << c.rate;
        EXPECT_LE(next - TickCount(), c.expectedMs) << c.rate;
        EXPECT_GT(GetAmazonRequiredWaitMS(), 0);
        // Moves the program's clock instead of sleeping, after which the wait must be over to the
        // millisecond.
        Instance<Clock>().Advance(std::chrono::milliseconds(c.expectedMs));
        EXPECT_EQ(GetAmazonRequiredWaitMS(), 0);
    }
    // A moment more than an hour ahead is a clock gone wrong: nothing waits for it.
    Instance<AmazonSesState>().NextSendTick = TickCount() + 2 * 3'600'000;
    // Two hours ahead, 7,200,000 ms, is past the limit of one hour, so the wait is 0 and the run
    // is not held up.
    EXPECT_EQ(GetAmazonRequiredWaitMS(), 0);
}

TEST_F(SesClientTest, TheEndpointIsTheConfiguredOneElseUsEastAndStaysForTheRun)
{
    EXPECT_TRUE(IsSendingMethodAvailable(MethodNumber(SendingMethod::AmazonSes)));
    IniFile settings;
    settings.WriteString("Servers", "AmazonSesApiURL", "https://127.0.0.1:9443/");
    LoadSendingLayerSettings(settings);
    EXPECT_EQ(GetSesHost(), "https://127.0.0.1:9443/");
    // Emptying the setting and loading it again does not clear the address in use. That takes a
    // new AmazonSesState, as below, after which the default host applies.
    settings.WriteString("Servers", "AmazonSesApiURL", "");
    LoadSendingLayerSettings(settings);
    EXPECT_EQ(GetSesHost(), "https://127.0.0.1:9443/");
    Instance<AmazonSesState>() = {};
    EXPECT_EQ(GetSesHost(), kSesDefaultHost);
}

TEST_F(SesClientTest, AnAttachmentTheServiceRefusesStopsTheRunBeforeAnythingIsSent)
{
    TEmailServerRunHost host;
    TAmazonSesRun run(host);
    try {
        // The file type is checked while the message is set, so the error comes before Start and
        // before any recipient is taken. EError is the type to catch here; another exception would
        // fail the test by itself.
        run.SetMessage(MakePlainVtMessage("Hi", "Body"), {"/tmp/setup.exe"}, false);
        FAIL() << "no error";
    } catch (const EError& error) {
        EXPECT_EQ(error.Message(),
                  "Cannot attach file, /tmp/setup.exe: This file type is not supported by Amazon SES.");
    }
}

namespace {
/// The pacing countdown, answered from a script; each countdown moves the program's clock past its wait, as the
/// real one takes that long.
class CountdownOnTheClock : public SendingRunAlone {
public:
    // Answers in the order of the countdowns. Once they are used up, each further countdown says
    // SendNow.
    QList<PacingResult> Results;
    // Counts the calls and is also the index of the next answer, so it goes up in both branches of
    // RunCountdown.
    int Countdowns = 0;

    bool MainWindowHidden() override { return false; }
    PacingResult RunCountdown(int seconds, bool) override
    {
        Instance<Clock>().Advance(std::chrono::seconds(seconds + 1));
        // The comma operator counts the call and then gives SendNow. With Results holding one
        // Pause, the first countdown pauses and the second lets the message go.
        return Countdowns < Results.size() ? Results[Countdowns++] : (++Countdowns, PacingResult::SendNow);
    }
};

// Gives an empty text when the file cannot be opened. A test that expects something to be absent
// must first check that the text has its expected content, or a missing log would pass.
QString FileText(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
}  // namespace

// Ties the sending engine to the local SES server. The engine, the send list and the signing are
// the real ones; just the endpoint and the limits are set for the tests.
class SesDeliveryTest : public DeliveryTest {
protected:
    void SetUp() override
    {
        // Must come first, since the address of the server is known only once it runs.
        StartServers({.Ses = true});
        Instance<AmazonSesState>().ConfiguredUrl = servers->SesUrl();
        Instance<BulkSenders>().AmazonSes = std::make_shared<AmazonSesSender>();
        // At 1000 recipients a second a message of 50 asks for a wait of 50 ms, so pacing hardly
        // slows the tests. The one about the countdown lowers this to 1.
        Instance<SendingLimits>().Amazon.MaxRecipPerSecond = 1000;
        Instance<SendingLimits>().Amazon.MaxRecipientsPerDay = 100000;
    }

    TSendingProfile SesProfile() const
    {
        TSendingProfile profile;
        profile.ID = 9003;
        profile.SendingMethod = MethodNumber(SendingMethod::AmazonSes);
        profile.Sender = MakeSmtpAddress("list@example.org", "The List");
        // The key pair that the test server accepts; with another secret it answers 403, as the
        // test of the settings actions shows.
        profile.AmazonApiSettings.AccessKeyId = kSesTestAccessKeyId;
        profile.AmazonApiSettings.SecretAccessKey = kSesTestSecretAccessKey;
        return profile;
    }

    bool PrepareSes(int count, const TVtMessage& message, bool personalized = false, const QStringList& tokens = {})
    {
        // An empty token list is passed as no list at all, not as an empty one. The log file named
        // here is the one that the log test reads back.
        return engine.PrepareDelivery({.RecipientCount = count,
                                       .Message = message,
                                       .Personalized = personalized,
                                       .Tokens = tokens.isEmpty() ? std::nullopt : std::optional(tokens),
                                       .Sender = MakeSmtpAddress("list@example.org", "The List"),
                                       .LogFile = Path("list/SendLogs/Mail_Sent_1.txt"),
                                       .ProfileName = "Test",
                                       .Method = 6});
    }

    QStringList Addresses(int count) const
    {
        // The number is padded to three digits, r001 to r120, so sorting as text keeps the numeric
        // order and a sorted list can be compared with this one directly.
        QStringList addresses;
        for (int i = 1; i <= count; ++i)
            addresses << QString("r%1@example.org").arg(i, 3, 10, QChar('0'));
        return addresses;
    }

    QList<SesServerRequest> Sends() const
    {
        // Leaves out the other actions, such as quota requests, but keeps the sends that were
        // refused. Where just the accepted ones count, look at Status.
        QList<SesServerRequest> sends;
        for (const SesServerRequest& request : servers->SesRequests())
            if (request.Action == "SendRawEmail")
                sends.append(request);
        return sends;
    }

    /// Every recipient in the headers of the messages that the server accepted.
    QStringList AcceptedRecipients() const
    {
        QStringList recipients;
        for (const SesServerRequest& send : Sends()) {
            // A refused message reached nobody, so its recipients do not count as mailed.
            if (send.Status != 200)
                continue;
            // The headers end at the first empty line; a "To: " in the body is not looked at. Each
            // recipient header is read as one line and cut at ", ", so names that contain a comma
            // cannot be used with this helper.
            const QString header = FileText(send.MessageFile).section("\r\n\r\n", 0, 0);
            for (const QString& line : header.split("\r\n"))
                if (line.startsWith("To: ") || line.startsWith("Cc: ") || line.startsWith("Bcc: "))
                    for (const QString& address : line.mid(line.indexOf(':') + 2).split(", "))
                        recipients.append(address.trimmed());
        }
        return recipients;
    }
};

TEST_F(SesDeliveryTest, OneHundredTwentyRecipientsAtFiftyAMessageMakeThreeSignedPosts)
{
    AddRecipients(Addresses(120));
    ASSERT_TRUE(PrepareSes(120, MakePlainVtMessage("News", "Hello all")));

    // The first argument is the maximum count, with 0 for no maximum, and the last is the number
    // of recipients in a message: 120 at 50 make 50, 50 and 20.
    EXPECT_TRUE(engine.Batch_SendMessages(0, SesProfile(), 0, 50));

    const QList<SesServerRequest> sends = Sends();
    ASSERT_EQ(sends.size(), 3);
    for (const SesServerRequest& send : sends) {
        EXPECT_EQ(send.Signature, "ok");
        EXPECT_EQ(send.Status, 200);
        EXPECT_EQ(send.Region, "us-east-1");
        EXPECT_EQ(send.Parameters["Source"], "list@example.org");
        EXPECT_EQ(send.Parameters["Version"], "2010-12-01");
    }
    QStringList recipients = AcceptedRecipients();
    EXPECT_EQ(recipients.size(), 120);
    // The order among the messages is not part of the check: sorted, the list must hold each
    // address once.
    recipients.sort();
    EXPECT_EQ(recipients, Addresses(120));
    // With round brackets this is a list of 120 entries that are all 5; with braces it would be
    // the two numbers 120 and 5.
    EXPECT_EQ(Statuses().values(), QList<int>(120, 5));
    EXPECT_EQ(engine.AttemptedCount, 120);
    EXPECT_EQ(engine.SuccessCount, 120);
}

TEST_F(SesDeliveryTest, AMaximumCountStopsTheRunWhenThatManyRowsAreTaken)
{
    AddRecipients(Addresses(12));
    ASSERT_TRUE(PrepareSes(12, MakePlainVtMessage("News", "Hello")));

    // Ten at 4 a message go out as 4, 4 and 2. The last message is cut short to meet the maximum,
    // and the two remaining rows keep status 0.
    EXPECT_TRUE(engine.Batch_SendMessages(10, SesProfile(), 0, 4));

    EXPECT_EQ(AcceptedRecipients().size(), 10);
    EXPECT_EQ(Sends().size(), 3);
    const QList<int> statuses = Statuses().values();
    EXPECT_EQ(statuses.mid(0, 10), QList<int>(10, 5));
    EXPECT_EQ(statuses.mid(10), (QList<int>{0, 0}));
}

TEST_F(SesDeliveryTest, APersonalisedSubjectWithALineBreakArrivesAsOneEncodedSubject)
{
    Table& rows = *dm.tblSendList;
    rows.Append();
    rows.Set(SendList::Email, QString("ann@example.org"));
    rows.Set(SendList::FullName, QString("Ann"));
    // The value for the row, stored as NAME=value. It is not ASCII, so the subject needs encoding
    // after it is filled in, not just before.
    rows.Set(SendList::PersonalizedFields, QString::fromUtf8("FIRSTNAME=Zoë"));
    rows.Set(SendList::SendStatus, 0);
    rows.Post();
    const QString subject = QString::fromUtf8("Für %FirstName%\r\nBcc: eve@example.org");
    QStringList tokens;
    // The tokens must be gathered from the text and handed to PrepareSes, which passes them to the
    // engine with the message.
    GetPersonalizationFieldsUsedInMessage(subject, tokens);
    TVtMessage message = MakePlainVtMessage(subject, "Hello %FirstName%");
    message.CharSet = "utf-8";
    ASSERT_TRUE(PrepareSes(1, message, true, tokens));

    EXPECT_TRUE(engine.Batch_SendMessages(0, SesProfile(), 0, 1));

    const QList<SesServerRequest> sends = Sends();
    ASSERT_EQ(sends.size(), 1);
    EXPECT_EQ(sends[0].Signature, "ok");
    const QString raw = FileText(sends[0].MessageFile);
    // The text before the token and the value of the token are in one encoded word: ü is C3 BC and
    // ë is C3 AB in UTF-8, and the blank is =20.
    EXPECT_TRUE(raw.contains("\r\nSubject: =?utf-8?Q?F=C3=BCr=20Zo=C3=AB")) << raw.toStdString();
    // The line break in the subject must not produce a header of its own.
    EXPECT_FALSE(raw.contains("\nBcc:")) << raw.toStdString();
    // Reads the stored message with a second parser that shares no code with the one that built
    // it. It must find one subject, with two blanks where CR and LF stood, and no defects.
    const QJsonObject parsed = QJsonDocument::fromJson(ParseWithPython(sends[0].MessageFile).toUtf8()).object();
    EXPECT_EQ(parsed["subject"].toString(), QString::fromUtf8("Für Zoë  Bcc: eve@example.org"));
    EXPECT_EQ(parsed["to"].toString(), "Ann <ann@example.org>");
    EXPECT_TRUE(parsed["defects"].toArray().isEmpty());
    EXPECT_EQ(AcceptedRecipients(), QStringList{"Ann <ann@example.org>"});
}

TEST_F(SesDeliveryTest, EachMessageIsPersonalisedWithTheValuesOfItsOwnRow)
{
    Instance<TDatabaseSettings>().AllowDuplicateEmailAddresses = true;
    Instance<TDatabaseSettings>().SendToDuplicateEmailAddresses = true;
    // The send list is closed and created anew once both settings for duplicates are on, and the
    // rows are added after that.
    CloseSendMailTable(true);
    ASSERT_FALSE(CreateOrLoadSendMailTable({}).isEmpty());
    Table& rows = *dm.tblSendList;
    // The three rows have the same address and differ just in the first name, so values looked up
    // by address instead of by row would give a wrong greeting.
    for (const char* name : {"Ann", "Bea", "Cy"}) {
        rows.Append();
        rows.Set(SendList::Email, QString("same@example.org"));
        rows.Set(SendList::PersonalizedFields, QString("FIRSTNAME=") + name);
        rows.Set(SendList::SendStatus, 0);
        rows.Post();
    }
    QStringList tokens;
    GetPersonalizationFieldsUsedInMessage("Hello %FirstName%", tokens);
    ASSERT_TRUE(PrepareSes(3, MakePlainVtMessage("Hi", "Hello %FirstName%"), true, tokens));

    EXPECT_TRUE(engine.Batch_SendMessages(0, SesProfile(), 0, 1));

    const QList<SesServerRequest> sends = Sends();
    ASSERT_EQ(sends.size(), 3);
    QStringList greetings;
    for (const SesServerRequest& send : sends)
        for (const char* name : {"Ann", "Bea", "Cy"})
            if (FileText(send.MessageFile).contains(QString("Hello ") + name))
                greetings.append(name);
    // One greeting from each message, in the order of the rows. A message with the name of another
    // row, or with two names, would change this list.
    EXPECT_EQ(greetings, (QStringList{"Ann", "Bea", "Cy"}));
}

TEST_F(SesDeliveryTest, AServerCertificateFromAnotherAuthorityFailsTheSendAndNothingIsPosted)
{
    // Has to be set before the first connection. The client then trusts another authority than the
    // one that signed the server's certificate, and the handshake fails before a request can be
    // sent.
    qputenv("SSL_CERT_FILE", servers->OtherCaFile().toLocal8Bit());
    AddRecipients({"ann@example.org"});
    ASSERT_TRUE(PrepareSes(1, MakePlainVtMessage("News", "Hello")));

    // True means that the run came to its end, not that the mail went out: the row has status 9
    // and the reason is in LastError.
    EXPECT_TRUE(engine.Batch_SendMessages(0, SesProfile(), 0, 1));

    EXPECT_TRUE(servers->SesRequests().isEmpty());
    EXPECT_EQ(Statuses()["ann@example.org"], 9);
    EXPECT_TRUE(engine.LastError.contains("certificate", Qt::CaseInsensitive)) << engine.LastError.toStdString();
}

TEST_F(SesDeliveryTest, ARefusalOfTheServiceFailsTheWholeBatchWithItsMessage)
{
    servers->SesAnswerWithError(400, "MessageRejected", "Email address is not verified.");
    AddRecipients(Addresses(3));
    ASSERT_TRUE(PrepareSes(3, MakePlainVtMessage("News", "Hello")));

    EXPECT_TRUE(engine.Batch_SendMessages(0, SesProfile(), 0, 2));

    // Three recipients at two a message: the refusal of the first does not keep the second from
    // being posted. A refusal counts for every recipient of its message, so 2 and 1 make the three
    // failures.
    EXPECT_EQ(Sends().size(), 2);
    EXPECT_EQ(Statuses().values(), QList<int>(3, 9));
    EXPECT_EQ(engine.FailureCount, 3);
    // The error keeps both the HTTP status and the code and text given by the service.
    EXPECT_TRUE(engine.LastError.contains("400")) << engine.LastError.toStdString();
    EXPECT_TRUE(engine.LastError.contains("MessageRejected: Email address is not verified."))
        << engine.LastError.toStdString();
}

TEST_F(SesDeliveryTest, APauseInThePacingCountdownAndAContinuationMailEveryRecipientExactlyOnce)
{
    // One a second, 40 a message: the second message waits 40 seconds, counted down.
    Instance<SendingLimits>().Amazon.MaxRecipPerSecond = 1;
    // Replaces the observer of the run, so that the countdown is answered by the script and the
    // waiting costs no real time.
    auto& countdown = Provide<SendingRunObserver, CountdownOnTheClock>();
    countdown.Results = {PacingResult::Pause};
    prompts.Expect("pause delivery", Answer::Yes);
    AddRecipients(Addresses(100));
    ASSERT_TRUE(PrepareSes(100, MakePlainVtMessage("News", "Hello")));

    EXPECT_TRUE(engine.Batch_SendMessages(0, SesProfile(), 0, 40));

    // The first message needs no wait. The pause comes in the countdown before the second, so 40
    // recipients are done and 60 are not.
    EXPECT_EQ(Sends().size(), 1);
    EXPECT_EQ(engine.AttemptedCount, 40);
    EXPECT_EQ(Statuses().values().count(5), 40);
    for (const auto& [address, row] : Rows().asKeyValueRange()) {
        // No row may be left halfway: each is either sent or back at 0, so that the next run can
        // take it. A row stuck in between would be missed there.
        EXPECT_TRUE(row.first == 5 || row.first == 0) << address.toStdString();
        EXPECT_EQ(row.second, 0) << address.toStdString();
    }

    // The task goes on: the countdown now lets every message through.
    ASSERT_TRUE(PrepareSes(60, MakePlainVtMessage("News", "Hello")));
    // The remaining 60 go as 40 and 20, which makes three posts with the one before the pause.
    EXPECT_TRUE(engine.Batch_SendMessages(0, SesProfile(), 0, 40));

    EXPECT_EQ(Sends().size(), 3);
    QStringList recipients = AcceptedRecipients();
    EXPECT_EQ(recipients.size(), 100);
    recipients.sort();
    EXPECT_EQ(recipients, Addresses(100));
    // A set drops repeats, so 100 entries here mean that the continuation mailed nobody a second
    // time.
    EXPECT_EQ(QSet<QString>(recipients.begin(), recipients.end()).size(), 100);
    EXPECT_EQ(Statuses().values(), QList<int>(100, 5));
}

TEST_F(SesDeliveryTest, NeitherTheDebugLogNorTheSendLogHoldsASignatureOrTheSecret)
{
    DebugLogger& logger = Instance<DebugLogger>();
    logger.SetEnabled(true);
    AddRecipients(Addresses(2));
    ASSERT_TRUE(PrepareSes(2, MakePlainVtMessage("News", "Hello")));

    EXPECT_TRUE(engine.Batch_SendMessages(0, SesProfile(), 0, 1));
    logger.SetEnabled(false);

    const QList<SesServerRequest> sends = Sends();
    ASSERT_EQ(sends.size(), 2);
    const QString debug = FileText(logger.LogFileName());
    const QString sendLog = FileText(Path("list/SendLogs/Mail_Sent_1.txt"));
    // These two checks prove that both logs were written and read. Without them an empty text
    // would pass every check for absence below.
    ASSERT_TRUE(debug.contains("Authorization: AWS4-HMAC-SHA256 Credential=")) << debug.toStdString();
    ASSERT_TRUE(sendLog.contains("SendRawEmailResponse")) << sendLog.toStdString();
    for (const QString& log : {debug, sendLog}) {
        EXPECT_FALSE(log.contains(kSesTestSecretAccessKey));
        // The secret could also appear in its encoded form, which the plain search would miss.
        EXPECT_FALSE(log.contains(SesEncodeValue(kSesTestSecretAccessKey)));
        for (const SesServerRequest& send : sends)
            EXPECT_FALSE(log.contains(send.SignatureValue)) << send.SignatureValue.toStdString();
        // Catches any signature, also one that is not among the recorded sends. Sixteen
        // hexadecimal digits are enough to tell a real value from the masked "****".
        EXPECT_FALSE(QRegularExpression("Signature=[0-9a-f]{16}").match(log).hasMatch());
    }
}

TEST_F(SesDeliveryTest, TheDebugLogShowsAMessageByItsHeadersAndSizeWithoutItsHiddenCopies)
{
    DebugLogger& logger = Instance<DebugLogger>();
    logger.SetEnabled(true);
    AddRecipients(Addresses(3));
    ASSERT_TRUE(PrepareSes(3, MakePlainVtMessage("News", "Hello")));
    EXPECT_TRUE(engine.Batch_SendMessages(0, SesProfile(), 0, 3));
    logger.SetEnabled(false);

    // The three went as hidden copies of one message.
    const QList<SesServerRequest> sends = Sends();
    ASSERT_EQ(sends.size(), 1);
    const QByteArray raw = FileText(sends[0].MessageFile).toUtf8();
    // Proves that the addresses really are in the message sent; otherwise their absence from the
    // debug log would show nothing.
    ASSERT_TRUE(raw.contains("\r\nBcc: r001@example.org")) << raw.toStdString();
    // The send log, which the debug log repeats, names each recipient with its result: the lines of its own do not.
    QStringList lines = FileText(logger.LogFileName()).split("\n");
    lines.removeIf([](const QString& line) { return line.contains("[SEND LOG]"); });
    const QString debug = lines.join("\n");
    EXPECT_TRUE(debug.contains("Subject: News")) << debug.toStdString();
    // The size is counted in bytes, which is why the text is turned back into UTF-8 before it is
    // measured.
    EXPECT_TRUE(debug.contains(QString("Message of %1 bytes").arg(raw.size()))) << debug.toStdString();
    EXPECT_TRUE(debug.contains("RawMessage.Data=(")) << debug.toStdString();
    for (const QString& address : Addresses(3))
        EXPECT_FALSE(debug.contains(address)) << address.toStdString();
    // The start of the message, encoded as it is posted. Forty characters are enough to notice
    // even a shortened copy in the log.
    EXPECT_FALSE(debug.contains(SesEncodeValue(SesBase64(raw, true)).left(40))) << debug.toStdString();
    EXPECT_FALSE(debug.contains("Hello")) << debug.toStdString();
}

TEST_F(SesDeliveryTest, TheSettingsActionsVerifyListAndReadTheQuota)
{
    const SesCall call{.AccessKeyId = kSesTestAccessKeyId, .SecretAccessKey = kSesTestSecretAccessKey};
    QString response;
    // The name around the address is dropped and the case does not matter: the list below has the
    // address in lower case, and the lookup finds it in capitals.
    EXPECT_TRUE(SesVerifyEmailAddress(call, "The List <List@Example.org>", response)) << response.toStdString();
    QStringList addresses;
    EXPECT_TRUE(SesGetVerifiedEmailAddresses(call, addresses, response));
    EXPECT_EQ(addresses, QStringList{"list@example.org"});
    EXPECT_TRUE(SesIsEmailAddressVerified(call, "LIST@example.org", response));
    EXPECT_FALSE(SesIsEmailAddressVerified(call, "other@example.org", response));
    SesSendingQuota quota;
    EXPECT_TRUE(SesGetSendingQuota(call, quota, response));
    EXPECT_EQ(quota.Max24HourSend, 50000);
    EXPECT_EQ(quota.MaxSendRate, 14);
    // A wrong secret is refused by the service: the quota stays at nothing and the reason is the service's.
    EXPECT_FALSE(SesGetSendingQuota({.AccessKeyId = kSesTestAccessKeyId, .SecretAccessKey = "wrong"}, quota, response));
    // The same variable held 50000 from the call before, so the failed call has to clear it: no
    // old quota may look like a fresh one.
    EXPECT_EQ(quota.Max24HourSend, 0);
    EXPECT_TRUE(response.contains("403")) << response.toStdString();
    EXPECT_TRUE(response.contains("SignatureDoesNotMatch")) << response.toStdString();
    // The signature must be wrong exactly for the requests answered with 403, so no other action
    // here was refused or let through by mistake.
    for (const SesServerRequest& request : servers->SesRequests())
        EXPECT_EQ(request.Signature == "ok", request.Status != 403) << request.Action.toStdString();
}

TEST_F(SesDeliveryTest, AnErrorWhileAMessageIsBuiltPutsItsRowsBackUnsent)
{
    AddRecipients({"ann@example.org", "bob@example.org"});
    TEmailServerRunHost host;
    // The run is used directly, without the engine, to reach its own counts. Settings, recipients,
    // tokens and message are all given before Start.
    TAmazonSesRun run(host);
    run.InitializeSettings({.Amazon = SesProfile().AmazonApiSettings, .Sender = SesProfile().Sender});
    run.SetRecipients({.FromSendList = true});
    QStringList tokens;
    GetPersonalizationFieldsUsedInMessage("Hello %FirstName%", tokens);
    run.SetPersonalization({.Tokens = tokens});
    // Each personalized message is built for its recipient, and this attachment cannot be read.
    run.SetMessage(MakePlainVtMessage("Hi", "Hello %FirstName%"), {Path("missing/report.pdf")}, true);

    run.Start();

    // The error ends the run in order: it is done, with a false result, instead of leaving Start
    // by an exception.
    EXPECT_TRUE(run.Done());
    EXPECT_FALSE(run.Result());
    EXPECT_TRUE(servers->SesRequests().isEmpty());
    // Both values of each row are back at 0, the state of a row that nobody has taken, so a later
    // run can send it.
    for (const auto& [address, row] : Rows().asKeyValueRange())
        EXPECT_EQ(row, qMakePair(0, 0)) << address.toStdString();
    EXPECT_EQ(host.AttemptedCount, 0);
    // The count of rows taken goes back as well; otherwise they would use up part of a maximum
    // count without having been sent.
    EXPECT_EQ(run.TakenCount(), 0);
}
