/*
 * Checks how a display mode reaches the main window from a click in the mode tree, a stored text,
 * a posted request or the mouse wheel, and what then becomes of the page, status bar, properties
 * panel and toolbar tab. Recording pages stand in for the embedded ones and log the window's calls
 * in counters and lists. Tests provide them before constructing the window, because a mode whose
 * page is not provided gets no node. The toolbar and status rules are plain functions, tested from
 * tables without a window. The list fixtures at the end set the list's path and DatabaseOpen
 * before a test body builds its window.
 */
#include "app/program_settings.h"
#include "app/program_start.h"
#include "app/sending_timer.h"
#include "database/data_module.h"
#include "database/database_info.h"
#include "foundation/product_registry.h"
#include "foundation/registry.h"
#include "foundation/settings/database_settings.h"
#include "members/membership.h"
#include "tests/members/group_fixture.h"
#include "tests/support/list_test.h"
#include "tests/support/test_list_host.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/check_tree_view.h"
#include "ui/main/display_modes.h"
#include "ui/main/embedded_pages.h"
#include "ui/main/group_panel.h"
#include "ui/main/main_window.h"
#include "ui/main/mode_tree.h"
#include "ui/main/properties_panel.h"
#include "ui/main/quorvane_application.h"

#include <QLabel>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>

#include <stdexcept>

namespace {

// The home folder is used only when the environment variable is unset; otherwise the pictures go
// to the folder it names.
QString ScreenshotPath(const QString& home, const QString& name)
{
    return qEnvironmentVariable("QUORVANE_SCREENSHOTS", home) + '/' + name;
}

/// Stands for the later pages: each records what the window asked of it.
class RecordingTasksPage : public NoSendingTasksPage {
public:
    bool Provided() const override { return true; }
    QWidget* Create(QWidget* parent) override { return new QLabel("Sending tasks", parent); }
    void Refresh() override { ++Refreshes; }
    int Refreshes = 0;
};

// Tabs and Sources keep the order and the repeats of the calls, so a test can tell one call from
// two and an enable before a disable from the reverse.
class RecordingHistoryPage : public NoHistoryPage {
public:
    bool Provided() const override { return true; }
    QWidget* Create(QWidget* parent) override
    {
        // Counts constructions, which shows whether a second visit reuses the page or builds a new
        // one.
        ++Created;
        auto* page = new QLabel("History", parent);
        page->setObjectName("fraHistory");
        return page;
    }
    void ShowTab(int tab) override { Tabs << tab; }
    void SetDataSourcesEnabled(bool enabled) override { Sources << enabled; }
    void Left() override { ++Leaves; }
    int Created = 0;
    int Leaves = 0;
    QList<int> Tabs;
    QList<bool> Sources;
};

class RecordingStatisticsPage : public NoStatisticsPage {
public:
    bool Provided() const override { return true; }
    QWidget* Create(QWidget* parent) override { return new QLabel("Statistics", parent); }
    void ShowView(int view) override { Views << view; }
    QList<int> Views;
};

// The callback that Create receives is ignored, so this frame never calls back into the window.
// The object name is what lets the driver find it.
class RecordingMemberFrame : public NoMemberPropertiesFrame {
public:
    bool Provided() const override { return true; }
    QWidget* Create(QWidget* parent, std::function<void()>) override
    {
        auto* frame = new QLabel("Member", parent);
        frame->setObjectName("fraMemberProperties");
        return frame;
    }
};

class MainWindowTest : public ProgramTest {
protected:
    /// The list's host, before anything that reaches the list.
    TestListHost& listHost = TestListHost::Use();
    QString Screenshot(const QString& name) const { return ScreenshotPath(Path(), name); }

    /// The later pages are there, so that every mode has its node.
    void ProvideAllPages()
    {
        tasks = &Provide<SendingTasksPage, RecordingTasksPage>();
        history = &Provide<HistoryPage, RecordingHistoryPage>();
        statistics = &Provide<StatisticsPage, RecordingStatisticsPage>();
    }

    // Gives an empty list both for a mode without a node and for a node without children, so an
    // empty result does not tell the two apart.
    static QStringList Children(const ModeTree& tree, int mode)
    {
        QStringList captions;
        if (const QTreeWidgetItem* node = tree.FindModeNode(mode))
            for (int i = 0; i < node->childCount(); ++i)
                captions << node->child(i)->text(0);
        return captions;
    }

    /// Clicks a node of the mode tree as the user does.
    static void ClickNode(ModeTree& tree, int mode)
    {
        QTreeWidgetItem* node = tree.FindModeNode(mode);
        // A failed ASSERT returns from this helper only; the calling test goes on with its next
        // line.
        ASSERT_NE(node, nullptr) << mode;
        QTreeWidget& view = *tree.Tree();
        // visualItemRect is in viewport coordinates, so an item scrolled out of view would put the
        // click outside the visible area.
        view.scrollToItem(node);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualItemRect(node).center());
    }

    // These stay null until ProvideAllPages has run, so a test that reads the records has to call
    // it first.
    RecordingTasksPage* tasks = nullptr;
    RecordingHistoryPage* history = nullptr;
    RecordingStatisticsPage* statistics = nullptr;
};

TEST_F(MainWindowTest, AnExceptionThatEscapesAnEventReachesAppException)
{
    prompts.Expect("The list file is locked");
    // Both throws end in a prompt and a false result. The text of the runtime_error becomes the
    // prompt, while the thrown int 42 carries no text and gets the general sentence. A handler
    // that returns true without throwing has true handed back.
    EXPECT_FALSE(DeliverGuarded([]() -> bool { throw std::runtime_error("The list file is locked"); }));
    prompts.Expect("An unknown error occurred.");
    EXPECT_FALSE(DeliverGuarded([]() -> bool { throw 42; }));
    EXPECT_TRUE(DeliverGuarded([] { return true; }));
}

TEST_F(MainWindowTest, TheWindowShowsItsModeTreeAndPagesAndClosesThroughTheCloseSequence)
{
    MainWindow window;
    WindowDriver driver(window);
    auto& pages = driver.Find<QStackedWidget>("pgcMode");
    EXPECT_EQ(window.Tree().Tree()->topLevelItemCount(), 6);
    // A first start opens the feature guide.
    EXPECT_EQ(window.Display().GetDisplayMode(), dmFeatures);
    EXPECT_EQ(pages.currentWidget()->objectName(), "tabModeHelp");

    ClickNode(window.Tree(), dmAllMembers);
    EXPECT_EQ(window.Display().GetDisplayMode(), dmAllMembers);
    EXPECT_EQ(pages.currentWidget()->objectName(), "tabModeMailingList");
    EXPECT_TRUE(window.statusBar()->isVisible());
    ClickNode(window.Tree(), dmHome);
    EXPECT_EQ(pages.currentWidget()->objectName(), "tabModeInfo");
    EXPECT_FALSE(window.statusBar()->isVisible());
    driver.SaveScreenshot(Screenshot("main_window.png"));

    EXPECT_TRUE(MainWindowActive());
    EXPECT_TRUE(window.close());
    // The flag lives in LifeCycle(), outside the window, and shows that close() went through the
    // close sequence and did not merely hide the window.
    EXPECT_TRUE(LifeCycle().Closed);
}

TEST_F(MainWindowTest, AModeWhosePageIsNotProvidedHasNoNode)
{
    {
        // This window is destroyed before the pages are provided, so one test sees the tree first
        // without them and then with them.
        MainWindow window;
        EXPECT_TRUE(Children(window.Tree(), dmMessageCenter).isEmpty());
        EXPECT_TRUE(Children(window.Tree(), dmHistory).isEmpty());
        EXPECT_TRUE(Children(window.Tree(), dmStatistics).isEmpty());
        EXPECT_EQ(Children(window.Tree(), dmMailingList),
                  QStringList({"All Members", "Groups", "Filter/Search", "Other Filters"}));
    }
    ProvideAllPages();
    MainWindow window;
    ModeTree& tree = window.Tree();
    EXPECT_EQ(Children(tree, dmMessageCenter), QStringList({"Outbox", "Completed Tasks", "Automated Emails"}));
    EXPECT_EQ(Children(tree, dmHistory).size(), 5);
    EXPECT_EQ(Children(tree, dmStatistics).size(), 9);

    // Without statistics the views of recorded activity go; a stored mode of one of them then restores nothing.
    Instance<TDatabaseSettings>().DisableStatistics = true;
    tree.BuildModeTree();
    EXPECT_EQ(Children(tree, dmStatistics),
              QStringList({"Group Detail", "Group Cloud", "Group Membership", "Member Detail"}));
    // Goes to a known mode first, so that finding it unchanged after the restore shows that "23"
    // had no effect.
    window.Display().SelectDisplayMode(dmAllMembers, {}, true);
    window.Display().RestoreDisplayMode("23");
    EXPECT_EQ(window.Display().GetDisplayMode(), dmAllMembers);
    // A view that goes while it is shown leaves the window at Home.
    Instance<TDatabaseSettings>().DisableStatistics = false;
    // Statistics are switched on again and the tree rebuilt, so that Membership History has a node
    // to show before the next rebuild takes it away.
    tree.BuildModeTree();
    window.Display().ShowDisplayMode(dmMembershipHistory);
    Instance<TDatabaseSettings>().DisableStatistics = true;
    tree.BuildModeTree();
    EXPECT_EQ(window.Display().LastAppliedMode(), dmHome);
}

TEST_F(MainWindowTest, AStoredModeTextChoosesItsMode)
{
    ProvideAllPages();
    MainWindow window;
    DisplayModes& display = window.Display();
    // Only the part before the first comma chooses the mode: "5,Country" gives Filter/Search, but
    // "x,5" does not, although a 5 follows its comma. It expects All Members, like the rows before
    // it.
    const struct {
        const char* text;
        int expected;
    } cases[] = {{"3", dmAllMembers},          {"", dmAllMembers},         {"x,5", dmAllMembers},
                 {"4,HIDE", dmGroups},         {"13", dmProcessingErrors}, {"25,", dmMemberDetail},
                 {"5,Country", dmFilterSearch}};
    for (const auto& [text, expected] : cases) {
        display.RestoreDisplayMode(text);
        EXPECT_EQ(display.GetDisplayMode(), expected) << text;
        EXPECT_EQ(display.LastAppliedMode(), expected) << text;
    }
    // Among these rows, "13" alone leads to the history page and "25," alone to the statistics
    // page. That leaves one entry in each list: tab 0 and view 8.
    EXPECT_EQ(history->Tabs, QList<int>({0}));
    EXPECT_EQ(statistics->Views, QList<int>({8}));
    // Compares just the part before the first comma, so the check holds whatever the mode adds
    // behind it.
    EXPECT_EQ(display.GetDisplayModeText().section(',', 0, 0), "5");
}

TEST_F(MainWindowTest, TheFeatureGuideChoosesAModeOnceTheWaitingEventsAreHandled)
{
    ProvideAllPages();
    MainWindow window;
    WindowDriver driver(window);
    window.Display().PostShowDisplayMode(dmProcessingErrors);
    // The request is only queued so far. The window stays on the feature guide until WaitFor lets
    // the events run.
    EXPECT_EQ(window.Display().GetDisplayMode(), dmFeatures);
    driver.WaitFor([&] { return window.Display().GetDisplayMode() == dmProcessingErrors; }, "the history mode");
    EXPECT_EQ(history->Tabs, QList<int>({0}));
    EXPECT_EQ(driver.Find<QStackedWidget>("pgcMode").currentWidget()->objectName(), "tabModeHistoryGrids");
}

TEST_F(MainWindowTest, TheSameModeAgainChangesNothingUnlessForced)
{
    ProvideAllPages();
    MainWindow window;
    WindowDriver driver(window);
    ClickNode(window.Tree(), dmOutbox);
    EXPECT_EQ(tasks->Refreshes, 1);
    // A Shift press in the tree and a second click on the current node leave the count at 1. The
    // direct call with both flags true then refreshes the page for the same mode and brings it to
    // 2.
    driver.PressOn("trvMode", Qt::Key_Shift);
    ClickNode(window.Tree(), dmOutbox);
    EXPECT_EQ(tasks->Refreshes, 1);
    window.Display().DisplayModeChanged(true, true);
    EXPECT_EQ(tasks->Refreshes, 2);
    // Leaving the sending tasks frees their page.
    ASSERT_NE(window.Embedded().SendingTasksWidget(), nullptr);
    // The widget was checked for non-null just before, so null after this click means that the
    // page was freed, not that it never existed.
    ClickNode(window.Tree(), dmHome);
    EXPECT_EQ(window.Embedded().SendingTasksWidget(), nullptr);
}

TEST_F(MainWindowTest, TheHistoryPageKeepsItsChoicesWhenItsModesAreLeft)
{
    ProvideAllPages();
    MainWindow window;
    WindowDriver driver(window);
    ClickNode(window.Tree(), dmProcessingErrors);
    ClickNode(window.Tree(), dmHome);
    // The label can still be found, so leaving hid the page and did not destroy it.
    EXPECT_FALSE(driver.Find<QLabel>("fraHistory").isVisible());
    ClickNode(window.Tree(), dmRemovedMembers);
    EXPECT_TRUE(driver.Find<QLabel>("fraHistory").isVisible());
    // Two visits share one page: Processing Errors asks for tab 0 and Removed Members for tab 3.
    // Only the first visit has ended by now, which is why Leaves is 1 below.
    EXPECT_EQ(history->Created, 1);
    EXPECT_EQ(history->Tabs, QList<int>({0, 3}));
    // Leaving stops a running search and lets the log tables go, as freeing the page did.
    EXPECT_EQ(history->Leaves, 1);
    EXPECT_EQ(history->Sources, QList<bool>({false, true, false}));
}

TEST_F(MainWindowTest, TheWheelGoesThroughTheModesFromHome)
{
    MainWindow window;
    WindowDriver driver(window);
    window.Display().ShowDisplayMode(dmHome);
    QWidget& page = driver.Find("tabModeInfo");
    // Qt measures the wheel's angle in eighths of a degree, and 120 is one notch of a common
    // mouse; negative turns it towards the user. One notch down goes from Home to the feature
    // guide, and one notch up comes back.
    const auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(5, 5), page.mapToGlobal(QPointF(5, 5)), {}, QPoint(0, delta), Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&page, &event);
    };
    wheel(-120);
    EXPECT_EQ(window.Display().GetDisplayMode(), dmFeatures);
    // sendEvent returns after the event has been handled, so the chosen and the applied mode can
    // both be checked without a wait.
    EXPECT_EQ(window.Display().LastAppliedMode(), dmFeatures);
    wheel(120);
    EXPECT_EQ(window.Display().GetDisplayMode(), dmHome);
}

TEST_F(MainWindowTest, TheOutboxAndAutomatedNodesCountWhatWaits)
{
    ProvideAllPages();
    MainWindow window;
    // A scan filled by hand supplies the counts, so no real sending tasks are needed. The count
    // 1234 is added to the caption as "(1,234)", while 0 leaves the caption bare. The delivery
    // text ends up in the tool tip of the Outbox node.
    SendScan scan;
    scan.Counts.Outbox = 1234;
    scan.Counts.Automated = 0;
    scan.NextDeliveryText = "Next delivery in 5 minutes";
    Instance<SendingDisplay>().ShowOutbox({}, {}, scan);
    const QTreeWidgetItem* outbox = window.Tree().FindModeNode(dmOutbox);
    EXPECT_EQ(outbox->text(0), "Outbox (1,234)");
    EXPECT_EQ(outbox->toolTip(0), "Active Sending Tasks (Next delivery in 5 minutes)");
    EXPECT_EQ(window.Tree().FindModeNode(dmAutomatedEmails)->text(0), "Automated Emails");
    EXPECT_EQ(window.Tree().FindModeNode(dmAutomatedEmails)->toolTip(0),
              "Messages automatically generated by Quorvane (Acknowledgements, Welcome Messages, etc.) that are "
              "awaiting delivery");
}

TEST_F(MainWindowTest, TheOptionalNodesStandInTheirPlacesAndOutliveARebuild)
{
    ProvideAllPages();
    MainWindow window;
    ModeTree& tree = window.Tree();
    // Whether an optional node is shown has to survive a rebuild in both directions: a node
    // switched on is there again afterwards, and one switched off, like Archived Tasks below, must
    // not come back.
    tree.SetOptionalNodeShown(dmPendingDoubleOptIn, true);
    tree.SetOptionalNodeShown(dmArchivedTasks, true);
    tree.BuildModeTree();
    // The first three captions are enough to show that the optional node stands second, between
    // its fixed neighbours, and was not appended at the end.
    EXPECT_EQ(Children(tree, dmHistory).mid(0, 3),
              QStringList({"Processing Errors", "Pending Double Opt-In", "Vacationing Members"}));
    EXPECT_EQ(Children(tree, dmMessageCenter).last(), "Archived Tasks");
    tree.SetOptionalNodeShown(dmArchivedTasks, false);
    EXPECT_EQ(tree.FindModeNode(dmArchivedTasks), nullptr);
    tree.BuildModeTree();
    EXPECT_EQ(tree.FindModeNode(dmArchivedTasks), nullptr);
    EXPECT_NE(tree.FindModeNode(dmPendingDoubleOptIn), nullptr);
}

TEST_F(MainWindowTest, TheParentNodesKeepTheirExpandedStateInTheRegistry)
{
    ProvideAllPages();
    MainWindow window;
    ModeTree& tree = window.Tree();
    // Without the program's key every parent is open.
    for (const int mode : {dmMailingList, dmMessageCenter, dmHistory, dmStatistics})
        EXPECT_TRUE(tree.FindModeNode(mode)->isExpanded()) << mode;
    // Closes two parents and leaves two open, so the rebuilt tree shows that each parent has a
    // stored state of its own.
    tree.FindModeNode(dmMailingList)->setExpanded(false);
    tree.FindModeNode(dmStatistics)->setExpanded(false);
    tree.SaveExpandedState();
    // The state is stored as text, hence the comparison with the word "False".
    EXPECT_EQ(ProductRegRead(ProductRegistry::kMailingListNodeExpanded), "False");
    tree.BuildModeTree();
    EXPECT_FALSE(tree.FindModeNode(dmMailingList)->isExpanded());
    EXPECT_TRUE(tree.FindModeNode(dmMessageCenter)->isExpanded());
    EXPECT_TRUE(tree.FindModeNode(dmHistory)->isExpanded());
    EXPECT_FALSE(tree.FindModeNode(dmStatistics)->isExpanded());
}

TEST_F(MainWindowTest, ThePropertiesPanelShowsOnlyInTheModesOfItsFrame)
{
    Provide<MemberPropertiesFrame, RecordingMemberFrame>();
    MainWindow window;
    WindowDriver driver(window);
    QWidget& panel = driver.Find("pnlProperties");
    ClickNode(window.Tree(), dmAllMembers);
    window.Properties().SetMemberPropertiesVisible(true);
    driver.WaitFor([&] { return panel.isVisible(); }, "the properties panel");
    EXPECT_TRUE(driver.Find<QLabel>("fraMemberProperties").isVisible());
    EXPECT_FALSE(driver.Find("pnlMemberPropertiesButtons").isVisible());
    EXPECT_EQ(panel.width(), kDesignedPropertiesPanelWidth);
    driver.SaveScreenshot(Screenshot("main_window_properties.png"));
    // Home hides the panel but does not withdraw the wish to see it: Groups shows it again without
    // a second call to SetMemberPropertiesVisible.
    ClickNode(window.Tree(), dmHome);
    EXPECT_FALSE(panel.isVisible());
    ClickNode(window.Tree(), dmGroups);
    driver.WaitFor([&] { return panel.isVisible(); }, "the properties panel again");
    // The settings save keeps the mode and the panel for the next start.
    Instance<MainWindowView>().CollectWindowState();
    const TProgramSettings& settings = Instance<TProgramSettings>();
    EXPECT_TRUE(settings.MemberPropertiesPanelVisible);
    EXPECT_EQ(settings.PropertiesPanelWidth, kDesignedPropertiesPanelWidth);
    // The first part of the stored text is the number of the mode on show, here 4 for Groups.
    // RestoreDisplayMode reads the same form, as in "4,HIDE".
    EXPECT_EQ(settings.CurrentMode.section(',', 0, 0), "4");
    // Comes after the settings were checked, because they have to record the panel while it is
    // still visible.
    window.Properties().SetMemberPropertiesVisible(false);
    EXPECT_FALSE(panel.isVisible());
}

TEST(MainWindowRules, TheToolbarFollowsTheModeIntoAndOutOfItsPages)
{
    using enum ToolbarTab;
    // An empty expected value means that the tab stays as it is. Going from Home to Group Detail
    // selects Group, and going from Group Cloud to All Members with View current returns to Home.
    // From All Members to Groups, a current View tab is left alone, since neither mode brought it
    // up.
    const struct {
        int from, to;
        ToolbarTab current;
        // False in a single row: the History tab is still current but no longer shown when
        // Processing Errors is left, and Home has to take its place.
        bool currentShown;
        std::optional<ToolbarTab> expected;
    } cases[] = {
        {dmAllMembers, dmGroupCloud, Home, true, View},
        {dmGroupCloud, dmGroupMembership, View, true, {}},
        {dmGroupCloud, dmAllMembers, View, true, Home},
        {dmAllMembers, dmGroups, View, true, {}},
        {dmHome, dmFeatures, Home, true, Tools},
        {dmFeatures, dmFeatures, Tools, true, {}},
        {dmFeatures, dmHome, Tools, true, Home},
        {dmHome, dmGroupDetail, Home, true, Group},
        {dmGroupDetail, dmGroupCloud, Group, true, View},
        {dmGroupDetail, dmOutbox, Group, true, Home},
        {dmProcessingErrors, dmHome, History, false, Home},
        {dmHome, dmAllMembers, Home, true, {}},
    };
    for (const auto& [from, to, current, currentShown, expected] : cases)
        EXPECT_EQ(ToolbarTabAfterModeChange(from, to, current, currentShown), expected) << from << " to " << to;
}

TEST(MainWindowRules, TheStatusTellsWhatTheMemberModesShow)
{
    // The percentages fix the rounding at both ends. 1,999 of 2,000 is 99.95 percent and reads
    // 99%, so a part never passes for the whole; 1 of 1,000 is 0.1 percent and reads 1%, so a
    // member that was found does not read as 0%. The rows with one member also check the singular
    // form.
    const struct {
        // Some states take precedence over the numbers: with Detached set, the 7 members shown are
        // not mentioned, and a GroupCount of 0 gives a sentence without counts.
        SelectionStatus status;
        const char* expected;
    } cases[] = {
        {{.Mode = dmGroups, .GroupCount = 0, .Shown = 0, .Total = 50}, "No groups are selected"},
        {{.Mode = dmGroups, .GroupCount = 1, .Shown = 5, .Total = 50},
         "Selected group contains 5 members (10% of the total membership of 50)"},
        {{.Mode = dmGroups, .GroupCount = 3, .Shown = 1999, .Total = 2000},
         "3 selected groups contain 1,999 members (99% of the total membership of 2,000)"},
        {{.Mode = dmOtherFilters, .Shown = 7, .Total = 50, .Detached = true}, "A valid filter is not selected"},
        {{.Mode = dmFilterSearch, .Shown = 1, .Total = 1000, .Filtered = true},
         "Found 1 member (1% of the total membership of 1,000)"},
        {{.Mode = dmGroups, .GroupCount = 1, .Shown = 1, .Total = 50},
         "Selected group contains 1 member (2% of the total membership of 50)"},
        {{.Mode = dmAllMembers, .Shown = 1234, .Total = 1234}, "Mailing list contains 1,234 unique members"},
        {{.Mode = dmAllMembers, .Shown = 1, .Total = 1}, "Mailing list contains 1 unique member"},
    };
    for (const auto& [status, expected] : cases)
        EXPECT_EQ(SelectionStatusText(status), expected);
}

// The constructor runs before the test body and the destructor after it, so a window local to the
// test is built with DatabaseOpen set and is gone before the flag is cleared.
class MainWindowListTest : public ListTest {
protected:
    MainWindowListTest()
    {
        gDatabaseProperties().Path = ListFolder();
        dm.DatabaseOpen = true;
    }
    ~MainWindowListTest() override { dm.DatabaseOpen = false; }
};

TEST_F(MainWindowListTest, TheGroupsModeOfAListWithoutGroupsSaysSoUntilTheUserHasHadEnough)
{
    MainWindow window;
    WindowDriver driver(window);
    prompts.Expect("You have not added any groups to your Group List.");
    window.Display().ShowDisplayMode(dmGroups);
    // Home lies between the visits because choosing the current mode again would not count as
    // entering Groups anew.
    window.Display().ShowDisplayMode(dmHome);
    prompts.ExpectAndTick("You have not added any groups to your Group List.");
    window.Display().ShowDisplayMode(dmGroups);
    EXPECT_TRUE(gDatabaseProperties().HideNoGroupsWarning);
    window.Display().ShowDisplayMode(dmHome);
    window.Display().ShowDisplayMode(dmGroups);
    // Three visits to Groups give two prompts. The second one is ticked, which sets
    // HideNoGroupsWarning and keeps the third visit silent.
    EXPECT_EQ(prompts.Shown.size(), 2);
}

class MainWindowGroupsTest : public GroupListTest {
protected:
    MainWindowGroupsTest()
    {
        gDatabaseProperties().Path = ListFolder();
        dm.DatabaseOpen = true;
    }
    ~MainWindowGroupsTest() override { dm.DatabaseOpen = false; }

    /// The hints that the first visit of Groups shows.
    QStringList FirstVisitOfGroups()
    {
        // Emptied first, so that the returned list holds the prompts of this visit alone and not
        // those of earlier calls.
        prompts.Shown.clear();
        // Allowed and not expected, because the hint may stay away: the last call in the test
        // below has to return an empty list.
        prompts.Allow("You have not added any groups to your Group List.");
        // A new window for each call makes its change to Groups a first visit again.
        MainWindow window;
        WindowDriver driver(window);
        window.Display().ShowDisplayMode(dmGroups);
        EXPECT_EQ(window.Groups().TreeView()->topLevelItemCount(), 1);
        return prompts.Shown;
    }
};

TEST_F(MainWindowGroupsTest, ALoneGeneralGroupGetsTheHintUntilItHoldsMembersOfTheUsersOwn)
{
    // The group passes through three stages: empty, holding just the example member, and holding
    // two further members. The first two still bring one hint each, and the third brings none.
    const int general = NewGroup("General");
    EXPECT_EQ(FirstVisitOfGroups().size(), 1) << "an empty list";
    // Tells the program that the list contains an example member, so that a General group holding
    // nobody else still counts as unused.
    gDatabaseProperties().ContainsExampleEntry = true;
    AddUserToGroup(AddMember("example.member@example.com"), general);
    EXPECT_EQ(FirstVisitOfGroups().size(), 1) << "a new list with its example member";
    for (const char* email : {"ann@example.org", "bob@example.org"})
        AddUserToGroup(AddMember(email), general);
    EXPECT_EQ(FirstVisitOfGroups(), QStringList{}) << "General holds the user's members";
}

}  // namespace
