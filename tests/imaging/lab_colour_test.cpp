#include "imaging/lab_colour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

std::uint32_t Lab(int l, int a, int b)
{
    return static_cast<std::uint32_t>(l) | static_cast<std::uint32_t>(a & 0xFF) << 8 |
           static_cast<std::uint32_t>(b & 0xFF) << 16;
}

TEST(LabColour, KnownColoursGiveTheirTruncatedPixels)
{
    // Lightness × 2.55, a and b truncated toward zero: white reaches only 254, and a negative a keeps its low byte.
    const struct {
        TPVRGB rgb;
        std::uint32_t lab;
    } cases[] = {
        {{0, 0, 0}, Lab(0, 0, 0)},        {{255, 255, 255}, Lab(254, 0, 0)}, {{0, 0, 255}, Lab(135, 80, 67)},
        {{0, 255, 0}, Lab(223, -86, 83)}, {{255, 0, 0}, Lab(82, 79, -107)},  {{128, 128, 128}, Lab(136, 0, 0)},
        {{10, 10, 10}, Lab(6, 0, 0)},
    };
    for (const auto& [rgb, lab] : cases)
        EXPECT_EQ(RGBToLab(rgb), lab) << int(rgb.r) << "," << int(rgb.g) << "," << int(rgb.b);
}

TEST(LabColour, PixelsGiveTheirColours)
{
    const struct {
        std::uint32_t lab;
        TPVRGB rgb;
    } cases[] = {
        {Lab(0, 0, 0), {0, 0, 0}},
        {Lab(255, 0, 0), {255, 255, 255}},
        // Colours outside the screen's range are clamped, not wrapped.
        {Lab(255, -128, -128), {255, 255, 0}},
        {Lab(255, 127, 127), {0, 70, 255}},
    };
    for (const auto& [lab, rgb] : cases)
        EXPECT_EQ(LabToRGB(lab), rgb) << std::hex << lab;
}

TEST(LabColour, ColoursComeBackCloseToThemselves)
{
    // The pixel keeps L* to 0.4 and a*, b* to 1; near a channel of 0 the screen's gamma magnifies that, so the
    // measure is the mean error, and greys, whose a* and b* are 0, must come back within 1.
    double error = 0;
    int count = 0;
    for (int r = 0; r < 256; r += 5)
        for (int g = 0; g < 256; g += 5)
            for (int b = 0; b < 256; b += 5) {
                const TPVRGB back = LabToRGB(RGBToLab(TPVRGB{std::uint8_t(b), std::uint8_t(g), std::uint8_t(r)}));
                error += std::abs(back.r - r) + std::abs(back.g - g) + std::abs(back.b - b);
                count += 3;
            }
    EXPECT_LT(error / count, 1.5);
    for (int v = 0; v < 256; ++v) {
        const TPVRGB back = LabToRGB(RGBToLab(TPVRGB{std::uint8_t(v), std::uint8_t(v), std::uint8_t(v)}));
        EXPECT_LE(std::max({std::abs(back.r - v), std::abs(back.g - v), std::abs(back.b - v)}), 1) << v;
    }
}

TEST(LabColour, RowsGiveTheSameBytesAsSingleColours)
{
    // Every value of the first two bytes with the third byte in steps of 15, ends included: the row routines look up
    // what the single ones compute, and the gamma thresholds must give each output byte exactly where rounding does.
    std::vector<std::uint8_t> in(65536 * 3), out(65536 * 4);
    for (int high = 0; high < 256; high += 15) {
        for (int i = 0; i < 65536; ++i) {
            in[3 * i] = static_cast<std::uint8_t>(i);
            in[3 * i + 1] = static_cast<std::uint8_t>(i >> 8);
            in[3 * i + 2] = static_cast<std::uint8_t>(high);
        }
        RGBRowToLab(in.data(), out.data(), 65536);
        for (int i = 0; i < 65536; ++i) {
            const std::uint32_t lab = RGBToLab({in[3 * i], in[3 * i + 1], in[3 * i + 2]});
            const std::uint32_t row = out[3 * i] | out[3 * i + 1] << 8 | out[3 * i + 2] << 16;
            ASSERT_EQ(row, lab) << "colour " << high << "," << (i >> 8) << "," << (i & 255);
        }
        LabRowToRGB(in.data(), out.data(), 65536, 4);
        for (int i = 0; i < 65536; ++i) {
            const TPVRGB rgb = LabToRGB(in[3 * i] | in[3 * i + 1] << 8 | in[3 * i + 2] << 16);
            ASSERT_EQ((TPVRGB{out[4 * i], out[4 * i + 1], out[4 * i + 2]}), rgb)
                << "pixel " << int(in[3 * i]) << "," << int(in[3 * i + 1]) << "," << high;
            ASSERT_EQ(out[4 * i + 3], 255);
        }
    }
}

}  // namespace
