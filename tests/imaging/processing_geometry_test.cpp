// The processing component's operations on the whole picture: flip, rotation, canvas size and resampling, the soft
// shadow and the colour reductions, with their undo captions and finishing events; and the resampling that they reach:
// progress only on the component's thread, and large reductions that keep their colours.
#include "imaging/bitmap.h"
#include "imaging/filtered_resampling.h"
#include "imaging/processing_component.h"
#include "tests/imaging/support/test_processing_view.h"
#include "tests/support/program_test.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <thread>
#include <vector>

namespace {

// SetPixel24 takes red from the high byte: 0x3C7DB4 gives red 0x3C. That is the reverse of
// SetBackground, where 0x0000FF is red.
void FillColour(TPVBitmap& bitmap, std::uint32_t colour)
{
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            bitmap.SetPixel24(x, y, colour);
}

/// A component with AutoUndo on and room for many steps, counting its finishing events and its reports of 100.
struct Recorded {
    // Holds a reference to the caller's bitmap, which has to outlive this object. The handlers
    // capture this, so a Recorded must not be moved after it is built.
    explicit Recorded(TPVBitmap& picture) : proc(TPictavoProc::CreateForBitmap(&picture))
    {
        proc->AutoUndo = true;
        // The default limit of 1 would keep just the last step, and the caption test looks at
        // nine.
        proc->SetUndoLimit(20);
        proc->OnFinishWork = [this](TPictavoProc&) { ++finished; };
        proc->OnProgress = [this](void*, int percent) { hundreds += percent == 100; };
    }
    std::unique_ptr<TPictavoProc> proc;
    int finished = 0;
    int hundreds = 0;
};

TEST(ProcessingGeometry, SavesEachOperationsStepUnderItsCaption)
{
    auto picture = PatternBitmap(12, 8);
    Recorded r(*picture);
    TPictavoProc& proc = *r.proc;
    proc.Flip(0);
    proc.Flip(1);
    proc.Rotate(90, 1);
    proc.Rotate(12.345, 0);
    proc.ImageResize(14, 10);
    proc.Resample(100, -1);
    proc.AddSoftShadow();
    proc.ConvertToPalette(16, {});
    proc.ConvertTo(2);
    // Listed from the newest step to the oldest, because index 0 of GetUndoCaption is the step
    // saved last. The angle is shown with two decimals and without the second argument.
    const std::vector<QString> captions = {
        "ConvertTo 2",  "ConvertToPalette", "AddSoftShadow", "Resample 100, -1", "ImageResize 14,10", "Rotate 12.35",
        "Rotate 90.00", "Flip V",           "Flip H"};
    // Must hold before the loop, which uses the undo count to index the list of captions.
    ASSERT_EQ(proc.UndoCount(), static_cast<int>(captions.size()));
    for (int i = 0; i < proc.UndoCount(); ++i)
        EXPECT_EQ(proc.GetUndoCaption(i), captions[i]);
    // Nine operations give ten events because Resample raises two.
    EXPECT_EQ(r.finished, 10) << "Resample finishes twice";
}

TEST(ProcessingGeometry, RotatesByQuarterTurnsExactlyAndTakesAnglesBeyondAWholeTurn)
{
    auto picture = PatternBitmap(3, 2);
    auto original = TPVBitmap::CreateCopy(*picture);
    auto proc = TPictavoProc::CreateForBitmap(picture.get());
    // A positive angle turns counterclockwise: the new pixel (0, 0) is the old (2, 0), so the top
    // right corner moves to the top left. The check is exact, with no tolerance for blended
    // pixels.
    proc->Rotate(90, 1);
    ASSERT_EQ(picture->GetWidth(), 2);
    ASSERT_EQ(picture->GetHeight(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(picture->GetPixel24(x, y), original->GetPixel24(2 - y, x)) << x << "," << y;

    // 400 degrees turn as 40 do.
    auto a = PatternBitmap(30, 20);
    auto b = PatternBitmap(30, 20);
    TPictavoProc::CreateForBitmap(a.get())->Rotate(400, 1, 0xFFFFFF);
    TPictavoProc::CreateForBitmap(b.get())->Rotate(40, 1, 0xFFFFFF);
    // Without this check two rotations that did nothing would also compare equal.
    EXPECT_NE(a->GetWidth(), 30);
    EXPECT_TRUE(SamePixels(*a, *b));

    // The component's background fills the corners unless a colour is given.
    auto c = PatternBitmap(30, 20);
    auto proc2 = TPictavoProc::CreateForBitmap(c.get());
    proc2->SetBackground(0x0000FF);
    proc2->Rotate(45, 0);
    // TPVRGB lists blue first, so {0, 0, 255} is the red that SetBackground was given as 0x0000FF.
    EXPECT_EQ(c->GetPixel24(0, 0), (TPVRGB{0, 0, 255}));
}

TEST(ProcessingGeometry, ResamplesToTheSizeRulesAndLeavesThePictureForNoSize)
{
    struct Case {
        int width, height;
        bool fit;
        int expectedWidth, expectedHeight;
    };
    // With -1 the height follows the width: 300 * 100 / 400 = 75. Fitting into 100 by 100 takes
    // the smaller factor, 0.25, and gives the same size. -50 by 20 comes out as 50 by 20, and two
    // negative values are no size at all, so the picture keeps its 400 by 300.
    for (const Case& c : {Case{100, -1, false, 100, 75}, Case{100, 100, true, 100, 75}, Case{-50, 20, false, 50, 20},
                          Case{-5, -5, false, 400, 300}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        auto picture = PatternBitmap(400, 300);
        Recorded r(*picture);
        r.proc->Resample(c.width, c.height, rfNone, c.fit);
        EXPECT_EQ(picture->GetWidth(), c.expectedWidth);
        EXPECT_EQ(picture->GetHeight(), c.expectedHeight);
        EXPECT_EQ(r.proc->UndoCount(), 1) << "the step is saved before the size is known";
        // Only the refused case keeps the width of 400. It saves a step but raises no finishing
        // event and no report of 100; the other cases have two of each.
        const bool refused = c.expectedWidth == 400;
        EXPECT_EQ(r.finished, refused ? 0 : 2);
        EXPECT_EQ(r.hundreds, refused ? 0 : 2);
        if (refused) {
            auto original = PatternBitmap(400, 300);
            EXPECT_TRUE(SamePixels(*picture, *original));
        }
    }

    // ResampleTo leaves the picture and fills the target.
    auto picture = PatternBitmap(40, 30);
    auto proc = TPictavoProc::CreateForBitmap(picture.get());
    TPVBitmap target;
    // A height of 0 keeps the source's 30 rows. Following the width would have given 15.
    EXPECT_TRUE(proc->ResampleTo(target, 20, 0, rfTriangle));
    EXPECT_EQ(target.GetWidth(), 20);
    EXPECT_EQ(target.GetHeight(), 30);
    EXPECT_EQ(picture->GetWidth(), 40);
    EXPECT_FALSE(proc->ResampleTo(target, -1, -1));
}

TEST(ProcessingGeometry, ChangesTheCanvasAtTheAlignmentWithTheBackgroundAndTheFillAlpha)
{
    auto picture = std::make_unique<TPVBitmap>(4, 2, pv24RGB);
    FillColour(*picture, 0x00FF00);
    auto proc = TPictavoProc::CreateForBitmap(picture.get());
    proc->SetBackground(0xFF0000);  // blue as a TColor
    // Alignment 1, 1 centres the old picture: (8 - 4) / 2 = 2 columns on the left and (6 - 2) / 2
    // = 2 rows above, so it fills columns 2 to 5 and rows 2 to 3. The new area is opaque, so no
    // alpha channel is made.
    proc->ImageResize(8, 6, 1, 1, 255);
    ASSERT_EQ(picture->GetWidth(), 8);
    ASSERT_EQ(picture->GetHeight(), 6);
    EXPECT_FALSE(picture->HasAlphaChannel());
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool old = x >= 2 && x < 6 && y >= 2 && y < 4;
            EXPECT_EQ(picture->GetPixel24(x, y), old ? (TPVRGB{0, 255, 0}) : (TPVRGB{255, 0, 0})) << x << "," << y;
        }

    // Adds a border one pixel wide on each side. Its alpha of 0 calls for a channel, in which the
    // old 8 by 6 picture, from (1, 1) to (8, 6), must be set to 255.
    proc->ImageResize(10, 8, 1, 1, 0);
    ASSERT_TRUE(picture->HasAlphaChannel());
    EXPECT_EQ(picture->GetAlphaPixel(0, 0), 0);
    EXPECT_EQ(picture->GetAlphaPixel(9, 7), 0);
    EXPECT_EQ(picture->GetAlphaPixel(1, 1), 255);
    EXPECT_EQ(picture->GetAlphaPixel(8, 6), 255);

    // Neither a width of 0 nor the size the picture already has changes it.
    proc->ImageResize(0, 5);
    proc->ImageResize(10, 8);
    EXPECT_EQ(picture->GetWidth(), 10);
}

TEST(ProcessingGeometry, ComposesTheShadowOfAGreyPictureAfterMakingItColour)
{
    TPVBitmap picture(20, 20, pv8g);
    picture.Fill(255);
    // An opaque white square from 5 to 14 in both directions on a transparent ground, so there is
    // a shape that can throw a shadow.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            picture.SetAlphaPixel(x, y, x >= 5 && x < 15 && y >= 5 && y < 15 ? 255 : 0);
    auto proc = TPictavoProc::CreateForBitmap(&picture);
    proc->AddSoftShadow(1.5, 3, 3, false, 0x0000FF, 100);
    ASSERT_EQ(picture.GetPixelFormat(), pv24RGB);
    EXPECT_EQ(picture.GetAlphaPixel(5, 5), 255) << "an opaque pixel keeps its alpha";
    EXPECT_EQ(picture.GetPixel24(5, 5), (TPVRGB{255, 255, 255}));
    // Moved by 3 and 3 the square covers 8 to 17. Pixel (16, 16) is inside that but outside the
    // white square, so only the shadow shows there. (1, 1) is too far away for the blur to reach.
    EXPECT_EQ(picture.GetPixel24(16, 16), (TPVRGB{0, 0, 255})) << "the shadow colour under the picture's corner";
    EXPECT_GT(picture.GetAlphaPixel(16, 16), 0);
    EXPECT_EQ(picture.GetAlphaPixel(1, 1), 0);
}

TEST(ProcessingColourReduction, DithersThresholdsAndQuantizesTheWholePicture)
{
    // The ordered-dither matrix, row by row; a pixel is white when its level exceeds M[x mod 8][y mod 8].
    static constexpr std::array<std::array<int, 8>, 8> M = {{{0, 32, 8, 40, 2, 34, 10, 42},
                                                             {48, 16, 56, 24, 50, 18, 58, 26},
                                                             {12, 44, 4, 36, 14, 46, 6, 38},
                                                             {60, 28, 52, 20, 62, 30, 54, 22},
                                                             {3, 35, 11, 43, 1, 33, 9, 41},
                                                             {51, 19, 59, 27, 49, 17, 57, 25},
                                                             {15, 47, 7, 39, 13, 45, 5, 37},
                                                             {63, 31, 55, 23, 61, 29, 53, 21}}};
    struct Case {
        std::uint32_t colour;
        int level;  ///< 64 for all white
    };
    // Level 32 turns the 32 cells from 0 to 31 white, half of the matrix. Level 62 leaves just the
    // cells 62 and 63 black, 8 pixels in the 16 by 16 picture, and 64 exceeds the highest cell,
    // 63.
    for (const Case& c : {Case{0x808080, 32}, Case{0xFBFBFB, 64}, Case{0xFAFAFA, 62}}) {
        SCOPED_TRACE(c.colour);
        TPVBitmap picture(16, 16, pv24RGB);
        FillColour(picture, c.colour);
        auto proc = TPictavoProc::CreateForBitmap(&picture);
        proc->ConvertTo(2, false);
        ASSERT_EQ(picture.GetPixelFormat(), pv1g);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(picture.GetPixelAsRGB(x, y).r, c.level > M[x % 8][y % 8] ? 255 : 0) << x << "," << y;
    }

    // More than 1024 colours changes nothing, but the step and the finishing event come.
    auto picture = PatternBitmap(10, 10);
    Recorded r(*picture);
    r.proc->ConvertTo(2000);
    EXPECT_TRUE(SamePixels(*picture, *PatternBitmap(10, 10)));
    EXPECT_EQ(r.proc->UndoCount(), 1);
    EXPECT_EQ(r.finished, 1);

    std::array<TRGB, 16> palette{};
    // Zero colours is refused before anything happens. Unlike the call with 2000, it adds neither
    // a step nor a finishing event, so both counts stay at 1.
    r.proc->ConvertToPalette(0, palette);
    EXPECT_EQ(r.proc->UndoCount(), 1);
    EXPECT_EQ(r.finished, 1);

    // Fills the first 8 entries of the palette with the colours used. The search below is limited
    // to those entries, so a pixel that matched a leftover further on would not count.
    r.proc->ConvertToPalette(8, palette);
    std::set<std::uint32_t> colours;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const TPVRGB p = picture->GetPixel24(x, y);
            colours.insert(p.r << 16 | p.g << 8 | p.b);
            EXPECT_NE(std::find(palette.begin(), palette.begin() + 8, p), palette.begin() + 8);
        }
    // At most 8, since some palette entries may go unused.
    EXPECT_LE(colours.size(), 8u);
    EXPECT_EQ(picture->GetPixelFormat(), pv24RGB);

    // The value 9 marks the entries that are not written: two colours have to set entries 0 and 1
    // to black and white and leave the third alone.
    palette.fill(TRGB{9, 9, 9});
    r.proc->ConvertToPalette(2, palette, true);
    EXPECT_EQ(picture->GetPixelFormat(), pv1g);
    EXPECT_EQ(palette[0], (TRGB{0, 0, 0}));
    EXPECT_EQ(palette[1], (TRGB{255, 255, 255}));
    EXPECT_EQ(palette[2], (TRGB{9, 9, 9}));
}

// A handler that moves a progress bar must be called on the component's thread only, and with values that rise.
TEST(ProcessingResampling, ReportsEveryProgressOnTheComponentsThread)
{
    TPVBitmap picture(6000, 4000, pv24RGB);
    for (int y = 0; y < 4000; y += 97)
        picture.SetPixel24(y % 6000, y, 0xFFFFFF);
    auto proc = TPictavoProc::CreateForBitmap(&picture);
    std::set<std::thread::id> threads;
    std::vector<int> values;
    // The set and the list are filled without a lock, in keeping with the rule under test that the
    // reports come on the calling thread.
    proc->OnProgress = [&](void* sender, int percent) {
        EXPECT_EQ(sender, proc.get());
        threads.insert(std::this_thread::get_id());
        values.push_back(percent);
    };
    proc->Resample(1500, 1000, rfTriangle);
    EXPECT_EQ(picture.GetWidth(), 1500);
    EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
    ASSERT_GT(values.size(), 50u);
    // Equal neighbours are allowed, and 100 comes twice, in step with the two finishing events of
    // Resample.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_EQ(values.back(), 100);
    EXPECT_EQ(std::count(values.begin(), values.end(), 100), 2);
}

// While an operation lets events through, a handler that starts another operation or applies a step is refused.
class ProcessingInTheProgram : public ProgramTest {};

TEST_F(ProcessingInTheProgram, LetsEventsThroughWithoutBeingEnteredAgain)
{
    // Long enough for the event loop's interval to pass more than once.
    auto picture = PatternBitmap(6000, 4000);
    auto expected = TPVBitmap::CreateCopy(*picture);
    // The reference comes from a component without handlers, so nothing can get between its steps.
    TPictavoProc::CreateForBitmap(expected.get())->Resample(1500, 1000, rfTriangle);

    auto proc = TPictavoProc::CreateForBitmap(picture.get());
    proc->AutoUndo = true;
    proc->SetUndoLimit(5);
    bool running = true;
    bool scheduled = false;
    bool ranDuringTheOperation = false;
    proc->OnProgress = [&](void*, int) {
        if (scheduled)
            return;
        scheduled = true;
        // A timer of 0 fires only when events are processed. If that happens inside Resample,
        // running is still true. The scheduled flag keeps the many progress reports from posting
        // more than one.
        QTimer::singleShot(0, [&] {
            ranDuringTheOperation = running;
            // Each of the three would leave a trace if it were let in: a flipped or cleared
            // picture, or one put back to its size before the resampling.
            proc->Flip(0);
            proc->Undo();
            proc->Clear();
        });
    };
    proc->Resample(1500, 1000, rfTriangle);
    running = false;
    // Without this the test could pass with the timer unfired, and the refusal would not have been
    // tried.
    ASSERT_TRUE(ranDuringTheOperation) << "the events went through while the picture was being resampled";
    EXPECT_TRUE(SamePixels(*picture, *expected));
    // Only Resample's own step is there; Flip and Clear would have added theirs.
    EXPECT_EQ(proc->UndoCount(), 1);
}

// From a reduction of 512 to 1 on, the stated weights all round to 0: such pictures keep their colour.
TEST(ProcessingResampling, ReducesFarWithoutLosingTheColour)
{
    struct Case {
        int width, height, toWidth, toHeight;
    };
    // The widths shrink by about 667 and 600 to 1. With 256 as the full weight, a source pixel's
    // share at 667 to 1 is about 256 / 667 = 0.38, which rounds to 0. The second case also shrinks
    // the height, by 200 to 1.
    for (const Case& c : {Case{20000, 2, 30, 2}, Case{30000, 200, 50, 1}}) {
        SCOPED_TRACE(c.width);
        TPVBitmap plain(c.width, c.height, pv24RGB);
        FillColour(plain, 0x3C7DB4);
        auto proc = TPictavoProc::CreateForBitmap(&plain);
        proc->Resample(c.toWidth, c.toHeight, rfLanczos3);
        ASSERT_EQ(plain.GetWidth(), c.toWidth);
        ASSERT_EQ(plain.GetHeight(), c.toHeight);
        for (int y = 0; y < c.toHeight; ++y)
            for (int x = 0; x < c.toWidth; ++x) {
                const TPVRGB p = plain.GetPixel24(x, y);
                // A tolerance of 1 leaves room for rounding.
                ASSERT_NEAR(p.r, 0x3C, 1) << x;
                ASSERT_NEAR(p.g, 0x7D, 1) << x;
                ASSERT_NEAR(p.b, 0xB4, 1) << x;
            }

        TPVBitmap gradient(c.width, c.height, pv24RGB);
        for (int y = 0; y < c.height; ++y) {
            std::uint8_t* row = gradient.Scanline(y);
            // Runs from 20 on the left to 234 on the right: 20 + 19999 * 215 / 20000 is 234 in
            // whole numbers.
            for (int x = 0; x < c.width; ++x)
                row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = static_cast<std::uint8_t>(20 + x * 215 / c.width);
        }
        TPictavoProc::CreateForBitmap(&gradient)->Resample(c.toWidth, c.toHeight, rfLanczos3);
        int previous = 0;
        for (int x = 0; x < c.toWidth; ++x) {
            const int grey = gradient.GetPixel24(x, 0).g;
            // The Lanczos filter has negative lobes and may undershoot, so the lower bound is 15
            // and not 20, and the next check lets a value fall 2 below its left neighbour.
            EXPECT_GE(grey, 15) << x;
            EXPECT_GE(grey + 2, previous) << x;
            previous = grey;
        }
    }

    // Beyond what finer weights can hold, each target pixel takes its nearest source pixel.
    const auto lists = BuildContributions(100000, 2, rfLanczos3);
    ASSERT_EQ(lists.size(), 2u);
    ASSERT_EQ(lists[0].size(), 1u);
    EXPECT_EQ(lists[0][0].Pixel, 0);
    EXPECT_EQ(lists[0][0].Weight, 256);
    ASSERT_EQ(lists[1].size(), 1u);
    EXPECT_EQ(lists[1][0].Pixel, 99999);
}

}  // namespace
