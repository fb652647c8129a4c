#pragma once

#include "imaging/colour_helpers.h"
#include "imaging/drawing_canvas.h"

#include <QString>

class QFontMetrics;

#include <cstdint>

class RasterCanvas;

// The library's small services of the desktop: the system version, the mouse, text measuring and shortening, a
// two-colour gradient and the touch gestures.
//
// Decisions:
// - The gradient is drawn by the library itself on the canvas's pixels, so it is always available. Each column (or
//   row, when vertical) i of the n covered gets, per channel, first + (second - first) x i / n, truncated, so the first
//   colour lies on the first column and the second is approached but not reached on the last, as a linear ramp
//   between two vertex colours covers a half-open rectangle.
// - No touch gesture entry points are loaded: the image view takes its gestures from the toolkit's own pinch and pan
//   gestures, which need nothing loaded, so GesturesAvailable answers true whether or not the start-up has run. A
//   machine without a touch screen simply sends no gesture.

/// Whether the settings' system-version code names one of the newer desktops (7 up to 10, the latest or unknown).
bool IsNewerWindowsVersion();
/// Whether the primary mouse button is down at this moment; false without a graphical application.
bool IsMouseButtonDown();

/// The width and height in pixels of the text in the canvas's current font.
int WideTextWidth(const RasterCanvas& canvas, const QString& text);
int WideTextHeight(const RasterCanvas& canvas, const QString& text);

/// How FitTextWithEllipsis shortens a text.
enum : std::uint8_t {
    kEllipsisAtEnd = 0,    ///< Keeps the start: "Holid..."
    kEllipsisAtStart = 1,  ///< Keeps the end: "...ay.jpg"
};
/// The text, shortened with "..." one unit at a time until it fits the width in the canvas's font; a one-unit text
/// and a text that fits come back whole, and a text that nothing fits keeps one unit beside the "...". Any other
/// mode returns the text whole.
QString FitTextWithEllipsis(const QString& text, std::uint8_t mode, const RasterCanvas& canvas, int maxWidth);
/// The same in the font of the metrics, for callers that draw with a painter of their own.
QString FitTextWithEllipsis(const QString& text, std::uint8_t mode, const QFontMetrics& metrics, int maxWidth);

/// Fills the rectangle (right and bottom just outside) with a ramp from the first colour at the left (or top, when
/// vertical) towards the second; system colours are resolved. True when it was drawn; false when the canvas's picture
/// has no pixels.
bool GradientFillRect(const TPVRect& rect, RasterCanvas& canvas, TColor firstColor, TColor secondColor, bool vertical);

/// The touch gestures' start and end, run by the library's start-up and shutdown.
void LoadGestureFunctions();
void UnloadGestureFunctions();
/// Whether the views may act on touch gestures; always, since they come from the toolkit (see above).
bool GesturesAvailable();
