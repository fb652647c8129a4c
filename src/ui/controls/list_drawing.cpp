/*
 * Paints list entries, check boxes, cell buttons, separators and text effects straight onto a
 * painter, taking shapes and colours from the widget style and the palette. ListItemDelegate is
 * the way in from Qt's views: its paint asks a callback to describe the entry, hands the
 * description to DrawListItemEx, and goes back to Qt's own delegate if an exception comes out.
 * Both entry painters first work out positions and shorten the text, then draw the background, and
 * then put picture and text over it. Nothing is kept between calls except the delegate's control
 * and callback.
 */
#include "ui/controls/list_drawing.h"

#include "foundation/errors.h"
#include "ui/controls/text_elision.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QtMath>

namespace {

// The casts accept derived classes, so a QListWidget passes while a tree or table view does not. A
// null control gives false.
bool IsListControl(const QWidget* control)
{
    return qobject_cast<const QComboBox*>(control) || qobject_cast<const QListView*>(control);
}

// Disabled is tested before selected, so a selected entry of a disabled control gets the disabled
// text colour, not HighlightedText.
QColor TextColour(const QStyleOptionViewItem& option, bool enabled)
{
    if (!enabled)
        return option.palette.color(QPalette::Disabled, QPalette::Text);
    return option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text);
}

void DrawBackground(QPainter& painter, const QWidget* control, const QStyleOptionViewItem& option)
{
    // Text and icon are emptied in a copy, so that the style paints the panel alone and the
    // callers place both themselves.
    QStyleOptionViewItem background = option;
    background.text.clear();
    background.icon = {};
    const QStyle* style = control ? control->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, &painter, option.widget);
}

}  // namespace

void DrawListItemEx(QPainter& painter, const QWidget* control, const QStyleOptionViewItem& option,
                    const ListItemDrawing& item)
{
    // This also stops a null control, which the lines below dereference without a further test.
    if (!IsListControl(control))
        throw EError("Unsupported Control Type");
    const QRect rect = option.rect;
    const bool enabled = item.EnabledOverride == 1 ? true : item.EnabledOverride == 2 ? false : control->isEnabled();
    const int iconExtent = control->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, control);
    // The cast makes 65535 into -1, which means no picture. Bitmap then gets its turn, even when
    // Images is set.
    const qint16 signedIndex = static_cast<qint16>(item.ImageIndex);
    QPixmap image;
    if (item.Images && signedIndex >= 0)
        image = ListIcon(*item.Images, signedIndex).pixmap(iconExtent, enabled ? QIcon::Normal : QIcon::Disabled);
    else if (item.Bitmap.width() > 1)
        image = item.Bitmap;
    // The size is taken in device-independent pixels, as the layout is: a pixmap 32 pixels wide
    // with a device pixel ratio of 2 counts as 16.
    const QSize imageSize = image.isNull() ? QSize() : image.deviceIndependentSize().toSize();
    const QFontMetrics metrics = option.fontMetrics;

    // A 16-pixel picture starts at 2 and ends at 18, and the text follows at 16 + 5 + 2 = 23. A
    // caller who sets ImageLeft may need to set TextLeft too, because this sum does not look at
    // it.
    const int textLeft = item.TextLeft >= 0 ? item.TextLeft : image.isNull() ? 4 : imageSize.width() + 5 + 2;
    const int imageLeft = item.ImageLeft >= 0 ? item.ImageLeft : 2;
    const int imageTop = item.ImageTop >= 0 ? item.ImageTop : (rect.height() - imageSize.height()) / 2;
    const int textTop = item.TextTop >= 0 ? item.TextTop : (rect.height() - metrics.height()) / 2;

    int rightTextWidth = item.RightText.isEmpty() ? 0 : metrics.horizontalAdvance(item.RightText) + 3;
    int rightX = 0;
    // RightTextX is the right edge of an aligned text, but the left edge of any other. In an entry
    // 200 wide, an aligned text of 57 + 3 pixels starts at 196 - 60 = 136, and an unaligned one at
    // 100.
    if (item.RightAligned)
        rightX = (item.RightTextX >= 0 ? item.RightTextX : rect.width() - 4) - rightTextWidth;
    else
        rightX = item.RightTextX >= 0 ? item.RightTextX : rect.width() - 100;
    QPixmap rightImage;
    if (item.Images && item.RightImageIndex >= 0) {
        // The text gives way to the left by one icon width, and the picture later goes right
        // behind it. The shift also happens for Picture::Unset, so texts stay in line whether or
        // not their entry has a picture.
        rightX -= iconExtent;
        if (item.RightImageIndex != Picture::Unset)
            rightImage = ListIcon(*item.Images, item.RightImageIndex).pixmap(iconExtent);
    }

    // The main text ends 4 pixels before the right text. In a narrow entry this can go below zero,
    // hence the qMax where the text is drawn.
    const int available = item.RightText.isEmpty() ? rect.width() - textLeft : rightX - textLeft - 4;
    QString text = item.Text;
    if (item.Ellipsis == EllipsisMode::End)
        text = ElideEnd(text, metrics, available);
    else if (item.Ellipsis == EllipsisMode::Path)
        text = ElidePath(text, metrics, available);

    DrawBackground(painter, control, option);
    if (!image.isNull())
        painter.drawPixmap(rect.left() + imageLeft, rect.top() + imageTop, image);
    // Font and pen change from here on, and the painter goes on to serve other entries, so both
    // are put back by the restore below.
    painter.save();
    painter.setFont(option.font);
    painter.setPen(TextColour(option, enabled));
    painter.drawText(QRect(rect.left() + textLeft, rect.top() + textTop, qMax(0, available), metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    if (!item.RightText.isEmpty()) {
        QFont right = option.font;
        // A disabled entry skips the link look and keeps the disabled pen set above.
        if (item.LinkLook && enabled) {
            right.setUnderline(true);
            painter.setPen(option.palette.color(QPalette::Link));
        }
        painter.setFont(right);
        painter.drawText(QRect(rect.left() + rightX, rect.top() + textTop, rightTextWidth, metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, item.RightText);
    }
    painter.restore();
    if (!rightImage.isNull())
        painter.drawPixmap(rect.left() + rightX + rightTextWidth, rect.top() + (rect.height() - iconExtent) / 2,
                           rightImage);
}

void DrawSimpleListItem(QPainter& painter, const QWidget* control, const QStyleOptionViewItem& option,
                        const SimpleListItem& item)
{
    const QRect rect = option.rect;
    const bool enabled = control ? control->isEnabled() : true;
    const int iconExtent = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, control);
    const int textLeft = item.Image.isNull() ? 1 : iconExtent + 4;
    const QFontMetrics metrics = option.fontMetrics;
    QString text = item.Text + item.Suffix;
    const int available = rect.width() - textLeft;
    // The width test includes the suffix, but the shortening starts from the text without it. With
    // characters 10 pixels wide and 60 available, "abcdef" with suffix "x" needs 70 and becomes
    // "abc...". If not even one character fits, "..." alone remains.
    if (item.ShortenText && metrics.horizontalAdvance(text) > available) {
        text = item.Text;
        while (!text.isEmpty() && metrics.horizontalAdvance(text + "...") > available)
            text.chop(1);
        text += "...";
    }
    DrawBackground(painter, control, option);
    if (!item.Image.isNull())
        item.Image.paint(&painter,
                         QRect(rect.left() + 1, rect.top() + (rect.height() - iconExtent) / 2, iconExtent, iconExtent),
                         Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
    painter.save();
    painter.setPen(TextColour(option, enabled));
    painter.drawText(rect.adjusted(textLeft, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter.restore();
}

void DrawCheckBox(QPainter& painter, const QWidget* widget, const QRect& rect, int state, bool flat, bool enabled)
{
    QStyleOptionButton box;
    box.rect = rect;
    // A state other than 1 or 2 is drawn unchecked.
    box.state = (enabled ? QStyle::State_Enabled : QStyle::State_None) | (state == 1   ? QStyle::State_On
                                                                          : state == 2 ? QStyle::State_NoChange
                                                                                       : QStyle::State_Off);
    if (widget)
        box.palette = widget->palette();
    if (flat)
        box.features |= QStyleOptionButton::Flat;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, widget);
}

QSize GetCheckBoxSize(const QWidget* widget)
{
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const int width = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget);
    const int height = style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget);
    // A style that reports no usable size gets 13 by 13, so callers can lay out cells without
    // testing for an empty size.
    return width > 0 && height > 0 ? QSize(width, height) : QSize(13, 13);
}

// No button widget stands behind the picture, so a press shows when the caller repaints the cell
// with pressed set.
void DrawCellButton(QPainter& painter, const QWidget* widget, const QRect& rect, bool enabled, bool pressed,
                    const QString& caption)
{
    QStyleOptionButton button;
    button.rect = rect;
    button.text = caption;
    button.state = (enabled ? QStyle::State_Enabled : QStyle::State_None) |
                   (pressed ? QStyle::State_Sunken : QStyle::State_Raised);
    if (widget) {
        button.palette = widget->palette();
        button.fontMetrics = widget->fontMetrics();
    }
    const QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_PushButton, &button, &painter, widget);
}

void DrawCenteredLine(QPainter& painter, const QRect& rect, const QColor& color, int margin)
{
    // The fill uses the brush the caller has set on the painter; with no brush set, nothing is
    // filled.
    painter.fillRect(rect, painter.brush());
    painter.save();
    painter.setPen(color);
    const int y = rect.top() + rect.height() / 2;
    painter.drawLine(rect.left() + margin, y, rect.right() - margin, y);
    painter.restore();
}

int DrawTextEffect(QPainter& painter, const QRect& rect, const TextEffectDrawing& drawing)
{
    // Each return below needs its own restore to match this save.
    painter.save();
    QFont font = drawing.Font.family().isEmpty() ? painter.font() : drawing.Font;
    painter.setFont(font);
    const QColor colour = drawing.FontColour.isValid() ? drawing.FontColour : painter.pen().color();
    // A font sized in pixels reports no point size, so it is converted: 32 pixels count as 24
    // points, which gives an automatic shadow depth of 2.
    const int pointSize = font.pointSize() > 0 ? font.pointSize() : font.pixelSize() * 3 / 4;
    int depth = 0;
    if (drawing.Effect == TextEffect::Shadow)
        depth = drawing.Depth >= 0 ? drawing.Depth : pointSize > 100 ? 4 : pointSize > 60 ? 3 : pointSize > 20 ? 2 : 1;
    QString text = drawing.Text;
    if (font.italic())
        text += ' ';  // so that the slant of the last letter is not cut
    // With the mnemonic flag drawText swallows a single "&"; "&&" shows one.
    int flags = static_cast<int>(drawing.Alignment) | Qt::TextHideMnemonic;
    flags |= drawing.WordWrap ? Qt::TextWordWrap : Qt::TextSingleLine;
    // Room for the shadow is taken off the right and bottom. At depth 2, a 100 by 20 rectangle
    // leaves 98 by 18, and the copy shifted by 2 still ends inside.
    QRect area = rect.adjusted(0, 0, -depth, -depth);
    if (drawing.BackColour.isValid() && !drawing.MeasureOnly)
        painter.fillRect(rect, drawing.BackColour);
    const QFontMetrics metrics(font);
    if (drawing.Ellipsis && !drawing.WordWrap)
        text = metrics.elidedText(text, Qt::ElideRight, area.width());

    int result = -1;
    if (drawing.Angle != 0) {
        // With the origin moved to the centre first, the text turns about its own middle. The
        // rectangle is then given around that origin: 100 by 20 starts at (-50, -10).
        painter.translate(area.center());
        painter.rotate(drawing.Angle);
        const QRect turned(-area.width() / 2, -area.height() / 2, area.width(), area.height());
        painter.setPen(colour);
        painter.drawText(turned, flags, text);
        painter.restore();
        return rect.height();
    }
    if (drawing.VCentre || drawing.MeasureOnly) {
        const QRect measured = metrics.boundingRect(area, flags, text);
        if (drawing.MeasureOnly) {
            painter.restore();
            // The depth taken off the area is added back: a text 18 high with a shadow of 2 needs
            // 20.
            return measured.height() + depth;
        }
        const int height = qMin(measured.height(), area.height());
        // A text 16 high in an area of 40 starts 12 down, and one taller than the area starts at
        // its top. The height must be set after setTop, which moves the top edge and leaves the
        // bottom where it is.
        area.setTop(qMax(area.top(), area.top() + (area.height() - height) / 2));
        area.setHeight(height);
    }
    if (drawing.Effect == TextEffect::Shadow && depth > 0) {
        painter.setPen(drawing.EffectColour.isValid() ? drawing.EffectColour : QColor(Qt::gray));
        // The copies run from the farthest to the nearest, and the text itself is drawn last, over
        // them.
        for (int offset = depth; offset >= 1; --offset)
            painter.drawText(area.translated(offset, offset), flags, text);
    }
    if (drawing.Effect == TextEffect::Outline && drawing.EffectColour.isValid()) {
        QPainterPath path;
        const QRect line = metrics.boundingRect(area, flags, text);
        // addText wants the baseline, not the top edge, hence the ascent.
        path.addText(line.left(), line.top() + metrics.ascent(), font, text);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(path, colour);
        painter.strokePath(path, QPen(drawing.EffectColour, 1));
    } else {
        painter.setPen(colour);
        painter.drawText(area, flags, text);
    }
    painter.restore();
    return result;
}

// The control is also the parent, so the delegate is deleted along with it and m_control stays
// valid for the delegate's life.
ListItemDelegate::ListItemDelegate(QWidget* control, Describe describe)
    : QStyledItemDelegate(control), m_control(control), m_describe(std::move(describe))
{
}

void ListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem shown = option;
    // This fills in the model's font and colours, which DrawListItemEx reads from the option; text
    // and pictures come from the callback.
    initStyleOption(&shown, index);
    try {
        DrawListItemEx(*painter, m_control, shown, m_describe(index));
    } catch (const std::exception&) {
        // Back to the standard drawing, once this paint is over.
        QWidget* control = m_control;
        // Setting a new delegate on a combo box can delete the old one, which is still running
        // this paint, so the swap waits for the event loop. The lambda captures the control
        // instead of this for the same reason, and with the control as context the call is dropped
        // if the control goes first.
        QTimer::singleShot(0, control, [control] {
            auto* standard = new QStyledItemDelegate(control);
            if (auto* combo = qobject_cast<QComboBox*>(control))
                combo->setItemDelegate(standard);
            else if (auto* view = qobject_cast<QAbstractItemView*>(control))
                view->setItemDelegate(standard);
        });
        QStyledItemDelegate::paint(painter, option, index);
    }
}

QSize ListItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const int iconExtent = m_control->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, m_control);
    // A 16-pixel icon asks for at least 20, which leaves 2 pixels above and below it.
    size.setHeight(qMax(size.height(), iconExtent + 4));
    return size;
}
