/*
 * Places small pictures with known samples on larger and smaller canvases and compares the whole
 * result, sample by sample. The first two tests call ResizeCanvas directly for placement and fill;
 * the last goes through ChangeCanvasSize, which also decides whether an alpha channel is needed
 * and refuses some sizes.
 */
#include "imaging/bitmap.h"
#include "imaging/canvas_size.h"
#include "imaging/global_settings.h"
#include "resampling_pictures.h"
#include "tests/imaging/support/library_context_test.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Rows = std::vector<std::vector<int>>;

// Gives each test a temporary folder of its own, which disappears with the fixture.
class CanvasSizeTest : public LibraryContextTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        Settings().TemporaryFolder = folder.path() + "/";
    }

    QTemporaryDir folder;
};

// A grey picture whose pixel (x, y) is 10y + x + 1.
std::unique_ptr<TPVBitmap> Numbered(int width, int height, bool inFile = false)
{
    // Up to a width of 10 the values are all different, so a sample tells which pixel it came
    // from.
    Rows rows(static_cast<std::size_t>(height), std::vector<int>(static_cast<std::size_t>(width)));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = 10 * y + x + 1;
    return Grey8(rows, inFile);
}

TEST_F(CanvasSizeTest, ThePictureKeepsItsPlaceAtTheAlignment)
{
    // Alignment 0 keeps the picture at the left or top, 1 centres it and 2 puts it at the right or
    // bottom. An odd difference is halved downwards: from 3 to 6 columns, one new column goes left
    // and two go right. Shrinking follows the same rule: 3 x 2 to 1 x 1, centred, skips one column
    // and no row, which leaves the 2.
    struct Case {
        int width, height, horz, vert;
        Rows expected;
    };
    // The 3 x 2 picture 1 2 3 / 11 12 13 on canvases that grow and shrink; new pixels are 0.
    const Case cases[] = {
        {5, 2, 1, 0, {{0, 1, 2, 3, 0}, {0, 11, 12, 13, 0}}},
        {6, 2, 1, 0, {{0, 1, 2, 3, 0, 0}, {0, 11, 12, 13, 0, 0}}},
        {4, 3, 2, 2, {{0, 0, 0, 0}, {0, 1, 2, 3}, {0, 11, 12, 13}}},
        {4, 3, 0, 1, {{1, 2, 3, 0}, {11, 12, 13, 0}, {0, 0, 0, 0}}},
        {1, 1, 1, 1, {{2}}},
        {2, 1, 2, 2, {{12, 13}}},
        {2, 2, 0, 0, {{1, 2}, {11, 12}}},
    };
    // Both ways of making the picture must give the same samples.
    for (const bool inFile : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.horz << ", " << c.vert);
            auto picture = Numbered(3, 2, inFile);
            ResizeCanvas(*picture, c.width, c.height, 0, 255, c.horz, c.vert);
            EXPECT_EQ(Samples(*picture), c.expected);
        }
    }
}

TEST_F(CanvasSizeTest, NewAreasTakeTheBackgroundAndTheAlphaFill)
{
    // 10 x 10 to 20 x 10, centred, on white: columns 0-4 and 15-19 are white.
    auto picture = Uniform(10, 10, pv24RGB, 40);
    picture->GetAlphaChannel()->Fill(255);
    ResizeCanvas(*picture, 20, 10, 0xFFFFFF, 0, 1, 1);
    const Rows rows = Samples(*picture);
    // A pv24RGB row has three samples to a pixel, so index 3 * x is the first sample of pixel x.
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(rows[3][3 * x], x < 5 || x >= 15 ? 255 : 40) << x;
    ASSERT_TRUE(picture->HasAlphaChannel());
    const Rows alpha = Samples(*picture->AlphaChannel);
    EXPECT_EQ(alpha[0][4], 0);
    EXPECT_EQ(alpha[0][5], 255);
    EXPECT_EQ(alpha[0][15], 0);
    // The mark for a fully opaque channel has to go once transparent pixels come in.
    EXPECT_FALSE(picture->AlphaChannel->Full);

    // Without an alpha channel the alpha fill does nothing; a pv8p picture keeps its palette.
    auto indexed = Uniform(4, 4, pv8p, 3);
    // Red is in the high byte here, while TPVRGB is initialised blue first; hence the reversed
    // order in the check below.
    indexed->SetPaletteColor(3, 0x102030);
    // For a pv8p picture the background is a palette index, so the new corner holds 7 itself.
    ResizeCanvas(*indexed, 6, 6, 7, 0, 0, 0);
    EXPECT_FALSE(indexed->HasAlphaChannel());
    EXPECT_EQ(Samples(*indexed)[5][5], 7);
    TPVRGB colour;
    indexed->GetPaletteColor(3, colour);
    EXPECT_EQ(colour, (TPVRGB{0x30, 0x20, 0x10}));
}

TEST_F(CanvasSizeTest, TheEditorsCanvasChangeAddsAlphaForATransparentBorder)
{
    auto opaque = Numbered(2, 2);
    // An alpha fill of 255 leaves the border opaque, so no channel is made.
    ASSERT_TRUE(ChangeCanvasSize(*opaque, 4, 4, 1, 1, 0, 255));
    EXPECT_EQ(Samples(*opaque), (Rows{{0, 0, 0, 0}, {0, 1, 2, 0}, {0, 11, 12, 0}, {0, 0, 0, 0}}));
    EXPECT_FALSE(opaque->HasAlphaChannel());

    auto transparent = Numbered(2, 2);
    // An alpha fill of 0 needs a channel: the old pixels get 255 and the one-pixel border gets 0.
    ASSERT_TRUE(ChangeCanvasSize(*transparent, 4, 4, 1, 1, 0, 0));
    ASSERT_TRUE(transparent->HasAlphaChannel());
    EXPECT_EQ(Samples(*transparent->AlphaChannel),
              (Rows{{0, 0, 0, 0}, {0, 255, 255, 0}, {0, 255, 255, 0}, {0, 0, 0, 0}}));

    // A size equal to the present one, or a zero width, answers false and leaves the picture as it
    // is.
    EXPECT_FALSE(ChangeCanvasSize(*transparent, 4, 4, 1, 1, 0, 0));
    EXPECT_FALSE(ChangeCanvasSize(*transparent, 0, 4, 1, 1, 0, 0));
    EXPECT_EQ(transparent->GetWidth(), 4);
}

}  // namespace
