/*
 * Compares StretchSmoothly with a QPainter drawing of the same stretch, byte for byte, on random
 * pictures. Both start from copies of one destination, and a third copy stays untouched to prove
 * that a refused stretch drew nothing. A second test fixes scales that must be refused and one
 * that must be accepted.
 */
#include "imaging/bitmap.h"
#include "imaging/transition_stretch.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

namespace {

void Allocate(TPVBitmap& picture, int width, int height)
{
    picture.Allocate(width, height, pv24RGB);
    // PainterStretch takes the last row as the start of the memory block, which holds only for
    // this row order.
    ASSERT_GE(picture.Scanline(0), picture.Scanline(height - 1))
        << "the transitions' pictures keep their rows bottom-up";
}

void Randomise(TPVBitmap& picture, int width, int height, std::mt19937& random)
{
    Allocate(picture, width, height);
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < 3 * width; ++i)
            picture.Scanline(y)[i] = static_cast<std::uint8_t>(random());
}

void CopyOf(TPVBitmap& copy, TPVBitmap& picture)
{
    Allocate(copy, picture.GetWidth(), picture.GetHeight());
    for (int y = 0; y < picture.GetHeight(); ++y)
        std::memcpy(copy.Scanline(y), picture.Scanline(y), 3 * static_cast<std::size_t>(picture.GetWidth()));
}

// Compares the pixel bytes alone, not any padding after a row; both pictures must have the same
// size.
bool SameBytes(TPVBitmap& a, TPVBitmap& b)
{
    for (int y = 0; y < a.GetHeight(); ++y)
        if (std::memcmp(a.Scanline(y), b.Scanline(y), 3 * static_cast<std::size_t>(a.GetWidth())) != 0)
            return false;
    return true;
}

// The painter's smooth drawing that the stretch must give byte for byte: both pictures' rows seen as images in
// memory order (bottom-up, so upside down), the block's picture coordinates mapped onto the rectangle through them.
void PainterStretch(TPVBitmap& dest, int dx, int dy, int dw, int dh, TPVBitmap& source, int sx, int sy, int sw, int sh)
{
    auto image = [](TPVBitmap& picture) {
        // The QImage wraps the bitmap's own memory without copying, so painting on it changes the
        // bitmap.
        return QImage(picture.Scanline(picture.GetHeight() - 1), picture.GetWidth(), picture.GetHeight(),
                      picture.GetRowLen(), QImage::Format_BGR888);
    };
    QImage to = image(dest);
    QImage from = image(source);
    // A picture stretched into itself is read from a copy, otherwise the painter would read pixels
    // it had already overwritten.
    if (&dest == &source)
        from = from.copy();
    const double scaleX = static_cast<double>(dw) / sw;
    const double scaleY = static_cast<double>(dh) / sh;
    const QTransform flipFrom(1, 0, 0, -1, 0, source.GetHeight());
    // Sends sx to dx and sx + sw to dx + dw, also when mirrored: dx = 30, dw = -10, sx = 0, sw = 5
    // gives scale -2, so 0 goes to 30 and 5 to 20.
    const QTransform map(scaleX, 0, 0, scaleY, dx - sx * scaleX, dy - sy * scaleY);
    const QTransform flipTo(1, 0, 0, -1, 0, dest.GetHeight());
    // Counted from the other end: in a source 10 high, rows 2 to 4 (sy = 2, sh = 3) begin at image
    // row 10 - 5 = 5.
    const QRectF block(sx, source.GetHeight() - (sy + sh), sw, sh);
    QPainter painter(&to);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Qt applies the left factor first: image to picture coordinates, the stretch, then back to
    // image coordinates of the destination.
    painter.setTransform(flipFrom * map * flipTo);
    painter.drawImage(block, from, block);
}

// Destination rectangle, then source block. A negative dw or dh mirrors, and dx or dy is then the
// right or bottom edge.
struct Stretch {
    int dx, dy, dw, dh, sx, sy, sw, sh;
};

}  // namespace

TEST(TransitionStretch, GivesThePaintersSmoothDrawingByteForByte)
{
    // Random sizes, blocks reaching past the source, rectangles past the destination, mirrored either way, rows or
    // columns kept at their size, pictures stretched into themselves, and rows longer than the painter's pieces.
    std::mt19937 random(40);
    auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    int handled = 0, cases = 0;
    for (int run = 0; run < 700; ++run) {
        const bool wide = run % 50 == 0;
        const int sourceW = wide ? between(40, 3000) : between(1, 90), sourceH = wide ? between(1, 4) : between(1, 90);
        const int destW = wide ? between(2100, 4500) : between(1, 90), destH = wide ? between(1, 4) : between(1, 90);
        const bool itself = !wide && run % 9 == 4;
        TPVBitmap source, dest;
        Randomise(source, sourceW, sourceH, random);
        if (itself)
            CopyOf(dest, source);
        else
            Randomise(dest, destW, destH, random);
        // Read from the bitmap, since a picture stretched into itself has the source's size and
        // not destW x destH.
        const int width = dest.GetWidth(), height = dest.GetHeight();

        Stretch s{};
        s.sx = between(-4, sourceW - 1);
        s.sy = between(-4, sourceH - 1);
        // At least 1, as the scale divides by it. With sourceW = 10 and sx = 7 it goes up to 7, so
        // the block may end at 14, four columns past the edge.
        s.sw = between(1, sourceW + 4 - std::max(s.sx, 0));
        s.sh = between(1, sourceH + 4 - std::max(s.sy, 0));
        s.dw = run % 7 == 1 ? s.sw : wide ? between(width / 2, 2 * width) : between(1, 200);
        s.dh = run % 4 == 1 ? s.sh : wide ? between(1, 8) : between(1, 200);
        s.dx = between(-s.dw, width);
        s.dy = between(-s.dh, height);
        if (run % 5 == 2) {
            // Moving the origin before the sign changes keeps the same area: 20 with width 10
            // becomes 30 with width -10.
            s.dx += s.dw;
            s.dw = -s.dw;
        }
        if (run % 6 == 3) {
            s.dy += s.dh;
            s.dh = -s.dh;
        }

        TPVBitmap ours, theirs, before;
        CopyOf(ours, dest);
        CopyOf(theirs, dest);
        CopyOf(before, dest);
        TPVBitmap oursFrom, theirsFrom;
        CopyOf(oursFrom, source);
        CopyOf(theirsFrom, source);
        // For a self-stretch the same object is passed twice, so the function meets real overlap
        // of source and destination.
        const bool done =
            StretchSmoothly(ours, s.dx, s.dy, s.dw, s.dh, itself ? ours : oursFrom, s.sx, s.sy, s.sw, s.sh);
        PainterStretch(theirs, s.dx, s.dy, s.dw, s.dh, itself ? theirs : theirsFrom, s.sx, s.sy, s.sw, s.sh);
        ++cases;
        const auto where = ::testing::Message()
                           << "case " << run << ": " << sourceW << " x " << sourceH << " block (" << s.sx << ", "
                           << s.sy << ", " << s.sw << ", " << s.sh << ") into " << width << " x " << height << " at ("
                           << s.dx << ", " << s.dy << ", " << s.dw << ", " << s.dh << ")" << (itself ? ", itself" : "");
        if (done) {
            ++handled;
            EXPECT_TRUE(SameBytes(ours, theirs)) << where;
        } else {
            EXPECT_TRUE(SameBytes(ours, before)) << where << ": left to the painter, yet drawn";
        }
    }
    // Only the scales beyond the painter's fixed point are left to it.
    EXPECT_GT(handled, cases * 9 / 10);
}

TEST(TransitionStretch, LeavesScalesBeyondThePaintersFixedPointToThePainter)
{
    TPVBitmap source, dest;
    std::mt19937 random(7);
    // Large enough to hold every block and rectangle below, so that clipping plays no part and the
    // scale alone decides.
    Randomise(source, 2000, 4, random);
    Randomise(dest, 400, 300, random);
    const Stretch beyond[] = {
        {0, 0, 300, 4, 5, 0, 1, 4},      // one column 300 times as wide
        {0, 0, 10, 4, 0, 0, 2000, 4},    // 2000 columns into 10
        {0, 0, 100, 300, 0, 0, 100, 1},  // one row 300 times as high
    };
    for (const Stretch& s : beyond) {
        TPVBitmap before;
        CopyOf(before, dest);
        EXPECT_FALSE(StretchSmoothly(dest, s.dx, s.dy, s.dw, s.dh, source, s.sx, s.sy, s.sw, s.sh)) << s.dw;
        EXPECT_TRUE(SameBytes(dest, before)) << s.dw;
    }
    EXPECT_TRUE(StretchSmoothly(dest, 0, 0, 250, 4, source, 5, 0, 1, 4)) << "250 times is within it";
}
