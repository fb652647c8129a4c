// The row loop behind the most asked-for conversion, colour to 8-bit grey, on one thread.
//
// The three products of a pixel add up to at most 25,500, so they fit 16-bit lanes, and the division by 100 is exact as
// a multiplication by 41,944 that keeps the upper 16 bits, followed by a shift by 6. On processors with byte shuffles
// sixteen pixels at a time are gathered into blue-green pairs and red bytes, multiplied and added in one step each;
// elsewhere the same arithmetic runs pixel by pixel. Both give the same bytes.

#include "imaging/grey_row.h"

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define GREY_ROW_SHUFFLES 1
#endif

namespace {

constexpr std::uint32_t kHundredth = 41944;
constexpr int kHundredthShift = 22;

constexpr bool DivisionIsExact()
{
    for (std::uint32_t sum = 0; sum <= 25500; ++sum)
        if ((sum * kHundredth) >> kHundredthShift != sum / 100)
            return false;
    return true;
}
static_assert(DivisionIsExact());

void PlainRow(const std::uint8_t* s, std::uint8_t* d, int from, int width, int wr, int wg, int wb)
{
    const auto r = static_cast<std::uint32_t>(wr), g = static_cast<std::uint32_t>(wg),
               b = static_cast<std::uint32_t>(wb);
    for (int x = from; x < width; ++x) {
        const std::uint32_t sum = b * s[3 * x] + g * s[3 * x + 1] + r * s[3 * x + 2];
        d[x] = static_cast<std::uint8_t>((sum * kHundredth) >> kHundredthShift);
    }
}

#ifdef GREY_ROW_SHUFFLES
// Returns the first column it left to the plain loop.
__attribute__((target("ssse3"))) int ShuffledRow(const std::uint8_t* s, std::uint8_t* d, int width, int wr, int wg,
                                                 int wb)
{
    // Weights of at most 100 are positive signed bytes, as the multiply-add takes them; the sums cannot saturate.
    const __m128i blueGreen = _mm_set1_epi16(static_cast<short>(wg << 8 | wb));
    const __m128i red = _mm_set1_epi16(static_cast<short>(wr));
    const __m128i hundredth = _mm_set1_epi16(static_cast<short>(kHundredth));
    // Pixels 0..7 lie in bytes 0..23 (the first block and half the second), pixels 8..15 in bytes 24..47.
    const __m128i bgLowA = _mm_setr_epi8(0, 1, 3, 4, 6, 7, 9, 10, 12, 13, 15, -1, -1, -1, -1, -1);
    const __m128i bgLowB = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 2, 3, 5, 6);
    const __m128i rLowA = _mm_setr_epi8(2, -1, 5, -1, 8, -1, 11, -1, 14, -1, -1, -1, -1, -1, -1, -1);
    const __m128i rLowB = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, -1, 4, -1, 7, -1);
    const __m128i bgHighB = _mm_setr_epi8(8, 9, 11, 12, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i bgHighC = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 1, 2, 4, 5, 7, 8, 10, 11, 13, 14);
    const __m128i rHighB = _mm_setr_epi8(10, -1, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i rHighC = _mm_setr_epi8(-1, -1, -1, -1, 0, -1, 3, -1, 6, -1, 9, -1, 12, -1, 15, -1);
    int x = 0;
    for (; x + 16 <= width; x += 16, s += 48) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
        const __m128i bgLow = _mm_or_si128(_mm_shuffle_epi8(a, bgLowA), _mm_shuffle_epi8(b, bgLowB));
        const __m128i rLow = _mm_or_si128(_mm_shuffle_epi8(a, rLowA), _mm_shuffle_epi8(b, rLowB));
        const __m128i bgHigh = _mm_or_si128(_mm_shuffle_epi8(b, bgHighB), _mm_shuffle_epi8(c, bgHighC));
        const __m128i rHigh = _mm_or_si128(_mm_shuffle_epi8(b, rHighB), _mm_shuffle_epi8(c, rHighC));
        __m128i low = _mm_add_epi16(_mm_maddubs_epi16(bgLow, blueGreen), _mm_maddubs_epi16(rLow, red));
        __m128i high = _mm_add_epi16(_mm_maddubs_epi16(bgHigh, blueGreen), _mm_maddubs_epi16(rHigh, red));
        low = _mm_srli_epi16(_mm_mulhi_epu16(low, hundredth), kHundredthShift - 16);
        high = _mm_srli_epi16(_mm_mulhi_epu16(high, hundredth), kHundredthShift - 16);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(low, high));
    }
    return x;
}

bool HasShuffles()
{
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

}  // namespace

void ColourRowToGrey8(const std::uint8_t* source, std::uint8_t* dest, int width, int wr, int wg, int wb)
{
    int from = 0;
#ifdef GREY_ROW_SHUFFLES
    if (HasShuffles())
        from = ShuffledRow(source, dest, width, wr, wg, wb);
#endif
    PlainRow(source, dest, from, width, wr, wg, wb);
}
