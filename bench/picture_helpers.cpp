// A 100-megapixel JPEG (12,000 x 8,400) loaded at full size with the picture helpers and resampled to 1,200 wide with
// the Lanczos filter, as the editor shrinks a photo: the time, and the peak resident memory against twice the
// picture's own 302 MB. The file is made and the work measured in two children of their own, so that the peak of
// the one that measures counts nothing but the load and the resample.
//
//     bench_picture_helpers [width height]     12000 8400 unless given

#include "imaging/picture_helpers.h"

#include "bench/support/bench.h"
#include "imaging/picture_io.h"
#include "imaging/raster_image.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <sys/resource.h>
#include <turbojpeg.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

long PeakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A photograph-like picture: smooth gradients with fine detail, so the file is neither tiny nor all noise.
int MakeFile(const QString& path, int width, int height)
{
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
            p[0] = static_cast<unsigned char>(x * 255 / width + ((x * 7 + y * 3) & 15));
            p[1] = static_cast<unsigned char>(y * 255 / height + ((x ^ y) & 31));
            p[2] = static_cast<unsigned char>((x + y) * 127 / (width + height) + ((x * y) & 7));
        }
    tjhandle compressor = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    if (tjCompress2(compressor, pixels.data(), width, 0, height, TJPF_BGR, &jpeg, &size, TJSAMP_420, 90, 0) != 0)
        return 1;
    QFile file(path);
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(reinterpret_cast<char*>(jpeg), size) == qint64(size);
    tjFree(jpeg);
    tjDestroy(compressor);
    return written ? 0 : 1;
}

// Prints the seconds and the peak in KiB on one line.
int Measure(const QString& path)
{
    const long before = PeakResidentKiB();
    RasterImage picture;
    int width = 0;
    const double seconds = Seconds([&] {
        const auto io = TPictavoIO::CreateForTBitmap(picture);
        if (!LoadImageFromFile(*io, path, -1, -1, false))
            std::exit(1);
        width = picture.Width();
        ResampleBitmap(picture, 1200, -1, rfLanczos3, false);
    });
    if (picture.Width() != 1200 || width == 0)
        return 1;
    std::printf("%.3f %ld %ld %d\n", seconds, PeakResidentKiB(), before, picture.Height());
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.value(1) == "--make")
        return MakeFile(arguments.value(2), arguments.value(3).toInt(), arguments.value(4).toInt());
    if (arguments.value(1) == "--measure") {
        const BenchHome home;
        return Measure(arguments.value(2));
    }

    const BenchHome home;
    const int width = argc > 2 ? std::atoi(argv[1]) : 12000;
    const int height = argc > 2 ? std::atoi(argv[2]) : 8400;
    const QString path = home.Path("photo.jpg");
    const QString self = QCoreApplication::applicationFilePath();
    if (QProcess::execute(self, {"--make", path, QString::number(width), QString::number(height)}) != 0) {
        std::fprintf(stderr, "The picture could not be made.\n");
        return 1;
    }

    double best = 0;
    long peak = 0, start = 0;
    for (int run = 0; run < 3; ++run) {
        QProcess child;
        child.start(self, {"--measure", path});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            std::fprintf(stderr, "The load and resample failed.\n");
            return 1;
        }
        const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
        const double seconds = fields.value(0).toDouble();
        if (run == 0 || seconds < best)
            best = seconds;
        peak = std::max(peak, fields.value(1).toLong());
        start = fields.value(2).toLong();
    }
    // The reference, after the children so that none of them inherits its peak: the JPEG library's own one-call decoder
    // into a buffer of the picture's size.
    const double reference = Seconds([&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            std::exit(1);
        QByteArray bytes = file.readAll();
        std::vector<unsigned char> target(static_cast<std::size_t>(width) * height * 3);
        tjhandle decompressor = tjInitDecompress();
        if (tjDecompress2(decompressor, reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), target.data(),
                          width, 0, height, TJPF_BGR, TJFLAG_ACCURATEDCT) != 0)
            std::exit(1);
        tjDestroy(decompressor);
    });

    const double pictureMiB = double(width) * height * 3 / (1024 * 1024);
    const double peakMiB = peak / 1024.0;
    std::printf("Loading a %d x %d JPEG with LoadImageFromFile and resampling it to 1200 wide: %.2f s, best of 3 "
                "(decoding alone with tjDecompress2: %.2f s, ratio %.2f)\n",
                width, height, best, reference, best / reference);
    std::printf("Peak resident memory %.0f MiB (%.0f MiB before the load) against twice the picture's %.0f MiB: %.2f "
                "of the picture, at most 2: %s\n",
                peakMiB, start / 1024.0, pictureMiB, peakMiB / pictureMiB, peakMiB < 2 * pictureMiB ? "met" : "MISSED");
    return peakMiB < 2 * pictureMiB ? 0 : 1;
}
