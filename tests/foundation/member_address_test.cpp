/*
 * Checks how a member's details travel between a TQVNAddress record and its text forms: a line of
 * quoted, tab-separated fields, display texts for sex, birthday and address lines, and a
 * multi-line summary. FullAddress supplies a record with each text field filled, Fields builds raw
 * lines without going through the record, and ExpectSame compares two records. Each test starts
 * from records of its own, so their order does not matter.
 */
#include "foundation/member_address.h"
#include "tests/support/program_test.h"

namespace {

// The values are chosen to strain the text form: quotes inside and at the end of LastName, quotes
// at the start of Company, and a line break in Address. Sex is given as a word, yet reads back as
// "F" after a round trip.
TQVNAddress FullAddress()
{
    return MakeQVNAddress({.Sex = "female",
                           .Birthday = DateTime(1980, 5, 17),
                           .FirstName = "Ann",
                           .LastName = "O\"Lee\"",
                           .Company = "\"Acme\" Ltd",
                           .Address = "1 High Street\r\nFlat 2",
                           .City = "Leeds",
                           .State = "West Yorkshire",
                           .ZIP = "LS1 1AA",
                           .Country = "United Kingdom",
                           .Phone = "0113 496 0000",
                           .Fax = "0113 496 0001",
                           .Mobile = "07700 900000",
                           .Title = "Dr."});
}

// Quotes inside a value are not escaped here, so callers pass values without any.
QString Fields(QStringList values)
{
    // The list came in by value, so changing the items in place leaves the caller's list alone.
    for (QString& value : values)
        value = '"' + value + '"';
    return values.join('\t');
}

void ExpectSame(const TQVNAddress& actual, const TQVNAddress& expected)
{
    // Compares the fields as one line. Address and Birthday follow separately because their text
    // differs from what the record holds, and a loss in conversion could give both sides the same
    // line.
    EXPECT_EQ(actual.GetTabText(), expected.GetTabText());
    EXPECT_EQ(actual.Address, expected.Address);
    EXPECT_EQ(actual.Birthday, expected.Birthday);
}

}  // namespace

TEST(MemberAddress, TabTextRoundTrips)
{
    const TQVNAddress empty;
    // An empty record still writes 14 pairs of quotes with 13 tabs between them, so each field
    // keeps its position.
    EXPECT_EQ(empty.GetTabText(), QStringList(14, "\"\"").join('\t'));
    TQVNAddress read = FullAddress();
    // Reading into a filled record shows that empty fields overwrite; one value left behind would
    // make IsEmpty false.
    read.SetTabText(empty.GetTabText());
    EXPECT_TRUE(read.IsEmpty());

    // Quotes inside and at the end of a value must not swallow the next field.
    const TQVNAddress full = FullAddress();
    // The line break in the address is written as a single "|", which keeps the record on one
    // line.
    EXPECT_TRUE(full.GetTabText().contains("\t\"1 High Street|Flat 2\"\t")) << full.GetTabText();
    read.SetTabText(full.GetTabText());
    ExpectSame(read, full);
    EXPECT_EQ(read.LastName, "O\"Lee\"");
    EXPECT_EQ(read.Company, "\"Acme\" Ltd");
    EXPECT_EQ(read.Sex, "F");
}

TEST(MemberAddress, ReadsLinesOfTenFieldsOrMore)
{
    // Ten fields end with the fax number. Mobile, title, birthday and sex are fields 11 to 14 and
    // stay empty when the line stops early.
    const QStringList ten = {"Ann", "Lee", "Acme", "1 High Street|Flat 2", "Leeds", "", "LS1", "UK", "0113", "0114"};
    TQVNAddress read;
    read.SetTabText(Fields(ten));
    EXPECT_EQ(read.FirstName, "Ann");
    EXPECT_EQ(read.Address, "1 High Street\r\nFlat 2");
    EXPECT_EQ(read.Fax, "0114");
    EXPECT_TRUE(read.Mobile.isEmpty() && read.Title.isEmpty() && read.Birthday.IsZero() && read.Sex.isEmpty());

    // An unreadable birthday becomes the zero date without spoiling the sex after it, which is
    // raised from "m" to "M".
    read.SetTabText(Fields(ten + QStringList{"0770", "Ms", "not a date", "m"}));
    EXPECT_EQ(read.Mobile, "0770");
    EXPECT_EQ(read.Title, "Ms");
    EXPECT_TRUE(read.Birthday.IsZero());
    EXPECT_EQ(read.Sex, "M");

    // Nine fields are too few: the record ends up empty and does not keep the values of the
    // previous read.
    read.SetTabText(Fields(ten.mid(0, 9)));
    EXPECT_TRUE(read.IsEmpty());
}

TEST(MemberAddress, ConvertsSexBirthdayAndAddressLines)
{
    // Case is ignored, but the text must match as a whole: "woman" contains "man" and still gives
    // no sex.
    const struct {
        const char* text;
        const char* sex;
    } cases[] = {{"female", "F"}, {"Male", "M"}, {"m", "M"}, {"woman", ""}, {"", ""}};
    for (const auto& [text, sex] : cases)
        EXPECT_EQ(TextToSex(QString(text)), sex) << text;

    TQVNAddress address;
    address.Sex = "f";
    EXPECT_EQ(address.GetSexText(), "Female");
    // An unknown text clears the sex set before it.
    address.SetSexText(u"x");
    EXPECT_EQ(address.GetSexText(), "");

    EXPECT_EQ(address.GetBirthdayText(), "");
    address.Birthday = DateTime(1980, 5, 17);
    const QString birthday = address.GetBirthdayText();
    // Zeroing the birthday between writing and reading proves that the last comparison sees a
    // parsed date and not the one set above. Taking the text from GetBirthdayText keeps the test
    // independent of the date format.
    address.SetBirthdayText(u"no date");
    EXPECT_TRUE(address.Birthday.IsZero());
    address.SetBirthdayText(birthday);
    EXPECT_EQ(address.Birthday, DateTime(1980, 5, 17)) << birthday;

    // A CR LF pair and a bare LF each count as one break.
    EXPECT_EQ(AddressLinesToText(u"1 High Street\r\nFlat 2\nBack door"), "1 High Street|Flat 2|Back door");
    EXPECT_EQ(AddressTextToLines(u"1 High Street|Flat 2", true), "1 High Street<BR>Flat 2");
    EXPECT_EQ(SkdFileName("/msgs/Group_3_Welcome.qvn"), "/msgs/Group_3_Welcome.skd");
    // The dot in the folder name is no extension, so ".skd" is added at the end and nothing is cut
    // off.
    EXPECT_EQ(SkdFileName("/msgs.d/Welcome"), "/msgs.d/Welcome.skd");
}

TEST(MemberAddress, TellsWhetherAnythingIsKnown)
{
    TQVNAddress address;
    // Spaces and line breaks alone do not count as an address.
    address.Address = " \r\n ";
    EXPECT_TRUE(address.IsEmpty());
    address.Birthday = DateTime(1980, 5, 17);
    EXPECT_FALSE(address.IsEmpty());
    // Without Clear the birthday would still make the record non-empty, and the check of the sex
    // would prove nothing.
    address.Clear();
    address.Sex = "M";
    EXPECT_FALSE(address.IsEmpty());
}

TEST(MemberAddress, SummarizesTheDetails)
{
    TQVNAddress companyOnly;
    companyOnly.Company = "Acme";
    companyOnly.Phone = "0113";
    // With no other address lines the company gets a label; in the full record below it heads the
    // indented block instead.
    EXPECT_EQ(companyOnly.GetSummaryText(true), "Company: Acme\r\n\r\nPhone: 0113");

    const TQVNAddress full = FullAddress();
    // Blank lines part the name, address and phone blocks, and no line break follows the last
    // line. Sex and birthday are not shown.
    EXPECT_EQ(full.GetSummaryText(true), "Title: Dr.\r\n"
                                         "FirstName: Ann\r\n"
                                         "LastName: O\"Lee\"\r\n"
                                         "\r\n"
                                         "     \"Acme\" Ltd\r\n"
                                         "     1 High Street\r\n"
                                         "     Flat 2\r\n"
                                         "     Leeds\r\n"
                                         "     West Yorkshire\r\n"
                                         "     LS1 1AA\r\n"
                                         "     United Kingdom\r\n"
                                         "\r\n"
                                         "Phone: 0113 496 0000\r\n"
                                         "Mobile: 07700 900000\r\n"
                                         "Fax: 0113 496 0001");
    // Passing false leaves out the name block, so the text opens with the address block.
    EXPECT_TRUE(full.GetSummaryText(false).startsWith("     \"Acme\" Ltd\r\n"));

    TQVNAddress nameOnly;
    nameOnly.LastName = "Lee";
    // The first name's label is written even when that name is empty.
    EXPECT_EQ(nameOnly.GetSummaryText(true), "FirstName: \r\nLastName: Lee");
}
