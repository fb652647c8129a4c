/*
 * Runs selections through their whole life on small pictures: built from rectangles, ellipses or
 * the magic wand, moved, resized, streamed, stacked and restored. A selection has two forms, a
 * polygon with exclusive right and bottom corners and a pixel mask, and many checks compare what
 * the two answer after a step. Streams go through memory, and their bytes also serve as a snapshot
 * for telling whether a selection changed. The last tests cover free functions for mouse modes and
 * zoom steps, which need no selection.
 */
#include "imaging/bitmap.h"
#include "imaging/stream.h"
#include "imaging/view_interaction.h"
#include "imaging/view_selection.h"
#include "resampling_pictures.h"

#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The layer position goes into the stream with the selection, so two results are comparable only
// when saved with the same position.
QByteArray Saved(TPVSelection& selection, QPoint layerPos = {})
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TPVDeviceStream stream(buffer);
    selection.SaveToStream(stream, layerPos);
    return bytes;
}

// Mode 0 cuts the selection to the picture, 1 shifts it to fit and 2 converts from the saved layer
// position to the one given here.
bool Load(TPVSelection& selection, const QByteArray& bytes, int mode, QPoint layerPos = {})
{
    TPVMemStream stream(bytes.constData(), bytes.size());
    return selection.LoadFromStream(stream, mode, layerPos);
}

// All four edges are inclusive: a rectangle selected from 5 to 15 answers 5 and 14.
std::array<int, 4> Edges(const TPVSelection& selection)
{
    return {selection.GetSelectionLeft(), selection.GetSelectionTop(), selection.GetSelectionRight(),
            selection.GetSelectionBottom()};
}

// Each test gets a fresh selection on a 40 × 30 picture, so the last valid pixel is (39, 29) while
// polygon corners may reach (40, 30).
struct ViewSelection : ::testing::Test {
    ViewSelection() { selection.SetImageSize(40, 30); }
    TPVSelection selection;
};

TEST_F(ViewSelection, RectangleTakesExclusiveCornersAndAnswersInclusiveEdges)
{
    // Equal left and right make an empty rectangle, which is refused and leaves no polygon behind.
    EXPECT_FALSE(selection.Select(10, 10, 10, 50, 0));
    EXPECT_FALSE(selection.Shown);
    EXPECT_TRUE(selection.Polygon.Points.empty());

    ASSERT_TRUE(selection.Select(5, 6, 15, 12, 0));
    EXPECT_TRUE(selection.Shown);
    EXPECT_TRUE(selection.IsRectangle());
    EXPECT_EQ(selection.Mask.Width, 40);
    EXPECT_EQ(selection.Mask.Height, 30);
    EXPECT_EQ(Edges(selection), (std::array<int, 4>{5, 6, 14, 11}));
    EXPECT_TRUE(selection.Mask.IsPixelSet(14, 11));
    EXPECT_FALSE(selection.Mask.IsPixelSet(15, 11));

    // While a drag runs the polygon answers, its exclusive right and bottom less one.
    selection.RectDrag = true;
    selection.BuildRect(5, 6, 21, 19, 0, false, false);
    EXPECT_EQ(Edges(selection), (std::array<int, 4>{5, 6, 20, 18}));
    selection.RectDrag = false;
    // Brings the mask up to the dragged polygon. The same edges must come back, or the selection
    // would jump by a pixel when a drag ends.
    selection.SelectionToMask();
    EXPECT_EQ(Edges(selection), (std::array<int, 4>{5, 6, 20, 18}));

    // Corners outside are limited to the picture, the far ones to its width and height; the order does not matter.
    ASSERT_TRUE(selection.Select(90, 70, -8, -3, 0));
    EXPECT_EQ(selection.Polygon.Points, (std::vector<QPoint>{{0, 0}, {40, 0}, {40, 30}, {0, 30}}));
    EXPECT_EQ(Edges(selection), (std::array<int, 4>{0, 0, 39, 29}));
    EXPECT_TRUE(selection.Mask.Full);

    // Operation 1 adds a second rectangle after a separator.
    selection.Select(1, 1, 3, 3, 0);
    selection.Select(10, 10, 12, 12, 1);
    // Four corners, one separator and four corners make 9.
    EXPECT_EQ(selection.Polygon.Points.size(), 9u);
    EXPECT_TRUE(selection.Mask.IsPixelSet(2, 2));
    EXPECT_TRUE(selection.Mask.IsPixelSet(11, 11));
    EXPECT_FALSE(selection.IsRectangle());
}

TEST_F(ViewSelection, SquareAndAspectRatioShapeTheRectangle)
{
    // The width of 10 also sets the height, so the bottom is 3 + 10 = 13 and the 5 passed in is
    // ignored.
    selection.BuildRect(2, 3, 12, 5, 0, true, false);
    EXPECT_EQ(selection.Polygon.Y2, 13);

    selection.SetAspectRatio(0.5);
    EXPECT_TRUE(selection.Options & pvsoSizeable);
    // The ratio is height to width: 20 × 0.5 = 10, added to the top at 3.
    selection.BuildRect(2, 3, 22, 5, 0, false, false);
    EXPECT_EQ(selection.Polygon.Y2, 13);
    // Running past the bottom shortens the width so that the height stays inside.
    selection.BuildRect(0, 20, 40, 21, 0, false, false);
    // A width of 40 would need a height of 20 and end at 40. The bottom is held at 29, which
    // leaves a height of 9 and so a width of 9 / 0.5 = 18.
    EXPECT_EQ(selection.Polygon.Y2, 29);
    EXPECT_EQ(selection.Polygon.X2, 18);

    selection.SetAspectRatio(0);
    EXPECT_FALSE(selection.Options & pvsoSizeable);

    // Kept inside, a rectangle pushed off the left keeps its size.
    selection.SetAspectRatio(-1);
    selection.BuildRect(-5, 2, 5, 8, 0, false, true);
    // Both sides move by 5, from -5 and 5 to 0 and 10, instead of the left one alone being cut.
    EXPECT_EQ(selection.Polygon.X1, 0);
    EXPECT_EQ(selection.Polygon.X2, 10);
}

TEST_F(ViewSelection, EllipseHasAtLeastFiftyPointsOnThePicture)
{
    selection.AddEllipse(20, 15, 1, 1);
    EXPECT_EQ(selection.Polygon.Points.size(), 50u);
    // Without this the first ellipse's points would be counted with the second's.
    selection.ClearPolygons();
    selection.AddEllipse(20, 15, 30, 10);
    EXPECT_EQ(selection.Polygon.Points.size(), 62u);
    for (const QPoint& p : selection.Polygon.Points) {
        EXPECT_GE(p.x(), 0);
        // 40 is allowed, since polygon coordinates are exclusive on the far side.
        EXPECT_LE(p.x(), 40);
    }
    selection.SelectionToMask();
    EXPECT_TRUE(selection.Mask.IsPixelSet(20, 15));
}

TEST_F(ViewSelection, MovingStopsAtTheBorderOrIsCut)
{
    selection.Select(30, 10, 38, 20, 0);
    selection.MoveSelectionBy(10, 0);
    // The columns 30 to 37 have room for only 2 of the 10 pixels asked for, so the width of 8
    // survives.
    EXPECT_EQ(Edges(selection), (std::array<int, 4>{32, 10, 39, 19}));

    selection.SetOptions(selection.Options | pvsoCutBorders);
    selection.MoveSelectionBy(5, 0);
    // With the option set the full 5 pixels are moved, to 37 to 44, and what lies past 39 is lost.
    EXPECT_EQ(Edges(selection), (std::array<int, 4>{37, 10, 39, 19}));

    // A selection of mask pixels only moves through the mask.
    selection.DeSelect();
    selection.SetOptions(selection.Options & ~TPVSelectionOptions(pvsoCutBorders));
    selection.Select(2, 2, 6, 6, 0);
    // Drops the outline but keeps the mask, which is then all the move has to work with.
    selection.ClearPolygons();
    selection.MoveSelectionBy(-5, 3);
    // The left edge at 2 allows a shift of -2 instead of -5, while the 3 pixels down fit entirely.
    EXPECT_EQ(Edges(selection), (std::array<int, 4>{0, 5, 3, 8}));
    EXPECT_TRUE(selection.Shown);
}

TEST_F(ViewSelection, GripsResizeMirrorAndKeepTheAspect)
{
    selection.Select(10, 10, 20, 20, 0);
    // The inclusive edges at the start of the drag. No mouse handler runs here, so the test sets
    // them itself, and must do so again for each new rectangle.
    selection.GripStart = {10, 10, 19, 19};
    selection.GripDrag = pvBottomRight;
    EXPECT_EQ(selection.ResizeSelectionByGrip(pvBottomRight, 24, 22, false), pvBottomRight);
    EXPECT_EQ(Edges(selection), (std::array<int, 4>{10, 10, 24, 22}));
    // Dragged past the opposite edge the grip turns into its mirror.
    EXPECT_EQ(selection.ResizeSelectionByGrip(pvBottomRight, 5, 22, false), pvBottomLeft);
    // The old left edge, 10, is now the exclusive right one and the pointer at 5 gives a left of
    // 6. The returned grip is the one the drag has to go on with.
    EXPECT_EQ(selection.Polygon.X1, 6);
    EXPECT_EQ(selection.Polygon.X2, 10);

    selection.Select(10, 10, 20, 15, 0);
    selection.GripStart = {10, 10, 19, 14};
    // Keeping the aspect, the width grows from 10 to 20 and the height from 5 to 10. The y of 0
    // plays no part, and the side grip comes back as a corner because the bottom moves too.
    EXPECT_EQ(selection.ResizeSelectionByGrip(pvRightSide, 29, 0, true), pvBottomRight);
    EXPECT_EQ(Edges(selection), (std::array<int, 4>{10, 10, 29, 19}));

    selection.AddEllipse(5, 5, 3, 3);
    EXPECT_EQ(selection.ResizeSelectionByGrip(pvTopLeft, 0, 0, false), pvTopLeft);
}

TEST_F(ViewSelection, GripHitTestFindsCornersThenSides)
{
    const std::array<QPoint, 4> corners = {QPoint(10, 10), QPoint(50, 10), QPoint(50, 40), QPoint(10, 40)};
    // 4 pixels off on both axes is about 5.7 in a straight line, yet it hits: the tolerance of 5
    // counts per axis.
    EXPECT_EQ(SelectionGripAt(corners, 14, 6, 5), pvTopLeft);
    EXPECT_EQ(SelectionGripAt(corners, 53, 43, 5), pvBottomRight);
    EXPECT_EQ(SelectionGripAt(corners, 8, 25, 5), pvLeftSide);
    EXPECT_EQ(SelectionGripAt(corners, 30, 42, 5), pvBottomSide);
    EXPECT_EQ(SelectionGripAt(corners, 30, 25, 5), pvNoGrip);
    // 3 pixels inside the right side is no grip although the tolerance is 5, whereas 2 pixels
    // outside the left side is one.
    EXPECT_EQ(SelectionGripAt(corners, 47, 25, 5), pvNoGrip);
}

TEST_F(ViewSelection, MagicWandOutsideThePictureDoesNothing)
{
    auto picture = MakePicture(40, 30, pv24RGB);
    for (int mode : {0, 1, 2}) {
        selection.MagicWandMode = mode;
        // Each point is out by a single pixel on one axis, so every one of the four limits is
        // tested alone.
        for (const QPoint& p : {QPoint(40, 5), QPoint(5, 30), QPoint(-1, 5), QPoint(5, -1)}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " at " << p.x() << ", " << p.y());
            EXPECT_FALSE(selection.SelectMagicWand(*picture, p.x(), p.y(), 0));
            EXPECT_FALSE(selection.Shown);
        }
        EXPECT_TRUE(selection.SelectMagicWand(*picture, 39, 29, 0));
        EXPECT_TRUE(selection.Shown);
        EXPECT_EQ(Edges(selection), (std::array<int, 4>{0, 0, 39, 29}));
        // The next mode expects Shown to be false from its first click on.
        selection.DeSelect();
    }
}

TEST_F(ViewSelection, StreamRoundTripsAndFitsASmallerPicture)
{
    selection.Select(4, 5, 9, 8, 0);
    selection.Select(30, 20, 38, 26, 1);
    const QByteArray bytes = Saved(selection);

    TPVSelection same;
    same.SetImageSize(40, 30);
    ASSERT_TRUE(Load(same, bytes, 0));
    // Comparing the bytes of a second save covers everything the stream holds, not just the edges.
    EXPECT_EQ(Saved(same), bytes);
    EXPECT_TRUE(same.Shown);

    // Mode 1 moves the selection left and up until its far edges lie on the smaller picture.
    TPVSelection smaller;
    smaller.SetImageSize(20, 15);
    ASSERT_TRUE(Load(smaller, bytes, 1));
    EXPECT_EQ(smaller.Mask.Width, 20);
    EXPECT_EQ(smaller.Mask.Height, 15);
    // The joint far edges 37 and 25 must become 19 and 14, a shift of -18 and -11. The second
    // rectangle lands at 12, 9 and the first falls off the picture.
    EXPECT_EQ(Edges(smaller), (std::array<int, 4>{12, 9, 19, 14}));
    // Mode 0 just cuts it.
    ASSERT_TRUE(Load(smaller, bytes, 0));
    EXPECT_EQ(Edges(smaller), (std::array<int, 4>{4, 5, 8, 7}));
    // This pixel was set by the previous load, so loading has to replace the old mask and not add
    // to it.
    EXPECT_FALSE(smaller.Mask.IsPixelSet(19, 14));

    // An empty selection loads as none.
    TPVSelection none;
    none.SetImageSize(40, 30);
    // The target still holds a selection here, which the empty one must clear while the mask keeps
    // the target's own size.
    ASSERT_TRUE(Load(smaller, Saved(none), 0));
    EXPECT_FALSE(smaller.Shown);
    EXPECT_EQ(smaller.Mask.Width, 20);
}

TEST_F(ViewSelection, StreamConvertsBetweenLayersOfDifferentPositions)
{
    // Saved on a layer at (10, 5), loaded onto one at (-4, 8) of 30 × 20: each pixel moves by (14, -3).
    selection.Select(2, 4, 5, 6, 0);
    const QByteArray bytes = Saved(selection, {10, 5});
    TPVSelection other;
    other.SetImageSize(30, 20);
    ASSERT_TRUE(Load(other, bytes, 2, {-4, 8}));
    // Mode 2 brings over the mask only, without an outline.
    EXPECT_TRUE(other.Polygon.Points.empty());
    EXPECT_EQ(Edges(other), (std::array<int, 4>{16, 1, 18, 2}));
    EXPECT_EQ(other.Mask.Width, 30);

    // What falls off the current layer is cut.
    selection.Select(0, 0, 3, 3, 0);
    ASSERT_TRUE(Load(other, Saved(selection, {0, 0}), 2, {2, 1}));
    // The shift is (-2, -1): columns 0 to 2 become -2 to 0 and rows 0 to 2 become -1 to 1, of
    // which one column and two rows remain.
    EXPECT_EQ(Edges(other), (std::array<int, 4>{0, 0, 0, 1}));
}

TEST_F(ViewSelection, DamagedStreamsAreRefusedWithTheSelectionUnchanged)
{
    TPVSelection source;
    source.SetImageSize(37, 9);
    source.Select(3, 2, 20, 7, 0);
    const QByteArray good = Saved(source, {3, -2});

    // The target needs a selection of its own, otherwise a failed load that cleared it would go
    // unnoticed.
    selection.Select(1, 1, 4, 4, 0);
    const QByteArray before = Saved(selection);
    // Tries every cut, from an empty stream to one that lacks just its last byte.
    for (qsizetype length = 0; length < good.size(); ++length) {
        SCOPED_TRACE(length);
        ASSERT_FALSE(Load(selection, good.left(length), 0));
        ASSERT_EQ(Saved(selection), before);
    }
    // Overwrites four bytes in a copy, so the good stream stays intact for the next case.
    const auto patched = [&](int offset, qint32 value) {
        QByteArray bytes = good;
        qToLittleEndian<qint32>(value, bytes.data() + offset);
        return bytes;
    };
    // A head of 12 bytes is followed by the rectangle's four points of 8 bytes each, which gives
    // 44. These offsets depend on the stream layout and must change with it.
    const int afterPoints = 12 + 4 * 8;
    for (const QByteArray& bad : {patched(0, -1), patched(4, 1 << 30), patched(8, 1 << 28), patched(8, -2),
                                  patched(12, 38), patched(afterPoints + 16 + 1 + 8, 4),
                                  patched(afterPoints + 16 + 1 + 12, 37), patched(afterPoints + 16 + 1 + 16 + 8, 1)}) {
        ASSERT_FALSE(Load(selection, bad, 0));
        ASSERT_EQ(Saved(selection), before);
    }
    // The intact stream loads into the same target, so the refusals above came from the damage and
    // not from the different picture size.
    EXPECT_TRUE(Load(selection, good, 0));
}

TEST_F(ViewSelection, SavedSelectionsStack)
{
    EXPECT_FALSE(selection.RestoreSelection(true, 0, {}));
    selection.Select(1, 1, 4, 4, 0);
    selection.SaveSelection({});
    selection.DeSelect();
    // With false as first argument the entry stays on the stack, with true it is removed; an empty
    // stack makes the call return false.
    EXPECT_TRUE(selection.RestoreSelection(false, 0, {}));
    EXPECT_EQ(Edges(selection), (std::array<int, 4>{1, 1, 3, 3}));
    EXPECT_EQ(selection.SavedSelectionCount(), 1);
    EXPECT_TRUE(selection.RestoreSelection(true, 0, {}));
    EXPECT_EQ(selection.SavedSelectionCount(), 0);
}

TEST(ViewInteraction, ANewModeExcludesOthersByTheFirstRuleThatMatches)
{
    struct Case {
        // The flags in force, the flags asked for and the flags that remain once the rules have
        // run.
        TPVMouseInteract Old, Value, Expected;
    };
    // In the second row rotation joins moving and resizing of layers: resizing is dropped, moving
    // stays.
    const Case cases[] = {
        {0, miZoom | miSelectPolygon, miSelectPolygon},
        {miMoveLayers | miResizeLayers, miMoveLayers | miResizeLayers | miRotateLayers, miMoveLayers | miRotateLayers},
        {miZoom, miZoom | miScroll | miSelect, miZoom | miScroll},
        {miSelect, miSelect | miSelectMagicWand | miMovingScroll, miSelectMagicWand | miMovingScroll},
        {miScroll, miScroll | miZoom | miSelectPolygon, miSelectPolygon},
        {0, miResizeLayers | miSelectLasso, miSelectLasso},
        {miMoveLayers, miMoveLayers | miResizeLayers | miScroll, miScroll},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplyMouseInteractRules(c.Old, c.Value), c.Expected) << c.Old << " to " << c.Value;
}

TEST(ViewInteraction, ClicksStepTheZoom)
{
    EXPECT_EQ(ZoomInStep(75), 100);
    EXPECT_EQ(ZoomInStep(100), 200);
    EXPECT_EQ(ZoomInStep(1), 2);
    // A value between two steps goes to the next one in the direction asked for: 33.5 up to 50, 34
    // down to 33.
    EXPECT_EQ(ZoomInStep(33.5), 50);
    EXPECT_EQ(ZoomOutStep(150), 100);
    // 2 is the lowest step, so zooming out from it changes nothing.
    EXPECT_EQ(ZoomOutStep(2), 2);
    EXPECT_EQ(ZoomOutStep(200), 100);
    EXPECT_EQ(ZoomOutStep(34), 33);
}

}  // namespace
