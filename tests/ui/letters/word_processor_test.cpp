/*
 * Drives a WordProcessor widget much as a user would, with clicks, keys, drags and drops sent to
 * its viewport, then checks the document, the caret and the painted pixels that result. Each test
 * builds its own Editor, which fills a letter, lays it out and shows it before the test acts. A
 * place in the letter becomes a viewport pixel by multiplying it by ZoomFactor and adding the
 * corner that PageRect gives. Geometry is read again after scrolling, zooming or placing, because
 * those change it. Screenshots are a by-product, written when QUORVANE_SCREENSHOTS names a folder,
 * and no check depends on them.
 */
#include "compose/letter_pages.h"
#include "tests/support/printers.h"
#include "tests/ui/support/window_driver.h"
#include "ui/letters/word_processor.h"

#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextImageFormat>
#include <QTextTable>

#include <gtest/gtest.h>

namespace {

// An unset or empty variable gives an empty path, which callers take as "save nothing".
QString ScreenshotPath(const QString& name)
{
    const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
    return folder.isEmpty() ? QString() : folder + '/' + name;
}

// Does nothing on an ordinary run. The result of saving is not looked at, so a screenshot adds no
// check to the test that takes it.
void Shoot(const QWidget& widget, const QString& name)
{
    const QString path = ScreenshotPath(name);
    if (!path.isEmpty())
        SaveScreenshot(widget, path);
}

/// An editor shown at a fixed size, holding a letter of the given paragraphs and a header and footer.
struct Editor {
    WordProcessor Control;

    // Block 0 holds the greeting and blocks 1 to `paragraphs` hold the numbered text, so Editor(3)
    // has four blocks. The greeting is 9 characters and its block end counts as one more, which
    // puts the start of block 1 at position 10.
    explicit Editor(int paragraphs = 0)
    {
        Control.resize(760, 600);
        QTextCursor cursor(Control.document());
        cursor.insertText("Dear Sir,");
        for (int i = 1; i <= paragraphs; ++i) {
            cursor.insertBlock();
            cursor.insertText(QString("Paragraph %1 of a letter that goes on for a while.").arg(i));
        }
        QTextCursor(&Control.Letter().Header()).insertText("Quorvane Letters Ltd.");
        QTextCursor(&Control.Letter().Footer()).insertText("Page footer");
        // Runs once body, header and footer are filled, and before the widget is shown, so the
        // tests start from a layout of the finished letter.
        Control.Reformat();
        Control.show();
        Control.setFocus();
        // Lets the waiting show, resize and paint events run, so that a test reads settled
        // geometry from its first line.
        QApplication::processEvents();
    }

    // textCursor() hands out a copy, so the moved cursor has to be set back for the caret to
    // follow. Moving without KeepAnchor also drops any selection.
    void MoveTo(int position)
    {
        QTextCursor cursor = Control.textCursor();
        cursor.setPosition(position);
        Control.setTextCursor(cursor);
    }
};

// A picture takes one character in the document, and `position` is the place just after it.
// Position 5 therefore selects character 4, and `position` must be at least 1.
void SelectPictureAt(WordProcessor& control, int position)
{
    QTextCursor cursor(control.document());
    cursor.setPosition(position - 1);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    control.setTextCursor(cursor);
}

// One flat colour makes the picture easy to find among the pixels, and PNG keeps that colour
// exact. The file goes when `folder` is destroyed, so the folder must outlive each use of the
// returned path.
QString WritePicture(const QTemporaryDir& folder, const QString& name, QColor colour)
{
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = folder.filePath(name);
    image.save(path, "PNG");
    return path;
}

}  // namespace

TEST(WordProcessor, LaysTheBodyOnPagesThatKeepTheirSizeWhenTheWindowResizes)
{
    Editor editor(150);
    WordProcessor& control = editor.Control;
    // Kept as the reference for the whole test: the count must survive a smaller window, drop with
    // smaller margins, and come back with the old ones.
    const int pages = control.PageCount();
    EXPECT_GT(pages, 2);
    EXPECT_EQ(pages, LetterPageCount(control.Letter()));
    // Small enough to force another text width if the layout followed the window as a plain text
    // edit does. The page size checked below must still be the body's.
    control.resize(400, 300);
    QApplication::processEvents();
    EXPECT_EQ(control.PageCount(), pages);
    EXPECT_EQ(control.document()->pageSize(), control.Metrics().Body.size());
    // A new page lays the text out again without an undo step or a change to the text.
    control.document()->clearUndoRedoStacks();
    // With the undo stack empty and the flag down, anything that Reformat records or marks from
    // here on shows in the checks below.
    control.document()->setModified(false);
    // Less margin at the top and bottom leaves a taller body, so the same text needs fewer pages.
    control.Letter().Page.MarginTop = control.Letter().Page.MarginBottom = 300;
    control.Reformat();
    EXPECT_LT(control.PageCount(), pages);
    EXPECT_FALSE(control.document()->isUndoAvailable());
    EXPECT_FALSE(control.document()->isModified());
    // The page setup belongs to the letter, not to its body document, so the letter counts as
    // changed while the document's own flag stays down.
    EXPECT_TRUE(control.Letter().IsModified());
    // Brings back the page count of the start, which the check on the last page below compares
    // with `pages`.
    control.Letter().Page.MarginTop = control.Letter().Page.MarginBottom = 1440;
    control.Reformat();

    // Starting from the first line makes sure that the later jump to the end is a real change of
    // place, which the spy created in between can count.
    editor.MoveTo(0);
    EXPECT_EQ(control.CaretPage(), 1);
    EXPECT_EQ(control.CaretLine(), 1);
    QSignalSpy moved(&control, &WordProcessor::CaretPlaceChanged);
    QTextCursor cursor = control.textCursor();
    cursor.movePosition(QTextCursor::End);
    control.setTextCursor(cursor);
    EXPECT_EQ(control.CaretPage(), pages);
    EXPECT_GE(moved.count(), 1);
    // The caret's page is in view.
    EXPECT_TRUE(control.viewport()->rect().intersects(control.CaretRect()));
    // The first line of the second page is line 1 of page 2.
    const qreal band = control.Metrics().Body.height();
    // The document's page height is the body's height, so page 2 begins at y = band, and band + 1
    // lies just inside its first line. FuzzyHit gives the nearest text position even if the point
    // is not exactly on a character.
    const int second = control.document()->documentLayout()->hitTest(QPointF(10, band + 1), Qt::FuzzyHit);
    editor.MoveTo(second);
    EXPECT_EQ(control.CaretPage(), 2);
    EXPECT_EQ(control.CaretLine(), 1);
}

TEST(WordProcessor, AClickOnAPagePutsTheCaretWhereItShows)
{
    Editor editor(150);
    WordProcessor& control = editor.Control;
    // The scale is read back through ZoomFactor on each pass instead of being worked out as zoom /
    // 100, so the check holds for whatever scale the control settles on.
    for (const int zoom : {100, 50, 1, 2, 0, 150}) {
        control.SetZoom(zoom);
        QApplication::processEvents();
        // PageRect is in viewport coordinates and shifts with scrolling, so each pass starts from
        // the same scroll position.
        control.verticalScrollBar()->setValue(0);
        // Scroll page 2 into view, then click at its body's first line.
        const QRect page = control.PageRect(1);
        // Aims to leave the page's top edge 10 pixels below the top of the viewport: from value 0
        // with the page at 1100, the bar goes to 1090.
        control.verticalScrollBar()->setValue(control.verticalScrollBar()->value() + page.top() - 10);
        QApplication::processEvents();
        // Read again after scrolling. A scroll bar limits its value to its range, so the page need
        // not stand exactly at 10. PageRect counts pages from 0, while CaretPage counts from 1.
        const QRect shown = control.PageRect(1);
        const qreal scale = control.ZoomFactor();
        // The body's corner and the 6 units down into the first line are scaled, while the 5
        // pixels to the right are not. At scale 0.5 the click lands 3 pixels below the body's top,
        // still on that line.
        const QPoint at(shown.left() + int(control.Metrics().Body.left() * scale) + 5,
                        shown.top() + int((control.Metrics().Body.top() + 6) * scale));
        QTest::mouseClick(control.viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(control.CaretPage(), 2) << zoom;
        EXPECT_EQ(control.CaretLine(), 1) << zoom;
        // The allowed distance has a fixed part and one that grows with the text: at scale 0.5 it
        // is 12 + 10 = 22 pixels, at scale 1 it is 32.
        EXPECT_LE((control.CaretRect().center() - at).manhattanLength(), 12 + int(20 * scale)) << zoom;
    }
    // Typing there goes into the text at the caret.
    QTest::keyClicks(control.viewport(), "XYZ");
    // Holds because the last click put the caret at the start of a line that also starts its
    // block. A caret one character further on would leave another letter in front.
    EXPECT_TRUE(control.textCursor().block().text().startsWith("XYZ"));
}

TEST(WordProcessor, APageBreakStartsANewPage)
{
    Editor editor;
    WordProcessor& control = editor.Control;
    EXPECT_EQ(control.PageCount(), 1);
    // The caret goes to the end first, so the break follows the greeting and the typed text is all
    // that stands on the new page.
    QTextCursor cursor = control.textCursor();
    cursor.movePosition(QTextCursor::End);
    control.setTextCursor(cursor);
    control.InsertPageBreak();
    QTest::keyClicks(control.viewport(), "Second page");
    EXPECT_EQ(control.PageCount(), 2);
    EXPECT_EQ(control.CaretPage(), 2);
    EXPECT_EQ(control.CaretLine(), 1);
    // The letters typed in a row merge into one undo step, so the first undo removes the text and
    // the second removes the break.
    control.undo();
    control.undo();
    EXPECT_EQ(control.PageCount(), 1);
}

TEST(WordProcessor, APictureBehindTheTextTakesNoRoomAndMovesWithTheMouse)
{
    QTemporaryDir folder;
    Editor editor(3);
    WordProcessor& control = editor.Control;
    // Puts the picture between "Dear" and " Sir,". It becomes character 4 of the first block, and
    // the position after it is 5, which is why 4 and 5 recur throughout this test.
    editor.MoveTo(4);
    ASSERT_TRUE(control.InsertPicture(WritePicture(folder, "blue.png", Qt::blue)));
    const QTextBlock block = control.document()->begin();
    const QTextLine line = block.layout()->lineAt(0);
    // The distance between the two cursor places is the room that the picture takes in its line.
    // The bound is about half its 60 pixels, so it tells a picture from a letter without relying
    // on the exact scale.
    EXPECT_GT(line.cursorToX(5) - line.cursorToX(4), 30);
    // The calls that place the picture work on the selected one, so inserting has to leave it
    // selected.
    EXPECT_TRUE(control.HasSelectedPicture());

    control.PlaceSelectedPicture(ObjectPosition::Paragraph, ObjectWrap::NoWrap, true);
    EXPECT_EQ(control.SelectedPicturePosition(), ObjectPosition::Paragraph);
    EXPECT_EQ(control.SelectedPictureWrap(), ObjectWrap::NoWrap);
    EXPECT_TRUE(control.SelectedPictureFixed());
    // Fetched anew, because placing the picture changes the layout and the earlier line describes
    // the old one. The picture's character is still in the text but now has no width.
    const QTextLine after = control.document()->begin().layout()->lineAt(0);
    EXPECT_NEAR(after.cursorToX(5) - after.cursorToX(4), 0, 0.01);

    // It stays where it showed, and a drag moves it by as much as the mouse moved.
    const QList<PlacedPicture> placed = PlacedPictures(*control.document(), control.Metrics());
    // Guards the index below, and shows that the picture counts as a placed one once it has left
    // its line.
    ASSERT_EQ(placed.size(), 1);
    const QRect page = control.PageRect(0);
    const qreal scale = control.ZoomFactor();
    // Rect is measured from the paper's corner in unscaled units, so scaling its centre and adding
    // the first page's corner gives the pixel to press.
    const QPoint grab = page.topLeft() + (placed[0].Rect.center() * scale).toPoint();
    // A cursor's charFormat describes the character before it, so position 5 reads the format of
    // the picture at character 4.
    QTextCursor before(control.document());
    before.setPosition(5);
    // Remembered for two checks: how far the drag moved the picture, and whether undo brings back
    // the same offset.
    const int x = before.charFormat().intProperty(LetterFormat::ObjectOffsetX);
    QTest::mousePress(control.viewport(), Qt::LeftButton, {}, grab);
    // A drag's move event changes no button but reports the left one as held, hence NoButton
    // followed by LeftButton.
    QMouseEvent move(QEvent::MouseMove, grab + QPoint(30, 45), control.viewport()->mapToGlobal(grab + QPoint(30, 45)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(control.viewport(), &move);
    QTest::mouseRelease(control.viewport(), Qt::LeftButton, {}, grab + QPoint(30, 45));
    // The drag changes offsets in the character's format and leaves the character where it is, so
    // position 5 still reads the picture.
    QTextCursor picture(control.document());
    picture.setPosition(5);
    const QTextCharFormat format = picture.charFormat();
    ASSERT_TRUE(format.isImageFormat());
    // Offsets are stored in twips and the mouse moves in pixels. If UnitsPerTwip times the scale
    // were 1/15, a pixel would be 15 twips and the move of 30 pixels would be 450 twips, give or
    // take 30.
    const qreal twipsPerPixel = 1 / (control.Metrics().UnitsPerTwip * scale);
    EXPECT_NEAR(format.intProperty(LetterFormat::ObjectOffsetX) - x, 30 * twipsPerPixel, 2 * twipsPerPixel);
    // The vertical offset is compared with the mouse's way alone, not with the offset before the
    // drag. The wide margin of 30 pixels leaves room for where the picture stood against its
    // paragraph.
    EXPECT_NEAR(format.intProperty(LetterFormat::ObjectOffsetY), 45 * twipsPerPixel, 30 * twipsPerPixel);
    control.SetSpecialCharactersShown(true);
    control.SetPageMarginsShown(true);
    QApplication::processEvents();
    Shoot(control, "word-processor-picture-behind-text.png");
    // Undo puts it back, where a click finds it again.
    control.undo();
    // A single undo has to cover the whole drag from press to release.
    picture.setPosition(5);
    EXPECT_EQ(picture.charFormat().intProperty(LetterFormat::ObjectOffsetX), x);
    // Clicks the spot where the drag began: the picture can be picked there just when it is drawn
    // and hit-tested at its old place again.
    QTest::mouseClick(control.viewport(), Qt::LeftButton, {}, grab);
    EXPECT_TRUE(control.HasSelectedPicture());

    // Centred on its page, it stays centred where a file's picture on the page would stand at its offsets.
    SelectPictureAt(control, 5);
    control.PlaceSelectedPicture(ObjectPosition::Page, ObjectWrap::AroundText, true);
    const QList<PlacedPicture> centred = PlacedPictures(*control.document(), control.Metrics());
    ASSERT_EQ(centred.size(), 1);
    // Measured against the whole paper, margins included, and not against the body.
    EXPECT_NEAR(centred[0].Rect.center().x(), control.Metrics().Paper.width() / 2, 1);
    EXPECT_NEAR(centred[0].Rect.center().y(), control.Metrics().Paper.height() / 2, 1);

    // Back into the text, it takes its room again.
    control.PlaceSelectedPicture(ObjectPosition::InText, ObjectWrap::BesideText, false);
    // Character 4 has its width back, as it had right after the picture was inserted.
    const QTextLine back = control.document()->begin().layout()->lineAt(0);
    EXPECT_GT(back.cursorToX(5) - back.cursorToX(4), 30);
}

/// The flowing picture's rectangle in the column, and whether every line of the block that stands beside it keeps
/// to the other side (at least two do).
::testing::AssertionResult LinesKeepClearOf(const WordProcessor& control, const QTextBlock& block, bool left)
{
    const QList<PlacedPicture> placed = PlacedPictures(*control.document(), control.Metrics());
    if (placed.size() != 1 || !placed[0].Flowing)
        return ::testing::AssertionFailure() << "no flowing picture";
    // Taking off the body's corner turns paper coordinates into those of the text column. Block
    // origins in the document match these on the first page, so the picture and the block have to
    // stand there.
    const QRectF picture = placed[0].Rect.translated(-control.Metrics().Body.topLeft());
    const QPointF origin = BlockOriginInDocument(*control.document(), block);
    int beside = 0;
    for (int n = 0; n < block.layout()->lineCount(); ++n) {
        const QTextLine line = block.layout()->lineAt(n);
        const qreal top = origin.y() + line.y();
        // Skips lines wholly above or below the picture, with one unit of slack at its top. For a
        // picture from 100 to 140, a line from 85 to 101 is skipped, one from 85 to 102 counts,
        // and one starting at 140 is skipped.
        if (top + line.height() <= picture.top() + 1 || top >= picture.bottom())
            continue;
        ++beside;
        const qreal x = origin.x() + line.x();
        // With the picture on the left, a line must start at or after its right edge. With the
        // picture on the right, it is the end of the text that counts, so the natural width is
        // used and not the room the line was given.
        if (left ? x < picture.right() : x + line.naturalTextWidth() > picture.left())
            return ::testing::AssertionFailure()
                   << "line " << n << " at " << x << " meets " << picture.left() << "-" << picture.right();
    }
    // Without this a block with no line beside the picture would pass, since the loop would have
    // found nothing to object to.
    if (beside < 2)
        return ::testing::AssertionFailure() << beside << " lines beside the picture";
    return ::testing::AssertionSuccess();
}

TEST(WordProcessor, TextFlowsBesideAPictureThatADragTakesAcross)
{
    QTemporaryDir folder;
    Editor editor(3);
    WordProcessor& control = editor.Control;
    // Block 1 is made long enough to wrap over several lines, so that some stand beside the
    // picture and others can run on below it.
    QTextCursor cursor(control.document()->findBlockByNumber(1));
    cursor.movePosition(QTextCursor::EndOfBlock);
    for (int i = 0; i < 40; ++i)
        cursor.insertText(QString(" and then word %1").arg(i));
    // This is 10: nine characters of greeting and one block end. The picture inserted here becomes
    // the block's first character.
    const int at = control.document()->findBlockByNumber(1).position();
    editor.MoveTo(at);
    ASSERT_TRUE(control.InsertPicture(WritePicture(folder, "green.png", Qt::darkGreen)));

    // This placing, the next one and the drag are three separate undo steps, which the end of the
    // test takes back and repeats one by one.
    control.PlaceSelectedPicture(ObjectPosition::Paragraph, ObjectWrap::BesideText, false);
    EXPECT_EQ(control.SelectedPicturePosition(), ObjectPosition::Paragraph);
    EXPECT_EQ(control.SelectedPictureWrap(), ObjectWrap::BesideText);
    QApplication::processEvents();
    const QTextBlock block = control.document()->findBlockByNumber(1);
    EXPECT_TRUE(LinesKeepClearOf(control, block, true));
    const QList<PlacedPicture> placed = PlacedPictures(*control.document(), control.Metrics());
    ASSERT_EQ(placed.size(), 1);
    // Where it showed in its line: at the column's left edge, at the paragraph's top.
    EXPECT_NEAR(placed[0].Rect.left(), control.Metrics().Body.left(), 1);
    EXPECT_NEAR(placed[0].Rect.top() - control.Metrics().Body.top(),
                BlockOriginInDocument(*control.document(), block).y(), 1);
    // "Surround with text" keeps it where it is.
    control.PlaceSelectedPicture(ObjectPosition::Paragraph, ObjectWrap::AroundText, false);
    // value(0) gives a default PlacedPicture for an empty list, so a picture that got lost shows
    // as a failed comparison and not as an index out of range.
    EXPECT_EQ(PlacedPictures(*control.document(), control.Metrics()).value(0).Rect, placed[0].Rect);
    control.SetPageMarginsShown(true);
    QApplication::processEvents();
    Shoot(control, "word-processor-text-beside-picture.png");

    // Dragged over the column's middle to the right, the text moves to its left.
    const qreal scale = control.ZoomFactor();
    const QPoint grab = control.PageRect(0).topLeft() + (placed[0].Rect.center() * scale).toPoint();
    // Goes right by 0.8 of the body's width, which takes the picture from the left edge past the
    // middle. With a body 600 units wide at scale 1 that is 480 pixels, and the middle is at 300.
    const QPoint drop = grab + QPoint(int(control.Metrics().Body.width() * 0.8 * scale), 10);
    QTest::mousePress(control.viewport(), Qt::LeftButton, {}, grab);
    QMouseEvent move(QEvent::MouseMove, drop, control.viewport()->mapToGlobal(drop), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(control.viewport(), &move);
    // Taken between move and release, so it shows the control in the middle of a drag.
    Shoot(control, "word-processor-dragging-flowing-picture.png");
    QTest::mouseRelease(control.viewport(), Qt::LeftButton, {}, drop);
    QApplication::processEvents();
    // The block is looked up by number again, and the last argument is now false because the
    // picture stands to the right of the text.
    EXPECT_TRUE(LinesKeepClearOf(control, control.document()->findBlockByNumber(1), false));
    const QRectF moved = PlacedPictures(*control.document(), control.Metrics()).value(0).Rect;
    // Dividing by the scale turns the mouse's pixels into the units of Rect, so the check holds at
    // whatever scale the editor opened with.
    EXPECT_NEAR(moved.left() - placed[0].Rect.left(), (drop - grab).x() / scale, 2);
    EXPECT_NEAR(moved.top() - placed[0].Rect.top(), (drop - grab).y() / scale, 2);
    Shoot(control, "word-processor-text-left-of-picture.png");

    // Undo takes it back to the left, and the first placing back into its line; redo does both again.
    control.undo();
    QApplication::processEvents();
    EXPECT_TRUE(LinesKeepClearOf(control, control.document()->findBlockByNumber(1), true));
    // The drag is already undone. These two take back the AroundText and then the BesideText
    // placing, which returns the picture to its line.
    control.undo();
    control.undo();
    QApplication::processEvents();
    // PlacedPictures leaves out a picture that stands in its line as a character, so the list is
    // empty although the picture is still in the document.
    EXPECT_TRUE(PlacedPictures(*control.document(), control.Metrics()).isEmpty());
    const QTextLine inLine = control.document()->findBlockByNumber(1).layout()->lineAt(0);
    // Places in a line count from the block's start, so the picture is between 0 and 1 here and
    // not at its document position.
    EXPECT_GT(inLine.cursorToX(1) - inLine.cursorToX(0), 50);
    // Three steps again: both placings and then the drag, after which the text has to keep to the
    // left once more.
    control.redo();
    control.redo();
    control.redo();
    QApplication::processEvents();
    EXPECT_TRUE(LinesKeepClearOf(control, control.document()->findBlockByNumber(1), false));

    // Back into the text, it takes its room there and no longer floats.
    SelectPictureAt(control, at + 1);
    control.PlaceSelectedPicture(ObjectPosition::InText, ObjectWrap::BesideText, false);
    QApplication::processEvents();
    EXPECT_TRUE(PlacedPictures(*control.document(), control.Metrics()).isEmpty());
    const QTextLine back = control.document()->findBlockByNumber(1).layout()->lineAt(0);
    EXPECT_GT(back.cursorToX(1) - back.cursorToX(0), 50);
}

/// Where a colour shows on a picture of a page, as fractions of the page's width and height.
QRectF ColourBox(const QImage& page, const QRect& paper, QColor colour)
{
    // Starts as a null rectangle, to which each matching pixel is united. If the colour is nowhere
    // on the page it stays empty, which callers test before they compare.
    QRect box;
    // The paper can reach beyond the grabbed viewport, so the search keeps to the part that the
    // image really has.
    const QRect shown = paper.intersected(page.rect());
    for (int y = shown.top(); y <= shown.bottom(); ++y)
        for (int x = shown.left(); x <= shown.right(); ++x) {
            const QColor pixel = page.pixelColor(x, y);
            // Each channel may be up to 39 off, which lets in pixels slightly changed by smoothing
            // or conversion. For a green of 160, values from 121 to 199 match.
            if (qAbs(pixel.red() - colour.red()) < 40 && qAbs(pixel.green() - colour.green()) < 40 &&
                qAbs(pixel.blue() - colour.blue()) < 40)
                box |= QRect(x, y, 1, 1);
        }
    // Measuring from the paper's corner and dividing by its size lets a screen grab and a printed
    // page of another size be compared. On paper 800 wide starting at 20, a box at 100 gives 80 /
    // 800 = 0.1.
    const QRectF moved = QRectF(box).translated(-paper.topLeft());
    return QRectF(moved.x() / paper.width(), moved.y() / paper.height(), moved.width() / paper.width(),
                  moved.height() / paper.height());
}

TEST(WordProcessor, APictureBesideTheTextAndOneInTheHeaderShowAsTheyPrint)
{
    QTemporaryDir folder;
    Editor editor(2);
    WordProcessor& control = editor.Control;
    QTextCursor cursor(control.document()->findBlockByNumber(1));
    cursor.movePosition(QTextCursor::EndOfBlock);
    for (int i = 0; i < 30; ++i)
        cursor.insertText(QString(" and then word %1").arg(i));
    editor.MoveTo(control.document()->findBlockByNumber(1).position());
    ASSERT_TRUE(control.InsertPicture(WritePicture(folder, "green.png", QColor(0, 160, 0))));
    control.PlaceSelectedPicture(ObjectPosition::Paragraph, ObjectWrap::BesideText, false);
    // A blue picture in the header, at its own place on the page.
    QTextDocument& header = control.Letter().Header();
    QImage blue(60, 40, QImage::Format_RGB32);
    blue.fill(QColor(0, 0, 200));
    QTextImageFormat logo;
    // The image is added to the header's own document, and the format refers to it by the name
    // returned, so both must concern the same document.
    logo.setName(AddLetterPicture(header, {}, blue));
    logo.setProperty(LetterFormat::ObjectPositionMode, int(ObjectPosition::Page));
    logo.setProperty(LetterFormat::ObjectWrapMode, int(ObjectWrap::NoWrap));
    // The offsets are in twips, 1440 to the inch: about 5.6 inches across and 0.2 down.
    logo.setProperty(LetterFormat::ObjectOffsetX, 8000);
    logo.setProperty(LetterFormat::ObjectOffsetY, 300);
    QTextCursor(&header).insertImage(logo);
    control.SetZoom(100);
    // The header was edited through its own document, so the letter is laid out again before the
    // grab.
    control.Reformat();
    QApplication::processEvents();

    // The grab and the PageRect read after it belong to the same scroll position and zoom; a
    // change between them would spoil the fractions.
    const QImage shown = control.viewport()->grab().toImage();
    const QRect paper = control.PageRect(0);
    const QString pdf = folder.filePath("letter.pdf");
    {
        // The writer and painter live in a block of their own: leaving it destroys the painter
        // first and then the writer, so the PDF is complete before another program reads it.
        QPdfWriter writer(pdf);
        // Set before the painter starts on the writer, so that it already holds for the first
        // page.
        SetLetterPageLayout(writer, control.Letter().Page);
        QPainter painter(&writer);
        bool firstPage = true;
        PrintLetterPages(control.Letter(), writer, painter, firstPage);
    }
    // Renders the first page alone at 96 dpi. With -singlefile no page number is added to the
    // name, so the result is "letter.pdf.png". The tool has to be installed: otherwise there is no
    // image and the next check stops the test.
    QProcess::execute("pdftoppm", {"-png", "-r", "96", "-f", "1", "-l", "1", "-singlefile", pdf, pdf});
    const QImage printed(pdf + ".png");
    ASSERT_FALSE(printed.isNull());
    for (const QColor colour : {QColor(0, 160, 0), QColor(0, 0, 200)}) {
        const QRectF onScreen = ColourBox(shown, paper, colour);
        const QRectF onPaper = ColourBox(printed, printed.rect(), colour);
        SCOPED_TRACE(colour.name().toStdString());
        // An empty box would give meaningless fractions, so a colour missing from either image
        // stops the test here.
        ASSERT_FALSE(onScreen.isEmpty());
        ASSERT_FALSE(onPaper.isEmpty());
        // The editor shows the picture where the paper has it.
        EXPECT_NEAR(onScreen.left(), onPaper.left(), 0.01);
        EXPECT_NEAR(onScreen.width(), onPaper.width(), 0.01);
        EXPECT_NEAR(onScreen.top(), onPaper.top(), 0.01);
    }
    if (const QString path = ScreenshotPath("word-processor-as-printed.png"); !path.isEmpty()) {
        SaveScreenshot(control, path);
        // The printed page goes next to the screenshot, so the two can be compared by eye.
        printed.save(QFileInfo(path).path() + "/word-processor-printed-page.png");
    }
}

TEST(WordProcessor, KeysOfTheControlFormatTheSelection)
{
    Editor editor;
    WordProcessor& control = editor.Control;
    QTextCursor cursor = control.textCursor();
    // Selects "Dear". The selection stays throughout, so each shortcut acts on the same four
    // letters and the cursor's format reports the outcome.
    cursor.setPosition(0);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    control.setTextCursor(cursor);
    // fontPointSize is 0 while a format carries no size of its own, so the starting size is taken
    // from the resolved font.
    const qreal size = control.textCursor().charFormat().font().pointSizeF();
    const struct {
        Qt::Key key;
        std::function<bool(const QTextCharFormat&)> holds;
    } cases[] = {
        {Qt::Key_B, [](const QTextCharFormat& f) { return f.fontWeight() == QFont::Bold; }},
        {Qt::Key_I, [](const QTextCharFormat& f) { return f.fontItalic(); }},
        {Qt::Key_U, [](const QTextCharFormat& f) { return f.fontUnderline(); }},
        {Qt::Key_BracketRight, [size](const QTextCharFormat& f) { return f.fontPointSize() == size + 1; }},
    };
    for (const auto& [key, holds] : cases) {
        QTest::keyClick(control.viewport(), key, Qt::ControlModifier);
        EXPECT_TRUE(holds(control.textCursor().charFormat())) << key;
        // Bold, italic and underline are toggles: a second press must take them off, which also
        // leaves plain text for the next case. The bracket key adds a point on each press and is
        // taken back after the loop.
        if (key != Qt::Key_BracketRight) {
            QTest::keyClick(control.viewport(), key, Qt::ControlModifier);
            EXPECT_FALSE(holds(control.textCursor().charFormat())) << key;
        }
    }
    // Undoes the one step up from the loop, for example 12 to 13 and back to 12.
    QTest::keyClick(control.viewport(), Qt::Key_BracketLeft, Qt::ControlModifier);
    EXPECT_EQ(control.textCursor().charFormat().fontPointSize(), size);
}

TEST(WordProcessor, TabMovesThroughATablesCellsAndAddsARowAfterTheLast)
{
    Editor editor;
    WordProcessor& control = editor.Control;
    QTextCursor cursor = control.textCursor();
    cursor.movePosition(QTextCursor::End);
    QTextTable* table = cursor.insertTable(2, 2);
    table->mergeCells(1, 0, 1, 2);  // The second row is one cell across.
    table->cellAt(0, 1).firstCursorPosition().insertText("B1");
    control.setTextCursor(table->cellAt(0, 0).firstCursorPosition());
    // The caret's cell is looked up on each call, so the result follows each key press.
    const auto at = [&] {
        const QTextTableCell cell = table->cellAt(control.textCursor());
        return std::pair{cell.row(), cell.column()};
    };

    QTest::keyClick(control.viewport(), Qt::Key_Tab);
    EXPECT_EQ(at(), std::pair(0, 1));
    EXPECT_EQ(control.textCursor().selectedText(), "B1") << "the cell's text is selected";
    QTest::keyClick(control.viewport(), Qt::Key_Tab);
    EXPECT_EQ(at(), std::pair(1, 0)) << "a merged cell is one stop";
    // Leaves text in the merged cell, by which the end of the test can see that moving through the
    // table did not overwrite it.
    QTest::keyClicks(control.viewport(), "across");
    QTest::keyClick(control.viewport(), Qt::Key_Tab);
    EXPECT_EQ(table->rows(), 3) << "Tab in the last cell adds a row";
    EXPECT_EQ(at(), std::pair(2, 0));
    QTest::keyClick(control.viewport(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(at(), std::pair(1, 0));
    // From the merged cell the first two presses reach (0, 1) and (0, 0). The third has nowhere to
    // go and must leave the caret there.
    QTest::keyClick(control.viewport(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(control.viewport(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(control.viewport(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(at(), std::pair(0, 0)) << "Shift+Tab stops at the first cell";
    EXPECT_FALSE(control.document()->toPlainText().contains('\t')) << "no tab typed";
    EXPECT_EQ(table->cellAt(1, 0).firstCursorPosition().block().text(), "across");

    // Outside a table Tab types a tab.
    cursor.movePosition(QTextCursor::End);
    // The end of the document lies behind the table, since a table is followed by a block of its
    // own.
    control.setTextCursor(cursor);
    QTest::keyClick(control.viewport(), Qt::Key_Tab);
    EXPECT_TRUE(control.document()->toPlainText().endsWith('\t'));
}

TEST(WordProcessor, ACtrlClickOnALinkOpensItAndAPlainClickEdits)
{
    Editor editor;
    WordProcessor& control = editor.Control;
    QTextCursor cursor = control.textCursor();
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref("https://example.org/");
    cursor.insertText(" Visit us", link);
    control.setTextCursor(cursor);
    // The caret stands right after the link's last letter, so 12 pixels to the left is a point on
    // the link's text.
    const QPoint onLink = control.CaretRect().center() - QPoint(12, 0);
    // Grabs the viewport anew on each call and searches 41 by 13 pixels round the link for a
    // clearly green one, the colour in which a visited link is painted.
    auto greenNear = [&] {
        const QImage shown = control.viewport()->grab().toImage();
        for (int y = onLink.y() - 6; y <= onLink.y() + 6; ++y)
            for (int x = onLink.x() - 30; x <= onLink.x() + 10; ++x) {
                const QColor c = shown.pixelColor(x, y);
                if (c.green() > 100 && c.red() < 60 && c.blue() < 60)
                    return true;
            }
        return false;
    };
    QSignalSpy opened(&control, &WordProcessor::LinkActivated);
    // Makes sure that the point is on the link; otherwise the plain click below would open nothing
    // for the wrong reason.
    ASSERT_EQ(control.AnchorAt(onLink), "https://example.org/");
    QTest::mouseClick(control.viewport(), Qt::LeftButton, {}, onLink);
    EXPECT_EQ(opened.count(), 0);
    // The caret had been at the end of the link, so a smaller position shows that the plain click
    // placed it inside the text.
    EXPECT_LT(control.textCursor().position(), cursor.position());
    EXPECT_FALSE(greenNear());
    QTest::mouseClick(control.viewport(), Qt::LeftButton, Qt::ControlModifier, onLink);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.first().first().toString(), "https://example.org/");
    // Opening the link also records it, and this list is what turns it green in the next check.
    EXPECT_EQ(control.VisitedLinks, QStringList{"https://example.org/"});
    EXPECT_TRUE(greenNear());
}

TEST(WordProcessor, ADroppedPictureIsLinkedAndOtherFilesGoToTheWindow)
{
    QTemporaryDir folder;
    Editor editor;
    WordProcessor& control = editor.Control;
    const QString picture = WritePicture(folder, "green.png", Qt::green);
    const QString text = folder.filePath("notes.csv");
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(text).open(QIODevice::WriteOnly);
    QSignalSpy dropped(&control, &WordProcessor::FilesDropped);
    QMimeData data;
    // Both files travel in one drop, so the control has to sort them: it keeps the picture and
    // reports the other.
    data.setUrls({QUrl::fromLocalFile(picture), QUrl::fromLocalFile(text)});
    const QPoint at = control.CaretRect().center();
    // A drop goes to the widget that accepted the drag's entry.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(control.viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(control.viewport(), &drop);
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.first().first().toStringList(), QStringList{text});
    const QString plain = control.document()->toPlainText();
    // A picture appears in the plain text as the object replacement character, so its index is the
    // picture's position. A result of -1 would mean that none was inserted.
    const int object = plain.indexOf(QChar::ObjectReplacementCharacter);
    ASSERT_GE(object, 0);
    QTextCursor cursor(control.document());
    // One past the picture, since charFormat describes the character before the cursor.
    cursor.setPosition(object + 1);
    EXPECT_EQ(cursor.charFormat().stringProperty(LetterFormat::ObjectLinkName), picture);
}

TEST(WordProcessor, DraggingTheRulersIndentMarkersIndentsTheParagraph)
{
    Editor editor(2);
    WordProcessor& control = editor.Control;
    control.SetRulersShown(true);
    QApplication::processEvents();
    auto* ruler = control.findChild<QWidget*>("horizontalRuler");
    ASSERT_TRUE(ruler && ruler->isVisible());
    const qreal scale = control.ZoomFactor();
    // The markers stand at the body's left edge (both) and its right edge; the lower half takes the left marker.
    const int left = control.PageRect(0).left() + int(std::round(control.Metrics().Body.left() * scale));
    // Page coordinates serve directly as ruler coordinates, so the test relies on the ruler and
    // the viewport sharing their horizontal origin.
    const int right = control.PageRect(0).left() + int(std::round(control.Metrics().Body.right() * scale));
    // Each case says where to grab, how far to drag, which property to read and what it should be.
    // The order matters: the first drag moves the left edge by 40 pixels, so the second looks for
    // the first-line marker at left + 40, in the ruler's upper half. The right marker moves left,
    // and its margin grows by the same amount as a positive number.
    const struct {
        int x;
        int y;
        int dx;
        std::function<qreal(const QTextBlockFormat&)> measure;
        qreal expected;
    } cases[] = {
        {left, 18, 40, [](const QTextBlockFormat& f) { return f.leftMargin(); }, 40 / scale},
        {left + 40, 3, 20, [](const QTextBlockFormat& f) { return f.textIndent(); }, 20 / scale},
        {right, 18, -30, [](const QTextBlockFormat& f) { return f.rightMargin(); }, 30 / scale},
    };
    for (const auto& drag : cases) {
        QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(drag.x, drag.y));
        QMouseEvent move(QEvent::MouseMove, QPointF(drag.x + drag.dx, drag.y),
                         ruler->mapToGlobal(QPointF(drag.x + drag.dx, drag.y)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(ruler, &move);
        QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(drag.x + drag.dx, drag.y));
        // Margins are kept in unscaled units, so at scale 2 a drag of 40 pixels should give 20.
        EXPECT_NEAR(drag.measure(control.textCursor().blockFormat()), drag.expected, 1.5) << drag.x << drag.y;
    }
    // The left indent kept the first line's own indent; one undo takes the last change back.
    EXPECT_NEAR(control.textCursor().blockFormat().leftMargin(), 40 / scale, 1.5);
    control.undo();
    // The block had no right margin before the last drag, so undo must bring back exactly zero.
    EXPECT_EQ(control.textCursor().blockFormat().rightMargin(), 0);
}

TEST(WordProcessor, TheFoldMarkShowsOnTheFirstPageOfALetterOnlyWhenAsked)
{
    Editor editor;
    WordProcessor& control = editor.Control;
    control.SetZoom(100);
    QApplication::processEvents();
    const LetterPageSetup& page = control.Letter().Page;
    // Pixels per twip, since the page setup is in twips. For paper 16838 twips high the mark lies
    // 16838 / 3 - 360, about 5253 twips down, which is 350 pixels at 1/15 pixel per twip.
    const qreal scale = control.ZoomFactor() * control.Metrics().UnitsPerTwip;
    const QRect paper = control.PageRect(0);
    // A third of the page less 360 twips down, from the edge to 1.5 cm (less than the margin less 36 twips).
    const int y = paper.top() + int(std::round((page.PaperHeight / 3.0 - 360) * scale));
    // 1.5 cm is about 850 twips, so 400 twips from the edge lies on the mark and 1000 lies past
    // its end.
    const QPoint on(paper.left() + int(400 * scale), y);
    const QPoint beyond(paper.left() + int(1000 * scale), y);
    // Clearly darker than white paper and with red and blue nearly equal, so a coloured pixel does
    // not pass as the mark. It grabs the viewport on each call and therefore sees the latest
    // setting.
    auto grey = [&](QPoint at) {
        const QColor colour = control.viewport()->grab().toImage().pixelColor(at);
        return colour.red() < 200 && std::abs(colour.red() - colour.blue()) < 10;
    };
    // A point outside the viewport has no pixel to read, so the test stops here if the mark is not
    // in view.
    ASSERT_TRUE(control.viewport()->rect().contains(on));
    EXPECT_FALSE(grey(on));
    control.SetFoldLineShown(true);
    EXPECT_TRUE(grey(on));
    EXPECT_FALSE(grey(beyond));
    control.SetRunInProgress(true);
    EXPECT_FALSE(grey(on));
    // Put back first, so that the label look alone has to hide the mark in the last check.
    control.SetRunInProgress(false);
    control.SetLabelLook(true);
    EXPECT_FALSE(grey(on));
}

// Makes pictures for looking at and checks nothing itself, so it is skipped unless a folder is
// named for them.
TEST(WordProcessor, Looks)
{
    if (qEnvironmentVariable("QUORVANE_SCREENSHOTS").isEmpty())
        GTEST_SKIP() << "screenshots only";
    Editor editor(60);
    WordProcessor& control = editor.Control;
    QTextCursor cursor(control.document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    cursor.insertText("Dear ");
    InsertMergeField(cursor, "%FirstName%");
    cursor.insertText(", with\ta tab.");
    QTextBlockFormat bordered;
    // The sides are flags joined into one value. The format is passed to insertBlock, so the
    // border belongs to the new paragraph and not to the one before it.
    bordered.setProperty(LetterFormat::BorderSides, BorderLeft | BorderTop | BorderRight | BorderBottom);
    bordered.setProperty(LetterFormat::BorderSpacing, 60);
    bordered.setLeftMargin(40);
    bordered.setTextIndent(20);
    cursor.insertBlock(bordered);
    cursor.insertText("A paragraph with a border round it.");
    control.setTextCursor(cursor);
    control.SetRulersShown(true);
    control.SetFoldLineShown(true);
    for (const int zoom : {100, 1, 2, 50, 200, 0}) {
        control.SetZoom(zoom);
        QApplication::processEvents();
        Shoot(control, QString("word-processor-zoom-%1.png").arg(zoom));
    }
    control.SetZoom(100);
    control.SetSpecialCharactersShown(true);
    control.SetUseInches(true);
    QApplication::processEvents();
    Shoot(control, "word-processor-special-characters.png");
    // The caret is at the letter's end, so the view is scrolled back to the top before the first
    // page is taken.
    control.verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    Shoot(control, "word-processor-first-page.png");
    control.SetLabelLook(true);
    control.SetRulersShown(false);
    control.SetSpecialCharactersShown(false);
    QApplication::processEvents();
    Shoot(control, "word-processor-labels.png");
}
