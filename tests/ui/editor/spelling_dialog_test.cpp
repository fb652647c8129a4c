/*
 * Runs spell checks over plain text, a single line and an HTML document, with scripts playing the
 * user. A target wraps the editor, the dialog walks through the target's misspelt words when Run
 * is called, and an ExpectedDialog made before Run holds the script that acts while the dialog is
 * open. The options test changes the fixture's checker through a second dialog and then looks at
 * both the checker's answers and the settings file.
 */
#include "compose/spell_checker.h"
#include "compose/spell_setup.h"
#include "foundation/ini_file.h"
#include "foundation/settings_folder.h"
#include "tests/ui/support/window_test.h"
#include "ui/editor/html_control.h"
#include "ui/editor/spelling_dialog.h"
#include "ui/editor/spelling_options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

namespace {

class SpellingDialogTest : public ProgramTest {
protected:
    SpellingDialogTest()
    {
        // The checker is given a pointer. The field rule is declared before the checker, so it is
        // destroyed after it and the pointer stays valid for the checker's whole life.
        checker.AddIgnoreRule(&tokens);
        ConfigureSpellChecker(checker, false);
    }

    /// The word the dialog shows.
    static QString Shown(WindowDriver& dialog)
    {
        const QTextEdit& context = dialog.Find<QTextEdit>("edtNotInDictionary");
        return context.textCursor().document()->toPlainText();
    }
    static QString ChangeTo(WindowDriver& dialog) { return dialog.Find<QLineEdit>("edtChangeTo").text(); }
    /// The keys go to the active window, as they do on the user's desktop.
    static void Activate(WindowDriver& dialog)
    {
        dialog.Window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog.Window()));
    }

    QString Screenshots() const { return qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()); }

    TSpellCheckIgnorePersonalizationField tokens;
    SpellChecker checker;
};

TEST_F(SpellingDialogTest, WalksThroughTheMisspeltWordsWithTheKeys)
{
    ASSERT_TRUE(checker.IsOpen());
    QPlainTextEdit editor;
    // The stops are thsi, tset, teh, teh and Zorblax, in that order; the field between percent
    // signs is passed over by the rule the fixture added.
    editor.setPlainText("Dear %FirstName%, thsi is a tset\nof teh checker, and teh end is Zorblax.");
    const auto target = PlainTextTarget(editor);
    TSpellingDialog dialog(checker, *target);
    QStringList shown;
    const ExpectedDialog script([&](WindowDriver& box) {
        Activate(box);
        EXPECT_TRUE(Shown(box).contains("thsi is a tset"));
        EXPECT_EQ(ChangeTo(box), "this");
        SaveScreenshot(box.Window(), Screenshots() + "/spelling_dialog.png");
        box.Press(Qt::Key_Return);  // Change, into the first suggestion
        EXPECT_TRUE(Shown(box).contains("tset"));
        // A button's key presses it as a click does, after its short animation.
        box.Press(Qt::Key_I, Qt::AltModifier);  // Ignore
        // The context has moved to the second line: with the whole text in the box it would start
        // with "Dear".
        box.WaitFor([&] { return Shown(box).startsWith("of teh"); }, "the next word");
        EXPECT_EQ(ChangeTo(box), "the");
        box.Press(Qt::Key_H, Qt::AltModifier);  // Change All: the second "teh" goes without a question
        box.WaitFor([&] { return Shown(box).contains("Zorblax"); }, "the last word");
        box.Press(Qt::Key_A, Qt::AltModifier);  // Add
        box.WaitFor([&] { return !box.Window().isVisible(); }, "the end of the check");
    });
    // Run returns true when the check gets to the end of the text and false when the user cancels,
    // as the second run shows.
    EXPECT_TRUE(dialog.Run(0));
    EXPECT_EQ(editor.toPlainText(), "Dear %FirstName%, this is a tset\nof the checker, and the end is Zorblax.");
    EXPECT_TRUE(checker.IsCorrect("Zorblax"));

    // Typed into the change box; Escape cancels, and what was changed stays.
    editor.setPlainText("Wrold and mre");
    const ExpectedDialog second([&](WindowDriver& box) {
        Activate(box);
        box.Type("edtChangeTo", "World");
        box.Press(Qt::Key_Return);
        EXPECT_TRUE(Shown(box).endsWith("mre"));
        EXPECT_GT(box.Find<QListWidget>("lstSuggestions").count(), 0);
        box.Cancel();
    });
    EXPECT_FALSE(dialog.Run(0));
    EXPECT_EQ(editor.toPlainText(), "World and mre");
}

TEST_F(SpellingDialogTest, AWellSpeltTextShowsNoDialog)
{
    // The first two percent signs enclose a field, which is not spell checked. The third stands
    // alone after a number and must not disturb the words around it.
    QLineEdit subject("Our %Field:Favourite_Colour% news for 50% less");
    const auto target = LineEditTarget(subject);
    TSpellingDialog dialog(checker, *target);
    EXPECT_TRUE(dialog.Run(0));
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(SpellingDialogTest, ChangesInTheHtmlDocumentKeepItsFormatting)
{
    ASSERT_TRUE(checker.IsOpen());
    HtmlControl control;
    control.resize(600, 400);
    control.show();
    control.LoadHtml("<p>Helo <b>wrold</b>, said %FirstName%.</p>");
    ASSERT_TRUE(control.WaitForMirror());
    int changes = 0;
    const auto target = HtmlTarget(control, [&] { ++changes; });
    TSpellingDialog dialog(checker, *target);
    const ExpectedDialog script([&](WindowDriver& box) {
        // The word in question is selected in the document itself, not only shown in the dialog.
        EXPECT_EQ(control.Selection().SelectedText, "Helo");
        box.Type("edtChangeTo", "Hello");
        box.Click("btnChange");
        EXPECT_EQ(ChangeTo(box), "world");
        box.Click("btnChange");
    });
    EXPECT_TRUE(dialog.Run(0));
    // Wait again before reading, since the text and source must include the two changes just made.
    ASSERT_TRUE(control.WaitForMirror());
    EXPECT_EQ(control.BodyText(), "Hello world, said %FirstName%.");
    EXPECT_TRUE(control.Source().contains("<b>world</b>"));
    // The callback runs once for each changed word: Helo and wrold.
    EXPECT_EQ(changes, 2);
}

TEST_F(SpellingDialogTest, TheOptionsChangeWhatIsCheckedAndTheUsersOwnWords)
{
    ASSERT_TRUE(checker.IsOpen());
    ASSERT_TRUE(checker.AddWord("Quorvanist"));
    // This is no dictionary word, so it passes only because words in capitals are ignored at
    // first. The same word must fail once that option is off.
    ASSERT_TRUE(checker.IsCorrect("NASAX"));
    TSpellingOptionsDialog dialog(checker);
    WindowDriver options(dialog);
    EXPECT_FALSE(options.Find<QCheckBox>("chkIgnoreUpperCase").isHidden());
    EXPECT_EQ(options.Find<QComboBox>("cmbLanguage").currentData().toString(), checker.Language());
    SaveScreenshot(dialog, Screenshots() + "/spelling_options.png");
    options.Tick("chkIgnoreUpperCase", false);
    options.Tick("chkLiveSpelling");
    auto& words = options.Find<QListWidget>("lstUserWords");
    // Row 0 is selected next, so the list must hold exactly the word added above.
    ASSERT_EQ(words.count(), 1);
    words.setCurrentRow(0);
    options.Click("btnRemoveWord");
    options.Accept();

    EXPECT_FALSE(checker.IsCorrect("NASAX"));
    EXPECT_FALSE(checker.IsCorrect("Quorvanist"));
    EXPECT_TRUE(checker.LiveSpelling);
    // The options are saved as one number with a bit for each. The file is opened afresh, so this
    // shows that the choice was stored and not just applied to the checker.
    EXPECT_FALSE(IniFile(GetSettingsFilePath("Spell.ini")).ReadString("Spelling", "Options").toInt() &
                 SpellOption::IgnoreUpperCase);
}

}  // namespace
