#include "foundation/country_list.h"
#include "foundation/entry_list_rules.h"
#include "tests/support/program_test.h"

using EntryListRules = ProgramTest;

TEST_F(EntryListRules, ConvertsEachKeptLineByTheOptions)
{
    using namespace EntryOption;
    const struct {
        QStringList lines;
        int options;
        QStringList expected;
    } cases[] = {
        {{"b", " a ", "", "  ", "B", "b"}, 0, {"a", "b"}},
        {{"b", " a ", "", "b"}, KeepAsTyped, {"b", " a ", "b"}},
        {{"News", "Team"}, LowerCase, {"news", "team"}},
        {{"News"}, UpperCase, {"NEWS"}},
        {{"example.org", "ann@example.org"}, AddressPattern, {"*@example.org", "ann@example.org"}},
        {{"example.org", "example", "*.example.net"}, DomainPattern, {"*.example", "*.example.net", "*example.org"}},
        {{"Please subscribe"}, WebSubmissionSubject, {"Please subscribe"}},
        {{"a,b"}, NoBlanks | NoBreakCharacters, {}},
        {{"a.b", "ab"}, NoBreakCharacters, {"ab"}},
    };
    prompts.Allow("break character");
    for (const auto& [lines, options, expected] : cases)
        EXPECT_EQ(ConvertEntryLines(lines, options), expected) << lines.join('|') << " with " << options;
}

TEST_F(EntryListRules, RefusesSubjectsThatStartWithACommandWord)
{
    prompts.Expect("cannot start with command strings");
    prompts.Expect("cannot start with command strings");
    EXPECT_EQ(ConvertEntryLines({"subscribe me", "Join list", "Please subscribe"}, EntryOption::WebSubmissionSubject),
              QStringList{"Please subscribe"});
}

TEST_F(EntryListRules, AsksBeforeConvertingAndSkipsTheLineOnCancel)
{
    using namespace EntryOption;
    // The blank rule goes before the break-character rule; a comma alone falls to the break characters.
    prompts.Expect("contains a space", Answer::Ok);
    prompts.Expect("contains a space", Answer::Cancel);
    prompts.Expect("break character");
    EXPECT_EQ(ConvertEntryLines({"my group", "other one", "a,b"}, NoBlanks | NoBreakCharacters),
              QStringList{"my_group"});

    prompts.Expect("comma or an apostrophe", Answer::Ok);
    prompts.Expect("contains a space", Answer::Ok);
    EXPECT_EQ(ConvertEntryLines({"Ann's, list"}, NoCommasOrApostrophes | NoBlanks | UpperCase),
              QStringList{"ANN_S__LIST"});
}

TEST_F(EntryListRules, SplitsAndJoinsTheCommaTextOfAControl)
{
    EXPECT_EQ(SplitEntriesText("a,b,c"), (QStringList{"a", "b", "c"}));
    EXPECT_TRUE(SplitEntriesText("").isEmpty());
    EXPECT_EQ(JoinEntriesText({"a", "b"}), "a,b");
}

TEST_F(EntryListRules, TheShippedCountryListIsSortedAndReadOnce)
{
    QStringList countries{"left over"};
    GetCountryList(countries);
    ASSERT_GT(countries.size(), 200);
    EXPECT_TRUE(countries.contains("Germany"));
    EXPECT_TRUE(countries.contains("Bolivia")) << "the short names people use";
    EXPECT_FALSE(countries.contains("left over"));
    EXPECT_EQ(countries.first(), "Afghanistan");
    EXPECT_LT(countries.indexOf("Åland Islands"), countries.indexOf("Albania"));
    EXPECT_TRUE(Instance<CountryListCache>().Loaded);

    Instance<CountryListCache>().Names = {"Only"};
    GetCountryList(countries);
    EXPECT_EQ(countries, QStringList{"Only"});
}
