#include "foundation/html_text.h"
#include "tests/support/program_test.h"

TEST(HtmlText, FindsTagsAsWrittenInUpperOrLowerCase)
{
    EXPECT_EQ(FindTextAnyCase(u"<Body", u"x <BODY> <body>"), 2);
    EXPECT_EQ(FindTextAnyCase(u"<Body", u"x <BODY> <body>", 3), 9);
    EXPECT_EQ(FindTextAnyCase(u"<Body", u"x <bOdY>"), -1);
    EXPECT_EQ(FindHtmlTag(u"  <Html lang=en>"), 2);
    EXPECT_EQ(FindHtmlTag(u"<hTml>"), -1);

    EXPECT_EQ(GetHtmlTagText("<TITLE>News</TITLE>", "title"), "News");
    EXPECT_EQ(GetHtmlTagText("<title>News</title>", "<TITLE>"), "News");
    EXPECT_EQ(GetHtmlTagText("<Title>News</Title>", "title"), "");
    EXPECT_EQ(GetHtmlTagText("<b>x</b>", "b"), "");
    EXPECT_EQ(GetHtmlTitle("<html><head><tItLe>Spring news</title>"), "Spring news");
    EXPECT_EQ(GetHtmlTitle("<title>never closed"), "");

    EXPECT_TRUE(HasHtmlTag(QString(190, ' ') + "<html>"));
    EXPECT_FALSE(HasHtmlTag(QString(196, ' ') + "<html>"));
    EXPECT_TRUE(HasBodyTag(QString(900, ' ') + "<Body>"));
    EXPECT_TRUE(HasDoctype(u"<!doctype html>"));
    EXPECT_FALSE(HasTitleTag(QString(300, ' ') + "<TITLE>"));
}

TEST(HtmlText, TellsAddressesFilesAndCharsets)
{
    EXPECT_TRUE(IsWebUrl(u"HTTP://x.org"));
    EXPECT_TRUE(IsWebUrl(u"https://x.org"));
    EXPECT_FALSE(IsWebUrl(u"ftp://x.org"));
    EXPECT_TRUE(IsHttpsUrl(u"Https://x"));
    EXPECT_FALSE(IsHttpsUrl(u"http://x"));
    EXPECT_TRUE(IsFtpUrl(u"FTP://x"));
    EXPECT_TRUE(IsCssFile("/themes/blue.CSS"));
    EXPECT_FALSE(IsCssFile("/themes.css/blue"));
    EXPECT_FALSE(IsCssFile("blue.css.bak"));
    EXPECT_TRUE(IsWesternCharset(u"ISO-8859-1"));
    EXPECT_TRUE(IsWesternCharset(u"windows-1252"));
    EXPECT_FALSE(IsWesternCharset(u"utf-8"));
}

TEST(HtmlText, TurnsPlainTextIntoHtml)
{
    EXPECT_EQ(TextToHtml("Say \"hi\"\r\n<now>"), "Say &quot;hi&quot;<BR>&lt;now&gt;");
    EXPECT_EQ(TextToHtml("a\nb\n", {.BrBeforeFirst = true}), "<BR>a<BR>b");
    EXPECT_EQ(TextToHtml(""), "");
    EXPECT_EQ(TextToHtml("x", {.FontFace = "Arial", .PointSize = 11}),
              "<FONT FACE=\"Arial\"><FONT SIZE=\"3\">x</FONT></FONT>");

    // Only the first address of a line becomes a link, and a comma or quote ends it.
    EXPECT_EQ(
        TextToHtml("see http://a.org/x, or http://b.org\r\n\"http://c.org\" and https://d.org", {.LinkUrls = true}),
        "see <A HREF=\"http://a.org/x\">http://a.org/x</A>, or http://b.org<BR>"
        "&quot;<A HREF=\"http://c.org\">http://c.org</A>&quot; and https://d.org");
    EXPECT_EQ(LinkFirstHttpUrl("go HTTP://x.org"), "go <A HREF=\"HTTP://x.org\">HTTP://x.org</A>");
    EXPECT_EQ(LinkFirstHttpUrl("only https://x.org"), "only https://x.org");

    EXPECT_EQ(MakeHtmlLink("Write", "ann@x.org", true), "<A HREF=\"mailto:ann@x.org\">Write</A>");
    EXPECT_EQ(MakeHtmlLink("Site", "http://x.org", false), "<A HREF=\"http://x.org\">Site</A>");
    EXPECT_EQ(MakeHtmlLink("Plain", "", false), "Plain");
    EXPECT_EQ(MakeHtmlDocument("Hi", "p{}"), "<HTML>\r\n<HEAD>\r\n<style type=\"text/css\">\r\n<!--\r\np{}\r\n-->\r\n"
                                             "</Style>\r\n</HEAD>\r\n<BODY>\r\nHi\r\n</BODY>\r\n</HTML>");
}

TEST(HtmlText, InsertsIntoTheBody)
{
    const struct {
        QString actual;
        const char* expected;
    } cases[] = {
        {InsertAtBodyStart("<html><body bgcolor=red>Hello</body></html>", "TOP"),
         "<html><body bgcolor=red>\r\nTOP\r\nHello</body></html>\r\n"},
        // A tag over two lines: after the line that closes it.
        {InsertAtBodyStart("<html>\n<body\n bgcolor=red>\nHello\n</body>", "TOP"),
         "<html>\r\n<body\r\n bgcolor=red>\r\nTOP\r\nHello\r\n</body>\r\n"},
        // A commented tag counts only when there is no other.
        {InsertAtBodyStart("<!-- <body> -->\n<BODY>Hello", "TOP"), "<!-- <body> -->\r\n<BODY>\r\nTOP\r\nHello\r\n"},
        {InsertAtBodyStart("<html><!-- <body> -->", "TOP"), "<html><!-- <body>\r\nTOP\r\n -->\r\n"},
        {InsertAtBodyStart("Hello", "TOP"), "TOP\r\nHello"},
        {InsertAtBodyStart("<body>", ""), "<body>"},
        {InsertBeforeBodyEnd("<body>Hello</body>\n<p></body></html>", "END"),
         "<body>Hello</body>\r\n<p>\r\nEND\r\n</body></html>\r\n"},
        {InsertBeforeBodyEnd("<body>\n</BODY>", "END"), "<body>\r\nEND\r\n</BODY>\r\n"},
        {InsertBeforeBodyEnd("Hello\r\n", "END"), "Hello\r\n\r\nEND"},
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual, expected);
}

TEST(HtmlText, PatchesTagsAndAttributes)
{
    EXPECT_EQ(RemoveTagAnyCase("<PRE>a</PRE><pre>b</pre><Pre>c", "<PRE>"), "a</PRE>b</pre><Pre>c");
    EXPECT_EQ(AddHtmlTagAttribute("<p>no document</p>", "dir=rtl"), "<p>no document</p>");
    EXPECT_EQ(AddHtmlTagAttribute("<html><body>", "dir=rtl"), "<html dir=rtl><body>");
    EXPECT_EQ(AddHtmlTagAttribute("<html DIR=RTL><body>", "dir=rtl"), "<html DIR=RTL><body>");
    EXPECT_EQ(DecodeUrlSpaces("a%20b&AMP;c"), "a b&c");
}

TEST(HtmlText, PreparesAMessageForSending)
{
    const QString doctype = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n";
    EXPECT_EQ(PrepareHtmlMessage("<b>Hi</b>"),
              doctype + "<HTML>\r\n<HEAD>\r\n</HEAD>\r\n<BODY>\r\n<b>Hi</b>\r\n</BODY>\r\n</HTML>");
    EXPECT_EQ(PrepareHtmlMessage("<body><pre>x</pre></body>", {.RemovePreTags = true}),
              doctype + "<HTML>\r\n<body>x</body>\r\n</HTML>");

    const QString typed = "<!DOCTYPE html><html><head><title></title></head><a href=\"http://x?a=1&amp;b=2\">";
    EXPECT_EQ(PrepareHtmlMessage(typed, {.SetTitle = true, .Title = "A & <B>", .AddDoctypeOnlyWhenMissing = true}),
              "<!DOCTYPE html><html><head><title>A & &lt;B&gt;</title></head><a href=\"http://x?a=1&b=2\">");
    EXPECT_TRUE(PrepareHtmlMessage(typed).startsWith(doctype + "<!DOCTYPE html>"));
}

TEST(HtmlText, WrapsLongLinesAtAllowedPlaces)
{
    const QString words = QString("word ").repeated(300);  // 1500 characters
    const QStringList lines = WrapLongLines("short\n" + words + "\nend").split("\r\n");
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "short");
    EXPECT_EQ(lines[1].size(), 950);
    EXPECT_EQ(lines[1] + lines[2], words);
    EXPECT_EQ(lines[3], "end");

    // Nothing to wrap: the text, its line ends included, stays as it is.
    EXPECT_EQ(WrapLongLines("a\nb\r\n"), "a\nb\r\n");
}

TEST(HtmlText, NeverBreaksInsideTokensConditionsOrAttributeValues)
{
    // Each protected part straddles the limit and has blanks, hyphens and full stops of its own.
    const QString filler = QString("x").repeated(935) + ' ';
    const struct {
        const char* firstPiece;
        const char* whole;
    } cases[] = {
        {"", "%FIELD:Home Town.UPCASE%"},
        {"", "%CONDITION:City=New York-Ost%"},
        {"<a ", "<a href=\"http://x.org/a-long/path.html?q=1 2\">"},
        {"<a ", "<a href=http://x.org/a-long/path.html>"},
        {"<p ", "<p style='font: 9pt Arial; margin-top: 1.5em'>"},
    };
    for (const auto& [firstPiece, whole] : cases) {
        const QString line = filler + whole + " and more words";
        const QStringList pieces = WrapLongLines(line).split("\r\n");
        ASSERT_EQ(pieces.size(), 2) << whole;
        EXPECT_EQ(pieces[0], filler + firstPiece) << whole;
        EXPECT_EQ(pieces.join(""), line) << whole;
    }

    // Without any allowed place before the limit, the line breaks at the first one after it.
    const QString token = "%FIELD:" + QString("a.").repeated(500) + "%";
    const QStringList pieces = WrapLongLines(token + " tail").split("\r\n");
    EXPECT_EQ(pieces, QStringList({token + " ", "tail"}));
}

TEST(HtmlText, ConvertsSizesAndColours)
{
    const struct {
        int points;
        int size;
    } sizes[] = {{8, 1}, {9, 2}, {10, 2}, {12, 3}, {14, 4}, {16, 5}, {24, 6}, {25, 7}};
    for (const auto& [points, size] : sizes)
        EXPECT_EQ(PointsToHtmlFontSize(points), size) << points;

    EXPECT_EQ(HtmlFontSizeToPoints(7), 36);
    EXPECT_EQ(HtmlFontSizeToPoints(128 + 4), 14);
    EXPECT_EQ(HtmlFontSizeToPoints(3), 12);
    EXPECT_EQ(ColorToHtml(QColor(255, 10, 171)), "#FF0AAB");
    EXPECT_EQ(HtmlToColor(u"#FF0aAB"), QColor(255, 10, 171));
    EXPECT_FALSE(HtmlToColor(u"#GG0000").isValid());
    EXPECT_FALSE(HtmlToColor(u"red").isValid());
    EXPECT_FALSE(HtmlToColor(u"#-10000").isValid());
}

TEST(HtmlText, EntitiesCarryEveryCharacterBeyondAscii)
{
    EXPECT_EQ(EncodeHtmlEntities(u"<p>Caf\u00e9 \u20ac \U0001F600</p>"), "<p>Caf&#233; &#8364; &#128512;</p>");
    EXPECT_EQ(EncodeHtmlEntities(u"plain &amp; <b>"), "plain &amp; <b>");
}
