/*
 * Drives the word processor's dialogs the way a user would and checks what they leave in the
 * editor's document, its letter and the style sheet. Each test prepares text and a caret or
 * selection, registers a script as an ExpectedDialog, then calls the Show function whose dialog
 * the script fills in and closes. Because that call returns after the dialog has closed, the
 * script has to be registered first, and so do the answers to message boxes given through prompts.
 * Afterwards the test compares the return value and the stored formats, often opening the dialog
 * again to see that it reads back what it wrote. Lengths are typed in centimetres, inches or
 * points but stored in pixels for the body's formats and in 1440ths of an inch for the page.
 */
#include "compose/letter_document.h"
#include "compose/text_styles.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/color_combo_box.h"
#include "ui/controls/font_combo_box.h"
#include "ui/letters/word_processor.h"
#include "ui/letters/word_processor_dialogs.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPageSize>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>

namespace {

// The documents' lengths are pixels at 96 dpi.
constexpr qreal kPixelsPerCentimetre = 96 / 2.54;
// The 96.0 matters: 96 / 72 in integers would give 1 instead of 1.333. A spacing of 6 pt is thus 8
// pixels.
constexpr qreal kPixelsPerPoint = 96.0 / 72;

// Common ground of the dialog tests. GoogleTest builds a new fixture for each test, so text, unit
// and page settings changed in one test don't reach the next.
class WordProcessorDialogsTest : public ProgramTest {
protected:
    WordProcessor editor;

    WordProcessorDialogsTest() { editor.resize(700, 500); }

    /// The body's paragraphs, one a line.
    void Write(const QStringList& paragraphs)
    {
        editor.setPlainText(paragraphs.join(u'\n'));
        // The undo history starts empty here, so a later undo() can take back nothing but steps
        // made after the text was written.
        editor.document()->clearUndoRedoStacks();
    }
    /// Selects from a paragraph's second character to another's second.
    void Select(int fromParagraph, int toParagraph)
    {
        // With "First" and "Second", Select(0, 1) runs from position 1 to 7, covering both
        // paragraphs partly, so a paragraph format has to reach beyond the selected characters.
        // Select(1, 1) gives a bare caret. The paragraphs named must not be empty, or the + 1
        // would land in the next one.
        QTextCursor cursor(editor.document());
        cursor.setPosition(Block(fromParagraph).position() + 1);
        cursor.setPosition(Block(toParagraph).position() + 1, QTextCursor::KeepAnchor);
        editor.setTextCursor(cursor);
    }
    // Looks the paragraph up afresh on each call, so the formats read through it are the current
    // ones. A number past the end gives an invalid block, not an error.
    QTextBlock Block(int number) const { return editor.document()->findBlockByNumber(number); }

    // Saves a picture of the open dialog when the environment variable names a folder and does
    // nothing otherwise, so ordinary runs write no files. All pictures go into that one folder, so
    // each call needs a name of its own.
    void Screenshot(WindowDriver& dialog, const QString& name) const
    {
        const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
        if (!folder.isEmpty()) {
            EXPECT_TRUE(dialog.SaveScreenshot(folder + '/' + name + ".png"));
        }
    }
};

TEST_F(WordProcessorDialogsTest, TheParagraphDialogSetsTheSelectedParagraphsInOneUndoStep)
{
    Write({"First", "Second", "Third"});
    Select(0, 1);
    const ExpectedDialog dialog([this](WindowDriver& window) {
        EXPECT_EQ(window.Find<QDoubleSpinBox>("edtIndentLeft").suffix(), " cm");
        window.Pick("cmbAlignment", "Centered");
        window.Type("edtIndentLeft", "2.5");
        // A negative first line indent makes a hanging indent: the first line starts 0.5 cm to the
        // left of the others, which the left indent of 2.5 cm leaves room for.
        window.Type("edtIndentFirst", "-0.5");
        window.Type("edtSpaceAfter", "6");
        window.Pick("cmbLineSpacing", "Exactly");
        window.Type("edtLineSpacingAt", "14");
        Screenshot(window, "letter-paragraph");
        window.Accept();
    });
    ASSERT_TRUE(ShowParagraphDialog(editor));
    // Both paragraphs were selected just in part, yet each must carry the whole format. The
    // expected values are pixels: 2.5 cm is about 94.49, 6 pt is 8 and 14 pt is about 18.67.
    for (int i : {0, 1}) {
        const QTextBlockFormat format = Block(i).blockFormat();
        EXPECT_EQ(format.alignment(), Qt::AlignHCenter) << i;
        EXPECT_NEAR(format.leftMargin(), 2.5 * kPixelsPerCentimetre, 0.01) << i;
        EXPECT_NEAR(format.textIndent(), -0.5 * kPixelsPerCentimetre, 0.01) << i;
        EXPECT_NEAR(format.bottomMargin(), 6 * kPixelsPerPoint, 0.01) << i;
        EXPECT_EQ(format.lineHeightType(), QTextBlockFormat::FixedHeight) << i;
        EXPECT_NEAR(format.lineHeight(), 14 * kPixelsPerPoint, 0.01) << i;
    }
    // Asks whether the property exists, not what it is: alignment() would report a default for an
    // untouched paragraph too.
    EXPECT_FALSE(Block(2).blockFormat().hasProperty(QTextFormat::BlockAlignment));

    // Opened again in inches, it shows what the paragraph has; Cancel changes nothing.
    const ExpectedDialog again([](WindowDriver& window) {
        // 2.5 cm is 0.984 inches, which the field rounds to two decimals. The line spacing below
        // stays 14 because it is in points whichever unit is set.
        EXPECT_EQ(window.Find<QDoubleSpinBox>("edtIndentLeft").text(), "0.98 in");
        EXPECT_EQ(window.Find<QComboBox>("cmbLineSpacing").currentText(), "Exactly");
        EXPECT_EQ(window.Find<QDoubleSpinBox>("edtLineSpacingAt").value(), 14);
        window.Type("edtIndentLeft", "3");
        window.Cancel();
    });
    editor.SetUseInches(true);
    EXPECT_FALSE(ShowParagraphDialog(editor));
    // The exact 2.5 cm must survive. Neither the typed 3 nor the rounded 0.98 in, which would be
    // about 2.49 cm, may get into the document.
    EXPECT_NEAR(Block(0).blockFormat().leftMargin(), 2.5 * kPixelsPerCentimetre, 0.01);

    // One undo() has to clear both paragraphs. This also proves that the cancelled dialog added no
    // step, for that step would be undone first.
    editor.document()->undo();
    EXPECT_FALSE(Block(0).blockFormat().hasProperty(QTextFormat::BlockAlignment));
    EXPECT_FALSE(Block(1).blockFormat().hasProperty(QTextFormat::BlockAlignment));
}

TEST_F(WordProcessorDialogsTest, BulletsMakeOneListOfTheSelectionAndNoneTakesItOut)
{
    Write({"Apples", "Pears", "After"});
    Select(0, 1);
    const ExpectedDialog numbers([this](WindowDriver& window) {
        auto& kinds = window.Find<QListWidget>("lstKinds");
        EXPECT_EQ(kinds.currentItem()->text(), "None");
        // The level is disabled while the kind is "None", so the script chooses a kind before it
        // types the level.
        EXPECT_FALSE(window.Find<QSpinBox>("edtLevel").isEnabled());
        // The rows stand for kinds by position: here 0 is none, 3 squares and 4 decimal numbers.
        // Reordering the dialog's list means changing these numbers.
        kinds.setCurrentRow(4);
        window.Type("edtLevel", "2");
        Screenshot(window, "letter-bullets");
        window.Accept();
    });
    ASSERT_TRUE(ShowBulletsDialog(editor));
    QTextList* list = Block(0).textList();
    ASSERT_NE(list, nullptr);
    // The same pointer means one list shared by both paragraphs. Two separate lists would each
    // start counting at 1.
    EXPECT_EQ(Block(1).textList(), list);
    EXPECT_EQ(Block(2).textList(), nullptr);
    EXPECT_EQ(list->format().style(), QTextListFormat::ListDecimal);
    EXPECT_EQ(list->format().indent(), 2);

    // The caret's list changes kind for all its paragraphs.
    Select(1, 1);
    const ExpectedDialog squares([](WindowDriver& window) {
        EXPECT_EQ(window.Find<QListWidget>("lstKinds").currentRow(), 4);
        window.Find<QListWidget>("lstKinds").setCurrentRow(3);
        window.Accept();
    });
    ASSERT_TRUE(ShowBulletsDialog(editor));
    // Asks the paragraph for its list again instead of using the earlier pointer, so the check
    // holds even if the dialog had put a new list in place of the old one.
    EXPECT_EQ(Block(0).textList()->format().style(), QTextListFormat::ListSquare);

    Select(0, 1);
    const ExpectedDialog none([](WindowDriver& window) {
        window.Find<QListWidget>("lstKinds").setCurrentRow(0);
        window.Accept();
    });
    ASSERT_TRUE(ShowBulletsDialog(editor));
    EXPECT_EQ(Block(0).textList(), nullptr);
    EXPECT_EQ(Block(1).textList(), nullptr);
    // The list had level 2. Leaving it must not turn that level into an indent of the paragraph
    // itself.
    EXPECT_EQ(Block(0).blockFormat().indent(), 0);
}

TEST_F(WordProcessorDialogsTest, TabStopsAreSetClearedAndWrittenToTheParagraphs)
{
    Write({"Name\tPrice", "Tea\t3.50"});
    Select(0, 1);
    const ExpectedDialog dialog([this](WindowDriver& window) {
        // The stops are set in the order 4, 12, 1 and then 4 again. The list must show them by
        // position, with three entries and not four, since the second 4 replaces the first.
        window.Type("edtTabPosition", "4");
        window.Click("btnSetTab");
        window.Type("edtTabPosition", "12");
        window.Click("rbTabDecimal");
        window.Click("btnSetTab");
        window.Type("edtTabPosition", "1");
        window.Click("rbTabLeft");
        window.Click("btnSetTab");
        // A stop set again at its place takes the new kind.
        window.Type("edtTabPosition", "4");
        window.Click("rbTabRight");
        window.Click("btnSetTab");
        auto& tabs = window.Find<QListWidget>("lstTabs");
        // The count is asserted before the items are read, because item() returns null for a row
        // that doesn't exist.
        ASSERT_EQ(tabs.count(), 3);
        EXPECT_EQ(tabs.item(0)->text(), "1.00 cm  Left");
        EXPECT_EQ(tabs.item(1)->text(), "4.00 cm  Right");
        EXPECT_EQ(tabs.item(2)->text(), "12.00 cm  Decimal");
        // Row 0 is the stop at 1 cm. Clearing it leaves 4 cm right and 12 cm decimal, the two
        // stops expected in the paragraphs below.
        tabs.setCurrentRow(0);
        window.Click("btnClearTab");
        Screenshot(window, "letter-tabs");
        window.Accept();
    });
    ASSERT_TRUE(ShowTabsDialog(editor));
    for (int i : {0, 1}) {
        const QList<QTextOption::Tab> tabs = Block(i).blockFormat().tabPositions();
        ASSERT_EQ(tabs.size(), 2) << i;
        EXPECT_NEAR(tabs[0].position, 4 * kPixelsPerCentimetre, 0.01);
        EXPECT_EQ(tabs[0].type, QTextOption::RightTab);
        EXPECT_EQ(tabs[1].type, QTextOption::DelimiterTab);
        // Qt has no decimal tab of its own. It is a delimiter tab that aligns the text at a given
        // character, here the point in "3.50".
        EXPECT_EQ(tabs[1].delimiter, QChar('.'));
    }

    const ExpectedDialog clear([](WindowDriver& window) {
        EXPECT_EQ(window.Find<QListWidget>("lstTabs").count(), 2);
        window.Click("btnClearAllTabs");
        window.Accept();
    });
    ASSERT_TRUE(ShowTabsDialog(editor));
    EXPECT_TRUE(Block(0).blockFormat().tabPositions().isEmpty());
}

TEST_F(WordProcessorDialogsTest, ParagraphBordersAreKeptInTheLettersBorderProperties)
{
    Write({"Framed", "Plain"});
    Select(0, 0);
    const ExpectedDialog box([this](WindowDriver& window) {
        // Box turns the sides on together and the next step takes the left one off, which leaves
        // top, right and bottom as the expected bits.
        window.Click("btnBorderBox");
        window.Tick("chkBorderLeft", false);
        window.Type("edtBorderWidth", "1.5");
        window.Type("edtBorderSpacing", "4");
        window.Find<TColorComboBox>("cmbBorderColor").SetColorValue(Qt::blue);
        Screenshot(window, "letter-borders");
        window.Accept();
    });
    ASSERT_TRUE(ShowParagraphBordersDialog(editor));
    const QTextBlockFormat framed = Block(0).blockFormat();
    EXPECT_EQ(framed.intProperty(LetterFormat::BorderSides), BorderTop | BorderRight | BorderBottom);
    // Border width and spacing are stored as whole twentieths of a point: 1.5 pt gives 30 and 4 pt
    // gives 80.
    EXPECT_EQ(framed.intProperty(LetterFormat::BorderWidth), 30);
    EXPECT_EQ(framed.intProperty(LetterFormat::BorderSpacing), 80);
    EXPECT_EQ(framed.colorProperty(LetterFormat::BorderColor), QColor(Qt::blue));
    EXPECT_FALSE(Block(1).blockFormat().hasProperty(LetterFormat::BorderSides));

    const ExpectedDialog none([](WindowDriver& window) {
        EXPECT_TRUE(window.Find<QCheckBox>("chkBorderTop").isChecked());
        EXPECT_FALSE(window.Find<QCheckBox>("chkBorderLeft").isChecked());
        EXPECT_EQ(window.Find<QDoubleSpinBox>("edtBorderWidth").value(), 1.5);
        window.Click("btnBorderNone");
        window.Accept();
    });
    ASSERT_TRUE(ShowParagraphBordersDialog(editor));
    // No border means that the properties are gone, not that they are zero, so the paragraph is
    // again like one that never had a border.
    EXPECT_FALSE(Block(0).blockFormat().hasProperty(LetterFormat::BorderSides));
    EXPECT_FALSE(Block(0).blockFormat().hasProperty(LetterFormat::BorderWidth));
}

TEST_F(WordProcessorDialogsTest, ThePageDialogSetsPaperOrientationMarginsAndColourInTheEditorsUnit)
{
    editor.SetUseInches(true);
    // The name is taken from Qt, as for the A4 check, so the test doesn't depend on how Qt words
    // it.
    const QString letterPaper = QPageSize::name(QPageSize::Letter);
    const ExpectedDialog dialog([&](WindowDriver& window) {
        EXPECT_EQ(window.Find<QComboBox>("cmbPaper").currentText(), QPageSize::name(QPageSize::A4));
        EXPECT_EQ(window.Find<QDoubleSpinBox>("edtMarginLeft").text(), "1.00 in");
        window.Pick("cmbPaper", letterPaper);
        window.Click("rbLandscape");
        // Landscape swaps the sides of the 8.5 by 11 inch sheet, so the width now shows the longer
        // one.
        EXPECT_EQ(window.Find<QDoubleSpinBox>("edtPaperWidth").text(), "11.00 in");
        window.Type("edtMarginLeft", "1.25");
        window.Type("edtMarginTop", "0.75");
        window.Type("edtHeaderDistance", "0.4");
        window.Tick("chkPaperColor");
        window.Find<TColorComboBox>("cmbPaperColor").SetColorValue(QColor(Qt::yellow));
        Screenshot(window, "letter-page-setup");
        window.Accept();
    });
    ASSERT_TRUE(ShowPageDialog(editor));
    // A reference, not a copy: the checks after the second dialog read the new values through it.
    const LetterPageSetup& page = editor.Letter().Page;
    // An inch is 1440 units, so 11 in is 15840, 8.5 in is 12240, 1.25 in is 1800 and 0.4 in is
    // 576. The right margin wasn't typed and keeps its 1 inch, 1440.
    EXPECT_EQ(page.PaperWidth, 15840);
    EXPECT_EQ(page.PaperHeight, 12240);
    EXPECT_EQ(page.MarginLeft, 1800);
    EXPECT_EQ(page.MarginTop, 1080);
    EXPECT_EQ(page.MarginRight, 1440);
    EXPECT_EQ(page.HeaderDistance, 576);
    EXPECT_EQ(page.PaperColor, QColor(Qt::yellow));
    EXPECT_TRUE(editor.Letter().IsModified());

    // A size of no paper of the list is custom; margins that leave no room are refused and the dialog stays.
    prompts.Expect("The margins leave no room for the text on this paper.");
    const ExpectedDialog custom([](WindowDriver& window) {
        // Paper and orientation are recognised again from the stored 15840 by 12240, with the
        // sides swapped.
        EXPECT_EQ(window.Find<QComboBox>("cmbPaper").currentText(), QPageSize::name(QPageSize::Letter));
        EXPECT_TRUE(window.Find<QRadioButton>("rbLandscape").isChecked());
        window.Type("edtPaperWidth", "10");
        EXPECT_EQ(window.Find<QComboBox>("cmbPaper").currentText(), "Custom");
        window.Type("edtMarginLeft", "5");
        // Margins of 5 cm on each side use up the whole 10 cm of width. With 1 cm on the right, 4
        // cm remain and the dialog accepts.
        window.Type("edtMarginRight", "5");
        window.Accept();
        ASSERT_TRUE(window.Window().isVisible());
        window.Type("edtMarginRight", "1");
        window.Tick("chkPaperColor", false);
        window.Accept();
    });
    editor.SetUseInches(false);
    ASSERT_TRUE(ShowPageDialog(editor));
    // The stored lengths are whole units, so centimetres have to be rounded: 10 cm is 5669.29 and
    // becomes 5669, while 5 cm is 2834.65 and becomes 2835.
    EXPECT_EQ(page.PaperWidth, qRound(10 / 2.54 * 1440));
    EXPECT_EQ(page.MarginLeft, qRound(5 / 2.54 * 1440));
    // An invalid colour stands for no paper colour, which keeps it apart from white chosen on
    // purpose.
    EXPECT_FALSE(page.PaperColor.isValid());
}

TEST_F(WordProcessorDialogsTest, TheHeaderAndFooterManagerAppliesBothTextsOnlyOnOk)
{
    QTextCursor(&editor.Letter().Header()).insertText("Old header");
    const ExpectedDialog cancelled([](WindowDriver& window) {
        EXPECT_EQ(window.Find<QTextEdit>("edtHeader").toPlainText(), "Old header");
        window.Find<QTextEdit>("edtHeader").setPlainText("Changed");
        window.Cancel();
    });
    EXPECT_FALSE(ShowHeaderFooterDialog(editor));
    EXPECT_EQ(editor.Letter().Header().toPlainText(), "Old header");

    const ExpectedDialog dialog([this](WindowDriver& window) {
        auto& header = window.Find<QTextEdit>("edtHeader");
        header.selectAll();
        // The old text is selected, so the typed keys replace it. It is then selected again
        // because the bold command works on the selection.
        QTest::keyClicks(&header, "Vantorel Ltd");
        header.selectAll();
        window.Trigger("edtHeaderBold");
        EXPECT_TRUE(header.currentCharFormat().fontWeight() == QFont::Bold);
        // A logo pasted beside it.
        QImage logo(4, 4, QImage::Format_RGB32);
        logo.fill(Qt::blue);
        QTextImageFormat picture;
        // The picture is registered with the document of the dialog's edit field, which isn't the
        // letter's header. On OK the image data must be carried over along with the text that
        // names it.
        picture.setName(AddLetterPicture(*header.document(), {}, logo));
        // A cursor of its own puts the picture after the text. Inserting through the field's
        // cursor, which still selects everything, would replace the name.
        QTextCursor end(header.document());
        end.movePosition(QTextCursor::End);
        end.insertImage(picture);
        Screenshot(window, "letter-header-footer");
        window.Find<QTextEdit>("edtFooter").setPlainText("12 Quay Street\nHarbourtown");
        window.Accept();
    });
    ASSERT_TRUE(ShowHeaderFooterDialog(editor));
    const QTextDocument& header = editor.Letter().Header();
    // Qt shows an inline picture in plain text as one object replacement character.
    EXPECT_EQ(header.toPlainText(), QString("Vantorel Ltd") + QChar::ObjectReplacementCharacter);
    QTextCursor logo(&editor.Letter().Header());
    logo.movePosition(QTextCursor::End);
    // A cursor reports the format of the character before it, so at the end of the document this
    // is the picture's.
    ASSERT_TRUE(logo.charFormat().isImageFormat());
    // Reads a pixel and not just the name, since a name without its image in this document would
    // leave the picture blank.
    EXPECT_EQ(header.resource(QTextDocument::ImageResource, QUrl(logo.charFormat().toImageFormat().name()))
                  .value<QImage>()
                  .pixelColor(0, 0),
              QColor(Qt::blue));
    EXPECT_EQ(editor.Letter().Header().firstBlock().begin().fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(editor.Letter().Footer().toPlainText(), "12 Quay Street\nHarbourtown");
    EXPECT_EQ(editor.toPlainText(), "") << "the body is another document";
}

TEST_F(WordProcessorDialogsTest, ATableIsInsertedAtTheCaretAndItsPropertiesChange)
{
    Write({"Before", "After"});
    // No script is registered for this call, as it has to return false without opening a dialog.
    EXPECT_FALSE(ShowTablePropertiesDialog(editor)) << "no table at the caret";
    QTextCursor end(editor.document());
    // A block's length counts its separator, so the last caret position is one less: 0 + 7 - 1 =
    // 6, right after "Before".
    end.setPosition(Block(0).position() + Block(0).length() - 1);
    editor.setTextCursor(end);
    const ExpectedDialog insert([this](WindowDriver& window) {
        window.Type("edtColumns", "2");
        window.Type("edtRows", "3");
        window.Type("edtBorderWidth", "0.5");
        Screenshot(window, "letter-insert-table");
        window.Accept();
    });
    ASSERT_TRUE(ShowInsertTableDialog(editor));
    QTextTable* table = editor.textCursor().currentTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 3);
    EXPECT_EQ(table->columns(), 2);
    EXPECT_NEAR(table->format().border(), 0.5 * kPixelsPerPoint, 0.01);
    EXPECT_EQ(table->format().width(), QTextLength(QTextLength::PercentageLength, 100));
    // The caret must end up in the first cell, ready for typing. The insertion below and the
    // properties dialog both rely on its being inside the table.
    EXPECT_EQ(editor.textCursor().position(), table->cellAt(0, 0).firstCursorPosition().position());
    editor.textCursor().insertText("North");

    const ExpectedDialog properties([this](WindowDriver& window) {
        EXPECT_EQ(window.Find<QSpinBox>("edtRows").value(), 3);
        EXPECT_EQ(window.Find<QSpinBox>("edtTableWidth").value(), 100);
        window.Type("edtRows", "4");
        window.Type("edtColumns", "3");
        window.Type("edtTableWidth", "60");
        window.Pick("cmbTableAlignment", "Center");
        window.Type("edtBorderWidth", "0");
        window.Tick("chkBackground");
        window.Find<TColorComboBox>("cmbBackground").SetColorValue(QColor(Qt::yellow));
        Screenshot(window, "letter-table-properties");
        window.Accept();
    });
    ASSERT_TRUE(ShowTablePropertiesDialog(editor));
    // Read through the pointer from before, so the table has to be resized in place. "North" in
    // its first cell shows below that the contents are kept.
    EXPECT_EQ(table->rows(), 4);
    EXPECT_EQ(table->columns(), 3);
    const QTextTableFormat format = table->format();
    EXPECT_EQ(format.width(), QTextLength(QTextLength::PercentageLength, 60));
    EXPECT_EQ(format.alignment(), Qt::AlignHCenter);
    // A width of 0 must also switch the border style off, not just store a thin line.
    EXPECT_EQ(format.borderStyle(), QTextFrameFormat::BorderStyle_None);
    EXPECT_EQ(format.background().color(), QColor(Qt::yellow));
    EXPECT_EQ(table->cellAt(0, 0).firstCursorPosition().block().text(), "North");
    EXPECT_TRUE(editor.toPlainText().startsWith("Before"));
    EXPECT_TRUE(editor.toPlainText().endsWith("After"));
}

TEST_F(WordProcessorDialogsTest, TheSymbolDialogInsertsTheChosenCharacterInItsFontAndTypingGoesOnInTheText)
{
    Write({"Price: "});
    QTextCursor end(editor.document());
    end.movePosition(QTextCursor::End);
    QTextCharFormat text;
    text.setFontFamilies({"Liberation Serif"});
    // There is no selection, so this doesn't restyle "Price: " but sets the format for text typed
    // next. That is the format that must return after the symbol.
    end.setCharFormat(text);
    editor.setTextCursor(end);
    const ExpectedDialog dialog([this](WindowDriver& window) {
        // The cast holds only while the control of this name really is a TExFontComboBox, because
        // static_cast checks nothing at run time.
        static_cast<TExFontComboBox&>(window.Find<QComboBox>("cmbSymbolFont")).SetFontName("DejaVu Sans");
        window.Pick("cmbSymbolRange", "Currency Symbols");
        auto& grid = window.Find<QTableWidget>("grdSymbols");
        const QList<QTableWidgetItem*> euro = grid.findItems(QString(QChar(0x20AC)), Qt::MatchExactly);
        ASSERT_EQ(euro.size(), 1);
        grid.setCurrentItem(euro[0]);
        EXPECT_EQ(window.Find<QLabel>("lblSymbolCode").text(), "Character code: U+20AC");
        Screenshot(window, "letter-symbol");
        window.Accept();
    });
    ASSERT_TRUE(ShowSymbolDialog(editor));
    EXPECT_EQ(editor.toPlainText(), QString("Price: ") + QChar(0x20AC));
    QTextCursor symbol(editor.document());
    symbol.movePosition(QTextCursor::End);
    // The symbol carries the font chosen in the dialog, while the editor's current format in the
    // next check is back to the one set before.
    EXPECT_EQ(symbol.charFormat().fontFamilies().toStringList(), QStringList{"DejaVu Sans"});
    EXPECT_EQ(editor.currentCharFormat().fontFamilies().toStringList(), QStringList{"Liberation Serif"});
}

TEST_F(WordProcessorDialogsTest, TheInsertPictureDialogShowsThePictureAndInsertsItLinkedOrEmbedded)
{
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const QString file = WriteFile("red.png", png);
    // The name ends in .png but the content is plain text, so the dialog has to judge the file by
    // what is in it.
    const QString notPicture = WriteFile("notes.png", "no picture");

    // The answer for the file chooser that Browse opens further down. It returns the real picture
    // in place of the bad file typed before.
    prompts.ExpectChoice("Insert Picture", file);
    const ExpectedDialog dialog([&](WindowDriver& window) {
        auto& ok = window.Find<QPushButton>("btnOK");
        EXPECT_FALSE(ok.isEnabled());
        window.Type("edtPictureFile", notPicture);
        EXPECT_EQ(window.Find<QLabel>("imgPreview").text(), "This is not a picture.");
        EXPECT_FALSE(ok.isEnabled());
        window.Click("btnBrowse");
        EXPECT_EQ(window.Find<QLabel>("lblPictureSize").text(), "8 × 6 pixels");
        window.Tick("chkLink");
        Screenshot(window, "letter-insert-picture");
        window.Accept();
    });
    ASSERT_TRUE(ShowInsertPictureDialog(editor));
    QTextCursor cursor(editor.document());
    // The editor was empty, so the picture is its first character, and stepping over it makes
    // charFormat() report the picture's format.
    cursor.movePosition(QTextCursor::NextCharacter);
    ASSERT_TRUE(cursor.charFormat().isImageFormat());
    EXPECT_EQ(cursor.charFormat().stringProperty(LetterFormat::ObjectLinkName), file);
}

TEST_F(WordProcessorDialogsTest, FindAsksAtTheEndWhetherToGoOnFromTheTopAndReplaceKeepsTheFormat)
{
    Write({"One egg, one spoon", "and ONE bowl"});
    QTextCursor bold(editor.document());
    // Positions 9 to 12 are the second "one", the word whose bold has to survive the replacement.
    bold.setPosition(9);
    bold.setPosition(12, QTextCursor::KeepAnchor);
    QTextCharFormat strong;
    strong.setFontWeight(QFont::Bold);
    bold.mergeCharFormat(strong);
    editor.moveCursor(QTextCursor::Start);

    // The prompts are used in this order: Yes at the fourth Find Next, which starts over at the
    // top, and No at the search with matching case.
    prompts.Expect("Text not found.  Search from start?", Answer::Yes);
    prompts.Expect("Text not found.  Search from start?", Answer::No);
    const ExpectedDialog find([this](WindowDriver& window) {
        EXPECT_FALSE(window.Find<QLineEdit>("edtReplace").isVisible());
        window.Type("edtFind", "one");
        // The matches start at 0, 9 and 23, as the paragraph separator at 18 counts as a
        // character. The last 0 is the first match found again from the top.
        const QList<int> starts = {0, 9, 23, 0};
        for (const int start : starts) {
            window.Click("btnFindNext");
            EXPECT_EQ(editor.textCursor().selectionStart(), start);
        }
        Screenshot(window, "letter-find");
        window.Tick("chkMatchCase");
        window.Click("btnFindNext");
        EXPECT_EQ(editor.textCursor().selectionStart(), 9);
        window.Click("btnFindNext");  // the end: No stays there
        EXPECT_EQ(editor.textCursor().selectionStart(), 9);
        window.Click("btnClose");
    });
    // Searching alone changes nothing, so the result is false. The replacing run below returns
    // true although it too is left by Close.
    EXPECT_FALSE(ShowFindDialog(editor, FindMode::Find));

    editor.moveCursor(QTextCursor::Start);
    prompts.Expect("2 replacements were made.");
    const ExpectedDialog replace([this](WindowDriver& window) {
        window.Type("edtFind", "one");
        window.Type("edtReplace", "a");
        window.Click("btnReplace");  // nothing selected yet: finds the first
        EXPECT_EQ(editor.textCursor().selectedText(), "One");
        window.Click("btnReplace");  // replaces it and finds the next
        // "One" became "a", two characters shorter, so the next match moves from 9 to 7.
        EXPECT_EQ(editor.textCursor().selectionStart(), 7);
        window.Tick("chkWholeWords");
        Screenshot(window, "letter-replace");
        // Replaces the remaining "one" and "ONE". The message counts these two and not the one
        // replaced singly before.
        window.Click("btnReplaceAll");
        window.Click("btnClose");
    });
    EXPECT_TRUE(ShowFindDialog(editor, FindMode::Replace));
    EXPECT_EQ(editor.toPlainText(), "a egg, a spoon\nand a bowl");
    QTextCursor replaced(editor.document());
    // Position 8 is just behind the new "a" at 7, so its format is the one reported.
    replaced.setPosition(8);
    EXPECT_EQ(replaced.charFormat().fontWeight(), QFont::Bold) << "the replacement keeps the bold of what it replaced";
    // Takes back both replacements of Replace All together but leaves the earlier single one, so
    // the text still begins with "a egg".
    editor.document()->undo();
    EXPECT_EQ(editor.toPlainText(), "a egg, one spoon\nand ONE bowl") << "Replace All is one step";
}

TEST_F(WordProcessorDialogsTest, TheStylesDialogEditsTheSheetAndAppliesTheChosenStyle)
{
    TextStyleSheet sheet;
    // Sizes in the sheet's text are hundredths of a point, so 1800 is 18 pt. The order of the
    // sections gives the rows used below: 0 Normal, 1 Heading 1, 2 Quote.
    sheet.FromText("[Normal]\nDefault=True\nFont=Arial\nSize=1000\n[Heading 1]\nSize=1800\nBold=True\n"
                   "[Quote]\nItalic=True\n");
    Write({"Title line", "Body text", "Another title"});
    editor.moveCursor(QTextCursor::Start);

    // Apply a style to the caret's paragraph.
    const ExpectedDialog apply([this](WindowDriver& window) {
        auto& styles = window.Find<QListWidget>("lstStyles");
        EXPECT_EQ(styles.item(0)->text(), "Normal  (default)");
        EXPECT_FALSE(window.Find<QPushButton>("btnDeleteStyle").isEnabled()) << "the default style stays";
        styles.setCurrentRow(1);
        EXPECT_EQ(window.Find<QLabel>("lblStyleDescription").text(), "18 pt, bold");
        Screenshot(window, "letter-styles");
        window.Accept();
    });
    ASSERT_TRUE(ShowStylesDialog(editor, sheet));
    EXPECT_EQ(Block(0).blockFormat().stringProperty(LetterFormat::StyleName), "Heading 1");
    EXPECT_EQ(Block(0).begin().fragment().charFormat().fontPointSize(), 18);
    Select(2, 2);
    QTextCursor third = editor.textCursor();
    // Gives the third paragraph the same style without the dialog, so that there are two
    // paragraphs to follow the change and an unstyled one between them.
    ApplyTextStyle(third, sheet, "Heading 1");

    // Modify and rename it: both its paragraphs follow. A name that another style has is refused.
    prompts.Expect("There is a style named \"Quote\" already.");
    // The style's own dialog opens inside the list's, so its script waits from inside the list's script.
    const ExpectedDialog modify([this](WindowDriver& window) {
        const ExpectedDialog edit([this](WindowDriver& style) {
            EXPECT_EQ(style.Find<QDoubleSpinBox>("edtStyleSize").value(), 18);
            EXPECT_EQ(style.Find<QCheckBox>("chkStyleBold").checkState(), Qt::Checked);
            // Heading 1 says nothing about italic, and the half-checked box shows that. An
            // unchecked box would mean that the style turns italic off.
            EXPECT_EQ(style.Find<QCheckBox>("chkStyleItalic").checkState(), Qt::PartiallyChecked);
            style.Type("edtStyleName", "Quote");
            style.Accept();
            ASSERT_TRUE(style.Window().isVisible());
            style.Type("edtStyleName", "Big Heading");
            style.Type("edtStyleSize", "24");
            style.Pick("cmbStyleAlignment", "Centered");
            Screenshot(style, "letter-style-edit");
            style.Accept();
        });
        window.Find<QListWidget>("lstStyles").setCurrentRow(1);
        window.Click("btnModifyStyle");
        // Cancel closes the list without applying a style, but the modification is already made,
        // so the call still returns true.
        window.Click("btnCancel");
    });
    EXPECT_TRUE(ShowStylesDialog(editor, sheet));
    ASSERT_EQ(sheet.Find("Heading 1"), nullptr);
    ASSERT_NE(sheet.Find("Big Heading"), nullptr);
    for (int i : {0, 2}) {
        EXPECT_EQ(Block(i).blockFormat().stringProperty(LetterFormat::StyleName), "Big Heading") << i;
        EXPECT_EQ(Block(i).blockFormat().alignment(), Qt::AlignHCenter) << i;
        EXPECT_EQ(Block(i).begin().fragment().charFormat().fontPointSize(), 24) << i;
    }
    // The paragraph between them has no style and must not be given one by the rename.
    EXPECT_EQ(Block(1).blockFormat().stringProperty(LetterFormat::StyleName), "");

    // A new style, and the old quote deleted after asking.
    prompts.Expect("Delete the style \"Quote\"?", Answer::Yes);
    const ExpectedDialog add([](WindowDriver& window) {
        {
            // The inner braces end this script's life once the style dialog has closed, before
            // another one for the same kind of dialog is set up.
            const ExpectedDialog edit([](WindowDriver& style) {
                EXPECT_EQ(style.Find<QLineEdit>("edtStyleName").text(), "Style 1");
                style.Tick("chkStyleColor");
                style.Find<TColorComboBox>("cmbStyleColor").SetColorValue(Qt::red);
                style.Accept();
            });
            window.Click("btnNewStyle");
        }
        auto& styles = window.Find<QListWidget>("lstStyles");
        EXPECT_EQ(styles.currentItem()->text(), "Style 1");
        // The new style comes after the others, so row 2 is still Quote. Deleting it leaves three
        // of the four styles.
        styles.setCurrentRow(2);
        window.Click("btnDeleteStyle");
        EXPECT_EQ(styles.count(), 3);
        // Changing nothing keeps what the dialog cannot show, such as a font that this machine may lack.
        styles.setCurrentRow(0);
        {
            const ExpectedDialog edit([](WindowDriver& style) { style.Accept(); });
            window.Click("btnModifyStyle");
        }
        window.Click("btnCancel");
    });
    EXPECT_TRUE(ShowStylesDialog(editor, sheet));
    EXPECT_EQ(sheet.Find("Quote"), nullptr);
    ASSERT_NE(sheet.Find("Style 1"), nullptr);
    EXPECT_EQ(sheet.Find("Style 1")->Character.foreground().color(), QColor(Qt::red));
    EXPECT_EQ(sheet.Find("Normal")->Character.fontFamilies().toStringList(), QStringList{"Arial"});
    // The size must come back as exactly 1000, so 10 pt may not drift on its way through the
    // dialog's field.
    EXPECT_EQ(PointsToStyleSize(sheet.Find("Normal")->Character.fontPointSize()), 1000);
}

}  // namespace
