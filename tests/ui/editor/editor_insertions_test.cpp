/*
 * Checks what can be put into a message through a TfraEditor: stationery and themes, signatures,
 * tables, links and lines, and saving a message as stationery. The fixture builds a stationery
 * folder for each test and initializes the frame, so a test starts by loading a message. Most of
 * them then run a command and wait until the document's source holds a telling piece of markup.
 * Dialogs and prompts are announced before the command that opens them. Undo tests compare with
 * the source as the control itself wrote it after loading.
 */
#include "app/program_settings.h"
#include "compose/stationery_catalogue.h"
#include "foundation/settings/editor_settings.h"
#include "platform/folders.h"
#include "platform/program_state.h"
#include "sending/sending_profile.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/url_edit.h"
#include "ui/editor/editor_action_list.h"
#include "ui/editor/editor_frame.h"
#include "ui/editor/editor_frame_private.h"
#include "ui/editor/html_control.h"

#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr auto kTable = "<table border=\"1\"><tbody><tr><td>a1</td><td>a2</td></tr>"
                        "<tr><td>b1</td><td>b2</td></tr></tbody></table>";

/// A message window's subject line above a frame, with a stationery folder of its own.
class EditorInsertionsTest : public ProgramTest {
protected:
    // Redirects both folders to the test's own before the frame exists, then initializes the frame
    // last, when the subject line that the host refers to has been made.
    EditorInsertionsTest()
    {
        Instance<TImageSettings>().TemporaryImagesFolder = Path("Images");
        Instance<TMessageEditorSettings>().StationeryFolder = Path("stationery/");
        // Lies beside Sun.html, which names it without a folder. Its name in the source later
        // tells whether the sun stationery is present.
        Picture("stationery/sun.png", Qt::yellow);
        sun = WriteFile("stationery/Sun.html", R"(<html><head><style>p { color: navy; }</style></head>)"
                                               R"(<body><img src="sun.png"><p><br></p></body></html>)");
        // Has no picture. Its background colour #000033 serves as the mark by which the tests
        // recognise it.
        moon = WriteFile("stationery/Moon.html",
                         R"(<html><body bgcolor="#000033" text="#FFFFFF"><p><br></p></body></html>)");
        window.resize(760, 520);
        auto* layout = new QVBoxLayout(&window);
        subject = new QLineEdit(&window);
        layout->addWidget(subject);
        frame = new TfraEditor(&window);
        layout->addWidget(frame, 1);
        QObject::connect(frame, &TfraEditor::DocumentReadyPassDone, frame, [this] { ++readyPasses; });
        EditorHost host;
        host.SubjectEdit = subject;
        frame->Initialize(host);
    }

    QString Picture(const QString& name, QColor color)
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(color);
        const QString path = Path(name);
        // Makes the folder first, since saving a picture does not create one.
        QDir().mkpath(QFileInfo(path).absolutePath());
        image.save(path);
        return path;
    }

    WindowDriver& Show()
    {
        if (!driver)
            driver = std::make_unique<WindowDriver>(window);
        return *driver;
    }

    HtmlControl& Html() { return frame->HTMLEditor(); }
    QAction& Action(const char* name) { return frame->Actions()[name]; }

    /// Waits until the document is ready and its source satisfies the condition.
    void WaitForSource(const std::function<bool(const QString&)>& condition, const QString& what)
    {
        ASSERT_TRUE(Show().WaitFor(
            [&] {
                // The order counts: the mirror is waited for just before the source is read, so
                // the condition judges the current document and not an earlier state.
                return frame->IsDocumentReady() && readyPasses > 0 && Html().WaitForMirror() &&
                       condition(Html().Source());
            },
            what));
    }

    void Load(const QString& html, const QString& text)
    {
        frame->SetHTMLBody(html);
        // Ignores the source and looks at the visible text. With an empty text it is content as
        // soon as the document is ready, which a message of pictures needs.
        WaitForSource([&](const QString&) { return Html().BodyText().contains(text); }, "the message");
    }

    QString Screenshot(const QString& name) const
    {
        return qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + '/' + name;
    }

    // Declared before the driver that is built on it, so the driver is destroyed first. The
    // subject line and the frame are its children and go with it.
    QWidget window;
    QLineEdit* subject = nullptr;
    TfraEditor* frame = nullptr;
    std::unique_ptr<WindowDriver> driver;
    int readyPasses = 0;
    QString sun, moon;
};

TEST_F(EditorInsertionsTest, ChangingStationeryKeepsTheTextAndDropsTheOldStationeryPicture)
{
    Load("<html><body><p>Hello there</p></body></html>", "Hello there");
    ASSERT_TRUE(frame->ApplyStationery(sun, true));
    WaitForSource([](const QString& s) { return s.contains("sun.png") && s.contains("Hello there"); }, "the sun");

    ASSERT_TRUE(frame->ApplyStationery(moon, true));
    WaitForSource([](const QString& s) { return s.contains("#000033") && s.contains("Hello there"); }, "the moon");
    EXPECT_FALSE(Html().Source().contains("sun.png"));
    // Changing stationery twice must move the text along, not add another copy each time.
    EXPECT_EQ(Html().BodyText().count("Hello there"), 1);
    // What goes out is the message as it is now, not the stationery's file.
    EXPECT_TRUE(frame->GetMessageBody(false, false).contains("Hello there"));
    Html().Snapshot();
    Show().SaveScreenshot(Screenshot("editor-stationery-changed.png"));
}

TEST_F(EditorInsertionsTest, AMessageOfPicturesOnlyIsCarriedIntoTheNewStationery)
{
    Picture("holiday.png", Qt::red);
    frame->SetHTMLBasePath(Path());
    Load(R"(<html><body><img src="sun.png"><p><img src="holiday.png"></p></body></html>)", "");
    // The base path moves to the folder where sun.png lies. That picture then belongs to the old
    // stationery and is dropped, while holiday.png, which lies elsewhere, is content and is
    // carried over.
    frame->SetHTMLBasePath(Path("stationery/"));
    ASSERT_TRUE(frame->ApplyStationery(moon, true));
    WaitForSource([](const QString& s) { return s.contains("#000033") && s.contains("holiday.png"); },
                  "the picture in the new stationery");
    EXPECT_FALSE(Html().Source().contains("sun.png"));
}

TEST_F(EditorInsertionsTest, NoStationeryGivesAPlainDocumentWithTheContent)
{
    Load("<html><body><img src=\"sun.png\"><p>Keep me</p></body></html>", "Keep me");
    frame->SetHTMLBasePath(Path("stationery/"));
    // An empty file name means no stationery: the stationery's picture goes and the paragraph
    // stays.
    ASSERT_TRUE(frame->ApplyStationery({}, true));
    WaitForSource([](const QString& s) { return !s.contains("sun.png") && s.contains("Keep me"); }, "plain");
}

TEST_F(EditorInsertionsTest, APlainMessageAsksAndItsLinesGoIntoTheStationery)
{
    frame->SetTextBody("First line\nSecond line");
    prompts.Expect("To use stationery your message needs to be in rich text (HTML) format", Answer::No);
    // A No makes the call return false and leaves the message in plain text.
    EXPECT_FALSE(frame->ApplyStationery(moon, true));
    EXPECT_FALSE(frame->HTMLMode);

    prompts.Expect("To use stationery your message needs to be in rich text (HTML) format", Answer::Yes);
    ASSERT_TRUE(frame->ApplyStationery(moon, true));
    EXPECT_TRUE(frame->HTMLMode);
    WaitForSource([](const QString& s) { return s.contains("#000033") && s.contains("Second line"); }, "the lines");
    // The two lines remain two lines in the document and do not run together in one.
    EXPECT_TRUE(Html().BodyText().contains("First line\nSecond line"));
    EXPECT_TRUE(frame->TextEditor().toPlainText().isEmpty());

    // A theme turns a plain message into an HTML one in the theme's look.
    frame->SetTextBody("Themed text");
    prompts.Expect("To use stationery your message needs to be in rich text (HTML) format", Answer::Yes);
    ASSERT_TRUE(frame->ApplyStationery(WriteFile("Garden.css", "p { color: green; }"), true));
    WaitForSource([](const QString& s) { return s.contains("color: green") && s.contains("Themed text"); },
                  "the themed text");
}

TEST_F(EditorInsertionsTest, AThemeReplacesTheStylesAndEmptyOrMissingFilesChangeNothing)
{
    Load("<html><head><style>p { color: red; }</style></head><body><p>Styled</p></body></html>", "Styled");
    const QString theme = WriteFile("Garden.css", "p { color: green; }");
    ASSERT_TRUE(frame->ApplyStationery(theme, true));
    WaitForSource([](const QString& s) { return s.contains("color: green") && s.contains("Styled"); }, "the theme");
    // The old rule has to be gone. Adding the theme after it would leave both colours in the
    // source.
    EXPECT_FALSE(Html().Source().contains("color: red"));

    // Taken after the theme went in, so the two failing calls below are measured against the
    // themed message.
    const QString before = Html().Source();
    prompts.Expect("An error was encountered loading your CSS file: File does not contain CSS");
    frame->ApplyCssFile(WriteFile("Empty.css", ""), false);
    prompts.Expect("Error encountered setting your stationery.");
    // The file does not exist: an error is shown, the call returns false and the document stays as
    // it is.
    EXPECT_FALSE(frame->ApplyStationery(Path("stationery/Gone.html"), true));
    ASSERT_TRUE(Html().WaitForMirror());
    EXPECT_EQ(Html().Source(), before);
}

TEST_F(EditorInsertionsTest, TheDefaultStationeryWaitsForTheDocumentOfANewMessage)
{
    Instance<TMessageEditorSettings>().StationeryFile = sun;
    // The message is still plain text, so there is no document to take the stationery and nothing
    // is applied yet.
    frame->LoadStationeryFile();
    EXPECT_FALSE(frame->DefaultStationeryApplied);
    frame->SetHTMLMode(true);
    WaitForSource([](const QString& s) { return s.contains("sun.png"); }, "the default stationery");
    EXPECT_TRUE(frame->DefaultStationeryApplied);
    // Stationery that comes in by default does not count as work on the message.
    EXPECT_TRUE(frame->Untouched);
}

TEST_F(EditorInsertionsTest, ASignatureFillsABlankMessageAndFollowsText)
{
    const TSendingSignature signature{.PlainSignature = "Kind regards", .HTMLSignature = "<p>Kind regards</p>"};
    frame->SetHTMLMode(true);
    frame->InsertSignature(signature);  // before the document is ready
    // The condition is always true, so this waits for readiness and the first pass only. The
    // signature has a wait of its own below.
    WaitForSource([](const QString&) { return true; }, "the document");
    ASSERT_TRUE(Show().WaitFor([&] { return Html().BodyText().trimmed() == "Kind regards"; }, "the signature"));

    // A message that is still loading keeps its text, and the signature follows it.
    frame->SetHTMLBody("<html><body><p>Dear all,</p></body></html>");
    // Follows straight on the new body, without a wait, so the signature has to be held until that
    // body has loaded.
    frame->InsertSignature({.HTMLSignature = "<p>Best wishes</p>"});
    ASSERT_TRUE(Show().WaitFor([&] { return Html().BodyText().contains("Best wishes"); }, "the signature at the end"));
    EXPECT_LT(Html().BodyText().indexOf("Dear all"), Html().BodyText().indexOf("Best wishes"));

    frame->SetTextBody("Old text");
    frame->InsertSignature(signature);
    // In plain text mode the plain form of the signature is used, and it is the whole text
    // afterwards.
    EXPECT_EQ(frame->TextEditor().toPlainText(), "Kind regards");
}

TEST_F(EditorInsertionsTest, TableCommandsChangeTheTableAndUndo)
{
    Load(QString("<html><body>%1</body></html>").arg(kTable), "b1");
    // Read back from the control instead of using the string loaded, because Undo can restore only
    // what the control itself writes.
    const QString original = Html().Source();
    Html().setFocus();           // the commands and Undo work on the message, not on the subject
    Html().SetCaretPosition(7);  // in "b1"
    ASSERT_TRUE(Html().WaitForMirror());
    frame->Actions().Update();
    for (const char* name : {"actRowInsert", "actColumnInsert", "actCellsMerge", "actRowDelete", "actColumnDelete"})
        EXPECT_TRUE(Action(name).isEnabled()) << name;
    // No cell has been merged so far, so there is nothing to split. The command becomes available
    // after the merge below.
    EXPECT_FALSE(Action("actCellSplit").isEnabled());
    EXPECT_TRUE(Action("actTableDeleteHeader").isEnabled());

    Action("actRowInsert").trigger();
    ASSERT_TRUE(Html().WaitForMirror());
    EXPECT_EQ(Html().TableAtCaret().Rows, 3);
    Action("actColumnInsert").trigger();
    ASSERT_TRUE(Html().WaitForMirror());
    EXPECT_EQ(Html().TableAtCaret().Columns, 3);
    Action("actCellsMerge").trigger();
    ASSERT_TRUE(Html().WaitForMirror());
    EXPECT_TRUE(Html().Selection().CellIsMerged);
    frame->Actions().Update();
    ASSERT_TRUE(Action("actCellSplit").isEnabled());
    Action("actCellSplit").trigger();
    ASSERT_TRUE(Html().WaitForMirror());
    EXPECT_FALSE(Html().Selection().CellIsMerged);

    // One step for each of the four commands: row, column, merge and split. If a command took two
    // steps, the source would not be back at the original.
    for (int step = 0; step < 4; ++step) {
        frame->Undo();
        ASSERT_TRUE(Html().WaitForMirror());
    }
    EXPECT_EQ(Html().Source(), original);
}

TEST_F(EditorInsertionsTest, SingleCellsGoInAndOutOfTheirRowAndUndo)
{
    Load(QString("<html><body>%1</body></html>").arg(kTable), "b1");
    const QString original = Html().Source();
    Html().setFocus();
    Html().SetCaretPosition(7);  // in "b1"
    ASSERT_TRUE(Html().WaitForMirror());
    frame->Actions().Update();
    for (const char* name : {"actCellInsert", "actCellDelete"}) {
        EXPECT_TRUE(Action(name).isVisible()) << name;
        EXPECT_TRUE(Action(name).isEnabled()) << name;
    }
    auto run = [&](const char* name) {
        Action(name).trigger();
        ASSERT_TRUE(Html().WaitForMirror());
    };
    // Cuts the second row out of the source. The 5 is the length of "</tr>": the search starts
    // behind the first row's end tag and the piece includes the second one's.
    auto secondRow = [&] {
        const QString source = Html().Source();
        const int start = source.indexOf("</tr>") + 5;
        return source.mid(start, source.indexOf("</tr>", start) + 5 - start);
    };

    // The new cell goes in before b1 and takes the caret, so the next delete removes that cell
    // again.
    run("actCellInsert");
    EXPECT_EQ(secondRow(), "<tr><td><br></td><td>b1</td><td>b2</td></tr>");
    EXPECT_EQ(Html().Selection().TableColumn, 0) << "the caret is in the new cell";
    run("actCellDelete");
    run("actCellDelete");  // b1 now
    EXPECT_EQ(secondRow(), "<tr><td>b2</td></tr>");
    run("actCellDelete");  // the row's last cell takes the row along
    EXPECT_EQ(Html().TableAtCaret().Rows, 1);
    // With its row gone the caret must still be in the table, now in the row that is left.
    EXPECT_EQ(Html().Selection().TableRow, 0);
    run("actCellDelete");
    run("actCellDelete");  // the table's last cell takes the table along
    EXPECT_FALSE(Html().Source().contains("<table"));
    frame->Actions().Update();
    EXPECT_FALSE(Action("actCellDelete").isEnabled());

    // One insertion and five deletions make six steps, the removals of the row and of the whole
    // table included.
    for (int step = 0; step < 6; ++step) {
        frame->Undo();
        ASSERT_TRUE(Html().WaitForMirror());
    }
    EXPECT_EQ(Html().Source(), original);
}

TEST_F(EditorInsertionsTest, ANewTableComesFromTheDialogAndItsPropertiesChangeIt)
{
    Load("<html><body><p>Prices</p></body></html>", "Prices");
    Html().setFocus();
    Html().MoveCaretToEnd();
    // Has to be in place before the command is triggered, as the dialog opens during the trigger.
    const ExpectedDialog newTable([](WindowDriver& dialog) {
        dialog.Type("spnColumns", "3");
        dialog.Type("spnRows", "2");
        // The angle brackets check that the caption goes in as text: they must appear escaped in
        // the source.
        dialog.Type("edtCaption", "Spring <prices>");
        dialog.Accept();
    });
    frame->Actions().Update();
    Action("actNewTable").trigger();
    WaitForSource([](const QString& s) { return s.contains("<caption>Spring &lt;prices&gt;</caption>"); }, "the table");
    // The user writes on in the table's first cell.
    ASSERT_TRUE(Html().WaitForMirror());
    EXPECT_TRUE(Html().Selection().InTable);
    EXPECT_EQ(Html().Selection().TableRow, 0);
    EXPECT_EQ(Html().Selection().TableColumn, 0);
    // The caption "Spring <prices>" has 15 characters, so 20 past its start is beyond the caption
    // and among the cells.
    Html().SetCaretPosition(Html().BodyText().indexOf("Spring") + 20);
    ASSERT_TRUE(Html().WaitForMirror());
    HtmlTableAttributes table = Html().TableAtCaret();
    EXPECT_EQ(table.Rows, 2);
    EXPECT_EQ(table.Columns, 3);

    frame->Actions().Update();
    ASSERT_TRUE(Action("actTableProperties").isEnabled());
    const ExpectedDialog properties([](WindowDriver& dialog) {
        // The dialog must open with the table's present values, here the two rows just made,
        // before it changes them to four.
        EXPECT_EQ(dialog.Find<QSpinBox>("spnRows").value(), 2);
        dialog.Type("spnRows", "4");
        dialog.Accept();
    });
    Action("actTableProperties").trigger();
    ASSERT_TRUE(Html().WaitForMirror());
    EXPECT_EQ(Html().TableAtCaret().Rows, 4);
}

TEST_F(EditorInsertionsTest, ALinkGoesInWithItsTextOrOntoTheSelection)
{
    Load("<html><body><p>Visit us</p></body></html>", "Visit us");
    Html().setFocus();
    Html().MoveCaretToEnd();
    frame->Actions().Update();
    const ExpectedDialog newLink([](WindowDriver& dialog) {
        // Nothing is selected, so the dialog asks for the text of the link as well.
        EXPECT_TRUE(dialog.Find<QLineEdit>("edtLinkText").isEnabled());
        dialog.Type("edtLinkText", "<our> site");
        dialog.Type("edtLinkTo", "https://example.org/");
        dialog.Accept();
    });
    Action("actInsertLink").trigger();
    WaitForSource([](const QString& s) { return s.contains(R"(href="https://example.org/">&lt;our&gt; site</a>)"); },
                  "the new link");

    Html().SelectTextRange(0, 5);  // "Visit"
    ASSERT_TRUE(Html().WaitForMirror());
    const ExpectedDialog selected([](WindowDriver& dialog) {
        // The selected word is the link's text, so the field for it is closed and the word stays
        // as it is inside the link.
        EXPECT_FALSE(dialog.Find<QLineEdit>("edtLinkText").isEnabled());
        dialog.Type("edtLinkTo", "https://example.org/visit");
        dialog.Accept();
    });
    Action("actInsertLink").trigger();
    WaitForSource([](const QString& s) { return s.contains(R"(<a href="https://example.org/visit">Visit</a>)"); },
                  "the selection as a link");
}

TEST_F(EditorInsertionsTest, TheLineMenuInsertsTheChosenLineAndChecksIt)
{
    Load("<html><body><p>Above</p></body></html>", "Above");
    QMenu& menu = frame->Actions().Menu("popInsertLine");
    // Looks the item up by object name at each use, so the test keeps no pointer to an item from
    // an earlier opening of the menu.
    auto item = [&](const char* name) { return menu.findChild<QAction*>(name); };
    Q_EMIT menu.aboutToShow();
    item("mnuThinBlackLine")->trigger();
    WaitForSource([](const QString& s) { return s.contains("background-color:#000000;height:1px"); }, "the line");
    // Opening the menu again brings the ticks up to date, so the check mark of the line just
    // inserted can be read.
    Q_EMIT menu.aboutToShow();
    EXPECT_TRUE(item("mnuThinBlackLine")->isChecked());

    const ExpectedDialog custom([](WindowDriver& dialog) {
        dialog.Type("edtLineSize", "2");
        dialog.Pick("cmbLineStyle", "Dashed");
        dialog.Accept();
    });
    item("mnuCustomLine")->trigger();
    // The size 2 typed in the dialog becomes a top border of 2px, with none on the other sides.
    WaitForSource([](const QString& s) { return s.contains("border:dashed #000000; border-width:2px 0 0"); },
                  "the custom line");
    Q_EMIT menu.aboutToShow();
    EXPECT_TRUE(item("mnuCustomLine")->isChecked());
    EXPECT_EQ(Instance<TProgramSettings>().InsertLineSize, 2);
}

TEST_F(EditorInsertionsTest, AMessageSavedAsStationeryJoinsTheUsersListAndMayBecomeTheDefault)
{
    frame->SetTextBody("Plain");
    // Plain text cannot become stationery: the command answers with this message and opens no
    // dialog.
    prompts.Expect("Stationery can only be created with HTML format messages.");
    Action("actSaveAsStationery").trigger();

    Load("<html><body><p>Club news</p></body></html>", "Club news");
    // Set on purpose, so that the last check shows that saving clears the mark and not that it was
    // never set.
    frame->SetModified(true);
    const ExpectedDialog naming([](WindowDriver& dialog) {
        dialog.Type("edtName", "Club");
        dialog.Tick("chkDefault");
        dialog.Accept();
    });
    prompts.Expect("does not exist", Answer::Ok);
    Action("actSaveAsStationery").trigger();

    const QString saved = UserStationeryFolder() + "Club.html";
    EXPECT_TRUE(ReadFile(saved).contains("Club news"));
    // The list must hold this one file and nothing more, since the whole content is compared.
    EXPECT_EQ(QString::fromUtf8(ReadFile(UserStationeryList::ListFileName())).trimmed(), saved);
    EXPECT_EQ(Instance<TMessageEditorSettings>().StationeryFile, saved);
    EXPECT_FALSE(frame->IsModified());
}

TEST_F(EditorInsertionsTest, AMessageInEachShippedStationery)
{
    for (const char* name : {"Harbour", "Linen", "Meadow"}) {
        Load("<html><body><p>Dear members,</p><p>Our spring meeting is on 12 April at the town hall. We hope to "
             "see you there.</p><p>Best wishes,<br>The committee</p></body></html>",
             "spring meeting");
        ASSERT_TRUE(frame->ApplyStationery(SharedDataFolder() + "Stationery/" + name + ".html", true));
        // The message itself does not contain "presentation", so finding it in the source shows
        // that the stationery's markup has arrived around the text.
        WaitForSource([](const QString& s) { return s.contains("spring meeting") && s.contains("presentation"); },
                      name);
        Html().Snapshot();  // lets the engine paint the message first
        Show().SaveScreenshot(Screenshot(QString("message-in-%1.png").arg(QString(name).toLower())));
    }
}

}  // namespace
