/*
 * Checks the reading of numbers and Exif dates from text, and the routines for zero-terminated
 * strings. The number tests run tables of good and bad inputs, the first of them under an English
 * and a German default locale, which LocaleScope sets and puts back. The string routines are
 * checked by the pointers they return and the exact characters they write.
 */
#include "imaging/text_conversions.h"
#include "imaging/zero_terminated_text.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Sets the user's locale for one test.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_saved); }

private:
    // A default-constructed QLocale is the current default, and members are initialised before the
    // constructor's body runs, so this holds the old locale and not the new one.
    QLocale m_saved;
};

TEST(TextConversions, NumbersReadWithEitherSeparator)
{
    for (const QLocale& locale : {QLocale(QLocale::English), QLocale(QLocale::German)}) {
        const LocaleScope scope(locale);
        SCOPED_TRACE(locale.name().toStdString());
        const struct {
            const char* text;
            long double expected;
        } cases[] = {
            {"1,5", 1.5L}, {"1.5", 1.5L}, {" -2,25 ", -2.25L}, {"+3", 3.0L}, {"1e3", 1000.0L}, {"abc", -7},
            {"", -7},      {"1,5,5", -7}, {"1.5.5", -7},       {"1e", -7},   {"1,2.5", -7},    {"1e9999", -7},
        };
        // −7 is the fallback passed in, which no readable text in the table equals. A second
        // separator of either kind makes a text unreadable, and so does 1e9999, beyond the range
        // of long double.
        for (const auto& [text, expected] : cases)
            EXPECT_EQ(StrToFloatAnySeparator(QByteArrayView(text), -7), expected) << text;
        EXPECT_EQ(StrToFloatAnySeparator(QStringView(u"0,125"), -7), 0.125L);
    }
}

TEST(TextConversions, TextToFloatFollowsTheGivenSeparator)
{
    const struct {
        const char* text;
        char separator;
        bool read;
        long double value;
    } cases[] = {
        {"2.5", '.', true, 2.5L}, {"2,5", ',', true, 2.5L}, {"2,5", '.', false, 0}, {".5", '.', true, 0.5L},
        {"5.", '.', true, 5.0L},  {".", '.', false, 0},     {"-", '.', false, 0},   {"1E-2", '.', true, 0.01L},
        {"\t7 ", '.', true, 7},   {"7 x", '.', false, 0},
    };
    for (const auto& [text, separator, read, value] : cases) {
        // A refused text must leave 0 here, the value the result starts with.
        long double result = 0;
        EXPECT_EQ(TextToFloatWrap(text, result, separator), read) << text;
        EXPECT_EQ(result, value) << text;
    }
}

TEST(TextConversions, ExifDatesReadByPosition)
{
    EXPECT_EQ(ExifDateToDateTime(u"2010:07:15 13:45:30"), DateTime(2010, 7, 15, 13, 45, 30));
    EXPECT_EQ(ExifDateToDateTime(u"2010:07:15 13:45:30 and more"), DateTime(2010, 7, 15, 13, 45, 30));
    // Each of these gives the zero date: 2010 has no 29 February, for instance, and hour 24 and
    // minute 60 are out of range.
    for (const char16_t* text : {u"0000:00:00 00:00:00", u"   ", u"", u"2010:13:40 00:00:00", u"2010:02:29 10:00:00",
                                 u"2010:07:15 24:00:00", u"2010:07:15 12:60:00", u"2010:07:15", u"2010-07-15 1x:00:00"})
        EXPECT_TRUE(ExifDateToDateTime(text).IsZero()) << QString::fromUtf16(text).toStdString();
}

TEST(TextConversions, ZeroTerminatedTextRoutines)
{
    EXPECT_EQ(StrLenWrap("abc"), 3);
    EXPECT_EQ(StrLenWrap(nullptr), 0);
    EXPECT_EQ(WStrLenWrap(u"wide"), 4);

    // The buffer is filled with x so that the terminator the copy writes can be told from what was
    // there before.
    char16_t wide[8] = {u'x', u'x', u'x', u'x', u'x', u'x', u'x', u'x'};
    EXPECT_EQ(WStrCopyWrap(wide, u"ab"), wide);
    EXPECT_EQ(std::u16string_view(wide, 3), std::u16string_view(u"ab\0", 3));
    WStrPCopyWrap(wide, u"xyz");
    EXPECT_EQ(std::u16string_view(wide), u"xyz");
    char narrow[8] = "0123456";
    StrPCopyWrap(narrow, "ab");
    EXPECT_STREQ(narrow, "ab");
    EXPECT_STREQ(StrCopyWrap(narrow, "copy"), "copy");

    char overlap[] = "abcdef";
    // The destination comes first and overlaps the source: "abcd" moves one place to the right
    // over the e. Copying forward one character at a time would give "aaaaaf".
    StrMoveWrap(overlap + 1, overlap, 4);
    EXPECT_STREQ(overlap, "aabcdf");

    // "é" is C3 A9 in UTF-8: a plain scan finds its second byte, the character scan does not.
    const char* text = "x\xC3\xA9y\xA9";
    EXPECT_EQ(StrScanWrap(text, '\xA9'), text + 2);
    EXPECT_EQ(AnsiStrScanWrap(text, '\xA9'), text + 4);
    EXPECT_EQ(AnsiStrScanWrap(text, 'y'), text + 3);
    EXPECT_EQ(AnsiStrScanWrap(text, 'z'), nullptr);
    // The lead byte promises a second one, but the terminator follows; the scan must stop there
    // and not step over it.
    EXPECT_EQ(AnsiStrScanWrap("\xC3", 'z'), nullptr) << "a character cut short at the end";
    const char* path = "a/b/c";
    EXPECT_EQ(StrRScanWrap(path, '/'), path + 3);
    EXPECT_EQ(StrScanWrap(path, '\0'), path + 5) << "the terminator is found for 0";
}

}  // namespace
