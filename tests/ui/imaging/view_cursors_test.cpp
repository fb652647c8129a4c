#include "ui/imaging/view_cursors.h"

#include <QDir>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// Every number of the views has a cursor: the grips and moves Qt's own shapes, the adding and removing crosshairs and
// the rotations pictures of their own with the hot spot where the crosshair crosses or in the middle.
TEST(ViewCursors, EveryNumberHasACursorAndTheDrawnOnesHavePictures)
{
    const struct {
        int number;
        Qt::CursorShape shape;
    } shapes[] = {{crViewCross3, Qt::CrossCursor},    {crViewHand, Qt::ClosedHandCursor},
                  {crViewMove, Qt::SizeAllCursor},    {crViewMove2, Qt::SizeFDiagCursor},
                  {crViewMove1, Qt::SizeBDiagCursor}, {crViewMoveX, Qt::SizeHorCursor},
                  {crViewMoveY, Qt::SizeVerCursor},   {1777, Qt::ArrowCursor}};
    for (const auto& c : shapes)
        EXPECT_EQ(ViewCursor(c.number).shape(), c.shape) << c.number;

    for (int number = kFirstViewCursor; number <= kLastViewCursor; ++number)
        EXPECT_TRUE(IsViewCursor(number));
    for (int number : std::initializer_list<int>{crViewCross3Plus, crViewCross2Minus, crViewZoomIn, 1797, 1810,
                                                 crViewRotate1, crViewRotate4}) {
        const QCursor cursor = ViewCursor(number);
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor) << number;
        EXPECT_FALSE(cursor.pixmap().isNull()) << number;
    }
    EXPECT_EQ(ViewCursor(crViewCross3Plus).hotSpot(), QPoint(10, 10));
    EXPECT_EQ(ViewCursor(crViewRotate2).hotSpot(), QPoint(16, 16));
    // Pictures that tell apart what they mean.
    EXPECT_NE(ViewCursorPicture(crViewCross3Plus, 1), ViewCursorPicture(crViewCross3Minus, 1));
    EXPECT_NE(ViewCursorPicture(crViewRotate1, 1), ViewCursorPicture(crViewRotate3, 1));
    EXPECT_EQ(ViewCursorPicture(crViewRotate1, 2).size(), QSize(64, 64));
    EXPECT_TRUE(ViewCursorPicture(crViewMove, 1).isNull());
}

// The drawn cursors side by side on grey, to look at.
TEST(ViewCursors, Screenshot)
{
    const int numbers[] = {crViewCross3Plus, crViewCross3Minus, crViewRotate1,
                           crViewRotate2,    crViewRotate3,     crViewRotate4};
    for (qreal ratio : {1.0, 2.0}) {
        QImage sheet(QSize(6 * 40, 40) * ratio, QImage::Format_ARGB32);
        sheet.setDevicePixelRatio(ratio);
        sheet.fill(QColor(128, 128, 128));
        QPainter painter(&sheet);
        for (int i = 0; i < 6; ++i)
            painter.drawImage(QPoint(i * 40 + 4, 4), ViewCursorPicture(numbers[i], ratio));
        painter.end();
        const QString dir = qEnvironmentVariable("QUORVANE_SCREENSHOTS", QDir::tempPath());
        EXPECT_TRUE(sheet.save(dir + QString("/view-cursors@%1x.png").arg(ratio)));
    }
}

}  // namespace
