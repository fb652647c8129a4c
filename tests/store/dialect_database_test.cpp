/*
 * Runs translated filters and scripts on a real database and compares the rows that they find or
 * change, which a check of the SQL text alone cannot show. The tests start from the members, links
 * and history rows that the fixture inserts. Filters go through Matches, which puts the translated
 * condition into a query and returns member numbers. Scripts go through Run, and Matches then
 * tells which members they changed. Layouts come from the database, so a table must exist there
 * before a text names it, unless the script creates it.
 */
#include "store/dialect.h"
#include "tests/store/store_fixture.h"

namespace {

/// The members table of the store's fixture with four members, two memberships and a short history.
class DialectOnDatabase : public StoreTest {
protected:
    void SetUp() override
    {
        OpenFolder();
        database.CreateTable(MembersDef());
        database.CreateTable(LinksDef());
        database.CreateTable({.FileName = "qvn_hist.dat",
                              .Fields = {{"Index", FieldType::AutoInc},
                                         {"Email", FieldType::String, 80},
                                         {"HistoryCode", FieldType::Integer},
                                         {"Date", FieldType::DateTime},
                                         {"DetailID", FieldType::Integer}}});
        // The empty braces below bind NULL. Member 2 has little more than an address and a bounce
        // count, member 3 has no address and member 4 no bounce count, so the rules for empty
        // fields have rows to show on.
        const QString insert = R"(INSERT INTO "qvn_main" ("Email", "City", "RecordDate", "BounceCount", "LastBounce",
                                  "Tagged", "Comments") VALUES (?, ?, ?, ?, ?, ?, ?))";
        database.Execute(
            insert, {"ann@x.org", "Paris", "2024-01-10 09:00:00.000", 0, "2024-01-01", 1, "Hello world, this is Ann"});
        database.Execute(insert, {"bob@y.org", {}, {}, 2, {}, {}, {}});
        database.Execute(insert, {{}, "paris", "2023-06-01 10:00:00.000", 1, "2023-05-01", 0, "worldwide hello"});
        database.Execute(insert, {"Carl@x.org", "Lyon", "2024-03-01 08:00:00.000", {}, "2024-02-01", 1, "bye"});
        // Index numbers start at 15001 here, so member 1 is in group 1 and member 4 in group 2.
        database.Execute(R"(INSERT INTO "qvn_link" ("UserID", "GroupID") VALUES (15001, 1), (15004, 2))");
        // The first address matches member 1 only when case is ignored. The second is NULL, which
        // in plain SQL would keep NOT IN from being true for the other members.
        database.Execute(R"(INSERT INTO "qvn_hist" ("Email", "HistoryCode", "Date", "DetailID")
                            VALUES ('ANN@X.ORG', 8000, '2024-01-02 10:11:12.000', 4),
                                   (NULL, 8000, '2024-01-03 10:11:12.000', 4))");
    }

    /// The members that a filter lets through, numbered from 1.
    QString Matches(const QString& filter)
    {
        // The context lets a subquery inside the filter find its own tables; the layout alone
        // covers just the members' fields.
        const DialectContext context = DatabaseDialectContext(database);
        const TranslatedStatement condition = TranslateFilter(filter, database.TableLayout("qvn_main"), &context);
        // The filter must not be blank, because the WHERE is written in any case. The inner query
        // sorts first, so that the numbers are joined in order: rows 15001 and 15003 give "1,3".
        // With no rows group_concat yields NULL, which reads as an empty text.
        return database
            .QueryValue(R"(SELECT group_concat(n) FROM (SELECT "Index" - 15000 AS n FROM "qvn_main" WHERE )" +
                            condition.Sql + R"( ORDER BY "Index"))",
                        condition.Values)
            .AsString();
    }

    /// Runs a script the way the query runner does: tables and indexes through the database, the rest as SQL.
    void Run(const QString& script)
    {
        // The whole script is translated before its first statement runs. A later statement
        // therefore cannot find an earlier one's new table in the database, and the translation
        // has to remember it.
        for (const TranslatedStatement& statement : TranslateScript(script, DatabaseDialectContext(database))) {
            switch (statement.Kind) {
            case TranslatedStatement::Kind::CreateTable:
                // For a CREATE the flag stands for IF NOT EXISTS: an existing table is then left
                // alone, while without the flag the creation is tried regardless.
                if (!statement.IfExists || !database.TableExists(statement.TableName))
                    database.CreateTable(*statement.Layout);
                break;
            case TranslatedStatement::Kind::DropTable:
                if (database.TableExists(statement.TableName))
                    database.DropTable(statement.TableName);
                break;
            // The layout describes the whole table with the new index included, so altering the
            // table to that layout builds the index.
            case TranslatedStatement::Kind::CreateIndex: database.AlterTable(*statement.Layout); break;
            default: database.Execute(statement.Sql, statement.Values);
            }
        }
    }

    QString Table(const QString& name) const { return Path("list/" + name); }
};

}  // namespace

TEST_F(DialectOnDatabase, FiltersFindTheRowsTheyMean)
{
    const struct {
        const char* filter;
        const char* members;
    } cases[] = {
        {R"("City" = 'PARIS')", "1,3"},
        {R"(("City" = 'Paris') = False)", "2,4"},
        {R"("BounceCount" <> 1)", "1,2,4"},
        {R"("RecordDate" < '2024-02-01')", "1,2,3"},
        {R"('2024-02-01' < "RecordDate")", "4"},
        {R"("LastBounce" >= '2024-01-01 12:00:00 AM')", "1,4"},
        {R"("Email" IS NOT NULL)", "1,2,4"},
        {R"(UPPER("Email") = 'CARL@X.ORG')", "4"},
        {R"("Email" = 'ca*')", "4"},
        {R"("Tagged" = FALSE)", "3"},
        {R"("Tagged" <> TRUE)", "2,3"},
        {R"("Tagged" = -1)", "1,4"},
        {R"(OCCURS('O' IN UPPER("Email")) = 2)", "2"},
        {R"(TextSearch('hello world' IN "Comments"))", "1"},
        {R"(TextSearch('world*' IN "Comments"))", "1,3"},
        {R"(NOT "BounceCount" IN (1, 2))", "1,4"},
        {R"("City" IN ('lyon', ''))", "2,4"},
        {R"("City" + '/' + "Email" = 'paris/ANN@X.ORG')", "1"},
        {R"(IF("Tagged" = TRUE THEN 'yes' ELSE 'no') = 'NO')", "2,3"},
        {R"("Index" IN (SELECT "UserID" FROM "qvn_link"))", "1,4"},
    };
    for (const auto& [filter, members] : cases)
        EXPECT_EQ(Matches(filter), members) << filter;
}

TEST_F(DialectOnDatabase, AHistorySearchWithAnEmptyAddressStillFindsTheOthers)
{
    Run(QString(R"(UPDATE "%1" M2 set "BounceCount"=9  WHERE UPPER(M2."Email") NOT IN
                   (SELECT UPPER("Email") FROM "%2" H2 WHERE (H2."HistoryCode" IN (8000)) AND (H2.Date >= '2024-01-01')))")
            .arg(Table("qvn_main.dat"), Table("qvn_hist.dat")));
    EXPECT_EQ(Matches(R"("BounceCount" = 9)"), "2,3,4");
}

TEST_F(DialectOnDatabase, AnUpdateThroughAJoinChangesTheRowsThatTheJoinFinds)
{
    // The join finds member 1 through its link to group 1. Member 3 was unmarked from the start,
    // hence "1,3" below.
    Run(QString(R"(UPDATE "%1" M2 set "Tagged"=False FROM "%1" LEFT OUTER JOIN "%2" L2 ON (M2."Index" = L2."UserID")
                   WHERE (L2."GroupID" IN (1)))")
            .arg(Table("qvn_main.dat"), Table("qvn_link.dat")));
    EXPECT_EQ(Matches(R"("Tagged" = FALSE)"), "1,3");

    // Outside a filter, and toggled: members without a mark count as unmarked.
    Run(R"(UPDATE qvn_main SET "Tagged"=False WHERE ("City" = 'Paris') = False)");
    // The update above reached members 2 and 4, the first through its empty city, so nobody is
    // marked now and the toggle that follows has to mark all four.
    EXPECT_EQ(Matches(R"("Tagged" = TRUE)"), "");
    Run(R"(UPDATE qvn_main SET "Tagged"=If("Tagged"=False THEN True ELSE False))");
    EXPECT_EQ(Matches(R"("Tagged" = TRUE)"), "1,2,3,4");
}

TEST_F(DialectOnDatabase, AnUpdateRunsTheSameInRanges)
{
    const TranslatedStatement update = TranslateScript(R"(UPDATE qvn_main M2 SET "BounceCount" = 7
                                                          WHERE M2."City" = 'paris')",
                                                       DatabaseDialectContext(database))[0];
    // The two bounds go after the statement's own values, since their placeholders come last in
    // RangeSql. BETWEEN includes both ends, so the second range starts one above the first. Member
    // 1 is changed by the first run and member 3 by the second.
    for (const auto& [low, high] : {std::pair{15001, 15002}, std::pair{15003, 15004}})
        database.Execute(update.RangeSql, update.Values + QList<Value>{low, high});
    EXPECT_EQ(Matches(R"("BounceCount" = 7)"), "1,3");
}

TEST_F(DialectOnDatabase, AScriptFillsATableInMemory)
{
    Run(QString("DROP TABLE IF EXISTS \"\\Memory\\GroupHistory\";\r\n"
                "CREATE TABLE IF NOT EXISTS \"\\Memory\\GroupHistory\" (\"Date\" DATE, \"Email\" CHAR(5), "
                "\"HistoryCode\" INTEGER);\r\n"
                "INSERT INTO \"\\Memory\\GroupHistory\" SELECT H2.\"Date\" AS \"Date\", H2.\"Email\" AS \"Email\", "
                "H2.\"HistoryCode\" AS \"HistoryCode\" FROM \"%1\" H2 WHERE (\"DetailID\" = 4);\r\n"
                "CREATE NOCASE INDEX \"ByDate\" ON \"\\Memory\\GroupHistory\" (\"Date\" DESC);")
            .arg(Table("qvn_hist.dat")));
    EXPECT_EQ(database
                  .QueryValue(R"(SELECT group_concat(IFNULL("Email", '-') || ' ' || "Date", ', ')
                                     FROM mem."GroupHistory")")
                  .AsString(),
              "ANN@X 2024-01-02, - 2024-01-03");
    ASSERT_EQ(database.TableLayout("\\Memory\\GroupHistory").Indexes.size(), 1);
}

TEST_F(DialectOnDatabase, IgnoringCaseFoldsEveryLetterAndPatternsKeepTheirWildcards)
{
    const QString insert = R"(INSERT INTO "qvn_main" ("City", "Comments") VALUES (?, ?))";
    // These rows become members 5 to 14, after the four of the fixture, and the expected lists
    // below count on that order.
    for (const auto& [city, comments] : {std::pair{"Müller", "Grüße, Greta MÜLLER"},
                                         {"MÜLLER", "müller"},
                                         {"Straße", ""},
                                         {"STRASSE", ""},
                                         {"Σοφία", ""},
                                         {"Привет", ""},
                                         {"Istanbul", ""},
                                         {"ıspanak", ""},
                                         {"Ä_1", ""},
                                         {"Äx1", ""}})
        database.Execute(insert, {QString::fromUtf8(city), QString::fromUtf8(comments)});
    // Both bounds of the BETWEEN case fold to the same text, so it finds the same two rows as an
    // equality. Comparing "City" with "Comments" finds member 6 alone, as member 5 has a longer
    // comment. The pair "Ä_1" and "Äx1" tells an escaped underscore from a wildcard: the escaped
    // one finds 13, the plain one 13 and 14.
    const struct {
        const char* filter;
        const char* members;
    } cases[] = {
        {R"("City" = 'müller')", "5,6"},
        {R"("City" <> 'MÜLLER')", "1,2,3,4,7,8,9,10,11,12,13,14"},
        {R"("City" IN ('müller', 'ПРИВЕТ'))", "5,6,10"},
        {R"("City" BETWEEN 'MÜLLER' AND 'müller')", "5,6"},
        {R"("City" = 'mü*')", "5,6"},
        {R"("City" = "Comments")", "6"},
        {R"(IF("City" = 'MÜLLER' THEN 1 ELSE 0) = 1)", "5,6"},
        {R"(OCCURS('ÜL' IN LOWER("City")) = 1)", "5,6"},
        {R"(TextSearch('müller' IN "Comments"))", "5,6"},
        // Simple folding: "ẞ" is "ß", which is not "SS"; the dotless i is not I.
        {R"("City" = 'STRAẞE')", "7"},
        {R"("City" = 'strasse')", "8"},
        {R"("City" = 'ΣΟΦΊΑ')", "9"},
        {R"("City" = 'ISTANBUL')", "11"},
        {R"("City" = 'ISPANAK')", ""},
        {R"(OCCURS('ı' IN UPPER("City")) > 0)", "12"},
        // LIKE: "_" is one character of any size, an escaped one is itself, and NOT LIKE takes the empty fields.
        {R"("City" LIKE 'm_ller')", "5,6"},
        {R"("City" LIKE '%ÜLL%')", "5,6"},
        {R"("City" LIKE 'ä\_%' ESCAPE '\')", "13"},
        {R"("City" LIKE 'ä_1')", "13,14"},
        {R"("City" NOT LIKE 'ä%')", "1,2,3,4,5,6,7,8,9,10,11,12"},
        // ASCII as before.
        {R"("City" = 'PARIS')", "1,3"},
        {R"("City" LIKE 'p%')", "1,3"},
    };
    for (const auto& [filter, members] : cases)
        EXPECT_EQ(Matches(QString::fromUtf8(filter)), members) << filter;
}
