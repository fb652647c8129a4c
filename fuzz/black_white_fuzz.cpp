// Pictures from a raw record, made black and white, counted into a grey histogram, reduced to a palette and cut
// into rows of other depths. The first byte picks the colour count and the row depths; the rest is the record.
// Checked: the histogram counts every pixel once, a reduced picture holds no more colours than asked for, and the
// format changes land where they were asked to.
#include "fuzz/fuzz_program.h"
#include "imaging/bitmap.h"
#include "imaging/black_white.h"
#include "imaging/colour_quantizer.h"

#include <cstdlib>
#include <set>
#include <vector>

namespace {

void KeepInMemory(TPVBitmap& bitmap)
{
    bitmap.SetLocationField(pvMemory);
    bitmap.MemoryThreshold = std::int64_t{1} << 40;
}

void Check(bool holds)
{
    if (!holds)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    if (size < 2)
        return 0;
    const std::uint8_t options = data[0];
    TPVBitmap picture;
    KeepInMemory(picture);
    if (!picture.LoadRawFromStream(data + 1, static_cast<std::int64_t>(size - 1), nullptr))
        return 0;
    const std::int64_t pixels = static_cast<std::int64_t>(picture.GetWidth()) * picture.GetHeight();
    if (picture.IsEmpty() || pixels > (1 << 18))
        return 0;

    std::array<std::int32_t, 256> histogram{};
    ComputeGrayHistogram(picture, histogram);
    std::int64_t counted = 0;
    for (std::int32_t n : histogram)
        counted += n;
    Check(counted == pixels);

    for (int threshold : {kMaximumEntropyThreshold, kMeanColourThreshold, options % 257}) {
        TPVBitmap target(picture.GetWidth(), picture.GetHeight(), pv1g);
        Check(ConvertToBlackWhite(picture, target, threshold));
    }
    TRGB color1, color2;
    if (std::unique_ptr<TPVBitmap> bits = ConvertTwoColorsToBW(picture, color1, color2))
        Check(bits->GetPixelFormat() == pv1g && bits->GetWidth() == picture.GetWidth());

    // Rows of the record's bytes between every pair of depths.
    const int depths[] = {1, 4, 8, 24, 32};
    const int from = depths[options % 5], to = depths[options / 5 % 5];
    const int width = picture.GetWidth();
    const std::uint8_t* row = picture.Scanline(0);
    if (row && static_cast<std::int64_t>(width) * from <= static_cast<std::int64_t>(picture.GetRowLen()) * 8) {
        std::vector<TRGB> palette(256);
        std::vector<std::uint8_t> target(static_cast<std::size_t>(width) * 3 + 8, 0);
        const int bytes = ConvertRowDepth(row, target.data(), from, nullptr, options, palette.data(), width, to);
        Check(bytes >= 0 && static_cast<std::size_t>(bytes) <= target.size());
    }

    TPVBitmap oneBit;
    KeepInMemory(oneBit);
    picture.MoveStorageTo(oneBit);
    KeepInMemory(oneBit);
    TPVBitmap copy;
    KeepInMemory(copy);
    Check(copy.Allocate(oneBit.GetWidth(), oneBit.GetHeight(), pv24RGB));
    copy.CopyFromPVBitmap(oneBit);
    const TPVPixelFormat original = oneBit.GetPixelFormat();
    oneBit.MonoConversion = options & 1;
    oneBit.SetPixelFormat(pv1g);
    Check(oneBit.GetPixelFormat() == pv1g || original == pvCIELab);

    if (copy.GetPixelFormat() != pv24RGB)
        return 0;
    const int colours = 1 + options % 40;
    QuantizeColors(copy, colours, nullptr);
    std::set<std::uint32_t> seen;
    for (int y = 0; y < copy.GetHeight(); ++y)
        for (int x = 0; x < copy.GetWidth(); ++x) {
            const TPVRGB c = copy.GetPixel24(x, y);
            seen.insert(c.b | c.g << 8 | c.r << 16);
        }
    Check(seen.size() <= static_cast<std::size_t>(colours));
    copy.PaletteUsed = colours;
    copy.SetPixelFormat(pv8p);
    Check(copy.GetPixelFormat() == pv8p);
    return 0;
}
