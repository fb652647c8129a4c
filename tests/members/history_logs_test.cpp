/*
 * Checks the rules behind the history window's tabs: filter texts, status line, month steps and
 * command states. The filter tests store rows and read back which addresses pass, so they judge
 * what a filter selects and not how it is worded. The other tests call functions that take plain
 * values and need no database. Tabs are passed as numbers, and the same number selects both the
 * wording and the commands.
 */
#include "database/tables.h"
#include "members/history_logs.h"
#include "tests/support/list_test.h"

#include <algorithm>

namespace {

class HistoryLogsTest : public ListTest {
protected:
    void AddHistory(const QString& email, int code)
    {
        Table& history = dm.tblHistory;
        history.Append();
        history.Set(History::Email, email);
        history.Set(History::HistoryCode, code);
        history.Set(History::Date, DateTime(2025, 3, 4, 10, 0));
        history.Post();
    }

    // The action tells the kinds of row apart: in these tests 1 is a subscribe, -1 an unsubscribe
    // and -3 a vacation.
    void AddPending(const QString& email, int action)
    {
        Table& pending = dm.tblPending;
        pending.Append();
        pending.Set(Pending::Email, email);
        pending.Set(Pending::Action, action);
        pending.Post();
    }

    /// The addresses that a filter lets through, in row order.
    static QStringList Shown(Table& table, const QString& filter)
    {
        table.SetFilter(filter);
        // An empty filter text switches filtering off and would show every row. A search that
        // should find nothing must therefore return a condition that no row meets.
        table.SetFiltered(!filter.isEmpty());
        QStringList shown;
        for (table.First(); !table.Eof(); table.Next())
            shown << table.FieldByName("Email").AsString();
        return shown;
    }
};

TEST_F(HistoryLogsTest, FindingAnAddressOrDomainMatchesWhatTheUserMeansWhateverQuotesItHolds)
{
    AddHistory("ann.o'brien@example.org", 9001);
    AddHistory("BOB@Sample.NET", 9001);
    AddHistory("carol@example.org", 9001);
    AddHistory("dave@example.org", 6020);  // a group's copy of a list-wide event, never listed here
    // With valid true the text is a whole address; otherwise it may match any part, before or
    // after the @. Case is ignored and asterisks are dropped, so "*" counts as empty. Quotes are
    // part of the text searched for: "x') OR (1=1" finds no row, and "o'brien" finds one.
    const struct {
        const char* text;
        bool valid;
        QStringList expected;
    } cases[] = {
        {"sample", false, {"BOB@Sample.NET"}},
        {"*EXAMPLE*", false, {"ann.o'brien@example.org", "carol@example.org"}},
        {"o'brien", false, {"ann.o'brien@example.org"}},
        {"ann.o'brien@example.org", true, {"ann.o'brien@example.org"}},
        {"bob@sample.net", true, {"BOB@Sample.NET"}},
        {"x') OR (1=1", false, {}},
        {"", false, {}},
        {"*", false, {}},
    };
    for (const auto& [text, valid, expected] : cases)
        EXPECT_EQ(Shown(dm.tblHistory, HistoryAddressSearchFilter(text, valid)), expected) << text;
}

TEST_F(HistoryLogsTest, ThePendingTabsTellTheirRowsApartAndAnEmptyFindShowsNothing)
{
    AddPending("sub@example.org", 1);
    AddPending("unsub@example.org", -1);
    AddPending("away@example.org", -3);
    // The first argument chooses between showing the whole tab, 0, and finding an address, 1.
    EXPECT_EQ(Shown(dm.tblPending, DoubleOptInFilter(0, {})), QStringList({"sub@example.org", "unsub@example.org"}));
    EXPECT_EQ(Shown(dm.tblPending, VacationFilter(0, {})), QStringList({"away@example.org"}));
    EXPECT_EQ(Shown(dm.tblPending, DoubleOptInFilter(1, "UNSUB")), QStringList({"unsub@example.org"}));
    // The address matches, but the row is a vacation, so the find stays within the rows of its own
    // tab.
    EXPECT_EQ(Shown(dm.tblPending, DoubleOptInFilter(1, "away")), QStringList());
    EXPECT_EQ(Shown(dm.tblPending, VacationFilter(1, {})), QStringList());
    EXPECT_EQ(Shown(dm.tblPending, VacationFilter(1, "it's")), QStringList());
}

TEST(HistoryLogs, TheStatusLineCountsTheSelectionButTakesItsPluralFromTheTable)
{
    EXPECT_EQ(HistoryStatusText(5, 1, 0), "1 History Item");
    // Two selected rows replace the total of 50. A single selected row is not counted as a
    // selection, so the next case shows 12,345.
    EXPECT_EQ(HistoryStatusText(3, 50, 2), "2 Selected Removed Members");
    EXPECT_EQ(HistoryStatusText(0, 12345, 1), "12,345 Processing Errors");
    // The noun is singular because the table holds one row.
    EXPECT_EQ(HistoryStatusText(1, 1, 1), "1 Pending Confirmation");
}

TEST(HistoryLogs, TheSentMailFilterOffersSmsTextsOnlyWhileSmsSendingIsOn)
{
    EXPECT_EQ(SentMailFilterCodes(false), QList<int>({0, 1, 2, 3, 5}));
    // Code 4 is the SMS entry; it takes its place before 5, and the other codes keep their
    // numbers.
    EXPECT_EQ(SentMailFilterCodes(true), QList<int>({0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(SentMailFilterCaption(5), "Find Message");
}

TEST(HistoryLogs, MonthsStepAcrossYearsAndStopAtTheListedEnds)
{
    // The listed years run from 2000 to 2026. A step past either end gives no month, which is
    // shown here as "beep".
    const auto step = [](int month, int year, bool forward) {
        const std::optional<LogMonth> next = StepLogMonth({month, year}, forward, 2000, 2026);
        return next ? QString("%1/%2").arg(next->Month).arg(next->Year) : QString("beep");
    };
    EXPECT_EQ(step(12, 2024, true), "1/2025");
    EXPECT_EQ(step(1, 2025, false), "12/2024");
    EXPECT_EQ(step(12, 2026, true), "beep");
    EXPECT_EQ(step(1, 2000, false), "beep");
}

TEST(HistoryLogs, EachTabShowsItsOwnCommandsAndEnablesThemByTheSelectionAndTheCurrentRow)
{
    // Looks a command up by name in the computed list. A missing command is reported as a failure
    // and gives a default state.
    const auto state = [](const HistoryCommandInput& input, const QString& name) {
        const std::vector<HistoryCommandState> states = ComputeHistoryCommandStates(input);
        const auto found =
            std::find_if(states.begin(), states.end(), [&](const HistoryCommandState& s) { return s.Name == name; });
        EXPECT_NE(found, states.end()) << name.toStdString();
        return found == states.end() ? HistoryCommandState{} : *found;
    };
    // An unrecognised message cannot be edited, but it can be viewed.
    const HistoryCommandInput unknown{.Tab = 0, .Selection = true, .CurrentErrorType = -111};
    EXPECT_FALSE(*state(unknown, "actErrorEditAndReprocess").Enabled);
    EXPECT_TRUE(*state(unknown, "actHistoryViewMessage").Visible);
    EXPECT_FALSE(*state(unknown, "actErrorAddToUnsub").Enabled);
    // The same selection enables the command for error type 121 but not for -111, so the current
    // row decides and not only the selection.
    EXPECT_TRUE(*state({.Tab = 0, .Selection = true, .CurrentErrorType = 121}, "actErrorAddToUnsub").Enabled);
    // Only the history that the user wrote may be edited.
    EXPECT_TRUE(*state({.Tab = 5, .Selection = true, .CurrentHistoryCode = 14003}, "actHistoryEditEntry").Enabled);
    // The tab and selection are unchanged; only the code differs, so 9001 is refused as a row that
    // the program wrote.
    EXPECT_FALSE(*state({.Tab = 5, .Selection = true, .CurrentHistoryCode = 9001}, "actHistoryEditEntry").Enabled);
    // Vacations are switched off, not deleted; the month steps only in the month view and not past this month.
    EXPECT_FALSE(*state({.Tab = 2, .Selection = true}, "actHistoryDelete").Enabled);
    // Visible is optional. Having no value means that the tab says nothing about the command's
    // visibility, which is not the same as hiding it.
    EXPECT_FALSE(state({.Tab = 2, .Selection = true}, "actHistoryDelete").Visible.has_value());
    EXPECT_TRUE(*state({.Tab = 5, .MonthView = true}, "actHistoryPreviousMonth").Enabled);
    // The step forward is disabled only because the current month is showing; the step back above
    // needs just the month view.
    EXPECT_FALSE(*state({.Tab = 5, .MonthView = true, .ShowingCurrentMonth = true}, "actHistoryNextMonth").Enabled);
    EXPECT_FALSE(*state({.Tab = 4, .Selection = true}, "actSendLogResendMessage").Visible);
    // The caption is built around the tab's title, so the title has to be passed in along with the
    // tab number.
    EXPECT_EQ(*state({.Tab = 3, .TabTitle = "Removed Members"}, "actPrintHistory").Caption, "Print Removed Members...");
    EXPECT_TRUE(*state({.Tab = 3}, "actImportUndeliverables").Visible);
    EXPECT_FALSE(*state({.Tab = 3}, "actImportHistory").Visible);
}

}  // namespace
