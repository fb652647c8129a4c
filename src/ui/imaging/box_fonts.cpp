/*
 * Gives the boxes their default font and reads a font's height and a widget's text colour as plain
 * numbers.
 */
#include "ui/imaging/box_fonts.h"

#include "imaging/number_helpers.h"

#include <QPalette>

QFont DefaultBoxFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    return font;
}

int BoxFontHeight(const QFont& font)
{
    // Qt answers -1 here for a font set in points; 9 points then give 9 * 96 / 72 = 12 pixels.
    if (font.pixelSize() > 0)
        return font.pixelSize();
    // Points at the 96 dots an inch that logical pixels stand for.
    return static_cast<int>(Round(font.pointSizeF() * 96.0 / 72.0));
}

TColor BoxTextColour(const QWidget& widget)
{
    const QColor colour = widget.palette().color(QPalette::WindowText);
    return static_cast<TColor>(colour.red()) | static_cast<TColor>(colour.green()) << 8 |
           static_cast<TColor>(colour.blue()) << 16;
}
