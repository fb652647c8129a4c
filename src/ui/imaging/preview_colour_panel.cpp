/*
 * Paints a colour swatch inside a push button's frame and lets a click replace the colour through
 * a prompt. A cancelled prompt leaves the old colour and skips Changed; a chosen one is stored
 * before Changed runs, so the callback already reads the new colour.
 */
#include "ui/imaging/preview_colour_panel.h"

#include "ui/imaging/colour_prompt.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

TPreviewColourPanel::TPreviewColourPanel(QWidget* parent) : QPushButton(parent)
{
    setMinimumSize(40, 22);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &QPushButton::clicked, this, [this] { Choose(); });
}

void TPreviewColourPanel::SetColour(TColor colour)
{
    colour_ = colour;
    update();
}

void TPreviewColourPanel::Choose()
{
    TColor colour = colour_;
    if (!PromptForColor(colour))
        return;
    SetColour(colour);
    if (Changed)
        Changed();
}

void TPreviewColourPanel::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    if (!isEnabled())
        return;
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect inside = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).adjusted(2, 2, -2, -2);
    const TColor rgb = ColorToRGB(colour_);
    // Red sits in the lowest byte, so 0x0000FF gives QColor(255, 0, 0).
    painter.fillRect(inside, QColor(rgb & 0xFF, rgb >> 8 & 0xFF, rgb >> 16 & 0xFF));
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(inside.adjusted(0, 0, -1, -1));
}
