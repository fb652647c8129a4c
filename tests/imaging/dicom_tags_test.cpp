/*
 * Checks the DICOM tag list and the dictionary it takes value representations from, working on
 * lists in memory with no picture file. The tests build lists through AddTag and the SetTag calls,
 * then look at order, text and stored bytes. Small helpers turn a list into something comparable:
 * its stream bytes, its order as text, its nesting depth, or the message of a raised exception.
 * Comparing saved bytes is how the tests prove that a refused call changed nothing and that
 * loading and assigning lose nothing.
 */
#include "imaging/dicom_dictionary.h"
#include "imaging/dicom_tags.h"
#include "imaging/library_errors.h"
#include "imaging/stream.h"

#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// The list in its stream form, used as a fingerprint: two lists with equal bytes hold the same
// tags, values and nesting in the same order.
QByteArray Saved(const TPVDICOMTags& tags)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TPVDeviceStream stream(buffer);
    tags.SaveToStream(stream);
    return bytes;
}

// The keys in list order as unpadded hex, so (0008,0016) gives "8,16"; the space after the last
// key is trimmed.
QByteArray Order(const TPVDICOMTags& tags)
{
    QByteArray text;
    for (const auto& tag : tags.Tags)
        text += QByteArray::number(tag->Group, 16) + ',' + QByteArray::number(tag->Element, 16) + ' ';
    return text.trimmed();
}

// Builds a list with the given number of lists nested below it. Nested(0) is one plain tag and
// Nested(2) holds a sequence holding a sequence. Each inner list is handed over to the tag that
// contains it.
std::unique_ptr<TPVDICOMTags> Nested(int depth)
{
    auto tags = std::make_unique<TPVDICOMTags>();
    tags->AddTag(0x0008, 0x0100, "SH", "T-D1100", 7);
    if (depth > 0)
        tags->AddTag(0x0040, 0xA730, "SQ", {}, 0, Nested(depth - 1));
    return tags;
}

// Counts the levels below a list, following the deepest branch: a flat list gives 0, so Depth of
// Nested(n) is n.
int Depth(const TPVDICOMTags& tags)
{
    int deepest = 0;
    for (const auto& tag : tags.Tags)
        if (tag->Children)
            deepest = std::max(deepest, 1 + Depth(*tag->Children));
    return deepest;
}

// Gives the exception's message, or a fixed text when nothing is raised, so that both outcomes can
// be compared as strings. Another exception type passes through and fails the test.
std::string Failure(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EPVException& error) {
        return error.what();
    }
    return "(no exception)";
}

}  // namespace

TEST(DICOMDictionary, AnswersTheRepresentationOfKnownTagsByHalving)
{
    const struct {
        quint16 group, element;
        const char* vr;
    } cases[] = {
        {0x0002, 0x0010, "UI"}, {0x0008, 0x0016, "UI"}, {0x0010, 0x0010, "PN"}, {0x0028, 0x0010, "US"},
        {0x0028, 0x0106, "xs"}, {0x0018, 0x0040, "IS"}, {0x0018, 0x1063, "DS"}, {0x7FE0, 0x0010, "OB"},
        {0x0000, 0x0000, "UL"}, {0x0004, 0x1200, "UL"},
    };
    for (const auto& c : cases) {
        const TDICOMDictionaryEntry* entry = LookupDICOMTag(c.group, c.element);
        ASSERT_NE(entry, nullptr) << std::hex << c.group << ',' << c.element;
        // The representation is taken as exactly two characters, which needs no terminator after
        // them.
        EXPECT_EQ(QByteArray(entry->VR, 2), c.vr) << std::hex << c.group << ',' << c.element;
    }
    EXPECT_EQ(LookupDICOMTag(0x0009, 0x0010), nullptr);  // private
    EXPECT_EQ(LookupDICOMTag(0xFFFF, 0xFFFF), nullptr);
    EXPECT_EQ(LookupDICOMTag(0xFFFE, 0xE000), nullptr);  // an item has no representation
    EXPECT_GT(kDICOMDictionarySize, 2000);
    // Halving works only on ascending keys. The strict comparison also rules out a key listed
    // twice.
    for (int i = 1; i < kDICOMDictionarySize; ++i) {
        // The group is widened to unsigned before the shift: as a plain int, a group of 0x8000 or
        // above would run into the sign bit.
        const auto key = [](const TDICOMDictionaryEntry& e) { return (quint32{e.Group} << 16) | e.Element; };
        ASSERT_LT(key(kDICOMDictionary[i - 1]), key(kDICOMDictionary[i])) << i;
    }
}

TEST(DICOMTags, KeepDICOMOrderAndPutAnEqualTagAfterTheFirstOfItsKind)
{
    TPVDICOMTags tags;
    tags.AddTag(0x0028, 0x0011, "US", {}, 0);
    tags.AddTag(0x0008, 0x0016, "UI", {}, 0);
    tags.AddTag(0x0028, 0x0010, "US", {}, 0);
    EXPECT_EQ(Order(tags), "8,16 28,10 28,11");
    // Taken as signed 16 bits, 0xFFFE would be -2 and sort to the front.
    tags.AddTag(0xFFFE, 0x0001, "", {}, 0);  // groups compare unsigned
    EXPECT_EQ(Order(tags), "8,16 28,10 28,11 fffe,1");

    tags.Clear();
    tags.AddTag(0x0010, 0x0010, "PN", "first", 5);
    tags.AddTag(0x0010, 0x0010, "PN", "second", 6);
    EXPECT_EQ(tags.GetTagString(tags.IndexOf(0x0010, 0x0010)), "first");
    // The new tag goes right behind the first equal one, not behind the last: first, second
    // becomes first, third, second. IndexOf therefore keeps finding "first".
    EXPECT_EQ(tags.AddTag(0x0010, 0x0010, "PN", "third", 5), 1);
    EXPECT_EQ(tags.GetTagString(0), "first");
    EXPECT_EQ(tags.GetTagString(1), "third");
    EXPECT_EQ(tags.GetTagString(2), "second");
    EXPECT_EQ(tags.GetTag(3), nullptr);
    EXPECT_EQ(tags.GetTag(-1), nullptr);

    tags.AddTag(0x0028, 0x0010, "US", QByteArray("\x00\x02", 2), 2);
    // Setting replaces the three equal tags with a single one, where AddTag would have added a
    // fourth.
    tags.SetTagString(0x0010, 0x0010, "Doe^Jane");
    EXPECT_EQ(Order(tags), "10,10 28,10");
    EXPECT_EQ(tags.GetTagStringByID(0x0010, 0x0010), "Doe^Jane");
    tags.DeleteTagByID(0x0028, 0x0010, true);
    // An index past the end is ignored.
    tags.DeleteTag(7);
    EXPECT_EQ(Order(tags), "10,10");
}

TEST(DICOMTags, SetValuesByTheDictionaryRepresentationAndReplaceEveryEqualTag)
{
    TPVDICOMTags tags;
    for (int i = 0; i < 3; ++i)
        tags.AddTag(0x0028, 0x0010, "US", QByteArray("\x01\0", 2), 2);
    // The fraction is dropped first, then 65537 = 0x10001 keeps its low half, 1. The three equal
    // tags become one.
    tags.SetTagNumber(0x0028, 0x0010, 65537.9);  // US: the low 16 bits of 65537
    ASSERT_EQ(tags.Count(), 1);
    EXPECT_EQ(tags.GetTag(0)->DataLength, 2);
    EXPECT_EQ(tags.GetTagString(0), "1");

    // Fractions are cut toward zero, so -32768.5 still fits SS. Values too large for the type
    // wrap: -1 as US gives 65535, and 2^32 + 1 as UL gives 1. An empty text means the text is not
    // compared.
    const struct {
        quint16 group, element;
        double value;
        const char* vr;
        int length;
        const char* text;
    } numbers[] = {
        {0x0028, 0x0106, -1.7, "SS", 2, "-1"},      // xs, negative
        {0x0028, 0x0107, 40000, "US", 2, "40000"},  // xs, not negative
        {0x0028, 0x0011, -1, "US", 2, "65535"},
        {0x0018, 0x9810, -32768.5, "SS", 2, "-32768"},
        {0x0002, 0x0000, 4294967297.0, "UL", 4, "1"},  // (0002,0000) UL
        {0x0018, 0x1310, 7, "US", 2, "7"},
        {0x0009, 0x1001, 2.25, "FD", 8, ""},  // unknown to the dictionary
    };
    for (const auto& n : numbers) {
        tags.SetTagNumber(n.group, n.element, n.value);
        const TPVDICOMTag* tag = tags.GetTag(tags.IndexOf(n.group, n.element));
        ASSERT_NE(tag, nullptr) << n.value;
        EXPECT_EQ(QByteArray(tag->VR, 2), n.vr) << n.value;
        EXPECT_EQ(tag->DataLength, n.length) << n.value;
        if (*n.text) {
            EXPECT_EQ(tags.GetTagString(tags.IndexOf(n.group, n.element)), n.text) << n.value;
        }
    }
    const TPVDICOMTag* unknown = tags.GetTag(tags.IndexOf(0x0009, 0x1001));
    // 2.25 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(qFromLittleEndian<double>(unknown->Data.constData()), 2.25);

    tags.SetTagString(0x0008, 0x0060, "MRI");       // CS: padded with a space
    tags.SetTagString(0x0002, 0x0010, "1.2");       // UI: padded with a zero byte
    tags.SetTagString(0x0010, 0x0010, "Doe^John");  // even: kept
    EXPECT_EQ(tags.GetTag(tags.IndexOf(0x0008, 0x0060))->Data, "MRI ");
    // The explicit length 4 keeps the padding byte in the expected value; built from the bare
    // literal, the array would stop at the zero.
    EXPECT_EQ(tags.GetTag(tags.IndexOf(0x0002, 0x0010))->Data, QByteArray("1.2\0", 4));
    EXPECT_EQ(tags.GetTagStringByID(0x0002, 0x0010), "1.2");
    EXPECT_EQ(tags.GetTag(tags.IndexOf(0x0010, 0x0010))->DataLength, 8);
    EXPECT_EQ(tags.GetTag(tags.IndexOf(0x0009, 0x1002)), nullptr);
    tags.SetTagString(0x0009, 0x1002, "abc");  // unknown: CS
    EXPECT_EQ(QByteArray(tags.GetTag(tags.IndexOf(0x0009, 0x1002))->VR, 2), "CS");

    // Three bytes are padded to four with a zero, since DICOM values have an even length.
    tags.SetTagByteString(0x7FE0, 0x0010, 3, "\x01\x02\x03");
    const TPVDICOMTag* pixels = tags.GetTag(tags.IndexOf(0x7FE0, 0x0010));
    EXPECT_EQ(pixels->DataLength, 4);
    EXPECT_EQ(pixels->Data, QByteArray("\x01\x02\x03\0", 4));
    // Index 4 is one past the value: the array keeps a terminator there that DataLength does not
    // count.
    EXPECT_EQ(pixels->Data.constData()[4], '\0');
}

TEST(DICOMTags, AValueOfTheWrongKindRaisesAndChangesNothing)
{
    TPVDICOMTags tags;
    tags.SetTagNumber(0x0028, 0x0010, 512);
    // The refused calls below include one for a tag not in the list, so the final comparison also
    // shows that no empty tag is left behind.
    const QByteArray before = Saved(tags);
    EXPECT_EQ(Failure([&] { tags.SetTagString(0x0028, 0x0010, "512"); }), "Tag 0028,0010 cannot be a string");
    EXPECT_EQ(Failure([&] { tags.SetTagNumber(0x0010, 0x0010, 1); }), "Tag 0010,0010 cannot be a number");
    EXPECT_EQ(Failure([&] { tags.SetTagByteString(0x0028, 0x0010, 2, "ab"); }),
              "Tag 0028,0010 cannot be a byte string");
    EXPECT_EQ(Failure([&] { tags.SetTagNumber(0x7FE0, 0x00AB + 0x10, 1); }), "(no exception)");  // unknown: FD
    // Removes the tag that the accepted call just added, (7FE0,00BB), so that the bytes can match
    // the earlier ones again.
    tags.DeleteTagByID(0x7FE0, 0x00BB, false);
    EXPECT_EQ(Saved(tags), before);
}

TEST(DICOMTags, ShortNumbersReadAsNoTextAndUnsureOnesAsSixteenSignedBits)
{
    TPVDICOMTags tags;
    // Values are little-endian: FE FF is 65534 as US but -2 as xs, and the AT bytes 28 00 10 00
    // read as 0x00100028 = 1048616. A number with too few bytes gives empty text, and LO text ends
    // at its first zero byte.
    const struct {
        const char* vr;
        QByteArray value;
        const char* text;
    } cases[] = {
        {"xs", QByteArray("\xFE\xFF", 2), "-2"},
        {"xs", QByteArray("\x05", 1), ""},
        {"US", QByteArray("\xFE\xFF", 2), "65534"},
        {"SS", QByteArray("\x01", 1), ""},
        {"UL", QByteArray("\x01\0\0", 3), ""},
        {"SL", QByteArray("\xFF\xFF\xFF\xFF", 4), "-1"},
        {"AT", QByteArray("\x28\0\x10\0", 4), "1048616"},
        {"FL", QByteArray("\0\0", 2), ""},
        {"LO", QByteArray("text\0more", 9), "text"},
        {"OB", QByteArray("abc", 3), "abc"},
    };
    for (const auto& c : cases) {
        tags.Clear();
        tags.AddTag(0x0009, 0x0001, c.vr, c.value, c.value.size());
        EXPECT_EQ(tags.GetTagString(0), c.text) << c.vr << ' ' << c.value.toHex().constData();
    }
    tags.Clear();
    // The dictionary has IS for this tag, but the representation given to AddTag decides how the
    // value is read.
    tags.AddTag(0x0018, 0x0040, "FL", QByteArray::fromHex("00509A44"), 4);  // 1234.5
    // The default locale is shared by the whole process, so it is put back after the check.
    // EXPECT, unlike ASSERT, goes on to that line even when it fails.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(tags.GetTagString(0), "1234,500000");
    QLocale::setDefault(before);
    // A negative length is stored as 0, and the value then reads as empty although two bytes were
    // passed.
    tags.AddTag(0x0018, 0x0041, "US", QByteArray("\x07\0", 2), -1);
    EXPECT_EQ(tags.GetTag(1)->DataLength, 0);
    EXPECT_EQ(tags.GetTagString(1), "");
}

TEST(DICOMTags, AListWithNestingRoundTripsThroughItsStreamForm)
{
    TPVDICOMTags empty;
    // A version byte of 2, then a 32-bit count of zero.
    EXPECT_EQ(Saved(empty).toHex(), "0200000000");

    TPVDICOMTags tags;
    tags.SetTagString(0x0002, 0x0010, "1.2.840.10008.1.2.1");
    tags.SetTagNumber(0x0028, 0x0010, 64);
    tags.AddTag(0x0040, 0xA730, "SQ", {}, 0, Nested(3));
    tags.AddTag(0x0009, 0x0001, "", "odd", 3);
    const QByteArray bytes = Saved(tags);

    TPVDICOMTags read;
    // This key sorts before the loaded ones, so it ends up at index 0 and DeleteTag(0) below takes
    // it out again.
    read.AddTag(0x0001, 0x0001, "", {}, 0);  // loading appends
    TPVMemStream stream(bytes.constData(), bytes.size());
    EXPECT_TRUE(read.LoadFromStream(stream));
    EXPECT_EQ(stream.Remaining(), 0);
    ASSERT_EQ(read.Count(), 5);
    read.DeleteTag(0);
    EXPECT_EQ(Saved(read), bytes);
    // The sequence adds one level above the three of Nested(3).
    EXPECT_EQ(Depth(read), 4);
    EXPECT_EQ(read.GetTagStringByID(0x0002, 0x0010), "1.2.840.10008.1.2.1");
    EXPECT_EQ(read.GetTagStringByID(0x0009, 0x0001), "odd");
    EXPECT_EQ(read.GetTag(read.IndexOf(0x0009, 0x0001))->Data.constData()[3], '\0');

    TPVDICOMTags copy;
    copy.Assign(read);
    EXPECT_EQ(Saved(copy), bytes);
    // Index 3 is the sequence, after groups 0002, 0009 and 0028. Assign must copy the nested list,
    // not share it.
    EXPECT_NE(copy.GetTag(3)->Children.get(), read.GetTag(3)->Children.get());

    const QByteArray version0("\0\x05\0\0\0", 5);
    TPVMemStream nothing(version0.constData(), version0.size());
    TPVDICOMTags none;
    EXPECT_TRUE(none.LoadFromStream(nothing));
    EXPECT_EQ(none.Count(), 0);
    // For version 0 just the version byte is read; the count of 5 stays in the stream.
    EXPECT_EQ(nothing.Remaining(), 4);

    // Version 1 has no nested flags.
    const QByteArray version1 = QByteArray::fromHex("01 01000000 2800 1000 5553 0000 00000000 02000000 00000000 4000");
    // The bytes hold a count of 1, then the tag (0028,0010), "US", a length of 2 and the value 40
    // 00, which is 64.
    TPVMemStream old(version1.constData(), version1.size());
    EXPECT_TRUE(none.LoadFromStream(old));
    EXPECT_EQ(none.GetTagString(0), "64");
}

TEST(DICOMTags, LoadingRefusesNestingAboveTheLimitAndLengthsBeyondTheStream)
{
    for (int depth : {kMaxDICOMNesting, kMaxDICOMNesting + 1}) {
        TPVDICOMTags tags;
        // The outer sequence is itself a level, hence depth - 1 for the list inside it.
        tags.AddTag(0x0040, 0xA730, "SQ", {}, 0, Nested(depth - 1));
        ASSERT_EQ(Depth(tags), depth);
        const QByteArray bytes = Saved(tags);
        TPVDICOMTags read;
        TPVMemStream stream(bytes.constData(), bytes.size());
        EXPECT_EQ(read.LoadFromStream(stream), depth <= kMaxDICOMNesting) << depth;
        // When the nesting is too deep, the outer sequence is not kept either.
        EXPECT_EQ(read.Count(), depth <= kMaxDICOMNesting ? 1 : 0) << depth;
    }

    TPVDICOMTags tags;
    tags.SetTagNumber(0x0028, 0x0010, 8);
    tags.SetTagString(0x0010, 0x0010, "Doe^John");
    QByteArray bytes = Saved(tags);
    qToLittleEndian<qint32>(0x7FFFFFFF, bytes.data() + 1);                    // a count of 2^31 − 1
    // The offset skips the version and count (5), the first tag's header (20), its value
    // "Doe^John" (8) and its nested flag (1). The length lies 12 bytes into the second header.
    qToLittleEndian<qint32>(0x7FFFFFF0, bytes.data() + 5 + 20 + 8 + 1 + 12);  // the second length
    TPVDICOMTags read;
    TPVMemStream stream(bytes.constData(), bytes.size());
    EXPECT_FALSE(read.LoadFromStream(stream));
    // The tag read before the bad length stays in the list. It is the name, because group 0010 is
    // saved ahead of 0028.
    ASSERT_EQ(read.Count(), 1);
    EXPECT_EQ(read.GetTagString(0), "Doe^John");
}
