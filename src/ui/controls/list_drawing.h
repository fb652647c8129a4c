#pragma once

#include "ui/controls/icons.h"

#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

// How the program draws the entries of its lists and combo boxes: a small picture before the text, a long text
// shortened with "...", and a second text at the right; and small pictures of check boxes and buttons in cells.

enum class EllipsisMode { None = 0, End = 1, Path = 2 };

struct ListItemDrawing {
    QString Text;
    std::optional<ImageList> Images;
    int ImageIndex = -1;  ///< Counted as a signed 16-bit number: bit 15 set means no picture.
    QPixmap Bitmap;       ///< In place of Images; one pixel wide or less means none.
    QString RightText;
    int RightTextX = -1;  ///< -1 places the right text automatically.
    bool RightAligned = false;
    int RightImageIndex = -1;  ///< A picture after the right text; 9999 keeps its room empty.
    bool LinkLook = false;     ///< The right text looks like a link.
    int EnabledOverride = 0;   ///< 1 draws enabled, 2 disabled, 0 as the control is.
    int ImageTop = -1, ImageLeft = -1, TextTop = -1, TextLeft = -1;  ///< -1 centres or places automatically.
    EllipsisMode Ellipsis = EllipsisMode::End;
};

/// Draws one entry of a combo box or a list; any other control raises EError "Unsupported Control Type".
void DrawListItemEx(QPainter& painter, const QWidget* control, const QStyleOptionViewItem& option,
                    const ListItemDrawing& item);

/// The simpler entry of the recent-file lists: text and suffix, shortened without the suffix when it is too wide.
struct SimpleListItem {
    QString Text;
    QString Suffix;
    bool ShortenText = true;
    QIcon Image;  ///< A null icon draws none.
};
void DrawSimpleListItem(QPainter& painter, const QWidget* control, const QStyleOptionViewItem& option,
                        const SimpleListItem& item);

/// A check box of state 0 unchecked, 1 checked, 2 grayed.
void DrawCheckBox(QPainter& painter, const QWidget* widget, const QRect& rect, int state, bool flat, bool enabled);
QSize GetCheckBoxSize(const QWidget* widget = nullptr);
/// A push button with a centred caption, as grids show in "Select" and "..." cells.
void DrawCellButton(QPainter& painter, const QWidget* widget, const QRect& rect, bool enabled, bool pressed,
                    const QString& caption);
/// A separator entry: the rectangle filled and a line through its middle, margin pixels from either end.
void DrawCenteredLine(QPainter& painter, const QRect& rect, const QColor& color, int margin);

enum class TextEffect { None = 0, Shadow = 1, Outline = 2 };

struct TextEffectDrawing {
    QString Text;
    bool VCentre = false;
    bool MeasureOnly = false;
    int Angle = 0;        ///< Degrees, clockwise.
    QColor BackColour;    ///< Invalid draws transparently.
    int Depth = -1;       ///< Of the shadow; -1 follows the font size.
    QColor EffectColour;  ///< Invalid: no outline.
    TextEffect Effect = TextEffect::None;
    Qt::Alignment Alignment = Qt::AlignLeft;
    bool Ellipsis = false;
    bool WordWrap = false;
    QFont Font;         ///< An empty family keeps the painter's font.
    QColor FontColour;  ///< Invalid keeps the painter's pen.
};
/// Draws a text with an optional shadow or outline, turned by an angle. Gives the measured height when measuring,
/// the rectangle's height for a turned text, else -1.
int DrawTextEffect(QPainter& painter, const QRect& rect, const TextEffectDrawing& text);

/// Draws the entries of a list or combo box through DrawListItemEx. When drawing fails, the control goes back to
/// the standard drawing, so that its entries still show.
class ListItemDelegate : public QStyledItemDelegate {
public:
    using Describe = std::function<ListItemDrawing(const QModelIndex& index)>;
    ListItemDelegate(QWidget* control, Describe describe);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QWidget* m_control;
    Describe m_describe;
};
