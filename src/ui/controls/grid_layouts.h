#pragma once

#include "ui/controls/data_grid.h"

#include <functional>

// The users' column layouts: one INI section for each column of a grid, named by the grid's object name, a suffix
// that the caller chooses for a grid with several modes, "_" and the column's name, such as "dxgMain_dxgMainEmail".
// Each section holds Visible, Index (the place among the columns), GroupIndex (-1 when not grouping), Width and
// Sorted (0 none, 1 ascending, 2 descending).

/// What a caller decides about loading a layout.
struct GridLayoutRules {
    /// Whether the saved grouping is applied; it never is on a grid that loads partly.
    bool ApplyGrouping = true;
    /// Applies a saved sort state; without it a column with an index of its own is sorted, others are not.
    std::function<void(int column, ColumnSort sorting)> ApplySort;
    /// A column that stays hidden whatever the layout says.
    std::function<bool(int column)> AlwaysHidden;
};

QString GridLayoutSection(const DataGrid& grid, const QString& suffix, int column);
/// Whether the file holds a layout for the grid: its first column's Visible is not empty.
bool GridLayoutExists(const QString& fileName, const DataGrid& grid, const QString& suffix);
/// Writes the columns' layout (every column for an empty list) into the file, keeping its other sections. False
/// when the file cannot be written.
bool SaveGridLayoutToFile(const QString& fileName, const DataGrid& grid, const QList<int>& columns,
                          const QString& suffix);
/// Gives the columns (every column for an empty list) their saved layout; what the file does not hold stays.
void LoadGridLayoutFromFile(const QString& fileName, DataGrid& grid, const QList<int>& columns, const QString& suffix,
                            const GridLayoutRules& rules = {});
