// Zoomed drawing, zoomed copies with alpha and merges with the geometry, display settings and layer values that stored
// layers and views hand in: whatever they are, nothing is read or written outside the two pictures.
#include "fuzz/fuzz_program.h"
#include "imaging/bitmap.h"

#include <cstring>

namespace {

// Hands out the fuzz bytes front to back as typed values. It keeps only a pointer, so the data
// must outlive it.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    template <typename T>
    T Take()
    {
        T value{};
        // Near the end a value gets just the bytes that are left, and its other bytes stay zero
        // from the initialization. Once the input is used up every take yields 0 and at_ stays at
        // size_, so the subtraction cannot wrap.
        const size_t n = std::min(sizeof(T), size_ - at_);
        std::memcpy(&value, data_ + at_, n);
        at_ += n;
        return value;
    }
    // A small number, often 0 or near the pictures' sizes; sometimes anything.
    int Coordinate()
    {
        // Kinds 0 to 199 give -128 to 127 from one byte, and 200 to 255 give a full 32-bit value.
        // Used-up input reads as kind 0, hence coordinate 0.
        const auto kind = Take<std::uint8_t>();
        if (kind < 200)
            return static_cast<int>(Take<std::int8_t>());
        return Take<std::int32_t>();
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

std::unique_ptr<TPVBitmap> Picture(Input& in, TPVPixelFormat format)
{
    // The remainder plus one gives sides of 1 to 24, never an empty picture: byte 24 gives 1, byte
    // 47 gives 24.
    const int width = 1 + in.Take<std::uint8_t>() % 24;
    const int height = 1 + in.Take<std::uint8_t>() % 24;
    auto b = std::make_unique<TPVBitmap>(width, height, format);
    const auto seed = in.Take<std::uint8_t>();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = b->Scanline(y);
        // The pattern differs between neighbouring bytes and rows and wraps at 256: seed 10, i 3,
        // y 2 gives 10 + 93 + 14 = 117.
        for (int i = 0; row && i < b->GetRowLen(); ++i)
            row[i] = static_cast<std::uint8_t>(seed + 31 * i + 7 * y);
    }
    if (format == pv8p && (seed & 1))
        for (int i = 0; i < 16; ++i)
            b->SetPaletteColor(i, 0x030507 * i);
    // The seed also decides the alpha channel: 2 fills it with 2 and leaves Full false, 6 fills it
    // with 6 and sets Full.
    if (seed & 2) {
        b->GetAlphaChannel()->Fill(seed);
        b->AlphaChannel->Full = seed & 4;
    }
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    Input in(data, size);
    const auto format = static_cast<TPVPixelFormat>(in.Take<std::uint8_t>() % kPixelFormatCount);
    auto source = Picture(in, format);
    auto dest = Picture(in, pv24RGB);
    source->Contrast = in.Take<std::int32_t>();
    source->ColorOffsets = {in.Take<std::int32_t>(), in.Take<std::int32_t>(), in.Take<std::int32_t>(), 0};
    source->OffsetsActive = in.Take<std::uint8_t>() & 1;
    // Both doubles are raw bits, so they may be NaN, infinite or in reverse order.
    if (in.Take<std::uint8_t>() & 1) {
        source->ValueRangeMin = in.Take<double>();
        source->ValueRangeMax = in.Take<double>();
    }

    // Taken even when flag 1 leaves it out of the request, so that flag does not shift the later
    // values. The request holds its address, so it must outlive both renders.
    const std::array<int, 4> update{in.Coordinate(), in.Coordinate(), in.Coordinate(), in.Coordinate()};
    const auto flags = in.Take<std::uint8_t>();
    // Braced initializers run in written order, so the order of these fields decides which input
    // bytes each one gets. Moving one changes what a stored input means.
    TPVRenderRequest request{.Dest = dest.get(),
                             .UpdateRect = (flags & 1) ? &update : nullptr,
                             .DstX = in.Coordinate(),
                             .DstY = in.Coordinate(),
                             .DstWidth = in.Coordinate(),
                             .DstHeight = in.Coordinate(),
                             .SrcX = in.Coordinate(),
                             .SrcY = in.Coordinate(),
                             .SrcWidth = in.Coordinate(),
                             .SrcHeight = in.Coordinate(),
                             .EnableAlpha = (flags & 2) != 0,
                             .DuplicateRows = (flags & 4) != 0,
                             .Transparency = in.Coordinate(),
                             .Filter = static_cast<TResampleFilter>(in.Take<std::uint8_t>() % 14),
                             .FreeTables = (flags & 8) != 0,
                             .Operation = static_cast<TPVRenderOperation>(in.Take<std::uint8_t>() % 48),
                             .Opacity = in.Take<double>()};
    // These stay alive across both renders because the request points to them.
    std::vector<std::uint8_t*> rows;
    std::vector<std::int32_t> xlut, ylut;
    request.RowTable = &rows;
    request.XLUT = &xlut;
    request.YLUT = &ylut;
    source->RenderToPVBitmap(request);
    source->RenderToPVBitmap(request);  // with the tables handed back, if they were

    // A zoomed copy or merge that resamples makes pictures of the sizes asked for: keep them to ones that finish
    // quickly.
    const auto small = [](int n) { return n >= -64 && n <= 64; };
    // One byte can already give 100, which fails this test and forces rfNone below even when flag
    // 16 is set. The two renders above use the chosen filter at whatever size.
    const bool smallSizes =
        small(request.DstWidth) && small(request.DstHeight) && small(request.SrcWidth) && small(request.SrcHeight);
    const TResampleFilter filter = (flags & 16) && smallSizes ? request.Filter : rfNone;
    source->CopyZoomedWithAlpha(*dest, request.DstX, request.DstY, request.DstWidth, request.DstHeight, request.SrcX,
                                request.SrcY, request.SrcWidth, request.SrcHeight, filter, request.Transparency,
                                request.Opacity);
    auto layer = Picture(in, pv24RGB);
    // The target already carries the results of the renders and the copy. Flag 32 replaces both
    // sizes by -1, while smallSizes still judges the requested ones.
    dest->MergeWithAlpha(*layer, request.DstX, request.DstY, (flags & 32) ? -1 : request.SrcWidth,
                         (flags & 32) ? -1 : request.SrcHeight, request.Transparency, filter, request.Operation,
                         (flags & 64) != 0 && smallSizes, request.SrcX, request.SrcY, request.Opacity);
    return 0;
}
