#include "imaging/colour_helpers.h"
#include "imaging/dialog_placement.h"
#include "imaging/font_records.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstring>

TEST(ColourHelpers, ConvertsBetweenTheColourForms)
{
    EXPECT_EQ(SwapRedBlue(0x00112233), 0x00332211u);
    EXPECT_EQ(SwapRedBlue(0xFF112233), 0x00332211u);
    const TRGB c = TColorToRGB(0x00332211);  // red 11, green 22, blue 33
    EXPECT_TRUE(SameRGB(c, CreateRGB(0x11, 0x22, 0x33)));
    EXPECT_FALSE(SameRGB(c, CreateRGB(0x11, 0x22, 0x34)));
    uint8_t bytes[3];
    std::memcpy(bytes, &c, 3);
    EXPECT_EQ(bytes[0], 0x33);  // blue first, as in a pixel
    EXPECT_EQ(TColorToARGB(0x00332211, 0x80), 0x80112233u);

    // A system colour resolves to the desktop's palette: the window colour is its base.
    const QColor base = QGuiApplication::palette().color(QPalette::Active, QPalette::Base);
    EXPECT_EQ(ColorToRGB(0xFF000005), TColor(base.red() | base.green() << 8 | base.blue() << 16));

    EXPECT_EQ(RGBToGray(CreateRGB(255, 255, 255)), 255);
    EXPECT_EQ(RGBToGray(CreateRGB(255, 0, 0)), 53);
    EXPECT_EQ(RGBToGray(CreateRGB(0, 255, 0)), 181);
    EXPECT_EQ(RGBToGray(CreateRGB(0, 0, 255)), 20);
    EXPECT_EQ(RGBToGray(CreateRGB(100, 0, 0), {.Red = 50, .Green = 25, .Blue = 25}), 50);

    const TRGB palette[] = {CreateRGB(0, 0, 0), CreateRGB(10, 0, 0), CreateRGB(0, 10, 0), CreateRGB(200, 200, 200)};
    EXPECT_EQ(NearestPaletteIndex(palette, 4, 0x000005 << 16), 0);  // red 5: entries 0 and 1 tie, the first wins
    EXPECT_EQ(NearestPaletteIndex(palette, 4, 0x000009 << 16), 1);
    EXPECT_EQ(NearestPaletteIndex(palette, 4, 0x00C8C8C0), 3);
    EXPECT_EQ(NearestPaletteIndex(palette, 0, 0x00FFFFFF), 0);

    TRGB triples[] = {CreateRGB(1, 2, 3), CreateRGB(4, 5, 6)};
    SwapRedBlueTriples(triples, 1);
    EXPECT_TRUE(SameRGB(triples[0], CreateRGB(3, 2, 1)));
    EXPECT_TRUE(SameRGB(triples[1], CreateRGB(4, 5, 6)));
}

TEST(FontRecords, StyleBitsAndTheWideRecord)
{
    LogFontA font;
    font.Height = -12;
    font.Weight = 700;
    font.Underline = 1;
    font.CharSet = 238;
    std::strcpy(font.FaceName, "Déjà Vu");
    EXPECT_EQ(LogFontToFontStyle(&font), FontStyleBold | FontStyleUnderline);
    EXPECT_EQ(LogFontToFontStyle(static_cast<const LogFontA*>(nullptr)), 0);
    font.Weight = 699;
    font.Italic = font.StrikeOut = 1;
    EXPECT_EQ(LogFontToFontStyle(&font), FontStyleItalic | FontStyleUnderline | FontStyleStrikeOut);

    LogFontW wide;
    LogFontAToLogFontW(font, wide);
    EXPECT_EQ(wide.Height, -12);
    EXPECT_EQ(wide.CharSet, 238);
    EXPECT_EQ(QString::fromUtf16(wide.FaceName), QString::fromUtf8("Déjà Vu"));
    EXPECT_EQ(LogFontToFontStyle(&wide), LogFontToFontStyle(&font));

    // A face name without a zero counts 31 bytes, and the wide one still ends in a zero.
    std::memset(font.FaceName, 'a', 32);
    LogFontAToLogFontW(font, wide);
    EXPECT_EQ(QString::fromUtf16(wide.FaceName), QString(31, 'a'));

    EXPECT_TRUE(
        SameGUID(QUuid("{11223344-5566-7788-99aa-bbccddeeff00}"), QUuid("{11223344-5566-7788-99AA-BBCCDDEEFF00}")));
    EXPECT_FALSE(SameGUID(QUuid("{11223344-5566-7788-99aa-bbccddeeff00}"), QUuid()));
}

TEST(DialogPlacement, CentresAcrossAndAThirdDownOrLeavesItToTheSettings)
{
    QWindow window;
    window.resize(200, 100);
    PlaceDialogOnMonitor(&window);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(window.framePosition(), QPoint(screen.left() + (screen.width() - window.frameGeometry().width()) / 2,
                                             screen.top() + (screen.height() - window.frameGeometry().height()) / 3));
    EXPECT_EQ(window.size(), QSize(200, 100));

    QWindow* placed = nullptr;
    window.setFramePosition({1, 2});
    PlaceDialogOnMonitor(&window, [&](QWindow* w) { placed = w; });
    EXPECT_EQ(placed, &window);
    EXPECT_EQ(window.framePosition(), QPoint(1, 2));
}
