#pragma once

#include "ui/controls/data_grid.h"
#include "ui/controls/grid_layouts.h"

#include <functional>

// What the program's data grids share: copying the selected rows, exporting a grid to a file, the texts of date and
// number columns, the choice between loading all records and loading in parts, and the users' column layouts in
// "GridLayouts.ddt" in the settings folder.

/// The name of the main window's member grid, which loads its layout with rules of its own.
inline constexpr char kMemberGridName[] = "dxgMain";
inline constexpr char kGridLayoutsFileName[] = "GridLayouts.ddt";

class NoMemberGrid;

/// What the main window's member grid lends the grid routines while it lives (ui/main/member_grid.h provides it);
/// until then, and after it, NoMemberGrid stands in.
class MemberGridHooks {
public:
    using Standby = NoMemberGrid;

    virtual ~MemberGridHooks() = default;
    /// The member grid's own sorting by a column's header, for a layout restored while the grid loads in parts.
    virtual void SortByColumnClick(DataGrid& grid, int column, ColumnSort sorting) = 0;
    /// Sets up the member grid's custom-field columns after its layout was loaded.
    virtual void SetUpCustomFieldColumns(DataGrid& grid) = 0;
    /// Gives another grid the member grid's look before its layout is loaded.
    virtual void ApplyMemberGridLook(DataGrid& grid) = 0;
};

/// No member grid: a layout sorts through the grid's own index, and other grids keep their own look.
class NoMemberGrid : public MemberGridHooks {
public:
    void SortByColumnClick(DataGrid& grid, int column, ColumnSort sorting) override;
    void SetUpCustomFieldColumns(DataGrid&) override {}
    void ApplyMemberGridLook(DataGrid&) override {}
};

/// One line for each selected row: the key column's value, with asNameValue followed by ": " and the second column's
/// text, else with a second column as name and address; -1 for no second column.
void CopyGridRowsToClipboard(DataGrid& grid, int keyColumn, int secondColumn, bool asNameValue);

/// Asks for a file and writes every row of the grid to it, by the file's kind: comma-separated, a workbook, HTML or,
/// with a key column, a list of names and addresses or of addresses alone. The history form writes the date, key
/// and text columns. True when a file was written; False when it was cancelled or could not be written.
struct GridExportColumns {
    int Key = -1;
    int Name = -1;
    int Date = -1;
    int Text = -1;
};
bool ExportGrid(DataGrid& grid, const GridExportColumns& columns, bool historyMode);

/// The text of a date column: empty for the value 0, the date alone when date and time do not fit.
void GridDateColumnGetText(int column, const GridNode& node, QString& text);
/// The text of a number column: empty for a text that is no number, else the number with thousands separators.
void GridNumberColumnGetText(int column, const GridNode& node, QString& text);

/// Loads all records or loads in parts, as the database usage settings want for the open list's size. True when the
/// grid's options changed.
bool ApplyGridCacheSettings(DataGrid& grid);

/// The layout in the settings folder's layout file; nothing while no list is open. An empty list of columns stands
/// for every column.
void LoadGridLayout(DataGrid& grid, const QList<int>& columns = {}, const QString& suffix = {});
void SaveGridLayout(DataGrid& grid, const QList<int>& columns = {}, const QString& suffix = {});
/// The rules by which LoadGridLayout restores a layout: the older custom-fields column stays hidden; only the member
/// grid is grouped, and only while it loads all records; while it loads in parts, a saved sort goes through its
/// header sorting, and the members table goes to its first record.
GridLayoutRules GridLayoutRulesFor(DataGrid& grid);
