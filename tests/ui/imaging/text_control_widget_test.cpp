/*
 * Drives the text control widget with synthetic key, mouse and input-method events and checks the
 * text, caret, selection and formats that its Control then holds. The fixture gives each test a
 * library context of its own and registers the memo's clipboard format before the body runs. Show
 * lends the text, prepares the control and paints it once, so events and positions meet a finished
 * layout. The copy, cut and paste tests share the application's one clipboard and therefore fill
 * it themselves before they read it. The last test only renders a picture and checks that it could
 * be saved.
 */
#include "imaging/font_records.h"
#include "imaging/global_settings.h"
#include "imaging/library_context.h"
#include "imaging/text_control.h"
#include "imaging/unit_startups.h"
#include "tests/ui/support/window_test.h"
#include "ui/imaging/text_control_widget.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTest>

namespace {

/// A control whose clipboard is held by another client for as long as Busy is set.
class HeldClipboardControl : public TPVTextControlWidget {
public:
    // Read on each ClipboardAvailable call, so a test can switch it between two key presses on the
    // same control.
    bool Busy = false;

protected:
    bool ClipboardAvailable() const override { return !Busy && TPVTextControlWidget::ClipboardAvailable(); }
};

class TextControlWidgetTest : public ProgramTest {
protected:
    /// The library's settings of this test alone.
    TPVPictavoGlobalSettings& Settings() { return library_.Settings(); }
    // GoogleTest builds a new fixture for each test, so a shortcut changed in one test cannot
    // reach the next.
    TPVLibraryContext library_;
    void SetUp() override
    {
        ProgramTest::SetUp();
        RegisterTextMemoFormat();
    }

    /// A shown, focused control of 320 × 160 over the text.
    static void Show(TPVTextControlWidget& control, const QString& text)
    {
        control.resize(320, 160);
        control.Control.Lend({text, {}, {}});
        control.Prepare();
        control.show();
        // A failed ASSERT returns from this helper alone; the calling test records the failure and
        // carries on with its next line.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
        control.activateWindow();
        control.setFocus();
        // repaint draws at once, where update would wait for the event loop. The mouse test reads
        // character positions that come from the drawing, directly after this helper returns.
        control.repaint();
    }

    static QString Text(const TPVTextControlWidget& control) { return control.Control.Memo().Text; }

    QString Screenshot(const QString& name) const
    {
        // The fallback folder counts only while the variable is unset.
        return qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + '/' + name;
    }
};

// One control carries its state through the whole test, so each expectation builds on the text and
// caret left by the step before.
TEST_F(TextControlWidgetTest, KeysMoveSelectAndEdit)
{
    TPVTextControlWidget control;
    Show(control, QStringLiteral("abc"));
    TPVTextControl& c = control.Control;

    QTest::keyClick(&control, Qt::Key_Left, Qt::ShiftModifier);  // at 0: nothing
    EXPECT_EQ(c.CaretPos, 0);
    EXPECT_FALSE(c.HasSelection());

    // The anchor stays at 0 while the caret moves one character per press, which selects "ab".
    QTest::keyClick(&control, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&control, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(c.SelStart, 0);
    EXPECT_EQ(c.SelEnd, 2);
    QTest::keyClick(&control, Qt::Key_Return);  // a line feed at the caret, the selection kept
    EXPECT_EQ(Text(control), QStringLiteral("ab\nc"));
    EXPECT_EQ(c.SelStart, 0);
    EXPECT_EQ(c.SelEnd, 2);

    // Without Shift the jump drops the selection and leaves the caret behind the "c", so Backspace
    // turns "ab\nc" into "ab\n".
    QTest::keyClick(&control, Qt::Key_End, Qt::ControlModifier);
    EXPECT_FALSE(c.HasSelection());
    QTest::keyClick(&control, Qt::Key_Backspace);
    for (QChar typed : QStringLiteral("Ωж€")) {
        // Keys of another keyboard layout: their Unicode text, no Latin key code.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(typed));
        // sendEvent delivers synchronously and takes no ownership, so the event may live on the
        // stack.
        QApplication::sendEvent(&control, &press);
    }
    EXPECT_EQ(Text(control), QStringLiteral("ab\nΩж€"));

    // An input method commits its text.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("你好"));
    QApplication::sendEvent(&control, &commit);
    EXPECT_EQ(Text(control), QStringLiteral("ab\nΩж€你好"));

    // The limit equals the present length, 3 + 3 + 2 = 8 UTF-16 units with the line feed counted
    // as one, so a ninth character has to be refused.
    c.MaxLength = Text(control).size();
    QTest::keyClick(&control, Qt::Key_Z);
    EXPECT_EQ(Text(control), QStringLiteral("ab\nΩж€你好"));
}

TEST_F(TextControlWidgetTest, TheMemoShortcutsAreTheSettingsOnes)
{
    TPVTextControlWidget control;
    Show(control, QStringLiteral("bold"));
    // Selects from the caret at 0 to the end, so that the style keys have characters to act on.
    QTest::keyClick(&control, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(control.Control.HasSelection());
    QTest::keyClick(&control, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(control.Control.GetCharFormat(0)->FontStyle, FontStyleBold);

    // Changed while the control is already shown: the new key must work without building the
    // control again. Ctrl+B must now leave the bold alone, as a second toggle would give 0; Ctrl+K
    // then takes it off.
    Settings().MemoShortCutBold = QKeySequence(Qt::CTRL | Qt::Key_K);
    QTest::keyClick(&control, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(control.Control.GetCharFormat(0)->FontStyle, FontStyleBold);
    QTest::keyClick(&control, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(control.Control.GetCharFormat(0)->FontStyle, 0);

    QTest::keyClick(&control, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(control.Control.GetCharFormat(2)->Alignment, taRight);
}

TEST_F(TextControlWidgetTest, CopyAndPasteCarryTextAndFormats)
{
    TPVTextControlWidget source;
    Show(source, QStringLiteral("ab\nc"));
    TPVTextControl& s = source.Control;
    // Gives two characters different formats: 1 to 2 is the "b", and 3 to 4 is the "c", because
    // the line feed occupies index 2.
    s.SelStart = 1;
    s.SelEnd = 2;
    s.ToggleStyle(FontStyleItalic);
    s.SelStart = 3;
    s.SelEnd = 4;
    s.SetBackColor(0x00FFFF);
    // SelEnd is still 4, so moving the start alone selects the whole text for the copy.
    s.SelStart = 0;
    QTest::keyClick(&source, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime);
    EXPECT_EQ(mime->text(), QStringLiteral("ab\r\nc"));
    // The block counts the line feed as one character, 4 * 282 + 2 = 1130 bytes, although the
    // plain text beside it has five characters with its CR LF.
    EXPECT_EQ(mime->data("PICTAVO TEXTMEMO").size(), 4 * 282 + 2);

    TPVTextControlWidget target;
    Show(target, QStringLiteral("xy"));
    // Puts the caret between "x" and "y", so the four pasted characters land at 1 to 4 and are
    // compared with the source's 0 to 3.
    QTest::keyClick(&target, Qt::Key_Right);
    QTest::keyClick(&target, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Text(target), QStringLiteral("xab\ncy"));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(target.Control.GetCharFormat(1 + i)->SameFormat(*s.GetCharFormat(i))) << i;

    // The plain text alone, as another program puts it.
    auto* plain = new QMimeData;
    plain->setText(QStringLiteral("ab\r\nc"));
    // The clipboard takes ownership of the data and drops its former contents, so no memo block is
    // left to paste from.
    QGuiApplication::clipboard()->setMimeData(plain);
    TPVTextControlWidget third;
    Show(third, QString{});
    QTest::keyClick(&third, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Text(third), QStringLiteral("ab\nc"));
}

TEST_F(TextControlWidgetTest, AShortMemoBlockPastesThePlainTextAndUnicodeStays)
{
    TPVTextMemoBlock block;
    block.Text = QStringLiteral("Ωж€ long");
    block.Formats.resize(block.Text.size());
    auto* mime = new QMimeData;
    // Cuts 100 bytes off the end of an otherwise well-formed block. Its text differs from the
    // plain text below, so the result shows which of the two was pasted.
    mime->setData("PICTAVO TEXTMEMO", MakeTextMemoBlock(block).chopped(100));
    mime->setText(QStringLiteral("Ωж€"));
    QGuiApplication::clipboard()->setMimeData(mime);

    TPVTextControlWidget control;
    Show(control, QString{});
    QTest::keyClick(&control, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Text(control), QStringLiteral("Ωж€"));
}

TEST_F(TextControlWidgetTest, CutWhileAnotherClientHoldsTheClipboardKeepsTheText)
{
    HeldClipboardControl control;
    Show(control, QStringLiteral("keep"));
    control.Control.SelStart = 0;
    control.Control.SelEnd = 4;
    // The cut may delete only what it could put on the clipboard; while that is held, "keep" has
    // to stay in the control.
    control.Busy = true;
    QTest::keyClick(&control, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Text(control), QStringLiteral("keep"));
    control.Busy = false;
    QTest::keyClick(&control, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Text(control), QString());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("keep"));
}

TEST_F(TextControlWidgetTest, MouseSetsTheCaretAndDoubleClickSelectsAWord)
{
    TPVTextControlWidget control;
    Show(control, QStringLiteral("one two three"));
    TPVTextControl& c = control.Control;
    // The positions are the drawing's, in device pixels.
    const double ratio = control.devicePixelRatioF();
    // Mouse events take logical pixels, hence the division. The small offsets move the point from
    // the character's corner to its inside. The positions are read anew on each call.
    const auto at = [&](int i) { return QPoint(int(c.CharX()[i] / ratio) + 2, int(c.CharY()[i] / ratio) + 4); };
    // Index 5 is the "w" of "two", a word that covers 4 to 7. Index 9 below is the "h" of "three",
    // hit near its left edge, so the caret goes before it.
    const QPoint inTwo = at(5);
    QTest::mouseDClick(&control, Qt::LeftButton, {}, inTwo);
    EXPECT_EQ(c.SelStart, 4);
    EXPECT_EQ(c.SelEnd, 7);
    QTest::mouseClick(&control, Qt::LeftButton, {}, at(9));
    EXPECT_EQ(c.CaretPos, 9);
    EXPECT_FALSE(c.HasSelection());
}

TEST_F(TextControlWidgetTest, AutoHeightGrowsTheControlWithItsText)
{
    QWidget window;
    window.resize(400, 400);
    // The parent window owns the control and deletes it.
    auto* control = new TPVTextControlWidget(&window);
    control->resize(200, 30);
    control->AutoHeight = true;
    control->Control.Lend({QStringLiteral("one"), {}, {}});
    control->Prepare();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    control->setFocus();
    for (int line = 0; line < 5; ++line) {
        QTest::keyClick(control, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(control, Qt::Key_Return);
        QTest::keyClick(control, Qt::Key_A);
    }
    // The height may follow only once events are processed, so the check is retried. CaretY is in
    // device pixels and is scaled to logical ones before the comparison.
    QTRY_VERIFY(control->height() > 30);
    QTRY_VERIFY(control->height() >= control->Control.CaretY / control->devicePixelRatioF() + 10);
}

TEST_F(TextControlWidgetTest, TheOneLineEditKeepsTabAndTypesNothingForIt)
{
    QWidget window;
    auto* edit = new TPVEdit(&window);
    // A second widget that can take the focus; without it Tab would have nowhere to go and the
    // focus check would prove nothing.
    auto* next = new QLineEdit(&window);
    next->move(0, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("ab"));
    QTest::keyClick(edit, Qt::Key_Tab);
    // With no tab typed, Left goes before the "b" and "c" makes "acb"; a typed tab would have
    // given "abc" and the tab.
    QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClicks(edit, QStringLiteral("c"));
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->text(), QStringLiteral("acb"));
}

TEST_F(TextControlWidgetTest, ScreenshotOfThreeParagraphsAndASelection)
{
    TPVTextControlWidget control;
    const QString text = QStringLiteral(
        "Justified: the members of the list receive a letter that is laid out by the control itself, line by line, "
        "and stretched to the width of the box.\n"
        "Centred: a short heading\nin two lines\n"
        "Right: aligned against the right edge of the box, one pixel in.");
    control.resize(420, 220);
    control.Control.Lend({text, {}, {}});
    control.Control.MarginLeft = control.Control.MarginRight = 3;
    control.Control.MarginTop = 3;
    control.Prepare();
    TPVTextControl& c = control.Control;
    c.SetParagraphAlignment(taJustified);
    // The alignment goes to the caret's paragraph, so the caret moves first. The line feed inside
    // the heading starts a paragraph of its own, which is why "in two" is centred separately.
    c.CaretPos = text.indexOf(QStringLiteral("Centred"));
    c.SetParagraphAlignment(taCentred);
    c.CaretPos = text.indexOf(QStringLiteral("in two"));
    c.SetParagraphAlignment(taCentred);
    c.CaretPos = text.indexOf(QStringLiteral("Right"));
    c.SetParagraphAlignment(taRight);
    c.SelStart = text.indexOf(QStringLiteral("letter"));
    c.SelEnd = c.SelStart + 20;
    c.ToggleStyle(FontStyleBold);
    c.SelStart = text.indexOf(QStringLiteral("heading"));
    c.SelEnd = c.SelStart + 7;
    c.SetBackColor(0x80FFFF);
    // Set last, as this selection of 13 characters, "stretched to ", is the one that the picture
    // shows.
    c.SelStart = text.indexOf(QStringLiteral("stretched"));
    c.SelEnd = c.SelStart + 13;
    c.CaretPos = c.SelEnd;
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    control.setFocus();
    const QPixmap shot = control.grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(Screenshot(
        QStringLiteral("text-control-at-%1x.png").arg(QString::number(control.devicePixelRatioF(), 'g', 3)))));
}

}  // namespace
