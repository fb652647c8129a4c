/*
 * Checks the texts and states around the main window: its caption, the program's title, the status
 * bar, hints, the tray and the place of its windows. The first tests call plain text functions
 * with tables of input and need no window. The others build a real MainWindow, drive it through
 * its WindowChrome and read the outcome from the widgets or the native window. Much of the state
 * involved is reached outside the window, such as the list's data, the recent lists, the command
 * line and the life cycle, so several tests set it up first and put it back when they are done.
 */
#include "app/program_start.h"
#include "database/data_module.h"
#include "database/database_info.h"
#include "database/recent_databases.h"
#include "foundation/progress.h"
#include "incoming/retrieval_run.h"
#include "platform/command_line.h"
#include "tests/support/list_test.h"
#include "tests/support/test_list_host.h"
#include "tests/support/test_retrieval_host.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/application_title.h"
#include "ui/controls/form_placement.h"
#include "ui/controls/progress_window.h"
#include "ui/controls/tray_icon.h"
#include "ui/incoming/get_messages_dialog.h"
#include "ui/main/action_catalogue.h"
#include "ui/main/display_mode.h"
#include "ui/main/display_modes.h"
#include "ui/main/main_window.h"
#include "ui/main/window_chrome.h"
#include "ui/main/window_state.h"

#include <QApplication>
#include <QDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

namespace {

// A fresh fixture is built for each test, so the list's host is in place before a test body
// creates its MainWindow.
class WindowChromeTest : public ProgramTest {
protected:
    /// The list's host, before anything that reaches the list.
    TestListHost& listHost = TestListHost::Use();
};

QString ScreenshotPath(const QString& home, const QString& name)
{
    // The home serves only when the variable is not set. With a home of "/tmp/t" and the name
    // "a.png" the result is then "/tmp/t/a.png".
    return qEnvironmentVariable("QUORVANE_SCREENSHOTS", home) + '/' + name;
}

// Reads the label's text and not whether it is visible, so an empty result means that the panel's
// text was cleared, not merely that the label was hidden.
QString PanelText(WindowDriver& driver, const char* name)
{
    return driver.Find<QLabel>(name).text();
}

/// Asks for the widget's hint as the mouse resting over it does, and gives what the hint shows.
QString HintOf(QWidget& widget)
{
    QHelpEvent event(QEvent::ToolTip, widget.rect().center(), widget.mapToGlobal(widget.rect().center()));
    // sendEvent delivers the event before it returns, so the event can live on the stack and the
    // hint's text can be read right after. QToolTip::text() is empty when no hint is showing.
    QApplication::sendEvent(&widget, &event);
    return QToolTip::text();
}

// Both the mode and the title decide. An outbox with the title "Outbox" is named after its page,
// the same mode with an empty title falls back to the list's name, and the all-members and home
// modes use the list's name even when a title is given.
TEST(WindowCaption, NamesThePageOfTheModeOrElseTheList)
{
    const struct {
        int mode;
        const char* pageTitle;
        const char* expected;
    } cases[] = {
        {dmOutbox, "Outbox", "Quorvane  - Outbox"},
        {dmRemovedMembers, "Removed Members", "Quorvane  - Removed Members"},
        {dmGroupCloud, "Group Cloud", "Quorvane  - Group Cloud"},
        {dmFeatures, "Mailing List Modes", "Quorvane  - Mailing List Modes"},
        // A page that does not exist leaves the list's caption.
        {dmOutbox, "", "Quorvane  (Mailing List: Club News)"},
        {dmAllMembers, "ignored", "Quorvane  (Mailing List: Club News)"},
        {dmHome, "ignored", "Quorvane  (Mailing List: Club News)"},
    };
    for (const auto& [mode, title, expected] : cases)
        EXPECT_EQ(MainCaptionText({.Mode = mode, .PageTitle = title, .DatabaseName = "Club News"}), expected) << mode;
}

// The list is named only when the first argument is true and the count is above one: true with 2
// gives "Quorvane (DB: Club News)", while true with 1 and false with 3 both give the general
// title.
TEST(WindowCaption, TheApplicationTitleNamesTheListOnlyAmongSeveral)
{
    EXPECT_EQ(ApplicationTitleText(true, 1, "Club News"), "Quorvane, Mailing List Management Software");
    EXPECT_EQ(ApplicationTitleText(true, 2, "Club News"), "Quorvane (DB: Club News)");
    EXPECT_EQ(ApplicationTitleText(false, 3, "Club News"), "Quorvane, Mailing List Management Software");
}

// Which count matters depends on the mode: five selected members leave the outbox text alone,
// while four selected tasks replace it. One selected member is not enough, since the selection
// takes over from two on. Removed members show their history status first and the remembered text
// only when there is none. Line breaks and outer blanks are dropped, and one leading blank is put
// in front.
TEST(WindowStatusBar, ASelectionOfSeveralTakesThePlaceOfTheStatusText)
{
    const struct {
        StatusParts parts;
        const char* expected;
    } cases[] = {
        {{.Mode = dmAllMembers, .SelectedMembers = 1, .Remembered = "12 members"}, " 12 members"},
        {{.Mode = dmAllMembers, .SelectedMembers = 2, .Remembered = "12 members"}, " 2 selected members"},
        {{.Mode = dmGroups, .SelectedMembers = 12345, .Remembered = "x"}, " 12,345 selected members"},
        {{.Mode = dmOutbox, .SelectedMembers = 5, .Remembered = "3 tasks"}, " 3 tasks"},
        {{.Mode = dmOutbox, .SelectedTasks = 4, .Remembered = "3 tasks"}, " 4 selected sending tasks"},
        {{.Mode = dmRemovedMembers, .HistoryStatus = "\r\n 8 removed \r\n", .Remembered = "x"}, " 8 removed"},
        {{.Mode = dmRemovedMembers, .Remembered = " Ready\r\n"}, " Ready"},
    };
    for (const auto& [parts, expected] : cases)
        EXPECT_EQ(StatusBarText(parts), expected) << parts.Mode;
}

TEST(WindowHints, ALongHintIsWrappedAtBreakingCharacters)
{
    const QString solid(300, 'x');
    const QStringList lines = WrapHintText(solid).split('\n');
    // With no breaking character the text is cut at the limit of 120, so 300 characters give lines
    // of 120, 120 and 60. Joining them again proves that the cut loses nothing.
    EXPECT_EQ(lines.size(), 3);
    for (const QString& line : lines)
        EXPECT_LE(line.size(), 120);
    EXPECT_EQ(lines.join(QString()), solid);

    QString words;
    // Each round adds eight characters, such as "word07, ", which makes 319 after trimming, so at
    // least three lines are needed. Each line but the last must end with a comma, which shows that
    // no word is split.
    for (int i = 0; i < 40; ++i)
        words += QString("word%1, ").arg(i, 2, 10, QChar('0'));
    const QStringList wrapped = WrapHintText(words.trimmed()).split('\n');
    EXPECT_GT(wrapped.size(), 1);
    for (const QString& line : wrapped) {
        EXPECT_LE(line.size(), 120);
        EXPECT_TRUE(line.endsWith(',') || line == wrapped.last()) << line.toStdString();
    }

    // Both halves are 150 characters long, above the limit, yet the text comes back unchanged: a
    // hint that brings its own line breaks is not wrapped again.
    const QString ownBreaks = solid.left(150) + '\n' + solid.left(150);
    EXPECT_EQ(WrapHintText(ownBreaks), ownBreaks);
    EXPECT_EQ(WrapHintText("short"), "short");
}

class WindowChromeListTest : public ListTest {};

TEST_F(WindowChromeListTest, TheCaptionNamesTheListAndTheTitleFollowsTheRecentList)
{
    dm.DatabaseOpen = true;
    gDatabaseProperties().DatabaseName = "Club News";
    // Two recent lists are needed for the title to name the open one. Cutting them to one further
    // down brings the general title back without any other change.
    RecentDatabases().Paths = {Path("a/"), Path("b/")};
    MainWindow window;
    window.Display().ShowDisplayMode(dmAllMembers);
    window.Chrome().UpdateMainCaption();
    EXPECT_EQ(window.windowTitle(), "Quorvane  (Mailing List: Club News)");
    // The main window's caption is the program's title, which the task bar shows once.
    EXPECT_EQ(ApplicationTitle(), window.windowTitle());
    window.show();
    const QString caption = window.windowTitle();
    // A widget has a window handle only once its native window exists, which show() sees to. The
    // desktop's title is read from that handle, because windowTitle() gives only the caption.
    ASSERT_TRUE(window.windowHandle());
    EXPECT_EQ(window.windowHandle()->title(), caption);
    // A progress display's title joins the caption on the desktop, and goes with it; the caption stays as it is.
    SetApplicationTitle("Quorvane (Sending - 25%)");
    EXPECT_EQ(window.windowHandle()->title(), caption + QStringLiteral(" \u2014 Quorvane (Sending - 25%)"));
    EXPECT_EQ(window.windowTitle(), caption);
    // Restoring takes the added part off the desktop's title and leaves the bare caption there.
    // The text from GetApplicationTitle() is worked out separately, from the open list and the
    // recent ones.
    window.Chrome().RestoreApplicationTitle();
    EXPECT_EQ(window.windowHandle()->title(), caption);
    EXPECT_EQ(window.Chrome().GetApplicationTitle(), "Quorvane (DB: Club News)");
    RecentDatabases().Paths = {Path("a/")};
    EXPECT_EQ(window.Chrome().GetApplicationTitle(), "Quorvane, Mailing List Management Software");
    dm.DatabaseOpen = false;
}

TEST_F(WindowChromeTest, TheStatusBarKeepsItsTextsThroughProgressAndSearches)
{
    auto& view = Provide<ProgressView, WindowProgressView>();
    MainWindow window;
    WindowDriver driver(window);
    window.Display().ShowDisplayMode(dmAllMembers);
    WindowChrome& chrome = window.Chrome();

    chrome.SetStatusText("Ready\r\n");
    EXPECT_EQ(PanelText(driver, "pnlStatusText"), " Ready");
    chrome.SetStatusProgressText("  Reading members \r\n");
    EXPECT_EQ(PanelText(driver, "pnlStatusText"), " Reading members");
    // Progress text only covers the status text, so an empty one uncovers the "Ready" that was set
    // before it.
    chrome.SetStatusProgressText({});
    EXPECT_EQ(PanelText(driver, "pnlStatusText"), " Ready");

    chrome.SetOutboxStatusText(" Next delivery Today at 10:45 ");
    EXPECT_EQ(PanelText(driver, "pnlOutboxText"), "Next delivery Today at 10:45        ");
    // Hiding empties the panel but keeps the text, so showing it again needs no new call to
    // SetOutboxStatusText().
    chrome.ShowOutboxStatusText(false);
    EXPECT_EQ(PanelText(driver, "pnlOutboxText"), "");
    chrome.ShowOutboxStatusText(true);
    EXPECT_EQ(PanelText(driver, "pnlOutboxText"), "Next delivery Today at 10:45        ");

    // A search's progress stands in the middle panel, and the next delivery makes room for it meanwhile.
    ShowStatusProgress(40, 100);
    auto& bar = driver.Find<QProgressBar>("pbrStatusProgress");
    EXPECT_EQ(bar.value(), 40);
    EXPECT_EQ(window.statusBar()->currentMessage(), " Searching - 40%");
    EXPECT_EQ(PanelText(driver, "pnlOutboxText"), "");
    EXPECT_EQ(HintOf(bar), "Processing: 40%");
    driver.SaveScreenshot(ScreenshotPath(Path(), "main_window_status_bar.png"));
    HideStatusProgress();
    EXPECT_EQ(PanelText(driver, "pnlOutboxText"), "Next delivery Today at 10:45        ");
    EXPECT_EQ(window.statusBar()->currentMessage(), "");
    EXPECT_TRUE(driver.Find<QLabel>("pnlStatusText").isVisible());
    EXPECT_EQ(PanelText(driver, "pnlStatusText"), " Ready");

    // The panels' hints: the status text itself, and the outbox label's hint for the next delivery.
    auto* outbox = new QLabel(&window);
    // The label is a child of the window, which deletes it. It is made after the window, so the
    // panel's hint has to be looked up when it is asked for.
    outbox->setObjectName("lblOutbox");
    outbox->setToolTip("2 tasks wait");
    EXPECT_EQ(HintOf(driver.Find<QLabel>("pnlOutboxText")), "2 tasks wait");
    EXPECT_EQ(HintOf(driver.Find<QLabel>("pnlStatusText")), "Ready");
    // The view is reached through a reference that outlasts the local window, so it must let go of
    // the status bar before the window is destroyed.
    view.SetStatusBar(nullptr);
}

TEST_F(WindowChromeTest, AnyLongHintOfTheProgramIsShownWrapped)
{
    MainWindow window;
    WindowDriver driver(window);
    auto* button = new QPushButton("Go", window.Page(ModePage::Information));
    button->setToolTip(QString(130, 'y') + " and more");
    button->show();
    const QString shown = HintOf(*button);
    // The first 120 characters hold no breaking character, so the cut falls inside the run of 130
    // and leaves ten for the second line.
    EXPECT_EQ(shown, QString(120, 'y') + '\n' + QString(10, 'y') + " and more");
}

TEST_F(WindowChromeTest, TheTrayTakesTheWindowAwayAndGivesItBack)
{
    MainWindow window;
    WindowDriver driver(window);
    WindowChrome& chrome = window.Chrome();
    // Answering for the desktop here keeps the result independent of whether the machine running
    // the test has a notification area.
    chrome.Tray()->TrayAvailable = [] { return true; };

    chrome.SendToSystemTray(true);
    EXPECT_TRUE(window.isHidden());
    EXPECT_TRUE(chrome.TrayIconVisible());
    EXPECT_TRUE(window.State().IsMainWindowMinimized());
    EXPECT_FALSE(LifeCycle().TrayTransition);
    EXPECT_FALSE(chrome.Placement()->Active);
    EXPECT_EQ(chrome.Tray()->toolTip(), chrome.GetApplicationTitle());

    chrome.OpenFromTray();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(chrome.TrayIconVisible());
    EXPECT_FALSE(window.State().IsMainWindowMinimized());
    EXPECT_TRUE(chrome.Placement()->Active);

    // Without a notification area the window is only minimised, so that the user can still find it.
    chrome.Tray()->TrayAvailable = [] { return false; };
    chrome.SendToSystemTray(true);
    EXPECT_FALSE(window.isHidden());
    EXPECT_FALSE(chrome.TrayIconVisible());
    EXPECT_TRUE(window.State().IsMainWindowMinimized());
    chrome.OpenFromTray();
    EXPECT_FALSE(window.isMinimized());
}

TEST_F(WindowChromeTest, ARetrievalWindowGoesToTheTrayWithTheWindowAndComesBackWithIt)
{
    auto& runs = Provide<RetrievalRunView, RetrievalRunWindows>();
    MainWindow window;
    WindowDriver driver(window);
    WindowChrome& chrome = window.Chrome();
    chrome.Tray()->TrayAvailable = [] { return true; };
    bool hiddenWithTheWindow = false;
    bool backWithTheWindow = false;
    bool stillRunning = false;
    // RunModal() does not return until the run is finished, so the steps are queued beforehand and
    // happen inside it. The flags start as false, so steps that never ran fail the checks at the
    // end.
    QTimer::singleShot(0, &window, [&] {
        TdlgGetMessages* dialog = runs.Window();
        ASSERT_NE(dialog, nullptr);
        chrome.SendToSystemTray(true);
        // The dialog is judged by its native window, since hiding a modal QDialog itself would end
        // its exec loop and with it the run's wait.
        hiddenWithTheWindow = window.isHidden() && !dialog->windowHandle()->isVisible();
        chrome.OpenFromTray();
        backWithTheWindow = window.isVisible() && dialog->windowHandle()->isVisible();
        // The run's window is still modal for the run that goes on: the next event still finds it.
        QTimer::singleShot(0, &window, [&] {
            stillRunning = runs.Window() != nullptr;
            runs.Finished();
        });
    });
    TRetrievalRun run{TestRetrievalHost::Use()};
    runs.RunModal(run);
    EXPECT_TRUE(hiddenWithTheWindow);
    EXPECT_TRUE(backWithTheWindow);
    EXPECT_TRUE(stillRunning);
}

TEST_F(WindowChromeTest, TheTrayMenuOpensTheWindowAndOffersTheClose)
{
    MainWindow window;
    WindowDriver driver(window);
    QMenu* menu = window.findChild<QMenu*>("popTray");
    ASSERT_NE(menu, nullptr);
    QAction* exit = menu->findChild<QAction*>("pukExit");
    ASSERT_NE(exit, nullptr);
    EXPECT_TRUE(menu->actions().contains(exit));
    EXPECT_EQ(exit->text(), "Close Quorvane");
    // The command itself keeps its caption for the rest of the window.
    EXPECT_EQ(window.Actions().Action("actClose")->text(), "Exit");
    QSignalSpy closes(window.Actions().Action("actClose"), &QAction::triggered);
    // The tray's entry has its own caption but follows the command's enabled state in both
    // directions.
    window.Actions().Action("actClose")->setEnabled(false);
    EXPECT_FALSE(exit->isEnabled());
    window.Actions().Action("actClose")->setEnabled(true);

    window.Chrome().Tray()->TrayAvailable = [] { return true; };
    window.Chrome().SendToSystemTray(true);
    menu->findChild<QAction*>("pitOpenQuorvane")->trigger();
    EXPECT_TRUE(window.isVisible());
    // Opening the window from the tray menu must not set off the close command as well.
    EXPECT_EQ(closes.count(), 0);
}

TEST_F(WindowChromeTest, AutomaticWorkWaitsWhileTheUserIsInAnotherWindowOfTheProgram)
{
    MainWindow window;
    WindowDriver driver(window);
    EXPECT_TRUE(MainWindowActive());

    LifeCycle().MainWindowFree = false;
    EXPECT_FALSE(MainWindowActive());
    LifeCycle().MainWindowFree = true;

    // Both dialogs are plain QDialogs that differ only in their object name, so it is the name
    // that decides whether automatic work may go on.
    const struct {
        const char* name;
        bool active;
    } cases[] = {{"dlgFindMember", false}, {"dlgSendSummary", true}};
    for (const auto& [name, active] : cases) {
        QDialog other(&window);
        other.setObjectName(name);
        other.show();
        other.activateWindow();
        // The desktop may activate a window later than the call asks for it, so the check waits
        // until the dialog really is the active one.
        driver.WaitFor([&] { return QApplication::activeWindow() == &other; }, name);
        EXPECT_EQ(MainWindowActive(), active) << name;
        other.close();
    }
}

TEST_F(WindowChromeTest, SafeModeKeepsEveryWindowAtItsDefaultPlace)
{
    EXPECT_TRUE(AllowPlacementRestore());
    SetCommandLineParameters({"/SAFEMODE"});
    EXPECT_FALSE(AllowPlacementRestore());
    // Emptying the parameters takes the switch out again, so that safe mode ends with this test.
    SetCommandLineParameters({});
}

}  // namespace
