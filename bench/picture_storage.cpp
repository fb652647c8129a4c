// A picture of 24 million pixels kept in a temporary file against the same picture in memory: filling it row by row
// and copying it row by row into a second picture, and the memory that the file-stored run keeps resident; then
// filling it whole and assigning it to a second picture, which two file-stored pictures do file to file.
//
//     bench_picture_storage [megapixels]     24 unless given

#include "bench/support/bench.h"
#include "imaging/bitmap.h"

#include <QByteArray>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

long PeakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Fills every row with its own byte, then copies it into a second picture of the same kind, row by row.
void FillAndCopy(int width, int height, std::int64_t threshold)
{
    TPVBitmap source;
    TPVBitmap copy;
    source.MemoryThreshold = copy.MemoryThreshold = threshold;
    if (!source.Allocate(width, height, pv24RGB) || !copy.Allocate(width, height, pv24RGB)) {
        std::fprintf(stderr, "The pictures could not be made.\n");
        std::exit(1);
    }
    const int rowLen = source.GetRowLen();
    for (int y = 0; y < height; ++y)
        std::memset(source.Scanline(y), y & 0xFF, rowLen);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* from = source.GetRowPointer(y);
        std::memcpy(copy.Scanline(y), from, rowLen);
        ReleaseMappedRow(source, y);
    }
}

// Fills the picture with one colour, then makes a second picture of the same kind a whole copy of it.
void FillAndAssign(int width, int height, std::int64_t threshold)
{
    TPVBitmap source;
    TPVBitmap copy;
    source.MemoryThreshold = copy.MemoryThreshold = threshold;
    if (!source.Allocate(width, height, pv24RGB)) {
        std::fprintf(stderr, "The picture could not be made.\n");
        std::exit(1);
    }
    source.Fill(0x336699);
    copy.Assign(source);
    if (copy.GetHeight() != height || copy.GetPixel24(width - 1, height - 1) != source.GetPixel24(0, 0)) {
        std::fprintf(stderr, "The copy does not hold the picture.\n");
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    const BenchHome home;
    const double megapixels = argc > 1 ? std::atof(argv[1]) : 24;
    const int width = 6000;
    const int height = static_cast<int>(megapixels * 1e6 / width);

    const long baseline = PeakResidentKiB();
    const double file = Seconds([&] { FillAndCopy(width, height, 0); });
    const long fileRise = PeakResidentKiB() - baseline;
    const double memory = Seconds([&] { FillAndCopy(width, height, std::numeric_limits<std::int64_t>::max()); });

    Report({.Name = "File-stored fill and row copy against memory-stored",
            .Seconds = file,
            .ReferenceSeconds = memory,
            .AtMost = 3});
    const bool withinMemory = fileRise < 64 * 1024;
    std::printf("Peak resident memory of the file-stored run: %ld KiB above the start (mark 65536): %s\n", fileRise,
                withinMemory ? "met" : "NOT MET");

    const double fileAssign = Seconds([&] { FillAndAssign(width, height, 0); });
    const double memoryAssign =
        Seconds([&] { FillAndAssign(width, height, std::numeric_limits<std::int64_t>::max()); });
    Report({.Name = "File-stored fill and whole copy against memory-stored",
            .Seconds = fileAssign,
            .ReferenceSeconds = memoryAssign,
            .AtMost = 3});
    return 0;
}
