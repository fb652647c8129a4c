// Windows of two multi-image views of generated photographs in grid mode, one with the filled and one with the
// framed selection, with texts and check boxes, with shadows and in plain cells, saved as screenshots at the screen's
// scale.
#include "imaging/mview_texts.h"
#include "imaging/raster_image.h"
#include "ui/imaging/pictavo_mview.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

/// A landscape of its own: sky, hills, a sun and some grain, landscape or portrait.
std::unique_ptr<RasterImage> Photograph(int seed, bool portrait)
{
    // One generator feeds hue, sun, hills and grain in this order, so a seed gives the same
    // picture in each run. A further random call in between would change everything drawn after
    // it.
    QRandomGenerator random(static_cast<quint32>(seed));
    const int width = portrait ? 400 : 600;
    const int height = portrait ? 600 : 400;
    auto image = std::make_unique<RasterImage>();
    image->SetBits(24);
    image->SetSize(width, height);
    QImage canvas(width, height, QImage::Format_RGB32);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    const int hue = random.bounded(180, 230);
    QLinearGradient sky(0, 0, 0, height * 0.6);
    sky.setColorAt(0, QColor::fromHsv(hue, 160, 230));
    // The horizon's hue lies 150 degrees further on; the remainder keeps it below 360, as for 220,
    // which gives 10.
    sky.setColorAt(1, QColor::fromHsv((hue + 150) % 360, 60, 250));
    painter.fillRect(canvas.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 230, 140));
    painter.drawEllipse(QPointF(random.bounded(width), random.bounded(height / 3) + 40), 34, 34);
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath hills;
        // Each layer starts lower than the one before and covers its lower part: at a height of
        // 400 the base lines are 220, 268 and 316. The path runs along the bottom corners, so the
        // fill reaches the picture's lower edge.
        const double base = height * (0.55 + 0.12 * layer);
        hills.moveTo(0, height);
        for (int x = 0; x <= width; x += 20)
            hills.lineTo(x, base - 40 * std::sin(x / (60.0 + 30 * layer) + seed) - random.bounded(8));
        hills.lineTo(width, height);
        painter.setBrush(QColor::fromHsv(90 + 20 * layer + seed * 7 % 40, 140 + 30 * layer, 170 - 45 * layer));
        painter.drawPath(hills);
    }
    // The painter has to end before the rows are changed directly, as it must not be active on the
    // image while its pixels are written.
    painter.end();
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(canvas.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // One value from -6 to 6 is added to all three channels, which changes the brightness
            // and hardly the hue. Without the clamp a channel of 252 plus 6 would overflow its
            // byte in qRgb.
            const int grain = static_cast<int>(random.bounded(13)) - 6;
            const QRgb p = row[x];
            row[x] = qRgb(std::clamp(qRed(p) + grain, 0, 255), std::clamp(qGreen(p) + grain, 0, 255),
                          std::clamp(qBlue(p) + grain, 0, 255));
        }
    }
    QPainter(&image->Image()).drawImage(0, 0, canvas);
    return image;
}

/// A view of twelve photographs with check boxes, with shadows or in the plain cells a new view has.
TPictavoMView* PhotoView(QWidget& host, TPictavoMView::TPVSStyle selection, bool modern = true)
{
    auto* view = new TPictavoMView(&host);
    // Held until all twelve images have their pictures, texts and marks; the matching unlock below
    // lets the view bring itself up to date once. The view belongs to its host, which deletes it.
    view->LockUpdate();
    if (modern) {
        view->SetModernStyling(true, 130, 110);
    } else {
        view->SetThumbWidth(130);
        view->SetThumbHeight(110);
        view->SetGridWidth(-1);
    }
    view->SetRoundSelectionFrame(selection == TPictavoMView::pvssAround);
    view->SetSelectionStyle(selection);
    view->SetCheckboxes(TPictavoMView::pvcbTopLeft);
    view->SetEnableMultiSelect(true);
    for (int i = 0; i < 12; ++i) {
        // Images 2, 6 and 10 are upright, so both shapes occur among the first rows. The picture
        // is given from memory and the name afterwards, as no file stands behind it.
        auto photo = Photograph(i + 1, i % 4 == 2);
        view->InsertImageNoSelect(i);
        view->SetImage(i, photo.get());
        // The fifth name is far too long for a cell of 130 pixels and shows how a bottom text is
        // shortened among names that fit.
        const QString name = i == 4 ? QStringLiteral("an evening above the valley, long exposure.jpg")
                                    : QStringLiteral("holiday-%1.jpg").arg(i + 1, 2, 10, QLatin1Char('0'));
        view->SetImageFileName(i, QStringLiteral("/photos/") + name);
        view->GetBottomText(i)->SetCaption(name);
        view->GetInfoText(i)->SetCaption(QStringLiteral("$PVM_IMAGE_DIMENSIONS$"));
        view->SetChecked(i, i % 3 == 0);
    }
    view->UnlockUpdate();
    return view;
}

/// Shows the views, selects two images in each, and saves the window once every thumbnail has been drawn and is
/// drawn again from what the views keep, as scrolling draws it.
void SaveShot(QWidget& host, const std::vector<TPictavoMView*>& views, const QString& title)
{
    host.setWindowTitle(title);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    for (TPictavoMView* view : views) {
        view->SetSelectedImage(1);
        // Multiple selection was turned on in PhotoView, so this adds image 5 to image 1 instead
        // of replacing it.
        view->SetSelectedImage(5);
        view->setFocus();
        // Waiting runs the event loop until the visible cells have thumbnails. Images further down
        // are left out, since they may never be drawn without scrolling.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            for (int i = 0; i < view->GetImageCount(); ++i)
                if (view->IsImageVisible(i) && !view->HasCachedThumb(i))
                    return false;
            return true;
        }));
        view->viewport()->repaint();
    }
    const QPixmap shot = host.grab();
    ASSERT_FALSE(shot.isNull());
    const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS", QDir::tempPath());
    EXPECT_TRUE(shot.save(folder + QStringLiteral("/%1@%2x.png").arg(title).arg(host.devicePixelRatio())));
}

TEST(PictavoMViewScreenshot, PhotographsInAGridWithShadowsSelectionsAndCheckBoxes)
{
    QWidget host;
    auto* layout = new QHBoxLayout(&host);
    TPictavoMView* filled = PhotoView(host, TPictavoMView::pvssFilled);
    TPictavoMView* framed = PhotoView(host, TPictavoMView::pvssAround);
    layout->addWidget(filled);
    layout->addWidget(framed);
    host.resize(1040, 640);
    SaveShot(host, {filled, framed}, QStringLiteral("mview-photographs"));
    // Each view gets at most half of 1040 pixels. Four cells of 130 would take the full 520 before
    // any gap or margin, so three fit.
    EXPECT_EQ(filled->GetColumnCount(), 3);
}

TEST(PictavoMViewScreenshot, PhotographsInThePlainCellsWithoutShadows)
{
    QWidget host;
    auto* layout = new QHBoxLayout(&host);
    TPictavoMView* filled = PhotoView(host, TPictavoMView::pvssFilled, false);
    TPictavoMView* framed = PhotoView(host, TPictavoMView::pvssAround, false);
    layout->addWidget(filled);
    layout->addWidget(framed);
    host.resize(1040, 640);
    SaveShot(host, {filled, framed}, QStringLiteral("mview-photographs-plain"));
}

}  // namespace
