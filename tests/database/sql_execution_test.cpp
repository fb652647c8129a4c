#include "database/search_state.h"
#include "database/sql_dates.h"
#include "database/sql_execution.h"
#include "database/sql_names.h"
#include "database/sql_open.h"
#include "database/tables.h"
#include "database/transactions.h"
#include "platform/program_state.h"
#include "tests/support/list_test.h"
#include "tests/support/test_list_host.h"

class SqlExecutionTest : public ListTest {
protected:
    /// Members m1@example.org ... mN@example.org, written by one statement.
    void AddMembers(int count)
    {
        dm.DBQV.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                        "INSERT INTO qvn_main (Email, SearchHit) SELECT 'm' || i || '@example.org', 0 FROM n",
                        {count});
        dm.tblMain.Refresh();
    }

    qint64 Count(const QString& sql) { return dm.DBQV.QueryValue(sql).AsInteger(); }

    QString Members() const { return SqlTable(Member::kTable); }
};

TEST_F(SqlExecutionTest, ReportsTheRowsChangedAlsoWhenThereAreNone)
{
    AddMembers(3);
    prompts.Expect("Your SQL was executed successfully. 0 records were affected.");
    EXPECT_TRUE(ExecuteSQLQuery(
        {.Sql = "UPDATE " + Members() + " SET \"SearchHit\"=5 WHERE \"Email\"='nobody'", .ShowMessages = true}));

    prompts.Expect("Your SQL was executed successfully. 3 records were affected.");
    EXPECT_TRUE(ExecuteSQLQuery(
        {.Sql = "UPDATE " + Members() + " SET \"SearchHit\"=5", .Refresh = &dm.tblMain, .ShowMessages = true}));
    EXPECT_EQ(dm.tblMain.Get(Member::SearchHit), 5);
    EXPECT_FALSE(Search().Running);
}

TEST_F(SqlExecutionTest, AFailedStatementIsReportedOnlyWhenAsked)
{
    EXPECT_FALSE(ExecuteSQLQuery({.Sql = "UPDATE " + Members() + " SET \"NoSuchField\"=1"}));
    prompts.Expect("Error Encountered executing SQL: ");
    EXPECT_FALSE(ExecuteSQLQuery({.Sql = "UPDATE SET", .ShowMessages = true}));
}

TEST_F(SqlExecutionTest, AStoppedStatementChangesNothingShowsNothingAndKeepsTheAbortFlag)
{
    AddMembers(30000);
    progress.OnUpdate = [] { SetProcessingCancelled(true); };
    const QString mark = "UPDATE " + Members() + " SET \"SearchHit\"=7";

    StartTransaction();
    EXPECT_TRUE(ExecuteSQLQuery({.Sql = mark,
                                 .ShowMessages = true,
                                 .ProgressText = "Marking",
                                 .ProgressCaption = "Groups",
                                 .Progress = SqlProgressMode::Window}));
    EXPECT_TRUE(Search().Aborted);
    EXPECT_FALSE(progress.Messages.isEmpty());
    CommitTransaction();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_main WHERE SearchHit = 7"), 0);

    // The next statement starts afresh; the caller took its progress window down.
    HideProgress();
    progress.OnUpdate = nullptr;
    EXPECT_TRUE(ExecuteSQLQuery({.Sql = mark, .Progress = SqlProgressMode::Window}));
    EXPECT_FALSE(Search().Aborted);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_main WHERE SearchHit = 7"), 30000);
}

TEST_F(SqlExecutionTest, ProgressModesShowWhereTheyShould)
{
    SetSqlProgress(SqlProgressMode::WindowTo90, "Checking", "Orphans");
    EXPECT_TRUE(SqlQueryProgress(100));
    EXPECT_EQ(progress.Percentages, QList<int>{90});
    HideProgress();

    SetSqlProgress(SqlProgressMode::Searching, {}, {});
    EXPECT_TRUE(SqlQueryProgress(42));
    EXPECT_EQ(progress.Captions, QStringList{"Searching - 42%"});

    Search().Aborted = true;
    EXPECT_FALSE(SqlQueryProgress(50));
}

TEST_F(SqlExecutionTest, CountsWithoutReadingTheRows)
{
    AddMembers(25);
    EXPECT_EQ(PerformSQLCount("SELECT * FROM " + Members() + " WHERE \"Email\" LIKE 'm1%'"), 11);
    EXPECT_EQ(PerformSQLCount("SELECT * FROM " + Members() + " WHERE \"Email\" = ?", {"M7@EXAMPLE.ORG"}), 1);

    ASSERT_TRUE(PerformSQLOpen({.Sql = "SELECT \"Email\" FROM " + Members()}));
    EXPECT_EQ(dm.qryOtherOpen.RecordCount(), 25);
    EXPECT_EQ(PerformSQLCount("SELECT FROM WHERE"), -1);
    EXPECT_FALSE(dm.qryOtherOpen.Active());
}

TEST_F(SqlExecutionTest, CommitWritesThePendingStatisticsFirst)
{
    qint64 rowsSeenBySave = -1;
    TestListHost::Use().Saved = [&] {
        rowsSeenBySave = Count("SELECT COUNT(*) FROM qvn_main");
        EXPECT_TRUE(dm.DBQV.InTransaction());
    };
    StartTransaction();
    EXPECT_TRUE(InListTransaction());
    AddMembers(2);
    CommitTransaction();
    EXPECT_EQ(rowsSeenBySave, 2);
    EXPECT_FALSE(InListTransaction());

    StartTransaction();
    AddMembers(2);
    RollbackTransaction();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_main"), 2);
    CommitTransaction();  // outside a transaction: nothing
}

TEST(SqlDates, WriteTheDialectsLiterals)
{
    EXPECT_EQ(DateToSQLStr(true, DateTime::FromDays(1)), "'1899-12-31'");
    EXPECT_EQ(DateToSQLStr(false, DateTime(2024, 2, 29, 23, 59)), "2024-02-29");
    const struct {
        int hour, minute, second;
        const char* expected;
    } cases[] = {{12, 0, 0, "2025-03-12 12:00:00 PM"},
                 {0, 30, 5, "2025-03-12 12:30:05 AM"},
                 {13, 5, 9, "2025-03-12 01:05:09 PM"},
                 {11, 59, 59, "2025-03-12 11:59:59 AM"}};
    for (const auto& [hour, minute, second, expected] : cases)
        EXPECT_EQ(DateTimeToSQLStr(false, DateTime(2025, 3, 12, hour, minute, second)), expected) << expected;
    EXPECT_EQ(DateTimeToSQLStr(true, DateTime(2025, 3, 12, 18)), "'2025-03-12 06:00:00 PM'");
}
