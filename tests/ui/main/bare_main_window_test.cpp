#include "app/program_start.h"
#include "database/data_module.h"
#include "database/database_info.h"
#include "tests/support/list_test.h"
#include "tests/ui/support/window_test.h"
#include "ui/main/bare_main_window.h"
#include "ui/main/quorvane_application.h"

#include <QLabel>

#include <stdexcept>

namespace {

using MainWindowTest = ProgramTest;

TEST_F(MainWindowTest, AnExceptionThatEscapesAnEventReachesAppException)
{
    prompts.Expect("The list file is locked");
    EXPECT_FALSE(DeliverGuarded([]() -> bool { throw std::runtime_error("The list file is locked"); }));
    prompts.Expect("An unknown error occurred.");
    EXPECT_FALSE(DeliverGuarded([]() -> bool { throw 42; }));
    EXPECT_TRUE(DeliverGuarded([] { return true; }));
}

TEST_F(MainWindowTest, TheBareWindowShowsTheListAndClosesThroughTheCloseSequence)
{
    BareMainWindow window;
    WindowDriver driver(window);
    EXPECT_EQ(driver.Find<QLabel>("lblDatabaseName").text(), "NO DATABASE OPEN");
    EXPECT_TRUE(MainWindowActive());
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(LifeCycle().Closed);
}

class MainWindowListTest : public ListTest {};

TEST_F(MainWindowListTest, TheBareWindowNamesTheOpenList)
{
    dm.DatabaseOpen = true;
    gDatabaseProperties().DatabaseName = "Club News";
    gDatabaseProperties().UniqueRecords = 12;
    gDatabaseProperties().DBRecords = 15;
    BareMainWindow window;
    window.RefreshInformation();
    WindowDriver driver(window);
    EXPECT_EQ(driver.Find<QLabel>("lblDatabaseName").text(), "Club News");
    EXPECT_EQ(driver.Find<QLabel>("lblCounts").text(), "12 members, 15 memberships");
    dm.DatabaseOpen = false;
}

}  // namespace
