/*
 * Fills the block list through its own functions, opens the editor on it and checks both what the
 * grid shows and what the table holds afterwards. Some tests build the editor directly and call
 * its methods, while one goes through ShowBlockedListEditor to see what happens after the window
 * closes. Entries reads the table apart from the editor, so a result counts only when it has been
 * stored. Bare domains are stored with "*@" in front, which also puts them before the addresses in
 * the sorted results.
 */
#include "database/tables.h"
#include "members/blocked_list.h"
#include "members/request_checks.h"
#include "platform/program_state.h"
#include "tests/support/list_test.h"
#include "tests/support/test_member_host.h"
#include "tests/ui/support/window_driver.h"
#include "ui/controls/data_grid.h"
#include "ui/members/blocked_list_editor.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

class BlockedListEditorTest : public ListTest {
protected:
    Table& blocked = dm.tblBlockedAddresses;

    // An assertion that fails in here leaves this helper but not the calling test, which goes on
    // with fewer entries.
    void Add(const QStringList& entries)
    {
        for (const QString& entry : entries)
            ASSERT_TRUE(AddToBlockedAddressesList(entry, true, true));
    }

    // Walks the list with a table object of its own, so the position of the shared one stays where
    // the editor left it. The index gives a fixed order to compare with.
    QStringList Entries()
    {
        QStringList entries;
        Table walker(dm.DBQV, "qvn_blok");
        walker.Open();
        walker.SetIndexName("ByEmail");
        for (walker.First(); !walker.Eof(); walker.Next())
            entries << walker.Get(Blocked::Email);
        return entries;
    }
};

}  // namespace

TEST_F(BlockedListEditorTest, ShowsTheEntriesWithTheirPicturesAndHits)
{
    Add({"ann@example.org", "spam.example"});
    // The lookup does more than check: it makes the matching entry the current one, and the hit
    // counted below goes to that entry.
    ASSERT_EQ(EmailInBlockedAddressesList(MakeSmtpAddress("x@spam.example")), kBlockedDomain);
    // Set before the hit is counted, since the time is stored with it; 14:05 appears in the grid
    // as 2:05.
    clock.Set(DateTime(2025, 3, 12, 14, 5));
    IncreaseHitCountForCurrentBlockedAddress();

    BlockedListEditor editor;
    WindowDriver window(editor);
    DataGrid& grid = *editor.dxgBlockedList;
    ASSERT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.CellText(0, 1), "*@spam.example");
    // Row 0 holds the domain and row 1 the single address, and each kind has its own picture.
    EXPECT_EQ(grid.Column(0).ImageIndex({&grid, 0}), 45);
    EXPECT_EQ(grid.Column(0).ImageIndex({&grid, 1}), 73);
    EXPECT_TRUE(grid.CellText(0, 2).startsWith("1, last 3/12/25 2:05")) << grid.CellText(0, 2);
    EXPECT_EQ(grid.CellText(1, 2), "0");
    EXPECT_EQ(grid.ColumnCaption(2), "Occurrences");
    EXPECT_EQ(grid.ColumnCaption(3), "Last Occurrence");
    EXPECT_FALSE(window.Find<QPushButton>("btnAdd").isEnabled());
    EXPECT_FALSE(window.Find<QPushButton>("btnFind").isEnabled());
    EXPECT_TRUE(window.Find<QPushButton>("btnExport").isEnabled());
    SaveScreenshot(editor, qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + "/blocked-list.png");
    window.Close();
}

TEST_F(BlockedListEditorTest, AddsTheMemosLinesAndChecksTheMembersAfterClosing)
{
    Add({"old@example.org"});
    QStringList checked;
    // Takes the place of the real check of the members and records which entries it was given.
    TestMemberHost::Use().Unsubscribe = [&](const BlockedMembersRun& run) {
        checked = run.Entries;
        EXPECT_FALSE(QApplication::activeModalWidget());  // the window has gone
        return static_cast<int>(run.Entries.size());
    };
    // Marks the old entry as checked, so that the run after closing receives just the two new
    // ones.
    MarkAllInBlockedAddressesListAsChecked(true);

    const ExpectedDialog dialog([](WindowDriver& editor) {
        // The line break at the end must not produce an empty entry, and the bare domain becomes
        // "*@example.net".
        editor.Find<QPlainTextEdit>("memAdd").setPlainText("new@example.org\nexample.net\n");
        editor.Click("btnAdd");
        EXPECT_TRUE(editor.Find<QPlainTextEdit>("memAdd").toPlainText().isEmpty());
        editor.Tick("chkCheckNotInDB");
        editor.Click("btnClose");
    });
    ShowBlockedListEditor();
    EXPECT_EQ(Entries(), (QStringList{"*@example.net", "new@example.org", "old@example.org"}));
    EXPECT_EQ(checked, (QStringList{"*@example.net", "new@example.org"}));
}

TEST_F(BlockedListEditorTest, ClosingWithUnaddedLinesAsksFirst)
{
    // With No the window closes and the typed line is dropped, so nothing reaches the table.
    prompts.Expect("You still have addresses that you have not added", Answer::No);
    BlockedListEditor editor;
    WindowDriver window(editor);
    window.Type("memAdd", "late@example.org");
    window.Click("btnClose");
    EXPECT_FALSE(editor.isVisible());
    EXPECT_TRUE(Entries().isEmpty());
    EXPECT_FALSE(editor.AddressesAdded);

    // With Yes the line is added first. An entry without a dot is refused, and the refusal also
    // stops the closing.
    prompts.Expect("You still have addresses that you have not added", Answer::Yes);
    prompts.Expect("You did not specify a valid address or domain: nodot");
    BlockedListEditor second;
    WindowDriver again(second);
    again.Type("memAdd", "nodot");
    again.Click("btnClose");
    EXPECT_TRUE(second.isVisible());  // the addition failed: the window stays
    // With the memo empty there is nothing left to ask about, so the next click closes the window.
    second.memAdd->clear();
    again.Click("btnClose");
}

TEST_F(BlockedListEditorTest, DeletesTheSelectedRowsAndRewritesAnEntry)
{
    Add({"a@example.org", "b@example.org", "c@example.org"});
    BlockedListEditor editor;
    WindowDriver window(editor);
    DataGrid& grid = *editor.dxgBlockedList;

    // Without a selection the method only reports this and deletes nothing.
    prompts.Expect("You have not selected any records.");
    grid.ClearSelection();
    editor.DeleteSelected();

    grid.SelectRow(0);
    grid.SelectRow(1);
    // The rows were selected by code, so the buttons are brought up to date by hand before the
    // click.
    editor.UpdateButtons();
    ASSERT_TRUE(window.Find<QPushButton>("btnDelete").isEnabled());
    prompts.Expect("Are you sure you want to remove the 2 selected addresses?", Answer::Yes);
    window.Click("btnDelete");
    EXPECT_EQ(Entries(), QStringList{"c@example.org"});

    Add({"d@example.org"});
    grid.RefreshData();
    grid.SetFocusedRow(0);
    // Renaming c to d meets an existing entry, so the editor reports it and asks again. The second
    // answer, e, is accepted, which leaves d and e.
    prompts.ExpectChoice("Edit a blocked email address or domain:", QString("d@example.org"));
    prompts.Expect("This address already exists in your block list.");
    prompts.ExpectChoice("Edit a blocked email address or domain:", QString("e@example.org"));
    editor.EditCurrent();
    EXPECT_EQ(Entries(), (QStringList{"d@example.org", "e@example.org"}));
    window.Close();
}
