/*
 * Checks the helpers that compare, cut, split, quote and convert text. Many tests loop over a
 * table of input and expected result, so a new case is one more row. Forms for the screen follow
 * the default QLocale while those for files are fixed, and the number test switches that locale to
 * show the difference. Several pairs that write and read the same form are also checked by a round
 * trip.
 */
#include "foundation/errors.h"
#include "foundation/text.h"
#include "tests/support/program_test.h"

TEST(Text, FoldsOnlyTheLettersAToZ)
{
    // Folding covers a to z alone, so é and É count as different in SameText and ContainsNoCase as
    // well.
    EXPECT_EQ(UpperAZ(u"abz-é-ß"), u"ABZ-é-ß");
    EXPECT_TRUE(SameText(u"News", u"NEWS"));
    EXPECT_FALSE(SameText(u"é", u"É"));
    EXPECT_TRUE(ContainsNoCase(u"OR", u"Word"));
    // An empty search text counts as not found, unlike in QString::contains.
    EXPECT_FALSE(ContainsNoCase(u"", u"Word"));
    EXPECT_FALSE(ContainsNoCase(u"É", u"café"));
}

TEST(Text, AnswersTheTests)
{
    EXPECT_TRUE(HasText(u" "));
    EXPECT_FALSE(HasText(u""));
    EXPECT_TRUE(ContainsAnyChar(u"a;b", u",;"));
    EXPECT_FALSE(ContainsAnyChar(u"ab", u",;"));

    // Blanks may lead but not trail, and $1F and 0x10 are both accepted as hexadecimal. 2147483648
    // fails because it is one more than a signed 32-bit integer holds.
    const struct {
        const char16_t* text;
        bool expected;
    } integers[] = {{u"12", true},   {u" -7", true},  {u"$1F", true}, {u"0x10", true},        {u"-12345", false},
                    {u"12 ", false}, {u"1.5", false}, {u"", false},   {u"2147483648", false}, {u"-", false}};
    for (const auto& [text, expected] : integers)
        EXPECT_EQ(IsIntegerText(text), expected) << QString::fromUtf16(text);

    EXPECT_TRUE(InCommaList(u"a", u"a, b, c"));
    // The second entry keeps its leading blank, so b is not found until the last argument is true.
    EXPECT_FALSE(InCommaList(u"b", u"a, b, c"));
    EXPECT_TRUE(InCommaList(u"B", u"a, b, c", true));
    EXPECT_TRUE(InCommaList(u"c", u"A,B,C"));
    EXPECT_FALSE(InCommaList(u"", u"a,,b"));
}

TEST(Text, TrimsAndCuts)
{
    // DeleteAllText repeats until nothing is left to remove: aabbb becomes abb and then b. A
    // negative count leaves the text whole in DropFirstCount and KeepFirstCount but gives nothing
    // in LeftCount. ShortenText also drops punctuation at the cut, so its result can be shorter
    // than the limit: the first 5 characters of the last row are one_. and it ends as one.
    const struct {
        QString actual;
        const char16_t* expected;
    } cases[] = {
        {TrimCharsBoth(u",;a,b;,", u",;"), u"a,b"},
        {TrimCharsLeft(u",a,", u","), u"a,"},
        {TrimCharsRight(u",a,", u","), u",a"},
        {TrimAll(u"\t a b\r\n\x01"), u"a b"},
        {TrimTrailingBreaks(u"a\r\n\r\n"), u"a"},
        {DeleteAllText(u"aabbb", u"ab"), u"b"},
        {RemoveText(u"One TWO two", u"two"), u"One  "},
        {DropFirstCount(u"abc", 2), u"c"},
        {DropFirstCount(u"abc", -1), u"abc"},
        {DropFirstCountSafe(u"abc", 3), u""},
        {KeepFirstCount(u"abc", -1), u"abc"},
        {KeepFirstCount(u"abc", 0), u""},
        {LeftCount(u"abc", -1), u""},
        {LeftCount(u"abc", 2), u"ab"},
        {DropLastCount(u"abc", 5), u""},
        {LimitLength(u"abcdef", 4), u"abcd"},
        {ShortenText(u"abc", 3, true), u"abc"},
        {ShortenText(u"one, two", 7, true), u"one..."},
        {ShortenText(u"one_. two", 5, false), u"one"},
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual, QString::fromUtf16(expected));
}

TEST(Text, SplitsAtTheFirstSeparatorWhateverItsCase)
{
    EXPECT_EQ(TextBefore(u"Name AND Address", u" and "), u"Name");
    EXPECT_EQ(TextAfter(u"Name AND Address", u" and "), u"Address");
    // Without the separator both functions return the whole text, or nothing when the last
    // argument is true.
    EXPECT_EQ(TextBefore(u"abc", u";"), u"abc");
    EXPECT_EQ(TextBefore(u"abc", u";", true), u"");
    EXPECT_EQ(TextAfter(u"abc", u";"), u"abc");
    EXPECT_EQ(TextAfter(u"abc", u";", true), u"");

    // Here a missing separator leaves After empty, whereas TextAfter returns the whole text.
    const SplitText two = SplitAtText(u"abc", u";");
    EXPECT_EQ(two.Before, u"abc");
    EXPECT_EQ(two.After, u"");
    const SplitText3 three = SplitAtText3(u"a=b=c=d", u"=");
    EXPECT_EQ(QStringList({three.First, three.Second, three.Third}), QStringList({"a", "b", "c=d"}));

    EXPECT_EQ(JoinNonEmpty(u"a", u"", u", "), u"a");
    EXPECT_EQ(JoinNonEmpty(u"a", u"b", u", "), u"a, b");
    EXPECT_EQ(JoinList({"a", "", "b"}, u";"), u"a;;b");
    EXPECT_EQ(JoinList({"a", "", "b"}, u";", true), u"a;b");
}

TEST(Text, SplitsToAList)
{
    // Even with KeepEmpty a lone comma gives an empty list, though a comma after a adds an empty
    // entry. A doubled quote stands for one quote with or without HonourQuotes. With it, a quote
    // that opens a field protects the separators up to its closing quote.
    const struct {
        const char16_t* text;
        SplitOptions options;
        QStringList expected;
    } cases[] = {
        {u"a,,b", {}, {"a", "b"}},
        {u"a,,b", {.KeepEmpty = true}, {"a", "", "b"}},
        {u",", {.KeepEmpty = true}, {}},
        {u"", {.KeepEmpty = true}, {}},
        {u"a,", {.KeepEmpty = true}, {"a", ""}},
        {u" a , b ", {.TrimItems = true}, {"a", "b"}},
        {u"a\"\"b,c", {}, {"a\"b", "c"}},
        {u"\"a,b\",c", {}, {"\"a", "b\"", "c"}},
        {u"\"a,b\",c", {.HonourQuotes = true}, {"a,b", "c"}},
        {u"\"say \"\"hi\"\"\",x", {.HonourQuotes = true}, {"say \"hi\"", "x"}},
        {u"\"a\"\",b\"", {.HonourQuotes = true}, {"a\",b"}},
        {u"\"\",b", {.KeepEmpty = true, .HonourQuotes = true}, {"", "b"}},
        // A quote that is never closed is an ordinary character, and nothing after it is lost.
        {u"\"J Smith\" <j@x.org>,Sales", {.HonourQuotes = true}, {"\"J Smith\" <j@x.org>", "Sales"}},
        {u"a,\"b c,d", {.HonourQuotes = true}, {"a", "\"b c", "d"}},
        {u"\"a,\"b c,d", {.HonourQuotes = true}, {"\"a", "\"b c", "d"}},
    };
    for (const auto& [text, options, expected] : cases)
        EXPECT_EQ(SplitToList(text, u',', options), expected) << QString::fromUtf16(text);

    // In the first text a blank comes before the quote, which therefore does not open a field, and
    // the comma inside splits. In the second the quote follows the comma directly and b,c stays
    // whole.
    EXPECT_EQ(SplitCommaList(u"a, \"b,c\" ,,d", true, true), QStringList({"a", "\"b", "c\"", "d"}));
    EXPECT_EQ(SplitCommaList(u"a,\"b,c\",,d", true), QStringList({"a", "b,c", "d"}));
}

TEST(Text, ARecordOfDelimitedTextGoesOnOverTheLineBreaksOfAQuotedField)
{
    // The lines of a quoted field are joined with CR LF, and one record can hold several such
    // fields. A field may consist of the break alone, as in the row whose second line is a single
    // quote.
    const struct {
        QStringList lines;
        QStringList records;
    } cases[] = {
        {{"a,b", "c,d"}, {"a,b", "c,d"}},
        {{"\"Saint-Étienne", "Loire\",x", "next,y"}, {"\"Saint-Étienne\r\nLoire\",x", "next,y"}},
        // A quote doubled before the break, a field that opens on the last line of a record, an empty line inside.
        {{"\"say \"\"hi\"\"", "", "bye\",\"p", "q\"", "z"}, {"\"say \"\"hi\"\"\r\n\r\nbye\",\"p\r\nq\"", "z"}},
        {{"a,\"", "\"", "b"}, {"a,\"\r\n\"", "b"}},
        // A quote that is never closed or that is no quoted field keeps its line, and the lines after it are whole.
        {{"\"J Smith\" <j@x.org>,Sales", "\"B\" <b@x.org>,Sales\""},
         {"\"J Smith\" <j@x.org>,Sales", "\"B\" <b@x.org>,Sales\""}},
        {{"a,\"open", "b,c", "d,\"x"}, {"a,\"open", "b,c", "d,\"x"}},
        {{"a,\"open", "\"stray,c\""}, {"a,\"open", "\"stray,c\""}},
        {{"a, \"b", "c\""}, {"a, \"b", "c\""}},
    };
    for (const auto& [lines, records] : cases) {
        QStringList read;
        // There is no increment because TakeDelimitedRecord moves next past the lines it used; the
        // loop ends only if each call moves it by at least one.
        for (qsizetype next = 0; next < lines.size();)
            read << TakeDelimitedRecord(lines, next, u',');
        EXPECT_EQ(read, records) << lines.join(" / ");
    }
    const QStringList tabbed{"ann@x.org\t\"1 High St", "Flat 2\"\tLyon"};
    qsizetype next = 0;
    EXPECT_EQ(SplitToList(TakeDelimitedRecord(tabbed, next, u'\t'), u'\t', {.HonourQuotes = true}),
              QStringList({"ann@x.org", "1 High St\r\nFlat 2", "Lyon"}));
    EXPECT_EQ(next, 2);
}

TEST(Text, SplitsAtASeparatorText)
{
    // A separator at the end adds no entry even with KeepEmpty, so a;; gives a alone, unlike in
    // SplitToList. StripQuotes takes the quotes off but still splits inside them until
    // QuotedKeepsSeparators is set as well.
    const struct {
        const char16_t* text;
        const char16_t* separator;
        QuotedSplitOptions options;
        QStringList expected;
    } cases[] = {
        {u"a||b||", u"||", {.KeepEmpty = true}, {"a", "b"}},
        {u"a||||b", u"||", {.KeepEmpty = true}, {"a", "", "b"}},
        {u"a||||b", u"||", {}, {"a", "b"}},
        {u"||", u"||", {.KeepEmpty = true}, {}},
        {u" a ; \"b\" ", u";", {.StripQuotes = true}, {"a", "b"}},
        {u"\"a;b\";c", u";", {.StripQuotes = true}, {"a", "b", "c"}},
        {u"\"a;b\";c", u";", {.StripQuotes = true, .QuotedKeepsSeparators = true}, {"a;b", "c"}},
        {u"a;;", u";", {.KeepEmpty = true}, {"a"}},
    };
    for (const auto& [text, separator, options, expected] : cases)
        EXPECT_EQ(SplitQuotedList(text, separator, options), expected) << QString::fromUtf16(text);
}

TEST(Text, ReadsAndWritesCommaText)
{
    // Outside quotes a blank separates as a comma does, and a closing quote ends its entry, so the
    // fourth row gives two. A comma at the end is followed by an empty entry.
    const struct {
        const char16_t* text;
        QStringList expected;
    } reads[] = {
        {u"a,b c", {"a", "b", "c"}},
        {u" \"x, y\",\"say \"\"hi\"\"\"", {"x, y", "say \"hi\""}},
        {u"a,,b,", {"a", "", "b", ""}},
        {u"\"ab\"cd", {"ab", "cd"}},
        {u"", {}},
    };
    for (const auto& [text, expected] : reads)
        EXPECT_EQ(CommaTextToList(text), expected) << QString::fromUtf16(text);

    EXPECT_EQ(ListToCommaText({"a", "b c", "d,e", "f\"g", ""}), u"a,\"b c\",\"d,e\",\"f\"\"g\",");
    // A list of one empty entry needs the quotes, because empty text reads back as a list without
    // entries.
    EXPECT_EQ(ListToCommaText({""}), u"\"\"");
    const QStringList awkward{"one", "two words", "", "say \"hi\", twice"};
    EXPECT_EQ(CommaTextToList(ListToCommaText(awkward)), awkward);

    EXPECT_EQ(CommaTextToLines(u"a,\"b c\""), u"a\r\nb c\r\n");
    // The last line break adds no entry here, while LinesToSeparator turns it into a separator at
    // the end.
    EXPECT_EQ(LinesToCommaText(u"a\r\nb c\n\nd\r\n"), u"a,\"b c\",,d");
    EXPECT_EQ(LinesToSeparator(u"a\r\nb\r\n", u"|"), u"a|b|");
    EXPECT_EQ(SeparatorToLines(u"a|b", u'|'), u"a\r\nb");
}

TEST(Text, ReplacesAndShapes)
{
    // Text put in is not searched again: aAa with a replaced by aa ends at six letters.
    // ReplaceAllText ignores case beyond a to z too, as Ärger shows. ProperCase starts a word
    // after a blank, hyphen or point but not after an apostrophe; with true it leaves the other
    // letters alone, so McDonald keeps its D. UrlEncode leaves & as it is unless the last argument
    // is true. AddSlash gives nothing for blanks, so an empty folder name does not become the
    // root.
    const struct {
        QString actual;
        const char16_t* expected;
    } cases[] = {
        {ReplaceAllText(u"aAa", u"a", u"aa"), u"aaaaaa"},
        {ReplaceAllText(u"aAa", u"a", u"b", true), u"bAb"},
        {ReplaceAllText(u"Ärger ärger", u"ÄRGER", u"x"), u"x x"},
        {ReplaceAllText(u"abc", u"", u"x"), u"abc"},
        {ReplaceChar(u"a.b.c", u'.', u'.'), u"a.b.c"},
        {ReplaceChar(u"a.b.c", u'.', u'/'), u"a/b/c"},
        {FilterChars(u"+49 (30) 12-3"), u"4930123"},
        {ProperCase(u"jean-luc o'NEIL st.john", false), u"Jean-Luc O'neil St.John"},
        {ProperCase(u"mcDonald", true), u"McDonald"},
        {QuoteText(u""), u""},
        {QuoteText(u"", true), u"\"\""},
        {QuoteText(u"a"), u"\"a\""},
        {UrlEncode(u"a b&c/d?e=\"f\"#%*+<>"), u"a%20b&c/d?e=\"f\"%23%25%2A%2B%3C%3E"},
        {UrlEncode(u"a&é\n", true), u"a%26%C3%A9%0A"},
        {AddSlash(u" /home/a "), u"/home/a/"},
        {AddSlash(u"c:\\a\\"), u"c:\\a\\"},
        {AddSlash(u" "), u""},
        {TextOrDefault("", "x"), u"x"},
        {TextIf(false, "x"), u""},
        {ChooseStr(false, "a", "b"), u"b"},
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual, QString::fromUtf16(expected));
}

TEST(Text, ConvertsBooleans)
{
    for (const char16_t* yes : {u"yes", u"TRUE", u"-1"})
        EXPECT_TRUE(TextToBoolDef(yes, false)) << QString::fromUtf16(yes);
    for (const char16_t* no : {u"no", u"False", u"0"})
        EXPECT_FALSE(TextToBool(no)) << QString::fromUtf16(no);
    // The leading blank makes this an unknown text, so the default comes back and not the false
    // that the word suggests.
    EXPECT_TRUE(TextToBoolDef(u" False", true));
    EXPECT_EQ(BoolToText(true), u"True");
    try {
        // The text 1 is refused although -1 is accepted. ADD_FAILURE is reached just when nothing
        // is thrown, and the catch lets the message be checked along with the type.
        TextToBool(u"1");
        ADD_FAILURE() << "no exception";
    } catch (const EVtFunctionError& error) {
        EXPECT_EQ(error.Message(), u"Not a boolean string");
    }
}

TEST(Text, RoundsHalvesToEven)
{
    // A half goes to the even neighbour: 1.5 and 2.5 both give 2, and -3.5 gives -4.
    const struct {
        double value;
        qint64 expected;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-2.5, -2}, {-3.5, -4}, {2.4999, 2}, {2.6, 3}, {-0.4, 0}};
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(RoundHalfEven(value), expected) << value;

    EXPECT_EQ(RoundUp(2.0), 2);
    EXPECT_EQ(RoundUp(2.1), 3);
    // The result for -1.5 is 0, where std::ceil gives -1.
    EXPECT_EQ(RoundUp(-1.5), 0);
    EXPECT_EQ(PercentOf(25, 10), 2);
    EXPECT_EQ(PercentOf(35, 10), 4);
    // With true, the ends are kept for the real start and finish: 99.999 percent gives 99 and
    // 0.001 percent gives 1. A total of 0 gives 0 instead of a division by zero.
    EXPECT_EQ(PercentDone(99999, 100000, true), 99);
    EXPECT_EQ(PercentDone(99999, 100000), 100);
    EXPECT_EQ(PercentDone(1, 100000, true), 1);
    EXPECT_EQ(PercentDone(1, 100000), 0);
    EXPECT_EQ(PercentDone(5, 0, true), 0);
    EXPECT_EQ(ClampInt(5, 1, 3), 3);
    EXPECT_EQ(ClampInt(-5, 1, 3), 1);
}

TEST(Text, FormatsNumbersForTheScreen)
{
    EXPECT_EQ(FormatThousands(1234567), u"1,234,567");
    EXPECT_EQ(FormatDecimals(2, true, 2.5), u"2.5");
    EXPECT_EQ(FormatDecimals(2, true, 3), u"3");
    EXPECT_EQ(FormatDecimals(2, false, 2.5), u"2.50");
    EXPECT_EQ(FormatDecimals(1, false, 1234.56), u"1234.6");
    EXPECT_DOUBLE_EQ(TextToFloatDef(u"2.5", -1), 2.5);
    EXPECT_DOUBLE_EQ(TextToFloatDef(u"1,5", -1), -1);
    EXPECT_DOUBLE_EQ(TextToFloatDef(u"x", -1), -1);

    const QLocale german(QLocale::German, QLocale::Germany);
    // A default-built QLocale copies the current default, so this has to come before setDefault.
    const QLocale previous;
    QLocale::setDefault(german);
    EXPECT_EQ(FormatDecimals(2, true, 2.5), u"2,5");
    EXPECT_DOUBLE_EQ(TextToFloatDef(u"2,5", -1), 2.5);
    EXPECT_EQ(FloatToFileText(2.5), u"2.5");
    EXPECT_DOUBLE_EQ(FileTextToFloat(u"2.5", -1), 2.5);
    EXPECT_DOUBLE_EQ(FileTextToFloat(u"2,5", -1), -1);
    // The default is shared by the whole process, so other tests would otherwise see German forms.
    // EXPECT checks do not leave the function, so this line is reached even when one fails.
    QLocale::setDefault(previous);
}

TEST(Text, KeepsColoursByNameOrNumber)
{
    EXPECT_EQ(TextToColorDef(u"clRed", Qt::black), QColor(255, 0, 0));
    EXPECT_EQ(TextToColorDef(u"CLBLUE", Qt::black), QColor(0, 0, 255));
    // The digits run blue, green, red: DE is 222, 85 is 133 and 34 is 52. In the same order 255
    // sets just the lowest byte and is red.
    EXPECT_EQ(TextToColorDef(u"$00DE8534", Qt::black), QColor(52, 133, 222));
    EXPECT_EQ(TextToColorDef(u"255", Qt::black), QColor(255, 0, 0));
    EXPECT_EQ(TextToColorDef(u"reddish", Qt::green), QColor(Qt::green));
    EXPECT_TRUE(TextToColorDef(u"clBtnFace", Qt::black).isValid());
    EXPECT_EQ(ColorToText(QColor(255, 0, 0)), u"clRed");
    EXPECT_EQ(ColorToText(QColor(52, 133, 222)), u"$00DE8534");
    // The invalid QColor() has to come back invalid and not as the black fallback.
    for (const QColor color : {QColor(1, 2, 3), QColor(Qt::white), QColor()})
        EXPECT_EQ(TextToColorDef(ColorToText(color), Qt::black), color) << ColorToText(color).toStdString();
}

TEST(Text, WritesDatesAndTimesForTheScreen)
{
    const DateTime value(2025, 3, 12, 14, 5, 9);
    // The rows in mode 0 for the short forms expect US text, month first with AM or PM, and so
    // depend on the default locale. IsoDateTime has dashes in its time even in mode 0, and Time in
    // mode 2 has no sign at all. Kind 7 gives empty text.
    const struct {
        DateTextKind kind;
        int mode;
        bool longTime;
        const char16_t* expected;
    } cases[] = {
        {DateTextKind::ShortDate, 0, false, u"3/12/2025"},
        {DateTextKind::ShortDateTime, 0, false, u"3/12/2025 2:05 PM"},
        {DateTextKind::ShortDateTime, 1, true, u"3-12-2025 14-05-09"},
        {DateTextKind::IsoDateTime, 2, true, u"2025-03-12 14-05-09"},
        {DateTextKind::IsoDateTime, 0, false, u"2025-03-12 14-05"},
        {DateTextKind::IsoDate, 0, false, u"2025-03-12"},
        {DateTextKind::Time, 2, false, u"1405"},
        {DateTextKind::WeekdayName, 0, false, u"Wednesday"},
        {DateTextKind::DayOfMonth, 0, false, u"12"},
        {DateTextKind::MonthName, 0, false, u"March"},
        {DateTextKind::MonthNumber, 0, false, u"3"},
        {DateTextKind::Year, 0, false, u"2025"},
        {DateTextKind(7), 0, false, u""},
    };
    for (const auto& [kind, mode, longTime, expected] : cases)
        EXPECT_EQ(DateTimeText(kind, mode, u" ", value, longTime), QString::fromUtf16(expected)) << int(kind);
    EXPECT_EQ(DateTimeText(DateTextKind::IsoDateTime, 2, u"-", value, true), u"2025-03-12-14-05-09");

    // An empty stored date shows nothing; a time of day alone still shows its time.
    for (const DateTextKind kind : {DateTextKind::ShortDate, DateTextKind::ShortDateTime, DateTextKind::LongDate,
                                    DateTextKind::IsoDate, DateTextKind::Year})
        EXPECT_EQ(DateTimeText(kind, 0, u" ", DateTime(), false), u"") << int(kind);
    EXPECT_EQ(DateTimeText(DateTextKind::Time, 2, u" ", DateTime::FromDays(0.5), false), u"1200");
}

class TextDates : public ProgramTest {};

TEST_F(TextDates, ReadsDatesFromTheScreen)
{
    const DateTime fallback(2000, 1, 1);
    // Two-digit years are not all put in one century: 80 is read as 1980 but 70 as 2070. 1/1/2300
    // is well formed and still refused. A time alone comes back with a null date and not today's.
    // Clocks in much of Europe skip 2:30 on 30 March 2025, yet it has to survive the round trip
    // unshifted.
    const struct {
        QString text;
        DateTime expected;
    } cases[] = {
        {QStringLiteral("3/12/2025"), DateTime(2025, 3, 12)},
        {QStringLiteral("3/12/25"), DateTime(2025, 3, 12)},
        {QStringLiteral("3/12/80"), DateTime(1980, 3, 12)},
        {QStringLiteral("3/12/70"), DateTime(2070, 3, 12)},
        {QStringLiteral("3/12/2025 2:05 PM"), DateTime(2025, 3, 12, 14, 5)},
        {QStringLiteral("3/12/2025 14:05:09"), DateTime(2025, 3, 12, 14, 5, 9)},
        {DateTimeText(DateTextKind::ShortDateTime, 0, u" ", DateTime(2025, 3, 30, 2, 30), true),
         DateTime(2025, 3, 30, 2, 30)},
        {QStringLiteral("2:05 PM"), DateTime(QDate(), QTime(14, 5))},
        {QStringLiteral("1/1/2300"), fallback},
        {QStringLiteral(""), fallback},
        {QStringLiteral("soon"), fallback},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(TextToTimeDef(text, fallback), expected) << text.toStdString();
}

TEST(Text, KeepsTheFixedFormsOfFiles)
{
    const DateTime value(2025, 3, 30, 2, 30, 5);
    EXPECT_EQ(DateTimeToFileText(value), u"2025-03-30 02:30:05");
    EXPECT_EQ(FileTextToDateTime(u"2025-03-30 02:30:05"), value);
    EXPECT_EQ(FileTextToDateTime(u"2025-03-30"), DateTime(2025, 3, 30));
    EXPECT_EQ(FileTextToDateTime(u"30.03.2025", value), value);
    // An impossible hour makes the whole text fall back; the valid date in front of it is not used
    // alone.
    EXPECT_EQ(FileTextToDateTime(u"2025-03-30 25:00:00", value), value);
    // The comparison is exact, so the text must hold enough digits to give back the same double,
    // even for -0.1, which has no exact binary form.
    for (const double number : {2.5, -0.1, 1e20, 3.0})
        EXPECT_EQ(FileTextToFloat(FloatToFileText(number), 0), number);
    EXPECT_EQ(FloatToFileText(3.0), u"3");
}
