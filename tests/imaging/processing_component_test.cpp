// The processing component's frame: attachment to a view, a bitmap or a raster image; the undo and redo lists with
// every kind of step, through a view of the tests' own; the rectangle and mask of a selection and the write-back
// through the mask; where picture steps are kept.
#include "imaging/bitmap.h"
#include "imaging/processing_component.h"
#include "imaging/raster_image.h"
#include "imaging/selection_mask.h"
#include "tests/imaging/support/test_processing_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A format mask with no bit set. The tests pass it where the picture may keep whatever format it
// has.
constexpr std::uint16_t kAnyFormat = 0;

// A format mask holds one bit per pixel format, at the position given by the enum's value. The
// 16-bit result has room for values from 0 to 15.
std::uint16_t Only(TPVPixelFormat format)
{
    return static_cast<std::uint16_t>(1u << format);
}

// An operation in the component's frame that inverts every byte of its rectangle, and notes what it was given.
struct InvertingOperation {
    // The -1 values cannot come from a real run, so a test can tell an operation that was refused
    // from one that was given an empty rectangle at 0.
    int Width = -1, Height = -1;
    int X1 = -1, Y1 = -1, X2 = -1, Y2 = -1;
    bool Ran = false;

    void Run(TPictavoProc& proc, const QString& caption = QStringLiteral("Invert"))
    {
        int x1, y1, x2, y2;
        TPVBitmap* picture = nullptr;
        TPVMask* mask = nullptr;
        // On a refusal the operation leaves at once, without EndImageProcessing and without a
        // finishing event. An undo step may have been saved by then, as the refusal test further
        // down shows.
        if (!proc.BeginImageProcessing(Only(pv24RGB), x1, y1, x2, y2, caption, picture, mask))
            return;
        Ran = true;
        Width = picture->GetWidth();
        Height = picture->GetHeight();
        X1 = x1, Y1 = y1, X2 = x2, Y2 = y2;
        for (int y = y1; y < y2; ++y) {
            std::uint8_t* row = picture->Scanline(y);
            // x2 and y2 lie just past the rectangle. Only 24-bit pictures get this far, so a pixel
            // is three bytes: for a rectangle from 0 to 10 the loop inverts bytes 0 to 29 and
            // leaves any padding of the row alone.
            for (int i = x1 * 3; i < x2 * 3; ++i)
                row[i] = static_cast<std::uint8_t>(~row[i]);
        }
        // Hands back the very picture and mask that BeginImageProcessing filled in. With a
        // selection this is what brings the result into the view's picture, so it has to come
        // before DoFinishWork, whose handler may look at that picture.
        proc.EndImageProcessing(picture, mask);
        proc.DoFinishWork();
    }
};

TEST(ProcessingComponent, KeepsAtMostUndoLimitStepsAndRestoresTheSameStepAsOftenAsAsked)
{
    auto picture = PatternBitmap(8, 6);
    auto original = TPVBitmap::CreateCopy(*picture);
    auto proc = TPictavoProc::CreateForBitmap(picture.get());
    EXPECT_FALSE(proc->AutoUndo);
    proc->AutoUndo = true;
    EXPECT_EQ(proc->GetUndoLimit(), 1);

    InvertingOperation invert;
    // Each run saves the picture as it was before the inversion. With a limit of 1 the new step
    // pushes out the previous one, so the count stays at 1.
    for (int i = 0; i < 3; ++i) {
        invert.Run(*proc);
        EXPECT_EQ(proc->UndoCount(), 1);
    }
    EXPECT_EQ(proc->GetUndoCaption(0), "Invert");
    // An index past the last step gives an empty caption.
    EXPECT_EQ(proc->GetUndoCaption(1), "");
    // Three inversions: the step holds the picture after two, which is the original.
    EXPECT_FALSE(SamePixels(*picture, *original));
    proc->Undo(false);
    EXPECT_TRUE(SamePixels(*picture, *original));
    invert.Run(*proc);  // replaces the step by the original again
    // Black here and white below make sure that each Undo has something to put right. Had the
    // first Undo used up the step, the picture would stay white after the second.
    picture->Fill(0);
    proc->Undo(false);
    EXPECT_TRUE(SamePixels(*picture, *original));
    picture->Fill(0xFFFFFF);
    proc->Undo(false);
    EXPECT_TRUE(SamePixels(*picture, *original)) << "the step stays in its list";
    EXPECT_EQ(proc->UndoCount(), 1);
    proc->ClearUndo();
    EXPECT_FALSE(proc->CanUndo());
}

TEST(ProcessingComponent, UndoAtAppliesThatStepAndGivesTheRedoStepItsKindAndTag)
{
    auto picture = PatternBitmap(4, 4);
    auto proc = TPictavoProc::CreateForBitmap(picture.get());
    proc->SetUndoLimit(3);
    std::vector<std::unique_ptr<TPVBitmap>> states;
    // Saves steps by hand with AutoUndo still off: that flag concerns the steps that operations
    // save themselves. The states are 0x101010, 0x202020 and 0x303030 with the tags 10, 11 and 12,
    // since a step takes the value UndoTag has when it is saved.
    for (int i = 0; i < 3; ++i) {
        picture->Fill(0x101010 * (i + 1));
        states.push_back(TPVBitmap::CreateCopy(*picture));
        proc->UndoTag = 10 + i;
        proc->SaveUndoCaptioned(QStringLiteral("Step %1").arg(i));
    }
    picture->Fill(0xABCDEF);
    auto current = TPVBitmap::CreateCopy(*picture);

    // Step 1 is the middle one of three, so the picture must become 0x202020. The true asks for a
    // redo step that holds the picture from just before, 0xABCDEF; the three undo steps stay in
    // their list.
    proc->UndoAt(1, true);
    EXPECT_TRUE(SamePixels(*picture, *states[1]));
    EXPECT_EQ(proc->UndoCount(), 3);
    ASSERT_EQ(proc->RedoCount(), 1);
    EXPECT_EQ(proc->GetRedoCaption(0), "");
    EXPECT_EQ(proc->GetUndoCaption(1), "Step 1");
    EXPECT_EQ(proc->GetUndoSource(0), pvuImage);
    // The valid indices are 0 to 2. Index 3 answers pvuUnknown.
    EXPECT_EQ(proc->GetUndoSource(3), pvuUnknown);

    // The starting values are all wrong answers, so the checks after Redo fail if the handler is
    // not called.
    int tag = -1;
    TPVUndoSource kind = pvuUnknown;
    bool isUndo = true;
    // A picture step reaches the handler as a bitmap, with no stream. Setting handled to false
    // leaves the restoring to the component.
    proc->OnUndoRedo = [&](TPictavoProc&, bool undo, TPVUndoSource source, TPVBitmap* stored, TPVStream* stream,
                           int stepTag, bool& handled) {
        isUndo = undo, kind = source, tag = stepTag;
        EXPECT_NE(stored, nullptr);
        EXPECT_EQ(stream, nullptr);
        handled = false;
    };
    proc->Redo();
    EXPECT_FALSE(isUndo);
    EXPECT_EQ(kind, pvuImage);
    // UndoTag itself still holds 12 from the loop. The 11 shows that the redo step took its tag
    // from the step that was applied.
    EXPECT_EQ(tag, 11);
    EXPECT_TRUE(SamePixels(*picture, *current));

    // A handler that takes the step leaves the picture alone.
    proc->OnUndoRedo = [](TPictavoProc&, bool, TPVUndoSource, TPVBitmap*, TPVStream*, int, bool& handled) {
        handled = true;
    };
    proc->Undo();
    EXPECT_TRUE(SamePixels(*picture, *current));

    // Three undo steps make 3 the first index out of range, and -1 lies before the redo list. Both
    // calls have to leave the picture as it is.
    proc->UndoAt(3);  // out of range
    proc->RedoAt(-1);
    EXPECT_TRUE(SamePixels(*picture, *current));
}

TEST(ProcessingComponent, StoresNoPictureStepOfATinyPictureAndNothingWithLimitZero)
{
    auto tiny = PatternBitmap(1, 1);
    auto proc = TPictavoProc::CreateForBitmap(tiny.get());
    std::vector<TPVUndoSource> raised;
    // SaveUndo raises this event even when it stores nothing afterwards, so the list grows for the
    // 1 by 1 picture and for pvuUnknown while the undo count stays at 0.
    proc->OnSaveUndo = [&](TPictavoProc&, TPVUndoSource source) { raised.push_back(source); };
    proc->SaveUndo(pvuImage);
    EXPECT_EQ(proc->UndoCount(), 0);
    EXPECT_EQ(raised, std::vector<TPVUndoSource>{pvuImage});
    proc->SaveUndo(pvuUnknown);
    EXPECT_EQ(proc->UndoCount(), 0);
    EXPECT_EQ(raised.size(), 2u);
    proc->SaveUndoCaptioned(QStringLiteral("Tiny"));
    EXPECT_EQ(raised.size(), 2u) << "a captioned step checks the size first";

    auto picture = PatternBitmap(6, 6);
    // From here on the picture is large enough to be stored, which leaves the limit of 0 as the
    // reason for the empty list.
    proc->SetAttachedBitmap(picture.get());
    proc->AutoUndo = true;
    proc->SetUndoLimit(0);
    raised.clear();
    int finished = 0;
    proc->OnFinishWork = [&](TPictavoProc&) { ++finished; };
    // A background colour has red in its low byte, so 0x0000FF must show up as r = 255 after
    // Clear.
    proc->SetBackground(0x0000FF);
    proc->Clear();
    EXPECT_EQ(picture->GetPixel24(3, 3).r, 255) << "the operation runs";
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(proc->UndoCount(), 0);
    // With a limit of 0 the event is not raised either, unlike for the tiny picture above.
    EXPECT_TRUE(raised.empty());
}

TEST(ProcessingComponent, ABoxSelectionIsProcessedAsAPictureOfItsOwnAndNothingOutsideChanges)
{
    TestProcessingView view;
    view.Layers[0].Picture = PatternBitmap(40, 30);
    auto before = TPVBitmap::CreateCopy(view.Picture());
    // The box is given as left, top, width and height. It spans columns 5 to 14 and rows 5 to 24,
    // and GetReSel reports the far edges as 15 and 25, one past the last pixel.
    view.SelectBox(5, 5, 10, 20);
    TPictavoProc proc;
    proc.SetAttachedPictavo(&view);
    EXPECT_EQ(proc.WorkBitmap(), &view.Picture());

    int x1, y1, x2, y2, count;
    std::span<const QPoint> points;
    TPVMask* mask = nullptr;
    EXPECT_TRUE(proc.GetReSel(x1, y1, x2, y2, points, count, mask));
    EXPECT_EQ(mask, &view.Mask);
    EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{5, 5, 15, 25}));
    // The selection is a polygon, and a box has four corners.
    EXPECT_EQ(count, 4);

    InvertingOperation invert;
    invert.Run(proc);
    EXPECT_EQ(invert.Width, 10);
    EXPECT_EQ(invert.Height, 20);
    // The operation sees the box cut out as a picture of its own, so its rectangle starts at 0, 0.
    // Pixel (0, 0) there is (5, 5) in the view.
    EXPECT_EQ((std::vector<int>{invert.X1, invert.Y1, invert.X2, invert.Y2}), (std::vector<int>{0, 0, 10, 20}));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 5 && x < 15 && y >= 5 && y < 25;
            const TPVRGB was = before->GetPixel24(x, y);
            const TPVRGB now = view.Picture().GetPixel24(x, y);
            // ASSERT instead of EXPECT ends the test at the first wrong pixel, where a shifted
            // write-back would otherwise report hundreds.
            ASSERT_EQ(now.r, inside ? 255 - was.r : was.r) << x << "," << y;
            ASSERT_EQ(now.b, inside ? 255 - was.b : was.b) << x << "," << y;
        }
    EXPECT_GE(view.UpdateCount, 1);
    EXPECT_GE(view.ImageChangeCount, 1);
    EXPECT_EQ(proc.UndoCount(), 1) << "a component made without a bitmap saves steps";
    // The step covers the picture and not just the box, so the comparison takes in the pixels
    // outside the selection too.
    proc.Undo();
    EXPECT_TRUE(SamePixels(view.Picture(), *before));

    // Without a current selection the whole picture is processed, the mask still given.
    view.Deselect();
    // False means that no selection is current. The rectangle is then the full picture, 0, 0, 40,
    // 30, and the mask pointer is set all the same.
    EXPECT_FALSE(proc.GetReSel(x1, y1, x2, y2, points, count, mask));
    EXPECT_EQ(mask, &view.Mask);
    EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{0, 0, 40, 30}));
}

TEST(ProcessingComponent, APolygonSelectionWritesBackOnlyInsideTheMaskWithItsAlphaValues)
{
    TestProcessingView view;
    view.Layers[0].Picture = PatternBitmap(40, 30);
    TPVBitmap& picture = view.Picture();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            picture.SetAlphaPixel(x, y, static_cast<std::uint8_t>(100 + x));
    auto before = TPVBitmap::CreateCopy(picture);
    view.SelectPolygon({QPoint(10, 2), QPoint(30, 20), QPoint(2, 25)});
    TPictavoProc proc;
    proc.SetAttachedPictavo(&view);

    int x1, y1, x2, y2;
    TPVBitmap* processed = nullptr;
    TPVMask* mask = nullptr;
    ASSERT_TRUE(proc.BeginImageProcessing(kAnyFormat, x1, y1, x2, y2, QStringLiteral("Paint"), processed, mask));
    // A selection is processed in a separate picture. Painting that one must not touch the view's
    // picture before EndImageProcessing.
    ASSERT_NE(processed, &picture);
    EXPECT_EQ(processed->GetAlphaPixel(0, 0), before->GetAlphaPixel(mask->X1, mask->Y1))
        << "the box's alpha goes along";
    // Paints the whole bounding box, including the corners outside the triangle. The mask has to
    // hold those back when the result is written.
    processed->Fill(0x00FF00);
    // 7 lies outside the range 100 to 139 of the original alpha, so a written value cannot be
    // mistaken for a kept one.
    processed->AlphaChannel->Fill(7);
    proc.EndImageProcessing(processed, mask);

    int inside = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool selected = view.Mask.IsPixelSet(x, y);
            inside += selected;
            const TPVRGB now = picture.GetPixel24(x, y);
            const TPVRGB was = before->GetPixel24(x, y);
            ASSERT_EQ(now.g, selected ? 255 : was.g) << x << "," << y;
            ASSERT_EQ(now.r, selected ? 0 : was.r) << x << "," << y;
            ASSERT_EQ(picture.GetAlphaPixel(x, y), selected ? 7 : before->GetAlphaPixel(x, y)) << x << "," << y;
        }
    // The triangle covers (20 * 23 + 18 * 8) / 2 = 302 square pixels. Without this check an empty
    // mask would pass the loop above.
    EXPECT_GT(inside, 100);
    // The channel now holds 7 and values from 100 to 139, so Full has to read false.
    EXPECT_FALSE(picture.AlphaChannel->Full);
}

TEST(ProcessingComponent, FollowsTheViewAndLetsGoOfIt)
{
    auto view = std::make_unique<TestProcessingView>();
    TPictavoProc proc;
    proc.SetAttachedPictavo(view.get());
    EXPECT_EQ(view->Registered(), 1);

    // The background is the view's.
    view->Background = 0x123456;
    EXPECT_EQ(proc.GetBackground(), 0x123456u);
    proc.SetBackground(0x654321);
    EXPECT_EQ(view->Background, 0x654321u);

    // The component follows a change of the current layer without being attached again: WorkBitmap
    // has to be the new layer's picture straight away.
    const int second = view->AddLayer(12, 9, pv24RGB);
    view->SetCurrentLayer(second);
    EXPECT_EQ(proc.WorkBitmap(), view->Layers[second].Picture.get());

    proc.SetAttachedPictavo(nullptr);
    EXPECT_EQ(view->Registered(), 0);
    // After detaching, the component works on an empty bitmap instead of none, so WorkBitmap can
    // still be used without a null check.
    ASSERT_NE(proc.WorkBitmap(), nullptr);
    EXPECT_NE(proc.WorkBitmap(), view->Layers[second].Picture.get());
    EXPECT_TRUE(proc.WorkBitmap()->IsEmpty());
    // 0x654321 went into the view alone. Once detached, the component shows its own colour, which
    // was not touched.
    EXPECT_EQ(proc.GetBackground(), 0u) << "the component's own colour again";

    // A bitmap or raster image set to none while a view is attached keeps the view but stops following it; the
    // view's end still reaches the component, which is then left with an empty bitmap of its own.
    for (const bool raster : {false, true}) {
        auto going = std::make_unique<TestProcessingView>();
        // A second layer is needed to see whether the component still follows: after the call with
        // nullptr, making this layer current has to leave WorkBitmap on layer 0.
        const int other = going->AddLayer(12, 9, pv24RGB);
        proc.SetAttachedPictavo(going.get());
        if (raster)
            proc.SetAttachedTBitmap(nullptr);
        else
            proc.SetAttachedBitmap(nullptr);
        EXPECT_EQ(proc.AttachedPictavo(), going.get());
        going->SetCurrentLayer(other);
        EXPECT_EQ(proc.WorkBitmap(), going->Layers[0].Picture.get()) << raster;
        going.reset();
        EXPECT_EQ(proc.AttachedPictavo(), nullptr) << raster;
        ASSERT_NE(proc.WorkBitmap(), nullptr);
        EXPECT_TRUE(proc.WorkBitmap()->IsEmpty()) << raster;
        // Runs an operation on the empty bitmap. It would reach into freed memory if the component
        // still held the destroyed view's picture.
        proc.Clear();
    }
}

TEST(ProcessingComponent, AViewThatGoesLeavesAnEmptyBitmapOfTheComponentsOwn)
{
    auto view = std::make_unique<TestProcessingView>();
    TPictavoProc proc;
    proc.SetAttachedPictavo(view.get());
    proc.SetUndoLimit(2);
    view.reset();
    EXPECT_EQ(proc.AttachedPictavo(), nullptr);
    ASSERT_NE(proc.WorkBitmap(), nullptr);
    EXPECT_TRUE(proc.WorkBitmap()->IsEmpty());
    // The next operations work on the new bitmap; under the address sanitizer a freed picture would show here.
    proc.WorkBitmap()->Allocate(5, 5, pv24RGB);
    proc.SetBackground(0xFF0000);
    proc.Clear();
    EXPECT_EQ(proc.WorkBitmap()->GetPixel24(4, 4).b, 255);
    // A component made without a bitmap has AutoUndo on from the start, so Clear saved its step.
    EXPECT_EQ(proc.UndoCount(), 1);
}

TEST(ProcessingComponent, ARasterImageTakesABitmapOfTheComponentsOwnAndIsMarkedChanged)
{
    auto caller = PatternBitmap(6, 4);
    auto callersCopy = TPVBitmap::CreateCopy(*caller);
    RasterImage image;
    ASSERT_TRUE(image.SetBits(24));
    ASSERT_TRUE(image.SetSize(7, 3));
    auto proc = TPictavoProc::CreateForBitmap(caller.get());
    // Attaching the raster image moves the component to a bitmap of its own. If it reused the
    // caller's bitmap for that, the 6 by 4 picture would lose its pixels to the 7 by 3 image.
    proc->SetAttachedTBitmap(&image);
    EXPECT_NE(proc->WorkBitmap(), caller.get());
    EXPECT_TRUE(SamePixels(*caller, *callersCopy)) << "the caller's bitmap keeps its storage";

    const auto changes = image.ChangeCount();
    proc->SetBackground(0x00FF00);
    proc->Clear();
    // Row 2 is the last of three, and byte 1 is green whichever way red and blue are ordered. The
    // result is in the image itself and not just in the component's bitmap.
    EXPECT_EQ(image.Row(2)[1], 255);
    EXPECT_GT(image.ChangeCount(), changes);

    // A raster image resized by its owner is picked up before the next operation.
    ASSERT_TRUE(image.SetSize(9, 5));
    // The component's bitmap still describes 7 by 3 pixels at this point. MakeConsistentBitmap
    // takes up the new size, and an operation that skipped it would work with the old one.
    ASSERT_TRUE(proc->MakeConsistentBitmap(kAnyFormat));
    EXPECT_EQ(proc->WorkBitmap()->GetWidth(), 9);

    proc->SetAttachedTBitmap(nullptr);
    EXPECT_TRUE(proc->WorkBitmap()->IsEmpty());
    EXPECT_EQ(image.Width(), 9) << "the image stays the caller's";
}

TEST(ProcessingComponent, RefusesAnOperationInAFormatItDoesNotAcceptButKeepsItsUndoStep)
{
    TPVBitmap grey(6, 6, pv8g);
    auto proc = TPictavoProc::CreateForBitmap(&grey);
    proc->AutoUndo = true;
    // The operation accepts pv24RGB only. With conversion off the 8-bit picture cannot be used,
    // but the step is saved before the format is looked at, so one is left behind.
    proc->AutoConvertFormat = false;
    InvertingOperation invert;
    invert.Run(*proc);
    EXPECT_FALSE(invert.Ran);
    EXPECT_EQ(grey.GetPixelFormat(), pv8g);
    EXPECT_EQ(proc->UndoCount(), 1);

    proc->AutoConvertFormat = true;
    invert.Run(*proc);
    EXPECT_TRUE(invert.Ran);
    EXPECT_EQ(grey.GetPixelFormat(), pv24RGB);
}

// Each kind of step saved, the view changed, the step applied: the view is as it was.
TEST(ProcessingComponent, EveryKindOfStepRoundTripsThroughTheView)
{
    TestProcessingView view(TestProcessingView::Vector, 20, 16);
    view.Layers[0].Picture = PatternBitmap(20, 16);
    const int second = view.AddLayer(20, 16, pv24RGB, 0x00AA00);
    view.Objects = {1, 2, 3};
    view.SelectBox(2, 3, 5, 6);
    TPictavoProc proc;
    proc.SetAttachedPictavo(&view);
    // The default limit of 1 would drop the earlier steps, and the check at the end wants the six
    // kinds still there.
    proc.SetUndoLimit(10);

    // pvuImage: the picture goes back into the layer that was current.
    auto firstPicture = TPVBitmap::CreateCopy(view.Picture());
    proc.SaveUndo(pvuImage);
    view.SetCurrentLayer(second);
    view.Layers[0].Picture->Fill(0);
    proc.Undo();
    EXPECT_TRUE(SamePixels(*view.Layers[0].Picture, *firstPicture));
    view.SetCurrentLayer(0);

    // pvuSelection
    proc.SaveUndo(pvuSelection);
    // The polygon is copied because the next SelectBox overwrites the view's own.
    const std::vector<QPoint> polygon = view.Polygon;
    view.SelectBox(0, 0, 20, 16);
    proc.Undo();
    EXPECT_EQ(view.Polygon, polygon);
    // The mask's bounds are inclusive: 2 + 5 - 1 = 6 and 3 + 6 - 1 = 8. GetReSel, in contrast,
    // reports far edges one past the end.
    EXPECT_EQ((std::vector<int>{view.Mask.X1, view.Mask.Y1, view.Mask.X2, view.Mask.Y2}),
              (std::vector<int>{2, 3, 6, 8}));
    EXPECT_TRUE(view.Mask.IsPixelSet(2, 3));
    // Column 7 is the first one to the right of the box.
    EXPECT_FALSE(view.Mask.IsPixelSet(7, 3));

    // pvuObject
    proc.SaveUndo(pvuObject);
    view.Objects = {9};
    proc.Undo();
    EXPECT_EQ(view.Objects, (std::vector<int>{1, 2, 3}));

    // pvuLayer keeps the layers' properties; pvuFullLayer the current layer's picture as well. The records find their
    // layers by GUID, whatever the order has become.
    proc.SaveUndo(pvuLayer);
    view.Layers[0].Opacity = 17;
    view.Layers[1].Name = QStringLiteral("Renamed");
    std::swap(view.Layers[0], view.Layers[1]);
    proc.Undo();
    // After the swap the layer with opacity 17 sits at index 1 and the renamed one at index 0.
    // Records applied by position would give each layer the other's properties.
    EXPECT_EQ(view.Layers[1].Opacity, 255);
    EXPECT_EQ(view.Layers[0].Name, "Layer 1");
    // Puts the order back, as the lines below count on firstPicture belonging to layer 0.
    std::swap(view.Layers[0], view.Layers[1]);

    const int updates = view.UpdateCount;
    proc.SaveUndo(pvuFullLayer);
    view.Layers[0].Picture->Fill(0xFFFFFF);
    view.Layers[1].Picture->Fill(0xFFFFFF);
    proc.Undo();
    EXPECT_TRUE(SamePixels(*view.Layers[0].Picture, *firstPicture)) << "the current layer's picture";
    // The second layer was 0x00AA00, with no red. A red of 255 proves that the white fill survived
    // the Undo.
    EXPECT_EQ(view.Layers[1].Picture->GetPixel24(0, 0).r, 255) << "the other layers' pictures are not kept";
    EXPECT_GT(view.UpdateCount, updates);
    view.Layers[1].Picture->Fill(0x00AA00);

    // pvuObjectsAndLayers: objects and layers together in a vector view.
    proc.SaveUndo(pvuObjectsAndLayers);
    view.Objects.clear();
    // The extra layer must go again: the step restores the list of layers and not only the
    // properties of those it finds.
    view.AddLayer(3, 3, pv24RGB);
    proc.Undo();
    EXPECT_EQ(view.Objects, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(view.Layers.size(), 2u);
    EXPECT_TRUE(SamePixels(*view.Layers[0].Picture, *firstPicture));

    // The kinds in the order in which they were saved above. An Undo keeps its step, so the six
    // saves leave six steps.
    const std::vector<TPVUndoSource> kinds = {pvuImage, pvuSelection, pvuObject,
                                              pvuLayer, pvuFullLayer, pvuObjectsAndLayers};
    for (int i = 0; i < proc.UndoCount(); ++i)
        EXPECT_EQ(proc.GetUndoSource(i), kinds[i]);
}

TEST(ProcessingComponent, AnImageViewKeepsItsLayersForObjectsAndLayersAndAPlainViewKeepsOnlyPictures)
{
    TestProcessingView image(TestProcessingView::Image, 10, 8);
    image.AddLayer(10, 8, pv24RGB, 0x0000FF);
    TPictavoProc proc;
    proc.SetAttachedPictavo(&image);
    proc.SetUndoLimit(5);
    proc.SaveUndo(pvuObject);
    EXPECT_EQ(proc.UndoCount(), 0) << "an image view has no objects";
    proc.SaveUndo(pvuObjectsAndLayers);
    EXPECT_EQ(proc.UndoCount(), 1);
    // Undo has to create the layer anew here, since none is left for its record to find.
    image.Layers.pop_back();
    proc.Undo();
    EXPECT_EQ(image.Layers.size(), 2u);

    TestProcessingView plain(TestProcessingView::PictureOnly, 10, 8);
    proc.SetAttachedPictavo(&plain);
    // Removes the step saved for the image view, so that the counts below start from 0.
    proc.ClearAllUndo();
    int raised = 0;
    proc.OnSaveUndo = [&](TPictavoProc&, TPVUndoSource) { ++raised; };
    for (TPVUndoSource kind : {pvuSelection, pvuObject, pvuLayer, pvuFullLayer, pvuObjectsAndLayers})
        proc.SaveUndo(kind);
    EXPECT_EQ(proc.UndoCount(), 0);
    // The event comes for each of the five kinds, even though a view with nothing but a picture
    // gives them nothing to store.
    EXPECT_EQ(raised, 5);
    int x1, y1, x2, y2, count;
    std::span<const QPoint> points;
    // Starts as a valid pointer, so that the null checked below must have been written by
    // GetReSel.
    TPVMask* mask = &plain.Mask;
    EXPECT_FALSE(proc.GetReSel(x1, y1, x2, y2, points, count, mask));
    EXPECT_EQ(mask, nullptr);
    proc.SaveUndo(pvuImage);
    EXPECT_EQ(proc.UndoCount(), 1);
}

// A picture step of a photograph stays in memory; one of a picture beyond the budget goes to a temporary file. Both
// give back the picture byte for byte.
TEST(ProcessingComponent, KeepsPictureStepsInMemoryWithinTheBudgetAndInAFileBeyondIt)
{
    struct Case {
        int width, height;
        TPVLocation expected;
    };
    // At three bytes per pixel the pictures take 72,000,000 and 302,400,000 bytes. The memory
    // budget has to lie between the two for both cases to hold.
    for (const Case& c : {Case{6000, 4000, pvMemory}, Case{12000, 8400, pvFile}}) {
        SCOPED_TRACE(c.width);
        auto picture = PatternBitmap(c.width, c.height);
        auto proc = TPictavoProc::CreateForBitmap(picture.get());
        proc->SaveUndo(pvuImage);
        // Starts with a location that neither case expects, so a handler that is not called makes
        // the check fail.
        TPVLocation stored = pvTBitmap;
        std::unique_ptr<TPVBitmap> expected;
        // The handler only notes where the step is kept. It leaves handled as it came, and the
        // component goes on to restore the picture.
        proc->OnUndoRedo = [&](TPictavoProc&, bool, TPVUndoSource, TPVBitmap* step, TPVStream*, int, bool&) {
            stored = step->Location();
        };
        // Blackens the upper half so that Undo has something to bring back; the last row and
        // column given are inclusive.
        picture->FillRect(0, 0, c.width - 1, c.height / 2, 0);
        proc->Undo();
        EXPECT_EQ(stored, c.expected);
        auto reference = PatternBitmap(c.width, c.height);
        EXPECT_TRUE(SamePixels(*picture, *reference));
    }
}

}  // namespace
