#include "foundation/registry.h"
#include "foundation/scrambler.h"
#include "foundation/scrambler_settings.h"
#include "tests/support/program_test.h"

namespace {

void SetScramblerValues(const char* startKey, const char* multiplier, const char* addend)
{
    VendorRegWrite("Quorvane", {}, ScramblerSettings::kStartKeyName, startKey);
    VendorRegWrite("Quorvane", {}, ScramblerSettings::kMultiplierName, multiplier);
    VendorRegWrite("Quorvane", {}, ScramblerSettings::kAddendName, addend);
}

}  // namespace

using Scrambler = ProgramTest;

TEST_F(Scrambler, EveryTextComesBack)
{
    for (const char* text : {"", "a", "secret password", "Ünïcödé 😀", "=;[]~\t"}) {
        const QString scrambled = ScrambleText(text);
        EXPECT_EQ(scrambled.size(), 2 * QByteArray(text).size()) << text;
        EXPECT_EQ(scrambled, scrambled.toUpper()) << text;
        EXPECT_EQ(UnscrambleText(scrambled), text);
    }
    EXPECT_NE(ScrambleText("secret password").toLatin1(), QByteArray("secret password").toHex().toUpper());
    EXPECT_EQ(UnscrambleText("ABC"), "");
}

TEST_F(Scrambler, TakesItsValuesFromTheRegistryOnce)
{
    // With a multiplier and addend of 0 the key is 0 after the first byte: only that byte is mixed, with the high
    // byte of the starting key.
    SetScramblerValues("256", "0", "0");
    EXPECT_EQ(ScrambleText("AB"), "4042");
    EXPECT_EQ(UnscrambleText("4042"), "AB");
    // A pair that is no number counts as 0, which then mixes with the key.
    EXPECT_EQ(UnscrambleText("zz41"), QString(QChar(1)) + "A");

    SetScramblerValues("0", "0", "0");
    EXPECT_EQ(ScrambleText("AB"), "4042") << "the values of the start stay for the run";
}

TEST_F(Scrambler, UnusableValuesTakeTheDefaults)
{
    const QString withDefaults = [] {
        ProgramState fresh;
        return ScrambleText("secret");
    }();
    SetScramblerValues("65536", "-1", "many");
    EXPECT_EQ(ScrambleText("secret"), withDefaults);
}

TEST(MaskText, HidesEveryCharacterOrHalf)
{
    EXPECT_EQ(MaskText("abcde"), "*****");
    EXPECT_EQ(MaskText("abcde", true), "***");
    EXPECT_EQ(MaskText("abcd", true), "**");
    EXPECT_EQ(MaskText("", true), "");
}
