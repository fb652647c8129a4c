/*
 * Drives the group choice dialog through its widgets and checks the group list and exclude flag
 * that come back. The fixture supplies three groups, and a script is queued with ExpectedDialog
 * before the call that opens the dialog, because that call returns only once the dialog has
 * closed. Two tests call PromptToSelectGroups directly; the last goes through MessageWindowLinks,
 * so the choice lands in a real main window and the next choice starts from there.
 */
#include "members/group_editing.h"
#include "tests/support/list_hosts.h"
#include "tests/support/list_test.h"
#include "tests/ui/support/window_driver.h"
#include "ui/controls/check_tree_view.h"
#include "ui/controls/link_label.h"
#include "ui/main/display_mode.h"
#include "ui/main/display_modes.h"
#include "ui/main/group_panel.h"
#include "ui/main/main_window.h"
#include "ui/members/group_select_multiple_dialog.h"
#include "ui/sending/send_message_window.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTest>

namespace {

class GroupSelectMultipleTest : public ListTest {
protected:
    GroupSelectMultipleTest()
    {
        UseListHosts();
        for (const char* name : {"News", "Offers", "Staff"})
            CreateGroup({.Name = name});
    }

    // Only adds ticks. Groups the dialog opened with stay checked, so the choice becomes the
    // starting groups plus these names.
    static void Check(WindowDriver& dialog, const QStringList& names)
    {
        auto& tree = dialog.Find<TVtjvCheckTreeView>("trvGroups");
        for (const QString& name : names)
            tree.CheckNode(tree.FindNodeByText(name), true);
    }

    static void ClickLink(WindowDriver& dialog, const QString& name)
    {
        QTest::mouseClick(&dialog.Find<TLinkLabel>(name), Qt::LeftButton);
    }

    static QString Screenshot(const QString& name)
    {
        return qEnvironmentVariable("QUORVANE_SCREENSHOTS", QDir::tempPath()) + '/' + name;
    }
};

TEST_F(GroupSelectMultipleTest, TheChoiceCountsTheCheckedGroupsOnly)
{
    // The last two columns are what the caller's variables must hold afterwards. "News" at the
    // start plus a tick on Staff gives "News,Staff", while ticking all three gives "ALL GROUPS"
    // instead of a list of names.
    const struct {
        const char* start;
        bool startExclude;
        QStringList check;
        bool exclude;
        const char* groups;
        bool excluded;
    } cases[] = {
        {"News", false, {"Staff"}, false, "News,Staff", false},
        {"", false, {"News", "Offers", "Staff"}, false, "ALL GROUPS", false},
        {"Offers", false, {}, true, "Offers", true},
        {"Staff", true, {"News"}, true, "News,Staff", true},
        // Excluding nothing sends to everybody.
        {"", true, {}, true, "ALL GROUPS", false},
    };
    for (const auto& c : cases) {
        // Both variables carry the starting choice in and the result out, so each case needs its
        // own fresh pair.
        QString groups = c.start;
        bool exclude = c.startExclude;
        const ExpectedDialog dialog([&](WindowDriver& window) {
            EXPECT_EQ(window.Find<TVtjvCheckTreeView>("trvGroups").CheckedText(), c.start) << c.start;
            EXPECT_EQ(window.Find<QComboBox>("cmbGroupSelection").currentIndex(), c.startExclude ? 1 : 0);
            Check(window, c.check);
            window.Pick("cmbGroupSelection", c.exclude ? "Exclude selected Groups" : "Send to selected Groups");
            window.Accept();
        });
        // A dialog that was not accepted would make the two checks below meaningless, so a failure
        // here ends the test.
        ASSERT_TRUE(PromptToSelectGroups(nullptr, groups, exclude, "Select the groups:")) << c.groups;
        EXPECT_EQ(groups, c.groups);
        EXPECT_EQ(exclude, c.excluded) << c.groups;
    }
}

TEST_F(GroupSelectMultipleTest, SendingToNoCheckedGroupIsRefusedAndCancelKeepsTheChoice)
{
    QString groups = "Offers";
    bool exclude = false;
    const QString shot = Screenshot("select-groups.png");
    const ExpectedDialog dialog([&](WindowDriver& window) {
        EXPECT_EQ(window.Find<QLabel>("lblHeading").text(), "Select the groups the message will be sent to:");
        window.SaveScreenshot(shot);
        auto& tree = window.Find<TVtjvCheckTreeView>("trvGroups");
        ClickLink(window, "lnkDeselectAll");
        // A selected group that is not checked is no choice.
        tree.setCurrentItem(tree.FindNodeByText("News"));
        // The message appears inside Accept, so it has to be expected first.
        prompts.Expect("You have not selected any groups.");
        window.Accept();
        EXPECT_TRUE(window.Find<QWidget>("dlgGroupSelectMultiple").isVisible());
        // At the moment of cancelling all three groups are checked, which differs from the
        // starting "Offers". Unchanged variables afterwards therefore show that Cancel writes
        // nothing back.
        ClickLink(window, "lnkSelectAll");
        EXPECT_EQ(tree.CheckedCount(), 3);
        window.Cancel();
    });
    EXPECT_FALSE(PromptToSelectGroups(nullptr, groups, exclude, "Select the groups the message will be sent to:"));
    EXPECT_EQ(groups, "Offers");
    EXPECT_FALSE(exclude);
}

TEST_F(GroupSelectMultipleTest, TheMessageWindowsGroupChoiceShowsTheChosenGroupsInTheMainWindow)
{
    dm.DatabaseOpen = true;
    MainWindow window;
    WindowDriver driver(window);
    const ExpectedDialog dialog([&](WindowDriver& select) {
        Check(select, {"News", "Staff"});
        select.Pick("cmbGroupSelection", "Exclude selected Groups");
        select.Accept();
    });
    // SelectGroups takes only the heading, so the result has to be read from the main window's
    // display mode and group panel.
    ASSERT_TRUE(Instance<MessageWindowLinks>().SelectGroups("Select the groups the message will be sent to:"));
    EXPECT_EQ(window.Display().GetDisplayMode(), dmGroups);
    QString checked;
    window.Groups().GetCheckedGroupNames(checked);
    EXPECT_EQ(checked, "News,Staff");
    // False is the main window's form of "Exclude selected Groups"; the next dialog turns it back
    // into index 1.
    EXPECT_FALSE(window.Groups().ShowMembersOfGroups());

    // The next choice starts from what the main window shows; Cancel leaves it as it is.
    const ExpectedDialog again([&](WindowDriver& select) {
        EXPECT_EQ(select.Find<TVtjvCheckTreeView>("trvGroups").CheckedText(), "News,Staff");
        EXPECT_EQ(select.Find<QComboBox>("cmbGroupSelection").currentIndex(), 1);
        select.Cancel();
    });
    EXPECT_FALSE(Instance<MessageWindowLinks>().SelectGroups("Select the groups the message will be sent to:"));
    EXPECT_FALSE(window.Groups().ShowMembersOfGroups());
}

}  // namespace
