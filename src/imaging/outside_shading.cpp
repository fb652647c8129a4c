#include "imaging/outside_shading.h"

#include "imaging/raster_canvas.h"

namespace {

constexpr int kShadeAlpha = 150;

}  // namespace

void ShadeOutsideRect(RasterCanvas& canvas, int x0, int y0, int w, int h, int l, int t, int r, int b)
{
    if (!(l < r && t < b))
        return;
    ++w, ++h, ++l, ++t, ++r, ++b;
    const struct {
        int left, top, right, bottom;
    } bands[] = {
        {x0, y0, l + 1, y0 + h},
        {r - 1, y0, x0 + w, y0 + h},
        {l, y0, r, t + 1},
        {l, b, r, y0 + h},
    };
    canvas.BeginDraw();
    if (canvas.CanPaint()) {
        QPainter& painter = canvas.Painter();
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        for (const auto& band : bands) {
            const QRect rect = QRect(QPoint(band.left, band.top), QPoint(band.right, band.bottom)).normalized();
            const int width = rect.width() - 2, height = rect.height() - 2;  // QRect's corners are inclusive
            if (width > 0 && height > 0)
                painter.fillRect(QRect(rect.left(), rect.top(), width, height), QColor(0, 0, 0, kShadeAlpha));
        }
        painter.restore();
    }
    canvas.EndDraw();
}
