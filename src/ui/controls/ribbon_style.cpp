/*
 * Derives the palettes and single colours of a ribbon from the program's palette and a chosen
 * style. ColoursOfRibbonStyle picks a tint and its shares by style and by whether the program is
 * dark, mixes the bar and page colours from them, and has Surface turn each into a full palette.
 * The colours of group titles and separators are then taken from the finished page palette, so the
 * page must be built before them.
 */
#include "ui/controls/ribbon_style.h"

namespace {

// A share of 0 gives a and 1 gives b. The alpha of both is dropped, so the result is opaque.
QColor Mix(const QColor& a, const QColor& b, qreal share)
{
    return QColor::fromRgbF(static_cast<float>(a.redF() * (1 - share) + b.redF() * share),
                            static_cast<float>(a.greenF() * (1 - share) + b.greenF() * share),
                            static_cast<float>(a.blueF() * (1 - share) + b.blueF() * share));
}

bool IsDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

/// A palette whose surfaces take the given colours and whose texts stay readable on them.
QPalette Surface(const QPalette& program, const QColor& window, const QColor& button)
{
    QPalette palette = program;
    // Judged by the surface itself, not by the program: in a light program the Black style has a
    // dark bar with light text over a light page with dark text.
    const bool dark = window.lightness() < 128;
    const QColor text = dark ? QColor(0xf2, 0xf2, 0xf2) : QColor(0x1e, 0x1e, 0x1e);
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::Button, button);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::ButtonText, text);
        // lighter and darker take percentages: 140 is 1.4 times as bright, while darker(125)
        // divides by 1.25. Dark surfaces get larger steps up and smaller steps down than light
        // ones.
        palette.setColor(group, QPalette::Light, window.lighter(dark ? 140 : 110));
        palette.setColor(group, QPalette::Midlight, window.lighter(dark ? 120 : 105));
        palette.setColor(group, QPalette::Mid, window.darker(dark ? 110 : 125));
        palette.setColor(group, QPalette::Dark, window.darker(dark ? 130 : 150));
    }
    // Slightly nearer to the surface than to the text: a channel of 30 on a window of 240 becomes
    // about 145.
    const QColor disabled = Mix(text, window, 0.55);
    palette.setColor(QPalette::Disabled, QPalette::Window, window);
    palette.setColor(QPalette::Disabled, QPalette::Button, button);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    return palette;
}

}  // namespace

RibbonStyle RibbonStyleFromNumber(int number)
{
    // The bound must follow the enum: a style added after Black would come out as Neutral until
    // the 3 is raised.
    return number >= 0 && number <= 3 ? static_cast<RibbonStyle>(number) : RibbonStyle::Neutral;
}

RibbonColours ColoursOfRibbonStyle(RibbonStyle style, const QPalette& program)
{
    const bool dark = IsDark(program);
    const QColor window = program.color(QPalette::Window);
    QColor tint;
    qreal barShare = 0;
    qreal pageShare = 0;
    switch (style) {
    case RibbonStyle::Neutral:
        tint = program.color(QPalette::Highlight);
        barShare = 0.04;
        pageShare = 0.0;
        break;
    case RibbonStyle::Blue:
        tint = dark ? QColor(0x1d, 0x3f, 0x66) : QColor(0xc4, 0xd9, 0xf1);
        barShare = 0.85;
        pageShare = 0.45;
        break;
    case RibbonStyle::Silver:
        tint = dark ? QColor(0x4a, 0x4f, 0x55) : QColor(0xd8, 0xdc, 0xe1);
        barShare = 0.9;
        pageShare = 0.5;
        break;
    // The shares stay 0 here because the branch for Black below does not use them.
    case RibbonStyle::Black: tint = QColor(0x26, 0x28, 0x2b); break;
    }

    RibbonColours colours;
    if (style == RibbonStyle::Black) {
        // Black stays black in a light program too: a dark bar over a grey page, on which the program's icons,
        // drawn for light surfaces, still read.
        const QColor bar = dark ? QColor(0x15, 0x16, 0x18) : tint;
        const QColor page = dark ? QColor(0x30, 0x32, 0x36) : QColor(0xc9, 0xcd, 0xd2);
        colours.Bar = Surface(program, bar, bar.lighter(130));
        colours.Page = Surface(program, page, page.lighter(125));
    } else {
        const QColor bar = Mix(window, tint, barShare);
        // Blue in a light program takes 0.45 * 0.6 = 0.27 of its tint, so the red channel goes
        // from 255 towards 196 and ends near 239. Neutral has a share of 0 and keeps the plain
        // white or the lightened window.
        const QColor page = Mix(dark ? window.lighter(115) : QColor(Qt::white), tint, pageShare * 0.6);
        colours.Bar = Surface(program, bar, Mix(bar, program.color(QPalette::Button), 0.5));
        colours.Page = Surface(program, page, Mix(page, program.color(QPalette::Button), 0.5));
    }
    const QColor pageText = colours.Page.color(QPalette::WindowText);
    colours.GroupTitle = Mix(pageText, colours.Page.color(QPalette::Window), 0.35);
    colours.Separator = Mix(pageText, colours.Page.color(QPalette::Window), 0.8);
    colours.Accent = style == RibbonStyle::Black ? QColor(0x3a, 0x7b, 0xc8) : QColor(0x2b, 0x6c, 0xb4);
    return colours;
}
