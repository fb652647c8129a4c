/*
 * Runs the modal dialogs for inserting a symbol or a picture and for finding and replacing text.
 * The symbol and picture dialogs only gather a choice, and the function that showed them writes it
 * to the editor once they are accepted. The find dialog instead works on the editor while it is
 * open, moving its selection and replacing text, so its function reports whether anything changed
 * and not how the dialog was closed. The first two look up their OK button by name to enable it
 * only for a usable choice, so the button row must exist before the first fill or preview.
 */
#include "compose/text_search.h"
#include "foundation/format.h"
#include "foundation/prompts.h"
#include "ui/controls/editor_dialog_parts.h"
#include "ui/controls/font_combo_box.h"
#include "ui/letters/word_dialog_parts.h"
#include "ui/letters/word_processor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextCursor>
#include <QVBoxLayout>

// What the word processor inserts by a dialog: a symbol, a picture; and its find and replace.

namespace {

// Symbols

struct CharacterRange {
    const char* Name;
    char32_t First;
    char32_t Last;
};
// The subset box lists these in this order and Fill uses the box's row as the index here, so the
// two must stay in step. Both ends belong to a range.
const CharacterRange kRanges[] = {
    {"Basic Latin", 0x0020, 0x007E},
    {"Latin-1 Supplement", 0x00A0, 0x00FF},
    {"Latin Extended-A", 0x0100, 0x017F},
    {"Greek", 0x0370, 0x03FF},
    {"Cyrillic", 0x0400, 0x04FF},
    {"General Punctuation", 0x2010, 0x205E},
    {"Currency Symbols", 0x20A0, 0x20C0},
    {"Letterlike Symbols", 0x2100, 0x214F},
    {"Number Forms", 0x2150, 0x218B},
    {"Arrows", 0x2190, 0x21FF},
    {"Mathematical Operators", 0x2200, 0x22FF},
    {"Box Drawing", 0x2500, 0x257F},
    {"Geometric Shapes", 0x25A0, 0x25FF},
    {"Miscellaneous Symbols", 0x2600, 0x26FF},
    {"Dingbats", 0x2700, 0x27BF},
};
constexpr int kSymbolColumns = 16;

class SymbolDialog : public QDialog {
public:
    SymbolDialog(const QString& fontFamily, QWidget* owner)
        : QDialog(owner), cmbFont(new TExFontComboBox(this)), cmbRange(new QComboBox(this)),
          grdSymbols(new QTableWidget(this)), lblCode(new QLabel(this))
    {
        setObjectName("dlgSymbol");
        setWindowTitle("Symbol");
        cmbFont->setObjectName("cmbSymbolFont");
        cmbFont->SetFontName(fontFamily);
        cmbRange->setObjectName("cmbSymbolRange");
        for (const CharacterRange& range : kRanges)
            cmbRange->addItem(range.Name);
        grdSymbols->setObjectName("grdSymbols");
        grdSymbols->setColumnCount(kSymbolColumns);
        grdSymbols->horizontalHeader()->hide();
        grdSymbols->verticalHeader()->hide();
        grdSymbols->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grdSymbols->setSelectionMode(QAbstractItemView::SingleSelection);
        grdSymbols->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        lblCode->setObjectName("lblSymbolCode");
        // Connected only after the font and the subsets are set, so that setting up the boxes does
        // not rebuild the grid each time; the call to Fill at the end of the constructor does it
        // once.
        connect(cmbFont, &QComboBox::currentIndexChanged, this, [this] { Fill(); });
        connect(cmbRange, &QComboBox::currentIndexChanged, this, [this] { Fill(); });
        connect(grdSymbols, &QTableWidget::currentCellChanged, this, [this] { ShowCode(); });
        // A double click on a blank cell behind the last character chooses nothing and leaves the
        // dialog open.
        connect(grdSymbols, &QTableWidget::cellDoubleClicked, this, [this] {
            if (Chosen())
                accept();
        });

        auto* layout = new QVBoxLayout(this);
        auto* choices = new QHBoxLayout;
        choices->addWidget(BuddyLabel("&Font:", cmbFont));
        choices->addWidget(cmbFont, 1);
        choices->addWidget(BuddyLabel("&Subset:", cmbRange));
        choices->addWidget(cmbRange, 1);
        layout->addLayout(choices);
        layout->addWidget(grdSymbols, 1);
        layout->addWidget(lblCode);
        layout->addLayout(ButtonRow(*this, {}));
        if (auto* ok = findChild<QPushButton*>("btnOK"))
            ok->setText("&Insert");
        SetEditorSize(*this, 70, 24);
        // Comes after the button row, as it ends in ShowCode, which enables or disables the Insert
        // button.
        Fill();
        grdSymbols->setFocus();
    }

    /// The chosen character; 0 when none is.
    char32_t Chosen() const
    {
        // The character is read from the item's data, not from its text. Blank cells have no item
        // and give 0, which cannot be mistaken for a character, as the lowest range starts at
        // 0x20.
        const QTableWidgetItem* item = grdSymbols->currentItem();
        return item ? char32_t(item->data(Qt::UserRole).toUInt()) : 0;
    }
    QString FontFamily() const { return cmbFont->GetFontName(); }
    /// Chooses the character when the grid shows it.
    bool Choose(char32_t character)
    {
        for (int row = 0; row < grdSymbols->rowCount(); ++row)
            for (int column = 0; column < kSymbolColumns; ++column)
                if (const QTableWidgetItem* item = grdSymbols->item(row, column);
                    item && item->data(Qt::UserRole).toUInt() == character) {
                    grdSymbols->setCurrentCell(row, column);
                    return true;
                }
        return false;
    }

    TExFontComboBox* cmbFont;
    QComboBox* cmbRange;
    QTableWidget* grdSymbols;
    QLabel* lblCode;

private:
    void Fill()
    {
        QFont font(FontFamily());
        // The grid's characters are 1.6 times the dialog's own text: 16 points where that has 10.
        font.setPointSizeF(this->font().pointSizeF() * 1.6);
        const QFontMetrics metrics(font);
        // A box without a current row answers -1, which is taken as the first subset.
        const CharacterRange& range = kRanges[qMax(0, cmbRange->currentIndex())];
        QList<char32_t> characters;
        // Characters that the chosen font lacks are left out, so the grid closes up and a cell's
        // place does not tell its code.
        for (char32_t c = range.First; c <= range.Last; ++c)
            if (metrics.inFontUcs4(c))
                characters.append(c);
        grdSymbols->clear();
        // Clearing removes the items but not the rows, so the row count is set anew, rounded up.
        // All 95 characters of Basic Latin need (95 + 15) / 16 = 6 rows, the last one holding 15.
        grdSymbols->setRowCount(int((characters.size() + kSymbolColumns - 1) / kSymbolColumns));
        for (qsizetype i = 0; i < characters.size(); ++i) {
            auto* item = new QTableWidgetItem(QString::fromUcs4(&characters[i], 1));
            item->setData(Qt::UserRole, uint(characters[i]));
            item->setFont(font);
            item->setTextAlignment(Qt::AlignCenter);
            // The characters run along the rows: index 35 goes to row 2, column 3. The table takes
            // ownership of the item.
            grdSymbols->setItem(int(i / kSymbolColumns), int(i % kSymbolColumns), item);
        }
        grdSymbols->verticalHeader()->setDefaultSectionSize(metrics.height() + 8);
        if (!characters.isEmpty())
            grdSymbols->setCurrentCell(0, 0);
        // Called directly because the grid's signal is not enough: an empty subset selects no
        // cell, and choosing the first cell again when it is already current sends nothing.
        ShowCode();
    }

    void ShowCode()
    {
        const char32_t c = Chosen();
        // The code is padded to four digits, so A shows as U+0041. No character means that the
        // font has none in this subset, since Fill otherwise selects the first.
        lblCode->setText(
            c ? Format("Character code: U+%s", QString::number(uint(c), 16).toUpper().rightJustified(4, u'0'))
              : QString("This font has no characters in the subset."));
        if (auto* ok = findChild<QPushButton*>("btnOK"))
            ok->setEnabled(c != 0);
    }
};

// Pictures

class PictureDialog : public QDialog {
public:
    explicit PictureDialog(QWidget* owner)
        : QDialog(owner), edtFile(new QLineEdit(this)), lblPreview(new QLabel(this)), lblSize(new QLabel(this)),
          chkLink(new QCheckBox("&Link to the file", this))
    {
        setObjectName("dlgInsertPicture");
        setWindowTitle("Insert Picture");
        edtFile->setObjectName("edtPictureFile");
        auto* browse = new QPushButton("&Browse...", this);
        browse->setObjectName("btnBrowse");
        // Keeps Enter in the file box from opening the file prompt.
        browse->setAutoDefault(false);
        lblPreview->setObjectName("imgPreview");
        lblPreview->setAlignment(Qt::AlignCenter);
        lblPreview->setMinimumSize(240, 180);
        lblPreview->setFrameShape(QFrame::StyledPanel);
        lblPreview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        lblSize->setObjectName("lblPictureSize");
        chkLink->setObjectName("chkLink");
        chkLink->setToolTip("The letter shows the file as it is when printed, rather than a copy of it");
        connect(browse, &QPushButton::clicked, this, [this] {
            const QString chosen =
                PromptForOpenFile({.Title = "Insert Picture",
                                   .Filter = "Pictures|*.png;*.jpg;*.jpeg;*.gif;*.bmp;*.webp;*.tif;*.tiff|All "
                                             "Files (*.*)|*.*",
                                   .InitialPath = edtFile->text()});
            // An empty answer leaves the path as it was.
            if (!chosen.isEmpty())
                edtFile->setText(chosen);
        });
        // Browsing only sets the text, so a typed path and a chosen one reach the preview the same
        // way.
        connect(edtFile, &QLineEdit::textChanged, this, [this] { Preview(); });

        auto* layout = new QVBoxLayout(this);
        auto* fileRow = new QHBoxLayout;
        fileRow->addWidget(BuddyLabel("&File:", edtFile));
        fileRow->addWidget(edtFile, 1);
        fileRow->addWidget(browse);
        layout->addLayout(fileRow);
        layout->addWidget(lblPreview, 1);
        layout->addWidget(lblSize);
        layout->addWidget(chkLink);
        layout->addLayout(ButtonRow(*this, {}));
        SetEditorSize(*this, 60, 22);
        // Puts up the hint and disables OK before any file is named.
        Preview();
        edtFile->setFocus();
    }

    QLineEdit* edtFile;
    QLabel* lblPreview;
    QLabel* lblSize;
    QCheckBox* chkLink;

private:
    void Preview()
    {
        QImageReader reader(edtFile->text());
        // Applies the orientation stored in the file, so that a photograph taken sideways is shown
        // upright.
        reader.setAutoTransform(true);
        const QImage image = edtFile->text().isEmpty() ? QImage() : reader.read();
        // Runs at each change of the path, so a half-typed name simply fails to read and keeps OK
        // disabled until the path names a picture.
        if (auto* ok = findChild<QPushButton*>("btnOK"))
            ok->setEnabled(!image.isNull());
        if (image.isNull()) {
            lblPreview->setPixmap({});
            lblPreview->setText(edtFile->text().isEmpty() ? "Choose a picture file." : "This is not a picture.");
            lblSize->clear();
            return;
        }
        // The label's minimum size is the limit, so the preview does not depend on how far the
        // dialog was stretched. Larger pictures shrink in proportion, 480 × 270 to 240 × 135;
        // smaller ones keep their size.
        const QSize room = lblPreview->minimumSize();
        lblPreview->setPixmap(QPixmap::fromImage(image.width() > room.width() || image.height() > room.height()
                                                     ? image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                                     : image));
        // The size given is that of the picture itself, not of the reduced preview.
        lblSize->setText(Format("%d × %d pixels", image.width(), image.height()));
    }
};

// Find and replace

class FindDialog : public QDialog {
public:
    FindDialog(WordProcessor& editor, FindMode mode, QWidget* owner)
        : QDialog(owner), edtFind(new QLineEdit(this)), edtReplace(new QLineEdit(this)),
          chkMatchCase(new QCheckBox("Match &case", this)),
          chkWholeWords(new QCheckBox("Find &whole words only", this)), m_editor(editor)
    {
        const bool replace = mode == FindMode::Replace;
        setObjectName(replace ? "dlgReplace" : "dlgFind");
        setWindowTitle(replace ? "Replace" : "Find");
        edtFind->setObjectName("edtFind");
        edtReplace->setObjectName("edtReplace");
        chkMatchCase->setObjectName("chkMatchCase");
        chkWholeWords->setObjectName("chkWholeWords");
        // Text selected within one paragraph becomes the text to find. A selection over several
        // paragraphs holds paragraph separators, which do not fit a one-line box, and is ignored.
        if (const QTextCursor cursor = editor.textCursor();
            cursor.hasSelection() && !cursor.selectedText().contains(QChar::ParagraphSeparator))
            edtFind->setText(cursor.selectedText());

        auto* findNext = new QPushButton("&Find Next", this);
        findNext->setObjectName("btnFindNext");
        // Enter in a text box finds the next match and so never replaces by accident.
        findNext->setDefault(true);
        auto* replaceOne = new QPushButton("&Replace", this);
        replaceOne->setObjectName("btnReplace");
        auto* replaceAll = new QPushButton("Replace &All", this);
        replaceAll->setObjectName("btnReplaceAll");
        auto* close = new QPushButton("Close", this);
        close->setObjectName("btnClose");
        close->setAutoDefault(false);
        connect(findNext, &QPushButton::clicked, this, [this] { FindNextMatch(); });
        connect(replaceOne, &QPushButton::clicked, this, [this] { ReplaceOne(); });
        connect(replaceAll, &QPushButton::clicked, this, [this] { ReplaceEvery(); });
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
        // The buttons are locals of the constructor, so their pointers are captured by value;
        // references would dangle once it returns.
        connect(edtFind, &QLineEdit::textChanged, this, [=, this] {
            for (QPushButton* button : {findNext, replaceOne, replaceAll})
                button->setEnabled(!edtFind->text().isEmpty());
        });

        auto* layout = new QHBoxLayout(this);
        auto* left = new QVBoxLayout;
        auto* form = new QFormLayout;
        form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
        form->addRow(BuddyLabel("Fi&nd what:", edtFind), edtFind);
        // Finding alone still has the replace box and its buttons, only hidden, so the handlers
        // need no case for the mode.
        if (replace)
            form->addRow(BuddyLabel("Re&place with:", edtReplace), edtReplace);
        else
            edtReplace->hide();
        left->addLayout(form);
        left->addWidget(chkMatchCase);
        left->addWidget(chkWholeWords);
        left->addStretch(1);
        layout->addLayout(left, 1);
        auto* buttons = new QVBoxLayout;
        buttons->addWidget(findNext);
        buttons->addWidget(replaceOne);
        buttons->addWidget(replaceAll);
        replaceOne->setVisible(replace);
        replaceAll->setVisible(replace);
        buttons->addWidget(close);
        buttons->addStretch(1);
        layout->addLayout(buttons);
        // The text to find was set before the signal was connected, so the buttons' first state is
        // set by hand.
        for (QPushButton* button : {findNext, replaceOne, replaceAll})
            button->setEnabled(!edtFind->text().isEmpty());
        SetEditorSize(*this, 60, replace ? 9 : 7);
        edtFind->setFocus();
        edtFind->selectAll();
    }

    /// Whether anything was replaced.
    bool Changed() const { return m_changed; }

    QLineEdit* edtFind;
    QLineEdit* edtReplace;
    QCheckBox* chkMatchCase;
    QCheckBox* chkWholeWords;

private:
    // Built anew for each command, so a changed text or option counts from the next click.
    TextSearch Search() const
    {
        return {
            .Text = edtFind->text(), .MatchCase = chkMatchCase->isChecked(), .WholeWords = chkWholeWords->isChecked()};
    }

    /// Selects the next match; at the end asks whether to go on from the top.
    bool FindNextMatch()
    {
        const TextSearch search = Search();
        QTextDocument& document = *m_editor.document();
        // The editor's own cursor is the only record of how far the search has come: each match
        // becomes its selection, and the next search sets out from it.
        QTextCursor found = FindNext(document, m_editor.textCursor(), search);
        if (found.isNull()) {
            if (!Confirm("Text not found.  Search from start?"))
                return false;
            // A new cursor stands at the document's start, so finding nothing this time means that
            // the text is nowhere in the document. The editor's selection is then left as it was.
            found = FindNext(document, QTextCursor(&document), search);
            if (found.isNull()) {
                ShowInformation(Format("\"%s\" was not found.", search.Text));
                return false;
            }
        }
        m_editor.setTextCursor(found);
        return true;
    }

    void ReplaceOne()
    {
        QTextCursor cursor = m_editor.textCursor();
        // Only a selection that matches the present search is replaced. With anything else
        // selected the first click just finds a match, which the user sees before a second click
        // replaces it.
        if (IsMatch(cursor, Search())) {
            ReplaceSelection(cursor, edtReplace->text());
            // Handed back before the next search, which starts from the editor's cursor and so
            // goes on from the replaced text.
            m_editor.setTextCursor(cursor);
            m_changed = true;
        }
        FindNextMatch();
    }

    void ReplaceEvery()
    {
        // Works on the whole document, whatever the cursor's place or selection.
        const int count = ReplaceAll(*m_editor.document(), Search(), edtReplace->text());
        // Adds to the flag, so a later run without matches does not hide an earlier replacement.
        m_changed |= count > 0;
        ShowInformation(count == 0   ? Format("\"%s\" was not found.", edtFind->text())
                        : count == 1 ? QString("1 replacement was made.")
                                     : Format("%d replacements were made.", count));
    }

    WordProcessor& m_editor;
    bool m_changed = false;
};

}  // namespace

bool ShowSymbolDialog(WordProcessor& editor, QWidget* owner)
{
    // Kept from before the insertion for two uses: as the base of the symbol's format, and to
    // restore the typing format afterwards.
    const QTextCharFormat typing = editor.currentCharFormat();
    const QStringList families = typing.fontFamilies().toStringList();
    // The grid opens in the font at the cursor, the first if several families are named, or in the
    // document's default font when the text names none.
    SymbolDialog dialog(families.isEmpty() ? editor.document()->defaultFont().family() : families.first(),
                        DialogParent(owner, editor));
    if (dialog.exec() != QDialog::Accepted || !dialog.Chosen())
        return false;
    // Starting from the typing format keeps the text's size, weight and colour; only the font
    // family may differ.
    QTextCharFormat symbol = typing;
    // A font that this machine lacks is not in the list: the symbol is then in the text's own font.
    if (!dialog.FontFamily().isEmpty())
        symbol.setFontFamilies({dialog.FontFamily()});
    const char32_t character = dialog.Chosen();
    QTextCursor cursor = editor.textCursor();
    cursor.insertText(QString::fromUcs4(&character, 1), symbol);
    // The editor hands out a copy of its cursor, so the copy, now behind the symbol, is set back
    // for typing to go on from there.
    editor.setTextCursor(cursor);
    // What is typed next is in the text's own font again.
    editor.setCurrentCharFormat(typing);
    return true;
}

bool ShowInsertPictureDialog(WordProcessor& editor, QWidget* owner)
{
    PictureDialog dialog(DialogParent(owner, editor));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QString file = dialog.edtFile->text();
    // The editor reads the file itself and may refuse it although the preview could show it; the
    // user is told here, and the answer is that nothing was inserted.
    if (!editor.InsertPicture(file, dialog.chkLink->isChecked())) {
        ShowError(Format("The picture %s could not be read.", file));
        return false;
    }
    return true;
}

bool ShowFindDialog(WordProcessor& editor, FindMode mode, QWidget* owner)
{
    FindDialog dialog(editor, mode, DialogParent(owner, editor));
    dialog.exec();
    // The dialog edits the document directly, so replacements count however it was closed.
    return dialog.Changed();
}
