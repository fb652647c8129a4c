// Pictures from a raw record, mirrored, turned, put on another canvas and resampled. The first four bytes pick the
// operations: byte 0 the rotation mode and the alignments, bytes 1 and 2 the angle in tenths of a degree (signed),
// byte 3 the new size; the rest is the record. Checked: two mirrors give the picture back, a turned picture and its
// alpha channel keep one size, whole quarter turns swap the sides, and canvas and resample sizes are the ones asked
// for.
#include "fuzz/fuzz_program.h"
#include "imaging/bit_helpers.h"
#include "imaging/bitmap.h"
#include "imaging/canvas_size.h"
#include "imaging/picture_flip.h"
#include "imaging/resample_to_size.h"
#include "imaging/shear_rotation.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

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

// The pixels within the width, bit by bit for pv1g; the row padding is left out, since mirrors write it clear.
bool SamePixels(TPVBitmap& a, TPVBitmap& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetPixelFormat() != b.GetPixelFormat())
        return false;
    const bool bits = a.GetPixelFormat() == pv1g;
    const std::int64_t bytes = static_cast<std::int64_t>(a.GetWidth()) * (a.GetBitCount() / 8);
    std::vector<std::uint8_t> row;
    for (int y = 0; y < a.GetHeight(); ++y) {
        const std::uint8_t* first = a.Scanline(y);
        row.assign(first, first + a.GetRowLen());
        const std::uint8_t* second = b.Scanline(y);
        if (bits) {
            for (int x = 0; x < a.GetWidth(); ++x)
                if (GetBit(row.data(), x) != GetBit(second, x))
                    return false;
        } else if (std::memcmp(row.data(), second, static_cast<std::size_t>(bytes)) != 0) {
            return false;
        }
    }
    return true;
}

void CheckAlphaFits(TPVBitmap& picture)
{
    if (picture.AlphaChannel)
        Check(picture.AlphaChannel->GetWidth() == picture.GetWidth() &&
              picture.AlphaChannel->GetHeight() == picture.GetHeight());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    if (size < 5)
        return 0;
    const std::uint8_t options = data[0];
    const auto tenths = static_cast<std::int16_t>(data[1] | data[2] << 8);
    const double angle = tenths / 10.0;
    const int side = 1 + data[3] % 64;
    TPVBitmap picture;
    KeepInMemory(picture);
    if (!picture.LoadRawFromStream(data + 4, static_cast<std::int64_t>(size - 4), nullptr))
        return 0;
    const std::int64_t pixels = static_cast<std::int64_t>(picture.GetWidth()) * picture.GetHeight();
    if (picture.IsEmpty() || pixels > (1 << 14) || picture.GetWidth() > 512 || picture.GetHeight() > 512)
        return 0;
    if (picture.AlphaChannel && (picture.AlphaChannel->GetWidth() != picture.GetWidth() ||
                                 picture.AlphaChannel->GetHeight() != picture.GetHeight()))
        return 0;

    auto original = TPVBitmap::CreateCopy(picture);
    for (const int direction : {0, 1}) {
        FlipBitmap(picture, direction);
        FlipBitmap(picture, direction);
        Check(SamePixels(picture, *original));
        if (picture.AlphaChannel)
            Check(SamePixels(*picture.AlphaChannel, *original->AlphaChannel));
    }

    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    auto quarter = TPVBitmap::CreateCopy(picture);
    KeepInMemory(*quarter);
    RotatePicture(*quarter, 90.0 * (1 + options % 3), 1, 0xFFFFFF, {}, nullptr);
    if (options % 3 == 1)
        Check(quarter->GetWidth() == width && quarter->GetHeight() == height);
    else
        Check(quarter->GetWidth() == height && quarter->GetHeight() == width);
    CheckAlphaFits(*quarter);

    auto turned = TPVBitmap::CreateCopy(picture);
    KeepInMemory(*turned);
    RotatePicture(*turned, angle, options % 4, 0x808080, {}, nullptr);
    Check(!turned->IsEmpty());
    CheckAlphaFits(*turned);
    if (picture.GetPixelFormat() == pv8g || picture.GetPixelFormat() == pv8p) {
        auto sheared = TPVBitmap::CreateCopy(picture);
        KeepInMemory(*sheared);
        RotateShear8(*sheared, options & 1, 7, angle, {}, nullptr);
        Check(!sheared->IsEmpty());
    }

    auto canvas = TPVBitmap::CreateCopy(picture);
    KeepInMemory(*canvas);
    ResizeCanvas(*canvas, side, 1 + options % 50, 0, 128, options >> 4 & 3, options >> 6);
    Check(canvas->GetWidth() == side && canvas->GetHeight() == 1 + options % 50);
    CheckAlphaFits(*canvas);

    int newWidth = side;
    int newHeight = -1;
    ComputeNewSize(newWidth, newHeight, width, height, options & 1);
    TPVBitmap resampled;
    KeepInMemory(resampled);
    if (ResampleBitmapTo(picture, resampled, side, -1, static_cast<TResampleFilter>(options % 14), options & 1, {},
                         nullptr)) {
        Check(resampled.GetWidth() == newWidth && resampled.GetHeight() == newHeight);
        CheckAlphaFits(resampled);
    }
    return 0;
}
