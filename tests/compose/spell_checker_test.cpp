/*
 * Checks which words the spell checker reports, what it skips, and how learned words, corrections
 * and live options reach the disk and other checkers. The fixture gives a checker one
 * personalization rule and the program's configuration, and its tests start from there. Where
 * lasting or shared state matters, a second checker or an IniFile reads it back instead of asking
 * the first object again. Tests that need real words stop at an ASSERT when no dictionary or
 * thesaurus opens, because a checker without a dictionary accepts every word.
 */
#include "compose/spell_checker.h"
#include "compose/spell_setup.h"
#include "compose/thesaurus.h"
#include "foundation/ini_file.h"
#include "foundation/settings/editor_settings.h"
#include "foundation/settings_folder.h"
#include "tests/support/program_test.h"

namespace {

// Turns spans into the words they cover, so a failed comparison prints words and not offsets.
QStringList WordsIn(const QString& text, const QList<WordSpan>& spans)
{
    QStringList words;
    for (const WordSpan& span : spans)
        words.append(text.mid(span.Start, span.Length));
    return words;
}

TEST(PersonalizationTokenRule, IgnoresTokensOfAtMost21CharactersCountedAfreshAfterColonsAndEquals)
{
    const TSpellCheckIgnorePersonalizationField rule;
    // A colon or an equals sign counts as the first character of the new run. So 21 letters pass
    // right after "%", 1 + 21 + 1 = 23, but after "%Field:" 20 pass, 1 + 5 + 1 + 20 + 1 = 28, and
    // 21 do not. In an unclosed token the line break is counted too: "%Unclosed" and the break
    // make 10.
    const struct {
        const char* text;
        int ignored;  ///< characters from the "%" on
    } cases[] = {
        {"%FirstName% rest", 11},
        {"%Field:Favourite_Colour% rest", 24},
        {"%CONDITION:Country=Canada% rest", 26},
        {"%%", 2},
        {"50% off", 0},                        // no token: a blank follows
        {"%a,b%", 0},                          // nor with a comma
        {"%First.Name%", 0},                   // nor with a full stop
        {"%abcdefghijklmnopqrstu%", 23},       // 21 characters
        {"%abcdefghijklmnopqrstuv%", 0},       // 22 characters
        {"%abcdefghijklmnopqrstuv", 0},        // 22 and no end
        {"%Field:abcdefghijklmnopqrst%", 28},  // the count starts again at ":"
        {"%Field:abcdefghijklmnopqrstu%", 0},
        {"%abcdefghij=abcdefghijklmnopqrst%", 33},
        {"%Unclosed token\n", 0},  // a blank before the line ends
        {"%Unclosed\nmore", 10},   // more than five characters to the end of the line
        {"%Abc\nmore", 0},         // too few before the line end, and the blank ends it
        {"100%", 0},
    };
    for (const auto& [text, ignored] : cases) {
        const QString line = QString::fromUtf8(text);
        // The rule is asked at the first percent sign, so "50% off" starts at index 2 and meets
        // the blank at once.
        EXPECT_EQ(rule.IgnoreLength(line, int(line.indexOf(u'%'))), ignored) << text;
    }
}

class SpellCheckerTest : public ProgramTest {
protected:
    SpellCheckerTest()
    {
        checker.AddIgnoreRule(&tokens);
        ConfigureSpellChecker(checker, true);
    }
    // Declared before the checker and so destroyed after it: the address given to AddIgnoreRule
    // stays valid as long as the checker lives.
    TSpellCheckIgnorePersonalizationField tokens;
    SpellChecker checker;
};

TEST_F(SpellCheckerTest, ReportsOnlyTheMisspeltWordsAndSkipsTokensAddressesAndCapitals)
{
    ASSERT_TRUE(checker.IsOpen()) << "no English dictionary on this machine";
    // A token may touch the next word, as in "Canada%Hello", without making that word wrong. The
    // 23 letters after the unclosed percent sign exceed the rule's limit, so they are reported as
    // an ordinary word, without the sign.
    const struct {
        const char* text;
        QStringList wrong;
    } cases[] = {
        {"Dear %FirstName%, teh offr is good.", {"teh", "offr"}},
        {"Your %Field:Favourite_Colour% hat", {}},
        {"%CONDITION:Country=Canada%Hello there%CONDITION:END%", {}},
        {"Get 50% off todya", {"todya"}},
        {"%Abcdefghijklmnopqrstuvw is long", {"Abcdefghijklmnopqrstuvw"}},
        {"Mail ann@example.org or see https://exmaple.org/pagge now", {}},
        {"NASA sent MP3 files; don't worry", {}},
        {"A line\nwith mistkes in it", {"mistkes"}},
    };
    for (const auto& [text, wrong] : cases) {
        const QString line = QString::fromUtf8(text);
        EXPECT_EQ(WordsIn(line, checker.Misspellings(line)), wrong) << text;
    }
    const QString text = "Good teh word, then mistkes.";
    const WordSpan first = checker.NextMisspelling(text, 0);
    EXPECT_EQ(text.mid(first.Start, first.Length), "teh");
    // From inside a word the check starts at that word.
    const WordSpan second = checker.NextMisspelling(text, first.Start + 5);
    // "teh" starts at 5, so this search began at 10, on the "o" of "word". That word is correct
    // and the search moves on.
    EXPECT_EQ(text.mid(second.Start, second.Length), "mistkes");
    EXPECT_EQ(checker.NextMisspelling(text, second.Start + second.Length).Length, 0);
    EXPECT_TRUE(checker.Suggestions("mistkes").contains("mistakes"));
}

TEST_F(SpellCheckerTest, TheUsersWordsAndCorrectionsLastAndReachEveryChecker)
{
    ASSERT_TRUE(checker.IsOpen());
    EXPECT_FALSE(checker.IsCorrect("Quorvanist"));
    ASSERT_TRUE(checker.AddWord("Quorvanist"));
    EXPECT_TRUE(checker.IsCorrect("Quorvanist"));
    // Read while the checker still exists: the word is in the file once AddWord has returned, not
    // first at shutdown.
    EXPECT_TRUE(ReadFile(checker.Configuration().UserWordsFile).contains("Quorvanist"));

    checker.IgnoreAll("zorbl");
    EXPECT_TRUE(checker.IsCorrect("zorbl"));

    // Two effects are checked below: a replacement that this checker keeps to itself, and a pair
    // in the AutoCorrect section of the learning file.
    checker.ChangeAll("recieve", "receive");
    EXPECT_EQ(checker.ChangeAllReplacement("recieve"), "receive");
    checker.LearnChange("wrold", "world");
    EXPECT_EQ(checker.Suggestions("wrold").value(0), "world");

    // Another checker of the program shares the words and the learned corrections, but not what one ignores.
    SpellChecker other;
    ConfigureSpellChecker(other, false);
    EXPECT_TRUE(other.IsCorrect("Quorvanist"));
    EXPECT_FALSE(other.IsCorrect("zorbl"));
    // The pair was learned in small letters; the suggestion takes over the capital of the word
    // asked about.
    EXPECT_EQ(other.Suggestions("Wrold").value(0), "World");
    EXPECT_TRUE(other.ChangeAllReplacement("recieve").isEmpty());

    // The learning file is the user's own in the settings folder, and a fresh program reads it again.
    const IniFile learning(GetSettingsFilePath(SpellUserName() + "_sp.adl"));
    EXPECT_EQ(learning.ReadString("AutoCorrect", "recieve"), "receive");
}

TEST_F(SpellCheckerTest, AutoCorrectionKeepsTheCapitalsAndCanBeTakenBack)
{
    ASSERT_TRUE(checker.IsOpen());
    // An empty result means nothing to correct. That holds for a correct word and also for a
    // misspelt one without a stored pair: "mistkes" gets a correction once ChangeAll has added
    // one.
    const struct {
        const char* typed;
        const char* corrected;
    } cases[] = {{"teh", "the"}, {"Teh", "The"}, {"TEH", "THE"}, {"house", ""}, {"mistkes", ""}};
    for (const auto& [typed, corrected] : cases)
        EXPECT_EQ(checker.AutoCorrection(typed), corrected) << typed;

    checker.ChangeAll("mistkes", "mistakes");
    EXPECT_EQ(checker.AutoCorrection("Mistkes"), "Mistakes");
    EXPECT_TRUE(checker.AutoCorrections().contains("teh=the"));
    ASSERT_TRUE(checker.RemoveAutoCorrection("teh"));
    ASSERT_TRUE(checker.RemoveAutoCorrection("mistkes"));
    EXPECT_TRUE(checker.AutoCorrection("teh").isEmpty());
    EXPECT_TRUE(checker.AutoCorrection("mistkes").isEmpty());
}

TEST_F(SpellCheckerTest, TheLiveStatesGoBetweenTheSettingsAndSpellIni)
{
    const QString ini = GetSettingsFilePath("Spell.ini");
    // Opens the file anew on each call, so the test sees what is on disk at that moment.
    const auto storedOptions = [&] { return IniFile(ini).ReadString("Spelling", "Options").toInt(); };

    // The settings' defaults: no live spelling, live correction.
    EXPECT_FALSE(checker.LiveSpelling);
    EXPECT_TRUE(checker.LiveCorrect);
    // The mask keeps the other option bits out of the comparison. Equality with LiveCorrect then
    // says two things: that bit is set and LiveSpelling is clear.
    EXPECT_EQ(storedOptions() & (SpellOption::LiveSpelling | SpellOption::LiveCorrect), SpellOption::LiveCorrect);

    ToggleLiveSpelling(checker);
    ToggleLiveSpellCorrect(checker);
    EXPECT_TRUE(Instance<TMessageEditorSettings>().UseLiveSpellChecking);
    EXPECT_FALSE(Instance<TMessageEditorSettings>().UseLiveAutoCorrect);
    EXPECT_EQ(storedOptions() & (SpellOption::LiveSpelling | SpellOption::LiveCorrect), SpellOption::LiveSpelling);

    // Quoted lines are never offered and always off, also when the file says otherwise.
    IniFile edited(ini);
    // The settings now say spelling on and correction off, and the file is made to say the
    // reverse. The new checker follows the file, so Spell.ini wins over the settings.
    edited.WriteString("Spelling", "Options",
                       QString::number(SpellOption::IgnoreQuotedLines | SpellOption::LiveCorrect));
    // Has to succeed before the next checker is configured, since that one reads the states from
    // the file.
    ASSERT_TRUE(edited.UpdateFile());
    SpellChecker again;
    ConfigureSpellChecker(again, false);
    EXPECT_FALSE(again.Configuration().Has(SpellOption::IgnoreQuotedLines));
    EXPECT_FALSE(again.Configuration().AvailableOptions & SpellOption::IgnoreQuotedLines);
    EXPECT_FALSE(again.LiveSpelling);
    EXPECT_TRUE(again.LiveCorrect);
}

TEST_F(SpellCheckerTest, WithoutADictionaryEveryWordPasses)
{
    SpellChecker bare;
    // Replaces the folder list with a folder the test puts nothing into, so a dictionary installed
    // on the machine is not found.
    bare.Configuration().DictionaryFolders = {Path("empty")};
    EXPECT_FALSE(bare.Open());
    EXPECT_TRUE(bare.Misspellings(QStringLiteral("teh offr")).isEmpty());
    EXPECT_EQ(bare.NextMisspelling(QStringLiteral("teh"), 0).Length, 0);
    EXPECT_FALSE(bare.AddWord("word"));
}

TEST(Thesaurus, GivesWordsOfLikeMeaning)
{
    Thesaurus thesaurus;
    ASSERT_TRUE(thesaurus.Open("en_US")) << "no English thesaurus on this machine";
    QStringList synonyms;
    // Collects the synonyms of every meaning, so it does not matter which one holds "glad". The
    // capital in "Happy" must not hinder the lookup.
    for (const ThesaurusMeaning& meaning : thesaurus.Lookup("Happy"))
        synonyms += meaning.Synonyms;
    EXPECT_TRUE(synonyms.contains("glad"));
    EXPECT_FALSE(synonyms.contains("unhappy"));  // an antonym
    EXPECT_TRUE(thesaurus.Lookup("qwxzv").isEmpty());
}

}  // namespace
