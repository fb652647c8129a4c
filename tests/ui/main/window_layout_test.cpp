#include "database/record_accessors.h"
#include "members/membership.h"
#include "tests/members/group_fixture.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/data_grid.h"
#include "ui/main/alphabet_bar.h"
#include "ui/main/display_modes.h"
#include "ui/main/group_panel.h"
#include "ui/main/main_window.h"
#include "ui/main/member_grid.h"
#include "ui/main/mode_tree.h"
#include "ui/main/search_panel.h"

#include <QApplication>
#include <QHeaderView>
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

class WindowLayoutTest : public GroupListTest {
protected:
    WindowLayoutTest()
    {
        const int news = NewGroup("Newsletter Subscribers");
        const int sales = NewGroup("Sales Leads from the Spring Trade Fair");
        NewGroup("Support");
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
            const int id = static_cast<int>(members.LastInsertId());
            AddUserToGroup(id, news);
            if (QString(person.email).startsWith('b'))
                AddUserToGroup(id, sales);
        }
        dm.DatabaseOpen = true;
        window = std::make_unique<MainWindow>();
        window->resize(kMaximised);
        driver = std::make_unique<WindowDriver>(*window);
        window->Tree().BuildModeTree();
    }
    ~WindowLayoutTest() override
    {
        driver.reset();
        window.reset();
        dm.DatabaseOpen = false;
    }

    void Show(int mode)
    {
        window->Display().SelectDisplayMode(mode, {}, true);
        // As the commands' update does after every change.
        window->Alphabet().UpdateAlphabetToolbar();
        QApplication::processEvents();
        QApplication::processEvents();
    }
    void Screenshot(const char* name) { EXPECT_TRUE(SaveScreenshot(*window, ScreenshotPath(Path(), name))); }

    DataGrid& Grid() { return *window->Members().Grid(); }

    std::unique_ptr<MainWindow> window;
    std::unique_ptr<WindowDriver> driver;
};

TEST_F(WindowLayoutTest, Pictures)
{
    Show(dmAllMembers);
    Screenshot("layout-all-members");
    Show(dmGroups);
    Screenshot("layout-groups");
    window->Groups().SetGroupPanelOnLeft(true);
    QApplication::processEvents();
    Screenshot("layout-groups-left");
    Show(dmFilterSearch);
    Screenshot("layout-filter-search");
    Show(dmOtherFilters);
    Screenshot("layout-other-filters");
    window->resize(1000, 700);
    Show(dmAllMembers);
    Screenshot("layout-all-members-1000");
    window->resize(1000, 420);
    QApplication::processEvents();
    QApplication::processEvents();
    Screenshot("layout-all-members-short");
}

}  // namespace
