// A colour picture of 24 million pixels turned into L*a*b* pixels and back by the picture's format change, against
// the same work done one colour at a time by the single-colour routines, which compute every power afresh.
//
//     bench_lab_conversion [megapixels]     24 unless given

#include "bench/support/bench.h"
#include "imaging/bitmap.h"
#include "imaging/lab_colour.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

// Every byte of the pattern changes from pixel to pixel, so that no pixel repeats its neighbour.
void FillPattern(std::uint8_t* row, int bytes, int y)
{
    for (int i = 0; i < bytes; ++i)
        row[i] = static_cast<std::uint8_t>(i * 7 + y * 13 + i / 3 * 5);
}

}  // namespace

int main(int argc, char* argv[])
{
    const BenchHome home;
    const double megapixels = argc > 1 ? std::atof(argv[1]) : 24;
    const int width = 6000;
    const int height = static_cast<int>(megapixels * 1e6 / width);

    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3), lab(row.size()), back(row.size());
    const double reference = BestSeconds(2, [&] {
        for (int y = 0; y < height; ++y) {
            FillPattern(row.data(), width * 3, y);
            for (int x = 0; x < width; ++x) {
                const std::uint32_t value = RGBToLab({row[3 * x], row[3 * x + 1], row[3 * x + 2]});
                const TPVRGB rgb = LabToRGB(value);
                back[3 * x] = rgb.b;
                back[3 * x + 1] = rgb.g;
                back[3 * x + 2] = rgb.r;
            }
        }
    });

    TPVBitmap picture;
    picture.MemoryThreshold = std::numeric_limits<std::int64_t>::max();
    const double ours = BestSeconds(2, [&] {
        if (!picture.Allocate(width, height, pv24RGB)) {
            std::fprintf(stderr, "The picture could not be made.\n");
            std::exit(1);
        }
        for (int y = 0; y < height; ++y)
            FillPattern(picture.Scanline(y), width * 3, y);
        picture.SetPixelFormat(pvCIELab);
        picture.SetPixelFormat(pv24RGB);
        if (picture.GetPixelFormat() != pv24RGB)
            std::exit(1);
    });

    Report({.Name = "Colour to L*a*b* and back by rows against one colour at a time",
            .Seconds = ours,
            .ReferenceSeconds = reference,
            .AtMost = 0.6});
    return 0;
}
