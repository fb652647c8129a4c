#include "imaging/global_settings.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <cmath>

TEST(GlobalSettings, MadeOnceWithTheScreenAndFreedWithWhatTheyOwn)
{
    FreeGlobalSettings();
    TPVPictavoGlobalSettings& settings = GetGlobalSettings();
    EXPECT_EQ(&settings, &GetGlobalSettings());
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(settings.ScreenDPIX, std::lround(screen->logicalDotsPerInchX()));
    EXPECT_EQ(settings.ScreenDPIY, std::lround(screen->logicalDotsPerInchY()));
    EXPECT_EQ(settings.ScreenBitsPerPixel, screen->depth());
    EXPECT_TRUE(settings.UseWideAPI);
    EXPECT_FALSE(settings.DefaultFont);

    // The default font is made once and belongs to the settings; a new settings object starts from the defaults.
    QFont& font = GetDefaultFont();
    EXPECT_EQ(&font, &GetDefaultFont());
    EXPECT_EQ(settings.DefaultFont.get(), &font);
    const bool segoe = QFontDatabase::families().contains("Segoe UI", Qt::CaseInsensitive);
    EXPECT_EQ(font.family(), segoe ? "Segoe UI" : "Tahoma");
    EXPECT_EQ(font.pixelSize(), segoe ? 12 : 11);
    EXPECT_FALSE(font.bold() || font.italic());
    settings.EnableColorManagement = false;
    settings.GreyWeightRed = 30;
    FreeGlobalSettings();
    const TPVPictavoGlobalSettings& fresh = GetGlobalSettings();
    EXPECT_TRUE(fresh.EnableColorManagement);
    EXPECT_EQ(fresh.GreyWeightRed, 21);
    EXPECT_FALSE(fresh.DefaultFont);
}
