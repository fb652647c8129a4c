/*
 * Plays the user of the signature dialog and checks what PromptToEditSignature leaves in the two
 * lists passed to it, one of HTML and one of plain text. The dialog runs inside that call, so a
 * test first sets up an ExpectedDialog whose callback works the window and ends with Accept or
 * Cancel. The call then returns true or false accordingly, and the lists are compared last. The
 * HTML editor loads and updates with a delay, which is why the callbacks wait for its text before
 * they rely on it.
 */
#include "tests/ui/support/window_test.h"
#include "ui/editor/editor_frame.h"
#include "ui/editor/html_control.h"
#include "ui/options/signature_editor_dialog.h"

#include <QCheckBox>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

class SignatureEditorTest : public ProgramTest {
protected:
    // The cast to a reference throws if another window is open, so a wrong dialog fails the test
    // at once.
    static TdlgEditSignature& Dialog(WindowDriver& box) { return dynamic_cast<TdlgEditSignature&>(box.Window()); }

    /// Until the HTML editor is ready and shows the text.
    static void WaitForEditor(WindowDriver& box, const QString& text)
    {
        TdlgEditSignature& dialog = Dialog(box);
        box.WaitFor(
            [&] {
                // The order matters: the body text is asked for only once both the dialog and its
                // document report that they are ready.
                return dialog.EditorReady() && dialog.HTMLEditor().IsDocumentReady() &&
                       dialog.HTMLEditor().HTMLEditor().BodyText().contains(text);
            },
            "the editor to show " + text);
    }

    /// The window as it shows, with the document that the engine draws on its own put in its place.
    static void SaveScreenshot(WindowDriver& box, const QString& name)
    {
        const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
        // Pictures are taken only on request; without the variable the tests run the same and
        // write nothing.
        if (folder.isEmpty())
            return;
        QImage image = box.Window().grab().toImage();
        HtmlControl& control = Dialog(box).HTMLEditor().HTMLEditor();
        QPainter painter(&image);
        // mapTo turns the control's own top left corner into window coordinates, so the snapshot
        // lands exactly where the control sits.
        painter.drawImage(control.mapTo(&box.Window(), QPoint()), control.Snapshot());
        painter.end();
        EXPECT_TRUE(image.save(folder + '/' + name, "PNG"));
    }
};

TEST_F(SignatureEditorTest, HtmlThatWasNotEditedComesBackExactlyAsGiven)
{
    // Markup that the engine would write otherwise: upper-case end tags, doubled blanks, an unquoted attribute.
    const QStringList given = {"<p><b>Ann</B>  Lee</p>", "<font  color=red>The List</font>"};
    // The call may change this copy, while the original stays as the yardstick for the comparison
    // below.
    QStringList html = given;
    QStringList plain = {"Ann Lee", "The List"};
    const ExpectedDialog dialog([](WindowDriver& box) {
        WaitForEditor(box, "The List");
        EXPECT_TRUE(box.Find<QCheckBox>("chkCustomHTML").isChecked());
        EXPECT_FALSE(Dialog(box).HTMLEditor().IsReadOnly());
        SaveScreenshot(box, "signature_editor.png");
        box.Accept();
    });
    EXPECT_TRUE(PromptToEditSignature(nullptr, "Edit Signature", "The signature of your messages", html, plain));
    EXPECT_EQ(html, given);
    EXPECT_EQ(plain, QStringList({"Ann Lee", "The List"}));
}

TEST_F(SignatureEditorTest, WithoutCustomHtmlTheEditorFollowsThePlainTextAndOkClearsTheHtml)
{
    QStringList html;
    QStringList plain = {"Ann & Bob", "<list>"};
    const ExpectedDialog dialog([](WindowDriver& box) {
        // The two lines arrive joined by a line break, and the ampersand and angle brackets show
        // as literal characters, not as markup.
        WaitForEditor(box, "Ann & Bob\n<list>");
        EXPECT_FALSE(box.Find<QCheckBox>("chkCustomHTML").isChecked());
        EXPECT_TRUE(Dialog(box).HTMLEditor().IsReadOnly());
        EXPECT_FALSE(box.Find<QWidget>("btnPasteHTML").isEnabled());
        box.Type("TextEditor", "Regards, Ann");
        WaitForEditor(box, "Regards, Ann");
        SaveScreenshot(box, "signature_editor_plain.png");
        box.Accept();
    });
    EXPECT_TRUE(PromptToEditSignature(nullptr, "Edit Signature", "Heading", html, plain));
    // With the box unticked the HTML list stays empty, although the editor was showing a rendering
    // of the plain text.
    EXPECT_EQ(html, QStringList());
    EXPECT_EQ(plain, QStringList{"Regards, Ann"});
}

TEST_F(SignatureEditorTest, CustomHtmlKeepsItsOwnTextAndAnEditInTheEditorIsWhatComesBack)
{
    QStringList html = {"<b>Custom</b>"};
    QStringList plain = {"Plain"};
    const ExpectedDialog dialog([](WindowDriver& box) {
        WaitForEditor(box, "Custom");
        box.Type("TextEditor", "Other words");
        HtmlControl& control = Dialog(box).HTMLEditor().HTMLEditor();
        // Waiting for the word "Custom" would prove nothing here, since it was on show before the
        // typing; the control itself has to catch up first.
        ASSERT_TRUE(control.WaitForMirror());
        EXPECT_EQ(control.BodyText().trimmed(), "Custom") << "typing in the plain text leaves the custom HTML";
        control.MoveCaretToEnd();
        control.InsertText(" and more");
        // The edit reaches the dialog's result with a delay, so OK is pressed only after it has
        // arrived.
        box.WaitFor([&] { return Dialog(box).HTMLResult().contains("and more"); }, "the edit");
        box.Accept();
    });
    EXPECT_TRUE(PromptToEditSignature(nullptr, "Edit Signature", "Heading", html, plain));
    EXPECT_EQ(html, QStringList{"<b>Custom and more</b>"}) << "the body's content, without the document around it";
    EXPECT_EQ(plain, QStringList{"Other words"});
}

TEST_F(SignatureEditorTest, CancelChangesNothing)
{
    QStringList html = {"<i>Mine</i>"};
    QStringList plain = {"Mine"};
    const ExpectedDialog dialog([](WindowDriver& box) {
        box.Type("TextEditor", "Changed");
        // Both the text and the tick box are changed, so Cancel has to discard two kinds of edit.
        box.Tick("chkCustomHTML", false);
        box.Cancel();
    });
    EXPECT_FALSE(PromptToEditSignature(nullptr, "Edit Signature", "Heading", html, plain));
    EXPECT_EQ(html, QStringList{"<i>Mine</i>"});
    EXPECT_EQ(plain, QStringList{"Mine"});
}

}  // namespace
