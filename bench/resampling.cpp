// A colour picture of 24 million pixels reduced to 1920 x 1280 by the library's filtered resampler, against the
// image processing library's resize with the same kernel (Lanczos 3, without a box pre-shrink) on the same pixels.
//
//     bench_resampling [megapixels]     24 unless given

#include "bench/support/bench.h"
#include "imaging/bitmap.h"
#include "imaging/filtered_resampling.h"

#include <vips/vips.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

// Gives the same bytes on every run, varying along the row and from row to row; the cast keeps the
// low eight bits. For i = 100 and y = 1 it is 713 ^ 1 = 712, stored as 200.
void FillPattern(std::uint8_t* row, int bytes, int y)
{
    for (int i = 0; i < bytes; ++i)
        row[i] = static_cast<std::uint8_t>((i * 7 + y * 13) ^ (i / 97 + y / 89));
}

}  // namespace

int main(int argc, char* argv[])
{
    const BenchHome home;
    if (VIPS_INIT(argv[0]))
        vips_error_exit("The image processing library could not start.");
    // libvips remembers recent operations and would answer a repeated resize with equal arguments
    // from its cache, so the later runs would measure nothing.
    vips_cache_set_max(0);
    const double megapixels = argc > 1 ? std::atof(argv[1]) : 24;
    const int width = 6000;
    const int height = static_cast<int>(megapixels * 1e6 / width);
    const int targetWidth = 1920;
    // Multiplied before dividing, as 1920 / 6000 is 0 in integers. For 24 megapixels the height is
    // 4000 and this gives 1280.
    const int targetHeight = height * targetWidth / width;

    // The cast comes first so that the whole product is computed as size_t: 72,000,000 bytes for
    // 24 megapixels.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        FillPattern(pixels.data() + static_cast<std::size_t>(y) * width * 3, width * 3, y);
    // libvips reads these pixels in place without copying them, so the vector must stay unchanged
    // until the image is released.
    VipsImage* image = vips_image_new_from_memory(pixels.data(), pixels.size(), width, height, 3, VIPS_FORMAT_UCHAR);
    if (!image)
        vips_error_exit(nullptr);
    const double reference = BestSeconds(3, [&] {
        VipsImage* reduced = nullptr;
        // The optional arguments are variadic and end with the nullptr. The gap must be written
        // 0.0, since an integer 0 would not be converted to double.
        if (vips_resize(image, &reduced, static_cast<double>(targetWidth) / width, "vscale",
                        static_cast<double>(targetHeight) / height, "kernel", VIPS_KERNEL_LANCZOS3, "gap", 0.0,
                        nullptr))
            vips_error_exit(nullptr);
        // vips_resize only sets up the work; writing to memory computes the pixels, so it belongs
        // in the timing. The caller owns the buffer and frees it in each run.
        std::size_t size = 0;
        void* memory = vips_image_write_to_memory(reduced, &size);
        if (!memory || vips_image_get_width(reduced) != targetWidth)
            vips_error_exit("The reference resize failed.");
        g_free(memory);
        g_object_unref(reduced);
    });
    g_object_unref(image);

    TPVBitmap source;
    source.MemoryThreshold = std::numeric_limits<std::int64_t>::max();
    TPVBitmap target;
    target.MemoryThreshold = source.MemoryThreshold;
    if (!source.Allocate(width, height, pv24RGB) || !target.Allocate(targetWidth, targetHeight, pv24RGB)) {
        std::fprintf(stderr, "The pictures could not be made.\n");
        return 1;
    }
    // Copied row by row through Scanline(), so nothing is assumed about how the bitmap spaces its
    // rows.
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels.data() + static_cast<std::size_t>(y) * width * 3, width * 3, source.Scanline(y));
    pixels = {};
    const double ours = BestSeconds(3, [&] { ResampleWithFilter(source, target, nullptr, nullptr, {}, rfLanczos3); });

    Report({.Name = "Lanczos reduction of 24 Mpx to 1920 wide against the same kernel's resize",
            .Seconds = ours,
            .ReferenceSeconds = reference,
            .AtMost = 2});
    vips_shutdown();
    return 0;
}
