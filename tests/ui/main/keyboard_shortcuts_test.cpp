/*
 * Sends keys to the main window and counts what they cause: deletes on a history page, clipboard
 * content, starts of an action, questions and search requests. The scripted history page is
 * provided before the window is built, and its counter tells how often the window asked for a
 * delete. Tests that need a member insert a row by SQL, refresh the main table and set
 * DatabaseOpen before constructing the window. They clear the flag after the inner scope has
 * destroyed the window.
 */
#include "app/program_settings.h"
#include "foundation/debug_logger.h"
#include "platform/program_state.h"
#include "tests/support/list_test.h"
#include "tests/support/test_list_host.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/data_grid.h"
#include "ui/main/action_catalogue.h"
#include "ui/main/display_modes.h"
#include "ui/main/embedded_pages.h"
#include "ui/main/keyboard_shortcuts.h"
#include "ui/main/main_window.h"
#include "ui/main/member_grid.h"
#include "ui/main/search_panel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QVBoxLayout>

namespace {

class KeyboardShortcutsTest : public ProgramTest {
protected:
    /// The list's host, before anything that reaches the list.
    TestListHost& listHost = TestListHost::Use();
};

/// A history page with a find box above one grid.
class ScriptedHistoryPage : public NoHistoryPage {
public:
    bool Provided() const override { return true; }
    // The returned page owns both child widgets through Qt's parent links. Find and Grid are
    // borrowed pointers: null until Create has run, and not to be used once the page is destroyed.
    QWidget* Create(QWidget* parent) override
    {
        auto* page = new QWidget(parent);
        auto* column = new QVBoxLayout(page);
        Find = new QLineEdit(page);
        Find->setObjectName("edtFindHistory");
        Grid = new DataGrid(page);
        Grid->setObjectName("dxgErrors");
        Grid->setFocusPolicy(Qt::StrongFocus);
        column->addWidget(Find);
        column->addWidget(Grid, 1);
        return page;
    }
    void ClearSelectedRecords() override { ++Deletes; }

    int Deletes = 0;
    QLineEdit* Find = nullptr;
    DataGrid* Grid = nullptr;
};

// QTest::keyClick always sends a press with its release and cannot mark them as repeats, so a held
// key, or a press and release in different widgets, is built from these single events. sendEvent
// is synchronous, so the counters can be read as soon as it returns.
void SendKey(QWidget* target, QEvent::Type type, Qt::Key key, bool autoRepeat = false)
{
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(target, &event);
}

TEST_F(KeyboardShortcutsTest, HistoryRowsAreDeletedOnlyFromTheirGridAndOncePerPress)
{
    auto& page = Provide<HistoryPage, ScriptedHistoryPage>();
    MainWindow window;
    WindowDriver driver(window);
    window.Display().ShowDisplayMode(dmProcessingErrors);
    ASSERT_EQ(window.Display().GetDisplayMode(), dmProcessingErrors);
    ASSERT_NE(page.Grid, nullptr);
    // The action is enabled by hand, so that the zero expected after the find box comes from where
    // the key went and not from a disabled action.
    window.Actions().Action("actHistoryDelete")->setEnabled(true);

    // Deleting a character in the find box leaves the log rows alone.
    page.Find->setFocus();
    page.Find->setText("abc");
    QTest::keyClick(page.Find, Qt::Key_Delete);
    EXPECT_EQ(page.Deletes, 0);

    // The keys go where the focus is: the grid's rows.
    page.Grid->setFocus();
    // Takes whichever widget really received the focus, which need not be the grid object itself.
    QWidget* rows = QApplication::focusWidget();
    QTest::keyClick(rows, Qt::Key_Delete);
    EXPECT_EQ(page.Deletes, 1);

    // A key held down repeats, but deletes once.
    SendKey(rows, QEvent::KeyPress, Qt::Key_Delete);
    // Auto-repeat arrives as release and press pairs that carry the repeat flag. With the plain
    // press before the loop and the plain release after it, four presses and four releases are
    // sent, yet the count goes only from 1 to 2.
    for (int i = 0; i < 3; ++i) {
        SendKey(rows, QEvent::KeyRelease, Qt::Key_Delete, true);
        SendKey(rows, QEvent::KeyPress, Qt::Key_Delete, true);
    }
    SendKey(rows, QEvent::KeyRelease, Qt::Key_Delete);
    EXPECT_EQ(page.Deletes, 2);

    // Pressed in the find box and let go in the grid: no press in the grid, no delete.
    page.Find->setFocus();
    SendKey(page.Find, QEvent::KeyPress, Qt::Key_Delete);
    page.Grid->setFocus();
    SendKey(rows, QEvent::KeyRelease, Qt::Key_Delete);
    EXPECT_EQ(page.Deletes, 2);
}

TEST_F(KeyboardShortcutsTest, TheCopyKeyInAnEditCopiesTheEditsText)
{
    MainWindow window;
    WindowDriver driver(window);
    window.Display().ShowDisplayMode(dmHome);
    // The edit is a child of the information page, so it lies inside the window, can take its
    // focus and is freed with it.
    auto* edit = new QLineEdit("Country = 'USA'", window.Page(ModePage::Information));
    edit->show();
    edit->setFocus();
    edit->selectAll();
    // Starts from an empty clipboard, so that the text found below can only come from the key
    // press.
    QApplication::clipboard()->clear();
    EXPECT_TRUE(window.Keys().EditControlFocused());
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "Country = 'USA'");

    // Away from the edit the key copies what the page shows: the chart's picture.
    window.setFocus();
    QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier);
    // The edit's text must be gone, not merely joined by a picture: the second copy replaces the
    // whole clipboard content.
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasImage());
}

class KeyboardShortcutsListTest : public ListTest {};

TEST_F(KeyboardShortcutsListTest, ACommandWithAShortcutOfItsOwnRunsOncePerPress)
{
    dm.DBQV.Execute("INSERT INTO qvn_main (Email, SearchHit) VALUES ('a@example.org', 0)");
    dm.tblMain.Refresh();
    dm.DatabaseOpen = true;
    {
        MainWindow window;
        WindowDriver driver(window);
        window.Display().ShowDisplayMode(dmAllMembers);
        DataGrid* grid = window.Members().Grid();
        ASSERT_NE(grid, nullptr);
        // The row has to be in the grid before SelectAll, because the assertion after it needs a
        // selected member.
        driver.WaitFor([&] { return grid->RowCount() == 1; }, "the member in the grid");
        grid->SelectAll();
        ASSERT_TRUE(window.Members().HasSelectedMembers(false));
        QAction* email = window.Actions().Action("actEmailToSelection");
        ASSERT_NE(email, nullptr);
        // Qt does not fire the shortcut of a disabled or hidden action, so both states are set
        // whatever the selection made of them.
        email->setEnabled(true);
        email->setVisible(true);
        int runs = 0;
        // The command's own work is not the point here: only how often it starts.
        QObject::disconnect(email, &QAction::triggered, nullptr, nullptr);
        // With the earlier slots disconnected, this counter is all that runs. A key press handled
        // along two paths would show as 2.
        QObject::connect(email, &QAction::triggered, [&] { ++runs; });
        grid->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(runs, 1);
    }
    dm.DatabaseOpen = false;
}

TEST_F(KeyboardShortcutsTest, TheQuestionsOfTheLogsAndOfAutomatedActions)
{
    // The keys are passed straight to KeyUp, so neither focus nor event delivery plays a part
    // here.
    MainWindow window;
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* question;
        Answer answer;
    } cases[] = {
        {Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier, "Do you want to enable Direct Debug Logging?", Answer::No},
        {Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier, "Require confirmation for all automated actions?",
         Answer::Yes},
    };
    for (const auto& [key, modifiers, question, answer] : cases) {
        // The answer has to be in place before the call, because KeyUp asks its question while it
        // runs.
        prompts.Expect(question, answer);
        EXPECT_TRUE(window.Keys().KeyUp(key, modifiers)) << question;
    }
    // The answers differ on purpose: No must leave direct logging off, while Yes must leave the
    // confirmation setting on.
    EXPECT_FALSE(Instance<DebugLogger>().DirectDebug());
    EXPECT_TRUE(Instance<TProgramSettings>().ConfirmAllAutomatedActions);
    // The same letters with other modifiers ask nothing.
    EXPECT_FALSE(window.Keys().KeyUp(Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier));
}

}  // namespace

TEST_F(KeyboardShortcutsListTest, EnterInASearchEditorSearchesOnce)
{
    dm.DBQV.Execute("INSERT INTO qvn_main (Email, City, SearchHit) VALUES ('a@example.org', 'Paris', 0)");
    dm.tblMain.Refresh();
    dm.DatabaseOpen = true;
    {
        MainWindow window;
        WindowDriver driver(window);
        window.Display().ShowDisplayMode(dmFilterSearch);
        window.Search().SelectSearchField("City");
        auto* text = window.Search().Widget()->findChild<QLineEdit*>("edtSearchString");
        ASSERT_NE(text, nullptr);
        ASSERT_TRUE(text->isVisible());
        text->setFocus();
        text->setText("Paris");
        // Read just before the key, so that requests made while the mode and field were being set
        // up do not count. Return handled twice would give before + 2.
        const int before = window.Search().SearchRequests();
        QTest::keyClick(text, Qt::Key_Return);
        EXPECT_EQ(window.Search().SearchRequests(), before + 1);
    }
    dm.DatabaseOpen = false;
}
