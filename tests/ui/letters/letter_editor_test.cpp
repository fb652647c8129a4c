/*
 * Checks the letter and label editor, first through its window-free rule functions and then
 * through the window, using ribbon actions, key strokes and dialogs. The fixture's three members
 * are the source of the recipient counts and printed pages expected later. Editors in one test
 * pass state to each other through files and the send log, so an earlier window is closed before a
 * later one is built to read it. Handlers for dialogs and answers to prompts are set up before the
 * action that raises them. Tests that end with unsaved text clear the modified flag, because
 * closing a modified letter asks a question.
 */
#include "app/member_host.h"
#include "app/program_settings.h"
#include "app/sending_timer.h"
#include "compose/compose_services.h"
#include "compose/letter_document.h"
#include "compose/letter_editor_rules.h"
#include "compose/text_styles.h"
#include "database/send_log.h"
#include "foundation/ini_file.h"
#include "foundation/settings/editor_settings.h"
#include "foundation/settings_folder.h"
#include "platform/folders.h"
#include "platform/program_state.h"
#include "tests/sending/sending_fixture.h"
#include "tests/support/pdf_reader.h"
#include "tests/support/test_exchange_host.h"
#include "tests/support/word_documents.h"
#include "tests/ui/support/window_driver.h"
#include "ui/connect_windows.h"
#include "ui/controls/font_combo_box.h"
#include "ui/controls/ribbon.h"
#include "ui/controls/ribbon_application_menu.h"
#include "ui/exchange/recipients_file_dialog.h"
#include "ui/letters/letter_editor.h"
#include "ui/letters/word_processor.h"
#include "ui/sending/send_message_window.h"
#include "ui/sending/send_recipients_dialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPrinter>
#include <QStandardPaths>
#include <QTabBar>
#include <QTest>
#include <QTextCursor>
#include <QTextTable>

namespace {

// The home folder is the fallback for an unset variable, and the separator is added in both cases.
QString ScreenshotPath(const QString& home, const QString& name)
{
    return qEnvironmentVariable("QUORVANE_SCREENSHOTS", home) + '/' + name;
}

// The rules without the window

TEST(LetterEditorRules, TheStatusBarCountsRecipientsAndTheirPages)
{
    // The cases fix the wording: page is singular for exactly 1, Recipients stays plural even
    // then, thousands are grouped, and an estimated count is introduced by Approx.
    const struct {
        int count;
        bool estimated;
        int pages;
        const char* expected;
    } cases[] = {{3, false, 3, "3 Recipients (3 pages)"},
                 {1, false, 1, "1 Recipients (1 page)"},
                 {0, false, 0, "0 Recipients (0 pages)"},
                 {1200, true, 2400, "Approx. 1,200 Recipients (2,400 pages)"}};
    for (const auto& [count, estimated, pages, expected] : cases)
        EXPECT_EQ(LetterRecipientStatusText(count, estimated, pages), expected) << expected;

    // For letters the recipients are multiplied by the pages of the letter, 7 * 2 = 14, and the
    // labels per sheet (18) play no part.
    EXPECT_EQ(LetterPrintedPages(7, 2, false, 18), 14) << "a letter each";
    // For labels the count is divided by the labels per sheet and rounded up: 30 / 14 gives two
    // full sheets and a third for the last 2. The page count of 5 is ignored.
    EXPECT_EQ(LetterPrintedPages(30, 5, true, 14), 3) << "labels fill sheets, the last one in part";
    // An exact multiple, 28 / 14, must not add an empty third sheet.
    EXPECT_EQ(LetterPrintedPages(28, 1, true, 14), 2);
    EXPECT_EQ(LetterPrintedPages(5, 1, true, 0), 0) << "a sheet without labels prints nothing";
    EXPECT_EQ(LetterCaretStatusText(false, 2, 3, 14), "Page 2 of 3, Line 14");
    // In label mode the page part is dropped, as the text is a single label.
    EXPECT_EQ(LetterCaretStatusText(true, 1, 1, 4), "Line 4");
}

TEST(LetterEditorRules, TheOpenCommandTellsFilesApartByTheFirstRuleThatFits)
{
    // Upper case extensions are included because the comparison must ignore case. An .odt file
    // could hold a table or a text; it counts as a recipient list.
    const struct {
        const char* file;
        LetterFileKind kind;
    } cases[] = {{"/m/members.CSV", LetterFileKind::RecipientList}, {"/m/book.xlsx", LetterFileKind::RecipientList},
                 {"/m/list.odt", LetterFileKind::RecipientList},    {"/m/letter.docx", LetterFileKind::WordDocument},
                 {"/m/old.DOC", LetterFileKind::WordDocument},      {"/m/news.qvn", LetterFileKind::MessageFile},
                 {"/m/news.vtmsg", LetterFileKind::MessageFile},    {"/m/letter.rtf", LetterFileKind::Document},
                 {"/m/page.htm", LetterFileKind::Document},         {"/m/notes.txt", LetterFileKind::Document}};
    for (const auto& [file, kind] : cases)
        EXPECT_EQ(LetterFileKindOf(file), kind) << file;
}

TEST(LetterEditorRules, AMissingOrUnreadableUnitIsInchesOnlyInTheUnitedStates)
{
    // QLocale::setDefault affects the whole process, so the current default is kept here and put
    // back after the loop for the tests that follow.
    const QLocale before;
    for (const auto& [locale, inches] : {std::pair{"en_US", true}, std::pair{"en_GB", false}, {"de_DE", false}}) {
        QLocale::setDefault(QLocale(locale));
        IniFile ini;
        EXPECT_EQ(LoadLetterEditorSettings(ini).UseInches, inches) << locale << ", missing";
        // A value that is not a boolean is handled like a missing one and falls back to the
        // locale, rather than counting as False: under en_US it still gives inches.
        ini.WriteString("TextEditor", "UseInches", "perhaps");
        EXPECT_EQ(LoadLetterEditorSettings(ini).UseInches, inches) << locale << ", unreadable";
        // The opposite of the locale's own answer is stored, so the check passes only if the
        // stored value wins.
        ini.WriteString("TextEditor", "UseInches", inches ? "False" : "True");
        EXPECT_EQ(LoadLetterEditorSettings(ini).UseInches, !inches) << locale << ", stored";
    }
    QLocale::setDefault(before);

    IniFile ini;
    // Reads from an empty file, so these are the built-in defaults that later tests toggle away
    // from.
    const LetterEditorSettings defaults = LoadLetterEditorSettings(ini);
    EXPECT_TRUE(defaults.ShowRuler);
    EXPECT_FALSE(defaults.ShowSpecialChars);
    EXPECT_FALSE(defaults.ShowMargins);
    EXPECT_EQ(defaults.SelectedZoom, 100);
    EXPECT_FALSE(defaults.ShowFoldLine);
    EXPECT_TRUE(defaults.AutoLoadTemplate);

    // Each mode writes its own keys only.
    SaveLetterEditorSettings(ini, {.SelectedLabel = "Avery"}, true);
    // The last argument of the save selects the mode: true writes the label choice and leaves the
    // template option out, false does the reverse.
    EXPECT_FALSE(ini.ValueExists("TextEditor", "AutoLoadTemplate"));
    EXPECT_EQ(ini.ReadString("TextEditor", "SelectedLabel"), "Avery");
    IniFile letters;
    SaveLetterEditorSettings(letters, {.AutoLoadTemplate = false}, false);
    EXPECT_FALSE(letters.ValueExists("TextEditor", "SelectedLabel"));
    // The default for this option is true, so reading false shows that it was really stored.
    EXPECT_EQ(LoadLetterEditorSettings(letters).AutoLoadTemplate, false);
}

// The window

class LetterEditorTest : public SendingTest {
protected:
    // The three members have distinct first names and cities, which lets the printed pages be told
    // apart. Their order counts too: Ann is expected on the first printed page and Cy on the
    // third.
    LetterEditorTest()
    {
        ConnectComposeServices();
        Provide<MemberHost, ProgramMemberHost>();
        // A recipient list is read as an import file is.
        TestExchangeHost::Use();
        AddMember({.Email = "ann@example.org", .Name = "Ann Lee", .Address = "1 Elm Road", .City = "Leeds"});
        AddMember({.Email = "bob@example.org", .Name = "Bob Ray", .Address = "2 Oak Lane", .City = "York"});
        AddMember({.Email = "cy@example.org", .Name = "Cy Dunn", .Address = "3 Ash Close", .City = "Hull"});
    }

    // Opens the settings file anew for each call, so it sees what an editor has written to disk
    // and not what a window still holds in memory.
    QString Settings(const QString& key) const
    {
        return IniFile(GetSettingsIniFileName()).ReadString("TextEditor", key);
    }

    // Sends key events instead of setting the text, so that the input passes through the editor's
    // own handling: it lands at the caret, takes the current character format and marks the letter
    // as modified.
    static void TypeInto(TdlgLetterEditor& window, const QString& text)
    {
        window.Editor().setFocus();
        QTest::keyClicks(&window.Editor(), text);
    }

    static QStringList Fields(TdlgLetterEditor& window) { return MergeFieldNames(*window.Editor().document()); }
};

TEST_F(LetterEditorTest, OnlyAModifiedLetterIsAskedAboutOnClosingAndALabelNeverIs)
{
    {
        TdlgLetterEditor window;
        window.SetLabelMode(false);
        WindowDriver driver(window);
        EXPECT_EQ(window.windowTitle(), "Letter Editor");
        EXPECT_EQ(window.Action("actPrintLetters").text(), "Print Letters");
        EXPECT_EQ(Fields(window), (QStringList{"%Date%", "%PostalAddress%", "%FirstName%"}))
            << "a new letter starts from the shipped template";
        EXPECT_TRUE(window.Editor().Letter().FileName.isEmpty()) << "saving it asks for a name of its own";
        SaveScreenshot(
            window, ScreenshotPath(Path(), QString("letter-editor-template@%1x.png").arg(window.devicePixelRatio())));
        driver.PressOn("wpEditor", Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible()) << "nothing changed: nothing asked";
    }
    {
        TdlgLetterEditor window;
        window.SetLabelMode(false);
        WindowDriver driver(window);
        TypeInto(window, "Dear friend");
        // Cancel must abort the closing, not just the saving, so the window stays visible and the
        // same letter can be used below.
        prompts.Expect("Do you want to save changes?", Answer::Cancel);
        driver.Close();
        EXPECT_TRUE(window.isVisible());
        // A test print leaves the letter unsaved, so the question stays.
        window.Printing().Printer().setOutputFormat(QPrinter::PdfFormat);
        // Output is redirected to a PDF file, so the test needs no printer and can check that
        // something was printed.
        window.Printing().Printer().setOutputFileName(Path("test.pdf"));
        {
            // Triggering the print action opens a dialog for the range and returns once it is
            // done, so this handler has to exist beforehand and lives just for this block.
            const ExpectedDialog range([](WindowDriver& dialog) {
                dialog.Tick("rbPrintTest");
                dialog.Type("spnTestCount", "1");
                dialog.Accept();
            });
            driver.Trigger("actPrintLetters");
        }
        EXPECT_TRUE(QFileInfo::exists(Path("test.pdf")));
        EXPECT_TRUE(window.isVisible()) << "a test print keeps the editor open";
        EXPECT_TRUE(window.Editor().Letter().IsModified());
        prompts.Expect("Do you want to save changes?", Answer::Yes);
        // The letter has no file name yet, so answering Yes leads on to a file choice. The name is
        // given without an extension on purpose.
        prompts.ExpectChoice("", Path("friend"));
        driver.Close();
        EXPECT_FALSE(window.isVisible());
    }
    EXPECT_TRUE(QFileInfo::exists(Path("friend.rtf"))) << "the extension of the chosen type is added";
    {
        // Printing everything closes the editor by itself: what was printed is in the send log.
        TdlgLetterEditor window;
        window.SetLabelMode(false);
        WindowDriver driver(window);
        TypeInto(window, "To all ");
        window.Printing().Printer().setOutputFormat(QPrinter::PdfFormat);
        window.Printing().Printer().setOutputFileName(Path("all.pdf"));
        // Accepting the range dialog unchanged prints the letter for all recipients.
        const ExpectedDialog range([](WindowDriver& dialog) { dialog.Accept(); });
        driver.Trigger("actPrintLetters");
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.result(), QDialog::Accepted);
        // One row stands for the whole run of three recipients. The test print above used the same
        // database, so a row from it would make the count 2.
        EXPECT_EQ(dm.DBQV.QueryValue("SELECT count(*) FROM qvn_sent").AsInt(), 1) << "the test print wrote none";
    }

    TdlgLetterEditor labels;
    labels.SetLabelMode(true);
    WindowDriver driver(labels);
    EXPECT_EQ(labels.windowTitle(), "Label Editor");
    EXPECT_EQ(labels.Action("actPrintLetters").text(), "Print Labels");
    EXPECT_TRUE(driver.Find<QWidget>("pnlLabels").isVisible());
    EXPECT_FALSE(labels.Action("actShowFoldLine").isVisible());
    EXPECT_EQ(Fields(labels), QStringList{"%PostalAddress%"}) << "a first label holds the postal address";
    // The typed text changes the label, yet no prompt is expected below: closing in label mode
    // writes the text to the template file without asking.
    TypeInto(labels, "Ref ");
    driver.Close();
    EXPECT_FALSE(labels.isVisible()) << "a label text is written, not asked about";
    EXPECT_TRUE(QFileInfo::exists(GetSettingsFilePath(kLabelTemplateFile)));
}

TEST_F(LetterEditorTest, MergeFieldsSurviveSavingAndOpeningAgain)
{
    const QString file = Path("invitation.rtf");
    {
        TdlgLetterEditor window;
        window.SetLabelMode(false);
        WindowDriver driver(window);
        // Removes the shipped template, which would otherwise add its own fields to the lists
        // compared below.
        window.Editor().clear();
        TypeInto(window, "Dear ");
        window.InsertPersonalization("%FirstName%");
        TypeInto(window, ", you live in ");
        window.InsertPersonalization("%City%");
        EXPECT_TRUE(window.State().HasPersonalization);
        prompts.ExpectChoice("", file);
        driver.Trigger("actSaveAs");
        // Saving clears the modified flag, which is what lets the following close pass without a
        // question.
        EXPECT_FALSE(window.Editor().Letter().IsModified());
        driver.Close();
        EXPECT_FALSE(window.isVisible()) << "saved: nothing to ask";
    }
    TdlgLetterEditor window;
    window.SetLabelMode(false);
    WindowDriver driver(window);
    ASSERT_TRUE(window.OpenFile(file));
    EXPECT_EQ(Fields(window), (QStringList{"%FirstName%", "%City%"}));
    // The fields must come back as fields and also read as their placeholders in the plain text.
    // Trimming allows for white space that the RTF round trip leaves at the ends.
    EXPECT_EQ(window.Editor().Letter().PlainText().trimmed(), "Dear %FirstName%, you live in %City%");
    EXPECT_EQ(window.Editor().Letter().FileName, file) << "Save writes back to it";
    EXPECT_FALSE(window.Editor().Letter().IsModified());

    // The prompt is expected before the call, since OpenFile reports the failure itself and
    // returns false afterwards.
    prompts.Expect("Unable to load the file, " + Path("missing.rtf") + ".");
    EXPECT_FALSE(window.OpenFile(Path("missing.rtf")));
    EXPECT_EQ(Fields(window).size(), 2) << "a failed open keeps the letter";
}

TEST_F(LetterEditorTest, ThePersonalizeButtonOpensThePickerAndItsArrowTheFields)
{
    TdlgLetterEditor window;
    window.SetLabelMode(false);
    WindowDriver driver(window);
    window.Editor().clear();
    TypeInto(window, "Dear ");
    {
        // The handler runs while the click on the button is still in progress, because the picker
        // is modal. A failed ASSERT inside it leaves the handler only.
        const ExpectedDialog picker([](WindowDriver& dialog) {
            EXPECT_EQ(dialog.Window().windowTitle(), "Insert Personalization Field");
            auto& fields = dialog.Find<QListWidget>("lbxFields");
            // Matches the beginning of the entry because its text may continue after the display
            // name.
            const QList<QListWidgetItem*> found = fields.findItems("Full Name", Qt::MatchStartsWith);
            ASSERT_FALSE(found.isEmpty());
            // visualItemRect is given in viewport coordinates, so the click goes to the viewport
            // and not to the list widget itself.
            QTest::mouseClick(fields.viewport(), Qt::LeftButton, {}, fields.visualItemRect(found.first()).center());
            // Confirming before the chosen field has arrived in the edit would insert nothing,
            // hence the wait.
            dialog.WaitFor([&] { return !dialog.Find<QLineEdit>("edtSelectedField").text().isEmpty(); },
                           "the chosen field");
            dialog.Click("btnOK");
        });
        driver.Click("btnPersonalize");
    }
    // The arrow menu inserts directly, without the picker. The order checked next shows that the
    // second field lands behind the first, so the caret moves past an inserted field.
    driver.ChooseFromArrow("btnPersonalize", "First Name (%FirstName%)");
    EXPECT_EQ(Fields(window), (QStringList{"%FullName%", "%FirstName%"}));
}

TEST_F(LetterEditorTest, AWordDocumentOpensConvertedAsAnUnchangedLetterWithoutAName)
{
    // Opening a Word document relies on an external converter, so without it on the search path
    // the test is skipped instead of failing.
    if (QStandardPaths::findExecutable("soffice").isEmpty())
        GTEST_SKIP() << "soffice is not installed";
    QString error;
    const QString docx = MakeWordDocument(Path(), &error);
    ASSERT_FALSE(docx.isEmpty()) << error.toStdString();
    TdlgLetterEditor window;
    window.SetLabelMode(false);
    WindowDriver driver(window);
    ASSERT_TRUE(window.OpenFile(docx));
    // Held by reference, so the check at the end reads the letter as it stands after the failed
    // second open, not a copy taken earlier.
    const LetterDocument& letter = window.Editor().Letter();
    EXPECT_TRUE(letter.PlainText().contains("Dear member,"));
    EXPECT_TRUE(letter.PlainText().contains("North"));
    EXPECT_FALSE(letter.IsModified());
    EXPECT_TRUE(letter.FileName.isEmpty()) << "Save asks for a name rather than write RTF over the document";
    EXPECT_FALSE(QFileInfo::exists(RunTempFolder() + "~Doc2RTF.rtf")) << "the conversion is removed";

    // A damaged document: the converter's reason, and the letter stays.
    prompts.Expect("");
    // The extension alone routes the file to the converter; its content is plain text, so the
    // conversion fails and OpenFile returns false.
    EXPECT_FALSE(window.OpenFile(WriteFile("damaged.docx", "not a document")));
    EXPECT_TRUE(letter.PlainText().contains("Dear member,"));
}

TEST_F(LetterEditorTest, ARecipientListOpenedFromTheEditorChangesTheRecipientsAndNotTheText)
{
    // Connects the dialogs that opening a recipient list brings up; one of them is closed by the
    // handler below.
    ProvideRecipientsFileDialogs();
    // One header line and two people, which gives the 2 recipients expected after opening.
    const QString csv = WriteFile("people.csv", "Name,Address\nDee Fox,4 Fir Way\nEd Hay,5 Yew Row\n");
    TdlgLetterEditor window;
    window.SetLabelMode(false);
    WindowDriver driver(window);
    EXPECT_EQ(window.RecipientStatusText(), "3 Recipients (3 pages)");
    window.Editor().clear();
    TypeInto(window, "Hello");
    // Opening the list shows a dialog before OpenFile returns, so its handler is set up first.
    const ExpectedDialog file([](WindowDriver& dialog) { dialog.Click("btnClose"); });
    EXPECT_TRUE(window.OpenFile(csv));
    // Opening a list switches the source from the members to the file, and the status text follows
    // from 3 to 2. The letter's text must stay as typed.
    EXPECT_EQ(window.Chooser().GetRecipientMode(), RecipientChoice::File);
    EXPECT_EQ(window.RecipientStatusText(), "2 Recipients (2 pages)");
    EXPECT_EQ(window.Editor().Letter().PlainText(), "Hello");
    EXPECT_EQ(driver.Find<QLineEdit>("edtTo").text(), window.Chooser().GetRecipientsDescription(true));
}

TEST_F(LetterEditorTest, TheViewAndTheTemplateChoiceAreKeptForTheNextEditor)
{
    {
        TdlgLetterEditor window;
        window.SetLabelMode(false);
        WindowDriver driver(window);
        EXPECT_TRUE(window.Action("actZoom100").isChecked());
        window.Action("actZoom150").trigger();
        EXPECT_EQ(window.Editor().Zoom(), 150);
        // The two toggles start from opposite defaults, ruler on and fold line off, so the stored
        // values below are False and True. Neither could pass if the defaults were written back.
        driver.Trigger("actShowRulers");
        driver.Trigger("actShowFoldLine");
        window.Action("actUnitInches").trigger();
        // The action reports its new state in a prompt, and its own caption changes along with it.
        prompts.Expect("Auto-Load Template: Never");
        driver.Trigger("actAlwaysShowTemplate");
        EXPECT_EQ(window.Action("actAlwaysShowTemplate").text(), "Auto-Load Template: Never");
        driver.Close();
    }
    // The values are read after closing, from the file on disk.
    EXPECT_EQ(Settings("SelectedZoom"), "150");
    EXPECT_EQ(Settings("ShowRuler"), "False");
    EXPECT_EQ(Settings("ShowFoldLine"), "True");
    EXPECT_EQ(Settings("UseInches"), "True");
    EXPECT_EQ(Settings("AutoLoadTemplate"), "False");
    // The editor leaves a style file in the user's settings folder. Loading it here checks that it
    // can be read and names a default style, without which new text would have no base.
    TextStyleSheet styles;
    ASSERT_TRUE(styles.Load(GetSettingsFilePath(kUserStylesFile)));
    ASSERT_NE(styles.Default(), nullptr) << "the shipped styles became the user's, with a default";
    EXPECT_EQ(styles.Default()->Name, kNormalStyle);

    TdlgLetterEditor window;
    window.SetLabelMode(false);
    WindowDriver driver(window);
    EXPECT_EQ(window.Editor().Zoom(), 150);
    EXPECT_TRUE(window.Action("actZoom150").isChecked());
    EXPECT_FALSE(window.Action("actShowRulers").isChecked());
    EXPECT_TRUE(window.Action("actUnitInches").isChecked());
    // With automatic loading off, a new letter starts empty instead of with the three template
    // fields.
    EXPECT_TRUE(window.Editor().Letter().IsEmpty()) << "the template is no longer loaded by itself";
    Ribbon& ribbon = static_cast<Ribbon&>(driver.Find<QWidget>("ribbon"));
    ribbon.SetCurrentPage(ribbon.Pages().last());
    SaveScreenshot(window,
                   ScreenshotPath(Path(), QString("letter-editor-view@%1x.png").arg(window.devicePixelRatio())));
}

TEST_F(LetterEditorTest, TheFontControlsFollowTheCaretAndKeepTheDefaultFont)
{
    Instance<TProgramSettings>().DefaultFontName = "DejaVu Serif";
    Instance<TProgramSettings>().DefaultFontSize = 14;
    // The option goes into the settings file before the window is built and is flushed with
    // UpdateFile, since the editor reads the file for itself. Without the template the letter is
    // empty and the default font applies.
    IniFile ini(GetSettingsIniFileName());
    ini.WriteString("TextEditor", "AutoLoadTemplate", "False");
    ASSERT_TRUE(ini.UpdateFile());

    TdlgLetterEditor window;
    window.SetLabelMode(false);
    WindowDriver driver(window);
    Ribbon& ribbon = static_cast<Ribbon&>(driver.Find<QWidget>("ribbon"));
    ribbon.SetCurrentPage(ribbon.Pages().at(1));
    EXPECT_EQ(static_cast<TExFontComboBox&>(driver.Find<QComboBox>("cmbFontName")).GetFontName(), "DejaVu Serif")
        << "an empty letter";
    EXPECT_EQ(driver.Find<QComboBox>("cmbFontSize").currentText(), "14");
    TypeInto(window, "Plain ");
    // No text is selected, so the new size applies to what is typed next; the word before it keeps
    // its 14 points.
    driver.Pick("cmbFontSize", "24");
    TypeInto(window, "big");
    EXPECT_EQ(window.Editor().currentCharFormat().fontPointSize(), 24);
    EXPECT_EQ(Instance<TProgramSettings>().DefaultFontSize, 24) << "the size chosen is the next default";
    // Ctrl+] enlarges by one point, from 24 to 25.
    driver.PressOn("wpEditor", Qt::Key_BracketRight, Qt::ControlModifier);
    EXPECT_EQ(window.Editor().currentCharFormat().fontPointSize(), 25);
    driver.PressOn("wpEditor", Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(window.Action("actBold").isChecked());

    // One step right of the start puts the caret behind the first letter of the plain word. A
    // caret reports the format of the character before it, so the controls must go back to 14
    // points and not bold.
    window.Editor().moveCursor(QTextCursor::Start);
    window.Editor().moveCursor(QTextCursor::Right);
    EXPECT_EQ(driver.Find<QComboBox>("cmbFontSize").currentText(), "14") << "the caret in the plain word";
    EXPECT_FALSE(window.Action("actBold").isChecked());
    SaveScreenshot(window,
                   ScreenshotPath(Path(), QString("letter-editor-format@%1x.png").arg(window.devicePixelRatio())));
    window.Editor().Letter().SetModified(false);
}

TEST_F(LetterEditorTest, TheTableTabShowsOnlyWhileTheCaretIsInATable)
{
    TdlgLetterEditor window;
    window.SetLabelMode(false);
    WindowDriver driver(window);
    Ribbon& ribbon = static_cast<Ribbon&>(driver.Find<QWidget>("ribbon"));
    // The page is addressed by its position, so reordering the ribbon pages would break this test
    // and the one that uses page 1 for the fonts.
    RibbonPage* table = ribbon.Pages().at(2);
    EXPECT_FALSE(ribbon.IsPageVisible(table));
    window.Editor().clear();
    TypeInto(window, "Prices");
    {
        // The insert dialog is accepted with its initial values, which give a table of two rows;
        // the row added below makes three.
        const ExpectedDialog insert([](WindowDriver& dialog) { dialog.Accept(); });
        driver.Trigger("actInsertTable");
    }
    EXPECT_TRUE(ribbon.IsPageVisible(table));
    ribbon.SetCurrentPage(table);
    driver.Trigger("actTableInsertRowBelow");
    EXPECT_EQ(window.Editor().textCursor().currentTable()->rows(), 3);
    // The tab bar makes room for the new tab once its layout has run.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    SaveScreenshot(window,
                   ScreenshotPath(Path(), QString("letter-editor-table@%1x.png").arg(window.devicePixelRatio())));
    // The word typed before the table keeps the start of the letter outside it, so this move takes
    // the caret out of the table.
    window.Editor().moveCursor(QTextCursor::Start);
    EXPECT_FALSE(ribbon.IsPageVisible(table));
    // The table page was the current one when it disappeared, so the ribbon has to fall back to
    // another page.
    EXPECT_EQ(ribbon.CurrentPage(), ribbon.Pages().first()) << "the first tab takes the place of the gone one";
    window.Editor().Letter().SetModified(false);
}

TEST_F(LetterEditorTest, ThePictureMenuPlacesThePictureAndSavesIt)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString png = Path("logo.png");
    ASSERT_TRUE(image.save(png));
    TdlgLetterEditor window;
    window.SetLabelMode(false);
    WindowDriver driver(window);
    window.Editor().clear();
    ASSERT_TRUE(window.Editor().InsertPicture(png));
    // The placement actions work on the selected picture, so the test cannot go on unless
    // inserting leaves it selected.
    ASSERT_TRUE(window.Editor().HasSelectedPicture());

    QMenu& menu = window.PictureMenu();
    // The first two placements share the paragraph as anchor and differ in wrapping, while the
    // last one anchors to the page. Both values are compared, as one alone would not tell all
    // three apart.
    for (const auto& [action, position, wrap] :
         {std::tuple{"actPictureBehind", ObjectPosition::Paragraph, ObjectWrap::NoWrap},
          std::tuple{"actPictureSurround", ObjectPosition::Paragraph, ObjectWrap::AroundText},
          std::tuple{"actPictureNoAlign", ObjectPosition::Page, ObjectWrap::NoWrap}}) {
        window.Action(action).trigger();
        EXPECT_EQ(window.Editor().SelectedPicturePosition(), position) << action;
        EXPECT_EQ(window.Editor().SelectedPictureWrap(), wrap) << action;
        // The ticks are brought up to date when the menu is about to open. Emitting the signal
        // does that without showing a menu that would wait for input.
        Q_EMIT menu.aboutToShow();
        EXPECT_TRUE(window.Action(action).isChecked()) << "the menu ticks the picture's own placement";
    }
    // Holds for the last placement of the loop, the one anchored to the page.
    EXPECT_TRUE(window.Editor().SelectedPictureFixed());

    prompts.ExpectChoice("", Path("saved"));
    window.Action("actPictureSave").trigger();
    // The name was given without an extension; the picture came from a PNG file, so .png is added.
    EXPECT_FALSE(QImage(Path("saved.png")).isNull()) << "the picture's format names the extension";
    window.Editor().Letter().SetModified(false);
}

TEST_F(LetterEditorTest, TheStatusBarShowsRecipientsPagesAndTheCaret)
{
    TdlgLetterEditor window;
    window.SetLabelMode(false);
    WindowDriver driver(window);
    window.Editor().clear();
    TypeInto(window, "One");
    driver.PressOn("wpEditor", Qt::Key_Return);
    TypeInto(window, "Two");
    EXPECT_EQ(window.RecipientStatusText(), "3 Recipients (3 pages)");
    EXPECT_EQ(window.CaretStatusText(), "Page 1 of 1, Line 2");
    SaveScreenshot(window, ScreenshotPath(Path(), QString("letter-editor@%1x.png").arg(window.devicePixelRatio())));
    window.Editor().Letter().SetModified(false);
    driver.Close();

    TdlgLetterEditor labels;
    labels.SetLabelMode(true);
    WindowDriver labelDriver(labels);
    // The same three members that need a page each as letters share one sheet as labels, because
    // the division by labels per sheet is rounded up.
    EXPECT_EQ(labels.RecipientStatusText(), "3 Recipients (1 page)") << "three labels on one sheet";
    // Compares the first five characters only, so the check does not depend on the line in which
    // the caret starts.
    EXPECT_EQ(labels.CaretStatusText().left(5), "Line ");
    SaveScreenshot(labels, ScreenshotPath(Path(), QString("label-editor@%1x.png").arg(labels.devicePixelRatio())));
}

TEST_F(LetterEditorTest, APrintedLetterOpensAgainFromTheRecentListAndFromTheSendLog)
{
    // Returns the result of AddToSendLog, which the callers require to be above zero before
    // relying on the entry.
    const auto logged = [](int type, const QString& subject, const QString& body) {
        return AddToSendLog(
            {.TaskType = type, .Date = kTestTime, .Message = MakePlainVtMessage(subject, body), .RecipientCount = 3});
    };
    // The two entries differ in task type and body: type 3 carries RTF, type 1 plain text. The
    // recent list is to offer just the first.
    ASSERT_GT(logged(3, "Letters on 01/02/2026", "{\\rtf1\\ansi Dear reader\\par}"), 0);
    ASSERT_GT(logged(1, "Newsletter", "An e-mail"), 0);
    {
        TdlgLetterEditor window;
        window.SetLabelMode(false);
        WindowDriver driver(window);
        RibbonApplicationMenu& menu = *static_cast<Ribbon&>(driver.Find<QWidget>("ribbon")).FileMenu();

        Ribbon& ribbon = static_cast<Ribbon&>(driver.Find<QWidget>("ribbon"));
        // The menu is popped up before its recent items are read, and hidden again before one is
        // triggered, so that it does not stay open over the editor.
        menu.PopUpBelow(*ribbon.FileButton());
        ASSERT_EQ(menu.RecentItems().size(), 1) << "letters only";
        SaveScreenshot(menu,
                       ScreenshotPath(Path(), QString("letter-editor-file-menu@%1x.png").arg(menu.devicePixelRatio())));
        menu.hide();
        menu.RecentItems().first()->trigger();
        EXPECT_EQ(window.Editor().Letter().PlainText().trimmed(), "Dear reader");
        driver.Close();
        EXPECT_FALSE(window.isVisible()) << "a letter opened from the log is not a change";
    }

    // Connects the windows that the send log opens for its messages; the handler below expects a
    // letter editor among them.
    ProvideMessageWindows();
    Table& log = dm.tblSendLog;
    // Moves to the first record, as OpenSendLogMessage takes no argument and works from the
    // table's current position.
    log.First();
    ASSERT_EQ(log.Get(SendLog::ExtraInt), 3);
    const ExpectedDialog editor([](WindowDriver& dialog) {
        auto& window = static_cast<TdlgLetterEditor&>(dialog.Window());
        EXPECT_FALSE(window.IsLabelMode());
        EXPECT_EQ(window.Editor().Letter().PlainText().trimmed(), "Dear reader");
        dialog.Close();
    });
    OpenSendLogMessage();
}

TEST_F(LetterEditorTest, APrintedLetterOpensFromTheRecentListWithItsFormatsAndFields)
{
    qreal unit = 0;  // Of the indent, in pixels.
    {
        TdlgLetterEditor window;
        window.SetLabelMode(false);
        WindowDriver driver(window);
        window.Editor().clear();
        // The fields are typed as plain characters here, unlike the inserted ones above, to show
        // that printing merges them as well.
        TypeInto(window, "Dear %FirstName% of %Field:City%");
        {
            const ExpectedDialog paragraph([&](WindowDriver& dialog) {
                // The dialog shows inches or centimetres depending on the settings, so the suffix
                // decides the conversion at 96 pixels per inch. An indent of 2 is then 192 pixels,
                // or about 75.6 for centimetres.
                unit = dialog.Find<QDoubleSpinBox>("edtIndentLeft").suffix() == " in" ? 96 : 96 / 2.54;
                dialog.Type("edtIndentLeft", "2");
                dialog.Type("edtSpaceBefore", "12");
                dialog.Accept();
            });
            driver.Trigger("actParagraph");
        }
        // Moves the caret behind the paragraph, so that the table follows the text instead of
        // splitting it.
        window.Editor().moveCursor(QTextCursor::End);
        {
            const ExpectedDialog insert([](WindowDriver& dialog) { dialog.Accept(); });
            driver.Trigger("actInsertTable");
        }
        TypeInto(window, "Name");
        // Inside a table Tab goes to the next cell, so City ends up in row 0, column 1, where it
        // is looked for after reopening.
        QTest::keyClick(&window.Editor(), Qt::Key_Tab);
        TypeInto(window, "City");
        {
            const ExpectedDialog properties([](WindowDriver& dialog) {
                dialog.Type("edtTableWidth", "80");
                dialog.Pick("cmbTableAlignment", "Center");
                dialog.Accept();
            });
            driver.Trigger("actTableProperties");
        }
        window.Printing().Printer().setOutputFormat(QPrinter::PdfFormat);
        window.Printing().Printer().setOutputFileName(Path("all.pdf"));
        const ExpectedDialog range([](WindowDriver& dialog) { dialog.Accept(); });
        // Printing everything also records the letter in the send log, which is where the second
        // editor finds it.
        driver.Trigger("actPrintLetters");
        EXPECT_FALSE(window.isVisible()) << "printing all closes the editor";
    }
    // The typed fields were merged for each member.
    const QList<PdfPage> pages = ReadPdf(Path("all.pdf"));
    // One page for each member. The test stops here on another count, since the pages are indexed
    // next.
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages[0].Text().contains("Dear Ann of Leeds")) << pages[0].Text().toStdString();
    EXPECT_TRUE(pages[2].Text().contains("Dear Cy of Hull")) << pages[2].Text().toStdString();

    TdlgLetterEditor window;
    window.SetLabelMode(false);
    WindowDriver driver(window);
    RibbonApplicationMenu& menu = *static_cast<Ribbon&>(driver.Find<QWidget>("ribbon")).FileMenu();
    menu.PopUpBelow(*static_cast<Ribbon&>(driver.Find<QWidget>("ribbon")).FileButton());
    ASSERT_EQ(menu.RecentItems().size(), 1);
    menu.hide();
    menu.RecentItems().first()->trigger();
    const QTextDocument& body = window.Editor().Letter().Body();
    const QTextBlockFormat paragraph = body.begin().blockFormat();
    // The reopened letter must hold the placeholders again, not the values merged for one of the
    // members.
    EXPECT_EQ(body.begin().text(), "Dear %FirstName% of %Field:City%");
    // Half a pixel of tolerance absorbs the rounding of the units used when the letter is stored.
    EXPECT_NEAR(paragraph.leftMargin(), 2 * unit, 0.5);
    // The spacing was entered in points: 12 / 72 of an inch at 96 pixels per inch is 16 pixels.
    EXPECT_NEAR(paragraph.topMargin(), 12 / 72.0 * 96, 0.5);
    QTextTable* table = nullptr;
    // Keeps the first child frame that is a table; the cast gives null for other frames, and later
    // tables do not replace one already found.
    for (QTextFrame* frame : body.rootFrame()->childFrames())
        table = table ? table : qobject_cast<QTextTable*>(frame);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->format().width(), QTextLength(QTextLength::PercentageLength, 80));
    // The mask strips any vertical flags, so the comparison concerns the horizontal placement
    // alone.
    EXPECT_EQ(table->format().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(table->cellAt(0, 1).firstCursorPosition().block().text(), "City");
    SaveScreenshot(window,
                   ScreenshotPath(Path(), QString("letter-editor-reopened@%1x.png").arg(window.devicePixelRatio())));
    driver.Close();
}

TEST_F(LetterEditorTest, TheSpellingSkipsMergeFieldsAndCorrectsTheWordsAroundThem)
{
    // Live checking is switched on before the editor is built, so that the marks appear while
    // typing.
    Instance<TMessageEditorSettings>().UseLiveSpellChecking = true;
    TdlgLetterEditor window;
    window.SetLabelMode(false);
    WindowDriver driver(window);
    window.Editor().clear();
    TypeInto(window, "Dear ");
    window.InsertPersonalization("%FirstName%");
    TypeInto(window, ", the meetting is on Friday");
    // The marks may arrive after the typing, hence the wait. Exactly one is required: a mark on
    // the merge field would make it two.
    ASSERT_TRUE(driver.WaitFor([&] { return window.Editor().extraSelections().size() == 1; },
                               "the mark of the one misspelt word"));
    EXPECT_EQ(window.Editor().extraSelections().first().cursor.selectedText(), "meetting");

    const ExpectedDialog spelling([](WindowDriver& dialog) {
        dialog.Type("edtChangeTo", "meeting");
        dialog.Click("btnChange");
    });
    // The end of the check is reported in a prompt while the key press is still being handled, so
    // it is announced before F7 is sent.
    prompts.Expect("The spelling check is complete.");
    driver.PressOn("wpEditor", Qt::Key_F7);
    // The replacement is one letter shorter than the misspelt word, and the text on both sides
    // must stay in place.
    EXPECT_EQ(window.Editor().Letter().PlainText(), "Dear %FirstName%, the meeting is on Friday");
    EXPECT_EQ(Fields(window), QStringList{"%FirstName%"}) << "the field is untouched";
    window.Editor().Letter().SetModified(false);
}

TEST_F(LetterEditorTest, TheLabelEditorOpensInLabelMode)
{
    // ShowLetterEditor builds the window itself, so the handler is the place to inspect it.
    // Closing it there lets the call below return.
    const ExpectedDialog editor([](WindowDriver& dialog) {
        auto& window = static_cast<TdlgLetterEditor&>(dialog.Window());
        EXPECT_TRUE(window.IsLabelMode());
        dialog.Close();
    });
    ShowLetterEditor(true);
}

}  // namespace
