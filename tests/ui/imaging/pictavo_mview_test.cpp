// The multi-image view's core on a real view: the list operations and what they do to the selection, the records'
// identity, the scroll bars, the paint lock and the thumb drag.
#include "imaging/bitmap.h"
#include "imaging/raster_image.h"
#include "ui/imaging/pictavo_mview.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

/// A raster image of one colour.
std::unique_ptr<RasterImage> Picture(int width, int height, QColor colour)
{
    auto image = std::make_unique<RasterImage>();
    image->SetBits(24);
    image->SetSize(width, height);
    image->Image().fill(colour);
    return image;
}

/// A shown view of 400 x 300 with count images of 60 x 40 in cells of 100 x 100.
std::unique_ptr<TPictavoMView> ShownView(int count, int gridWidth = -1)
{
    auto view = std::make_unique<TPictavoMView>();
    view->resize(400, 300);
    view->SetGridWidth(gridWidth);
    for (int i = 0; i < count; ++i) {
        auto picture = Picture(60, 40, QColor(10 * i % 256, 100, 200));
        view->AppendBitmap(picture.get());
    }
    view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    return view;
}

TEST(PictavoMViewList, DeletingKeepsTheSelectedImageOrItsPlace)
{
    struct Case {
        const char* What;
        int Selected;  ///< -1 for none
        int Deleted;
        int SelectedAfter;
    };
    const Case cases[] = {
        {"the selected last image: the new last one", 4, 4, 3},
        {"before the selection: the same image, one lower", 3, 1, 2},
        {"after the selection: unchanged", 1, 3, 1},
        {"the selected image in the middle: the one moving in", 2, 2, 2},
        {"with nothing selected: nothing", -1, 2, -1},
    };
    for (const Case& c : cases) {
        auto view = ShownView(5);
        if (c.Selected < 0)
            view->Deselect();
        else
            view->SetSelectedImage(c.Selected);
        const TPVMRecordId kept = view->RecordIdOf(c.Selected);
        view->DeleteImage(c.Deleted);
        EXPECT_EQ(view->GetImageCount(), 4) << c.What;
        EXPECT_EQ(view->SelectedImage(), c.SelectedAfter) << c.What;
        if (c.Selected != c.Deleted && c.Selected >= 0) {
            EXPECT_EQ(view->RecordIdOf(view->SelectedImage()), kept) << c.What;
        }
    }
}

TEST(PictavoMViewList, RecordsKeepTheirIdentityAcrossInsertsDeletesAndSwaps)
{
    auto view = ShownView(4);
    std::vector<TPVMRecordId> ids;
    for (int i = 0; i < 4; ++i)
        ids.push_back(view->RecordIdOf(i));
    view->InsertImageNoSelect(0);
    EXPECT_EQ(view->IndexOfRecord(ids[0]), 1);
    EXPECT_EQ(view->IndexOfRecord(ids[3]), 4);
    view->DeleteImage(2);  // ids[1]
    EXPECT_EQ(view->IndexOfRecord(ids[1]), -1) << "gone";
    EXPECT_EQ(view->IndexOfRecord(ids[2]), 2);
    view->SwapImages(0, 3);
    EXPECT_EQ(view->IndexOfRecord(ids[3]), 0);
    const TPVMRecordId fresh = view->RecordIdOf(3);
    for (TPVMRecordId id : ids)
        EXPECT_NE(fresh, id);
    view->Clear();
    view->InsertImageNoSelect(0);
    for (TPVMRecordId id : ids)
        EXPECT_NE(view->RecordIdOf(0), id) << "never given again, also after Clear";
    EXPECT_EQ(view->IndexOfRecord(ids[0]), -1);
}

TEST(PictavoMViewList, CreateImageGetsTheNewIndexAlsoWithoutSelection)
{
    auto view = ShownView(3);
    std::vector<int> created;
    view->OnCreateImage = [&](TPictavoMView&, int index) { created.push_back(index); };
    view->InsertImageNoSelect(1);
    view->InsertImage(0);
    view->InsertImageNoSelect(99);
    EXPECT_EQ(created, (std::vector<int>{1, 0, 5}));
}

TEST(PictavoMViewPaint, AHeldPaintLockPaintsNothingAndTheReleaseUpdatesOnce)
{
    auto view = ShownView(3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->RenderCount() > 0; }));
    view->LockPaint();
    const int before = view->RenderCount();
    view->viewport()->repaint();
    view->SetThumbWidth(80);
    view->viewport()->repaint();
    EXPECT_EQ(view->RenderCount(), before) << "nothing painted under the lock";
    EXPECT_EQ(view->UnlockPaint(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->RenderCount() == before + 1; }));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->RenderCount(), before + 1) << "one paint after the release";
}

TEST(PictavoMViewPaint, DrawsEachImageInItsCell)
{
    auto view = ShownView(3, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->RenderCount() > 0; }));
    const QImage shot = view->viewport()->grab().toImage();
    // The second cell starts at 4 + 104; its 60 x 40 image is centred in 100 x 100.
    EXPECT_EQ(shot.pixelColor(108 + 50, 4 + 50), QColor(10, 100, 200));
    EXPECT_EQ(shot.pixelColor(4 + 50, 4 + 50), QColor(0, 100, 200));
    EXPECT_TRUE(view->HasCachedThumb(1));
}

}  // namespace
