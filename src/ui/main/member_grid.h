#pragma once

#include "ui/controls/grid_column.h"

#include <QString>

#include <memory>

class DataGrid;
class MainWindow;
class MemberSelection;
class QMenu;
class QSplitter;
class QWidget;
struct GridNode;

/// The member grid of the member modes, and the Mailing List page that holds it with its panels: the group panel
/// (left of or above the grid), the search panel and the filter panel (above it).
///
/// The grid is a live view of the members cursor: it reads only the rows on screen, sorts only by an index of the
/// members table while it loads in parts, and keeps its selection as row ranges, which the batch engine receives as
/// a table of member IDs.
class MemberGrid {
public:
    explicit MemberGrid(MainWindow& window);
    ~MemberGrid();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    DataGrid* Grid() const;
    /// The Mailing List page's panel that holds the grid and the three panels.
    QWidget* DatabasePanel() const;
    /// The splitter between the group panel and the grid.
    QSplitter* GroupSplitter() const;

    // Selection

    int SelectionCount() const;
    /// True in the member modes with at least one selected row; otherwise beeps and, when asked, says so.
    bool HasSelectedMembers(bool showMessage);
    /// The selected members' IDs as a comma list, in grid order. With check, nothing without a selection.
    bool GetSelectedMemberIDs(bool check, QString& text);
    /// The selection as the batch engine takes it; null while no row is selected. Valid until the next call.
    const MemberSelection* Selection();
    void SelectAllRows();
    /// Moves the members cursor to a row's member.
    void PositionDBAtNode(int row);
    void SelectionChanged();
    void CopySelRecToClipboard();
    /// A member's text card: name and address, postal address, numbers, groups and, when asked, the status.
    QString GetMemberSummaryText(int row, bool withStatus) const;

    // Data source and loading

    /// Applies the caching setting: loading every record or loading in parts.
    void SetLoadAllRecords();
    bool DataSourceAttached() const;
    void AttachDataSource(bool attached);
    /// Holds the grid's reading and painting (and with redraw the window's), for a run over many members.
    void Suspend(bool suspended, bool redraw);
    /// Forgets the looked-up texts of the painted rows, after the members or groups changed.
    void InvalidateCellCaches();
    /// The first and the last member.
    void GoToFirstMember();
    void GoToLastMember();
    /// Forgets the member of the last hint, so that the next mouse move shows its hint anew.
    void ForgetHintKey();

    // Columns

    bool CheckBoxColumnVisible() const;
    void SetCheckBoxColumnVisible(bool visible);
    /// Shows or hides a column by its number.
    void ToggleMemberColumn(int column);
    void SetupCustomFieldColumns();
    /// After a list opened: the custom-field columns of its saved layout, with the cell texts looked up anew.
    void RebuildCustomFieldColumns();
    bool IsCustomFieldColumnShown(const QString& name) const;
    void RemoveCustomFieldColumn(const QString& name);
    /// Shows the custom field's column when it is hidden, else hides it.
    void ToggleCustomFieldColumn(const QString& name);
    void SetAutoFitColumns(bool autoFit);
    bool AutoFitColumns() const;
    /// The group-by panel: only while the grid loads all records.
    void SetColumnGroupingAllowed(bool allowed);
    bool ColumnGroupingAllowed() const;

    // Sorting

    /// A click on a column's header: while loading in parts, orders the members by the index on the column's field.
    void ColumnClick(int column);
    /// The sorting menu's item for a column.
    void ClickColumnSorting(int column);
    /// The sorting menu's item for a column of the active grid of the task, history or statistics modes.
    void ClickSendingTasksColumnSorting(int column);

    /// Only checked members are shown; cleared when check marks change in bulk.
    bool OnlyCheckedShown() const;
    void SetOnlyCheckedShown(bool shown);

    /// The header menu of a column, built when it opens.
    void FillHeaderMenu(QMenu& menu, int column);
    /// The grid's column layout, kept in the settings.
    void SaveGridPositions();
    void RestoreGridPositions();
    /// Copies the page's panel sizes and choices into the program settings before they are saved.
    void CollectWindowState();

    // What the grid lends the grid routines while it lives (MemberGridHooks, ui/controls/grid_routines.h).
    /// Sorts the member grid by a column as a click on its header does; other grids are left alone.
    void SortByHeader(DataGrid& grid, int column, ColumnSort sorting);
    /// Sets up the member grid's custom-field columns after its layout was loaded; other grids are left alone.
    void SetUpCustomFieldColumnsOf(DataGrid& grid);
    /// Gives another grid the member grid's font and column fitting.
    void LendLook(DataGrid& grid) const;

private:
    /// The first or the last member, focused and selected alone.
    void GoToEnd(bool last);
    struct State;
    void MakeColumns();
    void MakeLayout();
    void Connect();
    void ProvideServices();
    void WithdrawServices();
    void CellClicked(int row, int column, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void ToggleCell(int row, int column);
    void ShowRowMenu(const QPoint& globalPosition);
    void ShowHeaderMenu(int column, const QPoint& globalPosition);
    QString RowHint(const GridNode& node);
    bool KeyDown(class QKeyEvent& event);
    void KeyUp(int key, Qt::KeyboardModifiers modifiers);
    bool IsCustomFieldColumn(int column) const;
    /// Orders the members by the column; false, after a beep, for a column without an index to sort by.
    bool SortColumn(int column, ColumnSort sorting);

    MainWindow& m_window;
    std::unique_ptr<State> m_state;
};
