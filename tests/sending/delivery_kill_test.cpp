/*
 * Kills a real sending process in the middle of a mailing and compares the table it leaves behind
 * with what the server received. The parent fills a table, closes it and starts its own executable
 * again, filtered to the one disabled test, which does the sending. The servers live in the parent
 * and outlast the child, so their envelope list covers the killed run and any later run together.
 */
#include "platform/events.h"
#include "sending/smtp_pipeline.h"
#include "tests/sending/delivery_fixture.h"

#include <QCoreApplication>
#include <QProcess>

#include <chrono>
#include <cstdio>

// A run killed half-way: every row marked sent was taken by the server, every row still pending was never offered,
// at most the messages that were on a connection are in doubt, and a second run reaches everyone else exactly once.

namespace {

// These variables carry everything the child learns from its parent. KillRun puts them in a copy
// of the environment, so the parent's own stays unchanged.
constexpr char kTableVariable[] = "DELIVERY_CHILD_TABLE";
constexpr char kPortVariable[] = "DELIVERY_CHILD_PORT";
constexpr char kCaVariable[] = "DELIVERY_CHILD_CA";
constexpr char kConnectionsVariable[] = "DELIVERY_CHILD_CONNECTIONS";

QMap<QString, int> EnvelopeCounts(const QStringList& envelopes)
{
    QMap<QString, int> counts;
    for (const QString& line : envelopes)
        for (const QString& address : line.section(' ', 1).split(',', Qt::SkipEmptyParts))
            ++counts[address];
    return counts;
}

}  // namespace

// Run only as the child of the tests below.
TEST_F(DeliveryTest, DISABLED_ChildRun)
{
    const QString table = qEnvironmentVariable(kTableVariable);
    // Without a parent there is no table to send to, so a plain run with disabled tests enabled
    // skips here.
    if (table.isEmpty())
        GTEST_SKIP();
    qputenv("SSL_CERT_FILE", qgetenv(kCaVariable));
    const quint16 port = static_cast<quint16>(qEnvironmentVariableIntValue(kPortVariable));
    Instance<MailNetwork>().StartTlsPorts.append(port);
    const QString rows = CreateOrLoadSendMailTable({.FileName = table});
    ASSERT_FALSE(rows.isEmpty());
    // No servers are started in the child, so SmtpProfile yields port 25 and the parent's port
    // replaces it.
    TSendingProfile profile = SmtpProfile();
    profile.SmtpSettings.Port = port;
    profile.SmtpSettings.ThreadCount = qEnvironmentVariableIntValue(kConnectionsVariable);
    ASSERT_TRUE(Prepare(dm.tblSendList->RecordCount()));
    engine.Batch_SendMessages(0, profile, 0, 1);
}

class KilledDeliveryTest : public DeliveryTest {
protected:
    /// Starts a child that sends to the addresses on the connections, kills it once the server has taken
    /// killAfter messages, and checks each row against what the server took. The rows in doubt: at most those
    /// that were on a connection.
    QStringList KillRun(const QStringList& addresses, int connections, int killAfter)
    {
        // The rows must be committed and the table closed before the child opens the file, as
        // another process can't see uncommitted rows.
        Transaction transaction(dmQV().SendListDB);
        AddRecipients(addresses);
        transaction.Commit();
        const QString table = SendListFileName();
        CloseSendMailTable(false);

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kTableVariable, table);
        environment.insert(kPortVariable, QString::number(servers->SmtpPort));
        environment.insert(kCaVariable, servers->CaFile());
        environment.insert(kConnectionsVariable, QString::number(connections));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        EndWithTestProcess(child);
        // Both arguments are needed: the filter picks the test, and the second lets it run despite
        // its DISABLED_ prefix.
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=DeliveryTest.DISABLED_ChildRun", "--gtest_also_run_disabled_tests"});
        EXPECT_TRUE(child.waitForStarted(10000));
        // Counts envelopes, not addresses, and more may arrive before the kill lands, so killAfter
        // is a lower bound.
        EXPECT_TRUE(WaitUntil([&] { return servers->Envelopes().size() >= killAfter; }, std::chrono::seconds(120)));
        child.kill();
        EXPECT_TRUE(child.waitForFinished(10000));
        // A child that finished normally would make the row checks below meaningless.
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << "the run ended before it could be killed";

        // Makes the child's file the current table again, for Statuses here, for a restart by the
        // caller and for the fixture's destructor.
        EXPECT_FALSE(CreateOrLoadSendMailTable({.FileName = table}).isEmpty());
        const QMap<QString, int> accepted = EnvelopeCounts(servers->Envelopes());
        QStringList inDoubt;
        int sent = 0;
        for (const auto& [address, status] : Statuses().asKeyValueRange()) {
            // 5 is a row marked sent and 0 one still pending. Any other status means the run
            // stopped in between, so the server may or may not have the message and no count is
            // checked.
            if (status == 5) {
                ++sent;
                EXPECT_EQ(accepted.value(address), 1) << address.toStdString();
            } else if (status == 0) {
                EXPECT_EQ(accepted.value(address), 0) << address.toStdString();
            } else {
                inDoubt << address;
            }
        }
        std::printf("Killed on %d connection(s) after %d messages: %d marked sent, %lld in doubt\n", connections,
                    static_cast<int>(accepted.size()), sent, static_cast<long long>(inDoubt.size()));
        EXPECT_LE(inDoubt.size(), connections * SmtpPipeline::kMessagesPerConnection)
            << inDoubt.join(' ').toStdString();
        return inDoubt;
    }
};

QStringList Addresses(int count)
{
    // Addresses must differ, because rows and envelopes are both matched by address. A count of 3
    // gives m1, m2 and m3.
    QStringList addresses;
    for (int i = 1; i <= count; ++i)
        addresses << QString("m%1@example.org").arg(i);
    return addresses;
}

TEST_F(KilledDeliveryTest, AKilledRunLeavesRowsTrueAndARestartReachesEveryoneElseOnce)
{
    StartServers({.Smtp = true});
    const QStringList addresses = Addresses(300);
    const QStringList inDoubt = KillRun(addresses, 1, 20);

    ASSERT_TRUE(Prepare(300));
    EXPECT_TRUE(engine.Batch_SendMessages(0, SmtpProfile(), 0, 1));
    // Covers both runs. A row sent before the kill must still count 1, which proves that the
    // restart passed it over.
    const QMap<QString, int> after = EnvelopeCounts(servers->Envelopes());
    for (const QString& address : addresses) {
        if (inDoubt.contains(address))
            EXPECT_LE(after.value(address), 1) << address.toStdString();
        else
            EXPECT_EQ(after.value(address), 1) << address.toStdString();
    }
}

TEST_F(KilledDeliveryTest, AMailingOfTwentyThousandKilledOnEightConnectionsLosesNobody)
{
    StartServers({.Smtp = true});
    // There is no restart here; the checks inside KillRun are the whole test, with an in-doubt
    // limit eight times that of a single connection.
    KillRun(Addresses(20'000), 8, 400);
}
