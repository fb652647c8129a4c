#pragma once

#include "ui/controls/grid_column.h"

#include <QList>

class QFontMetrics;

// Column widths come from what a column holds, measured in the grid's font, never from pixels: an address gets room
// for a typical address at any font and scale, a date for the widest date that the user's date format writes.
//
// The data grid squeezes no column below what its rows hold (it scrolls sideways instead), so it uses the fitting
// below only to share room to spare. A width given to it that is too narrow for its columns takes the room in an order
// that keeps what tells the rows apart: first from the short texts (a city, a group) down to their captions, from long
// captions over dates and counts, and from the short texts again down to a few letters; only then from names and
// addresses, down to what keeps them readable and then further. Dates and counts stay whole while anything else can
// give.

/// The widths of a column of its kind, at a font.
struct ContentWidths {
    int Natural = 0;     ///< Room for a typical value and the caption.
    int Least = 0;       ///< What keeps a value (or a short text's caption) whole when the grid is short of room.
    int Last = 0;        ///< What is left to read when nothing else can give.
    int Rank = 0;        ///< The order of giving room: the lower gives first.
    bool Whole = false;  ///< A date or a count: it keeps its least width until nothing else can give.
};

/// The widths of a column that holds the kind, under the caption. Other gives the caption's room and a dozen letters.
ContentWidths ColumnContentWidths(ColumnContent content, const QFontMetrics& metrics, const QString& caption);

/// The room that every cell of a grid takes beside its text.
int CellPadding(const QFontMetrics& metrics);

/// One column that shares a grid's width.
struct FittedColumn {
    int Natural = 0;
    int Least = 0;
    int Last = 0;
    int Rank = 0;
};

/// The widths of the columns in a width: wider than their natural widths in proportion to them when there is room,
/// else narrower in the order above, the widest of each step first. Never narrower than 8 pixels.
QList<int> FitColumnWidths(const QList<FittedColumn>& columns, int available);
