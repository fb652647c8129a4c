// Squaring a picture's resolution: which side is rescaled, by how much, in which pixel format, and when nothing is
// done.
#include "imaging/bitmap.h"
#include "imaging/dpi_adjustment.h"
#include "imaging/io_params.h"

#include <gtest/gtest.h>

namespace {

void Fill(TPVBitmap& picture, int width, int height)
{
    ASSERT_TRUE(picture.Allocate(width, height, pv24RGB));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixel24(x, y, static_cast<std::uint32_t>((x * 5) << 16 | (y * 3) << 8 | 40));
}

TEST(DpiAdjustment, TheSmallerSideIsRescaledToTheLargerResolution)
{
    const struct {
        int width, height, dpiX, dpiY;
        bool filtered;
        int newWidth, newHeight, newDpi;
    } cases[] = {
        {40, 20, 200, 100, false, 40, 40, 200},  // wider than high: rows double, DpiY follows DpiX
        {40, 20, 100, 300, true, 40, 6, 100},    // rows shrink: 20 / 300 × 100, truncated
        {20, 40, 100, 200, false, 40, 40, 200},  // high: columns double, DpiX follows DpiY
        {30, 30, 300, 100, true, 10, 30, 100},   // square counts as high
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width * 1000 + c.dpiX);
        TPVBitmap picture;
        Fill(picture, c.width, c.height);
        picture.SetPixelFormat(pv8p);
        ASSERT_NE(picture.GetAlphaChannel(), nullptr);
        picture.AlphaChannel->Scanline(0)[0] = 99;
        TPVIOParams params;
        params.SetDpiX(c.dpiX);
        params.SetDpiY(c.dpiY);
        const auto adjusted = AdjustBitmapDPI(picture, params, c.filtered);
        ASSERT_NE(adjusted, nullptr);
        EXPECT_EQ(adjusted->GetWidth(), c.newWidth);
        EXPECT_EQ(adjusted->GetHeight(), c.newHeight);
        EXPECT_EQ(params.DpiX, c.newDpi);
        EXPECT_EQ(params.DpiY, c.newDpi);
        EXPECT_EQ(adjusted->GetPixelFormat(), c.filtered ? pv24RGB : pv8p);
        ASSERT_NE(adjusted->AlphaChannel, nullptr);
        EXPECT_EQ(adjusted->AlphaChannel->GetWidth(), c.newWidth);
        if (!c.filtered) {
            // Nearest neighbour: every new pixel is one of the source's, the palette handed on.
            EXPECT_EQ(adjusted->GetPixelAsRGB(c.newWidth - 1, c.newHeight - 1),
                      picture.GetPixelAsRGB(c.width - 1, c.height - 1));
            EXPECT_EQ(adjusted->AlphaChannel->Scanline(0)[0], 99);
        }
    }
}

TEST(DpiAdjustment, NothingIsDoneForSquareUnknownResolutionsOrAnEmptyPicture)
{
    const struct {
        int dpiX, dpiY;
        bool empty;
    } cases[] = {{96, 96, false}, {0, 200, false}, {200, -1, false}, {100, 200, true}};
    for (const auto& c : cases) {
        TPVBitmap picture;
        if (!c.empty)
            Fill(picture, 10, 5);
        TPVIOParams params;
        params.SetDpiX(c.dpiX);
        params.SetDpiY(c.dpiY);
        EXPECT_EQ(AdjustBitmapDPI(picture, params, true), nullptr);
        EXPECT_EQ(params.DpiX, c.dpiX);
        EXPECT_EQ(params.DpiY, c.dpiY);
    }
}

}  // namespace
