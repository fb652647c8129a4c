// The image view on a real window: it shows its picture at any zoom and origin, its components reach its picture,
// and its base class tells the attached components once that it goes.
#include "imaging/bitmap.h"
#include "imaging/picture_io.h"
#include "imaging/processing_component.h"
#include "ui/imaging/pictavo_view.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Pixel (x, y) of the pattern: red x, green y, blue their mix, so that neighbours differ.
std::uint32_t PatternColour(int x, int y)
{
    return (static_cast<std::uint32_t>(x & 0xFF) << 16) | (static_cast<std::uint32_t>(y & 0xFF) << 8) |
           static_cast<std::uint32_t>((x * 7 + y * 13) & 0xFF);
}

void FillPattern(TPVBitmap& bitmap, int width, int height)
{
    bitmap.Allocate(width, height, pv24RGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixel24(x, y, PatternColour(x, y));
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

QRgb ShownAt(TPictavoView& view, int x, int y)
{
    return view.viewport()->grab().toImage().pixel(x, y) & 0xFFFFFF;
}

}  // namespace

TEST(PictavoViewTest, ShowsThePictureAtTheZoomAndOriginItIsGiven)
{
    auto view = ShownView(200, 150, 400, 300);
    EXPECT_EQ(ShownAt(*view, 10, 20), PatternColour(10, 20));
    view->SetZoom(200);
    view->SetViewXY(100, 60);
    const int bx = view->ClientToBitmapX(31), by = view->ClientToBitmapY(17);
    EXPECT_EQ(ShownAt(*view, 31, 17), PatternColour(bx, by));
    EXPECT_EQ(bx, (31 + view->ViewX()) / 2);
}
