#pragma once

#include "ui/controls/grid_column.h"
#include "ui/controls/icons.h"

#include <optional>

// Painting of single cells, for the columns that draw themselves (GridColumn::DrawCell). Each fills the cell with
// the highlight colour when it is selected and the base colour otherwise, paints, and gives true, so that the grid
// paints nothing more. A failure paints what it can; it never reaches the grid.

/// A progress bar and a text: with a bar width above 0 and a cell wider than minCellWidth, a framed bar 8 pixels
/// high starting 4 pixels in, filled to the percentage, and the text 10 pixels after it; else the text alone.
bool DrawProgressCell(const CellPaint& cell, int barWidth, int minCellWidth, const QString& text, int percent);
/// A centred check box, ticked when the text reads as true ("True", "Yes", "-1", "1"; other text is false).
bool DrawCheckBoxCell(const CellPaint& cell, const QString& text);
/// A picture and a text. The text starts after the picture and 4 pixels when there is one, else 2 pixels in. The
/// picture stands at imagePosition from the left when that is not negative, else 2 pixels in beside a text, else in
/// the middle.
bool DrawTextImageCell(const CellPaint& cell, int imagePosition, const QString& text, int imageIndex,
                       std::optional<ImageList> images);
bool DrawTextCell(const CellPaint& cell, const QString& text);
/// The text without blanks and line breaks at its ends, its inner line breaks replaced by the separator when
/// there is one (callers give ", ").
bool DrawListTextCell(const CellPaint& cell, const QString& separator, const QString& text);
/// The text that DrawListTextCell shows.
QString ListCellText(const QString& separator, const QString& text);

/// The filled part of a progress bar of that width at the percentage.
int ProgressFillWidth(int barWidth, int percent);
