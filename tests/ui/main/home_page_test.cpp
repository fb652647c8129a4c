#include "app/information_display.h"
#include "app/member_host.h"
#include "database/database_info.h"
#include "foundation/date_routines.h"
#include "foundation/settings/chart_settings.h"
#include "foundation/settings/database_settings.h"
#include "members/group_editing.h"
#include "members/statistics.h"
#include "tests/app/timers_fixture.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/chart_view.h"
#include "ui/main/action_catalogue.h"
#include "ui/main/display_modes.h"
#include "ui/main/embedded_pages.h"
#include "ui/main/group_panel.h"
#include "ui/main/home_page.h"
#include "ui/main/main_window.h"

#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTest>

namespace {

class HomePageTest : public TimersTest {
protected:
    TDatabaseProperties& properties = gDatabaseProperties();

    HomePageTest()
    {
        properties.DatabaseName = "Garden Club";
        properties.Path = ListFolder();
    }

    QString Text(const WindowDriver& driver, const QString& name) const { return driver.Find<QLabel>(name).text(); }

    /// Chooses the Home mode, which fills the page.
    static void ShowHome(MainWindow& window)
    {
        window.Display().ShowDisplayMode(dmHome);
        ASSERT_EQ(window.Display().GetDisplayMode(), dmHome);
        ASSERT_TRUE(window.Home().Widget()->isVisible());
    }

    static QColor TextColour(const QLabel& label) { return label.palette().color(QPalette::WindowText); }

    /// Saves the page as the running program paints it: the chart lays out its axes in the next pass of the event
    /// loop and drops the replaced ones later still, which a test outside the loop must ask for.
    bool Screenshot(const QWidget& page, const QString& name) const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        return SaveScreenshot(page, qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + '/' + name);
    }

    void FillList()
    {
        const int sales = CreateGroup({.Name = "Sales"});
        CreateGroup({.Name = "Support"});
        for (const char* email : {"ann@example.org", "bob@example.org", "cy@example.org"})
            Join(AddMember(email), sales);
        for (int i = 0; i < 4; ++i)
            AddMembershipStatistic(MembershipEvent::Subscribe, sales);
        AddMembershipStatistic(MembershipEvent::Unsubscribe, sales);
        AddSendingStatistic(SendingEvent::AdminSent, 1200);
        AddSendingStatistic(SendingEvent::MemberSent, 7);
        AddSendingStatistic(SendingEvent::AutomatedSent, 3);
        properties.LastMessageSentDate = kTestTime.AddDays(-1);
        AddTask({});
    }
};

TEST_F(HomePageTest, ThePageShowsTheOpenListAndItsRecentDays)
{
    FillList();
    MainWindow window;
    window.resize(1280, 800);
    WindowDriver driver(window);
    ShowHome(window);

    EXPECT_EQ(Text(driver, "lblDBName"), "Garden Club");
    EXPECT_EQ(Text(driver, "lblFolder"), ListFolder());
    EXPECT_EQ(Text(driver, "lblMembership"), "3 in 2 Groups");
    EXPECT_NE(TextColour(driver.Find<QLabel>("lblMembership")), QColor(Qt::red));
    EXPECT_EQ(Text(driver, "lblLastMessage"), FriendlyDateText(kTestTime.AddDays(-1)));
    EXPECT_EQ(Text(driver, "lblOutbox"), ReadInformation().Outbox.Label);
    EXPECT_FALSE(Text(driver, "lblOutbox").isEmpty());
    EXPECT_EQ(Text(driver, "lblInfoHeading"), "Mailing List Membership");
    EXPECT_EQ(Text(driver, "lblLast7Processing"), "Last Seven Days:");
    EXPECT_EQ(Text(driver, "lblSubs"), "4");
    EXPECT_EQ(Text(driver, "lblunsubs"), "1");
    EXPECT_EQ(Text(driver, "lblBounces"), "0");
    EXPECT_EQ(Text(driver, "lblMovement"), "+3");
    EXPECT_TRUE(driver.Find("pnlLast7Members").isVisible());
    EXPECT_FALSE(driver.Find("pnlLast7Sending").isVisible());
    // The folder label ends before the counter panel, which has the room its texts need.
    const QWidget& folder = driver.Find("lblFolder");
    const QWidget& panel = driver.Find("pnlLast7Members");
    EXPECT_GE(panel.width(), panel.sizeHint().width());
    EXPECT_LE(folder.mapTo(&window, QPoint(folder.width(), 0)).x(), panel.mapTo(&window, QPoint(0, 0)).x());
    ChartView& chart = *window.Home().Chart();
    ASSERT_EQ(chart.SeriesCount(), 1);
    EXPECT_GT(chart.PointCount(0), 0);
    EXPECT_TRUE(Screenshot(*window.Home().Widget(), "home-membership.png"));

    // The sending graph: its counters, its heading in the graph's second colour, a bar for each kind of message.
    Instance<TProgramSettings>().SendingGraphInInfoMode = true;
    Instance<TProgramSettings>().SendingChartRecentActivityDays = 30;
    window.Home().UpdateInfoDisplay();
    EXPECT_EQ(Text(driver, "lblInfoHeading"), "Message Sending");
    EXPECT_EQ(TextColour(driver.Find<QLabel>("lblInfoHeading")), Instance<TActivityCharts>().SendingChart.BarColor2);
    EXPECT_TRUE(driver.Find("pnlLast7Sending").isVisible());
    EXPECT_FALSE(driver.Find("pnlLast7Members").isVisible());
    EXPECT_EQ(Text(driver, "lblLast7Sending"), "Last 30 Days:");
    EXPECT_EQ(Text(driver, "lblAdminSent"), "1,200");
    EXPECT_EQ(Text(driver, "lblMemberSent"), "7");
    EXPECT_EQ(Text(driver, "lblAutomated"), "3");
    EXPECT_EQ(Text(driver, "lblTotalSent"), "1,210");
    ASSERT_EQ(chart.SeriesCount(), 3);
    EXPECT_EQ(chart.PointValue(0, chart.PointCount(0) - 1), 1200);
    EXPECT_TRUE(Screenshot(*window.Home().Widget(), "home-sending.png"));

    Instance<TDatabaseSettings>().DisableStatistics = true;
    window.Home().UpdateInfoDisplay();
    EXPECT_FALSE(chart.isVisible());
}

TEST_F(HomePageTest, AnEmptyListAndNoListAtAll)
{
    MainWindow window;
    WindowDriver driver(window);
    ShowHome(window);
    const auto& membership = driver.Find<QLabel>("lblMembership");
    EXPECT_EQ(membership.text(), "EMPTY DATABASE");
    EXPECT_EQ(TextColour(membership), QColor(Qt::red));
    EXPECT_EQ(Text(driver, "lblLastMessage"), "None Sent");

    dm.DatabaseOpen = false;
    window.Home().UpdateInfoDisplay();
    EXPECT_EQ(Text(driver, "lblDBName"), "NO DATABASE OPEN");
    for (const char* emptied : {"lblFolder", "lblMembership", "lblLastMessage", "lblOutbox", "lblSubs", "lblMovement",
                                "lblAdminSent", "lblTotalSent"})
        EXPECT_EQ(Text(driver, emptied), "") << emptied;
    EXPECT_EQ(window.Home().Chart()->SeriesCount(), 0);
}

TEST_F(HomePageTest, AFailedRefreshKeepsWhatThePageShowed)
{
    FillList();
    MainWindow window;
    WindowDriver driver(window);
    ShowHome(window);
    ASSERT_EQ(Text(driver, "lblMembership"), "3 in 2 Groups");
    // The next count meets a list that has lost its groups table.
    AddMember("dee@example.org");
    dm.DBQV.Execute(R"(DROP TABLE "qvn_grps")");
    ASSERT_TRUE(ReadInformation().ReadFailed);
    window.Home().UpdateInfoDisplay();
    EXPECT_EQ(Text(driver, "lblMembership"), "3 in 2 Groups");
    EXPECT_EQ(Text(driver, "lblDBName"), "Garden Club");
}

TEST_F(HomePageTest, EventsBetweenRefreshesReachTheCounters)
{
    // The program's host draws the weekly panels again after their counts change.
    Provide<MemberHost, ProgramMemberHost>();
    const int sales = CreateGroup({.Name = "Sales"});
    MainWindow window;
    WindowDriver driver(window);
    ShowHome(window);
    ASSERT_EQ(Text(driver, "lblSubs"), "0");
    AddMembershipStatistic(MembershipEvent::Subscribe, sales);
    AddMembershipStatistic(MembershipEvent::Subscribe, sales);
    EXPECT_TRUE(driver.WaitFor([&] { return Text(driver, "lblSubs") == "2"; }));
    AddDisplayedMovement(2);
    EXPECT_TRUE(driver.WaitFor([&] { return Text(driver, "lblMovement") == "+2"; }));
}

TEST_F(HomePageTest, DoubleClickingTheCountersHeadingShowsTheStatusReport)
{
    MainWindow window;
    WindowDriver driver(window);
    ShowHome(window);
    prompts.Expect("QUORVANE STATUS:");
    QTest::mouseDClick(&driver.Find("lblLast7Processing"), Qt::LeftButton);
}

TEST_F(HomePageTest, TheGraphMenuDropsFromTheLinkAtTheChartsCorner)
{
    MainWindow window;
    window.resize(1000, 700);
    WindowDriver driver(window);
    const QWidget& chart = driver.Find("chtMain");
    const QWidget& link = driver.Find("lnkAspectRatio");
    EXPECT_EQ(link.parentWidget(), &chart);
    EXPECT_NEAR(link.geometry().right(), chart.width() - 4, 2);
    EXPECT_NEAR(link.geometry().bottom(), chart.height() - 4, 2);
    QMenu* menu = window.Home().GraphMenu();
    // The home graph's commands, and the waiting tasks to start.
    for (const char* name :
         {"actMainGraphShowMembership", "actMainGraphShowSending", "actMainGraphSettings", "actPrintGraph"}) {
        QAction* action = window.Actions().Action(name);
        ASSERT_NE(action, nullptr) << name;
        EXPECT_TRUE(menu->actions().contains(action)) << name;
    }
    QTest::mouseClick(const_cast<QWidget*>(&link), Qt::LeftButton);
    ASSERT_TRUE(driver.WaitFor([&] { return menu->isVisible(); }));
    EXPECT_GE(menu->y(), link.mapToGlobal(QPoint(0, link.height())).y() - 1);
    menu->close();
}

/// The sending-task grid is there, so that the Message Center's modes have their nodes.
struct ProvidedTasks : NoSendingTasksPage {
    bool Provided() const override { return true; }
    QWidget* Create(QWidget* parent) override { return new QWidget(parent); }
};

TEST_F(HomePageTest, ClickingTheLinesOpensTheirModes)
{
    Provide<SendingTasksPage, ProvidedTasks>();
    // The Groups mode may first tell how groups are added.
    prompts.Allow("You have not added any groups");
    const struct {
        QString Label;
        std::optional<NewTask> Task;
        int Mode;
    } cases[] = {
        {"lblMembership", std::nullopt, dmGroups},
        {"lblMembershipCap", std::nullopt, dmGroups},
        // The outbox, unless only automated messages wait.
        {"lblOutbox", std::nullopt, dmOutbox},
        {"lblOutboxCap", NewTask{.Type = 2, .NextSend = kTestTime.AddDays(1)}, dmAutomatedEmails},
        {"lblOutbox", NewTask{}, dmOutbox},
    };
    MainWindow window;
    WindowDriver driver(window);
    for (const auto& c : cases) {
        if (c.Task)
            AddTask(*c.Task);
        ShowHome(window);
        QTest::mouseClick(&driver.Find(c.Label), Qt::LeftButton);
        EXPECT_EQ(window.Display().GetDisplayMode(), c.Mode) << c.Label.toStdString();
    }
}

TEST_F(HomePageTest, TheSelectionIsDescribedByWhatTheWindowShows)
{
    CreateGroup({.Name = "Sales"});
    CreateGroup({.Name = "Support"});
    MainWindow window;
    WindowDriver driver(window);
    using Kind = SelectionDescriptionKind;
    using Case = SelectionDescriptionCase;
    const struct {
        int Mode;
        QString CheckedGroups;  ///< Shown in the Groups mode; "-" before them hides them.
        Kind DescriptionKind;
        Case TextCase;
        QString Description;
    } cases[] = {
        {dmHome, {}, Kind::Short, Case::AsIs, "All Groups"},
        {dmAllMembers, {}, Kind::Long, Case::LowerCase, "all mailing list members"},
        {dmOtherFilters, {}, Kind::Short, Case::AsIs, "Custom Filter Selection"},
        {dmOtherFilters, {}, Kind::LongWithNames, Case::Capitalised, "Members from the custom filter"},
        {dmGroups, "Sales,Support", Kind::Short, Case::AsIs, "Sales, Support"},
        {dmGroups, "Sales,Support", Kind::LongWithNames, Case::AsIs, "Members of the Groups: Sales, Support"},
        {dmGroups, "-Support", Kind::LongWithNames, Case::LowerCase, "all groups except members of \"Support\""},
    };
    for (const auto& c : cases) {
        if (c.Mode == dmGroups)
            window.Groups().ShowGroupMembers(QString(c.CheckedGroups).remove('-'), c.CheckedGroups.startsWith('-'));
        else
            window.Display().ShowDisplayMode(c.Mode);
        ASSERT_EQ(window.Display().GetDisplayMode(), c.Mode);
        EXPECT_EQ(window.Home().GetSelectionDescription(c.DescriptionKind, c.TextCase), c.Description) << c.Mode;
    }

    // A search names itself by the lines of its results list.
    window.Display().ShowDisplayMode(dmFilterSearch);
    auto& results = driver.Find<QListWidget>("lbxSearchResults");
    results.clear();
    results.addItems({"Country is \"France\"", "AND City is \"Lyon\""});
    EXPECT_EQ(window.Home().GetSelectionDescription(SelectionDescriptionKind::LongWithNames, Case::AsIs),
              "Members from the Current Search (Country is \"France\" AND City is \"Lyon\")");
    EXPECT_EQ(window.Home().GetSelectionDescription(SelectionDescriptionKind::Short, Case::AsIs),
              "Searched Member Selection");
}

}  // namespace
