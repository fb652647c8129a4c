/*
 * Checks that a picture saved as a raw record loads back unchanged, that damaged records are
 * refused without touching the target, and that the pixel statistics and palette copying give the
 * expected answers. The stream tests share one path: MakeRich fills a picture, Record turns it
 * into bytes, LoadRawFromStream reads them from a memory block or a device, and ExpectSamePicture
 * or a second Record compares the outcome. The damage tests overwrite fields at fixed offsets, so
 * those constants, MakeRich's 7 x 3 size and the record layout must change together. The
 * BitmapStatistics tests need no stream and build small pictures by hand.
 */
#include "imaging/bitmap.h"
#include "imaging/global_settings.h"
#include "imaging/stream.h"
#include "tests/imaging/support/library_context_test.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace {

class BitmapRawStreamTest : public LibraryContextTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // QTemporaryDir::path() returns no trailing separator, so the slash is added here. The
        // setting has to be in place before a test allocates a file-stored picture.
        Settings().TemporaryFolder = folder.path() + "/";
    }

    QTemporaryDir folder;
};

// Sizes the buffer with RawRecordSize and saves into exactly that many bytes, so a record longer
// than its announced size fails here. Comparing two results also compares two pictures as they
// would be saved, which is how the tests detect a changed target.
QByteArray Record(TPVBitmap& bitmap)
{
    QByteArray bytes(bitmap.RawRecordSize(), '\0');
    EXPECT_TRUE(bitmap.SaveRawToStream(bytes.data(), bytes.size(), nullptr, false));
    return bytes;
}

// Writes whole rows of GetRowLen bytes, padding included, because the record stores the padding
// too. Values wrap at 256: seed 99, row 2, byte 3 gives 99 + 62 + 21 + 1 = 183. The steps of 31
// and 7 make swapped rows or shifted bytes visible.
void FillPattern(TPVBitmap& bitmap, int seed)
{
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        std::uint8_t* row = bitmap.Scanline(y);
        for (int i = 0; i < bitmap.GetRowLen(); ++i)
            row[i] = static_cast<std::uint8_t>(seed + y * 31 + i * 7 + 1);
    }
}

// A 7 x 3 picture with every field of the record set to something other than its default.
void MakeRich(TPVBitmap& bitmap, TPVPixelFormat format, int alignment, bool alpha)
{
    // Location, threshold and alignment are set before Allocate, so that the rows are laid out
    // with them from the start.
    bitmap.SetLocationField(pvMemory);
    bitmap.MemoryThreshold = 1 << 20;
    bitmap.SetRowAlignment(alignment);
    ASSERT_TRUE(bitmap.Allocate(7, 3, format));
    FillPattern(bitmap, format);
    if (format == pv8p) {
        // The palette is built in a separate picture and copied over, which brings PaletteUsed =
        // 17 along with the entries. Entry 2, for example, is 0x020406, so the three channels
        // differ and a swapped channel order would show.
        TPVBitmap source(1, 1, pv8p);
        for (int i = 0; i < 256; ++i)
            source.SetPaletteColor(i, 0x010203u * static_cast<std::uint32_t>(i));
        source.PaletteUsed = 17;
        source.CopyPaletteTo(bitmap);
    }
    // Set after the pixels are written, as are the fields below. The values are unlike one
    // another, and both signs occur, so a field that is skipped or read from the wrong place does
    // not match by chance.
    bitmap.Full = true;
    bitmap.ValueRangeMin = -1.5;
    bitmap.ValueRangeMax = 1e10;
    bitmap.ColorOffsets = {3, -4, 5, -6};
    bitmap.OffsetsActive = true;
    bitmap.Contrast = -42;
    if (alpha) {
        // The alpha picture has the same 7 x 3 size but its own seed, 99, so that its rows cannot
        // be mistaken for those of the main picture.
        bitmap.AlphaChannel = std::make_unique<TPVBitmap>(7, 3, pv8g);
        bitmap.AlphaChannel->IsAlpha = true;
        FillPattern(*bitmap.AlphaChannel, 99);
        bitmap.AlphaChannel->Full = true;
    }
}

// Size, format and row length are asserted first because the loops below index got with want's
// bounds. A failed ASSERT leaves only this helper; the calling test goes on.
void ExpectSamePicture(TPVBitmap& got, TPVBitmap& want)
{
    ASSERT_EQ(got.GetWidth(), want.GetWidth());
    ASSERT_EQ(got.GetHeight(), want.GetHeight());
    ASSERT_EQ(got.GetPixelFormat(), want.GetPixelFormat());
    ASSERT_EQ(got.GetRowLen(), want.GetRowLen());
    EXPECT_EQ(got.RowAlignment(), want.RowAlignment());
    for (int y = 0; y < want.GetHeight(); ++y) {
        // The wanted row is copied before got is asked for its own, so the comparison needs just
        // one live row pointer.
        const std::vector<std::uint8_t> row(want.Scanline(y), want.Scanline(y) + want.GetRowLen());
        EXPECT_EQ(0, std::memcmp(got.Scanline(y), row.data(), row.size())) << "row " << y;
    }
    EXPECT_EQ(got.GetPaletteLength(), want.GetPaletteLength());
    for (int i = 0; i < want.GetPaletteLength(); ++i)
        EXPECT_EQ(got.GetPalette()[i], want.GetPalette()[i]) << "entry " << i;
    EXPECT_EQ(got.PaletteUsed, want.PaletteUsed);
    EXPECT_EQ(got.Full, want.Full);
    // Exact comparison is intended: the doubles are stored in the record as they are, not rounded
    // or printed.
    EXPECT_EQ(got.ValueRangeMin, want.ValueRangeMin);
    EXPECT_EQ(got.ValueRangeMax, want.ValueRangeMax);
    EXPECT_EQ(got.ColorOffsets, want.ColorOffsets);
    EXPECT_EQ(got.OffsetsActive, want.OffsetsActive);
    EXPECT_EQ(got.Contrast, want.Contrast);
    // Both must have an alpha channel or both must lack one. This has to be an ASSERT, since the
    // block below dereferences got's channel.
    ASSERT_EQ(got.AlphaChannel != nullptr, want.AlphaChannel != nullptr);
    if (want.AlphaChannel) {
        EXPECT_TRUE(got.AlphaChannel->IsAlpha);
        EXPECT_EQ(got.AlphaChannel->Full, want.AlphaChannel->Full);
        for (int y = 0; y < want.GetHeight(); ++y)
            EXPECT_EQ(0, std::memcmp(got.AlphaChannel->Scanline(y), want.AlphaChannel->Scanline(y),
                                     want.AlphaChannel->GetRowLen()))
                << "alpha row " << y;
    }
}

TEST_F(BitmapRawStreamTest, EveryFormatLoadsBackByteForByteFromABlockAndAStream)
{
    for (int format = pv1g; format < kPixelFormatCount; ++format) {
        // Alignments are in bits. Seven pixels of one byte take 7 bytes at 8 and 8 bytes at 32 or
        // 64, so the loop covers rows with and without padding.
        for (const int alignment : {8, 32, 64}) {
            SCOPED_TRACE(testing::Message() << "format " << format << ", alignment " << alignment);
            TPVBitmap original;
            // Even format numbers get an alpha channel and odd ones do not, which exercises both
            // endings of the record.
            MakeRich(original, static_cast<TPVPixelFormat>(format), alignment, format % 2 == 0);
            const QByteArray record = Record(original);

            TPVBitmap fromBlock;
            fromBlock.SetLocationField(pvMemory);
            fromBlock.MemoryThreshold = 1 << 20;
            ASSERT_TRUE(fromBlock.LoadRawFromStream(record.constData(), record.size(), nullptr));
            EXPECT_FALSE(fromBlock.FileBuffer().IsAllocated());
            ExpectSamePicture(fromBlock, original);
            // Saving the loaded picture again must give the same bytes, which also covers fields
            // that ExpectSamePicture does not look at.
            EXPECT_EQ(Record(fromBlock), record);

            // Into a file-stored picture, through a device that reads at its position.
            QByteArray framed = "lead" + record + "tail";
            QBuffer device(&framed);
            device.open(QIODevice::ReadOnly);
            // Skips the four bytes of "lead", so the load has to start at the device's position
            // and not at its beginning.
            device.seek(4);
            TPVDeviceStream stream(device);
            TPVBitmap fromStream;
            // A threshold of 0 sends the rows to a file, which the FileBuffer check below
            // confirms. It must be set before loading, because loading allocates the rows.
            fromStream.MemoryThreshold = 0;
            ASSERT_TRUE(fromStream.LoadRawFromStream(nullptr, 0, &stream));
            // Exactly the record is consumed. Reading ahead into "tail" would break a caller who
            // keeps more data behind the picture.
            EXPECT_EQ(device.pos(), 4 + record.size());
            EXPECT_TRUE(fromStream.FileBuffer().IsAllocated());
            ExpectSamePicture(fromStream, original);
            EXPECT_EQ(Record(fromStream), record);
        }
    }
}

TEST_F(BitmapRawStreamTest, ARecordWithoutAlphaRemovesTheAlphaChannelAndAnEmptyPictureRoundTrips)
{
    TPVBitmap plain;
    MakeRich(plain, pv24RGB, 32, false);
    const QByteArray record = Record(plain);
    TPVBitmap target;
    // The target starts with another format and an alpha channel, so whatever the load fails to
    // replace shows up in the comparison.
    MakeRich(target, pv8g, 32, true);
    ASSERT_TRUE(target.LoadRawFromStream(record.constData(), record.size(), nullptr));
    EXPECT_EQ(target.AlphaChannel, nullptr);
    ExpectSamePicture(target, plain);

    TPVBitmap empty;
    const QByteArray emptyRecord = Record(empty);
    // Loading an empty picture's record succeeds and clears the target's pixels and palette; it is
    // not treated as damage.
    ASSERT_TRUE(target.LoadRawFromStream(emptyRecord.constData(), emptyRecord.size(), nullptr));
    EXPECT_TRUE(target.IsEmpty());
    EXPECT_EQ(target.GetPaletteLength(), 0);
}

// Offsets into the record of a 7 x 3 pv8p picture with its 256 palette entries.
constexpr int kVersionAt = 12;
constexpr int kPaletteCountAt = 16;
// The palette starts at 20 and takes 3 bytes for each of 256 entries, so the width is at 788.
constexpr int kWidthAt = 20 + 3 * 256;
constexpr int kHeightAt = kWidthAt + 4;
constexpr int kFormatAt = kHeightAt + 4;
// Format and the field after it take one byte each, which puts this one at 798. The following
// integers are therefore not aligned.
constexpr int kPaletteUsedAt = kFormatAt + 2;
// Skips PaletteUsed (4), the two range doubles (16), four colour offsets (16), the OffsetsActive
// byte and the contrast (4): 798 + 41 = 839.
constexpr int kAlignmentAt = kPaletteUsedAt + 4 + 16 + 16 + 1 + 4;
constexpr int kRowsAt = kAlignmentAt + 4;

// Overwrites four bytes in the machine's own byte order. memcpy is needed because offsets such as
// 839 are not aligned for a qint32.
void PutInt(QByteArray& record, int at, qint32 value)
{
    std::memcpy(record.data() + at, &value, 4);
}

TEST_F(BitmapRawStreamTest, ADamagedRecordIsRefusedAndLeavesThePictureAsItWas)
{
    TPVBitmap source;
    MakeRich(source, pv8p, 32, true);
    const QByteArray good = Record(source);
    // Guards the offsets above: 843 bytes before the rows, 24 of rows (7 pixels padded to 8, three
    // times), the alpha flag, 24 alpha bytes and the alpha's Full, 893 in all. If the layout
    // moves, the test stops here instead of damaging the wrong fields.
    ASSERT_EQ(good.size(), kRowsAt + 3 * 8 + 1 + 3 * 8 + 1);

    const struct {
        const char* what;
        std::function<void(QByteArray&)> damage;
    } cases[] = {
        {"signature", [](QByteArray& r) { r[11] = 'w'; }},
        {"negative version", [](QByteArray& r) { PutInt(r, kVersionAt, -1); }},
        {"palette count 1000", [](QByteArray& r) { PutInt(r, kPaletteCountAt, 1000); }},
        {"negative palette count", [](QByteArray& r) { PutInt(r, kPaletteCountAt, -3); }},
        {"row alignment 0", [](QByteArray& r) { PutInt(r, kAlignmentAt, 0); }},
        {"row alignment of 12 bits", [](QByteArray& r) { PutInt(r, kAlignmentAt, 12); }},
        {"width 2^31 - 1", [](QByteArray& r) { PutInt(r, kWidthAt, std::numeric_limits<qint32>::max()); }},
        {"width 2^31 - 1 of one bit",
         [](QByteArray& r) {
             // At one bit a pixel this width gives rows of only 2^28 bytes, and three of them
             // still fit in 31 bits. A test for integer overflow alone would let it pass; at one
             // byte a pixel, rounding the row up already exceeds the range.
             PutInt(r, kWidthAt, std::numeric_limits<qint32>::max());
             r[kFormatAt] = pv1g;
         }},
        {"height 2^31 - 1", [](QByteArray& r) { PutInt(r, kHeightAt, std::numeric_limits<qint32>::max()); }},
        {"negative height", [](QByteArray& r) { PutInt(r, kHeightAt, -1); }},
        {"unknown format", [](QByteArray& r) { r[kFormatAt] = kPixelFormatCount; }},
        {"palette used 1000", [](QByteArray& r) { PutInt(r, kPaletteUsedAt, 1000); }},
        {"cut in the palette", [](QByteArray& r) { r.truncate(kPaletteCountAt + 100); }},
        {"cut in the fields", [](QByteArray& r) { r.truncate(kAlignmentAt + 2); }},
        {"cut in the rows", [](QByteArray& r) { r.truncate(kRowsAt + 10); }},
        {"cut before the alpha rows", [](QByteArray& r) { r.truncate(kRowsAt + 24 + 1); }},
        {"cut before the alpha Full", [](QByteArray& r) { r.chop(1); }},
    };
    for (const auto& [what, damage] : cases) {
        SCOPED_TRACE(what);
        // Each case damages a fresh copy, so the damages do not add up.
        QByteArray record = good;
        damage(record);
        for (const bool throughDevice : {false, true}) {
            TPVBitmap target;
            MakeRich(target, pv24RGB, 64, true);
            // The target is rebuilt for each source and differs from the record in format and
            // alignment. A load that changed fields before finding the damage would give a
            // different record afterwards.
            const QByteArray before = Record(target);
            // Starts as true, so the check passes only if the load itself returned false.
            bool loaded = true;
            if (throughDevice) {
                QBuffer device(&record);
                device.open(QIODevice::ReadOnly);
                TPVDeviceStream stream(device);
                loaded = target.LoadRawFromStream(nullptr, 0, &stream);
            } else {
                // A block of exactly the damaged size, so that any read past it shows under the address checker.
                std::vector<char> block(record.begin(), record.end());
                loaded = target.LoadRawFromStream(block.data(), static_cast<std::int64_t>(block.size()), nullptr);
            }
            EXPECT_FALSE(loaded) << (throughDevice ? "device" : "block");
            EXPECT_EQ(Record(target), before) << (throughDevice ? "device" : "block");
        }
    }
}

// Memory that hands out blocks until told to refuse.
class SwitchableMemory final : public BitmapMemory {
public:
    void* AllocateZeroed(std::size_t size) override
    {
        return refuse ? nullptr : HeapBitmapMemory().AllocateZeroed(size);
    }
    // Works regardless of refuse, because blocks handed out earlier still have to be released
    // after the switch is thrown.
    void Free(void* block) override { HeapBitmapMemory().Free(block); }
    bool refuse = false;
};

TEST_F(BitmapRawStreamTest, ARecordWhoseRowsCannotBeAllocatedIsRefused)
{
    TPVBitmap source;
    MakeRich(source, pv24RGB, 32, false);
    const QByteArray record = Record(source);

    // Declared before target and so destroyed after it, since target gives its blocks back through
    // this object.
    SwitchableMemory memory;
    TPVBitmap target(&memory);
    MakeRich(target, pv8g, 32, false);
    const QByteArray before = Record(target);
    // Rules out the fallback to a file, so that a refused block makes the load fail.
    Settings().UseFileWhenOutOfMemory = false;
    // Thrown only now, because MakeRich and the first Record need a working picture.
    memory.refuse = true;
    EXPECT_FALSE(target.LoadRawFromStream(record.constData(), record.size(), nullptr));
    EXPECT_EQ(Record(target), before);
}

TEST_F(BitmapRawStreamTest, SavingMeasuresGrowsTheStreamAndRefusesASmallBlock)
{
    TPVBitmap bitmap;
    MakeRich(bitmap, pvRGB48, 32, true);
    const QByteArray record = Record(bitmap);
    // Signature, version, palette count with no entries after it, 55 bytes of fields, three rows
    // of 42 bytes padded to 44, alpha flag, alpha rows and alpha Full: 233 bytes.
    EXPECT_EQ(record.size(), 12 + 4 + 4 + 55 + 3 * 44 + 1 + 3 * 8 + 1);

    // Saving into the counting stream gives the size without storing anything, and it must agree
    // with RawRecordSize.
    TNulStream counter;
    EXPECT_TRUE(bitmap.SaveRawToStream(nullptr, 0, &counter, true));
    EXPECT_EQ(counter.StreamSize, record.size());

    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write("head");
    TPVDeviceStream stream(file);
    EXPECT_TRUE(bitmap.SaveRawToStream(nullptr, 0, &stream, true));
    file.seek(0);
    EXPECT_EQ(file.readAll(), "head" + record);

    // One byte too short. The fill of 'x' proves that the size is checked before the first write,
    // not after part of the record is out.
    QByteArray small(record.size() - 1, 'x');
    EXPECT_FALSE(bitmap.SaveRawToStream(small.data(), small.size(), nullptr, false));
    EXPECT_EQ(small, QByteArray(record.size() - 1, 'x'));
    // With neither a block nor a stream there is nowhere to write, and the call reports failure.
    EXPECT_FALSE(bitmap.SaveRawToStream(nullptr, 0, nullptr, false));
}

TEST(BitmapStatistics, OpaqueAndZeroLookOnlyAtPixelBytes)
{
    TPVBitmap alpha(3, 1, pv8g);
    std::uint8_t* row = alpha.Scanline(0);
    row[0] = row[1] = 255;
    row[2] = 254;
    row[3] = 255;
    // Set to true beforehand, so the false below must come from UpdateOpaqueFlag, which one value
    // of 254 is enough to cause.
    alpha.Full = true;
    alpha.UpdateOpaqueFlag();
    EXPECT_FALSE(alpha.Full);
    EXPECT_FALSE(alpha.IsAllZero());
    row[2] = 255;
    row[3] = 0;  // padding of the row alignment
    alpha.UpdateOpaqueFlag();
    EXPECT_TRUE(alpha.Full);

    // Nine pixels need two bytes; the remaining bytes of the row are padding. Only the top bit of
    // byte 1 belongs to a pixel there.
    TPVBitmap bits(9, 2, pv1g);
    EXPECT_TRUE(bits.IsAllZero());
    bits.Scanline(1)[2] = 0xFF;  // padding beyond the second byte
    EXPECT_TRUE(bits.IsAllZero());
    bits.Scanline(1)[1] = 0x80;  // the ninth pixel
    EXPECT_FALSE(bits.IsAllZero());
}

TEST(BitmapStatistics, GreyPicturesAreRecognisedInEveryFormat)
{
    TPVBitmap colour(2, 2, pv24RGB);
    colour.SetPixel24(1, 1, 0x404040);
    EXPECT_TRUE(IsGrayScaleBitmap(colour));
    // One step of difference in a single channel is enough to make the picture coloured; there is
    // no tolerance.
    colour.SetPixel24(0, 1, 0x404041);
    EXPECT_FALSE(IsGrayScaleBitmap(colour));

    TPVBitmap wide(2, 1, pvRGB48);
    wide.SetPixel48(1, 0, 300, 300, 300);
    EXPECT_TRUE(IsGrayScaleBitmap(wide));
    wide.SetPixel48(1, 0, 300, 300, 301);
    EXPECT_FALSE(IsGrayScaleBitmap(wide));

    TPVBitmap four(1, 1, pv32RGB);
    // The top byte, 0xFF here, is not compared with the three colour channels.
    four.SetPixel32(0, 0, 0xFF070707);
    EXPECT_TRUE(IsGrayScaleBitmap(four));
    four.SetPixel32(0, 0, 0x00070807);
    EXPECT_FALSE(IsGrayScaleBitmap(four));

    TPVBitmap indexed(1, 1, pv8p);
    indexed.SetPaletteColor(200, 0x202020);
    EXPECT_TRUE(IsGrayScaleBitmap(indexed));
    indexed.SetPaletteColor(201, 0x202120);
    EXPECT_FALSE(IsGrayScaleBitmap(indexed)) << "every palette entry counts, used or not";

    // These formats count as grey when filled with one repeated non-zero byte.
    for (const TPVPixelFormat format : {pv8g, pv1g, pv16g, pv32f, pvCMYK}) {
        TPVBitmap other(2, 1, format);
        std::memset(other.Scanline(0), 0x5A, other.GetRowLen());
        EXPECT_TRUE(IsGrayScaleBitmap(other)) << format;
    }
}

TEST(BitmapStatistics, ValueRangeCoversTheSamplesOfItsFormats)
{
    TPVBitmap sevens(3, 2, pv8g);
    for (int y = 0; y < 2; ++y)
        std::memset(sevens.Scanline(y), 7, sevens.GetRowLen());
    ComputeValueRange(sevens);
    EXPECT_EQ(sevens.ValueRangeMin, 7);
    EXPECT_EQ(sevens.ValueRangeMax, 7);

    TPVBitmap words(2, 2, pv16g);
    // The smallest and largest samples lie in the first and last pixel, so a scan that stops a row
    // or column short misses one.
    words.SetPixel16(0, 0, 500);
    words.SetPixel16(1, 1, 60000);
    words.SetPixel16(1, 0, 900);
    words.SetPixel16(0, 1, 501);
    ComputeValueRange(words);
    EXPECT_EQ(words.ValueRangeMin, 500);
    EXPECT_EQ(words.ValueRangeMax, 60000);

    TPVBitmap colour(1, 1, pv24RGB);
    // The range runs over single channels, not over brightness: 0x10, 0xFF and 0x30 give 0x10 to
    // 0xFF.
    colour.SetPixel24(0, 0, 0x10FF30);
    ComputeValueRange(colour);
    EXPECT_EQ(colour.ValueRangeMin, 0x10);
    EXPECT_EQ(colour.ValueRangeMax, 0xFF);

    TPVBitmap floats(2, 1, pv32f);
    // Both values are exact in float and in double, so they can be compared without a tolerance.
    floats.SetPixel32f(0, 0, -0.25f);
    floats.SetPixel32f(1, 0, 3.5f);
    ComputeValueRange(floats);
    EXPECT_EQ(floats.ValueRangeMin, -0.25);
    EXPECT_EQ(floats.ValueRangeMax, 3.5);

    for (const TPVPixelFormat format : {pv1g, pv8p, pvRGB48}) {
        TPVBitmap other(2, 1, format);
        // Marker values: for these formats ComputeValueRange must leave the range as it finds it.
        other.ValueRangeMin = 3;
        other.ValueRangeMax = 4;
        ComputeValueRange(other);
        EXPECT_EQ(other.ValueRangeMin, 3) << format;
        EXPECT_EQ(other.ValueRangeMax, 4) << format;
    }
}

TEST(BitmapStatistics, CopyPaletteToReplacesTheDestinationsPalette)
{
    TPVBitmap none(2, 2, pv8g);
    none.PaletteUsed = 12;
    TPVBitmap dest(2, 2, pv8p);
    dest.PaletteUsed = 40;
    none.CopyPaletteTo(dest);
    EXPECT_EQ(dest.GetPaletteLength(), 0);
    // A source without a palette resets the count to 256; neither its own 12 nor the destination's
    // 40 survives.
    EXPECT_EQ(dest.PaletteUsed, 256);
    ASSERT_NE(dest.GetPalette(), nullptr) << "an indexed picture keeps entries for every index";
    EXPECT_EQ(dest.GetPalette()[255], TPVRGB{});

    TPVBitmap grey(1, 1, pv8g);
    none.CopyPaletteTo(grey);
    EXPECT_EQ(grey.GetPalette(), nullptr);

    TPVBitmap source(1, 1, pv8p);
    source.SetPaletteColor(3, 0x112233);
    source.PaletteUsed = 4;
    source.CopyPaletteTo(grey);
    EXPECT_EQ(grey.GetPaletteLength(), 256);
    EXPECT_EQ(grey.PaletteUsed, 4);
    // TPVRGB lists the lowest byte first, so 0x112233 reads as 0x33, 0x22, 0x11.
    EXPECT_EQ(grey.GetPalette()[3], (TPVRGB{0x33, 0x22, 0x11}));
}

}  // namespace
