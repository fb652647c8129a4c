/*
 * Runs the two modal dialogs for a letter's page and for its header and footer, and changes the
 * open letter only after OK, with a Reformat to follow. In the page dialog the paper list, the
 * size fields and the orientation buttons follow one another, and a shared flag keeps values set
 * by code from starting that chain again. The header and footer editors work on clones of the
 * letter's documents, whose text and pictures are carried back at the end.
 */
#include "compose/letter_document.h"
#include "foundation/prompts.h"
#include "ui/controls/color_combo_box.h"
#include "ui/letters/word_dialog_parts.h"
#include "ui/letters/word_processor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSize>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

// The letter's page and its header and footer.

namespace {

// The least room the margins must leave for the text.
constexpr int kLeastTextTwips = 720;

// Show must run before the dialog opens: it checks one of the orientation buttons, which the
// constructor leaves both off, and brings m_landscape into line with them. Sizes pass in and out
// in twips, whatever unit the fields display.
class PageDialog : public QDialog {
public:
    PageDialog(LengthUnit unit, QWidget* owner)
        : QDialog(owner), cmbPaper(new QComboBox(this)), edtWidth(new LengthEdit(unit, this, "edtPaperWidth", 0.5)),
          edtHeight(new LengthEdit(unit, this, "edtPaperHeight", 0.5)), rbPortrait(new QRadioButton("&Portrait", this)),
          rbLandscape(new QRadioButton("&Landscape", this)), edtMarginLeft(new LengthEdit(unit, this, "edtMarginLeft")),
          edtMarginRight(new LengthEdit(unit, this, "edtMarginRight")),
          edtMarginTop(new LengthEdit(unit, this, "edtMarginTop")),
          edtMarginBottom(new LengthEdit(unit, this, "edtMarginBottom")),
          edtHeader(new LengthEdit(unit, this, "edtHeaderDistance")),
          edtFooter(new LengthEdit(unit, this, "edtFooterDistance")),
          chkPaperColor(new QCheckBox("Paper &color:", this)), cmbPaperColor(new TColorComboBox(this))
    {
        setObjectName("dlgPageSetup");
        setWindowTitle("Page Setup");
        cmbPaper->setObjectName("cmbPaper");
        // The item data holds the page size id because the row does not always equal it: Custom
        // lies among the ids and is skipped here. It goes in last, which MatchPaper relies on when
        // it falls back to the final row.
        for (int id = 0; id < int(QPageSize::LastPageSize); ++id)
            if (id != QPageSize::Custom)
                cmbPaper->addItem(QPageSize::name(QPageSize::PageSizeId(id)), id);
        cmbPaper->addItem("Custom", int(QPageSize::Custom));
        cmbPaper->setMaxVisibleItems(20);
        rbPortrait->setObjectName("rbPortrait");
        rbLandscape->setObjectName("rbLandscape");
        chkPaperColor->setObjectName("chkPaperColor");
        cmbPaperColor->setObjectName("cmbPaperColor");
        // activated reports a choice by the user and not a setCurrentIndex from code, so
        // MatchPaper can move the list without PaperChosen overwriting the size just typed.
        connect(cmbPaper, &QComboBox::activated, this, [this] { PaperChosen(); });
        connect(rbPortrait, &QRadioButton::toggled, this, [this] { Orient(); });
        connect(rbLandscape, &QRadioButton::toggled, this, [this] { Orient(); });
        // When code sets both fields, a lookup between the two calls would compare a new width
        // with an old height, hence the flag.
        for (LengthEdit* edit : {edtWidth, edtHeight})
            connect(edit, &QDoubleSpinBox::valueChanged, this, [this] {
                if (!m_setting)
                    MatchPaper();
            });
        connect(chkPaperColor, &QCheckBox::toggled, cmbPaperColor, &QWidget::setEnabled);

        auto* layout = new QVBoxLayout(this);
        QFormLayout* paper = AddFormGroup(*layout, "Paper", this, "grpPaper");
        paper->addRow(BuddyLabel("Paper &size:", cmbPaper), cmbPaper);
        paper->addRow(BuddyLabel("&Width:", edtWidth), edtWidth);
        paper->addRow(BuddyLabel("&Height:", edtHeight), edtHeight);
        auto* orientation = new QHBoxLayout;
        orientation->addWidget(rbPortrait);
        orientation->addWidget(rbLandscape);
        orientation->addStretch(1);
        paper->addRow(new QLabel("Orientation:", this), orientation);
        auto* colorRow = new QHBoxLayout;
        colorRow->addWidget(cmbPaperColor, 1);
        paper->addRow(chkPaperColor, colorRow);

        auto* marginsGroup = AddFormGroup(*layout, "Margins", this, "grpMargins");
        auto* margins = new QGridLayout;
        margins->addWidget(BuddyLabel("&Top:", edtMarginTop), 0, 0);
        margins->addWidget(edtMarginTop, 0, 1);
        margins->addWidget(BuddyLabel("&Bottom:", edtMarginBottom), 0, 2);
        margins->addWidget(edtMarginBottom, 0, 3);
        margins->addWidget(BuddyLabel("L&eft:", edtMarginLeft), 1, 0);
        margins->addWidget(edtMarginLeft, 1, 1);
        margins->addWidget(BuddyLabel("&Right:", edtMarginRight), 1, 2);
        margins->addWidget(edtMarginRight, 1, 3);
        margins->addWidget(BuddyLabel("He&ader:", edtHeader), 2, 0);
        margins->addWidget(edtHeader, 2, 1);
        margins->addWidget(BuddyLabel("&Footer:", edtFooter), 2, 2);
        margins->addWidget(edtFooter, 2, 3);
        margins->setColumnStretch(1, 1);
        margins->setColumnStretch(3, 1);
        marginsGroup->addRow(margins);
        FinishDialog(*this, *layout, 56, 24);

        setTabOrder(cmbPaper, edtWidth);
        setTabOrder(edtWidth, edtHeight);
        setTabOrder(edtHeight, rbPortrait);
        setTabOrder(rbPortrait, rbLandscape);
        setTabOrder(rbLandscape, chkPaperColor);
        setTabOrder(chkPaperColor, cmbPaperColor);
        setTabOrder(cmbPaperColor, edtMarginTop);
        setTabOrder(edtMarginTop, edtMarginBottom);
        setTabOrder(edtMarginBottom, edtMarginLeft);
        setTabOrder(edtMarginLeft, edtMarginRight);
        setTabOrder(edtMarginRight, edtHeader);
        setTabOrder(edtHeader, edtFooter);
        cmbPaper->setFocus();
    }

    // The flag holds back Orient while the fields are filled; otherwise checking the button for a
    // landscape page would swap the width and height just set. One lookup at the end then picks
    // the paper.
    void Show(const LetterPageSetup& page)
    {
        m_setting = true;
        edtWidth->SetTwips(page.PaperWidth);
        edtHeight->SetTwips(page.PaperHeight);
        (page.PaperWidth > page.PaperHeight ? rbLandscape : rbPortrait)->setChecked(true);
        // Orient returned early for the toggle above, so the orientation is remembered by hand. A
        // page of 16838 by 11906 twips counts as landscape, a square one as portrait.
        m_landscape = rbLandscape->isChecked();
        edtMarginLeft->SetTwips(page.MarginLeft);
        edtMarginRight->SetTwips(page.MarginRight);
        edtMarginTop->SetTwips(page.MarginTop);
        edtMarginBottom->SetTwips(page.MarginBottom);
        edtHeader->SetTwips(page.HeaderDistance);
        edtFooter->SetTwips(page.FooterDistance);
        chkPaperColor->setChecked(page.PaperColor.isValid());
        // toggled is not sent when the box already has the wanted state, so on a first page
        // without a color the connection alone would leave the list enabled.
        cmbPaperColor->setEnabled(page.PaperColor.isValid());
        // No paper color is an invalid QColor. The list then shows white, but Page returns an
        // invalid color again as long as the box stays off.
        cmbPaperColor->SetColorValue(page.PaperColor.isValid() ? page.PaperColor : QColor(Qt::white));
        m_setting = false;
        MatchPaper();
    }

    // Overwrites just the values that have a field here, in a copy of the caller's setup, so
    // whatever else that setup holds comes back as it was.
    LetterPageSetup Page(LetterPageSetup page) const
    {
        page.PaperWidth = edtWidth->Twips();
        page.PaperHeight = edtHeight->Twips();
        page.MarginLeft = edtMarginLeft->Twips();
        page.MarginRight = edtMarginRight->Twips();
        page.MarginTop = edtMarginTop->Twips();
        page.MarginBottom = edtMarginBottom->Twips();
        page.HeaderDistance = edtHeader->Twips();
        page.FooterDistance = edtFooter->Twips();
        page.PaperColor = chkPaperColor->isChecked() ? cmbPaperColor->ColorValue() : QColor();
        return page;
    }

    void accept() override
    {
        const LetterPageSetup page = Page({});
        // On paper 11906 twips wide, side margins of 5600 each leave 706, which is under 720 and
        // refused; exactly 720 passes. Returning without QDialog::accept keeps the dialog open
        // with the entries in place.
        if (page.PaperWidth - page.MarginLeft - page.MarginRight < kLeastTextTwips ||
            page.PaperHeight - page.MarginTop - page.MarginBottom < kLeastTextTwips) {
            ShowWarning("The margins leave no room for the text on this paper.");
            edtMarginLeft->setFocus();
            return;
        }
        QDialog::accept();
    }

    QComboBox* cmbPaper;
    LengthEdit* edtWidth;
    LengthEdit* edtHeight;
    QRadioButton* rbPortrait;
    QRadioButton* rbLandscape;
    LengthEdit* edtMarginLeft;
    LengthEdit* edtMarginRight;
    LengthEdit* edtMarginTop;
    LengthEdit* edtMarginBottom;
    LengthEdit* edtHeader;
    LengthEdit* edtFooter;
    QCheckBox* chkPaperColor;
    TColorComboBox* cmbPaperColor;

private:
    /// The paper's size in twips, upright.
    static QSize PaperTwips(QPageSize::PageSizeId id)
    {
        // Qt gives whole points here, so the result can be slightly off: A4 is 595 by 842 points
        // and becomes 11900 by 16840 twips, where 210 by 297 mm is nearer 11906 by 16838.
        const QSizeF points = QPageSize::size(id, QPageSize::Point);
        return QSize(qRound(points.width() * kTwipsPerPoint), qRound(points.height() * kTwipsPerPoint));
    }

    void PaperChosen()
    {
        const auto id = QPageSize::PageSizeId(cmbPaper->currentData().toInt());
        if (id == QPageSize::Custom)
            return;
        QSize size = PaperTwips(id);
        if (rbLandscape->isChecked())
            size.transpose();
        // The list already shows the user's choice. A lookup now could move it to an earlier entry
        // whose size is the same within the tolerance.
        m_setting = true;
        edtWidth->SetTwips(size.width());
        edtHeight->SetTwips(size.height());
        m_setting = false;
    }

    void Orient()
    {
        // One click sends toggled from both buttons, the one going off and the one going on. The
        // second call finds m_landscape already up to date and must not swap the sizes back.
        if (m_setting || rbLandscape->isChecked() == m_landscape)
            return;
        m_landscape = rbLandscape->isChecked();
        m_setting = true;
        // No lookup is needed after the swap, since MatchPaper accepts a paper either way up.
        const int width = edtWidth->Twips();
        edtWidth->SetTwips(edtHeight->Twips());
        edtHeight->SetTwips(width);
        m_setting = false;
    }

    /// Shows the paper that has the entered size, either way up; Custom when none has.
    void MatchPaper()
    {
        const int width = edtWidth->Twips();
        const int height = edtHeight->Twips();
        // Sizes in the list are rounded to whole millimetres or tenths of an inch.
        constexpr int kTolerance = 30;
        for (int i = 0; i < cmbPaper->count(); ++i) {
            const auto id = QPageSize::PageSizeId(cmbPaper->itemData(i).toInt());
            if (id == QPageSize::Custom)
                continue;
            const QSize paper = PaperTwips(id);
            // A4 entered in millimetres differs by 6 and 2 twips from the size computed for the
            // list and so matches. The second pair of tests finds the same paper lying on its
            // side.
            if ((qAbs(paper.width() - width) <= kTolerance && qAbs(paper.height() - height) <= kTolerance) ||
                (qAbs(paper.width() - height) <= kTolerance && qAbs(paper.height() - width) <= kTolerance)) {
                cmbPaper->setCurrentIndex(i);
                return;
            }
        }
        cmbPaper->setCurrentIndex(cmbPaper->count() - 1);
    }

    // True while code fills the fields, so that their signals are ignored.
    bool m_setting = false;
    bool m_landscape = false;
};

/// A small rich-text editor with the buttons for its character and paragraph formats.
class HeaderFooterEdit : public QWidget {
public:
    HeaderFooterEdit(const QTextDocument& source, const char* objectName, QWidget* parent)
        : QWidget(parent), edit(new QTextEdit(this))
    {
        setObjectName(QString(objectName) + "Page");
        edit->setObjectName(objectName);
        // A copy, so that Cancel leaves the letter as it was.
        QTextDocument* copy = source.clone(edit);
        edit->setDocument(copy);
        edit->setAcceptRichText(true);

        auto* tools = new QToolBar(this);
        tools->setObjectName(QString(objectName) + "Tools");
        tools->setIconSize(QSize(16, 16));
        AddToggle(*tools, "format-text-bold", "Bold", QKeySequence::Bold,
                  [this](bool on) { edit->setFontWeight(on ? QFont::Bold : QFont::Normal); });
        AddToggle(*tools, "format-text-italic", "Italic", QKeySequence::Italic,
                  [this](bool on) { edit->setFontItalic(on); });
        AddToggle(*tools, "format-text-underline", "Underline", QKeySequence::Underline,
                  [this](bool on) { edit->setFontUnderline(on); });
        tools->addSeparator();
        const struct {
            const char* Icon;
            const char* Text;
            Qt::Alignment Alignment;
        } alignments[] = {{"format-justify-left", "Align Left", Qt::AlignLeft},
                          {"format-justify-center", "Center", Qt::AlignHCenter},
                          {"format-justify-right", "Align Right", Qt::AlignRight}};
        for (const auto& a : alignments) {
            QAction* action = tools->addAction(QIcon::fromTheme(a.Icon), a.Text);
            action->setObjectName(edit->objectName() + QString(a.Text).remove(u' '));
            // The lambda outlives the constructor while the table does not, so the value is copied
            // out of the row.
            const Qt::Alignment alignment = a.Alignment;
            connect(action, &QAction::triggered, this, [this, alignment] { edit->setAlignment(alignment); });
        }
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(tools);
        layout->addWidget(edit, 1);
        // The buttons follow the text at the caret. Without m_updating, setChecked would send
        // toggled and the handler would write the format back: text of weight 600 shows as bold
        // and would be turned into 700. The three action pointers are set by now, as the lambda
        // needs them.
        connect(edit, &QTextEdit::currentCharFormatChanged, this, [this](const QTextCharFormat& format) {
            m_updating = true;
            m_bold->setChecked(format.fontWeight() >= QFont::DemiBold);
            m_italic->setChecked(format.fontItalic());
            m_underline->setChecked(format.fontUnderline());
            m_updating = false;
        });
    }

    /// Puts the text into the letter's document in place of what it held.
    void ApplyTo(QTextDocument& target) const
    {
        // The edit block makes the removal and the insertion one undo step in the target. An
        // editor left empty just clears the target.
        QTextCursor cursor(&target);
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        if (!edit->document()->isEmpty()) {
            // A picture keeps its data among the document's resources, which a fragment does not carry: a logo
            // pasted into the header goes over by hand.
            const QTextDocument& source = *edit->document();
            // A picture is a fragment with an image format, and its name is the key its data is
            // stored under. The target gets the data under the same key, so the inserted text
            // finds it again.
            for (QTextBlock block = source.begin(); block.isValid(); block = block.next())
                for (auto it = block.begin(); !it.atEnd(); ++it)
                    if (const QTextCharFormat format = it.fragment().charFormat(); format.isImageFormat()) {
                        const QUrl name(format.toImageFormat().name());
                        const QVariant data = source.resource(QTextDocument::ImageResource, name);
                        if (data.isValid())
                            target.addResource(QTextDocument::ImageResource, name, data);
                    }
            cursor.insertFragment(QTextDocumentFragment(edit->document()));
            // The fragment brings its first paragraph's format to the one it was put into.
            QTextCursor first(&target);
            first.setBlockFormat(edit->document()->firstBlock().blockFormat());
        }
        cursor.endEditBlock();
    }

    QTextEdit* edit;

private:
    template <class Toggle>
    void AddToggle(QToolBar& tools, const char* icon, const QString& text, QKeySequence::StandardKey keys,
                   Toggle toggle)
    {
        QAction* action = tools.addAction(QIcon::fromTheme(icon), text);
        action->setObjectName(edit->objectName() + QString(text).remove(u' '));
        action->setCheckable(true);
        action->setShortcut(keys);
        // The keys work while the focus is in the text.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The shortcut context is measured from the widgets that have the action. The toolbar does
        // not contain the text, so the action is added to this widget too, whose children include
        // the editor. The header's and the footer's keys then stay apart.
        addAction(action);
        connect(action, &QAction::toggled, this, [this, toggle](bool on) {
            if (!m_updating)
                toggle(on);
        });
        // A reference to the first pointer that is still null, so the order of the calls matters:
        // bold, italic, underline. A fourth toggle would overwrite m_underline.
        QAction*& slot = !m_bold ? m_bold : !m_italic ? m_italic : m_underline;
        slot = action;
    }

    QAction* m_bold = nullptr;
    QAction* m_italic = nullptr;
    QAction* m_underline = nullptr;
    bool m_updating = false;
};

// Does nothing with the text on OK by itself: the caller applies the two editors to the letter,
// which is why they are public.
class HeaderFooterDialog : public QDialog {
public:
    HeaderFooterDialog(const LetterDocument& letter, QWidget* owner)
        : QDialog(owner), header(new HeaderFooterEdit(letter.Header(), "edtHeader", this)),
          footer(new HeaderFooterEdit(letter.Footer(), "edtFooter", this))
    {
        setObjectName("dlgHeaderFooter");
        setWindowTitle("Headers and Footers");
        auto* tabs = new QTabWidget(this);
        tabs->setObjectName("tabsHeaderFooter");
        tabs->addTab(header, "&Header");
        tabs->addTab(footer, "&Footer");
        auto* hint = new QLabel("The header is printed in the top margin of every page, the footer in the bottom "
                                "margin.",
                                this);
        hint->setWordWrap(true);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(hint);
        layout->addWidget(tabs, 1);
        FinishDialog(*this, *layout, 64, 20, false);
        header->edit->setFocus();
    }

    HeaderFooterEdit* header;
    HeaderFooterEdit* footer;
};

}  // namespace

// Returns true when the page has really changed. OK without a change skips Reformat and reports
// false, the same as Cancel.
bool ShowPageDialog(WordProcessor& editor, QWidget* owner)
{
    PageDialog dialog(UnitOf(editor), DialogParent(owner, editor));
    LetterDocument& letter = editor.Letter();
    dialog.Show(letter.Page);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const LetterPageSetup page = dialog.Page(letter.Page);
    if (page == letter.Page)
        return false;
    letter.Page = page;
    editor.Reformat();
    return true;
}

// Unlike the page dialog, OK counts as a change even when nothing was edited: both documents are
// replaced and the result is true.
bool ShowHeaderFooterDialog(WordProcessor& editor, QWidget* owner)
{
    QWidget* parent = DialogParent(owner, editor);
    HeaderFooterDialog dialog(editor.Letter(), parent);
    // Where the letter editor keeps its manager: a little below and right of the window's corner.
    dialog.move(parent->window()->frameGeometry().topLeft() + QPoint(50, 50));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.header->ApplyTo(editor.Letter().Header());
    dialog.footer->ApplyTo(editor.Letter().Footer());
    editor.Reformat();
    return true;
}
