// A colour picture of 24 million pixels turned into 8-bit grey by the library's own weighted formula, against Qt's
// conversion of the same pixels to its grey format. Both share a large conversion out among threads (ours among the
// processor's cores, Qt among the threads of its global pool), so each time is measured twice: as they come, and held
// to one thread, which compares the row loops themselves.
//
//     bench_pixel_conversion [megapixels]     24 unless given

#include "bench/support/bench.h"
#include "imaging/bitmap.h"
#include "imaging/global_settings.h"

#include <QImage>
#include <QThreadPool>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

void FillPattern(std::uint8_t* row, int bytes, int y)
{
    for (int i = 0; i < bytes; ++i)
        row[i] = static_cast<std::uint8_t>(i * 7 + y * 13);
}

}  // namespace

int main(int argc, char* argv[])
{
    const BenchHome home;
    const double megapixels = argc > 1 ? std::atof(argv[1]) : 24;
    const int width = 6000;
    const int height = static_cast<int>(megapixels * 1e6 / width);

    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        FillPattern(image.scanLine(y), width * 3, y);
    auto qtGrey = [&] {
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        if (grey.isNull())
            std::exit(1);
    };
    QThreadPool& pool = *QThreadPool::globalInstance();
    const int poolThreads = pool.maxThreadCount();
    const double reference = BestSeconds(5, qtGrey);
    pool.setMaxThreadCount(1);
    const double oneThreadReference = BestSeconds(5, qtGrey);
    pool.setMaxThreadCount(poolThreads);
    image = QImage();

    TPVBitmap source;
    source.MemoryThreshold = std::numeric_limits<std::int64_t>::max();
    if (!source.Allocate(width, height, pv24RGB)) {
        std::fprintf(stderr, "The picture could not be made.\n");
        return 1;
    }
    for (int y = 0; y < height; ++y)
        FillPattern(source.Scanline(y), width * 3, y);
    TPVBitmap grey;
    grey.MemoryThreshold = source.MemoryThreshold;
    if (!grey.Allocate(width, height, pv8g)) {
        std::fprintf(stderr, "The picture could not be made.\n");
        return 1;
    }
    const double ours = BestSeconds(5, [&] { grey.CopyFromPVBitmap(source); });
    GetGlobalSettings().ProcessorCoreCount = 1;
    const double oneThreadOurs = BestSeconds(5, [&] { grey.CopyFromPVBitmap(source); });

    Report({.Name = QString("Colour to 8-bit grey against Qt's, its pool at %1 threads").arg(poolThreads),
            .Seconds = ours,
            .ReferenceSeconds = reference,
            .AtMost = 1.5});
    Report({.Name = "Colour to 8-bit grey against Qt's, both at 1 thread",
            .Seconds = oneThreadOurs,
            .ReferenceSeconds = oneThreadReference,
            .AtMost = 1.5});
    return 0;
}
