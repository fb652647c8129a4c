/*
 * Builds the real main window over four members and three new groups, then measures rectangles and
 * column widths to check that captions, dates, buttons and panels find their room. The fixture
 * fills the tables before it builds the window, and the tests call Show to switch the page and let
 * the layout settle before they measure. Rectangles are taken in window coordinates, so widgets
 * with different parents can be compared. The last test replaces the window by one with history
 * and statistics pages and repeats its checks over four sizes. Pictures are saved on the way under
 * names that tell the page or the size.
 */
#include "database/record_accessors.h"
#include "members/group_information.h"
#include "members/membership.h"
#include "tests/members/group_fixture.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/check_tree_view.h"
#include "ui/controls/data_grid.h"
#include "ui/controls/grid_routines.h"
#include "ui/history/history_page.h"
#include "ui/main/alphabet_bar.h"
#include "ui/main/display_modes.h"
#include "ui/main/group_panel.h"
#include "ui/main/main_window.h"
#include "ui/main/member_grid.h"
#include "ui/main/mode_tree.h"
#include "ui/main/search_panel.h"
#include "ui/statistics/statistics_page.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

/// The window as a maximised one gets it on a 1280 x 800 screen, and as it first opens.
constexpr QSize kMaximised(1280, 770);

QString ScreenshotPath(const QString& home, const QString& name)
{
    const QString scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? "@2x" : "";
    return qEnvironmentVariable("QUORVANE_SCREENSHOTS", home) + '/' + name + scale + ".png";
}

// Holds the window and the driver built on it as pointers, because some tests replace the window
// halfway. Such a test must drop the driver first and build a new one if it goes on using it.
class WindowLayoutTest : public GroupListTest {
protected:
    // The order matters: groups first, since members join them by id, then members, then the
    // counts, and the window last, so that it is built over a list that is already complete.
    WindowLayoutTest()
    {
        const int news = NewGroup("Newsletter Subscribers");
        const int sales = NewGroup("Sales Leads from the Spring Trade Fair");
        NewGroup("Support");
        // The lengths differ on purpose for the checks below: the first address has 29 characters,
        // the third exactly 25, and the last person has no company, which gives an empty cell.
        const struct {
            const char* email;
            const char* name;
            const char* company;
            const char* city;
            const char* country;
        } people[] = {
            {"alexandra.example@example.org", "Alexandra Example", "Example Widgets Ltd", "Springfield", "USA"},
            {"bob@example.com", "Bob Builder", "Builders & Sons", "London", "United Kingdom"},
            {"cid.campeador@example.net", "Cid Campeador", "Valencia Trading", "Valencia", "Spain"},
            {"zoe@example.org", "Zoe Zimmermann", "", "Zurich", "Switzerland"},
        };
        Table& members = dm.tblMain;
        for (const auto& person : people) {
            members.Append();
            members.Set(Member::Email, QString(person.email));
            members.Set(Member::FullName, QString(person.name));
            members.Set(Member::Company, QString(person.company));
            members.Set(Member::City, QString(person.city));
            members.Set(Member::Country, QString(person.country));
            members.Set(Member::RecordDate, DateTime(2026, 12, 28, 14, 30));
            members.Set(Member::AdminSentDate, DateTime(2026, 12, 20, 9, 15));
            members.Set(Member::GroupMembership, 0);
            members.Set(Member::LastGroupJoined, -1);
            members.Post();
            // The key exists once Post has written the row, and both group calls need it, so
            // joining a group cannot move above Post.
            const int id = static_cast<int>(members.LastInsertId());
            AddUserToGroup(id, news);
            // One address starts with "b", so the sales group gets one member while the newsletter
            // gets all four. The counts 4 and 1 set below repeat these numbers and must change
            // with them.
            if (QString(person.email).startsWith('b'))
                AddUserToGroup(id, sales);
        }
        // Groups that grew this week carry their arrows beside the counts.
        for (const auto& [name, count, movement] :
             {std::tuple{"Newsletter Subscribers", 4, 4}, {"Sales Leads from the Spring Trade Fair", 1, 40}})
            SetGroupDisplayInfo(name, {.MemberCount = count, .ImageIndex = 95, .Counts = {.Movement = movement}});
        dm.DatabaseOpen = true;
        window = std::make_unique<MainWindow>();
        window->resize(kMaximised);
        driver = std::make_unique<WindowDriver>(*window);
        window->Tree().BuildModeTree();
    }
    ~WindowLayoutTest() override
    {
        // The driver goes before the window it was built on, and the list is marked closed when no
        // window is left to look at it.
        driver.reset();
        window.reset();
        dm.DatabaseOpen = false;
    }

    void Show(int mode)
    {
        window->Display().SelectDisplayMode(mode, {}, true);
        // As the commands' update does after every change.
        window->Alphabet().UpdateAlphabetBar();
        // Layout work is queued as events. The second pass takes what is still waiting after the
        // first, so that a measurement made after Show sees the final geometry.
        QApplication::processEvents();
        QApplication::processEvents();
    }
    void Screenshot(const char* name) { EXPECT_TRUE(SaveScreenshot(*window, ScreenshotPath(Path(), name))); }

    // Asks the current window on each call. A reference kept from an earlier call dies with its
    // window when a test replaces it.
    DataGrid& Grid() { return *window->Members().Grid(); }

    std::unique_ptr<MainWindow> window;
    std::unique_ptr<WindowDriver> driver;
};

/// Where a widget stands in the window.
QRect InWindow(const QWidget& widget, const QWidget& window)
{
    // Qt's mapTo needs the second widget to be an ancestor of the first, so this works for widgets
    // inside the given window and not across windows.
    return {widget.mapTo(&window, QPoint()), widget.size()};
}

// Measures the columns as designed first, then sets one width as a user would, saves the layout
// and looks for that width in a second window.
TEST_F(WindowLayoutTest, TheMemberColumnsShowTheirCaptionsAndDatesWholeAndShareTheWidth)
{
    Show(dmAllMembers);
    Screenshot("layout-all-members");
    DataGrid& grid = Grid();
    const QFontMetrics metrics(grid.View().font());
    int shown = 0;
    for (int column = 0; column < grid.ColumnCount(); ++column) {
        if (!grid.IsColumnVisible(column))
            continue;
        // Hidden columns were skipped above, so the sum holds just the widths that compete for the
        // viewport.
        shown += grid.ColumnWidth(column);
        // A long caption over a number may end in an ellipsis.
        const bool number = grid.Column(column).Alignment & Qt::AlignRight;
        if (!grid.ColumnCaption(column).isEmpty() && !number) {
            // Strictly greater, so a caption that fills its column to the last pixel fails too.
            EXPECT_GT(grid.ColumnWidth(column), metrics.horizontalAdvance(grid.ColumnCaption(column)))
                << grid.Column(column).Name.toStdString();
        }
    }
    EXPECT_GE(shown, grid.View().viewport()->width()) << "the shown columns take the grid's width";
    EXPECT_LT(grid.ColumnWidth(grid.ColumnIndex("dxgGlyph")), 3 * metrics.height()) << "the status picture is narrow";
    // U+2026 is the ellipsis character, the sign of a shortened text.
    for (const char* date : {"dxgMainRecordDate", "dxgMainAdminSentDate"})
        EXPECT_FALSE(grid.CellText(0, grid.ColumnIndex(date)).contains(QChar(0x2026))) << date;

    // A user's width outlives the window; a layout saved without one leaves the designed width alone.
    const int email = grid.ColumnIndex("dxgMainEmail");
    const int city = grid.ColumnIndex("dxgMainCity");
    // Read before any width is changed, to have something to compare the second window with.
    const int designedCity = grid.DesignedColumnWidth(city);
    grid.SetColumnWidth(email, 333);
    QApplication::processEvents();
    // The next check says something only while the columns do not fit: a grid with room to spare
    // would have no reason to shrink the user's column.
    ASSERT_GT(grid.View().horizontalScrollBar()->maximum(), 0) << "the columns are wider than the grid";
    EXPECT_EQ(grid.ColumnWidth(email), 333) << "a grid short of room leaves the user's width";
    // The list names the e-mail column alone. The new window must give back 333 for it and the
    // designed width for the city.
    SaveGridLayout(grid, {email});
    driver.reset();
    // The new window is complete before the assignment destroys the old one. From here the
    // reference called grid is dead, which is why the checks below ask the new window; the column
    // indexes are plain numbers and still serve.
    window = std::make_unique<MainWindow>();
    EXPECT_EQ(window->Members().Grid()->DesignedColumnWidth(email), 333);
    EXPECT_EQ(window->Members().Grid()->DesignedColumnWidth(city), designedCity);
}

TEST_F(WindowLayoutTest, EveryLetterOfTheAlphabetBarIsOnScreenAtAnyHeight)
{
    Show(dmAllMembers);
    for (const int height : {kMaximised.height(), 700, window->minimumHeight()}) {
        window->resize(kMaximised.width(), height);
        QApplication::processEvents();
        QApplication::processEvents();
        Screenshot(qPrintable(QString("layout-alphabet-%1").arg(height)));
        QWidget& bar = *window->Alphabet().Widget();
        const QRect edge = InWindow(bar, *window);
        // A null rectangle intersects nothing, so the first button passes the overlap check
        // without a special case. After that each button is compared with the one found before it.
        QRect previous;
        for (QToolButton* button : bar.findChildren<QToolButton*>(QRegularExpression("^btnAlpha"))) {
            const QRect place = InWindow(*button, *window);
            EXPECT_TRUE(button->isVisible() && edge.contains(place) && window->rect().contains(place))
                << height << " " << button->text().toStdString();
            EXPECT_GE(place.height(), button->fontMetrics().height()) << height;
            EXPECT_FALSE(place.intersects(previous)) << height << " " << button->text().toStdString();
            previous = place;
        }
        EXPECT_GE(Grid().width(), window->width() / 2) << "the bar leaves the grid its room";
    }
}

TEST_F(WindowLayoutTest, TheGroupPanelFillsItsSideOfThePage)
{
    Show(dmGroups);
    GroupPanel& groups = window->Groups();
    const QWidget& page = *window->Page(ModePage::MailingList);
    // The panel is tried on both sides in one window, so the second round also checks that moving
    // it rearranges the page.
    for (const bool onLeft : {false, true}) {
        groups.SetGroupPanelOnLeft(onLeft);
        QApplication::processEvents();
        Screenshot(onLeft ? "layout-groups-left" : "layout-groups");
        const QRect panel = InWindow(*groups.Widget(), *window);
        const QRect tree = InWindow(*groups.TreeView(), *window);
        const QRect pageRect = InWindow(page, *window);
        if (onLeft) {
            // On the left the panel must run down the whole page with the tree taking at least
            // half of it. Otherwise it must span the page's width, and the tree needs two thirds:
            // 600 of 900 pixels.
            EXPECT_EQ(panel.height(), pageRect.height());
            EXPECT_GE(tree.height(), panel.height() / 2);
        } else {
            EXPECT_EQ(panel.width(), pageRect.width());
            EXPECT_GE(tree.width(), panel.width() * 2 / 3) << "the groups take the width";
        }
        QComboBox& combo = *groups.ShowHideCombo();
        EXPECT_GE(combo.width(), combo.fontMetrics().horizontalAdvance("Hide Members of Groups")) << onLeft;
        for (const char* link : {"lnkGroupsSelectAll", "lnkGroupsDeselectAll"})
            EXPECT_TRUE(panel.contains(InWindow(driver->Find(link), *window))) << link;
    }
}

TEST_F(WindowLayoutTest, TheSearchStandsInOneRowThatUsesTheWidth)
{
    Show(dmFilterSearch);
    Screenshot("layout-filter-search");
    const QRect panel = InWindow(*window->Search().Widget(), *window);
    const QRect field = InWindow(driver->Find("cmbSearchField"), *window);
    const QRect value = InWindow(driver->Find("edtSearchString"), *window);
    const QRect clear = InWindow(driver->Find("btnClear"), *window);
    // Equal vertical centres are what makes one row here; the controls may differ in height.
    for (const char* name : {"cmbSearchEvaluator", "edtSearchString", "btnSearch", "btnClear"})
        EXPECT_EQ(InWindow(driver->Find(name), *window).center().y(), field.center().y()) << name;
    EXPECT_GT(value.width(), field.width()) << "the value takes the room that is left";
    // The last button has to end in the final tenth of the panel: with a panel 1000 pixels wide,
    // beyond pixel 900 from its left edge.
    EXPECT_GT(clear.right(), panel.left() + panel.width() * 9 / 10);
}

}  // namespace

namespace {

/// A cell's text fits its column whole, with the cell's margins.
bool FitsWhole(const DataGrid& grid, int row, int column)
{
    const QFontMetrics metrics(grid.View().font());
    // A text 100 pixels wide in a font whose average character takes 7 needs a column of 100 + 7 +
    // 4 = 111 pixels.
    return metrics.horizontalAdvance(grid.CellText(row, column)) + metrics.averageCharWidth() + 4 <=
           grid.ColumnWidth(column);
}

/// Every text of the shown text columns fits its column whole in every row, and the grid scrolls sideways when the
/// columns are wider than it.
void ExpectEveryCellWhole(const DataGrid& grid, const QString& size)
{
    int shown = 0;
    for (int column = 0; column < grid.ColumnCount(); ++column) {
        if (!grid.IsColumnVisible(column))
            continue;
        shown += grid.ColumnWidth(column);
        // Columns of other kinds still count towards the total width above, but their texts are
        // not measured.
        if (grid.Column(column).Kind != ColumnKind::Text)
            continue;
        for (int row = 0; row < grid.RowCount(); ++row)
            EXPECT_TRUE(FitsWhole(grid, row, column))
                << size.toStdString() << ' ' << grid.Column(column).Name.toStdString() << ": "
                << grid.CellText(row, column).toStdString();
    }
    const QScrollBar& sideways = *grid.View().horizontalScrollBar();
    // Comparing the two conditions for equality catches both faults: columns that overflow without
    // scrolling, and scrolling when everything fits.
    EXPECT_EQ(sideways.maximum() > 0, shown > grid.View().viewport()->width()) << size.toStdString();
}

TEST_F(WindowLayoutTest, AtItsFirstSizeAndItsLeastEveryPageShowsWhatTellsItsRowsApart)
{
    // Both pages must be provided before a window is built, so the fixture's window is thrown away
    // and a new one made.
    ProvideHistoryPage();
    ProvideStatisticsPage();
    driver.reset();
    window = std::make_unique<MainWindow>();
    driver = std::make_unique<WindowDriver>(*window);
    window->Tree().BuildModeTree();
    const QSize least = window->minimumSize();
    EXPECT_LE(least.width(), 1000);
    // As the window first opens here, on a screen of 1920 x 1080 and on one of 1280 x 800, and as small as it goes.
    const QSize first = window->size();
    for (const QSize size : {first, QSize(1632, 892), QSize(1088, 700), least}) {
        window->resize(size);
        const QString name = QString("layout-%1x%2-").arg(size.width()).arg(size.height());
        Show(dmAllMembers);
        Screenshot(qPrintable(name + "all-members"));
        DataGrid& members = Grid();
        const int email = members.ColumnIndex("dxgMainEmail");
        const int fullName = members.ColumnIndex("dxgMainFullName");
        for (int row = 0; row < members.RowCount(); ++row) {
            for (const char* date : {"dxgMainRecordDate", "dxgMainAdminSentDate"})
                EXPECT_TRUE(FitsWhole(members, row, members.ColumnIndex(date))) << name.toStdString() << date;
            // At the least size the full name and the address are excused from this check, but the
            // dates above are not.
            if (size != least) {
                EXPECT_TRUE(FitsWhole(members, row, fullName)) << members.CellText(row, fullName).toStdString();
                if (members.CellText(row, email).size() <= 25) {
                    EXPECT_TRUE(FitsWhole(members, row, email)) << members.CellText(row, email).toStdString();
                }
            }
        }
        ExpectEveryCellWhole(members, name);
        // The A-Z bar leaves the grid its room: its letters stand in one column.
        QSet<int> columns;
        // Collects the distinct left edges of the letters; a bar that wrapped into a second column
        // would give two.
        for (const QToolButton* button :
             window->Alphabet().Widget()->findChildren<QToolButton*>(QRegularExpression("^btnAlpha")))
            columns.insert(button->x());
        EXPECT_EQ(columns.size(), 1) << name.toStdString();

        Show(dmGroups);
        Screenshot(qPrintable(name + "groups"));
        EXPECT_GE(window->Groups().TreeView()->height(), 3 * window->Groups().TreeView()->fontMetrics().height());

        Show(dmMailingListHistory);
        Screenshot(qPrintable(name + "history"));
        auto& history = driver->Find<DataGrid>("dxgHistory");
        // Without rows the loop below would pass without checking anything, so an empty history
        // ends the test here.
        ASSERT_GT(history.RowCount(), 0);
        for (int row = 0; row < history.RowCount(); ++row)
            EXPECT_TRUE(FitsWhole(history, row, history.ColumnIndex("dxgHistoryDate"))) << name.toStdString();
        EXPECT_GT(history.ColumnWidth(history.ColumnIndex("dxgHistoryHistoryCode")),
                  history.ColumnWidth(history.ColumnIndex("dxgHistoryDetail")));
        ExpectEveryCellWhole(history, name);

        Show(dmGroupDetail);
        Screenshot(qPrintable(name + "statistics"));
        auto& statistics = driver->Find<DataGrid>("dxGroups");
        for (int row = 0; row < statistics.RowCount(); ++row)
            EXPECT_TRUE(FitsWhole(statistics, row, statistics.ColumnIndex("dxGroupsCreationDate")));
    }
}

}  // namespace
