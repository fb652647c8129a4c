/*
 * Checks the reading and writing of TIFF directories against each other, against files put
 * together byte by byte, and against the TIFF library's command-line tools. WriteSampleFile runs
 * the writer over a memory buffer and keeps the entries and strips it made, which
 * ExpectPageReadsBack compares with what a reader finds. BuildFile makes the rest: big-endian and
 * BigTIFF files, chains that loop and counts that overstate the data. OpenedFile stands in for a
 * picture reader: it parses the header and gives the directory reader its stream, byte order and
 * variant before a directory is loaded.
 */
#include "imaging/byte_order.h"
#include "imaging/ordered_stream.h"
#include "imaging/stream_helpers.h"
#include "imaging/tiff_directory_reader.h"
#include "imaging/tiff_directory_writer.h"
#include "imaging/tiff_field_types.h"
#include "tools_and_files.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using namespace tools_and_files;

// ---- Files made by the writer ----

// One page of the sample file: its tags as the writer made them, and its pixels, strip by strip.
struct WrittenPage {
    // Recorded after sorting, so they stand in the order they have in the file.
    std::vector<TPVTIFFEntry> Entries;
    std::vector<QByteArray> Strips;
};

struct WrittenFile {
    QByteArray Bytes;
    std::vector<WrittenPage> Pages;
};

// Neighbouring bytes differ by 7, wrapping at 256, and the seed shifts the whole run. The two
// strips of the first page have seeds 0 and 1, so strips that were swapped or misplaced would not
// compare equal.
QByteArray Pixels(int count, int seed)
{
    QByteArray bytes(count, '\0');
    for (int i = 0; i < count; ++i)
        bytes[i] = static_cast<char>(i * 7 + seed);
    return bytes;
}

// Writes the low `size` bytes of the value, at most 4. Converting to little-endian first puts the
// low bytes in front, so 3 with a size of 2 goes out as 03 00.
void WriteLittle(TPVStream& stream, bool& error, uint32_t value, int size)
{
    const uint32_t little = qToLittleEndian(value);
    SafeStreamWrite(stream, error, &little, size);
}

// Three pages as a picture writer lays them out: pixels and out-of-line data first, then the directory; each next
// offset is filled in when the following directory's place is known. Page 1 is grey in two strips with the text and
// resolution tags; page 2 is grey in one strip with the small inline forms; page 3 is RGB with a three-value SHORT.
WrittenFile WriteSampleFile()
{
    WrittenFile file;
    // The buffer writes straight into the result's own byte array, so there is nothing to copy at
    // the end.
    QBuffer buffer(&file.Bytes);
    buffer.open(QIODevice::ReadWrite);
    TPVDeviceStream stream(buffer);
    bool error = false;
    // The little-endian mark and the number 42, which is the '*' followed by a zero byte. The
    // offset of the first directory comes next and stays 0 until that directory's place is known.
    SafeStreamWrite(stream, error, "II*\0", 4);
    int64_t nextField = stream.Position();
    WriteLittle(stream, error, 0, 4);

    for (int page = 0; page < 3; ++page) {
        TPVTIFFIFDWriter writer;
        WrittenPage written;
        // A row is 5 bytes on the grey pages and 9 on the RGB page. That makes two strips of 10
        // bytes on the first page, then one of 20 and one of 36.
        const int width = page == 2 ? 3 : 5, height = 4, samples = page == 2 ? 3 : 1;
        const int rowBytes = width * samples;
        const int strips = page == 0 ? 2 : 1;
        const int rowsPerStrip = height / strips;
        std::vector<uint32_t> offsets, counts;
        for (int s = 0; s < strips; ++s) {
            written.Strips.push_back(Pixels(rowBytes * rowsPerStrip, 10 * page + s));
            // The offset must be taken after aligning and before the pixels are written, since it
            // has to name the strip's first byte.
            offsets.push_back(AlignStreamToWord(stream, error));
            counts.push_back(static_cast<uint32_t>(written.Strips.back().size()));
            SafeStreamWrite(stream, error, written.Strips.back().constData(), written.Strips.back().size());
        }
        writer.AddLongTag(256, width);
        writer.AddShortTag(257, height);
        if (samples == 1) {
            writer.AddShortTag(258, 8);
        } else {
            // Three SHORTs are 6 bytes, too many for the 4-byte value field. They go to the stream
            // now, before the directory is begun, and the entry holds their offset.
            const uint16_t bits[] = {8, 8, 8};
            writer.AddShortArrayTag(stream, 258, error, bits);
        }
        writer.AddShortTag(259, 1);
        writer.AddShortTag(262, samples == 1 ? 1 : 2);
        writer.AddShortTag(277, samples);
        writer.AddShortTag(278, rowsPerStrip);
        if (strips == 1) {
            writer.AddLongArrayTag(stream, 273, error, offsets.data(), 1);
            writer.AddLongArrayTag(stream, 279, error, counts.data(), 1);
        } else {
            writer.AddLongArrayTag(stream, 273, error, offsets.data(), strips);
            writer.AddLongArrayTag(stream, 279, error, counts.data(), strips);
        }
        writer.AddRationalTag(stream, 282, nullptr, error, page == 0 ? 300 : 72.5);
        writer.AddRationalTag(stream, 283, nullptr, error, page == 0 ? 300 : 2.54);
        writer.AddShortTag(296, 2);
        // Two SHORTs fill the value field exactly, so this tag needs no data elsewhere in the
        // file.
        const uint16_t pageNumber[] = {static_cast<uint16_t>(page), 3};
        writer.AddShortArrayTag(stream, 297, error, pageNumber);
        if (page == 0) {
            writer.AddStringTag(stream, 270, error, "A grey test card");
            writer.AddStringTag(stream, 271, error, "Cam");
            writer.AddStringTag(stream, 305, error, "Quorvane picture tests");
            writer.AddStringTag(stream, 306, error, "2026:12:30 01:02:03");
            writer.AddWideStringTag(stream, 40091, error, QString::fromUtf8("Grüße"));
            const double dotRange[] = {0.5, 1.0 / 3, 2.54};
            writer.AddRationalArrayTag(stream, 33550, error, dotRange);
        } else if (page == 1) {
            writer.AddStringTag(stream, 315, error, "Ann");
            writer.AddByteArrayTag(stream, 700, error, "<x/>", tftByte);
            writer.AddWideStringTag(stream, 40092, error, "A");
        } else {
            // Forty bytes lie outside the entry; they are the data the raw read compares later.
            writer.AddByteArrayTag(stream, 33723, error, QByteArray(40, '\x1c'), tftUndefined);
        }
        // The tags were added out of order (305 and 306 after 33550's neighbours would be
        // misplaced too), while the format wants the entries of a directory in ascending order.
        writer.SortTags();

        // All strips and out-of-line data are in the stream by now, so the directory can follow in
        // one piece. Its place goes back into the field left at 0 by the header or the previous
        // directory, and the second seek returns here to write the entries.
        const uint32_t directory = AlignStreamToWord(stream, error);
        stream.Seek(nextField, SeekOrigin::Beginning);
        WriteLittle(stream, error, directory, 4);
        stream.Seek(directory, SeekOrigin::Beginning);
        WriteLittle(stream, error, writer.GetCount(), 2);
        for (int i = 0; i < writer.GetCount(); ++i) {
            // An entry goes out just as it lies in memory, which relies on TPVTIFFEntry having the
            // file's layout: 2 bytes of tag, 2 of type, 4 of count and 4 of value.
            SafeStreamWrite(stream, error, &writer.GetTag(i), 12);
            written.Entries.push_back(writer.GetTag(i));
        }
        // The offset after the entries is written as 0, which ends the chain. If another page
        // follows, its directory's place overwrites this field.
        nextField = stream.Position();
        WriteLittle(stream, error, 0, 4);
        file.Pages.push_back(std::move(written));
    }
    EXPECT_FALSE(error);
    return file;
}

// ---- Files built by hand, for what no writer makes ----

struct RawEntry {
    uint16_t Tag;
    uint16_t Type;
    uint64_t Count;
    std::vector<uint64_t> Elements;  ///< Host values; fewer than Count when the count is a lie.
};

struct RawDirectory {
    std::vector<RawEntry> Entries;
    int Next = -2;              ///< The directory it points to; -2 the following one, -1 none.
    uint64_t ClaimedCount = 0;  ///< An entry count to state instead of the true one, when not 0.
};

// A file in either byte order and variant. Directories follow the header in order, each with its out-of-line data
// after it.
QByteArray BuildFile(bool bigEndian, bool bigTiff, const std::vector<RawDirectory>& directories)
{
    // Host values are swapped just for "MM", so the builder counts on a little-endian host.
    const bool swap = bigEndian;
    const int inlineSize = bigTiff ? 8 : 4;
    QByteArray bytes;
    // Appends a number, or overwrites bytes already there when `at` is given. It swaps at the
    // field's own width before taking the first `size` bytes: 42 in a 2-byte field becomes 00 2A.
    // Swapping at 8 bytes would leave just the zeros in front.
    auto put = [&](uint64_t value, int size, qsizetype at = -1) {
        uint64_t v = value;
        if (swap)
            v = size == 2   ? SwapWord(static_cast<uint16_t>(value))
                : size == 4 ? SwapDWord(static_cast<uint32_t>(value))
                            : SwapInt64(value);
        if (at < 0)
            bytes.append(reinterpret_cast<const char*>(&v), size);
        else
            std::memcpy(bytes.data() + at, &v, size);
    };
    // Writes the elements actually given, however many the entry claims to have.
    auto elementBytes = [&](const RawEntry& entry) {
        QByteArray data;
        const int size = TIFFTypeSize(entry.Type);
        for (const uint64_t element : entry.Elements) {
            uint64_t v = element;
            if (swap) {
                // A rational is two 32-bit numbers, numerator in the low half here. Each half is
                // swapped by itself: 601/2 becomes 00 00 02 59 00 00 00 02. Swapping all 8 bytes
                // together would exchange numerator and denominator.
                if (size == 8 && (entry.Type == tftRational || entry.Type == tftSRational))
                    v = uint64_t{SwapDWord(static_cast<uint32_t>(v >> 32))} << 32 | SwapDWord(static_cast<uint32_t>(v));
                else
                    v = size == 2   ? SwapWord(static_cast<uint16_t>(v))
                        : size == 4 ? SwapDWord(static_cast<uint32_t>(v))
                        : size == 8 ? SwapInt64(v)
                                    : v;
            }
            data.append(reinterpret_cast<const char*>(&v), size);
        }
        return data;
    };

    bytes.append(bigEndian ? "MM" : "II", 2);
    put(bigTiff ? 43 : 42, 2);
    if (bigTiff) {
        // BigTIFF states the size of its offsets, 8, and then a zero. This puts the first
        // directory's offset at byte 8, where the classic form has it at byte 4.
        put(8, 2);
        put(0, 2);
    }
    const qsizetype firstField = bytes.size();
    put(0, bigTiff ? 8 : 4);
    std::vector<qsizetype> starts, nextFields;
    for (const RawDirectory& directory : directories) {
        starts.push_back(bytes.size());
        const uint64_t count = directory.ClaimedCount ? directory.ClaimedCount : directory.Entries.size();
        put(count, bigTiff ? 8 : 2);
        std::vector<std::pair<qsizetype, QByteArray>> later;
        for (const RawEntry& entry : directory.Entries) {
            put(entry.Tag, 2);
            put(entry.Type, 2);
            put(entry.Count, bigTiff ? 8 : 4);
            const QByteArray data = elementBytes(entry);
            // Both the real data and the stated count must fit the value field. A reader goes by
            // the count, so an entry that claims 2^31 elements needs an offset in its field, even
            // if few elements are given.
            if (data.size() <= inlineSize && entry.Count * TIFFTypeSize(entry.Type) <= uint64_t(inlineSize)) {
                // Short data stands at the front of the field in both byte orders and is filled up
                // with zeros: a big-endian SHORT of 8 in a classic file is 00 08 00 00.
                bytes.append(data.leftJustified(inlineSize, '\0'));
            } else {
                // Remembers where the value field stands. The data can be placed only after the
                // entries and the next offset, and its position is then written back into this
                // field.
                later.emplace_back(bytes.size(), data);
                put(0, inlineSize);
            }
        }
        nextFields.push_back(bytes.size());
        put(0, bigTiff ? 8 : 4);
        for (const auto& [field, data] : later) {
            // The present size is the offset at which the data appended next will begin.
            put(bytes.size(), inlineSize, field);
            bytes.append(data);
        }
    }
    if (!starts.empty())
        put(starts[0], bigTiff ? 8 : 4, firstField);
    for (size_t d = 0; d < directories.size(); ++d) {
        // -2 becomes the following directory, or none for the last one. A negative result leaves
        // the field at 0, the end of the chain; an index at or before the present directory makes
        // a loop.
        const int next =
            directories[d].Next == -2 ? (d + 1 < directories.size() ? int(d + 1) : -1) : directories[d].Next;
        if (next >= 0)
            put(starts[next], bigTiff ? 8 : 4, nextFields[d]);
    }
    return bytes;
}

// ---- Reading ----

// A reader over bytes, set up from the file's own header as a picture reader does.
struct OpenedFile {
    explicit OpenedFile(const QByteArray& bytes) : Bytes(bytes), Stream(Bytes.constData(), Bytes.size())
    {
        Reader.Stream = &Stream;
        Reader.LittleEndian = Bytes.startsWith("II");
        const bool swap = !Reader.LittleEndian;
        uint16_t version;
        // Copied out instead of read through a cast pointer, which would need the bytes to be
        // aligned for the wider type.
        std::memcpy(&version, Bytes.constData() + 2, 2);
        // 43 marks BigTIFF. The variant decides how much an entry holds inline, 8 bytes or 4, and
        // where the first offset lies, so it has to be known before either is set.
        Reader.IsBigTIFF = SwapWordIf(version, swap) == 43;
        Reader.InlineSize = Reader.IsBigTIFF ? 8 : 4;
        if (Reader.IsBigTIFF) {
            uint64_t first;
            std::memcpy(&first, Bytes.constData() + 8, 8);
            FirstOffset = static_cast<int64_t>(SwapQWordIf(first, swap));
        } else {
            uint32_t first;
            std::memcpy(&first, Bytes.constData() + 4, 4);
            FirstOffset = SwapDWordIf(first, swap);
        }
    }
    // Directories receives the length of the chain, even if the index lies beyond its end and the
    // call gives false.
    bool Load(int index) { return Reader.ReadIFD(index, Directories, FirstOffset); }

    // Must stay declared before Stream. Members are initialised in this order, and Stream is given
    // a pointer into this array.
    QByteArray Bytes;
    TPVMemStream Stream;
    TPVTIFFIFDReader Reader;
    // A test may put another offset here before Load, to start the chain somewhere else.
    int64_t FirstOffset = 0;
    int Directories = -1;
};

QString SaveFile(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder.filePath(name);
    // The file is closed, and its data flushed, when this object goes out of scope, so a tool
    // started with the returned path sees all the bytes.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

using TagTypes = std::map<int, int>;

// The tag numbers and field types of each directory, as the TIFF library's dump lists them: "Directory 0: offset
// ...", then a line per entry such as "ImageWidth (256) LONG (4) 1<5>", or "33550 (0x830e) RATIONAL (5) 3<...>" for a
// tag it has no name for.
std::vector<TagTypes> DumpedDirectories(const QByteArray& dump)
{
    std::vector<TagTypes> directories;
    // One of the first two groups takes part in a match and the other reads as empty, so joining
    // them gives the tag number either way: "ImageWidth (256) LONG (4) 1<5>" gives "256" and an
    // empty string, with type 4. Entry lines ahead of the first "Directory" line are passed over.
    static const QRegularExpression entry(R"(^(?:\w+ \((\d+)\)|(\d+) \(0x[0-9a-f]+\)) \w+ \((\d+)\) \d+<)");
    for (const QByteArray& line : dump.split('\n')) {
        const auto match = entry.match(QString::fromLatin1(line));
        if (line.startsWith("Directory "))
            directories.emplace_back();
        else if (match.hasMatch() && !directories.empty())
            directories.back()[(match.captured(1) + match.captured(2)).toInt()] = match.captured(3).toInt();
    }
    return directories;
}

std::vector<TagTypes> DumpFile(const QString& path)
{
    const ToolRun dump = RunTool("tiffdump", {path});
    EXPECT_EQ(dump.ExitCode, 0) << dump.Errors.constData();
    return DumpedDirectories(dump.Out);
}

TagTypes WrittenTags(const WrittenPage& page)
{
    // A map compares by tag, so the order of the entries plays no part.
    TagTypes tags;
    for (const TPVTIFFEntry& entry : page.Entries)
        tags[entry.Tag] = entry.FieldType;
    return tags;
}

bool HasTiffTools()
{
    return !QStandardPaths::findExecutable("tiffinfo").isEmpty() && !QStandardPaths::findExecutable("tiffcp").isEmpty();
}

// The page holds exactly the tags listed, with their types; the values of the sample's tags that it holds read back
// as written, and its strips hold the pixels.
void ExpectPageReadsBack(OpenedFile& file, int page, const WrittenPage& written, const TagTypes& tags)
{
    SCOPED_TRACE(page);
    // A failed ASSERT leaves this function only; the caller goes on with its next page.
    ASSERT_TRUE(file.Load(page));
    // The length is that of the whole chain, whichever page was asked for.
    EXPECT_EQ(file.Directories, 3);
    TPVTIFFIFDReader& reader = file.Reader;
    // Equal counts, together with finding each listed tag below, show that the page has no tag
    // beyond the list.
    ASSERT_EQ(reader.EntryCount(), int(tags.size()));
    for (const auto& [tag, type] : tags) {
        const int i = reader.FindTag(tag);
        ASSERT_GE(i, 0) << tag;
        EXPECT_EQ(reader.GetTagType(i), type) << tag;
    }
    // A file copied by the tools may have lost tags. For those, the reads below expect an empty
    // result where the sample had a value.
    const auto has = [&](int tag) { return tags.contains(tag); };
    EXPECT_EQ(reader.ReadInteger(256, 0, -1), page == 2 ? 3 : 5);
    EXPECT_EQ(reader.ReadInteger(257, 0, -1), 4);
    // On the RGB page this asks for the last of three SHORTs, which lie outside the entry; on the
    // grey pages the single value is inline.
    EXPECT_EQ(reader.ReadInteger(258, page == 2 ? 2 : 0, -1), 8);
    EXPECT_EQ(reader.ReadInteger(297, 1, -1), 3);
    EXPECT_EQ(reader.ReadInteger(297, 0, -1), page);
    EXPECT_EQ(reader.ReadInteger(9999, 0, -7), -7);
    // The TIFF library keeps a resolution as a float, so its copies hold a fraction near the written one.
    EXPECT_DOUBLE_EQ(reader.ReadRational(282, 0, 0), page == 0 ? 300 : 72.5);
    EXPECT_NEAR(reader.ReadRational(283, 0, 0), page == 0 ? 300 : 2.54, 1E-7);
    EXPECT_DOUBLE_EQ(reader.ReadRational(257, 0, 0), 4);  // a SHORT reads as itself

    std::vector<uint64_t> offsets, counts;
    ASSERT_EQ(reader.ReadIntegerArray(273, offsets), int64_t(written.Strips.size()));
    ASSERT_EQ(reader.ReadIntegerArray(279, counts), int64_t(written.Strips.size()));
    // Strips are found through the offsets read from the file, as a copy may have placed them
    // elsewhere.
    for (size_t s = 0; s < written.Strips.size(); ++s)
        EXPECT_EQ(file.Bytes.mid(qsizetype(offsets[s]), qsizetype(counts[s])), written.Strips[s]) << s;

    QByteArray text;
    QString wide;
    if (page == 0) {
        reader.ReadString(305, true, text);
        EXPECT_EQ(text, "Quorvane picture tests");
        reader.ReadString(271, true, text);
        EXPECT_EQ(text, "Cam");
        reader.ReadWideString(40091, wide);
        EXPECT_EQ(wide, has(40091) ? QString::fromUtf8("Grüße") : QString());
        if (has(33550)) {
            EXPECT_DOUBLE_EQ(reader.ReadRational(33550, 0, 0), 0.5);
            EXPECT_DOUBLE_EQ(reader.ReadRational(33550, 1, 0), 1.0 / 3);
            EXPECT_DOUBLE_EQ(reader.ReadRational(33550, 2, 0), 2.54);
        }
    } else if (page == 1) {
        reader.ReadString(315, true, text);
        EXPECT_EQ(text, "Ann");
        reader.ReadBytes(700, text);
        // The array still holds "Ann" from the read before, so an absent tag has to clear it.
        EXPECT_EQ(text, has(700) ? "<x/>" : "");
        reader.ReadWideString(40092, wide);
        EXPECT_EQ(wide, has(40092) ? "A" : "");
    } else {
        // The optional tells an absent tag from one that is there.
        const std::optional<QByteArray> raw = reader.ReadRawData(33723);
        ASSERT_EQ(bool(raw), has(33723));
        // A copy may hold the tag under another type, and its raw bytes need not then be the 40
        // that were written.
        if (raw && tags.at(33723) == tftUndefined) {
            EXPECT_EQ(*raw, QByteArray(40, '\x1c'));
        }
    }
}

}  // namespace

TEST(TIFFDirectory, WrittenFileReadsBackPageByPage)
{
    const WrittenFile written = WriteSampleFile();
    // One reader serves all pages, so each load must replace the entries of the one before.
    OpenedFile file(written.Bytes);
    for (int page = 0; page < 3; ++page) {
        ExpectPageReadsBack(file, page, written.Pages[page], WrittenTags(written.Pages[page]));
        for (const TPVTIFFEntry& entry : written.Pages[page].Entries)
            EXPECT_EQ(file.Reader.GetTagCount(file.Reader.FindTag(entry.Tag)), entry.Count) << entry.Tag;
    }
    // Past the end: nothing loaded, and still the length of the chain.
    EXPECT_FALSE(file.Load(5));
    EXPECT_EQ(file.Directories, 3);
    // The third page was loaded just before, and the failed load must not leave its entries
    // behind: looking up a tag fails and reading it gives the default.
    EXPECT_EQ(file.Reader.EntryCount(), 0);
    EXPECT_EQ(file.Reader.FindTag(256), -1);
    EXPECT_EQ(file.Reader.ReadInteger(256, 0, 11), 11);

    TPVTIFFIFDReader copy;
    ASSERT_TRUE(file.Load(1));
    copy.Assign(file.Reader);
    // The copy has to keep entries of its own, still readable once the source has let go of its
    // entries. The value read is the second page's number, 1.
    file.Reader.FreeEntries();
    EXPECT_EQ(copy.ReadInteger(297, 0, -1), 1);
}

TEST(TIFFDirectory, TheTiffLibraryReadsEveryWrittenPageWithTheSameTags)
{
    ASSERT_TRUE(HasTiffTools()) << "the TIFF library's tools are missing (scripts/install-packages test)";
    const WrittenFile written = WriteSampleFile();
    QTemporaryDir folder;
    const QString path = SaveFile(folder, "written.tif", written.Bytes);

    // With -D the tool also reads the pixel data, so a wrong strip offset or count can show up
    // here and not just a wrong directory.
    const ToolRun info = RunTool("tiffinfo", {"-D", path});
    EXPECT_EQ(info.ExitCode, 0) << info.Errors.constData();
    EXPECT_EQ(info.Out.count("TIFF Directory at offset"), 3);
    // It warns only of the private tags it has no name for, and of the short ASCII tags that sit in their value field
    // without a terminator (as the format's writers store them).
    for (const QByteArray& line : info.Errors.split('\n'))
        EXPECT_TRUE(line.isEmpty() || line.contains("Unknown field with tag") || line.contains("does not end in null"))
            << line.constData();

    const std::vector<TagTypes> directories = DumpFile(path);
    ASSERT_EQ(directories.size(), 3u);
    for (int page = 0; page < 3; ++page)
        EXPECT_EQ(directories[page], WrittenTags(written.Pages[page])) << page;
}

TEST(TIFFDirectory, BigEndianAndBigTiffCopiesReadAsTheWrittenFile)
{
    ASSERT_TRUE(HasTiffTools()) << "the TIFF library's tools are missing (scripts/install-packages test)";
    const WrittenFile written = WriteSampleFile();
    QTemporaryDir folder;
    const QString source = SaveFile(folder, "written.tif", written.Bytes);
    // -B asks tiffcp for big-endian and -8 for BigTIFF. Each header is the first 4 bytes expected:
    // the byte-order mark, then 42 ('*') or 43 ('+') in that order.
    const struct {
        QStringList options;
        const char* header;
    } copies[] = {{{"-B"}, "MM\0*"}, {{"-8"}, "II+\0"}, {{"-B", "-8"}, "MM\0+"}};
    for (const auto& [options, header] : copies) {
        SCOPED_TRACE(options.join(' ').toStdString());
        const QString target = folder.filePath("copy.tif");
        // The name is the same for each copy; removing the old one keeps a run that writes nothing
        // from being judged by its predecessor's file.
        QFile::remove(target);
        const ToolRun copy = RunTool("tiffcp", options + QStringList{source, target});
        ASSERT_EQ(copy.ExitCode, 0) << copy.Errors.constData();
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        OpenedFile opened(file.readAll());
        // The length is given because the headers contain a zero byte, at which a plain string
        // would end.
        ASSERT_TRUE(opened.Bytes.startsWith(QByteArray(header, 4)));
        // The copy keeps the tags the TIFF library knows, perhaps with other types: its own dump says which.
        const std::vector<TagTypes> directories = DumpFile(target);
        ASSERT_EQ(directories.size(), 3u);
        for (int page = 0; page < 3; ++page)
            ExpectPageReadsBack(opened, page, written.Pages[page], directories[page]);
    }
}

namespace {

// Two entries and a next offset: a directory that every chain test can repeat.
RawDirectory SmallDirectory(uint64_t width, int next = -2)
{
    // The width serves as a mark by which a test tells which directory was loaded. Both values fit
    // inline, so the directory has no data after it.
    return {.Entries = {{256, tftLong, 1, {width}}, {258, tftShort, 1, {8}}}, .Next = next};
}

}  // namespace

TEST(TIFFDirectory, ChainsThatLoopBackEndAtTheFirstDirectorySeenAgain)
{
    // The length counts distinct directories: {1, 2, 1} goes 0, 1, 2 and back to 1, which makes 3.
    const struct {
        const char* name;
        std::vector<int> nexts;
        int length;
    } chains[] = {
        {"pointing at itself", {0}, 1},
        {"a three-directory cycle", {1, 2, 0}, 3},
        {"back to the second", {1, 2, 1}, 3},
        {"a plain chain", {1, 2, -1}, 3},
    };
    for (const bool bigEndian : {false, true})
        for (const bool bigTiff : {false, true})
            for (const auto& [name, nexts, length] : chains) {
                SCOPED_TRACE(testing::Message() << name << (bigEndian ? " MM" : " II") << (bigTiff ? " big" : ""));
                std::vector<RawDirectory> directories;
                for (size_t d = 0; d < nexts.size(); ++d)
                    directories.push_back(SmallDirectory(100 + d, nexts[d]));
                OpenedFile file(BuildFile(bigEndian, bigTiff, directories));
                ASSERT_TRUE(file.Load(0));
                // Loading the first directory already walks the whole chain, so the full length is
                // known here.
                EXPECT_EQ(file.Directories, length);
                EXPECT_EQ(file.Reader.ReadInteger(256, 0, 0), 100);
                ASSERT_EQ(file.Load(length - 1), true);
                EXPECT_EQ(file.Reader.ReadInteger(256, 0, 0), 100 + length - 1);
                // Following the loop round must not reach this index: in the cycle of three, a
                // reader that kept going would arrive at directory 2 and load it.
                EXPECT_FALSE(file.Load(5));
                EXPECT_EQ(file.Directories, length);
            }
}

TEST(TIFFDirectory, InlineValuesOfBigEndianFilesSwapByTheirOwnType)
{
    // Rationals hold the denominator in the high half: 601 over 2 is 300.5, and -6 over 4 is -1.5.
    // The cast of -6 to 32 bits keeps its sign from spilling into the denominator. In BigTIFF all
    // these values fit the 8-byte field; in a classic file the rationals and the 6-byte text lie
    // outside it.
    const std::vector<RawDirectory> directory{{.Entries = {
                                                   {258, tftShort, 1, {8}},
                                                   {297, tftShort, 2, {3, 7}},
                                                   {262, tftByte, 3, {1, 2, 3}},
                                                   {282, tftRational, 1, {uint64_t{2} << 32 | 601}},
                                                   {283, tftRational, 1, {601}},  // denominator 0
                                                   {284, tftSRational, 1, {uint64_t{4} << 32 | uint32_t(-6)}},
                                                   {269, tftAscii, 6, {'H', 'e', 'l', 'l', 'o', 0}},
                                               }}};
    for (const bool bigTiff : {false, true}) {
        SCOPED_TRACE(bigTiff);
        OpenedFile file(BuildFile(true, bigTiff, directory));
        ASSERT_TRUE(file.Load(0));
        TPVTIFFIFDReader& reader = file.Reader;
        EXPECT_EQ(reader.ReadInteger(258, 0, 0), 8);
        EXPECT_EQ(reader.ReadInteger(297, 0, 0), 3);
        // The pair must be swapped as two SHORTs; swapped as one 32-bit number, 3 and 7 would
        // change places.
        EXPECT_EQ(reader.ReadInteger(297, 1, 0), 7);
        // An index past the count of a tag that exists gives 0. The default is for a tag that is
        // absent, as with 285 below.
        EXPECT_EQ(reader.ReadInteger(297, 2, 99), 0);  // no such element
        EXPECT_EQ(reader.ReadInteger(262, 2, 0), 3);
        EXPECT_DOUBLE_EQ(reader.ReadRational(282, 0, 0), 300.5);
        // With a denominator of 0 the numerator is returned as it is, not a division by zero.
        EXPECT_DOUBLE_EQ(reader.ReadRational(283, 0, 0), 601);
        EXPECT_DOUBLE_EQ(reader.ReadRational(284, 0, 0), -1.5);
        EXPECT_DOUBLE_EQ(reader.ReadRational(285, 0, 2.5), 2.5);
        QByteArray text;
        reader.ReadString(269, true, text);
        EXPECT_EQ(text, "Hello");
        // With false the terminating zero is kept, so 6 bytes come back instead of 5.
        reader.ReadString(269, false, text);
        EXPECT_EQ(text, QByteArray("Hello\0", 6));
        // A value field that holds data stays as the file has it; one that holds an offset is in host order.
        const int inlineEntry = reader.FindTag(258);
        // The field holds 00 08 and zeros, which a little-endian host reads as 0x0800. The value 8
        // appears only once the element is swapped as a SHORT.
        EXPECT_EQ(reader.GetTagValue(inlineEntry), 0x0800u);
        EXPECT_EQ(reader.GetTagDataSize(reader.FindTag(282)), 8);
        if (!bigTiff) {
            // The text of the classic file lies at offset 122 of 128 bytes. Left unswapped, that
            // offset would read as 0x7A000000, far beyond the end.
            EXPECT_LT(reader.GetTagValue(reader.FindTag(269)), uint64_t(file.Bytes.size()));
        }
    }
}

TEST(TIFFDirectory, CountsBeyondTheStreamAllocateNothing)
{
    const uint64_t huge = uint64_t{1} << 31;
    // Classic: a count of 2^31 is negative and yields nothing; BigTIFF: 2^31 LONGs would be 8 GiB.
    for (const bool bigTiff : {false, true}) {
        SCOPED_TRACE(bigTiff);
        const std::vector<RawDirectory> directory{{.Entries = {
                                                       {273, tftLong, huge, {1, 2, 3}},
                                                       {700, tftByte, huge, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                                                       {305, tftAscii, huge, {'a', 'b', 'c', 'd', 'e', 'f', 0}},
                                                       {40091, tftByte, huge, {'a', 0, 'b', 0, 0, 0, 0, 0, 0}},
                                                       {347, tftUndefined, huge, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                                                   }}};
        OpenedFile file(BuildFile(false, bigTiff, directory));
        ASSERT_TRUE(file.Load(0));
        TPVTIFFIFDReader& reader = file.Reader;
        std::vector<uint64_t> block;
        EXPECT_EQ(reader.ReadIntegerArray(273, block), 0);
        EXPECT_TRUE(block.empty());
        // Filled beforehand, so the check shows that the call empties its target and does not just
        // leave it alone.
        QByteArray bytes = "old";
        reader.ReadBytes(700, bytes);
        EXPECT_TRUE(bytes.isEmpty());
        reader.ReadString(305, false, bytes);
        EXPECT_TRUE(bytes.isEmpty());
        QString wide = "old";
        reader.ReadWideString(40091, wide);
        EXPECT_TRUE(wide.isEmpty());
        EXPECT_FALSE(reader.ReadRawData(347));
        // The classic count is taken as a signed 32-bit number, so 2^31 comes out as -2^31; the
        // 64-bit count of BigTIFF holds it.
        EXPECT_EQ(reader.GetTagCount(0), bigTiff ? int64_t(huge) : -int64_t(huge));
        // Element 1 by itself lies within the stream, so BigTIFF still reads its value, 2,
        // although the array as a whole is refused. Under the negative classic count there is no
        // element 1.
        EXPECT_EQ(reader.ReadTagData(0, 1), bigTiff ? 2u : 0u);
    }
}

TEST(TIFFDirectory, AnEntryCountBeyondTheStreamLoadsOnlyTheWholeEntries)
{
    for (const bool bigTiff : {false, true}) {
        SCOPED_TRACE(bigTiff);
        RawDirectory directory = SmallDirectory(42, -1);
        // 0xFFFF is the most that the 2-byte count of a classic directory can state.
        directory.ClaimedCount = bigTiff ? uint64_t{1} << 31 : 0xFFFF;
        QByteArray bytes = BuildFile(false, bigTiff, {directory});
        OpenedFile file(bytes);
        // The two real entries and the next-offset field, which reads as a third entry of zeros, cut short.
        ASSERT_TRUE(file.Load(0));
        // The claimed entries run past the end, so no next offset can be read behind them, and the
        // directory loads without being counted.
        EXPECT_EQ(file.Directories, 0);
        EXPECT_EQ(file.Reader.ReadInteger(256, 0, 0), 42);
        // After the count a classic file has 28 bytes, two entries of 12 and 4 over; BigTIFF has
        // 48, two of 20 and 8 over. The remainder may count as a third entry but never as more.
        EXPECT_LE(file.Reader.EntryCount(), 3);
    }
}

TEST(TIFFDirectory, ADirectoryEndingAtTheStreamsEndLoadsButIsNotCounted)
{
    QByteArray bytes = BuildFile(false, false, {SmallDirectory(9, -1)});
    bytes.chop(4);  // the next-directory offset
    OpenedFile file(bytes);
    ASSERT_TRUE(file.Load(0));
    // Counting needs the next offset, which is gone; the entries themselves are complete and can
    // be used.
    EXPECT_EQ(file.Directories, 0);
    EXPECT_EQ(file.Reader.ReadInteger(256, 0, 0), 9);

    // A first offset beyond the stream, and one that lands on a zero count, load nothing.
    for (const int64_t first : {int64_t{1000}, int64_t{bytes.size() - 2}}) {
        // The file is now 34 bytes long, so 1000 is past its end. 32 falls on the last two bytes
        // of the second entry's value field, the zero padding after the SHORT 8, which read as a
        // count of 0.
        file.FirstOffset = first;
        EXPECT_FALSE(file.Load(0)) << first;
        EXPECT_EQ(file.Directories, 0) << first;
    }
}

namespace {

// A stream that takes only so many bytes in all, as a full disk does.
class FullDiskStream : public TPVStream {
public:
    explicit FullDiskStream(qint64 room) : Room(room) {}
    qint64 Read(void*, qint64) override { return 0; }
    // Takes what still fits and returns that number, so a short write shows as a result below the
    // count: with room for 3, a write of 8 returns 3 and the next returns 0.
    qint64 Write(const void*, qint64 count) override
    {
        const qint64 taken = qMin(count, Room);
        Room -= taken;
        Pos += taken;
        return taken;
    }
    // Asking for the end gives the present position and moves nothing; the offset for any other
    // origin is taken as an absolute position.
    qint64 Seek(qint64 offset, SeekOrigin origin) override { return origin == SeekOrigin::End ? Pos : Pos = offset; }

    // Open to the tests, which read it to see whether anything was written.
    qint64 Room;
    qint64 Pos = 0;
};

}  // namespace

TEST(TIFFDirectoryWriter, SmallDataSitsInTheValueFieldAndTheRestAtEvenPositions)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    TPVDeviceStream stream(buffer);
    // From position 1, the first out-of-line data has to be moved to an even offset; from position
    // 0 a missing alignment might go unnoticed.
    stream.Write("x", 1);  // an odd start
    bool error = false;
    TPVTIFFIFDWriter writer;
    const uint32_t one = 77, two[] = {5, 6};
    const uint16_t shorts[] = {1, 2}, three[] = {1, 2, 3};
    const double ratios[] = {0.5};
    // Four characters fill the value field, so the text is stored without a terminator and its
    // count is 4. The five of the next text do not fit; they go to the stream with a terminator,
    // and the count is 6.
    writer.AddStringTag(stream, 271, error, "Four");
    writer.AddStringTag(stream, 272, error, "Fives");
    // Empty data adds no entry. This tag, 701 and 40092 are therefore missing from the expected
    // list, which has 9 entries for 12 calls.
    writer.AddStringTag(stream, 273, error, "");
    writer.AddShortArrayTag(stream, 297, error, shorts);
    writer.AddShortArrayTag(stream, 258, error, three);
    writer.AddByteArrayTag(stream, 700, error, "abc", tftByte);
    writer.AddByteArrayTag(stream, 701, error, "", tftByte);
    writer.AddLongArrayTag(stream, 279, error, &one, 1);
    writer.AddLongArrayTag(stream, 324, error, two, 2);
    // One UTF-16 character and its terminator make 4 bytes, which just fit inline; the count is in
    // bytes, not characters.
    writer.AddWideStringTag(stream, 40091, error, "A");
    writer.AddWideStringTag(stream, 40092, error, "");
    writer.AddRationalArrayTag(stream, 282, error, ratios);
    EXPECT_FALSE(error);

    // Listed in the order of adding, as sorting comes later. Inline data stands in the low bytes
    // first: "Four" reads as 0x72756F46, with 'F' lowest, and the SHORTs 1 and 2 as 0x00020001.
    // The ratio 0.5 is stored as 1 over 2.
    const struct {
        uint16_t tag, type;
        uint32_t count;
        uint32_t value;  ///< 0: an even offset, checked against the data.
        QByteArray data;
    } expected[] = {
        {271, tftAscii, 4, 0x72756F46, {}},
        {272, tftAscii, 6, 0, QByteArray("Fives\0", 6)},
        {297, tftShort, 2, 0x00020001, {}},
        {258, tftShort, 3, 0, QByteArray("\1\0\2\0\3\0", 6)},
        {700, tftByte, 3, 0x00636261, {}},
        {279, tftLong, 1, 77, {}},
        {324, tftLong, 2, 0, QByteArray("\5\0\0\0\6\0\0\0", 8)},
        {40091, tftByte, 4, 0x41, {}},
        {282, tftRational, 1, 0, QByteArray("\1\0\0\0\2\0\0\0", 8)},
    };
    ASSERT_EQ(writer.GetCount(), int(std::size(expected)));
    for (int i = 0; i < writer.GetCount(); ++i) {
        const TPVTIFFEntry& entry = writer.GetTag(i);
        SCOPED_TRACE(entry.Tag);
        EXPECT_EQ(entry.Tag, expected[i].tag);
        EXPECT_EQ(entry.FieldType, expected[i].type);
        EXPECT_EQ(entry.Count, expected[i].count);
        // Empty data in the table marks an entry whose value is inline and known exactly; for the
        // others the offset is followed into the stream.
        if (expected[i].data.isEmpty()) {
            EXPECT_EQ(entry.Value, expected[i].value);
        } else {
            EXPECT_EQ(entry.Value % 2, 0u);
            EXPECT_EQ(bytes.mid(entry.Value, expected[i].data.size()), expected[i].data);
        }
    }

    writer.SortTags();
    // The comparison is strict, so it would also catch a tag that appears twice.
    for (int i = 1; i < writer.GetCount(); ++i)
        EXPECT_LT(writer.GetTag(i - 1).Tag, writer.GetTag(i).Tag);
}

TEST(TIFFDirectoryWriter, AFilterKeepsOutOtherTagsAndAShortWriteIsRecorded)
{
    const std::vector<uint16_t> allowed{282};
    FullDiskStream disk(3);
    bool error = false;
    TPVTIFFIFDWriter writer;
    writer.AddShortTag(274, 1, &allowed);
    writer.AddUndefinedTag(41728, 3, &allowed);
    // A tag the filter refuses must not reach the stream either, or its data would lie there with
    // no entry pointing to it; the unchanged room shows that.
    writer.AddRationalTag(disk, 283, &allowed, error, 72);
    EXPECT_EQ(writer.GetCount(), 0);
    EXPECT_EQ(disk.Room, 3);
    // Without a filter the same tag that was refused above is accepted.
    writer.AddShortTag(274, 1);
    // A rational needs 8 bytes and the disk takes 3. The entry is still added, so the failure can
    // be seen only in the error flag.
    writer.AddRationalTag(disk, 282, &allowed, error, 72);
    ASSERT_EQ(writer.GetCount(), 2);
    EXPECT_EQ(writer.GetTag(1).Count, 1u);
    // The data did not fit: the error says so, and the writer keeps adding entries.
    EXPECT_TRUE(error);
    writer.AddLongTag(256, 9);
    EXPECT_EQ(writer.GetCount(), 3);
}
