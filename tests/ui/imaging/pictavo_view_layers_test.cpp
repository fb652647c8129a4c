// The image view's layers on a real window: they are drawn and found where they lie, their undo steps go through the
// view's own processing component, a layers file opens into the view, and the current layer follows a drag.
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/picture_io.h"
#include "imaging/processing_component.h"
#include "imaging/view_layers.h"
#include "tests/ui/support/window_driver.h"
#include "ui/imaging/pictavo_view.h"
#include "ui/imaging/view_cursors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

constexpr std::uint32_t kGreen = 0x00C000;
constexpr std::uint32_t kBlue = 0x2040E0;

QString ScreenshotPath(const QString& name)
{
    return qEnvironmentVariable("QUORVANE_SCREENSHOTS", QDir::tempPath()) + '/' + name;
}

void FillPattern(TPVBitmap& bitmap, int width, int height)
{
    bitmap.Allocate(width, height, pv24RGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixel24(x, y, static_cast<std::uint32_t>(0xA0A0A0 + ((x / 8 + y / 8) % 2) * 0x202020));
}

std::unique_ptr<TPictavoView> ShownView(int width, int height, int pictureWidth, int pictureHeight)
{
    auto view = std::make_unique<TPictavoView>();
    view->SetBorderStyle(TPVView::bsNone);
    view->resize(width, height);
    FillPattern(*view->GetPVBitmap(), pictureWidth, pictureHeight);
    view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->Update();
    return view;
}

/// Adds a layer of one colour at the position and answers its index.
int AddColourLayer(TPictavoView& view, int width, int height, int x, int y, std::uint32_t rgb)
{
    const int index = view.LayersAddSized(width, height, pv24RGB, x, y);
    view.GetCurrentLayer().Bitmap->Fill(static_cast<double>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16)));
    view.Update();
    return index;
}

/// The colour at a client point, in the screen's own pixels at any scale.
QRgb ShownAt(TPictavoView& view, int x, int y)
{
    const QImage shot = view.viewport()->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    return shot.pixel(static_cast<int>(x * ratio), static_cast<int>(y * ratio)) & 0xFFFFFF;
}

void Move(QWidget* target, QPoint p, Qt::MouseButtons buttons)
{
    QMouseEvent move(QEvent::MouseMove, p, target->mapToGlobal(p), Qt::NoButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
}

// Presses at from, moves there in steps with the button held, and releases.
void Drag(TPictavoView& view, QPoint from, QPoint to)
{
    QWidget* target = view.viewport();
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 4; ++step)
        Move(target, from + (to - from) * step / 4, Qt::LeftButton);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, to);
}

bool SamePixels(TPVBitmap& a, TPVBitmap& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetPixelFormat() != b.GetPixelFormat())
        return false;
    for (int y = 0; y < a.GetHeight(); ++y)
        if (std::memcmp(a.Scanline(y), b.Scanline(y), static_cast<std::size_t>(a.GetWidth()) * 3) != 0)
            return false;
    return true;
}

}  // namespace

TEST(PictavoViewLayers, LayersAreDrawnAndFoundWhereTheyLieAndAHiddenOneNeither)
{
    auto view = ShownView(200, 150, 120, 90);
    const QPoint origin(view->BitmapToClientX(0), view->BitmapToClientY(0));
    AddColourLayer(*view, 30, 20, 10, 10, kGreen);
    const int hidden = AddColourLayer(*view, 20, 20, 60, 40, kBlue);
    EXPECT_EQ(ShownAt(*view, origin.x() + 15, origin.y() + 15), kGreen);
    EXPECT_EQ(view->FindLayerAt(origin.x() + 65, origin.y() + 45), hidden);

    view->GetLayer(hidden).Visible = false;
    view->Update();
    EXPECT_NE(ShownAt(*view, origin.x() + 65, origin.y() + 45), kBlue);
    EXPECT_EQ(view->FindLayerAt(origin.x() + 65, origin.y() + 45), 0);
    EXPECT_EQ(view->FindLayerAt(origin.x() + 15, origin.y() + 15), 1);

    // At 200 % the layer covers twice the client pixels from twice its position.
    view->SetZoom(200);
    view->SetViewXY(0, 0);
    const int x = view->BitmapToClientX(10) + 1, y = view->BitmapToClientY(10) + 1;
    EXPECT_EQ(ShownAt(*view, x, y), kGreen);
    EXPECT_EQ(ShownAt(*view, view->BitmapToClientX(39) + 1, view->BitmapToClientY(29) + 1), kGreen);
    EXPECT_NE(ShownAt(*view, view->BitmapToClientX(41), y), kGreen);
}

// A layer's transparent pixels let a click through to the layer below, unless the view's selection options say that
// they select the layer too.
TEST(PictavoViewLayers, TransparentPixelsOfALayerAreFoundOnlyWithTheOptionThatSelectsThem)
{
    auto view = ShownView(200, 150, 120, 90);
    const int top = AddColourLayer(*view, 40, 30, 20, 20, kBlue);
    TPVBitmap& bitmap = *view->GetLayer(top).Bitmap;
    bitmap.GetAlphaChannel()->Fill(255);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            bitmap.SetAlphaPixel(x, y, 0);
    view->Update();
    const QPoint clear(view->BitmapToClientX(25), view->BitmapToClientY(25));
    const QPoint opaque(view->BitmapToClientX(45), view->BitmapToClientY(40));
    // The painted view shows the picture through the clear corner (and places the layers on the screen).
    EXPECT_NE(ShownAt(*view, clear.x(), clear.y()), kBlue);
    EXPECT_EQ(view->FindLayerAt(clear.x(), clear.y()), 0);
    EXPECT_EQ(view->FindLayerAt(opaque.x(), opaque.y()), top);

    view->SetSelectionOptions(view->SelectionOptions() | pvsoSelectTranspLayers);
    EXPECT_EQ(view->FindLayerAt(clear.x(), clear.y()), top);
    EXPECT_EQ(view->FindLayerAt(opaque.x(), opaque.y()), top);
    view->SetSelectionOptions(view->SelectionOptions() & ~pvsoSelectTranspLayers);
    EXPECT_EQ(view->FindLayerAt(clear.x(), clear.y()), 0);
}

// A press in a selection mode first turns a rotated layer's bitmap, so that the selection is made over what is shown.
TEST(PictavoViewLayers, APressInASelectionModeAppliesTheLayersRotations)
{
    for (const TPVMouseInteract mode : {miSelectPolygon, miSelectLasso, miSelect, miSelectCircle, miSelectMagicWand}) {
        auto view = ShownView(200, 150, 120, 90);
        const int layer = AddColourLayer(*view, 40, 20, 30, 30, kBlue);
        view->SetMouseInteract(mode);
        view->GetLayer(layer).SetRotate(90);
        view->Update();
        ASSERT_TRUE(view->GetLayer(layer).IsRotated()) << mode;
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, {10, 10});
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, {10, 10});
        const TPVLayer& turned = view->GetLayer(layer);
        EXPECT_FALSE(turned.IsRotated()) << mode;
        // A quarter turn makes the wide bitmap tall.
        EXPECT_EQ(turned.Bitmap->GetWidth(), 20) << mode;
        EXPECT_EQ(turned.Bitmap->GetHeight(), 40) << mode;
    }
}

// Dragging a layer's grips in the resizing mode: a corner moves its two sides, a side one, the top left corner moves
// the position too; with the aspect kept the height follows the width; each drag is told as begun, under way and done.
TEST(PictavoViewLayers, DraggingALayersGripsResizesIt)
{
    const struct {
        const char* what;
        int grip;
        QPoint by;
        bool alt;
        int posX, posY, width, height;
    } cases[] = {
        {"bottom right", 3, {20, 10}, false, 30, 20, 60, 30},
        {"top left", 1, {-10, -6}, false, 20, 14, 50, 26},
        {"right side", 6, {12, 30}, false, 30, 20, 52, 20},
        {"bottom side", 8, {40, 8}, false, 30, 20, 40, 28},
        {"bottom right, aspect kept", 3, {20, 0}, true, 30, 20, 60, 30},
    };
    for (const auto& c : cases) {
        auto view = ShownView(200, 150, 120, 90);
        const int index = AddColourLayer(*view, 40, 20, 30, 20, kBlue);
        view->SetMouseInteract(miResizeLayers);
        view->viewport()->grab();  // places the layer and its grips on the screen
        std::vector<TPVLayerEvent> events;
        view->OnLayerNotify = [&](TPictavoView&, int, TPVLayerEvent event) { events.push_back(event); };
        const QRect grip = view->GetLayerGripRects(index)[static_cast<std::size_t>(c.grip - 1)];
        const QPoint from = grip.center();
        QWidget* target = view->viewport();
        const Qt::KeyboardModifiers keys = c.alt ? Qt::AltModifier : Qt::NoModifier;
        QTest::mousePress(target, Qt::LeftButton, keys, from);
        for (int step = 1; step <= 2; ++step) {
            const QPoint p = from + c.by * step / 2;
            QMouseEvent move(QEvent::MouseMove, p, target->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, keys);
            QCoreApplication::sendEvent(target, &move);
        }
        QTest::mouseRelease(target, Qt::LeftButton, keys, from + c.by);
        const TPVLayer& layer = view->GetLayer(index);
        EXPECT_EQ(QRect(layer.PosX, layer.PosY, layer.GetWidth(), layer.GetHeight()),
                  QRect(c.posX, c.posY, c.width, c.height))
            << c.what;
        ASSERT_GE(events.size(), 3u) << c.what;
        EXPECT_EQ(events.front(), pvlBeginResizing) << c.what;
        EXPECT_EQ(events[1], pvlResizing) << c.what;
        EXPECT_EQ(events.back(), pvlResized) << c.what;
    }

    // Asked to, the drag saves one undo step, which puts the layer's size back.
    auto view = ShownView(200, 150, 120, 90);
    const int index = AddColourLayer(*view, 40, 20, 30, 20, kBlue);
    view->SetMouseInteract(miResizeLayers);
    view->SaveUndoOnLayerInteraction = true;
    view->viewport()->grab();
    const QPoint from = view->GetLayerGripRects(index)[2].center();
    Drag(*view, from, from + QPoint(20, 10));
    EXPECT_EQ(view->GetLayer(index).GetWidth(), 60);
    ASSERT_EQ(view->GetProc().UndoCount(), 1);
    view->GetProc().Undo();
    EXPECT_EQ(view->GetLayer(index).GetWidth(), 40);
    EXPECT_EQ(view->GetLayer(index).GetHeight(), 20);
}

// In the rotating mode a drag beside the current layer turns it by a quarter of the pixels moved (the sense by the side
// of the centre, Shift in whole steps), and a drag of the centre grip moves the centre.
TEST(PictavoViewLayers, DraggingBesideALayerTurnsItAndDraggingItsCentreMovesTheCentre)
{
    const struct {
        const char* what;
        QPoint from, to;  // bitmap pixels; the layer's centre is at (50, 30)
        Qt::KeyboardModifiers keys;
        double angle;
    } cases[] = {
        {"right across, above the centre", {100, 10}, {140, 10}, Qt::NoModifier, -10},
        {"right across, below the centre", {100, 60}, {140, 60}, Qt::NoModifier, 10},
        {"down, right of the centre", {100, 60}, {100, 80}, Qt::NoModifier, -5},
        {"down, left of the centre", {10, 60}, {10, 80}, Qt::NoModifier, 5},
        {"in whole steps with Shift", {100, 60}, {110, 60}, Qt::ShiftModifier, 0},
    };
    for (const auto& c : cases) {
        auto view = ShownView(200, 150, 120, 90);
        const int index = AddColourLayer(*view, 40, 20, 30, 20, kBlue);
        view->SetMouseInteract(miRotateLayers);
        view->viewport()->grab();
        std::vector<TPVLayerEvent> events;
        view->OnLayerNotify = [&](TPictavoView&, int, TPVLayerEvent event) { events.push_back(event); };
        const auto client = [&](QPoint p) {
            return QPoint(view->BitmapToClientX(p.x()), view->BitmapToClientY(p.y()));
        };
        QWidget* target = view->viewport();
        QTest::mousePress(target, Qt::LeftButton, c.keys, client(c.from));
        QMouseEvent move(QEvent::MouseMove, client(c.to), target->mapToGlobal(client(c.to)), Qt::NoButton,
                         Qt::LeftButton, c.keys);
        QCoreApplication::sendEvent(target, &move);
        QTest::mouseRelease(target, Qt::LeftButton, c.keys, client(c.to));
        EXPECT_DOUBLE_EQ(view->GetLayer(index).GetRotate(), c.angle) << c.what;
        ASSERT_FALSE(events.empty()) << c.what;
        EXPECT_EQ(events.front(), pvlRotating) << c.what;
        EXPECT_EQ(events.back(), pvlRotated) << c.what;
    }

    auto view = ShownView(200, 150, 120, 90);
    const int index = AddColourLayer(*view, 40, 20, 30, 20, kBlue);
    view->SetMouseInteract(miRotateLayers);
    view->viewport()->grab();
    // Without a button the cursor shows the turn by the side of the centre, and nothing over the layer.
    const struct {
        QPoint at;
        int cursor;
    } cursors[] = {
        {{10, 10}, crViewRotate4}, {{10, 70}, crViewRotate1}, {{100, 10}, crViewRotate2}, {{100, 70}, crViewRotate3}};
    for (const auto& [at, cursor] : cursors) {
        Move(view->viewport(), {view->BitmapToClientX(at.x()), view->BitmapToClientY(at.y())}, Qt::NoButton);
        EXPECT_EQ(view->ShownCursor(), cursor) << at.x() << ", " << at.y();
    }
    Move(view->viewport(), {view->BitmapToClientX(35), view->BitmapToClientY(25)}, Qt::NoButton);
    EXPECT_LT(view->ShownCursor(), crViewRotate1);
    Drag(*view, view->GetLayerGripRects(index)[8].center(), {view->BitmapToClientX(40), view->BitmapToClientY(25)});
    EXPECT_DOUBLE_EQ(view->GetLayer(index).RotateCenterX, 0.25);
    EXPECT_DOUBLE_EQ(view->GetLayer(index).RotateCenterY, 0.25);
    EXPECT_FALSE(view->GetLayer(index).IsRotated());
}

TEST(PictavoViewLayers, ALoneBackgroundLayerIsDrawnAsAmongOthersWithItsBlendingMarksAndEvent)
{
    // One layer has a quicker drawing of its own; what it shows must be what the list draws when another layer,
    // hidden, is there too.
    const struct {
        const char* what;
        std::function<void(TPictavoView&)> set;
    } cases[] = {
        {"half transparent", [](TPictavoView& v) { v.GetLayer(0).Transparency = 128; }},
        {"at a third of its opacity", [](TPictavoView& v) { v.GetLayer(0).Opacity = 0.33; }},
        {"dots outside it", [](TPictavoView& v) { v.Layers().Settings.OutsideMode = 2; }},
        {"lightened outside it", [](TPictavoView& v) { v.Layers().Settings.OutsideMode = 3; }},
    };
    for (const auto& c : cases) {
        auto view = ShownView(200, 150, 120, 90);
        std::vector<int> drawn;
        view->OnDrawLayer = [&](TPictavoView&, TPVBitmap&, int layer) { drawn.push_back(layer); };
        const QImage plain = view->viewport()->grab().toImage();
        c.set(*view);
        // The marks lie outside the picture, which an update alone renders again.
        view->InvalidateRectDirty(view->viewport()->rect());
        drawn.clear();
        const QImage alone = view->viewport()->grab().toImage();
        EXPECT_EQ(drawn, std::vector<int>{0}) << c.what;
        EXPECT_NE(alone, plain) << c.what;
        const int hidden = AddColourLayer(*view, 20, 20, 5, 5, kBlue);
        view->GetLayer(hidden).Visible = false;
        view->Update();
        const QImage among = view->viewport()->grab().toImage();
        EXPECT_EQ(among, alone) << c.what;
    }
}

TEST(PictavoViewLayers, LayerUndoStepsGoThroughTheViewsOwnComponentAndFindTheirLayersByGuid)
{
    auto view = ShownView(200, 150, 60, 40);
    AddColourLayer(*view, 20, 10, 5, 5, kGreen);
    AddColourLayer(*view, 10, 10, 30, 20, kBlue);
    view->GetLayer(2).Name = QStringLiteral("top");
    TPictavoProc& proc = view->GetProc();

    // pvuLayer: the properties of every layer, matched by GUID after a layer below went.
    proc.SaveUndo(pvuLayer);
    view->GetLayer(2).Name = QStringLiteral("renamed");
    view->GetLayer(2).PosX = 1;
    view->GetLayer(1).Opacity = 0.25;
    const TPVLayersRemoved removed = view->LayersRemove(1);
    EXPECT_EQ(removed.First, 1);
    EXPECT_EQ(removed.Count, 1);
    proc.Undo();
    ASSERT_EQ(view->GetLayersCount(), 2);
    EXPECT_EQ(view->GetLayer(1).Name, "top");
    EXPECT_EQ(view->GetLayer(1).PosX, 30);

    // pvuFullLayer: the current layer's picture as well.
    view->SetLayersCurrent(1);
    TPVBitmap before;
    before.Assign(*view->GetLayer(1).Bitmap);
    proc.SaveUndo(pvuFullLayer);
    view->GetLayer(1).Bitmap->Fill(0);
    proc.Undo();
    EXPECT_TRUE(SamePixels(*view->GetLayer(1).Bitmap, before));

    // pvuObjectsAndLayers: the whole stack, pictures and all.
    TPVBitmap background;
    background.Assign(*view->GetLayer(0).Bitmap);
    proc.SaveUndo(pvuObjectsAndLayers);
    AddColourLayer(*view, 4, 4, 0, 0, kGreen);
    view->GetLayer(0).Bitmap->Fill(0);
    view->LayersRemove(1);
    proc.Undo();
    ASSERT_EQ(view->GetLayersCount(), 2);
    EXPECT_TRUE(SamePixels(*view->GetLayer(0).Bitmap, background));
    EXPECT_TRUE(SamePixels(*view->GetLayer(1).Bitmap, before));
    EXPECT_EQ(view->GetPVBitmap(), view->GetLayer(view->GetLayersCurrent()).Bitmap);

    // Redo gives the changes back.
    proc.Redo();
    EXPECT_EQ(view->GetLayersCount(), 2);
}

TEST(PictavoViewLayers, ALayersFileOpensIntoTheAttachedViewWithTheBackgroundsSize)
{
    QTemporaryDir folder;
    const QString name = folder.filePath("stack.lyr");
    {
        TPVLayerList list;
        FillPattern(*list.Layer(0).Bitmap, 50, 30);
        list.AddSized(10, 10, pv24RGB, -5, 4);
        list.CurrentLayer().Bitmap->Fill(0x00FF00);
        list.AddSized(8, 8, pv24RGB, 30, 20);
        ASSERT_TRUE(list.SaveLayersToFile(name, -1));
    }
    auto view = ShownView(120, 90, 7, 7);
    ASSERT_TRUE(view->GetIO().LoadFromFile(name));
    EXPECT_EQ(view->GetLayersCount(), 3);
    EXPECT_EQ(view->GetIO().Params.Width, 50);
    EXPECT_EQ(view->GetIO().Params.Height, 30);
    EXPECT_EQ(view->Geometry().BitmapWidth, 50);
    EXPECT_EQ(view->GetLayer(1).PosX, -5);
    EXPECT_EQ(&view->GetIO().AttachedBitmap(), view->GetPVBitmap()) << "the component follows the current layer";

    // A damaged file leaves the layers as they were.
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.resize(file.size() - 9);
    file.close();
    EXPECT_FALSE(view->GetIO().LoadFromFile(name));
    EXPECT_EQ(view->GetLayersCount(), 3);
}

TEST(PictavoViewLayers, ThreeLayersShowTheirFramesAndTheCurrentOneItsGrips)
{
    auto view = ShownView(320, 240, 240, 180);
    view->Layers().Settings.DrawAllBoxes = true;
    AddColourLayer(*view, 70, 50, 20, 20, kGreen);
    const int turned = AddColourLayer(*view, 60, 40, 120, 90, kBlue);
    view->GetLayer(turned).SetRotate(30);
    AddColourLayer(*view, 50, 50, 150, 15, 0xE08020);
    view->SetLayersCurrent(turned);
    view->SetLayerGadgets(true, true, true);
    view->Update();

    // The grips sit on the turned layer's corners, which the frame joins.
    const QImage shot = view->viewport()->grab().toImage();
    const auto grips = view->GetLayerGripRects(turned);
    const QPoint corner = grips[0].center();
    const qreal ratio = shot.devicePixelRatio();
    EXPECT_EQ(shot.pixel(static_cast<int>(corner.x() * ratio), static_cast<int>(corner.y() * ratio)) & 0xFFFFFF,
              0xFFFFBAu)
        << "the grip's brush";
    EXPECT_EQ(view->GetLayerGripAt(corner.x(), corner.y()), 1);
    EXPECT_EQ(view->GetLayerGripAt(grips[8].center().x(), grips[8].center().y()), 9);
    EXPECT_TRUE(SaveScreenshot(*view, ScreenshotPath(QString("view-layers@%1x.png").arg(view->devicePixelRatio()))));
}

TEST(PictavoViewLayers, ALockedLayerNeitherMovesNorShowsTheMoveCursorAndAnUnlockedOneFollowsTheDrag)
{
    auto view = ShownView(240, 180, 120, 90);
    const int layer = AddColourLayer(*view, 40, 30, 30, 20, kGreen);
    view->GetLayer(layer).Locked = true;
    view->SetZoom(200);
    view->SetViewXY(0, 0);
    view->SetMouseInteract(miMoveLayers);
    view->viewport()->repaint();
    const QPoint from(view->BitmapToClientX(40), view->BitmapToClientY(30));
    Move(view->viewport(), from, Qt::NoButton);
    EXPECT_NE(view->ShownCursor(), crViewMove);
    Drag(*view, from, from + QPoint(20, 10));
    EXPECT_EQ(view->GetLayer(layer).PosX, 30);
    EXPECT_EQ(view->GetLayer(layer).PosY, 20);

    view->GetLayer(layer).Locked = false;
    Move(view->viewport(), from, Qt::NoButton);
    EXPECT_EQ(view->ShownCursor(), crViewMove);
    int moves = 0;
    view->OnLayerNotify = [&](TPictavoView&, int, TPVLayerEvent event) { moves += event == pvlMoving; };
    Drag(*view, from, from + QPoint(20, 10));
    EXPECT_EQ(view->GetLayer(layer).PosX, 40) << "20 client pixels at 200 %";
    EXPECT_EQ(view->GetLayer(layer).PosY, 25);
    EXPECT_EQ(moves, 4);
    EXPECT_EQ(ShownAt(*view, view->BitmapToClientX(41), view->BitmapToClientY(26)), kGreen);
}

TEST(PictavoViewLayers, LeavingTheRotatingModePutsTheTurnIntoThePicture)
{
    auto view = ShownView(240, 180, 120, 90);
    const int layer = AddColourLayer(*view, 40, 30, 30, 20, kGreen);
    view->SetMouseInteract(miRotateLayers);
    view->GetLayer(layer).SetRotate(90);
    view->Update();
    view->SetMouseInteract(miMoveLayers);
    TPVLayer& turned = view->GetLayer(layer);
    EXPECT_EQ(turned.GetRotate(), 0);
    EXPECT_EQ(turned.Bitmap->GetWidth(), 30);
    EXPECT_EQ(turned.Bitmap->GetHeight(), 40);
    EXPECT_EQ(turned.Bitmap->GetPixel24(15, 20).g, 0xC0);
}

TEST(PictavoViewLayers, AShownSelectionStaysOverTheSamePixelsWhenAnotherLayerBecomesCurrent)
{
    auto view = ShownView(200, 150, 200, 150);
    const int second = view->LayersAddSized(80, 60, pv24RGB, 30, 20);
    view->SetLayersCurrent(0);
    view->SelectionBase = pvsbBitmap;
    view->Select(40, 30, 60, 50);
    ASSERT_TRUE(view->IsSelected());

    view->SetLayersCurrent(second);
    EXPECT_EQ(view->GetPVBitmap(), view->GetLayer(second).Bitmap);
    EXPECT_TRUE(view->IsSelected());
    EXPECT_EQ(view->GetSelectionLeft(), 10);
    EXPECT_EQ(view->GetSelectionTop(), 10);
    view->SetLayersCurrent(0);
    EXPECT_EQ(view->GetSelectionLeft(), 40);
    EXPECT_EQ(view->GetSelectionTop(), 30);
}
