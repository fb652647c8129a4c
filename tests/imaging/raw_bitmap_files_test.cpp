// Raw bitmap files: every pixel format comes back byte for byte, with its palette and alpha channel, and a cut-off
// file is refused.
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/io_params.h"
#include "imaging/picture_io.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(RawBitmapFiles, EachFormatRoundTripsExactly)
{
    QTemporaryDir folder;
    for (TPVPixelFormat format : {pv1g, pv8p, pv16g, pvCMYK, pvRGB48, pv24RGB}) {
        SCOPED_TRACE(format);
        TPVBitmap original;
        ASSERT_TRUE(original.Allocate(9, 5, pv24RGB));
        // Each product fits its byte: at most 8 x 28 = 224, 4 x 50 = 200 and (8 ^ 4) x 20 = 240,
        // so no component spills into the next.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 9; ++x)
                original.SetPixel24(x, y, static_cast<std::uint32_t>((x * 28) << 16 | (y * 50) << 8 | (x ^ y) * 20));
        original.SetPixelFormat(format);
        if (format == pv24RGB) {
            // GetAlphaChannel creates the channel on demand; the AlphaChannel member used next
            // would be null without this call.
            ASSERT_NE(original.GetAlphaChannel(), nullptr);
            original.AlphaChannel->Scanline(2)[4] = 77;
        }
        // Every format reuses this name, so each save also has to replace the shortened file left
        // by the pass before.
        const QString name = folder.filePath("a.pvraw");
        auto io = TPictavoIO::CreateForBitmap(original);
        ASSERT_TRUE(io->SaveToFile(name));

        TPVBitmap loaded;
        auto reader = TPictavoIO::CreateForBitmap(loaded);
        // Asks for the stored format to be kept; the format check and the byte comparison below
        // depend on it.
        reader->Params.NativePixelFormat = true;
        ASSERT_TRUE(reader->LoadFromFile(name));
        EXPECT_EQ(reader->Params.FileType, kFileTypeRawBitmap);
        EXPECT_EQ(reader->Params.Width, 9);
        ASSERT_EQ(loaded.GetPixelFormat(), format);
        ASSERT_EQ(loaded.GetHeight(), 5);
        // Format and height are asserted first because the loop reads loaded with the row count
        // and row length of original.
        for (int y = 0; y < 5; ++y)
            ASSERT_EQ(
                std::memcmp(loaded.Scanline(y), original.Scanline(y), static_cast<std::size_t>(original.RowLen64())),
                0);
        // Equal index bytes say nothing about the colours they stand for, so the palette is
        // compared entry by entry.
        if (format == pv8p)
            for (int i = 0; i < original.GetPaletteLength(); ++i) {
                TPVRGB a, b;
                original.GetPaletteColor(i, a);
                loaded.GetPaletteColor(i, b);
                ASSERT_EQ(a, b) << i;
            }
        if (format == pv24RGB) {
            ASSERT_NE(loaded.AlphaChannel, nullptr);
            EXPECT_EQ(loaded.AlphaChannel->Scanline(2)[4], 77);
        }

        // Cut one byte short, the file is refused and the picture left as it was.
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(file.size() - 1));
        file.close();
        EXPECT_FALSE(reader->LoadFromFile(name));
        EXPECT_EQ(loaded.GetPixelFormat(), format);
    }
}

}  // namespace
