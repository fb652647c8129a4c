/*
 * Tests the free functions that print lines, search and save text controls, and adjust tree items.
 * Printed output goes to a PDF that the system's pdftotext and pdffonts read back, so the printing
 * tests need those tools. The saving tests put a recording file chooser in place of the usual
 * prompts, which lets them check both what was asked and what was written. Searches build on each
 * other, because each one starts from the selection that the previous one left.
 */
#include "tests/ui/support/window_test.h"
#include "ui/controls/text_control_helpers.h"

#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

/// Runs one of the PDF tools of the system on a file and gives what it printed.
QString PdfTool(const QString& tool, const QString& file)
{
    QProcess process;
    // The final "-" makes pdftotext write to standard output instead of a file, and -layout keeps
    // the lines placed as on the page. The other tool, pdffonts, needs only the file.
    process.start(tool, tool == "pdftotext" ? QStringList{"-layout", file, "-"} : QStringList{file});
    // A tool that does not start or finish in time gives an empty text. Split into lines that is
    // one entry, so the check for five lines stops the printing test before it reads past the end.
    if (!process.waitForFinished(30000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

/// Keeps the file choices that were asked for, and answers them with one file.
class RecordedFileChoice : public ScriptedPrompts {
public:
    // An empty answer stands for a cancelled choice.
    QString Answer;
    QList<FileChoice> Choices;

    QString ChooseFileToSave(const FileChoice& choice) override
    {
        Choices.append(choice);
        return Answer;
    }
};

}  // namespace

class TextControlHelpers : public ProgramTest {
protected:
    QString PrintToPdf(const QStringList& lines, const QString& title)
    {
        // Repeated calls in a test write to the same path, so a print has to be examined before
        // the next one replaces it.
        const QString file = Path("print.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        QFont font("DejaVu Sans", 11);
        PrintLines(printer, lines, font, title);
        return file;
    }
};

TEST_F(TextControlHelpers, PrintsTheTitleInBoldThenAnEmptyLineThenEachLine)
{
    const QString file = PrintToPdf({"First line", "", "Third line"}, "Monthly Report");
    const QStringList printed = PdfTool("pdftotext", file).split('\n');
    // Five entries are read below: the title, the empty line after it and the three lines given.
    ASSERT_GE(printed.size(), 5) << printed.join('\n').toStdString();
    EXPECT_EQ(printed[0].trimmed(), "Monthly Report");
    EXPECT_EQ(printed[1].trimmed(), "");
    EXPECT_EQ(printed[2].trimmed(), "First line");
    EXPECT_EQ(printed[3].trimmed(), "");
    EXPECT_EQ(printed[4].trimmed(), "Third line");
    EXPECT_TRUE(PdfTool("pdffonts", file).contains("Bold")) << "the title is bold";

    const QString untitled = PrintToPdf({"Only line"}, "");
    EXPECT_EQ(PdfTool("pdftotext", untitled).trimmed(), "Only line");
    // The same font without a title brings in no bold face, so the bold found above came from the
    // title.
    EXPECT_FALSE(PdfTool("pdffonts", untitled).contains("Bold"));
}

TEST_F(TextControlHelpers, PrintsALongTextOnAsManyPagesAsItTakes)
{
    QStringList lines;
    for (int i = 1; i <= 200; ++i)
        lines.append(QString("Line %1").arg(i));
    const QString file = PrintToPdf(lines, "Log");
    const QString text = PdfTool("pdftotext", file);
    // pdftotext ends each page with a form feed, so two of them mean at least two pages.
    EXPECT_GE(text.count('\f'), 2) << "pages";
    EXPECT_TRUE(text.contains("Line 1\n") && text.contains("Line 200")) << text.toStdString();
}

TEST_F(TextControlHelpers, FindsFromTheStartOrAfterTheSelection)
{
    QTextEdit control;
    control.setPlainText("Anna met anna and Annabel.");
    // The three flags are, in order, search from the start, match case and whole words only. The
    // matches lie at 0, 9 and 18, the last one inside "Annabel".
    EXPECT_TRUE(FindInTextControl(control, "anna", true, false, false));
    EXPECT_EQ(control.textCursor().selectionStart(), 0);
    EXPECT_TRUE(FindInTextControl(control, "anna", false, false, false));
    EXPECT_EQ(control.textCursor().selectionStart(), 9);
    EXPECT_TRUE(FindInTextControl(control, "anna", false, false, false));
    EXPECT_EQ(control.textCursor().selectionStart(), 18);
    EXPECT_EQ(control.textCursor().selectedText(), "Anna");
    // After the match at 18 nothing is left, and the search beeps instead of wrapping round to the
    // start.
    EXPECT_FALSE(FindInTextControl(control, "anna", false, false, false));
    EXPECT_EQ(prompts.Beeps, 1);

    // Searching from the start with case matched passes over "Anna" at 0 and stops at 9.
    EXPECT_TRUE(FindInTextControl(control, "anna", true, true, false));
    EXPECT_EQ(control.textCursor().selectionStart(), 9) << "match case";
    // The search goes on from the match at 9, where only "Annabel" still contains the text, and
    // that is not a whole word.
    EXPECT_FALSE(FindInTextControl(control, "Anna", false, false, true)) << "whole words skip Annabel";
    EXPECT_EQ(prompts.Beeps, 2);
}

TEST_F(TextControlHelpers, FindsNothingFromTheEndOfAPlainText)
{
    QPlainTextEdit control("some text");
    control.moveCursor(QTextCursor::End);
    EXPECT_FALSE(FindInTextControl(control, "text", false, false, false));
    EXPECT_EQ(prompts.Beeps, 1);
}

TEST_F(TextControlHelpers, SavesPlainOrRichTextToTheChosenFile)
{
    // The recording chooser has to be in place before the first save, which asks it for the file.
    auto& choices = Provide<Prompts, RecordedFileChoice>();
    QPlainTextEdit plain("one\ntwo");
    choices.Answer = Path("notes.txt");
    EXPECT_EQ(SaveTextControlToFile(plain, "Save Log", "log.txt"), Path("notes.txt"));
    EXPECT_EQ(ReadFile(Path("notes.txt")), "one\ntwo");
    // A plain text control offers only the text format; the rich one below offers RTF as well.
    EXPECT_EQ(choices.Choices.last().Filter, "Text File (*.txt)|*.txt");
    EXPECT_EQ(choices.Choices.last().SuggestedName, "log.txt");

    QTextEdit rich;
    rich.setPlainText("Caf\u00e9 {x}\nline");
    choices.Answer = Path("notes.rtf");
    EXPECT_EQ(SaveTextControlToFile(rich, "Save", ""), Path("notes.rtf"));
    EXPECT_EQ(choices.Choices.last().Filter, "Text File (*.txt)|*.txt|Rich Text File (*.rtf)|*.rtf");
    const QByteArray rtf = ReadFile(Path("notes.rtf"));
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    // The accented letter is character 233, written as a Unicode escape with "?" as the substitute
    // for readers that lack it. Braces are RTF syntax and need a backslash, and the line break
    // becomes \par.
    EXPECT_TRUE(rtf.contains("Caf\\u233?") && rtf.contains("\\{x\\}\\par")) << rtf.toStdString();

    choices.Answer.clear();
    EXPECT_EQ(SaveTextControlToFile(plain, "Save", ""), "") << "cancelled";
}

TEST_F(TextControlHelpers, AFileThatCannotBeWrittenIsReported)
{
    auto& choices = Provide<Prompts, RecordedFileChoice>();
    // The folders do not exist, so the file cannot be opened. The caller gets the same empty
    // result as after a cancel, and only the message tells the two apart.
    choices.Answer = Path("missing/folder/notes.txt");
    choices.Expect("An error was encountered saving your text: ");
    QPlainTextEdit plain("text");
    EXPECT_EQ(SaveTextControlToFile(plain, "Save", ""), "");
}

TEST_F(TextControlHelpers, TreeItemsGetBoldTextAHeightAndAllOfThemSelected)
{
    QTreeWidget tree;
    tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* top = new QTreeWidgetItem(&tree, {"Groups"});
    auto* child = new QTreeWidgetItem(top, {"News"});
    new QTreeWidgetItem(&tree, {"Other"});

    SetTreeItemHeight(tree, 30);
    EXPECT_EQ(TreeItemHeight(tree), 0) << "before the tree is shown";
    WindowDriver window(tree);
    // Once the tree is shown, a height of 0 brings back the standard 16 and does not collapse the
    // rows.
    SetTreeItemHeight(tree, 0);
    EXPECT_EQ(TreeItemHeight(tree), 16);
    SetTreeItemHeight(tree, 40);
    EXPECT_EQ(tree.visualItemRect(top).height(), 40);

    SetTreeNodeBold(child, true);
    EXPECT_TRUE(child->font(0).bold());
    // A null item must be accepted and ignored.
    SetTreeNodeBold(nullptr, true);

    // The three are Groups, News and Other; selecting News must not expand its parent. Extended
    // selection, set above, is what allows more than one selected item.
    SelectAllTreeNodes(tree);
    EXPECT_FALSE(top->isExpanded());
    EXPECT_EQ(tree.selectedItems().size(), 3) << "also the items of a collapsed branch";
}
