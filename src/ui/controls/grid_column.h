#pragma once

#include "store/value.h"

#include <QFont>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class QPainter;
class QPalette;
class QRect;
class QWidget;
struct GridNode;

/// A column's sort state. The values are stored in the users' saved column layouts.
enum class ColumnSort { None = 0, Ascending = 1, Descending = 2 };

/// How a column shows its cells.
enum class ColumnKind {
    Text,      ///< The field's text, or what GetText makes of it.
    CheckBox,  ///< A centred check box for a Boolean (or text read as one).
    Image,     ///< A picture of the toolbar set (ImageIndex), no text.
};

/// What a column holds, which sizes it in the grid's font (column_widths.h): room for a typical value, and what it
/// keeps when the grid is short of room.
enum class ColumnContent {
    Other,      ///< Sized by its caption and a dozen letters, or by Width and MinimumWidth.
    ShortText,  ///< A city, a company, a group: gives room first, down to its caption and then to a few letters.
    Name,       ///< A person's name.
    Address,    ///< An e-mail address.
    Sentence,   ///< A line of words, such as a history sentence.
    Date,       ///< A date, kept whole.
    DateTime,   ///< A date and a time, kept whole at least as a date.
    Count,      ///< A number, kept whole; a long caption above it may be cut.
};

/// One cell being painted, for a column's own drawing.
struct CellPaint {
    QPainter& Painter;
    QRect Rect;
    bool Selected = false;
    const QPalette& Palette;
    const QWidget* Widget = nullptr;  ///< Whose style paints; the application's when null.
};

/// One column of a data grid. Name is what saved layouts know the column by; FieldName binds it to the table, and
/// may be empty for a column that shows something computed, such as a status picture.
struct GridColumn {
    QString Name;
    QString FieldName;
    std::optional<QString> Caption;  ///< Without one, the field's label; "" for a column without caption.
    ColumnKind Kind = ColumnKind::Text;
    bool Visible = true;
    /// What the column holds: its width at the grid's font, unless Width or MinimumWidth say otherwise.
    ColumnContent Content = ColumnContent::Other;
    int Width = 0;  ///< In pixels; 0 sizes the column from its content and font.
    /// What the column keeps while a grid too narrow for its columns finds room elsewhere; 0 takes it from Content.
    int MinimumWidth = 0;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    /// Offered in the column chooser, and movable by the user.
    bool Customizable = true;
    /// A click on a check box inverts the field and posts it, unless OnCellClick handles the click first.
    bool ToggleOnClick = false;
    /// Shown without its leading and trailing line breaks, and inner line breaks as ", ": for memo fields.
    bool OneLine = false;
    /// The type-ahead search may look in this column's field when it has the focus.
    bool SearchableText = false;

    /// The text of a cell. Gets the field's text and may change it; exceptions leave the text as it came.
    std::function<void(const GridNode& node, QString& text)> GetText;
    /// The picture number of an image column's cell, -1 for none.
    std::function<int(const GridNode& node)> ImageIndex;
    /// Another font for a cell, such as bold italic for a failed check.
    std::function<std::optional<QFont>(const GridNode& node, const QFont& font)> CellFont;
    /// Paints the cell itself; true when it did, so that the grid paints nothing more.
    std::function<bool(const CellPaint& cell, const GridNode& node)> DrawCell;
};
