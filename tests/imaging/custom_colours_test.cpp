/*
 * Checks that the sixteen custom colours survive being written as text and read back, and that a
 * line that cannot be read leaves its slot at the fallback colour.
 */
#include "imaging/custom_colours.h"

#include <gtest/gtest.h>

namespace {

TEST(CustomColoursTest, TheTextRoundTripsAndUnreadableLinesKeepTheirSlot)
{
    CustomColours white;
    white.fill(0xFFFFFF);
    const CustomColours defaults = ReadCustomColours(DefaultCustomColoursText(), white);
    EXPECT_EQ(defaults[0], 0xD670DAu);
    EXPECT_EQ(defaults[15], 0x1E69D2u);
    EXPECT_EQ(CustomColoursText(defaults), DefaultCustomColoursText());
    EXPECT_TRUE(DefaultCustomColoursText().startsWith("ColorA=D670DA\nColorB=8B3D48\n"));

    // Lower case, a carriage return and a missing final newline are accepted; a 0x prefix, a sign,
    // seven digits, a missing equals sign or an empty value are not.
    const CustomColours read = ReadCustomColours("colorc=12ab\r\nColorB=0x1234\nColorQ=123456\nColorD=-12\n"
                                                 "ColorE=1234567\nColorF\nColorG=\nColorH=00000F",
                                                 white);
    EXPECT_EQ(read[2], 0x12ABu);
    EXPECT_EQ(read[7], 0x0Fu);
    for (int slot : {1, 3, 4, 5, 6})
        EXPECT_EQ(read[slot], 0xFFFFFFu) << slot;
    EXPECT_TRUE(CustomColoursText(read).contains("ColorC=0012AB\nColorD=FFFFFF\n"));
}

}  // namespace
