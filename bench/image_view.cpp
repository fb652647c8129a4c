// The image view's paints on a screen-sized view, offscreen, against a painter drawing the same source rectangle of the
// same picture into a screen-sized image in the same run: whole paints at five zooms, a filtered paint, a small update
// rectangle, scrolling by a few pixels, a paint at 1,600 % against one of a small picture, and the 100-megapixel
// picture's paint with the peak memory.
//
//     bench_image_view [megapixels]     the large picture, 100 unless given

#include "bench/support/bench.h"
#include "imaging/bitmap.h"
#include "imaging/raster_image.h"
#include "ui/imaging/pictavo_view.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int kScreenW = 1920, kScreenH = 1080;

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void FillPicture(TPVBitmap& picture, int width, int height)
{
    picture.Allocate(width, height, pv24RGB);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = picture.Scanline(y);
        for (int i = 0; i < 3 * width; ++i)
            row[i] = static_cast<std::uint8_t>(i * 7 + y * 13);
    }
}

/// A view of the screen's size showing the picture, laid out and painted once.
std::unique_ptr<TPictavoView> MakeView(int width, int height)
{
    auto view = std::make_unique<TPictavoView>();
    view->SetBorderStyle(TPVView::bsNone);
    view->SetScrollBars(TPictavoView::ssNone);
    view->resize(kScreenW, kScreenH);
    FillPicture(*view->GetPVBitmap(), width, height);
    view->show();
    QApplication::processEvents();
    view->Update();
    view->viewport()->repaint();
    return view;
}

/// A whole paint: the picture rendered again into the back buffer and copied to the screen, as Qt paints what the
/// view's Update asks for.
void FullPaint(TPictavoView& view)
{
    view.Update();
    QApplication::processEvents();
}

/// The whole view rendered again, background and all, and copied to the screen.
void WholePaint(TPictavoView& view)
{
    view.InvalidateRectDirty(view.viewport()->rect());
    QApplication::processEvents();
}

/// The painter's draw of the view's visible source rectangle into a screen-sized image.
void Reference(const QImage& source, QImage& screen, const TPVViewGeometry& g, Qt::TransformationMode mode)
{
    QPainter painter(&screen);
    if (mode == Qt::SmoothTransformation)
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(g.OffsetX, g.OffsetY, g.DrawnWidth, g.DrawnHeight), source,
                      QRect(g.BitmapX0, g.BitmapY0, g.ShownWidth, g.ShownHeight));
}

/// The picture's rows as an image that shares them (no copy): the painter's source.
QImage SourceImage(TPVBitmap& picture)
{
    return QImage(picture.Scanline(0), picture.GetWidth(), picture.GetHeight(),
                  static_cast<qsizetype>(picture.GetRowLen()), QImage::Format_BGR888);
}

/// Whether the view's back buffer holds what the painter drew (both as 24-bit rows).
bool SameResult(TPictavoView& view, const QImage& screen)
{
    QImage& back = view.GetBackBufferTBitmap().Image();
    const QImage drawn = screen.convertToFormat(QImage::Format_BGR888);
    if (back.size() != drawn.size())
        return false;
    for (int y = 0; y < back.height(); ++y)
        if (std::memcmp(back.constScanLine(y), drawn.constScanLine(y), 3 * static_cast<std::size_t>(back.width())))
            return false;
    return true;
}

}  // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const BenchHome home;
    const double megapixels = argc > 1 ? std::atof(argv[1]) : 100;

    // The large picture first, so that the peak memory is its own: the picture, the back buffer and what is left.
    {
        const long before = PeakKilobytes();
        const int width = 12000, height = static_cast<int>(std::lround(megapixels * 1e6 / width));
        auto view = MakeView(width, height);
        view->SetZoom(100);
        view->SetViewXY(width / 3, height / 3);
        const double paint = BestSeconds(3, [&] { FullPaint(*view); });
        const long peak = PeakKilobytes();
        const double pictureMb = 3.0 * width * height / 1e6, bufferMb = 3.0 * kScreenW * kScreenH / 1e6;
        std::printf("%.0f-megapixel picture: a whole paint %.4f s; peak memory %.0f MB (before it %.0f MB), at most "
                    "the picture %.0f MB + the back buffer %.1f MB + 64 MB = %.0f MB  %s\n",
                    megapixels, paint, peak / 1024.0, before / 1024.0, pictureMb, bufferMb, pictureMb + bufferMb + 64,
                    peak / 1024.0 <= pictureMb + bufferMb + 64 ? "ok" : "MISSED");
        std::fflush(stdout);
    }

    auto view = MakeView(6000, 4000);
    TPVBitmap& picture = *view->GetPVBitmap();
    const QImage source = SourceImage(picture);
    QImage screen(kScreenW, kScreenH, QImage::Format_RGB32);

    // Whole paints without a filter, against the painter's nearest-neighbour draw.
    for (double zoom : {5.0, 25.0, 100.0, 400.0, 1600.0}) {
        view->SetZoom(zoom);
        view->SetViewXY(view->GetMaxViewXY().x() / 2, view->GetMaxViewXY().y() / 2);
        const TPVViewGeometry g = view->Geometry();
        const double ours = BestSeconds(3, [&] { FullPaint(*view); });
        const double theirs = BestSeconds(3, [&] { Reference(source, screen, g, Qt::FastTransformation); });
        // At 100 % both copy the same pixels one to one.
        if (zoom == 100 && !SameResult(*view, screen))
            std::printf("  the view's and the painter's pictures differ at 100 %%\n");
        Report({.Name = QStringLiteral("A whole paint at %1 %, against the painter's nearest draw").arg(zoom),
                .Seconds = ours,
                .ReferenceSeconds = theirs,
                .AtMost = 1.5});
    }

    // A filtered paint at 25 %.
    view->SetZoomFilter(rfFastLinear);
    view->SetZoom(25);
    {
        const TPVViewGeometry g = view->Geometry();
        const double ours = BestSeconds(3, [&] { FullPaint(*view); });
        const double theirs = BestSeconds(3, [&] { Reference(source, screen, g, Qt::SmoothTransformation); });
        Report({.Name = QStringLiteral("A whole paint at 25 % with the fast linear filter, against a smooth draw"),
                .Seconds = ours,
                .ReferenceSeconds = theirs,
                .AtMost = 2});
    }
    view->SetZoomFilter(rfNone);

    // A 100 x 100 update rectangle after a whole paint.
    view->SetZoom(100);
    {
        const double whole = BestSeconds(3, [&] { FullPaint(*view); });
        const QRect update(900, 500, 100, 100);
        const double small = BestSeconds(5, [&] {
            view->InvalidateRectDirty(update);
            QApplication::processEvents();
        });
        Report({.Name = QStringLiteral("A 100 x 100 repaint, against a whole paint"),
                .Seconds = small,
                .ReferenceSeconds = whole,
                .AtMost = 0.05});
    }

    // 100 scroll steps of 8 pixels at 100 %.
    {
        const int startX = 200, startY = 300;
        view->SetViewXY(startX, startY);
        view->viewport()->repaint();
        int step = 0;
        const double ours = BestSeconds(3, [&] {
            view->SetViewXY(startX, startY);
            QApplication::processEvents();
            for (step = 1; step <= 100; ++step) {
                view->SetViewXY(startX + 8 * step, startY + 4 * step);
                QApplication::processEvents();
            }
        });
        TPVViewGeometry g = view->Geometry();
        const double theirs = BestSeconds(3, [&] {
            for (int s = 1; s <= 100; ++s) {
                g.BitmapX0 = startX + 8 * s;
                g.BitmapY0 = startY + 4 * s;
                Reference(source, screen, g, Qt::FastTransformation);
            }
        });
        // The last step of the moved buffer equals the painter's draw of the same rectangle.
        if (!SameResult(*view, screen))
            std::printf("  the scrolled view and the painter's picture differ\n");
        Report({.Name = QStringLiteral("100 scroll steps of 8 pixels at 100 %, against 100 draws"),
                .Seconds = ours,
                .ReferenceSeconds = theirs,
                .AtMost = 1.5});
    }

    // 1,600 % touches only the visible part: no slower than a 1,000 x 1,000 picture at 100 %.
    {
        view->SetZoom(1600);
        const double zoomed = BestSeconds(3, [&] { WholePaint(*view); });
        auto small = MakeView(1000, 1000);
        const double plain = BestSeconds(3, [&] { WholePaint(*small); });
        Report({.Name = QStringLiteral("A whole paint at 1,600 %, against a 1,000 x 1,000 picture at 100 %"),
                .Seconds = zoomed,
                .ReferenceSeconds = plain,
                .AtMost = 1.5});
    }
    return 0;
}
