#pragma once

#include "ui/controls/grid_column.h"
#include "ui/controls/grid_rows.h"
#include "ui/controls/row_ranges.h"

#include <QFrame>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ColumnChooser;
class DataGrid;
class GridHeader;
class GridItemModel;
class GridView;
class GroupByPanel;
class QFontMetrics;
class QKeyEvent;
class QMenu;
class QTableView;
class QTimer;

/// One shown row of a grid: a record, or a group row while the grid is grouped.
struct GridNode {
    DataGrid* Grid = nullptr;
    int Row = -1;
    bool IsValid() const;
};

/// A grid on a table: a live view of a cursor that shows what the cursor's filter and order let through, reading only
/// the rows on screen, so that a million rows open as fast as a thousand. The focused row is the cursor's current
/// record: focusing a row moves the cursor there, and moving the cursor moves the focus (FollowCursor, or by
/// itself within a moment). The selection is kept as ranges of rows, so that Select All costs nothing.
///
///     DataGrid grid;
///     grid.setObjectName("dxgHistory");
///     grid.AddColumn({.Name = "dxgHistoryDate", .FieldName = "Date"});
///     grid.AddColumn({.Name = "dxgHistoryEmail", .FieldName = "Email", .SearchableText = true});
///     grid.SetCursor(&history);
///
/// Sorting switches the cursor to the table's index on the column's field, and is refused with a beep for a column
/// without one. Grouping by columns (the group-by panel) needs a grid that loads all its records.
class DataGrid : public QFrame {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    // Columns. A column's number is its place in the order of AddColumn; its position is where it is shown.

    int AddColumn(GridColumn column);
    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    const GridColumn& Column(int column) const { return m_columns[static_cast<size_t>(column)]; }
    /// The column to change its hooks or flags; call UpdateColumns after changing caption, kind or alignment.
    GridColumn& Column(int column) { return m_columns[static_cast<size_t>(column)]; }
    void UpdateColumns();
    /// -1 when there is no column of that name; names ignore case.
    int ColumnIndex(const QString& name) const;
    /// The first column bound to the field, or -1.
    int ColumnOfField(const QString& fieldName) const;
    QString ColumnCaption(int column) const;
    void SetColumnCaption(int column, const QString& caption);
    bool IsColumnVisible(int column) const;
    void SetColumnVisible(int column, bool visible);
    /// The place among all columns, shown or hidden, from 0.
    int ColumnPosition(int column) const;
    void SetColumnPosition(int column, int position);
    /// The width the column takes on screen.
    int ColumnWidth(int column) const;
    /// The column's own width, set by the program or the user: what fitting the columns to the grid starts from,
    /// and what a saved layout keeps.
    int DesignedColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);
    /// The column of the focused cell, or -1.
    int FocusedColumn() const;
    /// The column under a point of the grid, or -1.
    int ColumnAt(const QPoint& point) const;
    /// Fits the width to the header and the cells on screen.
    void BestFitColumn(int column);
    /// The shown columns share the grid's width in the proportions of their own widths; check-box and picture
    /// columns keep theirs. A text column at the width the program gave it takes, in place of it, the width of the
    /// longest text of the rows on screen, within its least and three times its own: short texts leave their room to
    /// long ones. A width that the user set stands. A grid too narrow for what its columns hold cuts none of them:
    /// each keeps that width and the grid scrolls sideways.
    void SetAutoFitColumns(bool autoFit);
    bool AutoFitColumns() const { return m_autoFit; }

    // Data

    /// Binds the grid to a cursor that stays open while bound; nullptr unbinds. The grid reads through a cursor of
    /// its own on the same table, so painting never moves this one.
    void SetCursor(Table* cursor);
    Table* Cursor() const { return m_rows.Cursor(); }
    /// Reads everything anew: after a change of the cursor's filter or order, or of the table. The focus follows the
    /// cursor's current record; the selection is kept while the rows stay the same.
    void RefreshData();
    /// Focuses the cursor's current record.
    void FollowCursor();
    /// Reads anew when the cursor's filter or order or the table's rows changed since the grid last read.
    void RefreshIfChanged();
    /// Between these the grid neither reads, follows the cursor, nor paints, so that code can walk the cursor.
    /// They nest; the last EndUpdate refreshes.
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return m_updateDepth > 0; }

    /// A grid that loads all its records may be grouped; one that does not shows the records on screen only.
    void SetLoadAllRecords(bool loadAll);
    bool LoadAllRecords() const { return m_loadAll; }
    /// How many records a grid that loads partly keeps read.
    void SetPartialBufferCount(int rows);
    int PartialBufferCount() const { return m_rows.BufferCount(); }

    // Rows

    int RowCount() const { return m_rows.RowCount(); }
    bool IsGroupRow(int row) const { return m_rows.IsGroupRow(row); }
    /// The depth of a group row (0 outermost), -1 for a record.
    int GroupLevel(int row) const { return m_rows.GroupLevel(row); }
    bool IsRowExpanded(int row) const { return m_rows.Group(row).Expanded; }
    void SetRowExpanded(int row, bool expanded);
    void SetAllExpanded(bool expanded);
    /// The record's key ("Index"); 0 for a group row or no row.
    qint64 RowKey(int row) const;
    /// The stored value of a cell's field; NULL for no row or a column without field. A group row gives the value
    /// of its first record.
    Value RowValue(int row, int column) const;
    /// The text of a cell's field, before the column's GetText.
    QString RowValueText(int row, int column) const;
    /// A cell's text as shown.
    QString CellText(int row, int column) const;
    /// The record's fields by ordinal; null for no row.
    const GridRecord* RowRecord(int row) const;
    /// A group row's text: the grouping column's caption, the value and the number of records.
    QString GroupRowText(int row) const;
    /// The rows as read, for the window tests.
    const GridRows& Rows() const { return m_rows; }
    /// The row that shows the record, opening its groups; -1 when it is not shown.
    int RowOfKey(qint64 key);
    /// The row under a point of the grid, or -1.
    int RowAt(const QPoint& point) const;
    int TopRow() const;
    void SetTopRow(int row);
    void MakeRowVisible(int row);

    // Focus and selection

    /// -1 when no row is focused.
    int FocusedRow() const { return m_focusedRow; }
    /// Focuses a row and makes the cursor's current record its record; the selection is left alone.
    void SetFocusedRow(int row);
    qint64 FocusedKey() const { return RowKey(m_focusedRow); }
    /// Several rows may be selected (the default), or one.
    void SetMultiSelect(bool multiSelect);
    bool MultiSelect() const { return m_multiSelect; }
    /// The selected record rows; group rows are not counted.
    qint64 SelectedCount() const;
    bool IsRowSelected(int row) const { return m_selection.Contains(row); }
    const RowRanges& Selection() const { return m_selection; }
    void ClearSelection();
    void SelectRow(int row, bool selected = true);
    void SelectRange(int first, int last);
    void SelectAll();
    /// The selected records in row order, read in one pass; stops when visit gives false.
    void VisitSelectedRows(const std::function<bool(const GridNode& node, const GridRecord& record)>& visit);

    // Sorting

    ColumnSort ColumnSorting(int column) const;
    /// Sets the sort marker only; the order is the cursor's.
    void SetColumnSorting(int column, ColumnSort sorting);
    /// The sorted column, or -1.
    int SortedColumn() const;
    /// The first index of the table on exactly the column's field: its name, empty for the primary index on "Index";
    /// nothing when there is none.
    std::optional<QString> SortIndexFor(int column) const;
    /// Orders the cursor by the index on the column's field and marks the column; the other columns lose their
    /// marks. False, with a beep and nothing changed, for a column without such an index.
    bool SortByColumn(int column, ColumnSort sorting = ColumnSort::Ascending);
    /// The same by the index on another field (sortField), for a column that sorts by a field other than its own;
    /// an empty sortField is the column's own field.
    bool SortByColumn(int column, ColumnSort sorting, const QString& sortField);
    /// The first index of the table on exactly that field, as SortIndexFor gives it.
    std::optional<QString> SortIndexForField(const QString& fieldName) const;
    /// A click on a header sorts by that column (ascending, then the other way); off, the click is only reported.
    void SetSortOnHeaderClick(bool sorts) { m_sortOnClick = sorts; }

    // Grouping

    void SetGroupByPanelVisible(bool visible);
    bool GroupByPanelVisible() const;
    /// The column's place in the grouping, -1 when it does not group.
    int ColumnGroupIndex(int column) const;
    /// Groups by the column at that place (-1: last), or stops grouping by it (groupIndex -1). A grouping column is
    /// hidden from the cells and shown again when it stops. Grids that load partly do not group.
    void SetColumnGroupIndex(int column, int groupIndex);
    QList<int> GroupColumns() const { return m_groupColumns; }
    void ClearGrouping();

    // Column chooser: a small window that shows and hides the customisable columns.

    void ShowColumnChooser();
    void HideColumnChooser();
    bool ColumnChooserVisible() const;

    /// A narrow first column: nothing, a marker at the focused row, or the row numbers.
    enum class Indicator { None, Marker, RowNumber };
    void SetIndicator(Indicator indicator);
    Indicator GetIndicator() const { return m_indicator; }

    /// The hint of a row under the mouse; an empty text shows none.
    std::function<QString(const GridNode& node)> RowHint;
    /// Sees every key before the grid; true when it handled the key.
    std::function<bool(QKeyEvent& event)> OnKeyDown;
    /// The field that letters and digits search, prefix first, when OnKeyDown leaves them; empty for none.
    void SetIncrementalSearchField(const QString& field) { m_searchField = field; }
    QString IncrementalSearchField() const { return m_searchField; }

    /// Writes the shown columns of every record as an HTML table. False, with the reason, when it cannot be written.
    bool ExportToHtml(const QString& fileName, QString* error = nullptr);

    /// The view inside, for the window tests and for focus.
    QTableView& View() const;

    /// The header menu that the grid shows when nobody handles headerContextMenu.
    void FillHeaderMenu(QMenu& menu, int column);

Q_SIGNALS:
    void focusedRowChanged(int row);
    void selectionChanged();
    /// A left click on a column's header.
    void columnClicked(int column);
    void headerContextMenu(int column, const QPoint& globalPosition);
    void contextMenu(const QPoint& globalPosition);
    /// A mouse button released on a cell.
    void cellClicked(int row, int column, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void rowDoubleClicked(int row);
    void keyReleased(int key, Qt::KeyboardModifiers modifiers);
    void groupingChanged();

private:
    friend class GridView;
    friend class GridItemModel;
    friend class GridDelegate;
    friend class GridHeader;
    friend class GroupByPanel;
    friend class ColumnChooser;

    int ModelColumn(int column) const { return column + Offset(); }
    int GridColumnOf(int modelColumn) const { return modelColumn - Offset(); }
    int Offset() const { return m_indicator == Indicator::None ? 0 : 1; }
    int OrdinalOf(int column) const;
    GridNode Node(int row) const { return {const_cast<DataGrid*>(this), row}; }

    void Reset(bool keepSelection);
    void ApplyHeader();
    void ApplyAutoFit();
    /// The room that the longest text of the column takes in the rows from the top row on, caption aside.
    int SampledTextWidth(int column, const QFontMetrics& metrics) const;
    void CheckForChanges();
    void MoveCursorTo(int row);
    void FocusRowQuietly(int row);
    void OnCurrentRowChanged(int row);
    void NavigationSelect(int row, Qt::KeyboardModifiers modifiers, bool byMouse);
    void SetAnchor(int row);
    void ToggleCheckBox(int row, int column);
    void OnHeaderClicked(int modelColumn);
    void ShowHeaderMenu(int modelColumn, const QPoint& globalPosition);
    void UpdateGroupPanel();
    void NotifySelection();
    void HandleKey(QKeyEvent& event, bool& handled);

    std::vector<GridColumn> m_columns;
    GridRows m_rows;
    RowRanges m_selection;
    RowRanges m_selectionAtAnchor;
    int m_anchor = -1;
    int m_focusedRow = -1;
    bool m_multiSelect = true;
    bool m_loadAll = false;
    bool m_autoFit = false;
    bool m_sortOnClick = true;
    bool m_quietFocus = false;
    bool m_adjustingWidths = false;
    int m_updateDepth = 0;
    bool m_pendingReset = false;
    Indicator m_indicator = Indicator::None;
    QString m_searchField;
    QList<int> m_groupColumns;
    std::vector<int> m_naturalWidths;
    /// The widths that the program gave the columns; a column still at its own shares the room by what it holds.
    std::vector<int> m_programWidths;
    std::vector<ColumnSort> m_sorting;

    GridView* m_view = nullptr;
    GridItemModel* m_model = nullptr;
    GridHeader* m_header = nullptr;
    GroupByPanel* m_groupPanel = nullptr;
    QPointer<ColumnChooser> m_chooser;
    QTimer* m_watch = nullptr;
    class ActivityWatch;
    std::unique_ptr<ActivityWatch> m_activity;
    int m_quietWatches = 0;
};
