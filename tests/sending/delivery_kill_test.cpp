#include "platform/events.h"
#include "tests/sending/delivery_fixture.h"

#include <QCoreApplication>
#include <QProcess>

#include <chrono>

// A run killed half-way: every row marked sent was taken by the server, every row still pending was never offered,
// at most one is in doubt, and a second run reaches everyone else exactly once.

namespace {

constexpr char kTableVariable[] = "DELIVERY_CHILD_TABLE";
constexpr char kPortVariable[] = "DELIVERY_CHILD_PORT";
constexpr char kCaVariable[] = "DELIVERY_CHILD_CA";

QMap<QString, int> EnvelopeCounts(const QStringList& envelopes)
{
    QMap<QString, int> counts;
    for (const QString& line : envelopes)
        for (const QString& address : line.section(' ', 1).split(',', Qt::SkipEmptyParts))
            ++counts[address];
    return counts;
}

}  // namespace

// Run only as the child of the test below.
TEST_F(DeliveryTest, DISABLED_ChildRun)
{
    const QString table = qEnvironmentVariable(kTableVariable);
    if (table.isEmpty())
        GTEST_SKIP();
    qputenv("SSL_CERT_FILE", qgetenv(kCaVariable));
    const quint16 port = static_cast<quint16>(qEnvironmentVariableIntValue(kPortVariable));
    Instance<MailNetwork>().StartTlsPorts.append(port);
    ASSERT_FALSE(CreateOrLoadSendMailTable({.FileName = table}).isEmpty());
    TSendingProfile profile = SmtpProfile();
    profile.SmtpSettings.Port = port;
    ASSERT_TRUE(Prepare(300));
    engine.Batch_SendMessages(0, profile, 0, 1);
}

TEST_F(DeliveryTest, AKilledRunLeavesRowsTrueAndARestartReachesEveryoneElseOnce)
{
    StartServers({.Smtp = true});
    QStringList addresses;
    for (int i = 1; i <= 300; ++i)
        addresses << QString("m%1@example.org").arg(i);
    AddRecipients(addresses);
    const QString table = SendListFileName();
    CloseSendMailTable(false);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kTableVariable, table);
    environment.insert(kPortVariable, QString::number(servers->SmtpPort));
    environment.insert(kCaVariable, servers->CaFile());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    EndWithTestProcess(child);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=DeliveryTest.DISABLED_ChildRun", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(WaitUntil([&] { return servers->Envelopes().size() >= 20; }, std::chrono::seconds(60)));
    child.kill();
    ASSERT_TRUE(child.waitForFinished(10000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the run ended before it could be killed";

    ASSERT_FALSE(CreateOrLoadSendMailTable({.FileName = table}).isEmpty());
    const QMap<QString, int> accepted = EnvelopeCounts(servers->Envelopes());
    QStringList inDoubt;
    for (const auto& [address, status] : Statuses().asKeyValueRange()) {
        if (status == 5)
            EXPECT_EQ(accepted.value(address), 1) << address.toStdString();
        else if (status == 0)
            EXPECT_EQ(accepted.value(address), 0) << address.toStdString();
        else
            inDoubt << address;
    }
    EXPECT_LE(inDoubt.size(), 1) << inDoubt.join(' ').toStdString();

    ASSERT_TRUE(Prepare(300));
    EXPECT_TRUE(engine.Batch_SendMessages(0, SmtpProfile(), 0, 1));
    const QMap<QString, int> after = EnvelopeCounts(servers->Envelopes());
    for (const QString& address : addresses) {
        if (inDoubt.contains(address))
            EXPECT_LE(after.value(address), 1) << address.toStdString();
        else
            EXPECT_EQ(after.value(address), 1) << address.toStdString();
    }
}
