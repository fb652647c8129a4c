/*
 * Fills new settings from the primary screen and hands out the current context's settings and
 * their default font. Calls without a settings argument depend on which library context is
 * current. The font is chosen once, so changing WindowsVersion afterwards leaves it as it is.
 */
#include "imaging/global_settings.h"

#include "imaging/colour_profile.h"
#include "imaging/desktop_helpers.h"
#include "imaging/library_context.h"
#include "imaging/vector_objects.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {

QScreen* PrimaryScreen()
{
    // The cast gives null both without an application object and with a plain QCoreApplication,
    // which has no screens.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
}

// The version codes from 7 on name the newer desktops, whose user-interface font is "Segoe UI".
bool IsNewerWindowsVersion(std::uint8_t version)
{
    return version >= 7;
}

}  // namespace

TPVPictavoGlobalSettings::TPVPictavoGlobalSettings()
{
    if (const QScreen* screen = PrimaryScreen()) {
        ScreenDPIX = static_cast<int>(std::lround(screen->logicalDotsPerInchX()));
        ScreenDPIY = static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
        ScreenBitsPerPixel = screen->depth();
    }
    // The leading :: is needed, since the member of the same name hides the function here.
    IsRemoteSession = ::IsRemoteSession();
    DefaultCMYKProfile = BuiltInCMYKProfileData();
    // Member initializers have already run, so this compares 10 > 2; later changes to
    // WindowsVersion don't update it.
    UseWideAPI = WindowsVersion > 2;
}

TPVPictavoGlobalSettings& GetGlobalSettings()
{
    return CurrentLibraryContext().Settings();
}

void FreeGlobalSettings()
{
    CurrentLibraryContext().FreeSettings();
}

QFont& GetDefaultFont()
{
    return GetDefaultFont(GetGlobalSettings());
}

QFont& GetDefaultFont(TPVPictavoGlobalSettings& settings)
{
    if (!settings.DefaultFont) {
        QString family = QStringLiteral("Tahoma");
        int pixels = 11;
        if (IsNewerWindowsVersion(settings.WindowsVersion) && PrimaryScreen()) {
            for (const QString& name : QFontDatabase::families()) {
                if (name.compare(QLatin1String("Segoe UI"), Qt::CaseInsensitive) == 0) {
                    family = QStringLiteral("Segoe UI");
                    pixels = 12;
                    break;
                }
            }
        }
        auto font = std::make_unique<QFont>(family);
        font->setPixelSize(pixels);
        settings.DefaultFont = std::move(font);
    }
    // The settings own the font, so the reference is valid only until they release or replace it.
    return *settings.DefaultFont;
}
