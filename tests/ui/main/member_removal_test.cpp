// Removing a member in the real window, with the program's own connections and the real removal question.

#include "app/connect_layers.h"
#include "database/tables.h"
#include "members/membership.h"
#include "sending/recipient_list_build.h"
#include "sending/recipient_table.h"
#include "tests/members/group_fixture.h"
#include "tests/ui/support/window_driver.h"
#include "ui/connect_windows.h"
#include "ui/controls/data_grid.h"
#include "ui/main/action_catalogue.h"
#include "ui/main/display_modes.h"
#include "ui/main/main_window.h"
#include "ui/main/member_grid.h"
#include "ui/main/mode_tree.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>

namespace {

class MemberRemovalTest : public GroupListTest {
protected:
    int news = NewGroup("News");
    int ann = AddMember("ann@example.org");
    int bob = AddMember("bob@example.org");
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<WindowDriver> driver;
    ScriptedPrompts* answers = nullptr;

    MemberRemovalTest()
    {
        AddUserToGroup(ann, news);
        AddUserToGroup(bob, news);
        ConnectLayers();
        ConnectWindows();
        answers = &Provide<Prompts, ScriptedPrompts>();
        dm.DatabaseOpen = true;
        window = std::make_unique<MainWindow>();
        window->resize(1100, 700);
        driver = std::make_unique<WindowDriver>(*window);
        window->Tree().BuildModeTree();
        window->Display().SelectDisplayMode(dmAllMembers, {}, false);
        window->Members().AttachDataSource(true);
    }
    ~MemberRemovalTest() override
    {
        driver.reset();
        window.reset();
        dm.DatabaseOpen = false;
    }

    /// Focuses the member's row and presses Delete, answering the removal question with the reason.
    void RemoveByKey(int member, const QString& reason)
    {
        DataGrid& grid = *window->Members().Grid();
        grid.RefreshData();
        const int row = grid.RowOfKey(member);
        ASSERT_GE(row, 0);
        grid.ClearSelection();
        grid.SetFocusedRow(row);
        grid.SelectRow(row);
        grid.setFocus();
        ASSERT_TRUE(driver->WaitFor([&] { return QApplication::focusWidget() != nullptr; }, "the grid's focus"));
        QWidget* rows = QApplication::focusWidget();
        ASSERT_TRUE(driver->WaitFor([&] { return window->Actions().Action("actRemoveMember")->isEnabled(); },
                                    "the removal command"));
        const ExpectedDialog dialog([&](WindowDriver& box) {
            box.Pick("cmbReason", reason);
            box.Click("btnYes");
        });
        QTest::keyClick(rows, Qt::Key_Delete);
    }

    /// The addresses that a mailing to every member would go to now.
    QStringList MailingRecipients()
    {
        EXPECT_FALSE(CreateOrLoadSendMailTable({}).isEmpty());
        dm.tblMain.SetFiltered(false);
        EXPECT_TRUE(BuildRecipientList(MemberRecipientBuild{}));
        QStringList addresses;
        Table& rows = *dm.tblSendList;
        for (rows.First(); !rows.Eof(); rows.Next())
            addresses << rows.Get(SendList::Email);
        return addresses;
    }
};

TEST_F(MemberRemovalTest, AMemberUnsubscribedLeavesEveryGroupIntoTheRemovedListAndGetsNoMoreMail)
{
    RemoveByKey(bob, "Member Unsubscribed");

    EXPECT_FALSE(IsMember(bob));
    EXPECT_EQ(Links(news), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_rmvd WHERE Email = 'bob@example.org' AND WasBounce = 0"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_hist WHERE Email = 'bob@example.org' AND HistoryCode = 11002"), 1);
    EXPECT_EQ(MailingRecipients(), QStringList{"ann@example.org"});
}

TEST_F(MemberRemovalTest, AnUnsubscriptionThatIsRefusedSaysWhyAndKeepsTheMember)
{
    // Entered while members needed no address; now that they do, an address-less member cannot be unsubscribed.
    const int cy = AddMember("");
    dm.tblMain.FindId(cy);
    dm.tblMain.Edit();
    dm.tblMain.Set(Member::FullName, "Cy Young");
    dm.tblMain.Post();
    AddUserToGroup(cy, news);
    answers->Expect("The member, Cy Young, could not be unsubscribed from all groups:\n\nNot Processed: Invalid "
                    "E-mail Address");

    RemoveByKey(cy, "Member Unsubscribed");

    EXPECT_TRUE(IsMember(cy));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_rmvd"), 0);
}

}  // namespace
