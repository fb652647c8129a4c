/*
 * Runs letters and labels from template to output and checks the PDF pages, the preview, the send
 * log and the member history. A test adds members, writes a template with merge fields into the
 * editor, calls Open to build the LetterPrinting, and then prints, previews or generates labels.
 * The editor, recipients, state and sheet panel belong to the fixture and are passed to
 * LetterPrinting, so a test can change them between runs and read the results from them
 * afterwards. Dialog scripts and expected prompts have to be in place before the call that raises
 * them.
 */
#include "app/member_host.h"
#include "compose/compose_services.h"
#include "compose/label_sheets.h"
#include "compose/letter_document.h"
#include "members/history_codes.h"
#include "tests/sending/sending_fixture.h"
#include "tests/support/pdf_reader.h"
#include "tests/ui/support/window_driver.h"
#include "ui/letters/label_sheet_panel.h"
#include "ui/letters/letter_printing.h"
#include "ui/letters/word_processor.h"
#include "ui/sending/preview_dialog.h"
#include "ui/sending/send_recipients_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextImageFormat>
#include <QUrl>
#include <QVBoxLayout>

namespace {

/// A recipients file of a few rows, whose name column personalizes %FullName%.
class FakeFile : public RecipientsFileSource {
public:
    QList<std::pair<QString, QString>> Rows;  ///< Address and name.
    qint64 Current = 0;

    void First() override { Current = 0; }
    // Current may stand one past the last row, which is how a walk over the file ends.
    bool Eof() const override { return Current >= Rows.size(); }
    void Next() override { ++Current; }
    qint64 RowCount() const override { return Rows.size(); }
    // QList::value gives an empty pair for an index outside the list, so reading past the end
    // yields empty text instead of an assertion.
    QString Address() const override { return Rows.value(Current).first; }
    QString Name() const override { return Rows.value(Current).second; }
    QString Mobile() const override { return {}; }
    // The key comes without percent signs and in any case. nullopt says that the file has no such
    // column, which differs from a column with an empty value.
    std::optional<QString> FieldValue(const QString& key) const override
    {
        if (key.compare("FullName", Qt::CaseInsensitive) == 0)
            return Name();
        return std::nullopt;
    }
    bool FileLoaded() const override { return !Rows.isEmpty(); }
    QString FileName() const override { return "spring.csv"; }
    void Prior() override { Current = qMax<qint64>(0, Current - 1); }
    // With no rows, size - 1 would be -1, so the position is held at 0, where Eof is already true.
    void Last() override { Current = qMax<qint64>(0, Rows.size() - 1); }
    void ReloadIfChanged() override {}
    qint64 Find(const QString&, qint64) override { return -1; }
    bool ShowDialog(bool) override { return true; }
};

class LetterPrintingTest : public SendingTest {
protected:
    QWidget window;
    /// Shows the sheet panel; the panel goes first.
    QWidget frame;
    WordProcessor editor;
    TdlgSendRecipients recipients;
    LetterEditorState state;
    // Declared after frame and so destroyed before it. A panel added to the frame's layout becomes
    // the frame's child, and a QWidget deletes its children, so the opposite order would delete
    // the panel twice.
    std::unique_ptr<LabelSheetPanel> panel;
    // Comes last so that it is destroyed first, while the editor, recipients, state and panel it
    // was built on still exist.
    std::unique_ptr<LetterPrinting> printing;

    LetterPrintingTest()
    {
        // Recipients are walked in the order of their addresses, and the page and label numbers
        // expected below rely on it.
        dm.tblMain.SetIndexName("ByEmail");
        recipients.Chooser().Window.Displayed = [] { return DisplayedMembers{}; };
        recipients.Chooser().Window.GridBound = [] { return true; };
        recipients.SetRecipientType(RecipientType::Letter);
        state.ShownAt = kTestTime;
    }

    /// The printing of a letter editor in the mode, printing to the PDF file.
    void Open(bool labels, const QString& pdf)
    {
        state.Labels = labels;
        if (labels) {
            panel = std::make_unique<LabelSheetPanel>(editor);
            panel->Load(false, "", "");
        }
        // For letters no panel has been made, so a null pointer is passed here. For labels the
        // panel is loaded first, so its sheet is already chosen.
        printing = std::make_unique<LetterPrinting>(window, editor, recipients, state, panel.get());
        PrintTo(pdf);
    }

    // Works on the printer that belongs to printing, so Open must have run. Calling it again sends
    // the next job to another file.
    void PrintTo(const QString& pdf)
    {
        printing->Printer().setOutputFormat(QPrinter::PdfFormat);
        printing->Printer().setOutputFileName(pdf);
    }

    void AddMembers(const QStringList& names)
    {
        for (const QString& name : names)
            AddMember({.Email = QString(name).remove(' ').toLower() + "@example.org",
                       .Name = name,
                       .Address = "1 High Street",
                       .City = "Leeds"});
    }

    void WriteLetter()
    {
        QTextCursor body(&editor.Letter().Body());
        body.insertText("Dear ");
        // Puts in a real merge field, not the characters typed as text; the cursor moves on behind
        // it, so the next insert follows the field.
        InsertMergeField(body, "%FullName%");
        body.insertText(",\nThe spring meeting is on Friday.");
        QTextCursor(&editor.Letter().Header()).insertText("Spring Letter");
        QTextCursor(&editor.Letter().Footer()).insertText("Kind regards");
    }

    /// Accepts the print range dialog with the test count, or with printing all when 0.
    static ExpectedDialog::Script RangeDialog(int testCount = 0)
    {
        // The count is captured by value because the script runs after RangeDialog has returned.
        return [testCount](WindowDriver& dialog) {
            if (testCount > 0) {
                dialog.Tick("rbPrintTest");
                // The test print is ticked before the count is typed, since the count belongs to
                // that choice.
                dialog.Type("spnTestCount", QString::number(testCount));
            }
            dialog.Accept();
        };
    }

    int Rows(const QString& sql) { return dm.DBQV.QueryValue(sql).AsInt(); }
    int History(int code) { return Rows(QString("SELECT count(*) FROM qvn_hist WHERE HistoryCode=%1").arg(code)); }

    QString Screenshot(const QString& name) const
    {
        return qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + '/' + name;
    }
};

TEST_F(LetterPrintingTest, LettersForEachRecipientPrintInOneJobWithHistoryOnlyOnMembers)
{
    AddMembers({"Ann Lee", "Bob Ray", "Cy Dunn"});
    AddMember({.Email = "dora@example.org", .Name = "Dora Nopost"});  // no postal address: left out
    WriteLetter();
    // Marked as changed up front, so that the check after printing can tell whether the print
    // cleared the mark.
    editor.Letter().SetModified(true);
    Open(false, Path("members.pdf"));

    {
        const ExpectedDialog dialog(RangeDialog());
        EXPECT_TRUE(printing->PrintLetters()) << "printing all closes the editor";
    }
    const QList<PdfPage> pages = ReadPdf(Path("members.pdf"));
    ASSERT_EQ(pages.size(), 3);
    const QStringList names{"Ann Lee", "Bob Ray", "Cy Dunn"};
    for (int page = 0; page < pages.size(); ++page) {
        const QString text = pages[page].Text();
        // Page 0 must hold Ann Lee and neither of the others, and so on, which catches both a
        // missing merge and a value left over from the recipient before.
        for (int other = 0; other < names.size(); ++other)
            EXPECT_EQ(text.contains(names[other]), other == page) << text;
        EXPECT_TRUE(text.contains("Spring Letter")) << "the header on page " << page + 1;
        EXPECT_TRUE(text.contains("Kind regards")) << "the footer on page " << page + 1;
    }

    // Makes a picture of page 2 for a person to look at. The exit code is ignored, so a machine
    // without pdftoppm still passes.
    QProcess::execute("pdftoppm", {"-png", "-r", "60", "-f", "2", "-l", "2", "-singlefile", Path("members.pdf"),
                                   Screenshot("letter-page")});

    // One send-log row for the window, the list's history, and each printed member's.
    EXPECT_EQ(Rows("SELECT count(*) FROM qvn_sent"), 1);
    EXPECT_EQ(state.LogRow, Rows("SELECT max(\"Index\") FROM qvn_sent"));
    EXPECT_EQ(History(HistoryCode::AdminPrintedLettersForList), 1);
    EXPECT_EQ(History(HistoryCode::AdminPrintedLetterForMember), 3);
    // DetailID ties the members' history rows to the send-log row of this window.
    EXPECT_EQ(Rows(QString("SELECT count(*) FROM qvn_hist WHERE HistoryCode=%1 AND DetailID=%2")
                       .arg(HistoryCode::AdminPrintedLetterForMember)
                       .arg(state.LogRow)),
              3);
    // Printing saved nothing: closing still asks about the changes.
    EXPECT_TRUE(editor.Letter().IsModified());
    EXPECT_TRUE(editor.Letter().PlainText().contains("%FullName%")) << "the template keeps its field";

    // A row of a recipients file belongs to no member: it prints, and no member's history says so.
    FakeFile file;
    file.Rows = {{"zoe@example.net", "Zoe Park"}};
    recipients.Chooser().File = &file;
    recipients.Chooser().SetRecipientMode(RecipientChoice::File);
    PrintTo(Path("file.pdf"));
    {
        const ExpectedDialog dialog(RangeDialog());
        EXPECT_TRUE(printing->PrintLetters());
    }
    const QList<PdfPage> filePages = ReadPdf(Path("file.pdf"));
    ASSERT_EQ(filePages.size(), 1);
    EXPECT_TRUE(filePages[0].Text().contains("Dear Zoe Park,")) << filePages[0].Text();
    // Still the three rows from the first print, so the file's recipient added none.
    EXPECT_EQ(History(HistoryCode::AdminPrintedLetterForMember), 3);
    EXPECT_EQ(Rows("SELECT count(*) FROM qvn_sent"), 1) << "the window's second print reuses its row";
    // The file is a local that goes out of scope here, while the recipients dialog lives on in the
    // fixture and must not keep a pointer to it.
    recipients.Chooser().File = nullptr;
}

TEST_F(LetterPrintingTest, TypedFieldsAreMergedInBodyHeaderAndFooterAndAnAddressStaysOneParagraph)
{
    ConnectComposeServices();
    Provide<MemberHost, ProgramMemberHost>();
    AddMembers({"Ann Lee"});
    QTextCursor body(&editor.Letter().Body());
    // Some fields are typed as plain characters, in differing case, and others are inserted as
    // real fields, so one paragraph covers both ways of entering them.
    body.insertText("Dear %FullName%, from %field:City%. ");
    InsertMergeField(body, "%Email%");
    // Ann Lee's city is Leeds, so the first branch is kept and the field inside it is merged,
    // giving "Welcome to Leeds!"; the text after ELSE is dropped.
    body.insertText(" %CONDITION:City=Leeds%Welcome to %Field:City%!%CONDITION:ELSE%Welcome!%CONDITION:END%");
    body.insertBlock();
    InsertMergeField(body, "%PostalAddress%");
    QTextCursor(&editor.Letter().Header()).insertText("For %FULLNAME.UPCASE%");
    QTextCursor(&editor.Letter().Footer()).insertText("Sent to %Email%");
    Open(false, Path("typed.pdf"));
    {
        const ExpectedDialog dialog(RangeDialog());
        EXPECT_TRUE(printing->PrintLetters());
    }
    const QList<PdfPage> pages = ReadPdf(Path("typed.pdf"));
    ASSERT_EQ(pages.size(), 1);
    const QString text = pages[0].Text();
    for (const char* merged : {"Dear Ann Lee, from Leeds. annlee@example.org Welcome to Leeds!", "For ANN LEE",
                               "Sent to annlee@example.org"})
        EXPECT_TRUE(text.contains(merged)) << merged << "\n" << text.toStdString();
    // None of the merged values contains a percent sign, so one in the output would mean a field
    // or a condition mark left unmerged.
    EXPECT_FALSE(text.contains('%')) << text.toStdString();

    // The address's lines are lines of one paragraph, not paragraphs of their own.
    const QTextDocument& merged = printing->PrintCopy().Body();
    // One block for the sentence and one for the address. An address split into paragraphs would
    // give more blocks.
    EXPECT_EQ(merged.blockCount(), 2);
    // Qt marks an object inside the text with this character, so it is taken out before the
    // visible words are compared.
    const QString address = merged.lastBlock().text().remove(QChar::ObjectReplacementCharacter);
    EXPECT_TRUE(address.startsWith(QString("Ann Lee") + QChar::LineSeparator + "1 High Street" + QChar::LineSeparator))
        << address.toStdString();

    // The template keeps what was typed.
    EXPECT_TRUE(editor.Letter().PlainText().startsWith("Dear %FullName%, from %field:City%."));
    // Typed fields become real ones at most in the copy made for printing. The template's header
    // still holds plain characters, so it reports no merge fields.
    EXPECT_EQ(MergeFieldNames(editor.Letter().Header()), QStringList());
}

TEST_F(LetterPrintingTest, ATestPrintRecordsNothingAndKeepsTheEditorOpen)
{
    AddMembers({"Ann Lee", "Bob Ray", "Cy Dunn"});
    WriteLetter();
    editor.Letter().SetModified(true);
    Open(false, Path("test.pdf"));
    {
        const ExpectedDialog dialog(RangeDialog(2));
        // Here false does not mean failure: two pages are printed, and the result only says that
        // the editor should stay open.
        EXPECT_FALSE(printing->PrintLetters());
    }
    EXPECT_EQ(ReadPdf(Path("test.pdf")).size(), 2);
    EXPECT_EQ(Rows("SELECT count(*) FROM qvn_sent"), 0);
    EXPECT_EQ(HistoryRowCount(), 0);
    // A LogRow of -1 means that this window has no row in the send log yet.
    EXPECT_EQ(state.LogRow, -1);
    EXPECT_TRUE(editor.Letter().IsModified());

    // A printer that cannot take the job: the error is told, nothing is recorded on a member, the letter stays
    // unsaved, and the label side says the same.
    PrintTo(Path("missing/folder/out.pdf"));
    prompts.Expect("An error was encountered printing your letters: The file");
    // Passing a run skips the range dialog, so none is scripted. A default run leaves both ends
    // open and covers the whole list.
    EXPECT_FALSE(printing->PrintLetters(LetterPrintRun{}));
    EXPECT_EQ(HistoryRowCount(), 0);
    EXPECT_TRUE(editor.Letter().IsModified());

    // A letter with neither text nor fields is refused.
    editor.Letter().Clear();
    prompts.Expect("You have not entered any text for this letter.");
    // No range dialog is scripted either, as the empty letter is refused before one is shown.
    EXPECT_FALSE(printing->PrintLetters());
}

TEST_F(LetterPrintingTest, ARangeByNameThatEndsBeforeItStartsPrintsNothing)
{
    AddMembers({"Ann Lee", "Bob Ray", "Cy Dunn"});
    WriteLetter();
    Open(false, Path("range.pdf"));
    TRecipientChooser& chooser = recipients.Chooser();
    // The chooser walks by address: Ann, Bob, Cy. From Cy to Bob, Bob comes first.
    prompts.Expect("You have reached your finishing address before your starting address was found!");
    // An extent by name matches a full name or an address, whatever the case: the start is a name
    // in small letters, the finish an address partly in capitals.
    EXPECT_FALSE(printing->PrintLetters({.Start = {PrintExtentKind::FullName, 0, "cy dunn"},
                                         .Finish = {PrintExtentKind::FullName, 0, "BOBRAY@example.org"}}));
    // The range is found to be wrong before the printer is started, so not even an empty file is
    // left behind.
    EXPECT_FALSE(QFile::exists(Path("range.pdf")));

    // From Bob to the end is inclusive at both ends.
    EXPECT_TRUE(printing->PrintLetters(
        {.Start = {PrintExtentKind::Number, 1, {}}, .Finish = {PrintExtentKind::FullName, 0, "Cy Dunn"}}));
    // Numbers count from zero, so a start of 1 is Bob. With Cy as the finish that makes two pages,
    // and Ann is passed over.
    const QList<PdfPage> pages = ReadPdf(Path("range.pdf"));
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].Text().contains("Bob Ray"));
    EXPECT_TRUE(pages[1].Text().contains("Cy Dunn"));
    // The chooser is left on the last recipient printed, Cy at index 2, and not one past the end.
    EXPECT_EQ(chooser.CurrentIndex(), 2);

    prompts.Expect("The address you specified from which to start printing was not found.");
    EXPECT_FALSE(printing->PrintLetters({.Start = {PrintExtentKind::FullName, 0, "Nobody"}}));
}

TEST_F(LetterPrintingTest, LabelsFillTheSheetsOfOneJobEachNameInsideItsCell)
{
    QStringList names;
    // The number is padded to two digits, as in Person01, because the walk is by address and
    // labelperson10 would otherwise sort before labelperson2.
    for (int n = 1; n <= 30; ++n)
        names << QString("Label Person%1").arg(n, 2, 10, QChar('0'));
    AddMembers(names);
    QTextCursor body(&editor.Letter().Body());
    InsertMergeField(body, "%FullName%");
    body.insertBlock();
    InsertMergeField(body, "%Company%");  // empty for everybody: its paragraph goes
    body.insertBlock();
    body.insertText("Leeds");
    Open(true, Path("labels.pdf"));
    panel->findChild<QPlainTextEdit*>("edtReturnAddress")->setPlainText("The List, 1 Mill Lane");
    const LabelDefinition sheet = panel->Current();
    // The arithmetic below relies on 2 x 7 = 14 labels to a sheet, so the test stops here if the
    // default sheet is another one.
    ASSERT_EQ(sheet.Name, "A4, 2 x 7 Labels");
    ASSERT_EQ(sheet.ReturnText, "The List, 1 Mill Lane");

    {
        const ExpectedDialog dialog(RangeDialog());
        EXPECT_TRUE(printing->PrintLetters());
    }
    const QList<PdfPage> pages = ReadPdf(Path("labels.pdf"));
    // 30 labels at 14 to a sheet fill two sheets and put 2 labels on a third.
    ASSERT_EQ(pages.size(), 3);
    // A4 measured in points: 210 mm is about 595.3 and 297 mm about 841.9.
    EXPECT_NEAR(pages[0].Width, 595.3, 1);
    EXPECT_NEAR(pages[0].Height, 841.9, 1);
    for (int n = 0; n < 30; ++n) {
        const QString word = QString("Person%1").arg(n + 1, 2, 10, QChar('0'));
        const PdfPage& page = pages[n / 14];
        // Labels fill the sheets in order: n = 29 falls on page 29 / 14 = 2, in cell 29 % 14 = 1,
        // the second cell of the third sheet.
        const QRectF cell = LabelPrintableTwips(sheet, n % 14);
        // A point is 20 twips, so dividing by 20 brings the cell into the units of the PDF page.
        const QRectF points(cell.x() / 20, cell.y() / 20, cell.width() / 20, cell.height() / 20);
        int found = 0;
        for (const PdfWord& printed : page.Words)
            if (printed.Text == word) {
                ++found;
                // The cell is widened by one point on each side to allow for rounding.
                EXPECT_TRUE(points.adjusted(-1, -1, 1, 1).contains(QPointF(printed.X, printed.Y)))
                    << word.toStdString() << " at " << printed.X << ", " << printed.Y;
            }
        // Exactly one: 0 would mean a lost label, 2 the same recipient printed twice.
        EXPECT_EQ(found, 1) << word.toStdString();
    }
    // The return address heads every label.
    for (int page = 0; page < pages.size(); ++page)
        EXPECT_EQ(pages[page].Text().count("1 Mill Lane"), page < 2 ? 14 : 2) << page;
    EXPECT_EQ(History(HistoryCode::AdminPrintedLabelForMember), 30);
    EXPECT_EQ(History(HistoryCode::AdminPrintedLabelsForList), 1);
    EXPECT_TRUE(editor.Letter().PlainText().contains("%FullName%")) << "the template keeps its fields";

    // A page as a picture, to look at.
    QProcess::execute("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", Path("labels.pdf"),
                                   Screenshot("label-page")});
}

TEST_F(LetterPrintingTest, ASheetWithoutRoomIsNotAppliedAndPrintsNothing)
{
    AddMembers({"Ann Lee"});
    QTextCursor body(&editor.Letter().Body());
    InsertMergeField(body, "%FullName%");
    Open(true, Path("none.pdf"));
    (new QVBoxLayout(&frame))->addWidget(panel.get());
    WindowDriver driver(frame);
    const LabelDefinition before = panel->Current();
    const LetterPageSetup page = editor.Letter().Page;
    // The panel sets the editor's page to the size of one label, which is why the page is used
    // below to see whether a sheet was applied.
    EXPECT_EQ(page, LabelPageSetup(before));

    // A label width of 0 changes nothing.
    driver.Type("edtLabelWidth", "0");
    // The Return key commits the typed value; the checks that follow depend on it.
    driver.PressOn("edtLabelWidth", Qt::Key_Return);
    EXPECT_EQ(panel->Current(), before);
    EXPECT_NEAR(driver.Find<QDoubleSpinBox>("edtLabelWidth").value(), LabelWidth(before), 0.01);
    SaveScreenshot(frame, Screenshot("label-sheet-panel.png"));

    // Margins wider than the sheet: the editor keeps its label, and neither the print nor the preview run.
    driver.Type("edtMarginLeft", "11");
    driver.PressOn("edtMarginLeft", Qt::Key_Return);
    // The sheet is 21 cm wide, so a left margin of 11 still leaves 10 cm and is applied. A right
    // margin of 11 as well makes 22, more than the whole width.
    const LetterPageSetup narrow = editor.Letter().Page;
    EXPECT_NE(narrow, page);
    driver.Type("edtMarginRight", "11");
    driver.PressOn("edtMarginRight", Qt::Key_Return);
    EXPECT_FALSE(panel->Fits());
    EXPECT_TRUE(driver.Find<QLabel>("lblNoRoom").isVisible());
    // The editor keeps the page of the last sheet that fitted, the one with only the left margin
    // changed.
    EXPECT_EQ(editor.Letter().Page, narrow);
    SaveScreenshot(frame, Screenshot("label-sheet-panel-no-room.png"));
    prompts.Expect("Your labels do not fit on this sheet");
    EXPECT_FALSE(printing->PrintLetters());
    prompts.Expect("Your labels do not fit on this sheet");
    // Preview also returns false after a normal run, so it is the expected prompt that shows the
    // refusal, not this result.
    EXPECT_FALSE(printing->Preview());
    EXPECT_FALSE(QFile::exists(Path("none.pdf")));
    EXPECT_EQ(HistoryRowCount(), 0);
}

/// Keeps the text of each label.
class RecordedLabels : public LabelTarget {
public:
    QStringList Texts;
    // GenerateLabels calls this for each merged label in printing order, so the texts can be
    // checked without a printer or a PDF.
    void AddLabel(const LetterDocument& label) override { Texts << label.PlainText(); }
};

TEST_F(LetterPrintingTest, EachLabelDrawsOneRandomValueForAllItsFieldsAndTheFirstSheetsCanBeLimited)
{
    QStringList names;
    for (int n = 1; n <= 20; ++n)
        names << QString("Label Person%1").arg(n, 2, 10, QChar('0'));
    AddMembers(names);
    QTextCursor body(&editor.Letter().Body());
    InsertMergeField(body, "%Random:1000000%");
    body.insertText(" ");
    InsertMergeField(body, "%Random:1000000%");
    body.insertText(" ");
    InsertMergeField(body, "%FullName%");
    Open(true, Path("unused.pdf"));
    // Called directly because this test goes straight to GenerateLabels and not through
    // PrintLetters. It fills state.UsedFields, where a field used twice in the text is listed
    // once.
    printing->CollectLetterFields();
    EXPECT_EQ(state.UsedFields, (QStringList{"%FullName%", "%Random:1000000%"}));

    RecordedLabels all;
    // A named variable and not a temporary, because the run reports back through it: the Preview
    // mark is read again after the limited run below.
    LabelGeneration everything{.NoHistory = true};
    ASSERT_TRUE(printing->GenerateLabels(panel->Current(), everything, all));
    ASSERT_EQ(all.Texts.size(), 20);
    QSet<QString> draws;
    for (int n = 0; n < all.Texts.size(); ++n) {
        const QStringList words = all.Texts[n].split(' ');
        // A label reads like "123 123 Label Person01": two draws, then the name in two words, so
        // word 3 is the one that tells the recipient.
        ASSERT_EQ(words.size(), 4) << all.Texts[n];
        EXPECT_EQ(words[0], words[1]) << "one draw for the label";
        EXPECT_EQ(words[3], QString("Person%1").arg(n + 1, 2, 10, QChar('0')));
        draws << words[0];
    }
    // Two labels may draw the same number by chance, so the test asks only for more than one value
    // and not for 20 different ones.
    EXPECT_GT(draws.size(), 1) << "a draw for each label";

    // A test of one label page: one sheet of 2 x 7, and the preview mark stays set as the run stopped short.
    RecordedLabels firstSheet;
    LabelGeneration limited{.Preview = true, .SheetLimit = 1, .NoHistory = true};
    ASSERT_TRUE(printing->GenerateLabels(panel->Current(), limited, firstSheet));
    // One sheet holds 14 labels, so the run stops there although 20 members are waiting.
    EXPECT_EQ(firstSheet.Texts.size(), 14);
    EXPECT_TRUE(limited.Preview);
    EXPECT_EQ(HistoryRowCount(), 0);
    // The mark for a run in progress is cleared even when the sheet limit ended the run early.
    EXPECT_FALSE(state.Generating);

    // A printer that fails is told as a printing error before any label is recorded on its member.
    PrintTo(Path("missing/folder/labels.pdf"));
    prompts.Expect("An error was encountered printing your labels: The file");
    EXPECT_FALSE(printing->PrintLabels(LetterPrintRun{}));
    EXPECT_EQ(HistoryRowCount(), 0);
}

TEST_F(LetterPrintingTest, TheSheetListIsChosenFromChangedAndKeptInTheFile)
{
    Open(true, Path("unused.pdf"));
    (new QVBoxLayout(&frame))->addWidget(panel.get());
    WindowDriver driver(frame);
    driver.Pick("cmbLabel", "Letter, 2 x 7 Labels");
    EXPECT_FALSE(panel->UseInches()) << "the sheet is read into the panel's unit";
    EXPECT_NEAR(panel->Current().SheetWidth, 8.5 * 2.54, 1e-4);
    EXPECT_EQ(driver.Find<QComboBox>("cmbPaperSize").currentText(), "Letter / ANSI A");
    // A named paper size settles the sheet's width, so the width cannot be typed while one is
    // chosen.
    EXPECT_FALSE(driver.Find<QDoubleSpinBox>("edtSheetWidth").isEnabled());

    driver.Pick("cmbUnit", "Inches");
    EXPECT_TRUE(panel->UseInches());
    EXPECT_NEAR(panel->Current().SheetWidth, 8.5, 1e-4);
    driver.Type("spnColumns", "3");
    driver.PressOn("spnColumns", Qt::Key_Return);
    // The sheet's name follows its layout: changing 2 columns to 3 renames the selected sheet.
    EXPECT_EQ(panel->SelectedLabelName(), "Letter, 3 x 7 Labels");
    driver.Find<QPlainTextEdit>("edtReturnAddress").setPlainText("The List, 1 Mill Lane");
    // Entering an address ticks the box by itself.
    EXPECT_TRUE(driver.Find<QCheckBox>("chkReturnAddress").isChecked());
    EXPECT_EQ(panel->ReturnText(), "The List, 1 Mill Lane");

    // A margin typed in keeps the sheet's own sizes, which the other fields show rounded.
    driver.Pick("cmbLabel", "A4, 2 x 7 Labels");
    driver.Type("edtMarginTop", "0.5");
    driver.PressOn("edtMarginTop", Qt::Key_Return);
    EXPECT_FLOAT_EQ(panel->Current().MarginTop, 0.5f);
    // The panel is still in inches, so the sheet's 21 cm are converted. The left margin of 0.5 cm
    // is about 0.19685 inches; a value read back from a field showing 0.20 would miss the
    // tolerance of 1e-5.
    EXPECT_NEAR(panel->Current().SheetWidth, 21 / 2.54, 1e-5);
    EXPECT_NEAR(panel->Current().MarginLeft, 0.5 / 2.54, 1e-5);

    prompts.Expect("Delete the label type, A4, 2 x 7 Labels?", Answer::Yes);
    driver.Click("btnDelete");
    EXPECT_EQ(panel->SheetLines().size(), 1);
    panel->Save();
    QStringList saved;
    // Read back from the file and not from the panel, so that what Save wrote is what gets
    // checked.
    LoadLabelSheets(LabelSheetsFileName(), saved, true);
    QStringList names;
    for (const QString& line : saved)
        names << LabelSheetLineName(line);
    // The layout with 3 columns tried above is not in the file, and neither is the deleted A4
    // sheet.
    EXPECT_EQ(names, (QStringList{"Letter, 2 x 7 Labels"})) << "the chosen sheet, the Letter one, is kept once";
}

TEST_F(LetterPrintingTest, ThePreviewShowsTenSheetsOfLabelsUntilAllAreAskedFor)
{
    QStringList names;
    for (int n = 1; n <= 12; ++n)
        names << QString("Label Person%1").arg(n, 2, 10, QChar('0'));
    AddMembers(names);
    QTextCursor body(&editor.Letter().Body());
    InsertMergeField(body, "%FullName%");
    Open(true, Path("preview.pdf"));
    (new QVBoxLayout(&frame))->addWidget(panel.get());
    WindowDriver driver(frame);
    driver.Type("spnColumns", "1");
    driver.PressOn("spnColumns", Qt::Key_Return);
    driver.Type("spnRows", "1");
    driver.PressOn("spnRows", Qt::Key_Return);
    // With one label to a sheet, the preview's limit of ten sheets is also a limit of ten labels.
    ASSERT_EQ(panel->LabelsPerSheet(), 1);

    const ExpectedDialog dialog([&](WindowDriver& preview) {
        const QString before = preview.Find<QTextEdit>("wpPreview").toPlainText();
        EXPECT_TRUE(before.contains("Label Person10")) << before;
        EXPECT_FALSE(before.contains("Label Person11")) << before;
        const QListWidget& statistics = preview.Find<QListWidget>("lbxStatistics");
        ASSERT_EQ(statistics.count(), 2);
        // The estimates cover all 12 labels and sheets, although only ten are shown so far.
        EXPECT_EQ(statistics.item(0)->text(), "Labels (Estimated): |12");
        EXPECT_EQ(statistics.item(1)->text(), "Printed Pages (Estimated): |12");
        preview.Click("btnShowAllLabels");
        EXPECT_TRUE(preview.Find<QTextEdit>("wpPreview").toPlainText().contains("Label Person12"));
        EXPECT_FALSE(preview.Find<QPushButton>("btnShowAllLabels").isVisible());
        SaveScreenshot(preview.Window(), Screenshot("label-preview.png"));
        preview.Click("btnClose");
    });
    EXPECT_FALSE(printing->Preview());
    EXPECT_EQ(HistoryRowCount(), 0) << "a preview records nothing";
}

TEST_F(LetterPrintingTest, TheLetterPreviewShowsEachRecipientsLetter)
{
    AddMembers({"Ann Lee", "Bob Ray"});
    WriteLetter();
    // A picture beside the text, and the recipient in the footer.
    QTextCursor body(&editor.Letter().Body());
    // A new cursor starts at the beginning of the document, so it is moved to the end; otherwise
    // the picture would land before "Dear".
    body.movePosition(QTextCursor::End);
    QImage red(24, 24, QImage::Format_RGB32);
    red.fill(Qt::red);
    QTextImageFormat picture;
    // The picture is stored in the document under the name returned here, and the image format
    // refers to it only by that name.
    picture.setName(AddLetterPicture(editor.Letter().Body(), {}, red));
    picture.setProperty(LetterFormat::ObjectPositionMode, int(ObjectPosition::Paragraph));
    picture.setProperty(LetterFormat::ObjectWrapMode, int(ObjectWrap::BesideText));
    body.insertImage(picture);
    QTextCursor footer(&editor.Letter().Footer());
    footer.movePosition(QTextCursor::End);
    footer.insertText(" for %FullName%");
    Open(false, Path("unused.pdf"));
    const ExpectedDialog dialog([&](WindowDriver& preview) {
        // The letter's pages, laid out as the editor and the printer lay them out.
        WordProcessor& pages = preview.Find<WordProcessor>("wpLetterPages");
        EXPECT_TRUE(pages.isVisible());
        EXPECT_FALSE(preview.Find<QTextEdit>("wpPreview").isVisible());
        EXPECT_TRUE(pages.isReadOnly());
        // Reads the text afresh at each call, since btnNext puts another recipient's letter into
        // the same widget.
        const auto shown = [&] { return pages.Letter().PlainText(); };
        EXPECT_TRUE(shown().startsWith("Dear Ann Lee,")) << shown();
        EXPECT_EQ(pages.Letter().Header().toPlainText(), "Spring Letter");
        EXPECT_EQ(pages.Letter().Footer().toPlainText(), "Kind regards for Ann Lee");
        EXPECT_EQ(MergeFieldNames(pages.Letter().Body()), QStringList()) << "what shows is text, not fields";
        const QImage view = pages.viewport()->grab().toImage();
        int red = 0;
        // Counts pixels of pure red in the visible part of the page. One is enough, as drawing may
        // blend the picture's edges with the background.
        for (int y = 0; y < view.height(); ++y)
            for (int x = 0; x < view.width(); ++x)
                red += view.pixelColor(x, y) == QColor(Qt::red);
        EXPECT_GT(red, 0) << "the picture beside the text shows";
        // The text, for saving, holds the three parts.
        const QString text = preview.Find<QTextEdit>("wpPreview").toPlainText();
        // The header comes first, then the body, then the footer, joined into one plain text.
        EXPECT_TRUE(text.startsWith("Spring Letter\nDear Ann Lee,")) << text;
        EXPECT_TRUE(text.endsWith("Kind regards for Ann Lee")) << text;
        preview.Click("btnNext");
        EXPECT_TRUE(shown().startsWith("Dear Bob Ray,")) << shown();
        // Two recipients with a letter of one page each make 2, whichever letter is being shown.
        EXPECT_EQ(preview.Find<QListWidget>("lbxStatistics").item(1)->text(), "Printed Pages (Estimated): |2");
        SaveScreenshot(preview.Window(), Screenshot("letter-preview.png"));
        preview.Click("btnClose");
    });
    EXPECT_FALSE(printing->Preview());
}

}  // namespace
