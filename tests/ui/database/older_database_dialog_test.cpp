/*
 * Takes a folder in an older format through the open dialog, the upgrade of its tables and the
 * import into an open list. The fixture sets up the hosts first, the test then queues the answers,
 * and a single call runs the whole chain.
 */
#include "database/data_module.h"
#include "database/older_database.h"
#include "database/open_database.h"
#include "database/table_actions.h"
#include "tests/support/list_hosts.h"
#include "tests/support/older_folder.h"
#include "tests/support/test_member_host.h"
#include "tests/ui/support/window_list_host.h"
#include "tests/ui/support/window_test.h"
#include "ui/database/open_database_dialog.h"

namespace {

class OlderDatabaseDialogTest : public ProgramTest {
protected:
    OlderDatabaseDialogTest()
    {
        UseListHosts();
        WindowListHost::Use();
        TestMemberHost::Use();
    }
    // Runs before the base class is torn down, so the tables are closed by then.
    ~OlderDatabaseDialogTest() override { CloseAllTables(); }
};

}  // namespace

TEST_F(OlderDatabaseDialogTest, AFolderOfVersion410OpensThroughTheOpenDialogWithItsStepsAndIsImported)
{
    OlderFolder folder(Path("club"));
    folder.Create(OlderRevision::V40);
    folder.Add(OldMember::kTable, {{"Item", "ann@example.com"}, {"Name", "Ann Lee"}, {"Category", "News"}});
    folder.Add(OldMember::kTable, {{"Item", "bob@example.com"}, {"Name", "Bob Stone"}, {"Category", "Sales"}});
    // The answers follow the order of the steps; the upgrade question comes twice, with the
    // table's own upgrade in between.
    prompts.Expect("contains a database from an older version of Quorvane", Answer::Yes);
    prompts.Expect("Your database will now be upgraded", Answer::Yes);
    prompts.Expect("required fields for v4.2 compatiblity", Answer::Yes);
    prompts.Expect("Table Upgraded!");
    prompts.Expect("Your database will now be upgraded", Answer::Yes);
    prompts.Expect("Your mailing list database has been imported.  2 members have been added");

    const ExpectedDialog dialog([&](WindowDriver& window) {
        window.Type("edtpath", folder.Folder());
        window.Accept();
    });
    EXPECT_TRUE(PromptToOpenDatabase());

    TdmQV& dm = dmQV();
    ASSERT_TRUE(dm.DatabaseOpen);
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT count(*) FROM qvn_main").AsInt(), 2);
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT count(*) FROM qvn_link").AsInt(), 2);
    // Read from the source folder, so the older table itself was raised to 420.
    EXPECT_EQ(OlderTableVersion(folder.PathOf(OldMember::kTable)), 420);
}
