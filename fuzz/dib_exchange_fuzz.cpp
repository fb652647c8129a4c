// A packed device-independent bitmap read into a picture, run-length compressed ones and video frames too. Checked: a
// bitmap that reads writes out to one that reads back to the same picture, bit for bit at one bit a pixel and byte for
// byte at 24; a frame converter is handed the whole frame that it asks for.
#include "fuzz/fuzz_program.h"
#include "imaging/bitmap.h"
#include "imaging/dib_exchange.h"
#include "imaging/frame_converters.h"
#include "imaging/global_settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

void KeepInMemory(TPVBitmap& bitmap)
{
    bitmap.SetLocationField(pvMemory);
    bitmap.MemoryThreshold = std::int64_t{1} << 40;
}

void Check(bool holds, int line = __builtin_LINE())
{
    if (holds)
        return;
    std::fprintf(stderr, "check on line %d failed\n", line);
    std::abort();
}

// A frame layout of one byte a pixel that reads every byte of its frame, so that the sanitizer sees a frame handed
// over short.
constexpr std::uint32_t kFrameCode = MakeFourCC('Q', 'F', 'U', 'Z');

qint64 FrameBytes(int width, int height)
{
    return qint64{width} * height;
}

void ConvertFrame(const std::uint8_t* data, TPVBitmap& target, bool topDown)
{
    const int height = target.GetHeight();
    for (int i = 0; i < height; ++i) {
        auto* to = reinterpret_cast<TPVRGB*>(target.Scanline(topDown ? i : height - 1 - i));
        for (int x = 0; x < target.GetWidth(); ++x, ++data)
            to[x] = {*data, *data, *data};
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    static const bool registered = [] {
        RegisterFrameConverter({.FourCC = kFrameCode, .Convert = ConvertFrame, .FrameBytes = FrameBytes});
        return true;
    }();
    (void)registered;
    // The run keeps to pictures of at most 4 Mpx through the library's own limit.
    GetGlobalSettings().MaxFilePixels = std::int64_t{1} << 22;
    // An exact copy, so that the sanitizer sees a read past the end.
    const auto block = std::make_unique<std::uint8_t[]>(size);
    if (size)
        std::memcpy(block.get(), data, size);
    TPVBitmap picture;
    KeepInMemory(picture);
    const int bitCount = DIBToPVBitmap(block.get(), static_cast<qint64>(size), picture);
    if (bitCount == 0)
        return 0;
    Check(!picture.IsEmpty());
    std::uint32_t compression = 0;
    std::memcpy(&compression, data + 16, 4);
    std::uint32_t headerSize = 0;
    std::memcpy(&headerSize, data, 4);
    // Frames always read at 24 bits; only a full information header holds a compression code.
    const bool frame = headerSize >= 40 && FindFrameConverter(compression);
    const bool oneBit = bitCount == 1 && !frame;
    Check(picture.GetPixelFormat() == (oneBit ? pv1g : pv24RGB));

    const GlobalMemoryBlock written = _CopyBitmaptoDIBEx(picture, 0, 0, 0, 0, 96, 96);
    Check(!written.IsEmpty());
    TPVBitmap back;
    KeepInMemory(back);
    Check(DIBToPVBitmap(written, back) == (oneBit ? 1 : 24));
    Check(back.GetWidth() == picture.GetWidth() && back.GetHeight() == picture.GetHeight());
    const std::size_t bytes =
        oneBit ? static_cast<std::size_t>(picture.GetWidth() + 7) / 8 : 3 * std::size_t(picture.GetWidth());
    for (int y = 0; y < picture.GetHeight(); ++y)
        Check(std::memcmp(picture.Scanline(y), back.Scanline(y), bytes) == 0);
    return 0;
}
