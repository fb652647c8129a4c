/*
 * Answers the library's small questions about the desktop and paints its gradient. Text widths,
 * heights and shortening are measured with the font of the canvas passed in, or with the caller's
 * metrics. The gradient borrows the canvas's brush for its strips and gives it back before it
 * returns.
 */
#include "imaging/system_services.h"

#include "imaging/global_settings.h"
#include "imaging/library_context.h"
#include "imaging/raster_canvas.h"

#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>

bool IsNewerWindowsVersion()
{
    const std::uint8_t version = CurrentLibraryContext().Settings().WindowsVersion;
    return version >= 7 && version <= 10;
}

bool IsMouseButtonDown()
{
    // The toolkit reports the primary button as the left one, whichever physical button the desktop has made it.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    // The check above comes first because the mouse state belongs to a graphical application.
    return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0;
}

int WideTextWidth(const RasterCanvas& canvas, const QString& text)
{
    return canvas.TextExtent(text).width();
}

int WideTextHeight(const RasterCanvas& canvas, const QString& text)
{
    return canvas.TextExtent(text).height();
}

QString FitTextWithEllipsis(const QString& text, std::uint8_t mode, const RasterCanvas& canvas, int maxWidth)
{
    return FitTextWithEllipsis(text, mode, QFontMetrics(canvas.Font), maxWidth);
}

QString FitTextWithEllipsis(const QString& text, std::uint8_t mode, const QFontMetrics& metrics, int maxWidth)
{
    if (mode != kEllipsisAtEnd && mode != kEllipsisAtStart)
        return text;
    const QString dots = QStringLiteral("...");
    const qsizetype length = text.size();
    QString result = text;
    // Every round cuts from the original text, not from the last result, so the dots do not pile
    // up.
    for (qsizetype k = 2; metrics.horizontalAdvance(result) > maxWidth && result.size() >= 2; ++k) {
        const QString kept = mode == kEllipsisAtEnd ? text.left(std::max<qsizetype>(0, length - k)) : text.mid(k - 1);
        // With nothing left to keep, the result of the round before stands.
        if (kept.isEmpty())
            break;
        result = mode == kEllipsisAtEnd ? kept + dots : dots + kept;
    }
    return result;
}

bool GradientFillRect(const TPVRect& rect, RasterCanvas& canvas, TColor firstColor, TColor secondColor, bool vertical)
{
    const TRGB first = TColorToRGB(firstColor);
    const TRGB second = TColorToRGB(secondColor);
    // EndDraw below is reached on the undrawable path too, so the two calls stay paired.
    canvas.BeginDraw();
    const bool drawable = canvas.CanPaint();
    const RasterBrush brush = canvas.Brush;
    const int steps = vertical ? rect.Bottom - rect.Top : rect.Right - rect.Left;
    for (int i = 0; drawable && i < steps; ++i) {
        // From 255 to 0 over 4 steps, step 1 gives 255 - 63 = 192. An empty rectangle never gets
        // here, so steps is not zero in the division.
        const auto channel = [&](int from, int to) { return from + (to - from) * i / steps; };
        canvas.Brush = {.Color = static_cast<TColor>(channel(first.r, second.r) | channel(first.g, second.g) << 8 |
                                                     channel(first.b, second.b) << 16),
                        .Style = bsSolid};
        if (vertical)
            canvas.FillRect(rect.Left, rect.Top + i, rect.Right, rect.Top + i + 1);
        else
            canvas.FillRect(rect.Left + i, rect.Top, rect.Left + i + 1, rect.Bottom);
    }
    canvas.Brush = brush;
    canvas.EndDraw();
    return drawable;
}

void LoadGestureFunctions()
{
    // Nothing to load: see the header.
}

void UnloadGestureFunctions() {}

bool GesturesAvailable()
{
    return true;
}
