// A JPEG picture of 24 million pixels decoded from its file by the library's loader into a picture, against the JPEG
// library's own one-call decoder (reading the same file into memory first) into a buffer of the same layout: blue,
// green, red, accurate integer transform.
//
//     bench_jpeg_decoding [megapixels]     24 unless given

#include "bench/support/bench.h"
#include "imaging/bitmap.h"

#include <QFile>

#include <turbojpeg.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

// A photograph-like picture: smooth gradients with fine detail, so the file is neither tiny nor all noise.
std::vector<unsigned char> MakePixels(int width, int height)
{
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
            p[0] = static_cast<unsigned char>(x * 255 / width + ((x * 7 + y * 3) & 15));
            p[1] = static_cast<unsigned char>(y * 255 / height + ((x ^ y) & 31));
            p[2] = static_cast<unsigned char>((x + y) * 127 / (width + height) + ((x * y) & 7));
        }
    return pixels;
}

}  // namespace

int main(int argc, char* argv[])
{
    const BenchHome home;
    const double megapixels = argc > 1 ? std::atof(argv[1]) : 24;
    const int width = 6000;
    const int height = static_cast<int>(megapixels * 1e6 / width);
    const QString path = home.Path("picture.jpg");

    {
        const std::vector<unsigned char> pixels = MakePixels(width, height);
        tjhandle compressor = tjInitCompress();
        unsigned char* jpeg = nullptr;
        unsigned long size = 0;
        if (tjCompress2(compressor, pixels.data(), width, 0, height, TJPF_BGR, &jpeg, &size, TJSAMP_420, 90, 0) != 0) {
            std::fprintf(stderr, "The picture could not be encoded.\n");
            return 1;
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(reinterpret_cast<char*>(jpeg), size) != qint64(size))
            return 1;
        tjFree(jpeg);
        tjDestroy(compressor);
    }

    std::vector<unsigned char> target(static_cast<std::size_t>(width) * height * 3);
    tjhandle decompressor = tjInitDecompress();
    const double reference = BestSeconds(5, [&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            std::exit(1);
        QByteArray bytes = file.readAll();
        if (tjDecompress2(decompressor, reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), target.data(),
                          width, 0, height, TJPF_BGR, TJFLAG_ACCURATEDCT) != 0)
            std::exit(1);
    });
    tjDestroy(decompressor);

    TPVBitmap picture;
    picture.MemoryThreshold = std::numeric_limits<std::int64_t>::max();
    const double ours = BestSeconds(5, [&] {
        if (!picture.LoadFromFile(path))
            std::exit(1);
    });
    if (picture.GetWidth() != width || picture.GetHeight() != height)
        return 1;

    Report({.Name = QString("Decoding a %1 Mpx JPEG against tjDecompress2").arg(megapixels),
            .Seconds = ours,
            .ReferenceSeconds = reference,
            .AtMost = 1.2});
    return 0;
}
