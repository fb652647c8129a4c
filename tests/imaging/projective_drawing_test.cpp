#include "imaging/bitmap.h"
#include "imaging/projective_drawing.h"

#include <QPolygonF>
#include <QRect>
#include <QTransform>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace {

std::unique_ptr<TPVBitmap> Picture(int width, int height, int seed)
{
    auto bitmap = std::make_unique<TPVBitmap>(width, height, pv24RGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 3 * width; ++x)
            bitmap->Scanline(y)[x] = static_cast<std::uint8_t>((x * 29 + y * 53 + seed) % 251);
    return bitmap;
}

std::vector<std::uint8_t> Bytes(TPVBitmap& bitmap, int bytesPerPixel = 3)
{
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        bytes.insert(bytes.end(), bitmap.Scanline(y), bitmap.Scanline(y) + bytesPerPixel * bitmap.GetWidth());
    return bytes;
}

// The drawing as it is defined, pixel by pixel: each target pixel of the corners' bounding box is mapped back through
// the adjoint of the unit square's mapping onto the normalised corners, and shows the source pixel it lands on.
void DefinedProjection(TPVBitmap& source, TPVBitmap& target, const std::array<int, 8>& c, bool blend, int opacity)
{
    const double mx = std::max({c[0], c[2], c[4], c[6]}) + 1.0;
    const double my = std::max({c[1], c[3], c[5], c[7]}) + 1.0;
    QTransform forward;
    if (!QTransform::squareToQuad(QPolygonF({QPointF(c[0] / mx, c[1] / my), QPointF(c[2] / mx, c[3] / my),
                                             QPointF(c[4] / mx, c[5] / my), QPointF(c[6] / mx, c[7] / my)}),
                                  forward))
        return;
    const QTransform back = forward.adjoint();
    const int sw = source.GetWidth(), sh = source.GetHeight();
    TPVBitmap& sourceAlpha = *source.GetAlphaChannel();
    TPVBitmap* targetAlpha = blend ? nullptr : target.GetAlphaChannel();
    const int lastX = std::min(static_cast<int>(mx) - 1, target.GetWidth() - 1);
    const int lastY = std::min(static_cast<int>(my) - 1, target.GetHeight() - 1);
    for (int y = std::max(std::min({c[1], c[3], c[5], c[7]}), 0); y <= lastY; ++y)
        for (int x = std::max(std::min({c[0], c[2], c[4], c[6]}), 0); x <= lastX; ++x) {
            const double u = x / mx, v = y / my;
            double w = back.m13() * u + back.m23() * v + back.m33();
            if (w == 0)
                w = 1;
            const double sx = sw * (back.m11() * u + back.m21() * v + back.m31()) / w + 0.5;
            const double sy = sh * (back.m12() * u + back.m22() * v + back.m32()) / w + 0.5;
            if (!(sx >= 0 && sx < sw && sy >= 0 && sy < sh))
                continue;
            const int px = static_cast<int>(sx), py = static_cast<int>(sy);
            const std::uint8_t* s = source.Scanline(py) + 3 * px;
            std::uint8_t* t = target.Scanline(y) + 3 * x;
            const int a = std::min(opacity, static_cast<int>(sourceAlpha.Scanline(py)[px]));
            for (int k = 0; k < 3; ++k)
                t[k] = blend ? static_cast<std::uint8_t>(t[k] + ((a * (s[k] - t[k])) >> 8)) : s[k];
            if (targetAlpha)
                targetAlpha->Scanline(y)[x] = static_cast<std::uint8_t>(a);
        }
}

TEST(ProjectiveDrawingTest, TheSourcesOwnCornersReproduceItUpToTheRoundingOfPositions)
{
    // Corners on the last column and row stretch the source by W / (W − 1): target x shows source
    // Trunc(x × W / (W − 1) + 0.5), and the last column and row fall past the source and stay.
    constexpr int W = 8, H = 6;
    auto source = Picture(W, H, 0);
    auto target = Picture(W, H, 100);
    auto before = Picture(W, H, 100);
    DrawProjected(*source, *target, 0, 0, W - 1, 0, W - 1, H - 1, 0, H - 1, -1, -1, false, 255);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int sx = static_cast<int>(x * W / (W - 1.0) + 0.5);
            const int sy = static_cast<int>(y * H / (H - 1.0) + 0.5);
            const TPVRGB expected = sx < W && sy < H ? source->GetPixel24(sx, sy) : before->GetPixel24(x, y);
            EXPECT_EQ(target->GetPixel24(x, y), expected) << x << ", " << y;
        }
    // Copying writes the source's alpha (opaque) into the target's.
    EXPECT_EQ(target->GetAlphaChannel()->GetPixel8(2, 2), 255);
}

TEST(ProjectiveDrawingTest, EveryPixelIsTheOneTheDefinitionGivesAlsoInStrongPerspective)
{
    // The drawing steps its positions along each row and visits only the columns that can show the source; a pixel
    // near a source pixel's edge, or near the horizon, must still come out as the definition has it.
    const std::vector<std::array<int, 8>> quads = {
        {0, 135, 960, 0, 960, 1080, 0, 945},        // a cube's face turning in
        {960, 0, 1919, 135, 1919, 945, 960, 1080},  // and turning away
        {0, 0, 40, 300, 40, 340, 0, 700},           // a sliver in strong perspective
        {-50, -20, 500, 30, 450, 400, -80, 380},    // partly outside the target
        {10, 300, 290, 300, 200, 10, 100, 10},      // upside down, corner 0 below corner 3
        {0, 0, 599, 0, 599, 399, 0, 399},           // the source's own corners, scaled
        {100, 100, 101, 100, 101, 101, 100, 101},   // a single pixel
    };
    std::mt19937 random(7);
    for (const bool blend : {true, false})
        for (const auto& quad : quads) {
            auto source = Picture(97, 61, 3);
            TPVBitmap& alpha = *source->GetAlphaChannel();
            for (int y = 0; y < 61; ++y)
                for (int x = 0; x < 97; ++x)
                    alpha.Scanline(y)[x] = static_cast<std::uint8_t>(x % 5 == 0 ? random() % 256 : 255);
            alpha.Full = false;
            auto drawn = Picture(640, 420, 11);
            auto defined = Picture(640, 420, 11);
            DrawProjected(*source, *drawn, quad[0], quad[1], quad[2], quad[3], quad[4], quad[5], quad[6], quad[7], -1,
                          -1, blend, 200);
            DefinedProjection(*source, *defined, quad, blend, 200);
            EXPECT_EQ(Bytes(*drawn), Bytes(*defined)) << quad[0] << ", " << quad[1] << " blend " << blend;
            if (!blend) {
                EXPECT_EQ(Bytes(*drawn->GetAlphaChannel(), 1), Bytes(*defined->GetAlphaChannel(), 1));
            }
        }
}

TEST(ProjectiveDrawingTest, ARectangleOfTheSourceDrawsAsAPictureOfItsOwn)
{
    auto source = Picture(80, 50, 5);
    const QRect half(40, 0, 40, 50);
    TPVBitmap copy(40, 50, pv24RGB);
    source->CopyRectTo(copy, 40, 0, 0, 0, 40, 50);
    auto fromRect = Picture(120, 90, 2);
    auto fromCopy = Picture(120, 90, 2);
    DrawProjected(*source, half, *fromRect, 10, 20, 70, 5, 70, 85, 10, 70, -1, -1, true, 255);
    DrawProjected(copy, *fromCopy, 10, 20, 70, 5, 70, 85, 10, 70, -1, -1, true, 255);
    EXPECT_EQ(Bytes(*fromRect), Bytes(*fromCopy));
    // A rectangle outside the source draws nothing.
    auto untouched = Picture(120, 90, 2);
    DrawProjected(*source, QRect(100, 0, 10, 10), *untouched, 10, 20, 70, 5, 70, 85, 10, 70, -1, -1, true, 255);
    EXPECT_EQ(Bytes(*untouched), Bytes(*Picture(120, 90, 2)));
}

TEST(ProjectiveDrawingTest, NothingIsDrawnForOpacityZeroOrADegenerateQuadrilateral)
{
    auto source = Picture(10, 10, 0);
    auto target = Picture(20, 20, 7);
    const std::vector<std::uint8_t> before = Bytes(*target);
    DrawProjected(*source, *target, 0, 0, 19, 0, 19, 19, 0, 19, -1, -1, true, 0);
    DrawProjected(*source, *target, 5, 0, 5, 0, 19, 19, 0, 19, -1, -1, true, 255);       // x0 = x1
    DrawProjected(*source, *target, 0, 3, 19, 0, 19, 3, 0, 19, -1, -1, true, 255);       // y2 = y0
    DrawProjected(*source, *target, -5, -5, -1, -5, -1, -1, -5, -1, -1, -1, true, 255);  // largest x is −1
    EXPECT_EQ(Bytes(*target), before);
}

TEST(ProjectiveDrawingTest, BlendingAtFullOpacityMovesEachChannelByTheFlooredShare)
{
    TPVBitmap source(4, 4, pv24RGB);
    source.Fill(0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            source.Scanline(y)[3 * x] = 200;  // blue 200, green and red 0
    TPVBitmap target(4, 4, pv24RGB);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            std::uint8_t* p = target.Scanline(y) + 3 * x;
            p[0] = 0;
            p[1] = 200;
            p[2] = 200;
        }
    DrawProjected(source, target, 0, 0, 3, 0, 3, 3, 0, 3, -1, -1, true, 255);
    const std::uint8_t* p = target.Scanline(1) + 3;
    EXPECT_EQ(p[0], 199);  // 0 + floor(255 × 200 / 256)
    EXPECT_EQ(p[1], 0);    // 200 + floor(255 × −200 / 256)
    EXPECT_EQ(p[2], 0);
    // Blending leaves the target's alpha alone.
    EXPECT_FALSE(target.HasAlphaChannel());
}

TEST(ProjectiveDrawingTest, ATrapezoidNarrowsTheSourceAndLeavesTheOutsideAlone)
{
    auto source = Picture(40, 40, 0);
    auto target = Picture(40, 40, 9);
    auto before = Picture(40, 40, 9);
    DrawProjected(*source, *target, 0, 0, 39, 10, 39, 29, 0, 39, -1, -1, false, 255);
    // Above the slanted top edge and below the bottom one, near the right side: untouched.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{38, 2}, {38, 37}, {30, 3}})
        EXPECT_EQ(target->GetPixel24(x, y), before->GetPixel24(x, y)) << x << ", " << y;
    // The top-left corner is the source's; the left edge shows column 0, the right edge's middle the source's middle
    // rows near its right side.
    EXPECT_EQ(target->GetPixel24(0, 0), source->GetPixel24(0, 0));
    const auto comesFrom = [&](TPVRGB colour, int firstX, int lastX, int firstY, int lastY) {
        for (int y = firstY; y <= lastY; ++y)
            for (int x = firstX; x <= lastX; ++x)
                if (colour == source->GetPixel24(x, y))
                    return true;
        return false;
    };
    EXPECT_TRUE(comesFrom(target->GetPixel24(0, 20), 0, 0, 18, 22));
    const bool fromMiddleRow = comesFrom(target->GetPixel24(37, 20), 30, 39, 15, 25);
    EXPECT_TRUE(fromMiddleRow);
}

TEST(ProjectiveDrawingTest, FadingRunsFromTheTopRowToTheBottomAndTheOtherWayForAFlippedReflection)
{
    constexpr int H = 10;
    auto source = Picture(8, H, 0);
    // Copy: the target's alpha is Trunc(k × 255), k = 1 − row / H, within Low … High.
    auto target = Picture(8, H + 1, 3);
    DrawProjected(*source, *target, 0, 0, 8, 0, 8, H, 0, H, 0, 255, false, 255);
    TPVBitmap& alpha = *target->GetAlphaChannel();
    EXPECT_EQ(alpha.GetPixel8(3, 0), 255);
    EXPECT_EQ(alpha.GetPixel8(3, H - 1), static_cast<int>((1 - (H - 1.0) / H) * 255));
    EXPECT_FALSE(alpha.Full);
    // Low and High clamp it.
    DrawProjected(*source, *target, 0, 0, 8, 0, 8, H, 0, H, 40, 200, false, 255);
    EXPECT_EQ(alpha.GetPixel8(3, 0), 200);
    EXPECT_EQ(alpha.GetPixel8(3, H - 1), 40);

    // Flipped (corner 0 below corner 3): target row y shows source row H − y, and the source's top row lands at the
    // bottom with alpha 0; its bottom row, on target row 1, has nearly 255.
    auto flipped = Picture(8, H + 1, 3);
    DrawProjected(*source, *flipped, 0, H, 8, H, 8, 0, 0, 0, 0, 255, false, 255);
    TPVBitmap& flippedAlpha = *flipped->GetAlphaChannel();
    EXPECT_EQ(flipped->GetPixel24(3, H), source->GetPixel24(3, 0));
    EXPECT_EQ(flipped->GetPixel24(3, 1), source->GetPixel24(3, H - 1));
    EXPECT_EQ(flippedAlpha.GetPixel8(3, H), 0);
    EXPECT_EQ(flippedAlpha.GetPixel8(3, 1), static_cast<int>((H - 1.0) / H * 255));

    // Blending fades the same way: the top row draws at 255 − 0, the bottom row with (row × 255) div H left.
    TPVBitmap white(8, H, pv24RGB);
    white.Fill(0xFFFFFF);
    TPVBitmap black(8, H + 1, pv24RGB);
    black.Fill(0);
    DrawProjected(white, black, 0, 0, 8, 0, 8, H, 0, H, 0, 255, true, 255);
    EXPECT_EQ(black.GetPixel24(3, 0).g, 254);  // 0 + floor(255 × 255 / 256)
    const int bottom = 255 - (H - 1) * 255 / H;
    EXPECT_EQ(black.GetPixel24(3, H - 1).g, bottom * 255 / 256);
}

TEST(ProjectiveDrawingTest, BandsOfRowsGiveTheBytesOfTheWholeDrawing)
{
    // A target in memory has its rows shared out among the cores; one stored in a file is drawn in one band; and a
    // blend set up once may be drawn in bands of any size, in any order. All give the same bytes.
    constexpr int W = 300, H = 200;
    auto source = Picture(97, 61, 3);
    TPVBitmap& alpha = *source->GetAlphaChannel();
    for (int y = 0; y < 61; ++y)
        for (int x = 0; x < 97; ++x)
            alpha.Scanline(y)[x] = static_cast<std::uint8_t>((x * 7 + y * 3) % 256);
    alpha.Full = false;
    const std::array<int, 8> c = {-20, 30, 280, 0, 250, 199, 10, 170};
    auto shared = Picture(W, H, 11);
    DrawProjected(*source, *shared, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], 30, 220, true, 240);

    TPVBitmap file;
    file.MemoryThreshold = 0;
    ASSERT_TRUE(file.Allocate(W, H, pv24RGB));
    ASSERT_EQ(file.Location(), pvFile);
    auto start = Picture(W, H, 11);
    for (int y = 0; y < H; ++y)
        std::copy_n(start->Scanline(y), 3 * W, file.Scanline(y));
    DrawProjected(*source, file, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], 30, 220, true, 240);
    EXPECT_EQ(Bytes(file), Bytes(*shared));

    auto banded = Picture(W, H, 11);
    const TPVProjectedBlend blend(*source, QRect(0, 0, 97, 61), *banded, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7],
                                  30, 220, 240);
    EXPECT_TRUE(blend.SafeFromThreads());
    for (int end = H; end > 0; end -= 7)
        blend.DrawRows(std::max(end - 7, 0), end);
    EXPECT_EQ(Bytes(*banded), Bytes(*shared));
    EXPECT_NE(Bytes(*banded), Bytes(*start)) << "the drawing reaches the target";
}

}  // namespace
