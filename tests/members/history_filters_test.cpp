/*
 * Checks how history rows are filtered, used to mark members, deleted, moved between members and
 * imported from a text file. The marking tests build an SQL statement, run it and read which
 * members now carry the marker in SearchHit. That field, the filter on the shared history table
 * and the global settings outlive a single call, so the helpers reset what would disturb the next
 * check. Expected prompts are queued, with their answers, before the call that raises them.
 */
#include "database/sql_execution.h"
#include "database/tables.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/request_settings.h"
#include "members/history_codes.h"
#include "members/history_filters.h"
#include "members/history_import.h"
#include "platform/program_state.h"
#include "tests/support/list_test.h"

class HistoryFiltersTest : public ListTest {
protected:
    // SearchHit starts at 0, so a marker found later can only come from a statement that the test
    // ran. The returned ID links history rows to the member.
    int AddMember(const QString& email)
    {
        dm.tblMain.Append();
        dm.tblMain.Set(Member::Email, email);
        dm.tblMain.Set(Member::SearchHit, 0);
        dm.tblMain.Post();
        return static_cast<int>(dm.tblMain.LastInsertId());
    }

    int AddHistory(int memberId, const QString& email, int code, DateTime date, int detailId = 0)
    {
        Table& history = dm.tblHistory;
        history.Append();
        history.Set(History::UserID, memberId);
        history.Set(History::Email, email);
        history.Set(History::HistoryCode, code);
        history.Set(History::DetailID, detailId);
        history.Set(History::Date, date);
        history.Post();
        return static_cast<int>(history.LastInsertId());
    }

    // Runs a marking statement and lists the addresses whose SearchHit equals the marker.
    QStringList Marked(const QString& sql, int marker = 5)
    {
        EXPECT_TRUE(ExecuteSQLQuery({.Sql = sql})) << sql;
        QStringList marked;
        // A table of its own, opened after the statement has run, reads the marks just written.
        Table members(dm.DBQV, "qvn_main");
        members.Open();
        for (members.First(); !members.Eof(); members.Next())
            if (members.Get(Member::SearchHit) == marker)
                marked << members.Get(Member::Email);
        // Clears the marks so that one search cannot leak into the next. A test that wants earlier
        // marks must set them again before each call.
        dm.DBQV.Execute("UPDATE qvn_main SET SearchHit = 0");
        return marked;
    }

    QList<int> HistoryCodes()
    {
        QList<int> codes;
        Table& history = dm.tblHistory;
        // FilterHistoryByMonth leaves its filter on the shared table, which would hide rows from
        // this count. The filter stays off afterwards.
        history.SetFiltered(false);
        for (history.First(); !history.Eof(); history.Next())
            codes << history.Get(History::HistoryCode);
        return codes;
    }
};

TEST(HistoryFilterItems, StandForTheirCodeLists)
{
    const struct {
        int item;
        const char* codes;
    } cases[] = {{-1, ""}, {9013, "9013"}, {8003, "8003,8000,8004,8005"}, {-34, "14006,14007,14008,14009"}};
    for (const auto& [item, codes] : cases)
        EXPECT_EQ(GetHistoryFilterCodes(MakeHistoryFilterItem(item)), codes) << item;

    EXPECT_TRUE(IsHistoryFilterItem("HIST:-33"));
    // The prefix must stand at the very start and in capitals. Once it matches, a rest that is not
    // a number throws instead of giving a default.
    EXPECT_FALSE(IsHistoryFilterItem("hist:-33"));
    EXPECT_FALSE(IsHistoryFilterItem(" HIST:-33"));
    EXPECT_THROW(GetHistoryFilterItemCode("HIST:x"), EError);

    QStringList items{"first"};
    FillHistoryFilterItems(items);
    // Filling adds 36 items behind the one already there, unlike FillHistoryCategories, which
    // replaces its list.
    ASSERT_EQ(items.size(), 37);
    EXPECT_EQ(items[1], "HIST:-1");
    EXPECT_EQ(items.last(), "HIST:14012");

    int image = 0;
    EXPECT_EQ(GetHistoryFilterItemText("HIST:-1", image), "Any History Item");
    EXPECT_EQ(image, 104);
    EXPECT_EQ(GetHistoryFilterItemText("HIST:2000", image), "Message returned as undeliverable");
    EXPECT_EQ(image, GetHistoryImageIndex(2000));
}

TEST_F(HistoryFiltersTest, TheMonthFilterRunsToTheFirstOfTheNextMonth)
{
    // Five rows lie around the edges of December 2014. BETWEEN includes both ends, so 1 December,
    // 15 December and 1 January pass, while 30 November and 2 January do not.
    AddHistory(0, {}, 1009, DateTime(2014, 11, 30, 23));
    AddHistory(0, {}, 1009, DateTime(2014, 12, 1, 8));
    AddHistory(0, {}, 6005, DateTime(2014, 12, 15));
    AddHistory(0, {}, 1009, DateTime(2015, 1, 1));
    AddHistory(0, {}, 1009, DateTime(2015, 1, 2));
    FilterHistoryByMonth(12, 2014, false);
    EXPECT_TRUE(dm.tblHistory.Filter().startsWith("(\"Date\" BETWEEN '2014-12-01' AND '2015-01-01')"));
    EXPECT_EQ(dm.tblHistory.RecordCount(), 3);
    FilterHistoryByMonth(12, 2014, true);
    EXPECT_EQ(dm.tblHistory.RecordCount(), 2);
    // Group 0 gives no filter text at all rather than a filter for DetailID 0.
    EXPECT_EQ(GetGroupHistoryFilter(0), "");
    EXPECT_TRUE(GetGroupHistoryFilter(12).endsWith("1004,8004)) AND (\"DetailID\" = 12)"));
}

TEST_F(HistoryFiltersTest, MarksTheMembersWithOrWithoutHistory)
{
    const int ann = AddMember("ann@example.org");
    const int bob = AddMember("bob@example.org");
    AddMember("cy@example.org");
    // The address differs from the member's only in case, and the member must still be found.
    AddHistory(ann, "ANN@example.org", 2000, DateTime(2025, 3, 10));
    AddHistory(bob, "bob@example.org", 8000, DateTime(2025, 2, 10), 44);

    // Sets the marker to the 5 that Marked looks for by default, so the searches below state only
    // their conditions.
    const auto filter = [&](HistoryFilterSearch search) {
        search.MarkerValue = 5;
        return Marked(BuildHistoryFilterSQL(search));
    };
    EXPECT_EQ(filter({.Codes = "2000,1999"}), QStringList{"ann@example.org"});
    EXPECT_EQ(filter({.Codes = "8000"}), QStringList{"bob@example.org"});
    // Not selects members without such a row, which includes cy, who has no history at all.
    EXPECT_EQ(filter({.Codes = "2000", .Not = true}), (QStringList{"bob@example.org", "cy@example.org"}));
    // Neither a date nor codes: any history row.
    EXPECT_EQ(filter({}), (QStringList{"ann@example.org", "bob@example.org"}));
    EXPECT_EQ(filter({.DateEvaluator = SearchEvaluator::Greater, .Date = "2025-03-01"}),
              QStringList{"ann@example.org"});
    // Codes and date must both hold. Bob has code 8000, but his row is from February, so nobody is
    // marked.
    EXPECT_EQ(filter({.Codes = "8000", .DateEvaluator = SearchEvaluator::Greater, .Date = "2025-03-01"}),
              QStringList{});

    // Bob and cy get 3 and ann stays at 0. RestrictTo then looks only among those with 3, and of
    // these only bob has history.
    dm.DBQV.Execute("UPDATE qvn_main SET SearchHit = 3 WHERE Email <> 'ann@example.org'");
    EXPECT_EQ(Marked(BuildHistoryFilterSQL({.MarkerValue = 5, .RestrictTo = 3})), QStringList{"bob@example.org"});

    // The name selects the code of bob's row, 8000, and 44 is the DetailID stored with it.
    EXPECT_EQ(Marked(BuildHistoryMemberUpdateSQL({.MarkerValue = 5, .SearchName = "Read Message", .SentLogId = 44})),
              QStringList{"bob@example.org"});
    EXPECT_THROW(BuildHistoryMemberUpdateSQL({.SearchName = "Opened"}), EError);
    // The setting is read when the SQL is built. With 0 only code 8003 counts as a response; with
    // 2 the codes 8004 and 8005 count too.
    Instance<TMessageTrackingSettings>().AutoSetResponseMethod = 0;
    EXPECT_TRUE(BuildHistoryMemberUpdateSQL({.SearchName = "Responded to Message"}).contains("IN (8003))"));
    Instance<TMessageTrackingSettings>().AutoSetResponseMethod = 2;
    EXPECT_TRUE(BuildHistoryMemberUpdateSQL({.SearchName = "Responded to Message"}).contains("IN (8004,8005,8003))"));
}

TEST_F(HistoryFiltersTest, DeletesAndMovesHistoryRows)
{
    prompts.Beeps = 0;
    // ID 0 means no row is selected: the call beeps and returns false without asking anything.
    EXPECT_FALSE(DeleteHistoryItem(0));
    EXPECT_EQ(prompts.Beeps, 1);

    // This row is from 2020, outside the March 2025 filter set below, and must be deletable all
    // the same.
    const int hidden = AddHistory(15001, {}, 1009, DateTime(2020, 1, 1));
    AddHistory(15001, {}, 1009, DateTime(2025, 3, 1));
    FilterHistoryByMonth(3, 2025, false);
    prompts.Expect("Are you sure you want to delete the selected history item?", Answer::Yes);
    EXPECT_TRUE(DeleteHistoryItem(hidden));
    EXPECT_EQ(HistoryCodes().size(), 1);
    // The row is already gone, but the question still comes first and the failure shows only after
    // the Yes.
    prompts.Expect("Are you sure you want to delete the selected history item?", Answer::Yes);
    prompts.Expect("An error was encountered deleting your history: History not found!");
    EXPECT_FALSE(DeleteHistoryItem(hidden));

    // Moves the one remaining row to member 15002. Detaching then sets its UserID to 0 and keeps
    // the row.
    EXPECT_TRUE(ReassignHistory(15001, 15002));
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT COUNT(*) FROM qvn_hist WHERE UserID = 15002").AsInteger(), 1);
    EXPECT_TRUE(DetachHistory(15002));
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT COUNT(*) FROM qvn_hist WHERE UserID = 0").AsInteger(), 1);
}

TEST_F(HistoryFiltersTest, ImportsGoodLinesAndAsksAboutBadOnes)
{
    const int ann = AddMember("ann@example.org");
    // The third field is either a code or a note. A note becomes 1009 without an address and 14012
    // with one. The blank line is skipped silently, and a quoted field may run over a line break.
    const QString file = WriteFile("history.csv", "3/12/2025 10:30 AM,,Called about the invoice\r\n"
                                                  "3/12/2025,ann@example.org,\"Note, with a comma\r\nand a line\"\r\n"
                                                  "\r\n"
                                                  "3/12/2025,ann@example.org,999\r\n"
                                                  "3/12/2025,ann@example.org,20001\r\n"
                                                  "bad date,ann@example.org,1000\r\n"
                                                  "3/12/2025,ann@example.org,1000,Detail four\r\n"
                                                  "3/12/2025,ann@example.org,20000,D,42\r\n"
                                                  "3/12/2025,only two\r\n");
    prompts.Expect("Invalid History Index: 999", Answer::Yes);
    // Yes skips one bad line and goes on. YesToAll also silences the questions for the bad date
    // and the short line that follow, leaving four good lines.
    prompts.Expect("Invalid History Index: 20001", Answer::YesToAll);
    prompts.Expect("4 items were imported into history.");
    ImportHistoryFromFile(file);
    EXPECT_FALSE(IsProgressShown());

    EXPECT_EQ(HistoryCodes(), (QList<int>{1009, 14012, 1000, 20000}));
    Table& history = dm.tblHistory;
    history.First();
    EXPECT_EQ(history.Get(History::Detail), "Called about the invoice");
    EXPECT_EQ(history.Get(History::Date), DateTime(2025, 3, 12, 10, 30));
    EXPECT_EQ(history.Get(History::UserID), 0);
    history.Next();
    EXPECT_EQ(history.Get(History::Detail), "Note, with a comma\r\nand a line") << "a quoted detail over two lines";
    EXPECT_EQ(history.Get(History::UserID), ann);
    history.Next();
    EXPECT_EQ(history.Get(History::Detail), "Detail four");
    // The line has no fifth field, so DetailID falls back to 0.
    EXPECT_EQ(history.Get(History::DetailID), 0);
    history.Next();
    EXPECT_EQ(history.Get(History::DetailID), 42);
}

TEST_F(HistoryFiltersTest, AnImportCountsOnlyTheRowsWrittenAndStopsWhenAsked)
{
    const QString file = WriteFile("history.csv", "3/12/2025,,1000\r\nwrong\r\n3/12/2025,,1001\r\n");
    // No stops the import at the second line. The row before it stays and is counted, and the good
    // line after it is not imported.
    prompts.Expect("Line does not have sufficient fields", Answer::No);
    prompts.Expect("1 items were imported into history.");
    ImportHistoryFromFile(file);
    EXPECT_EQ(HistoryCodes(), QList<int>{1000});

    // With history disabled the two good lines write no rows, so the import reports no valid
    // entries even though the bad line was skipped.
    Instance<TDatabaseSettings>().DisableHistory = true;
    prompts.Expect("Line does not have sufficient fields", Answer::Yes);
    prompts.Expect("No valid entries were found in your file.");
    ImportHistoryFromFile(file);

    prompts.Expect("An error was encountered importing your history entries: Import file is empty");
    ImportHistoryFromFile(WriteFile("empty.csv", ""));
}
