/*
 * Checks converters from YUV frames to 24-bit pictures against a second, slower reading of each
 * layout. The table of layouts pairs a converter with a function that fetches one pixel's samples
 * from the raw frame; random frames go through both and the pixels must agree exactly. YUY2 and
 * NV12 are held against an integer formula instead. The later tests reach the converters through
 * bitmap headers, where the compression code picks the layout and the sign of the height picks the
 * row order, and check frame sizes and one-bit bitmaps.
 */
#include "imaging/bitmap.h"
#include "imaging/colour_models.h"
#include "imaging/dib_bitmap.h"
#include "imaging/dib_exchange.h"
#include "imaging/frame_converters.h"
#include "imaging/yuv_frames.h"
#include "resampling_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
struct YUV {
    int Y = 0;
    int U = 0;
    int V = 0;
};
// The Y′UV of pixel (x, row) of a frame of the given size, read from the layout's description.
using Reference = std::function<YUV(const Bytes& frame, int width, int height, int x, int row)>;

// Packed layouts: the group's first byte, a row holding ceil(width / pixels) groups.
qint64 GroupStart(int width, int pixels, int bytes, int x, int row)
{
    // A part group at the end of a row counts as a whole one. With 13 pixels in groups of 4 a row
    // has 4 groups, so at 6 bytes each pixel 5 of row 1 is in the group at (4 + 1) × 6 = 30.
    const qint64 groups = (width + pixels - 1) / pixels;
    return (row * groups + x / pixels) * bytes;
}

YUV Planar(const Bytes& f, int w, int h, int x, int row, int block, bool uFirst)
{
    // Chroma sizes round down, so on odd sizes the last column and row reuse the last sample.
    // Width 13 with blocks of 2 gives 6 samples, and x = 12 would ask for index 6, which the
    // minimum brings back to 5.
    const int cw = w / block;
    const int ch = h / block;
    const qint64 at = std::min(row / block, ch - 1) * cw + std::min(x / block, cw - 1);
    const qint64 first = qint64{w} * h;
    const qint64 second = first + qint64{cw} * ch;
    return {f[row * w + x], f[(uFirst ? first : second) + at], f[(uFirst ? second : first) + at]};
}

int Scale5(int v)
{
    // The top bits are repeated below, so the range is filled to its end: 31 becomes 248 | 7 =
    // 255, and 16 becomes 132.
    return v << 3 | v >> 2;
}
int Scale6(int v)
{
    return v << 2 | v >> 4;
}

// Name has to be the layout's four-letter code, because the test looks up the frame size with it.
struct Layout {
    std::string Name;
    TPVFrameConvert Convert;
    Reference Sample;
};

const std::vector<Layout>& FloatingLayouts()
{
    static const std::vector<Layout> layouts{
        {"IYU1", ConvertIYU1,
         [](const Bytes& f, int w, int, int x, int r) {
             const qint64 g = GroupStart(w, 4, 6, x, r);
             static constexpr int luma[] = {1, 2, 4, 5};
             return YUV{f[g + luma[x % 4]], f[g], f[g + 3]};
         }},
        {"IYU2", ConvertIYU2,
         [](const Bytes& f, int w, int, int x, int r) {
             const qint64 g = GroupStart(w, 1, 3, x, r);
             return YUV{f[g + 1], f[g], f[g + 2]};
         }},
        {"UYVY", ConvertUYVY,
         [](const Bytes& f, int w, int, int x, int r) {
             const qint64 g = GroupStart(w, 2, 4, x, r);
             return YUV{f[g + 1 + 2 * (x % 2)], f[g], f[g + 2]};
         }},
        {"YVYU", ConvertYVYU,
         [](const Bytes& f, int w, int, int x, int r) {
             const qint64 g = GroupStart(w, 2, 4, x, r);
             // The bytes run Y, V, Y, U, so U is the last of the group and V the second.
             return YUV{f[g + 2 * (x % 2)], f[g + 3], f[g + 1]};
         }},
        {"Y41P", ConvertY41P,
         [](const Bytes& f, int w, int, int x, int r) {
             const qint64 g = GroupStart(w, 8, 12, x, r);
             static constexpr int luma[] = {1, 3, 5, 7, 8, 9, 10, 11};
             // Eight pixels share two chroma pairs: the first four use bytes 0 and 2, the last
             // four bytes 4 and 6.
             const bool low = x % 8 < 4;
             return YUV{f[g + luma[x % 8]], f[g + (low ? 0 : 4)], f[g + (low ? 2 : 6)]};
         }},
        {"Y211", ConvertY211,
         [](const Bytes& f, int w, int, int x, int r) {
             const qint64 g = GroupStart(w, 4, 4, x, r);
             return YUV{f[g + (x % 4 < 2 ? 0 : 2)], f[g + 1], f[g + 3]};
         }},
        {"CLJR", ConvertCLJR,
         [](const Bytes& f, int w, int, int x, int r) {
             const qint64 g = GroupStart(w, 4, 4, x, r);
             std::uint32_t word = 0;
             std::memcpy(&word, f.data() + g, 4);
             // The four lumas have 5 bits each from bit 12 up, the first pixel lowest, so the
             // fourth starts at bit 27. Below them lie U in bits 6 to 11 and V in bits 0 to 5.
             return YUV{Scale5(word >> (12 + 5 * (x % 4)) & 31), Scale6(word >> 6 & 63), Scale6(word & 63)};
         }},
        {"YVU9", ConvertYVU9,
         [](const Bytes& f, int w, int h, int x, int r) { return Planar(f, w, h, x, r, 4, false); }},
        {"YV12", ConvertYV12,
         [](const Bytes& f, int w, int h, int x, int r) { return Planar(f, w, h, x, r, 2, false); }},
        {"I420", ConvertI420,
         [](const Bytes& f, int w, int h, int x, int r) { return Planar(f, w, h, x, r, 2, true); }},
    };
    return layouts;
}

// The stated integer formula, with "div" truncating towards zero.
std::array<int, 3> IntegerBGR(int y, int u, int v)
{
    // 4640 is 298 × 16 less 128, so the black offset and the rounding are in one number. Y = 16
    // gives 128, which divides to 0; Y = 235 gives 65,390, which divides to 255.
    const int c = 298 * y - 4640;
    const int d = u - 128;
    const int e = v - 128;
    auto clip = [](int value) { return std::clamp(value, 0, 255); };
    return {clip((c + 516 * d) / 256), clip((c - 100 * d - 208 * e) / 256), clip((c + 409 * e) / 256)};
}

Bytes RandomFrame(qint64 size, unsigned seed)
{
    // A fixed seed gives the same frame on each run, so a failing pixel can be found again.
    std::mt19937 random(seed);
    Bytes frame(static_cast<std::size_t>(size));
    for (auto& byte : frame)
        byte = static_cast<std::uint8_t>(random());
    return frame;
}

// A pv24RGB target whose row padding is marked, so that a converter that writes past the row's last pixel shows.
std::unique_ptr<TPVBitmap> MarkedTarget(int width, int height)
{
    auto target = MakePicture(width, height, pv24RGB);
    for (int y = 0; y < height; ++y)
        std::memset(target->Scanline(y), 0xA5, target->GetRowLen());
    return target;
}

void ExpectPaddingUntouched(TPVBitmap& target)
{
    for (int y = 0; y < target.GetHeight(); ++y) {
        const std::uint8_t* row = target.Scanline(y);
        for (int i = 3 * target.GetWidth(); i < target.GetRowLen(); ++i)
            ASSERT_EQ(row[i], 0xA5) << "row " << y << " byte " << i;
    }
}

std::uint32_t Code(const std::string& name)
{
    return MakeFourCC(name[0], name[1], name[2], name[3]);
}

}  // namespace

TEST(YuvFramesTest, FloatingLayoutsMatchTheirDescriptionOnOddSizesInBothRowOrders)
{
    // Widths that leave the last group partly outside the picture for every group size.
    for (const Layout& layout : FloatingLayouts()) {
        for (const int width : {13, 7}) {
            const int height = 5;
            const qint64 bytes = FindFrameConverter(Code(layout.Name))->FrameBytes(width, height);
            ASSERT_GT(bytes, 0) << layout.Name;
            const Bytes frame = RandomFrame(bytes, width);
            for (const bool topDown : {true, false}) {
                SCOPED_TRACE(layout.Name + " width " + std::to_string(width) + (topDown ? " top-down" : ""));
                auto target = MarkedTarget(width, height);
                layout.Convert(frame.data(), *target, topDown);
                ExpectPaddingUntouched(*target);
                for (int r = 0; r < height; ++r) {
                    // Without top-down order the frame's first row belongs on the bottom scanline.
                    const std::uint8_t* row = target->Scanline(topDown ? r : height - 1 - r);
                    for (int x = 0; x < width; ++x) {
                        const YUV s = layout.Sample(frame, width, height, x, r);
                        std::uint8_t expected[3];
                        // The expected colour comes from the library's own conversion of one
                        // pixel, so this test is about where samples lie, not about the colour
                        // formula.
                        YUVToBGR(s.Y, s.U, s.V, expected);
                        ASSERT_EQ(0, std::memcmp(row + 3 * x, expected, 3)) << "pixel " << x << ", " << r;
                    }
                }
            }
        }
    }
}

TEST(YuvFramesTest, IntegerLayoutsFollowTheStatedFormula)
{
    // YUY2's black and white.
    auto target = MarkedTarget(3, 1);
    // Three pixels need two groups of Y, U, Y, V. The lumas are 16, 235, 235 and 0; the last lies
    // outside the picture and must not be written.
    const Bytes levels{16, 128, 235, 128, 235, 128, 0, 128};
    ConvertYUY2(levels.data(), *target, true);
    EXPECT_EQ(Samples(*target)[0], (std::vector<int>{0, 0, 0, 255, 255, 255, 255, 255, 255}));
    ExpectPaddingUntouched(*target);

    // Every combination of extreme samples lands inside the clipping tables.
    BuildYUVClipTables();
    // Before clipping, blue runs from -276 at Y = 0, U = 0 to 534 at Y = U = 255, so the tables
    // must reach well beyond 0 to 255 on both sides.
    for (const int y : {0, 16, 128, 235, 255})
        for (const int u : {0, 128, 255})
            for (const int v : {0, 128, 255}) {
                const Bytes group{static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(u),
                                  static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(v)};
                auto pixel = MakePicture(2, 1, pv24RGB);
                ConvertYUY2(group.data(), *pixel, true);
                const auto bgr = IntegerBGR(y, u, v);
                EXPECT_EQ(Samples(*pixel)[0], (std::vector<int>{bgr[0], bgr[1], bgr[2], bgr[0], bgr[1], bgr[2]}));
            }

    // NV12 of odd size, rows padded to four bytes, the last column and row reusing the last chroma pair.
    const int width = 7;
    const int height = 5;
    // Luma rows of 7 are padded to 8, five of them. Three chroma pairs take 6 bytes, padded to 8,
    // in two rows, which makes 56.
    ASSERT_EQ(NV12FrameBytes(width, height), 8 * 5 + 8 * 2);
    EXPECT_EQ(NV12FrameBytes(1, 5), -1);
    const Bytes frame = RandomFrame(NV12FrameBytes(width, height), 3);
    for (const bool topDown : {true, false}) {
        auto nv12 = MarkedTarget(width, height);
        ConvertNV12(frame.data(), *nv12, topDown);
        ExpectPaddingUntouched(*nv12);
        for (int r = 0; r < height; ++r) {
            const std::uint8_t* row = nv12->Scanline(topDown ? r : height - 1 - r);
            for (int x = 0; x < width; ++x) {
                // Pixel 6 of row 4 would ask for pair 3 of chroma row 2; the minimums bring it
                // back to pair 2 of row 1, at 40 + 8 + 4 = 52.
                const qint64 pair = 8 * 5 + std::min(r / 2, 1) * 8 + 2 * std::min(x / 2, 2);
                const auto bgr = IntegerBGR(frame[8 * r + x], frame[pair], frame[pair + 1]);
                ASSERT_EQ((std::array<int, 3>{row[3 * x], row[3 * x + 1], row[3 * x + 2]}), bgr) << x << ", " << r;
            }
        }
    }
}

TEST(YuvFramesTest, PackedBitmapReaderFindsEachCodeAndChecksTheFrameSize)
{
    auto header = [](int width, int height, const std::string& code) {
        // A bitmap info header of 40 bytes: its size, width and height come first, then one plane
        // at byte 12, the bit count at 14 and the compression code at 16. The bit count stays 16
        // for each code, and the reader returns that number.
        Bytes b(40, 0);
        const std::int32_t fields[] = {40, width, height};
        std::memcpy(b.data(), fields, sizeof fields);
        b[12] = 1;
        b[14] = 16;
        const std::uint32_t compression = Code(code);
        std::memcpy(b.data() + 16, &compression, 4);
        return b;
    };
    // Each code reads with its layout: positive heights run top-down, except for Y41P and cyuv.
    const std::vector<std::pair<std::string, TPVFrameConvert>> codes{
        {"I420", ConvertI420}, {"IYUV", ConvertI420}, {"YV12", ConvertYV12}, {"YVU9", ConvertYVU9},
        {"IYU1", ConvertIYU1}, {"IYU2", ConvertIYU2}, {"YUY2", ConvertYUY2}, {"YUNV", ConvertYUY2},
        {"UYVY", ConvertUYVY}, {"UYNV", ConvertUYVY}, {"cyuv", ConvertUYVY}, {"YVYU", ConvertYVYU},
        {"Y41P", ConvertY41P}, {"Y211", ConvertY211}, {"CLJR", ConvertCLJR}};
    for (const auto& [code, convert] : codes) {
        SCOPED_TRACE(code);
        const auto converter = FindFrameConverter(Code(code));
        ASSERT_TRUE(converter);
        EXPECT_EQ(converter->Convert, convert);
        const qint64 bytes = converter->FrameBytes(9, 7);
        const Bytes frame = RandomFrame(bytes, 11);
        const bool bottomUpWhenPositive = code == "Y41P" || code == "cyuv";
        for (const int height : {7, -7}) {
            auto expected = MakePicture(9, 7, pv24RGB);
            // A negative height turns the code's usual order round: Y41P at 7 runs bottom-up and
            // at -7 top-down, the others the opposite way.
            convert(frame.data(), *expected, (height > 0) != bottomUpWhenPositive);
            TPVBitmap read;
            ASSERT_EQ(DIBToPVBitmap(header(9, height, code).data(), 40, read, frame.data(), bytes), 16);
            EXPECT_EQ(Samples(read), Samples(*expected));

            // The same through a drawing picture.
            Bytes dib = header(9, height, code);
            // Here the frame follows the header directly in one block, whereas the call above
            // passes the two separately.
            dib.insert(dib.end(), frame.begin(), frame.end());
            TPVDibbitmap drawn;
            ASSERT_EQ(DrawDIBToDibbitmap(dib.data(), static_cast<qint64>(dib.size()), drawn), 16);
            ASSERT_EQ(drawn.GetBitCount(), 24);
            for (int y = 0; y < 7; ++y)
                ASSERT_EQ(0, std::memcmp(drawn.Scanline(y), expected->Scanline(y), 27)) << "row " << y;
        }
        // One byte short reads nothing.
        TPVBitmap unread;
        EXPECT_EQ(DIBToPVBitmap(header(9, 7, code).data(), 40, unread, frame.data(), bytes - 1), 0);
        EXPECT_TRUE(unread.IsEmpty());
    }
    // Planar layouts have no frame smaller than one chroma sample.
    EXPECT_EQ(FindFrameConverter(Code("I420"))->FrameBytes(1, 9), -1);
    EXPECT_EQ(FindFrameConverter(Code("YVU9"))->FrameBytes(9, 3), -1);
    EXPECT_EQ(FindFrameConverter(Code("YUY2"))->FrameBytes(0, 3), -1);
    // A size whose byte count would not fit has no frame either; the largest others still fit.
    constexpr int kLargest = std::numeric_limits<int>::max();
    // Three bytes a pixel come to about 1.38 × 10^19, beyond the 64-bit limit of about 9.22 ×
    // 10^18. YUY2 needs two bytes a pixel and stays just below it.
    EXPECT_EQ(FindFrameConverter(Code("IYU2"))->FrameBytes(kLargest, kLargest), -1);
    for (const char* code : {"YUY2", "Y41P", "IYU1", "I420", "YVU9"})
        EXPECT_GT(FindFrameConverter(Code(code))->FrameBytes(kLargest, kLargest), 0) << code;
    EXPECT_GT(NV12FrameBytes(kLargest, kLargest), 0);
}

TEST(YuvFramesTest, DrawingPictureTakesOneBitBitmapsAtOneBit)
{
    // A 3 x 2 one-bit bitmap, bottom row first, whose first colour is black: rows 101 and 010 from the top.
    Bytes dib(40, 0);
    const std::int32_t fields[] = {40, 3, 2};
    std::memcpy(dib.data(), fields, sizeof fields);
    dib[12] = 1;
    dib[14] = 1;
    // Two colours of four bytes each, black and then white.
    dib.insert(dib.end(), {0, 0, 0, 0, 255, 255, 255, 0});
    // One byte holds the row's three pixels from its top bit down, and three more pad the row to
    // four. The first row stored, 010, is the bottom one.
    dib.insert(dib.end(), {0b0100'0000, 0, 0, 0, 0b1010'0000, 0, 0, 0});
    TPVDibbitmap drawn;
    ASSERT_EQ(DrawDIBToDibbitmap(dib.data(), static_cast<qint64>(dib.size()), drawn), 1);
    ASSERT_EQ(drawn.GetBitCount(), 1);
    ASSERT_EQ(drawn.GetWidth(), 3);
    // The mask keeps the three bits that belong to the picture; the rest is padding.
    EXPECT_EQ(drawn.Scanline(0)[0] & 0xE0, 0b1010'0000);
    EXPECT_EQ(drawn.Scanline(1)[0] & 0xE0, 0b0100'0000);

    // A damaged bitmap leaves the picture as it was.
    dib[14] = 0;
    // The bit count is now 0 and the length of 20 cuts the header short, so nothing is read and
    // the earlier picture must remain.
    EXPECT_EQ(DrawDIBToDibbitmap(dib.data(), 20, drawn), 0);
    EXPECT_EQ(drawn.GetWidth(), 3);
}
