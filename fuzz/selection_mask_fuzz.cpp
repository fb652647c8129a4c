// Polygons from a stored selection, with any coordinates: filled into a mask of a size, depth and value that the
// first bytes choose, then moved and resized. The box must hold every set pixel and lie inside the mask, and the full
// flag must tell the truth after the fill.
#include "imaging/selection_mask.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    template <typename T>
    T Next()
    {
        T value{};
        if (at + sizeof(T) <= size)
            std::memcpy(&value, data + at, sizeof(T));
        at += sizeof(T);
        return value;
    }
};

void CheckBoxHoldsPixels(TPVMask& mask)
{
    bool any = false;
    for (int y = 0; y < mask.Height; ++y)
        for (int x = 0; x < mask.Width; ++x) {
            if (mask.GetPixel(x, y) == 0)
                continue;
            any = true;
            if (x < mask.X1 || x > mask.X2 || y < mask.Y1 || y > mask.Y2)
                std::abort();
        }
    if (!mask.IsEmpty() && (mask.X1 < 0 || mask.Y1 < 0 || mask.X2 >= mask.Width || mask.Y2 >= mask.Height))
        std::abort();
    if (any && mask.IsEmpty())
        std::abort();
}

bool AllFull(TPVMask& mask)
{
    for (int y = 0; y < mask.Height; ++y)
        for (int x = 0; x < mask.Width; ++x)
            if (mask.BitsPerPixel == 8 ? mask.GetPixel(x, y) != 255 : mask.GetPixel(x, y) == 0)
                return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    const int width = in.Next<uint8_t>() % 96;
    const int height = in.Next<uint8_t>() % 96;
    const int depth = in.Next<uint8_t>() % 2 == 0 ? 1 : 8;
    const int value = in.Next<uint8_t>();
    const int dx = in.Next<int8_t>();
    const int dy = in.Next<int8_t>();
    const bool clip = in.Next<uint8_t>() % 2 == 0;
    std::vector<QPoint> points;
    while (in.at + 8 <= size && points.size() < 512) {
        const int32_t x = in.Next<int32_t>();
        const int32_t y = in.Next<int32_t>();
        // Small coordinates are what selections hold: fold most into the mask's neighbourhood.
        const bool raw = (x & 0x40000000) != 0;
        points.emplace_back(raw ? x : x % 128, raw ? y : y % 128);
    }

    TPVMask mask;
    mask.AllocateBits(width, height, depth);
    mask.FillPolygons(value, points);
    CheckBoxHoldsPixels(mask);
    if (width > 0 && height > 0 && mask.Full != AllFull(mask))
        std::abort();

    int moveX = dx, moveY = dy;
    mask.Translate(moveX, moveY, clip);
    CheckBoxHoldsPixels(mask);
    mask.Resize(width / 2 + 1, height + 3);
    CheckBoxHoldsPixels(mask);
    mask.RecalcBounds();
    CheckBoxHoldsPixels(mask);
    if (mask.Width > 0 && mask.Height > 0)
        mask.CreateResized(std::max(mask.Width / 3, 1), mask.Height * 2);
    return 0;
}
