#include "imaging/drawing_canvas.h"
#include "imaging/global_settings.h"
#include "imaging/library_context.h"
#include "imaging/outside_shading.h"
#include "imaging/raster_canvas.h"
#include "imaging/raster_image.h"

#include <gtest/gtest.h>

TEST(OutsideShading, DimsFourBandsAroundTheRectangleOnce)
{
    const TPVLibraryContext library;
    GdiPlusStartupRef();
    RasterImage image;
    ASSERT_TRUE(image.SetBits(32));
    ASSERT_TRUE(image.SetSize(20, 20));
    image.Image().fill(Qt::white);
    ShadeOutsideRect(image.Canvas(), 0, 0, 20, 20, 5, 5, 15, 15);
    const auto grey = [&](int x, int y) { return qRed(image.Image().pixel(x, y)); };
    // Left band columns 0 to 5, right band 15 to 19, top rows 0 to 5 and bottom rows 16 to 19 between them: the
    // bright area is columns 6 to 14 and rows 6 to 15. Each dimmed pixel is dimmed once, to 255 × 105 / 255.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool bright = x >= 6 && x <= 14 && y >= 6 && y <= 15;
            ASSERT_NEAR(grey(x, y), bright ? 255 : 105, bright ? 0 : 1) << x << "," << y;
        }

    // An inner rectangle of no width draws nothing, and nor does an image without pixels.
    image.Image().fill(Qt::white);
    ShadeOutsideRect(image.Canvas(), 0, 0, 20, 20, 5, 5, 5, 15);
    EXPECT_EQ(grey(0, 0), 255);
    RasterImage empty;
    ShadeOutsideRect(empty.Canvas(), 0, 0, 20, 20, 5, 5, 15, 15);
}
