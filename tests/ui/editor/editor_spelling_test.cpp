/*
 * Drives the editor's spelling features in a real window: live marks, correction while typing, the
 * check through dialogs, the spelling menu and the thesaurus. A test first sets the options it
 * depends on, then initializes the frame, sets a body and waits for the document. Text in the HTML
 * document is read after waiting for its mirror, while the plain editor is a Qt widget that is
 * read directly. Answers to dialogs are registered before the command that opens them.
 */
#include "compose/spell_checker.h"
#include "tests/ui/editor/editor_test_window.h"

#include <QListWidget>
#include <QMenu>
#include <QTest>

namespace {

// Adds access to the spelling state, the marked words as text, and real typing into the HTML
// document.
class EditorSpellingTest : public EditorWindowTest {
protected:
    EditorSpelling& Spelling() { return *State().Spelling; }

    // Cuts the marked words out of the given text by the start and length of each mark, in the
    // order of the marks. The text must be the one that the marks were made for, or the offsets
    // cut out other words.
    QStringList Marked(const QString& text)
    {
        QStringList words;
        for (const WordSpan& mark : Spelling().LiveMarks())
            words << text.mid(mark.Start, mark.Length);
        return words;
    }

    /// Types into the document with real keys, and waits until the document has them.
    void TypeIntoDocument(const QString& keys, const QString& expected)
    {
        // A click puts the document's caret where the user works; the keys follow it.
        QTest::mouseClick(&HtmlInput(), Qt::LeftButton, {},
                          QPoint(HtmlInput().width() - 20, HtmlInput().height() - 20));
        // 9999 lies far beyond the short texts used here, so the typed keys are added at the end
        // of the document.
        Html().SetCaretPosition(9999);
        ASSERT_TRUE(Html().WaitForMirror());
        QTest::keyClicks(&HtmlInput(), keys);
        // The expected text is given apart from the keys because correction may change what was
        // typed. It must be found in the body as a whole, so it may include text that was there
        // before.
        ASSERT_TRUE(Show().WaitFor([&] { return Html().WaitForMirror() && Html().BodyText().contains(expected); },
                                   "the typed text"))
            << Html().BodyText();
    }
};

TEST_F(EditorSpellingTest, LiveMarksComeOnceTypingPausesAndNeverEnterTheDocument)
{
    Instance<TMessageEditorSettings>().UseLiveSpellChecking = true;
    // Correction is off so that the mistakes typed below stay in the text and can be marked.
    Instance<TMessageEditorSettings>().UseLiveAutoCorrect = false;
    Initialize();
    frame->SetHTMLBody("<p>Dear %FirstName%, our newsleter is here.</p>");
    WaitForDocument("here");
    // The list must match exactly, which also proves that the placeholder %FirstName% is not
    // marked as a mistake.
    ASSERT_TRUE(Show().WaitFor([&] { return Marked(Html().BodyText()) == QStringList{"newsleter"}; }, "the marks"));
    EXPECT_TRUE(Action("actLiveSpellCheck").isChecked());

    // The last word has no space or full stop behind it, so its mark can only come from the pause
    // after the last key.
    TypeIntoDocument(" Wiht mroe", "mroe");
    ASSERT_TRUE(Show().WaitFor(
        [&] {
            return Marked(Html().BodyText()) == QStringList{"newsleter", "Wiht", "mroe"};
        },
        "the new marks"));
    // The marks are for the screen; the body that would be sent must hold no trace of them.
    EXPECT_FALSE(frame->GetMessageBody(false, false).contains("spell", Qt::CaseInsensitive));
    SaveScreenshot(window, Screenshot("editor_live_spelling.png"));

    // Switched off, the marks go.
    Action("actLiveSpellCheck").trigger();
    EXPECT_FALSE(Instance<TMessageEditorSettings>().UseLiveSpellChecking);
    EXPECT_TRUE(Spelling().LiveMarks().isEmpty());
}

TEST_F(EditorSpellingTest, APlainMessageIsMarkedToo)
{
    Instance<TMessageEditorSettings>().UseLiveSpellChecking = true;
    Initialize();
    frame->SetTextBody("Plain text with a mistke\nand anothr one");
    Show();
    // One copy of the text serves the whole test, as nothing is typed; the line break counts as
    // one character in the offsets of the marks.
    const QString text = frame->TextEditor().toPlainText();
    ASSERT_TRUE(Show().WaitFor([&] { return Marked(text) == QStringList{"mistke", "anothr"}; }, "the marks"));
    // The marks are laid over the text as extra selections, one for each mistake, and do not
    // change the document.
    EXPECT_EQ(frame->TextEditor().extraSelections().size(), 2);
    EXPECT_EQ(frame->TextEditor().extraSelections()[0].format.underlineStyle(), QTextCharFormat::SpellCheckUnderline);
    SaveScreenshot(window, Screenshot("editor_live_spelling_plain.png"));
}

TEST_F(EditorSpellingTest, TypedMistakesAreCorrectedInBothEditors)
{
    Instance<TMessageEditorSettings>().UseLiveAutoCorrect = true;
    Initialize();
    frame->SetHTMLBody("<p>Start</p>");
    WaitForDocument("Start");
    // Both a space and a full stop end a word and set off its correction, and a capital is kept:
    // "teh " becomes "the " and "Teh." becomes "The.".
    TypeIntoDocument(" teh end, Teh.", "Start the end, The.");

    frame->_SetHTMLMode(false, false);
    frame->TextEditor().setFocus();
    QTest::keyClicks(&frame->TextEditor(), "recieve this");
    QTest::keyClick(&frame->TextEditor(), Qt::Key_Return);
    // The exact comparison also requires the plain editor to have been empty after the switch of
    // mode.
    EXPECT_EQ(frame->TextEditor().toPlainText(), "receive this\n");

    Action("actAutoCorrectText").trigger();
    EXPECT_FALSE(Action("actAutoCorrectText").isChecked());
    // With correction switched off by the action, the same mistake stays as typed.
    QTest::keyClicks(&frame->TextEditor(), "teh ");
    EXPECT_TRUE(frame->TextEditor().toPlainText().endsWith("teh "));
}

TEST_F(EditorSpellingTest, TheCheckGoesThroughTheSubjectAndTheBody)
{
    Initialize();
    subject->setText("Our nwes");
    frame->SetHTMLBody("<p>Hello <i>wrold</i></p>");
    WaitForDocument("Hello");
    // The check does not return until its dialogs are answered, so the handlers are registered
    // first: this one for the subject, the one added with Then for the body.
    ExpectedDialog subjectCheck([](WindowDriver& dialog) {
        dialog.Type("edtChangeTo", "news");
        dialog.Click("btnChange");
    });
    subjectCheck.Then([](WindowDriver& dialog) {
        dialog.Type("edtChangeTo", "world");
        dialog.Click("btnChange");
    });
    prompts.Expect("The spelling check is complete.");
    EXPECT_TRUE(frame->CheckSpelling(subject, true));
    EXPECT_FALSE(frame->SpellingCheckStopped());
    EXPECT_EQ(subject->text(), "Our news");
    EXPECT_EQ(Html().BodyText().trimmed(), "Hello world");
    // The corrected word stays inside its italic element, so the replacement changes the text and
    // leaves the formatting.
    EXPECT_TRUE(frame->GetMessageBody(false, false).contains("<i>world</i>"));

    // Cancelled in the subject, the body is not checked, and the send checks hear that it stopped.
    subject->setText("Bad speling");
    // There is a single handler and no message of completion is expected, so a check that went on
    // to the body would not go unnoticed.
    const ExpectedDialog cancelled([this](WindowDriver& dialog) {
        SaveScreenshot(window, Screenshot("editor_spelling_check.png"));
        dialog.Click("btnCancel");
    });
    EXPECT_FALSE(frame->CheckSpelling(subject, true));
    EXPECT_TRUE(frame->SpellingCheckStopped());
}

TEST_F(EditorSpellingTest, TheSpellingMenuOffersCorrectionsOfTheWordAtTheCaret)
{
    Initialize();
    frame->SetHTMLBody("<p>One mistke here</p>");
    WaitForDocument("mistke");
    // Position 6 is inside the word, which covers 4 to 10 in "One mistke here", so the menu has to
    // find both ends of the word itself.
    Html().SetCaretPosition(6);
    ASSERT_TRUE(Html().WaitForMirror());
    QMenu& menu = frame->Actions().Menu("popSpelling");
    // The menu is not opened on the screen, so its signal is sent by hand before the entries are
    // read.
    Q_EMIT menu.aboutToShow();
    QAction* correction = nullptr;
    for (QAction* entry : menu.actions())
        if (entry->text() == "mistake")
            correction = entry;
    ASSERT_NE(correction, nullptr);
    EXPECT_EQ(Action("actCheckSpelling").text(), "Check Spelling...");
    EXPECT_TRUE(menu.actions().contains(&Action("actThesaurus")));
    correction->trigger();
    ASSERT_TRUE(Show().WaitFor([&] { return Html().WaitForMirror() && Html().BodyText().contains("mistake"); }));
    EXPECT_EQ(Html().BodyText().trimmed(), "One mistake here");
}

TEST_F(EditorSpellingTest, TheThesaurusReplacesTheWordAtTheCaret)
{
    Initialize();
    frame->SetHTMLBody("<p>A happy day</p>");
    WaitForDocument("happy");
    // Position 4 is in the middle of "happy", which covers 2 to 7 in "A happy day".
    Html().SetCaretPosition(4);
    ASSERT_TRUE(Html().WaitForMirror());
    const ExpectedDialog thesaurus([this](WindowDriver& dialog) {
        EXPECT_EQ(dialog.Find<QLineEdit>("edtLookUp").text(), "happy");
        auto& synonyms = dialog.Find<QListWidget>("lstSynonyms");
        const QList<QListWidgetItem*> glad = synonyms.findItems("glad", Qt::MatchExactly);
        // A failed ASSERT leaves just this lambda, before anything is selected or replaced.
        ASSERT_EQ(glad.size(), 1);
        synonyms.setCurrentItem(glad[0]);
        // Selecting a synonym must copy it into the replacement field, which the Replace button
        // then uses.
        EXPECT_EQ(dialog.Find<QLineEdit>("edtReplaceWith").text(), "glad");
        SaveScreenshot(dialog.Window(), Screenshot("thesaurus.png"));
        dialog.Click("btnReplace");
    });
    Action("actThesaurus").trigger();
    ASSERT_TRUE(Show().WaitFor([&] { return Html().WaitForMirror() && Html().BodyText().contains("glad"); }));
    EXPECT_EQ(Html().BodyText().trimmed(), "A glad day");
}

}  // namespace
