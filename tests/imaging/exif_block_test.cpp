// EXIF blocks written by the library and read by another program's EXIF tool, blocks that tool wrote read by the
// library, and the round trip of tags, maker notes and thumbnail through the APP1 segment.
#include "imaging/bitmap.h"
#include "imaging/exif_block.h"
#include "imaging/io_params.h"
#include "tools_and_files.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace tools_and_files;

// Copies the value's bytes as they lie in memory, so the result is little-endian only on a
// little-endian host. The tag helpers and the Fuji note below rest on this.
QByteArray LE16(uint16_t v)
{
    return QByteArray(reinterpret_cast<const char*>(&v), 2);
}

QByteArray LE32(uint32_t v)
{
    return QByteArray(reinterpret_cast<const char*>(&v), 4);
}

// Type 2 is TIFF text, whose stored length counts the closing NUL, so it is added by hand:
// "Quorvane" gives nine bytes. Comparisons with tags read back depend on that last byte.
TPVExifTag Ascii(const char* text)
{
    return {2, QByteArray(text) + '\0'};
}

TPVExifTag Short(uint16_t v)
{
    return {3, LE16(v)};
}

TPVExifTag Rational(uint32_t n, uint32_t d)
{
    return {5, LE32(n) + LE32(d)};
}

// A little-endian Fuji note: a text, a short and a DOUBLE, data offsets counted from the note's start.
QByteArray FujiNote()
{
    // Offset of the first byte after the directory: 12 bytes of signature and directory offset, a
    // 2-byte entry count, three 12-byte entries and the 4-byte link to a next directory, which
    // makes 54. Adding an entry means changing both the 3 here and the count in the next line.
    const uint32_t data = 12 + 2 + 3 * 12 + 4;
    QByteArray b = QByteArray("FUJIFILM") + LE32(12) + LE16(3);
    b += LE16(0x1000) + LE16(2) + LE32(8) + LE32(data);
    // One short fits the value field itself; written as a 32-bit little-endian 3, its first two
    // bytes are the short.
    b += LE16(0x1001) + LE16(3) + LE32(1) + LE32(3);
    // The text takes bytes 54 to 61, so the double starts at 62.
    b += LE16(0x1234) + LE16(12) + LE32(1) + LE32(data + 8);
    b += LE32(0) + QByteArray("NORMAL \0", 8);
    const double value = 2.5;
    b += QByteArray(reinterpret_cast<const char*>(&value), 8);
    return b;
}

// A Nikon note with its own big-endian TIFF header; offsets count from the header.
QByteArray NikonNote()
{
    const auto be16 = [](uint16_t v) {
        QByteArray b(2, '\0');
        b[0] = static_cast<char>(v >> 8);
        b[1] = static_cast<char>(v);
        return b;
    };
    const auto be32 = [&](uint32_t v) { return be16(static_cast<uint16_t>(v >> 16)) + be16(static_cast<uint16_t>(v)); };
    QByteArray b = QByteArray("Nikon\0\x02\x10\0\0", 10) + QByteArray("MM\0\x2a", 4) + be32(8) + be16(2);
    b += be16(0x0002) + be16(3) + be32(2) + be16(0) + be16(200);
    // Header 8, count 2, two entries 24 and the next link 4 put the text at 38 from the header,
    // which is byte 48 of the note.
    b += be16(0x0004) + be16(2) + be32(8) + be32(8 + 2 + 24 + 4);
    b += be32(0) + QByteArray("FINE   \0", 8);
    return b;
}

// The tags of a photograph, a maker note and a 40 × 30 thumbnail.
TPVIOParams Photograph(const QByteArray& note, const char* make = "Quorvane")
{
    TPVIOParams params;
    params.Exif.Tags.insert(271, Ascii(make));
    params.Exif.Tags.insert(272, Ascii("Test camera"));
    params.Exif.Tags.insert(274, Short(6));
    params.Exif.Tags.insert(33434, Rational(1, 250));
    params.Exif.Tags.insert(33437, Rational(28, 10));
    params.Exif.Tags.insert(36867, Ascii("2010:07:15 13:45:30"));
    params.Exif.GpsTags.insert(1, Ascii("N"));
    // Latitude is three fractions in a row, degrees, minutes and seconds, so one tag holds 24
    // bytes.
    params.Exif.GpsTags.insert(2, {5, Rational(52, 1).Data + Rational(30, 1).Data + Rational(0, 1).Data});
    if (!note.isEmpty()) {
        TPVMemStream stream(note.constData(), note.size());
        params.MakerNote.ReadFromStream(stream, note.size(), true, 0);
    }
    params.ExifThumbnail = std::make_unique<TPVBitmap>();
    params.ExifThumbnail->Allocate(40, 30, pv24RGB);
    // Dark rows above and light rows below make the picture unsymmetrical, so a turn in the wrong
    // direction shows.
    for (int y = 0; y < 30; ++y)
        std::memset(params.ExifThumbnail->Scanline(y), y < 15 ? 0x20 : 0xe0, 40 * 3);
    return params;
}

// The tool's listing of keys and plain values, each value with its spaces simplified.
QMap<QString, QString> Listing(const QByteArray& output)
{
    QMap<QString, QString> tags;
    for (const QString& line : QString::fromUtf8(output).split('\n', Qt::SkipEmptyParts)) {
        // The first space ends the key; left() returns the whole line when there is none, so a key
        // without a value is kept with an empty one. Simplifying drops the column padding and the
        // blanks that end a stored text, so "NORMAL " is listed as "NORMAL".
        const qsizetype space = line.indexOf(' ');
        tags.insert(line.left(space), space < 0 ? QString() : line.mid(space).simplified());
    }
    return tags;
}

using Expected = std::vector<std::pair<const char*, const char*>>;

// Checks only the expected keys, so others in the listing do no harm. A missing key ends this
// function alone and prints the whole listing; the calling test runs on.
void ExpectListed(const QByteArray& output, const Expected& expected)
{
    const QMap<QString, QString> tags = Listing(output);
    for (const auto& [key, value] : expected) {
        ASSERT_TRUE(tags.contains(key)) << key << "\n" << output.constData();
        EXPECT_EQ(tags.value(key), value) << key;
    }
}

class ExifBlocks : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return folder_.filePath(name); }

    // A JPEG made by Qt with the block as an APP1 segment right after its start marker.
    QString JpegWith(const QByteArray& block, const QString& name)
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG");
        // An APP1 segment is the marker FF E1, a big-endian length and the data. The length counts
        // its own two bytes but not the marker: a one-byte block gives 3 and a segment of five
        // bytes. Two bytes hold it, so the block may have 65533 bytes at most.
        QByteArray segment("\xff\xe1", 2);
        const int length = static_cast<int>(block.size()) + 2;
        segment += static_cast<char>(length >> 8);
        segment += static_cast<char>(length);
        jpeg.insert(2, segment + block);
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(jpeg);
        return file.fileName();
    }

    // The APP1 segment's data of the JPEG file.
    QByteArray App1Of(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray jpeg = file.readAll();
        // Starts behind the two-byte start marker and steps from segment to segment by the
        // marker's two bytes plus the stored length. The first APP1 wins; a file without one gives
        // an empty array.
        for (qsizetype at = 2; at + 4 <= jpeg.size();) {
            const int marker = static_cast<uint8_t>(jpeg[at + 1]);
            const int length = static_cast<uint8_t>(jpeg[at + 2]) << 8 | static_cast<uint8_t>(jpeg[at + 3]);
            if (marker == 0xe1)
                return jpeg.mid(at + 4, length - 2);
            at += 2 + length;
        }
        return {};
    }

    QTemporaryDir folder_;
};

TEST_F(ExifBlocks, WrittenBlockReadsInAnotherProgramWithTheSameTags)
{
    const TPVIOParams params = Photograph({});
    const QByteArray block = SaveExifToBuffer(params, true);
    ASSERT_TRUE(block.startsWith(QByteArray("Exif\0\0II*\0", 10)));
    const QString file = JpegWith(block, "tags.jpg");
    const ToolRun tags = RunTool("exiv2", {"-PEkv", file});
    ASSERT_EQ(tags.ExitCode, 0) << tags.Errors.constData();
    // A warning need not change the exit code, so the error output must be empty as well.
    EXPECT_TRUE(tags.Errors.isEmpty()) << tags.Errors.constData();
    ExpectListed(tags.Out, {{"Exif.Image.Make", "Quorvane"},
                            {"Exif.Image.Model", "Test camera"},
                            {"Exif.Image.Orientation", "6"},
                            {"Exif.Photo.ExposureTime", "1/250"},
                            {"Exif.Photo.FNumber", "28/10"},
                            {"Exif.Photo.DateTimeOriginal", "2010:07:15 13:45:30"},
                            {"Exif.GPSInfo.GPSLatitudeRef", "N"},
                            {"Exif.GPSInfo.GPSLatitude", "52/1 30/1 0/1"},
                            {"Exif.Thumbnail.Compression", "6"}});
    const ToolRun previews = RunTool("exiv2", {"-pp", file});
    EXPECT_TRUE(previews.Out.contains("image/jpeg, 40x30 pixels")) << previews.Out.constData();
}

// Both notes move to a new place when they are embedded in the block. Fuji offsets count from the
// note and Nikon offsets from its inner header, so neither depends on that place, and the bytes
// must come back unchanged.
TEST_F(ExifBlocks, MakerNotesRoundTripAndReadInAnotherProgram)
{
    struct Case {
        const char* Name;
        const char* Make;
        QByteArray Note;
        Expected Listed;
    };
    for (const Case& c :
         {Case{
              "fuji",
              "FUJIFILM",
              FujiNote(),
              {{"Exif.Fujifilm.Quality", "NORMAL"}, {"Exif.Fujifilm.Sharpness", "3"}, {"Exif.Fujifilm.0x1234", "2.5"}}},
          Case{"nikon",
               "NIKON CORPORATION",
               NikonNote(),
               {{"Exif.MakerNote.ByteOrder", "MM"},
                {"Exif.Nikon3.ISOSpeed", "0 200"},
                {"Exif.Nikon3.Quality", "FINE"}}}}) {
        const TPVIOParams params = Photograph(c.Note, c.Make);
        // A note that failed to parse could leave both sides of the comparison below empty and
        // equal, so entries are demanded first.
        ASSERT_GT(params.MakerNote.Reader.EntryCount(), 0) << c.Name;
        const QByteArray block = SaveExifToBuffer(params, true);

        TPVIOParams read;
        ASSERT_TRUE(LoadExifFromSegment(block.constData(), block.size(), read));
        EXPECT_EQ(read.MakerNote.NoteBytes(), params.MakerNote.NoteBytes()) << c.Name;
        EXPECT_EQ(read.MakerNote.DeviceInfo.Signature, params.MakerNote.DeviceInfo.Signature) << c.Name;

        // The -u switch lists tags the tool has no name for, which the entry 0x1234 needs. The
        // tool picks its note reader by the make, hence the maker's name in each case.
        const ToolRun tags = RunTool("exiv2", {"-u", "-PEkv", JpegWith(block, QString(c.Name) + ".jpg")});
        ASSERT_EQ(tags.ExitCode, 0) << c.Name;
        EXPECT_TRUE(tags.Errors.isEmpty()) << c.Name << ": " << tags.Errors.constData();
        ExpectListed(tags.Out, c.Listed);
    }
}

TEST_F(ExifBlocks, TagsAndThumbnailRoundTripThroughTheSegment)
{
    TPVIOParams params = Photograph(FujiNote());
    params.Exif.Tags.insert(270, Ascii("A harbour"));
    const QByteArray block = SaveExifToBuffer(params, true);
    TPVIOParams read;
    ASSERT_TRUE(LoadExifFromSegment(block.constData(), block.size(), read));
    EXPECT_TRUE(read.Exif.HasData);
    EXPECT_EQ(read.Exif.Tags, params.Exif.Tags);
    EXPECT_EQ(read.Exif.GpsTags, params.Exif.GpsTags);
    ASSERT_TRUE(read.ExifThumbnail);
    // Orientation 6 turns the 40 × 30 thumbnail clockwise: its dark top half becomes its right half.
    ASSERT_EQ(read.ExifThumbnail->GetWidth(), 30);
    ASSERT_EQ(read.ExifThumbnail->GetHeight(), 40);
    // A clockwise turn takes pixel (x, y) from (y, 29 - x) of the stored picture: (2, 20) comes
    // from row 27, light, and (27, 20) from row 2, dark. The wide limits leave room for lossy
    // compression.
    EXPECT_GT(read.ExifThumbnail->GetPixelAsRGB(2, 20).g, 0xc0);
    EXPECT_LT(read.ExifThumbnail->GetPixelAsRGB(27, 20).g, 0x40);

    // Without the header the block is bare TIFF, which the segment reader refuses.
    const QByteArray bare = SaveExifToBuffer(params, false);
    // Offsets count from the TIFF header, so dropping the six bytes of "Exif" and two NULs alters
    // nothing behind them.
    EXPECT_EQ(bare, block.mid(6));
    TPVIOParams none;
    EXPECT_FALSE(LoadExifFromSegment(bare.constData(), bare.size(), none));
}

// A block that the other program wrote (its byte order and layout) into a JPEG that had none.
TEST_F(ExifBlocks, BlockWrittenByAnotherProgramReads)
{
    // The one-byte block is only a filler: it makes a segment of five bytes, which the remove(2,
    // 5) below cuts out again, leaving Qt's plain JPEG.
    const QString file = JpegWith(QByteArray("\0", 1), "other.jpg");
    {
        QFile plain(file);
        ASSERT_TRUE(plain.open(QIODevice::ReadWrite));
        QByteArray jpeg = plain.readAll();
        jpeg.remove(2, 5);
        // Reading left the position at the end of the file; truncating to zero brings it back to
        // the start, where the write has to begin.
        plain.resize(0);
        plain.write(jpeg);
    }
    const ToolRun set =
        RunTool("exiv2", {"-M", "set Exif.Image.Make Other maker", "-M", "set Exif.Image.Orientation 3", "-M",
                          "set Exif.Photo.ExposureTime 1/60", "-M", "set Exif.GPSInfo.GPSAltitude 1234/10", file});
    ASSERT_EQ(set.ExitCode, 0) << set.Errors.constData();
    const QByteArray app1 = App1Of(file);
    TPVIOParams read;
    ASSERT_TRUE(LoadExifFromSegment(app1.constData(), app1.size(), read));
    EXPECT_EQ(read.Exif.Tags.value(271), Ascii("Other maker"));
    EXPECT_EQ(read.Exif.Tags.value(274), Short(3));
    EXPECT_EQ(read.Exif.Tags.value(33434), Rational(1, 60));
    EXPECT_EQ(read.Exif.GpsTags.value(6), Rational(1234, 10));
}

// A photograph saved and loaded as a JPEG file keeps its camera's tags, which another program reads too, and a
// load that adjusts the orientation stands the picture up.
TEST_F(ExifBlocks, JpegFilesCarryTheTagsAndTurnByThem)
{
    TPVIOParams params = Photograph({});
    TPVBitmap picture(60, 40, pv24RGB);
    const QString file = Path("photo.jpg");
    ASSERT_TRUE(picture.SaveToFile(file, &params));
    const ToolRun tags = RunTool("exiv2", {"-PEkv", file});
    ASSERT_EQ(tags.ExitCode, 0) << tags.Errors.constData();
    ExpectListed(tags.Out, {{"Exif.Image.Make", "Quorvane"}, {"Exif.Image.Orientation", "6"}});

    TPVIOParams read;
    TPVBitmap plain;
    ASSERT_TRUE(plain.LoadFromFile(file, &read));
    EXPECT_TRUE(read.Exif.HasData);
    EXPECT_EQ(read.Exif.Tags.value(271), Ascii("Quorvane"));
    EXPECT_EQ(read.Orientation, 6);
    EXPECT_EQ(plain.GetWidth(), 60) << "without the switch the pixels stay as stored";

    TPVIOParams adjusting;
    // The switch travels in the parameters passed to the load; the same file then gives 40 x 60
    // instead of 60 x 40.
    adjusting.SetAdjustOrientation(true);
    TPVBitmap upright;
    ASSERT_TRUE(upright.LoadFromFile(file, &adjusting));
    EXPECT_EQ(upright.GetWidth(), 40);
    EXPECT_EQ(upright.GetHeight(), 60);
}

TEST(ExifHelpers, ExifDataNeedsTheWholeHeader)
{
    struct Case {
        QByteArray Data;
        bool Expected;
    };
    // The sixth byte counts: in the five-byte case it would be the NUL that QByteArray keeps
    // behind its data, so a check that ignored the size would wrongly accept it.
    for (const Case& c : {Case{QByteArray("Exif\0\0", 6), true}, Case{QByteArray("Exif\0\0II", 8), true},
                          Case{QByteArray("Exif\0", 5), false}, Case{QByteArray("Exif \0", 6), false},
                          Case{QByteArray("Exi\0\0\0", 6), false}})
        EXPECT_EQ(IsExifData(c.Data.constData(), c.Data.size()), c.Expected) << c.Data.toHex().constData();
}

TEST(ExifHelpers, TIFFHeaderIsFoundWithinTheFirst128KiB)
{
    struct Case {
        QByteArray Bytes;
        int64_t Expected;
    };
    const QByteArray raw = QByteArray(100, 'x') + QByteArray("MMOR\0\0\0\x08", 8) + QByteArray(20, '\0');
    // A directory offset far past the 18 bytes of the stream disqualifies an otherwise good
    // header.
    const QByteArray beyond = QByteArray("II*\0", 4) + LE32(0x7fffffff) + QByteArray(10, '\0');
    // In the last case the header starts at byte 131072, the first one outside 128 KiB.
    for (const Case& c : {Case{QByteArray("II*\0", 4) + LE32(8) + QByteArray(10, '\0'), 0}, Case{raw, 100},
                          Case{beyond, -1}, Case{QByteArray(131072, 'x') + QByteArray("II*\0", 4) + LE32(8), -1}}) {
        TPVMemStream stream(c.Bytes.constData(), c.Bytes.size());
        stream.Seek(0, SeekOrigin::Beginning);
        EXPECT_EQ(FindTIFFHeader(stream), c.Expected);
        EXPECT_EQ(stream.Position(), 0);
    }
}

TEST(ExifHelpers, CopyTakesTheGeneralDescriptionAndTheThumbnailOnRequest)
{
    TPVIOParams source = Photograph(NikonNote());
    source.ImageDescription = "General";
    source.Exif.Tags.insert(270, Ascii("EXIF's own"));
    TPVIOParams dest;
    // The general description replaces the source's own tag 270, while the make and the maker note
    // come over as they are.
    CopyExifInfo(source, dest, false);
    EXPECT_EQ(dest.Exif.Tags.value(270), Ascii("General"));
    EXPECT_EQ(dest.Exif.Tags.value(271), Ascii("Quorvane"));
    EXPECT_EQ(dest.MakerNote.NoteBytes(), source.MakerNote.NoteBytes());
    EXPECT_FALSE(dest.ExifThumbnail);
    CopyExifInfo(source, dest, true);
    ASSERT_TRUE(dest.ExifThumbnail);
    EXPECT_EQ(dest.ExifThumbnail->GetWidth(), 40);
}

// A camera raw file's big-endian TIFF structure after other bytes: its tags, and the smaller of its first two pictures.
TEST_F(ExifBlocks, RawFileGivesItsTagsAndPreview)
{
    QImage big(120, 80, QImage::Format_RGB888);
    big.fill(Qt::red);
    QImage small(60, 40, QImage::Format_RGB888);
    small.fill(Qt::blue);
    ASSERT_TRUE(big.save(Path("big.tif")));
    ASSERT_TRUE(small.save(Path("small.tif")));
    ASSERT_EQ(QProcess::execute("tiffcp", {"-B", Path("big.tif"), Path("small.tif"), Path("both.tif")}), 0);
    ASSERT_EQ(RunTool("exiv2", {"-M", "set Exif.Image.Make Raw maker", Path("both.tif")}).ExitCode, 0);
    QFile file(Path("both.tif"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Sixteen foreign bytes push the structure off the start, so offsets have to be counted from
    // the stream's position at the call.
    QByteArray bytes = QByteArray(16, 'r') + file.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TPVDeviceStream stream(buffer);
    stream.Seek(16, SeekOrigin::Beginning);
    TPVIOParams params;
    EXPECT_TRUE(LoadRawExifAndPreview(stream, params, false));
    EXPECT_EQ(stream.Position(), 16);
    EXPECT_EQ(params.Exif.Tags.value(271), Ascii("Raw maker"));
    ASSERT_TRUE(params.ExifThumbnail);
    EXPECT_EQ(params.ExifThumbnail->GetWidth(), 60);
    EXPECT_EQ(params.ExifThumbnail->GetPixelAsRGB(5, 5).b, 255);

    TPVIOParams tiff;
    stream.Seek(16, SeekOrigin::Beginning);
    EXPECT_TRUE(LoadTIFFParams(stream, tiff));
    EXPECT_EQ(tiff.Exif.Tags.value(271), Ascii("Raw maker"));
    // This loader reads the tags but leaves a thumbnail object without pixels, so callers must
    // test IsEmpty() besides the pointer.
    EXPECT_TRUE(tiff.ExifThumbnail && tiff.ExifThumbnail->IsEmpty());
}

}  // namespace
