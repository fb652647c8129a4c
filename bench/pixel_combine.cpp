// A layer of 24 million pixels multiplied into the picture beneath it, row by row with the operation chosen once,
// against a painter's multiply composition of the same pixel count, and against choosing the operation anew for every
// pixel.
//
//     bench_pixel_combine [megapixels]     24 unless given

#include "imaging/pixel_combine.h"

#include "bench/support/bench.h"

#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void FillPattern(std::uint8_t* bytes, std::size_t count, int seed)
{
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + seed * 13 + i / 6000);
}

}  // namespace

int main(int argc, char* argv[])
{
    const BenchHome home;
    const double megapixels = argc > 1 ? std::atof(argv[1]) : 24;
    const int width = 6000;
    const int height = static_cast<int>(megapixels * 1e6 / width);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;

    QImage layerImage(width, height, QImage::Format_RGB32);
    QImage pictureImage(width, height, QImage::Format_RGB32);
    FillPattern(layerImage.bits(), layerImage.sizeInBytes(), 1);
    FillPattern(pictureImage.bits(), pictureImage.sizeInBytes(), 2);
    const double painter = BestSeconds(3, [&] {
        QPainter p(&pictureImage);
        p.setCompositionMode(QPainter::CompositionMode_Multiply);
        p.drawImage(0, 0, layerImage);
    });
    layerImage = QImage();
    pictureImage = QImage();

    std::vector<std::uint8_t> layer(rowBytes * height);
    std::vector<std::uint8_t> picture(rowBytes * height);
    FillPattern(layer.data(), layer.size(), 1);
    FillPattern(picture.data(), picture.size(), 2);
    const double byRow = BestSeconds(3, [&] {
        const PixelCombiner combiner(pvroMultiply);
        for (int y = 0; y < height; ++y)
            combiner.CombineRow(&layer[y * rowBytes], &picture[y * rowBytes], width, y);
    });
    const double byPixel = BestSeconds(3, [&] {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                CombinePixel(&layer[y * rowBytes + 3 * x], &picture[y * rowBytes + 3 * x], pvroMultiply, y);
    });
    if (picture[rowBytes] == 0x5A && picture[1] == 0xA5)
        std::puts("");  // keeps the work from being optimised away

    Report({.Name = "Multiply of a layer, operation chosen once, against a painter's multiply",
            .Seconds = byRow,
            .ReferenceSeconds = painter,
            .AtMost = 1.5});
    Report({.Name = "Multiply of a layer, operation chosen once, against choosing it for every pixel",
            .Seconds = byRow,
            .ReferenceSeconds = byPixel,
            .AtMost = 0.5});
    return 0;
}
