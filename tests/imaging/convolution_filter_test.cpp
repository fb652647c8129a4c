/*
 * Compares the in-place 3x3 filters with a slow, direct convolution, and checks how filters are
 * saved, loaded, registered and described as text. Pattern builds the input, Reference computes
 * the expected bytes from an untouched copy, and Bytes flattens a picture so that whole results
 * can be compared, border included. The file tests share a fixture with a temporary folder. The
 * registry is state common to the whole process, so the tests that fill it also empty it before
 * they end.
 */
#include "imaging/bitmap.h"
#include "imaging/convolution_filter.h"
#include "imaging/filter_registry.h"
#include "imaging/library_startup.h"
#include "imaging/soft_shadow.h"
#include "imaging/wide_file_stream.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <vector>

namespace {

// Coefficients run row by row from the top left, so index 4 is the pixel itself.
const TFilter3x3 kIdentity{{0, 0, 0, 0, 1, 0, 0, 0, 0}, 1};
// The weights sum to 0, so an area of one colour becomes 0.
const TFilter3x3 kEdges{{1, 1, 1, 1, -8, 1, 1, 1, 1}, 1};

/// A picture of a pattern that no filter here leaves alone.
std::unique_ptr<TPVBitmap> Pattern(int width, int height, TPVPixelFormat format)
{
    auto bitmap = std::make_unique<TPVBitmap>(width, height, format);
    const int channels = format == pv24RGB ? 3 : 1;
    // Runs over bytes, not pixels, so the three channels of a colour pixel get different values;
    // byte 1 of row 1 is 37 + 91 + 17 = 145.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * channels; ++x)
            bitmap->Scanline(y)[x] = static_cast<std::uint8_t>((x * 37 + y * 91 + (x * y) % 13 * 17) % 256);
    return bitmap;
}

std::vector<std::uint8_t> Bytes(TPVBitmap& bitmap)
{
    std::vector<std::uint8_t> bytes;
    // Takes just the pixel bytes of a row, so anything a scanline may hold after them does not
    // enter the comparison.
    const int rowBytes = bitmap.GetWidth() * (bitmap.GetPixelFormat() == pv24RGB ? 3 : 1);
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        bytes.insert(bytes.end(), bitmap.Scanline(y), bitmap.Scanline(y) + rowBytes);
    return bytes;
}

/// The convolution written out directly: neighbours clamped to the picture, |sum| div divisor clamped to a byte.
std::vector<std::uint8_t> Reference(TPVBitmap& bitmap, const TFilter3x3& filter, int x1, int y1, int x2, int y2)
{
    const int channels = bitmap.GetPixelFormat() == pv24RGB ? 3 : 1;
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    // Begins as a copy of the picture, so bytes outside the rectangle are expected to stay
    // unchanged.
    std::vector<std::uint8_t> result = Bytes(bitmap);
    // Neighbours are read from this second copy; reading them from result would mix pixels already
    // filtered into later sums.
    const std::vector<std::uint8_t> source = result;
    const long long divisor = filter.Divisor == 0 ? 1 : filter.Divisor;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x)
            for (int c = 0; c < channels; ++c) {
                // 64 bits, because one coefficient of 1 << 24 times a byte of 255 already exceeds
                // a 32-bit integer.
                long long sum = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        // At x = 0 the left neighbour, column -1, becomes column 0, so edge pixels
                        // are repeated outwards.
                        const int sx = std::clamp(x + dx, 0, width - 1);
                        const int sy = std::clamp(y + dy, 0, height - 1);
                        sum += static_cast<long long>(filter.Values[(dy + 1) * 3 + dx + 1]) *
                               source[(sy * width + sx) * channels + c];
                    }
                // The absolute value is taken before the division, so a negative divisor gives
                // zero or less: a sum of -30 with divisor -3 is 30 / -3 = -10, stored as 0.
                result[(y * width + x) * channels + c] =
                    static_cast<std::uint8_t>(std::clamp<long long>(std::llabs(sum) / divisor, 0, 255));
            }
    return result;
}

TEST(ConvolutionFilterTest, TheIdentityLeavesThePictureAndEveryFilterMatchesTheDirectSum)
{
    for (const TPVPixelFormat format : {pv24RGB, pv8g}) {
        auto picture = Pattern(9, 7, format);
        const std::vector<std::uint8_t> before = Bytes(*picture);
        if (format == pv24RGB)
            ApplyFilter24(*picture, kIdentity, 0, 0, 9, 7);
        else
            ApplyFilter8(*picture, kIdentity, 0, 0, 9, 7);
        EXPECT_EQ(Bytes(*picture), before) << format;

        for (int i = 0; i < kBuiltInFilterCount; ++i) {
            // A rectangle at the picture's edge, its right and bottom ends past the picture (they are clamped).
            auto subject = Pattern(9, 7, format);
            // The expected rectangle ends at 9 and 7, the picture's own size, while the filter is
            // called with 40 and 40; Reference does not clamp its rectangle itself.
            const std::vector<std::uint8_t> expected = Reference(*subject, BuiltInFilter(i), 2, 0, 9, 7);
            if (format == pv24RGB)
                ApplyFilter24(*subject, BuiltInFilter(i), 2, 0, 40, 40);
            else
                ApplyFilter8(*subject, BuiltInFilter(i), 2, 0, 40, 40);
            EXPECT_EQ(Bytes(*subject), expected) << "filter " << i << ", format " << format;
        }
    }
}

TEST(ConvolutionFilterTest, WideSumsNegativeDivisorsAndRowsSharedAmongCoresMatchTheDirectSum)
{
    // The last divisor is the smallest 32-bit integer, which has no positive counterpart in 32
    // bits, so negating it there would overflow. Its quotients are zero or negative, and the
    // result is 0 throughout.
    const TFilter3x3 filters[] = {
        {{0, -1, 0, -1, 5, -1, 0, -1, 0}, 1},                          // "High Pass 1", on 32-bit sums
        {{1, 2, 1, 2, 4, 2, 1, 2, 1}, -3},                             // a negative quotient clamps to 0
        {{1 << 24, 0, -(1 << 24), 0, 1 << 23, 0, 3, 0, -7}, 1 << 20},  // sums beyond 32 bits
        {{-(1 << 30), 1 << 30, 0, 0, 1, 0, 0, 0, 0}, std::numeric_limits<std::int32_t>::min()},
    };
    // Tall enough that the rows are shared out among the cores, a rectangle that leaves a border untouched, and
    // pictures one pixel wide or high.
    const struct {
        // X2 and Y2 are exclusive: the first shape filters columns 3 to 89 and rows 5 to 396.
        int Width, Height, X1, Y1, X2, Y2;
    } shapes[] = {{97, 400, 3, 5, 90, 397}, {1, 40, 0, 0, 1, 40}, {40, 1, 0, 0, 40, 1}};
    for (const TPVPixelFormat format : {pv24RGB, pv8g})
        for (const auto& shape : shapes)
            for (std::size_t i = 0; i < std::size(filters); ++i) {
                // Filters work in place, so each combination needs a fresh picture.
                auto subject = Pattern(shape.Width, shape.Height, format);
                const std::vector<std::uint8_t> expected =
                    Reference(*subject, filters[i], shape.X1, shape.Y1, shape.X2, shape.Y2);
                if (format == pv24RGB)
                    ApplyFilter24(*subject, filters[i], shape.X1, shape.Y1, shape.X2, shape.Y2);
                else
                    ApplyFilter8(*subject, filters[i], shape.X1, shape.Y1, shape.X2, shape.Y2);
                EXPECT_EQ(Bytes(*subject), expected)
                    << "filter " << i << ", format " << format << ", " << shape.Width << " x " << shape.Height;
            }
}

TEST(ConvolutionFilterTest, AnEdgeFilterGivesAbsoluteValuesAndDivisorZeroActsAsOne)
{
    // A dark pixel in a light field: the centre's sum is negative, its neighbours' positive.
    TPVBitmap grey(3, 3, pv8g);
    grey.Fill(10);
    grey.SetPixel8(1, 1, 0);
    TFilter3x3 edges = kEdges;
    edges.Divisor = 0;
    ApplyFilter8(grey, edges, 0, 0, 3, 3);
    EXPECT_EQ(grey.GetPixel8(1, 1), 80);  // |8 × 10 − 8 × 0|
    EXPECT_EQ(grey.GetPixel8(0, 0), 10);  // |−8 × 10 + 7 × 10 + 0|: the corner repeats itself three times

    TPVBitmap colour(3, 1, pv24RGB);
    colour.Fill(0x808080);
    colour.SetPixel24(1, 0, 0xFF00FF);
    // Only the middle row has weights, so the repeated rows above and below this picture of height
    // one add nothing.
    ApplyFilter24(colour, TFilter3x3{{0, 0, 0, 1, -2, 1, 0, 0, 0}, 2}, 0, 0, 3, 1);
    const TPVRGB middle = colour.GetPixel24(1, 0);
    EXPECT_EQ(middle.r, 127);  // |128 + 128 − 510| div 2
    EXPECT_EQ(middle.g, 128);  // |256 − 0| div 2
}

TEST(ConvolutionFilterTest, ProgressIsReportedOnceAValueAfterEachRow)
{
    auto picture = Pattern(4, 5, pv24RGB);
    std::vector<int> values;
    // Rows 1 to 3 are filtered. The percentage is not measured against these three rows, so the
    // last report passes 100: 3 * 100 / 2.5 = 120.
    ApplyFilter24(*picture, kEdges, 0, 1, 4, 4,
                  ProgressRec{.OnProgress = [&](void*, int percent) { values.push_back(percent); }});
    EXPECT_EQ(values, (std::vector<int>{40, 80, 120}));  // Trunc(k × 100 / 2.5) for three rows
}

TEST(ConvolutionFilterTest, TheQuickBoxBlurIsTheRegisteredBlur)
{
    InitFilterRegistry();
    for (const auto& [x1, y1, x2, y2] : std::vector<std::array<int, 4>>{{0, 0, 12, 9}, {3, 2, 7, 5}, {11, 8, 11, 8}}) {
        auto quick = Pattern(12, 9, pv8g);
        auto registered = Pattern(12, 9, pv8g);
        // The quick blur takes its right and bottom ends inclusive, ApplyFilter8 takes them
        // exclusive. The adjustments make both cover the same pixels: for {3, 2, 7, 5} the ends
        // are 7, 5 here and 8, 6 there; for {0, 0, 12, 9} they are 11, 8 and 12, 9.
        BoxBlur3x3Rect8(*quick, x1, y1, x2 - (x2 == 12), y2 - (y2 == 9));
        ApplyFilter8(*registered, GetFilter3x3(1), x1, y1, x2 + (x2 != 12), y2 + (y2 != 9));
        EXPECT_EQ(Bytes(*quick), Bytes(*registered)) << x1 << ", " << y1;
    }
    // Filters left behind could upset the start-up test, which expects exactly nine.
    FreeFilterRegistry();
}

// GoogleTest builds a new fixture for each test, so each gets its own folder, which QTemporaryDir
// removes afterwards.
class FilterFileTest : public testing::Test {
protected:
    QString Path(const char* name) const { return folder_.filePath(QString::fromLatin1(name)); }
    void Write(const QString& path, const QByteArray& bytes) const
    {
        // Closed, and so flushed, when the function returns, before a test reads the file back.
        // ASSERT macros need a function returning void, and a failure leaves this helper, not the
        // calling test.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QTemporaryDir folder_;
};

TEST_F(FilterFileTest, ASavedFilterIsHeadedOneThreeThreeAndReadsBack)
{
    // The extremes test the full 32-bit range; the smallest value is written as a subtraction
    // because 2147483648 does not fit an int.
    const TFilter3x3 filter{{-1, 2, -3, 4, 1000000, 6, -7, 8, -2147483647 - 1}, -16};
    SaveFilterToFile(Path("sharp.flt"), filter);
    QFile file(Path("sharp.flt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // 3 header bytes, 9 coefficients of 4 bytes and a divisor of 4 bytes: 3 + 36 + 4 = 43.
    ASSERT_EQ(bytes.size(), 43);
    EXPECT_EQ(bytes.left(7), QByteArray("\x01\x03\x03\xFF\xFF\xFF\xFF", 7));
    // The divisor starts at 3 + 36 = 39, low byte first: -16 is 0xFFFFFFF0, stored as F0 FF FF FF.
    EXPECT_EQ(bytes.mid(39), QByteArray("\xF0\xFF\xFF\xFF", 4));

    TFilter3x3 read = kEdges;
    EXPECT_TRUE(LoadFilterFromFile(Path("sharp.flt"), read));
    EXPECT_EQ(read, filter);

    // Saving again replaces the file whole; no other file is left beside it.
    SaveFilterToFile(Path("sharp.flt"), kIdentity);
    EXPECT_TRUE(LoadFilterFromFile(Path("sharp.flt"), read));
    EXPECT_EQ(read, kIdentity);
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files), QStringList{"sharp.flt"});
}

TEST_F(FilterFileTest, AFileWithAnotherHeaderOrCutShortLeavesTheFilterAndSaysSo)
{
    QByteArray whole("\x01\x03\x03", 3);
    whole.append(reinterpret_cast<const char*>(FilterToBytes(kIdentity).data()), 40);
    QByteArray otherHeader = whole;
    otherHeader[2] = 4;
    // The third case lacks one byte: all nine coefficients are there, but just three of the
    // divisor's four bytes. A loader that filled the filter as it read would be caught by the
    // comparison with kEdges.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"1-3-4", otherHeader},
        {"header only", whole.left(3)},
        {"cut in the record", whole.left(42)},
        {"empty", QByteArray()},
    };
    for (const auto& [name, bytes] : cases) {
        Write(Path("f.flt"), bytes);
        TFilter3x3 filter = kEdges;
        EXPECT_FALSE(LoadFilterFromFile(Path("f.flt"), filter)) << name;
        EXPECT_EQ(filter, kEdges) << name;
    }
    // A longer file is read for its first 43 bytes.
    Write(Path("f.flt"), whole + "more");
    TFilter3x3 filter = kEdges;
    EXPECT_TRUE(LoadFilterFromFile(Path("f.flt"), filter));
    EXPECT_EQ(filter, kIdentity);
}

TEST_F(FilterFileTest, AMissingFileOrFolderRaises)
{
    TFilter3x3 filter = kEdges;
    // A file that cannot be opened throws, unlike one with unusable contents, for which the loader
    // returns false.
    EXPECT_THROW(LoadFilterFromFile(Path("none.flt"), filter), EFOpenError);
    EXPECT_EQ(filter, kEdges);
    EXPECT_THROW(SaveFilterToFile(Path("no folder/f.flt"), kEdges), EFCreateError);
}

TEST(FilterRegistryTest, TheStartUpRegistersTheNineBuiltInFiltersAndTheShutdownEmptiesTheList)
{
    // The count of nine holds only from a library not yet started, so a start left open by an
    // earlier test stops this one here.
    ASSERT_EQ(LibraryStartupCount(), 0);
    LibraryStaticInit();
    ASSERT_EQ(Filter3x3Count(), 9);
    EXPECT_EQ(GetFilter3x3Name(1), "Blur");
    const QStringList names = {"None",        "Blur",        "Edges",      "Emboss",    "High Pass 1",
                               "High Pass 2", "High Pass 3", "Low Pass 1", "Low Pass 2"};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(GetFilter3x3Name(i), names[i]);
        EXPECT_EQ(BuiltInFilterName(i), names[i]);
        EXPECT_EQ(GetFilter3x3(i), BuiltInFilter(i));
    }
    EXPECT_EQ(BuiltInFilterName(9), "");
    EXPECT_EQ(BuiltInFilterName(-1), "");
    EXPECT_EQ(GetFilter3x3(8), (TFilter3x3{{1, 2, 1, 2, 4, 2, 1, 2, 1}, 16}));
    EXPECT_EQ(GetFilter3x3(3), (TFilter3x3{{-1, 0, 1, -1, 1, 1, -1, 0, 1}, 1}));

    // A later filter gets the next index and a copy of its own.
    TFilter3x3 mine{{1, 0, 0, 0, 0, 0, 0, 0, 0}, 1};
    EXPECT_EQ(RegisterFilter3x3(mine, "Shift"), 9);
    // Changing the caller's filter after registration must not reach the registered one.
    mine.Values[0] = 7;
    EXPECT_EQ(GetFilter3x3(9).Values[0], 1);
    EXPECT_EQ(GetFilter3x3Name(9), "Shift");
    EXPECT_EQ(Filter3x3Count(), 10);

    LibraryStaticFinal();
    EXPECT_EQ(Filter3x3Count(), 0);
}

// No separator stands between the fractions: 0, -1, 0 over 1 gives "0/1", "-1/1", "0/1", joined as
// "0/1-1/10/1". The divisor keeps its sign.
TEST(FilterRegistryTest, TheSignatureRunsEachCoefficientAndTheDivisorTogether)
{
    EXPECT_EQ(FilterSignature(BuiltInFilter(0)), "0/00/00/00/01/00/00/00/00/0");
    EXPECT_EQ(FilterSignature(BuiltInFilter(1)), "1/91/91/91/91/91/91/91/91/9");
    EXPECT_EQ(FilterSignature(BuiltInFilter(4)), "0/1-1/10/1-1/15/1-1/10/1-1/10/1");
    EXPECT_EQ(FilterSignature(TFilter3x3{{-5, 0, 0, 0, 0, 0, 0, 0, 0}, -2}), "-5/-20/-20/-20/-20/-20/-20/-20/-20/-2");
}

}  // namespace
