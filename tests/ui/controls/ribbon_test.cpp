/*
 * Builds a small ribbon in a real main window and tests it by sizes, clicks and keys. Actions do
 * the work: they are put into groups, groups into pages, and the tests find the resulting buttons
 * by name and count the triggered signals with spies. Width decides which groups go compact, so a
 * test first calls ShowAtWidth and then looks at the layout. Buttons of a compact group, or of a
 * minimized ribbon's page, are reached through a drop-down frame.
 */
#include "ui/controls/icons.h"
#include "ui/controls/ribbon.h"
#include "ui/controls/ribbon_application_menu.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

/// A window with a ribbon of two pages, like the main window's.
class RibbonTest : public testing::Test {
protected:
    // The order of the groups matters to the tests, because groups go compact from the right:
    // Mailing List, Member, then Tools, which may not go compact. History gets a single group with
    // a shortcut, to be used while its page is hidden.
    RibbonTest()
    {
        ribbon = new Ribbon(&window);
        window.setMenuWidget(ribbon);
        window.setCentralWidget(new QWidget(&window));
        home = ribbon->AddPage("&Home", "tabHome");
        history = ribbon->AddPage("H&istory", "tabHistory");

        list = home->AddGroup("Mailing List", PictureIcon(135), "tpnMailingList");
        newEmail = Action("actNewEmail", "New Email to Mailing List...", 73, QKeySequence(Qt::CTRL | Qt::Key_E));
        auto* communicate = new QMenu(&window);
        communicate->addAction(newEmail);
        communicate->addAction(Action("actNewEmailToFile", "New Email to File...", 30));
        list->AddAction(newEmail, RibbonButtonSize::Large, communicate);
        list->AddAction(Action("actAddAddresses", "Add Addresses...", 90));
        for (const char* name : {"Copy", "Paste", "Find"})
            list->AddAction(Action(QString("act") + name, name, 13), RibbonButtonSize::Small);

        member = home->AddGroup("Member", PictureIcon(188), "tpnMember");
        editMember = Action("actEditMember", "Edit Member...", 188);
        member->AddAction(editMember);
        member->AddAction(Action("actRemoveMember", "Remove", 89));
        vacation = Action("actVacationModeOn", "Vacation", 143);
        vacation->setCheckable(true);
        member->AddAction(vacation, RibbonButtonSize::Small);

        tools = home->AddGroup("Tools", PictureIcon(196), "tpnTools");
        tools->SetCompactable(false);
        tools->AddAction(Action("actOptions", "Options...", 196));

        auto* errors = history->AddGroup("Errors", PictureIcon(218), "tpnErrors");
        reprocess = Action("actErrorReprocess", "Reprocess", 218, QKeySequence(Qt::CTRL | Qt::Key_R));
        errors->AddAction(reprocess);
    }

    // The object name does more than label the action: the button for "actEditMember" is found as
    // "btnEditMember". Without a key the action gets an empty shortcut, which means none.
    QAction* Action(const QString& name, const QString& text, int picture, const QKeySequence& key = {})
    {
        auto* action = new QAction(PictureIcon(picture), text, &window);
        action->setObjectName(name);
        action->setShortcut(key);
        return action;
    }

    // The window must be exposed and its events handled before widths are real. Arrange is then
    // called directly, so the result doesn't hang on a later layout event. It arranges the Home
    // page alone; a test of another page has to arrange that one itself.
    void ShowAtWidth(int width)
    {
        window.resize(width, 400);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
        home->Arrange();
    }

    // Parent of the ribbon and of the actions, so it deletes them and the plain pointers below own
    // nothing.
    QMainWindow window;
    Ribbon* ribbon = nullptr;
    RibbonPage* home = nullptr;
    RibbonPage* history = nullptr;
    RibbonGroup* list = nullptr;
    RibbonGroup* member = nullptr;
    RibbonGroup* tools = nullptr;
    QAction* newEmail = nullptr;
    QAction* editMember = nullptr;
    QAction* vacation = nullptr;
    QAction* reprocess = nullptr;
};

}  // namespace

TEST_F(RibbonTest, NarrowPageCollapsesGroupsFromTheRightAndWideningBringsThemBack)
{
    ShowAtWidth(1200);
    EXPECT_FALSE(list->IsCollapsed());
    EXPECT_FALSE(member->IsCollapsed());

    // Just too narrow for everything: only the last compactable group goes compact.
    const int fullWidth = list->FullWidth() + member->FullWidth() + tools->FullWidth();
    // The sum has no room for the margins and gaps around the groups, so it falls a little short.
    ShowAtWidth(fullWidth);
    EXPECT_FALSE(list->IsCollapsed());
    EXPECT_TRUE(member->IsCollapsed());
    EXPECT_FALSE(tools->IsCollapsed()) << "a group that may not go compact stays whole";

    // Even the compact groups may need more than this; Tools stays whole all the same.
    ShowAtWidth(200);
    EXPECT_TRUE(list->IsCollapsed());
    EXPECT_TRUE(member->IsCollapsed());
    EXPECT_FALSE(tools->IsCollapsed());

    ShowAtWidth(1200);
    EXPECT_FALSE(list->IsCollapsed());
    EXPECT_FALSE(member->IsCollapsed());
}

TEST_F(RibbonTest, RoomLeftByAWideCompactGroupKeepsTheNarrowGroupsAfterItWhole)
{
    // Placed between Errors and Narrow, so going strictly from the right would make Narrow compact
    // before the wide group.
    RibbonGroup* wide = history->AddGroup("Wide", PictureIcon(218), "tpnWide");
    wide->AddAction(Action("actWideFirst", "Reprocess All Entries", 218));
    for (const char* name : {"Add Selected to Unsubscribers", "Show Removal Details", "Edit the Recipient",
                             "Disable Vacation Mode", "Set Vacation Expiry", "Copy to the Clipboard"})
        wide->AddAction(Action(QString("act") + QString(name).remove(' '), name, 13), RibbonButtonSize::Small);
    RibbonGroup* narrow = history->AddGroup("Narrow", PictureIcon(13), "tpnNarrow");
    narrow->AddAction(Action("actNarrow", "Go", 13), RibbonButtonSize::Small);
    // The constructor keeps no pointer to this group, so it is looked up by its name.
    RibbonGroup* errors = ribbon->findChild<RibbonGroup*>("tpnErrors");
    ASSERT_NE(errors, nullptr);

    // Room for Errors whole, the wide group compact and Narrow whole, with 40 pixels for margins
    // and gaps.
    ShowAtWidth(errors->FullWidth() + wide->CollapsedWidth() + narrow->FullWidth() + 40);
    ribbon->SetCurrentPage(history);
    QApplication::processEvents();
    // ShowAtWidth has arranged Home, so History is arranged here once it is the current page.
    history->Arrange();
    // Whole, the wide group needs over 100 pixels more than compact, and the window has 40 to
    // spare, so it can't fit whole.
    ASSERT_GT(wide->FullWidth() - wide->CollapsedWidth(), 100) << "the wide group does not fit whole";
    EXPECT_TRUE(wide->IsCollapsed());
    EXPECT_FALSE(narrow->IsCollapsed()) << "the narrow group fits whole in the room left over";
    EXPECT_FALSE(errors->IsCollapsed());
}

TEST_F(RibbonTest, CollapsedGroupDropsDownButtonsThatStillRunTheirActions)
{
    ShowAtWidth(200);
    ASSERT_TRUE(member->IsCollapsed());
    QSignalSpy edited(editMember, &QAction::triggered);

    QTest::mouseClick(member->CollapsedButton(), Qt::LeftButton);
    // Looked up after the click, when the drop-down must exist.
    auto* dropDown = member->findChild<QFrame*>("frmGroupDropDown");
    ASSERT_NE(dropDown, nullptr);
    ASSERT_TRUE(dropDown->isVisible());
    auto* button = dropDown->findChild<QToolButton*>("btnEditMember");
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);

    EXPECT_EQ(edited.count(), 1);
    EXPECT_FALSE(dropDown->isVisible()) << "running a command closes the drop-down";
    // window() gives the top-level widget around the button, which would be the drop-down if the
    // button were still inside it.
    EXPECT_EQ(button->window(), &window) << "the buttons went back into the group";

    // A toggle keeps its state through the drop-down.
    QTest::mouseClick(member->CollapsedButton(), Qt::LeftButton);
    // The same frame is used again, so closing it has hidden it and not destroyed it.
    QTest::mouseClick(dropDown->findChild<QToolButton*>("btnVacationModeOn"), Qt::LeftButton);
    EXPECT_TRUE(vacation->isChecked());
}

TEST_F(RibbonTest, ShortcutsWorkForActionsOnHiddenPagesAndCollapsedGroups)
{
    ShowAtWidth(200);
    // Shortcuts of a window work while it is the active one, so it is made active before keys are
    // sent.
    QApplication::setActiveWindow(&window);
    QSignalSpy reprocessed(reprocess, &QAction::triggered);
    QSignalSpy mailed(newEmail, &QAction::triggered);
    ASSERT_EQ(ribbon->CurrentPage(), home);

    // Ctrl+R belongs to the History page, which is not current, and Ctrl+E to a group that is
    // compact at this width. The keys go to the window, not to a button.
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_E, Qt::ControlModifier);

    EXPECT_EQ(reprocessed.count(), 1);
    EXPECT_EQ(mailed.count(), 1);
    EXPECT_TRUE(list->IsCollapsed());
}

TEST_F(RibbonTest, HiddenActionsHideTheirButtonsAndHiddenPagesTheirTabs)
{
    ShowAtWidth(1200);
    auto* button = member->findChild<QToolButton*>("btnEditMember");
    ASSERT_NE(button, nullptr);
    const int before = member->FullWidth();
    editMember->setVisible(false);
    // isHidden looks at the button's own flag, so the answer doesn't depend on whether its parents
    // are on screen.
    EXPECT_TRUE(button->isHidden());
    // The width is worked out from the buttons that are shown, so a hidden action makes its group
    // narrower.
    EXPECT_LT(member->FullWidth(), before);
    editMember->setVisible(true);
    EXPECT_FALSE(button->isHidden());

    ribbon->SetCurrentPage(history);
    ribbon->SetPageVisible(history, false);
    EXPECT_EQ(ribbon->CurrentPage(), home) << "hiding the current page turns to the first visible";
    ribbon->SetCurrentPage(history);
    EXPECT_EQ(ribbon->CurrentPage(), home) << "a hidden page cannot be chosen";

    // The tab bar turns to the page beside the hidden one, which here is not the first.
    ribbon->AddPage("&View", "tabView");
    // The page has to be shown again first, because choosing a hidden page is ignored.
    ribbon->SetPageVisible(history, true);
    ribbon->SetCurrentPage(history);
    ribbon->SetPageVisible(history, false);
    EXPECT_EQ(ribbon->CurrentPage(), home) << "also with a later page beside it";
}

TEST_F(RibbonTest, PreparationTurnsToTheFirstPageAndDropsOptionButtonsUnlessKept)
{
    auto* options = Action("actGroupList", "Edit Groups...", 95);
    list->SetOptionAction(options);
    ribbon->SetCurrentPage(history);
    ShowAtWidth(1200);
    auto* optionButton = list->findChild<QToolButton*>("btnGroupOptions");
    ASSERT_NE(optionButton, nullptr);
    EXPECT_FALSE(optionButton->isHidden());

    // The History page is current at this point, so the check that follows shows a real change.
    SetupToolbarPager(*ribbon, false);
    EXPECT_EQ(ribbon->CurrentPage(), home);
    EXPECT_TRUE(optionButton->isHidden());
    // The button comes back, so the call before has hidden it and not removed it.
    SetupToolbarPager(*ribbon, true);
    EXPECT_FALSE(optionButton->isHidden());
}

TEST_F(RibbonTest, MinimizedRibbonDropsItsPageDownFromTheTab)
{
    ShowAtWidth(1200);
    // Taken before minimizing, to compare with the height both while minimized and after.
    const int fullHeight = ribbon->sizeHint().height();
    ribbon->MinimizeAction()->trigger();
    EXPECT_TRUE(ribbon->IsMinimized());
    EXPECT_LT(ribbon->sizeHint().height(), fullHeight);

    QSignalSpy reprocessed(reprocess, &QAction::triggered);
    // Index 1 is the History tab while Home is current, so the click both changes the page and
    // opens it as a drop-down.
    const QRect tab = ribbon->Tabs()->tabRect(1);
    QTest::mouseClick(ribbon->Tabs(), Qt::LeftButton, {}, tab.center());
    auto* dropDown = ribbon->findChild<QFrame*>("frmPageDropDown");
    ASSERT_NE(dropDown, nullptr);
    ASSERT_TRUE(dropDown->isVisible());
    QTest::mouseClick(dropDown->findChild<QToolButton*>("btnErrorReprocess"), Qt::LeftButton);
    EXPECT_EQ(reprocessed.count(), 1);
    EXPECT_FALSE(dropDown->isVisible());

    ribbon->SetMinimized(false);
    // The ribbon was minimized through the action but is restored by a call, and the action's tick
    // must follow either way.
    EXPECT_FALSE(ribbon->MinimizeAction()->isChecked());
    EXPECT_EQ(ribbon->sizeHint().height(), fullHeight);
}

TEST_F(RibbonTest, FileMenuRunsCommandsByKeyAndListsRecentItems)
{
    RibbonApplicationMenu* menu = ribbon->FileMenu();
    QAction* open = Action("actOpenDB", "Open Mailing List...", 135);
    QAction* print = Action("actPrintHeader", "Print", 13);
    QAction* printGrid = Action("actPrintHistory", "Print History", 104);
    printGrid->setStatusTip("Output the content of the current grid to your printer");
    // The letter is the key that runs the entry while the menu is open.
    menu->AddAction(open, 'O');
    menu->AddAction(print, 'P', true);
    // W works after P has opened the sub-commands of Print; the menu stays open in between.
    menu->AddSubAction(print, printGrid, 'W');
    menu->SetRecentTitle("Recent Mailing Lists");
    QAction* first = menu->AddRecentItem({.Title = "News", .Notes = "/lists/News/", .Tag = 1});
    QAction* second = menu->AddRecentItem({.Title = "Club", .Notes = "/lists/Club/", .Tag = 2});
    QSignalSpy opening(menu, &RibbonApplicationMenu::aboutToShow);
    QSignalSpy opened(open, &QAction::triggered);
    QSignalSpy printed(printGrid, &QAction::triggered);
    ShowAtWidth(1200);

    QTest::mouseClick(ribbon->FileButton(), Qt::LeftButton);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(opening.count(), 1);
    QTest::keyClick(menu, Qt::Key_O);
    EXPECT_EQ(opened.count(), 1);
    EXPECT_FALSE(menu->isVisible());

    // The second time the menu is opened by a call and not by a click, since running Open has
    // closed it.
    menu->PopUpBelow(*ribbon->FileButton());
    QTest::keyClick(menu, Qt::Key_P);  // opens the sub-commands
    EXPECT_TRUE(menu->isVisible());
    QTest::keyClick(menu, Qt::Key_W);
    EXPECT_EQ(printed.count(), 1);

    second->setVisible(false);
    // A hidden recent item still counts as one of the list.
    EXPECT_EQ(menu->RecentItems().size(), 2);
    // The tag comes back as the action's data, which lets a handler tell the items apart.
    EXPECT_EQ(first->data().toInt(), 1);
    menu->ClearRecentItems();
    EXPECT_TRUE(menu->RecentItems().isEmpty());
}

TEST_F(RibbonTest, AltShowsKeyTipsForTabsThenForThePageButtons)
{
    // Gives the quick access bar one button, which then gets a key tip of its own.
    ribbon->QuickAccessBar()->addAction(Action("actCheckForNew", "Check Now", 25));
    ShowAtWidth(1200);
    QApplication::setActiveWindow(&window);
    QSignalSpy edited(editMember, &QAction::triggered);
    QWidget* focus = ribbon->Tabs();
    // Alt is pressed and released with no other key between, which is what brings up the tips.
    QTest::keyPress(focus, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(focus, Qt::Key_Alt);
    // Searches again at each call, because the labels come and go with the tips.
    const auto labels = [this] { return window.findChildren<QLabel*>("lblKeyTip").size(); };
    EXPECT_EQ(labels(), 4) << "File, two tabs and one quick access button";

    QTest::keyClick(focus, Qt::Key_I);  // the History tab by its mnemonic
    EXPECT_EQ(ribbon->CurrentPage(), history);
    // Escape goes back one level and doesn't end the tips, so H on the next line picks a tab and
    // not a button.
    QTest::keyClick(focus, Qt::Key_Escape);  // back to the tabs
    QTest::keyClick(focus, Qt::Key_H);
    EXPECT_EQ(ribbon->CurrentPage(), home);
    QTest::keyClick(focus, Qt::Key_E);  // "Edit Member...": N and A are taken by the first group
    // Running a command takes the tips away.
    EXPECT_EQ(labels(), 0);
    EXPECT_EQ(edited.count(), 1);
}

TEST_F(RibbonTest, StylesGiveDifferentColoursInLightAndDark)
{
    QList<QColor> bars;
    for (const int number : {0, 1, 2, 3}) {
        ribbon->SetStyle(RibbonStyleFromNumber(number));
        bars.append(ribbon->Colours().Bar.color(QPalette::Window));
        const RibbonColours& colours = ribbon->Colours();
        // Lightness runs from 0 to 255, so 120 asks for nearly half the scale between text and
        // background. The absolute value lets the same check serve light and dark styles.
        const int contrast = std::abs(colours.Page.color(QPalette::WindowText).lightness() -
                                      colours.Page.color(QPalette::Window).lightness());
        EXPECT_GT(contrast, 120) << "text on the page of style " << number;
    }
    // b starts after a, so each pair is compared once: 6 comparisons for 4 styles.
    for (qsizetype a = 0; a < bars.size(); ++a) {
        for (qsizetype b = a + 1; b < bars.size(); ++b)
            EXPECT_NE(bars[a], bars[b]) << a << " " << b;
    }
    // A number outside the known ones, above or below, falls back to Neutral.
    EXPECT_EQ(RibbonStyleFromNumber(7), RibbonStyle::Neutral);
    EXPECT_EQ(RibbonStyleFromNumber(-1), RibbonStyle::Neutral);
}

TEST_F(RibbonTest, APageShownLaterGetsRoomForItsTabBesideTheOthers)
{
    // Hidden before the window is first shown, so the first layout has no room for this tab.
    ribbon->SetPageVisible(history, false);
    ShowAtWidth(1200);
    ribbon->SetPageVisible(history, true);
    auto& tabs = *ribbon->findChild<QTabBar*>("tabsRibbon");
    // Showing the page may queue layout work, so the events run before the tabs are measured.
    QTest::qWait(0);
    QApplication::processEvents();
    // Every tab is whole in the bar, with no scroll buttons before it.
    for (int index = 0; index < tabs.count(); ++index)
        EXPECT_LE(tabs.tabRect(index).right(), tabs.width()) << index;
    EXPECT_GE(tabs.width(), tabs.sizeHint().width());
}
