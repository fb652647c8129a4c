/*
 * Sends single calls through the engine's SendMail and swaps what stands at the far end: a missing
 * or refusing mail program, a scripted SMTP server, or a sender that only records. Results are
 * judged by the return value, LastError, the send log and the prompts shown. Settings reached
 * through Instance are shared, so each test sets what it needs before the call.
 */
#include "sending/bulk_sender.h"
#include "sending/delivery_settings.h"
#include "sending/mapi_control.h"
#include "sending/sending_limits.h"
#include "tests/sending/delivery_fixture.h"
#include "tests/sending/fake_smtp_server.h"

#include <QFile>

namespace {

class DeliveryMethodTest : public DeliveryTest {
protected:
    // Prepares the engine for each test, so that a test can call SendMail at once. The 1 is only
    // the announced count; no row is added.
    DeliveryMethodTest() { Prepare(1); }

    QString SendLog() const
    {
        // Lines still held in memory would be missing from the file, so they are written out
        // before it is read.
        dmQV().SendingLog.Flush();
        return QString::fromUtf8(ReadFile(dmQV().SendingLog.Filename()));
    }

    // With errorMode 0 a failure is only logged; with 1 it also prompts, as the first test below
    // shows.
    MailCall Call(const TSendingProfile& profile, int errorMode = 0) const
    {
        return {.To = {"Ann Lee <ann@example.org>"},
                .ErrorMode = errorMode,
                .Profile = profile,
                .Message = MakePlainVtMessage("Hello", "A short note.")};
    }
};

/// Keeps the delivery it is handed and sends nothing.
class KeepingSender : public BulkSender {
public:
    // Takes a copy, so the test can inspect the delivery after the call has returned. The outcome
    // stays untouched and the result is true, so the engine sees a successful run.
    bool Run(const BulkDelivery& delivery, BulkOutcome&) override
    {
        Delivery = delivery;
        return true;
    }
    BulkDelivery Delivery;
};

}  // namespace

TEST_F(DeliveryMethodTest, AMissingMailProgramIsASetUpErrorThatPointsToTheOptions)
{
    TSendingProfile profile = TestEngineProfile();
    profile.SendingMethod = MethodNumber(SendingMethod::DefaultEmailSoftware);
    Instance<TMailProgramSending>().SendmailPath = Path("no-such-sendmail");

    EXPECT_FALSE(engine.SendMail(Call(profile, 0)));
    EXPECT_TRUE(engine.LastError.contains("no-such-sendmail"));
    EXPECT_TRUE(SendLog().contains("MAPI Error: The mail program was not found")) << SendLog().toStdString();
    EXPECT_TRUE(prompts.Shown.isEmpty());

    // Announced before the call, since the prompt comes up while SendMail is running.
    prompts.Expect("Error encountered sending via your default e-mail software:");
    EXPECT_FALSE(engine.SendMail(Call(profile, 1)));
    ASSERT_EQ(prompts.Shown.size(), 1);
    EXPECT_TRUE(prompts.Shown.first().endsWith("You can change your sending method under File > Options, Sending."));

    // A program that is there but refuses the message is a failed send, not a set-up error.
    const QString program = WriteFile("bin/sendmail", "#!/bin/sh\ncat >/dev/null\nexit 75\n");
    // The owner needs both rights: execute to start the script, and read for the shell that
    // interprets it.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
    Instance<TMailProgramSending>().SendmailPath = program;
    EXPECT_FALSE(engine.SendMail(Call(profile, 1)));
    EXPECT_EQ(engine.LastError, "The mail program ended with the code 75");
}

TEST_F(DeliveryMethodTest, AFailedQuitAfterTheMessageIsOnlyLogged)
{
    // The message has been accepted before QUIT in all three cases, so the send must succeed each
    // time. A refused QUIT adds a log line, while a dropped connection counts as a normal end.
    const struct {
        FakeSmtpServer::OnQuit onQuit;
        bool logged;
    } cases[] = {{FakeSmtpServer::OnQuit::Reply, false},
                 {FakeSmtpServer::OnQuit::Drop, false},
                 {FakeSmtpServer::OnQuit::Refuse, true}};
    for (const auto& c : cases) {
        FakeSmtpServer server(c.onQuit);
        TSendingProfile profile = TestEngineProfile();
        profile.SendingMethod = MethodNumber(SendingMethod::Smtp);
        profile.SmtpSettings = MakeSmtpSettings({.Host = "127.0.0.1", .Port = server.Port(), .TimeOut = 5});
        // Without this, "SEND OK" from an earlier case would satisfy the check for a later one.
        dmQV().SendingLog.Clear();

        EXPECT_TRUE(engine.SendMail(Call(profile)));
        EXPECT_EQ(server.Messages.size(), 1);
        const QString log = SendLog();
        EXPECT_TRUE(log.contains("SEND OK"));
        EXPECT_EQ(log.contains("SMTP Disconnect Error: "), c.logged) << log.toStdString();
    }
}

TEST_F(DeliveryMethodTest, AValidationGoesToTheEngineWithTheValidationExclusionsAndUsesNoAllowance)
{
    auto sender = std::make_shared<KeepingSender>();
    // The engine slot is shared, so it is emptied again right after the call. The local pointer
    // keeps the sender alive for the checks that follow.
    Instance<BulkSenders>().Engine = sender;
    TDeliverySettings& settings = Instance<TDeliverySettings>();
    // Mixed case and the space after the semicolon are deliberate: the delivery must carry
    // "example.net" and "corp.example". The no-send list holds a different domain, so using the
    // wrong list would show.
    settings.ServerNoValidateDomains = "Example.NET; corp.example";
    settings.ServerNoSendDomains = "nosend.example";
    TSendingProfile profile = TestEngineProfile();
    profile.SendingMethod = MethodNumber(SendingMethod::Smtp);
    profile.InternalSMTPServerSettings.DnsServer = "127.0.0.1";

    MailCall call = Call(profile);
    call.Validation = true;
    // The second address lies in an excluded domain, yet both must arrive: the exclusions travel
    // beside the recipients and are not applied before the hand-over. The To address from Call
    // isn't counted among them.
    call.Recipients = QStringList{"a@example.org", "b@example.net"};
    // Read just before the call, so that an allowance used by the validation would show as a
    // difference.
    const int before = Instance<SendingLimits>().SentCountForPeriod;
    EXPECT_TRUE(engine.SendMail(call));
    Instance<BulkSenders>().Engine.reset();

    EXPECT_TRUE(sender->Delivery.Validation);
    EXPECT_EQ(sender->Delivery.ExcludedDomains, QStringList({"example.net", "corp.example"}));
    EXPECT_EQ(sender->Delivery.DnsServer, "127.0.0.1");
    EXPECT_EQ(sender->Delivery.Recipients.size(), 2);
    EXPECT_EQ(Instance<SendingLimits>().SentCountForPeriod, before);
    const QString log = SendLog();
    EXPECT_TRUE(log.contains("Commencing validation of e-mail Addresses"));
    EXPECT_TRUE(log.contains("DNS Server: 127.0.0.1"));
    EXPECT_FALSE(log.contains("Starting send with"));
}
