// What the data module and the controls ask of the windows, seen in the real main window with the program's own
// connections: the captions of a search and of a list's restructuring, the member grid's place over a delete, the
// help of a context number and the refusal of the excluded domain's addresses.

#include "app/main_window_services.h"
#include "database/search_state.h"
#include "database/sql_execution.h"
#include "database/table_actions.h"
#include "tests/ui/main/connected_window.h"
#include "ui/controls/ask_email_dialog.h"
#include "ui/controls/bit_button.h"
#include "ui/controls/check_tree_view.h"
#include "ui/controls/help_viewer.h"
#include "ui/main/group_panel.h"

#include <QDialog>
#include <QVBoxLayout>

namespace {

using WindowSeamsTest = ConnectedWindowTest;

// The caption is back in place by the time the statement returns, so the test records each title
// change and looks at the first one afterwards.
TEST_F(WindowSeamsTest, ASearchShowsItsPercentageInTheActiveWindowAndGivesTheCaptionBack)
{
    // The recursive query counts from 1 to 30000 and makes one member of each number, which gives
    // the update enough work to report its progress.
    dm.DBQV.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
                    "INSERT INTO qvn_main (Email, SearchHit) SELECT 'm' || i || '@example.org', 0 FROM n");
    window->activateWindow();
    // Activation comes from the window system with a delay, and the percentage goes to the active
    // window, so the statement must not start before it.
    ASSERT_TRUE(driver->WaitFor([&] { return QApplication::activeWindow() == window.get(); }, "the active window"));
    const QString caption = window->windowTitle();
    QStringList captions;
    QObject::connect(window.get(), &QWidget::windowTitleChanged, [&](const QString& title) { captions << title; });

    ASSERT_TRUE(ExecuteSQLQuery({.Sql = "UPDATE qvn_main SET SearchHit = 1", .Progress = SqlProgressMode::Searching}));

    ASSERT_FALSE(captions.isEmpty());
    EXPECT_TRUE(captions.first().startsWith("Searching - ")) << captions.first().toStdString();
    EXPECT_TRUE(captions.first().endsWith("%"));
    EXPECT_EQ(window->windowTitle(), caption);
    EXPECT_FALSE(Search().Running);
}

TEST_F(WindowSeamsTest, TheRestructuringOfATableShowsInTheMainWindowsCaption)
{
    // Reports the progress directly, without restructuring a table. The comparison is exact, so
    // the blank at the end of the caption counts.
    QVTableRestructureProgress("qvn_main.dat", 40);
    EXPECT_EQ(window->windowTitle(), "40% of qvn_main.dat Restructured ");
}

TEST_F(WindowSeamsTest, TheGridKeepsItsPlaceOverADeleteAndFocusesTheNeighbour)
{
    // Three padded digits make the alphabetical order of the addresses the same as the numerical
    // one, from m001 to m300.
    dm.DBQV.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                    "INSERT INTO qvn_main (Email, SearchHit) SELECT printf('m%03d@example.org', i), 0 FROM n");
    // The rows were inserted by SQL, past the table object, so the table is refreshed first and
    // then the grid that shows it.
    dm.tblMain.Refresh();
    Grid().RefreshData();
    const int top = 150;
    // Keys are kept instead of row numbers, because the delete moves the later rows up: the member
    // of row 156 then stands in row 155.
    const qint64 deleted = Grid().RowKey(top + 5);
    const qint64 next = Grid().RowKey(top + 6);
    FocusMember(static_cast<int>(deleted));
    // Set after the focus, so that scrolling caused by focusing the row does not decide the place
    // under test.
    Grid().SetTopRow(top);
    RemoveByKey("Admin Delete");
    ASSERT_FALSE(IsMember(static_cast<int>(deleted)));
    EXPECT_EQ(Grid().FocusedKey(), next);
    EXPECT_EQ(Grid().TopRow(), top);
}

TEST_F(WindowSeamsTest, TheHelpButtonShowsThePageOfItsContext)
{
    // A context that has a page of its own opens it by number; 9999 has none and falls back to the
    // contents page.
    const struct {
        int context;
        const char* page;
    } cases[] = {{21, "index21.htm"}, {66, "index66.htm"}, {9999, kHelpContentsPage}};
    for (const auto& [context, page] : cases) {
        QDialog dialog(window.get());
        // The number sits on the dialog, not on the button, so the help button has to find it
        // there when it is clicked.
        dialog.setProperty(kHelpContextProperty, context);
        auto* help = new TVtBitBtn(TBitBtnKind::bkHelp, &dialog);
        help->setObjectName("btnHelp");
        (new QVBoxLayout(&dialog))->addWidget(help);
        WindowDriver box(dialog);
        box.Click("btnHelp");
        HelpViewer* viewer = Instance<HelpWindow>().Viewer;
        ASSERT_NE(viewer, nullptr) << context;
        EXPECT_EQ(viewer->CurrentTopic(), page) << context;
    }
    // The viewer is reached through a shared instance and is not a child of the dialogs, so it has
    // to be removed by hand.
    if (HelpViewer* viewer = Instance<HelpWindow>().Viewer)
        delete viewer;
}

TEST_F(WindowSeamsTest, AnAddressOfTheExcludedDomainIsRefusedWhereverTheProgramAsksForOne)
{
    Instance<ExcludedMailDomain>() = {.Domain = "maker", .ExemptAddress = "support@maker.com"};
    answers->Expect("You have specified a restricted address.");
    TSmtpAddress sender;
    {
        // The inner block ends this expectation before the next one for the same dialog is set up.
        const ExpectedDialog dialog([](WindowDriver& box) {
            box.Type("edtEmail", "sales@maker.com");
            box.Accept();
        });
        EXPECT_FALSE(AskEmailAddress(window.get(), "Your sender address:", sender));
    }
    const ExpectedDialog dialog([](WindowDriver& box) {
        box.Type("edtEmail", "support@maker.com");
        box.Accept();
    });
    EXPECT_TRUE(AskEmailAddress(window.get(), "Your sender address:", sender));
    EXPECT_EQ(sender.Address, "support@maker.com");
}

TEST_F(WindowSeamsTest, OnTheGroupsPageAMemberWhoJoinsOrLeavesACheckedGroupGainsOrLosesItsMark)
{
    const int cid = AddMember("cid@example.org");
    const int sales = NewGroup("Sales");
    AddUserToGroup(cid, sales);
    dm.tblMain.Refresh();
    // Filled after "Sales" was created, so that the tree knows both groups.
    window->Groups().FillGroupTree();
    window->Display().SelectDisplayMode(dmGroups, {}, false);
    TVtjvCheckTreeView& tree = *window->Groups().TreeView();
    tree.UncheckAll();
    // Only "News" is checked, so membership of "Sales" alone gives cid no mark.
    tree.SetNodeChecked(tree.FindNodeByText("News"), true, true);
    window->Groups().SetShowMembersOfGroups(true);
    int count = -1;
    ASSERT_TRUE(window->Groups().SetGroupFilter(count, false));
    // Reads the column from the database, so the result does not depend on what the grid has
    // loaded.
    const auto mark = [&](int member) { return Count("SELECT GroupHit FROM qvn_main WHERE \"Index\" = ?", {member}); };
    // Ann, who is in the checked group, supplies the value of a mark; the checks compare with it
    // and need no fixed number.
    const qint64 marked = mark(ann);
    ASSERT_GT(marked, 0);
    ASSERT_EQ(mark(cid), 0);

    AddUserToGroup(cid, news);
    EXPECT_EQ(mark(cid), marked);
    RemoveUserFromGroup(bob, news);
    EXPECT_EQ(mark(bob), 0);
    // A group that the filter does not show leaves the mark as the other groups set it.
    RemoveUserFromGroup(cid, sales);
    EXPECT_EQ(mark(cid), marked);
}

}  // namespace
