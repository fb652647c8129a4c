/*
 * Draws the same random tiles onto two copies of one noise frame, by DrawShearedTiles and by
 * DrawPictureMapped, and counts the pixels that differ. Starting from equal noise shows up a pixel
 * that only one of them touched. The number DrawShearedTiles returns is summed as well, so that
 * the test cannot pass by leaving most tiles to Qt.
 */
#include "imaging/transition_shear.h"
#include "tests/support/program_test.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

// The row walk of the sheared tiles against Qt's own drawing of the same tiles (DrawPictureMapped without smoothing),
// byte for byte, over random pictures, tiles and parallelograms.

namespace {

void Noise(TPVTransitionPicture& picture, std::mt19937& random)
{
    for (int y = 0; y < picture.Height(); ++y)
        for (int i = 0; i < picture.Width() * 3; ++i)
            picture.Row(y)[i] = static_cast<std::uint8_t>(random());
}

// A pixel counts once however many of its channels differ; b must be at least as large as a.
long DifferingPixels(const TPVTransitionPicture& a, const TPVTransitionPicture& b)
{
    long n = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            n += std::memcmp(a.Row(y) + 3 * x, b.Row(y) + 3 * x, 3) != 0 ? 1 : 0;
    return n;
}

}  // namespace

class TransitionShear : public ProgramTest {};

TEST_F(TransitionShear, PicksQtsPixelsForRandomParallelograms)
{
    // A fixed seed repeats the same cases on every run of one build, so a reported case number can
    // be found again.
    std::mt19937 random(20261231);
    auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    auto real = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    TPVTransitionPicture source, walked, drawn;
    long differing = 0;
    int failedCases = 0, tileCount = 0, walkedCount = 0, twistCount = 0, twistsWalked = 0;
    // The remainder of n by 5 picks the corner layout. Multiples of 40 are also multiples of 5, so
    // the very wide frames get the twist layout.
    for (int n = 0; n < 1500; ++n) {
        // Every fortieth frame is wider than one run's source position lasts (2048 pixels).
        const int width = n % 40 == 0 ? between(2049, 2600) : between(1, 300);
        const int height = n % 40 == 0 ? between(1, 40) : between(1, 300);
        ASSERT_TRUE(source.Resize(between(1, 300), between(1, 300)));
        ASSERT_TRUE(walked.Resize(width, height));
        ASSERT_TRUE(drawn.Resize(width, height));
        Noise(source, random);
        Noise(walked, random);
        drawn.CopyFrom(walked);
        std::vector<TPVShearedTile> tiles;
        for (int count = between(1, 3); count > 0; --count) {
            // A tile inside the source or, one time in eight, partly outside it.
            int x = between(0, source.Width() - 1), y = between(0, source.Height() - 1);
            int w = between(1, source.Width() - x), h = between(1, source.Height() - y);
            if (between(0, 7) == 0) {
                // With x = 3 and a shift of 10 the tile starts at -7, left of the source.
                x -= between(0, 10);
                y -= between(0, 10);
                w += between(0, 20);
                h += between(0, 20);
            }
            const QRectF tile(x, y, w, h);
            // Corners near the frame, or one time in five far outside it.
            const int margin = n % 5 == 3 ? 3000 : 40;
            auto corner = [&] { return QPointF(between(-margin, width + margin), between(-margin, height + margin)); };
            // Three corners fix the parallelogram; the layouts below replace some or all of them,
            // and remainders 3 and 4 keep them as drawn.
            QPointF ul = corner(), ur = corner(), ll = corner();
            switch (n % 5) {
            case 0: {
                // As the twists place theirs.
                const int b = between(0, w), c = between(0, h), px = between(-5, width), py = between(-5, height);
                // For a 20 x 20 tile, b = c = 20 puts this corner at (px, py) and the tile is
                // almost unsheared. With b = c = 0 it moves to the middle, the sides become (10,
                // -11) and (-11, 10), and a mirrored sliver of area 21 is left.
                ul = QPointF(px + (w - b) / 2, py + (h - c) / 2);
                ur = QPointF(px + w, py - 1);
                ll = QPointF(px - 1, py + h);
                break;
            }
            case 1:
                ul = QPointF(real(-40, width + 40), real(-40, height + 40));
                ur = QPointF(real(-40, width + 40), real(-40, height + 40));
                ll = QPointF(real(-40, width + 40), real(-40, height + 40));
                break;
            case 2: ll = ul + (ur - ul) * between(-2, 2); break;  // flat: no area
            default: break;
            }
            tiles.push_back({ParallelogramMapping(tile, ul, ur, ll), tile.toRect()});
        }
        const int walkedNow = DrawShearedTiles(walked, source, tiles);
        tileCount += static_cast<int>(tiles.size());
        walkedCount += walkedNow;
        if (n % 5 == 0) {
            twistCount += static_cast<int>(tiles.size());
            twistsWalked += walkedNow;
        }
        // Same order as in the vector, because tiles may overlap and the later one has to win in
        // both pictures.
        for (const TPVShearedTile& tile : tiles)
            drawn.DrawPictureMapped(source, tile.Mapping, QRectF(tile.SourceRect));
        drawn.EndPainting();
        const long bad = DifferingPixels(walked, drawn);
        differing += bad;
        failedCases += bad ? 1 : 0;
        // Only the first three failing cases are described; the total is checked after the loop.
        if (bad && failedCases <= 3)
            ADD_FAILURE() << "case " << n << ": " << bad << " pixels differ on " << width << " x " << height;
    }
    EXPECT_EQ(differing, 0);
    // Qt draws only the flat and nearly flat ones.
    EXPECT_GT(walkedCount, tileCount / 2);
    // A fifth of all cases is flat by construction, hence the loose bound above; the twists are
    // held to nine tenths.
    EXPECT_GT(twistsWalked, twistCount * 9 / 10);
}
