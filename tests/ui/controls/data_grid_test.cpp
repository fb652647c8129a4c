/*
 * Drives a DataGrid over the members table with real clicks, keys and cursor moves, and checks
 * that its rows, selection, sorting, grouping, layouts and searches agree with the database. A
 * typical test adds members, calls Show to attach the cursor and wait for the window, then acts
 * through ClickRow, Press or the grid helpers. Grid and cursor share one current record and one
 * index: a move in the grid moves the cursor, and a move of the cursor reaches the grid through
 * FollowCursor or, a little later, by itself. RowRanges, which holds the selection, is first
 * tested alone.
 */
#include "foundation/format.h"
#include "foundation/text.h"
#include "tests/support/list_test.h"
#include "tests/ui/support/window_driver.h"
#include "ui/controls/data_grid.h"
#include "ui/controls/grid_helpers.h"
#include "ui/controls/grid_layouts.h"
#include "ui/controls/row_ranges.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolTip>

namespace {

/// A member grid on the list's members table, with a few columns of the real grid.
class GridTest : public ListTest {
protected:
    DataGrid grid;
    // These initialisers call into grid, so they must stay below it. The numbers follow the order
    // of adding, which lets the layout test use them for a second grid whose columns are added in
    // the same order.
    int email = grid.AddColumn({.Name = "dxgMainEmail", .FieldName = "Email", .SearchableText = true});
    int city = grid.AddColumn({.Name = "dxgMainCity", .FieldName = "City"});
    int phone = grid.AddColumn({.Name = "dxgMainPhone", .FieldName = "Phone"});
    int tagged = grid.AddColumn(
        {.Name = "dxgMainTagged", .FieldName = "Tagged", .Kind = ColumnKind::CheckBox, .ToggleOnClick = true});

    GridTest()
    {
        // The object name becomes the first part of the section names in a layout file, as in
        // [dxgMain_dxgMainEmail].
        grid.setObjectName("dxgMain");
        grid.resize(700, 400);
    }

    /// Members "m0000@example.org"... in reverse order of their IDs, in the cities by i % 3.
    QList<qint64> AddMembers(int count)
    {
        static const char* const cities[] = {"Berlin", "Oslo", "Rome"};
        QList<qint64> ids;
        // One transaction around all the rows spares a commit for each insert, which matters with
        // 3000 of them.
        Transaction transaction(dm.DBQV);
        for (int i = 0; i < count; ++i) {
            // The address counts down while the ID counts up: of 3000 members the first is m2999
            // and the last m0000. Sorting by Email therefore turns the order of the IDs round, and
            // a test can tell the two orders apart. Members with an even i are tagged.
            dm.DBQV.Execute(R"(INSERT INTO qvn_main ("Email", "City", "Phone", "Tagged") VALUES (?, ?, ?, ?))",
                            {Format("m%s@example.org", QString::number(count - 1 - i).rightJustified(4, '0')),
                             cities[i % 3], Format("555-%d", i), i % 2 == 0});
            // ids[i] is the key of the member added as number i, which is also its row as long as
            // the cursor has no other index, filter or grouping.
            ids.append(dm.DBQV.QueryValue("SELECT last_insert_rowid()").AsInteger());
        }
        transaction.Commit(false);
        // The rows were inserted by SQL and not through the cursor, so it has to read again.
        dm.tblMain.Refresh();
        return ids;
    }

    void Show()
    {
        grid.SetCursor(&dm.tblMain);
        grid.show();
        // Clicks and painting need a window that is really exposed. A failing ASSERT leaves only
        // this helper, and the test that called it goes on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    // The point is in viewport coordinates, so the row must be scrolled into view; otherwise the
    // click lands outside the viewport. The tests click no row beyond 9.
    QPoint RowPoint(int row, int column = 1) const
    {
        QTableView& view = grid.View();
        return view.visualRect(view.model()->index(row, column)).center();
    }

    void ClickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int column = 1)
    {
        QTest::mouseClick(grid.View().viewport(), Qt::LeftButton, modifiers, RowPoint(row, column));
    }

    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&grid.View(), key, modifiers);
    }
};

}  // namespace

TEST(RowRanges, KeepsSortedDisjointRanges)
{
    using R = RowRanges::Range;
    // Each change starts from an empty set. Both ends of a range belong to it, and Add takes them
    // in either order. Ranges that touch are joined, 1 to 3 and 4 to 6 giving 1 to 6, while
    // removing 2 to 9 from 1 to 2, 5 to 6 and 9 leaves row 1 alone.
    const struct {
        std::function<void(RowRanges&)> change;
        QList<R> expected;
    } cases[] = {
        {[](RowRanges& r) { r.Add(5, 1); }, {R{1, 5}}},
        {[](RowRanges& r) { r.Add(1, 3), r.Add(4, 6); }, {R{1, 6}}},
        {[](RowRanges& r) { r.Add(1, 3), r.Add(7, 9), r.Add(2, 8); }, {R{1, 9}}},
        {[](RowRanges& r) { r.Add(0, 999999), r.Toggle(500); }, {R{0, 499}, R{501, 999999}}},
        {[](RowRanges& r) { r.Add(0, 10), r.Remove(0, 2), r.Remove(10); }, {R{3, 9}}},
        {[](RowRanges& r) { r.Add(1, 2), r.Add(5, 6), r.Add(9, 9), r.Remove(2, 9); }, {R{1, 1}}},
        {[](RowRanges& r) { r.Toggle(4), r.Toggle(4); }, {}},
    };
    for (const auto& [change, expected] : cases) {
        RowRanges ranges;
        change(ranges);
        EXPECT_EQ(ranges.Ranges(), expected);
        // Worked out from the expected ranges: 0 to 499 is 500 rows and 501 to 999999 is 999499,
        // together 999999, one less than before the toggle.
        qint64 count = 0;
        for (const R& range : expected)
            count += range.Last - range.First + 1;
        EXPECT_EQ(ranges.Count(), count);
    }
    RowRanges ranges;
    ranges.Add(10, 20);
    ranges.Add(30, 40);
    EXPECT_TRUE(ranges.Contains(20));
    EXPECT_FALSE(ranges.Contains(21));
    // Within clips the ranges to the window asked for: 10 to 20 loses its start and 30 to 40 its
    // end.
    EXPECT_EQ(ranges.Within(15, 35), (QList<R>{{15, 20}, {30, 35}}));
}

TEST_F(GridTest, ReadsOnlyTheRowsOnScreenAndFindsEveryRowByPosition)
{
    const QList<qint64> ids = AddMembers(3000);
    grid.SetPartialBufferCount(300);
    Show();
    EXPECT_EQ(grid.RowCount(), 3000);
    // Lets the waiting events run first; the repaint then draws at once, so the cache holds what
    // painting needs before it is measured.
    QTest::qWait(0);
    grid.View().viewport()->repaint();
    // The first page, in a block or two, and nothing else.
    EXPECT_GT(grid.Rows().CachedRows(), 0);
    EXPECT_LE(grid.Rows().CachedRows(), 300);
    // The jumps between the start, the middle and the end make the grid read far beyond the first
    // page, in both directions.
    for (const int row : {0, 1, 1499, 2998, 2999, 1500, 63, 64})
        EXPECT_EQ(grid.RowKey(row), ids[row]) << row;
    EXPECT_EQ(grid.CellText(2999, email), "m0000@example.org");
    EXPECT_EQ(grid.CellText(2, city), "Rome");
    // After rows from all over the table were asked for, the cache is still near the 300 set
    // above, so earlier rows must have been dropped.
    EXPECT_LE(grid.Rows().CachedRows(), 320);
}

TEST_F(GridTest, TheFocusedRowIsTheCursorsCurrentRecordBothWays)
{
    const QList<qint64> ids = AddMembers(200);
    Show();
    EXPECT_EQ(grid.FocusedRow(), 0);
    ClickRow(5);
    EXPECT_EQ(dm.tblMain.GetBookmark().Id, ids[5]);
    Press(Qt::Key_Down);
    EXPECT_EQ(dm.tblMain.GetBookmark().Id, ids[6]);
    // A plain arrow key moves the selection along with the focus instead of adding to it.
    EXPECT_EQ(grid.SelectedCount(), 1);

    // Locate moves the cursor without telling the grid; FollowCursor makes the grid catch up at
    // once, so no waiting is needed here.
    ASSERT_TRUE(dm.tblMain.Locate({"Email"}, {"m0010@example.org"}));
    grid.FollowCursor();
    EXPECT_EQ(grid.FocusedKey(), dm.tblMain.GetBookmark().Id);
    // Left alone, the grid finds out by itself.
    dm.tblMain.Last();
    WindowDriver window(grid);
    // The grid notices a moved cursor only after some time, hence the wait instead of a direct
    // comparison.
    window.WaitFor([&] { return grid.FocusedRow() == 199; }, "the focus on the last row");
    dm.tblMain.First();
    window.WaitFor([&] { return grid.FocusedRow() == 0; }, "the focus on the first row");
}

TEST_F(GridTest, SelectsWithClicksAndKeysAndSelectAllIsOneRange)
{
    const QList<qint64> ids = AddMembers(120);
    Show();
    ClickRow(2);
    ClickRow(5, Qt::ShiftModifier);
    EXPECT_EQ(grid.Selection().Ranges(), (QList<RowRanges::Range>{{2, 5}}));
    ClickRow(3, Qt::ControlModifier);
    EXPECT_EQ(grid.Selection().Ranges(), (QList<RowRanges::Range>{{2, 2}, {4, 5}}));
    // Shift with an arrow key selects from the last row clicked.
    Press(Qt::Key_Down, Qt::ShiftModifier);
    // The Ctrl click took row 3 out of the selection but made it the start of the next range. The
    // step down to row 4 selects 3 to 4 and drops rows 2 and 5.
    EXPECT_EQ(grid.Selection().Ranges(), (QList<RowRanges::Range>{{3, 4}}));
    Press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(grid.SelectedCount(), 120);
    // Selecting all is stored as the one range 0 to 119, so its cost does not grow with the number
    // of rows.
    EXPECT_EQ(grid.Selection().Ranges().size(), 1);
    ClickRow(7, Qt::ControlModifier);
    EXPECT_EQ(grid.SelectedCount(), 119);

    QList<qint64> visited;
    // The rows come in the order of the grid, and returning true carries the visit on to the next
    // one; row 7, just taken out, must be missing.
    grid.VisitSelectedRows([&](const GridNode&, const GridRecord& record) {
        visited.append(record.Id);
        return true;
    });
    QList<qint64> expected = ids;
    expected.removeAt(7);
    EXPECT_EQ(visited, expected);
    ClickRow(9);
    EXPECT_EQ(grid.Selection().Ranges(), (QList<RowRanges::Range>{{9, 9}}));
}

TEST_F(GridTest, SortsByTheIndexOnAColumnsFieldAndBeepsForAColumnWithout)
{
    const QList<qint64> ids = AddMembers(300);
    Show();
    // Sorting is done by giving the cursor an index, so it is the cursor's index name that shows
    // whether it worked.
    SortGridByColumn(grid, email);
    EXPECT_EQ(dm.tblMain.IndexName(), "ByEmail");
    EXPECT_EQ(grid.ColumnSorting(email), ColumnSort::Ascending);
    EXPECT_EQ(grid.CellText(0, email), "m0000@example.org");
    EXPECT_EQ(grid.CellText(299, email), "m0299@example.org");
    EXPECT_EQ(grid.View().horizontalHeader()->sortIndicatorSection(), email);

    // A second click on the header turns the order round, the cursor keeping its index.
    QTest::mouseClick(grid.View().horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(grid.View().horizontalHeader()->sectionViewportPosition(email) + 10, 5));
    EXPECT_EQ(grid.ColumnSorting(email), ColumnSort::Descending);
    EXPECT_EQ(grid.CellText(0, email), "m0299@example.org");
    // Descending by address puts m0299 on top, and that is the member added first.
    EXPECT_EQ(grid.RowKey(0), ids.first());

    // Phone has no index to sort by: the request ends in one beep, and the descending order by
    // Email stays as it was.
    SortGridByColumn(grid, phone);
    EXPECT_EQ(prompts.Beeps, 1);
    EXPECT_EQ(grid.ColumnSorting(email), ColumnSort::Descending);
    EXPECT_EQ(grid.ColumnSorting(phone), ColumnSort::None);
    EXPECT_EQ(dm.tblMain.IndexName(), "ByEmail");
}

TEST_F(GridTest, GroupsARecordLoadingGridAndPassesOverGroupRows)
{
    AddMembers(9);
    // Refused without a message or an exception, so SetLoadAllRecords has to come first and the
    // group index has to be set again after it.
    grid.SetColumnGroupIndex(city, 0);
    EXPECT_TRUE(grid.GroupColumns().isEmpty()) << "a grid that loads partly does not group";

    grid.SetLoadAllRecords(true);
    Show();
    grid.SetGroupByPanelVisible(true);
    grid.SetColumnGroupIndex(city, 0);
    EXPECT_FALSE(grid.IsColumnVisible(city));
    // The group of the cursor's record is open, the others closed.
    ASSERT_EQ(grid.RowCount(), 6);
    // Nine members make three cities of three. With only Berlin open the rows are its group row 0,
    // its members 1 to 3, then Oslo at 4 and Rome at 5, six in all.
    EXPECT_EQ(grid.GroupRowText(0), "City: Berlin (3)");
    EXPECT_EQ(grid.GroupRowText(5), "City: Rome (3)");
    // The cursor is on the first member, who lives in Berlin; row 0 is the group row above.
    EXPECT_EQ(grid.FocusedRow(), 1);
    grid.SetAllExpanded(true);
    // Three group rows and nine members: Berlin is at 0, Oslo at 4 and Rome at 8, each followed by
    // its members.
    EXPECT_EQ(grid.RowCount(), 12);

    // The first node is the Berlin group row, so the step to the next one lands on the first
    // member, m0008.
    FocusFirstGridNode(grid);
    EXPECT_TRUE(GridNext(grid));
    EXPECT_EQ(grid.FocusedRow(), 1);
    EXPECT_EQ(grid.CellText(1, email), "m0008@example.org");
    EXPECT_EQ(dm.tblMain.GetBookmark().Id, grid.RowKey(1));
    // Row 3 is the last member in Berlin and row 4 the Oslo group row, so the next record is in
    // row 5.
    grid.SetFocusedRow(3);
    EXPECT_TRUE(GridNext(grid));
    EXPECT_EQ(grid.FocusedRow(), 5) << "the group row between is passed over";
    FocusLastGridNode(grid);
    EXPECT_FALSE(GridNext(grid));
    EXPECT_EQ(grid.FocusedRow(), 11);

    // The cursor moving to a record in a closed group opens it.
    grid.SetAllExpanded(false);
    // m0000 was added last, with i = 8, and so belongs to Rome, a group that was just closed.
    ASSERT_TRUE(dm.tblMain.Locate({"Email"}, {"m0000@example.org"}));
    grid.FollowCursor();
    EXPECT_EQ(grid.FocusedKey(), dm.tblMain.GetBookmark().Id);

    ClearGridGrouping(grid);
    EXPECT_TRUE(grid.IsColumnVisible(city));
    EXPECT_EQ(grid.RowCount(), 9);
}

TEST_F(GridTest, SavesAndLoadsColumnLayouts)
{
    AddMembers(6);
    grid.SetLoadAllRecords(true);
    Show();
    const QString file = Path("GridLayouts.ddt");
    EXPECT_FALSE(GridLayoutExists(file, grid, {}));

    // Width, position, visibility, grouping and sorting are all changed from their defaults, so
    // that each has to travel through the file to be found again below.
    grid.SetColumnWidth(email, 210);
    grid.SetColumnPosition(phone, 0);
    grid.SetColumnVisible(tagged, false);
    grid.SetColumnGroupIndex(city, 0);
    grid.SortByColumn(email);
    ASSERT_TRUE(SaveGridLayoutToFile(file, grid, {}, {}));
    EXPECT_TRUE(GridLayoutExists(file, grid, {}));
    // The suffix is part of what is looked up: a layout saved without one is not found under
    // "_Tasks".
    EXPECT_FALSE(GridLayoutExists(file, grid, "_Tasks"));
    const QString text = QString::fromUtf8(ReadFile(file));
    EXPECT_TRUE(text.contains("[dxgMain_dxgMainEmail]")) << text.toStdString();
    EXPECT_TRUE(text.contains("Width=210"));
    EXPECT_TRUE(text.contains("Sorted=1"));

    DataGrid other;
    // Object name and column names must equal those of the first grid, because together they form
    // the sections that loading looks for.
    other.setObjectName("dxgMain");
    for (int column = 0; column < grid.ColumnCount(); ++column)
        other.AddColumn({.Name = grid.Column(column).Name, .FieldName = grid.Column(column).FieldName});
    other.SetLoadAllRecords(true);
    // Both grids share this cursor. Clearing its index makes sure that "ByEmail" at the end was
    // set by loading the layout and is not left over from the first grid.
    dm.tblMain.SetIndexName({});
    other.SetCursor(&dm.tblMain);
    LoadGridLayoutFromFile(file, other, {}, {});
    EXPECT_EQ(other.ColumnWidth(email), 210);
    EXPECT_EQ(GetGridColumns(&other), GetGridColumns(&grid));
    EXPECT_FALSE(other.IsColumnVisible(tagged));
    EXPECT_EQ(other.GroupColumns(), QList<int>{city});
    EXPECT_EQ(other.ColumnSorting(email), ColumnSort::Ascending);
    EXPECT_EQ(dm.tblMain.IndexName(), "ByEmail");

    // Another grid's sections leave the columns as they are.
    DataGrid stranger;
    // The column name is the same as in the file, but the grid's name is not, so the saved width
    // of 210 must not replace the 90.
    stranger.setObjectName("dxgHistory");
    stranger.AddColumn({.Name = "dxgMainEmail", .FieldName = "Email", .Width = 90});
    LoadGridLayoutFromFile(file, stranger, {}, {});
    EXPECT_EQ(stranger.ColumnWidth(0), 90);
    EXPECT_TRUE(stranger.IsColumnVisible(0));
}

TEST_F(GridTest, TypeAheadJoinsKeysWithinASecond)
{
    AddMembers(40);
    // In this order m0000 is the first record, which is where each case below begins.
    dm.tblMain.SetIndexName("ByEmail");
    Show();
    const struct {
        std::vector<Qt::Key> keys;
        int pauseMs;
        const char* expected;
    } cases[] = {
        {{Qt::Key_M, Qt::Key_0, Qt::Key_0, Qt::Key_0, Qt::Key_3}, 100, "m0003@example.org"},
        {{Qt::Key_M, Qt::Key_0, Qt::Key_0, Qt::Key_1}, 100, "m0010@example.org"},
        // Typed slowly, each key starts again: "2" finds nothing, and the cursor stays.
        {{Qt::Key_M, Qt::Key_2}, 1500, "m0000@example.org"},
    };
    for (const auto& [keys, pauseMs, expected] : cases) {
        // Five seconds are longer than the second within which keys are joined, so nothing typed
        // in the case before is carried over.
        clock.Advance(std::chrono::seconds(5));
        dm.tblMain.First();
        grid.FollowCursor();
        for (const Qt::Key key : keys) {
            // Each key lengthens the text searched for: after M, 0, 0, 1 it is "m001", and the
            // first address beginning so is m0010.
            GridIncrementalSearch(grid, key, Qt::NoModifier, "Email", {});
            // Only the test's clock moves on, so even the slow case takes no real time.
            clock.Advance(std::chrono::milliseconds(pauseMs));
        }
        EXPECT_EQ(dm.tblMain.FieldByName("Email").AsString(), expected);
        EXPECT_EQ(grid.CellText(grid.FocusedRow(), email), expected);
        EXPECT_TRUE(grid.IsRowSelected(grid.FocusedRow()));
    }
    for (const int key : {int(Qt::Key_Down), int(Qt::Key_Space), int(Qt::Key_Comma)})
        EXPECT_FALSE(GridIncrementalSearch(grid, key, Qt::NoModifier, "Email", {})) << key;
    // Returning false says that the key was not used for the search, which also holds for a letter
    // with Shift held down.
    EXPECT_FALSE(GridIncrementalSearch(grid, Qt::Key_M, Qt::ShiftModifier, "Email", {}));

    // Typed into the grid itself, with its search field set.
    grid.SetIncrementalSearchField("Email");
    clock.Advance(std::chrono::seconds(5));
    // The clock stands still between these keys, so they join to "m0039".
    for (const Qt::Key key : {Qt::Key_M, Qt::Key_0, Qt::Key_0, Qt::Key_3, Qt::Key_9})
        Press(key);
    EXPECT_EQ(grid.CellText(grid.FocusedRow(), email), "m0039@example.org");
}

TEST_F(GridTest, RestoringThePositionFocusesTheNeighbourOfADeletedRecord)
{
    const QList<qint64> ids = AddMembers(50);
    Show();
    // Row 10 has a row below it, whose key is saved. By the second pass one member is gone and 48
    // is the last row, so the key saved is that of row 47 above.
    for (const int focused : {10, 48}) {
        grid.SetFocusedRow(focused);
        const qint64 neighbour = grid.RowKey(focused == 48 ? 47 : focused + 1);
        // The position has to be saved before the record is deleted: it holds the key of the
        // neighbour, which can no longer be worked out once the focused row is gone.
        const GridPosition position = SaveGridPosition(grid);
        EXPECT_EQ(position.Key, neighbour);
        // Setting the focused row has moved the cursor too, so this deletes the focused record.
        dm.tblMain.Delete();
        RestoreGridPosition(grid, position);
        EXPECT_EQ(grid.FocusedKey(), neighbour);
        EXPECT_EQ(dm.tblMain.GetBookmark().Id, neighbour);
        EXPECT_EQ(grid.Selection().Ranges(), (QList<RowRanges::Range>{{grid.FocusedRow(), grid.FocusedRow()}}));
    }
    // The saved neighbour gone too: the first row.
    grid.SetFocusedRow(20);
    const GridPosition position = SaveGridPosition(grid);
    // Both records go by SQL, behind the back of the grid and its cursor, which leaves the saved
    // key pointing to nothing.
    dm.DBQV.Execute(R"(DELETE FROM qvn_main WHERE "Index" IN (?, ?))", {grid.RowKey(20), position.Key});
    RestoreGridPosition(grid, position);
    EXPECT_EQ(grid.FocusedRow(), 0);
    EXPECT_EQ(grid.FocusedKey(), ids[0]);

    // A grid without rows has no position to save, and -1 marks that.
    EXPECT_EQ(SaveGridPosition(DataGrid()).TopIndex, -1);
    // A node that belongs to no grid is an error, not a search without a result.
    EXPECT_THROW(LocateNodeRecord(dm.tblMain, {}), EError);
    LocateNodeRecord(dm.tblMain, {&grid, 3});
    EXPECT_EQ(dm.tblMain.GetBookmark().Id, grid.RowKey(3));
}

TEST_F(GridTest, FindsTextOnwardsAndStartsAgainAfterTheLastMatch)
{
    AddMembers(30);
    Show();
    dm.tblMain.SetFilter(R"("City" = 'Oslo')");
    dm.tblMain.SetFiltered(true);
    // The filter was set on the cursor, so the grid is told to read its rows again before the
    // search.
    grid.RefreshData();
    bool first = true;
    // m0028, m0025, ... m0001 are in Oslo; "02" is in the first three only.
    for (const char* expected : {"m0028@example.org", "m0025@example.org", "m0022@example.org"}) {
        // Spaces and stars around the text are taken off, leaving "02". The flag goes both ways:
        // true starts at the first record, and a match sets it to false so that the next call goes
        // on from there.
        ASSERT_TRUE(FindTextInGrid(" *02* ", first, grid, "Phone", "Email", dm.tblMain));
        EXPECT_FALSE(first);
        EXPECT_EQ(dm.tblMain.FieldByName("Email").AsString(), expected);
        EXPECT_EQ(grid.CellText(grid.FocusedRow(), email), expected);
    }
    // The message has to be announced before the call that shows it. It says "No more" because
    // this search had matches before.
    prompts.Expect("No more items were found matching your search text.");
    const qint64 before = dm.tblMain.GetBookmark().Id;
    EXPECT_FALSE(FindTextInGrid("02", first, grid, {}, "Email", dm.tblMain));
    // Running out of matches sets the flag back, so the same search would begin again from the
    // top, while the cursor stays on the last match.
    EXPECT_TRUE(first);
    EXPECT_EQ(dm.tblMain.GetBookmark().Id, before);
    // The second field counts too: "555-1" is the phone of the second member, in Oslo.
    EXPECT_TRUE(FindTextInGrid("555-1", first, grid, "Phone", "Email", dm.tblMain));
    // 555-10 and 555-13 are in Oslo too and contain the text, but the search started from the top
    // and meets 555-1 first.
    EXPECT_EQ(dm.tblMain.FieldByName("Phone").AsString(), "555-1");

    first = true;
    prompts.Expect("No items were found matching your search text.");
    // The second field is left empty here, so only Email is searched, and the city does not count.
    EXPECT_FALSE(FindTextInGrid("Berlin", first, grid, {}, "Email", dm.tblMain));
    // Without its stars and spaces this text is empty, and an empty text finds nothing.
    EXPECT_FALSE(FindTextInGrid(" ** ", first, grid, {}, "Email", dm.tblMain));
    prompts.Expect("An error was encountered search for your text");
    // An unknown field ends in a message and false; no exception reaches the caller.
    EXPECT_FALSE(FindTextInGrid("x", first, grid, {}, "NoSuchField", dm.tblMain));
}

TEST_F(GridTest, ACheckBoxClickPostsTheOtherValueAndOtherWritesAreSeen)
{
    const QList<qint64> ids = AddMembers(5);
    Show();
    EXPECT_EQ(grid.CellText(0, tagged), "True");
    ClickRow(0, Qt::NoModifier, tagged);
    // Read by SQL instead of through the cursor, to show that the click has already posted the
    // value and not just changed what the cell shows.
    EXPECT_EQ(dm.DBQV.QueryValue(R"(SELECT "Tagged" FROM qvn_main WHERE "Index"=?)", {ids[0]}).AsInteger(), 0);
    EXPECT_EQ(grid.CellText(0, tagged), "False");

    // A row that another cursor appends shows up by itself.
    dm.tblMain_LookUp.Append();
    dm.tblMain_LookUp.FieldByName("Email").SetValue("new@example.org");
    dm.tblMain_LookUp.Post();
    WindowDriver window(grid);
    // Nothing refreshes the grid here: it has to notice the write of the other cursor. Five rows
    // become six, and the focus must not jump to the new one.
    window.WaitFor([&] { return grid.RowCount() == 6; }, "the new row");
    EXPECT_EQ(grid.CellText(5, email), "new@example.org");
    EXPECT_EQ(grid.FocusedRow(), 0);
}

TEST_F(GridTest, EmptyGridsAndTheEdgesOfTheRows)
{
    Show();
    FocusLastGridNode(grid);
    // With no rows there is no focus, and moving on or reading a cell must give false and an empty
    // text instead of failing.
    EXPECT_EQ(grid.FocusedRow(), -1);
    EXPECT_FALSE(GridNext(grid));
    EXPECT_EQ(NodeValueAsString({&grid, 0}, email), "");

    AddMembers(3);
    grid.RefreshData();
    FocusLastGridNode(grid);
    EXPECT_EQ(grid.FocusedRow(), 2);
    EXPECT_TRUE(grid.IsRowSelected(2));
    // At the last row the step is refused and the focus stays, which lets a loop over the rows end
    // on the returned value.
    EXPECT_FALSE(GridNext(grid));
    EXPECT_EQ(grid.FocusedRow(), 2);
    EXPECT_TRUE(GridPrior(grid));
    EXPECT_EQ(NodeValueAsBoolean({&grid, 0}, tagged), true);
    // A text that is no number reads as 0.
    EXPECT_EQ(NodeValueAsInteger({&grid, 0}, email), 0);
    EXPECT_EQ(NodeValueAsString({&grid, 1}, city), "Oslo");
}

TEST_F(GridTest, ExportsTheShownColumnsAsEscapedHtml)
{
    AddMembers(2);
    // The smallest key belongs to the first member, whose city now holds characters that have a
    // meaning in HTML.
    dm.DBQV.Execute(R"(UPDATE qvn_main SET "City"='<b>&' WHERE "Index"=(SELECT MIN("Index") FROM qvn_main))");
    Show();
    grid.SetColumnVisible(phone, false);
    ASSERT_TRUE(grid.ExportToHtml(Path("out.html")));
    const QString html = QString::fromUtf8(ReadFile(Path("out.html")));
    // The heading is the column's caption, E-mail, and not the field name Email.
    EXPECT_TRUE(html.contains("<th>E-mail</th>")) << html.toStdString();
    EXPECT_TRUE(html.contains("<td>&lt;b&gt;&amp;</td>"));
    EXPECT_FALSE(html.contains("555-"));
    // A file that cannot be created is reported by the returned value.
    EXPECT_FALSE(grid.ExportToHtml(Path("missing/folder/out.html")));
}

TEST_F(GridTest, FittedColumnsShareTheWidthOrScrollWhileCheckBoxesKeepTheirs)
{
    DataGrid fitted;
    const int address =
        fitted.AddColumn({.Name = "Email", .FieldName = "Email", .Content = ColumnContent::Address, .Width = 300});
    const int date = fitted.AddColumn(
        {.Name = "Date", .FieldName = "RecordDate", .Content = ColumnContent::Date, .Width = 100, .MinimumWidth = 100});
    const int place = fitted.AddColumn(
        {.Name = "City", .FieldName = "City", .Content = ColumnContent::ShortText, .Width = 100, .MinimumWidth = 80});
    const int check =
        fitted.AddColumn({.Name = "Tagged", .FieldName = "Tagged", .Kind = ColumnKind::CheckBox, .Width = 30});
    fitted.SetAutoFitColumns(true);
    WindowDriver shown(fitted);
    // Wide enough for the columns to fill the grid without scrolling, so that the width left over
    // is the overhead alone.
    fitted.resize(2000, 200);
    QApplication::processEvents();
    // What the grid's frame, scroll bar and row indicator take, where the columns fill it.
    const int overhead = fitted.width() - (fitted.ColumnWidth(address) + fitted.ColumnWidth(date) +
                                           fitted.ColumnWidth(place) + fitted.ColumnWidth(check));
    const QScrollBar& sideways = *fitted.View().horizontalScrollBar();
    // Room to spare goes in the proportions of the widths.
    fitted.resize(1000 + 30 + overhead, 200);
    QApplication::processEvents();
    EXPECT_EQ(fitted.ColumnWidth(check), 30);
    EXPECT_EQ(fitted.ColumnWidth(address) + fitted.ColumnWidth(date) + fitted.ColumnWidth(place), 1000);
    // The three widths are 300, 100 and 100. The check box keeps its 30, and the other 1000 pixels
    // are shared 3 to 1 to 1, giving 600, 200 and 200; the tolerance allows for rounding.
    EXPECT_NEAR(fitted.ColumnWidth(address), 600, 1);
    EXPECT_EQ(fitted.ColumnWidth(date), 200);
    EXPECT_EQ(sideways.maximum(), 0);
    // Short of room, no column gives: the grid scrolls.
    for (const int available : {350, 220}) {
        // The three columns want 500 pixels together, so both 350 and 220 are too few, and the
        // widths must come back from the stretched 600, 200 and 200 to the designed ones.
        fitted.resize(available + 30 + overhead, 200);
        QApplication::processEvents();
        EXPECT_EQ(fitted.ColumnWidth(check), 30) << available;
        EXPECT_EQ(fitted.ColumnWidth(address), 300) << available;
        EXPECT_EQ(fitted.ColumnWidth(date), 100) << available;
        EXPECT_EQ(fitted.ColumnWidth(place), 100) << available;
        EXPECT_TRUE(sideways.isVisible()) << available;
        EXPECT_GT(sideways.maximum(), 0) << available;
        EXPECT_EQ(fitted.DesignedColumnWidth(address), 300) << "fitting leaves the column's own width";
    }

    // A layout saved without a width leaves the designed one; a saved width is the column's own, not the fitted.
    const QString file = Path("layout.ini");
    // This grid has no object name, so its section names begin with the underscore.
    WriteFile(file, "[_Email]\nVisible=1\n[_City]\nVisible=1\nWidth=150\n");
    LoadGridLayoutFromFile(file, fitted, {}, {});
    EXPECT_EQ(fitted.DesignedColumnWidth(address), 300);
    EXPECT_EQ(fitted.DesignedColumnWidth(place), 150);
    ASSERT_TRUE(SaveGridLayoutToFile(file, fitted, {}, {}));
    EXPECT_TRUE(QString::fromUtf8(ReadFile(file)).contains("Width=300"));
}

TEST_F(GridTest, ADateAndTimeColumnShowsTheTimeApartFromTheDate)
{
    const int joined = grid.AddColumn({.Name = "dxgMainRecordDate", .FieldName = "RecordDate"});
    AddMembers(1);
    // A time other than midnight is needed for the cell to have something after the date.
    dm.DBQV.Execute(R"(UPDATE qvn_main SET "RecordDate" = ?)", {Value(DateTime(2026, 12, 30, 14, 5))});
    dm.tblMain.Refresh();
    Show();
    const QString text = grid.CellText(0, joined);
    // The expected beginning is made by the program's own formatter, so the test does not depend
    // on one particular date format.
    const QString date = DateTimeText(DateTextKind::ShortDate, 0, {}, DateTime(2026, 12, 30), false);
    ASSERT_TRUE(text.startsWith(date)) << text;
    EXPECT_EQ(text.mid(date.size(), 1), " ") << text;
}

TEST_F(GridTest, ATextThatItsColumnCutsShowsWholeAsTheHintOfItsCell)
{
    AddMembers(1);
    Show();
    QTableView& view = grid.View();
    const auto hintAt = [&](int column) {
        // A hint left from the call before would otherwise be taken for the answer to this one.
        QToolTip::hideText();
        QModelIndex index;
        for (int modelColumn = 0; modelColumn < view.model()->columnCount(); ++modelColumn)
            if (view.model()->headerData(modelColumn, Qt::Horizontal, Qt::ToolTipRole) == grid.ColumnCaption(column))
                index = view.model()->index(0, modelColumn);
        const QPoint point = view.visualRect(index).center();
        // Stands for the mouse resting on the cell: the event goes to the viewport, with the point
        // both in its own and in screen coordinates.
        QHelpEvent help(QEvent::ToolTip, point, view.viewport()->mapToGlobal(point));
        QApplication::sendEvent(view.viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    grid.SetColumnWidth(email, 300);
    EXPECT_EQ(hintAt(email), "");
    // At 300 pixels the address fits and no hint appears; at 40 it is cut, and the hint must hold
    // all of it.
    grid.SetColumnWidth(email, 40);
    EXPECT_TRUE(hintAt(email).contains("m0000@example.org")) << hintAt(email).toStdString();
}
