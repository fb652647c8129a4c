/*
 * Tests the tray icon by emitting its activated signal directly and by replacing its check for a
 * tray, so the outcome does not depend on the desktop. A click is held back only while something
 * listens for double clicks, and a double click then cancels the click that came before it.
 */
#include "platform/events.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/tray_icon.h"

#include <QAction>
#include <QMenu>

using TrayIconTest = ProgramTest;

TEST_F(TrayIconTest, ASingleClickWaitsUntilItCannotBeADoubleClick)
{
    TrayIcon tray;
    int clicks = 0;
    int doubleClicks = 0;
    QObject::connect(&tray, &TrayIcon::clicked, [&] { ++clicks; });
    QObject::connect(&tray, &TrayIcon::doubleClicked, [&] { ++doubleClicks; });

    Q_EMIT tray.activated(QSystemTrayIcon::Trigger);
    // The click is still pending here, because a double click might follow; it is reported only
    // after a delay.
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(WaitUntil([&] { return clicks == 1; }, std::chrono::seconds(5)));

    // A double click arrives as a plain trigger followed by the double click itself. The count
    // must stay at the 1 from the single click above.
    Q_EMIT tray.activated(QSystemTrayIcon::Trigger);
    Q_EMIT tray.activated(QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(doubleClicks, 1);
    // The first click of the pair is forgotten.
    EXPECT_FALSE(tray.ClickPending());
    EXPECT_EQ(clicks, 1);
}

TEST_F(TrayIconTest, WithoutADoubleClickListenerAClickCountsAtOnce)
{
    TrayIcon tray;
    int clicks = 0;
    QObject::connect(&tray, &TrayIcon::clicked, [&] { ++clicks; });
    Q_EMIT tray.activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(clicks, 1);
}

TEST_F(TrayIconTest, KeepsItsIndexAndHintWithinTheirLimits)
{
    TrayIcon tray;
    tray.SetIconIndex(5);
    // The index is held within 0 and 1, so 5 becomes 1 and -3 becomes 0.
    EXPECT_EQ(tray.IconIndex(), 1);
    tray.SetIconIndex(-3);
    EXPECT_EQ(tray.IconIndex(), 0);
    tray.SetHint(QString(200, 'x'));
    EXPECT_EQ(tray.toolTip().size(), TrayIcon::kMaxHintLength);
    tray.SetShowHint(false);
    EXPECT_EQ(tray.toolTip(), "");
}

TEST_F(TrayIconTest, AMinimisedWindowGoesToTheTrayOnlyWhereThereIsOne)
{
    for (const bool hasTray : {true, false}) {
        QWidget window;
        TrayIcon tray;
        // Both answers are forced, so each branch runs whether or not the desktop has a tray.
        tray.TrayAvailable = [=] { return hasTray; };
        tray.MinimizeToTray = true;
        tray.SetMainWindow(&window);
        window.show();
        window.showMinimized();
        if (hasTray) {
            // Hiding does not happen within showMinimized itself, so the test has to wait for it.
            EXPECT_TRUE(WaitUntil([&] { return !window.isVisible(); }, std::chrono::seconds(5)));
            tray.ShowMainForm();
            EXPECT_TRUE(window.isVisible());
            EXPECT_FALSE(window.isMinimized());
        } else {
            tray.HideMainForm();
            // Running the waiting events gives a delayed hide the chance to show up before the
            // checks.
            ProcessEvents();
            EXPECT_TRUE(window.isVisible());
            EXPECT_TRUE(window.isMinimized());
        }
    }
}

TEST_F(TrayIconTest, ADoubleClickRunsTheMenusDefaultItem)
{
    TrayIcon tray;
    QMenu menu;
    QAction* restore = menu.addAction("Restore");
    menu.setDefaultAction(restore);
    tray.SetPopupMenu(&menu);
    int restored = 0;
    QObject::connect(restore, &QAction::triggered, [&] { ++restored; });
    // The menu is never opened; the double click triggers its default action directly.
    Q_EMIT tray.activated(QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(restored, 1);
}
