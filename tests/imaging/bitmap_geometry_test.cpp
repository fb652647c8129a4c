#include "imaging/bitmap.h"
#include "imaging/global_settings.h"
#include "resampling_pictures.h"
#include "tests/imaging/support/library_context_test.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using Rows = std::vector<std::vector<int>>;

class BitmapGeometryTest : public LibraryContextTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        Settings().TemporaryFolder = folder.path() + "/";
    }

    QTemporaryDir folder;
};

// A grey picture whose pixel (x, y) is 10y + x + 1, with an alpha channel of 100 + that.
std::unique_ptr<TPVBitmap> Numbered(int width, int height, bool withAlpha = false)
{
    Rows rows(static_cast<std::size_t>(height), std::vector<int>(static_cast<std::size_t>(width)));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = 10 * y + x + 1;
    auto picture = Grey8(rows);
    if (withAlpha) {
        TPVBitmap* alpha = picture->GetAlphaChannel();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                alpha->Scanline(y)[x] = static_cast<std::uint8_t>(100 + rows[y][x]);
    }
    return picture;
}

TEST_F(BitmapGeometryTest, ResizeGivesWhatItsTwoHalvesGiveInPlace)
{
    // The canvas change in one copy against the steps it stands for: shrink in place, resize the storage, grow in
    // place, on the picture and on its alpha channel.
    struct Case {
        int width, height;
        std::uint8_t horz, vert;
    };
    const Case cases[] = {{9, 4, 1, 1}, {8, 4, 2, 2}, {3, 4, 1, 0}, {3, 2, 2, 1}, {2, 7, 0, 2},
                          {8, 2, 1, 2}, {2, 7, 2, 1}, {5, 4, 0, 0}, {1, 1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << int{c.horz} << ", "
                                        << int{c.vert});
        auto resized = Numbered(5, 4, true);
        resized->Resize(c.width, c.height, 7, 9, c.horz, c.vert);

        auto stepwise = Numbered(5, 4, true);
        TPVBitmap& alpha = *stepwise->AlphaChannel;
        stepwise->PlaceBeforeShrink(c.width, c.height, c.horz, c.vert, 7);
        alpha.PlaceBeforeShrink(c.width, c.height, c.horz, c.vert, 9);
        stepwise->SetWidth(c.width);
        stepwise->SetHeight(c.height);
        stepwise->PlaceAfterGrow(5, 4, c.horz, c.vert, 7);
        alpha.PlaceAfterGrow(5, 4, c.horz, c.vert, 9);

        EXPECT_EQ(Samples(*resized), Samples(*stepwise));
        ASSERT_TRUE(resized->HasAlphaChannel());
        EXPECT_EQ(Samples(*resized->AlphaChannel), Samples(alpha));
    }

    // 10 x 10 to 4 x 10 on the right keeps the old columns 6 to 9.
    auto picture = Numbered(10, 10);
    picture->Resize(4, 10, 0, 255, 2, 0);
    EXPECT_EQ(Samples(*picture)[0], (std::vector<int>{7, 8, 9, 10}));

    // Without an alpha channel the alpha value adds none.
    picture->Resize(6, 10, 0, 0, 0, 0);
    EXPECT_FALSE(picture->HasAlphaChannel());
}

TEST_F(BitmapGeometryTest, MoveRegionMovesOverlappingAndClippedRectangles)
{
    struct Case {
        const char* name;
        int x1, y1, x2, y2, dstX, dstY;
        bool fill;
        Rows expected;
    };
    // The 4 x 3 picture 1 2 3 4 / 11 12 13 14 / 21 22 23 24.
    const Case cases[] = {
        {"overlapping, source kept", 0, 0, 1, 1, 1, 1, false, {{1, 2, 3, 4}, {11, 1, 2, 14}, {21, 11, 12, 24}}},
        {"overlapping, source filled", 0, 0, 1, 1, 1, 1, true, {{0, 0, 3, 4}, {0, 1, 2, 14}, {21, 11, 12, 24}}},
        {"to the left", 1, 0, 3, 0, 0, 0, true, {{2, 3, 4, 0}, {11, 12, 13, 14}, {21, 22, 23, 24}}},
        {"partly outside", -1, 1, 1, 5, 1, 0, false, {{1, 2, 11, 12}, {11, 12, 21, 22}, {21, 22, 23, 24}}},
        {"onto nothing", 0, 0, 3, 0, 10, 0, true, {{0, 0, 0, 0}, {11, 12, 13, 14}, {21, 22, 23, 24}}},
        {"empty", 2, 0, 1, 2, 0, 0, true, {{1, 2, 3, 4}, {11, 12, 13, 14}, {21, 22, 23, 24}}},
        {"whole range",
         INT_MIN,
         INT_MIN,
         INT_MAX,
         INT_MAX,
         INT_MAX,
         0,
         false,
         {{1, 2, 3, 4}, {11, 12, 13, 14}, {21, 22, 23, 24}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto picture = Numbered(4, 3, true);
        const Rows alpha = Samples(*picture->AlphaChannel);
        picture->MoveRegion(c.x1, c.y1, c.x2, c.y2, c.dstX, c.dstY, 0, c.fill);
        EXPECT_EQ(Samples(*picture), c.expected);
        EXPECT_EQ(Samples(*picture->AlphaChannel), alpha);
    }

    // One-bit rows move bit by bit.
    auto bits = OneBit({{1, 0, 1, 1, 0, 0, 0, 0, 0, 1}});
    bits->MoveRegion(0, 0, 3, 0, 5, 0, 0, true);
    EXPECT_EQ(Samples(*bits), (Rows{{0, 0, 0, 0, 0, 1, 0, 1, 1, 1}}));
}

TEST_F(BitmapGeometryTest, RotationTurnsThePictureAndItsAlphaChannel)
{
    // A quarter turn of 10 x 20 gives 20 x 10 at every quality, the alpha channel alike; the top right pixel of
    // the source lands at the top left.
    for (const std::uint8_t quality : {0, 1, 2, 3}) {
        SCOPED_TRACE(int{quality});
        auto picture = Numbered(10, 20, true);
        picture->Rotate(quality, 0, 90);
        ASSERT_EQ(picture->GetWidth(), 20);
        ASSERT_EQ(picture->GetHeight(), 10);
        ASSERT_TRUE(picture->HasAlphaChannel());
        EXPECT_EQ(picture->AlphaChannel->GetWidth(), 20);
        EXPECT_EQ(Samples(*picture)[0][0], 10);
        EXPECT_EQ(Samples(*picture->AlphaChannel)[0][0], 110);
    }

    // A quality above the filters turns by shears, as quality 1 does, rather than giving a black picture; progress
    // comes with the sender.
    auto colour = Uniform(12, 8, pv24RGB, 200);
    auto reference = Uniform(12, 8, pv24RGB, 200);
    int sender = 0, last = -1;
    colour->RotateEx(7, 0xFFFFFF, 30, &sender, [&](void* from, int percent) {
        EXPECT_EQ(from, &sender);
        last = percent;
    });
    reference->Rotate(1, 0xFFFFFF, 30);
    EXPECT_EQ(Samples(*colour), Samples(*reference));
    EXPECT_EQ(Samples(*colour)[colour->GetHeight() / 2][3 * (colour->GetWidth() / 2)], 200);
    EXPECT_GT(last, 0);

    // Mirroring takes the alpha channel along.
    auto mirrored = Numbered(3, 2, true);
    mirrored->Flip(0);
    EXPECT_EQ(Samples(*mirrored), (Rows{{3, 2, 1}, {13, 12, 11}}));
    EXPECT_EQ(Samples(*mirrored->AlphaChannel), (Rows{{103, 102, 101}, {113, 112, 111}}));
}

}  // namespace
