#pragma once

#include "imaging/colour_helpers.h"
#include "imaging/transition_helpers.h"

#include <QImage>
#include <QRegion>
#include <QString>

#include <cstdint>
#include <optional>

struct TPVWordTransitionParams;

// The word of the word effects as a region: the word (or one of its letters) is drawn into a picture at a bounded
// height, its dark pixels become rectangles, and the rectangles are scaled into the rectangle asked for. The word, its
// font and style are the library's settings (WordTransitionParams).

/// How CreateTextBitmap draws a text.
struct TPVTextBitmapRequest {
    QString Text;
    /// Pixels: the height of the characters, or of the whole cell (ascent and descent) when CellHeight is set.
    int Height = 0;
    QString FontName;
    TColor FontColor = 0;
    std::uint8_t Style = 0;  ///< FontStyleBits.
    TColor BackColor = 0xFFFFFF;
    int Angle = 0;  ///< Degrees, counter-clockwise.
    bool Antialias = false;
    bool CellHeight = false;
};
/// A 24-bit picture (Format_RGB888) the size of the text's extent, filled with BackColor, with the text drawn on it.
QImage CreateTextBitmap(const TPVTextBitmapRequest& request);

/// The pixels of a 24-bit picture whose colour differs from skipColor, as runs per row, scaled so that the whole
/// picture maps onto (left, top, left + width, top + height). No region when no pixel differs.
std::optional<QRegion> CreateRegionFromBitmap(const QImage& bitmap, int left, int top, int width, int height,
                                              TColor skipColor);

/// Puts right what the word effects cannot use: an empty word becomes "A", an empty font "Arial", a render height
/// below 10 becomes 200.
void RepairWordTransitionParams(TPVWordTransitionParams& params);
/// The text of the step: the whole word when wholeWord is set or it is one letter (a word in double quotes counts
/// as one, shown without them, "X" when nothing is left); otherwise the first letter up to fromPercent, the last one
/// from toPercent on, and in between the letter of the share of the way.
QString ChooseWordText(const QString& word, int percent, int fromPercent, int toPercent, bool wholeWord);
/// The height at which the word is drawn into a rectangle: its height, at most renderHeight.
int WordRenderHeight(const TPVTransitionRect& rect, int renderHeight);

/// The region of the word (or of its letter for this percent) fitted into rect, centred, aspect ratio kept. Repairs
/// the settings first. No region when nothing dark was drawn.
std::optional<QRegion> CreateWordRegion(const TPVTransitionRect& rect, int percent, int fromPercent, int toPercent,
                                        bool wholeWord, bool cellHeight);
