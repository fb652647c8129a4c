/*
 * Checks text style sheets from their file format to their effect on a document. The first tests
 * write and parse sheets and look at which attributes a style holds, since an attribute that is
 * not set must stay distinguishable from one set to a default. The last test applies styles to a
 * small document and relies on that difference: what the former style set goes, what the default
 * style sets shows through, and formatting that came from no style remains.
 */
#include "compose/letter_document.h"
#include "compose/text_styles.h"
#include "platform/folders.h"
#include "tests/support/program_test.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

class TextStylesTest : public ProgramTest {};

TEST_F(TextStylesTest, ASheetKeepsEveryAttributeItSetsAndOnlyThoseThroughItsFile)
{
    TextStyle quote;
    quote.Name = "Quote";
    quote.Character.setFontFamilies({"Liberation Serif"});
    // Stored in hundredths of a point, so 11.5 becomes the Size=1150 expected in the file.
    quote.Character.setFontPointSize(11.5);
    quote.Character.setFontItalic(true);
    quote.Character.setForeground(QColor("#404040"));
    quote.Paragraph.setAlignment(Qt::AlignJustify);
    quote.Paragraph.setLeftMargin(48);  // 720 twips
    quote.Paragraph.setTextIndent(-9);
    quote.Paragraph.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    quote.Paragraph.setProperty(LetterFormat::BorderSides, BorderLeft | BorderBottom);
    quote.Paragraph.setProperty(LetterFormat::BorderWidth, 30);
    quote.Paragraph.setProperty(LetterFormat::BorderColor, QColor("#808080"));
    TextStyle heading;
    heading.Name = "Heading [1]";
    heading.Character.setFontWeight(QFont::Bold);
    TextStyleSheet sheet;
    sheet.Styles = {quote, heading};
    const QString file = Path("UserStyles.vtcss");
    ASSERT_TRUE(sheet.Save(file));
    EXPECT_TRUE(ReadFile(file).contains("[Quote]\nDefault=False\nFont=Liberation Serif\nSize=1150\nItalic=True\n"))
        << ReadFile(file).toStdString();

    TextStyleSheet read;
    ASSERT_TRUE(read.Load(file));
    ASSERT_EQ(read.Styles.size(), 2);
    const TextStyle& back = read.Styles[0];
    // Comparing whole formats also fails on an attribute that was added on the way, which checks
    // of single values would miss.
    EXPECT_EQ(back.Character, quote.Character);
    EXPECT_EQ(back.Paragraph, quote.Paragraph);
    // Brackets cannot stand in a section's name; the heading sets its weight and nothing else.
    EXPECT_EQ(read.Styles[1].Name, "Heading 1");
    EXPECT_EQ(read.Styles[1].Character.properties().keys(), QList<int>{QTextFormat::FontWeight});
    EXPECT_TRUE(read.Styles[1].Paragraph.properties().isEmpty());

    QString error;
    EXPECT_FALSE(read.Load(Path("missing.vtcss"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(read.Styles.size(), 2) << "a failed load leaves the sheet";
}

TEST_F(TextStylesTest, DamagedValuesAreLeftOutAndDuplicateNamesKeepTheFirst)
{
    TextStyleSheet sheet;
    // Each bad value of A is dropped by itself and the parsing goes on. "[a]" is the same name in
    // another case, so its size must not reach A, and the section without a name gives no style.
    // Of "XLz" the L is usable, so B gets the left border.
    sheet.FromText("[A]\nSize=-5\nBold=perhaps\nColor=red\nLeftIndent=99999999\nAlignment=Sideways\n"
                   "LineHeight=7\nFont=\n[a]\nSize=1200\n[]\nSize=900\n[B]\nSize=2400\nBorders=XLz\n");
    ASSERT_EQ(sheet.Styles.size(), 2);
    EXPECT_TRUE(sheet.Styles[0].Character.properties().isEmpty());
    EXPECT_TRUE(sheet.Styles[0].Paragraph.properties().isEmpty());
    EXPECT_EQ(sheet.Styles[1].Character.fontPointSize(), 24);
    EXPECT_EQ(sheet.Styles[1].Paragraph.intProperty(LetterFormat::BorderSides), BorderLeft);
}

TEST_F(TextStylesTest, NormalBecomesTheOneDefaultAndIsMadeWhenMissing)
{
    TextStyleSheet sheet;
    sheet.FromText("[Title]\nDefault=True\nSize=2800\n");
    sheet.MakeNormalDefault();
    // Title and the added Normal. Title had the default mark and must lose it, as a sheet has one
    // default.
    ASSERT_EQ(sheet.Styles.size(), 2);
    ASSERT_NE(sheet.Default(), nullptr);
    EXPECT_EQ(sheet.Default()->Name, "Normal");
    EXPECT_EQ(sheet.Default()->Character.fontFamilies().toStringList(), QStringList{"Arial"});
    EXPECT_EQ(PointsToStyleSize(sheet.Default()->Character.fontPointSize()), 1000);
    EXPECT_FALSE(sheet.Find("TITLE")->IsDefault);

    // One that the sheet has keeps its own formats.
    sheet.FromText("[Heading 1]\nSize=1800\n[normal]\nFont=Liberation Sans\n");
    // FromText replaced the earlier styles, so two are expected again and not four. "normal" is
    // matched without regard to case, keeps its spelling and font, and becomes the default without
    // a Default line of its own.
    sheet.MakeNormalDefault();
    ASSERT_EQ(sheet.Styles.size(), 2);
    EXPECT_EQ(sheet.Default()->Name, "normal");
    EXPECT_EQ(sheet.Default()->Character.fontFamilies().toStringList(), QStringList{"Liberation Sans"});
}

TEST_F(TextStylesTest, TheShippedSheetHasNormalAndTheHeadings)
{
    TextStyleSheet sheet;
    // Reads the sheet from the shared data folder and not one made by the test, so renaming a
    // style in that file breaks the checks below.
    ASSERT_TRUE(sheet.Load(SharedDataFolder() + "DefaultStyles.vtcss"));
    for (const char* name : {"Normal", "Title", "Heading 1", "Heading 2", "Heading 3", "Quote", "List Paragraph"})
        EXPECT_NE(sheet.Find(name), nullptr) << name;
    ASSERT_NE(sheet.Default(), nullptr);
    EXPECT_EQ(sheet.Default()->Name, "Normal");
    EXPECT_EQ(PointsToStyleSize(sheet.Default()->Character.fontPointSize()), 1000);
}

TEST_F(TextStylesTest, AStyleAppliedToParagraphsReplacesTheFormerStylesFormatsButKeepsOtherFormatting)
{
    TextStyleSheet sheet;
    // Normal sets font and size; Heading 1 and Quote set different attributes on top. After a
    // change between them it can be seen what goes, what comes and what falls back to Normal.
    sheet.FromText("[Normal]\nDefault=True\nFont=Arial\nSize=1000\n"
                   "[Heading 1]\nSize=1800\nBold=True\nAlignment=Center\nSpaceBefore=240\n"
                   "[Quote]\nItalic=True\nLeftIndent=720\n");
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText("First ");
    QTextCharFormat underlined;
    underlined.setFontUnderline(true);
    cursor.insertText("linked", underlined);
    cursor.insertBlock();
    cursor.insertText("Second");
    cursor.insertBlock();
    cursor.insertText("Third");

    // The first two paragraphs, by a selection that touches both.
    cursor.setPosition(3);
    // The paragraphs begin at 0 and 13, so the selection runs from 3 to 15. It covers neither of
    // them fully, and yet both get the style as a whole.
    cursor.setPosition(document.findBlockByNumber(1).position() + 2, QTextCursor::KeepAnchor);
    ASSERT_TRUE(ApplyTextStyle(cursor, sheet, "heading 1"));
    // A QTextBlock is a handle into the document, so the checks after the second style and after
    // the undo see the current formats through it.
    const QTextBlock first = document.firstBlock();
    EXPECT_EQ(first.blockFormat().stringProperty(LetterFormat::StyleName), "Heading 1");
    EXPECT_EQ(first.blockFormat().alignment(), Qt::AlignHCenter);
    // At 15 twips to a unit, 240 / 15 = 16; in the same way the 720 of Quote gives the left margin
    // of 48 below.
    EXPECT_EQ(first.blockFormat().topMargin(), 16) << "240 twips";
    for (auto it = first.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        EXPECT_EQ(format.fontPointSize(), 18);
        EXPECT_EQ(format.fontWeight(), QFont::Bold);
        EXPECT_EQ(format.fontFamilies().toStringList(), QStringList{"Arial"}) << "the default style is under it";
    }
    EXPECT_TRUE(document.findBlock(0).next().blockFormat().stringProperty(LetterFormat::StyleName) == "Heading 1");
    EXPECT_EQ(document.lastBlock().blockFormat().stringProperty(LetterFormat::StyleName), "");

    // Another style: the heading's size, weight and centring go; the underline that no style set stays.
    cursor.setPosition(2);
    // The selection is gone by now; the cursor's position alone picks the paragraph.
    ASSERT_TRUE(ApplyTextStyle(cursor, sheet, "Quote"));
    EXPECT_EQ(ParagraphStyleName(cursor), "Quote");
    EXPECT_EQ(first.blockFormat().leftMargin(), 48);
    // The property must be absent. One reset to its default value would pass a check of the value
    // but not this one.
    EXPECT_FALSE(first.blockFormat().hasProperty(QTextFormat::BlockAlignment));
    EXPECT_FALSE(first.blockFormat().hasProperty(QTextFormat::BlockTopMargin));
    bool underlineKept = false;
    for (auto it = first.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        EXPECT_TRUE(format.fontItalic());
        EXPECT_NE(format.fontWeight(), QFont::Bold);
        // Quote sets no size, so the 10 points come from Normal in place of the heading's 18.
        EXPECT_EQ(format.fontPointSize(), 10);
        // Fragments are split where character formats differ, so "linked" is one of its own as
        // long as its underline survives.
        underlineKept |= it.fragment().text() == "linked" && format.fontUnderline();
    }
    EXPECT_TRUE(underlineKept);
    EXPECT_TRUE(cursor.charFormat().fontItalic()) << "typing goes on in the style";

    // One undo step takes the whole change back.
    document.undo();
    EXPECT_EQ(first.blockFormat().stringProperty(LetterFormat::StyleName), "Heading 1");
    EXPECT_FALSE(ApplyTextStyle(cursor, sheet, "Nothing"));
}

}  // namespace
