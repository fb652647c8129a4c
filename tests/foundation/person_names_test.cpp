/*
 * Checks the routines that capitalize personal names, tell the case of a text, turn "last, first"
 * round and split a full name into first and last name. The tables send one input through related
 * routines or flags, so that the rows show where their results part.
 */
#include "foundation/person_names.h"
#include "tests/support/program_test.h"

TEST(PersonNames, CapitalizesNames)
{
    // The three routines differ on prefixes and capitals. "de la Cruz" becomes "De la Cruz" as a
    // last name, stays as it is as a first name and becomes "De La Cruz" in proper case. "IBM"
    // survives just as a last name, while the mixed case of "McDonald" is kept by all three.
    const struct {
        const char* name;
        const char* lastName;
        const char* firstName;
        const char* properCase;
    } cases[] = {
        {"mary-ann o'neil", "Mary-Ann O'neil", "Mary-Ann O'neil", "Mary-Ann O'neil"},
        {"VAN DER BERG", "Van Der Berg", "Van Der Berg", "Van Der Berg"},
        {"IBM", "IBM", "Ibm", "Ibm"},
        {"McDonald", "McDonald", "McDonald", "McDonald"},
        {"de la Cruz", "De la Cruz", "de la Cruz", "De La Cruz"},
        {"jean luc", "Jean Luc", "Jean Luc", "Jean Luc"},
        {"jean-Luc dupont", "Jean-Luc Dupont", "jean-Luc Dupont", "Jean-Luc Dupont"},
        {"", "", "", ""},
    };
    for (const auto& [name, lastName, firstName, properCase] : cases) {
        EXPECT_EQ(CapitalizeName(QString(name)), lastName) << name;
        EXPECT_EQ(CapitalizeFirstName(QString(name)), firstName) << name;
        EXPECT_EQ(ProperCaseName(QString(name)), properCase) << name;
    }
    // Outer spaces go, the letter after a period is raised and the inner capital of "mcLee" is
    // kept.
    EXPECT_EQ(ProperCaseName(u"  ann.mcLee "), "Ann.McLee");
}

TEST(PersonNames, TellsTheCaseOfAText)
{
    EXPECT_TRUE(IsAllLowerCase(u"ann lee"));
    EXPECT_FALSE(IsAllLowerCase(u"Ann"));
    // A text without letters is neither lower case nor upper case, as "- 2" shows again below.
    EXPECT_FALSE(IsAllLowerCase(u"123"));
    EXPECT_TRUE(IsAllUpperCase(u"ANN-LEE 2"));
    EXPECT_FALSE(IsAllUpperCase(u"- 2"));
    EXPECT_TRUE(StartsWithSurnamePrefix(u"Van der Berg"));
    EXPECT_TRUE(StartsWithSurnamePrefix(u"de Vries"));
    // A prefix must be a word of its own; the "Van" that begins "Vandenberg" does not count.
    EXPECT_FALSE(StartsWithSurnamePrefix(u"Vandenberg"));
}

TEST(PersonNames, NormalizesLastNameCommaFirstName)
{
    // In the guarded rows, several words before the comma are turned round when they begin with a
    // surname prefix. "Ann Lee, PhD" and "Lee Jr., Ann" therefore stay as they are.
    const struct {
        const char* text;
        bool guardPrefixes;
        const char* expected;
    } cases[] = {
        {"lee, ann", false, "Ann Lee"},         {"lee, ann", true, "Ann Lee"},
        {"\"Lee, Ann\"", false, "Ann Lee"},     {"van der Berg, Jan", true, "Jan Van der Berg"},
        {"Ann Lee, PhD", true, "Ann Lee, PhD"}, {"Lee Jr., Ann", true, "Lee Jr., Ann"},
        {"ann lee", true, "Ann Lee"},           {"ANN", false, "ANN"},
    };
    for (const auto& [text, guardPrefixes, expected] : cases)
        EXPECT_EQ(NormalizeFullName(QString(text), guardPrefixes), expected) << text;
    EXPECT_EQ(MakeFullName(u" ann ", u" smith-jones "), "Ann Smith-Jones");
    // An empty first name leaves no space in front of the last name.
    EXPECT_EQ(MakeFullName(u"", u"lee"), "Lee");
}

TEST(PersonNames, SplitsFullNames)
{
    // Titles are dropped, and keepInitials decides whether initials may serve as a first name: "J.
    // Smith" gives "" or "J.". A surname starts at its prefix, so "Anna Maria de Vries" gives
    // "Anna" and "De Vries", and the middle name is lost. A last name of one letter is dropped, as
    // in "Ann L".
    const struct {
        const char* text;
        bool keepInitials;
        const char* first;
        const char* last;
    } cases[] = {
        {"Dr. John Smith", false, "John", "Smith"},
        {"Mrs. ann lee", false, "Ann", "Lee"},
        {"Mr Smith", false, "", "Smith"},
        {"The Beatles", false, "", ""},
        {"J. Smith", false, "", "Smith"},
        {"J. Smith", true, "J.", "Smith"},
        {"J.Smith", false, "", "Smith"},
        {"A.B. Smith", false, "", "Smith"},
        {"A.B. Smith", true, "A.B.", "Smith"},
        {"Jan van der Berg", false, "Jan", "Van der Berg"},
        {"Anna Maria de Vries", false, "Anna", "De Vries"},
        {"berg, jan", false, "Jan", "Berg"},
        {"ann", false, "Ann", ""},
        {"Al", false, "", ""},
        {"user-123", false, "", ""},
        {"Ann L", false, "Ann", ""},
        {"  ", false, "", ""},
    };
    for (const auto& [text, keepInitials, first, last] : cases) {
        const FullNameParts parts = SplitFullName(QString(text), keepInitials);
        EXPECT_EQ(parts.First, first) << text;
        EXPECT_EQ(parts.Last, last) << text;
    }
    EXPECT_EQ(ExtractFirstName(u"J. Smith", true), "J.");
    EXPECT_EQ(ExtractLastName(u"J. Smith"), "Smith");
}
