/*
 * Exercises the way from a TPVBitmap to a RasterCanvas and back. GetCanvas moves the rows into
 * raster-image storage, drawing on the canvas must show up in the rows, and the bitmap's own
 * writes must be readable through the canvas. Formats that a raster image cannot hold get a null
 * canvas and stay as they were. Pictures stored in a temporary file depend on the folder that the
 * fixture puts into the global settings before a test body runs.
 */
#include "imaging/bitmap.h"
#include "imaging/global_settings.h"
#include "imaging/raster_canvas.h"
#include "imaging/raster_image.h"
#include "tests/imaging/support/library_context_test.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

class RefusingMemory final : public BitmapMemory {
public:
    void* AllocateZeroed(std::size_t size) override
    {
        return refuse ? nullptr : HeapBitmapMemory().AllocateZeroed(size);
    }
    // Works even while refuse is set, because blocks granted earlier still have to be returned.
    // The temporary HeapBitmapMemory that releases a block is not the object that granted it.
    void Free(void* block) override { HeapBitmapMemory().Free(block); }
    bool refuse = false;
};

class BitmapCanvasTest : public LibraryContextTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Pictures with threshold 0 put their rows into a file here, so the path must be set
        // before they are allocated.
        Settings().TemporaryFolder = folder.path() + "/";
    }

    QTemporaryDir folder;
};

// Collects the bytes that hold pixels and leaves out the row padding: 7 pixels of 48 bits give
// (336 + 7) / 8 = 42 bytes a row.
std::vector<std::uint8_t> RowBytesOf(TPVBitmap& bitmap)
{
    std::vector<std::uint8_t> bytes;
    const int used = (bitmap.GetWidth() * bitmap.GetBitCount() + 7) / 8;
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        const std::uint8_t* row = bitmap.Scanline(y);
        bytes.insert(bytes.end(), row, row + used);
    }
    return bytes;
}

TEST_F(BitmapCanvasTest, PicturesThatCannotLiveInARasterImageGetNoCanvasAndKeepTheirPixels)
{
    for (TPVPixelFormat format : {pvCMYK, pvRGB48, pv32f, pvCIELab}) {
        for (bool refuse : {false, true}) {
            SCOPED_TRACE(testing::Message() << "format " << int(format) << (refuse ? ", memory refused" : ""));
            // Declared before the bitmap so that it is destroyed after it and can still take the
            // rows back.
            RefusingMemory memory;
            TPVBitmap bitmap(&memory);
            ASSERT_TRUE(bitmap.Allocate(7, 3, format));
            for (int y = 0; y < 3; ++y)
                for (int i = 0; i < bitmap.GetRowLen(); ++i)
                    bitmap.Scanline(y)[i] = static_cast<std::uint8_t>(y * 40 + i);
            const std::vector<std::uint8_t> before = RowBytesOf(bitmap);
            const TPVLocation location = bitmap.Location();
            // Switched only now, so that the picture's own rows are granted and a refusal can hit
            // just what the canvas request asks for.
            memory.refuse = refuse;

            EXPECT_EQ(bitmap.GetCanvas(), nullptr);
            EXPECT_EQ(bitmap.GetVclBitmap(), nullptr);
            EXPECT_EQ(bitmap.GetPixelFormat(), format);
            EXPECT_EQ(bitmap.Location(), location);
            EXPECT_EQ(bitmap.GetWidth(), 7);
            EXPECT_EQ(RowBytesOf(bitmap), before);
        }
    }
    TPVBitmap empty;
    EXPECT_EQ(empty.GetCanvas(), nullptr);
}

TEST_F(BitmapCanvasTest, DrawingOnTheCanvasChangesThePicturesRowsInEveryStorage)
{
    const struct {
        TPVPixelFormat format;
        std::int64_t threshold;  // 0 keeps the rows in a temporary file until the canvas moves them
    } cases[] = {{pv24RGB, 0}, {pv24RGB, std::numeric_limits<std::int64_t>::max()}, {pv8g, 0}, {pv1g, 0}, {pv32RGB, 0}};
    for (const auto& [format, threshold] : cases) {
        SCOPED_TRACE(testing::Message() << "format " << int(format) << " threshold " << threshold);
        TPVBitmap bitmap;
        bitmap.MemoryThreshold = threshold;
        ASSERT_TRUE(bitmap.Allocate(16, 6, format));
        bitmap.Fill(0);
        if (format == pv8g)
            bitmap.SetPixel8(0, 5, 77);

        RasterCanvas* canvas = bitmap.GetCanvas();
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(bitmap.Location(), pvTBitmap);
        // A canvas request clears Full even when the canvas already exists, since drawing may
        // change the picture.
        bitmap.Full = true;
        EXPECT_EQ(canvas, bitmap.GetCanvas());  // the same canvas while the rows stay
        EXPECT_FALSE(bitmap.Full);
        canvas->Brush.Color = 0xFFFFFF;
        // Right and bottom edges are left out: columns 1 and 2, rows 2 and 3. The line drawn below
        // likewise stops before its end point and covers columns 8 to 11.
        canvas->FillRect(1, 2, 3, 4);
        canvas->Pen.Color = 0xFFFFFF;
        canvas->MoveTo(8, 0);
        canvas->LineTo(12, 0);

        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 16; ++x) {
                const bool white = (x >= 1 && x < 3 && y >= 2 && y < 4) || (y == 0 && x >= 8 && x < 12);
                const TPVRGB expected = white                                  ? TPVRGB{255, 255, 255}
                                        : (format == pv8g && x == 0 && y == 5) ? TPVRGB{77, 77, 77}
                                                                               : TPVRGB{};
                ASSERT_EQ(bitmap.GetPixelAsRGB(x, y), expected) << x << ", " << y;
            }
        // And the library's own writes are what the canvas reads.
        bitmap.Scanline(5)[bitmap.GetRowLen() - 1] = 0;
        // Unlike on the canvas, the far corner is included here, so this is one pixel. The colour
        // is given in the format's own terms: 1, 255 or a packed colour.
        bitmap.FillRect(15, 5, 15, 5, format == pv1g ? 1 : format == pv8g ? 255 : 0xFFFFFF);
        EXPECT_EQ(canvas->GetPixel(15, 5), 0xFFFFFF);
    }
}

TEST_F(BitmapCanvasTest, AnIndexedPictureGetsItsPaletteOnTheCanvasAndTheNearestEntriesBack)
{
    TPVBitmap bitmap;
    bitmap.MemoryThreshold = 0;
    ASSERT_TRUE(bitmap.Allocate(8, 4, pv8p));
    for (int i = 0; i < 256; ++i)
        bitmap.SetPaletteColor(i, static_cast<std::uint32_t>(i) << 16 | static_cast<std::uint32_t>(255 - i));
    bitmap.Scanline(3)[7] = 200;

    RasterCanvas* canvas = bitmap.GetCanvas();
    ASSERT_NE(canvas, nullptr);
    const QVector<QRgb>& table = canvas->Image().ColorTable();
    ASSERT_GE(table.size(), bitmap.GetPaletteLength());
    for (int i = 0; i < bitmap.GetPaletteLength(); ++i) {
        TPVRGB entry;
        bitmap.GetPaletteColor(i, entry);
        ASSERT_EQ(table[i] & 0xFFFFFF, qRgb(entry.r, entry.g, entry.b) & 0xFFFFFF) << i;
    }

    // Red 96, blue 42: every entry from 96 to 213 is 117 away by the sum of channel differences; the first wins.
    canvas->Brush.Color = 0x2A0060;
    canvas->FillRect(0, 0, 8, 1);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(bitmap.Scanline(0)[x], 96) << x;
    // Rows that were not drawn on must come back with their old indices. Entry 200 is red 200 and
    // blue 55, a colour no other entry shares, so its nearest match is exact.
    EXPECT_EQ(bitmap.Scanline(1)[0], 0);
    EXPECT_EQ(bitmap.Scanline(3)[7], 200);
    EXPECT_EQ(bitmap.GetPixelFormat(), pv8p);
}

TEST_F(BitmapCanvasTest, RowsStoredUpsideDownAreDrawnTheRightWayUp)
{
    // A caller's block with its first row first: the picture's row y is the block's row y.
    std::vector<std::uint8_t> block(4 * 3, 0);
    block[0] = 9;  // block row 0 is picture row 0
    TPVBitmap bitmap;
    bitmap.AttachMemory(block.data(), 4, 3, pv8g, true, true);
    ASSERT_TRUE(bitmap.RowsReversed());
    ASSERT_EQ(bitmap.Scanline(0)[0], 9);

    RasterCanvas* canvas = bitmap.GetCanvas();
    ASSERT_NE(canvas, nullptr);
    EXPECT_FALSE(bitmap.RowsReversed());
    EXPECT_TRUE(canvas->WorldTransform().isIdentity());
    EXPECT_EQ(bitmap.Scanline(0)[0], 9);
    canvas->Brush.Color = 0xFFFFFF;
    // One pixel, column 1 of row 0. With the rows still upside down it would land in row 2, which
    // is why that row is checked too.
    canvas->FillRect(1, 0, 2, 1);
    EXPECT_EQ(bitmap.Scanline(0)[1], 255);
    EXPECT_EQ(bitmap.Scanline(2)[1], 0);
}

}  // namespace
