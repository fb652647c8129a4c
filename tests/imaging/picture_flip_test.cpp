/*
 * Checks that FlipBitmap mirrors a picture in place, left to right for direction 0 and top to
 * bottom for direction 1. The main test fills a picture with a pattern, reads its pixels into a
 * grid, mirrors the grid with plain standard algorithms and compares it with the flipped picture.
 * The grid must be taken before the flip, as the original is gone afterwards. Further tests cover
 * the spare bits of 1-bit rows, the alpha channel and the palette.
 */
#include "imaging/bitmap.h"
#include "imaging/global_settings.h"
#include "imaging/picture_flip.h"
#include "resampling_pictures.h"
#include "tests/imaging/support/library_context_test.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using Pixel = std::vector<std::uint8_t>;
using Grid = std::vector<std::vector<Pixel>>;
using Rows = std::vector<std::vector<int>>;

class PictureFlipTest : public LibraryContextTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // QTemporaryDir gives its path without a closing slash, so one is added.
        Settings().TemporaryFolder = folder.path() + "/";
    }

    QTemporaryDir folder;
};

// Every pixel as its bytes (pv1g: one byte, 0 or 1).
Grid Pixels(TPVBitmap& bitmap)
{
    const int bytes = bitmap.GetBitCount() / 8;
    Grid grid;
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        const std::uint8_t* row = bitmap.Scanline(y);
        std::vector<Pixel> pixels;
        for (int x = 0; x < bitmap.GetWidth(); ++x) {
            // At one bit a pixel, bytes is 1 / 8 = 0, so pixels are picked out by bit, highest
            // first: x = 9 is bit 6 of byte 1.
            if (bitmap.GetPixelFormat() == pv1g)
                pixels.push_back({static_cast<std::uint8_t>((row[x >> 3] >> (7 - (x & 7))) & 1)});
            else
                pixels.emplace_back(row + x * bytes, row + (x + 1) * bytes);
        }
        grid.push_back(pixels);
    }
    return grid;
}

// Distinct bytes in every pixel of a byte format, a pattern of bits for pv1g.
void FillDistinct(TPVBitmap& bitmap)
{
    const int bytes = bitmap.GetBitCount() / 8;
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        std::uint8_t* row = bitmap.Scanline(y);
        if (bitmap.GetPixelFormat() == pv1g) {
            for (int x = 0; x < bitmap.GetWidth(); ++x)
                if ((x * x + 3 * y) % 5 < 2)
                    row[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
            continue;
        }
        // As 7 is odd, the values in a row repeat only after 256 bytes, far more than these rows
        // have.
        for (int i = 0; i < bitmap.GetWidth() * bytes; ++i)
            row[i] = static_cast<std::uint8_t>(1 + 7 * i + 31 * y);
    }
}

Grid Mirrored(Grid grid, int direction)
{
    if (direction == 0)
        for (auto& row : grid)
            std::reverse(row.begin(), row.end());
    else
        std::reverse(grid.begin(), grid.end());
    return grid;
}

TEST_F(PictureFlipTest, EveryFormatMirrorsBothWays)
{
    for (const TPVPixelFormat format : {pv1g, pv8p, pv8g, pv16g, pv24RGB, pv32f, pvCMYK, pvRGB48, pvCIELab, pv32RGB}) {
        for (const int direction : {0, 1}) {
            // Rows aligned to 64 bits are longer than those of the mirror, which the flip allocates with the default.
            for (const auto& [inFile, alignment] : {std::pair{false, 32}, std::pair{true, 32}, std::pair{false, 64}}) {
                SCOPED_TRACE(testing::Message() << "format " << int(format) << " direction " << direction
                                                << (inFile ? " in a file" : "") << " rows of " << alignment);
                auto picture = MakePicture(5, 3, format, inFile);
                // Set before the fill, because the alignment decides where each row starts. Five
                // pv16g pixels take 10 bytes, padded to 12 or to 16.
                picture->SetRowAlignment(alignment);
                FillDistinct(*picture);
                const Grid expected = Mirrored(Pixels(*picture), direction);
                FlipBitmap(*picture, direction);
                EXPECT_EQ(Pixels(*picture), expected);
            }
        }
    }
}

TEST_F(PictureFlipTest, OneBitRowsSwapTheirEndsAndKeepThePaddingClear)
{
    // Ten pixels: the row's two bytes reversed leave the pixels six bits late, which the shift takes back.
    auto picture = OneBit({{1, 0, 0, 0, 0, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}});
    FlipBitmap(*picture, 0);
    // The first row is 0x80 0x80. Reversed it reads 0x01 0x01, and six bits to the left make 0x40
    // 0x40, pixels 1 and 9.
    EXPECT_EQ(Samples(*picture), (Rows{{0, 1, 0, 0, 0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}}));
    // Ten pixels use two bits of the second byte, so the mask covers the six spare ones.
    EXPECT_EQ(picture->Scanline(0)[1] & 0x3F, 0);
    EXPECT_EQ(picture->Scanline(1)[1] & 0x3F, 0);
}

TEST_F(PictureFlipTest, AlphaChannelPaletteAndFlagsFollow)
{
    auto picture = MakePicture(4, 2, pv8p);
    FillDistinct(*picture);
    picture->SetPaletteColor(9, 0xABCDEF);
    TPVBitmap* alpha = picture->GetAlphaChannel();
    FillDistinct(*alpha);
    const Grid expectedAlpha = Mirrored(Pixels(*alpha), 0);
    FlipBitmap(*picture, 0);
    ASSERT_TRUE(picture->HasAlphaChannel());
    // The channel is fetched from the picture again, since the flip may have replaced the one that
    // alpha points to.
    EXPECT_EQ(Pixels(*picture->AlphaChannel), expectedAlpha);
    TPVRGB colour;
    picture->GetPaletteColor(9, colour);
    EXPECT_EQ(colour, (TPVRGB{0xEF, 0xCD, 0xAB}));

    // An opaque alpha channel stays known as opaque.
    auto opaque = MakePicture(4, 2, pv24RGB);
    opaque->GetAlphaChannel()->Fill(255);
    ASSERT_TRUE(opaque->AlphaChannel->Full);
    FlipBitmap(*opaque, 1);
    EXPECT_TRUE(opaque->AlphaChannel->Full);
}

}  // namespace
