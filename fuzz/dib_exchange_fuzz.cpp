// A packed device-independent bitmap read into a picture. Checked: a bitmap that reads writes out to one that reads
// back to the same picture, bit for bit at one bit a pixel and byte for byte at 24.
#include "fuzz/fuzz_program.h"
#include "imaging/bitmap.h"
#include "imaging/dib_exchange.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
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
    Check(picture.GetPixelFormat() == (bitCount == 1 ? pv1g : pv24RGB));

    const GlobalMemoryBlock written = _CopyBitmaptoDIBEx(picture, 0, 0, 0, 0, 96, 96);
    Check(!written.IsEmpty());
    TPVBitmap back;
    KeepInMemory(back);
    Check(DIBToPVBitmap(written, back) == (bitCount == 1 ? 1 : 24));
    Check(back.GetWidth() == picture.GetWidth() && back.GetHeight() == picture.GetHeight());
    const std::size_t bytes =
        bitCount == 1 ? static_cast<std::size_t>(picture.GetWidth() + 7) / 8 : 3 * std::size_t(picture.GetWidth());
    for (int y = 0; y < picture.GetHeight(); ++y)
        Check(std::memcmp(picture.Scanline(y), back.Scanline(y), bytes) == 0);
    return 0;
}
