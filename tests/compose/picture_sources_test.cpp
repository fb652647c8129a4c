/*
 * Checks how picture references in HTML are rewritten for a message. SetImageSources turns local
 * paths into content ids or bare file names, leaves web addresses, data URIs and merge fields as
 * they are, and drops base tags. ReplaceSubMatches, a general replace with an exclusion pattern,
 * is tested on plain words.
 */
#include "compose/picture_sources.h"

#include <gtest/gtest.h>

namespace {

TEST(PictureSources, LocalPicturesBecomeContentIdsOrBareNames)
{
    const struct {
        const char* html;
        const char* toContentId;
        const char* withBlanks;
        const char* bareName;
    } cases[] = {
        {R"(<img alt="x" src="C:/pics/My Photo.jpg" width=3>)", R"(<img alt="x" src="cid:My_Photo.jpg" width=3>)",
         R"(<img alt="x" src="cid:My Photo.jpg" width=3>)", R"(<img alt="x" src="My Photo.jpg" width=3>)"},
        {R"(<IMG SRC="/home/ann/httpdocs/a%20b.png">)", R"(<IMG SRC="cid:a_b.png">)", R"(<IMG SRC="cid:a%20b.png">)",
         R"(<IMG SRC="a%20b.png">)"},
        {R"(<table background=pics/back.gif><tr>)", R"(<table background="cid:back.gif"><tr>)",
         R"(<table background="cid:back.gif"><tr>)", R"(<table background="back.gif"><tr>)"},
        {R"(<body bgcolor=red background="../paper.jpg">)", R"(<body bgcolor=red background="cid:paper.jpg">)",
         R"(<body bgcolor=red background="cid:paper.jpg">)", R"(<body bgcolor=red background="paper.jpg">)"},
    };
    // The second argument chooses between a content id and the bare name, the third turns blanks
    // into underscores. With both set, a%20b.png becomes cid:a_b.png, so the escaped blank counts
    // as a blank; without the third, the name stays as written. An unquoted attribute value gains
    // quotes in each mode.
    for (const auto& [html, toContentId, withBlanks, bareName] : cases) {
        EXPECT_EQ(SetImageSources(html, true, true), toContentId) << html;
        EXPECT_EQ(SetImageSources(html, true, false), withBlanks) << html;
        EXPECT_EQ(SetImageSources(html, false, false), bareName) << html;
    }
}

TEST(PictureSources, SourcesThatAreNoLocalFilesStay)
{
    for (const char* html :
         {R"(<img src="http://example.org/a/b.png">)", R"(<img src="HTTPS://example.org/b.png">)",
          R"(<img src="ftp://files.example.org/b.png">)", R"(<img src="data:image/png;base64,iVBORw0KGgo=">)",
          R"(<img src="%Field:Photo%">)", R"(<td background="https://example.org/bg.gif">)"})
        EXPECT_EQ(SetImageSources(html, true, true), html) << html;
}

TEST(PictureSources, BaseTagsAreRemoved)
{
    EXPECT_EQ(SetImageSources(R"(<head><BASE href="file:///C:/pics/"><title>t</title></head>)", true, true),
              "<head><title>t</title></head>");
}

TEST(PictureSources, ReplaceSubMatchesKeepsExcludedMatches)
{
    const QRegularExpression words(R"((\w)(\w*))");
    // Returns the text for the whole match, not just for group 1; that is why bob becomes Bob and
    // not Bobob.
    const auto upper = [](const QRegularExpressionMatch& m) { return m.captured(1).toUpper() + m.captured(2); };
    // The flag sets the sense of the exclusion pattern: with true the words that start with a are
    // kept, with false they are the only ones replaced.
    EXPECT_EQ(ReplaceSubMatches("ann and bob", words, 1, QRegularExpression("^a"), true, upper), "ann and Bob");
    EXPECT_EQ(ReplaceSubMatches("ann and bob", words, 1, QRegularExpression("^a"), false, upper), "Ann And bob");
    // The pattern has two groups, so index 3 names none and the text comes back unchanged.
    EXPECT_EQ(ReplaceSubMatches("ann", words, 3, QRegularExpression(), true, upper), "ann");
}

}  // namespace
