#pragma once
// The HTML editing and viewing control of the message windows. It is the one class that knows the web engine: the
// engine's view is made on first use, the document's own scripts never run, and our editing script runs in a world
// of its own. Every read is answered at once from a mirror of the document that the script sends after each change.
//
// Calls that change the document go to the engine and come back into the mirror a moment later. A read made while
// a call is still under way waits for it, so that a read after a call sees its result; the signals that arise while
// anyone waits come after the wait, never inside the caller's own code. Loading gives Created (the first time),
// then DocumentReady once the mirror holds the new document; loading is no change, so Changed comes only for edits.
// The document is never altered by being shown: Source() is the control's own serialisation of it, which equals the
// loaded text only in what the engine keeps, so an owner that must send an unedited message as loaded keeps that
// text itself.
//
// The view, an off-the-record profile of its own and the engine's helper process are made on first use;
// PrepareHtmlEngine registers the document scheme before the application object exists. Every load passes one request
// guard (html_documents.h): nothing from the network, local files as the resource policy allows (a stranger's message
// loads only the files listed for it), and no navigation. Our script keeps its own undo history of the exact nodes and
// values that each edit changed, the engine's typing and our commands alike. Spelling marks and the selected picture's
// frame are painted over the view (html_marks.h) and never enter the document.

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QKeyEvent;
class QPrinter;

/// The formatting commands of the control. Each keeps its place on the control's undo stack.
enum class HtmlCommand {
    Bold,
    Italic,
    Underline,
    AlignLeft,
    AlignCenter,
    AlignRight,
    AlignJustify,
    Bullets,
    Numbering,
    Indent,
    Unindent,
    FontName,   ///< value: the family
    FontSize,   ///< value: the HTML font size 1 to 7
    ForeColor,  ///< value: the colour in "#rrggbb"
    BackColor,  ///< value: the colour in "#rrggbb"
    RemoveFormat,
    CreateLink,  ///< value: the address
    Unlink,
    InsertRule,  ///< value: the attributes of the rule, may be empty
    StripBlankLines,
    SelectAll,
};

/// The table commands that our script adds to the engine's own.
enum class TableCommand {
    InsertRowAbove,
    InsertRowBelow,
    InsertColumnLeft,
    InsertColumnRight,
    DeleteRow,
    DeleteColumn,
    DeleteTable,
    MergeRight,  ///< joins the cell with the one on its right
    MergeDown,   ///< joins the cell with the one below
    SplitCell,   ///< undoes a merge: a cell that spans rows or columns becomes single cells again
    InsertCell,  ///< a new cell before the caret's cell in its row
    DeleteCell,  ///< takes the caret's cell out of its row; the last cell takes its row, or its table, along
};

/// What the control tells of the caret and the selection; part of the mirror.
struct HtmlSelectionState {
    bool HasSelection = false;
    QString SelectedText;
    QString SelectedHtml;
    int CaretPosition = 0;  ///< characters of the body's text before the caret
    bool Bold = false, Italic = false, Underline = false;
    bool InBulletList = false, InNumberedList = false;
    int Alignment = 1;  ///< 1 left, 2 centre, 3 right, 4 justify
    QString FontName;
    int FontSize = 0;  ///< HTML font size 1 to 7; 0 when the selection has none or several
    QColor ForeColor;  ///< invalid when unknown
    bool CanUndo = false, CanRedo = false, CanCut = false, CanCopy = false, CanPaste = true;
    bool InTable = false;
    int TableRow = -1, TableColumn = -1;  ///< the caret's cell, 0-based
    bool CellIsMerged = false;            ///< the caret's cell spans more than one row or column
    QString LinkAddress;                  ///< the link at the caret, empty when none
};

/// The picture that a click selected, with the attributes that the picture dialogs edit.
struct HtmlPicture {
    bool Selected = false;
    QString Source;             ///< the src attribute as written
    int Width = 0, Height = 0;  ///< as displayed, in pixels
    QString Alt, Align, Title;
    int Border = -1, HSpace = -1, VSpace = -1;  ///< -1: attribute not set
};

/// The attributes of a table, read back from the table at the caret and written to it.
struct HtmlTableAttributes {
    int Rows = 0, Columns = 0;  ///< written back: rows and columns are added or taken away at the end; 0 keeps them
    QString Width;              ///< "100%", "400" or empty
    int Border = -1, CellPadding = -1, CellSpacing = -1;
    QString Align;  ///< "left", "center", "right" or empty
    QColor BackColor, BorderColor;
    QString Background;  ///< a picture, empty when none
    QString Caption;     ///< empty when none
};

/// The attributes of the cell at the caret.
struct HtmlCellAttributes {
    QString Width, Height;  ///< "50%", "120" or empty
    QString Align;          ///< "left", "center", "right" or empty
    QString VAlign;         ///< "top", "middle", "bottom", "baseline" or empty
    QColor BackColor;
    QString Background;
    bool NoWrap = false;
    QColor BorderColor;
};

/// What the clipboard held when the user pasted into the document; the control pastes nothing by itself.
struct HtmlPasteRequest {
    QString Html;  ///< the fragment as the clipboard gave it
    QString Text;
    bool HasImage = false;
    QImage Image;  ///< the clipboard's picture when HasImage
};

/// Which outside resources a document may load. A message written here loads its local files; one that came from a
/// stranger loads only the files that it carried.
enum class HtmlResourcePolicy {
    LocalFiles,       ///< local files and in-document data; no network
    OnlyListedFiles,  ///< only the files of SetAllowedFiles
};

/// Prepares the web engine for the program; main() calls it before the application object exists.
void PrepareHtmlEngine();

class HtmlControl : public QWidget {
    Q_OBJECT
public:
    explicit HtmlControl(QWidget* parent = nullptr);
    ~HtmlControl() override;

    /// The engine's view is made on the first call of anything that needs it, or here.
    void EnsureCreated();
    bool IsCreated() const;
    /// The document is loaded and the mirror holds it.
    bool IsDocumentReady() const;
    /// Processes events, but no user input, until every call made so far has come back into the mirror and the
    /// document has loaded, or the time-out has passed. False on a time-out.
    bool WaitForMirror(int timeoutMs = 5000);

    // Loading and saving. Loading replaces the whole document and its undo history; the text may be of any size.
    // The base folder resolves relative pictures; a file's own folder is its base. Setting another base folder
    // shows the document again under it, which gives another DocumentReady. What a document may load follows the
    // resource policy, which is set before loading; nothing ever comes from the network.
    void LoadHtml(const QString& html, const QString& baseFolder = {});
    bool LoadFile(const QString& fileName);
    /// A file that was opened and not edited is written back byte for byte; otherwise the source, in UTF-8 or, for
    /// a document of another character set, with every character beyond ASCII as a character reference.
    bool SaveToFile(const QString& fileName) const;

    // The mirror.
    QString Source() const;  ///< the document serialised, doctype included, without anything of ours
    QString BodyText() const;
    QString Title() const;
    QString CharSet() const;                  ///< the document's own character set, empty when it names none
    QString DefaultCharSet() const;           ///< "utf-8"
    void SetCharSet(const QString& charSet);  ///< writes it into the document's head; empty removes it
    QString BaseFolder() const;
    void SetBaseFolder(const QString& folder);
    HtmlSelectionState Selection() const;
    HtmlPicture SelectedPicture() const;
    HtmlTableAttributes TableAtCaret() const;
    HtmlCellAttributes CellAtCaret() const;  ///< empty when the caret is in no cell
    /// Every picture of the document in its order, with its displayed size; none is selected by this.
    QList<HtmlPicture> Pictures() const;
    /// Selects the picture of that place in Pictures(), as a click does; false when there is none.
    bool SelectPicture(int index);
    /// An attribute of the document's body ("background", "bgcolor"), empty when it has none.
    QString BodyAttribute(const QString& name) const;
    void SetBodyAttribute(const QString& name, const QString& value);  ///< an empty value removes it

    // Editing. Each is undoable like typing, and Undo and Redo (and their keys) cover typing and commands alike.
    // ReplaceSelection with an empty text deletes the selection, such as a selected picture.
    void InsertHtml(const QString& html);
    void InsertText(const QString& text);
    void ReplaceSelection(const QString& html);
    void SetCaretPosition(int position);  ///< in characters of the body's text; beyond the end goes to the end
    void MoveCaretToEnd();
    void Exec(HtmlCommand command, const QString& value = {});
    bool IsEnabled(HtmlCommand command) const;
    void ExecTable(TableCommand command);
    bool IsEnabled(TableCommand command) const;
    /// A new table of the rows, columns, caption and attributes given, every cell with the cell's attributes; the
    /// caret goes into its first cell.
    void InsertTable(const HtmlTableAttributes& table, const HtmlCellAttributes& cells = {});
    void SetTableAttributes(const HtmlTableAttributes& attributes);
    void SetCellAttributes(const HtmlCellAttributes& attributes);
    void SetPictureAttributes(const HtmlPicture& picture);
    /// The control's own picture properties dialog for the selected picture; true when the user changed it.
    bool ShowPictureProperties();
    /// Replaces the src of every picture whose src is `from`.
    void ReplacePictureSource(const QString& from, const QString& to);
    void SetShowTableGridLines(bool show);  ///< dotted lines for borderless tables; never part of the document
    bool ShowsTableGridLines() const;
    void Undo();
    void Redo();
    void Cut();
    void Copy();
    /// Pastes the clipboard as the engine would (its HTML, else its text), undoable.
    void PasteNormally();
    /// Browse mode: nothing is edited, by the user or by a call; links still show their address.
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const;

    // Spelling marks drawn over the document; they never become part of it.
    struct WordRange {
        int Start = 0, Length = 0;  ///< in characters of the body's text
    };
    void SetSpellingMarks(const QList<WordRange>& ranges);
    void ClearSpellingMarks();
    /// Selects a range of the body's text, as the spelling dialog does with the word it shows.
    void SelectTextRange(int start, int length);

    void SetResourcePolicy(HtmlResourcePolicy policy);
    void SetAllowedFiles(const QStringList& files);

    /// Prints the document; a heading document, when given, is printed above it.
    bool Print(QPrinter& printer, const QString& headingHtml = {});
    /// The document as shown, for tests and thumbnails.
    QImage Snapshot();

Q_SIGNALS:
    void Created();                                        ///< the view exists and the first document began to load
    void DocumentReady();                                  ///< a document finished loading and the mirror holds it
    void Changed();                                        ///< the user or a command changed the document
    void SelectionChanged();                               ///< the caret or the selection moved
    void PictureClicked();                                 ///< after the click's selection is in the mirror
    void PasteRequested(const HtmlPasteRequest& request);  ///< the user pasted; the owner decides what goes in
    /// Before the document sees the key; consumed stops it. Each key press is told once, as its offer as a shortcut
    /// (QEvent::ShortcutOverride) where there is one, else as the press itself.
    void KeyPressed(QKeyEvent* event, bool& consumed);
    void MousePressed();
    void MouseReleased();
    void LinkHovered(const QString& address);  ///< empty when the mouse left the link
    void ContextMenuRequested(const QPoint& globalPosition);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
