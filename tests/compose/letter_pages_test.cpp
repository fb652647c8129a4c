/*
 * Checks how letters are split into pages, laid out with placed pictures, and painted to PDF pages
 * or into a label cell. The tests build a LetterDocument, then either measure a prepared copy of
 * its body or print it and read the result back, as words with positions or as a rendered image.
 * Three units meet here: formats and page settings hold twips, 1440 to the inch; layouts at 96 dpi
 * have 15 twips to a pixel; PDF pages, and images rendered at 72 dpi, have 20. Red squares serve
 * as pictures so that they can be found again by colour.
 */
#include "compose/letter_document.h"
#include "compose/letter_pages.h"
#include "tests/support/pdf_reader.h"
#include "tests/support/printers.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextImageFormat>

#include <gtest/gtest.h>

namespace {

/// A letter of the given paragraphs, with a header and a footer.
void FillLetter(LetterDocument& letter, const QString& name, int paragraphs)
{
    QTextCursor body(&letter.Body());
    body.insertText("Dear " + name);
    for (int i = 1; i <= paragraphs; ++i) {
        body.insertBlock();
        // The word "Paragraph" followed by its number is what the printing test searches for to
        // prove that no paragraph is lost or repeated. The name in each line tells whose page it
        // is.
        body.insertText(QString("Paragraph %1 of the letter to %2.").arg(i).arg(name));
    }
    QTextCursor(&letter.Header()).insertText("HeaderLine");
    QTextCursor(&letter.Footer()).insertText("FooterLine");
}

QByteArray RedSquarePng(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

/// Inserts a picture and gives it the placement; the position of its character.
int InsertPicture(LetterDocument& letter, QTextCursor& cursor, ObjectPosition position, ObjectWrap wrap,
                  QPoint offsetTwips)
{
    // Later calls register the same square under the same name again, which changes nothing for
    // pictures already inserted.
    letter.Body().addResource(QTextDocument::ImageResource, QUrl("letterimage:red"), RedSquarePng(48));
    QTextImageFormat format;
    format.setName("letterimage:red");
    format.setProperty(LetterFormat::ObjectPositionMode, int(position));
    format.setProperty(LetterFormat::ObjectWrapMode, int(wrap));
    format.setProperty(LetterFormat::ObjectOffsetX, offsetTwips.x());
    format.setProperty(LetterFormat::ObjectOffsetY, offsetTwips.y());
    // Read before inserting, because insertImage moves the cursor past the new character.
    const int at = cursor.position();
    cursor.insertImage(format);
    return at;
}

// Runs pdftoppm and waits for it. With -singlefile the output is exactly the prefix plus ".png",
// without a page number added by the tool. If the tool cannot run, the image is null, which is why
// callers check isNull before they look at pixels.
QImage RenderPdfPage(const QString& pdf, int page, int dpi)
{
    const QString prefix = pdf + QString("-page%1").arg(page);
    QProcess::execute("pdftoppm", {"-png", "-r", QString::number(dpi), "-f", QString::number(page), "-l",
                                   QString::number(page), "-singlefile", pdf, prefix});
    return QImage(prefix + ".png");
}

// Limits instead of an exact match, because rendering can shift colours a little at the edges.
// White fails on green and blue.
bool IsRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

int RedPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += IsRed(image.pixel(x, y));
    return count;
}

}  // namespace

TEST(LetterPages, PrintsEveryLetterIntoOneJobWithHeaderAndFooterOnEveryPage)
{
    QTemporaryDir folder;
    const QString pdf = folder.filePath("letters.pdf");
    LetterDocument first;
    // Long enough for more than one page, which is asserted below; otherwise nothing would be
    // tested about page ends.
    FillLetter(first, "Alice", 120);
    LetterDocument second;
    FillLetter(second, "Bertrand", 2);
    second.Page.PaperWidth = 15840;  // US Letter across, the second letter's own.
    second.Page.PaperHeight = 12240;
    const int firstPages = LetterPageCount(first);
    ASSERT_GT(firstPages, 1);
    EXPECT_EQ(LetterPageCount(second), 1);
    {
        // The inner block ends the painter and then the writer, in reverse order of declaration,
        // so the PDF is complete before it is read.
        QPdfWriter writer(pdf);
        // Set before the painter starts, since the first page is begun with the layout the writer
        // has at that moment.
        SetLetterPageLayout(writer, first.Page);
        QPainter painter(&writer);
        // Shared by both calls: the first one clears it, and the second then knows that it has to
        // begin a new page, in its own paper size.
        bool firstPage = true;
        PrintLetterPages(first, writer, painter, firstPage);
        EXPECT_FALSE(firstPage);
        PrintLetterPages(second, writer, painter, firstPage);
    }
    const QList<PdfPage> pages = ReadPdf(pdf);
    ASSERT_EQ(pages.size(), firstPages + 1);
    for (int i = 0; i < pages.size(); ++i) {
        const PdfPage& page = pages[i];
        const QString text = page.Text();
        EXPECT_TRUE(text.startsWith("HeaderLine")) << i << text;
        EXPECT_TRUE(text.endsWith("FooterLine")) << i << text;
        // True on exactly the first letter's pages: the second letter begins on a page of its own.
        EXPECT_EQ(text.contains("Alice"), i < firstPages) << i;
        // Header in the top margin, body inside the margins, footer in the bottom margin (points from the top).
        for (const PdfWord& word : page.Words) {
            if (word.Text == "HeaderLine") {
                // 36 points is half an inch from the top edge, inside the one-inch margin.
                EXPECT_NEAR(word.Y, 36, 4);
            } else if (word.Text == "FooterLine") {
                EXPECT_GT(word.Y, page.Height - 72);
            } else {
                // 72 points is the margin of 1440 twips; the 1 taken off allows for rounding.
                EXPECT_TRUE(word.Y >= 72 - 1 && word.Y < page.Height - 72 && word.X >= 72 - 1) << word.Text;
            }
        }
    }
    EXPECT_NEAR(pages.first().Width, 595.3, 1);
    EXPECT_NEAR(pages.first().Height, 841.9, 1);
    // From the second letter's own page: 15840 / 20 = 792 and 12240 / 20 = 612 points.
    EXPECT_NEAR(pages.last().Width, 792, 1);
    EXPECT_NEAR(pages.last().Height, 612, 1);
    // Pages end at the page: the paragraphs follow one another over the page ends.
    int expected = 1;
    // The counter runs on across the pages, so a paragraph dropped or printed twice at a page end
    // shows as a wrong number. After 120 paragraphs it stands at 121.
    for (const PdfPage& page : pages.mid(0, firstPages))
        for (int i = 0; i + 1 < page.Words.size(); ++i)
            if (page.Words[i].Text == "Paragraph") {
                EXPECT_EQ(page.Words[i + 1].Text.toInt(), expected++);
            }
    EXPECT_EQ(expected, 121);
}

TEST(LetterPages, ManualPageBreaksAndTheLetterPageDecideTheCount)
{
    LetterDocument letter;
    QTextCursor cursor(&letter.Body());
    cursor.insertText("One");
    QTextBlockFormat breakBefore;
    breakBefore.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    cursor.insertBlock(breakBefore);
    cursor.insertText("Two");
    cursor.insertBlock(breakBefore);
    cursor.insertText("Three");
    EXPECT_EQ(LetterPageCount(letter), 3);
    // A page break read from a file breaks the page too.
    LetterDocument read;
    // Two \page marks make three pages; "Four" follows without one and stays on the third.
    ASSERT_TRUE(read.FromRtf(R"({\rtf1\ansi One\par\page Two\par\page Three\par Four\par})"));
    EXPECT_EQ(LetterPageCount(read), 3);
    // Margins wider than the paper leave a tenth of an inch for the text rather than no room at all.
    letter.Page.MarginLeft = letter.Page.MarginRight = 9000;
    // 2 x 9000 twips is more than the width of A4, about 11906, and 2 x 12000 more than its
    // height, about 16838. A column that narrow may break the text further, so the count is at
    // least 3, not exactly 3.
    letter.Page.MarginTop = letter.Page.MarginBottom = 12000;
    EXPECT_GE(LetterPageCount(letter), 3);
}

TEST(LetterPages, PlacedPicturesPrintAtTheirOffsetAndTakeNoRoom)
{
    QTemporaryDir folder;
    const QString pdf = folder.filePath("picture.pdf");
    LetterDocument letter;
    QTextCursor cursor(&letter.Body());
    cursor.insertText("Before");
    // "No alignment": from the page's corner, over the text; "Behind text": from the paragraph.
    InsertPicture(letter, cursor, ObjectPosition::Page, ObjectWrap::NoWrap, {5760, 8640});
    cursor.insertText("After");
    cursor.insertBlock();
    cursor.insertText("Second");
    InsertPicture(letter, cursor, ObjectPosition::Paragraph, ObjectWrap::NoWrap, {1440, 0});

    // No room in the line: "After" follows "Before" as if there were no picture.
    std::unique_ptr<QTextDocument> plain(letter.Body().clone());
    // At 96 dpi, so twips are divided by 15 in the checks that follow.
    const LetterPageMetrics metrics = MeasureLetterPage(letter.Page, 96);
    PrepareLetterLayout(*plain, metrics.Body.size(), 96);
    const QTextLine line = plain->begin().layout()->lineAt(0);
    // "Before" fills positions 0 to 5, so the picture's character is at 6. The distance from 6 to
    // 7 is the width it takes up in the line.
    EXPECT_NEAR(line.cursorToX(7) - line.cursorToX(6), 0, 0.01);

    const QList<PlacedPicture> placed = PlacedPictures(*plain, metrics);
    ASSERT_EQ(placed.size(), 2);
    // Both pictures have the same wrap mode; the position mode alone decides which one lies behind
    // the text.
    EXPECT_FALSE(placed[0].BehindText);
    EXPECT_TRUE(placed[1].BehindText);
    EXPECT_NEAR(placed[0].Rect.left(), 5760 / 15.0, 0.01);
    EXPECT_NEAR(placed[0].Rect.top(), 8640 / 15.0, 0.01);
    // Counted from the column, so the left margin of 1440 is added: 2880 / 15 = 192. The picture
    // above counts from the paper's corner and gets no margin.
    EXPECT_NEAR(placed[1].Rect.left(), (1440 + 1440) / 15.0, 0.01);
    EXPECT_GT(placed[1].Rect.top(), metrics.Body.top());
    // The offset that puts a picture at a point, the point back.
    const QPointF offset = PlacedPictureOffset(*plain, metrics, placed[1].Position, QPointF(300, 200));
    // The reverse calculation: the column starts at 1440 / 15 = 96, so x = 300 gives (300 - 96) x
    // 15 = 3060 twips.
    EXPECT_NEAR(offset.x(), (300 - metrics.Body.left()) * 15, 0.5);

    {
        QPdfWriter writer(pdf);
        SetLetterPageLayout(writer, letter.Page);
        QPainter painter(&writer);
        bool firstPage = true;
        PrintLetterPages(letter, writer, painter, firstPage);
    }
    const QImage page = RenderPdfPage(pdf, 1, 72);
    ASSERT_FALSE(page.isNull());
    // Extra output for looking at, written when the variable names a folder; no check depends on
    // it. It reuses the same temporary PNG, which does no harm because the page above is already
    // in memory.
    if (const QString shots = qEnvironmentVariable("QUORVANE_SCREENSHOTS"); !shots.isEmpty())
        RenderPdfPage(pdf, 1, 100).save(shots + "/printed-letter-with-pictures.png");
    // At 72 dpi a twip is a twentieth of a pixel; the picture is 48 pixels at 96 dpi, 36 at 72.
    EXPECT_TRUE(IsRed(page.pixel(5760 / 20 + 18, 8640 / 20 + 18)));
    // The check before this one looks at the middle of the square, 288 + 18; this one looks 4
    // pixels left of its edge, so a shifted or enlarged picture is noticed.
    EXPECT_FALSE(IsRed(page.pixel(5760 / 20 - 4, 8640 / 20 + 18)));
    // The rectangle was measured at 96 dpi, and 72 / 96 = 0.75 brings it to the rendered page.
    EXPECT_TRUE(IsRed(page.pixel(2880 / 20 + 18, int(placed[1].Rect.top() * 0.75) + 18)));
    // Two squares of 1296 pixels. The allowance of 288 is about one row of pixels along the four
    // sides of both.
    EXPECT_NEAR(RedPixels(page), 2 * 36 * 36, 2 * 36 * 4);
}

TEST(LetterPages, PicturesPlacedInTheHeaderAndFooterPrintOnEveryPage)
{
    QTemporaryDir folder;
    const QString pdf = folder.filePath("margins.pdf");
    LetterDocument letter;
    QTextCursor body(&letter.Body());
    body.insertText("First page");
    QTextBlockFormat nextPage;
    nextPage.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    body.insertBlock(nextPage);
    body.insertText("Second page");
    for (QTextDocument* margin : {&letter.Header(), &letter.Footer()}) {
        // Header and footer are separate documents, so each needs the picture among its own
        // resources.
        margin->addResource(QTextDocument::ImageResource, QUrl("letterimage:red"), RedSquarePng(48));
        QTextCursor cursor(margin);
        cursor.insertText(margin == &letter.Header() ? "Head" : "Foot");
        QTextImageFormat format;
        format.setName("letterimage:red");
        // The header's from the page's corner, the footer's from its paragraph.
        const bool header = margin == &letter.Header();
        format.setProperty(LetterFormat::ObjectPositionMode,
                           int(header ? ObjectPosition::Page : ObjectPosition::Paragraph));
        format.setProperty(LetterFormat::ObjectWrapMode, int(ObjectWrap::NoWrap));
        // 8640 twips keeps the header's picture away from the pixel column searched for the
        // footer's: 432 to 468 against 234.
        format.setProperty(LetterFormat::ObjectOffsetX, header ? 8640 : 2880);
        format.setProperty(LetterFormat::ObjectOffsetY, header ? 200 : 0);
        cursor.insertImage(format);
    }
    {
        QPdfWriter writer(pdf);
        SetLetterPageLayout(writer, letter.Page);
        QPainter painter(&writer);
        bool firstPage = true;
        PrintLetterPages(letter, writer, painter, firstPage);
    }
    for (int number : {1, 2}) {
        // The same checks for both pages, since a margin picture painted once for the whole job
        // would be missing on page 2.
        const QImage page = RenderPdfPage(pdf, number, 72);
        ASSERT_FALSE(page.isNull());
        // Two pictures of 36 pixels at 72 dpi on each page: the header's at its offset, the footer's in the bottom
        // margin, an inch and a margin from the left edge.
        EXPECT_NEAR(RedPixels(page), 2 * 36 * 36, 2 * 36 * 4) << number;
        EXPECT_TRUE(IsRed(page.pixel(8640 / 20 + 18, 200 / 20 + 18))) << number;
        // The last red row in the lower half of the page. It stays 0 if the picture is missing,
        // and the comparison below then fails.
        int lowest = 0;
        for (int y = page.height() / 2; y < page.height(); ++y)
            if (IsRed(page.pixel((1440 + 2880) / 20 + 18, y)))
                lowest = y;
        // The bottom margin begins at (16838 - 1440) / 20, about 770 pixels down on A4.
        EXPECT_GT(lowest, (letter.Page.PaperHeight - letter.Page.MarginBottom) / 20) << number;
        if (const QString shots = qEnvironmentVariable("QUORVANE_SCREENSHOTS"); !shots.isEmpty() && number == 2)
            RenderPdfPage(pdf, number, 100).save(shots + "/printed-letter-margin-pictures.png");
    }
}

/// A paragraph long enough to run down beside a picture and on below it.
QString LongParagraph(const QString& word)
{
    QStringList words;
    for (int i = 0; i < 90; ++i)
        words.append(word + QString::number(i));
    return words.join(' ');
}

TEST(LetterPages, TextFlowsBesideAPictureOnTheSideItsOffsetIsNearer)
{
    LetterDocument letter;
    const LetterPageMetrics metrics = MeasureLetterPage(letter.Page, 96);
    const int columnTwips = int(metrics.Body.width() * 15);
    // The red square is 48 pixels (720 twips) at 96 dpi.
    struct Case {
        ObjectWrap Wrap;
        QPoint Offset;
        bool Left;
    };
    // Left says which edge of the column the picture is nearer to; the text then runs on the other
    // side. An offset of columnTwips - 720 puts the square flush with the right edge, and
    // columnTwips - 2000 leaves 1280 twips to its right, far less than on its left.
    const QList<Case> cases = {
        {ObjectWrap::BesideText, {0, 0}, true},
        {ObjectWrap::AroundText, {720, 360}, true},
        {ObjectWrap::BesideText, {columnTwips - 720, 0}, false},
        {ObjectWrap::AroundText, {columnTwips - 2000, 200}, false},
    };
    QTextCursor cursor(&letter.Body());
    for (int i = 0; i < cases.size(); ++i) {
        if (i > 0)
            cursor.insertBlock();
        InsertPicture(letter, cursor, ObjectPosition::Paragraph, cases[i].Wrap, cases[i].Offset);
        cursor.insertText(LongParagraph(QString("w%1x").arg(i)));
    }
    // Taken before any layout, to compare with the RTF written after the letter itself has been
    // laid out.
    const QString rtf = letter.ToRtf();

    std::unique_ptr<QTextDocument> body(letter.Body().clone());
    // Building the letter marked the text as changed. Cleared here, the flag can be set again only
    // by the preparation that follows.
    body->setModified(false);
    PrepareLetterLayout(*body, metrics.Body.size(), 96);
    // Readying a document for the layout adds no undo step and leaves it unmodified.
    EXPECT_EQ(body->availableUndoSteps(), 0);
    EXPECT_FALSE(body->isModified());
    const QList<PlacedPicture> placed = PlacedPictures(*body, metrics);
    ASSERT_EQ(placed.size(), cases.size());
    QTextBlock block = body->begin();
    for (int i = 0; i < cases.size(); ++i, block = block.next()) {
        SCOPED_TRACE(i);
        const PlacedPicture& picture = placed[i];
        EXPECT_TRUE(picture.Flowing);
        EXPECT_FALSE(picture.BehindText);
        // At its offset from the column's edge and the paragraph's top, inside the column.
        const QRectF inColumn = picture.Rect.translated(-metrics.Body.left(), -metrics.Body.top());
        const qreal top = BlockOriginInDocument(*body, block).y();
        // The picture is held inside the column: its left edge goes no further than the column's
        // width less its own 48 pixels.
        EXPECT_NEAR(inColumn.left(), std::min(cases[i].Offset.x() / 15.0, metrics.Body.width() - 48), 0.5);
        EXPECT_NEAR(inColumn.top(), top + cases[i].Offset.y() / 15.0, 0.5);
        EXPECT_NEAR(inColumn.width(), 48, 0.01);
        // The lines beside it keep to the other side; below it, and a gap of an eighth of an inch, they take the
        // whole column again.
        const QPointF origin = BlockOriginInDocument(*body, block);
        int beside = 0;
        int below = 0;
        for (int n = 0; n < block.layout()->lineCount(); ++n) {
            const QTextLine line = block.layout()->lineAt(n);
            // Uses the natural text width, so the rectangle covers the words and not the room
            // offered to the line.
            const QRectF shown(origin + QPointF(line.x(), line.y()), QSizeF(line.naturalTextWidth(), line.height()));
            if (shown.top() >= inColumn.bottom() + 180 / 15.0) {
                ++below;
                EXPECT_NEAR(shown.left(), 0, 0.5) << n;
            } else if (shown.bottom() > inColumn.top() + 1 && shown.top() < inColumn.bottom()) {
                // A line that overlaps the picture's top by a pixel or less is not counted as
                // beside it. Lines starting in the 12 pixels under the picture fall in neither
                // group, as they may be of either kind.
                ++beside;
                if (cases[i].Left)
                    EXPECT_GE(shown.left(), inColumn.right() + 180 / 15.0 - 0.5) << n;
                else
                    EXPECT_LE(shown.right(), inColumn.left() - 180 / 15.0 + 0.5) << n;
            }
        }
        // Without these counts the checks in the loop could pass by not running.
        EXPECT_GE(beside, 2);
        EXPECT_GE(below, 2);
    }

    // The files keep the placement as it was; laid out, the letter is written as before and read back alike.
    PrepareLetterLayout(letter.Body(), metrics.Body.size(), 96);
    // Laying out changes the live document here, not a copy, so equal RTF shows that nothing added
    // for the layout gets into the file.
    EXPECT_EQ(letter.ToRtf(), rtf);
    LetterDocument read;
    ASSERT_TRUE(read.FromRtf(rtf));
    PrepareLetterLayout(read.Body(), metrics.Body.size(), 96);
    const QList<PlacedPicture> again = PlacedPictures(read.Body(), metrics);
    ASSERT_EQ(again.size(), placed.size());
    // Exact equality is possible because the offsets are kept as whole twips and both letters go
    // through the same steps.
    for (int i = 0; i < placed.size(); ++i)
        EXPECT_EQ(again[i].Rect, placed[i].Rect) << i;
}

TEST(LetterPages, APrintedPageShowsTheTextBesideItsPicture)
{
    QTemporaryDir folder;
    const QString pdf = folder.filePath("flow.pdf");
    LetterDocument letter;
    QTextCursor cursor(&letter.Body());
    InsertPicture(letter, cursor, ObjectPosition::Paragraph, ObjectWrap::BesideText, {0, 0});
    cursor.insertText(LongParagraph("word"));
    {
        QPdfWriter writer(pdf);
        SetLetterPageLayout(writer, letter.Page);
        QPainter painter(&writer);
        bool firstPage = true;
        PrintLetterPages(letter, writer, painter, firstPage);
    }
    // In points: the column starts 72 from the left and the top, the picture is 36 square.
    const QList<PdfPage> pages = ReadPdf(pdf);
    ASSERT_EQ(pages.size(), 1);
    int beside = 0;
    int below = 0;
    for (const PdfWord& word : pages[0].Words) {
        // The picture ends at 72 + 36 = 108 points. Words above 106 are beside it and must start
        // right of it.
        if (word.Y < 72 + 36 - 2) {
            EXPECT_GE(word.X, 72 + 36 - 1) << word.Text.toStdString();
            // Adds 1 for words within 20 points of the picture, roughly the start of a line, so
            // the sum reflects lines and not all the words in them.
            beside += word.X < 72 + 36 + 20;
        } else {
            // Counts words at the left edge of the column, which shows that lines use the full
            // width again under the picture.
            below += word.X < 72 + 2;
        }
    }
    EXPECT_GE(beside, 2);
    EXPECT_GE(below, 2);
    const QImage page = RenderPdfPage(pdf, 1, 72);
    ASSERT_FALSE(page.isNull());
    if (const QString shots = qEnvironmentVariable("QUORVANE_SCREENSHOTS"); !shots.isEmpty())
        RenderPdfPage(pdf, 1, 100).save(shots + "/printed-letter-text-beside-picture.png");
    EXPECT_TRUE(IsRed(page.pixel(72 + 18, 72 + 18)));
    // One square of 36 x 36 = 1296 pixels, give or take one row along its four sides.
    EXPECT_NEAR(RedPixels(page), 36 * 36, 36 * 4);
}

TEST(LetterPages, ALabelCellShowsTheMergedTextInItsOwnColourAndNothingOutside)
{
    LetterDocument label;
    QTextCursor cursor(&label.Body());
    QTextCharFormat big;
    big.setFontPointSize(14);
    cursor.insertText("Name: ", big);
    InsertMergeField(cursor, "%FullName%");
    // Far more text than a cell of 200 x 100 can hold, so that clipping is really put to the test.
    for (int i = 0; i < 30; ++i)
        cursor.insertText(" and a long line that runs far beyond the cell");
    MergeDocument(label.Body(), [](const QString&) { return QString("Carla Jones"); });

    QImage sheet(400, 300, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    const QRectF cell(50, 40, 200, 100);
    {
        // The painter is destroyed at the end of the block, before the pixels are read.
        QPainter painter(&sheet);
        PaintLetterInto(label, painter, cell);
    }
    int inside = 0;
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x) {
            const QRgb pixel = sheet.pixel(x, y);
            EXPECT_FALSE(IsRed(pixel));
            if (pixel != QColor(Qt::white).rgb()) {
                // One pixel of tolerance for smoothed edges. This one is fatal, so a cell that
                // overflows does not report thousands of pixels.
                ASSERT_TRUE(cell.adjusted(-1, -1, 1, 1).contains(x, y)) << x << "," << y;
                ++inside;
            }
        }
    // Guards against a blank sheet, which would pass the checks in the loop.
    EXPECT_GT(inside, 500);
    // Nothing for a cell without room.
    QImage untouched = sheet.copy();
    {
        // A cell of width 0 must paint nothing, and the sheet stays identical to the copy's
        // source.
        QPainter painter(&untouched);
        PaintLetterInto(label, painter, QRectF(10, 10, 0, 50));
    }
    EXPECT_EQ(untouched, sheet);
}

TEST(LetterPages, BordersAndThePaperColourPrint)
{
    QTemporaryDir folder;
    const QString pdf = folder.filePath("bordered.pdf");
    LetterDocument letter;
    letter.Page.PaperColor = QColor(0xFF, 0xFF, 0xC0);
    QTextCursor cursor(&letter.Body());
    cursor.insertText("Plain");
    QTextBlockFormat bordered;
    // The sides are flags joined in one value; left and right are left out so that just horizontal
    // lines appear.
    bordered.setProperty(LetterFormat::BorderSides, BorderTop | BorderBottom);
    bordered.setProperty(LetterFormat::BorderWidth, 40);
    bordered.setProperty(LetterFormat::BorderColor, QColor(Qt::red));
    bordered.setProperty(LetterFormat::BorderSpacing, 100);
    cursor.insertBlock(bordered);
    cursor.insertText("Bordered");
    {
        QPdfWriter writer(pdf);
        SetLetterPageLayout(writer, letter.Page);
        QPainter painter(&writer);
        bool firstPage = true;
        PrintLetterPages(letter, writer, painter, firstPage);
    }
    const QImage page = RenderPdfPage(pdf, 1, 72);
    ASSERT_FALSE(page.isNull());
    // Both points lie 10 pixels from a corner, well inside the margins, so the colour has to cover
    // the whole paper and not just the text area.
    EXPECT_EQ(page.pixelColor(10, 10), QColor(0xFF, 0xFF, 0xC0));
    EXPECT_EQ(page.pixelColor(page.width() - 10, page.height() - 10), QColor(0xFF, 0xFF, 0xC0));
    // Two red lines across the body from margin to margin, none in the margins.
    int rows = 0;
    // Follows one vertical line down the middle of the page, where a border that spans the column
    // must cross it.
    for (int y = 72; y < 200; ++y)
        if (IsRed(page.pixel(page.width() / 2, y)))
            ++rows;
    // At least one row for each of the two lines; more than 6 would mean lines that are too thick
    // or further lines.
    EXPECT_GE(rows, 2);
    EXPECT_LE(rows, 6);
    // Column 60 is 12 pixels outside the text area, which starts at 72, so a border that runs into
    // the margin is caught here.
    for (int y = 72; y < 200; ++y)
        EXPECT_FALSE(IsRed(page.pixel(60, y))) << y;
}
