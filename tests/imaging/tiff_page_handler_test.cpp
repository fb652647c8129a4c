/*
 * Exercises TPVTIFFHandler by loading TIFF files, changing or copying tags, writing the pages out
 * and checking that pixel data and untouched metadata survive. Input comes either from the
 * command-line TIFF tools or from RawTiff, which assembles files byte by byte so that offsets can
 * be made unusual or wrong. Results are judged by tools independent of the handler (tiffinfo,
 * tiffdump) or by TPVTIFFIFDReader reading the output again. The fixture tests need those tools
 * and are skipped without them; the plain tests run on hand-made bytes. Most offsets in the
 * hand-made files are computed before the bytes they point to exist, so the order of the writes
 * must match that arithmetic.
 */
#include "imaging/byte_order.h"
#include "imaging/stream.h"
#include "imaging/tiff_directory_reader.h"
#include "imaging/tiff_field_types.h"
#include "imaging/tiff_page_handler.h"
#include "tools_and_files.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <string>

namespace {

using namespace tools_and_files;

// ---- Tools and files ----

bool HasTiffTools()
{
    // findExecutable searches the PATH and gives an empty string for a missing program, so one
    // absent tool is enough to report false.
    for (const char* tool : {"tiffinfo", "tiffcp", "raw2tiff", "tiffdump", "tiffset"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return false;
    return true;
}

// A grey picture of the given size made by the TIFF tools, in rows-per-strip strips, with a text tag set by tiffset.
QString MakeGreyTiff(const QString& folder, const QString& name, int width, int height, int seed, int rowsPerStrip)
{
    QByteArray pixels(width * height, '\0');
    // The seed shifts the whole pattern, so pages of one file differ and a mixed-up page shows in
    // the decoded data. Adding i / width shifts it by one more on each row. Values wrap to one
    // byte in the cast.
    for (int i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<char>(i * 13 + seed * 7 + i / width);
    const QString raw = folder + "/" + name + ".raw";
    const QString path = folder + "/" + name + ".tif";
    WriteFileBytes(raw, pixels);
    const ToolRun made =
        RunTool("raw2tiff", {"-w", QString::number(width), "-l", QString::number(height), "-b", "1", "-d", "byte", "-p",
                             "minisblack", "-r", QString::number(rowsPerStrip), raw, path});
    EXPECT_EQ(made.ExitCode, 0) << made.Errors.constData();
    const ToolRun set = RunTool("tiffset", {"-s", "270", "a picture made for the handler", path});
    EXPECT_EQ(set.ExitCode, 0) << set.Errors.constData();
    return path;
}

// The pixels of every page as the TIFF library decodes them (its hex dump of each strip), with the page count.
struct Decoded {
    int Pages = 0;
    QByteArray Data;
};

// Heading lines only switch collecting on and are not kept, and a line that is neither a heading
// nor indented switches it off. The flag is needed because tiffinfo also indents its tag
// descriptions, which would otherwise be taken for pixels. Strip positions stay out of the result,
// so files with different layouts but equal pixels compare equal.
Decoded DecodeWithLibrary(const QString& path)
{
    const ToolRun info = RunTool("tiffinfo", {"-d", "-D", path});
    EXPECT_EQ(info.ExitCode, 0) << info.Errors.constData();
    Decoded decoded;
    bool inData = false;
    for (const QByteArray& line : info.Out.split('\n')) {
        if (line.startsWith("TIFF Directory"))
            ++decoded.Pages;
        if (line.startsWith("Strip ") || line.startsWith("Tile "))
            inData = true;
        else if (inData && line.startsWith(' '))
            decoded.Data += line + '\n';
        else
            inData = false;
    }
    return decoded;
}

using TagTypes = std::map<int, int>;

// Tag numbers and field types per directory, from the TIFF library's dump.
std::vector<TagTypes> DumpTags(const QString& path)
{
    const ToolRun dump = RunTool("tiffdump", {path});
    EXPECT_EQ(dump.ExitCode, 0) << dump.Errors.constData();
    std::vector<TagTypes> directories;
    // tiffdump prints a tag it knows as "ImageWidth (256) SHORT (3) 1<40>" and one it doesn't as
    // "999 (0x3e7) SHORT (3) 1<5>". The number lands in group 1 or group 2 and the other group is
    // empty, so joining the two gives the tag in both cases. Group 3 is the field type.
    static const QRegularExpression entry(R"(^(?:\w+ \((\d+)\)|(\d+) \(0x[0-9a-f]+\)) \w+ \((\d+)\) \d+<)");
    for (const QByteArray& line : dump.Out.split('\n')) {
        const auto match = entry.match(QString::fromLatin1(line));
        if (line.startsWith("Directory "))
            directories.emplace_back();
        else if (match.hasMatch() && !directories.empty())
            directories.back()[(match.captured(1) + match.captured(2)).toInt()] = match.captured(3).toInt();
    }
    return directories;
}

// ---- Hand-made files, for the layouts no tool writes ----

// A TIFF assembled byte by byte in either byte order: numbers go in the file's order at the end or at a place.
struct RawTiff {
    bool Big = false;
    QByteArray Bytes;

    // Writes the 8-byte header: two order bytes, the version and the offset of the first
    // directory. That offset is fixed at 8, so Directory must be the next call. A version other
    // than 42 serves the tests of refused files.
    explicit RawTiff(bool big, uint16_t version = 42) : Big(big)
    {
        Bytes = big ? "MM" : "II";
        Put16(version);
        Put32(8);
    }
    int Size() const { return static_cast<int>(Bytes.size()); }
    void Put16(uint16_t v)
    {
        v = SwapWordIf(v, Big);
        Bytes.append(reinterpret_cast<const char*>(&v), 2);
    }
    void Put32(uint32_t v)
    {
        v = SwapDWordIf(v, Big);
        Bytes.append(reinterpret_cast<const char*>(&v), 4);
    }
    // Overwrites four bytes that are already there and doesn't grow the array, so position + 4
    // must not exceed Size(). It fills in links whose target wasn't known when they were written.
    void At32(int position, uint32_t v)
    {
        v = SwapDWordIf(v, Big);
        std::memcpy(Bytes.data() + position, &v, 4);
    }
    /// An entry whose value is a SHORT (left-justified in the field) or a 32-bit value.
    void Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
    {
        Put16(tag);
        Put16(type);
        Put32(count);
        // A single SHORT occupies the first two bytes of the four-byte field in both byte orders.
        // Written as a 32-bit value, 4 would become 00 00 00 04 in a big-endian file and a reader
        // taking the first two bytes would get 0. In the other branch the value is the number
        // itself or, when the data is longer than four bytes, its offset.
        if (type == tftShort && count == 1) {
            Put16(static_cast<uint16_t>(value));
            Put16(0);
        } else {
            Put32(value);
        }
    }
    /// Writes the directory's count, returns where its entries start.
    int Directory(uint16_t count)
    {
        Put16(count);
        return Size();
    }
};

// ---- Round trips through the library's files ----

class TiffPageHandlerTest : public ::testing::Test {
protected:
    // A skip or a failed assertion in SetUp keeps the test body from running, so the bodies can
    // use the tools and Folder without checking again.
    void SetUp() override
    {
        if (!HasTiffTools())
            GTEST_SKIP() << "the TIFF tools are not installed";
        ASSERT_TRUE(Folder.isValid());
    }
    QString Path(const QString& name) const { return Folder.path() + "/" + name; }

    QTemporaryDir Folder;
};

// Both byte orders, strips and tiles, three pages: a changed tag is the only difference; the library decodes the same
// pixels, reads the same tags (and the new ones) and pages, and the big-endian pages load in ascending tag order.
TEST_F(TiffPageHandlerTest, ChangedTagLeavesStripsAndOtherTags)
{
    QStringList parts;
    // The widths 40, 41 and 42 make the pages distinguishable. With 7 rows per strip, 30 rows give
    // five strips, the last holding only 2 rows, so a short final strip is covered too. The widths
    // aren't multiples of 16 either, so the tiled variant has partly filled tiles.
    for (int page = 0; page < 3; ++page)
        parts << MakeGreyTiff(Folder.path(), QString("p%1").arg(page), 40 + page, 30, page, 7);
    const QStringList variants[] = {{"-L"}, {"-B"}, {"-B", "-t", "-w", "16", "-l", "16"}};
    for (const QStringList& options : variants) {
        const bool big = options.contains("-B");
        const QString name = options.join("");
        SCOPED_TRACE(name.toStdString());
        const QString source = Path(name + ".tif");
        ASSERT_EQ(RunTool("tiffcp", options + parts + QStringList{source}).ExitCode, 0);

        TPVTIFFHandler handler;
        ASSERT_TRUE(handler.LoadFromFile(source));
        ASSERT_EQ(handler.PageCount(), 3);
        EXPECT_EQ(handler.BigEndian, big);
        for (int page = 0; page < 3; ++page) {
            const TPVTIFFEntryList& list = handler.Page(page);
            for (size_t i = 1; i < list.size(); ++i)
                EXPECT_LT(handler.EntryTag(list[i - 1]), handler.EntryTag(list[i]));
        }
        // Only the middle page is changed, which also shows that an edit doesn't leak into its
        // neighbours: the expected tags below differ from the source's in expected[1] alone.
        handler.SetTag(handler.Page(1), 305, QByteArray("Quorvane test"));
        handler.SetTag(handler.Page(1), 274, 3, tftShort);
        const QString written = Path(name + "-written.tif");
        // A page index of -1 writes the whole document; an index from 0 up writes that page alone.
        ASSERT_TRUE(handler.SaveToFile(written, -1));

        const Decoded before = DecodeWithLibrary(source);
        const Decoded after = DecodeWithLibrary(written);
        EXPECT_EQ(after.Pages, 3);
        EXPECT_FALSE(before.Data.isEmpty());
        EXPECT_EQ(after.Data, before.Data);
        std::vector<TagTypes> expected = DumpTags(source);
        ASSERT_EQ(expected.size(), 3u);
        expected[1][305] = tftAscii;
        expected[1][274] = tftShort;
        // 273 holds strip offsets and 324 tile offsets, so a page has one or the other depending
        // on the variant. The contains check keeps operator[] from adding the absent one to the
        // expected map.
        for (TagTypes& tags : expected)
            for (const int offsets : {273, 324})
                if (tags.contains(offsets))
                    tags[offsets] = tftLong;  // written as LONG whatever they were
        EXPECT_EQ(DumpTags(written), expected);
        EXPECT_EQ(ReadFileBytes(written).left(2), QByteArray(big ? "MM" : "II"));
        const ToolRun info = RunTool("tiffinfo", {written});
        EXPECT_TRUE(info.Out.contains("Software: Quorvane test")) << info.Out.constData();
        // Orientation 3 means that row 0 is at the bottom and column 0 on the right, which is how
        // tiffinfo words the value set above.
        EXPECT_TRUE(info.Out.contains("Orientation: row 0 bottom, col 0 rhs")) << info.Out.constData();
    }
}

// One page of three is written alone; saving over the file it was loaded from works, since the strips are read from
// the file that stays open.
TEST_F(TiffPageHandlerTest, WritesOnePageAndSavesOverItsSource)
{
    QStringList parts;
    for (int page = 0; page < 3; ++page)
        parts << MakeGreyTiff(Folder.path(), QString("p%1").arg(page), 32, 24 + page, page, 5);
    const QString source = Path("three.tif");
    ASSERT_EQ(RunTool("tiffcp", parts + QStringList{source}).ExitCode, 0);
    // The page's own file, made before tiffcp joined the three, is the reference for the page
    // written alone. The heights 24, 25 and 26 make a wrong index visible as a different amount of
    // data.
    const Decoded middle = DecodeWithLibrary(parts[1]);

    TPVTIFFHandler handler;
    ASSERT_TRUE(handler.LoadFromFile(source));
    ASSERT_TRUE(handler.SaveToFile(Path("one.tif"), 1));
    const Decoded one = DecodeWithLibrary(Path("one.tif"));
    EXPECT_EQ(one.Pages, 1);
    EXPECT_EQ(one.Data, middle.Data);

    // The source must be decoded before SaveToFile replaces it, since afterwards nothing is left
    // on disk to compare with.
    const Decoded before = DecodeWithLibrary(source);
    handler.SetTag(handler.Page(0), 305, QByteArray("in place"));
    ASSERT_TRUE(handler.SaveToFile(source, -1));
    const Decoded after = DecodeWithLibrary(source);
    EXPECT_EQ(after.Pages, 3);
    EXPECT_EQ(after.Data, before.Data);
}

// The handler's own fields: a rational in ten-thousandths, short texts inline, SHORT strip offsets written as LONG,
// a tag replaced rather than added twice.
TEST(TiffPageHandler, SetTagForms)
{
    RawTiff tiff(false);
    tiff.Directory(6);
    // Header 8, count 2, six entries of 12 and the next link of 4 put the pixels at 86, directly
    // behind the directory. The strip of 4 x 2 one-byte pixels is the 8 letters appended below.
    const int pixels = 8 + 2 + 6 * 12 + 4;
    tiff.Entry(256, tftShort, 1, 4);
    tiff.Entry(257, tftShort, 1, 2);
    tiff.Entry(258, tftShort, 1, 8);
    tiff.Entry(262, tftShort, 1, 1);
    tiff.Entry(273, tftShort, 1, pixels);
    tiff.Entry(279, tftShort, 1, 8);
    tiff.Put32(0);
    tiff.Bytes += "ABCDEFGH";

    TPVMemStream in(tiff.Bytes.constData(), tiff.Bytes.size());
    TPVTIFFHandler handler;
    ASSERT_TRUE(handler.LoadFromStream(in));
    TPVTIFFEntryList& page = handler.Page(0);
    // The three calls cover a fraction, a whole number and a replacement. For tag 283 the second
    // value must win: 0.25 becomes 2500 / 10000, and no trace of 72 may remain.
    handler.SetTag(page, 282, 0.5, tftRational);
    handler.SetTag(page, 283, 72, tftRational);
    handler.SetTag(page, 283, 0.25, tftRational);
    handler.SetTag(page, 305, QByteArray("abc"));
    handler.SetTag(page, 315, QByteArray("a longer text"));
    handler.SetTag(page, 999, 1, 99);  // no such type: nothing added

    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::ReadWrite);
    TPVDeviceStream stream(buffer);
    ASSERT_TRUE(handler.WriteToStream(stream, -1));

    TPVMemStream back(out.constData(), out.size());
    TPVTIFFIFDReader reader;
    reader.Stream = &back;
    int directories = 0;
    // The reader is given the directory's offset directly and doesn't go through the header, so
    // this also requires the handler to place its first directory at 8.
    ASSERT_TRUE(reader.ReadIFD(0, directories, 8));
    EXPECT_EQ(directories, 1);
    // Six original entries plus 282, 283, 305 and 315 make ten. A second entry for 283, or one for
    // the refused 999, would raise the count.
    EXPECT_EQ(reader.EntryCount(), 10);
    // ReadTagData returns both halves of a rational in one 64-bit value, the numerator in the low
    // half and the denominator in the high half. So 0.5 is read back as 5000 with 10000 above it.
    EXPECT_EQ(reader.ReadTagData(reader.FindTag(282), 0), (uint64_t{10000} << 32) | 5000);
    EXPECT_EQ(reader.ReadTagData(reader.FindTag(283), 0), (uint64_t{10000} << 32) | 2500);
    QByteArray text;
    reader.ReadString(305, true, text);
    EXPECT_EQ(text, "abc");
    // Three letters and the terminating zero make 4 bytes, the most that fits inside the entry
    // itself. The longer text of tag 315 needs an offset and so covers the other form.
    EXPECT_EQ(reader.GetTagDataSize(reader.FindTag(305)), 4);
    reader.ReadString(315, true, text);
    EXPECT_EQ(text, "a longer text");
    EXPECT_EQ(reader.FindTag(999), -1);
    const int strips = reader.FindTag(273);
    EXPECT_EQ(reader.GetTagType(strips), tftLong);
    // The offset is followed into the output rather than compared with 86, because the added tags
    // move the pixels.
    EXPECT_EQ(out.mid(static_cast<int>(reader.GetTagValue(strips)), 8), "ABCDEFGH");
}

// ---- Old-style JPEG ----

// A page as old writers made it: Compression 6, strips and tables pointing into a JPEG interchange stream.
const QByteArray kOldJpeg = QByteArray::fromHex("ffd8ffdb0004aabbffc40003ccffda000801010000003f00112233ffd9");

QByteArray OldJpegFile(bool big)
{
    RawTiff tiff(big);
    tiff.Directory(10);
    // The ten entries end at 8 + 2 + 120 + 4 = 134, where the JPEG stream is appended. The offsets
    // below are all relative to this point: tags 513 and 514 describe the whole stream, while the
    // strip runs from its FF DA marker to the end.
    const int data = 8 + 2 + 10 * 12 + 4;
    const QByteArray& jpeg = kOldJpeg;
    const int scan = static_cast<int>(jpeg.indexOf(QByteArray::fromHex("ffda")));
    tiff.Entry(256, tftShort, 1, 8);
    tiff.Entry(257, tftShort, 1, 8);
    tiff.Entry(259, tftShort, 1, 6);
    tiff.Entry(262, tftShort, 1, 1);
    tiff.Entry(273, tftLong, 1, data + scan);
    tiff.Entry(279, tftLong, 1, jpeg.size() - scan);
    tiff.Entry(513, tftLong, 1, data);
    tiff.Entry(514, tftLong, 1, jpeg.size());
    tiff.Entry(519, tftLong, 1, data + 4);
    tiff.Entry(520, tftLong, 1, data + 10);
    tiff.Put32(0);
    tiff.Bytes += jpeg;
    return tiff.Bytes;
}

TEST(TiffPageHandler, OldStyleJpegPage)
{
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big);
        const QByteArray file = OldJpegFile(big);
        TPVMemStream in(file.constData(), file.size());
        TPVTIFFHandler handler;
        ASSERT_TRUE(handler.LoadFromStream(in));
        // Loading drops the strip offsets and the table tags, whose offsets point inside the
        // stream that tag 513 already covers. Tag 521 was not in the file to begin with, so for it
        // this only checks that none is added.
        for (const int gone : {273, 519, 520, 521})
            EXPECT_EQ(handler.FindPageTag(0, gone), -1) << gone;
        ASSERT_GE(handler.FindPageTag(0, 513), 0);
        // A copy, not a reference: writing must leave the page list as it was, and the comparison
        // after WriteToStream needs the earlier state. Entries are compared as raw bytes, 12 to
        // each.
        const TPVTIFFEntryList loaded = handler.Page(0);

        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::ReadWrite);
        TPVDeviceStream stream(buffer);
        ASSERT_TRUE(handler.WriteToStream(stream, -1));
        EXPECT_EQ(handler.Page(0).size(), loaded.size());
        EXPECT_EQ(std::memcmp(handler.Page(0).data(), loaded.data(), loaded.size() * 12), 0);

        TPVMemStream back(out.constData(), out.size());
        TPVTIFFIFDReader reader;
        // The reader works without the header, so it must be told the byte order; the output keeps
        // that of the source.
        reader.LittleEndian = !big;
        reader.Stream = &back;
        int directories = 0;
        ASSERT_TRUE(reader.ReadIFD(0, directories, 8));
        // The written directory has one entry more than the list in memory. The strip offset
        // dropped at load is supplied again during writing, in the last entry and with type
        // tftIfd, and must lead to the FF DA marker inside the copied stream.
        const int last = reader.EntryCount() - 1;
        EXPECT_EQ(last + 1, static_cast<int>(loaded.size()) + 1);
        EXPECT_EQ(reader.ReadInteger(273, 0, -1), reader.ReadTagData(last, 0));
        EXPECT_EQ(reader.GetTagType(last), tftIfd);
        const int64_t jpeg = reader.ReadInteger(513, 0, -1);
        EXPECT_EQ(out.mid(static_cast<int>(jpeg), 2), QByteArray::fromHex("ffd8"));
        EXPECT_EQ(out.mid(static_cast<int>(reader.ReadInteger(273, 0, -1)), 2), QByteArray::fromHex("ffda"));
        EXPECT_EQ(out.mid(static_cast<int>(jpeg), kOldJpeg.size()), kOldJpeg);
    }
}

// ---- Sub-directories ----

// A page with an EXIF directory (a long text, a rational, an interoperability directory inside it).
QByteArray ExifFile(bool big)
{
    RawTiff tiff(big);
    tiff.Directory(7);
    // The parts follow one another: page directory at 8, EXIF directory at 98, its data at 140,
    // interoperability directory at 164 and pixels at 182. The 24 bytes of data are a rational (8)
    // and a text (16). Changing an entry count or a data size means changing these sums as well.
    const int exif = 8 + 2 + 7 * 12 + 4;
    const int exifData = exif + 2 + 3 * 12 + 4;
    const int interop = exifData + 24;
    const int pixels = interop + 2 + 12 + 4;
    tiff.Entry(256, tftShort, 1, 2);
    tiff.Entry(257, tftShort, 1, 2);
    tiff.Entry(258, tftShort, 1, 8);
    tiff.Entry(262, tftShort, 1, 1);
    tiff.Entry(273, tftLong, 1, pixels);
    tiff.Entry(279, tftLong, 1, 4);
    tiff.Entry(34665, tftLong, 1, exif);
    tiff.Put32(0);
    tiff.Directory(3);
    tiff.Entry(33434, tftRational, 1, exifData);
    tiff.Entry(36867, tftAscii, 16, exifData + 8);
    tiff.Entry(40965, tftLong, 1, interop);
    tiff.Put32(0);
    tiff.Put32(1);
    tiff.Put32(250);
    // The literal has 16 characters but only 15 are taken, leaving room for the terminating zero
    // in the count of 16. That is why the text is later expected to end in "03:0".
    tiff.Bytes += QByteArray("2024:01:02 03:04", 15) + '\0';
    tiff.Directory(1);
    tiff.Entry(1, tftAscii, 4, 0);
    // Text of four bytes is stored in the entry itself and isn't subject to byte order, so it is
    // copied over the value field just written. This must happen before the next link is added,
    // while that field is still the last four bytes.
    std::memcpy(tiff.Bytes.data() + tiff.Size() - 4, "R98", 4);
    tiff.Put32(0);
    tiff.Bytes += "WXYZ";
    return tiff.Bytes;
}

TEST(TiffPageHandler, CopiesExifDirectoryOnlyBetweenHandlersOfOneByteOrder)
{
    const QByteArray exif = ExifFile(false);
    const QByteArray plain = OldJpegFile(false);
    const QByteArray plainBig = OldJpegFile(true);
    TPVMemStream exifStream(exif.constData(), exif.size());
    TPVMemStream plainStream(plain.constData(), plain.size());
    TPVMemStream bigStream(plainBig.constData(), plainBig.size());
    TPVTIFFHandler source, target, bigTarget;
    ASSERT_TRUE(source.LoadFromStream(exifStream));
    ASSERT_TRUE(target.LoadFromStream(plainStream));
    ASSERT_TRUE(bigTarget.LoadFromStream(bigStream));

    const size_t bigBefore = bigTarget.Page(0).size();
    // Copying from a little-endian source into a big-endian target must leave the page unchanged,
    // with no entry added.
    bigTarget.CopyTag(0, source.FindPageTag(0, 34665), source, 0);
    EXPECT_EQ(bigTarget.Page(0).size(), bigBefore);

    target.CopyTag(0, source.FindPageTag(0, 34665), source, 0);
    target.CopyTag(0, source.FindPageTag(0, 34665), source, 0);  // replaces, not doubles
    source.Clear();                                              // the copy owns its data
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::ReadWrite);
    TPVDeviceStream stream(buffer);
    ASSERT_TRUE(target.WriteToStream(stream, -1));

    TPVMemStream back(out.constData(), out.size());
    TPVTIFFIFDReader page;
    page.Stream = &back;
    int directories = 0;
    ASSERT_TRUE(page.ReadIFD(0, directories, 8));
    const int64_t exifOffset = page.ReadInteger(34665, 0, 0);
    ASSERT_GT(exifOffset, 8);
    // TIFF wants directories to begin on a word boundary, so the written offset has to be even
    // whatever the length of the data before it.
    EXPECT_EQ(exifOffset % 2, 0);
    TPVTIFFIFDReader sub;
    sub.Stream = &back;
    ASSERT_TRUE(sub.ReadIFD(0, directories, exifOffset));
    EXPECT_EQ(directories, 1);
    EXPECT_DOUBLE_EQ(sub.ReadRational(33434, 0, 0), 1.0 / 250);
    QByteArray text;
    sub.ReadString(36867, true, text);
    EXPECT_EQ(text, "2024:01:02 03:0");
    TPVTIFFIFDReader interop;
    interop.Stream = &back;
    // The nested directory is reached through the offset stored in the written EXIF directory. It
    // lies elsewhere than in the source file, so this fails if the inner offset is copied without
    // being adjusted.
    ASSERT_TRUE(interop.ReadIFD(0, directories, sub.ReadInteger(40965, 0, 0)));
    interop.ReadString(1, true, text);
    EXPECT_EQ(text, "R98");
}

// ---- Damaged and unhandled files ----

struct BadFile {
    const char* Name;
    QByteArray (*Make)();
};

// Builds a 78-byte file: the directory ends at 62 and 16 filler bytes follow. A dataOffset of 0
// stands for 62. The text of tag 270 and the strip may share the filler, so with version 42 and
// counts of 8 the page is sound, and each bad file below departs from that form in one respect.
QByteArray OnePage(uint16_t version, uint32_t dataOffset, uint32_t dataCount, uint32_t stripCount,
                   uint16_t dataType = tftAscii)
{
    RawTiff tiff(false, version);
    tiff.Directory(4);
    const int end = 8 + 2 + 4 * 12 + 4;
    tiff.Entry(256, tftShort, 1, 4);
    tiff.Entry(270, dataType, dataCount, dataOffset == 0 ? end : dataOffset);
    tiff.Entry(273, tftLong, 1, end);
    tiff.Entry(279, tftLong, 1, stripCount);
    tiff.Put32(0);
    tiff.Bytes += QByteArray(16, 'x');
    return tiff.Bytes;
}

// The limits are tight where it matters. Data at 70 with 16 bytes ends at 86, past 78; a strip of
// 17 from 62 ends at 79, one byte too far. 0x40000001 LONGs take 0x100000004 bytes, which cut to
// 32 bits would look like 4, and 62 + 0xffffffff would wrap to 61. Those sums therefore need 64
// bits.
const BadFile kBadFiles[] = {
    {"BigTIFF", [] { return OnePage(43, 0, 8, 8); }},
    {"another version", [] { return OnePage(41, 0, 8, 8); }},
    {"entry data past the end", [] { return OnePage(42, 70, 16, 8); }},
    {"entry data larger than the file", [] { return OnePage(42, 0, 0x7fffffff, 8); }},
    {"entry size past 32 bits", [] { return OnePage(42, 0, 0x40000001u, 8, tftLong); }},
    {"strip past the end", [] { return OnePage(42, 0, 8, 17); }},
    {"strip of 4 GB", [] { return OnePage(42, 0, 8, 0xffffffffu); }},
    {"directory cut short",
     [] {
         QByteArray bytes = OnePage(42, 0, 8, 8);
         // Changes the low byte of the little-endian entry count from 4 to 40. The entries would
         // then need 480 bytes from offset 10, far beyond the end of the file.
         bytes[8] = 40;
         return bytes;
     }},
    {"sub-directory pointing at itself",
     [] {
         RawTiff tiff(false);
         tiff.Directory(2);
         tiff.Entry(256, tftShort, 1, 4);
         // The offset is 38, where the second directory starts, and that directory's own entry
         // holds 38 again. Following sub-directories without remembering those visited would not
         // end.
         tiff.Entry(34665, tftLong, 1, 8 + 2 + 2 * 12 + 4);
         tiff.Put32(0);
         tiff.Directory(1);
         tiff.Entry(34665, tftLong, 1, 8 + 2 + 2 * 12 + 4);
         tiff.Put32(0);
         return tiff.Bytes;
     }},
    {"sub-directory pointing at its page",
     [] {
         RawTiff tiff(false);
         tiff.Directory(1);
         tiff.Entry(34853, tftLong, 1, 8);
         tiff.Put32(0);
         return tiff.Bytes;
     }},
    {"no directory", [] { return QByteArray("II*\0\0\0\0\0", 8); }},
    {"not a TIFF", [] { return QByteArray("XX*\0\x08\0\0\0\0\0\0\0", 12); }},
};

TEST(TiffPageHandler, RefusesFilesItCannotRewriteWhole)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const BadFile& bad : kBadFiles) {
        SCOPED_TRACE(bad.Name);
        const QByteArray bytes = bad.Make();
        const QString path = folder.path() + "/bad.tif";
        WriteFileBytes(path, bytes);
        // A new handler for each case keeps one result from affecting the next. A refusal must
        // leave no pages behind and the file on disk unchanged.
        TPVTIFFHandler handler;
        EXPECT_FALSE(handler.LoadFromFile(path));
        EXPECT_EQ(handler.PageCount(), 0);
        EXPECT_EQ(ReadFileBytes(path), bytes);
    }
    TPVTIFFHandler handler;
    // The same handler is used for the missing file and then for the sound page, so a failed load
    // must leave it able to load again.
    EXPECT_FALSE(handler.LoadFromFile(folder.path() + "/missing.tif"));
    // The sound form of the same page loads.
    const QByteArray good = OnePage(42, 0, 8, 8);
    TPVMemStream in(good.constData(), good.size());
    EXPECT_TRUE(handler.LoadFromStream(in));
}

// Page chains that loop back end at the first directory seen again: to itself, and over three pages.
TEST(TiffPageHandler, PageCyclesEnd)
{
    for (const int pages : {1, 3}) {
        RawTiff tiff(true);
        std::vector<int> nextFields;
        for (int page = 0; page < pages; ++page) {
            tiff.Directory(1);
            tiff.Entry(256, tftShort, 1, page + 1);
            nextFields.push_back(tiff.Size());
            tiff.Put32(0);
        }
        // Each link field is 4 bytes and the next directory follows it at once, hence + 4. With
        // three pages the directories start at 8, 26 and 44, the links lie at 22, 40 and 58, and
        // the last one leads back to 8. With one page the directory points at itself.
        for (int page = 0; page < pages; ++page)
            tiff.At32(nextFields[page], page + 1 < pages ? nextFields[page] + 4 : 8);
        TPVMemStream in(tiff.Bytes.constData(), tiff.Bytes.size());
        TPVTIFFHandler handler;
        ASSERT_TRUE(handler.LoadFromStream(in));
        EXPECT_EQ(handler.PageCount(), pages);
        // Tag 256 holds the page number counted from 1, so the last page must give the number of
        // pages. This shows that the chain was cut at its end and kept its order.
        EXPECT_EQ(handler.GetTagElement(handler.Page(pages - 1), 256, 0), pages);
    }
}

// ---- A large file ----

long PeakResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// Counts what is written and keeps the first bytes; a marker byte at the start of each strip is counted.
class CountingStream : public TPVStream {
public:
    qint64 Read(void*, qint64) override { return 0; }
    qint64 Write(const void* buffer, qint64 count) override
    {
        const auto* bytes = static_cast<const char*>(buffer);
        // Clips the write to the part that falls within the first 4096 bytes: 100 bytes at
        // position 4090 store 6. Replacing as many bytes as are inserted keeps Head at its fixed
        // length, and a later write after a Seek back overwrites the earlier bytes.
        if (Pos < 4096)
            Head.replace(Pos, std::min<qint64>(count, 4096 - Pos), bytes, std::min<qint64>(count, 4096 - Pos));
        // Each 4096-byte piece of a write adds at most one, however many 'S' bytes it holds.
        // Metadata passes through here too, so text set on the page must not contain a capital S
        // or the count of strips would be too high.
        for (qint64 i = 0; i < count; i += 4096)
            Markers += std::memchr(bytes + i, 'S', std::min<qint64>(4096, count - i)) != nullptr;
        Pos += count;
        Size = std::max(Size, Pos);
        return count;
    }
    qint64 Seek(qint64 offset, SeekOrigin origin) override
    {
        Pos = origin == SeekOrigin::Beginning ? offset : origin == SeekOrigin::Current ? Pos + offset : Size + offset;
        return Pos;
    }
    QByteArray Head = QByteArray(4096, '\0');
    qint64 Pos = 0;
    qint64 Size = 0;
    int Markers = 0;
};

// A 2 GB file, sparse but for a marker at the start of each of its 64 strips: its metadata is rewritten without
// holding its strips, and every strip is copied.
TEST(TiffPageHandler, LargeFileRewrittenInLittleMemory)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.path() + "/large.tif";
    constexpr int kStrips = 64;
    constexpr uint32_t kStripBytes = 32u << 20;
    const int width = 32768;
    RawTiff tiff(false);
    tiff.Directory(6);
    // The directory ends at 86, where 64 strip offsets take 256 bytes and the 64 byte counts
    // follow at 342. Both arrays end at 598, well below the first strip at 1 MiB.
    const int arrays = 8 + 2 + 6 * 12 + 4;
    const uint32_t first = 1u << 20;
    tiff.Entry(256, tftLong, 1, width);
    tiff.Entry(257, tftLong, 1, kStrips * (kStripBytes / width));
    tiff.Entry(258, tftShort, 1, 8);
    tiff.Entry(262, tftShort, 1, 1);
    tiff.Entry(273, tftLong, kStrips, arrays);
    tiff.Entry(279, tftLong, kStrips, arrays + kStrips * 4);
    tiff.Put32(0);
    for (int k = 0; k < kStrips; ++k)
        tiff.Put32(first + k * kStripBytes);
    for (int k = 0; k < kStrips; ++k)
        tiff.Put32(kStripBytes);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(tiff.Bytes);
        for (int k = 0; k < kStrips; ++k) {
            // The 64-bit factor keeps the product from overflowing. Seeking past the end and
            // writing one byte leaves a hole on file systems with sparse files, so the 2 GiB take
            // little disk space.
            file.seek(first + qint64{k} * kStripBytes);
            file.write("S", 1);
        }
        ASSERT_TRUE(file.resize(first + qint64{kStrips} * kStripBytes));
    }

    {
        // Writing 5 to this file resets the peak resident size to the current one; otherwise a
        // high peak from an earlier test could hide what this one uses. The block closes the
        // stream, so the value is flushed before the first measurement.
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
    }
    const long before = PeakResidentKiB();
    TPVTIFFHandler handler;
    ASSERT_TRUE(handler.LoadFromFile(path));
    handler.SetTag(handler.Page(0), 305, QByteArray("Quorvane"));
    CountingStream out;
    ASSERT_TRUE(handler.WriteToStream(out, -1));
    const long peak = PeakResidentKiB();
    // 256 MiB is the size of eight strips, against 2 GiB for all 64, so holding the whole picture
    // would exceed it.
    EXPECT_LT(peak - before, 256 * 1024) << "peak " << peak << " KiB, before " << before << " KiB";
    EXPECT_GT(out.Size, qint64{kStrips} * kStripBytes);
    EXPECT_EQ(out.Markers, kStrips);

    // Only the first 4096 bytes were kept, so the check is limited to what lies there: the
    // directory at 8 and the width, which is stored inside its entry.
    TPVMemStream head(out.Head.constData(), out.Head.size());
    TPVTIFFIFDReader reader;
    reader.Stream = &head;
    int directories = 0;
    ASSERT_TRUE(reader.ReadIFD(0, directories, 8));
    EXPECT_EQ(reader.ReadInteger(256, 0, 0), width);
}

}  // namespace
