/*
 * Runs SQL texts through Query against a small members table and a links table, and checks both
 * what comes back and what the database holds afterwards. OpenQuery serves the selects, whose rows
 * are then read and searched like a cursor; ExecSql serves the changing statements, where the row
 * count, the progress reports and the errors matter. What a change did is read back through the
 * fixture's database and not through the Query under test. The expected IDs follow from the order
 * of insertion, starting at 15001.
 */
#include "store/query.h"
#include "tests/store/store_fixture.h"

#include <QRegularExpression>

namespace {

using testing::HasSubstr;

class QueryTest : public StoreTest {
protected:
    // GoogleTest builds a new fixture for each test, so each one starts from these four rows: cy
    // 15001, Ann 15002, bob 15003 and dee 15004. The bounce counts add up to 8 and three members
    // live in Oslo; the tests count on these numbers, so a new row here shifts them.
    QueryTest()
    {
        OpenFolder();
        database.CreateTable(MembersDef());
        database.CreateTable(LinksDef());
        const struct {
            const char* email;
            const char* city;
            int bounces;
        } members[] = {{"cy@example.com", "Oslo", 0},
                       {"Ann@example.com", "Oslo", 2},
                       {"bob@example.com", "Rome", 1},
                       {"dee@example.com", "Oslo", 5}};
        for (const auto& [email, city, bounces] : members)
            database.Execute(R"(INSERT INTO "qvn_main" ("Email", "City", "BounceCount", "RecordDate")
                                VALUES (?, ?, ?, ?))",
                             {email, city, bounces, kTestTime});
    }

    /// Members enough for a statement to run in ranges.
    void AddManyMembers(int count)
    {
        // The recursion stops once i reaches the count, so 3 gives m1 to m3; a count below 1 still
        // gives one row. The new rows have no bounces, which leaves the sum over the table at 8.
        database.Execute(QString(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
                                    INSERT INTO "qvn_main" ("Email", "City", "BounceCount")
                                    SELECT 'm' || i || '@example.com', 'Lyon', 0 FROM n)")
                             .arg(count));
    }

    qint64 Count(const QString& condition)
    {
        return database.QueryValue(QString(R"(SELECT count(*) FROM "qvn_main" WHERE %1)").arg(condition)).AsInteger();
    }

    static EDatabaseError ErrorOf(const std::function<void()>& work)
    {
        // Only database errors are caught. A run without an error comes back as EngineError::None,
        // so a test that expects a code fails on the comparison instead of passing unnoticed.
        try {
            work();
        } catch (const EDatabaseError& error) {
            return error;
        }
        return {EngineError::None, "no error"};
    }
};

TEST_F(QueryTest, ASelectGivesASnapshotInItsOwnOrderWithCountLocateAndFilter)
{
    Query query(database);
    query.SetSql(R"(SELECT "Index", "Email", "BounceCount", "RecordDate" FROM "qvn_main.dat"
                    WHERE "City" = 'oslo' ORDER BY "Email")");
    query.OpenQuery();

    EXPECT_EQ(query.RecordCount(), 3);
    EXPECT_EQ(query.FieldByName("Email").AsString(), "Ann@example.com");
    // The members' own IDs, in the order of the result, not of the IDs.
    EXPECT_EQ(query.FieldByName("Index").AsInteger(), 15002);
    query.Next();
    EXPECT_EQ(query.FieldByName("Index").AsInteger(), 15001);
    // The columns keep their fields' types and sizes.
    EXPECT_EQ(query.FieldByName("Email").DataType(), FieldType::String);
    EXPECT_EQ(query.FieldByName("Email").Size(), 80);
    EXPECT_EQ(query.FieldByName("RecordDate").AsDateTime(), kTestTime);

    EXPECT_TRUE(query.Locate({"Email"}, {"DEE@EXAMPLE.COM"}));
    EXPECT_EQ(query.FieldByName("BounceCount").AsInteger(), 5);
    // bob is in the table but lives in Rome, so he is outside the result that Locate searches.
    EXPECT_FALSE(query.Locate({"Email"}, {"bob@example.com"}));

    query.SetFilter(R"("BounceCount" > 1)");
    query.SetFiltered(true);
    EXPECT_EQ(query.RecordCount(), 2);

    // A snapshot: later changes to the table do not show in it.
    database.Execute(R"(DELETE FROM "qvn_main")");
    query.Refresh();
    EXPECT_EQ(query.RecordCount(), 2);
}

TEST_F(QueryTest, ExpressionsAndEmptyResultsGiveUsableColumns)
{
    Query query(database);
    query.SetSql(R"(SELECT COUNT(*) AS "Members", MAX("RecordDate") AS "Latest" FROM "qvn_main")");
    query.OpenQuery();
    EXPECT_EQ(query.FieldByName("Members").AsInteger(), 4);
    EXPECT_EQ(query.FieldByName("Latest").AsDateTime(), kTestTime);

    query.SetSql(R"(SELECT "Email" FROM "qvn_main" WHERE "City" = 'Paris')");
    query.OpenQuery();
    EXPECT_TRUE(query.IsEmpty());
    EXPECT_EQ(query.RecordCount(), 0);
    EXPECT_EQ(query.FieldByName("Email").AsString(), "");
}

TEST_F(QueryTest, ParametersFillTheirPlacesInOrder)
{
    Query query(database);
    query.SetSql(R"(SELECT "Email" FROM "qvn_main" WHERE "City" = ? AND "BounceCount" >= :Least ORDER BY "Email")");
    // The ? takes the first value and :Least the second, by position: Oslo with at least 2 bounces
    // leaves Ann and dee.
    query.SetParams({"Oslo", 2});
    query.OpenQuery();
    EXPECT_EQ(query.RecordCount(), 2);
    EXPECT_EQ(query.FieldByName("Email").AsString(), "Ann@example.com");
}

TEST_F(QueryTest, StatementsReportTheRowsTheyChanged)
{
    const struct {
        const char* sql;
        qint64 rows;
    } cases[] = {
        {R"(UPDATE "qvn_main" SET "Tagged" = TRUE WHERE "City" = 'Oslo')", 3},
        {R"(UPDATE "qvn_main" SET "Tagged" = FALSE WHERE "City" = 'Paris')", 0},
        {R"(DELETE FROM "qvn_main" WHERE "BounceCount" > 1)", 2},
        {R"(INSERT INTO "qvn_link" ("UserID", "GroupID") VALUES (15001, 11))", 1},
    };
    // The cases share one database and run in this order. The DELETE takes Ann and dee, so the
    // list read at the end holds cy and bob.
    for (const auto& [sql, rows] : cases) {
        Query query(database);
        query.SetSql(sql);
        EXPECT_EQ(query.ExecSql(), rows) << sql;
        EXPECT_EQ(query.RowsAffected(), rows) << sql;
        EXPECT_GE(query.ExecutionSeconds(), 0.0);
    }
    EXPECT_EQ(
        database.QueryValue(R"(SELECT group_concat("Email") FROM (SELECT "Email" FROM "qvn_main" ORDER BY "Index"))")
            .AsString(),
        QString("cy@example.com,bob@example.com"));
}

// A condition that the engine checks row by row, and one whose sub-select it walks as a list.
const struct {
    const char* name;
    const char* sql;
    // Rows changed once 60000 members have been added. The scan takes those and the three from
    // Oslo, 60003; the list takes the even IDs between 15001 and 75004, which are 30002.
    qint64 rows;
} kLongUpdates[] = {
    {"scan", R"(UPDATE "qvn_main" SET "BounceCount" = "BounceCount" + 1 WHERE "City" <> 'Rome')", 60003},
    {"list", R"(UPDATE "qvn_main" SET "BounceCount" = "BounceCount" + 1
                WHERE "Index" IN (SELECT "UserID" FROM "qvn_link" WHERE "GroupID" = 11))",
     30002},
};

TEST_F(QueryTest, ALongUpdateRunsInRangesAndReportsBetweenThem)
{
    AddManyMembers(60000);
    // Every second member is in the group.
    database.Execute(R"(INSERT INTO "qvn_link" ("UserID", "GroupID") SELECT "Index", 11 FROM "qvn_main"
                        WHERE "Index" % 2 = 0)");

    for (const auto& [name, sql, rows] : kLongUpdates) {
        // Both cases raise the counts of the same table one after the other, so the starting sum
        // is read anew: 8 for the first, 8 + 60003 = 60011 for the second.
        const qint64 bouncesBefore = database.QueryValue(R"(SELECT sum("BounceCount") FROM "qvn_main")").AsInteger();
        const qint64 changesBefore = database.ChangeCount("qvn_main");
        Query query(database);
        QList<int> percents;
        query.OnProgress = [&](int percent) {
            percents << percent;
            return true;
        };
        query.SetSql(sql);
        EXPECT_EQ(query.ExecSql(), rows) << name;

        EXPECT_EQ(database.QueryValue(R"(SELECT sum("BounceCount") FROM "qvn_main")").AsInteger(), bouncesBefore + rows)
            << name;
        // Has to end the test when it fails, since last() below needs a list that is not empty.
        ASSERT_GE(percents.size(), 2) << name;
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end())) << name;
        EXPECT_LT(percents.last(), 100) << name;
        // One change for the statement, not one for each range.
        EXPECT_EQ(database.ChangeCount("qvn_main"), changesBefore + 1) << name;
    }
}

TEST_F(QueryTest, AStoppedStatementUndoesEverythingTheTextChanged)
{
    AddManyMembers(60000);
    database.Execute(R"(INSERT INTO "qvn_link" ("UserID", "GroupID") SELECT "Index", 11 FROM "qvn_main"
                        WHERE "Index" % 2 = 0)");

    for (const auto& [name, sql, rows] : kLongUpdates) {
        Query query(database);
        int reports = 0;
        query.OnProgress = [&](int) {
            ++reports;
            return false;
        };
        // Two short statements come before the long one, so the stop has to undo them too. If the
        // first pass left its (15001, 12) behind, the unique index over UserID and GroupID would
        // refuse the same insert in the second pass, and the code would be DuplicateKey, not
        // Cancelled.
        query.SetSql(QString(R"(DELETE FROM "qvn_link" WHERE "UserID" = 15006;
                                INSERT INTO "qvn_link" ("UserID", "GroupID") VALUES (15001, 12); %1)")
                         .arg(sql));
        const EDatabaseError error = ErrorOf([&] { query.ExecSql(); });

        EXPECT_EQ(error.Code(), EngineError::Cancelled) << name << ": " << error.Message();
        EXPECT_EQ(reports, 1) << name;
        EXPECT_EQ(database.QueryValue(R"(SELECT sum("BounceCount") FROM "qvn_main")").AsInteger(), 8) << name;
        EXPECT_EQ(database.QueryValue(R"(SELECT count(*) FROM "qvn_link")").AsInteger(), 30002) << name;
        EXPECT_FALSE(database.InTransaction()) << name;
    }
}

TEST_F(QueryTest, BadTextAndFailedStatementsChangeNothing)
{
    const struct {
        const char* sql;
        EngineError code;
        const char* words;
    } cases[] = {
        {R"(UPDATE "qvn_main" SET "Tagged" = TRUE; UPDATE "qvn_main" SET WHERE)", EngineError::SyntaxError, ""},
        {R"(UPDATE "qvn_main" SET "Tagged" = TRUE WHERE "Town" = 'Oslo')", EngineError::UnknownField, "Town"},
        {R"(UPDATE "qvn_none" SET "Tagged" = TRUE)", EngineError::UnknownTable, "not found"},
        // The second row breaks the unique index: the first goes too.
        {R"(UPDATE "qvn_main" SET "Tagged" = TRUE;
            INSERT INTO "qvn_link" ("UserID", "GroupID") VALUES (1, 11);
            INSERT INTO "qvn_link" ("UserID", "GroupID") VALUES (1, 11))",
         EngineError::DuplicateKey, "duplicate"},
    };
    // The first and the last case start with a valid UPDATE, so Tagged still being NULL in all
    // rows shows that a failure further on leaves nothing of it.
    for (const auto& [sql, code, words] : cases) {
        Query query(database);
        query.SetSql(sql);
        const EDatabaseError error = ErrorOf([&] { query.ExecSql(); });
        EXPECT_EQ(error.Code(), code) << sql << ": " << error.Message();
        EXPECT_THAT(error.Message().toStdString(), HasSubstr(words)) << sql;
        EXPECT_EQ(Count(R"("Tagged" IS NOT NULL)"), 0) << sql;
        EXPECT_EQ(database.QueryValue(R"(SELECT count(*) FROM "qvn_link")").AsInteger(), 0) << sql;
    }

    Query query(database);
    query.SetSql(R"(UPDATE "qvn_main" SET "Tagged" = TRUE)");
    // OpenQuery wants a statement that gives rows, and must refuse the UPDATE without leaving a
    // changed row.
    EXPECT_EQ(ErrorOf([&] { query.OpenQuery(); }).Code(), EngineError::General);
    EXPECT_EQ(Count(R"("Tagged" IS NOT NULL)"), 0);
}

}  // namespace
