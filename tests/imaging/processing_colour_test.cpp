// The processing component's colour operations, fill, sharpening and crops: their frame (captions, the selection,
// the finishing events) on top of the plain routines.
#include "imaging/bitmap.h"
#include "imaging/colour_adjustments.h"
#include "imaging/processing_component.h"
#include "imaging/sharpen_crop_corners.h"
#include "tests/imaging/support/test_processing_view.h"

#include <QPoint>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A component on the test's own bitmap with undo on, counting what it reports.
struct Component {
    // Picture stands before Proc because members are destroyed in reverse order: the component
    // goes first, while the bitmap it works on still exists.
    std::unique_ptr<TPVBitmap> Picture;
    std::unique_ptr<TPictavoProc> Proc;
    std::vector<int> Reports;
    int Finished = 0;

    explicit Component(std::unique_ptr<TPVBitmap> picture) : Picture(std::move(picture))
    {
        Proc = TPictavoProc::CreateForBitmap(Picture.get());
        // CreateForBitmap leaves AutoUndo off, so without this line the operations would save no
        // step and the undo counts below would stay at 0.
        Proc->AutoUndo = true;
        // Both handlers capture this, so a Component has to stay where it was built. A moved one
        // would go on counting into the old object.
        Proc->OnProgress = [this](void*, int percent) { Reports.push_back(percent); };
        Proc->OnFinishWork = [this](TPictavoProc&) { ++Finished; };
    }
};

std::unique_ptr<TPVBitmap> Filled(int width, int height, TRGB colour)
{
    auto bitmap = std::make_unique<TPVBitmap>(width, height, pv24RGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            *bitmap->GetPixel24Pointer(x, y) = colour;
    return bitmap;
}

TEST(ProcessingColourTest, OperationsSaveTheirCaptionedStepAndFinish)
{
    // The caption is built from the arguments as they were passed. Fill shows the bytes of
    // 0x123456 from high to low, 0x12 = 18, 0x34 = 52, 0x56 = 86, and Crop shows -1 and 90
    // although the 12 by 10 picture only reaches from 0 to 11 and 0 to 9.
    const struct {
        std::function<void(TPictavoProc&)> run;
        const char* caption;
    } cases[] = {
        {[](TPictavoProc& p) { p.ConvertToGray(); }, "ConvertToGray"},
        {[](TPictavoProc& p) { p.HSVvar(40, -40, 0); }, "HSVvar 40, -40, 0"},
        {[](TPictavoProc& p) { p.HistAutoEqualize(); }, "HistAutoEqualize"},
        {[](TPictavoProc& p) { p.GammaCorrect(2, 7); }, "GammaCorrect"},
        {[](TPictavoProc& p) { p.Fill(0x123456); }, "Fill (18, 52, 86)"},
        {[](TPictavoProc& p) { p.Sharpen(5, 2); }, "Sharpen 5, 2"},
        {[](TPictavoProc& p) { p.Crop(-1, 2, 3, 90); }, "Crop -1, 2, 3, 90"},
    };
    for (const auto& [run, caption] : cases) {
        // A fresh component for each case keeps the undo count, the finishing count and the
        // reports from adding up across operations.
        Component c(PatternBitmap(12, 10));
        auto original = TPVBitmap::CreateCopy(*c.Picture);
        run(*c.Proc);
        EXPECT_EQ(c.Proc->UndoCount(), 1) << caption;
        EXPECT_EQ(c.Proc->GetUndoCaption(0), QString::fromLatin1(caption));
        EXPECT_EQ(c.Finished, 1) << caption;
        // Stops the test on an empty list, since back() on an empty vector is undefined.
        ASSERT_FALSE(c.Reports.empty());
        EXPECT_EQ(c.Reports.back(), 100) << caption;
        EXPECT_FALSE(SamePixels(*c.Picture, *original)) << caption;
        c.Proc->Undo();
        EXPECT_TRUE(SamePixels(*c.Picture, *original)) << caption;
    }

    // Pure red tells the weighting apart: an even average would give 255 / 3 = 85, while 53 means
    // a red share of about 0.21.
    Component grey(Filled(3, 2, CreateRGB(255, 0, 0)));
    grey.Proc->ConvertToGray();
    EXPECT_EQ(grey.Picture->GetPixel24(2, 1), CreateRGB(53, 53, 53));

    TPVBitmap* wide = new TPVBitmap(2, 2, pvRGB48);
    // 16384 is a quarter of the 16-bit range. Gamma 2 takes the square root of that share, one
    // half, hence 32768 in blue. The mask 4 picks blue alone, so red has to keep 16384, and the
    // picture must not be brought down to 24 bits on the way.
    wide->SetPixel48(1, 1, 16384, 16384, 16384);
    Component deep{std::unique_ptr<TPVBitmap>(wide)};
    deep.Proc->GammaCorrect(2, 4);
    std::uint16_t r = 0, g = 0, b = 0;
    deep.Picture->GetPixel48(1, 1, r, g, b);
    EXPECT_EQ(deep.Picture->GetPixelFormat(), pvRGB48);
    EXPECT_EQ(r, 16384);
    EXPECT_EQ(b, 32768);
}

TEST(ProcessingColourTest, ASelectionKeepsEveryPixelOutsideIt)
{
    TestProcessingView view(TestProcessingView::Image, 30, 20);
    view.Picture().AssignImage(*PatternBitmap(30, 20));
    auto original = TPVBitmap::CreateCopy(view.Picture());
    view.SelectPolygon({QPoint(3, 2), QPoint(25, 4), QPoint(10, 17)});
    TPictavoProc proc;
    proc.SetAttachedPictavo(&view);
    proc.Fill(0xFF00FF);
    proc.HSVvar(90, 0, 0);
    proc.Sharpen(30, 4);
    // Counted so that the comparison cannot pass on an empty mask. The triangle covers (22 * 15 -
    // 2 * 7) / 2 = 158 square pixels, well above the 50 asked for below.
    int inside = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            if (view.Mask.IsPixelSet(x, y)) {
                ++inside;
                EXPECT_NE(view.Picture().GetPixel24(x, y), original->GetPixel24(x, y)) << x << ", " << y;
            } else {
                EXPECT_EQ(view.Picture().GetPixel24(x, y), original->GetPixel24(x, y)) << x << ", " << y;
            }
        }
    EXPECT_GT(inside, 50);
}

TEST(ProcessingColourTest, HistogramOfTheSelectionConvertingFirstWithoutAStep)
{
    auto bits = std::make_unique<TPVBitmap>(8, 2, pv1g);
    bits->FillRect(0, 0, 2, 1, 1);  // 3 × 2 white pixels
    Component c(std::move(bits));
    TPVHistogram histogram;
    // The refused call has to come first, because the second one converts the component's own
    // picture for good and a pv1g picture would no longer be there to refuse.
    c.Proc->AutoConvertFormat = false;
    c.Proc->GetHistogram(histogram);
    EXPECT_TRUE(histogram.empty());
    c.Proc->AutoConvertFormat = true;
    c.Proc->GetHistogram(histogram);
    EXPECT_NE(c.Picture->GetPixelFormat(), pv1g);
    ASSERT_EQ(histogram.size(), 256u);
    // The picture has 8 * 2 = 16 pixels. The 6 white ones land in the last entry and the remaining
    // 10 in the first.
    EXPECT_EQ(histogram[255].Gray, 6u);
    EXPECT_EQ(histogram[0].Gray, 10u);
    // AutoUndo is on in this component, yet reading a histogram saves nothing and raises no
    // finishing event, even when it had to change the format.
    EXPECT_EQ(c.Proc->UndoCount(), 0);
    EXPECT_EQ(c.Finished, 0);

    TestProcessingView view(TestProcessingView::Image, 10, 10);
    view.Picture().Fill(0x0000FF);  // red in the low byte
    // The arguments are left, top, width and height, so 3 * 4 = 12 of the 100 pixels count. The
    // histogram still holds the counts from above, and leftovers would show in these numbers.
    view.SelectBox(2, 2, 3, 4);
    TPictavoProc proc;
    proc.SetAttachedPictavo(&view);
    proc.GetHistogram(histogram);
    EXPECT_EQ(histogram[255].R, 12u);
    EXPECT_EQ(histogram[0].G, 12u);
}

TEST(ProcessingColourTest, CropsStayInsideThePictureAndSaveNoStepForNothing)
{
    // The whole picture, a rectangle wholly outside and an empty one: nothing at all.
    for (const InclusiveBox& box : {InclusiveBox{0, 0, 9, 7}, InclusiveBox{-5, -5, 9, 7}, InclusiveBox{10, 0, 20, 7},
                                    InclusiveBox{-9, -9, -1, -1}, InclusiveBox{4, 4, 3, 3}}) {
        Component c(PatternBitmap(10, 8));
        auto original = TPVBitmap::CreateCopy(*c.Picture);
        // The box is cut to the picture first: {-5, -5, 9, 7} becomes columns 0 to 9 and rows 0 to
        // 7, which is the whole 10 by 8 picture and so nothing to crop. {4, 4, 3, 3} ends before
        // it begins.
        c.Proc->CropToRect(box);
        EXPECT_TRUE(SamePixels(*c.Picture, *original)) << box.Left << ", " << box.Top << ", " << box.Right;
        EXPECT_EQ(c.Proc->UndoCount(), 0);
        EXPECT_EQ(c.Finished, 0);
    }
    // Partly outside: the part inside.
    Component part(PatternBitmap(10, 8));
    auto original = TPVBitmap::CreateCopy(*part.Picture);
    // Both ends are inclusive. Columns 7 to 40 are cut to 7 to 9 and rows -3 to 1 to 0 to 1,
    // leaving 3 by 2, so the new pixel (2, 1) is the old (9, 1).
    part.Proc->Crop(7, -3, 40, 1);
    ASSERT_EQ(part.Picture->GetWidth(), 3);
    ASSERT_EQ(part.Picture->GetHeight(), 2);
    EXPECT_EQ(part.Picture->GetPixel24(2, 1), original->GetPixel24(9, 1));
    EXPECT_EQ(part.Finished, 1);

    // The transparent border goes without a step; a picture all transparent or without alpha stays.
    Component border(PatternBitmap(10, 8));
    TPVBitmap& alpha = *border.Picture->GetAlphaChannel();
    alpha.Fill(0);
    border.Proc->CropTransparentBorder();
    EXPECT_EQ(border.Picture->GetWidth(), 10);
    EXPECT_EQ(border.Picture->GetHeight(), 8);
    EXPECT_EQ(border.Finished, 0);
    // The two pixels span columns 3 to 5 and rows 2 to 6, hence 3 by 5. An alpha of 9 is enough to
    // count as visible, and the old (3, 2) becomes the new corner.
    alpha.SetPixel8(3, 2, 255);
    alpha.SetPixel8(5, 6, 9);
    border.Proc->CropTransparentBorder();
    EXPECT_EQ(border.Picture->GetWidth(), 3);
    EXPECT_EQ(border.Picture->GetHeight(), 5);
    EXPECT_EQ(border.Picture->GetAlphaPixel(0, 0), 255);
    EXPECT_EQ(border.Picture->GetAlphaPixel(2, 4), 9);
    EXPECT_EQ(border.Picture->GetPixel24(0, 0), original->GetPixel24(3, 2));
    // The crop goes through without a step although AutoUndo is on, and AutoUndo must still be on
    // afterwards.
    EXPECT_EQ(border.Proc->UndoCount(), 0);
    EXPECT_TRUE(border.Proc->AutoUndo);

    Component opaque(PatternBitmap(10, 8));
    opaque.Proc->CropTransparentBorder();
    EXPECT_TRUE(SamePixels(*opaque.Picture, *original));
}

TEST(ProcessingColourTest, SharpenWithWindowOneOrOnOneRowLeavesThePicture)
{
    // The amount of 50 is far from zero, so it is the window of 1, the single column or the single
    // row that leaves nothing to do. On 12 by 10 pixels with a window of 2 the first test sees a
    // change.
    for (const auto& [width, height, window] : {std::tuple{20, 20, 1}, {1, 100, 2}, {100, 1, 5}}) {
        Component c(PatternBitmap(width, height));
        auto original = TPVBitmap::CreateCopy(*c.Picture);
        c.Proc->Sharpen(50, window);
        EXPECT_TRUE(SamePixels(*c.Picture, *original)) << width << " x " << height << " window " << window;
    }
}

}  // namespace
