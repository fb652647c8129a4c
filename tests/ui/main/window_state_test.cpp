/*
 * Drives the main window with clicks, keys, scripted prompts and a clock that the tests move
 * themselves, and checks what its state object concludes. One part covers the pause that user
 * activity imposes on automatic work, another the saving or dropping of member edits through a
 * frame whose answers the test controls. The rest covers opening a missing list, hints for custom
 * filters, a typed SQL statement and the clickable list name. Expected prompts and dialogs are
 * registered before the call that raises them, because that call does not return until they are
 * answered.
 */
#include "app/program_start.h"
#include "database/data_module.h"
#include "database/sql_names.h"
#include "database/tables.h"
#include "foundation/settings/auto_checking_settings.h"
#include "foundation/settings/request_settings.h"
#include "platform/command_line.h"
#include "platform/program_state.h"
#include "tests/support/list_test.h"
#include "tests/support/test_list_host.h"
#include "tests/ui/support/window_test.h"
#include "ui/main/action_catalogue.h"
#include "ui/main/display_modes.h"
#include "ui/main/main_window.h"
#include "ui/main/mode_tree.h"
#include "ui/main/properties_panel.h"
#include "ui/main/window_state.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

namespace {

// The host is taken up as a member, so it is in place before a test body can build a window.
class WindowStateTest : public ProgramTest {
protected:
    /// The list's host, before anything that reaches the list.
    TestListHost& listHost = TestListHost::Use();
};

TEST(WindowStateHelpers, TheGroupPanelDefaultsToAShareOfThePageWithinLimits)
{
    // The expected sizes follow a quarter of the width and three tenths of the height: 800 x 500
    // gives 200 x 150. For 2000 x 1000 that would be 500 x 300, which the limits cut to 280 x 200.
    // In the last case 25.5 and 10.5 round up to 26 and 11.
    const struct {
        QSize page;
        QSize expected;
    } cases[] = {
        {{800, 500}, {200, 150}},
        {{2000, 1000}, {280, 200}},
        {{102, 35}, {26, 11}},
    };
    for (const auto& [page, expected] : cases)
        EXPECT_EQ(DefaultGroupPanelSize(page), expected) << page.width() << "x" << page.height();
}

TEST_F(WindowStateTest, AWindowThatFillsItsOwnPanelsHoldsNothingBack)
{
    // Started to check for mail, as a timer starts it, the program arms its timers at once when it shows.
    SetCommandLineParameters({"/C"});
    // Set before the window is built. With a pause of zero no activity ever counts, and the check
    // below would pass for the wrong reason.
    Instance<TAutoCheckingSettings>().SecondsToPauseAfterActivity = 30;
    MainWindow window;
    WindowDriver driver(window);
    // The search panel chooses its field as it is built: nobody has acted, so the timers may run at once.
    EXPECT_FALSE(window.State().UserRecentlyActive());
}

TEST_F(WindowStateTest, ClicksAndKeysInTheWindowHoldAutomaticWorkBack)
{
    MainWindow window;
    WindowDriver driver(window);
    WindowState& state = window.State();
    auto& tree = driver.Find<QTreeWidget>("trvMode");
    Instance<TAutoCheckingSettings>().SecondsToPauseAfterActivity = 30;
    // Clears whatever building the window may have noted, so the checks start from a known state.
    state.ForgetUserActivity();
    EXPECT_FALSE(state.UserRecentlyActive());
    // A refresh that nobody asked for notes no activity of the user.
    state.NoteUserActivity();
    EXPECT_FALSE(state.UserRecentlyActive());

    // An item view receives the mouse on its viewport but the keyboard on itself, hence the
    // different targets of this click and the key presses below.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(state.UserRecentlyActive());
    EXPECT_TRUE(state.ModeTreeMouseDown);

    // One second past the pause of 30. The test's clock jumps, so nothing waits.
    clock.Advance(std::chrono::seconds(31));
    EXPECT_FALSE(state.UserRecentlyActive());
    QTest::keyClick(&tree, Qt::Key_Down);
    EXPECT_TRUE(state.UserRecentlyActive());

    // No pause at all: the user never holds anything back.
    Instance<TAutoCheckingSettings>().SecondsToPauseAfterActivity = 0;
    QTest::keyClick(&tree, Qt::Key_Up);
    EXPECT_FALSE(state.UserRecentlyActive());
}

TEST_F(WindowStateTest, ARecentListWhoseFolderIsGoneOffersTheRefreshAndOpensNothing)
{
    MainWindow window;
    for (const Answer answer : {Answer::Cancel, Answer::Ok}) {
        // Cleared in each round, so that the flag shows this answer and not an earlier one.
        LifeCycle().RecentListRefreshPending = false;
        prompts.Expect("Quorvane cannot locate this database.", answer);
        // The path arrives with its line end still attached, and its folder is never created.
        window.State().OpenRecentDatabase(Path("gone/") + "\r\n");
        EXPECT_FALSE(dmQV().DatabaseOpen);
        EXPECT_EQ(LifeCycle().RecentListRefreshPending, answer == Answer::Ok);
    }
}

/// A member-properties frame whose save the test refuses or allows.
class ScriptedMemberFrame : public NoMemberPropertiesFrame {
public:
    bool Provided() const override { return true; }
    QWidget* Create(QWidget* parent, std::function<void()> changed) override
    {
        // Kept for Edit, which calls it to tell the panel that the member has changed.
        Changed = std::move(changed);
        // The parent owns the widget. Its object name is what the fixture waits for.
        auto* frame = new QWidget(parent);
        frame->setObjectName("fraMemberProperties");
        return frame;
    }
    bool IsEditing() const override { return Edited; }
    // Each attempt is counted, refused ones too. A refusal leaves Edited set, so the panel still
    // finds something to save.
    bool SaveMember() override
    {
        ++Saves;
        if (SaveAllowed)
            Edited = false;
        return SaveAllowed;
    }

    /// The user changes the member.
    void Edit()
    {
        Edited = true;
        // Empty until the window has called Create, and calling an empty std::function throws.
        // Edit therefore needs the frame to be on screen first.
        Changed();
    }

    std::function<void()> Changed;
    bool Edited = false;
    bool SaveAllowed = true;
    int Saves = 0;
};

// The scripted frame is provided while the members are initialised, and the window is built later
// in the constructor's body. A window built earlier would not find the frame.
class MemberPanelTest : public ListTest {
protected:
    MemberPanelTest()
    {
        dm.DatabaseOpen = true;
        window.emplace();
        driver.emplace(*window);
        window->Display().ShowDisplayMode(dmAllMembers);
        window->Properties().SetMemberPropertiesVisible(true);
        // The frame may come some events after the panel is shown, and Edit cannot work before it
        // exists.
        driver->WaitFor([this] { return driver->Has("fraMemberProperties"); }, "the member frame");
    }
    ~MemberPanelTest() override
    {
        driver.reset();
        window.reset();
        dm.DatabaseOpen = false;
    }

    // The row of buttons is visible just while there are edits to save or drop, so the tests read
    // the panel's state from it.
    bool ButtonsShown() { return driver->Find("pnlMemberPropertiesButtons").isVisible(); }

    ScriptedMemberFrame& frame = Provide<MemberPropertiesFrame, ScriptedMemberFrame>();
    std::optional<MainWindow> window;
    std::optional<WindowDriver> driver;
};

// Saves tells the three attempts apart: the refused click is 1, the refused save after the prompt
// 2 and the allowed click 3.
TEST_F(MemberPanelTest, ARefusedSaveKeepsTheEditsOnOffer)
{
    frame.Edit();
    ASSERT_TRUE(ButtonsShown());
    frame.SaveAllowed = false;
    driver->Click("btnSaveMemberProperties");
    EXPECT_EQ(frame.Saves, 1);
    EXPECT_TRUE(ButtonsShown());

    // Before the window shows something else, the edits that were not saved are still asked about.
    prompts.Expect("You have made changes to this member.  Save these changes?", Answer::Yes);
    window->State().EndMemberPropertiesEdit(true);
    EXPECT_EQ(frame.Saves, 2);
    EXPECT_TRUE(ButtonsShown());

    frame.SaveAllowed = true;
    driver->Click("btnSaveMemberProperties");
    EXPECT_EQ(frame.Saves, 3);
    EXPECT_FALSE(ButtonsShown());
}

TEST_F(MemberPanelTest, EndingAnEditSavesOrDropsAsTheUserSays)
{
    frame.Edit();
    prompts.Expect("Save these changes?", Answer::No);
    window->State().EndMemberPropertiesEdit(true);
    EXPECT_EQ(frame.Saves, 0);
    EXPECT_FALSE(ButtonsShown());

    frame.Edit();
    // With false the edit is saved without a question, so no prompt is registered here.
    window->State().EndMemberPropertiesEdit(false);
    EXPECT_EQ(frame.Saves, 1);
    EXPECT_FALSE(ButtonsShown());

    // Nothing changed: nothing to ask or save.
    window->State().EndMemberPropertiesEdit(true);
    EXPECT_EQ(frame.Saves, 1);
}

TEST_F(WindowStateTest, TheListsNameOnTheHomePageOpensItsProperties)
{
    MainWindow window;
    WindowDriver driver(window);
    window.Display().ShowDisplayMode(dmHome);
    QAction* properties = window.Actions().Action("actDBProperties");
    ASSERT_NE(properties, nullptr);
    properties->setEnabled(true);
    // Removes every handler of the action, so a click triggers it without opening the real dialog.
    // The spy has to be connected afterwards, or it would be cut off as well.
    QObject::disconnect(properties, &QAction::triggered, nullptr, nullptr);
    QSignalSpy opened(properties, &QAction::triggered);
    for (const char* label : {"lblDBName", "lblDBNameTitle"}) {
        auto& name = driver.Find<QLabel>(label);
        QTest::mouseClick(&name, Qt::LeftButton, {}, name.rect().center());
    }
    EXPECT_EQ(opened.count(), 2);
}

class CustomFilterTest : public ListTest {};

TEST_F(CustomFilterTest, AFilterChosenFromTheListTellsWhyItMayFindNobody)
{
    dm.DatabaseOpen = true;
    MainWindow window;
    WindowState& state = window.State();
    prompts.Expect("You have not enabled the message tracking options");
    // A hint is given only shortly after the list of filters was dropped down, so this note comes
    // first. Both hints below fall within the same moment, because the clock stands still.
    state.NoteCustomFilterDropped();
    state.ShowCustomFilterHint(66);
    prompts.Expect("You have not yet validated your e-mail addresses.");
    state.ShowCustomFilterHint(72);

    // Chosen by code, well after the list closed: nothing to say.
    clock.Advance(std::chrono::milliseconds(300));
    state.ShowCustomFilterHint(66);
    // Tracking is on, or the filter is another one: nothing to say either.
    state.NoteCustomFilterDropped();
    Instance<TMessageTrackingSettings>().AutomaticallyProcessReadReceipts = true;
    state.ShowCustomFilterHint(66);
    state.ShowCustomFilterHint(3);
    dm.DatabaseOpen = false;
}

class SqlEditorTest : public ListTest {};

TEST_F(SqlEditorTest, TheStatementRunsWithItsLinesAsTyped)
{
    dm.DBQV.Execute("INSERT INTO qvn_main (Email, SearchHit) VALUES ('b@example.org', 0), ('a@example.org', 0)");
    dm.tblMain.Refresh();
    dm.DatabaseOpen = true;
    MainWindow window;
    // Sorted, the lines would read "SET ... UPDATE ... WHERE ...", which is no statement.
    const QString typed =
        "UPDATE " + SqlTable(Member::kTable) + "\nSET \"SearchHit\"=7\nWHERE \"Email\"='a@example.org'";
    // The editor opens inside PerformSqlQuery and holds it up, so the script that types and
    // accepts is set beforehand.
    const ExpectedDialog editor([&](WindowDriver& dialog) {
        dialog.Find<QPlainTextEdit>("memItems").setPlainText(typed);
        dialog.Accept();
    });
    prompts.Expect("Your SQL was executed successfully. 1 records were affected.");
    window.State().PerformSqlQuery();
    // One row changed and the other untouched shows that the WHERE line took part in the
    // statement, matching the one record the prompt reports.
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT SearchHit FROM qvn_main WHERE Email = 'a@example.org'").AsInteger(), 7);
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT SearchHit FROM qvn_main WHERE Email = 'b@example.org'").AsInteger(), 0);
    dm.DatabaseOpen = false;
}

}  // namespace
