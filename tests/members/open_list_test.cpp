#include "database/data_module.h"
#include "database/data_module_start.h"
#include "database/database_info.h"
#include "database/open_database.h"
#include "database/tables.h"
#include "foundation/ini_file.h"
#include "members/custom_fields.h"
#include "members/group_names.h"
#include "members/member_fields.h"
#include "tests/support/list_hosts.h"
#include "tests/support/program_test.h"
#include "tests/support/test_member_host.h"

/// Opening and saving a list with the whole list connected.
class OpenListTest : public ProgramTest {
protected:
    TdmQV& dm = dmQV();

    OpenListTest()
    {
        UseListHosts();
        TestMemberHost::Use();
    }
};

TEST_F(OpenListTest, AFirstRunGetsItsContentThroughTheListsOwnRoutinesAndSavesItsCounts)
{
    dmQVCreate();
    ASSERT_TRUE(dm.DatabaseOpen);
    EXPECT_GT(GetGroupIDByName("General"), 0);
    EXPECT_GT(GetCustomFieldID("Web Site", false, false, false), 0);
    EXPECT_EQ(dm.DBQV.QueryValue(R"(SELECT count(*) FROM "qvn_hist" WHERE "HistoryCode"=4000 AND "UserID"=0)").AsInt(),
              1);
    EXPECT_EQ(dm.DBQV.QueryValue(R"(SELECT count(*) FROM "qvn_blok")").AsInt(), 3);
    // The example member joined the default group after the first-run content was written.
    EXPECT_EQ(dm.DBQV
                  .QueryValue(R"(SELECT count(*) FROM "qvn_main" M JOIN "qvn_link" L ON L."UserID"=M."Index"
                                 WHERE M."Email"=? AND L."GroupID"=?)",
                              {QString(kExampleMemberAddress), GetGroupIDByName("General")})
                  .AsInt(),
              1);

    dm.tblMain.Append();
    dm.tblMain.Set(Member::Email, "ann@example.org");
    dm.tblMain.Post();
    CloseDatabase();
    const IniFile info(GetDatabasePath() + kDatabaseInfoFileName);
    EXPECT_EQ(info.ReadString("Information", "UniqueRecords"), "2");
    EXPECT_EQ(info.ReadString("Information", "ContainsExampleEntry"), "True");
    EXPECT_EQ(info.ReadString("Information", "NewDatabase"), "True");
    EXPECT_TRUE(prompts.Shown.isEmpty()) << prompts.Shown.join('\n');
}
