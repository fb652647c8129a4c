// Zoomed drawing of a 24-megapixel picture into a screen-sized picture: without a filter, against a painter drawing the
// same picture scaled by nearest neighbour; and with a filter, a repaint of a small update rectangle against a whole
// repaint, where the view keeps the resampled picture between its paints.
//
//     bench_zoomed_rendering [megapixels]     24 unless given

#include "bench/support/bench.h"
#include "imaging/bitmap.h"

#include <QImage>
#include <QPainter>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char* argv[])
{
    const BenchHome home;
    const double megapixels = argc > 1 ? std::atof(argv[1]) : 24;
    const int width = 6000;
    const int height = static_cast<int>(megapixels * 1e6 / width);
    const int screenW = 1920, screenH = 1080;

    QImage image(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = image.scanLine(y);
        for (int i = 0; i < 3 * width; ++i)
            row[i] = static_cast<std::uint8_t>(i * 7 + y * 13);
    }
    QImage screen(screenW, screenH, QImage::Format_BGR888);
    const double painter = BestSeconds(5, [&] {
        QPainter p(&screen);
        p.drawImage(0, 0, image.scaled(screenW, screenH, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    });

    TPVBitmap picture(width, height, pv24RGB);
    for (int y = 0; y < height; ++y)
        std::memcpy(picture.Scanline(y), image.constScanLine(y), 3 * static_cast<std::size_t>(width));
    image = QImage();
    TPVBitmap view(screenW, screenH, pv24RGB);
    const double drawn =
        BestSeconds(5, [&] { picture.DrawToPVBitmap(view, 0, 0, screenW, screenH, 0, 0, width, height, 255, rfNone); });

    TPVFilteredRenderCache kept;
    TPVRenderRequest request{.Dest = &view,
                             .DstX = 0,
                             .DstY = 0,
                             .DstWidth = screenW,
                             .DstHeight = screenH,
                             .SrcX = 0,
                             .SrcY = 0,
                             .SrcWidth = width,
                             .SrcHeight = height,
                             .Filter = rfTriangle,
                             .FilteredCache = &kept};
    const double fullRepaint = BestSeconds(3, [&] {
        kept.Clear();
        picture.RenderToPVBitmap(request);
    });
    const std::array<int, 4> update{900, 500, 999, 599};
    request.UpdateRect = &update;
    const double smallRepaint = BestSeconds(5, [&] { picture.RenderToPVBitmap(request); });
    if (view.GetPixel24(950, 550).b == 0x5A && screen.pixel(1, 1) == 0x5A)
        std::puts("");  // keeps the work from being optimised away

    Report({.Name =
                "A 24-megapixel picture drawn unfiltered into 1920 x 1080, against a painter's nearest-neighbour scale",
            .Seconds = drawn,
            .ReferenceSeconds = painter,
            .AtMost = 1.5});
    Report({.Name = "A filtered view's 100 x 100 repaint against its whole repaint",
            .Seconds = smallRepaint,
            .ReferenceSeconds = fullRepaint,
            .AtMost = 0.05});
    return 0;
}
