// The vector view's paints on a screen-sized view over a 24-megapixel picture with 1,000 objects (boxes, ellipses,
// lines, polylines and texts), offscreen, against a painter that draws the same part of the picture into an image of
// the view's size and the same shapes over it with anti-aliasing, in the same run: whole paints at 25, 100 and 400 %,
// the same with 100 of the objects carrying soft shadows (printed), and the repaint after one object moves by a drag,
// against a whole paint.

#include "bench/support/bench.h"
#include "imaging/bitmap.h"
#include "imaging/raster_image.h"
#include "ui/imaging/pictavo_vect.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>

namespace {

constexpr int kScreenW = 1920, kScreenH = 1080;
// 6000 x 4000 makes the 24 million pixels. At 25 % the picture shrinks to 1500 x 1000 and fits in
// the view; at 100 % 1920 x 1080 of its pixels show, and at 400 % about 480 x 270.
constexpr int kPictureW = 6000, kPictureH = 4000;

// Each byte follows from its column and row alone, wrapped to eight bits, so every run paints the
// same picture: byte 40 of row 2 is 280 + 26 = 306, stored as 50.
void FillPicture(TPVBitmap& picture)
{
    picture.Allocate(kPictureW, kPictureH, pv24RGB);
    for (int y = 0; y < kPictureH; ++y) {
        std::uint8_t* row = picture.Scanline(y);
        for (int i = 0; i < 3 * kPictureW; ++i)
            row[i] = static_cast<std::uint8_t>(i * 7 + y * 13);
    }
}

LogFontW TextFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(18);
    LogFontW record = LogFontFromQFont(font);
    // Sets the height after the conversion, whatever that gave. A negative height means the
    // character height without internal leading, which matches the 18 pixels that Reference scales
    // for its own font.
    record.Height = -18;
    return record;
}

/// The thousand objects, spread over the picture in a fixed order of kinds.
void AddObjects(TPictavoVect& view)
{
    // The seed is fixed, so runs of one build place the same objects. The ranges keep them inside
    // the picture: X2 reaches at most 5800 + 180 = 5980 and Y2 at most 3880 + 120 = 4000. One more
    // draw anywhere in the loop would shift every object after it.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> x(0, kPictureW - 200), y(0, kPictureH - 120), size(20, 180);
    for (int i = 0; i < 1000; ++i) {
        TPVVObject o;
        o.X1 = x(random);
        o.Y1 = y(random);
        o.X2 = o.X1 + size(random);
        // A second draw, independent of the width, multiplied before the integer division: 20
        // gives 13 and 180 gives 120.
        o.Y2 = o.Y1 + size(random) * 2 / 3;
        o.PenWidth = 2;
        o.PenColor = static_cast<TColor>(random() & 0xFFFFFF);
        o.BrushColor = static_cast<TColor>(random() & 0xFFFFFF);
        switch (i % 5) {
        case 0:
            o.Kind = pvokBOX;
            o.BrushStyle = bsSolid;
            break;
        case 1:
            o.Kind = pvokELLIPSE;
            o.BrushStyle = bsSolid;
            break;
        case 2: o.Kind = pvokLINE; break;
        case 3:
            o.Kind = pvokPOLYLINE;
            // A zigzag through the corners of the object's own rectangle, so the bounds set below
            // are exactly those of its points. Reference reads four points from each polyline;
            // keep the two in step.
            o.Points = {{o.X1, o.Y2}, {(o.X1 + o.X2) / 2, o.Y1}, {o.X2, o.Y2}, {o.X2, o.Y1}};
            o.PointsLeft = o.X1;
            o.PointsTop = o.Y1;
            o.PointsRight = o.X2;
            o.PointsBottom = o.Y2;
            break;
        default:
            o.Kind = pvokTEXT;
            o.Text = QStringLiteral("Text %1").arg(i);
            o.Font = TextFont();
            o.BrushStyle = bsClear;
            o.PenStyle = psClear;
            break;
        }
        view.AddNewObject(o);
    }
}

QColor Colour(TColor c)
{
    const TRGB rgb = TColorToRGB(c);
    return QColor(rgb.r, rgb.g, rgb.b);
}

/// The painter's picture and shapes: the visible source rectangle, then every object mapped as the view maps it.
void Reference(TPictavoVect& view, const QImage& source, QImage& screen)
{
    const TPVViewGeometry& g = view.Geometry();
    QPainter painter(&screen);
    painter.drawImage(QRect(g.OffsetX, g.OffsetY, g.DrawnWidth, g.DrawnHeight), source,
                      QRect(g.BitmapX0, g.BitmapY0, g.ShownWidth, g.ShownHeight));
    painter.setRenderHint(QPainter::Antialiasing);
    // The zoom is a percentage, so 400 gives a factor of 4: pens become 8 wide and text 72 pixels
    // high. At 25 % the pen would be 0.5 and is held at 1, and the text height 4.5 is cut to 4.
    const double z = g.ZoomX / 100;
    QFont font(QStringLiteral("Liberation Sans"));
    const TPVVectorObjects& objects = view.Objects();
    // Follows the view's own painting order, so overlapping shapes cover each other in the same
    // sequence on both sides.
    for (int h : objects.PaintingOrder()) {
        const TPVVObject& o = *objects.GetObj(h);
        const QPoint a(view.BitmapToClientX(o.X1), view.BitmapToClientY(o.Y1));
        const QPoint b(view.BitmapToClientX(o.X2), view.BitmapToClientY(o.Y2));
        const QRect box(a, b);
        // Objects wholly outside the screen are skipped. The margin of 4 is half the widest pen, 8
        // at 400 %, so an outline that reaches in from just outside is still drawn.
        if (!box.adjusted(-4, -4, 4, 4).intersects(QRect(0, 0, kScreenW, kScreenH)))
            continue;
        painter.setPen(QPen(Colour(o.PenColor), std::max(1.0, 2 * z)));
        painter.setBrush(o.BrushStyle == bsSolid ? QBrush(Colour(o.BrushColor)) : QBrush());
        switch (o.Kind) {
        case pvokBOX: painter.drawRect(box); break;
        case pvokELLIPSE: painter.drawEllipse(box); break;
        case pvokLINE: painter.drawLine(a, b); break;
        case pvokPOLYLINE: {
            QPoint points[4];
            for (int i = 0; i < 4; ++i)
                points[i] = QPoint(view.BitmapToClientX(o.Points[i].x()), view.BitmapToClientY(o.Points[i].y()));
            painter.drawPolyline(points, 4);
            break;
        }
        default:
            font.setPixelSize(std::max(1, static_cast<int>(18 * z)));
            painter.setFont(font);
            painter.drawText(box, *o.Text);
            break;
        }
    }
}

// Handles the pending events before returning, so that the repaint falls inside the timed call and
// not after it.
void WholePaint(TPictavoVect& view)
{
    view.InvalidateRectDirty(view.viewport()->rect());
    QApplication::processEvents();
}

// Qt expects a move to name no button of its own and to give the held ones in buttons. For a
// release the caller passes no held buttons, as the left one is already up.
void SendMouse(QWidget* target, QEvent::Type type, QPoint p, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, p, target->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

}  // namespace

int main(int argc, char* argv[])
{
    // Has to come before the QApplication, which chooses its platform plugin when it is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const BenchHome home;

    TPictavoVect view;
    // Without border and scroll bars the viewport can fill all 1920 x 1080, the size of the image
    // that Reference draws into.
    view.SetBorderStyle(TPVView::bsNone);
    view.SetScrollBars(TPictavoView::ssNone);
    view.resize(kScreenW, kScreenH);
    FillPicture(*view.GetPVBitmap());
    view.show();
    QApplication::processEvents();
    view.Update();
    view.viewport()->repaint();
    // What the picture alone costs, for the reader: the objects' share is the rest.
    double pictureAlone[3] = {};
    for (int i = 0; const double zoom : {25.0, 100.0, 400.0}) {
        view.SetZoom(zoom);
        view.SetViewXY(view.GetMaxViewXY().x() / 2, view.GetMaxViewXY().y() / 2);
        // One untimed paint after the change of zoom and position, so that work done only once for
        // them stays out of the measurement.
        WholePaint(view);
        pictureAlone[i++] = BestSeconds(3, [&] { WholePaint(view); });
    }
    AddObjects(view);
    TPVBitmap& picture = *view.GetPVBitmap();
    // Wraps the bitmap's memory without copying it, row length included, so the picture must keep
    // its storage for as long as source is in use.
    const QImage source(picture.Scanline(0), picture.GetWidth(), picture.GetHeight(),
                        static_cast<qsizetype>(picture.GetRowLen()), QImage::Format_BGR888);
    QImage screen(kScreenW, kScreenH, QImage::Format_RGB32);

    // Goes through the zooms in the same order as the loop that filled pictureAlone, since i alone
    // pairs the figures.
    for (int i = 0; const double zoom : {25.0, 100.0, 400.0}) {
        view.SetZoom(zoom);
        view.SetViewXY(view.GetMaxViewXY().x() / 2, view.GetMaxViewXY().y() / 2);
        WholePaint(view);
        const double ours = BestSeconds(3, [&] { WholePaint(view); });
        const double theirs = BestSeconds(3, [&] { Reference(view, source, screen); });
        std::printf("  %d objects drawn; the picture alone %.4f s\n", view.Drawer().ObjectsDrawn, pictureAlone[i++]);
        Report({.Name = QStringLiteral("A whole paint with 1,000 objects at %1 %, against the painter").arg(zoom),
                .Seconds = ours,
                .ReferenceSeconds = theirs,
                .AtMost = 2});
    }

    // 100 of them with soft shadows.
    for (int i = 0; i < 100; ++i) {
        // Changes the stored objects in place, at 0, 10, 20 and so on to 990. The whole paint
        // after each zoom change shows the result.
        TPVVObject* o = view.GetObj(i * 10);
        o->SoftShadow.Enabled = true;
        o->SoftShadow.OffsetX = 4;
        o->SoftShadow.OffsetY = 4;
    }
    for (double zoom : {25.0, 100.0, 400.0}) {
        view.SetZoom(zoom);
        view.SetViewXY(view.GetMaxViewXY().x() / 2, view.GetMaxViewXY().y() / 2);
        WholePaint(view);
        const double ours = BestSeconds(3, [&] { WholePaint(view); });
        // Reference draws no shadows, so the printed ratio carries their full cost on the view's
        // side.
        const double theirs = BestSeconds(3, [&] { Reference(view, source, screen); });
        std::printf("A whole paint with 100 shadows at %.0f %%: %.4f s, %.2f x the painter (%d through the "
                    "temporary picture)\n",
                    zoom, ours, ours / theirs, view.Drawer().ObjectsThroughBitmap);
    }
    // Turned off again so that shadows do not slow the whole paint that the drag is measured
    // against.
    for (int i = 0; i < 100; ++i)
        view.GetObj(i * 10)->SoftShadow.Enabled = false;

    // One box dragged at 100 %: each step draws again only where it was and where it goes.
    view.SetZoom(100);
    view.SetViewXY(view.GetMaxViewXY().x() / 2, view.GetMaxViewXY().y() / 2);
    WholePaint(view);
    TPVVObject box;
    box.Kind = pvokBOX;
    // At 100 % the box spans 900 to 980 and 500 to 560 in the view, so the press at (940, 530)
    // lands in its middle.
    box.X1 = view.ClientToBitmapX(900);
    box.Y1 = view.ClientToBitmapY(500);
    box.X2 = box.X1 + 80;
    box.Y2 = box.Y1 + 60;
    box.BrushStyle = bsSolid;
    const int dragged = view.AddNewObject(box);
    view.SetMouseInteractVt(miObjectSelect);
    // Clears the selection first, so that the new box is the only object the drag can take along.
    view.UnSelAllObjects();
    view.AddSelObject(dragged);
    WholePaint(view);
    const double whole = BestSeconds(3, [&] { WholePaint(view); });
    QWidget* target = view.viewport();
    QPoint at(940, 530);
    // The press stays outside the timing; a timed step is one move and its repaint.
    SendMouse(target, QEvent::MouseButtonPress, at, Qt::LeftButton);
    QApplication::processEvents();
    int steps = 0;
    const double step = BestSeconds(5, [&] {
        // The position carries over between steps, so each one really moves the box: (946, 533),
        // then (952, 536).
        at += QPoint(6, 3);
        ++steps;
        SendMouse(target, QEvent::MouseMove, at, Qt::LeftButton);
        QApplication::processEvents();
    });
    SendMouse(target, QEvent::MouseButtonRelease, at, Qt::NoButton);
    QApplication::processEvents();
    Report({.Name = QStringLiteral("One object moved by a drag, against a whole paint"),
            .Seconds = step,
            .ReferenceSeconds = whole,
            .AtMost = 0.1});
    return 0;
}
