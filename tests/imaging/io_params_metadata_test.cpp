/*
 * Checks how picture parameters carry metadata: the XMP text with the dictionary parsed from it,
 * the date drawn from EXIF and XMP, and the default colour profile. SetXMP keeps text and
 * dictionary in step, and the JPEG, raw segment and TIFF readers are expected to leave both
 * filled. Copies and the stream form have to keep the parsed packet, while the profile follows
 * rules of its own. Serialized and ParsedPacket serve these comparisons.
 */
#include "imaging/bitmap.h"
#include "imaging/exif_block.h"
#include "imaging/io_params.h"
#include "imaging/picture_codecs.h"
#include "imaging/xmp_packet.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// The creation date stands as an attribute and the title as an element, in two separate
// descriptions, so one packet covers both ways of writing a property.
const char kPacket[] = "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
                       "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF>"
                       "<rdf:Description rdf:about='' xmp:CreateDate='2021-03-04T05:06:07+02:00'/>"
                       "<rdf:Description rdf:about=''><dc:title>Harbour</dc:title></rdf:Description>"
                       "</rdf:RDF></x:xmpmeta><?xpacket end='w'?>";

const TPVDictionary* ParsedPacket(const TPVIOParams& params)
{
    // The cast gives nullptr both when there is no entry and when the entry is not a dictionary,
    // so a null result covers either case.
    return dynamic_cast<const TPVDictionary*>(params.Dict.Get("XMP", true, false));
}

TPVExifTag ExifText(const char* text)
{
    // Text values in EXIF include their closing zero byte, so it is added explicitly.
    return {2, QByteArray(text) + '\0'};
}

QByteArray Serialized(const TPVIOParams& params)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TPVDeviceStream stream(buffer);
    EXPECT_TRUE(params.SaveToStream(stream));
    return bytes;
}

}  // namespace

TEST(IOParamsMetadata, SetXMPParsesThePacketIntoTheDictionaryAndDropsAnEmptyOne)
{
    TPVIOParams params;
    params.SetXMP(kPacket);
    EXPECT_EQ(params.XMP, kPacket);
    const TPVDictionary* packet = ParsedPacket(params);
    ASSERT_NE(packet, nullptr);
    EXPECT_TRUE(packet->Dump().contains("\"dc:title\":{\"#content\":{\"#text\":\"Harbour\"}}"));

    // A packet that parses to nothing replaces the text and removes the old dictionary; other keys stay.
    params.Dict.InsertString("Other", "kept");
    // The good packet is set again in each pass, so that there is an old dictionary for the empty
    // text to remove.
    for (const char* empty : {"", "   ", "no markup at all"}) {
        params.SetXMP(kPacket);
        params.SetXMP(empty);
        EXPECT_EQ(params.XMP, empty);
        EXPECT_EQ(ParsedPacket(params), nullptr) << empty;
        EXPECT_FALSE(params.Dict.ContainsKey("XMP", false)) << empty;
        EXPECT_TRUE(params.Dict.ContainsKey("Other", false));
    }

    // Nesting far past the dictionary's limit fails its parse without exhausting the stack; the text is kept.
    QByteArray deep;
    // This makes 300000 bytes of opening tags with no closing one. A parser that recursed without
    // a limit would go 100000 levels deep.
    for (int i = 0; i < 100'000; ++i)
        deep += "<a>";
    params.SetXMP(deep);
    EXPECT_EQ(params.XMP.size(), deep.size());

    // Copies and the stream form carry the parsed packet.
    params.SetXMP(kPacket);
    const TPVIOParams copy(params);
    ASSERT_NE(ParsedPacket(copy), nullptr);
    // Different addresses with equal dumps show that the copy owns a dictionary of its own rather
    // than sharing the source's.
    EXPECT_NE(ParsedPacket(copy), ParsedPacket(params));
    EXPECT_EQ(copy.Dict.Dump(), params.Dict.Dump());
    const QByteArray bytes = Serialized(params);
    TPVMemStream stream(bytes.constData(), bytes.size());
    TPVIOParams read;
    ASSERT_TRUE(read.LoadFromStream(stream));
    ASSERT_NE(ParsedPacket(read), nullptr);
    EXPECT_EQ(ParsedPacket(read)->Dump(), ParsedPacket(params)->Dump());
}

TEST(IOParamsMetadata, TheReadersOfXMPGoThroughSetXMP)
{
    // A JPEG file with an XMP segment put in after its start marker.
    TPVBitmap picture(8, 8, pv24RGB);
    picture.Fill(0x336699);
    TPVIOParams written;
    QByteArray file;
    {
        // The inner block ends the buffer's hold on the array before the segment is inserted into
        // it by hand.
        QBuffer buffer(&file);
        buffer.open(QIODevice::WriteOnly);
        TPVDeviceStream stream(buffer);
        ASSERT_TRUE(WriteJpeg(picture, stream, written, {}));
    }
    const QByteArray segment = BuildXMPPacket(kPacket);
    // A JPEG segment's length counts its own two bytes but not the marker, hence the 2. It is
    // stored high byte first and has to fit 16 bits.
    const int length = static_cast<int>(segment.size()) + 2;
    // Offset 2 is just behind the two-byte start marker. The marker FF E1 is APP1, the segment
    // type that carries XMP.
    file.insert(2, QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + segment);
    TPVMemStream jpeg(file.constData(), file.size());
    TPVIOParams fromJpeg;
    ASSERT_TRUE(ReadJpeg(nullptr, jpeg, fromJpeg, {}, true));
    EXPECT_EQ(fromJpeg.XMP, kPacket);
    EXPECT_NE(ParsedPacket(fromJpeg), nullptr);

    // The raw segment reader into the parameters, and a segment that is no packet leaves them alone.
    TPVIOParams fromSegment;
    const auto* data = reinterpret_cast<const uint8_t*>(segment.constData());
    EXPECT_TRUE(ReadXMPPacket(data, static_cast<int>(segment.size()), fromSegment));
    EXPECT_NE(ParsedPacket(fromSegment), nullptr);
    // Starting one byte late spoils the header in front of the packet, so the reader returns false
    // and the text from the call before stays.
    EXPECT_FALSE(ReadXMPPacket(data + 1, static_cast<int>(segment.size()) - 1, fromSegment));
    EXPECT_EQ(fromSegment.XMP, kPacket);

    // The XMP tag of a TIFF-structured block.
    TPVIOParams tagged;
    // The text is set directly, without SetXMP, so this object has no parsed dictionary. The one
    // found after reading must therefore come from the reader.
    tagged.XMP = kPacket;
    const QByteArray block = SaveExifToBuffer(tagged, false);
    TPVMemStream tiff(block.constData(), block.size());
    TPVIOParams fromTiff;
    ASSERT_TRUE(ReadTIFFStream(tiff, fromTiff, nullptr));
    EXPECT_EQ(fromTiff.XMP, kPacket);
    EXPECT_NE(ParsedPacket(fromTiff), nullptr);
}

TEST(IOParamsMetadata, TheMetadataDatePrefersWhenThePictureWasMade)
{
    // The prefixes are not declared in this text, so the parser has to accept them and go by the
    // prefixed names.
    const auto xmp = [](const char* properties) {
        return QByteArray("<x:xmpmeta><rdf:RDF><rdf:Description rdf:about=''>") + properties +
               "</rdf:Description></rdf:RDF></x:xmpmeta>";
    };
    // The cases rank the sources. Tag 0x9003 goes before 0x9004, and both before 0x0132; an XMP
    // creation date goes before 0x0132 but after 0x9003. A value that cannot be used, such as an
    // all-zero date or month 13, counts as absent instead of ending the search or being rolled
    // over. Fractions of a second are cut, so 11.25 gives 11, and missing seconds give 0.
    const struct {
        const char* what;
        std::vector<std::pair<quint16, const char*>> exif;
        QByteArray xmp;
        DateTime expected;
    } cases[] = {
        {"nothing", {}, {}, {}},
        {"EXIF original before digitized and changed",
         {{0x0132, "2020:01:01 00:00:00"}, {0x9004, "2019:06:01 10:00:00"}, {0x9003, "2019:05:31 23:59:58"}},
         {},
         DateTime(2019, 5, 31, 23, 59, 58)},
        {"EXIF digitized",
         {{0x0132, "2020:01:01 00:00:00"}, {0x9004, "2019:06:01 10:00:00"}},
         {},
         DateTime(2019, 6, 1, 10)},
        {"a camera's empty date falls through",
         {{0x9003, "0000:00:00 00:00:00"}, {0x0132, "2020:02:03 04:05:06"}},
         {},
         DateTime(2020, 2, 3, 4, 5, 6)},
        {"an XMP creation date before the EXIF change date",
         {{0x0132, "2020:02:03 04:05:06"}},
         xmp("<xmp:CreateDate>2018-07-08T09:10:11.25Z</xmp:CreateDate>"),
         DateTime(2018, 7, 8, 9, 10, 11)},
        {"its zone is dropped",
         {},
         xmp("<xmp:CreateDate>2021-03-04T05:06:07+02:00</xmp:CreateDate>"),
         DateTime(2021, 3, 4, 5, 6, 7)},
        {"a date alone", {}, xmp("<photoshop:DateCreated>2017-12-24</photoshop:DateCreated>"), DateTime(2017, 12, 24)},
        {"EXIF original beats XMP",
         {{0x9003, "2019:05:31 23:59:58"}},
         xmp("<xmp:CreateDate>2018-07-08T09:10:11</xmp:CreateDate>"),
         DateTime(2019, 5, 31, 23, 59, 58)},
        {"the XMP change date comes last",
         {},
         xmp("<xmp:ModifyDate>2022-01-02T03:04</xmp:ModifyDate>"),
         DateTime(2022, 1, 2, 3, 4)},
        {"an unreadable date is none", {{0x9003, "yesterday"}}, xmp("<xmp:CreateDate>2021-13-01</xmp:CreateDate>"), {}},
    };
    // Fresh parameters for each case keep the tags of one from deciding the date of the next.
    for (const auto& c : cases) {
        TPVIOParams params;
        for (const auto& [tag, text] : c.exif)
            params.Exif.Tags.insert(tag, ExifText(text));
        params.SetXMP(c.xmp);
        EXPECT_EQ(params.GetMetadataDate(), c.expected) << c.what;
    }
    // The attribute form of a property, in one of two descriptions.
    TPVIOParams params;
    params.SetXMP(kPacket);
    EXPECT_EQ(params.GetMetadataDate(), DateTime(2021, 3, 4, 5, 6, 7));
}

TEST(IOParamsMetadata, TheDefaultProfileIsMadeOnFirstUseAndCopiedInItsState)
{
    TPVIOParams params;
    EXPECT_EQ(params.DefaultICC, nullptr);
    TPVICC& profile = params.GetDefaultICC();
    EXPECT_TRUE(profile.IsValid());
    // The second call has to return the same object, so a reference taken earlier still refers to
    // the profile in use.
    EXPECT_EQ(&params.GetDefaultICC(), &profile);
    // sRGB: a BGR row goes through a transform to the profile unchanged.
    TPVICC other = TPVICC::SRGB();
    const unsigned char in[3] = {10, 128, 250};
    unsigned char out[3] = {};
    ASSERT_TRUE(profile.TranslateRow(other, pvcfBGR24, pvcfBGR24, in, out, 1));
    // One step of tolerance leaves room for the rounding inside the colour transform.
    EXPECT_NEAR(out[0], 10, 1);
    EXPECT_NEAR(out[2], 250, 1);

    const TPVIOParams copy(params);
    ASSERT_NE(copy.DefaultICC, nullptr);
    EXPECT_TRUE(copy.DefaultICC->IsValid());

    // Emptied, it stays empty in copies and through the stream form, which keeps the reader's own.
    params.GetDefaultICC().Clear();
    const TPVIOParams emptied(params);
    ASSERT_NE(emptied.DefaultICC, nullptr);
    EXPECT_FALSE(emptied.DefaultICC->IsValid());
    // The copy was made before the Clear and still holds a valid profile. Loading its stream into
    // the emptied parameters must not bring that profile over.
    const QByteArray bytes = Serialized(copy);
    TPVMemStream stream(bytes.constData(), bytes.size());
    ASSERT_TRUE(params.LoadFromStream(stream));
    EXPECT_FALSE(params.GetDefaultICC().IsValid());

    // A source without one leaves the copy to make its own.
    TPVIOParams fresh;
    // Assigning drops even the emptied profile, so DefaultICC is back to nullptr, the state before
    // first use.
    params.Assign(fresh);
    EXPECT_EQ(params.DefaultICC, nullptr);
}
