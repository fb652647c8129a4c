/*
 * Turns text into regions: a word is drawn as a picture, and the pixels that differ from the
 * background become scaled rectangles. CreateWordRegion runs the whole path: it repairs the word
 * settings, picks the whole word or one letter, draws it at a capped height, fits the picture into
 * the target rectangle and converts it. The settings belong to the current library context and are
 * repaired in place, so later calls find the repaired values.
 */
#include "imaging/transition_word_region.h"

#include "imaging/font_records.h"
#include "imaging/global_settings.h"
#include "imaging/library_context.h"
#include "imaging/number_helpers.h"
#include "imaging/picture_geometry.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

QFont TextFont(const TPVTextBitmapRequest& request)
{
    QFont font(request.FontName);
    font.setBold(request.Style & FontStyleBold);
    font.setItalic(request.Style & FontStyleItalic);
    font.setUnderline(request.Style & FontStyleUnderline);
    font.setStrikeOut(request.Style & FontStyleStrikeOut);
    font.setStyleStrategy(request.Antialias ? QFont::PreferAntialias : QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferNoHinting);
    int pixels = std::max(request.Height, 1);
    if (request.CellHeight) {
        // A cell height counts ascent and descent: find the size whose line is that high.
        QFont probe = font;
        probe.setPixelSize(100);
        const double line = QFontMetricsF(probe).height();
        // Example: if the probe's line is 125 pixels high at size 100, a cell height of 200 gives
        // size 160. A font that reports no line height keeps the requested height as its size.
        if (line > 0)
            pixels = std::max(static_cast<int>(Round(request.Height * 100.0 / line)), 1);
    }
    font.setPixelSize(pixels);
    return font;
}

QColor ToQColor(TColor color)
{
    const TRGB rgb = TColorToRGB(color);
    return QColor(rgb.r, rgb.g, rgb.b);
}

}  // namespace

QImage CreateTextBitmap(const TPVTextBitmapRequest& request)
{
    const QFont font = TextFont(request);
    const QFontMetricsF metrics(font);
    const QRectF box(0, 0, metrics.horizontalAdvance(request.Text), metrics.height());
    QTransform turn;
    turn.rotate(-request.Angle);
    // Turning the box can move corners to negative coordinates, so extent holds an offset as well
    // as the size of the picture.
    const QRect extent = turn.mapRect(box).toAlignedRect();
    // A text without width would otherwise give a null picture.
    QImage image(std::max(extent.width(), 1), std::max(extent.height(), 1), QImage::Format_RGB888);
    image.fill(ToQColor(request.BackColor));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, request.Antialias);
    painter.setFont(font);
    painter.setPen(ToQColor(request.FontColor));
    // Qt applies the transform set last to the coordinates first: the text is turned about the
    // origin, then shifted so that extent starts at 0, 0. Swapping the two calls would turn the
    // shift as well.
    painter.translate(-extent.left(), -extent.top());
    painter.setTransform(turn, true);
    painter.drawText(QPointF(0, metrics.ascent()), request.Text);
    return image;
}

std::optional<QRegion> CreateRegionFromBitmap(const QImage& bitmap, int left, int top, int width, int height,
                                              TColor skipColor)
{
    if (bitmap.isNull())
        return std::nullopt;
    // The scan below reads three bytes per pixel in the order red, green, blue, so other formats
    // are converted first.
    const QImage pixels =
        bitmap.format() == QImage::Format_RGB888 ? bitmap : bitmap.convertToFormat(QImage::Format_RGB888);
    const int bw = pixels.width();
    const int bh = pixels.height();
    const double sx = static_cast<double>(width) / bw;
    const double sy = static_cast<double>(height) / bh;
    const TRGB skip = TColorToRGB(skipColor);
    TComplexRegion builder;
    for (int y = 0; y < bh; ++y) {
        const std::uint8_t* row = pixels.constScanLine(y);
        int x = 0;
        while (x < bw) {
            auto differs = [&](int i) {
                const std::uint8_t* p = row + 3 * i;
                return p[0] != skip.r || p[1] != skip.g || p[2] != skip.b;
            };
            if (!differs(x)) {
                ++x;
                continue;
            }
            const int x0 = x;
            while (x < bw && differs(x))
                ++x;
            // x is now one past the run. Neighbouring rows compute their shared edge from the same
            // product, so truncation leaves no gap between them. Example: at sx 2.5 a run over
            // columns 3 to 5 spans 7 to 15 from left.
            builder.AddRect(left + static_cast<int>(x0 * sx), top + static_cast<int>(y * sy),
                            left + static_cast<int>(x * sx), top + static_cast<int>((y + 1) * sy));
        }
    }
    return builder.CreateRegion();
}

void RepairWordTransitionParams(TPVWordTransitionParams& params)
{
    if (params.Word.isEmpty())
        params.Word = QStringLiteral("A");
    if (params.FontName.isEmpty())
        params.FontName = QStringLiteral("Arial");
    if (params.RenderHeight < 10)
        params.RenderHeight = 200;
}

QString ChooseWordText(const QString& word, int percent, int fromPercent, int toPercent, bool wholeWord)
{
    QString s = word;
    int n = static_cast<int>(s.size());
    // The length check keeps a lone quote mark from counting as both the opening and the closing
    // one. Setting n to 1 makes the quoted text come back whole.
    if (n > 1 && s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"'))) {
        s = s.mid(1, n - 2);
        if (s.isEmpty())
            s = QStringLiteral("X");
        n = 1;
    }
    if (wholeWord || n <= 1)
        return s;
    if (percent <= fromPercent)
        return s.left(1);
    if (percent >= toPercent)
        return s.right(1);
    // Here percent lies strictly between the two limits, so the divisor is positive. Example: for
    // ABCD from 0 to 100, percent 24 gives letter 1, 25 gives letter 2 and 50 gives letter 3.
    const int letter = static_cast<int>(static_cast<double>(percent - fromPercent) / (toPercent - fromPercent) * n) + 1;
    return s.mid(std::clamp(letter, 1, n) - 1, 1);
}

int WordRenderHeight(const TPVTransitionRect& rect, int renderHeight)
{
    return std::min(rect.Bottom - rect.Top, renderHeight);
}

std::optional<QRegion> CreateWordRegion(const TPVTransitionRect& rect, int percent, int fromPercent, int toPercent,
                                        bool wholeWord, bool cellHeight)
{
    TPVWordTransitionParams& params = CurrentLibraryContext().Settings().WordTransitionParams;
    RepairWordTransitionParams(params);
    // The colours keep their defaults of black on white, and the white passed as skipColor below
    // has to match that background.
    TPVTextBitmapRequest request;
    request.Text = ChooseWordText(params.Word, percent, fromPercent, toPercent, wholeWord);
    request.Height = WordRenderHeight(rect, params.RenderHeight);
    request.FontName = params.FontName;
    request.Style = params.Style;
    request.CellHeight = cellHeight;
    const QImage text = CreateTextBitmap(request);
    const PictureRect placed =
        CalcImageRect(text.width(), text.height(), rect.Right - rect.Left, rect.Bottom - rect.Top, rect.Left, rect.Top,
                      true, true, true, true, 0, false);
    const int height = placed.Bottom - placed.Top;
    // The width follows from the picture's own ratio: 300 by 200 fitted to height 500 becomes 750
    // wide.
    const int width = static_cast<int>(Round(static_cast<double>(text.width()) / text.height() * height));
    return CreateRegionFromBitmap(text, placed.Left, placed.Top, width, height, 0xFFFFFF);
}
