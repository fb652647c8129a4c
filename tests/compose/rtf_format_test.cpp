// Letters through RTF: what the writer gives, the reader brings back; what older rows of the sent-mail table and
// common word processors wrote, the reader takes; damaged or hostile text fails cleanly and leaves the letter alone.
#include "compose/letter_document.h"
#include "compose/rtf_format.h"
#include "tests/support/printers.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <gmock/gmock.h>

namespace {

// Encodes a picture of one colour in memory. Despite the name, kind picks the encoder, so it can
// give JPEG data as well. Equal arguments give equal colour and size, which lets a test tell
// pictures apart by their bytes.
QByteArray Png(QColor color, int width = 8, int height = 6, const char* kind = "PNG")
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, kind);
    return data;
}

// Holds copies, so a run stays usable after the document has changed.
struct TextRun {
    QString Text;
    QTextCharFormat Format;
};

/// The text runs of the document in order, pictures and markers left out.
QList<TextRun> Runs(const QTextDocument& document)
{
    QList<TextRun> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Images and other inline objects stand in the text as a placeholder character with an
            // object type. They would otherwise appear as runs of their own.
            if (fragment.charFormat().isImageFormat() || fragment.charFormat().objectType() != 0)
                continue;
            runs.append({fragment.text(), fragment.charFormat()});
        }
    return runs;
}

// Returns the first run that contains the text, which may be longer than the text asked for. When
// none does, the test is marked as failed but goes on with an empty run, so the format checks that
// follow may fail as well.
TextRun RunWith(const QTextDocument& document, const QString& text)
{
    for (const TextRun& run : Runs(document))
        if (run.Text.contains(text))
            return run;
    ADD_FAILURE() << "No run holds " << text.toStdString();
    return {};
}

// Collects one format per fragment. Qt can join neighbouring characters of identical format into
// one fragment, so pictures placed side by side need formats that differ in order to be counted
// separately.
QList<QTextImageFormat> Pictures(const QTextDocument& document)
{
    QList<QTextImageFormat> pictures;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                pictures.append(it.fragment().charFormat().toImageFormat());
    return pictures;
}

// Like RunWith, gives the first match, and an invalid block together with a recorded failure when
// there is none.
QTextBlock BlockWith(const QTextDocument& document, const QString& text)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        if (block.text().contains(text))
            return block;
    ADD_FAILURE() << "No paragraph holds " << text.toStdString();
    return {};
}

// Looks only at the direct children of the root frame, so a table inside another table is not
// found. Gives null when there is none, which the caller has to check before use.
QTextTable* FirstTable(const QTextDocument& document)
{
    for (QTextFrame* frame : document.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame))
            return table;
    return nullptr;
}

// Fills its second argument instead of returning a letter, because ASSERT_TRUE needs a function
// that returns void. A failure leaves only this helper; the calling test runs on with whatever the
// target holds.
void Reread(const LetterDocument& from, LetterDocument& to)
{
    QString error;
    ASSERT_TRUE(to.FromRtf(from.ToRtf(), &error)) << error;
}

/// The letter's RTF after one more round through the reader.
QString Reread(const LetterDocument& from)
{
    LetterDocument again;
    Reread(from, again);
    return again.ToRtf();
}

// Sets the family as a list with one entry, the same form in which the tests read it back.
QTextCharFormat Font(const QString& family, double points)
{
    QTextCharFormat format;
    format.setFontFamilies({family});
    format.setFontPointSize(points);
    return format;
}

TEST(RtfFormat, TextFontsParagraphsAndThePageComeBack)
{
    LetterDocument letter;
    // The body starts with one empty paragraph, which takes the first text. The two insertBlock
    // calls below add the others, which makes the three blocks expected later.
    QTextCursor cursor(&letter.Body());
    QTextCharFormat bold = Font("Liberation Sans", 14);
    bold.setFontWeight(QFont::Bold);
    bold.setForeground(QColor(200, 0, 0));
    cursor.insertText("Dear friends,", bold);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    centred.setLeftMargin(48);
    // A hanging indent: with a left margin of 48, the first line starts at 24. The negative sign
    // has to survive the round trip.
    centred.setTextIndent(-24);
    centred.setTopMargin(12);
    cursor.insertBlock(centred);
    QTextCharFormat italic = Font("Liberation Serif", 10);
    italic.setFontItalic(true);
    italic.setFontUnderline(true);
    italic.setBackground(QColor(255, 255, 0));
    // Mixes characters that Windows-1252 has with two it lacks, and adds the braces and the
    // backslash that RTF uses for its own syntax, plus a tab.
    cursor.insertText(QString::fromUtf8("Größe € \u2014 日本 {braces} back\\slash\ttab"), italic);
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    right.setTabPositions({QTextOption::Tab(120, QTextOption::RightTab)});
    right.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    cursor.insertBlock(right);
    QTextCharFormat small = Font("Liberation Mono", 8);
    small.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    small.setFontCapitalization(QFont::SmallCaps);
    cursor.insertText("on page two", small);
    // The default tab distance belongs to the document's text option and not to any paragraph, so
    // it has to be copied, changed and set again.
    QTextOption tabs = letter.Body().defaultTextOption();
    tabs.setTabStopDistance(48);
    letter.Body().setDefaultTextOption(tabs);
    QTextCursor(&letter.Header()).insertText("The header", Font("Liberation Sans", 9));
    QTextCursor(&letter.Footer()).insertText("The footer", Font("Liberation Sans", 9));
    // All the margins and distances differ, so a pair swapped by the writer or the reader shows up
    // when the whole page is compared.
    letter.Page = {.PaperWidth = 12240,
                   .PaperHeight = 15840,
                   .MarginLeft = 1000,
                   .MarginRight = 1100,
                   .MarginTop = 1200,
                   .MarginBottom = 1300,
                   .HeaderDistance = 500,
                   .FooterDistance = 600,
                   .PaperColor = QColor(250, 240, 230)};

    // Kept until the end of the test, where the letter that was read has to write exactly the same
    // text again.
    const QString rtf = letter.ToRtf();
    for (const QChar c : rtf)
        ASSERT_LT(c.unicode(), 128) << "The RTF is plain ASCII";
    // Readers without Unicode see the Windows-1252 character where there is one.
    EXPECT_THAT(rtf.toStdString(), testing::HasSubstr("Gr\\u246\\'f6\\u223\\'dfe \\u8364\\'80 \\u8212\\'97 "
                                                      "\\u26085?\\u26412?"));

    LetterDocument read;
    Reread(letter, read);
    EXPECT_EQ(read.Body().toPlainText(), letter.Body().toPlainText());
    EXPECT_EQ(read.Body().blockCount(), 3);
    EXPECT_EQ(read.Header().toPlainText(), "The header");
    EXPECT_EQ(read.Footer().toPlainText(), "The footer");
    EXPECT_EQ(read.Page, letter.Page);
    EXPECT_EQ(read.Body().defaultTextOption().tabStopDistance(), 48);

    const QTextCharFormat first = RunWith(read.Body(), "Dear").Format;
    EXPECT_EQ(first.fontFamilies().toStringList(), QStringList{"Liberation Sans"});
    EXPECT_EQ(first.fontPointSize(), 14);
    EXPECT_EQ(first.fontWeight(), QFont::Bold);
    EXPECT_EQ(first.foreground().color(), QColor(200, 0, 0));
    const QTextCharFormat second = RunWith(read.Body(), "Größe").Format;
    EXPECT_EQ(second.fontFamilies().toStringList(), QStringList{"Liberation Serif"});
    EXPECT_TRUE(second.fontItalic());
    EXPECT_TRUE(second.fontUnderline());
    EXPECT_EQ(second.background().color(), QColor(255, 255, 0));
    EXPECT_EQ(RunWith(read.Body(), "page two").Format.verticalAlignment(), QTextCharFormat::AlignSuperScript);
    EXPECT_EQ(RunWith(read.Body(), "page two").Format.fontCapitalization(), QFont::SmallCaps);

    const QTextBlockFormat middle = BlockWith(read.Body(), "Größe").blockFormat();
    // The mask strips the vertical bits, which are no part of what is checked here.
    EXPECT_EQ(middle.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(middle.leftMargin(), 48);
    EXPECT_EQ(middle.textIndent(), -24);
    EXPECT_EQ(middle.topMargin(), 12);
    const QTextBlockFormat last = BlockWith(read.Body(), "page two").blockFormat();
    EXPECT_EQ(last.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // The policy is a set of flags, so the one bit is tested instead of the whole value.
    EXPECT_TRUE(last.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    ASSERT_EQ(last.tabPositions().size(), 1);
    EXPECT_EQ(last.tabPositions()[0].position, 120);
    EXPECT_EQ(last.tabPositions()[0].type, QTextOption::RightTab);

    // A second round changes nothing more.
    EXPECT_EQ(read.ToRtf(), rtf);
}

TEST(RtfFormat, MergeFieldsOfAnyNameSurviveAndAreRefilled)
{
    // A name is written as a quoted argument of the field instruction, so quotes and backslashes
    // need escaping there, and RTF needs its own escapes for braces, backslashes and characters
    // beyond ASCII. The list strains both layers, and double blanks show whether spacing is kept.
    const QStringList names = {"%FirstName%",
                               "%CONDITION:If [City] = \"Paris\" Then \"Bonjour\" Else \"Hello\"%",
                               "with  two  spaces",
                               "back\\slash and \\\" both",
                               "{braces} and ; semicolon",
                               QString::fromUtf8("%Straße€%"),
                               "\"quoted\"",
                               "tab\tand\x01control"};
    LetterDocument letter;
    QTextCursor cursor(&letter.Body());
    cursor.insertText("Hello ");
    for (const QString& name : names) {
        // The comma after each field keeps neighbouring fields apart and gives the merged text a
        // form that is easy to check, such as "Hello Anna, x, ".
        InsertMergeField(cursor, name);
        cursor.insertText(", ");
    }
    LetterDocument read;
    Reread(letter, read);
    EXPECT_EQ(MergeFieldNames(read.Body()), names);
    EXPECT_THAT(read.ToRtf().toStdString(), testing::HasSubstr("{\\field{\\*\\fldinst MERGEFIELD \"%FirstName%\""));

    // The fields stay fields: each recipient's merge refills them.
    for (const QString who : {"Anna", "Bob"}) {
        // The same document is merged twice. If the first pass had turned the fields into plain
        // text, Bob could not take Anna's place in the second.
        MergeDocument(read.Body(), [&](const QString& name) { return name == "%FirstName%" ? who : "x"; });
        EXPECT_TRUE(read.PlainText().startsWith("Hello " + who + ", x, ")) << read.PlainText();
        EXPECT_EQ(MergeFieldNames(read.Body()), names);
    }
    // And the merged text survives saving as well.
    LetterDocument again;
    // The document now holds Bob's text, so the writer has to save what each field currently shows
    // along with its name.
    Reread(read, again);
    EXPECT_EQ(again.PlainText(), read.PlainText());
    EXPECT_EQ(MergeFieldNames(again.Body()), names);
}

TEST(RtfFormat, PicturesKeepTheirDataSizeAndPlacing)
{
    LetterDocument letter;
    QTextCursor cursor(&letter.Body());
    // The two pictures differ in colour, size and encoding, and are later compared byte by byte,
    // so encoding them anew on the way would fail the test.
    const QByteArray red = Png(Qt::red);
    const QByteArray blue = Png(Qt::blue, 20, 10, "JPEG");
    cursor.insertText("In text: ");
    QTextImageFormat inText;
    inText.setName(AddLetterPicture(letter.Body(), red));
    // The picture itself is 8 by 6 pixels; the shown size of 40 by 30 is kept apart from it and
    // has to come back too.
    inText.setWidth(40);
    inText.setHeight(30);
    cursor.insertImage(inText);
    // The picture menu's "Behind text" and "No alignment".
    QTextImageFormat behind;
    behind.setName(AddLetterPicture(letter.Body(), blue));
    behind.setWidth(100);
    behind.setHeight(50);
    behind.setProperty(LetterFormat::ObjectPositionMode, static_cast<int>(ObjectPosition::Paragraph));
    behind.setProperty(LetterFormat::ObjectWrapMode, static_cast<int>(ObjectWrap::NoWrap));
    behind.setProperty(LetterFormat::ObjectOffsetX, 300);
    behind.setProperty(LetterFormat::ObjectOffsetY, 150);
    behind.setProperty(LetterFormat::ObjectFixed, true);
    cursor.insertImage(behind);
    // Starts as a copy of behind, so it keeps the same picture, size, wrap mode and fixed flag.
    // Only the position mode and the offsets change.
    QTextImageFormat free = behind;
    free.setProperty(LetterFormat::ObjectPositionMode, static_cast<int>(ObjectPosition::Page));
    free.setProperty(LetterFormat::ObjectOffsetX, 2000);
    free.setProperty(LetterFormat::ObjectOffsetY, 3000);
    cursor.insertImage(free);
    // A copy of inText and so a second use of the red picture, this time placed beside the text
    // and with a link name.
    QTextImageFormat around = inText;
    around.setProperty(LetterFormat::ObjectPositionMode, static_cast<int>(ObjectPosition::Paragraph));
    around.setProperty(LetterFormat::ObjectWrapMode, static_cast<int>(ObjectWrap::AroundText));
    around.setProperty(LetterFormat::ObjectFixed, false);
    around.setProperty(LetterFormat::ObjectLinkName, "/pictures/the logo.png");
    cursor.insertImage(around);

    LetterDocument read;
    Reread(letter, read);
    const QList<QTextImageFormat> pictures = Pictures(read.Body());
    // Must stop the test on a mismatch, since the loop below indexes four entries.
    ASSERT_EQ(pictures.size(), 4);
    // The data is looked up under the name that the reading document gave the picture, which need
    // not be the name in the letter written.
    EXPECT_EQ(read.Body().resource(QTextDocument::ImageResource, QUrl(pictures[0].name())).toByteArray(), red);
    EXPECT_EQ(read.Body().resource(QTextDocument::ImageResource, QUrl(pictures[1].name())).toByteArray(), blue);
    EXPECT_EQ(pictures[0].width(), 40);
    EXPECT_EQ(pictures[0].height(), 30);
    const QList<QTextImageFormat> written = {inText, behind, free, around};
    for (int i = 0; i < 4; ++i) {
        for (const int property : {LetterFormat::ObjectPositionMode, LetterFormat::ObjectWrapMode,
                                   LetterFormat::ObjectOffsetX, LetterFormat::ObjectOffsetY}) {
            // An unset property reads as 0, so a plain picture in the text passes whether the
            // reader leaves its placing out or sets it to 0. The link name further down is
            // compared as it is, without this leniency.
            EXPECT_EQ(pictures[i].property(property).toInt(), written[i].property(property).toInt())
                << "picture " << i << ", property " << property;
        }
        EXPECT_EQ(pictures[i].property(LetterFormat::ObjectFixed).toBool(),
                  written[i].property(LetterFormat::ObjectFixed).toBool())
            << i;
        EXPECT_EQ(pictures[i].width(), written[i].width()) << i;
        EXPECT_EQ(pictures[i].property(LetterFormat::ObjectLinkName), written[i].property(LetterFormat::ObjectLinkName))
            << i;
    }
}

}  // namespace

namespace {

TEST(RtfFormat, ListsTablesLinksBordersLinesAndStylesComeBack)
{
    LetterDocument letter;
    QTextCursor cursor(&letter.Body());
    QTextBlockFormat styled;
    styled.setProperty(LetterFormat::StyleName, "Heading 1");
    cursor.setBlockFormat(styled);
    cursor.insertText("Title");
    // The empty format keeps the heading's style name from passing to the next paragraph.
    cursor.insertBlock(QTextBlockFormat());
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    // Turns the current, still empty paragraph into the first item, so the text is typed
    // afterwards.
    cursor.createList(bullets);
    cursor.insertText("first bullet");
    // Without an argument the new paragraph takes over the current format, and with it the
    // membership in the list. The empty format two steps later is what ends the list.
    cursor.insertBlock();
    cursor.insertText("second bullet");
    cursor.insertBlock(QTextBlockFormat());
    QTextListFormat numbers;
    numbers.setStyle(QTextListFormat::ListDecimal);
    numbers.setIndent(2);
    cursor.createList(numbers);
    cursor.insertText("numbered");
    QTextBlockFormat boxed;
    // Only two of the sides are set, so a reader that turns any border into a full box is caught.
    boxed.setProperty(LetterFormat::BorderSides, BorderLeft | BorderBottom);
    boxed.setProperty(LetterFormat::BorderWidth, 30);
    boxed.setProperty(LetterFormat::BorderSpacing, 40);
    boxed.setProperty(LetterFormat::BorderColor, QColor(0, 0, 255));
    cursor.insertBlock(boxed);
    cursor.insertText("bordered");
    QTextBlockFormat rule;
    // A horizontal line is an empty paragraph with this property; it is found later as the block
    // right after the bordered one.
    rule.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
    cursor.insertBlock(rule);
    cursor.insertBlock(QTextBlockFormat());
    QTextCharFormat link;
    link.setAnchor(true);
    // The quotes in the address would end a quoted field argument early if the writer did not
    // escape them.
    link.setAnchorHref("https://example.org/a?b=\"c\"");
    cursor.insertText("a link", link);
    // The explicit empty format ends the link; otherwise the cursor would carry the link's format
    // on into this text.
    cursor.insertText(" after", QTextCharFormat());
    QTextTableFormat tableFormat;
    tableFormat.setBorder(1);
    tableFormat.setColumnWidthConstraints(
        {QTextLength(QTextLength::FixedLength, 100), QTextLength(QTextLength::FixedLength, 200)});
    QTextTable* table = cursor.insertTable(3, 2, tableFormat);
    table->cellAt(0, 0).firstCursorPosition().insertText("A1");
    table->cellAt(0, 1).firstCursorPosition().insertText("B1");
    QTextCursor inCell = table->cellAt(1, 0).firstCursorPosition();
    inCell.insertText("A2 line one");
    inCell.insertBlock();
    InsertMergeField(inCell, "%City%");
    // Joins the bottom row into one cell. Asking for row 2, column 1 then gives that same cell,
    // whose own column is 0.
    table->mergeCells(2, 0, 1, 2);
    table->cellAt(2, 0).firstCursorPosition().insertText("across");
    // The shading belongs to the cell and not to its text, and this cell stays empty, so the
    // colour has to come back without any text to carry it.
    QTextCharFormat shaded = table->cellAt(1, 1).format();
    shaded.setBackground(QColor(200, 200, 200));
    table->cellAt(1, 1).setFormat(shaded);
    // Inserting the table leaves the cursor inside it, so it has to be moved out before the last
    // paragraph is written.
    cursor.movePosition(QTextCursor::End);
    cursor.insertText("after the table");

    LetterDocument read;
    Reread(letter, read);
    EXPECT_EQ(read.Body().toPlainText(), letter.Body().toPlainText());
    EXPECT_EQ(BlockWith(read.Body(), "Title").blockFormat().property(LetterFormat::StyleName).toString(), "Heading 1");

    QTextList* bulletList = BlockWith(read.Body(), "first bullet").textList();
    ASSERT_NE(bulletList, nullptr);
    EXPECT_EQ(bulletList->format().style(), QTextListFormat::ListDisc);
    // Comparing the list pointers shows that both items are in one list, not in two that look
    // alike.
    EXPECT_EQ(BlockWith(read.Body(), "second bullet").textList(), bulletList);
    QTextList* numberList = BlockWith(read.Body(), "numbered").textList();
    ASSERT_NE(numberList, nullptr);
    EXPECT_EQ(numberList->format().style(), QTextListFormat::ListDecimal);
    EXPECT_EQ(numberList->format().indent(), 2);

    const QTextBlockFormat border = BlockWith(read.Body(), "bordered").blockFormat();
    EXPECT_EQ(border.property(LetterFormat::BorderSides).toInt(), BorderLeft | BorderBottom);
    EXPECT_EQ(border.property(LetterFormat::BorderWidth).toInt(), 30);
    EXPECT_EQ(border.property(LetterFormat::BorderSpacing).toInt(), 40);
    EXPECT_EQ(border.property(LetterFormat::BorderColor).value<QColor>(), QColor(0, 0, 255));
    EXPECT_TRUE(BlockWith(read.Body(), "bordered")
                    .next()
                    .blockFormat()
                    .hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth));

    const TextRun linked = RunWith(read.Body(), "a link");
    // RunWith accepts a longer run, so the exact text is checked too: the link must end before "
    // after".
    EXPECT_EQ(linked.Text, "a link");
    EXPECT_TRUE(linked.Format.isAnchor());
    EXPECT_EQ(linked.Format.anchorHref(), "https://example.org/a?b=\"c\"");
    EXPECT_FALSE(RunWith(read.Body(), "after").Format.isAnchor());

    QTextTable* readTable = FirstTable(read.Body());
    ASSERT_NE(readTable, nullptr);
    EXPECT_EQ(readTable->rows(), 3);
    EXPECT_EQ(readTable->columns(), 2);
    EXPECT_EQ(readTable->cellAt(2, 1).column(), 0) << "The last row is one cell across";
    EXPECT_EQ(readTable->format().columnWidthConstraints().value(1).rawValue(), 200);
    EXPECT_EQ(readTable->cellAt(1, 1).format().background().color(), QColor(200, 200, 200));
    EXPECT_EQ(MergeFieldNames(read.Body()), QStringList{"%City%"});
    // Compares the letter after one round with the letter after two, so it asks for a stable
    // result and not for the very text of the first writing.
    EXPECT_EQ(read.ToRtf(), Reread(read));
}

// Covers how bytes turn into characters: by the document's code page, by the charset of the
// current font, by Unicode escapes with their fallback, and by named symbols. In a Symbol font the
// letter a gives an alpha, and the group that switches back to Arial gives a plain a.
TEST(RtfFormat, CodePagesAndUnicodeEscapesGiveTheirCharacters)
{
    const struct {
        const char* rtf;
        const char* text;
    } cases[] = {
        {R"({\rtf1\ansi\ansicpg1252 Caf\'e9 \'80\'93\'94})", "Café €“”"},
        {R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8})", "При"},
        {R"({\rtf1\ansi{\fonttbl{\f0 Arial;}{\f1\fcharset204 Arial Cyr;}{\f2\fcharset161 Greek;}}\f0 x\f1\'e4\f2\'e1})",
         "xдα"},
        {R"({\rtf1\ansi{\fonttbl{\f0\fcharset128 MS Mincho;}}\f0\'82\'a0\'82\'a2})", "あい"},
        {R"({\rtf1\ansi\uc1\u8364?\u-4064?x})", "€\uF020x"},
        {R"({\rtf1\ansi\uc2\u20320\'c4\'e3\u22909 xyz})", "你好z"},
        {R"({\rtf1\ansi\uc0\u55357\u56832 !})", "\U0001F600!"},
        {R"({\rtf1\ansi{\uc3\u1234 abc}d})", "\u04D2d"},
        {R"({\rtf1\ansi a\~b\-c\_d\emdash\bullet\lquote\rdblquote})", "a\u00A0b\u00ADc\u2011d\u2014\u2022\u2018\u201D"},
        {"{\\rtf1\\ansi raw \xe9 byte}", "raw é byte"},
        {R"({\rtf1{\fonttbl{\f0 Arial;}{\f1\fcharset2 Symbol;}}\f1 a\'b7\u-3913?{\f0 a}})", "α••a"},
    };
    for (const auto& [rtf, text] : cases) {
        LetterDocument letter;
        // Latin-1 maps each byte to the character of the same number, so the raw byte E9 reaches
        // the reader unchanged.
        ASSERT_TRUE(letter.FromRtf(QString::fromLatin1(rtf))) << rtf;
        // Raw text is compared because toPlainText would turn the no-break space into an ordinary
        // one and hide a mistake.
        EXPECT_EQ(letter.Body().toRawText(), QString::fromUtf8(text)) << rtf;
    }
}

TEST(RtfFormat, DamagedOrHostileTextFailsAndLeavesTheLetterAlone)
{
    const struct {
        QString rtf;
        // Only part of the reader's message, so the rest of its wording may change freely.
        const char* error;
    } failing[] = {
        {"plain text", "not in Rich Text Format"},
        {"{\\rtf1 " + QString(100000, u'{') + "x" + QString(100000, u'}') + "}", "nests its groups"},
        {"{\\rtf1 {\\pict\\pngblip\\bin999999999999 abc}}", "cut short"},
        {"{\\rtf1 {\\pict\\pngblip\\bin2000 abc}}", "cut short"},
        // Braces after a hex escape or a binary length are braces: they count towards the nesting limit.
        {"{\\rtf1 " + QString("{\\'}{").repeated(1001) + "x}", "nests its groups"},
        {"{\\rtf1 " + QString("{\\bin1x}{").repeated(1001) + "x}", "nests its groups"},
    };
    for (const auto& [rtf, error] : failing) {
        LetterDocument letter;
        // Text and margin are set before the failing read, to show that nothing of the broken
        // input reaches the letter, neither its body nor its page.
        QTextCursor(&letter.Body()).insertText("kept");
        letter.Page.MarginLeft = 99;
        QString reason;
        EXPECT_FALSE(letter.FromRtf(rtf, &reason)) << rtf.left(40);
        EXPECT_THAT(reason.toStdString(), testing::HasSubstr(error));
        EXPECT_EQ(letter.PlainText(), "kept");
        EXPECT_EQ(letter.Page.MarginLeft, 99);
    }

    // What is whole enough is read, and what is not understood is left out.
    const QByteArray huge = "89504e470d0a1a0a0000000d49484452000186a0000186a008020000";  // 100000 x 100000
    // In these inputs a flawed part costs only itself. Groups left open at the end are accepted,
    // text after the brace that closes the document is ignored, and a picture with a broken header
    // or an absurd size is dropped while the text around it stays.
    const struct {
        // The deep case has 999 groups inside the outer one, 1000 levels in all, and must be read,
        // while the failing cases with 1001 repeats reach 1002. The long row of {\'} groups closes
        // each one again, so it stays shallow however often it repeats.
        QString rtf;
        // An escape without hex digits gives no character, and the brace behind it still closes
        // its group. So a{\'}b\'41 gives abA, and in the case after it the second brace ends the
        // document before "hidden".
        const char* text;
        // The metafile is the one input here that counts as a picture, because it gets a box of
        // its size although it is not drawn.
        int pictures;
    } readable[] = {
        {"{\\rtf1 cut {\\b short", "cut short", 0},
        {"{\\rtf1 {\\pict\\pngblip " + QString::fromLatin1(huge) + "}after}", "after", 0},
        {"{\\rtf1 {\\pict\\pngblip\\picwgoal99999999\\pichgoal99999999 " + QString::fromLatin1(Png(Qt::red).toHex()) +
             "}after}",
         "after", 0},
        {"{\\rtf1 {\\pict\\wmetafile8\\picw2540\\pich1270 0100090000}box}", "box", 1},
        {"{\\rtf1 {\\pict\\pngblip\\bin4 \x89PNG}{\\*\\unknown skipped}x\\unknownword y}", "xy", 0},
        {"{\\rtf1 a}}}b", "a", 0},
        // A picture group inside a picture that was never opened as a group.
        {"{\\rtf\\pict{\\pict}l", "", 0},
        {"{\\rtf1 {\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}{\\pntext\\'b7\\tab}item}", "item", 0},
        {"{\\rtf1 text\\row more}", "text\n\nmore", 0},
        {"{\\rtf1 {\\pict {\\pict\\pngblip 00}\\picw5\\pngblip 00}b}", "b", 0},
        // A hex escape takes hex digits only.
        {"{\\rtf1 a{\\'}b\\'41}", "abA", 0},
        {"{\\rtf1 {\\'}}hidden}", "", 0},
        // The same nesting with the default font named at every level: read whole, and soon.
        {"{\\rtf1 " + QString("{\\'}\\deff0 ").repeated(200000) + "end}", "end", 0},
        {"{\\rtf1 " + QString(999, u'{') + QString("\\deff0 ").repeated(200000) + "deep" + QString(999, u'}') + "}",
         "deep", 0},
    };
    for (const auto& [rtf, text, pictures] : readable) {
        // Each input gets a new letter, so text and pictures of one case cannot leak into the
        // next.
        LetterDocument letter;
        ASSERT_TRUE(letter.FromRtf(rtf)) << rtf.left(60);
        EXPECT_EQ(letter.PlainText(), QString::fromLatin1(text)) << rtf.left(60);
        EXPECT_EQ(Pictures(letter.Body()).size(), pictures) << rtf.left(60);
    }
}

TEST(RtfFormat, AMetafileIsABlankBoxOfItsSizeAndIsWrittenBackAsItCame)
{
    // The goal sizes are in twips, 1440 to the inch, and give the shown size: at 15 twips per
    // pixel, 2880 by 1440 becomes 192 by 96. The five data bytes are no drawable metafile, so the
    // test depends on keeping them and not on understanding them.
    const QString rtf = "{\\rtf1 {\\pict\\emfblip\\picw5080\\pich2540\\picwgoal2880\\pichgoal1440 0102030405}}";
    LetterDocument letter;
    ASSERT_TRUE(letter.FromRtf(rtf));
    const QList<QTextImageFormat> pictures = Pictures(letter.Body());
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(pictures[0].width(), 2880 / LetterFormat::TwipsPerPixel);
    EXPECT_EQ(pictures[0].height(), 1440 / LetterFormat::TwipsPerPixel);
    // For a metafile the resource is a ready image, while the PNG and JPEG pictures above are kept
    // as their original bytes.
    const QImage shown = letter.Body().resource(QTextDocument::ImageResource, QUrl(pictures[0].name())).value<QImage>();
    EXPECT_EQ(shown.size(), QSize(192, 96));
    EXPECT_EQ(shown.pixelColor(50, 50), QColor(Qt::white));
    // The picture kind, all four size words and the data have to return unchanged, or saving a
    // letter would lose a metafile that was only shown as a blank box.
    EXPECT_THAT(letter.ToRtf().toStdString(), testing::HasSubstr("{\\pict\\emfblip\\picw5080\\pich2540\\picwgoal2880"
                                                                 "\\pichgoal1440\n0102030405\n}"));
}

}  // namespace
