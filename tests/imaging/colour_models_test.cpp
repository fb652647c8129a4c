#include "imaging/colour_models.h"

#include <gtest/gtest.h>

#include <array>

namespace {

std::uint32_t Packed(int r, int g, int b)
{
    return static_cast<std::uint32_t>(r << 16 | g << 8 | b);
}

std::array<int, 3> Channels(TRGB pixel)
{
    return {pixel.r, pixel.g, pixel.b};
}

}  // namespace

TEST(ColourModels, ConvertsRgbToHsvAndBack)
{
    const struct {
        int r, g, b;
        int h, s, v;
    } cases[] = {
        {255, 0, 0, 0, 99, 99},     {30, 200, 100, 144, 83, 78}, {255, 128, 30, 26, 87, 99}, {10, 20, 200, 237, 93, 78},
        {200, 0, 120, 324, 99, 78}, {128, 128, 128, 0, 0, 50},   {0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        int h = -1, s = -1, v = -1;
        RGB2HSV(h, s, v, Packed(c.r, c.g, c.b));
        EXPECT_EQ((std::array{h, s, v}), (std::array{c.h, c.s, c.v})) << c.r << "," << c.g << "," << c.b;
    }
    TRGB red;
    HSV2RGB(red, 0, 99, 99);
    EXPECT_EQ(Channels(red), (std::array{255, 0, 0}));

    // One hue in each sector, then hues and scales outside their ranges.
    const struct {
        int h, s, v;
        std::array<int, 3> rgb;
    } back[] = {
        {0, 80, 70, {180, 36, 36}},     {45, 80, 70, {180, 144, 36}},  {100, 80, 70, {85, 180, 36}},
        {150, 80, 70, {36, 180, 108}},  {200, 80, 70, {36, 134, 180}}, {270, 80, 70, {108, 36, 180}},
        {330, 80, 70, {180, 36, 108}},  {-30, 80, 70, {180, 36, 108}}, {-390, 80, 70, {180, 36, 108}},
        {725, 80, 70, {180, 49, 36}},   {0, 150, 99, {255, 0, 0}},     {0, 0, -5, {0, 0, 0}},
        {90, -3, 200, {255, 255, 255}},
    };
    for (const auto& c : back) {
        TRGB pixel;
        HSV2RGB(pixel, c.h, c.s, c.v);
        EXPECT_EQ(Channels(pixel), c.rgb) << c.h << "," << c.s << "," << c.v;
    }
}

TEST(ColourModels, ConvertsRgbToHslAndBack)
{
    const struct {
        int r, g, b;
        double h, s, l;
    } cases[] = {
        {255, 0, 0, 0, 1, 0.5},
        {128, 128, 128, 0, 0, 128 / 255.0},
        {30, 200, 100, 0.40196078431372545, 0.7391304347826086, 0.45098039215686275},
        {255, 128, 30, 0.07259259259259258, 1, 0.5588235294117647},
        {200, 0, 120, 0.9, 1, 0.39215686274509803},  // a hue below 0 raised by one turn
    };
    for (const auto& c : cases) {
        double h = -1, s = -1, l = -1;
        RGB2HSL(h, s, l, Packed(c.r, c.g, c.b));
        EXPECT_DOUBLE_EQ(h, c.h) << c.r << "," << c.g << "," << c.b;
        EXPECT_DOUBLE_EQ(s, c.s) << c.r << "," << c.g << "," << c.b;
        EXPECT_DOUBLE_EQ(l, c.l) << c.r << "," << c.g << "," << c.b;
    }

    const struct {
        double l, s, h;
        std::array<int, 3> rgb;
    } back[] = {
        {0.5, 1, 0, {255, 0, 0}},         {0.5, 0.5, 0.2, {166, 191, 64}}, {0.5, 0.5, 1.2, {166, 191, 64}},
        {0.5, 0.5, -0.8, {166, 191, 64}}, {0.25, 0.8, 0.6, {13, 54, 115}}, {0.75, 0.3, 0.9, {210, 172, 195}},
        {1.5, 0.5, 0.3, {255, 255, 255}}, {-1, 0.5, 0.3, {0, 0, 0}},       {0.4, 0, 0.7, {102, 102, 102}},
        {0.4, -2, 0.7, {102, 102, 102}},
    };
    for (const auto& c : back) {
        TRGB pixel;
        HSL2RGB(pixel, c.l, c.s, c.h);
        EXPECT_EQ(Channels(pixel), c.rgb) << c.l << "," << c.s << "," << c.h;
    }

    // Every colour of a coarse grid comes back unchanged.
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15) {
                double h = 0, s = 0, l = 0;
                RGB2HSL(h, s, l, Packed(r, g, b));
                TRGB pixel;
                HSL2RGB(pixel, l, s, h);
                ASSERT_EQ(Channels(pixel), (std::array{r, g, b}));
            }
}

TEST(ColourModels, HueToChannelFollowsTheFourParts)
{
    const struct {
        double hue, expected;
    } cases[] = {{0.1, 0.2 + 0.6 * 0.6},  {0.3, 0.8}, {0.6, 0.2 + 0.6 * (2.0 / 3 - 0.6) * 6}, {0.9, 0.2},
                 {-0.9, 0.2 + 0.6 * 0.6}, {1.3, 0.8}};
    for (const auto& [hue, expected] : cases)
        EXPECT_NEAR(HueToChannel(hue, 0.8, 0.2), expected, 1e-12) << hue;
}

TEST(ColourModels, MinMax3FindsTheExtremesInAnyOrder)
{
    const std::array<int, 3> orders[] = {{1, 2, 3}, {1, 3, 2}, {2, 1, 3}, {2, 3, 1}, {3, 1, 2}, {3, 2, 1}, {5, 5, 5}};
    for (const auto& o : orders) {
        int max = 0, min = 0;
        MinMax3(o[0], o[1], o[2], max, min);
        const bool same = o[0] == 5;
        EXPECT_EQ(max, same ? 5 : 3) << o[0] << o[1] << o[2];
        EXPECT_EQ(min, same ? 5 : 1) << o[0] << o[1] << o[2];
    }
}

TEST(ColourModels, ConvertsVideoAndJfifSamples)
{
    const struct {
        int y, u, v;
        std::array<std::uint8_t, 3> bgr;
    } yuv[] = {{16, 128, 128, {0, 0, 0}},
               {235, 128, 128, {255, 255, 255}},
               {100, 90, 200, {21, 54, 213}},
               {81, 54, 34, {0, 181, 0}}};
    for (const auto& c : yuv) {
        std::array<std::uint8_t, 3> out{};
        YUVToBGR(c.y, c.u, c.v, out.data());
        EXPECT_EQ(out, c.bgr) << c.y << "," << c.u << "," << c.v;
    }

    const struct {
        int r, g, b;
        std::array<int, 3> ycc;
    } forward[] = {{0, 0, 0, {0, 128, 128}}, {255, 255, 255, {255, 128, 128}}, {30, 200, 100, {137, 106, 51}}};
    for (const auto& c : forward) {
        int y = -1, cb = -1, cr = -1;
        RGBToYCbCr(y, cb, cr, Packed(c.r, c.g, c.b));
        EXPECT_EQ((std::array{y, cb, cr}), c.ycc) << c.r << "," << c.g << "," << c.b;
    }

    const struct {
        int y, cb, cr;
        std::array<std::uint8_t, 3> bgr;
    } backward[] = {{0, 0, 0, {0, 135, 0}}, {128, 128, 128, {128, 128, 128}}, {100, 50, 200, {0, 75, 200}}};
    for (const auto& c : backward) {
        std::array<std::uint8_t, 3> out{};
        YCbCrToRGB(out.data(), c.y, c.cb, c.cr);
        EXPECT_EQ(out, c.bgr) << c.y << "," << c.cb << "," << c.cr;
    }
}
