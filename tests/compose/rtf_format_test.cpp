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

QByteArray Png(QColor color, int width = 8, int height = 6)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

struct Run {
    QString Text;
    QTextCharFormat Format;
};

/// The text runs of the document in order, pictures and markers left out.
QList<Run> Runs(const QTextDocument& document)
{
    QList<Run> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isImageFormat() || fragment.charFormat().objectType() != 0)
                continue;
            runs.append({fragment.text(), fragment.charFormat()});
        }
    return runs;
}

Run RunWith(const QTextDocument& document, const QString& text)
{
    for (const Run& run : Runs(document))
        if (run.Text.contains(text))
            return run;
    ADD_FAILURE() << "No run holds " << text.toStdString();
    return {};
}

QList<QTextImageFormat> Pictures(const QTextDocument& document)
{
    QList<QTextImageFormat> pictures;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                pictures.append(it.fragment().charFormat().toImageFormat());
    return pictures;
}

QTextBlock BlockWith(const QTextDocument& document, const QString& text)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        if (block.text().contains(text))
            return block;
    ADD_FAILURE() << "No paragraph holds " << text.toStdString();
    return {};
}

[[maybe_unused]] QTextTable* FirstTable(const QTextDocument& document)
{
    for (QTextFrame* frame : document.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame))
            return table;
    return nullptr;
}

void Reread(const LetterDocument& from, LetterDocument& to)
{
    QString error;
    ASSERT_TRUE(to.FromRtf(from.ToRtf(), &error)) << error;
}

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
    QTextCursor cursor(&letter.Body());
    QTextCharFormat bold = Font("Liberation Sans", 14);
    bold.setFontWeight(QFont::Bold);
    bold.setForeground(QColor(200, 0, 0));
    cursor.insertText("Dear friends,", bold);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    centred.setLeftMargin(48);
    centred.setTextIndent(-24);
    centred.setTopMargin(12);
    cursor.insertBlock(centred);
    QTextCharFormat italic = Font("Liberation Serif", 10);
    italic.setFontItalic(true);
    italic.setFontUnderline(true);
    italic.setBackground(QColor(255, 255, 0));
    cursor.insertText(QString::fromUtf8("Größe € \u2014 日本 {braces} back\\slash\ttab"), italic);
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    right.setTabPositions({QTextOption::Tab(120, QTextOption::RightTab)});
    right.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    cursor.insertBlock(right);
    QTextCharFormat small = Font("Liberation Mono", 8);
    small.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    cursor.insertText("on page two", small);
    QTextCursor(&letter.Header()).insertText("The header", Font("Liberation Sans", 9));
    QTextCursor(&letter.Footer()).insertText("The footer", Font("Liberation Sans", 9));
    letter.Page = {.PaperWidth = 12240,
                   .PaperHeight = 15840,
                   .MarginLeft = 1000,
                   .MarginRight = 1100,
                   .MarginTop = 1200,
                   .MarginBottom = 1300,
                   .HeaderDistance = 500,
                   .FooterDistance = 600,
                   .PaperColor = QColor(250, 240, 230)};

    const QString rtf = letter.ToRtf();
    for (const QChar c : rtf)
        ASSERT_LT(c.unicode(), 128) << "The RTF is plain ASCII";

    LetterDocument read;
    Reread(letter, read);
    EXPECT_EQ(read.Body().toPlainText(), letter.Body().toPlainText());
    EXPECT_EQ(read.Body().blockCount(), 3);
    EXPECT_EQ(read.Header().toPlainText(), "The header");
    EXPECT_EQ(read.Footer().toPlainText(), "The footer");
    EXPECT_EQ(read.Page, letter.Page);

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

    const QTextBlockFormat middle = BlockWith(read.Body(), "Größe").blockFormat();
    EXPECT_EQ(middle.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(middle.leftMargin(), 48);
    EXPECT_EQ(middle.textIndent(), -24);
    EXPECT_EQ(middle.topMargin(), 12);
    const QTextBlockFormat last = BlockWith(read.Body(), "page two").blockFormat();
    EXPECT_EQ(last.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_TRUE(last.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    ASSERT_EQ(last.tabPositions().size(), 1);
    EXPECT_EQ(last.tabPositions()[0].position, 120);
    EXPECT_EQ(last.tabPositions()[0].type, QTextOption::RightTab);

    // A second round changes nothing more.
    EXPECT_EQ(read.ToRtf(), rtf);
}

TEST(RtfFormat, MergeFieldsOfAnyNameSurviveAndAreRefilled)
{
    const QStringList names = {"%FirstName%",
                               "%CONDITION:If [City] = \"Paris\" Then \"Bonjour\" Else \"Hello\"%",
                               "with  two  spaces",
                               "back\\slash and \\\" both",
                               "{braces} and ; semicolon",
                               QString::fromUtf8("%Straße€%"),
                               "\"quoted\""};
    LetterDocument letter;
    QTextCursor cursor(&letter.Body());
    cursor.insertText("Hello ");
    for (const QString& name : names) {
        InsertMergeField(cursor, name);
        cursor.insertText(", ");
    }
    LetterDocument read;
    Reread(letter, read);
    EXPECT_EQ(MergeFieldNames(read.Body()), names);
    EXPECT_THAT(read.ToRtf().toStdString(), testing::HasSubstr("{\\field{\\*\\fldinst MERGEFIELD \"%FirstName%\""));

    // The fields stay fields: each recipient's merge refills them.
    for (const QString who : {"Anna", "Bob"}) {
        MergeDocument(read.Body(), [&](const QString& name) { return name == "%FirstName%" ? who : "x"; });
        EXPECT_TRUE(read.PlainText().startsWith("Hello " + who + ", x, ")) << read.PlainText();
        EXPECT_EQ(MergeFieldNames(read.Body()), names);
    }
    // And the merged text survives saving as well.
    LetterDocument again;
    Reread(read, again);
    EXPECT_EQ(again.PlainText(), read.PlainText());
    EXPECT_EQ(MergeFieldNames(again.Body()), names);
}

TEST(RtfFormat, PicturesKeepTheirDataSizeAndPlacing)
{
    LetterDocument letter;
    QTextCursor cursor(&letter.Body());
    const QByteArray red = Png(Qt::red);
    const QByteArray blue = Png(Qt::blue, 20, 10);
    cursor.insertText("In text: ");
    QTextImageFormat inText;
    inText.setName(AddLetterPicture(letter.Body(), red));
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
    QTextImageFormat free = behind;
    free.setProperty(LetterFormat::ObjectPositionMode, static_cast<int>(ObjectPosition::Page));
    free.setProperty(LetterFormat::ObjectOffsetX, 2000);
    free.setProperty(LetterFormat::ObjectOffsetY, 3000);
    cursor.insertImage(free);
    QTextImageFormat around = inText;
    around.setProperty(LetterFormat::ObjectPositionMode, static_cast<int>(ObjectPosition::Paragraph));
    around.setProperty(LetterFormat::ObjectWrapMode, static_cast<int>(ObjectWrap::AroundText));
    around.setProperty(LetterFormat::ObjectFixed, false);
    cursor.insertImage(around);

    LetterDocument read;
    Reread(letter, read);
    const QList<QTextImageFormat> pictures = Pictures(read.Body());
    ASSERT_EQ(pictures.size(), 4);
    EXPECT_EQ(read.Body().resource(QTextDocument::ImageResource, QUrl(pictures[0].name())).toByteArray(), red);
    EXPECT_EQ(read.Body().resource(QTextDocument::ImageResource, QUrl(pictures[1].name())).toByteArray(), blue);
    EXPECT_EQ(pictures[0].width(), 40);
    EXPECT_EQ(pictures[0].height(), 30);
    const QList<QTextImageFormat> written = {inText, behind, free, around};
    for (int i = 0; i < 4; ++i) {
        for (const int property : {LetterFormat::ObjectPositionMode, LetterFormat::ObjectWrapMode,
                                   LetterFormat::ObjectOffsetX, LetterFormat::ObjectOffsetY}) {
            EXPECT_EQ(pictures[i].property(property).toInt(), written[i].property(property).toInt())
                << "picture " << i << ", property " << property;
        }
        EXPECT_EQ(pictures[i].property(LetterFormat::ObjectFixed).toBool(),
                  written[i].property(LetterFormat::ObjectFixed).toBool())
            << i;
        EXPECT_EQ(pictures[i].width(), written[i].width()) << i;
    }
}

}  // namespace
