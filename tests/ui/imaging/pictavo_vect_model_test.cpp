// The vector view as its model's holder on a real window: it shows pictures as an image view does, its objects
// follow their layers, it keeps and drops its undo snapshots, and the input/output component opens and saves vector
// files through it.
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/io_params.h"
#include "imaging/picture_io.h"
#include "imaging/processing_component.h"
#include "imaging/stream.h"
#include "imaging/vector_stream.h"
#include "imaging/view_layers.h"
#include "ui/imaging/pictavo_vect.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The fill colour has equal red and blue parts, so it reads the same in either channel order. The
// picture is allocated before the window is shown, and Update() follows once the window is
// exposed.
std::unique_ptr<TPictavoVect> ShownVect(int pictureWidth, int pictureHeight)
{
    auto view = std::make_unique<TPictavoVect>();
    view->SetBorderStyle(TPVView::bsNone);
    view->resize(240, 180);
    view->GetPVBitmap()->Allocate(pictureWidth, pictureHeight, pv24RGB);
    view->GetPVBitmap()->Fill(0x00C000);
    view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->Update();
    return view;
}

// Makes a loose object; it belongs to a view only after AddNewObject, which returns the handle.
// Callers set the layer, brush or kind on the copy first.
TPVVObject Box(int x1, int y1, int x2, int y2, int tag = 0)
{
    TPVVObject o;
    o.Kind = pvokBOX;
    o.X1 = x1;
    o.Y1 = y1;
    o.X2 = x2;
    o.Y2 = y2;
    o.Tag = tag;
    return o;
}

// The grab is in device pixels, so the logical position is scaled: at ratio 1.5, x = 20 reads
// column 30. The mask drops the alpha byte, so results compare with plain RGB values.
QRgb ShownAt(TPictavoView& view, int x, int y)
{
    const QImage shot = view.viewport()->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    return shot.pixel(static_cast<int>(x * ratio), static_cast<int>(y * ratio)) & 0xFFFFFF;
}

TEST(PictavoVectTest, ShowsAPictureAsTheImageViewDoes)
{
    auto view = ShownVect(64, 48);
    TPictavoView& plain = *view;
    // Going through the base class reference checks that zooming and showing work for code that
    // knows only the image view.
    plain.SetZoom(200);
    EXPECT_EQ(plain.ZoomX(), 200);
    // Tells that this kind of view can hold objects, not that it has some: the count below is
    // still 0.
    EXPECT_TRUE(plain.HasObjects());
    EXPECT_EQ(ShownAt(plain, plain.BitmapToClientX(10), plain.BitmapToClientY(10)), 0x00C000u);
    EXPECT_EQ(view->ObjectCount(), 0);
}

TEST(PictavoVectTest, ObjectsFollowTheirLayersWhenLayersBelowGo)
{
    auto view = ShownVect(64, 48);
    // With the background as layer 0 this makes five layers, 0 to 4.
    for (int i = 0; i < 4; ++i)
        view->LayersAddSized(16, 16, pv24RGB, i, i);
    // Makes layer 3 the mask of layer 2, so removing 2 takes 3 along.
    view->GetLayer(3).IsMask = true;
    std::vector<int> handles;
    // One object for each layer, tagged with the layer's number, so handles[n] belongs to the
    // object that began on layer n.
    for (std::uint32_t layer : {0u, 1u, 2u, 3u, 4u}) {
        TPVVObject o = Box(0, 0, 4, 4, static_cast<int>(layer));
        o.Layer = layer;
        handles.push_back(view->AddNewObject(o));
    }
    int changes = 0;
    view->OnVectorialChanged = [&changes](TPictavoVect&) { ++changes; };
    // Layers 2 and 3 go, and their two objects with them. Layer 4 slides down to 2 and its object
    // follows; the object on layer 1, below the gap, keeps its number.
    const TPVLayersRemoved removed = view->LayersRemove(2);
    EXPECT_EQ(removed.Count, 2);
    EXPECT_EQ(view->GetLayersCount(), 3);
    ASSERT_EQ(view->ObjectCount(), 3);
    EXPECT_EQ(view->GetObj(handles[4])->Layer, 2u);
    EXPECT_EQ(view->GetObj(handles[4])->Tag, 4);
    EXPECT_EQ(view->GetObj(handles[1])->Layer, 1u);
    EXPECT_GT(changes, 0);
}

TEST(PictavoVectTest, SeparatedSnapshotsKeepTheLimitAndADroppedPressLeavesNone)
{
    auto view = ShownVect(32, 32);
    view->ObjAutoUndo = true;
    int saved = 0;
    view->SetOnSaveUndo([&saved](int source) {
        EXPECT_EQ(source, pvuObject);
        ++saved;
    });
    view->AddNewObject(Box(1, 1, 5, 5, 1));
    view->AddNewObject(Box(2, 2, 6, 6, 2));
    // Each removal saves the state before it: first two objects, then one. Adding saves nothing,
    // which is why the handler counts two calls and not four.
    view->RemoveObject(0);
    view->RemoveObject(1);
    EXPECT_EQ(view->ObjUndoList().Count(), 1);
    EXPECT_EQ(saved, 2);
    // The one kept is the newest: the state with one object left.
    ASSERT_TRUE(view->RestoreObjUndo());
    ASSERT_EQ(view->ObjectCount(), 1);
    EXPECT_EQ(view->GetObj(0)->Tag, 2);

    // With a limit of 0 no snapshot is taken, and the handler isn't told of one either.
    view->ObjUndoLimit = 0;
    saved = 0;
    view->RemoveAllObjects();
    EXPECT_EQ(view->ObjUndoList().Count(), 0);
    EXPECT_EQ(saved, 0);

    // A press that changed nothing drops its snapshot; one that changed something keeps it.
    view->ObjUndoLimit = 3;
    view->AddNewObject(Box(1, 1, 5, 5));
    // The snapshot is taken at the start, before anyone knows whether the press will change
    // something. EndObjectChange() decides whether it stays, going by MarkObjectsChanged().
    view->BeginObjectChange();
    EXPECT_EQ(view->ObjUndoList().Count(), 1);
    view->EndObjectChange();
    EXPECT_EQ(view->ObjUndoList().Count(), 0);
    view->BeginObjectChange();
    view->MarkObjectsChanged();
    view->EndObjectChange();
    EXPECT_EQ(view->ObjUndoList().Count(), 1);
}

// Sends a press, four moves and a release to the viewport. The moves are built by hand so that
// each says the left button is held, as in a real drag.
void Drag(TPictavoVect& view, QPoint from, QPoint to)
{
    QWidget* target = view.viewport();
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 4; ++step) {
        // Quarter steps with the multiplication first, so the fourth lands exactly on the end
        // point.
        const QPoint p = from + (to - from) * step / 4;
        QMouseEvent move(QEvent::MouseMove, p, target->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
    }
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, to);
}

TEST(PictavoVectTest, AClickThatOnlySelectsLeavesNoSnapshotAndADragLeavesOne)
{
    for (const auto mode : {TPictavoVect::pvumSeparated, TPictavoVect::pvumShared}) {
        SCOPED_TRACE(mode);
        auto view = ShownVect(200, 150);
        view->SetZoom(100);
        view->ObjAutoUndo = true;
        view->ObjUndoMode = mode;
        // Leaves room in the shared list, so a count of 0 or 1 comes from the view and not from
        // the limit.
        view->GetProc().SetUndoLimit(10);
        TPVVObject box = Box(20, 20, 60, 60);
        box.BrushStyle = bsSolid;
        const int hobj = view->AddNewObject(box);
        view->SetMouseInteractVt(miObjectSelect);
        // Each mode keeps its snapshots elsewhere: the separated one in the view's own list, the
        // shared one among the processing component's steps.
        const auto snapshots = [&] {
            return mode == TPictavoVect::pvumSeparated ? view->ObjUndoList().Count() : view->GetProc().UndoCount();
        };
        const QPoint inside(view->BitmapToClientX(40), view->BitmapToClientY(40));
        // The click lands in the middle of the box. It selects the box but moves nothing, so the
        // snapshot of the press must be gone again.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, inside);
        EXPECT_TRUE(view->IsSelObject(hobj));
        EXPECT_EQ(snapshots(), 0);
        Drag(*view, inside, inside + QPoint(30, 10));
        // At zoom 100 a client pixel is a picture pixel, so dragging by 30 takes the left edge
        // from 20 to 50.
        EXPECT_EQ(view->GetObj(hobj)->X1, 50);
        EXPECT_EQ(snapshots(), 1);
    }
}

TEST(PictavoVectTest, ASharedPressThatChangedNothingRemovesItsStepBehindLaterPictureSteps)
{
    auto view = ShownVect(32, 32);
    view->ObjAutoUndo = true;
    view->ObjUndoMode = TPictavoVect::pvumShared;
    TPictavoProc& proc = view->GetProc();
    proc.SetUndoLimit(10);
    proc.SaveUndo(pvuImage);
    view->AddNewObject(Box(1, 1, 5, 5));
    // Adds the step of objects at position 1, after the first picture step. Two more picture steps
    // follow before the press ends, so dropping just the last step would remove the wrong one.
    view->BeginObjectChange();
    proc.SaveUndo(pvuImage);
    proc.SaveUndo(pvuImage);
    ASSERT_EQ(proc.UndoCount(), 4);
    ASSERT_EQ(proc.GetUndoSource(1), pvuObject);
    view->EndObjectChange();
    ASSERT_EQ(proc.UndoCount(), 3);
    // The three picture steps are left, which proves that the object step was taken out of the
    // middle.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(proc.GetUndoSource(i), pvuImage);
    EXPECT_EQ(view->ObjUndoList().Count(), 0);

    // Undoing a kept step of objects restores them through the view.
    view->BeginObjectChange();
    view->RemoveObject(0);
    view->MarkObjectsChanged();
    view->EndObjectChange();
    ASSERT_EQ(view->ObjectCount(), 0);
    ASSERT_EQ(proc.GetUndoSource(proc.UndoCount() - 1), pvuObject);
    // The newest step is one of objects, so this undo gives the view back the box removed above.
    proc.Undo();
    EXPECT_EQ(view->ObjectCount(), 1);
}

TEST(PictavoVectTest, TheInputOutputComponentOpensAndSavesVectorFilesThroughTheView)
{
    QTemporaryDir folder;
    // A vector objects file, written without a view.
    TPVVectorObjects objects;
    objects.AddNewObject(Box(10, 20, 89, 59, 7));
    TPVVObject ellipse = Box(30, 5, 70, 45);
    ellipse.Kind = pvokELLIPSE;
    ellipse.BrushStyle = bsSolid;
    ellipse.BrushColor = 0x3080F0;
    ellipse.PenWidth = 2;
    objects.AddNewObject(ellipse);
    const QString pvv = folder.filePath(QStringLiteral("objects.pvv"));
    {
        // The block closes the file before the view opens it, so all that was written can be read.
        QFile file(pvv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        TPVDeviceStream stream(file);
        SaveObjectsToStream(objects, stream, kAllObjects);
    }
    auto view = ShownVect(32, 32);
    ASSERT_TRUE(view->GetIO().LoadFromFileAuto(pvv));
    EXPECT_EQ(view->GetIO().Params.FileType, kFileTypeVectorObjects);
    ASSERT_EQ(view->ObjectCount(), 2);
    EXPECT_EQ(view->GetObj(0)->Tag, 7);
    // The picture reaches to the objects' right and bottom, white, the objects staying objects.
    EXPECT_EQ(view->GetPVBitmap()->GetWidth(), 90);
    EXPECT_EQ(view->GetPVBitmap()->GetHeight(), 60);
    EXPECT_EQ(view->GetPVBitmap()->GetPixel24(0, 0).g, 255);
    view->Update();
    view->viewport()->grab().save(qEnvironmentVariable("QUORVANE_SCREENSHOTS", QDir::tempPath()) +
                                  QStringLiteral("/vector-view-opened-pvv.png"));

    // Saved as layers and objects, and opened into another view.
    view->LayersAddSized(8, 8, pv24RGB, 3, 3);
    TPVVObject onTop = Box(0, 0, 3, 3, 8);
    // Puts the object on the layer just added, to check below that the file keeps the object's
    // layer.
    onTop.Layer = 1;
    view->AddNewObject(onTop);
    const QString all = folder.filePath(QStringLiteral("drawing.all"));
    ASSERT_TRUE(view->GetIO().SaveToFile(all, kFileTypeLayersAndObjects));
    EXPECT_EQ(DetectFileFormat(all), kFileTypeLayersAndObjects);
    auto other = ShownVect(16, 16);
    ASSERT_TRUE(other->GetIO().LoadFromFileAuto(all));
    EXPECT_EQ(other->GetIO().Params.FileType, kFileTypeLayersAndObjects);
    EXPECT_EQ(other->GetLayersCount(), 2);
    ASSERT_EQ(other->ObjectCount(), 3);
    EXPECT_EQ(other->GetObj(2)->Layer, 1u);
    EXPECT_EQ(other->GetPVBitmap()->GetWidth() > 0, true);

    // An image view without objects gets the picture of the layers with their objects drawn in.
    TPictavoView plain;
    ASSERT_TRUE(plain.GetIO().LoadFromFileAuto(all));
    EXPECT_EQ(plain.GetIO().Params.FileType, kFileTypeLayersAndObjects);
    EXPECT_EQ(plain.GetPVBitmap()->GetWidth(), 90);
    EXPECT_EQ(plain.GetLayersCount(), 1);

    // A damaged file is refused with the view's objects as they were.
    QFile file(all);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray bytes = file.readAll();
    // Cuts the last ten bytes and closes the file, so the next load meets a file that ends too
    // early.
    file.resize(bytes.size() - 10);
    file.close();
    EXPECT_FALSE(other->GetIO().LoadFromFileAuto(all));
    EXPECT_EQ(other->ObjectCount(), 3);
    EXPECT_EQ(other->GetLayersCount(), 2);

    // The view's own file calls record the file and its type, whatever the result.
    EXPECT_FALSE(other->LoadFromFilePVV(all, false));
    EXPECT_EQ(other->GetIO().Params.FileType, kFileTypeVectorObjects);
    EXPECT_EQ(other->GetIO().Params.FileName, all);
    // With true the loaded objects join those already there: three kept through both failed loads,
    // plus two from the file, make five.
    EXPECT_TRUE(other->LoadFromFilePVV(pvv, true));
    EXPECT_EQ(other->ObjectCount(), 5);
}

}  // namespace
