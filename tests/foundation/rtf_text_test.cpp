/*
 * Checks that RtfToPlainText keeps the readable text of a rich text, drops font tables, colours,
 * pictures and the final paragraph break, and returns plain text unchanged.
 */
#include "foundation/rtf_text.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

TEST(RtfText, KeepsTheTextAndDropsTheTablesAndPictures)
{
    const struct {
        const char* rtf;
        const char* text;
    } cases[] = {
        {R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\colortbl;\red0\green0\blue0;}\f0\fs20 Dear Anna,\par Thanks.\par})",
         "Dear Anna,\nThanks."},
        {R"({\rtf1 Caf\'e9 \u8364?5\tab x{\*\generator Writer;}{\pict\pngblip 89504e47}\line end})",
         "Caf\u00e9 \u20ac5\tx\nend"},
        {R"({\rtf1 Braces \{ and \} and \\ stay})", "Braces { and } and \\ stay"},
        {"Plain text is no rich text", "Plain text is no rich text"},
    };
    for (const auto& [rtf, text] : cases)
        EXPECT_EQ(RtfToPlainText(QString::fromUtf8(rtf)), QString::fromUtf8(text)) << rtf;
}
