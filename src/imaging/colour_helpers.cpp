#include "imaging/colour_helpers.h"

#include <QGuiApplication>
#include <QPalette>

#include <cstdlib>
#include <utility>

namespace {

// The system colours that pictures are drawn with, by their index, as the desktop palette's roles.
QPalette::ColorRole SystemColourRole(unsigned index)
{
    switch (index) {
    case 5:  // window
        return QPalette::Base;
    case 8:  // window text
    case 7:  // menu text
        return QPalette::Text;
    case 13:  // highlight
        return QPalette::Highlight;
    case 14:  // highlighted text
        return QPalette::HighlightedText;
    case 16:  // button shadow
        return QPalette::Mid;
    case 17:  // grey text
        return QPalette::PlaceholderText;
    case 18:  // button text
        return QPalette::ButtonText;
    case 20:  // button highlight
        return QPalette::Light;
    case 21:  // dark shadow
        return QPalette::Shadow;
    case 23:  // tooltip text
        return QPalette::ToolTipText;
    case 24:  // tooltip back
        return QPalette::ToolTipBase;
    default:  // button face, 3-D face, application workspace and the rest
        return QPalette::Button;
    }
}

}  // namespace

TColor ColorToRGB(TColor color)
{
    if ((color & 0xFF000000u) != 0xFF000000u)
        return color;
    const QPalette palette =
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::palette() : QPalette();
    const QColor c = palette.color(QPalette::Active, SystemColourRole(color & 0xFF));
    return static_cast<TColor>(c.red()) | static_cast<TColor>(c.green()) << 8 | static_cast<TColor>(c.blue()) << 16;
}

TRGB TColorToRGB(TColor color)
{
    const TColor c = ColorToRGB(color);
    return CreateRGB(c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF);
}

uint32_t TColorToARGB(TColor color, uint8_t alpha)
{
    const TRGB c = TColorToRGB(color);
    return uint32_t{alpha} << 24 | uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
}

int NearestPaletteIndex(const TRGB* palette, int count, uint32_t colour)
{
    const int r = colour >> 16 & 0xFF, g = colour >> 8 & 0xFF, b = colour & 0xFF;
    int best = 0;
    int bestDistance = 1 << 30;
    for (int i = 0; i < count; ++i) {
        const int distance = std::abs(palette[i].r - r) + std::abs(palette[i].g - g) + std::abs(palette[i].b - b);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

void SwapRedBlueTriples(TRGB* triples, int count)
{
    for (int i = 0; i < count; ++i)
        std::swap(triples[i].r, triples[i].b);
}
