// A packed picture as the clipboard hands it over: a 40-byte header, a colour table whose length the next byte gives,
// and the rows. Whatever it claims, it is read only within the bytes given, and it draws onto a small canvas.
#include "fuzz/fuzz_program.h"
#include "imaging/dib_drawing.h"
#include "imaging/raster_canvas.h"
#include "imaging/raster_image.h"

#include <algorithm>
#include <cstring>
#include <vector>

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
    return 0;
}
