#pragma once

#include "ui/controls/data_grid.h"

#include <QString>

class QWidget;

// Routines that every member, history, log and task grid shares. Each takes the grid (or a node of it) first and
// keeps nothing between calls but the type-ahead text.

// Cell values of a node. Each gives its empty value for no node, a NULL or any error.

int NodeValueAsInteger(const GridNode& node, int column);
bool NodeValueAsBoolean(const GridNode& node, int column);
QString NodeValueAsString(const GridNode& node, int column);
DateTime NodeValueAsDateTime(const GridNode& node, int column, DateTime fallback);

// Focus and selection

/// The grid's cursor, or null.
Table* GridDataSet(const DataGrid* grid);
/// With rows selected but not the focused one, focuses the first selected row.
void EnsureGridFocus(DataGrid& grid);
/// When the focused row is not selected, it becomes the only selected row, and is scrolled into view.
void SelectFocusedNode(DataGrid& grid);
/// Focuses the row, and makes it the only selected row; nothing for no node.
void FocusGridNode(DataGrid& grid, const GridNode& node);
void FocusFirstGridNode(DataGrid& grid);
void FocusLastGridNode(DataGrid& grid);
bool IsFirstGridNode(const DataGrid& grid);
bool IsLastGridNode(const DataGrid& grid);
/// Focuses the next record row, passing over group rows (a group row only when it is the last row). False, with the
/// focus left alone, on the last row.
bool GridNext(DataGrid& grid);
bool GridPrior(DataGrid& grid);
/// Goes to the first or last row: by the rows in a grid that loads partly or has no cursor, else by the cursor.
void GridFirst(DataGrid& grid);
void GridLast(DataGrid& grid);
bool GridLoadsAllRecords(const DataGrid& grid);
/// Every column of the grid in the order shown, hidden ones in their places.
QList<int> GetGridColumns(const DataGrid* grid);
/// Stops all grouping; the grouping columns are shown again.
void ClearGridGrouping(DataGrid& grid);

// Type-ahead

/// A letter or digit key, which may add to the type-ahead text.
bool IsTypeAheadKey(int key);
/// Adds a key to the type-ahead text (emptied after a second without keys) and makes the first record whose field
/// starts with it current, ignoring case. The field is the given one; without one, the focused column's when that
/// is a text search column, else the default field; a failed search on another field tries the default field.
/// Nothing happens for a key with Shift, Ctrl or Alt, while a mouse button is down, or for any key but a letter or
/// digit. True when a record was found.
bool GridIncrementalSearch(DataGrid& grid, int key, Qt::KeyboardModifiers modifiers, const QString& defaultField,
                           const QString& field);
/// Adds a key to the type-ahead text, emptied first after a second without keys, and gives the text; for a view
/// that is not a data grid.
QString AddTypeAheadKey(int key);
/// Forgets the type-ahead text, so that the next key starts a new one.
void ResetTypeAhead();

// Position

/// Where a grid was, to come back after its focused record is gone.
struct GridPosition {
    int TopIndex = -1;  ///< -1: nothing was saved.
    qint64 Key = 0;     ///< The focused row's neighbour: the next row, or the previous one after the last.
};
GridPosition SaveGridPosition(const DataGrid& grid);
/// Scrolls back and focuses the saved neighbour; the first row when it is no longer there.
void RestoreGridPosition(DataGrid& grid, const GridPosition& position);
/// Makes the table's current record the node's. Raises EError "Invalid Node" without a node, and "Cannot locate
/// node %d" when the table has no such record.
void LocateNodeRecord(Table& table, const GridNode& node);

// Sorting, searching, printing

/// Orders the grid's cursor by the first index on exactly the column's field, whether the grid loads all its
/// records or not; beeps and changes nothing for a column without one.
void SortGridByColumn(DataGrid& grid, int column);
/// Finds the next record whose field, or second field, holds the text (blanks and "*" at its ends dropped, case of
/// A-Z ignored), in the cursor's order and filter: from the first record when `first` is set, else after the current
/// one. Only a match moves the cursor, and clears `first` so that the next call goes on from there. No match tells
/// the user and sets `first` again.
bool FindTextInGrid(const QString& text, bool& first, DataGrid& grid, const QString& secondField, const QString& field,
                    Table& dataSet);
/// Prints the grid through the desktop: as an HTML file in the temporary folder. Raises EError when it cannot.
void PrintGrid(QWidget* owner, DataGrid* grid);
