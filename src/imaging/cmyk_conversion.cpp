/*
 * Converts single colours and pixel rows between stored CMYK and RGB, through a pair of colour
 * profiles when one is usable and by plain arithmetic otherwise. The entry points ask
 * ManagedProfiles for the pair and choose TransformedRow or PlainRow, and both of these write
 * through PutPixel, so blending works alike on either path. The settings object caches the pair
 * under a lock, while conversions run outside it on a shared reference.
 */
#include "imaging/cmyk_conversion.h"

#include "imaging/colour_profile.h"
#include "imaging/global_settings.h"
#include "imaging/library_context.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

// The default press profile and sRGB, with the transforms CMYK -> BGR on the first and BGR -> CMYK on the second.
struct CMYKConversionProfiles {
    // Usable becomes true only when both profiles are valid, the press profile really is CMYK and
    // both transforms could be made.
    explicit CMYKConversionProfiles(const QByteArray& source) : Source(source)
    {
        Cmyk.LoadDefaultCMYK(Source);
        Srgb.LoadSRGB();
        Usable = Cmyk.IsValid() && Cmyk.MatchesColorFormat(pvcfCMYK) && Srgb.IsValid() &&
                 Cmyk.PrepareTransform(Srgb, pvcfCMYK, pvcfBGR24) && Srgb.PrepareTransform(Cmyk, pvcfBGR24, pvcfCMYK);
    }

    // Holding these bytes keeps their address from being reused, which the address comparison in
    // ManagedProfiles relies on.
    QByteArray Source;
    TPVICC Cmyk;
    TPVICC Srgb;
    bool Usable = false;
};

namespace {

// The pair when colour management is on and a usable default profile is set, else none. The settings' lock is held
// only to take or make the pair.
std::shared_ptr<const CMYKConversionProfiles> ManagedProfiles(TPVPictavoGlobalSettings& settings)
{
    if (!settings.EnableColorManagement || settings.DefaultCMYKProfile.isEmpty())
        return nullptr;
    // Callers get a shared pointer, so a conversion still running keeps its pair alive when
    // another thread replaces the cached one.
    const std::lock_guard lock(settings.CMYKProfilesLock);
    auto& cached = settings.CMYKProfiles;
    // The pair keeps a reference to the bytes it was made from: other bytes have another address.
    if (!cached || cached->Source.constData() != settings.DefaultCMYKProfile.constData())
        cached = std::make_shared<const CMYKConversionProfiles>(settings.DefaultCMYKProfile);
    // An unusable pair stays cached as well, so a bad profile isn't loaded again at each
    // conversion.
    return cached->Usable ? cached : nullptr;
}

std::uint16_t InkWord(std::uint8_t stored)
{
    // Stored bytes are inverted ink, and 257 spreads a byte over the full 16 bits: 255 gives 0,
    // 155 gives 25700 and 0 gives 65535.
    return static_cast<std::uint16_t>((255 - stored) * 257);
}

std::uint8_t Blend(std::uint8_t d, std::uint8_t v, std::int32_t alpha)
{
    // With d 100, v 200 and alpha 128 << 10 the step is 100 x 131072 >> 18 = 50, which gives 150.
    // The product stays far inside 32 bits for alpha up to 255 << 10.
    return static_cast<std::uint8_t>(d + (((v - d) * alpha) >> 18));
}

// The index i counts from the start of the row for both dest and alpha, and the destination's
// bytes are blue, green, red.
void PutPixel(std::uint8_t* dest, const std::int32_t* alpha, int i, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    std::uint8_t* d = dest + 3 * static_cast<std::ptrdiff_t>(i);
    if (alpha == nullptr) {
        d[0] = b;
        d[1] = g;
        d[2] = r;
    } else {
        d[0] = Blend(d[0], b, alpha[i]);
        d[1] = Blend(d[1], g, alpha[i]);
        d[2] = Blend(d[2], r, alpha[i]);
    }
}

void PlainRow(const std::uint8_t* source, std::uint8_t* dest, int count, const std::int32_t* alpha)
{
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* s = source + 4 * static_cast<std::ptrdiff_t>(i);
        // Stored values are already inverted, so they multiply directly: 200, 100, 50 with black
        // 128 gives red 100, green 50, blue 25.
        const int black = s[3];
        PutPixel(dest, alpha, i, static_cast<std::uint8_t>(s[0] * black / 255),
                 static_cast<std::uint8_t>(s[1] * black / 255), static_cast<std::uint8_t>(s[2] * black / 255));
    }
}

// A row through a transform from 16-bit CMYK ink to 16-bit red, green and blue, in blocks so that the work buffers
// stay small.
void TransformedRow(void* transform, const std::uint8_t* source, std::uint8_t* dest, int count,
                    const std::int32_t* alpha)
{
    constexpr int kBlock = 1024;
    // The buffers belong to this call, so rows converted on several threads don't share them. A
    // short row takes no more than it needs.
    std::vector<std::uint16_t> ink(4 * static_cast<std::size_t>(std::min(count, kBlock)));
    std::vector<std::uint16_t> rgb(3 * static_cast<std::size_t>(std::min(count, kBlock)));
    for (int start = 0; start < count; start += kBlock) {
        const int n = std::min(kBlock, count - start);
        const std::uint8_t* s = source + 4 * static_cast<std::ptrdiff_t>(start);
        for (int i = 0; i < 4 * n; ++i)
            ink[static_cast<std::size_t>(i)] = InkWord(s[i]);
        TranslateColors(transform, ink.data(), rgb.data(), n);
        for (int i = 0; i < n; ++i) {
            const std::uint16_t* w = rgb.data() + 3 * static_cast<std::ptrdiff_t>(i);
            // The high byte undoes the spread by 257 (25700 >> 8 is 100). The index is start + i
            // because dest and alpha cover the whole row, not the block.
            PutPixel(dest, alpha, start + i, static_cast<std::uint8_t>(w[0] >> 8), static_cast<std::uint8_t>(w[1] >> 8),
                     static_cast<std::uint8_t>(w[2] >> 8));
        }
    }
}

}  // namespace

TPVRGB CMYKToRGB(TPVPictavoGlobalSettings& settings, std::uint32_t value)
{
    // Unpacked by shifts, so byte 0 is cyan whatever the machine's byte order.
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    std::uint8_t bgr[3];
    // A single colour goes through the row conversion as a row of one, so it matches the same
    // colour in a picture.
    CMYKRowToRGB(settings, bytes, bgr, 1);
    return {bgr[0], bgr[1], bgr[2]};
}

TPVRGB CMYKToRGB(std::uint32_t value)
{
    return CMYKToRGB(CurrentLibraryContext().Settings(), value);
}

std::uint32_t RGBToCMYK(std::uint32_t color)
{
    return RGBToCMYK(CurrentLibraryContext().Settings(), color);
}

std::uint32_t RGBToCMYK(TPVPictavoGlobalSettings& settings, std::uint32_t color)
{
    const int r = color >> 16 & 0xFF, g = color >> 8 & 0xFF, b = color & 0xFF;
    if (const auto pair = ManagedProfiles(settings)) {
        const std::uint16_t words[3] = {static_cast<std::uint16_t>(r * 257), static_cast<std::uint16_t>(g * 257),
                                        static_cast<std::uint16_t>(b * 257)};
        std::uint16_t ink[4] = {};
        TranslateColors(pair->Srgb.TransformHandle, words, ink, 1);
        std::uint32_t stored = 0;
        // Ink goes back to a byte and is inverted into the stored form, cyan in the lowest byte.
        for (int c = 0; c < 4; ++c)
            stored |= static_cast<std::uint32_t>(255 - (ink[c] >> 8)) << (8 * c);
        return stored;
    }
    const int black = std::max({r, g, b});
    // Pure black is answered here because the scaling below divides by black.
    if (black == 0)
        return 0x00FFFFFFu;
    const auto scaled = [black](int channel) { return static_cast<std::uint32_t>(channel * 255 / black); };
    // Red 200, green 100, blue 50 has black 200 and gives the bytes 255, 127, 63, 200, the
    // divisions rounding down.
    return scaled(r) | scaled(g) << 8 | scaled(b) << 16 | static_cast<std::uint32_t>(black) << 24;
}

void CMYKRowToRGB(const std::uint8_t* source, std::uint8_t* dest, int count, const std::int32_t* alpha)
{
    CMYKRowToRGB(CurrentLibraryContext().Settings(), source, dest, count, alpha);
}

void CMYKRowToRGB(TPVPictavoGlobalSettings& settings, const std::uint8_t* source, std::uint8_t* dest, int count,
                  const std::int32_t* alpha)
{
    if (source == nullptr || dest == nullptr || count <= 0)
        return;
    // The local pair holds its reference until the row is done, so the transform can't be released
    // under it.
    if (const auto pair = ManagedProfiles(settings))
        TransformedRow(pair->Cmyk.TransformHandle, source, dest, count, alpha);
    else
        PlainRow(source, dest, count, alpha);
}

void CMYKRowToRGBWithProfile(const std::uint8_t* source, std::uint8_t* dest, int count, const TPVICC& profile,
                             const std::int32_t* alpha)
{
    if (source == nullptr || dest == nullptr || count <= 0)
        return;
    // Both formats are checked because TransformedRow packs four ink words and unpacks three
    // colour words a pixel. The colour management setting isn't consulted here.
    if (profile.HasTransform() && profile.TransformInput() == pvcfCMYK && profile.TransformOutput() == pvcfBGR24)
        TransformedRow(profile.TransformHandle, source, dest, count, alpha);
    else
        PlainRow(source, dest, count, alpha);
}
