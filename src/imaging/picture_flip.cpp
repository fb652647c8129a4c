#include "imaging/picture_flip.h"

#include "imaging/bit_helpers.h"
#include "imaging/bitmap.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Writes the mirror of row into out. bytes is the size of a pixel, 0 for one bit.
void MirrorRow(const std::uint8_t* row, std::uint8_t* out, int width, int bytes, std::vector<std::uint8_t>& scratch)
{
    if (bytes == 0) {
        // The row's bytes in reverse order, each with its bits reversed, then shifted towards the start by the bits
        // that lay past the width.
        const int length = (width + 7) / 8;
        scratch.resize(static_cast<std::size_t>(length));
        for (int i = 0; i < length; ++i) {
            std::uint8_t value = row[length - 1 - i];
            ReverseBitsInByte(&value);
            scratch[static_cast<std::size_t>(i)] = value;
        }
        const int shift = width % 8 == 0 ? 0 : 8 - width % 8;
        CopyBits(out, scratch.data(), 0, shift, width, length);
        return;
    }
    for (int x = 0; x < width; ++x)
        std::memcpy(out + static_cast<std::int64_t>(width - 1 - x) * bytes, row + static_cast<std::int64_t>(x) * bytes,
                    static_cast<std::size_t>(bytes));
}

// A mirrored copy of source into target, allocated at the same size and format.
bool MirrorInto(TPVBitmap& source, TPVBitmap& target, int direction)
{
    const TPVPixelFormat format = source.GetPixelFormat();
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    target.MemoryThreshold = source.MemoryThreshold;
    if (!target.Allocate(width, height, format))
        return false;
    const int bytes = format == pv1g ? 0 : source.GetBitCount() / 8;
    // The mirror may have other row padding than the source (a record can set any alignment), so a top-bottom copy
    // takes no more than the shorter row.
    const std::int64_t rowBytes =
        format == pv24RGB ? static_cast<std::int64_t>(width) * 3 : std::min(source.RowLen64(), target.RowLen64());
    const TPVAccess access = source.Access;
    source.Access = kAccessRead;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(source.GetRowLen()));
    std::vector<std::uint8_t> scratch;
    bool complete = true;
    for (int y = 0; y < height && complete; ++y) {
        const std::uint8_t* in = source.Scanline(direction == 0 ? y : height - 1 - y);
        complete = in != nullptr;
        if (!in)
            break;
        std::memcpy(row.data(), in, row.size());
        std::uint8_t* out = target.Scanline(y);
        complete = out != nullptr;
        if (!out)
            break;
        if (direction == 0)
            MirrorRow(row.data(), out, width, bytes, scratch);
        else
            std::memcpy(out, row.data(), static_cast<std::size_t>(rowBytes));
    }
    if (source.Location() == pvFile)
        source.ReleaseAllMappedRows();
    source.Access = access;
    if (target.Location() == pvFile)
        target.ReleaseAllMappedRows();
    if (complete && format == pv8p)
        source.CopyPaletteTo(target);
    target.ColorProfile = source.ColorProfile;
    return complete;
}

}  // namespace

void FlipBitmap(TPVBitmap& bitmap, int direction)
{
    if ((direction != 0 && direction != 1) || bitmap.IsEmpty() || bitmap.IsVirtual())
        return;
    TPVBitmap mirror;
    if (!MirrorInto(bitmap, mirror, direction))
        return;
    const bool full = bitmap.Full;
    bitmap.AssignImage(mirror);
    bitmap.Full = full;
    if (TPVBitmap* alpha = bitmap.AlphaChannel.get(); alpha && !alpha->IsEmpty()) {
        TPVBitmap mirroredAlpha;
        if (MirrorInto(*alpha, mirroredAlpha, direction)) {
            const bool alphaFull = alpha->Full;
            alpha->AssignImage(mirroredAlpha);
            alpha->Full = alphaFull;
        }
    }
}
