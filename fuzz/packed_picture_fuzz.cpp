// A packed picture as the clipboard hands it over: a 40-byte header, a colour table whose length the next byte gives,
// and the rows. Whatever it claims, it is read only within the bytes given, and it draws onto a small canvas. The same
// bytes are then read as a packed bitmap into a drawing picture, so that video frames reach their converters: a
// compression of 16 and up stands for the frame codes in order, and the last of them for an NV12 frame handed to its
// converter directly, as the media readers do.
#include "fuzz/fuzz_program.h"
#include "imaging/bitmap.h"
#include "imaging/dib_bitmap.h"
#include "imaging/dib_drawing.h"
#include "imaging/dib_exchange.h"
#include "imaging/frame_converters.h"
#include "imaging/global_settings.h"
#include "imaging/raster_canvas.h"
#include "imaging/raster_image.h"
#include "imaging/yuv_frames.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr std::uint32_t kFrameCodes[] = {
    MakeFourCC('I', '4', '2', '0'), MakeFourCC('I', 'Y', 'U', 'V'), MakeFourCC('Y', 'V', '1', '2'),
    MakeFourCC('Y', 'V', 'U', '9'), MakeFourCC('I', 'Y', 'U', '1'), MakeFourCC('I', 'Y', 'U', '2'),
    MakeFourCC('Y', 'U', 'Y', '2'), MakeFourCC('Y', 'U', 'N', 'V'), MakeFourCC('U', 'Y', 'V', 'Y'),
    MakeFourCC('U', 'Y', 'N', 'V'), MakeFourCC('c', 'y', 'u', 'v'), MakeFourCC('Y', 'V', 'Y', 'U'),
    MakeFourCC('Y', '4', '1', 'P'), MakeFourCC('Y', '2', '1', '1'), MakeFourCC('C', 'L', 'J', 'R'),
};
constexpr std::uint32_t kFirstFrame = 16;
constexpr std::uint32_t kNV12 = kFirstFrame + std::size(kFrameCodes);

void Check(bool holds, int line = __builtin_LINE())
{
    if (holds)
        return;
    std::fprintf(stderr, "check on line %d failed\n", line);
    std::abort();
}

// An exact copy of the bytes, so that the sanitizer sees a read past their end.
std::unique_ptr<std::uint8_t[]> Copy(const std::uint8_t* data, std::size_t size)
{
    auto block = std::make_unique<std::uint8_t[]>(std::max<std::size_t>(size, 1));
    if (size)
        std::memcpy(block.get(), data, size);
    return block;
}

void ReadAsFrame(const PackedPicture& picture, const std::uint8_t* table, std::size_t tableBytes)
{
    // The run keeps to pictures of at most 1 Mpx through the library's own limit.
    GetGlobalSettings().MaxFilePixels = std::int64_t{1} << 20;
    TBitmapInfoHeader header = picture.Header;
    const std::uint32_t chosen = header.Compression;
    if (chosen >= kFirstFrame && chosen < kNV12)
        header.Compression = kFrameCodes[chosen - kFirstFrame];

    if (chosen == kNV12) {
        const int width = header.Width;
        const int height = header.Height;
        const qint64 bytes = NV12FrameBytes(width, height);
        if (bytes < 0 || bytes > static_cast<qint64>(picture.Bits.size()) || qint64{width} * height > (1 << 20))
            return;
        TPVBitmap target;
        Check(target.Allocate(width, height, pv24RGB));
        const auto frame = Copy(picture.Bits.data(), static_cast<std::size_t>(bytes));
        ConvertNV12(frame.get(), target, height % 2 == 0);
        return;
    }

    // Header, table and rows in one block, and the header apart from the rows.
    std::vector<std::uint8_t> whole(sizeof header);
    std::memcpy(whole.data(), &header, sizeof header);
    whole.insert(whole.end(), table, table + tableBytes);
    whole.insert(whole.end(), picture.Bits.begin(), picture.Bits.end());
    const auto block = Copy(whole.data(), whole.size());
    TPVDibbitmap drawn;
    const int bitCount = DrawDIBToDibbitmap(block.get(), static_cast<qint64>(whole.size()), drawn);
    if (bitCount != 0) {
        // The drawing picture holds what the reader reads.
        TPVBitmap read;
        read.SetLocationField(pvMemory);
        read.MemoryThreshold = std::int64_t{1} << 40;
        Check(DIBToPVBitmap(block.get(), static_cast<qint64>(whole.size()), read) == bitCount);
        Check(drawn.GetWidth() == read.GetWidth() && drawn.GetHeight() == read.GetHeight());
        const bool oneBit = read.GetPixelFormat() == pv1g;
        Check(drawn.GetBitCount() == (oneBit ? 1 : 24));
        const auto bytes = static_cast<std::size_t>(oneBit ? (read.GetWidth() + 7) / 8 : 3 * read.GetWidth());
        for (int y = 0; y < read.GetHeight(); ++y)
            Check(std::memcmp(drawn.Scanline(y), read.Scanline(y), bytes) == 0);
    }

    const auto headerOnly = Copy(whole.data(), sizeof header);
    const auto rows = Copy(picture.Bits.data(), picture.Bits.size());
    TPVBitmap apart;
    apart.SetLocationField(pvMemory);
    apart.MemoryThreshold = std::int64_t{1} << 40;
    DIBToPVBitmap(headerOnly.get(), sizeof header, apart, rows.get(), static_cast<qint64>(picture.Bits.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    if (size < sizeof(TBitmapInfoHeader) + 1)
        return 0;
    PackedPicture picture;
    std::memcpy(&picture.Header, data, sizeof(TBitmapInfoHeader));
    const size_t claimed = data[sizeof(TBitmapInfoHeader)];
    size_t used = sizeof(TBitmapInfoHeader) + 1;
    const size_t colourCount = std::min(claimed, (size - used) / 4);
    std::vector<std::uint32_t> colours(colourCount);
    if (colourCount > 0)
        std::memcpy(colours.data(), data + used, colourCount * 4);
    const std::uint8_t* table = data + used;
    used += colourCount * 4;
    const std::vector<std::uint8_t> rows(data + used, data + size);
    picture.Colors = colours;
    picture.Bits = rows;

    RasterImage image;
    if (!image.SetSize(16, 16))
        return 0;
    auto context = DrawDibOpenWrap();
    DrawDibDrawWrap(context.get(), image.Canvas(), picture, {});
    DrawDibDrawWrap(
        context.get(), image.Canvas(), picture,
        {.DstX = -3, .DstY = 2, .DstWidth = 20, .DstHeight = 7, .SrcX = 1, .SrcY = -1, .SrcWidth = 5, .SrcHeight = 40});
    DrawDibCloseWrap(std::move(context));

    ReadAsFrame(picture, table, colourCount * 4);
    return 0;
}
