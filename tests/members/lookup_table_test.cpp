/*
 * Tests the lookup table that answers questions about countries, languages and top-level domains,
 * and the guessing of a member's country and language from the mail address. The first tests ask
 * the table that comes with the program; later ones put a small table or a broken file in its
 * place through SetFileName. A guess goes from the domain's ending to a country and from there to
 * a language, so the second answer rests on the first.
 */
#include "foundation/settings/database_settings.h"
#include "members/country_guess.h"
#include "members/lookup_table.h"
#include "store/database.h"
#include "tests/support/program_test.h"

using testing::Contains;
using testing::ElementsAre;
using testing::Not;

namespace {

struct Row {
    LookupType Type;
    const char* Key;
    const char* Value;
};

class LookupTableTest : public ProgramTest {
protected:
    /// A table of these rows, in this order, in place of the shipped one.
    void UseTable(const QList<Row>& rows)
    {
        const QString fileName = Path("Lookup.dat");
        {
            // The inner block ends the life of the Database object before the lookup table is
            // pointed at the file.
            Database database;
            database.OpenFile(fileName);
            // NOCASE lets a key match in capitals or small letters, so where two rows have keys
            // such as XY and xy, their order decides which one answers.
            database.Execute(R"(CREATE TABLE "Lookup" ("Index" INTEGER PRIMARY KEY AUTOINCREMENT, "Type" INTEGER,
                                "Lookup" TEXT COLLATE NOCASE, "Value" TEXT COLLATE NOCASE))");
            for (const Row& row : rows)
                database.Execute(R"(INSERT INTO "Lookup" ("Type", "Lookup", "Value") VALUES (?, ?, ?))",
                                 {static_cast<int>(row.Type), row.Key, row.Value});
        }
        Instance<LookupTable>().SetFileName(fileName);
    }
};

// The shipped table

TEST_F(LookupTableTest, TheShippedTableKnowsCountriesOfTopLevelDomains)
{
    // ORG and NET are known endings without a country, and ZZ is not found; both kinds give an
    // empty text.
    const struct {
        const char* tld;
        const char* country;
    } cases[] = {{"DE", "Germany"},
                 {"de", "Germany"},
                 {"FR", "France"},
                 {"UK", "United Kingdom"},
                 {"GB", "United Kingdom"},
                 {"US", "USA"},
                 {"EDU", "USA"},
                 {"JP", "Japan"},
                 {"BR", "Brazil"},
                 {"CH", "Switzerland"},
                 {"XN--P1AI", "Russia"},
                 {"EU", "European Union"},
                 {"COM", "USA"},
                 {"ORG", ""},
                 {"NET", ""},
                 {"ZZ", ""}};
    for (const auto& [tld, country] : cases)
        EXPECT_EQ(GetCountryOfTLD(tld), country) << tld;
}

TEST_F(LookupTableTest, TheShippedTableKnowsLanguagesOfCountriesUnderAnyOfTheirNames)
{
    // A country is found under its English name, its own name or a code, so the language does not
    // depend on how a member wrote it. An unknown name gives an empty text.
    const struct {
        const char* country;
        const char* language;
    } cases[] = {{"Germany", "German"},     {"germany", "German"},
                 {"Deutschland", "German"}, {"DE", "German"},
                 {"Austria", "German"},     {"Österreich", "German"},
                 {"ÖSTERREICH", "German"},  {"France", "French"},
                 {"Spain", "Spanish"},      {"España", "Spanish"},
                 {"Brazil", "Portuguese"},  {"Japan", "Japanese"},
                 {"Netherlands", "Dutch"},  {"Sweden", "Swedish"},
                 {"Italy", "Italian"},      {"United Kingdom", "English"},
                 {"UK", "English"},         {"United States", "English"},
                 {"USA", "English"},        {"Russia", "Russian"},
                 {"China", "Chinese"},      {"Atlantis", ""}};
    for (const auto& [country, language] : cases)
        EXPECT_EQ(GetLanguageOfCountry(country), language) << country;
}

TEST_F(LookupTableTest, CountriesAreTheSameUnderTheirOtherNamesAndCodes)
{
    // Either name may be an alias, and their order does not matter. A name without a known
    // language, such as Atlantis, still equals itself, while an empty name does not equal Germany.
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {{"Germany", "GERMANY", true},
                 {"Germany", "Deutschland", true},
                 {"Deutschland", "Germany", true},
                 {"Germany", "DE", true},
                 {"Germany", "deu", true},
                 {"Switzerland", "Suisse", true},
                 {"USA", "United States", true},
                 {"USA", "US", true},
                 {"United Kingdom", "UK", true},
                 {"Österreich", "austria", true},
                 {"Côte d'Ivoire", "Ivory Coast", true},
                 {"Germany", "Austria", false},
                 {"Germany", "", false},
                 {"Atlantis", "Atlantis", true},
                 {"Atlantis", "Germany", false}};
    for (const auto& [a, b, same] : cases)
        EXPECT_EQ(IsSameCountry(a, b), same) << a << " / " << b;
    // The name that was asked for is not repeated among its aliases.
    EXPECT_EQ(GetCountryAliases("Germany"), "DE,DEU,Federal Republic of Germany,Deutschland");
}

TEST_F(LookupTableTest, TheShippedTableKnowsEveryTopLevelDomain)
{
    const QStringList all = GetTLDList(false);
    EXPECT_GT(all.size(), 1400);
    for (const char* tld : {"COM", "NET", "ORG", "DE", "UK", "MUSEUM", "APP", "XN--P1AI"})
        EXPECT_THAT(all, Contains(tld));
    EXPECT_THAT(GetTLDList(true), Not(Contains("XN--P1AI")));

    const struct {
        // An address without a dot in its domain, or with nothing after the last dot, counts as
        // known, as there is no ending to look up. The false cases have an ending that the table
        // does not hold.
        const char* address;
        bool known;
    } cases[] = {{"ann@example.com", true},    {"ann@example.DE", true},      {"ann@example.museum", true},
                 {"ann@example.xyzzy", false}, {"ann@example.c", false},      {"ann@localhost", true},
                 {"ann@example.", true},       {"ann@example.xn--p1ai", true}};
    for (const auto& [address, known] : cases)
        EXPECT_EQ(EmailAddressHasKnownTLD(address), known) << address;
}

// Guessing

TEST_F(LookupTableTest, GuessesCountryAndLanguageFromTheAddress)
{
    const struct {
        const char* address;
        bool guessCountry;
        bool guessLanguage;
        const char* countryIn;
        const char* languageIn;
        const char* country;
        const char* language;
    } cases[] = {
        {"ann@example.de", true, true, "", "", "Germany", "German"},
        {"ann@example.co.uk", true, true, "", "", "United Kingdom", "English"},
        {"ann@example.com", true, true, "", "", "USA", "English"},
        {"ann@example.fr", true, false, "", "Dutch", "France", "Dutch"},
        {"ann@example.fr", false, true, "Spain", "", "Spain", "Spanish"},
        // A domain without a country takes the country away, and with it the language guess.
        {"ann@example.org", true, true, "France", "German", "", "German"},
        {"ann@example.zz", true, false, "France", "", "", ""},
        // Free-mail domains keep the country that came in; the guessed language stays.
        {"ann@gmail.com", true, true, "France", "", "France", "English"},
        {"ann@GMAIL.COM", true, false, "", "", "", ""},
        {"ann@example.de", false, false, "France", "Dutch", "France", "Dutch"},
        // Without a top-level domain the country stays, and gives the language.
        {"", true, true, "France", "Dutch", "France", "French"},
    };
    for (const auto& [address, guessCountry, guessLanguage, countryIn, languageIn, country, language] : cases) {
        CountryGuess guess{.GuessTheCountry = guessCountry,
                           .Country = countryIn,
                           .GuessTheLanguage = guessLanguage,
                           .Language = languageIn};
        GuessCountry(address, guess);
        EXPECT_EQ(guess.Country, country) << address;
        EXPECT_EQ(guess.Language, language) << address;
    }
}

TEST_F(LookupTableTest, TheDomainsThatGiveNoCountryComeFromTheSettings)
{
    // The setting replaces the default choice, so gmail.com now gives USA. Its entries match
    // whatever their case and the space after the comma, and only as whole domains: example.de
    // still gives Germany although mail.example.de is listed.
    Instance<TDatabaseSettings>().DontGuessCountryForDomains = "mail.example.de, Post.Example.fr";
    const struct {
        const char* address;
        const char* country;
    } cases[] = {{"ann@mail.example.de", "Spain"},
                 {"ann@post.example.fr", "Spain"},
                 {"ann@example.de", "Germany"},
                 {"ann@gmail.com", "USA"}};
    for (const auto& [address, country] : cases) {
        CountryGuess guess{.GuessTheCountry = true, .Country = "Spain"};
        GuessCountry(address, guess);
        EXPECT_EQ(guess.Country, country) << address;
    }
}

// Tables of our own

TEST_F(LookupTableTest, TheFirstRowOfAKeyAnswersAndOnlyCapitalsAreBuiltIn)
{
    // The first two rows both match xy, and the earlier one answers. USA and COM in capitals are
    // answered without this table, which holds Testish for usa and no row for COM; Usa and com do
    // go to the table and give Testish and an empty text.
    UseTable({{LookupType::CountryOfTld, "XY", "Testland"},
              {LookupType::CountryOfTld, "xy", "Otherland"},
              {LookupType::LanguageOfCountry, "usa", "Testish"},
              {LookupType::LanguageOfCountry, "Testland", "Testish"}});
    EXPECT_EQ(GetCountryOfTLD("xy"), "Testland");
    EXPECT_EQ(GetLanguageOfCountry("USA"), "English");
    EXPECT_EQ(GetLanguageOfCountry("Usa"), "Testish");
    EXPECT_EQ(GetCountryOfTLD("COM"), "USA");
    EXPECT_EQ(GetCountryOfTLD("com"), "");
}

TEST_F(LookupTableTest, TheListOfDomainsLeavesOutOnlyLongInternationalisedOnes)
{
    // With true only the first row is dropped: XN-ABC has a single hyphen and xn--p1ai is in small
    // letters, and both stay. The CountryOfTld row adds nothing, so DE comes once, from the last
    // row. The result keeps the order and spelling of the table.
    UseTable({{LookupType::KnownTld, "XN--P1AI", "1"},
              {LookupType::KnownTld, "COM", "1"},
              {LookupType::CountryOfTld, "DE", "Germany"},
              {LookupType::KnownTld, "XN-ABC", "1"},
              {LookupType::KnownTld, "xn--p1ai", "1"},
              {LookupType::KnownTld, "DE", "1"}});
    EXPECT_THAT(GetTLDList(false), ElementsAre("XN--P1AI", "COM", "XN-ABC", "xn--p1ai", "DE"));
    EXPECT_THAT(GetTLDList(true), ElementsAre("COM", "XN-ABC", "xn--p1ai", "DE"));
}

TEST_F(LookupTableTest, AMissingOrDamagedTableWarnsAtEachAttemptAndAnswersNothing)
{
    // The empty content stands for a missing file, as nothing is written for it; the second round
    // writes a file that is no database.
    for (const QByteArray& content : {QByteArray(), QByteArray("This is no table at all, only some text.")}) {
        const QString fileName = Path("Missing/Lookup.dat");
        if (!content.isEmpty())
            WriteFile(fileName, content);
        Instance<LookupTable>().SetFileName(fileName);
        // Four warnings for the four calls below: a failed opening is not remembered but tried
        // again by the next question.
        for (int attempt = 0; attempt < 4; ++attempt)
            prompts.Expect("An error was encountered opening your lookup table: ");

        CountryGuess guess{.GuessTheCountry = true, .Country = "Spain", .GuessTheLanguage = true};
        GuessCountry("ann@example.de", guess);
        EXPECT_EQ(guess.Country, "");
        EXPECT_EQ(guess.Language, "");
        // With no list of endings to compare with, even xyzzy counts as known, so a damaged table
        // does not make this address look wrong.
        EXPECT_TRUE(EmailAddressHasKnownTLD("ann@example.xyzzy"));
        EXPECT_THAT(GetTLDList(false), ElementsAre());
        EXPECT_FALSE(IsSameCountry("Germany", "Deutschland"));
    }
}

}  // namespace
