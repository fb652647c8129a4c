/*
 * Shows the current font colour as a bar under a letter and offers a grid of others. The
 * constructor builds the drop-down once, and its buttons end in Choose, which stores the colour,
 * redraws the icon and emits ColorChanged. SetSelectedColor stores and redraws too, but emits
 * nothing, so a caller can follow the text under the cursor without causing a change. A click on
 * the button itself emits the stored colour again. The icon is a picture of m_color, so whatever
 * changes that field must call RefreshIcon.
 */
#include "ui/controls/color_picker_button.h"

#include "foundation/html_text.h"

#include <QColorDialog>
#include <QEvent>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// The pen draws one pixel beyond the given width and height, hence size - 1: a 16-pixel swatch has
// its border on pixels 0 to 15. The translucent border keeps white visible on a light menu.
QIcon SwatchIcon(const QColor& color, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    painter.setPen(QColor(0, 0, 0, 90));
    painter.drawRect(0, 0, size - 1, size - 1);
    return QIcon(pixmap);
}

}  // namespace

TColorPickerButton::TColorPickerButton(QWidget* parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("btnFontColor"));
    setToolTip(tr("Font Color"));
    setPopupMode(QToolButton::MenuButtonPopup);
    setAutoRaise(true);
    BuildMenu();
    RefreshIcon();
    // The arrow only opens the menu in this popup mode, so this runs for the main part alone. It
    // reads m_color at the time of the click.
    connect(this, &QToolButton::clicked, this, [this] { Q_EMIT ColorChanged(m_color); });
}

const QList<QColor>& TColorPickerButton::StandardColors()
{
    static const QList<QColor> colors = {
        QColor(0x00, 0x00, 0x00), QColor(0x99, 0x33, 0x00), QColor(0x33, 0x33, 0x00), QColor(0x00, 0x33, 0x00),
        QColor(0x00, 0x33, 0x66), QColor(0x00, 0x00, 0x80), QColor(0x33, 0x33, 0x99), QColor(0x33, 0x33, 0x33),
        QColor(0x80, 0x00, 0x00), QColor(0xFF, 0x66, 0x00), QColor(0x80, 0x80, 0x00), QColor(0x00, 0x80, 0x00),
        QColor(0x00, 0x80, 0x80), QColor(0x00, 0x00, 0xFF), QColor(0x66, 0x66, 0x99), QColor(0x80, 0x80, 0x80),
        QColor(0xFF, 0x00, 0x00), QColor(0xFF, 0x99, 0x00), QColor(0x99, 0xCC, 0x00), QColor(0x33, 0x99, 0x66),
        QColor(0x33, 0xCC, 0xCC), QColor(0x33, 0x66, 0xFF), QColor(0x80, 0x00, 0x80), QColor(0x99, 0x99, 0x99),
        QColor(0xFF, 0x00, 0xFF), QColor(0xFF, 0xCC, 0x00), QColor(0xFF, 0xFF, 0x00), QColor(0x00, 0xFF, 0x00),
        QColor(0x00, 0xFF, 0xFF), QColor(0x00, 0xCC, 0xFF), QColor(0x99, 0x33, 0x66), QColor(0xC0, 0xC0, 0xC0),
        QColor(0xFF, 0x99, 0xCC), QColor(0xFF, 0xCC, 0x99), QColor(0xFF, 0xFF, 0x99), QColor(0xCC, 0xFF, 0xCC),
        QColor(0xCC, 0xFF, 0xFF), QColor(0x99, 0xCC, 0xFF), QColor(0xCC, 0x99, 0xFF), QColor(0xFF, 0xFF, 0xFF),
    };
    return colors;
}

void TColorPickerButton::SetSelectedColor(const QColor& color)
{
    const QColor shown = color.isValid() ? color : QColor(Qt::black);
    if (shown == m_color)
        return;
    m_color = shown;
    RefreshIcon();
}

void TColorPickerButton::BuildMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("popFontColors"));
    auto* panel = new QWidget(m_menu);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setSpacing(3);
    // Swatches take the height of the font, so the grid grows with the text. It is measured once,
    // when the menu is built.
    const int swatch = fontMetrics().height();
    const QList<QColor>& colors = StandardColors();
    for (int i = 0; i < colors.size(); ++i) {
        auto* button = new QToolButton(panel);
        const QColor color = colors[i];
        button->setObjectName(QStringLiteral("btnColor%1").arg(i));
        button->setAutoRaise(true);
        button->setIcon(SwatchIcon(color, swatch));
        button->setIconSize(QSize(swatch, swatch));
        button->setToolTip(ColorToHtml(color));
        connect(button, &QToolButton::clicked, this, [this, color] {
            // A button inside a widget action does not close the menu by itself. Closing comes
            // first so that the popup is gone before the receivers of ColorChanged run.
            m_menu->close();
            Choose(color);
        });
        // Eight to a row: colour 10 lands in row 1, column 2.
        grid->addWidget(button, i / 8, i % 8);
    }
    auto* other = new QPushButton(tr("More Colors..."), panel);
    other->setObjectName(QStringLiteral("btnMoreColors"));
    other->setFlat(true);
    connect(other, &QPushButton::clicked, this, [this] {
        m_menu->close();
        if (const auto color = ChooseOtherColor(m_color))
            Choose(*color);
    });
    // Rounding up gives the first free row under the swatches: 40 colours fill rows 0 to 4, and
    // (40 + 7) / 8 is 5. The button spans all eight columns.
    grid->addWidget(other, (colors.size() + 7) / 8, 0, 1, 8);
    auto* action = new QWidgetAction(m_menu);
    // The action takes ownership of the panel.
    action->setDefaultWidget(panel);
    m_menu->addAction(action);
    setMenu(m_menu);
}

// Unlike SetSelectedColor, this emits even when the colour is the one already shown, because
// choosing it again still applies it to the text.
void TColorPickerButton::Choose(const QColor& color)
{
    if (!color.isValid())
        return;
    m_color = color;
    RefreshIcon();
    Q_EMIT ColorChanged(m_color);
}

std::optional<QColor> TColorPickerButton::ChooseOtherColor(const QColor& initial)
{
    const QColor color = QColorDialog::getColor(initial, this, tr("Font Color"));
    // The dialog reports a cancel as an invalid colour.
    if (!color.isValid())
        return std::nullopt;
    return color;
}

void TColorPickerButton::RefreshIcon()
{
    // The letter "A" over a bar of the colour, as font-colour buttons are drawn everywhere.
    const int size = qMax(16, iconSize().height());
    const qreal ratio = devicePixelRatioF();
    // The pixmap is made in device pixels and painted in logical ones: size 16 at a ratio of 1.5
    // gives 24 by 24 pixels, and the drawing below still counts to 16.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont letterFont = font();
    letterFont.setBold(true);
    letterFont.setPixelSize(size * 2 / 3);
    painter.setFont(letterFont);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(QRect(0, 0, size, size * 3 / 4), Qt::AlignCenter, QStringLiteral("A"));
    // At size 24 the letter has the top 18 pixels, and the bar runs from 18 to 23, leaving one
    // pixel free at the sides and the bottom.
    painter.fillRect(QRectF(1, size * 3 / 4.0, size - 2, size / 4.0 - 1), m_color);
    painter.end();
    setIcon(QIcon(pixmap));
}

void TColorPickerButton::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    // The letter is drawn with the palette's text colour and the widget's font, so a finished icon
    // would keep the old look after either changes.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        RefreshIcon();
}
