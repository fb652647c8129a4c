/*
 * Tests the marker and IPTC lists by filling them in memory, writing them out and comparing the
 * bytes or reading them back. Both lists have a stream form; the IPTC list also has a block form,
 * either bare datasets or datasets wrapped in a Photoshop resource. Damaged input is expected to
 * keep the entries read before the damage and to discard what the list held earlier. One test also
 * puts a block into a JPEG and has exiv2 list it, so the writer is not judged by its own reader
 * alone.
 */
#include "imaging/iptc_list.h"
#include "imaging/marker_list.h"
#include "imaging/stream.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Takes either list type, since both offer a const SaveToStream with the same signature.
QByteArray Saved(const auto& list)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TPVDeviceStream stream(buffer);
    list.SaveToStream(stream);
    return bytes;
}

// Sequence and count stand at bytes 12 and 13, right after the zero-terminated identifier; the 20
// filler bytes make a chunk of 34.
QByteArray ProfileChunk(char sequence, char count)
{
    return QByteArray("ICC_PROFILE\0", 12) + sequence + count + QByteArray(20, 'p');
}

// QByteArray::fromHex skips characters that are not hex digits, so the spaces in the callers'
// strings only separate fields.
QByteArray FromHex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

QByteArray Hex(const QByteArray& bytes)
{
    return bytes.toHex(' ').toUpper();
}

// The text that an independent reader lists for the IPTC datasets of a JPEG file whose APP13 holds the block.
QByteArray IptcSeenByReader(const QByteArray& block)
{
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "JPG"))
        return "(no JPEG writer)";
    // A JPEG segment length counts its own two bytes but not the marker, so a block may have at
    // most 65533 bytes. The 40048-byte block used below gives 40050, stored high byte first as 9C
    // 72.
    const quint16 segmentLength = static_cast<quint16>(block.size() + 2);
    QByteArray app13("\xFF\xED", 2);
    app13.append(static_cast<char>(segmentLength >> 8)).append(static_cast<char>(segmentLength & 0xFF)).append(block);
    // Position 2 is just behind the start-of-image marker, which has to stay first in the file.
    jpeg.insert(2, app13);
    QTemporaryDir folder;
    QFile file(folder.filePath("picture.jpg"));
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size())
        return "(cannot write the picture)";
    file.close();
    QProcess reader;
    // Needs exiv2 on the search path. If it cannot be started, waitForFinished returns false and
    // the message below takes the place of the listing.
    reader.start("exiv2", {"-pi", file.fileName()});
    if (!reader.waitForFinished(30000))
        return "(the reader did not finish)";
    return reader.readAllStandardOutput() + reader.readAllStandardError();
}

}  // namespace

TEST(MarkerList, SortPutsExifFirstAndProfileChunksInSequence)
{
    TPVMarkerList list;
    // EXIF and XMP share marker type 225, so the type alone cannot order them and their leading
    // bytes must decide. The lengths are given explicitly because the data contains zero bytes.
    const QByteArray second = ProfileChunk(2, 2), xmp("http://ns.adobe.com/xap/1.0/\0<x/>", 33),
                     first = ProfileChunk(1, 2), exif = QByteArray("Exif\0\0", 6);
    list.AddMarker(226, second.constData(), second.size());
    list.AddMarker(225, xmp.constData(), xmp.size());
    list.AddMarker(226, first.constData(), first.size());
    list.AddMarker(225, exif.constData(), exif.size());
    list.Sort();
    ASSERT_EQ(list.GetCount(), 4);
    const QByteArray expected[] = {exif, xmp, first, second};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(QByteArray(list.GetMarkerData(i), list.GetMarkerLength(i)), expected[i]) << i;
    EXPECT_EQ(list.GetMarkerType(0), 225);
    EXPECT_EQ(list.GetMarkerType(3), 226);
}

TEST(MarkerList, StreamFormRoundTripsAndACutStreamKeepsTheMarkersBeforeTheCut)
{
    TPVMarkerList list;
    list.AddMarker(254, "a comment", 9);
    list.AddMarker(225, "Exif\0\0MM", 8);
    list.AddMarker(226, "", 0);
    const QByteArray bytes = Saved(list);
    // One zero byte, the count 3 in four bytes with the low byte first, then for the first marker
    // its type FE (254), a four-byte length of 9 and the first letter of its data.
    EXPECT_EQ(Hex(bytes.left(11)), "00 03 00 00 00 FE 09 00 00 00 61");

    TPVMarkerList read;
    TPVMemStream whole(bytes.constData(), bytes.size());
    EXPECT_TRUE(read.LoadFromStream(whole));
    ASSERT_EQ(read.GetCount(), 3);
    EXPECT_EQ(QByteArray(read.GetMarkerData(1), read.GetMarkerLength(1)), QByteArray("Exif\0\0MM", 8));
    EXPECT_EQ(read.GetMarkerLength(2), 0);

    // The third marker takes only 5 bytes, its type and length, so cutting 10 also removes the
    // last 5 data bytes of the second. A marker with partial data is dropped whole, which leaves
    // one.
    TPVMemStream cut(bytes.constData(), bytes.size() - 10);
    EXPECT_FALSE(read.LoadFromStream(cut));
    EXPECT_EQ(read.GetCount(), 1);
    EXPECT_EQ(read.GetMarkerType(0), 254);

    // A count of 2^31 − 1 and a length beyond what a marker may hold.
    const QByteArray huge = QByteArray("\0\xFF\xFF\xFF\x7F\xE1\0\0\x01\0", 10) + QByteArray(70000, 'x');
    // The length reads as 65536 and 70000 bytes follow, so the marker is refused for its size and
    // not because the stream ends.
    TPVMemStream lying(huge.constData(), huge.size());
    EXPECT_FALSE(read.LoadFromStream(lying));
    EXPECT_EQ(read.GetCount(), 0);
}

TEST(MarkerList, SetAndDeleteByType)
{
    TPVMarkerList list;
    for (quint8 type : {225, 254, 225, 226})
        list.AddMarker(type, "xy", 2);
    // Replaces the marker of type 254 in place, so deleting both of type 225 leaves 237 and then
    // 226.
    list.SetMarker(1, 237, "Photoshop", 9);
    EXPECT_EQ(list.IndexOfType(237), 1);
    list.DeleteMarkersOfType(225);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetMarkerType(0), 237);
    EXPECT_EQ(list.GetMarkerLength(0), 9);
    EXPECT_EQ(list.IndexOfType(225), -1);
    TPVMarkerList copy;
    copy.AddMarker(1, "z", 1);
    // The marker added before must vanish: Assign replaces the contents and does not append.
    copy.Assign(&list);
    EXPECT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy.GetMarkerType(1), 226);
}

TEST(IptcList, ARecordVersionAloneWritesOnlyThePrefix)
{
    TPVIPTCInfoList list;
    EXPECT_TRUE(list.SaveToBuffer(true).isEmpty());
    list.AddItem(2, 0, "\0\x04", 2);
    const QByteArray resource = list.SaveToBuffer(true);
    // After the 14-byte prefix come the 8BIM mark, the IPTC resource number 0404, an empty padded
    // name and a size of 0: the record version is not written in this form.
    EXPECT_EQ(resource, QByteArray("Photoshop 3.0\0", 14) + FromHex("3842494D 0404 0000 00000000"));
    // The bare form does write a record version, but always with the value 00 02, whatever was
    // added; here 00 04 went in.
    EXPECT_EQ(Hex(list.SaveToBuffer(false)), "1C 02 00 00 02 00 02 00");
}

TEST(IptcList, ALongDatasetUsesTheExtendedLengthAndAnIndependentReaderReadsTheBlock)
{
    TPVIPTCInfoList list;
    QByteArray caption(40000, 'c');
    // A distinct start lets the pattern at the end of the test tell the beginning of the caption
    // from its middle.
    caption.replace(0, 7, "Minutes");
    list.AddItem(2, 0, "\0\x04", 2);
    list.AddItem(2, 5, "Harbour", 7);
    list.AddItem(2, 120, caption.constData(), caption.size());
    list.AddItem(2, 25, "", 0);  // no data: left out

    const QByteArray bare = list.SaveToBuffer(false);
    EXPECT_EQ(Hex(bare.mid(7, 12)), "1C 02 05 00 07 48 61 72 62 6F 75 72");
    // 40000 does not fit the 15 bits of a plain length. The field 80 04 therefore says that four
    // length bytes follow, and 00 00 9C 40 is 40000.
    EXPECT_EQ(Hex(bare.mid(19, 9)), "1C 02 78 80 04 00 00 9C 40");
    EXPECT_EQ(bare.size(), 7 + 12 + 9 + 40000);

    const QByteArray resource = list.SaveToBuffer(true);
    EXPECT_EQ(Hex(resource.mid(22, 4)), "00 00 9C 55");  // 12 + 9 + 40000; the padding is not counted
    // 26 bytes of prefix and header, then 40021 of datasets; that size is odd, so one filler byte
    // makes it even.
    EXPECT_EQ(resource.size(), 26 + 40021 + 1);

    for (const QByteArray& form : {bare, resource}) {
        TPVIPTCInfoList read;
        read.UserChanged = true;
        EXPECT_TRUE(read.LoadFromBuffer(form.constData(), form.size()));
        // Loading from a buffer clears the flag, whereas loading from a stream sets it, as the
        // stream test below expects.
        EXPECT_FALSE(read.UserChanged);
        const int first = form == bare ? 1 : 0;  // the bare form carries the record version
        ASSERT_EQ(read.GetCount(), first + 2);
        if (first) {
            EXPECT_EQ(read.GetData(0), QByteArray("\0\x02", 2));
        }
        EXPECT_EQ(read.GetDataSet(first), 5);
        EXPECT_EQ(read.GetData(first), "Harbour");
        EXPECT_EQ(read.GetRecordNumber(first + 1), 2);
        EXPECT_EQ(read.GetDataSet(first + 1), 120);
        EXPECT_EQ(read.GetData(first + 1), caption);
    }

    const QByteArray seen = IptcSeenByReader(resource);
    EXPECT_TRUE(seen.contains("Iptc.Application2.ObjectName")) << seen.left(2000).constData();
    EXPECT_TRUE(seen.contains("Harbour")) << seen.left(2000).constData();
    EXPECT_TRUE(seen.contains("Iptc.Application2.Caption")) << seen.left(2000).constData();
    // The number exiv2 prints before the value is the dataset's length, so a match shows that it
    // understood the extended length.
    EXPECT_TRUE(QRegularExpression(R"(Caption\s+String\s+40000\s+Minutesccc)").match(seen).hasMatch())
        << seen.left(2000).constData();
}

TEST(IptcList, AResourceHeaderIsSkippedEvenWhenItsSizeHoldsTheTagMark)
{
    // A resource named "ab" whose size field, 00001C11 hex, holds the byte that marks a tag (the size itself is not
    // read: the datasets end at the first byte that is no mark).
    QByteArray block = QByteArray("Photoshop 3.0\0", 14) + FromHex("3842494D 0404 02 6162 00 00001C11");
    // Were the mark in the size field taken for a tag, 1C 11 1C 02 05 would read as record 17,
    // dataset 28 with a length of 517, and neither dataset would be found. The zero byte after ART
    // ends the reading before the next resource.
    block += FromHex("1C 02 05 0004") + "Name" + FromHex("1C 02 0F 0003") + "ART" + '\0';
    block += FromHex("3842494D 03ED 0000 00000004") + "abcd";
    TPVIPTCInfoList list;
    EXPECT_TRUE(list.LoadFromBuffer(block.constData(), block.size()));
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetData(0), "Name");
    EXPECT_EQ(list.GetDataSet(1), 15);
    EXPECT_EQ(list.GetData(1), "ART");

    const QByteArray noIptc = QByteArray("Photoshop 3.0\0", 14) + FromHex("3842494D 03ED 0000 00000000");
    EXPECT_FALSE(list.LoadFromBuffer(noIptc.constData(), noIptc.size()));
    // A failed load also empties the list: the two datasets from the block above are gone.
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(IptcList, ReadingStopsAtTheFirstBadDatasetAndKeepsThoseBefore)
{
    const QByteArray good = FromHex("1C 1C 02 05 0002") + "ok";  // a run of marks: the last one starts the tag
    const struct {
        const char* what;
        QByteArray tail;
    } cases[] = {
        {"an extended tag cut inside its length", QByteArray("\x1C\x02\x78\x80\x04\0\0", 7)},
        {"a length of -2^31", QByteArray("\x1C\x02\x78\x80\x04\x80\0\0\0", 9) + "data"},
        {"a negative length beyond the buffer", QByteArray("\x1C\x02\x78\x80\x04\xFF\xFF\xFF\xF0", 9) + "data"},
        {"data past the end", FromHex("1C 02 78 0009") + "short"},
        {"no mark", FromHex("1D 02 78 0001") + "x"},
        {"a tag and no data", QByteArray("\x1C\x02\x78\0\0", 5)},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = good + c.tail;
        TPVIPTCInfoList list;
        // The result is true as soon as one dataset was read; a bad tail alone does not turn it to
        // false.
        EXPECT_TRUE(list.LoadFromBuffer(bytes.constData(), bytes.size())) << c.what;
        ASSERT_EQ(list.GetCount(), 1) << c.what;
        EXPECT_EQ(list.GetData(0), "ok") << c.what;
    }
    // A negative extended length is read as its magnitude.
    const QByteArray negative = QByteArray("\x1C\x02\x78\x80\x04\xFF\xFF\xFF\xFE", 9) + "hi";
    TPVIPTCInfoList list;
    // FF FF FF FE is -2 as a signed number, so two bytes are read. The -2^31 case above has no
    // positive 32-bit counterpart and is refused.
    EXPECT_TRUE(list.LoadFromBuffer(negative.constData(), negative.size()));
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetData(0), "hi");
    EXPECT_FALSE(list.LoadFromBuffer("no tags", 7));
    EXPECT_FALSE(list.LoadFromBuffer(nullptr, 0));
}

TEST(IptcList, StreamFormRoundTripsAndACutStreamKeepsTheDatasetsBefore)
{
    TPVIPTCInfoList list;
    list.AddItem(2, 5, "Harbour", 7);
    list.AddItem(2, 25, "boats", 5);
    const QByteArray bytes = Saved(list);
    // An 8-byte header, then for each dataset 12 bytes of fields followed by its data: 8 + 19 + 17
    // = 44.
    EXPECT_EQ(bytes.size(), 8 + 12 + 7 + 12 + 5);

    TPVIPTCInfoList read;
    TPVMemStream whole(bytes.constData(), bytes.size());
    EXPECT_TRUE(read.LoadFromStream(whole));
    EXPECT_TRUE(read.UserChanged);
    ASSERT_EQ(read.GetCount(), 2);
    EXPECT_EQ(read.GetData(1), "boats");
    EXPECT_EQ(read.Info[1].Length, 5);

    // Only the last letter of "boats" is missing, yet the whole dataset is dropped instead of
    // being kept short.
    TPVMemStream cut(bytes.constData(), bytes.size() - 1);
    EXPECT_FALSE(read.LoadFromStream(cut));
    ASSERT_EQ(read.GetCount(), 1);
    EXPECT_EQ(read.GetData(0), "Harbour");

    // A count of 2^31 − 1 and a length beyond the stream.
    const QByteArray lying = FromHex("00000000 FFFFFF7F 02000000 05000000 F0FFFF7F") + "abc";
    // After four zero bytes and the count come record 2, dataset 5 and a length of 7FFFFFF0 hex,
    // low byte first, with only three data bytes behind them.
    TPVMemStream stream(lying.constData(), lying.size());
    EXPECT_FALSE(read.LoadFromStream(stream));
    EXPECT_EQ(read.GetCount(), 0);
}
