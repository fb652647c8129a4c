/*
 * Drives the editor through files: messages are saved and opened again, mails and Word documents
 * are opened with their pictures and attachments, and files it cannot read are refused. A shared
 * fixture sets up the desktop store, can replace the frame to stand for the next message window,
 * and can compare the editor's plain text with what the w3m browser makes of the same HTML.
 * Prompts and dialogs are expected before the call that raises them, since they are answered while
 * that call runs. A page counts as loaded only when a word of it has been waited for, so the
 * checks on its content come after such a wait. Tests that need soffice or w3m skip themselves
 * where the program is not installed.
 */
#include "app/program_settings.h"
#include "compose/message_files.h"
#include "compose/word_files.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/settings_folder.h"
#include "platform/program_state.h"
#include "tests/support/saved_message_writer.h"
#include "tests/support/scripted_program_store.h"
#include "tests/support/word_documents.h"
#include "tests/ui/editor/editor_test_window.h"
#include "ui/controls/edit_text_dialog.h"
#include "ui/editor/attachments_frame.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// Tests work on one frame at a time. The frame pointer is replaced by Reopen, so anything taken
// from the old frame, such as a reference to its text editor, must not be used afterwards.
class EditorFilesTest : public EditorWindowTest {
protected:
    /// The program's desktop store, as the program builds it at start.
    ScriptedMailHost& mailHost = UseScriptedProgramStore();

    /// A fresh frame in the same window, as the next message window would be.
    void Reopen()
    {
        // Deleting the old frame also takes it out of the window and its layout, so the new one
        // does not end up beside it.
        delete frame;
        driver.reset();
        // The count starts again, so that it covers the passes of the new frame alone.
        readyPasses = 0;
        frame = new TfraEditor(&window);
        window.layout()->addWidget(frame);
        // The connection is made before Initialize, so that passes during the start are counted as
        // well. With the frame as its context it ends when that frame is deleted.
        QObject::connect(frame, &TfraEditor::DocumentReadyPassDone, frame, [this] { ++readyPasses; });
        // An empty subject shows that a subject found later came from the opened file and is not
        // left over from the message before.
        subject->clear();
        Initialize();
    }

    /// The page's text as a text-mode browser dumps it, and the message's plain text, both with their lines trimmed
    /// and a row's cells parted alike: the browser lines columns up with blanks and lets an empty cell vanish into
    /// them, the plain text parts cells by a tab. The browser's marks of list entries and pictures go.
    struct Texts {
        QString browser;
        QString plain;
    };
    Texts BrowserAndPlainText(const QString& htmlFile)
    {
        QProcess w3m;
        // The width of 2000 columns keeps the browser from wrapping paragraphs, which would give
        // line ends that the plain text does not have.
        w3m.start("w3m", {"-dump", "-T", "text/html", "-I", "UTF-8", "-O", "UTF-8", "-cols", "2000", htmlFile});
        // This also fails when the program could not be started. The tests that come here first
        // make sure that w3m can be found.
        EXPECT_TRUE(w3m.waitForFinished(30000));
        // Puts both texts into one form. The browser's "Tea   3.50" and the plain text's "Tea",
        // tab, "3.50" both become "Tea|3.50". A run of separators counts as one, so a row with an
        // empty cell in the middle, "Cake", two tabs, "4.20", becomes "Cake|4.20".
        const auto normal = [](const QString& text, const QRegularExpression& cells) {
            QStringList lines;
            for (const QString& line : text.split(u'\n'))
                lines << line.trimmed().replace(cells, "|");
            // The last trim drops empty lines at the start and the end of the text, while those
            // between the lines stay and can be compared.
            return lines.join(u'\n').trimmed();
        };
        QString browser = QString::fromUtf8(w3m.readAllStandardOutput());
        // The multiline option lets the pattern match at each line. The first half takes a bullet
        // or a hollow square with its indent and the blank after it; the second empties a line
        // that is nothing but a text in square brackets.
        browser.remove(
            QRegularExpression("^ *[\\x{2022}\\x{25a1}] |^\\[[^]]*\\]$", QRegularExpression::MultilineOption));
        // One blank is an ordinary gap between words, so only two or more part the browser's
        // cells. In the plain text a single tab is enough.
        return {normal(browser, QRegularExpression(" {2,}")),
                normal(frame->GetPlainTextBody(), QRegularExpression("\t+"))};
    }
    /// The lines that hold something.
    static QStringList Filled(const QString& text) { return text.split(u'\n', Qt::SkipEmptyParts); }

    // Leaves a loaded HTML message with a subject in the frame. The wait at the end matters, since
    // callers go on to save the message or read its source at once.
    void WriteHtmlMessage()
    {
        Initialize();
        subject->setText("Spring news");
        frame->SetHTMLBody("<html><head><title>Spring news</title></head><body><p>Hello <b>dear</b> "
                           "reader</p></body></html>");
        WaitForDocument("dear");
    }
};

TEST_F(EditorFilesTest, ASavedMessageOpensAgainInEachFormat)
{
    WriteHtmlMessage();
    const struct {
        const char* file;
        bool html;         ///< the mode it opens in
        const char* text;  ///< what the file holds
    } cases[] = {
        {"news.qvn", true, "<b>dear</b>"},
        {"news.html", true, "<b>dear</b>"},
        {"news.txt", false, "Hello dear reader"},  // an HTML message saved as text is its plain text
    };
    // All three files are written from the one message before Reopen deletes the frame that holds
    // it.
    for (const auto& [file, html, text] : cases) {
        ASSERT_TRUE(frame->SaveToFile(Path(file), false)) << file;
        EXPECT_TRUE(ReadFile(Path(file)).contains(text)) << file;
    }
    EXPECT_FALSE(ReadFile(Path("news.txt")).contains("<")) << "no markup in the text file";
    MessageFileContent saved;
    // Reading the file with the loader itself checks what was stored, apart from what the editor
    // makes of it when opening.
    ASSERT_TRUE(LoadQVNMessageFile(Path("news.qvn"), saved));
    EXPECT_EQ(saved.Message.Subject, "Spring news");
    EXPECT_TRUE(saved.Message.HTML);

    for (const auto& [file, html, text] : cases) {
        // Each file gets a fresh frame, so neither the mode nor the text can be left over from the
        // case before.
        Reopen();
        ASSERT_TRUE(frame->OpenMessageFile(Path(file), subject, true)) << file;
        EXPECT_EQ(frame->HTMLMode, html) << file;
        EXPECT_EQ(frame->CurrentFile, Path(file));
        if (html) {
            WaitForDocument("dear");
            EXPECT_EQ(Html().BodyText().trimmed(), "Hello dear reader") << file;
            EXPECT_EQ(subject->text(), "Spring news") << file;
        } else {
            EXPECT_EQ(frame->TextEditor().toPlainText().trimmed(), "Hello dear reader");
        }
        // Filling the editor from a file must not count as a change by the user.
        EXPECT_FALSE(frame->UserModified) << file;
    }
}

// The mail nests two multiparts: the inner one joins the HTML with the picture it shows, the outer
// one adds a file. The editor has to tell these two kinds of parts from each other.
TEST_F(EditorFilesTest, ASavedMailOpensWithItsPicturesAndAttachments)
{
    // PNG keeps colours exactly, so a single pixel is enough at the end to recognise the picture.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const QByteArray mail =
        "From: Ann <ann@example.org>\r\nTo: list@example.org\r\nSubject: Our picnic\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=\"outer\"\r\n\r\n"
        "--outer\r\nContent-Type: multipart/related; boundary=\"inner\"\r\n\r\n"
        "--inner\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
        "<html><body><p>See the park</p><img src=\"cid:park@example\"></body></html>\r\n"
        "--inner\r\nContent-Type: image/png\r\nContent-ID: <park@example>\r\nContent-Transfer-Encoding: "
        "base64\r\n\r\n" +
        png.toBase64() +
        "\r\n--inner--\r\n"
        "--outer\r\nContent-Type: text/plain; name=\"plan.txt\"\r\nContent-Disposition: attachment; "
        "filename=\"plan.txt\"\r\n\r\nBring food\r\n--outer--\r\n";
    const QString file = WriteFile("picnic.eml", mail);

    Initialize();
    Show();
    ASSERT_TRUE(frame->OpenMessageFile(file, subject, false));
    EXPECT_EQ(subject->text(), "Our picnic");
    EXPECT_TRUE(frame->HTMLMode);
    WaitForDocument("See the park");
    const QStringList attachments = frame->Attachments().GetAttachments();
    // Only plan.txt is an attachment. The picture is shown by the page and must not appear here
    // too.
    ASSERT_EQ(attachments.size(), 1);
    EXPECT_TRUE(attachments[0].endsWith("plan.txt"));
    // The line break before a boundary belongs to the boundary, so the file holds the ten
    // characters without a line end.
    EXPECT_EQ(ReadFile(attachments[0]), "Bring food");
    const QString body = frame->GetMessageBody(false, false);
    // The page's reference by content id must have been replaced, and the picture's entry in the
    // list must be a file that can be loaded.
    EXPECT_FALSE(body.contains("cid:")) << body;
    ASSERT_EQ(frame->EmbeddedImages().size(), 1);
    EXPECT_EQ(QImage(frame->EmbeddedImages()[0]).pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(EditorFilesTest, AMessageSavedByTheMailProgramOpensWithItsPicturesAndAttachments)
{
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    SavedMessageWriter msg;
    // The first argument says where a value belongs: empty for the message itself, a name of its
    // own for each of the two attachments.
    msg.Text({}, 0x0037, "Our picnic");
    msg.Text({}, 0x1000, "See the park");
    msg.Binary({}, 0x1013, "<html><body><p>See the park</p><img src=\"cid:park@example\"></body></html>");
    msg.Fixed({}, 0x3FDE, 0x0003, 65001);
    // The first attachment carries the id that the page's image refers to, the second has none.
    // That is what later makes one an embedded picture and the other an attachment.
    msg.Text("__attach_version1.0_#00000000", 0x3707, "park.png");
    msg.Text("__attach_version1.0_#00000000", 0x3712, "park@example");
    msg.Binary("__attach_version1.0_#00000000", 0x3701, png);
    msg.Text("__attach_version1.0_#00000001", 0x3707, "plan.txt");
    msg.Binary("__attach_version1.0_#00000001", 0x3701, "Bring food");
    const QString file = Path("picnic.msg");
    ASSERT_TRUE(msg.Write(file));

    Initialize();
    Show();
    // The mail program's files are read through the desktop store, which must be there.
    Instance<TOutlookSettings>().MailStoreRoot = Path("Mail");
    // The store's folder does not exist yet, so the first try must show both messages and return
    // false.
    prompts.Expect("Outlook must be installed to open message files.");
    prompts.Expect("An error was encountered loading the message");
    EXPECT_FALSE(frame->OpenMessageFile(file, subject, false));
    ASSERT_TRUE(QDir().mkpath(Path("Mail/cur")));
    // The same call on the same frame succeeds once the folder is there, so the failed try must
    // not have left anything behind that prevents it.
    ASSERT_TRUE(frame->OpenMessageFile(file, subject, false));
    EXPECT_EQ(subject->text(), "Our picnic");
    EXPECT_TRUE(frame->HTMLMode);
    WaitForDocument("See the park");
    const QStringList attachments = frame->Attachments().GetAttachments();
    ASSERT_EQ(attachments.size(), 1);
    EXPECT_TRUE(attachments[0].endsWith("plan.txt"));
    EXPECT_EQ(ReadFile(attachments[0]), "Bring food");
    const QString body = frame->GetMessageBody(false, false);
    EXPECT_FALSE(body.contains("cid:")) << body;
    ASSERT_EQ(frame->EmbeddedImages().size(), 1);
    EXPECT_EQ(QImage(frame->EmbeddedImages()[0]).pixelColor(0, 0), QColor(Qt::blue));
}

// Eight files are added to a list of six. After m8 it holds m8 down to m3; adding m5 again moves
// it to the top without a second entry, which gives m5, m8, m7, m6, m4, m3.
TEST_F(EditorFilesTest, RecentFilesKeepTheSixNewestFirst)
{
    Initialize();
    QMenu recent;
    frame->SetHostControls({.RecentMenu = &recent});
    QStringList files;
    for (int i = 1; i <= 8; ++i)
        files << WriteFile(QString("m%1.qvn").arg(i), "[General]\n");
    for (const QString& file : files)
        frame->AddToRecentFiles(file);
    frame->AddToRecentFiles(files[4]);  // opened again: to the top
    // An empty path must not enter the list or push out an entry.
    frame->AddToRecentFiles({});

    const QStringList expected = {files[4], files[7], files[6], files[5], files[3], files[2]};
    EXPECT_EQ(State().Files->RecentFiles(), expected);
    ASSERT_EQ(recent.actions().size(), 6);
    EXPECT_EQ(recent.actions()[0]->statusTip(), files[4]);

    // The list outlives the frame, and a file that is gone leaves the menu.
    QFile::remove(files[7]);
    // The file is removed before the new frame comes, so the list is read back while one of its
    // entries no longer exists.
    Reopen();
    EXPECT_EQ(State().Files->RecentFiles(), expected);
    // Each entry ends with a line break, so six breaks mean that the missing file is still stored.
    EXPECT_EQ(ReadFile(GetSettingsFilePath("RecentFiles.ddt")).count('\n'), 6);
    QMenu again;
    frame->SetHostControls({.RecentMenu = &again});
    State().Files->FillRecentMenu();
    // The menu alone leaves the missing file out: six entries less m8 make five.
    EXPECT_EQ(again.actions().size(), 5);
}

// The text accepted in the source dialog is what gets opened, in place of the one in the file. The
// suffix is in capitals here, so the file must be recognised whatever its case.
TEST_F(EditorFilesTest, AnXtestMessageShowsItsSourceBeforeItOpens)
{
    const QString file = Path("xtest.QVN");
    ASSERT_TRUE(SaveQVNMessageFile(file, "Check", "<p>Original text</p>", "Original text", true));
    Initialize();
    Show();
    // The expectation stands before the call because the dialog opens and is answered inside
    // OpenMessageFile.
    const ExpectedDialog source([](WindowDriver& dialog) {
        auto& text = dialog.Find<QPlainTextEdit>("memText");
        EXPECT_TRUE(text.toPlainText().contains("<p>Original text</p>"));
        text.setPlainText("<p>Checked text</p>");
        dialog.Accept();
    });
    ASSERT_TRUE(frame->OpenMessageFile(file, subject, false));
    WaitForDocument("Checked text");
}

// Covers three ways to fail: a kind the editor does not know, a known kind with unusable content,
// and a file that does not exist. Each shows a message of its own and returns false.
TEST_F(EditorFilesTest, FilesOfOtherKindsAreRefused)
{
    Initialize();
    const QString pdf = WriteFile("report.pdf", "%PDF-1.4");
    prompts.Expect("Quorvane is unable to open files of the type, " + pdf + ".");
    EXPECT_FALSE(frame->OpenMessageFile(pdf, subject, true));

    // Two letters are no Word document, so the conversion fails whether soffice is installed or
    // not. The expected text stops at the colon, as the reason after it may differ.
    const QString doc = WriteFile("letter.docx", "PK");
    prompts.Expect("An error was encountered converting your Word file: ");
    EXPECT_FALSE(frame->OpenMessageFile(doc, subject, true));

    prompts.Expect("An error was encountered loading the message, " + Path("missing.qvn") + ".");
    EXPECT_FALSE(frame->OpenMessageFile(Path("missing.qvn"), subject, true));
    // Checked after all three refusals, so none of them may have left its path as the current
    // file.
    EXPECT_TRUE(frame->CurrentFile.isEmpty());

    // The open dialog offers no kind that cannot be read here: Word documents only where soffice converts them.
    const QByteArray path = qgetenv("PATH");
    // With the search path pointing to a folder without programs, soffice cannot be found there.
    // The environment belongs to the whole process, which is why the old value is put back before
    // the next filter is built.
    qputenv("PATH", Path("empty").toLocal8Bit());
    EXPECT_FALSE(MessageFileFilter(true).contains("*.doc"));
    qputenv("PATH", path);
    const QString filter = MessageFileFilter(true);
    // Compared with Available instead of a fixed value, so the check holds on machines with and
    // without soffice.
    EXPECT_EQ(filter.contains("Microsoft Word Documents (*.doc, *.docx)|*.doc;*.docx|"), WordFiles().Available());
    // The mail program's own message files are read here, where its settings offer them.
    EXPECT_TRUE(filter.contains("Outlook Messages (*.msg)|*.msg|"));
    EXPECT_TRUE(filter.contains("Windows Mail Messages (*.eml)|*.eml|"));
    EXPECT_TRUE(filter.startsWith("All Supported Formats|*.qvn;*.vtmsg;"));
    EXPECT_TRUE(filter.contains(";*.csv;*.xls;")) << "recipient lists join the supported formats";
    // The same filter offered these files a moment ago, so this setting alone takes them away.
    Instance<TOutlookSettings>().SetUseExtendedMAPI(false);
    EXPECT_FALSE(MessageFileFilter(true).contains("*.msg"));
}

TEST_F(EditorFilesTest, AWordDocumentOpensAsHtmlWithItsTableAndPicture)
{
    if (!WordFiles().Available())
        GTEST_SKIP() << "soffice is not installed";
    QString error;
    // An empty path means that the document could not be made, and the reason is then in error.
    const QString docx = MakeWordDocument(Path(), &error);
    ASSERT_FALSE(docx.isEmpty()) << error.toStdString();
    Initialize();
    Show();
    ASSERT_TRUE(frame->OpenMessageFile(docx, subject, false));
    EXPECT_TRUE(frame->HTMLMode);
    WaitForDocument("Dear member,");
    const QString body = frame->GetMessageBody(false, false);
    for (const char* part : {"<table", "North", "West", "Bold words", "<img"})
        EXPECT_TRUE(body.contains(part)) << part;
    EXPECT_TRUE(Html().BodyText().contains("West"));
    // The picture goes out under the document's name.
    EXPECT_TRUE(body.contains(QFileInfo(docx).completeBaseName() + "_html_")) << body.toStdString();
    EXPECT_FALSE(body.contains("Doc2HTML"));
    // Its plain text keeps the paragraphs apart and each row of the table on one line.
    const QString plain = frame->GetPlainTextBody();
    // Paragraphs are parted by an empty line, the cells of a row by a tab, and rows by a single
    // line break.
    EXPECT_TRUE(plain.startsWith("Dear member,\n\nBold words follow.\n\nNorth\tSouth\nEast\tWest"))
        << plain.toStdString();
    // The plain editor takes the same text.
    prompts.Expect("you will lose all of your formatting", Answer::Yes);
    // The switch asks first, and Yes lets it go on. The text was read before the switch, so this
    // shows that the plain editor receives exactly what the HTML message had offered.
    Action("actPlainText").trigger();
    EXPECT_EQ(frame->TextEditor().toPlainText(), plain);
    SaveScreenshot(window, Screenshot("word-letter-as-plain-text.png"));
}

TEST_F(EditorFilesTest, TheTextOfAWordDocumentReadsAsATextBrowserShowsIt)
{
    if (QStandardPaths::findExecutable("w3m").isEmpty() || !WordFiles().Available())
        GTEST_SKIP() << "w3m or soffice is not installed";
    QString error;
    const QString letter = MakeWordDocument(Path(), &error);
    ASSERT_FALSE(letter.isEmpty()) << error.toStdString();
    Initialize();
    const struct {
        QString document;
        const char* text;  ///< that the document holds
    } documents[] = {{letter, "Dear member,"},
                     {SourcePath("tests/exchange/files/members.docx"), "Members of the club"}};
    // One frame opens both documents in turn. The wait looks for a text of the new document, so
    // that the one before is not compared by mistake.
    for (const auto& [document, text] : documents) {
        ASSERT_TRUE(frame->OpenMessageFile(document, subject, false));
        WaitForDocument(text);
        // The browser reads the same conversion. It sets apart rows whose cells hold paragraphs, where the plain
        // text keeps a row on its line, so only the lines that hold something are compared.
        const QString html = Path(QFileInfo(document).completeBaseName() + ".html");
        // The document is converted a second time, into a file of the test's own that the browser
        // can read.
        ASSERT_TRUE(WordFiles().ConvertWordFile(document, html, error)) << error.toStdString();
        const Texts texts = BrowserAndPlainText(html);
        EXPECT_EQ(Filled(texts.plain), Filled(texts.browser)) << document.toStdString();
        // Looks for a line made of blanks and tabs with at least one tab. The comparison above
        // cannot see such a line, as trimming turns it into an empty one and Filled then drops it.
        EXPECT_FALSE(frame->GetPlainTextBody().contains(QRegularExpression("(^|\n)[\t ]*\t[\t ]*(\n|$)")))
            << "a line of empty cells";
    }
}

TEST_F(EditorFilesTest, ThePlainTextOfAnHtmlMessageReadsAsATextBrowserShowsIt)
{
    if (QStandardPaths::findExecutable("w3m").isEmpty())
        GTEST_SKIP() << "w3m is not installed";
    Initialize();
    const struct {
        const char* page;
        const char* word;  ///< that the page holds and the page before does not
        bool emptyLines;   ///< compared too; the browser sets apart rows whose cells hold paragraphs
    } pages[] = {
        // The editor's own paragraphs, with an empty one between.
        {"<div>Dear members,</div><div><br></div><div>the meeting is on Monday.</div><div>Kind regards</div>", "Monday",
         true},
        {"<p>First paragraph</p><p>Second <b>paragraph</b></p>\n<p>Third</p>", "Third", true},
        {"<p>Before</p><div><br></div><p>After an empty line</p>", "Before", true},
        {"Text<br>next line<h2>A heading</h2>Under it<div>a<div>b</div>c</div>", "heading", true},
        {"<ul><li>One</li><li>Two<ul><li>Two and a half</li></ul></li></ul><p>End</p>", "half", true},
        {"Prices:<table><tr><th>Item</th><th>Price</th></tr><tr><td>Tea</td><td>3.50</td></tr></table>After", "Prices",
         true},
        // A row is one line, whatever blocks its cells hold; a row of empty cells is none.
        {"<table><tr><td><p>Tea</p></td><td><p>3.50</p></td></tr><tr><td><p><br></p></td><td><p><br></p></td></tr>"
         "<tr><td><div>Cake</div></td><td><p></p></td><td>4.20</td></tr></table><p>Thanks</p>",
         "Cake", false},
    };
    for (const auto& [page, word, emptyLines] : pages) {
        // The editor and the browser get the same bytes, so a difference can only come from how
        // each turns them into text.
        const QByteArray html = QByteArray("<html><body>") + page + "</body></html>";
        frame->SetHTMLBody(QString::fromUtf8(html));
        // The body is replaced in the same frame, so each wait needs a word that the page before
        // did not have. Otherwise it could end while the old page is still there.
        WaitForDocument(word);
        const Texts texts = BrowserAndPlainText(WriteFile("page.html", html));
        // Where empty lines count, the texts must agree line for line. For the table with
        // paragraphs in its cells, only the filled lines must.
        if (emptyLines) {
            EXPECT_EQ(texts.plain, texts.browser) << page;
        } else {
            EXPECT_EQ(Filled(texts.plain), Filled(texts.browser)) << page;
        }
    }
    // The frame still holds the last page. This checks the exact tabs, which the comparison had
    // merged: the row of empty cells is gone, while the empty cell after "Cake" keeps its place,
    // which gives two tabs before "4.20".
    EXPECT_EQ(frame->GetPlainTextBody(), "Tea\t3.50\nCake\t\t4.20\n\nThanks");
}

TEST_F(EditorFilesTest, TheSourceAndThePlainBodyAreEditedInTheirDialogs)
{
    WriteHtmlMessage();
    const ExpectedDialog source([](WindowDriver& dialog) {
        auto& text = dialog.Find<QPlainTextEdit>("memText");
        EXPECT_TRUE(text.toPlainText().contains("<b>dear</b>"));
        text.setPlainText("<html><body><p>Hello <i>new</i> reader</p></body></html>");
        dialog.Accept();
    });
    // Accepting the dialog loads the changed source into the page, so the new word is waited for
    // before the body is read.
    ASSERT_TRUE(frame->EditHTMLSource());
    WaitForDocument("new");
    EXPECT_TRUE(frame->GetMessageBody(false, false).contains("<i>new</i>"));

    // Only the methods that send a plain body of their own offer it.
    prompts.Expect("Support for custom plain text bodies is only supported by the SMTP and SMTP Server sending "
                   "methods.");
    // The command refuses with a message here, while EditPlainTextBody below opens its dialog
    // under the same settings. The test of the sending method thus lies with the command and not
    // with that method.
    Action("actEditPlainText").trigger();

    const ExpectedDialog plain([](WindowDriver& dialog) {
        dialog.Tick("chkOverride");
        dialog.Find<QPlainTextEdit>("memText").setPlainText("Hello reader, in plain words");
        dialog.Accept();
    });
    ASSERT_TRUE(frame->EditPlainTextBody());
    // The page itself was not changed by this dialog; the plain text is kept beside it as a body
    // of its own.
    EXPECT_TRUE(frame->HasCustomPlainTextBody());
    EXPECT_EQ(frame->CustomPlainTextBody(), "Hello reader, in plain words");
}

TEST_F(EditorFilesTest, TheStatusReportGoesToTheClipboardWithTheHtml)
{
    WriteHtmlMessage();
    prompts.Expect("(This information has been copied to the clipboard)");
    frame->ShowEditorStatus();
    // The report is taken from the message that was shown, and the clipboard is read separately,
    // as it must hold the page's HTML as well.
    const QString report = prompts.Shown.last();
    EXPECT_TRUE(report.startsWith("EDITOR STATUS:\r\n\r\nVersion:  ")) << report;
    EXPECT_TRUE(report.contains("HTML Mode:  True\r\n")) << report;
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.contains("\r\nHTML: ")) << copied;
    EXPECT_TRUE(copied.contains("<b>dear</b>")) << copied;

    // The answer No to the first question turns preservation off, which the wording of the second
    // one confirms. Cancel then leaves it as it is, so the setting is still off at the end.
    prompts.Expect("Source code preservation is enabled.", Answer::No);
    frame->AskSourceCodePreservation();
    prompts.Expect("Source code preservation is DISABLED.", Answer::Cancel);
    frame->AskSourceCodePreservation();
    EXPECT_FALSE(Instance<TProgramSettings>().HtmlSourceCodePreservation);
}

}  // namespace
