// One step of each transition effect on a 1920 x 1080 frame at half way, against one painter's drawImage of a whole
// frame of that size. The blends, wipes, slides and pushes, and the expands and their kin, are simple enough for 3;
// the others (page flips and cubes, pan and zoom, bars and boxes, sweeps and twists, shapes and words) for 5. The
// slowest ten are listed at the end.
//
//     bench_transitions

#include "bench/support/bench.h"
#include "imaging/bitmap.h"
#include "imaging/transition_engine.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void Pattern(TPVBitmap& bitmap, int width, int height, int seed)
{
    bitmap.Allocate(width, height, pv24RGB);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap.Scanline(y);
        for (int i = 0; i < 3 * width; ++i)
            row[i] = static_cast<std::uint8_t>(i * seed + y * 13);
    }
}

bool SimpleFamily(int value)
{
    return (value >= 1 && value <= 30) || (value >= 219 && value <= 222) || (value >= 31 && value <= 84) ||
           (value >= 151 && value <= 158);
}

}  // namespace

int main(int argc, char* argv[])
{
    // The engine's timer and the word effects' fonts need the application.
    QGuiApplication application(argc, argv);
    const BenchHome home;
    const int width = 1920, height = 1080;

    QImage from(width, height, QImage::Format_BGR888);
    from.fill(Qt::darkCyan);
    QImage screen(width, height, QImage::Format_BGR888);
    const double drawImage = BestSeconds(5, [&] {
        QPainter p(&screen);
        p.drawImage(0, 0, from);
    });

    TPVBitmap source, target, panZoom;
    Pattern(source, width, height, 3);
    Pattern(target, width, height, 5);
    Pattern(panZoom, width * 2, height * 2, 7);

    struct Figure {
        int Value;
        double Ratio;
    };
    std::vector<Figure> figures;
    int missing = 0;
    for (int value = 1; value <= pvttPanZoom; ++value) {
        const auto type = static_cast<TPVTransitionType>(value);
        if (!TransitionRoutine(type)) {
            ++missing;
            continue;
        }
        TPVTransitionEffects engine;
        engine.Start({.Transition = type,
                      .Source = &source,
                      .Target = &target,
                      .Duration = 1000000,
                      .FrameSize = {width, height},
                      .PanZoomBitmap = &panZoom,
                      .PanZoomStart = {0, 0, width * 2, height * 2},
                      .PanZoomEnd = {width / 2, height / 2, width, height}});
        engine.PaintFrame();
        engine.RedrawAll = false;
        engine.Step = 512;
        const double step = BestSeconds(5, [&] { engine.PaintFrame(); });
        engine.Stop();
        const QString name = value == pvttPanZoom ? QStringLiteral("Pan and zoom") : TransitionName(type);
        Report({.Name = QStringLiteral("%1 (%2): a step at 50 %, against drawImage of the frame").arg(name).arg(value),
                .Seconds = step,
                .ReferenceSeconds = drawImage,
                .AtMost = SimpleFamily(value) ? 3.0 : 5.0});
        figures.push_back({value, step / drawImage});
    }
    if (missing)
        std::printf("\n%d effects have no routine yet and were not measured.\n", missing);

    std::sort(figures.begin(), figures.end(), [](const Figure& a, const Figure& b) { return a.Ratio > b.Ratio; });
    std::printf("\nThe slowest ten:\n");
    for (std::size_t i = 0; i < std::min<std::size_t>(10, figures.size()); ++i) {
        const auto type = static_cast<TPVTransitionType>(figures[i].Value);
        std::printf("  %3d %-40s %.2f\n", figures[i].Value,
                    qPrintable(type == pvttPanZoom ? QStringLiteral("Pan and zoom") : TransitionName(type)),
                    figures[i].Ratio);
    }
    if (screen.pixel(1, 1) == 0x5A)
        std::puts("");  // keeps the work from being optimised away
    return 0;
}
