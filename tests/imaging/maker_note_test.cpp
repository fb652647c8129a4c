// The maker-note handler against notes laid out by hand in each maker's form: what the Reader answers after reading,
// what a written note holds byte by byte, and that a written note reads back into the same copy.
#include "imaging/maker_note.h"

#include <QBuffer>
#include <QByteArray>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Bytes in either order, appended to a note being laid out.
struct Bytes {
    bool Little = true;
    QByteArray Out;

    Bytes& Raw(const QByteArray& bytes)
    {
        Out.append(bytes);
        return *this;
    }
    Bytes& W(uint16_t v)
    {
        char b[2] = {static_cast<char>(Little ? v : v >> 8), static_cast<char>(Little ? v >> 8 : v)};
        Out.append(b, 2);
        return *this;
    }
    Bytes& D(uint32_t v)
    {
        for (int k = 0; k < 4; ++k)
            Out.append(static_cast<char>(v >> (Little ? 8 * k : 24 - 8 * k)));
        return *this;
    }
    Bytes& Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
    {
        return W(tag).W(type).D(count).D(value);
    }
};

uint16_t W(const QByteArray& b, int at, bool little)
{
    const auto u = [&](int k) { return static_cast<uint8_t>(b.at(at + k)); };
    return little ? static_cast<uint16_t>(u(0) | u(1) << 8) : static_cast<uint16_t>(u(0) << 8 | u(1));
}

uint32_t D(const QByteArray& b, int at, bool little)
{
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k)
        v |= uint32_t{static_cast<uint8_t>(b.at(at + k))} << (little ? 8 * k : 24 - 8 * k);
    return v;
}

// Reads the note that stands at position at of the bytes.
void ReadNote(TPVTagsHandler& handler, const QByteArray& bytes, int at, int64_t size, bool little, int64_t base = 0)
{
    TPVMemStream stream(bytes.constData(), bytes.size());
    stream.Seek(at, SeekOrigin::Beginning);
    handler.ReadFromStream(stream, size, little, base);
}

QByteArray WriteNote(TPVTagsHandler& handler, int at, int64_t& size, int64_t base = 0)
{
    QByteArray out(at, 'x');
    QBuffer buffer(&out);
    buffer.open(QIODevice::ReadWrite);
    TPVDeviceStream stream(buffer);
    stream.Seek(at, SeekOrigin::Beginning);
    size = handler.WriteToStream(stream, base);
    return out;
}

double DoubleOf(TPVTIFFIFDReader& reader, uint16_t tag)
{
    const uint64_t bits = reader.ReadTagData(reader.FindTag(tag), 0);
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

uint32_t DoubleLow(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    return static_cast<uint32_t>(bits);
}

// A Fuji note: its directory offset 12 counted from the note's start, and so are its data offsets. It has a short
// inline, a 5-byte text (which a written note pads to an even length) and a DOUBLE.
QByteArray FujiNote()
{
    Bytes b;
    b.Raw("FUJIFILM").D(12).W(3);
    const uint32_t data = 12 + 2 + 3 * 12 + 4;
    b.Entry(0x1001, 3, 1, 7).Entry(0x1000, 2, 5, data).Entry(0x1002, 12, 1, data + 6).D(0);
    b.Raw(QByteArray("FINE\0", 5)).Raw(QByteArray(1, '\0'));
    double value = 2.5;
    b.Raw(QByteArray(reinterpret_cast<const char*>(&value), 8));
    return b.Out;
}

// A Nikon note of the 10-byte signature with its own big-endian TIFF header; offsets count from the header.
QByteArray NikonNote()
{
    Bytes b{false};
    b.Raw(QByteArray("Nikon\0\x02\x10\0\0", 10)).Raw(QByteArray("MM\0\x2a", 4)).D(8).W(2);
    b.Entry(0x0002, 3, 2, 0x00640000 | 200).Entry(0x0084, 5, 1, 8 + 2 + 24 + 4).D(0);
    b.D(18).D(10);  // 1.8
    return b.Out;
}

TEST(MakerNoteTest, FujiNoteReadsFromItsOffsetAndWritesItBack)
{
    const QByteArray note = FujiNote();
    TPVTagsHandler handler;
    ReadNote(handler, QByteArray(30, 'p') + note, 30, note.size(), false);
    EXPECT_EQ(handler.DeviceInfo.Signature, "FUJIFILM");
    ASSERT_EQ(handler.Reader.EntryCount(), 3);
    EXPECT_TRUE(handler.Reader.LittleEndian);
    EXPECT_EQ(handler.Reader.ReadInteger(0x1001, 0, -1), 7);
    QByteArray text;
    handler.Reader.ReadString(0x1000, true, text);
    EXPECT_EQ(text, "FINE");
    EXPECT_EQ(DoubleOf(handler.Reader, 0x1002), 2.5);

    int64_t size = 0;
    const QByteArray out = WriteNote(handler, 100, size).mid(100);
    ASSERT_GT(size, 0);
    ASSERT_EQ(out.size(), size);
    EXPECT_EQ(out.left(8), "FUJIFILM");
    EXPECT_EQ(D(out, 8, true), 12u);
    ASSERT_EQ(W(out, 12, true), 3);
    const uint32_t text_at = D(out, 14 + 12 + 8, true);
    const uint32_t double_at = D(out, 14 + 24 + 8, true);
    EXPECT_EQ(out.mid(text_at, 5), QByteArray("FINE\0", 5));
    EXPECT_EQ(double_at, text_at + 6) << "a 5-byte block is followed by one filler byte";
    EXPECT_EQ(D(out, double_at, true), DoubleLow(2.5));
    EXPECT_EQ(text_at % 2, 0u);

    TPVTagsHandler again;
    ReadNote(again, out, 0, out.size(), false);
    EXPECT_EQ(again.NoteBytes(), handler.NoteBytes());
}

TEST(MakerNoteTest, NikonNoteWithBigEndianHeaderRoundTrips)
{
    const QByteArray note = NikonNote();
    TPVTagsHandler handler;
    ReadNote(handler, note, 0, note.size(), true);
    ASSERT_EQ(handler.DeviceInfo.HeaderKind, 1);
    EXPECT_FALSE(handler.Reader.LittleEndian);
    ASSERT_EQ(handler.Reader.EntryCount(), 2);
    EXPECT_EQ(handler.Reader.ReadInteger(0x0002, 0, -1), 100);
    EXPECT_EQ(handler.Reader.ReadInteger(0x0002, 1, -1), 200);
    EXPECT_DOUBLE_EQ(handler.Reader.ReadRational(0x0084, 0, 0), 1.8);

    int64_t size = 0;
    const QByteArray out = WriteNote(handler, 0, size);
    ASSERT_GT(size, 0);
    EXPECT_EQ(out.mid(10, 4), QByteArray("MM\0\x2a", 4));
    EXPECT_EQ(D(out, 14, false), 8u);
    EXPECT_EQ(W(out, 18, false), 2);
    EXPECT_EQ(W(out, 20 + 12 + 2, false), 5) << "entries are big-endian";
    const uint32_t rational = D(out, 20 + 12 + 8, false);
    EXPECT_EQ(D(out, 10 + static_cast<int>(rational), false), 18u) << "offsets count from the header";

    TPVTagsHandler again;
    ReadNote(again, out, 0, out.size(), true);
    EXPECT_EQ(again.NoteBytes(), handler.NoteBytes());
    EXPECT_DOUBLE_EQ(again.Reader.ReadRational(0x0084, 0, 0), 1.8);
}

// A note with no signature of its own, read from a big-endian block at stream position 40: its offsets are stream
// positions. Written into a little-endian block, entries and data are both turned.
TEST(MakerNoteTest, UnknownBigEndianNoteIsWrittenLittleEndianThroughout)
{
    Bytes b{false};
    b.Raw(QByteArray(40, 'p'));
    b.W(2).Entry(0x0010, 3, 1, 0x12340000).Entry(0x0020, 3, 3, 40 + 2 + 24 + 4).D(0);
    b.W(1).W(2).W(0x0304);
    TPVTagsHandler handler;
    ReadNote(handler, b.Out, 40, b.Out.size() - 40, false);
    EXPECT_TRUE(handler.DeviceInfo.Signature.isEmpty());
    EXPECT_EQ(handler.Reader.ReadInteger(0x0010, 0, -1), 0x1234);
    EXPECT_EQ(handler.Reader.ReadInteger(0x0020, 2, -1), 0x0304);

    int64_t size = 0;
    const QByteArray out = WriteNote(handler, 0, size);
    ASSERT_GT(size, 0);
    EXPECT_EQ(W(out, 0, true), 2);
    EXPECT_EQ(W(out, 2 + 8, true), 0x1234);
    const uint32_t at = D(out, 2 + 12 + 8, true);
    EXPECT_EQ(W(out, static_cast<int>(at) + 4, true), 0x0304);

    TPVTagsHandler again;
    ReadNote(again, out, 0, out.size(), true);
    EXPECT_EQ(again.Reader.ReadInteger(0x0010, 0, -1), 0x1234);
    EXPECT_EQ(again.Reader.ReadInteger(0x0020, 2, -1), 0x0304);
}

// The maker whose row asks for big-endian without a header: written back big-endian, data as read.
TEST(MakerNoteTest, BigEndianMakerIsWrittenBigEndian)
{
    Bytes b{false};
    b.Raw(QByteArray("QVC\0\0\0", 6)).W(1).Entry(0x0001, 4, 2, 6 + 2 + 12 + 4).D(0).D(5).D(0x01020304);
    TPVTagsHandler handler;
    ReadNote(handler, b.Out, 0, b.Out.size(), true);
    EXPECT_EQ(handler.Reader.ReadInteger(1, 1, -1), 0x01020304);
    int64_t size = 0;
    const QByteArray out = WriteNote(handler, 0, size);
    EXPECT_EQ(W(out, 6, false), 1);
    EXPECT_EQ(D(out, 6 + 2 + 4, false), 2u);
    EXPECT_EQ(D(out, static_cast<int>(D(out, 6 + 2 + 8, false)) + 4, false), 0x01020304u);
}

TEST(MakerNoteTest, DamagedNotesLeaveTheHandlerEmptyOrDropTheEntry)
{
    Bytes far;
    far.Raw("FUJIFILM").D(1000).Raw(QByteArray(20, '\0'));
    Bytes many;
    many.Raw("FUJIFILM").D(12).W(257).Raw(QByteArray(257 * 12, '\0'));
    Bytes longer;
    longer.Raw("FUJIFILM").D(12).W(5).Raw(QByteArray(40, '\0'));
    const QByteArray shortHeader = NikonNote().left(14);
    struct Case {
        const char* What;
        QByteArray Note;
    };
    for (const Case& c :
         {Case{"one byte", "F"}, Case{"directory past the end", far.Out}, Case{"more than 256 entries", many.Out},
          Case{"entries beyond the note", longer.Out}, Case{"TIFF header cut off", shortHeader}}) {
        TPVTagsHandler handler;
        ReadNote(handler, c.Note, 0, c.Note.size(), true);
        EXPECT_EQ(handler.DataSize(), 0) << c.What;
        EXPECT_EQ(handler.Reader.EntryCount(), 0) << c.What;
        EXPECT_TRUE(handler.NoteBytes().isEmpty()) << c.What;
    }

    // Data beyond the note, and a count whose size overflows 32 bits, drop the entry's data; an entry that does not
    // fit is not read, and the count says so.
    Bytes b;
    b.Raw("FUJIFILM").D(12).W(4);
    b.Entry(1, 7, 8, 200).Entry(2, 12, 0x20000001, 0xfffffff0).Entry(3, 3, 1, 9).D(0).Raw("abc");
    TPVTagsHandler handler;
    ReadNote(handler, b.Out, 0, b.Out.size(), true);
    ASSERT_EQ(handler.Reader.EntryCount(), 3);
    EXPECT_EQ(W(handler.NoteBytes(), 0, true), 3);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(handler.Reader.GetTagCount(i), 0);
        EXPECT_EQ(handler.Reader.GetTagValue(i), 0u);
    }
    EXPECT_EQ(handler.Reader.GetTagType(1), 12);
    EXPECT_EQ(handler.Reader.ReadInteger(3, 0, -1), 9);
}

TEST(MakerNoteTest, MakerIsKnownByTheBytesTheNoteHas)
{
    struct Case {
        QByteArray Data;
        uint8_t OffsetMode, HeaderKind, ByteOrderMode;
    };
    for (const Case& c : {Case{QByteArray("Nikon\0", 6), 1, 1, 1}, Case{QByteArray("Nikon\0\x01\0xx", 10), 0, 0, 0},
                          Case{"OLYMP", 2, 0, 0}, Case{"Canon", 0, 0, 0}}) {
        TPVTagsHandler handler;
        handler.SetData(c.Data);
        handler.IdentifyMaker();
        EXPECT_EQ(handler.DeviceInfo.OffsetMode, c.OffsetMode) << c.Data.constData();
        EXPECT_EQ(handler.DeviceInfo.HeaderKind, c.HeaderKind) << c.Data.constData();
        EXPECT_EQ(handler.DeviceInfo.ByteOrderMode, c.ByteOrderMode) << c.Data.constData();
    }
}

TEST(MakerNoteTest, NoteOverTheLimitIsNotWrittenAndCopiesAreIndependent)
{
    Bytes b;
    b.Raw("FUJIFILM").D(12).W(1).Entry(1, 7, 65000, 12 + 2 + 12 + 4).D(0).Raw(QByteArray(65000, 'z'));
    TPVTagsHandler handler;
    ReadNote(handler, b.Out, 0, b.Out.size(), true);
    ASSERT_EQ(handler.Reader.GetTagCount(0), 65000);
    int64_t size = 1;
    const QByteArray out = WriteNote(handler, 4, size);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(out.size(), 4);

    TPVTagsHandler copy(handler);
    handler.Clear();
    EXPECT_EQ(copy.Reader.GetTagCount(0), 65000);
    EXPECT_EQ(copy.DeviceInfo.Signature, "FUJIFILM");
    QByteArray data;
    copy.Reader.ReadBytes(1, data);
    EXPECT_EQ(data, QByteArray(65000, 'z'));
}

}  // namespace

namespace {

// Every maker's note, filled as another picture format's reader fills the copy, reads back as it was written. The EXIF
// writer writes with base 0 and its reader reads with the note's own position as the base.
TEST(MakerNoteTest, EveryMakersNoteReadsBackAsWritten)
{
    for (const TPVEXIFMakerNoteDeviceInfo& row : KnownMakerNoteDevices()) {
        const bool little = row.ByteOrderMode != 3;
        Bytes copy;
        copy.W(2).Entry(5, 3, 1, 0x0101).Entry(6, 2, 7, 2 + 24);
        copy.Raw(QByteArray("abcdef\0", 7));
        TPVTagsHandler handler;
        handler.DeviceInfo = row;
        std::memcpy(handler.DeviceInfo.TIFFHeader, "II*\0\0\0\0\0", 8);
        handler.Reader.LittleEndian = little;
        handler.SetNoteBytes(copy.Out);
        int64_t size = 0;
        const QByteArray out = WriteNote(handler, 6, size, 0);
        ASSERT_GT(size, 0) << row.Signature.constData();
        TPVTagsHandler again;
        ReadNote(again, out, 6, size, true, 6);
        EXPECT_EQ(again.DeviceInfo.Signature, row.Signature);
        EXPECT_EQ(again.NoteBytes(), handler.NoteBytes()) << row.Signature.constData();
        QByteArray text;
        again.Reader.ReadString(6, true, text);
        EXPECT_EQ(text, "abcdef") << row.Signature.constData();
    }
}

}  // namespace

namespace {

// An entry of a type whose size the note and the Reader count differently points the Reader past the copy's end; the
// query reads nothing and leaves the copy as it was.
TEST(MakerNoteTest, QueriesPastTheCopyLeaveItAlone)
{
    Bytes b;
    b.Raw("FUJIFILM").D(12).W(1).Entry(1, 16, 3, 0x00ffffff).D(0);
    TPVTagsHandler handler;
    ReadNote(handler, b.Out, 0, b.Out.size(), true);
    const QByteArray copy = handler.NoteBytes();
    handler.Reader.ReadTagData(0, 2);
    QByteArray bytes;
    handler.Reader.ReadBytes(1, bytes);
    EXPECT_EQ(handler.NoteBytes(), copy);
}

}  // namespace
