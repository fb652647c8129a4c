/*
 * Checks the language table and the lookups built on it. FillLanguageList gives either codes or
 * names in the same order, so one index pairs a code with its name. The lookups share one
 * LanguageLookupCache, which the last test alters to tell a cached answer from one read from the
 * table.
 */
#include "foundation/languages.h"
#include "tests/support/program_test.h"

TEST(Languages, KeepsTheTableAsStored)
{
    QStringList codes;
    QStringList names;
    FillLanguageList(codes, true);
    FillLanguageList(names, false);
    ASSERT_EQ(codes.size(), 69);
    ASSERT_EQ(names.size(), 69);
    EXPECT_EQ(codes.first() + names.first(), u"afAfrikaans");
    EXPECT_EQ(codes.last() + names.last(), u"zuZulu");
    EXPECT_EQ(codes.indexOf("fp"), names.indexOf("Flilipino"));
    EXPECT_EQ(codes.indexOf("ji"), names.indexOf("Yiddish"));
    EXPECT_EQ(codes.indexOf("sx"), names.indexOf("Sutu"));
    EXPECT_EQ(codes.indexOf("rm"), names.indexOf("Rhaeto-Romanic"));
}

class LanguageLookups : public ProgramTest {};

TEST_F(LanguageLookups, FindsCodesAndNames)
{
    // An unknown name falls back to the default code cut to two characters ("deu" gives "de"),
    // while an unknown two-letter text such as "QQ" comes back unchanged.
    const struct {
        QString actual;
        const char16_t* expected;
    } cases[] = {
        {LanguageCodeToName(u"EN"), u"English"},
        {LanguageCodeToName(u"english"), u"English"},
        {LanguageCodeToName(u"qq"), u""},
        {LanguageCodeToName(u""), u""},
        {LanguageToCode(u"english", u"de"), u"en"},
        {LanguageToCode(u"Klingon", u"deu"), u"de"},
        {LanguageToCode(u"QQ", u"de"), u"QQ"},
        {LanguageToCode(u"e", u"de"), u"de"},
        {LanguageToCode(u"", u""), u""},
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual, QString::fromUtf16(expected));
}

TEST_F(LanguageLookups, AnswersARepeatedLookUpFromTheCache)
{
    EXPECT_EQ(LanguageToCode(u"French", u"en"), u"fr");
    LanguageLookupCache& cache = Instance<LanguageLookupCache>();
    EXPECT_EQ(cache.Code, u"fr");
    // Only the cache can know this name now.
    cache.Name = "Franzoesisch";
    EXPECT_EQ(LanguageCodeToName(u"fr"), u"Franzoesisch");
    EXPECT_EQ(LanguageToCode(u"Franzoesisch", u"en"), u"fr");
    // The cached code is compared with its case, so "FR" misses the entry for "fr", and the
    // table's name replaces the altered one.
    EXPECT_EQ(LanguageCodeToName(u"FR"), u"French");
    EXPECT_EQ(cache.Name, u"French");
}
