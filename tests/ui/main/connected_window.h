#pragma once

#include "app/connect_layers.h"
#include "members/membership.h"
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
#include <QTest>

#include <memory>

/// The real main window on a list of two members in the group News, with every connection that the program makes at
/// its start, showing all members.
class ConnectedWindowTest : public GroupListTest {
protected:
    int news = NewGroup("News");
    int ann = AddMember("ann@example.org");
    int bob = AddMember("bob@example.org");
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<WindowDriver> driver;
    /// The answers of the prompts from now on: the program's connections bring the real dialogs.
    ScriptedPrompts* answers = nullptr;

    ConnectedWindowTest()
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
    ~ConnectedWindowTest() override
    {
        driver.reset();
        window.reset();
        dm.DatabaseOpen = false;
    }

    DataGrid& Grid() { return *window->Members().Grid(); }

    /// Makes the member's row the focused and only selected one, with the focus in the grid.
    void FocusMember(int member)
    {
        DataGrid& grid = Grid();
        grid.RefreshData();
        const int row = grid.RowOfKey(member);
        ASSERT_GE(row, 0);
        grid.ClearSelection();
        grid.SetFocusedRow(row);
        grid.SelectRow(row);
        window->activateWindow();
        grid.setFocus();
        ASSERT_TRUE(driver->WaitFor([&] { return QApplication::focusWidget() != nullptr; }, "the grid's focus"));
        ASSERT_TRUE(driver->WaitFor([&] { return window->Actions().Action("actRemoveMember")->isEnabled(); },
                                    "the removal command"));
    }

    /// Presses Delete on the focused member, answering the removal question with the reason.
    void RemoveByKey(const QString& reason)
    {
        const ExpectedDialog dialog([&](WindowDriver& box) {
            box.Pick("cmbReason", reason);
            box.Click("btnYes");
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    }
};
