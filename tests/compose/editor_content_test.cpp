#include "compose/editor_content.h"
#include "tests/support/program_test.h"

namespace {

TEST(EditorContent, ABlankDocumentTakesTheSignatureAsTheWholeDocument)
{
    const struct {
        const char* source;
        bool blank;
    } cases[] = {{"", true},
                 {"ERROR", true},
                 {"<html><body></body></html>", true},
                 {"<HTML><BODY></BODY></HTML>", true},
                 {"<html><body bgcolor=\"#ffffff\">\n</body></html>", true},
                 {"<html><body><br></body></html>", true},
                 {"<p>Short text without a body tag</p>", true},
                 {"<html><body><p>Dear member</p></body></html>", false},
                 {"<html><body><img src=\"logo.png\"></body></html>", false}};
    for (const auto& [source, blank] : cases)
        EXPECT_EQ(IsBlankHtmlDocument(source), blank) << source;
    // A long fragment without a body tag is a document of its own.
    EXPECT_FALSE(IsBlankHtmlDocument(QString("<p>%1</p>").arg(QString(120, 'x'))));
}

TEST(EditorContent, TheFinishedBodyHasExactlyOneDocumentTypeLine)
{
    const QString standard = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">";
    const QString own = "<!DOCTYPE html>\r\n<html><head><title>T</title></head><body>Hi</body></html>";

    // Without the switch the text before the HTML element goes, and the standard line comes in front.
    const QString finished = FinishHtmlBody(StripTextBeforeHtmlTag(own), {});
    EXPECT_TRUE(finished.startsWith(standard + "\r\n<html>")) << finished;
    EXPECT_EQ(finished.count("<!DOCTYPE", Qt::CaseInsensitive), 1);

    // With it the document keeps its own line and gets none added.
    const QString kept = FinishHtmlBody(own, {.AddDoctypeToSource = true});
    EXPECT_TRUE(kept.startsWith("<!DOCTYPE html>")) << kept;
    EXPECT_EQ(kept.count("<!DOCTYPE", Qt::CaseInsensitive), 1);

    EXPECT_EQ(StripTextBeforeHtmlTag("junk<Html><body>x</body></Html>"), "<Html><body>x</body></Html>");
    EXPECT_EQ(StripTextBeforeHtmlTag("<p>fragment</p>"), "<p>fragment</p>");
}

TEST(EditorContent, TheSubjectTitlesADocumentWithoutATitle)
{
    const QString untitled = "<html><head><title></title></head><body>x</body></html>";
    EXPECT_TRUE(FinishHtmlBody(untitled, {.Subject = "News <today>"}).contains("<title>News &lt;today&gt;</title>"));
    const QString titled = "<html><head><title>Own</title></head><body>x</body></html>";
    EXPECT_TRUE(FinishHtmlBody(titled, {.DocumentTitle = "Own", .Subject = "News"}).contains("<title>Own</title>"));
}

TEST(EditorContent, APreservedSourceWritesEveryNonAsciiCharacterAsAReference)
{
    EXPECT_EQ(EncodeNonAsciiAsEntities(QString::fromUtf8("<p>Grüße €😀</p>")),
              "<p>Gr&#252;&#223;e &#8364;&#128512;</p>");
}

class CharSetListTest : public ProgramTest {};

TEST_F(CharSetListTest, ReadsCaptionsNamesAndSeparators)
{
    const QString file = WriteFile("charsets.ddt", "Default#\r\n-\r\n\r\nWestern (ISO)#iso-8859-1\nUnicode#utf-8\n");
    const QList<CharSetEntry> expected = {
        {"Default", "", false}, {"", "", true}, {"Western (ISO)", "iso-8859-1", false}, {"Unicode", "utf-8", false}};
    EXPECT_EQ(ReadCharSetList(file), expected);
    EXPECT_TRUE(ReadCharSetList(WriteFile("empty.ddt", "")).isEmpty());
    EXPECT_EQ(ReadCharSetList(Path("missing.ddt")), (QList<CharSetEntry>{{"Default", "", false}}));
}

TEST_F(CharSetListTest, TheShippedListOffersTheCommonSets)
{
    const QList<CharSetEntry> entries = ReadCharSetList(CharSetListFile());
    QStringList names;
    for (const CharSetEntry& entry : entries)
        names << entry.CharSet;
    for (const char* name : {"utf-8", "iso-8859-1", "Windows-1252", "iso-8859-2", "koi8-r", "shift_jis", "big5"})
        EXPECT_TRUE(names.contains(name)) << name;
}

}  // namespace
