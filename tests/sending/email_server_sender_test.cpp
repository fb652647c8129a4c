#include "platform/program_state.h"
#include "sending/bulk_sender.h"
#include "sending/email_server_sender.h"
#include "tests/sending/delivery_fixture.h"

// The built-in engine reached the way the program reaches it: a delivery of the sending engine by the method of the
// built-in server.
TEST_F(DeliveryTest, TheBuiltInServerDeliversATaskTableStraightToTheExchangers)
{
    StartServers({.Sink = true, .Dns = true});
    MailNetwork& network = Instance<MailNetwork>();
    network.DnsServer = "127.0.0.1";
    network.DnsPort = servers->DnsPort;
    network.DirectDeliveryPort = servers->SinkPort;
    Instance<BulkSenders>().Engine = std::make_shared<EmailServerSender>();
    TSendingProfile profile = TestEngineProfile();
    profile.SendingMethod = MethodNumber(SendingMethod::BuiltInSmtpServer);
    profile.InternalSMTPServerSettings.ConnectionCount = 2;
    AddRecipients({"a@example.test", "b@example.test", "c@missing.test"});
    ASSERT_TRUE(Prepare(3));
    EXPECT_TRUE(engine.Batch_SendMessages(0, profile, 0, 1));
    EXPECT_EQ(Statuses().values(), (QList<int>{5, 5, 9}));
    EXPECT_EQ(engine.AttemptedCount, 3);
    EXPECT_EQ(engine.SuccessCount, 2);
    EXPECT_EQ(engine.FailureCount, 1);
    EXPECT_TRUE(servers->WaitForSink(2));
    Instance<BulkSenders>().Engine.reset();
}
