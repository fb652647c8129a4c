// An import killed halfway: the test program runs itself as the importing program, which stops in the middle of its
// second block of entries and is killed there.

#include "database/data_module.h"
#include "foundation/errors.h"
#include "members/member_messages.h"
#include "sending/sending_services.h"
#include "tests/exchange/import_fixture.h"
#include "tests/support/list_hosts.h"
#include "tests/support/sending_member_host.h"
#include "tests/support/test_exchange_host.h"
#include "tests/support/test_member_host.h"
#include "tests/support/test_request_host.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QThread>

namespace {

constexpr char kChildVariable[] = "QUORVANE_IMPORT_CHILD";
// These make one full block of 5000 and a second one of 2500, so a stop at 6200 comes after the
// first commit and before the second.
constexpr int kEntries = 7500;
/// The child stops on this entry, within the second block of 5000.
constexpr int kStopAt = 6200;

QString Address(int i)
{
    return QString("member%1@example.org").arg(i);
}

QStringList Entries()
{
    QStringList lines;
    for (int i = 0; i < kEntries; ++i)
        lines << Address(i);
    return lines;
}

}  // namespace

// In an ordinary run the variable is not set and this test skips itself. The kill test sets it for
// the child process, where this body builds its own program state over the parent's list folder
// and imports there.
TEST(ImportChild, Run)
{
    const QString folder = qEnvironmentVariable(kChildVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the child of another test";
    ProgramState program;
    UseListHosts();
    ConnectSendingServices();
    UseSendingMemberHost();
    TestExchangeHost::Use();
    TestRequestHost::Use();
    TdmQV& dm = dmQV();
    dm.DBQV.Open({.Folder = folder});
    for (Table* table : {&dm.tblMain, &dm.tblMain_LookUp, &dm.tblGroups, &dm.tblLinks, &dm.tblHistory, &dm.tblStats,
                         &dm.tblPending, &dm.tblErrors, &dm.tblRemoved, &dm.tblCustomFieldList,
                         &dm.tblAssignedCustomFields, &dm.tblBlockedAddresses, &dm.tblSendTasks})
        table->Open();
    // The hook answers false for each address, so it leaves no entry out; it serves only to notice
    // when entry 6200 comes by.
    TestMemberHost::Use().Ignored = [&folder](const TSmtpAddress& address) {
        if (address.GetAddress() == Address(kStopAt)) {
            // The marker is written before the sleep, so once the parent sees it, the child is
            // inside the uncommitted second block.
            QFile marker(folder + "stopped");
            marker.open(QIODevice::WriteOnly);
            marker.close();
            QThread::sleep(120);
        }
        return false;
    };
    ImportFile({.List = Entries(), .Group = "News"});
}

namespace {

class ImportKillTest : public ImportTest {
protected:
    qint64 SubscribesCounted(int groupId)
    {
        return Count("SELECT COALESCE(SUM(Subscribes), 0) FROM qvn_stat WHERE \"Group\" = ?", {groupId});
    }
    // Holds the member, link, history and statistics rows and the group's own count against one
    // number, which works because each imported member joins exactly one group.
    void ExpectTrueCounts(qint64 members)
    {
        EXPECT_EQ(MemberCount(), members);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_link WHERE GroupID = ?", {news}), members);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_hist WHERE HistoryCode = 9001"), members);
        EXPECT_EQ(GroupMemberCount(news), members);
        EXPECT_EQ(SubscribesCounted(news), members);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_main WHERE GroupMembership <> 1"), 0);
    }
};

TEST_F(ImportKillTest, AKillLeavesTrueCountsAndImportingAgainCompletesTheList)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kChildVariable, ListFolder());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setStandardOutputFile(QProcess::nullDevice());
    EndWithTestProcess(child);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ImportChild.Run"});
    ASSERT_TRUE(child.waitForStarted());
    // Waits up to 24000 times 10 ms, about four minutes, but stops early when the child has ended
    // by itself, so that a crash there fails at once.
    for (int i = 0; i < 24000 && !QFile::exists(ListFolder() + "stopped") && child.state() == QProcess::Running; ++i)
        QThread::msleep(10);
    ASSERT_TRUE(QFile::exists(ListFolder() + "stopped")) << "the child did not reach the entry to stop at";
    child.kill();  // SIGKILL: nothing of the child runs any more
    // The child must be gone before the test reads the database that it held open.
    child.waitForFinished();

    // What the first block committed stays whole, with every count that goes with it; the rest is gone.
    ExpectTrueCounts(5000);

    // The result counts new members: 7500 entries less the 5000 already there give 2500.
    EXPECT_EQ(ImportFile({.List = Entries(), .Group = "News"}), kEntries - 5000);
    ExpectTrueCounts(kEntries);
}

}  // namespace
