/*
 * Feeds DIBToPVBitmap small hand-made bitmaps whose compression field holds a code of the test's
 * own, and checks when a converter registered for that code gets to fill the picture. Header and
 * kFrame supply the input, Read hands it over in one buffer or two, and ConvertGreyPairs writes
 * the rows and counts its runs in calls. The one test changes the registration step by step, so
 * its blocks depend on their order and on the running count.
 */
#include "imaging/bitmap.h"
#include "imaging/dib_exchange.h"
#include "imaging/frame_converters.h"
#include "imaging/global_settings.h"
#include "resampling_pictures.h"
#include "tests/imaging/support/library_context_test.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kTestCode = MakeFourCC('Q', 'T', 'S', 'T');

// A layout of the test's own: two bytes a pixel, the first its grey level, the second unused.
qint64 GreyPairBytes(int width, int height)
{
    return 2 * qint64{width} * height;
}

// Counts the converter's runs. The registered function gets no pointer of the test's own, so the
// count lives outside the fixture and SetUp clears it.
int calls = 0;

void ConvertGreyPairs(const std::uint8_t* data, TPVBitmap& target, bool topDown)
{
    ++calls;
    const int height = target.GetHeight();
    for (int i = 0; i < height; ++i) {
        // Without topDown the rows land in reverse: of three, the first goes to scanline 2 and the
        // last to scanline 0.
        auto* to = reinterpret_cast<TPVRGB*>(target.Scanline(topDown ? i : height - 1 - i));
        for (int x = 0; x < target.GetWidth(); ++x) {
            // The source has no row padding, so in a picture 2 wide the first pixel of row 1 is
            // read at 2 * (1 * 2 + 0) = 4, which is 30 in kFrame.
            const std::uint8_t level = data[2 * (qint64{i} * target.GetWidth() + x)];
            to[x] = {level, level, level};
        }
    }
}

class FrameConvertersTest : public LibraryContextTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        Settings().TemporaryFolder = folder.path() + "/";
        calls = 0;
    }
    // Runs after a fatal assertion too, so a test that stops halfway does not leave the code
    // registered.
    void TearDown() override { UnregisterFrameConverter(kTestCode); }

    QTemporaryDir folder;
};

Bytes Header(int width, int height, std::uint32_t compression)
{
    Bytes b(40, 0);
    // A negative height keeps its bit pattern in the cast: -3 is stored as 0xFFFFFFFD, which reads
    // back as -3 in a signed field.
    const std::uint32_t fields[] = {40, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
    std::memcpy(b.data(), fields, sizeof fields);
    b[12] = 1;
    // At 16 bits, a row 2 pixels wide takes 4 bytes and needs no padding, so three uncompressed
    // rows take 12 bytes, just what kFrame holds.
    b[14] = 16;
    std::memcpy(b.data() + 16, &compression, 4);
    return b;
}

// A frame 2 x 3 in the test's layout, its rows 10 20, 30 40 and 50 60.
const Bytes kFrame{10, 0, 20, 0, 30, 0, 40, 0, 50, 0, 60, 0};

int Read(const Bytes& header, TPVBitmap& target, const Bytes& frame = kFrame, bool apart = true)
{
    if (apart)
        return DIBToPVBitmap(header.data(), static_cast<qint64>(header.size()), target, frame.data(),
                             static_cast<qint64>(frame.size()));
    Bytes dib = header;
    dib.insert(dib.end(), frame.begin(), frame.end());
    return DIBToPVBitmap(dib.data(), static_cast<qint64>(dib.size()), target);
}

std::vector<std::vector<int>> Grey(std::vector<std::vector<int>> rows)
{
    for (auto& row : rows) {
        std::vector<int> samples;
        for (const int level : row)
            samples.insert(samples.end(), {level, level, level});
        row = samples;
    }
    return rows;
}

TEST_F(FrameConvertersTest, RegisteredConverterReadsItsFramesAndOthersStayUnread)
{
    // Unregistered, a frame is sized when it holds as many uncompressed rows, and stays black.
    auto unread = Uniform(2, 2, pv8g, 9);
    EXPECT_EQ(Read(Header(2, 3, kTestCode), *unread), 16);
    EXPECT_EQ(Samples(*unread), Samples(*Uniform(2, 3, pv24RGB, 0)));
    EXPECT_FALSE(FindFrameConverter(kTestCode));

    RegisterFrameConverter({.FourCC = kTestCode, .Convert = ConvertGreyPairs, .FrameBytes = GreyPairBytes});
    ASSERT_TRUE(FindFrameConverter(kTestCode));
    struct Case {
        const char* name;
        int height;
        bool apart;
        std::vector<std::vector<int>> expected;
    };
    const Case cases[] = {
        {"positive height: the first row at the top", 3, true, {{10, 20}, {30, 40}, {50, 60}}},
        {"negative height: the first row at the bottom", -3, true, {{50, 60}, {30, 40}, {10, 20}}},
        {"the frame after the header", 3, false, {{10, 20}, {30, 40}, {50, 60}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto picture = MakePicture(1, 1, pv8g);
        EXPECT_EQ(Read(Header(2, c.height, kTestCode), *picture, kFrame, c.apart), 16);
        EXPECT_EQ(picture->GetPixelFormat(), pv24RGB);
        EXPECT_EQ(Samples(*picture), Grey(c.expected));
    }
    EXPECT_EQ(calls, 3);

    // A layout that runs top-down when the height is negative.
    RegisterFrameConverter(
        {.FourCC = kTestCode, .Convert = ConvertGreyPairs, .FrameBytes = GreyPairBytes, .TopDownWhenNegative = true});
    // The code was registered again without being removed first, so the later entry has to take
    // the place of the earlier.
    auto flipped = MakePicture(1, 1, pv8g);
    EXPECT_EQ(Read(Header(2, 3, kTestCode), *flipped), 16);
    EXPECT_EQ(Samples(*flipped), Grey({{50, 60}, {30, 40}, {10, 20}}));

    // A frame cut short is not handed to the converter, and the target stays as it was.
    auto kept = Uniform(2, 2, pv8g, 77);
    // One byte is missing: 11 are given where GreyPairBytes(2, 3) asks for 12.
    EXPECT_EQ(Read(Header(2, 3, kTestCode), *kept, Bytes(kFrame.begin(), kFrame.end() - 1)), 0);
    EXPECT_EQ(Samples(*kept), Samples(*Uniform(2, 2, pv8g, 77)));
    EXPECT_EQ(calls, 4);

    // Removed, the code reads as before; the usual compressions never reach a converter.
    UnregisterFrameConverter(kTestCode);
    auto again = Uniform(2, 2, pv8g, 9);
    EXPECT_EQ(Read(Header(2, 3, kTestCode), *again), 16);
    EXPECT_EQ(Samples(*again), Samples(*Uniform(2, 3, pv24RGB, 0)));
    RegisterFrameConverter({.FourCC = 0, .Convert = ConvertGreyPairs, .FrameBytes = GreyPairBytes});
    auto plain = MakePicture(1, 1, pv8g);
    EXPECT_EQ(Read(Header(2, 3, 0), *plain), 16);
    // TearDown removes kTestCode alone, so the entry for 0 has to go here.
    UnregisterFrameConverter(0);
    EXPECT_EQ(calls, 4);
}

}  // namespace
