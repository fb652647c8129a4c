/*
 * Writes a grid's column layout to an INI file and reads it back, one section for each column.
 * Saving copies the present state of the columns into their sections. Loading first gathers the
 * saved places and sorts the columns by them, then sets visibility, place and width column by
 * column, and leaves grouping and sorting until the columns stand in their places. Both directions
 * build the section name in the same routine, so a layout is found again only while the grid's
 * object name, the suffix and the column's name stay the same.
 */
#include "ui/controls/grid_layouts.h"

#include "foundation/ini_file.h"
#include "foundation/ini_values.h"
#include "foundation/text.h"

#include <algorithm>

namespace {

QList<int> ColumnsOrAll(const DataGrid& grid, const QList<int>& columns)
{
    // A given list comes back unchecked, so both callers test each number against the column count
    // themselves.
    if (!columns.isEmpty())
        return columns;
    QList<int> all;
    for (int column = 0; column < grid.ColumnCount(); ++column)
        all.append(column);
    return all;
}

/// Layouts written by older versions hold 1 and 0.
bool ReadFlag(const IniFile& ini, const QString& section, const QString& key, bool fallback)
{
    const QString text = ini.ReadString(section, key).trimmed();
    // An integer is true unless it is zero, so "1" gives true and "0" gives false; other text is
    // left to TextToBoolDef.
    if (IsIntegerText(text))
        return text.toInt() != 0;
    return TextToBoolDef(text, fallback);
}

}  // namespace

QString GridLayoutSection(const DataGrid& grid, const QString& suffix, int column)
{
    return grid.objectName() + suffix + '_' + grid.Column(column).Name;
}

bool GridLayoutExists(const QString& fileName, const DataGrid& grid, const QString& suffix)
{
    // The test below asks for column 0, which a grid without columns does not have.
    if (grid.ColumnCount() == 0)
        return false;
    const IniFile ini(fileName);
    return !ini.ReadString(GridLayoutSection(grid, suffix, 0), "Visible").isEmpty();
}

bool SaveGridLayoutToFile(const QString& fileName, const DataGrid& grid, const QList<int>& columns,
                          const QString& suffix)
{
    IniFile ini(fileName);
    for (const int column : ColumnsOrAll(grid, columns)) {
        if (column < 0 || column >= grid.ColumnCount())
            continue;
        const QString section = GridLayoutSection(grid, suffix, column);
        IniWriteBool(ini, section, "Visible", grid.IsColumnVisible(column));
        IniWriteInt(ini, section, "Index", grid.ColumnPosition(column));
        IniWriteInt(ini, section, "GroupIndex", grid.ColumnGroupIndex(column));
        IniWriteInt(ini, section, "Width", grid.DesignedColumnWidth(column));
        // Stored as the enum's number, so the order of ColumnSort's values is part of the file
        // format.
        IniWriteInt(ini, section, "Sorted", static_cast<int>(grid.ColumnSorting(column)));
    }
    return ini.UpdateFile();
}

void LoadGridLayoutFromFile(const QString& fileName, DataGrid& grid, const QList<int>& columns, const QString& suffix,
                            const GridLayoutRules& rules)
{
    const IniFile ini(fileName);
    grid.BeginUpdate();
    struct Saved {
        int Column;
        int Index;
    };
    // All places are read before a column moves, since the fallback is the column's present place,
    // which moving others could change. Saved places A=2, B=0, C=1 give the order B, C, A; equal
    // places keep the order of the list.
    QList<Saved> order;
    for (const int column : ColumnsOrAll(grid, columns))
        if (column >= 0 && column < grid.ColumnCount())
            order.append({column, IniReadInt(ini, GridLayoutSection(grid, suffix, column), "Index",
                                             grid.ColumnPosition(column))});
    // Placing the columns in the order of their saved places puts each where it was.
    std::stable_sort(order.begin(), order.end(), [](const Saved& a, const Saved& b) { return a.Index < b.Index; });

    const bool grouping = rules.ApplyGrouping && grid.LoadAllRecords();
    QList<std::pair<int, int>> groups;
    QList<std::pair<int, ColumnSort>> sorts;
    for (const Saved& saved : order) {
        const int column = saved.Column;
        const QString section = GridLayoutSection(grid, suffix, column);
        const bool hidden = rules.AlwaysHidden && rules.AlwaysHidden(column);
        grid.SetColumnVisible(column, !hidden && ReadFlag(ini, section, "Visible", grid.IsColumnVisible(column)));
        grid.SetColumnPosition(column, saved.Index);
        if (grouping)
            groups.append({IniReadInt(ini, section, "GroupIndex", grid.ColumnGroupIndex(column)), column});
        // Without a saved width the column keeps its own, not what fitting the columns last gave it.
        if (const int width = IniReadInt(ini, section, "Width", 0); width > 0)
            grid.SetColumnWidth(column, width);
        // A number outside 0 to 2 is dropped, so the cast cannot make a value that ColumnSort does
        // not have.
        const int sorted = IniReadInt(ini, section, "Sorted", static_cast<int>(grid.ColumnSorting(column)));
        if (sorted >= 0 && sorted <= 2)
            sorts.append({column, static_cast<ColumnSort>(sorted)});
    }
    if (grouping) {
        // Pairs sort by group index, then by column number. Columns that do not group are released
        // first; the others then go in at the present count of grouping columns, so gaps in the
        // saved numbers close: with nothing grouped, saved 2 and 5 become 0 and 1.
        std::stable_sort(groups.begin(), groups.end());
        for (const auto& [groupIndex, column] : groups)
            if (groupIndex < 0)
                grid.SetColumnGroupIndex(column, -1);
        for (const auto& [groupIndex, column] : groups)
            if (groupIndex >= 0)
                grid.SetColumnGroupIndex(column, static_cast<int>(grid.GroupColumns().size()));
    }
    // A given ApplySort receives None as well and must handle it. Without one, a saved sort on a
    // column that has no index leaves the column as it is.
    for (const auto& [column, sorting] : sorts) {
        if (rules.ApplySort)
            rules.ApplySort(column, sorting);
        else if (sorting != ColumnSort::None && grid.SortIndexFor(column))
            grid.SortByColumn(column, sorting);
        else if (sorting == ColumnSort::None && grid.ColumnSorting(column) != ColumnSort::None)
            grid.SetColumnSorting(column, ColumnSort::None);
    }
    grid.EndUpdate();
}
