/*
 * Checks the picture geometry helpers against numbers worked out by hand: fitted rectangles, curve
 * points, brightness ramps, painted backgrounds, grey colour tables and the turning of pictures by
 * their orientation tag. The orientation tests approach the same function from two sides. One
 * paints a 3 x 2 picture with a different colour in each pixel and looks every result pixel up
 * through StoredPosition; the other gives whole JPEG blocks those same colours and compares with
 * TurboJPEG's own transforms. Both depend on DistinctColour giving a different value to each of
 * the six cells. The orientation tests run in a fixture that first points the library's temporary
 * folder at a fresh directory.
 */
#include "imaging/bitmap.h"
#include "imaging/global_settings.h"
#include "imaging/picture_geometry.h"
#include "imaging/raster_image.h"
#include "tests/imaging/support/library_context_test.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

class PictureGeometryTest : public LibraryContextTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // QTemporaryDir::path() has no separator at its end, so one is added here. The line is
        // reached just when the folder is valid, since the assertion above leaves SetUp on
        // failure.
        Settings().TemporaryFolder = folder.path() + "/";
    }

    // Each test gets its own fixture object and so its own directory, which is deleted with its
    // contents when the fixture is destroyed.
    QTemporaryDir folder;
};

TEST(PictureGeometry, FittedSizesAndRectanglesFollowTheSwitches)
{
    // Picture size, box size and box position come first, then the switches. The expected values
    // are left, top, right and bottom, not width and height. In the first row 400 x 200 shrinks by
    // 4 to 100 x 50; the 50 spare rows are halved, so the top is 20 + 25 = 45 and the bottom 95.
    // In the last two rows a side is zero: left and top stay at the box's corner without centring,
    // and right and bottom are plain 0.
    const struct {
        int w, h, bw, bh, x, y;
        bool enlarge, shrink, centerH, centerV;
        int crop;
        bool fill;
        PictureRect expected;
    } cases[] = {
        {400, 200, 100, 100, 10, 20, false, true, true, true, 0, false, {10, 45, 110, 95}},
        {400, 200, 100, 100, 0, 0, false, false, false, false, 0, false, {0, 0, 400, 200}},  // may not shrink
        {50, 25, 100, 100, 0, 0, false, true, false, false, 0, false, {0, 0, 50, 25}},       // may not enlarge
        {50, 25, 100, 100, 0, 0, true, true, true, true, 0, false, {0, 25, 100, 75}},
        // Fill covers the box; the centring difference is truncated towards zero (-49.5 gives -49).
        {400, 200, 101, 100, 0, 0, false, true, true, true, 0, true, {-49, 0, 151, 100}},
        // Crop percentages: 100 grows until the other side touches the box, 50 lets half of the width out, and 20
        // gives 125 x 62.5, rounded to the even 62.
        {400, 200, 100, 100, 0, 0, false, true, false, false, 100, false, {0, 0, 200, 100}},
        {400, 200, 100, 100, 0, 0, false, true, false, false, 50, false, {0, 0, 200, 100}},
        {400, 200, 100, 100, 0, 0, false, true, false, false, 20, false, {0, 0, 125, 62}},
        {200, 400, 100, 100, 0, 0, false, true, false, false, 20, false, {0, 0, 62, 125}},
        {0, 200, 100, 100, 5, 6, true, true, true, true, 0, false, {5, 6, 0, 0}},
        {400, 200, 100, 0, 5, 6, true, true, true, true, 0, false, {5, 6, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            CalcImageRect(c.w, c.h, c.bw, c.bh, c.x, c.y, c.enlarge, c.shrink, c.centerH, c.centerV, c.crop, c.fill),
            c.expected)
            << c.w << "x" << c.h << " in " << c.bw << "x" << c.bh << ", crop " << c.crop << ", fill " << c.fill;
        // The same box given by its edges, right and bottom being position plus size. Both
        // functions have to agree on every row of the table.
        const PictureRect box{c.x, c.y, c.x + c.bw, c.y + c.bh};
        EXPECT_EQ(CalcImageRectInBox(c.w, c.h, box, c.enlarge, c.shrink, c.centerH, c.centerV, c.crop, c.fill),
                  c.expected);
    }

    // Here shrinking needs no switch: 400 x 200 becomes 100 x 50 with both off. The first switch
    // permits enlarging, and the second makes the picture cover the box, so the height reaches 100
    // and the width runs over to 200.
    EXPECT_EQ(GetFittedSize(400, 200, 100, 100, false, false), QSize(100, 50));
    EXPECT_EQ(GetFittedSize(50, 25, 100, 100, false, false), QSize(50, 25));
    EXPECT_EQ(GetFittedSize(50, 25, 100, 100, true, false), QSize(100, 50));
    EXPECT_EQ(GetFittedSize(400, 200, 100, 100, false, true), QSize(200, 100));
    // A zero side in the picture or in the box gives 0 x 0 even with the switches on, so no scale
    // is ever taken from a zero.
    EXPECT_EQ(GetFittedSize(400, 0, 100, 100, true, false), QSize(0, 0));
    EXPECT_EQ(GetFittedSize(400, 200, 0, 100, true, true), QSize(0, 0));
}

TEST(PictureGeometry, BezierPointsEndOnTheLastControlPoint)
{
    const QPoint p0(0, 0), p1(0, 10), p2(10, 10), p3(10, 0);
    // The start point is not part of the result: with n points the curve is taken at t = 1/n, 2/n
    // and so on up to 1, so a single point is the last control point.
    EXPECT_EQ(BezierPoints(p0, p1, p2, p3, 1), std::vector<QPoint>{p3});
    // At t = 0.5 the weights are 1/8, 3/8, 3/8, 1/8: (5, 7.5), rounded to the even 8.
    EXPECT_EQ(BezierPoints(p0, p1, p2, p3, 2), (std::vector<QPoint>{{5, 8}, p3}));
    // Uneven and negative coordinates: the last point must still be exactly the control point,
    // with no rounding error left in it.
    const std::vector<QPoint> many = BezierPoints({-1000, 7}, {300, -40}, {2000, 90}, {1234, -567}, 10);
    ASSERT_EQ(many.size(), 10u);
    EXPECT_EQ(many.back(), QPoint(1234, -567));
    // A count of zero or below gives an empty list.
    EXPECT_TRUE(BezierPoints(p0, p1, p2, p3, 0).empty());
    EXPECT_TRUE(BezierPoints(p0, p1, p2, p3, -3).empty());
}

TEST(PictureGeometry, GaussianRampPeaksAtHighInTheMiddle)
{
    // The values fit low + (high - low) * exp(-u * u / 2), where u runs from minus the last
    // argument at index 0 to 0 at index count / 2. Index 0 has u = -0.5, giving 130 + 125 * 0.8825
    // = 240.3; indexes 1 and 3 have u = -0.25 and 0.25, giving 251.2. With an even count the peak
    // lies right of the centre, so the first value is lower than the last.
    const std::vector<double> stripes = GaussianRamp(4, 130, 255, 0.5);
    ASSERT_EQ(stripes.size(), 4u);
    EXPECT_NEAR(stripes[0], 240.3, 0.05);
    EXPECT_NEAR(stripes[1], 251.2, 0.05);
    EXPECT_DOUBLE_EQ(stripes[2], 255);
    EXPECT_NEAR(stripes[3], 251.2, 0.05);

    // A wider spread of 3 brings the ends almost down to the low value: band[0] is 160 + 48 *
    // exp(-4.5), about 160.5, hence greater than 160 but not by much.
    const std::vector<double> band = GaussianRamp(100, 160, 208, 3);
    EXPECT_DOUBLE_EQ(band[50], 208);
    EXPECT_GT(band[0], 160);
    EXPECT_LT(band[0], band[25]);
    EXPECT_TRUE(GaussianRamp(0, 0, 1, 1).empty());
}

TEST(PictureGeometry, BackgroundPatternsAreGreyBandsAndStripes)
{
    RasterImage striped;
    PaintStripedBackground(striped, 5, 9);
    ASSERT_EQ(striped.Width(), 5);
    ASSERT_EQ(striped.Height(), 9);
    ASSERT_EQ(striped.Bits(), 24);
    // The four ramp values from the test above, cut to whole numbers: 240.3 gives 240 and 251.2
    // gives 251. They repeat down the picture, so row 4 is 240 again; nine rows show two full
    // periods and the start of a third. The 15 bytes compared are three for each of the 5 pixels.
    const int greys[] = {240, 251, 255, 251};
    for (int y = 0; y < 9; ++y)
        for (int i = 0; i < 15; ++i)
            EXPECT_EQ(striped.Row(y)[i], greys[y % 4]) << y;

    RasterImage brushed;
    // A fixed seed makes the streaks the same on every run.
    QRandomGenerator random(7);
    PaintBrushedBackground(brushed, 300, 20, &random);
    ASSERT_EQ(brushed.Width(), 300);
    ASSERT_EQ(brushed.Bits(), 24);
    // This must be the ramp the painter itself uses, as the offsets below are measured from it.
    const std::vector<double> band = GaussianRamp(300, 160, 208, 3);
    bool streaked = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 300; ++x) {
            const std::uint8_t* p = brushed.Row(y) + 3 * x;
            ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << "," << y;
            // The ramp value is cut to a whole number before the random offset of 0 to 10 is
            // added. At the peak that makes at most 208 + 10 = 218, which still fits a byte.
            const int offset = p[0] - static_cast<int>(band[x]);
            ASSERT_GE(offset, 0) << x << "," << y;
            ASSERT_LE(offset, 10) << x << "," << y;
            // Without this flag a plain ramp with no streaks would pass, because an offset of 0 is
            // within the range too.
            streaked |= offset > 0;
        }
    EXPECT_EQ(brushed.Row(0)[0], static_cast<int>(band[0]));  // The offset starts at 0.
    EXPECT_TRUE(streaked);
}

TEST(PictureGeometry, GreyColourTables)
{
    RasterImage grey;
    ASSERT_TRUE(grey.SetSize(4, 4) && grey.SetBits(8));
    // Every entry is a grey, yet this is no grey palette: entry i has to be the grey of level i,
    // as entry 200 shows below.
    QVector<QRgb> colours(256, qRgb(9, 9, 9));
    grey.SetColorTable(colours);
    EXPECT_FALSE(IsGrayPaletteVcl(grey));
    SetGrayPaletteVcl(grey);
    EXPECT_TRUE(IsGrayPaletteVcl(grey));
    ASSERT_EQ(grey.ColorTable().size(), 256);
    EXPECT_EQ(grey.ColorTable()[200], qRgb(200, 200, 200));

    RasterImage colour;
    ASSERT_TRUE(colour.SetSize(4, 4) && colour.SetBits(24));
    EXPECT_TRUE(IsGrayPaletteVcl(colour));  // No table at all.

    QVector<QRgb> table(256, qRgb(0, 0, 0));
    table[3] = qRgb(10, 20, 30);
    grey.SetColorTable(table);
    TPVBitmap indexed(2, 2, pv8p);
    CopyVclPaletteTo(grey, indexed);
    // TPVRGB starts with blue, so red 10, green 20, blue 30 reads as {30, 20, 10}.
    EXPECT_EQ(indexed.GetPalette()[3], (TPVRGB{30, 20, 10}));
    TPVBitmap plain(2, 2, pv8g);
    CopyVclPaletteTo(grey, plain);
    // A pv8g bitmap has no palette, and copying one to it does not create it.
    EXPECT_EQ(plain.GetPaletteLength(), 0);
    TPVBitmap indexedFromColour(2, 2, pv8p);
    CopyVclPaletteTo(colour, indexedFromColour);
    // A source without a colour table leaves the target's entry at zero.
    EXPECT_EQ(indexedFromColour.GetPalette()[3], (TPVRGB{}));
}

// --- Orientation -----------------------------------------------------------------------------------------------------

std::uint32_t DistinctColour(int x, int y)
{
    // x + 3 * y numbers the cells of a 3 x 2 grid from 0 to 5, and each step adds 0x11 to all
    // three channels. The largest channel is 0x40 + 5 * 0x11 = 0x95, so nothing carries into the
    // next one. A larger grid would need other numbers.
    return static_cast<std::uint32_t>(0x203040 + 0x111111 * (x + 3 * y));
}

// Where the upright picture's pixel (x, y) lies in the stored one (w x h), as the orientation tag defines it.
std::pair<int, int> StoredPosition(int orientation, int x, int y, int w, int h)
{
    // For 5 to 8 the upright picture is h wide and w high, so x and y trade ranges. Example for 6
    // with a stored 3 x 2: the upright top left (0, 0) comes from (0, 1), the stored bottom left.
    // Values outside 2 to 8 mean no change.
    switch (orientation) {
    case 2: return {w - 1 - x, y};
    case 3: return {w - 1 - x, h - 1 - y};
    case 4: return {x, h - 1 - y};
    case 5: return {y, x};                  // transpose
    case 6: return {y, h - 1 - x};          // stored turned left: turn clockwise
    case 7: return {w - 1 - y, h - 1 - x};  // transverse
    case 8: return {w - 1 - y, x};          // stored turned right: turn counter-clockwise
    default: return {x, y};
    }
}

TEST_F(PictureGeometryTest, OrientationTurnsPictureAndAlphaUpright)
{
    // Orientations 0 and 9 lie outside the tag's range of 1 to 8 and must leave the picture as it
    // is.
    for (bool file : {false, true})
        for (int orientation = 0; orientation <= 9; ++orientation) {
            SCOPED_TRACE(testing::Message() << "orientation " << orientation << ", file " << file);
            TPVBitmap bitmap;
            // The threshold is set before Allocate, where the size becomes known. The pixels need
            // a few bytes, so 0 is below their size and 1 << 20 far above it.
            bitmap.MemoryThreshold = file ? 0 : 1 << 20;
            ASSERT_TRUE(bitmap.Allocate(3, 2, pv24RGB));
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x) {
                    bitmap.SetPixel24(x, y, DistinctColour(x, y));
                    // Alpha gets its own number per pixel, 10 to 15, so a channel that was turned
                    // differently from the colours, or not at all, shows.
                    bitmap.GetAlphaChannel()->SetPixel8(x, y, static_cast<std::uint8_t>(10 + x + 3 * y));
                }

            ApplyOrientation(bitmap, orientation);
            const bool across = orientation >= 5 && orientation <= 8;
            ASSERT_EQ(bitmap.GetWidth(), across ? 2 : 3);
            ASSERT_EQ(bitmap.GetHeight(), across ? 3 : 2);
            ASSERT_EQ(bitmap.AlphaChannel->GetWidth(), bitmap.GetWidth());
            ASSERT_EQ(bitmap.AlphaChannel->GetHeight(), bitmap.GetHeight());
            for (int y = 0; y < bitmap.GetHeight(); ++y)
                for (int x = 0; x < bitmap.GetWidth(); ++x) {
                    // Goes from the result back to the source. For orientation 8 the upright pixel
                    // (1, 2) maps to the stored (0, 1), whose alpha is 10 + 0 + 3 = 13.
                    const auto [sx, sy] = StoredPosition(orientation, x, y, 3, 2);
                    EXPECT_EQ(bitmap.GetPixelAsRGB(x, y), UnpackRGB(DistinctColour(sx, sy))) << x << "," << y;
                    EXPECT_EQ(bitmap.AlphaChannel->GetPixel8(x, y), 10 + sx + 3 * sy) << x << "," << y;
                }
        }
}

TEST_F(PictureGeometryTest, OrientationKeepsOneBitPicturesAndOpaqueAlpha)
{
    // 2 x 1 holding A, B: a half turn gives B, A; a quarter turn makes it 1 x 2.
    TPVBitmap bits(2, 1, pv1g);
    // The leftmost pixel is the highest bit: A is set, B is clear. The mask 0xC0 below keeps these
    // two pixels and ignores the unused rest of the byte.
    bits.Scanline(0)[0] = 0x80;
    ApplyOrientation(bits, 3);
    EXPECT_EQ(bits.Scanline(0)[0] & 0xC0, 0x40);
    ApplyOrientation(bits, 6);
    ASSERT_EQ(bits.GetWidth(), 1);
    ASSERT_EQ(bits.GetHeight(), 2);
    EXPECT_EQ(bits.GetPixelAsRGB(0, 0), (TPVRGB{}));  // Turned clockwise, the left-hand pixel comes to the top.
    EXPECT_EQ(bits.GetPixelAsRGB(0, 1), (TPVRGB{255, 255, 255}));

    // An opaque alpha channel stays marked opaque, which drawing relies on.
    TPVBitmap opaque(4, 3, pv24RGB);
    // Called for its effect, not its result: the channel is in place afterwards.
    opaque.GetAlphaChannel();
    ASSERT_TRUE(opaque.AlphaChannel->Full);
    // 2 keeps the sides while 5, 6 and 7 each swap them, so 4 x 3 ends as 3 x 4.
    for (int orientation : {2, 5, 6, 7})
        ApplyOrientation(opaque, orientation);
    EXPECT_TRUE(opaque.AlphaChannel->Full);
    EXPECT_EQ(opaque.AlphaChannel->GetWidth(), 3);
}

// The JPEG library's lossless transforms as the independent reference: a picture of 3 x 2 flat blocks of 8 x 8 pixels,
// each its own colour, is stored without chroma subsampling, so every block decodes to one exact colour both before
// and after a transform.
class Jpeg {
public:
    using Handle = std::unique_ptr<void, int (*)(tjhandle)>;

    // Returns an empty vector on failure. The null buffer makes the library allocate the output
    // itself, so it is copied out and given back with tjFree, not with free or delete. Quality 100
    // and 4:4:4 keep each flat block's colour apart from its neighbours'.
    static std::vector<unsigned char> Compress(const std::vector<unsigned char>& bgr, int width, int height)
    {
        Handle handle(tjInitCompress(), tjDestroy);
        unsigned char* data = nullptr;
        unsigned long size = 0;
        if (tjCompress2(handle.get(), bgr.data(), width, width * 3, height, TJPF_BGR, &data, &size, TJSAMP_444, 100,
                        0) != 0)
            return {};
        std::vector<unsigned char> jpeg(data, data + size);
        tjFree(data);
        return jpeg;
    }

    // TJXOPT_PERFECT makes the transform fail when the picture has partial blocks, where it would
    // otherwise leave edge blocks unturned. 24 x 16 is made of whole 8 x 8 blocks, so it passes.
    // On failure the result is empty.
    static std::vector<unsigned char> Transform(const std::vector<unsigned char>& jpeg, int op)
    {
        Handle handle(tjInitTransform(), tjDestroy);
        tjtransform transform{};
        transform.op = op;
        transform.options = TJXOPT_PERFECT;
        unsigned char* data = nullptr;
        unsigned long size = 0;
        if (tjTransform(handle.get(), jpeg.data(), jpeg.size(), 1, &data, &size, &transform, 0) != 0)
            return {};
        std::vector<unsigned char> out(data, data + size);
        tjFree(data);
        return out;
    }

    // Returns null when the header or the data cannot be decoded. The rows are copied one by one
    // through Scanline, so the bitmap may space its rows differently from the tightly packed
    // buffer.
    static std::unique_ptr<TPVBitmap> Decompress(const std::vector<unsigned char>& jpeg)
    {
        Handle handle(tjInitDecompress(), tjDestroy);
        int width = 0, height = 0, subsampling = 0, colourspace = 0;
        if (tjDecompressHeader3(handle.get(), jpeg.data(), jpeg.size(), &width, &height, &subsampling, &colourspace) !=
            0)
            return nullptr;
        std::vector<unsigned char> bgr(static_cast<std::size_t>(width) * height * 3);
        if (tjDecompress2(handle.get(), jpeg.data(), jpeg.size(), bgr.data(), width, width * 3, height, TJPF_BGR, 0) !=
            0)
            return nullptr;
        auto bitmap = std::make_unique<TPVBitmap>(width, height, pv24RGB);
        for (int y = 0; y < height; ++y)
            std::memcpy(bitmap->Scanline(y), bgr.data() + static_cast<std::size_t>(y) * width * 3,
                        static_cast<std::size_t>(width) * 3);
        return bitmap;
    }
};

TEST_F(PictureGeometryTest, OrientationMatchesTheJpegLibrarysLosslessTransforms)
{
    constexpr int kWidth = 24, kHeight = 16;
    std::vector<unsigned char> bgr(kWidth * kHeight * 3);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Whole-number division gives the block, so all 64 pixels of a block share one colour.
            const TPVRGB c = UnpackRGB(DistinctColour(x / 8, y / 8));
            unsigned char* p = &bgr[(y * kWidth + x) * 3];
            p[0] = c.b;
            p[1] = c.g;
            p[2] = c.r;
        }
    const std::vector<unsigned char> jpeg = Jpeg::Compress(bgr, kWidth, kHeight);
    ASSERT_FALSE(jpeg.empty()) << tjGetErrorStr();

    const struct {
        int orientation, op;
    } cases[] = {{2, TJXOP_HFLIP}, {3, TJXOP_ROT180},     {4, TJXOP_VFLIP}, {5, TJXOP_TRANSPOSE},
                 {6, TJXOP_ROT90}, {7, TJXOP_TRANSVERSE}, {8, TJXOP_ROT270}};
    for (const auto& [orientation, op] : cases) {
        SCOPED_TRACE(testing::Message() << "orientation " << orientation);
        // Decoded anew for each case, because ApplyOrientation changes the bitmap in place.
        const std::unique_ptr<TPVBitmap> ours = Jpeg::Decompress(jpeg);
        ASSERT_TRUE(ours);
        ApplyOrientation(*ours, orientation);
        // A failed transform hands an empty vector to Decompress, which then returns null and is
        // caught by the next assertion.
        const std::unique_ptr<TPVBitmap> theirs = Jpeg::Decompress(Jpeg::Transform(jpeg, op));
        ASSERT_TRUE(theirs) << tjGetErrorStr();
        ASSERT_EQ(ours->GetWidth(), theirs->GetWidth());
        ASSERT_EQ(ours->GetHeight(), theirs->GetHeight());
        // Counted, so that a wrong turn is reported once and not for each of up to 384 pixels.
        int differing = 0;
        for (int y = 0; y < ours->GetHeight(); ++y)
            for (int x = 0; x < ours->GetWidth(); ++x)
                differing += ours->GetPixelAsRGB(x, y) != theirs->GetPixelAsRGB(x, y);
        EXPECT_EQ(differing, 0);
    }
}

}  // namespace
