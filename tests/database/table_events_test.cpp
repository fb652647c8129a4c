#include "database/table_events.h"
#include "database/tables.h"
#include "tests/support/list_test.h"
#include "tests/support/test_list_host.h"

namespace {

/// The list open in the data module as a shared one, and a second connection to it that stands for another copy of
/// the program.
class TableEventsTest : public ListTest {
protected:
    Database other;

    TableEventsTest()
    {
        for (Table* table : Cursors())
            table->Close();
        dm.DBQV.Open({.Folder = ListFolder(), .Shared = true});
        for (Table* table : Cursors())
            table->Open();
        // What the opening made the host forget is not the test's.
        TestListHost::Use().Notices.clear();
        other.Open({.Folder = ListFolder(), .Shared = true});
    }

    int AddMember(const QString& address)
    {
        dm.tblMain.Append();
        dm.tblMain.Set(Member::Email, address);
        dm.tblMain.Post();
        return static_cast<int>(dm.tblMain.LastInsertId());
    }

    int Members() { return dm.DBQV.QueryValue(R"(SELECT count(*) FROM "qvn_main")").AsInt(); }
};

}  // namespace

TEST_F(TableEventsTest, ADeleteAfterAnotherUsersChangeDeletesOnlyTheSameRow)
{
    const int ann = AddMember("ann@example.org");
    const int bob = AddMember("bob@example.org");
    const int cyd = AddMember("cyd@example.org");

    // Bob is gone in the other copy: the refresh moves on to Cyd, who must stay.
    ASSERT_TRUE(dm.tblMain.FindId(bob));
    other.Execute(R"(DELETE FROM "qvn_main" WHERE "Index"=?)", {bob});
    prompts.Expect("The record you are trying to edit has been modified or deleted by another user.");
    EXPECT_THROW(dm.tblMain.Delete(), EAbort);
    EXPECT_EQ(Members(), 2);
    EXPECT_EQ(dm.tblMain.Get(Member::Index), cyd);

    // Cyd only changed: after the refresh the same row is current and goes.
    other.Execute(R"(UPDATE "qvn_main" SET "City"='Oslo' WHERE "Index"=?)", {cyd});
    prompts.Expect("The record you are trying to edit has been modified or deleted by another user.");
    dm.tblMain.Delete();
    EXPECT_EQ(Members(), 1);
    EXPECT_EQ(dm.DBQV.QueryValue(R"(SELECT "Index" FROM "qvn_main")").AsInt(), ann);
}

TEST_F(TableEventsTest, AnEditAfterAnotherUsersChangeGoesOnAndAfterADeleteGivesUp)
{
    const int ann = AddMember("ann@example.org");
    const int bob = AddMember("bob@example.org");

    ASSERT_TRUE(dm.tblMain.FindId(ann));
    other.Execute(R"(UPDATE "qvn_main" SET "City"='Oslo' WHERE "Index"=?)", {ann});
    dm.tblMain.Edit();
    EXPECT_EQ(dm.tblMain.Get(Member::City), "Oslo");
    dm.tblMain.Set(Member::State, "Viken");
    dm.tblMain.Post();
    EXPECT_EQ(
        dm.DBQV.QueryValue(R"(SELECT "City" || '/' || "State" FROM "qvn_main" WHERE "Index"=?)", {ann}).AsString(),
        "Oslo/Viken");

    ASSERT_TRUE(dm.tblMain.FindId(bob));
    other.Execute(R"(DELETE FROM "qvn_main" WHERE "Index"=?)", {bob});
    prompts.Expect("The record you are trying to edit has been deleted by another user.");
    EXPECT_THROW(dm.tblMain.Edit(), EAbort);

    // A history row that went is given up without a word.
    dm.tblHistory.Append();
    dm.tblHistory.Set(History::HistoryCode, 4000);
    dm.tblHistory.Post();
    const int row = static_cast<int>(dm.tblHistory.LastInsertId());
    ASSERT_TRUE(dm.tblHistory.FindId(row));
    other.Execute(R"(DELETE FROM "qvn_hist" WHERE "Index"=?)", {row});
    EXPECT_THROW(dm.tblHistory.Edit(), EAbort);
    EXPECT_TRUE(prompts.Shown.size() == 1) << prompts.Shown.join('\n');
}

TEST_F(TableEventsTest, ALockedRowIsTriedAgainOnlyWhenTheUserSaysSo)
{
    const EDatabaseError locked(EngineError::RecordLocked, "The record is locked by another user");
    prompts.Expect("Do you want to try deleting this record again?", Answer::Yes);
    EXPECT_EQ(tblMainDeleteError(dm.tblMain, locked), ErrorAction::Retry);
    prompts.Expect("Do you want to try deleting this record again?", Answer::No);
    EXPECT_EQ(tblMainDeleteError(dm.tblMain, locked), ErrorAction::Abort);
    prompts.Expect("Do you want to try editing this record again?", Answer::No);
    EXPECT_EQ(QVTableEditError(dm.tblGroups, EDatabaseError(EngineError::TableLocked, "locked")), ErrorAction::Abort);

    prompts.Expect("Field 'Shoe' not found");
    EXPECT_EQ(QVTableEditError(dm.tblMain, EDatabaseError(EngineError::UnknownField, "Field 'Shoe' not found")),
              ErrorAction::Abort);
}

TEST_F(TableEventsTest, ChangesToMembershipsAndFieldsForgetTheirCachesAndDeletesKeepTheGridsPlace)
{
    const TestListHost& host = TestListHost::Use();

    dm.tblLinks.Append();
    dm.tblLinks.Set(Link::UserID, 15001);
    dm.tblLinks.Post();
    dm.tblCustomFieldList.Append();
    dm.tblCustomFieldList.Set(CustomField::Name, "Web Site");
    dm.tblCustomFieldList.Post();
    dm.tblLinks.Delete();
    EXPECT_EQ(host.Notices.count("ClearGroupFilterCache"), 2);
    EXPECT_EQ(host.Notices.count("ClearCustomFieldNameCache"), 1);

    for (bool bulk : {false, true}) {
        dm.tblHistory.Append();
        dm.tblHistory.Set(History::HistoryCode, 4000);
        dm.tblHistory.Post();
        dm.BulkOperation = bulk;
        dm.tblHistory.Delete();
    }
    EXPECT_EQ(host.RestoredGrids, QList<const Table*>{&dm.tblHistory})
        << "a bulk delete leaves the grid where the operation left it";
}

TEST_F(TableEventsTest, ProgressTextsNameTheTables)
{
    EXPECT_EQ(GetTableDisplayName("qvn_main.dat"), "Members Table");
    EXPECT_EQ(GetTableDisplayName("QVN_CLNK.DAT"), "Custom Fields Table");
    EXPECT_EQ(GetTableDisplayName("qvn_log.dat"), "qvn_log.dat");

    QVTableUpgradeProgress("qvn_main.dat", "Rebuilding indexes", 40);
    QVTableUpgradeProgress("qvn_link.dat", "Copying rows", 40);
    ASSERT_FALSE(progress.Messages.isEmpty());
    EXPECT_EQ(progress.Messages.first(), "Upgrading Members Table: Rebuilding indexes - 40%");
}
