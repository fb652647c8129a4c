/*
 * Drives the statistics page, first alone and then inside the main window, and compares what its
 * charts and grids hold with SQL counts on the same list. A page test opens its list before it
 * creates the page, moves between views by ShowPage and finds the controls by their object names.
 * The page and the main window do part of their work later, from the event loop, so such results
 * are awaited with WaitFor. File choices and messages are announced to prompts before the action
 * that brings them up.
 */
#include "foundation/settings/chart_settings.h"
#include "foundation/settings/request_settings.h"
#include "store/value.h"
#include "tests/ui/statistics/statistics_fixture.h"
#include "ui/controls/chart_view.h"
#include "ui/controls/data_grid.h"
#include "ui/editor/html_control.h"
#include "ui/main/action_catalogue.h"
#include "ui/main/display_modes.h"
#include "ui/main/embedded_pages.h"
#include "ui/main/main_window.h"
#include "ui/statistics/statistics_page.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>

namespace {

class StatisticsPageTest : public StatisticsTest {
protected:
    /// The charts place their titles, axes and legends in a layout pass of their own, after the drawing, and let
    /// the items of the last drawing go as the event loop comes round, which a test's own loop does not.
    void Shot(WindowDriver& driver, const QString& name)
    {
        // Deferred deletions are sent by name because processEvents leaves them waiting here. The
        // rounds repeat because the work of one round can post events for the next.
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
        driver.SaveScreenshot(Screenshot(name));
    }
    // The cast checks nothing, so the name has to belong to a ChartView.
    static ChartView& Chart(WindowDriver& driver, const char* name)
    {
        return static_cast<ChartView&>(driver.Find<QWidget>(name));
    }
    // A series without points gives 0, which the test of the empty list relies on.
    double Sum(const ChartView& chart, int series)
    {
        double sum = 0;
        for (int point = 0; point < chart.PointCount(series); ++point)
            sum += chart.PointValue(series, point);
        return sum;
    }
    // Counts the links themselves and not the stored MemberCount, so it is independent of that
    // column.
    qint64 LinksOf(const QString& group)
    {
        return Count("SELECT COUNT(*) FROM qvn_link WHERE GroupID = (SELECT \"Index\" FROM qvn_grps WHERE "
                     "\"Group\" = ?)",
                     {group});
    }
    // A column name can't be bound as a value, so it is put into the text, while group and dates
    // are bound. BETWEEN takes in both the first and the last day.
    qint64 StatisticsSum(const char* field, int group, DateTime start, DateTime end)
    {
        return Count(
            QString("SELECT SUM(\"%1\") FROM qvn_stat WHERE \"Group\" = ? AND \"Date\" BETWEEN ? AND ?").arg(field),
            {group, start.Date().toString("yyyy-MM-dd"), end.Date().toString("yyyy-MM-dd")});
    }
};

// One page object goes through all the views in turn, so the checks also cover what one view
// leaves behind for the next.
TEST_F(StatisticsPageTest, EveryChartsFiguresEqualADirectCountOfTheSameData)
{
    OpenList(2400);
    TfraStatistics page(nullptr, nullptr);
    page.resize(900, 620);
    WindowDriver driver(page);

    // The membership pie, summarized and then every group alone.
    page.ShowPage(2);
    auto& pie = Chart(driver, "chtGroupPie");
    ASSERT_EQ(pie.SeriesCount(), 1);
    // Small groups share a slice in the summarized pie, yet the slices must still add up to all
    // memberships.
    EXPECT_EQ(Sum(pie, 0), Count("SELECT COUNT(*) FROM qvn_link"));
    // The limit is 3 percent of the memberships, not of the members: 3000 memberships would put it
    // at 90.
    EXPECT_EQ(page.OtherGroupsThreshold(), qRound64(gDatabaseProperties().DBRecords * 0.03));
    Shot(driver, "statistics-group-pie.png");
    driver.Pick("cmbGroupPieGroups", "All Groups");
    ASSERT_EQ(pie.PointCount(0), 9);
    EXPECT_EQ(Sum(pie, 0), Count("SELECT COUNT(*) FROM qvn_link"));
    EXPECT_EQ(pie.PointValue(0, 0), LinksOf("Newsletter"));  // the largest first
    // Point 8 is the last of nine, so in descending order it must be the smallest group.
    EXPECT_EQ(pie.PointValue(0, 8), Count("SELECT MIN(MemberCount) FROM qvn_grps"));

    // The members by country: each bar is the count of that country's members.
    page.ShowPage(8);
    auto& bar = Chart(driver, "chtMemberDetailPie");
    ASSERT_EQ(driver.Find<QComboBox>("cmbMemberDetailField").currentText(), "Country");
    ASSERT_EQ(bar.SeriesCount(), 1);
    // Each member has one country or none, so this chart adds up to the members, where the group
    // pie adds up to the memberships.
    EXPECT_EQ(Sum(bar, 0), 2400);
    auto& lines = driver.Find<QListWidget>("lbxMemberDetail");
    ASSERT_EQ(lines.count(), 10);  // the heading, eight countries and the blank ones
    // Row 0 is the heading. Each later row holds a name and a number with a tilde between them.
    for (int row = 1; row < lines.count(); ++row) {
        const QStringList parts = lines.item(row)->text().split('~');
        // The blank line stands for members with an empty country and for those with none at all,
        // so the count has to treat both alike.
        const qint64 members = parts[0] == "< Blank >"
                                   ? Count("SELECT COUNT(*) FROM qvn_main WHERE COALESCE(Country, '') = ''")
                                   : Count("SELECT COUNT(*) FROM qvn_main WHERE Country = ?", {parts[0]});
        EXPECT_EQ(parts[1].toLongLong(), members) << parts[0].toStdString();
    }
    Shot(driver, "statistics-member-detail-pie.png");
    driver.Find<QComboBox>("cmbMemberDetailType").setCurrentIndex(7);  // the bar graph's top ten
    auto& bars = Chart(driver, "chtMemberDetailBar");
    EXPECT_TRUE(bars.isVisible());
    // Pie and bars are two separate controls, and choosing a type must hide one as it shows the
    // other.
    EXPECT_FALSE(Chart(driver, "chtMemberDetailPie").isVisible());
    // The top ten still covers all members, because eight countries and the blank ones make only
    // nine bars.
    EXPECT_EQ(Sum(bars, 0), 2400);
    Shot(driver, "statistics-member-detail-bar.png");

    // The activity graph over the weeks of the last half year.
    page.ShowPage(4);
    auto& activity = Chart(driver, "chtActivity");
    ASSERT_EQ(activity.SeriesCount(), 4);
    // 182 days are 26 whole weeks, the period the graphs cover here without any choice being made.
    const DateTime start = kTestTime.AddDays(-182);
    // The series are told apart by position alone: 0 is subscribes, 1 unsubscribes and 2 bounces.
    EXPECT_EQ(Sum(activity, 0), StatisticsSum("Subscribes", -1, start, kTestTime));
    EXPECT_EQ(Sum(activity, 1), StatisticsSum("Unsubscribes", -1, start, kTestTime));
    EXPECT_EQ(Sum(activity, 2), StatisticsSum("Bounces", -1, start, kTestTime));
    Shot(driver, "statistics-activity-graph.png");

    page.ShowPage(7);
    auto& sending = Chart(driver, "chtSending");
    ASSERT_EQ(sending.SeriesCount(), 5);
    // For the sending totals the columns carry other figures: series 0 is the administrator's
    // messages from Subscribes, series 2 the automated ones from Movement, and series 4 the
    // undeliverable ones from Bounces.
    EXPECT_EQ(Sum(sending, 0), StatisticsSum("Subscribes", -99, start, kTestTime));
    EXPECT_EQ(Sum(sending, 2), StatisticsSum("Movement", -99, start, kTestTime));
    EXPECT_EQ(Sum(sending, 4), StatisticsSum("Bounces", -99, start, kTestTime));
    Shot(driver, "statistics-sending-graph.png");

    page.ShowPage(5);
    auto& membership = Chart(driver, "chtMembership");
    ASSERT_EQ(membership.SeriesCount(), 1);
    ASSERT_GT(membership.PointCount(0), 10);
    Shot(driver, "statistics-membership.png");
    driver.Pick("cmbMembershipDisplay", "Top 10 Groups");
    // The list has nine groups, so the top ten draws nine lines.
    EXPECT_EQ(membership.SeriesCount(), 9);

    // The activity grid: one row a week, its sums those of the days.
    page.ShowPage(3);
    auto& grid = driver.Find<DataGrid>("dxGrpActivity");
    // Neither this count nor the sum below has a date limit: the grid covers the whole year of
    // statistics, while the graph showed half of it.
    EXPECT_EQ(grid.RowCount(), Count("SELECT COUNT(DISTINCT Week) FROM qvn_stat WHERE \"Group\" = -1"));
    qint64 subscribes = 0;
    const int column = grid.ColumnIndex("dxGrpActivitySubscribes");
    for (int row = 0; row < grid.RowCount(); ++row)
        subscribes += grid.RowValue(row, column).AsInteger();
    EXPECT_EQ(subscribes, Count("SELECT SUM(Subscribes) FROM qvn_stat WHERE \"Group\" = -1"));
    // A week shows as a date, without a time of day, however wide its column.
    grid.SetColumnWidth(grid.ColumnIndex("dxGrpActivityDate"), 400);
    const QString week = grid.CellText(0, grid.ColumnIndex("dxGrpActivityDate"));
    EXPECT_FALSE(week.isEmpty());
    EXPECT_FALSE(week.contains(':')) << week.toStdString();
    // A gain carries its plus sign, so a bare number would fail here.
    EXPECT_TRUE(grid.CellText(0, grid.ColumnIndex("dxGrpActivityMovement")).startsWith('+') ||
                grid.CellText(0, grid.ColumnIndex("dxGrpActivityMovement")).startsWith('-'));
    Shot(driver, "statistics-activity-grid.png");

    // The sending grid shares the query: showing it runs the query for the sending totals.
    page.ShowPage(6);
    auto& sent = driver.Find<DataGrid>("dxGrpSending");
    qint64 admin = 0;
    for (int row = 0; row < sent.RowCount(); ++row)
        admin += sent.RowValue(row, sent.ColumnIndex("dxGrpSendingAdminSent")).AsInteger();
    // The column for the administrator's messages is fed from Subscribes of group -99.
    EXPECT_EQ(admin, Count("SELECT SUM(Subscribes) FROM qvn_stat WHERE \"Group\" = -99"));
    // With the shared query now holding the sending totals, the activity grid has no rows until
    // its own page is shown again.
    EXPECT_EQ(grid.RowCount(), 0);
    Shot(driver, "statistics-sending-grid.png");
    page.ShowPage(3);
    EXPECT_GT(grid.RowCount(), 0);
}

TEST_F(StatisticsPageTest, AnEmptyListShowsEmptyCharts)
{
    // The builder makes its nine groups even without members, which is why the group grid at the
    // end has rows while the charts have none.
    OpenList(0);
    TfraStatistics page(nullptr, nullptr);
    page.resize(800, 560);
    WindowDriver driver(page);
    page.ShowPage(2);
    EXPECT_EQ(Chart(driver, "chtGroupPie").PointCount(0), 0);
    page.ShowPage(8);
    EXPECT_EQ(Chart(driver, "chtMemberDetailPie").PointCount(0), 0);
    // These two graphs may still draw points for the empty period, so the test adds up their
    // values instead of counting the points.
    for (int tab : {4, 7}) {
        page.ShowPage(tab);
        const ChartView& chart = *page.GetActiveChart();
        for (int series = 0; series < chart.SeriesCount(); ++series)
            EXPECT_EQ(Sum(chart, series), 0) << tab;
    }
    page.ShowPage(3);
    EXPECT_EQ(driver.Find<DataGrid>("dxGrpActivity").RowCount(), 0);
    page.ShowPage(0);
    EXPECT_EQ(driver.Find<DataGrid>("dxGroups").RowCount(), 9);
}

TEST_F(StatisticsPageTest, TheGroupGridShowsTheSettingsByTheProgramsSwitches)
{
    OpenList(300, false);
    // The value 2 reads as "None" in the grid, while the group in the next row, which was not
    // changed, reads as "Default".
    Exec("UPDATE qvn_grps SET SendSubscribeAck = 2, SendDoubleOptIn = 1 WHERE \"Group\" = 'Newsletter'");
    // Both switches are set before the page is created, so that it finds them when it first shows
    // the grid. Column set 2 shows the groups' settings and hides the member count; set 0, chosen
    // further down, brings the count back.
    Instance<TStatsChartSettings>().StatsChartsGroupColumns = 2;
    Instance<TAutomatedMessages>().SubAcknowledgement = true;
    TfraStatistics page(nullptr, nullptr);
    page.resize(900, 500);
    WindowDriver driver(page);
    page.ShowPage(0);
    auto& grid = driver.Find<DataGrid>("dxGroups");
    ASSERT_GT(grid.RowCount(), 0);
    EXPECT_EQ(grid.CellText(0, grid.ColumnIndex("dxGroupsGroup")), "Newsletter");  // the largest first
    EXPECT_EQ(grid.CellText(0, grid.ColumnIndex("dxGroupsSendSubscribeAck")), "None");
    EXPECT_EQ(grid.CellText(1, grid.ColumnIndex("dxGroupsSendSubscribeAck")), "Default");
    // Double opt-in is off, so even the group's own request reads as nothing.
    EXPECT_EQ(grid.CellText(0, grid.ColumnIndex("dxGroupsSendDoubleOptIn")), "");
    EXPECT_TRUE(grid.IsColumnVisible(grid.ColumnIndex("dxGroupsSendReminder")));
    EXPECT_FALSE(grid.IsColumnVisible(grid.ColumnIndex("dxGroupsMemberCount")));
    Shot(driver, "statistics-group-settings.png");

    auto& columns = *page.findChild<QMenu*>("popGroupColumns");
    // The menu is never popped up here, so its signal is sent by hand before the action is looked
    // up.
    Q_EMIT columns.aboutToShow();
    columns.findChild<QAction*>("pitGroupColumns0")->trigger();
    EXPECT_EQ(Instance<TStatsChartSettings>().StatsChartsGroupColumns, 0);
    driver.Pick("cmbGroupFilter", "Find Group");
    // The search field is still empty at the first click, which must bring this message.
    prompts.Expect("You have not specified a group");
    driver.Click("btnFindGroup");
    driver.Type("edtFindGroup", "Rose");
    driver.Click("btnFindGroup");
    ASSERT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.CellText(0, grid.ColumnIndex("dxGroupsGroup")), "Rose Growers");
    driver.Pick("cmbGroupFilter", "Popular Groups");
    // A group counts as popular from 15 members on.
    EXPECT_EQ(grid.RowCount(), Count("SELECT COUNT(*) FROM qvn_grps WHERE MemberCount >= 15"));
    driver.Pick("cmbGroupFilter", "All Groups");
    // Choosing all groups must also undo the earlier search, which had left a single row.
    EXPECT_EQ(grid.RowCount(), 9);
    EXPECT_TRUE(grid.IsColumnVisible(grid.ColumnIndex("dxGroupsMemberCount")));
    Shot(driver, "statistics-group-detail.png");
}

TEST_F(StatisticsPageTest, QuickPeriodShiftsDrawOnce)
{
    OpenList(500);
    TfraStatistics page(nullptr, nullptr);
    WindowDriver driver(page);
    page.ShowPage(4);
    const DateTime end = page.ChartEndDate();
    page.ShiftChartPeriod(false);
    page.ShiftChartPeriod(false);
    // The date moves at once, without waiting for a drawing. Two steps make 182 days, so one step
    // is 91 days, half the period shown.
    EXPECT_EQ(page.ChartEndDate(), end.AddDays(-182));
    auto& chart = Chart(driver, "chtActivity");
    const QString before = chart.Title();
    // This title stays until the chart is drawn anew, so the return of the old one shows that the
    // delayed drawing took place.
    chart.SetTitle("not drawn again yet");
    driver.WaitFor([&] { return chart.Title() == before; }, "the chart drawn again");
    // Forward past today is pulled back to now when the chart is drawn.
    page.ShiftChartPeriod(true);
    // Two steps forward undo the two steps back, and the third would end the period 91 days after
    // today.
    page.ShiftChartPeriod(true);
    page.ShiftChartPeriod(true);
    chart.SetTitle("not drawn again yet");
    driver.WaitFor([&] { return chart.Title() == before; }, "the chart drawn again");
    EXPECT_EQ(page.ChartEndDate(), Now());
}

TEST_F(StatisticsPageTest, AnotherListOpenedIsShownWhenThePageIsShownAgain)
{
    OpenList(90, false);
    TfraStatistics page(nullptr, nullptr);
    WindowDriver driver(page);
    page.ShowPage(0);
    auto& grid = driver.Find<DataGrid>("dxGroups");
    ASSERT_EQ(grid.RowCount(), 9);

    // The cursors close before their database and open again only when the other list is in place,
    // the same order the fixture keeps.
    for (Table* table : Cursors())
        table->Close();
    dm.DBQV.Close();
    ASSERT_EQ(BuildMemberList({.Folder = Path("other/"), .Members = 40, .Groups = 4}), "");
    dm.DBQV.Open({.Folder = Path("other/")});
    for (Table* table : Cursors())
        table->Open();
    // Only the path changes here; the name and the totals in the properties are still those of the
    // first list.
    gDatabaseProperties().Path = Path("other/");
    page.RefreshPage();
    ASSERT_EQ(grid.RowCount(), 4);
    // Forty members over four groups make ten in each.
    EXPECT_EQ(grid.CellText(0, grid.ColumnIndex("dxGroupsMemberCount")), "10");
    // The box offers the four groups and one entry more.
    EXPECT_EQ(driver.Find<QComboBox>("cmbGroupActivity").count(), 5);
}

// Needs no list and no window, as only a file name is worked out.
TEST(ChartExport, TheChosenFilterGivesTheExtension)
{
    // Filters 1 and 2 replace a typed extension by their own. Filter 0 keeps what was typed, even
    // gif, and adds bmp where there is no extension.
    const struct {
        const char* typed;
        int filter;
        const char* expected;
    } cases[] = {{"charts/pie.png", 1, "charts/pie.bmp"},
                 {"charts/pie.png", 2, "charts/pie.svg"},
                 {"charts/pie", 0, "charts/pie.bmp"},
                 {"charts/pie.svg", 0, "charts/pie.svg"},
                 {"charts/pie.gif", 0, "charts/pie.gif"}};
    for (const auto& [typed, filter, expected] : cases)
        EXPECT_EQ(ChartExportFileName(typed, filter), expected) << typed << filter;
}

TEST_F(StatisticsPageTest, AChartIsSavedAsABitmapOrAVectorPicture)
{
    OpenList(200);
    TfraStatistics page(nullptr, nullptr);
    WindowDriver driver(page);
    page.ShowPage(2);
    // The second filter turns the chosen pie.png into pie.svg, so that is the name to read back.
    prompts.ChosenFilter = 2;
    prompts.ExpectChoice("Save Graph", Path("pie.png"));
    page.ExportCurrentPage();
    const QByteArray svg = ReadFile(Path("pie.svg"));
    EXPECT_TRUE(svg.contains("<svg"));
    prompts.ChosenFilter = 1;
    prompts.ExpectChoice("Save Graph", Path("pie"));
    page.ExportCurrentPage();
    // A bitmap file begins with the letters BM.
    EXPECT_TRUE(ReadFile(Path("pie.bmp")).startsWith("BM"));
    prompts.ChosenFilter = 0;
    // No filter changes the name this time, so gif reaches the export, which must show the message
    // and leave no file behind.
    prompts.ExpectChoice("Save Graph", Path("pie.gif"));
    prompts.Expect("The format that you specified is not supported.");
    page.ExportCurrentPage();
    EXPECT_FALSE(QFile::exists(Path("pie.gif")));
}

TEST_F(StatisticsPageTest, TheMainWindowShowsEveryViewAndSetsItsCommands)
{
    OpenList(1200);
    // Comes before the main window is made, so that the window has a statistics page to embed when
    // a view asks for it.
    ProvideStatisticsPage();
    MainWindow window;
    window.resize(1100, 760);
    WindowDriver driver(window);
    ActionCatalogue& actions = window.Actions();
    // For each display mode, the caption its export command must take, the picture's name and
    // whether the time scale can be chosen.
    const struct {
        int mode;
        const char* saveCaption;
        const char* screenshot;
        bool timeScale;
    } views[] = {
        {dmGroupDetail, "Save Group List to File...", "statistics-main-group-detail.png", false},
        {dmGroupCloud, "Save Group Cloud to File...", "statistics-main-group-cloud.png", false},
        {dmGroupMembership, "Save Membership Graph to File...", "statistics-main-group-membership.png", false},
        {dmGroupActivityDetail, "Save Group Activity to File...", "statistics-main-group-activity.png", true},
        {dmGroupActivityGraph, "Save Activity Graph to File...", "statistics-main-activity-graph.png", true},
        {dmMembershipHistory, "Save Membership Graph to File...", "statistics-main-membership.png", true},
        {dmSendingActivityDetail, "Save Sending Detail to File...", "statistics-main-sending-detail.png", false},
        {dmSendingActivityGraph, "Save Sending Graph to File...", "statistics-main-sending-graph.png", true},
        {dmMemberDetail, "Save Member Graph to File...", "statistics-main-member-detail.png", false},
    };
    for (const auto& [mode, saveCaption, screenshot, timeScale] : views) {
        window.Display().SelectDisplayMode(mode, {}, true);
        ASSERT_NE(window.Embedded().StatisticsWidget(), nullptr);
        // The commands follow the view with a delay, so the new caption is awaited first, and the
        // enabled states below are read after it. The caption is captured under its own name
        // because lambdas could not always capture a structured binding directly.
        driver.WaitFor(
            [&, saveCaption = saveCaption] { return actions.Action("actExportStatistics")->text() == saveCaption; },
            saveCaption);
        EXPECT_EQ(actions.Action("actTimeScale")->isEnabled(), timeScale) << saveCaption;
        // Hiding empty groups makes sense only for the group list, so in the other views the
        // command must be off.
        EXPECT_EQ(actions.Action("actStatisticsHideEmpty")->isEnabled(), mode == dmGroupDetail) << saveCaption;
        if (mode == dmGroupCloud) {
            // The cloud is a web page that loads in its own time, so the test waits for the
            // document and then for its legend before it reads the text. The page is also written
            // as a file into the list's folder.
            auto& cloud = driver.Find<HtmlControl>("webGroupCloud");
            driver.WaitFor([&] { return cloud.IsDocumentReady() && cloud.BodyText().contains("Legend"); },
                           "the group cloud");
            EXPECT_TRUE(cloud.BodyText().contains("Rose Growers"));
            EXPECT_TRUE(QFile::exists(Path("list/GroupCloud.html")));
            cloud.Snapshot().save(Screenshot("statistics-group-cloud-page.png"));
        }
        Shot(driver, (screenshot));
    }

    // Several lines of the top ten keep one look, so the style is not offered for them.
    window.Display().SelectDisplayMode(dmMembershipHistory, {}, true);
    EXPECT_TRUE(actions.Action("actChartStyle")->isEnabled());
    driver.Pick("cmbMembershipDisplay", "Top 10 Groups");
    EXPECT_FALSE(actions.Action("actChartStyle")->isEnabled());
    Shot(driver, "statistics-main-membership-top-ten.png");

    // The period commands on the activity graph: a year back there are no earlier statistics.
    window.Display().SelectDisplayMode(dmGroupActivityGraph, {}, true);
    // The period ends today at first, so there is nothing later to go to.
    EXPECT_FALSE(actions.Action("actStatisticsNext")->isEnabled());
    EXPECT_TRUE(actions.Action("actStatisticsPrevious")->isEnabled());
    // Three steps of 91 days move the end back by 273 days and the start to 273 + 182 = 455 days
    // ago, earlier than the 365 days the statistics reach back.
    for (int shift = 0; shift < 3; ++shift)
        Instance<StatisticsPage>().ShiftChartPeriod(false);
    driver.WaitFor([&] { return actions.Action("actStatisticsNext")->isEnabled(); }, "Next Period enabled");
    // Read without a wait of its own, so the two commands have to change together.
    EXPECT_FALSE(actions.Action("actStatisticsPrevious")->isEnabled());

    // Hide Empty leaves the empty groups out of the grid.
    Exec("UPDATE qvn_grps SET MemberCount = 0 WHERE \"Group\" = 'Committee'");
    window.Display().SelectDisplayMode(dmGroupDetail, {}, true);
    auto& grid = driver.Find<DataGrid>("dxGroups");
    // The empty group still shows until the command is triggered, which proves that the drop to
    // eight comes from the command.
    EXPECT_EQ(grid.RowCount(), 9);
    driver.Trigger("actStatisticsHideEmpty");
    driver.WaitFor([&] { return grid.RowCount() == 8; }, "the empty group hidden");
}

}  // namespace
