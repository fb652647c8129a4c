#include "imaging/bit_helpers.h"
#include "imaging/bitmap.h"
#include "imaging/selection_mask.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Pixels and alpha values copied from one picture into another through the selection.
//
// Mask pixel (x, y) stands for source pixel (x - X1, y - Y1) when the source holds only the box, else (x, y), and the
// same for the destination. The copy covers the box clipped to the mask and to both pictures, so a picture smaller
// than the box, or a box that reaches past a picture, copies what they share and reads or writes nothing beyond.
//
// A one-bit mask copies whole pixels of one format to the same format. An eight-bit mask blends grey and colour
// samples by its value (d + floor((s - d) × m / 256), so 255 takes a brighter sample to one below it); palette
// indices and one-bit pixels cannot be blended, since a mean of two indices names an unrelated colour, so they are
// copied wherever the mask is not 0. Pictures of different formats, and pv32RGB, are not copied.

namespace {

struct MaskedArea {
    int x1 = 0;
    int y1 = 0;
    int x2 = -1;
    int y2 = -1;
    int sourceX = 0;  ///< The mask's coordinates of the source's pixel (0, 0).
    int sourceY = 0;
    int destX = 0;
    int destY = 0;
};

/// The part of the box that lies in the mask and in both pictures; false when nothing does.
bool FindArea(const TPVMask& mask, bool destIsBox, bool sourceIsBox, int sourceWidth, int sourceHeight, int destWidth,
              int destHeight, MaskedArea& area)
{
    if (mask.IsEmpty() || (mask.BitsPerPixel != 1 && mask.BitsPerPixel != 8))
        return false;
    area.sourceX = sourceIsBox ? mask.X1 : 0;
    area.sourceY = sourceIsBox ? mask.Y1 : 0;
    area.destX = destIsBox ? mask.X1 : 0;
    area.destY = destIsBox ? mask.Y1 : 0;
    const int64_t x1 = std::max({int64_t{mask.X1}, int64_t{0}, int64_t{area.sourceX}, int64_t{area.destX}});
    const int64_t y1 = std::max({int64_t{mask.Y1}, int64_t{0}, int64_t{area.sourceY}, int64_t{area.destY}});
    const int64_t x2 = std::min({int64_t{mask.X2}, int64_t{mask.Width} - 1, int64_t{area.sourceX} + sourceWidth - 1,
                                 int64_t{area.destX} + destWidth - 1});
    const int64_t y2 = std::min({int64_t{mask.Y2}, int64_t{mask.Height} - 1, int64_t{area.sourceY} + sourceHeight - 1,
                                 int64_t{area.destY} + destHeight - 1});
    if (x2 < x1 || y2 < y1)
        return false;
    area.x1 = static_cast<int>(x1);
    area.y1 = static_cast<int>(y1);
    area.x2 = static_cast<int>(x2);
    area.y2 = static_cast<int>(y2);
    return true;
}

enum class MaskedCopy { Nothing, Bytes, Bit, Blend, Index };

MaskedCopy ChooseCopy(TPVPixelFormat from, TPVPixelFormat to, bool oneBitMask)
{
    if (from != to)
        return MaskedCopy::Nothing;
    switch (from) {
    case pv1g: return MaskedCopy::Bit;
    case pv8p: return oneBitMask ? MaskedCopy::Bytes : MaskedCopy::Index;
    case pv8g:
    case pv24RGB: return oneBitMask ? MaskedCopy::Bytes : MaskedCopy::Blend;
    case pv16g:
    case pv32f:
    case pvCMYK:
    case pvRGB48:
    case pvCIELab: return oneBitMask ? MaskedCopy::Bytes : MaskedCopy::Nothing;
    default: return MaskedCopy::Nothing;
    }
}

/// The rows of one picture in the order the copy must visit them: when source and destination are one picture and
/// the destination lies below, from the last up, so that no row is read after it was written.
bool Upward(bool samePicture, const MaskedArea& area)
{
    return samePicture && area.destY < area.sourceY;
}

/// The row's bytes, copied aside when source and destination are one picture (in file storage the next row access
/// releases the previous one, and in memory the two spans may overlap).
const uint8_t* SourceRow(uint8_t* row, int64_t bytes, bool samePicture, std::vector<uint8_t>& aside)
{
    if (!row || !samePicture)
        return row;
    aside.assign(row, row + bytes);
    return aside.data();
}

bool MaskSet(const uint8_t* maskRow, int x, bool oneBit)
{
    return oneBit ? GetBit(maskRow, x) : maskRow[x] != 0;
}

}  // namespace

void TPVMask::CopyWithMask(TPVBitmap& dest, TPVBitmap& source, bool destIsBox, bool sourceIsBox, bool copyAlpha)
{
    MaskedArea area;
    if (!FindArea(*this, destIsBox, sourceIsBox, source.GetWidth(), source.GetHeight(), dest.GetWidth(),
                  dest.GetHeight(), area))
        return;
    EnsureBits();
    const bool oneBit = BitsPerPixel == 1;
    const MaskedCopy kind = ChooseCopy(source.GetPixelFormat(), dest.GetPixelFormat(), oneBit);
    if (kind != MaskedCopy::Nothing) {
        const bool samePicture = &dest == &source;
        const int bytesPerPixel = std::max(source.GetBitCount() / 8, 1);
        const int64_t sourceBytes = source.RowLen64();
        std::vector<uint8_t> aside;
        bool wrote = false;
        const int rows = area.y2 - area.y1 + 1;
        for (int step = 0; step < rows; ++step) {
            const int y = Upward(samePicture, area) ? area.y2 - step : area.y1 + step;
            const uint8_t* mask = GetScanline(y);
            const uint8_t* from = SourceRow(source.Scanline(y - area.sourceY), sourceBytes, samePicture, aside);
            uint8_t* to = dest.Scanline(y - area.destY);
            if (!from || !to)
                continue;
            for (int x = area.x1; x <= area.x2; ++x) {
                if (!MaskSet(mask, x, oneBit))
                    continue;
                const int sx = x - area.sourceX;
                const int dx = x - area.destX;
                switch (kind) {
                case MaskedCopy::Bit: SetBit(to, dx, GetBit(from, sx)); break;
                case MaskedCopy::Index: to[dx] = from[sx]; break;
                case MaskedCopy::Bytes:
                    std::memcpy(to + static_cast<int64_t>(dx) * bytesPerPixel,
                                from + static_cast<int64_t>(sx) * bytesPerPixel, static_cast<size_t>(bytesPerPixel));
                    break;
                case MaskedCopy::Blend: {
                    const int m = mask[x];
                    uint8_t* d = to + static_cast<int64_t>(dx) * bytesPerPixel;
                    const uint8_t* s = from + static_cast<int64_t>(sx) * bytesPerPixel;
                    for (int k = 0; k < bytesPerPixel; ++k)
                        d[k] = static_cast<uint8_t>(d[k] + (((s[k] - d[k]) * m) >> 8));
                    break;
                }
                case MaskedCopy::Nothing: break;
                }
                wrote = true;
            }
        }
        // A destination known to hold only the format's maximum keeps that knowledge only when whole pixels of a
        // source known to hold it arrived.
        if (wrote && !(source.Full && kind != MaskedCopy::Blend))
            dest.Full = false;
    }
    if (copyAlpha && (dest.HasAlphaChannel() || source.HasAlphaChannel()))
        CopyAlphaWithMask(dest, source, destIsBox, sourceIsBox);
}

void TPVMask::CopyAlphaWithMask(TPVBitmap& dest, TPVBitmap& source, bool destIsBox, bool sourceIsBox)
{
    TPVBitmap* sourceAlpha = source.AlphaChannel.get();
    const int sourceWidth = sourceAlpha ? sourceAlpha->GetWidth() : source.GetWidth();
    const int sourceHeight = sourceAlpha ? sourceAlpha->GetHeight() : source.GetHeight();
    MaskedArea area;
    if (!FindArea(*this, destIsBox, sourceIsBox, sourceWidth, sourceHeight, dest.GetWidth(), dest.GetHeight(), area))
        return;
    EnsureBits();
    TPVBitmap* destAlpha = dest.GetAlphaChannel();
    if (!destAlpha || !FindArea(*this, destIsBox, sourceIsBox, sourceWidth, sourceHeight, destAlpha->GetWidth(),
                                destAlpha->GetHeight(), area))
        return;
    const bool oneBit = BitsPerPixel == 1;
    const bool samePicture = sourceAlpha == destAlpha;
    std::vector<uint8_t> opaque(static_cast<size_t>(std::max(sourceWidth, 0)), 255);
    std::vector<uint8_t> aside;
    const int rows = area.y2 - area.y1 + 1;
    for (int step = 0; step < rows; ++step) {
        const int y = Upward(samePicture, area) ? area.y2 - step : area.y1 + step;
        const uint8_t* mask = GetScanline(y);
        const uint8_t* from = sourceAlpha ? SourceRow(sourceAlpha->Scanline(y - area.sourceY), sourceAlpha->RowLen64(),
                                                      samePicture, aside)
                                          : opaque.data();
        uint8_t* to = destAlpha->Scanline(y - area.destY);
        if (!from || !to)
            continue;
        for (int x = area.x1; x <= area.x2; ++x) {
            const uint8_t alpha = from[x - area.sourceX];
            uint8_t& d = to[x - area.destX];
            if (oneBit)
                d = GetBit(mask, x) ? alpha : 0;
            else
                d = mask[x] != 0 ? std::min(alpha, mask[x]) : 0;
        }
    }
    destAlpha->Full = false;
}
