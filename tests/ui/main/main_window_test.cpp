#include "app/program_start.h"
#include "database/data_module.h"
#include "tests/support/list_test.h"
#include "tests/ui/support/window_test.h"
#include "ui/main/display_modes.h"
#include "ui/main/main_window.h"
#include "ui/main/mode_tree.h"
#include "ui/main/quorvane_application.h"

#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

#include <stdexcept>

namespace {

using MainWindowTest = ProgramTest;

QString ScreenshotPath(const QString& home, const QString& name)
{
    return qEnvironmentVariable("QUORVANE_SCREENSHOTS", home) + '/' + name;
}

/// Clicks a node of the mode tree as the user does.
void ClickNode(QTreeWidget& tree, int mode)
{
    QTreeWidgetItem* node = nullptr;
    for (QTreeWidgetItemIterator it(&tree); *it && !node; ++it)
        if (ModeTree::ModeOfNode(*it) == mode)
            node = *it;
    ASSERT_NE(node, nullptr) << mode;
    tree.scrollToItem(node);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(node).center());
}

TEST_F(MainWindowTest, AnExceptionThatEscapesAnEventReachesAppException)
{
    prompts.Expect("The list file is locked");
    EXPECT_FALSE(DeliverGuarded([]() -> bool { throw std::runtime_error("The list file is locked"); }));
    prompts.Expect("An unknown error occurred.");
    EXPECT_FALSE(DeliverGuarded([]() -> bool { throw 42; }));
    EXPECT_TRUE(DeliverGuarded([] { return true; }));
}

TEST_F(MainWindowTest, TheWindowShowsItsModeTreeAndPagesAndClosesThroughTheCloseSequence)
{
    MainWindow window;
    WindowDriver driver(window);
    auto& tree = driver.Find<QTreeWidget>("trvMode");
    auto& pages = driver.Find<QStackedWidget>("pgcMode");
    EXPECT_EQ(tree.topLevelItemCount(), 6);
    // A first start opens the feature guide.
    EXPECT_EQ(window.Display().GetDisplayMode(), dmFeatures);
    EXPECT_EQ(pages.currentWidget()->objectName(), "tabModeHelp");

    ClickNode(tree, dmAllMembers);
    EXPECT_EQ(window.Display().GetDisplayMode(), dmAllMembers);
    EXPECT_EQ(pages.currentWidget()->objectName(), "tabModeMailingList");
    ClickNode(tree, dmHome);
    EXPECT_EQ(pages.currentWidget()->objectName(), "tabModeInfo");
    driver.SaveScreenshot(ScreenshotPath(Path(), "main_window.png"));

    EXPECT_TRUE(MainWindowActive());
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(LifeCycle().Closed);
}

}  // namespace
