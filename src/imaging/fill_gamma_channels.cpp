/*
 * Changes the colours of a TPVBitmap in place, row by row through Scanline. The operations check
 * formats and prepare a packed colour, a lookup table or a channel order before they write, so the
 * pixel loops only copy or look up. A row whose Scanline is null is passed over. MatchHistogram
 * gathers three histograms from its reference and hands them one at a time to
 * MatchChannelHistogram, which goes through the picture once to count and once to remap. Rows of a
 * file-backed picture are let go through ReleaseRows when the loops are done.
 */
#include "imaging/fill_gamma_channels.h"

#include "imaging/bitmap.h"
#include "imaging/colour_helpers.h"
#include "imaging/global_settings.h"
#include "imaging/library_context.h"
#include "imaging/number_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Does nothing unless the picture lives in a file. Row pointers taken before the call must not be
// used after it.
void ReleaseRows(TPVBitmap& bitmap)
{
    if (bitmap.Location() == pvFile)
        bitmap.ReleaseAllMappedRows();
}

// Reads a sample in the machine's byte order; memcpy makes this valid at any alignment.
std::uint16_t Word(const std::uint8_t* p)
{
    std::uint16_t w = 0;
    std::memcpy(&w, p, 2);
    return w;
}

void SetWord(std::uint8_t* p, std::uint16_t w)
{
    std::memcpy(p, &w, 2);
}

// The offsets of a pixel's blue, green and red channel: bytes of a pv24RGB pixel, words of a pvRGB48 one.
constexpr int kOffsets24[3] = {0, 1, 2};
// These are byte offsets as well: the red word starts at 0, green at 2 and blue at 4.
constexpr int kOffsets48[3] = {4, 2, 0};

}  // namespace

void FillRectColor(TPVBitmap& bitmap, int x1, int y1, int x2, int y2, std::uint32_t color,
                   const TPVProgressEvent& onProgress, void* sender)
{
    if (bitmap.IsEmpty())
        return;
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = IntMin(x2, bitmap.GetWidth());
    y2 = IntMin(y2, bitmap.GetHeight());
    const TPVPixelFormat format = bitmap.GetPixelFormat();
    const TRGB colour = CreateRGB(color >> 16 & 0xFF, color >> 8 & 0xFF, color & 0xFF);
    if (format != pv1g && format != pv8g && format != pv24RGB) {
        // FillRect takes inclusive right and bottom edges, hence the - 1; an empty rectangle would
        // reach it with its last column before its first.
        if (x1 < x2 && y1 < y2)
            bitmap.FillRect(x1, y1, x2 - 1, y2 - 1, static_cast<double>(SwapRedBlue(color)));
        return;
    }
    const TPVPictavoGlobalSettings& settings = bitmap.LibraryContext().Settings();
    // The weights count as hundredths. The clamp keeps weights that add up to more than 100 from
    // wrapping round in the byte.
    const auto grey = static_cast<std::uint8_t>(ClampToByte(
        (settings.GreyWeightRed * colour.r + settings.GreyWeightGreen * colour.g + settings.GreyWeightBlue * colour.b) /
        100));
    const bool set = colour.r != 0;
    const int rows = y2 - y1;
    for (int y = y1; y < y2; ++y) {
        // Clipping can leave x2 below x1, and the negative width would become a huge length in
        // memset, so no row is fetched then.
        std::uint8_t* row = x1 < x2 ? bitmap.Scanline(y) : nullptr;
        if (row) {
            if (format == pv1g) {
                for (int x = x1; x < x2; ++x) {
                    // The leftmost pixel is the highest bit of its byte: x = 10 is mask 0x20 in
                    // byte 1.
                    const auto bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
                    row[x >> 3] = set ? row[x >> 3] | bit : row[x >> 3] & ~bit;
                }
            } else if (format == pv8g) {
                std::memset(row + x1, grey, static_cast<std::size_t>(x2 - x1));
            } else {
                TRGB* p = reinterpret_cast<TRGB*>(row);
                std::fill(p + x1, p + x2, colour);
            }
        }
        if (onProgress)
            onProgress(sender, static_cast<int>((y - y1 + 1) * 100 / (rows - 0.5)));
    }
    ReleaseRows(bitmap);
    bitmap.Full = false;
}

// The ends stay fixed and a gamma above 1 brightens what lies between: with gamma 2, level 64
// gives (64 / 255)^0.5 × 255 = 127.7, stored as 128.
std::array<std::uint8_t, 256> BuildGammaTable8(double gamma)
{
    std::array<std::uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        const double v = std::pow(i / 255.0, 1 / gamma) * 255;
        // The cap comes before the conversion because a double too large for int has no defined
        // result there. It and the test for infinity and NaN matter only for a gamma that the
        // correcting functions turn away.
        table[i] = static_cast<std::uint8_t>(std::isfinite(v) ? ClampToByte(static_cast<int>(Round(std::min(v, 256.0))))
                                                              : 255);
    }
    return table;
}

std::vector<std::uint16_t> BuildGammaTable16(double gamma)
{
    // With 65536 entries each 16-bit sample is a valid index, so the lookup needs no range check.
    std::vector<std::uint16_t> table(65536);
    for (int i = 0; i < 65536; ++i) {
        const double v = std::pow(i / 65535.0, 1 / gamma) * 65535;
        table[i] = static_cast<std::uint16_t>(
            std::isfinite(v) ? ClampToWord(static_cast<int>(Round(std::min(v, 65536.0)))) : 65535);
    }
    return table;
}

void GammaCorrect24(TPVBitmap& bitmap, int channels, void* sender, const TPVProgressEvent& onProgress, double gamma)
{
    // Written as !(gamma > 0) so that NaN is turned away too.
    if (bitmap.GetPixelFormat() != pv24RGB || bitmap.IsEmpty() || !(gamma > 0))
        return;
    const auto table = BuildGammaTable8(gamma);
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    const bool all = channels == 7;
    for (int y = 0; y < height; ++y) {
        if (TRGB* p = reinterpret_cast<TRGB*>(bitmap.Scanline(y)))
            for (int x = 0; x < width; ++x, ++p) {
                if (all || (channels & 1))
                    p->r = table[p->r];
                if (all || (channels & 2))
                    p->g = table[p->g];
                if (all || (channels & 4))
                    p->b = table[p->b];
            }
        // Counted from y, not y + 1, so the last value stays below 100: 99 for 200 rows. The
        // product is taken in 64 bits so that it cannot overflow.
        if (onProgress)
            onProgress(sender, static_cast<int>(static_cast<long long>(y) * 100 / height));
    }
    ReleaseRows(bitmap);
}

void GammaCorrect48(TPVBitmap& bitmap, int channels, void* sender, const TPVProgressEvent& onProgress, double gamma)
{
    if (bitmap.GetPixelFormat() != pvRGB48 || bitmap.IsEmpty() || !(gamma > 0))
        return;
    const auto table = BuildGammaTable16(gamma);
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    const bool all = channels == 7;
    // The words lie red, green, blue, so word c answers to mask bit 1 << c and needs no offset
    // table.
    for (int y = 0; y < height; ++y) {
        if (std::uint8_t* p = bitmap.Scanline(y))
            for (int x = 0; x < width; ++x, p += 6)
                for (int c = 0; c < 3; ++c)
                    if (all || (channels & (1 << c)))
                        SetWord(p + 2 * c, table[Word(p + 2 * c)]);
        if (onProgress)
            onProgress(sender, static_cast<int>(static_cast<long long>(y) * 100 / height));
    }
    ReleaseRows(bitmap);
}

// The target bitmap is the picture being changed, while targetHistogram describes the distribution
// it shall take on; its entries should add up to targetCount, so that the cumulative map ends at
// 255.
void MatchChannelHistogram(TPVBitmap& target, int channel, const std::array<std::int32_t, 256>& targetHistogram,
                           int targetCount)
{
    const TPVPixelFormat format = target.GetPixelFormat();
    if ((format != pv24RGB && format != pvRGB48) || target.IsEmpty() || channel < 0 || channel > 2 || targetCount <= 0)
        return;
    const bool wide = format == pvRGB48;
    const int width = target.GetWidth();
    const int height = target.GetHeight();
    const int stride = wide ? 6 : 3;
    const int offset = wide ? kOffsets48[channel] : kOffsets24[channel];
    const auto level = [wide](const std::uint8_t* p) { return wide ? Word(p) >> 8 : *p; };

    // Counting must finish before the first write, since the table depends on the whole channel.
    std::array<long long, 256> counts{};
    for (int y = 0; y < height; ++y)
        if (const std::uint8_t* row = target.Scanline(y))
            for (int x = 0; x < width; ++x)
                ++counts[static_cast<std::size_t>(level(row + x * stride + offset))];

    // Equalisation, then the inverse of the target's cumulative map; the two applied in turn make one table.
    const double f = 255.0 / (static_cast<double>(width) * height);
    // For four pixels of levels 10, 10, 20 and 30, f is 63.75 and the cumulative counts 2, 3 and 4
    // give 127, 191 and 255.
    std::array<int, 256> equalised{};
    long long cumulative = 0;
    for (int i = 0; i < 256; ++i) {
        cumulative += counts[i];
        equalised[i] = std::clamp(static_cast<int>(std::trunc(static_cast<double>(cumulative) * f)), 0, 255);
    }
    const double fTarget = 255.0 / targetCount;
    std::array<double, 256> g{};
    long long targetCumulative = 0;
    for (int j = 0; j < 256; ++j) {
        targetCumulative += targetHistogram[j];
        g[j] = fTarget * static_cast<double>(targetCumulative);
    }
    // Going on with that example, a target of one pixel at 50 and one at 200 has g = 0 below 50,
    // 127.5 up to 199 and 255 from 200. So 127 and 191 go to 50 and 255 goes to 200: old levels 10
    // and 20 become 50, and 30 becomes 200.
    std::array<int, 256> inverse{};
    for (int i = 0; i < 256; ++i) {
        int best = 0;
        for (int j = 1; j < 256; ++j)
            if (std::abs(i - g[j]) < std::abs(i - g[best]))
                best = j;
        inverse[i] = best;
    }
    std::array<int, 256> map{};
    for (int i = 0; i < 256; ++i)
        map[i] = inverse[equalised[i]];

    for (int y = 0; y < height; ++y) {
        if (std::uint8_t* row = target.Scanline(y))
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = row + x * stride + offset;
                // The factor 257 repeats the byte in both halves: 200 becomes 0xC8C8 and 255 the
                // full 65535. The sample's old low byte is lost.
                if (wide)
                    SetWord(p, static_cast<std::uint16_t>(map[static_cast<std::size_t>(Word(p) >> 8)] * 257));
                else
                    *p = static_cast<std::uint8_t>(map[*p]);
            }
    }
    ReleaseRows(target);
}

void MatchHistogram(TPVBitmap& reference, TPVBitmap& target)
{
    if (reference.GetPixelFormat() != pv24RGB || reference.IsEmpty() || target.IsEmpty())
        return;
    std::array<std::int32_t, 256> histograms[3]{};
    const int width = reference.GetWidth();
    const int height = reference.GetHeight();
    // Byte c of the pixel is blue, green or red, the same numbering that MatchChannelHistogram
    // takes.
    for (int y = 0; y < height; ++y)
        if (const std::uint8_t* row = reference.Scanline(y))
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    ++histograms[c][row[3 * x + c]];
    ReleaseRows(reference);
    const long long count = static_cast<long long>(width) * height;
    // The count is passed on as an int, so a larger reference leaves the target unchanged.
    if (count > INT32_MAX)
        return;
    for (int c = 0; c < 3; ++c)
        MatchChannelHistogram(target, c, histograms[c], static_cast<int>(count));
}

void ReorderChannels(TPVBitmap& bitmap, const QString& pattern, void* sender, const TPVProgressEvent& onProgress)
{
    const TPVPixelFormat format = bitmap.GetPixelFormat();
    if ((format != pv24RGB && format != pvRGB48) || bitmap.IsEmpty() || pattern.size() < 3)
        return;
    // The source of each position: 0 blue, 1 green, 2 red, 3 zero.
    int sources[3] = {};
    // All three characters are resolved before a pixel is touched, so a bad pattern cannot leave
    // the picture half rewritten. Later characters are ignored.
    const QString upper = pattern.toUpper();
    for (int i = 0; i < 3; ++i) {
        const char c = upper.at(i).toLatin1();
        const char* names = "BGR0";
        // A character outside Latin-1 arrives as 0, and strchr would find that at the end of the
        // string, giving index 4, past the end of old.
        const char* found = c != 0 ? std::strchr(names, c) : nullptr;
        if (!found)
            return;
        sources[i] = static_cast<int>(found - names);
    }
    const bool wide = format == pvRGB48;
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    const int* offsets = wide ? kOffsets48 : kOffsets24;
    const int stride = wide ? 6 : 3;
    for (int y = 0; y < height; ++y) {
        if (std::uint8_t* row = bitmap.Scanline(y))
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = row + x * stride;
                // The whole pixel is saved first because a position may need a channel already
                // overwritten: "RGB" turns blue 10, green 20, red 30 into 30, 20, 10. Entry 3
                // stays 0 and serves the "0" of a pattern.
                std::uint16_t old[4] = {};
                for (int c = 0; c < 3; ++c)
                    old[c] = wide ? Word(p + offsets[c]) : p[offsets[c]];
                for (int c = 0; c < 3; ++c) {
                    if (wide)
                        SetWord(p + offsets[c], old[sources[c]]);
                    else
                        p[offsets[c]] = static_cast<std::uint8_t>(old[sources[c]]);
                }
            }
        if (onProgress)
            onProgress(sender, static_cast<int>(static_cast<double>(y) / height * 100));
    }
    ReleaseRows(bitmap);
}
