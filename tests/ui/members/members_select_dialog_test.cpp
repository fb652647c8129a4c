/*
 * Opens the member selection dialog on a small list and checks the entries that
 * PromptToSelectMembers hands back. The fixture fills the member table and one group before each
 * test. A test first sets up an ExpectedDialog whose handler works the window and then calls the
 * prompt, because the call returns only once the handler has accepted or cancelled. The Boolean
 * result tells the two apart.
 */
#include "database/tables.h"
#include "members/group_editing.h"
#include "members/membership.h"
#include "platform/program_state.h"
#include "tests/support/list_hosts.h"
#include "tests/support/list_test.h"
#include "tests/ui/support/window_driver.h"
#include "ui/controls/check_tree_view.h"
#include "ui/controls/data_grid.h"
#include "ui/members/members_select_dialog.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

QString Screenshot(const QString& name)
{
    return qEnvironmentVariable("QUORVANE_SCREENSHOTS", QDir::tempPath()) + '/' + name;
}

// Five rows make four distinct entries, as Cho Kim's two rows differ only in the mobile number.
// Ann and Cho's first row have a number; Ann and Bob belong to News. The counts in the tests rest
// on this.
class MembersSelectTest : public ListTest {
protected:
    MembersSelectTest()
    {
        UseListHosts();
        dm.DatabaseOpen = true;
        // The group comes first, because Add needs its number in news.
        news = CreateGroup({.Name = "News", .UsersCanSendTo = true});
        Add("ann.lee@example.org", "Ann Lee", "+44 7700 900123", true);
        Add("bob.ray@example.net", "", "", true);
        // The same name and address twice is one entry.
        Add("cho.kim@example.com", "Cho Kim", "+1 202 555 0143", false);
        Add("cho.kim@example.com", "Cho Kim", "", false);
        Add("dan.ortiz@example.org", "Dan Ortiz", "", false);
    }

    void Add(const QString& email, const QString& name, const QString& mobile, bool inNews)
    {
        dm.tblMain.Append();
        dm.tblMain.Set(Member::Email, email);
        dm.tblMain.Set(Member::FullName, name);
        if (!mobile.isEmpty())
            dm.tblMain.Set(Member::Mobile, mobile);
        // Every member starts tagged, yet the first test expects two clicks to give two selected
        // members, so the dialog must not take these marks as its own checks.
        dm.tblMain.Set(Member::Tagged, true);
        dm.tblMain.Post();
        if (inNews)
            AddUserToGroup(static_cast<int>(dm.tblMain.LastInsertId()), news);
    }

    static void ClickCheck(WindowDriver& window, int row)
    {
        auto& grid = window.Find<DataGrid>("dxgMembers");
        grid.SetFocusedRow(row);
        QTableView& view = grid.View();
        // visualRect answers in viewport coordinates, so the click below goes to the viewport and
        // not to the view.
        const QRect cell = view.visualRect(view.model()->index(row, 0));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }

    // Column 1 holds the entry text, column 0 the check box. The first match wins, so only the
    // upper of Cho Kim's rows is found; -1 means no such row.
    static int RowOf(WindowDriver& window, const QString& text)
    {
        auto& grid = window.Find<DataGrid>("dxgMembers");
        for (int row = 0; row < grid.RowCount(); ++row)
            if (grid.CellText(row, 1) == text)
                return row;
        return -1;
    }

    int news = -1;
};

TEST_F(MembersSelectTest, TheCheckedMembersComeBackAsNameAndAddressEachOnce)
{
    // An entry already in the list must stay, in front of the added ones.
    QStringList result{"first@example.org"};
    const ExpectedDialog dialog([](WindowDriver& window) {
        window.Find<QTabWidget>("pgcSource").setCurrentIndex(0);
        ASSERT_EQ(window.Find<DataGrid>("dxgMembers").RowCount(), 5);
        ClickCheck(window, RowOf(window, "bob.ray@example.net"));
        ClickCheck(window, RowOf(window, "Cho Kim <cho.kim@example.com>"));
        EXPECT_EQ(window.Find<QLabel>("lblSelection").text(), "2 Members Selected");
        SaveScreenshot(window.Window(), Screenshot("members-select.png"));
        window.Accept();
    });
    ASSERT_TRUE(PromptToSelectMembers(nullptr, result, false));
    EXPECT_EQ(result, QStringList({"first@example.org", "bob.ray@example.net", "Cho Kim <cho.kim@example.com>"}));
    // The stored check marks stay as they were.
    dm.tblMain.First();
    EXPECT_TRUE(dm.tblMain.Get(Member::Tagged));
}

TEST_F(MembersSelectTest, CheckingAllTakesEveryMemberAndNothingIsNoChoice)
{
    // Accepting with nothing checked brings this message and keeps the window open, which the rest
    // of the handler needs.
    prompts.Expect("You have not selected any members.");
    QStringList result;
    const ExpectedDialog dialog([](WindowDriver& window) {
        window.Find<QTabWidget>("pgcSource").setCurrentIndex(0);
        window.Accept();
        auto* dialog = dynamic_cast<TdlgMembersSelect*>(&window.Window());
        ASSERT_NE(dialog, nullptr);
        // All five rows get a check, but the label counts four, since Cho Kim's rows give the same
        // entry.
        dialog->SetChecks(true, true);
        EXPECT_EQ(window.Find<QLabel>("lblSelection").text(), "4 Members Selected");
        dialog->SetChecks(false, true);
        EXPECT_EQ(dialog->Selection().size(), 0);
        window.Cancel();
    });
    EXPECT_FALSE(PromptToSelectMembers(nullptr, result, false));
}

TEST_F(MembersSelectTest, MobileModeShowsOnlyMembersWithANumber)
{
    QStringList result;
    const ExpectedDialog dialog([](WindowDriver& window) {
        window.Find<QTabWidget>("pgcSource").setCurrentIndex(0);
        auto& grid = window.Find<DataGrid>("dxgMembers");
        EXPECT_EQ(grid.RowCount(), 2);
        ClickCheck(window, 0);
        window.Accept();
    });
    ASSERT_TRUE(PromptToSelectMembers(nullptr, result, true));
    ASSERT_EQ(result.size(), 1);
    // Either member with a number may be in the clicked row, so the test does not depend on the
    // sort order.
    EXPECT_TRUE(result[0] == "Ann Lee <+44 7700 900123>" || result[0] == "Cho Kim <+1 202 555 0143>")
        << result[0].toStdString();
}

TEST_F(MembersSelectTest, FindGoesForwardAndBeepsWhenNothingMatches)
{
    const ExpectedDialog dialog([&](WindowDriver& window) {
        window.Find<QTabWidget>("pgcSource").setCurrentIndex(0);
        auto& grid = window.Find<DataGrid>("dxgMembers");
        window.Type("edtFind", "example.org");
        window.Click("btnFind");
        const int first = grid.FocusedRow();
        EXPECT_TRUE(grid.CellText(first, 1).contains("example.org"));
        window.Click("btnFind");
        const int second = grid.FocusedRow();
        // Ann and Dan both match; the second search has to go on below the first hit instead of
        // finding it again.
        EXPECT_GT(second, first);
        EXPECT_TRUE(grid.CellText(second, 1).contains("example.org"));

        // Beeps is a running count, so the test compares it with the value from before the failed
        // search.
        const int beeps = prompts.Beeps;
        window.Type("edtFind", "nobody");
        window.Click("btnFind");
        EXPECT_EQ(prompts.Beeps, beeps + 1);
        EXPECT_EQ(grid.FocusedRow(), second);
        EXPECT_FALSE(window.Find<QPushButton>("btnFind").isEnabled());
        window.Cancel();
    });
    QStringList result;
    PromptToSelectMembers(nullptr, result, false);
}

TEST_F(MembersSelectTest, TheGroupsPageGivesTheMembersOfTheCheckedGroupsAndIsRememberedForNextTime)
{
    QStringList result;
    const ExpectedDialog dialog([](WindowDriver& window) {
        window.Find<QTabWidget>("pgcSource").setCurrentIndex(1);
        auto& tree = window.Find<TVtjvCheckTreeView>("trvGroups");
        tree.CheckNode(tree.FindNodeByText("News"), true);
        EXPECT_EQ(window.Find<QLabel>("lblGroupsSelected").text(), "1 Groups Selected");
        SaveScreenshot(window.Window(), Screenshot("members-select-groups.png"));
        window.Accept();
    });
    ASSERT_TRUE(PromptToSelectMembers(nullptr, result, false));
    // Sorting makes the comparison independent of the order in which the group's members come
    // back.
    result.sort();
    EXPECT_EQ(result, QStringList({"Ann Lee <ann.lee@example.org>", "bob.ray@example.net"}));

    const ExpectedDialog again([](WindowDriver& window) {
        EXPECT_EQ(window.Find<QTabWidget>("pgcSource").currentIndex(), 1);
        window.Cancel();
    });
    EXPECT_FALSE(PromptToSelectMembers(nullptr, result, false));
}

}  // namespace
