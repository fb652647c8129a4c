#include "sending/smtp_delivery.h"
#include "sending/smtp_pipeline.h"
#include "tests/support/mail_servers.h"
#include "tests/support/program_test.h"

#include <QMap>
#include <QSet>

#include <type_traits>

using namespace std::chrono_literals;

namespace {

class SmtpPipelineTest : public ProgramTest {
protected:
    SmtpPipelineTest() : servers(Path("servers"), {.Sink = true}) {}

    SmtpServer Sink() const { return {.Host = "127.0.0.1", .Port = servers.SinkPort, .Timeout = 10s}; }

    MailServers servers;
};

}  // namespace

namespace {

/// Forty messages on two connections, every fourth refused, so that messages behind a refused one are on the wire
/// already: each ends in exactly one outcome, and the server took the others.
template <typename Pipeline>
void ExpectOneOutcomeForEachMessage(Pipeline& pipeline, MailServers& servers)
{
    ASSERT_TRUE(pipeline.Open()) << pipeline.ErrorText.toStdString();
    constexpr int kMessages = 40;
    QMap<qint64, PipelineOutcome> outcomes;
    int offered = 0;
    while (outcomes.size() < kMessages) {
        for (const PipelineOutcome& outcome : pipeline.TakeOutcomes()) {
            EXPECT_FALSE(outcomes.contains(outcome.Tag)) << outcome.Tag;
            outcomes.insert(outcome.Tag, outcome);
        }
        QList<PipelinedMessage> group;
        for (int room = pipeline.Room(); offered < kMessages && room > 0; --room, ++offered) {
            const QString to = offered % 4 == 3 ? QString("unknown%1@example.org").arg(offered)
                                                : QString("member%1@example.org").arg(offered);
            group.append(
                {.Tag = offered, .From = "list@example.org", .Recipients = {to}, .Text = "Subject: Hi\r\n\r\nHi\r\n"});
        }
        if constexpr (std::is_same_v<Pipeline, SmtpPipelineThread>) {
            pipeline.Offer(group);
        } else {
            for (PipelinedMessage& message : group)
                pipeline.Offer(std::move(message));
        }
        if (outcomes.size() < kMessages)
            pipeline.WaitForProgress([&] { return pipeline.HasOutcomes(); });
        ASSERT_GT(pipeline.LiveConnections(), 0);
    }
    EXPECT_EQ(pipeline.InFlight(), 0);
    pipeline.Close();
    EXPECT_TRUE(pipeline.TakeOutcomes().isEmpty());
    for (int tag = 0; tag < kMessages; ++tag) {
        const PipelineOutcome& outcome = outcomes[tag];
        EXPECT_EQ(outcome.Accepted, tag % 4 != 3) << tag;
        if (tag % 4 == 3) {
            EXPECT_EQ(outcome.Code, 550) << tag;
        }
    }
    ASSERT_TRUE(servers.WaitForSink(30));
    EXPECT_EQ(servers.SinkLog().size(), 30);
}

}  // namespace

TEST_F(SmtpPipelineTest, EveryMessageEndsInOneOutcomeWhenRefusalsBreakThePipelines)
{
    ASSERT_EQ(servers.Error(), "");
    SmtpPipeline pipeline({Sink()}, 2);
    ExpectOneOutcomeForEachMessage(pipeline, servers);
}

TEST_F(SmtpPipelineTest, OnAThreadOfItsOwnEveryMessageEndsInOneOutcome)
{
    ASSERT_EQ(servers.Error(), "");
    SmtpPipelineThread pipeline({Sink()}, 2);
    ExpectOneOutcomeForEachMessage(pipeline, servers);
}

TEST_F(SmtpPipelineTest, OnAThreadOfItsOwnWithoutAServerNothingOpens)
{
    SmtpServer nowhere = Sink();
    nowhere.Port = 1;
    SmtpPipelineThread pipeline({nowhere}, 3);
    EXPECT_FALSE(pipeline.Open());
    EXPECT_TRUE(pipeline.ErrorText.startsWith("Could not connect to 127.0.0.1 port 1: "))
        << pipeline.ErrorText.toStdString();
    EXPECT_EQ(pipeline.LiveConnections(), 0);
}

TEST_F(SmtpPipelineTest, WithoutAServerNothingOpens)
{
    SmtpServer nowhere = Sink();
    nowhere.Port = 1;
    SmtpPipeline pipeline({nowhere}, 3);
    EXPECT_FALSE(pipeline.Open());
    EXPECT_TRUE(pipeline.ErrorText.startsWith("Could not connect to 127.0.0.1 port 1: "))
        << pipeline.ErrorText.toStdString();
    EXPECT_EQ(pipeline.LiveConnections(), 0);
}

TEST_F(SmtpPipelineTest, TheConnectionsTakeTheServersOfAHostListInTurn)
{
    ASSERT_EQ(servers.Error(), "");
    const TSmtpSettings settings = MakeSmtpSettings({.Host = "127.0.0.1, 127.0.0.2",
                                                     .Username = "ann,-",
                                                     .Password = "secret,-",
                                                     .Port = servers.SinkPort,
                                                     .TimeOut = 10});
    const QList<SmtpServer> hosts = SmtpServersOf(settings);
    ASSERT_EQ(hosts.size(), 2);
    EXPECT_EQ(hosts[1].Host, "127.0.0.2");
    EXPECT_EQ(hosts[0].UserName, "ann");
    EXPECT_EQ(hosts[1].UserName, "");

    SmtpPipeline pipeline(hosts, 2);
    ASSERT_TRUE(pipeline.Open()) << pipeline.ErrorText.toStdString();
    for (int tag = 0; tag < 6; ++tag)
        pipeline.Offer({.Tag = tag, .From = "list@example.org", .Recipients = {"ann@example.org"}, .Text = "Hi\r\n"});
    pipeline.Close();
    EXPECT_EQ(pipeline.TakeOutcomes().size(), 6);
    ASSERT_TRUE(servers.WaitForSink(6));
    QSet<QString> reached;
    for (const QString& line : servers.SinkLog())
        reached.insert(line.section(' ', 0, 0));
    EXPECT_EQ(reached, (QSet<QString>{"127.0.0.1", "127.0.0.2"}));
}
