/*
 * Drives an HTML editor widget end to end: a test loads markup, acts on it through calls or
 * synthetic keys and clicks, then compares the source, body text, selection, signals or rendered
 * pixels with what it expects. Changes reach the test through a mirror of the document, so input
 * sent as events is followed by a wait for a signal or for the mirror before results are read.
 * Many tests end with undo and an exact comparison with the loaded source, which holds only if
 * that markup is already in the form the control gives back. Positions are offsets into the body
 * text, not into the markup.
 */
#include "tests/ui/support/window_test.h"
#include "ui/editor/html_control.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTcpServer>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The control is a member, and the test framework builds a new fixture for each test, so no
// document, policy or undo history passes from one test to the next.
class HtmlControlTest : public ProgramTest {
protected:
    HtmlControl control;

    // The fixed size matters because tests click at pixel positions and search snapshots for
    // colours. Showing the control does not yet create its view; the first test checks that
    // IsCreated() is still false at that point.
    HtmlControlTest()
    {
        control.resize(700, 500);
        control.show();
    }

    /// Loads the document and waits until the mirror holds it.
    void Load(const QString& html, const QString& baseFolder = {})
    {
        // The spy must exist before LoadHtml(), since DocumentReady may already arrive while
        // WaitForMirror() runs. That is why the last check accepts a count of one as well as a
        // signal still to come. The assertions need a void function, and a failed one leaves only
        // Load(), not the test that called it.
        QSignalSpy ready(&control, &HtmlControl::DocumentReady);
        control.LoadHtml(html, baseFolder);
        ASSERT_TRUE(control.WaitForMirror());
        ASSERT_TRUE(control.IsDocumentReady());
        ASSERT_TRUE(ready.count() == 1 || ready.wait(5000));
    }

    /// The widget that takes the document's keys and clicks.
    QWidget& Input()
    {
        // Events are sent to the view's focus proxy, not to the view itself. The view has to exist
        // by now, so a document is loaded before the first call. With no proxy the failure is
        // recorded and the control stands in, which keeps the returned reference valid.
        QWidget* proxy = control.findChild<QWidget*>(QStringLiteral("HtmlView"))->focusProxy();
        EXPECT_NE(proxy, nullptr);
        return proxy ? *proxy : control;
    }

    /// A picture file of one colour.
    QString Picture(const QString& name, QColor color, int width = 40, int height = 30)
    {
        // A plain fill without transparency, saved under a lossless name such as "photo.png",
        // keeps its exact colour, which Shows() depends on. The ending of the name selects the
        // file format.
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(color);
        const QString path = Path(name);
        image.save(path);
        return path;
    }

    // Tells whether the exact colour occurs in the image; blended edge pixels do not match. Only
    // even rows and columns are sampled, so a patch of 2 x 2 pixels is sure to be found while a
    // single pixel or a thin line can be missed.
    static bool Shows(const QImage& image, QColor color)
    {
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                if (image.pixelColor(x, y) == color)
                    return true;
        return false;
    }

    // Without the environment variable the pictures go to the test's own folder.
    QString Screenshots() const { return qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()); }
};

TEST_F(HtmlControlTest, LoadsADocumentAndMirrorsItsSourceTextAndState)
{
    QSignalSpy created(&control, &HtmlControl::Created);
    QSignalSpy changed(&control, &HtmlControl::Changed);
    EXPECT_FALSE(control.IsCreated());
    Load("<!DOCTYPE html><html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">"
         "<title>News</title></head><body><p>Hello  <b>dear</b>\n  reader</p><p>Bye</p></body></html>");
    // The view is created by the first load, and the signal comes once.
    EXPECT_EQ(created.count(), 1);
    EXPECT_EQ(control.Title(), "News");
    EXPECT_EQ(control.CharSet(), "iso-8859-1");
    // The body text collapses blanks as a browser shows them: the two blanks after "Hello" become
    // one, and so do the line break and blanks before "reader". Two paragraphs are parted by an
    // empty line. The source checked next keeps the blanks as written but gains a line break after
    // the doctype.
    EXPECT_EQ(control.BodyText(), "Hello dear reader\n\nBye");
    EXPECT_TRUE(control.Source().startsWith("<!DOCTYPE html>\n<html><head>"));
    EXPECT_TRUE(control.Source().contains("<p>Hello  <b>dear</b>\n  reader</p>"));
    EXPECT_EQ(changed.count(), 0) << "loading is no change";
}

TEST_F(HtmlControlTest, CaretOffsetsCountTheBodyText)
{
    Load("<p>Hello  world</p><p>Second <i>line</i></p>");
    // Offset 6 counts in the collapsed "Hello world", so it lies before "world" although the
    // markup has two blanks there. Inserting the four characters of "big " moves the caret to 6 +
    // 4 = 10.
    control.SetCaretPosition(6);
    control.InsertText("big ");
    EXPECT_EQ(control.BodyText(), "Hello big world\n\nSecond line");
    EXPECT_EQ(control.Selection().CaretPosition, 10);

    // "Hello big world" takes offsets 0 to 14 and the two line breaks 15 and 16, so the second
    // paragraph starts at 17. The second argument is a length: "Second line" has 11 characters.
    control.SelectTextRange(17, 11);
    EXPECT_EQ(control.Selection().SelectedText, "Second line");
    EXPECT_TRUE(control.Selection().HasSelection);

    // An offset beyond the text is cut to its end.
    control.SetCaretPosition(9999);
    EXPECT_EQ(control.Selection().CaretPosition, control.BodyText().size());
    control.SetCaretPosition(16);  // the empty line between the paragraphs: the start of the second one
    EXPECT_EQ(control.Selection().CaretPosition, 17);
}

TEST_F(HtmlControlTest, ADocumentsOwnScriptsAndEventAttributesNeverRun)
{
    // Each script here would alter the title or the body text if it ran, so the two comparisons
    // below are enough to catch any of them. The picture must be missing, because its error event
    // is what would start the last handler.
    const QString html =
        "<html><head><title>Kept</title><script>document.title = 'script ran';</script></head>"
        "<body onload=\"document.title = 'onload ran'\"><p id=\"p\" onclick=\"this.textContent = 'clicked'\">Text</p>"
        "<img src=\"missing.png\" onerror=\"document.body.textContent = 'onerror ran'\"></body></html>";
    Load(html, Path());
    QTest::mouseClick(&Input(), Qt::LeftButton, {}, QPoint(12, 12));
    control.WaitForMirror();
    EXPECT_EQ(control.Title(), "Kept");
    EXPECT_EQ(control.BodyText(), "Text");
    // The script stays in the source as text; only its execution is suppressed.
    EXPECT_TRUE(control.Source().contains("<script>document.title = 'script ran';</script>"));
}

TEST_F(HtmlControlTest, AStrangersMessageLoadsOnlyTheFilesItCarried)
{
    QTcpServer web;
    // Listening without a port number picks a free one, which is then written into the remote
    // addresses. Any request the document makes shows up as a connection.
    ASSERT_TRUE(web.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&web, &QTcpServer::newConnection, [&] { ++connections; });
    const QString carried = Picture("carried.png", Qt::red);
    const QString unlisted = Picture("unlisted.png", Qt::green);
    const QString relative = Picture("relative.png", Qt::blue);
    const QString remote = QStringLiteral("http://127.0.0.1:%1/").arg(web.serverPort());
    // The markup tries several ways to fetch something: a stylesheet, a prefetch, a body
    // background, pictures, a style's background, a frame and a refresh to another page. The three
    // values are passed in one arg() call so that a percent sign inside a path is not taken for a
    // placeholder.
    const QString html =
        QStringLiteral("<html><head><link rel=\"stylesheet\" href=\"%3style.css\">"
                       "<link rel=\"prefetch\" href=\"%3next.html\"></head>"
                       "<body background=\"%3paper.png\"><img src=\"file://%1\">"
                       "<img src=\"file://%2\"><img src=\"relative.png\"><img src=\"%3remote.png\">"
                       "<p style=\"background: url(%3tile.png)\">x</p><iframe src=\"%3frame.html\">"
                       "</iframe><meta http-equiv=\"refresh\" content=\"0; url=%3away.html\"></body></html>")
            .arg(carried, unlisted, remote);

    control.SetResourcePolicy(HtmlResourcePolicy::OnlyListedFiles);
    // The relative picture does exist in the base folder, so under this policy it stays out only
    // because it is not on the list.
    control.SetAllowedFiles({carried});
    Load(html, Path());
    QImage shown = control.Snapshot();
    // Finding the carried picture also shows that loading and painting have happened, so the two
    // absent colours mean refused files and not a snapshot taken too early.
    EXPECT_TRUE(Shows(shown, Qt::red));
    EXPECT_FALSE(Shows(shown, Qt::green));
    EXPECT_FALSE(Shows(shown, Qt::blue));

    // A message of our own loads its local pictures, but nothing from the network either.
    control.SetResourcePolicy(HtmlResourcePolicy::LocalFiles);
    Load(html, Path());
    shown = control.Snapshot();
    EXPECT_TRUE(Shows(shown, Qt::red));
    EXPECT_TRUE(Shows(shown, Qt::green));
    EXPECT_TRUE(Shows(shown, Qt::blue));
    // The server announces connections through the event loop. Pending events are handled first,
    // or a connection already made could be missed in the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(connections, 0);
    Q_UNUSED(relative);
}

TEST_F(HtmlControlTest, TheOwnerSeesKeysClicksLinksAndTheContextMenuFirst)
{
    // The empty head is written out because the control's source contains one in any case, and the
    // last line compares the two exactly.
    const QString html = "<html><head></head><body><p><a href=\"https://example.org/\">Start</a></p></body></html>";
    Load(html);
    QSignalSpy hovered(&control, &HtmlControl::LinkHovered);
    QTest::mouseMove(&Input(), QPoint(20, 15));
    ASSERT_TRUE(hovered.count() > 0 || hovered.wait(5000));
    EXPECT_EQ(hovered.last().first().toString(), "https://example.org/");
    QSignalSpy pressed(&control, &HtmlControl::MousePressed);
    QSignalSpy released(&control, &HtmlControl::MouseReleased);
    QSignalSpy menu(&control, &HtmlControl::ContextMenuRequested);
    int seen = 0;
    // The handler answers through the reference parameter, so it has to run directly during the
    // signal. Pressing Ctrl+B also sends the Ctrl key itself, which is left out of the count: two
    // for "qq" and one for B make the three expected below.
    QObject::connect(&control, &HtmlControl::KeyPressed, [&seen](QKeyEvent* key, bool& consumed) {
        seen += key->key() != Qt::Key_Control;
        consumed = key->key() == Qt::Key_Q || key->key() == Qt::Key_B;
    });
    QTest::mouseClick(&Input(), Qt::LeftButton, {}, QPoint(30, 15));
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(released.count(), 1);
    QTest::keyClicks(&Input(), "qq");
    // The link text is selected so that Ctrl+B would have something to make bold if the owner's
    // answer were ignored.
    control.SelectTextRange(0, 5);
    control.WaitForMirror();
    QTest::keyClick(&Input(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(seen, 3) << "each key once";
    EXPECT_EQ(control.Selection().LinkAddress, "https://example.org/");
    QTest::mouseClick(&Input(), Qt::RightButton, {}, QPoint(30, 15));
    // The menu signal may come during the click or only later, so both are accepted.
    ASSERT_TRUE(menu.count() > 0 || menu.wait(5000));
    control.WaitForMirror();
    // Unchanged source shows that the consumed keys neither typed "qq" nor made the link bold.
    EXPECT_EQ(control.Source(), html);
}

TEST_F(HtmlControlTest, TheContextMenuComesOnceTheMirrorHoldsTheCaretOfTheRightClick)
{
    // Letters of about 24 pixels each, so that the clicks land on the words they mean.
    Load(
        "<html><body style=\"margin: 0\"><p style=\"font: 40px monospace; margin: 0\">wrold speling</p></body></html>");
    // The caret starts at 0, outside the range checked below, so a stale selection cannot pass for
    // the one made by the right click.
    control.SetCaretPosition(0);
    ASSERT_TRUE(control.WaitForMirror());
    // The owner builds its menu from the selection as the signal comes: it must be the one the click made.
    QSignalSpy menu(&control, &HtmlControl::ContextMenuRequested);
    HtmlSelectionState atMenu;
    // The selection is copied inside the handler. Reading it after the wait would also succeed if
    // the mirror caught up only after the signal.
    QObject::connect(&control, &HtmlControl::ContextMenuRequested, [&] { atMenu = control.Selection(); });
    auto rightClick = [&](int x) {
        // The spy keeps counting over both clicks, so a new signal is recognised by comparing with
        // the count before the click. The height of 20 is the middle of the 40 pixel line.
        const int before = int(menu.count());
        QTest::mouseClick(&Input(), Qt::RightButton, {}, QPoint(x, 20));
        ASSERT_TRUE(menu.count() > before || menu.wait(5000));
    };

    rightClick(24 * 9);  // in "speling"
    // In "wrold speling" the second word covers offsets 6 to 13. A click at 24 * 9 = 216 pixels
    // should give a caret near 9; the wider range allows for fonts of a somewhat different width.
    EXPECT_GE(atMenu.CaretPosition, 7);
    EXPECT_LE(atMenu.CaretPosition, 13);
    EXPECT_FALSE(atMenu.HasSelection);

    control.SelectTextRange(0, 5);
    ASSERT_TRUE(control.WaitForMirror());
    rightClick(24 * 2);  // in the selected "wrold"
    // A right click inside a selection keeps it, where the one outside a selection moved the
    // caret.
    EXPECT_EQ(atMenu.SelectedText, "wrold");
}

TEST_F(HtmlControlTest, TypingChangesTheDocumentAndUndoGivesItBackExactly)
{
    const QString html = "<html><head></head><body><p>Start</p></body></html>";
    Load(html);
    QSignalSpy changed(&control, &HtmlControl::Changed);
    // The caret is set and mirrored, and the focus given, before any key is sent, so that the
    // letters land after "Start".
    control.SetCaretPosition(5);
    control.WaitForMirror();
    Input().setFocus();
    QTest::keyClicks(&Input(), "xy");
    // Changed tells that the first letter has arrived, not that both have. The wait for the mirror
    // after it brings in the rest before the text is compared.
    ASSERT_TRUE(changed.count() > 0 || changed.wait(5000));
    ASSERT_TRUE(control.WaitForMirror());
    EXPECT_EQ(control.BodyText(), "Startxy");
    EXPECT_TRUE(control.Selection().CanUndo);

    QTest::keyClick(&Input(), Qt::Key_Z, Qt::ControlModifier);
    control.WaitForMirror();
    EXPECT_EQ(control.Source(), html);
    EXPECT_EQ(control.Selection().CaretPosition, 5) << "the caret goes back to where the typing began";
    EXPECT_TRUE(control.Selection().CanRedo);
    // A call such as Redo() can be followed at once by a getter. Typed keys take the way through
    // the event queue, which is why the next block waits for the text.
    control.Redo();
    EXPECT_EQ(control.BodyText(), "Startxy");

    // A word with the blank after it is one step.
    QTest::keyClicks(&Input(), " one two");
    WindowDriver(control).WaitFor([this] { return control.BodyText().endsWith("two"); }, "the typing");
    EXPECT_EQ(control.BodyText(), "Startxy one two") << control.Source();
    // The first undo takes back "two" and the second "one " with its blank, which leaves the blank
    // typed right after "Startxy".
    control.Undo();
    EXPECT_EQ(control.BodyText(), "Startxy one ") << control.Source();
    control.Undo();
    EXPECT_EQ(control.BodyText(), "Startxy ") << control.Source();
}

// A table of two rows and three columns; the caret goes into the cell that holds "b1".
constexpr char kTable[] = "<table border=\"1\" width=\"300\"><tbody>"
                          "<tr><td>a1</td><td>a2</td><td>a3</td></tr>"
                          "<tr><td>b1</td><td>b2</td><td>b3</td></tr>"
                          "</tbody></table>";

TEST_F(HtmlControlTest, TableCommandsChangeRowsColumnsAndSpansAndUndoLikeTyping)
{
    // In the body text a tab parts the cells of a row and a line break parts the rows, so a new
    // row of three empty cells reads as two tabs. MergeRight joins two contents with a line break
    // and still counts three columns, since the wide cell spans two. After DeleteTable there is no
    // table at the caret, hence zero rows and columns.
    const struct {
        TableCommand command;
        int rows, columns;
        const char* body;  ///< the body's text after the command
    } cases[] = {
        {TableCommand::InsertRowAbove, 3, 3, "a1\ta2\ta3\n\t\t\nb1\tb2\tb3"},
        {TableCommand::InsertRowBelow, 3, 3, "a1\ta2\ta3\nb1\tb2\tb3\n\t\t"},
        {TableCommand::InsertColumnLeft, 2, 4, "\ta1\ta2\ta3\n\tb1\tb2\tb3"},
        {TableCommand::InsertColumnRight, 2, 4, "a1\t\ta2\ta3\nb1\t\tb2\tb3"},
        {TableCommand::DeleteRow, 1, 3, "a1\ta2\ta3"},
        {TableCommand::DeleteColumn, 2, 2, "a2\ta3\nb2\tb3"},
        {TableCommand::MergeRight, 2, 3, "a1\ta2\ta3\nb1\nb2\tb3"},
        {TableCommand::DeleteTable, 0, 0, ""},
    };
    for (const auto& c : cases) {
        // The document is loaded anew for each case, so a command starts from the untouched table
        // and an empty undo history.
        const QString html = QStringLiteral("<html><head></head><body>%1</body></html>").arg(kTable);
        Load(html);
        // The first row "a1\ta2\ta3" takes offsets 0 to 7 and the line break 8, so "b1" starts at
        // 9 and 10 lies between its two characters. Rows and columns count from 0.
        control.SetCaretPosition(10);  // inside "b1"
        ASSERT_EQ(control.Selection().TableRow, 1);
        ASSERT_EQ(control.Selection().TableColumn, 0);
        control.ExecTable(c.command);
        const HtmlTableAttributes table = control.TableAtCaret();
        EXPECT_EQ(control.BodyText(), QString(c.body)) << int(c.command);
        EXPECT_EQ(table.Rows, c.rows) << int(c.command);
        EXPECT_EQ(table.Columns, c.columns) << int(c.command);
        EXPECT_TRUE(control.Selection().CanUndo);
        // One undo must restore the source exactly, whatever the number of cells the command
        // touched, and redo must give the same text again.
        control.Undo();
        EXPECT_EQ(control.Source(), html) << int(c.command);
        control.Redo();
        EXPECT_EQ(control.BodyText(), QString(c.body)) << int(c.command);
    }
}

TEST_F(HtmlControlTest, AMergedCellSplitsBackIntoSingleCells)
{
    Load(QStringLiteral("<body>%1</body>").arg(kTable));
    control.SetCaretPosition(0);  // "a1"
    // Splitting is offered only for a cell that spans more than one place.
    EXPECT_FALSE(control.IsEnabled(TableCommand::SplitCell));
    EXPECT_TRUE(control.IsEnabled(TableCommand::MergeRight));
    control.ExecTable(TableCommand::MergeRight);
    // Merging "a1" with "a2" turns the tab between them into a line break, so the text keeps its
    // length and 10 still points into "b1".
    control.SetCaretPosition(10);  // "b1"
    control.ExecTable(TableCommand::MergeRight);
    // Both rows have been merged across by now, so the two cells to be joined are equally wide.
    control.SetCaretPosition(0);
    control.ExecTable(TableCommand::MergeDown);  // a 2 x 2 block
    EXPECT_TRUE(control.Selection().CellIsMerged);
    EXPECT_TRUE(control.Source().contains("<td colspan=\"2\" rowspan=\"2\">"));
    EXPECT_FALSE(control.IsEnabled(TableCommand::MergeDown)) << "nothing lies below";

    control.ExecTable(TableCommand::SplitCell);
    EXPECT_FALSE(control.Selection().CellIsMerged);
    const HtmlTableAttributes table = control.TableAtCaret();
    EXPECT_EQ(table.Rows, 2);
    EXPECT_EQ(table.Columns, 3);
    // The substring stands for both colspan and rowspan: neither may remain after the split. Two
    // rows of three cells have two tabs each, which makes the four counted next.
    EXPECT_FALSE(control.Source().contains("span="));
    EXPECT_EQ(control.BodyText().count('\t'), 4);
}

TEST_F(HtmlControlTest, DeletingARowShortensTheCellsThatSpanIt)
{
    // "A" spans both rows.
    const QString table = "<table border=\"1\" bgcolor=\"yellow\"><tbody><tr><td rowspan=\"2\">A</td><td>B</td></tr>"
                          "<tr><td>C</td></tr></tbody></table>";
    // DeleteRow works on the rows covered by the caret's cell. In "A\tB\nC" offset 4 is before "C"
    // in the second row, 2 is before "B" in the first, and 0 is in "A", which covers both.
    const struct {
        int caret;  ///< in the body's text "A\tB\nC"
        const char* body;
        const char* cellOfA;
    } cases[] = {
        {4, "A\tB", "<td>A</td>"},  // the second row goes: A spans one row
        {2, "A\tC", "<td>A</td>"},  // the first row goes: A moves down into the second
        {0, "", ""},                // A's rows are all the rows: the table goes
    };
    for (const auto& c : cases) {
        Load("<body>" + table + "</body>");
        control.SetCaretPosition(c.caret);
        EXPECT_EQ(control.TableAtCaret().BackColor, QColor(Qt::yellow));
        control.ExecTable(TableCommand::DeleteRow);
        EXPECT_EQ(control.BodyText(), QString(c.body)) << c.caret;
        // In the last case the expected markup is empty, which any source contains, so there the
        // empty body text is the check that counts.
        EXPECT_TRUE(control.Source().contains(c.cellOfA)) << c.caret;
        // A span that shrinks to one row loses its attribute; it is not written as 1.
        EXPECT_FALSE(control.Source().contains("rowspan")) << c.caret;
    }
}

TEST_F(HtmlControlTest, ANewTableHasEmptyCellsAndTheCaretInTheFirst)
{
    const QString html = "<html><head></head><body><p>Before</p></body></html>";
    Load(html);
    control.MoveCaretToEnd();
    // Only the fields set here appear in the markup expected below; the others are left out and
    // not written with a default value.
    HtmlTableAttributes table;
    table.Rows = 2;
    table.Columns = 3;
    table.Width = "100%";
    table.Border = 1;
    table.Caption = "Prices";
    HtmlCellAttributes cells;
    cells.VAlign = "top";
    control.InsertTable(table, cells);
    // An empty cell holds a line break element, which gives the caret a line to stand on.
    EXPECT_TRUE(control.Source().contains("<table width=\"100%\" border=\"1\"><caption>Prices</caption><tbody><tr>"
                                          "<td valign=\"top\"><br></td>"));
    const HtmlSelectionState state = control.Selection();
    EXPECT_EQ(state.TableRow, 0);
    EXPECT_EQ(state.TableColumn, 0);
    EXPECT_EQ(control.TableAtCaret().Columns, 3);
    EXPECT_EQ(control.CellAtCaret().VAlign, "top");
    control.Undo();
    EXPECT_EQ(control.Source(), html);
}

TEST_F(HtmlControlTest, TableAttributesAreReadBackAndWritten)
{
    Load(QStringLiteral("<body>%1</body>").arg(kTable));
    control.SetCaretPosition(0);
    HtmlTableAttributes table = control.TableAtCaret();
    EXPECT_EQ(table.Width, "300");
    EXPECT_EQ(table.Border, 1);
    // The table has no cellpadding attribute, and -1 stands for that, so it stays distinct from a
    // padding of 0.
    EXPECT_EQ(table.CellPadding, -1);
    // The table grows by a row and loses a column in the same call as the attributes change.
    table.Rows = 3;
    table.Columns = 2;
    table.Border = 0;
    table.CellPadding = 4;
    table.BackColor = QColor("#ffeecc");
    table.Caption = "Prices";
    control.SetTableAttributes(table);
    table = control.TableAtCaret();
    EXPECT_EQ(table.Rows, 3);
    EXPECT_EQ(table.Columns, 2);
    EXPECT_EQ(table.CellPadding, 4);
    EXPECT_EQ(table.BackColor, QColor("#ffeecc"));
    EXPECT_EQ(table.Caption, "Prices");
    EXPECT_TRUE(control.Source().contains("bgcolor=\"#ffeecc\""));
    // A single undo is enough to bring the row count from 3 back to 2.
    control.Undo();
    EXPECT_EQ(control.TableAtCaret().Rows, 2);
}

TEST_F(HtmlControlTest, AClickSelectsAPictureWhosePropertiesCanBeSetAndUndone)
{
    const QString picture = Picture("photo.png", Qt::red, 80, 60);
    const QString html = "<html><head></head><body><p>Look: <img src=\"photo.png\" alt=\"A photo\"></p></body></html>";
    Load(html, Path());
    QSignalSpy clicked(&control, &HtmlControl::PictureClicked);
    EXPECT_FALSE(control.SelectedPicture().Selected);

    // The layout decides where the picture lies, so it is looked for by colour. Scanning row by
    // row finds its top left corner, and 20 pixels further right and down is still well inside 80
    // x 60. The loops end through the point no longer being null, which holds for any hit because
    // of the added 20.
    const QImage shown = control.Snapshot();
    QPoint red;
    for (int y = 0; y < shown.height() && red.isNull(); ++y)
        for (int x = 0; x < shown.width() && red.isNull(); ++x)
            if (shown.pixelColor(x, y) == Qt::red)
                red = QPoint(x + 20, y + 20);
    ASSERT_FALSE(red.isNull());
    QTest::mouseClick(&Input(), Qt::LeftButton, {}, red);
    ASSERT_TRUE(clicked.count() > 0 || clicked.wait(5000));
    HtmlPicture selected = control.SelectedPicture();
    ASSERT_TRUE(selected.Selected);
    EXPECT_EQ(selected.Source, "photo.png");
    // The tag gives no size, so these values come from the picture file. The missing border is
    // reported as -1.
    EXPECT_EQ(selected.Width, 80);
    EXPECT_EQ(selected.Height, 60);
    EXPECT_EQ(selected.Alt, "A photo");
    EXPECT_EQ(selected.Border, -1);

    selected.Border = 2;
    selected.Align = "left";
    selected.Width = 40;
    selected.Height = 30;
    control.SetPictureAttributes(selected);
    // Attributes already in the tag keep their place, and the new ones are added behind them. The
    // four changes form one step, as the single undo below shows.
    EXPECT_TRUE(control.Source().contains(
        QString() + "<img src=\"photo.png\" alt=\"A photo\" width=\"40\" height=\"30\" align=\"left\" border=\"2\">"))
        << control.Source();
    EXPECT_EQ(control.SelectedPicture().Width, 40);
    control.Undo();
    EXPECT_EQ(control.Source(), html);
    Q_UNUSED(picture);
}

TEST_F(HtmlControlTest, APictureNamedByItsFullPathShowsInADocumentWithoutABaseFolder)
{
    // As a picture inserted into a new message is named.
    Picture("inserted.png", Qt::red, 90, 20);
    // The name is a plain absolute path, without a scheme, and no base folder is given to resolve
    // it.
    Load("<html><head></head><body><p><img src=\"" + Path("inserted.png") + "\"></p></body></html>");
    EXPECT_TRUE(Shows(control.Snapshot(), Qt::red));
    // value(0) yields an empty entry if the list is empty, so a failure shows as a wrong width and
    // not as an access outside the list.
    EXPECT_EQ(control.Pictures().value(0).Width, 90);
}

TEST_F(HtmlControlTest, PicturesAreListedWithTheirSizeAndResolveAgainstTheBaseFolder)
{
    Picture("wide.png", Qt::red, 90, 20);
    const QString html = "<html><head></head><body background=\"paper.jpg\"><p><img src=\"wide.png\"> and "
                         "<img src=\"wide.png\" width=\"45\" height=\"10\"></p></body></html>";
    Load(html);
    EXPECT_FALSE(Shows(control.Snapshot(), Qt::red)) << "no base folder, no relative picture";
    // SetBaseFolder() makes the document ready a second time, so a new spy is set up before the
    // call. The source stays the same: the folder is not written into the markup.
    QSignalSpy ready(&control, &HtmlControl::DocumentReady);
    control.SetBaseFolder(Path());
    ASSERT_TRUE(ready.wait(5000));
    EXPECT_TRUE(Shows(control.Snapshot(), Qt::red));
    EXPECT_EQ(control.Source(), html);

    const QList<HtmlPicture> pictures = control.Pictures();
    ASSERT_EQ(pictures.size(), 2);
    // The first picture reports the width of its file, the second the size in its tag. Both name
    // the same file, so it is the index that tells them apart.
    EXPECT_EQ(pictures[0].Width, 90);
    EXPECT_EQ(pictures[1].Width, 45);
    EXPECT_EQ(pictures[1].Height, 10);
    ASSERT_TRUE(control.SelectPicture(1));
    EXPECT_EQ(control.SelectedPicture().Width, 45);
    EXPECT_TRUE(control.Selection().SelectedHtml.startsWith("<img"));
    // Replacing the selected picture with nothing deletes it. The one left over is then renamed
    // through its source.
    control.ReplaceSelection({});
    EXPECT_EQ(control.Pictures().size(), 1);
    control.ReplacePictureSource("wide.png", "file:///elsewhere/wide.png");
    EXPECT_EQ(control.Pictures().first().Source, "file:///elsewhere/wide.png");

    EXPECT_EQ(control.BodyAttribute("background"), "paper.jpg");
    control.SetBodyAttribute("background", {});
    EXPECT_FALSE(control.Source().contains("paper.jpg"));
    // The three steps are the deletion, the new picture source and the removed background.
    // Selecting a picture adds none.
    for (int i = 0; i < 3; ++i)
        control.Undo();
    EXPECT_EQ(control.Source(), html);
}

TEST_F(HtmlControlTest, ThePicturePropertiesDialogEditsTheSelectedPicture)
{
    Picture("photo.png", Qt::red, 80, 60);
    Load("<html><head></head><body><p><img src=\"photo.png\"></p></body></html>", Path());
    EXPECT_FALSE(control.ShowPictureProperties()) << "no picture is selected";
    ASSERT_TRUE(control.SelectPicture(0));
    // The handler has to be in place before the dialog opens, because its steps run while
    // ShowPictureProperties() is still waiting for an answer.
    const ExpectedDialog dialog([this](WindowDriver& box) {
        EXPECT_EQ(box.Find<QLineEdit>("edtSource").text(), "photo.png");
        EXPECT_EQ(box.Find<QSpinBox>("spnWidth").value(), 80);
        box.Type("edtAlt", "Our shop");
        box.Pick("cmbAlign", "Right");
        box.Type("spnBorder", "3");
        // Halving the width from 80 to 40 makes the height follow from 60 to 30, without being
        // typed.
        box.Type("spnWidth", "40");
        EXPECT_EQ(box.Find<QSpinBox>("spnHeight").value(), 30) << "the proportions are kept";
        box.SaveScreenshot(Screenshots() + "/picture_properties.png");
        box.Accept();
    });
    ASSERT_TRUE(control.ShowPictureProperties());
    EXPECT_TRUE(control.Source().contains(
        QString() + "<img src=\"photo.png\" width=\"40\" height=\"30\" alt=\"Our shop\" align=\"right\" border=\"3\">"))
        << control.Source();
}

TEST_F(HtmlControlTest, APasteGoesToTheOwnerWithTheClipboardsPicture)
{
    const QString html = "<html><head></head><body><p>Text</p></body></html>";
    Load(html);
    QSignalSpy pasted(&control, &HtmlControl::PasteRequested);
    // The clipboard takes ownership of the data, so it is allocated here and not deleted. It
    // carries three forms at once: markup, plain text and a picture.
    auto* mime = new QMimeData;
    mime->setHtml("<b>bold</b>");
    mime->setText("bold");
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    mime->setImageData(image);
    QGuiApplication::clipboard()->setMimeData(mime);

    control.SetCaretPosition(4);
    control.WaitForMirror();
    Input().setFocus();
    // The key only raises the request. The document stays as it was until the owner calls a paste
    // function.
    QTest::keyClick(&Input(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(pasted.count() > 0 || pasted.wait(5000));
    const auto request = pasted.first().first().value<HtmlPasteRequest>();
    EXPECT_TRUE(request.Html.contains("<b>bold</b>"));
    EXPECT_EQ(request.Text, "bold");
    EXPECT_TRUE(request.HasImage);
    EXPECT_EQ(request.Image.size(), QSize(12, 8));
    EXPECT_EQ(control.Source(), html) << "the owner decides what goes in";

    // With all three forms on offer, the markup is what goes in: the word arrives bold, and
    // neither the plain text nor the picture is added.
    control.PasteNormally();
    EXPECT_EQ(control.BodyText(), "Textbold");
    EXPECT_TRUE(control.Source().contains("<p>Text<b>bold</b></p>"));
    control.Undo();
    EXPECT_EQ(control.Source(), html);
}

TEST_F(HtmlControlTest, InsertedHtmlKeepsItsMarkupAndABlockSplitsTheParagraph)
{
    Load("<html><head></head><body><p>OneTwo</p></body></html>");
    // The caret stands between "One" and "Two". A table cannot stay inside a paragraph, so the
    // paragraph is split around it.
    control.SetCaretPosition(3);
    control.InsertHtml("<table style=\"color: black; font-family: Arial\"><tbody><tr><td>x</td></tr></tbody></table>");
    EXPECT_EQ(control.Source(), "<html><head></head><body><p>One</p><table style=\"color: black; font-family: Arial\">"
                                "<tbody><tr><td>x</td></tr></tbody></table><p>Two</p></body></html>");
    control.MoveCaretToEnd();
    control.InsertHtml("<p>Signature</p>");
    EXPECT_TRUE(control.Source().endsWith("<p>Two</p><p>Signature</p></body></html>"));
    EXPECT_EQ(control.BodyText(), "One\n\nx\n\nTwo\n\nSignature");
    // One undo for each insertion is enough; the splitting of the paragraph belongs to the same
    // step as the table.
    control.Undo();
    control.Undo();
    EXPECT_EQ(control.Source(), "<html><head></head><body><p>OneTwo</p></body></html>");
}

TEST_F(HtmlControlTest, MarksAndGridLinesAreDrawnButNeverPartOfTheDocument)
{
    const QString html = "<html><head></head><body><p>Helo wrld</p><table><tbody><tr><td>cell</td></tr></tbody>"
                         "</table></body></html>";
    Load(html);
    const QImage plain = control.Snapshot();
    // A mark is a start and a length in the body text: "Helo" is at 0 and "wrld" at 5, both four
    // long.
    control.SetSpellingMarks({{0, 4}, {5, 4}});
    control.SetShowTableGridLines(true);
    control.WaitForMirror();
    const QImage marked = control.Snapshot();
    // The plain snapshot is checked too, so the colour found afterwards can only come from what
    // was switched on in between.
    EXPECT_FALSE(Shows(plain, QColor(220, 0, 0)));
    EXPECT_TRUE(Shows(marked, QColor(220, 0, 0)));
    EXPECT_NE(plain, marked);
    EXPECT_EQ(control.Source(), html);
    EXPECT_FALSE(control.Selection().CanUndo);
    SaveScreenshot(control, Screenshots() + "/html_control_marks.png");
}

TEST_F(HtmlControlTest, ALargeDocumentLoadsWhole)
{
    QString html = "<html><head></head><body>";
    const QString paragraph = "<p>" + QString(200, 'x') + "</p>";
    // The markup grows past three million characters. Comparing the sizes afterwards reveals a
    // document cut off or filled up on its way in or out.
    while (html.size() < 3 * 1024 * 1024)
        html += paragraph;
    html += "<p>The end</p></body></html>";
    Load(html);
    EXPECT_EQ(control.Source().size(), html.size());
    EXPECT_TRUE(control.BodyText().endsWith("\nThe end"));
    control.MoveCaretToEnd();
    control.InsertText("!");
    EXPECT_TRUE(control.BodyText().endsWith("The end!"));
}

// The printed page is a picture: its lines of text are the bands of rows that hold dark pixels.
int LinesOfText(const QString& pdf)
{
    // Only one page is rendered. The tool adds ".png" to the output name it is given, here the
    // PDF's own path, and that is the file read below.
    QProcess render;
    render.start("pdftoppm", {"-r", "50", "-png", "-singlefile", pdf, pdf});
    // A tool that cannot be started or does not finish gives -1, which matches no expected count
    // of lines.
    if (!render.waitForFinished())
        return -1;
    const QImage page(pdf + ".png");
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < page.height(); ++y) {
        bool dark = false;
        for (int x = 0; x < page.width() && !dark; ++x)
            dark = qGray(page.pixel(x, y)) < 128;
        // A line is counted where a dark row follows a light one, so rows light, dark, dark,
        // light, dark give two lines. The flag starts as false, so text in the very first row
        // counts as well.
        lines += dark && !inLine;
        inLine = dark;
    }
    return lines;
}

TEST_F(HtmlControlTest, PrintsTheDocumentUnderItsHeading)
{
    Load("<html><body><p>Body of the message</p></body></html>");
    // An empty heading leaves just the line of the body; the other adds one line above it.
    for (const QString& heading : {QString(), QString("<html><body><strong>The subject</strong><p></body></html>")}) {
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(Path("printed.pdf"));
        ASSERT_TRUE(control.Print(printer, heading));
        EXPECT_EQ(LinesOfText(Path("printed.pdf")), heading.isEmpty() ? 1 : 2) << heading;
    }
    // The head element was added on loading. Nothing of the heading has entered the document.
    EXPECT_EQ(control.Source(), "<html><head></head><body><p>Body of the message</p></body></html>");
}

TEST_F(HtmlControlTest, SavesAFileAsOpenedAndAnEditedOneInItsCharacterSet)
{
    // The single byte E9 is an accented e in the declared character set and would be invalid as
    // UTF-8, so the text comparison below fails if the declaration is not followed.
    const QByteArray bytes = "<html><head><meta charset=\"iso-8859-1\"></head><body><p>Caf\xe9</p></body></html>";
    const QString file = WriteFile("message.html", bytes);
    QSignalSpy ready(&control, &HtmlControl::DocumentReady);
    ASSERT_TRUE(control.LoadFile(file));
    ASSERT_TRUE(ready.wait(5000));
    EXPECT_EQ(control.BodyText(), QString::fromUtf8("Caf\u00e9"));
    EXPECT_EQ(control.BaseFolder(), QFileInfo(file).absolutePath());
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Path("printed.pdf"));
    ASSERT_TRUE(control.Print(printer));
    // An unedited document is saved byte for byte as it was read, including the E9.
    ASSERT_TRUE(control.SaveToFile(Path("copy.html")));
    EXPECT_EQ(ReadFile("copy.html"), bytes) << "printing is no edit";

    control.MoveCaretToEnd();
    // The euro sign has no place in iso-8859-1, so it is saved as a numeric reference: U+20AC is
    // 8364. The accented e, U+00E9, is written the same way as 233 once the document has been
    // edited.
    control.InsertText(QString::fromUtf8("\u20ac"));
    ASSERT_TRUE(control.SaveToFile(Path("edited.html")));
    EXPECT_TRUE(ReadFile("edited.html").contains("Caf&#233;&#8364;"));
}

TEST_F(HtmlControlTest, TheCharacterSetIsReadAndSetInTheDocument)
{
    Load("<html><head><title>T</title></head><body>x</body></html>");
    EXPECT_EQ(control.CharSet(), "");
    control.SetCharSet("windows-1252");
    EXPECT_EQ(control.CharSet(), "windows-1252");
    // The declaration is put first in the head, before the title.
    EXPECT_TRUE(control.Source().contains(
        "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\"><title>"));
    control.SetCharSet("utf-8");
    EXPECT_EQ(control.CharSet(), "utf-8");
    QCoreApplication::processEvents();  // the signals held back by the waits so far
    QSignalSpy changed(&control, &HtmlControl::Changed);
    // Names are compared without regard to case, so this counts as already set.
    control.SetCharSet("UTF-8");
    control.Exec(HtmlCommand::SelectAll);  // a call after it, whose answer comes after its own
    control.WaitForMirror();
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 0) << "the same character set is no change";
}

TEST_F(HtmlControlTest, InBrowseModeNothingIsEdited)
{
    const QString html = "<html><head></head><body><p>Read me</p></body></html>";
    control.SetReadOnly(true);
    Load(html);
    // Commands that alter the document are disabled, while selecting still works.
    EXPECT_FALSE(control.IsEnabled(HtmlCommand::Bold));
    EXPECT_TRUE(control.IsEnabled(HtmlCommand::SelectAll));
    control.SetCaretPosition(2);
    control.WaitForMirror();
    Input().setFocus();
    // Typing, a formatting command, an insertion and an attribute are tried in turn, because they
    // enter the control by different ways. The source is compared once after all of them.
    QTest::keyClicks(&Input(), "abc");
    control.Exec(HtmlCommand::Bold);
    control.InsertHtml("<p>More</p>");
    control.SetBodyAttribute("bgcolor", "red");
    control.WaitForMirror();
    EXPECT_EQ(control.Source(), html);
    control.SetReadOnly(false);
    EXPECT_TRUE(control.IsEnabled(HtmlCommand::Bold));
}

TEST_F(HtmlControlTest, FormattingCommandsShowInTheSelectionState)
{
    Load("<html><head></head><body><p>Some words here</p></body></html>");
    // Offset 5 and length 5 select "words". The selection stays on it through the commands that
    // follow.
    control.SelectTextRange(5, 5);
    control.Exec(HtmlCommand::Bold);
    control.Exec(HtmlCommand::ForeColor, "#ff0000");
    control.Exec(HtmlCommand::FontSize, "5");
    HtmlSelectionState state = control.Selection();
    EXPECT_TRUE(state.Bold);
    EXPECT_EQ(state.ForeColor, QColor("#ff0000"));
    EXPECT_EQ(state.FontSize, 5);
    control.Exec(HtmlCommand::AlignCenter);
    // Centred text is reported as 2.
    EXPECT_EQ(control.Selection().Alignment, 2);
    control.Exec(HtmlCommand::CreateLink, "https://example.org/");
    EXPECT_EQ(control.Selection().LinkAddress, "https://example.org/");
    // Five commands have changed the document, and each is a step of its own; making the selection
    // is not.
    for (int i = 0; i < 5; ++i)
        control.Undo();
    EXPECT_EQ(control.Source(), "<html><head></head><body><p>Some words here</p></body></html>");
}

TEST_F(HtmlControlTest, ShowsATableAndAPicture)
{
    Picture("logo.png", QColor(30, 110, 200), 120, 60);
    Load("<html><head></head><body style=\"font-family: sans-serif\"><h2>Spring newsletter</h2>"
         "<p>Dear %FirstName%, <img src=\"logo.png\"> our news.</p>"
         "<table border=\"1\" cellpadding=\"4\"><tbody><tr><th>Item</th><th>Price</th></tr>"
         "<tr><td>Seeds</td><td>2.50</td></tr></tbody></table>"
         "<table><tbody><tr><td>No border</td><td>here</td></tr></tbody></table></body></html>",
         Path());
    // The second table has no border, so grid lines are what makes its cells visible in the
    // screenshot.
    control.SetShowTableGridLines(true);
    EXPECT_TRUE(Shows(control.Snapshot(), QColor(30, 110, 200)));
    ASSERT_TRUE(control.SelectPicture(0));
    control.Snapshot();
    SaveScreenshot(control, Screenshots() + "/html_control.png");
}

}  // namespace

TEST(HtmlControlWindow, AModalWindowStaysModalWhenItsControlMakesItsViewLate)
{
    // The view is made on first use, which may come after the window is on screen: a message that the user turns
    // into HTML. The window must keep the rest of the program out all the same.
    QWidget owner;
    owner.show();
    QDialog dialog(&owner);
    auto* layout = new QVBoxLayout(&dialog);
    auto* control = new HtmlControl(&dialog);
    layout->addWidget(control);
    // The control is hidden before the dialog appears, so that its view is not made together with
    // the window.
    control->hide();
    dialog.setModal(true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The dialog must be modal to begin with, or the checks at the end would prove nothing about
    // the late view.
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);

    control->show();
    control->EnsureCreated();
    control->LoadHtml("<html><body><p>Hello</p></body></html>");
    ASSERT_TRUE(control->WaitForMirror());

    // Qt tracks modality for widgets and for native windows separately, so both are checked. The
    // second check compares with the window the dialog has now, which also covers a native window
    // that was replaced when the view was added.
    EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
    ASSERT_NE(dialog.windowHandle(), nullptr);
    EXPECT_EQ(QGuiApplication::modalWindow(), dialog.windowHandle());
}
