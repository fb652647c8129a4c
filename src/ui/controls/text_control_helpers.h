#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QFont;
class QPlainTextEdit;
class QPrinter;
class QTextEdit;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// Printing, searching and saving the text of a text box, and small helpers of tree views.

/// The name of a print job without a title of its own.
inline constexpr auto kDefaultPrintJobName = "Quorvane Document";

/// Prints lines as plain text in the font: a title that is not empty first, in bold, and an empty line after it;
/// then one printed line for each line, on as many pages as it takes. Raises EError when the printer cannot start.
void PrintLines(QPrinter& printer, const QStringList& lines, const QFont& font, const QString& title);
/// The same with lines that come one by one, for a text too long to hold: nextLine gives false after the last.
void PrintLines(QPrinter& printer, const std::function<bool(QString& line)>& nextLine, const QFont& font,
                const QString& title);
/// Prints the text box's lines on the default printer, in the box's font.
void PrintMemoLines(const QPlainTextEdit& control, const QString& title);
void PrintMemoLines(const QTextEdit& control, const QString& title);
/// Asks which printer to use and prints there; false when the user cancelled.
bool PrintTextWithSetup(const QPlainTextEdit& control, QWidget* owner, const QString& title);
bool PrintTextWithSetup(const QTextEdit& control, QWidget* owner, const QString& title);

/// Finds the text from the start, or else from the end of the selection, and selects it and focuses the box. Beeps
/// and gives false when it is not there.
bool FindInTextControl(QTextEdit& control, const QString& text, bool fromStart, bool matchCase, bool wholeWord);
bool FindInTextControl(QPlainTextEdit& control, const QString& text, bool fromStart, bool matchCase, bool wholeWord);

/// Asks for a file and saves the text there: a plain-text box as text, a rich-text box as text or, in a ".rtf" file,
/// as rich text. The file name; empty when the user cancelled or the file could not be written (the user is told).
QString SaveTextControlToFile(const QPlainTextEdit& control, const QString& dialogTitle, const QString& suggestedFile);
QString SaveTextControlToFile(const QTextEdit& control, const QString& dialogTitle, const QString& suggestedFile);

/// Shows one item's text in bold, or not; nothing for no item.
void SetTreeNodeBold(QTreeWidgetItem* item, bool bold);
/// Selects every item, also those of collapsed branches.
void SelectAllTreeNodes(QTreeWidget& tree);
/// Gives every row the height, 16 for one that is not positive, yet never less than the text needs. Nothing before
/// the tree is shown for the first time.
void SetTreeItemHeight(QTreeView& tree, int height);
/// The height that SetTreeItemHeight gave; 0 when it was not set.
int TreeItemHeight(const QTreeView& tree);
