/*
 * Checks the searches and rewrites on HTML and mail text: picture sources, personalization tokens,
 * addresses, links, Word markup, titles and style blocks. The sample texts put matching cases next
 * to near misses, and rewrites are compared as whole texts, so an unwanted change elsewhere fails
 * too.
 */
#include "foundation/text_patterns.h"
#include "tests/support/program_test.h"

TEST(TextPatterns, FindsPictureSourcesInSearchOrder)
{
    // The page mixes letter case, a tag broken over two lines, quoted and unquoted sources, and an
    // empty one that must not be listed. Results are grouped by kind and not by position: images,
    // VML, then backgrounds, so back.jpg comes late although it stands first in the page.
    const QString html = "<BODY bgcolor=white BACKGROUND=\"back.jpg\">\r\n"
                         "<table><td background=\"cell.gif\">x</td></table>\r\n"
                         "<IMG alt=\"a\"\r\n src=\"one.png\" width=3><img src=two.png>\r\n"
                         "<v:imagedata src=\"vml.png\" o:title=\"\"/><img src=\"one.png\"><img src=\"\">";

    EXPECT_EQ(CollectImageSources(html, false), QStringList({"one.png", "one.png", "vml.png", "back.jpg", "cell.gif"}));
    // A quoted source that the unquoted search meets yields nothing, so nothing is listed twice by it.
    EXPECT_EQ(CollectImageSources(html, true),
              QStringList({"one.png", "one.png", "vml.png", "two.png", "back.jpg", "cell.gif"}));

    EXPECT_EQ(BodyBackgroundSource(html, false), "back.jpg");
    EXPECT_EQ(BodyBackgroundSource("<body background=plain.jpg>", false), "");
    EXPECT_EQ(BodyBackgroundSource("<body background=plain.jpg>", true), "plain.jpg");

    const ImageSources images = FindHtmlImageSources(html, {.IncludeImages = true});
    EXPECT_EQ(images.FirstSource, "one.png");
    EXPECT_EQ(images.Sources.size(), 3);
}

TEST(TextPatterns, ReadsAndStripsTokenSuffixes)
{
    // Suffixes add up as bits in either order: .ENC.LINK and .link.enc both give 3. A missing
    // closing percent sign does not hide the suffix and is not added. Encoding begins with Enc but
    // has no dot before it, so it belongs to the name.
    const struct {
        const char* token;
        int flags;
        const char* stripped;
    } cases[] = {
        {"%FIRSTNAME.UPCASE%", 8, "%FIRSTNAME%"},    {"%EMAIL.ENC.LINK%", 3, "%EMAIL%"},
        {"%email.link.enc%", 3, "%email%"},          {"%Field:City.TiCase%", 4, "%Field:City%"},
        {"%FIELD:Name.LOCASE", 16, "%FIELD:Name"},   {"%FIRSTNAME%", 0, "%FIRSTNAME%"},
        {"%FIELD:Encoding%", 0, "%FIELD:Encoding%"},
    };
    for (const auto& [token, flags, stripped] : cases) {
        EXPECT_EQ(TokenSuffixFlags(QString(token)).toInt(), flags) << token;
        EXPECT_EQ(StripTokenSuffixes(token), stripped) << token;
    }
}

TEST(TextPatterns, FindsPersonalizationTokens)
{
    QStringList tokens;
    EXPECT_TRUE(GetPersonalizationTokens("Dear %firstname%, see %FIELD:City.UPCASE% and %FIELD:Zip%!\r\n"
                                         "%Date+3d% %CurrentYear% 100% sure",
                                         &tokens, false));
    EXPECT_EQ(tokens, QStringList({"%firstname%", "%FIELD:City.UPCASE%", "%FIELD:Zip%", "%Date+3d%", "%CurrentYear%"}));

    tokens.clear();
    EXPECT_TRUE(GetPersonalizationTokens("%EMAIL.ENC.LINK% %LastName.TICASE%", &tokens, true));
    EXPECT_EQ(tokens, QStringList({"%EMAIL%", "%LastName%"}));

    // None of these counts as a token: a name broken by a line end, an unknown name, a lone
    // percent sign. Without a list the function just answers whether there is one.
    EXPECT_FALSE(GetPersonalizationTokens("%FIELD:Ci\r\nty% %UNKNOWN% 50%"));
    EXPECT_TRUE(GetPersonalizationTokens("%MemberID%"));
}

TEST(TextPatterns, ExtractsAddressesAndThenUids)
{
    // Results are appended, so the entry already there stays in front. UIDs follow all the
    // addresses although uid17 stands second in the text. The quote before ann and the plus before
    // lead are cut off, while the plus in ann+news and the apostrophe in o'brien are kept.
    QStringList found{"kept@before.org"};
    ExtractEmailAddressesFromText("From: 'ann+news@x.org' (uid17), o'brien@mail.example.co.uk;\r\n"
                                  "+lead@y.net and UID42 <bob.smith@z.com> no@domain",
                                  found, true);
    EXPECT_EQ(found, QStringList({"kept@before.org", "ann+news@x.org", "o'brien@mail.example.co.uk", "lead@y.net",
                                  "bob.smith@z.com", "uid17", "UID42"}));

    QStringList addressesOnly;
    ExtractEmailAddressesFromText("UID3 a@b.cd", addressesOnly, false);
    EXPECT_EQ(addressesOnly, QStringList({"a@b.cd"}));
}

TEST(TextPatterns, UnescapesAmpersandsOnlyInsideLinks)
{
    // A blank ends a bare link, so the entity after y.org/p stays, as does the one between Tom and
    // Jerry; both entities inside the href are replaced.
    EXPECT_EQ(UnescapeUrlAmpersands("Tom &amp; Jerry <a href=\"https://x.org/?a=1&amp;b=2&amp;c=3\">go</a> "
                                    "http://y.org/p &amp; q"),
              "Tom &amp; Jerry <a href=\"https://x.org/?a=1&b=2&c=3\">go</a> http://y.org/p &amp; q");

    // A match without its group 1 ends the work rather than running for ever.
    EXPECT_EQ(ReplaceFirstGroup(QRegularExpression("a(b)?"), "abac", "x"), "axac");
}

TEST(TextPatterns, CleansWordHtml)
{
    // A style attribute goes entirely when nothing is left in it; the span keeps font-size:10pt
    // because just its second property is removed. The empty o:p element stays.
    const QString word = "<p class=MsoNormal style=\"mso-margin-top-alt:auto\" lang=EN-GB>One<o:p></o:p></p>\n"
                         "<span style=\"font-size:10pt;mso-bidi-font-size:12pt\">Two</span>\n"
                         "<p style=\"MARGIN: 0cm 0cm 0pt; TEXT-AUTOSPACE: \">Three</p>";
    EXPECT_EQ(CleanWordHtml(word), "<p>One<o:p></o:p></p>\n"
                                   "<span style=\"font-size:10pt\">Two</span>\n"
                                   "<p>Three</p>");
    EXPECT_TRUE(HasWordParagraphTags(word));
    EXPECT_FALSE(HasWordParagraphTags(u"<p>plain</p>"));

    // A page whose style sheet names the class keeps it.
    const QString styled = "<style>p.MsoNormal {margin:0}</style><p class=MsoNormal>x</p>";
    EXPECT_EQ(CleanWordHtml(styled), styled);
}

TEST(TextPatterns, SetsTheTitleOnlyWhenItIsEmptyOrMissing)
{
    // An empty title is filled and one with text is kept. A missing title is put right after the
    // head tag, which is rewritten in capitals while the closing tag keeps its case. Without a
    // head the text comes back unchanged.
    const struct {
        const char* html;
        const char* expected;
    } cases[] = {
        {"<html><head><TITLE></TITLE></head>", "<html><head><title>News</title></head>"},
        {"<html><head><title>Kept</title></head>", "<html><head><title>Kept</title></head>"},
        {"<html><Head></Head>", "<html><HEAD><TITLE>News</TITLE></Head>"},
        {"no head at all", "no head at all"},
    };
    for (const auto& [html, expected] : cases)
        EXPECT_EQ(SetHtmlTitle(html, "News"), expected) << html;
}

TEST(TextPatterns, RemovesEachStyleBlockAndKeepsTheTextBetween)
{
    const QString html = "<html><head>\r\n<STYLE type=\"text/css\">\r\np {color:red}\r\n</Style>\r\n</head>"
                         "<body>Keep me<style>b{}</style> and me</body></html>";
    EXPECT_EQ(RemoveStyleBlocks(html), "<html><head>\r\n\r\n</head><body>Keep me and me</body></html>");
    // The replacement goes in once, after the head tag, and not where each block stood. The two
    // breaks before the closing head tag are those that surrounded the first block.
    EXPECT_EQ(RemoveStyleBlocks(html, "<link rel=x>"),
              "<html><HEAD>\r\n<link rel=x>\r\n\r\n</head><body>Keep me and me</body></html>");
}
