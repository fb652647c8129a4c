/*
 * Offers free functions for text boxes and tree views. Printing ends in the PrintLines overload
 * that pulls its lines from a callback; the list overload wraps its list in one, and the text box
 * functions first copy their document into a list. The QTextEdit and QPlainTextEdit variants of
 * searching and saving share FindIn and SaveText and differ only in the rich text choice. Row
 * heights live in a delegate installed on the tree, where TreeItemHeight reads them back.
 */
#include "ui/controls/text_control_helpers.h"

#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/hourglass.h"
#include "foundation/prompts.h"

#include <QFileInfo>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeView>
#include <QTreeWidget>

#include <functional>

namespace {

// Gives one entry per block, that is per paragraph; a line that the box merely wraps on screen
// stays whole.
QStringList LinesOf(const QTextDocument& document)
{
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        lines.append(block.text());
    return lines;
}

// The dialog stores the user's choices in the printer it was given, so PrintLines must get that
// same object.
bool PrintWithSetup(const QStringList& lines, const QFont& font, QWidget* owner, const QString& title)
{
    QPrinter printer;
    QPrintDialog dialog(&printer, owner);
    dialog.setObjectName("dlgPrintSetup");
    if (dialog.exec() != QDialog::Accepted)
        return false;
    PrintLines(printer, lines, font, title);
    return true;
}

// A template, because the two text box classes share no base class with these cursor and document
// methods.
template <class Control>
bool FindIn(Control& control, const QString& text, bool fromStart, bool matchCase, bool wholeWord)
{
    QTextDocument::FindFlags flags;
    if (matchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (wholeWord)
        flags |= QTextDocument::FindWholeWords;
    // Starting at the selection's end takes a repeated search past the match it has just selected.
    // The search does not wrap round to the start, and an empty text counts as not found.
    const int from = fromStart ? 0 : control.textCursor().selectionEnd();
    const QTextCursor found = text.isEmpty() ? QTextCursor() : control.document()->find(text, from, flags);
    if (found.isNull()) {
        Beep();
        return false;
    }
    control.setFocus();
    control.setTextCursor(found);
    return true;
}

/// Rich text with the box's text and nothing else: the format that word processors read.
QByteArray PlainTextAsRtf(const QString& text)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Sans;}}\\f0\\fs20 ";
    for (const QChar c : text) {
        const ushort code = c.unicode();
        if (c == '\\' || c == '{' || c == '}')
            rtf += '\\' + QByteArray(1, char(code));
        else if (c == '\n')
            rtf += "\\par\n";
        else if (c == '\t')
            rtf += "\\tab ";
        else if (code >= 0x20 && code < 0x80)
            rtf += char(code);
        else if (code >= 0x20)
            rtf += "\\u" + QByteArray::number(qint16(code)) + '?';
    }
    return rtf + "}\n";
}

QString SaveText(const QString& text, bool richText, const QString& dialogTitle, const QString& suggestedFile)
{
    const QString filter =
        richText ? "Text File (*.txt)|*.txt|Rich Text File (*.rtf)|*.rtf" : "Text File (*.txt)|*.txt";
    // A suggestion with a slash is passed on as a path, one without as a bare name; the other
    // field stays empty.
    const bool folderGiven = suggestedFile.contains('/');
    const QString file = PromptForSaveFile({.Title = dialogTitle,
                                            .Filter = filter,
                                            .InitialPath = folderGiven ? suggestedFile : QString(),
                                            .SuggestedName = folderGiven ? QString() : suggestedFile});
    if (file.isEmpty() || !ConfirmOverwrite(file))
        return {};
    const auto hourglass = ShowHourglass();
    QSaveFile output(file);
    // The suffix of the file decides, not the filter chosen. A box without rich text writes plain
    // text even to "notes.rtf".
    const bool asRtf = richText && QFileInfo(file).suffix().compare("rtf", Qt::CaseInsensitive) == 0;
    // QSaveFile replaces the target only in commit, so a failed open or write leaves an existing
    // file as it was.
    if (!output.open(QIODevice::WriteOnly) || output.write(asRtf ? PlainTextAsRtf(text) : text.toUtf8()) < 0 ||
        !output.commit()) {
        ShowError("An error was encountered saving your text: " + output.errorString());
        return {};
    }
    return file;
}

/// Rows of one height; the text of a row always fits.
class RowHeightDelegate : public QStyledItemDelegate {
public:
    RowHeightDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), Height(height) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // A Height of 10 with a font 15 pixels high gives rows of 15.
        size.setHeight(std::max(Height, option.fontMetrics.height()));
        return size;
    }

    int Height;
};

}  // namespace

void PrintLines(QPrinter& printer, const QStringList& lines, const QFont& font, const QString& title)
{
    // The callback holds this by reference, which works because the other overload uses the
    // callback only until it returns.
    qsizetype next = 0;
    PrintLines(
        printer,
        [&](QString& line) {
            if (next >= lines.size())
                return false;
            line = lines[next++];
            return true;
        },
        font, title);
}

void PrintLines(QPrinter& printer, const std::function<bool(QString& line)>& nextLine, const QFont& font,
                const QString& title)
{
    // Must come before begin, which starts the job under this name.
    printer.setDocName(title.isEmpty() ? QString(kDefaultPrintJobName) : title);
    QPainter painter;
    if (!painter.begin(&printer))
        throw EError("The printer could not be started");
    // Tied to the printer, so that sizes and metrics follow its resolution and not the screen's.
    const QFont textFont(font, painter.device());
    QFont titleFont(textFont);
    titleFont.setBold(true);
    const QRect page = painter.viewport();
    int y = 0;
    const auto printLine = [&](const QString& line, const QFont& lineFont) {
        painter.setFont(lineFont);
        const QFontMetrics metrics(lineFont, painter.device());
        // On a page of 1000 with y at 980, a line of 30 would end at 1010 and goes to a new page.
        // The test for y > 0 lets a line taller than the page print at the top instead of leaving
        // an empty page first.
        if (y > 0 && y + metrics.height() > page.height()) {
            printer.newPage();
            y = 0;
        }
        // drawText expects the baseline, hence the ascent. Nothing is wrapped: a line too long for
        // the page runs past its right edge.
        painter.drawText(0, y + metrics.ascent(), line);
        y += metrics.lineSpacing();
    };
    if (!title.isEmpty()) {
        printLine(title, titleFont);
        printLine({}, textFont);
    }
    // The same string is handed over on each turn, so nextLine must replace its content, not
    // append to it.
    for (QString line; nextLine(line);)
        printLine(line, textFont);
    painter.end();
}

void PrintMemoLines(const QPlainTextEdit& control, const QString& title)
{
    QPrinter printer;
    PrintLines(printer, LinesOf(*control.document()), control.font(), title);
}

void PrintMemoLines(const QTextEdit& control, const QString& title)
{
    QPrinter printer;
    PrintLines(printer, LinesOf(*control.document()), control.font(), title);
}

bool PrintTextWithSetup(const QPlainTextEdit& control, QWidget* owner, const QString& title)
{
    return PrintWithSetup(LinesOf(*control.document()), control.font(), owner, title);
}

bool PrintTextWithSetup(const QTextEdit& control, QWidget* owner, const QString& title)
{
    return PrintWithSetup(LinesOf(*control.document()), control.font(), owner, title);
}

bool FindInTextControl(QTextEdit& control, const QString& text, bool fromStart, bool matchCase, bool wholeWord)
{
    return FindIn(control, text, fromStart, matchCase, wholeWord);
}

bool FindInTextControl(QPlainTextEdit& control, const QString& text, bool fromStart, bool matchCase, bool wholeWord)
{
    return FindIn(control, text, fromStart, matchCase, wholeWord);
}

QString SaveTextControlToFile(const QPlainTextEdit& control, const QString& dialogTitle, const QString& suggestedFile)
{
    return SaveText(control.toPlainText(), false, dialogTitle, suggestedFile);
}

QString SaveTextControlToFile(const QTextEdit& control, const QString& dialogTitle, const QString& suggestedFile)
{
    // Only a box that accepts rich text offers the RTF choice.
    return SaveText(control.toPlainText(), control.acceptRichText(), dialogTitle, suggestedFile);
}

void SetTreeNodeBold(QTreeWidgetItem* item, bool bold)
{
    if (!item)
        return;
    // An item without data reports 0 columns; column 0 still gets the font then.
    for (int column = 0; column < std::max(1, item->columnCount()); ++column) {
        QFont font = item->font(column);
        font.setBold(bold);
        item->setFont(column, font);
    }
}

void SelectAllTreeNodes(QTreeWidget& tree)
{
    QItemSelection selection;
    // One selection of every row, so that the tree tells its listeners once.
    const std::function<void(const QModelIndex&)> addBranch = [&](const QModelIndex& parent) {
        const int rows = tree.model()->rowCount(parent);
        if (rows == 0)
            return;
        // A selection range covers children of one parent only, so each branch adds its own range
        // and then descends into its rows. The check for no rows ends the recursion.
        selection.select(tree.model()->index(0, 0, parent),
                         tree.model()->index(rows - 1, tree.model()->columnCount(parent) - 1, parent));
        for (int row = 0; row < rows; ++row)
            addBranch(tree.model()->index(row, 0, parent));
    };
    addBranch({});
    tree.selectionModel()->select(selection, QItemSelectionModel::Select);
}

void SetTreeItemHeight(QTreeView& tree, int height)
{
    // The height is not remembered here, so a call that comes too early has to be repeated.
    if (!tree.testAttribute(Qt::WA_WState_Created))
        return;
    if (height <= 0)
        height = 16;
    // dynamic_cast, since the delegate has no Q_OBJECT for qobject_cast. A later call changes the
    // height in place; a delegate of another type is replaced.
    if (auto* delegate = dynamic_cast<RowHeightDelegate*>(tree.itemDelegate()))
        delegate->Height = height;
    else
        tree.setItemDelegate(new RowHeightDelegate(height, &tree));
    // Makes the view lay out its rows again with the new size hints.
    tree.doItemsLayout();
}

// Gives the height that was asked for, not the drawn one, which a larger font can raise.
int TreeItemHeight(const QTreeView& tree)
{
    const auto* delegate = dynamic_cast<const RowHeightDelegate*>(tree.itemDelegate());
    return delegate ? delegate->Height : 0;
}
