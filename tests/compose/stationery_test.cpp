/*
 * Covers the stationery catalogue, the HTML helpers that clean and fill stationery, and the
 * horizontal line styles. The catalogue tests write files below the test's own directory and
 * compare the captions of a listed place, which checks both the choice of entries and their order.
 * The content tests pass HTML strings through functions and compare the returned text or ask
 * whether text, pictures or tables are in it. The line test goes from a menu choice to settings,
 * back to the choice, and on to HTML.
 */
#include "compose/horizontal_lines.h"
#include "compose/stationery_catalogue.h"
#include "compose/stationery_content.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "tests/support/program_test.h"

namespace {

// Points the five places of the catalogue into the test directory, so a listing shows what the
// test itself has written and not the stationery of the machine.
class StationeryCatalogueTest : public ProgramTest {
protected:
    StationeryFolderSet folders;

    StationeryCatalogueTest()
    {
        folders = {.Effective = Path("mine/"),
                   .Shared = Path("shared/"),
                   .Own = Path("program/Stationery/"),
                   .Templates = Path("program/Templates/"),
                   .Styles = Path("program/Styles/")};
    }

    QStringList Captions(const QString& place, const UserStationeryList& list = {}) const
    {
        QStringList captions;
        for (const StationeryEntry& entry : ListStationeryPlace(place, folders, list))
            captions << entry.Caption;
        return captions;
    }
};

TEST_F(StationeryCatalogueTest, TheTopLevelMergesTheFoldersWithoutDuplicatesOrHiddenFiles)
{
    WriteFile("mine/Letter.html", "mine");
    WriteFile("mine/blank.htm", "");
    WriteFile("mine/~Letter.html", "working copy");
    WriteFile("mine/notes.txt", "");
    WriteFile("mine/Seasons/Winter.htm", "");
    WriteFile("shared/LETTER.HTML", "shared");
    WriteFile("shared/Arrow.htm", "");
    WriteFile("program/Stationery/Zebra.html", "");
    WriteFile("program/Stationery/letter.htm", "other extension, other name");
    WriteFile("program/Stationery/Classic/x.html", "");

    // The order is the empty choice, the special places, the subfolders, then the files, sorted
    // without regard to case. "LETTER.HTML" counts as the same name as "Letter.html" and drops
    // out, but "letter.htm" differs by its extension and stays. The blank page, the name with "~"
    // in front and the text file are left out.
    EXPECT_EQ(Captions(folders.Effective), QStringList({"< None >", "Templates", "Themes", "Classic", "Seasons",
                                                        "Arrow", "letter", "Letter", "Zebra"}));
    // The first folder wins: the stationery folder in effect before the shared one.
    const QList<StationeryEntry> entries = ListStationeryPlace(folders.Effective, folders, {});
    const auto letter =
        std::find_if(entries.begin(), entries.end(), [](const StationeryEntry& e) { return e.Caption == "Letter"; });
    // Stops the test when the entry is missing, because the next lines dereference the iterator.
    ASSERT_NE(letter, entries.end());
    EXPECT_EQ(letter->Text, Path("mine/Letter.html"));
    EXPECT_TRUE(letter->IsFile());
}

TEST_F(StationeryCatalogueTest, BelowTheTopThereIsAParentAndTheSpecialPlacesListTheirFolders)
{
    WriteFile("mine/Seasons/Winter.htm", "");
    WriteFile("mine/Seasons/BLANK.HTM", "");
    WriteFile("program/Templates/Invitation.html", "");
    WriteFile("program/Templates/skip.css", "");
    WriteFile("program/Styles/Garden.css", "");
    WriteFile("program/Styles/Clear.css", "");

    EXPECT_EQ(Captions(Path("mine/Seasons/")), QStringList({"< None >", "Parent Folder", "Winter"}));
    EXPECT_TRUE(SameFolder(ParentStationeryPlace(Path("mine/Seasons/"), folders), folders.Effective));
    EXPECT_EQ(Captions(kTemplatesPlace), QStringList({"< None >", "Parent Folder", "Invitation"}));
    EXPECT_EQ(Captions(kThemesPlace), QStringList({"< None >", "Parent Folder", "Clear", "Garden"}));
    EXPECT_EQ(ParentStationeryPlace(kThemesPlace, folders), folders.Effective);

    // Adding b, a and a again gives a, b: the list is sorted and takes a file once.
    UserStationeryList mine;
    mine.Add("/elsewhere/b.html");
    mine.Add("/elsewhere/a.html");
    mine.Add("/elsewhere/a.html");
    EXPECT_EQ(mine.Files(), QStringList({"/elsewhere/a.html", "/elsewhere/b.html"}));
    EXPECT_EQ(Captions(folders.Effective, mine).mid(0, 2), QStringList({"< None >", "My Stationery"}));
    // The test creates neither file; the captions come from the list, as file names without folder
    // and extension.
    EXPECT_EQ(Captions(kMyStationeryPlace, mine), QStringList({"< None >", "Parent Folder", "a", "b"}));
}

TEST_F(StationeryCatalogueTest, TheUsersListLastsInItsFileAndSavedStationeryIsAppended)
{
    UserStationeryList list;
    list.Load();  // no file yet
    EXPECT_TRUE(list.IsEmpty());
    list.Add("/a/z.html");
    list.Add("/a/m.html");
    ASSERT_TRUE(list.Save());
    // Takes no list object and works on the stored list, so the save has to come first.
    // GetStationeryFileName puts the name into the user's stationery folder and turns ".htm" into
    // ".html".
    ASSERT_TRUE(AppendToUserStationeryList(GetStationeryFileName("My Own.htm")));

    UserStationeryList again;
    again.Load();
    EXPECT_EQ(again.Files(), QStringList({"/a/m.html", "/a/z.html", UserStationeryFolder() + "My Own.html"}));
    EXPECT_TRUE(UserStationeryFolder().endsWith("/UserStationery/"));
}

TEST_F(StationeryCatalogueTest, ACssPreviewNamesTheThemeAndRefusesAnEmptyStyleSheet)
{
    // The placeholder stands here in capitals and in small letters; both must become "Garden", the
    // file name without its extension.
    const QString preview = WriteFile("CssPreview.html", "<h1>%FILENAME%</h1><p>%filename% text</p>");
    const QString css = WriteFile("Styles/Garden.css", "h1 { color: green; }");
    const QString document = MakeCssPreviewDocument(css, preview);
    EXPECT_TRUE(document.contains("h1 { color: green; }"));
    EXPECT_TRUE(document.contains("<h1>Garden</h1><p>Garden text</p>"));
    // The preview has no body tag, so the function must supply it. Without one, indexOf would
    // return -1 and this check would fail.
    EXPECT_LT(document.indexOf("color: green"), document.indexOf("<BODY>"));

    // A blank and a line break still count as an empty style sheet.
    const QString empty = WriteFile("Styles/Empty.css", " \n");
    try {
        MakeCssPreviewDocument(empty, preview);
        ADD_FAILURE() << "an empty style sheet was previewed";
    } catch (const EError& error) {
        EXPECT_EQ(error.Message(), "File does not contain CSS");
    }
}

TEST(StationeryContent, TheOldStationeryPictureGoesAndOnlyIt)
{
    const QString folder = "/usr/share/quorvane/Stationery/";
    // A picture goes if it has the id "ridImg" or if its source lies in the stationery folder: in
    // other capitals, in a subfolder, as a file URL, or as a relative name joined to the base. In
    // the fifth case the first picture is a foreign one, and the "ridImg" behind it stays. A web
    // address stays even with "Stationery" in its path.
    const struct {
        const char* html;
        const char* base;
        bool removed;
    } cases[] = {
        {R"(<body><img id="ridImg" src="a.gif"><p>Hi</p></body>)", "", true},
        {R"(<body><IMG SRC="/USR/SHARE/QUORVANE/STATIONERY/sun.png"><p>Hi</p></body>)", "", true},
        {R"(<body><img src="sun.png"><p>Hi</p></body>)", "/usr/share/quorvane/Stationery/", true},
        {R"(<body><img src="file:///usr/share/quorvane/Stationery/x/sun.png"></body>)", "", true},
        {R"(<body><img src="holiday.jpg"><img id="ridImg" src="a.gif"></body>)", "/home/ann/", false},
        {R"(<body><img src="https://example.org/Stationery/sun.png"></body>)", "", false},
    };
    for (const auto& [html, base, removed] : cases) {
        const StationeryPictureRemoval result = RemoveStationeryPicture(html, folder, base);
        EXPECT_EQ(result.Removed, removed) << html;
        EXPECT_EQ(HasPicture(HtmlBodyContent(result.Html)), !removed || QString(html).count("<img") > 1) << html;
    }
}

TEST(StationeryContent, ContentWorthCarryingIsTextPicturesOrTables)
{
    // The body tag is found in capitals and with attributes, and the line break after it belongs
    // to the content.
    EXPECT_EQ(HtmlBodyContent("<html><BODY class=x>\n<p>a</p></body></html>"), "\n<p>a</p>");
    EXPECT_EQ(HtmlBodyContent("<p>fragment</p>"), "<p>fragment</p>");
    // "&nbsp;", comments and style rules are not visible text, while a table counts even when its
    // cell is empty.
    const struct {
        const char* body;
        bool text, picture, table;
    } cases[] = {
        {"<p><br></p>", false, false, false},
        {"<p>&nbsp; </p><!-- note --><style>p{}</style>", false, false, false},
        {"<p>Dear &amp; all</p>", true, false, false},
        {R"(<p><img src="photo.jpg"></p>)", false, true, false},
        {"<TABLE><tr><td></td></tr></TABLE>", false, false, true},
    };
    for (const auto& [body, text, picture, table] : cases) {
        EXPECT_EQ(HasVisibleText(body), text) << body;
        EXPECT_EQ(HasPicture(body), picture) << body;
        EXPECT_EQ(HasTable(body), table) << body;
    }
    // A paragraph is empty with nothing, a "<br>" or "&nbsp;" in it. Such paragraphs go at both
    // ends, but the next check shows that one between two texts stays.
    EXPECT_EQ(TrimEmptyParagraphs("\n<p style=\"margin:0\"><br></p><P>&nbsp;</P><p>Hi</p><p></p><p><br></p>\n"),
              "<p>Hi</p>");
    EXPECT_EQ(TrimEmptyParagraphs("<p>A</p><p><br></p><p>B</p>"), "<p>A</p><p><br></p><p>B</p>");
    // Relative sources get the folder in front and lose their percent encoding, so "a%20b.png"
    // ends as "a b.png", and the unquoted background value gains quotes. Absolute paths, web
    // addresses, cid references and field tokens pass unchanged, down to their quotes.
    EXPECT_EQ(AnchorPictureSources(R"(<img src="pics/a%20b.png"><td background=back.gif><img src='/abs/x.png'>)"
                                   R"(<img src="https://example.org/y.png"><img src="cid:z"><img src="%Field:Photo%">)",
                                   "/home/ann/letters/"),
              R"(<img src="/home/ann/letters/pics/a b.png"><td background="/home/ann/letters/back.gif">)"
              R"(<img src='/abs/x.png'><img src="https://example.org/y.png"><img src="cid:z">)"
              R"(<img src="%Field:Photo%">)");
    // Two rows of three cells. The caption is escaped as text, but the attribute strings go into
    // the tags as they are, so the caller must pass valid attributes.
    EXPECT_EQ(NewTableHtml(2, 3, "border=\"1\"", "A <list>", "valign=\"top\""),
              "<table border=\"1\"><caption>A &lt;list&gt;</caption><tbody>"
              "<tr><td valign=\"top\">&nbsp;</td><td valign=\"top\">&nbsp;</td><td valign=\"top\">&nbsp;</td></tr>"
              "<tr><td valign=\"top\">&nbsp;</td><td valign=\"top\">&nbsp;</td><td valign=\"top\">&nbsp;</td></tr>"
              "</tbody></table>");
}

TEST(StationeryContent, TheSampleMessageFillsTheFirstEmptyParagraphOfTheBodyOrClosesIt)
{
    // In the first case the paragraph in the title and the table cell are passed over; the first
    // empty paragraph of the body gives its style to all three sample paragraphs, and the next one
    // stays. Without an empty paragraph the sample goes before "</body>", or to the end when there
    // is no body tag. The third case already has text and is left alone.
    const struct {
        QString Stationery, Sample;
    } cases[] = {
        {R"(<html><head><title><p></p></title></head><BODY style="x"><table><tr><td></td></tr></table>)"
         R"(<p style="margin:0"><br></p><p>&nbsp;</p></BODY></html>)",
         R"(<html><head><title><p></p></title></head><BODY style="x"><table><tr><td></td></tr></table>)"
         "<p style=\"margin:0\">Dear members,</p>\n<p style=\"margin:0\">%1</p>\n"
         "<p style=\"margin:0\">Best wishes,<br>The committee</p>\n<p>&nbsp;</p></BODY></html>"},
        {R"(<body><img src="top.png"></body>)", R"(<body><img src="top.png"><p>Dear members,</p>)"
                                                "\n<p>%1</p>\n<p>Best wishes,<br>The committee</p>\n</body>"},
        {"<body><p>Dear %FirstName%,</p><p><br></p></body>", "<body><p>Dear %FirstName%,</p><p><br></p></body>"},
        {"<hr>", "<hr><p>Dear members,</p>\n<p>%1</p>\n<p>Best wishes,<br>The committee</p>\n"},
    };
    const QString middle = "Our spring meeting is on 12 April at the town hall. We hope to see you there.";
    // arg puts the middle text in place of %1. The third sample has no such marker, as
    // "%FirstName%" is not a numbered one, and is compared as written.
    for (const auto& c : cases)
        EXPECT_EQ(WithSampleMessage(c.Stationery), c.Sample.arg(middle)) << c.Stationery.toStdString();
}

TEST(HorizontalLines, TheMenuFindsTheLineAndEachStyleHasItsHtml)
{
    // The choice is worked out from the settings, so each preset must be recognised again by its
    // values.
    const TLineSettings gray = LineSettingsFor(LineChoice::ThinGray, {});
    EXPECT_EQ(LineChoiceOf(gray), LineChoice::ThinGray);
    EXPECT_EQ(LineChoiceOf(LineSettingsFor(LineChoice::ThinBlack, gray)), LineChoice::ThinBlack);
    EXPECT_EQ(LineChoiceOf(LineSettingsFor(LineChoice::Standard, gray)), LineChoice::Standard);
    // One changed value is enough to match no preset: thin black with size 2 counts as custom.
    // Asking for the custom choice then hands back the settings passed in.
    TLineSettings twoPixels = LineSettingsFor(LineChoice::ThinBlack, {});
    twoPixels.Size = 2;
    EXPECT_EQ(LineChoiceOf(twoPixels), LineChoice::Custom);
    EXPECT_EQ(LineSettingsFor(LineChoice::Custom, twoPixels), twoPixels);

    // A solid line is a filled box of the given height. Dashed and dotted lines are the top border
    // of a box of height 0, hence the widths "3px 0 0".
    const struct {
        LineStyle style;
        const char* html;
    } cases[] = {
        {LineStyle::Solid, R"(<hr style="width:50%;color:#A9A9A9;background-color:#A9A9A9;height:3px;border:none;">)"},
        {LineStyle::Dashed, R"(<hr style="width:50%;border:dashed #A9A9A9; border-width:3px 0 0; height:0">)"},
        {LineStyle::Dotted, R"(<hr style="width:50%;border:dotted #A9A9A9; border-width:3px 0 0; height:0">)"},
    };
    for (const auto& [style, html] : cases)
        EXPECT_EQ(HorizontalLineHtml({.Size = 3, .Width = 50, .Color = kThinLineGray, .Style = style}), html);
    EXPECT_EQ(HorizontalLineHtml({.Size = 0}), "");
}

}  // namespace
