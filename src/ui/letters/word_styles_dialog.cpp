/*
 * Lists a style sheet's styles and lets the user add, change, delete and apply them. The list
 * dialog works on the caller's sheet directly, while a second dialog edits a copy of one style and
 * hands it back only when accepted. Renames and changes are collected while the list is open, and
 * the letter's paragraphs are brought up to date in one pass after it closes, whether by Apply or
 * by Close. Only then is the chosen style given to the selected paragraphs, so the text update
 * must come before that step.
 */
#include "compose/letter_document.h"
#include "compose/text_styles.h"
#include "foundation/format.h"
#include "foundation/prompts.h"
#include "ui/controls/color_combo_box.h"
#include "ui/controls/editor_dialog_parts.h"
#include "ui/controls/font_combo_box.h"
#include "ui/letters/word_dialog_parts.h"
#include "ui/letters/word_processor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

// The styles dialog: the sheet's styles with a sample of each, and a dialog that edits one. A style edited here sets
// its paragraph layout whole; of the character attributes it sets those whose box is ticked, and a grey box leaves
// the attribute to the default style.

namespace {

// Indexed by the row of cmbAlignment, so the order must match the items added there and the row
// numbers that Show() picks: row 2 is "Right" and gives Qt::AlignRight.
const Qt::Alignment kStyleAlignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};

/// A few words of what the style sets, for the list's reader.
QString Describe(const TextStyle& style)
{
    // Each attribute is named only if the style holds the property, so one that is switched off
    // differs from one left alone: a weight of Normal reads "not bold", a missing weight gives no
    // word. A style with size 12, weight Bold and centred alignment reads "12 pt, bold, centered".
    QStringList parts;
    const QTextCharFormat& c = style.Character;
    if (const QStringList families = c.fontFamilies().toStringList(); !families.isEmpty())
        parts << families.first();
    if (c.hasProperty(QTextFormat::FontPointSize))
        parts << Format("%g pt", c.fontPointSize());
    if (c.hasProperty(QTextFormat::FontWeight))
        parts << (c.fontWeight() >= QFont::DemiBold ? "bold" : "not bold");
    if (c.hasProperty(QTextFormat::FontItalic))
        parts << (c.fontItalic() ? "italic" : "not italic");
    if (c.hasProperty(QTextFormat::TextUnderlineStyle))
        parts << (c.fontUnderline() ? "underlined" : "not underlined");
    if (c.hasProperty(QTextFormat::ForegroundBrush))
        parts << c.foreground().color().name();
    if (style.Paragraph.hasProperty(QTextFormat::BlockAlignment)) {
        const Qt::Alignment alignment = style.Paragraph.alignment();
        // The alignment is a set of flags, so each is tested by its bit; whatever matches none of
        // the three reads as left-aligned.
        parts << (alignment & Qt::AlignHCenter   ? "centered"
                  : alignment & Qt::AlignRight   ? "right-aligned"
                  : alignment & Qt::AlignJustify ? "justified"
                                                 : "left-aligned");
    }
    return parts.isEmpty() ? QString("As the default style") : parts.join(", ");
}

// Edits one style without touching the sheet, which it reads only for the default style and for
// names already taken. Call Show() before exec(): it fills the fields and also keeps the parts of
// the style that have no field. After an accepted exec(), Style() builds the result from both, and
// the caller stores it.
class StyleEditDialog : public QDialog {
public:
    StyleEditDialog(const TextStyleSheet& sheet, const QString& originalName, QWidget* owner)
        : QDialog(owner), edtName(new QLineEdit(this)), chkFont(new QCheckBox("&Font:", this)),
          cmbFont(new TExFontComboBox(this)), chkSize(new QCheckBox("&Size:", this)),
          edtSize(PointEdit(this, "edtStyleSize", 400, 0.5)), chkBold(new QCheckBox("&Bold", this)),
          chkItalic(new QCheckBox("&Italic", this)), chkUnderline(new QCheckBox("&Underline", this)),
          chkColor(new QCheckBox("&Color:", this)), cmbColor(new TColorComboBox(this)),
          cmbAlignment(new QComboBox(this)), edtSpaceBefore(PointEdit(this, "edtStyleSpaceBefore", 1584)),
          edtSpaceAfter(PointEdit(this, "edtStyleSpaceAfter", 1584)), m_sheet(sheet), m_originalName(originalName)
    {
        setObjectName("dlgStyle");
        setWindowTitle(originalName.isEmpty() ? "New Style" : "Modify Style");
        edtName->setObjectName("edtStyleName");
        chkFont->setObjectName("chkStyleFont");
        cmbFont->setObjectName("cmbStyleFont");
        chkSize->setObjectName("chkStyleSize");
        // QFont takes only point sizes above zero, so the field must not reach 0.
        edtSize->setMinimum(1);
        chkColor->setObjectName("chkStyleColor");
        cmbColor->setObjectName("cmbStyleColor");
        // The third, grey state is what lets the user leave an attribute unset; with two states
        // each edited style would have to fix bold, italic and underline one way or the other.
        for (QCheckBox* box : {chkBold, chkItalic, chkUnderline}) {
            box->setTristate(true);
            box->setToolTip("Grey: as the default style");
        }
        chkBold->setObjectName("chkStyleBold");
        chkItalic->setObjectName("chkStyleItalic");
        chkUnderline->setObjectName("chkStyleUnderline");
        cmbAlignment->setObjectName("cmbStyleAlignment");
        cmbAlignment->addItems({"Left", "Centered", "Right", "Justified"});
        // These follow the user's clicks only. toggled is not sent when a box is set to the state
        // it already has, so Show() sets the enabled state of the three fields itself.
        connect(chkFont, &QCheckBox::toggled, cmbFont, &QWidget::setEnabled);
        connect(chkSize, &QCheckBox::toggled, edtSize, &QWidget::setEnabled);
        connect(chkColor, &QCheckBox::toggled, cmbColor, &QWidget::setEnabled);

        auto* layout = new QVBoxLayout(this);
        auto* nameForm = new QFormLayout;
        nameForm->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
        nameForm->addRow(BuddyLabel("&Name:", edtName), edtName);
        layout->addLayout(nameForm);
        QFormLayout* characters = AddFormGroup(*layout, "Characters", this, "grpCharacters");
        characters->addRow(chkFont, cmbFont);
        characters->addRow(chkSize, edtSize);
        auto* flags = new QHBoxLayout;
        flags->addWidget(chkBold);
        flags->addWidget(chkItalic);
        flags->addWidget(chkUnderline);
        flags->addStretch(1);
        characters->addRow(flags);
        characters->addRow(chkColor, cmbColor);
        QFormLayout* paragraph = AddFormGroup(*layout, "Paragraph", this, "grpParagraph");
        paragraph->addRow(BuddyLabel("&Alignment:", cmbAlignment), cmbAlignment);
        paragraph->addRow(BuddyLabel("Space &before:", edtSpaceBefore), edtSpaceBefore);
        paragraph->addRow(BuddyLabel("Space &after:", edtSpaceAfter), edtSpaceAfter);
        FinishDialog(*this, *layout, 50, 20);
        edtName->setFocus();
    }

    void Show(const TextStyle& style)
    {
        edtName->setText(style.Name);
        const QTextCharFormat& c = style.Character;
        const QStringList families = c.fontFamilies().toStringList();
        chkFont->setChecked(!families.isEmpty());
        // Needed beside the connection: the box starts unticked, so for a style without a font
        // setChecked(false) sends no signal and the list would stay enabled.
        cmbFont->setEnabled(!families.isEmpty());
        m_family = families.isEmpty() ? QString() : families.first();
        // Without a family of its own the style shows the dialog's font in the disabled list;
        // Style() ignores it while the box is unticked.
        cmbFont->SetFontName(families.isEmpty() ? font().family() : m_family);
        chkSize->setChecked(c.hasProperty(QTextFormat::FontPointSize));
        edtSize->setEnabled(chkSize->isChecked());
        // The 10 only fills the disabled field of a style that sets no size, and it is not written
        // back unless the user ticks the box.
        edtSize->setValue(chkSize->isChecked() ? c.fontPointSize() : 10);
        // Turns a property into a box state: missing gives grey, present gives ticked or unticked
        // by its value. Style() reverses this and leaves a grey attribute out.
        const auto state = [&](int property, bool on) {
            return !c.hasProperty(property) ? Qt::PartiallyChecked : on ? Qt::Checked : Qt::Unchecked;
        };
        chkBold->setCheckState(state(QTextFormat::FontWeight, c.fontWeight() >= QFont::DemiBold));
        chkItalic->setCheckState(state(QTextFormat::FontItalic, c.fontItalic()));
        chkUnderline->setCheckState(state(QTextFormat::TextUnderlineStyle, c.fontUnderline()));
        chkColor->setChecked(c.hasProperty(QTextFormat::ForegroundBrush));
        cmbColor->setEnabled(chkColor->isChecked());
        cmbColor->SetColorValue(chkColor->isChecked() ? c.foreground().color() : QColor(Qt::black));
        // The layout as the paragraph gets it, the default style's where this one sets nothing.
        TextStyle shown = style;
        if (const TextStyle* base = m_sheet.Default(); base && !style.IsDefault) {
            // Starts from the default style's layout and lets the style's own properties override
            // it. If the default has 6 pt before and centred text, and this style sets only right
            // alignment, the fields show 6 pt and "Right". The default style itself has nothing
            // beneath it and is shown as it is.
            QTextBlockFormat layout = base->Paragraph;
            layout.merge(style.Paragraph);
            shown.Paragraph = layout;
        }
        const Qt::Alignment alignment = shown.Paragraph.alignment();
        cmbAlignment->setCurrentIndex(alignment & Qt::AlignHCenter   ? 1
                                      : alignment & Qt::AlignRight   ? 2
                                      : alignment & Qt::AlignJustify ? 3
                                                                     : 0);
        // The fields hold points while the block format's margins go through PointsOf() here and
        // PixelsOf() in Style(); the two conversions must stay each other's inverse, or opening
        // and accepting a style would shift its spacing.
        edtSpaceBefore->setValue(PointsOf(shown.Paragraph.topMargin()));
        edtSpaceAfter->setValue(PointsOf(shown.Paragraph.bottomMargin()));
        // Keeps the style's own layout, not the merged one that is shown, so that indents or
        // borders which come from the default style are not copied into this one.
        m_paragraph = style.Paragraph;
        m_isDefault = style.IsDefault;
    }

    TextStyle Style() const
    {
        TextStyle style;
        style.Name = edtName->text().trimmed();
        // ModifyStyle() replaces the whole entry in the sheet with this result, so the mark must
        // be carried along or editing the default style would leave the sheet without one.
        style.IsDefault = m_isDefault;
        if (chkFont->isChecked()) {
            // A font that this machine lacks is not in the list, and stays as the style had it.
            const QString family = cmbFont->GetFontName();
            if (!family.isEmpty() || !m_family.isEmpty())
                style.Character.setFontFamilies({family.isEmpty() ? m_family : family});
        }
        if (chkSize->isChecked())
            style.Character.setFontPointSize(edtSize->value());
        // The grey state has to be ruled out first, because isChecked() is true for a partly
        // checked box as well and would turn "as the default style" into bold.
        if (chkBold->checkState() != Qt::PartiallyChecked)
            style.Character.setFontWeight(chkBold->isChecked() ? QFont::Bold : QFont::Normal);
        if (chkItalic->checkState() != Qt::PartiallyChecked)
            style.Character.setFontItalic(chkItalic->isChecked());
        if (chkUnderline->checkState() != Qt::PartiallyChecked)
            style.Character.setUnderlineStyle(chkUnderline->isChecked() ? QTextCharFormat::SingleUnderline
                                                                        : QTextCharFormat::NoUnderline);
        if (chkColor->isChecked())
            style.Character.setForeground(cmbColor->ColorValue());
        // What the dialog does not show of the layout (indents, borders) stays as the style had it.
        style.Paragraph = m_paragraph;
        // Alignment and both spacings are written even if the style did not set them before. A
        // style that showed the default's 6 pt now holds 6 pt itself, and keeps it when the
        // default style later changes.
        style.Paragraph.setAlignment(kStyleAlignments[cmbAlignment->currentIndex()]);
        style.Paragraph.setTopMargin(PixelsOf(edtSpaceBefore->value()));
        style.Paragraph.setBottomMargin(PixelsOf(edtSpaceAfter->value()));
        return style;
    }

    void accept() override
    {
        // Trimmed just as in Style(), so the name that is checked is the name that is stored. Each
        // refusal returns without calling QDialog::accept(), which leaves the dialog open with the
        // entries intact.
        const QString name = edtName->text().trimmed();
        if (name.isEmpty()) {
            ShowWarning("Please enter a name for the style.");
            edtName->setFocus();
            return;
        }
        if (name.contains(u'[') || name.contains(u']')) {
            ShowWarning("A style's name cannot hold the characters [ and ].");
            edtName->setFocus();
            return;
        }
        // A style may keep its own name or change only its case, as from "body" to "Body". For a
        // new style the original name is empty, so any name found in the sheet is refused.
        if (m_sheet.Find(name) && name.compare(m_originalName, Qt::CaseInsensitive) != 0) {
            ShowWarning(Format("There is a style named \"%s\" already.", name));
            edtName->setFocus();
            return;
        }
        QDialog::accept();
    }

    QLineEdit* edtName;
    QCheckBox* chkFont;
    TExFontComboBox* cmbFont;
    QCheckBox* chkSize;
    QDoubleSpinBox* edtSize;
    QCheckBox* chkBold;
    QCheckBox* chkItalic;
    QCheckBox* chkUnderline;
    QCheckBox* chkColor;
    TColorComboBox* cmbColor;
    QComboBox* cmbAlignment;
    QDoubleSpinBox* edtSpaceBefore;
    QDoubleSpinBox* edtSpaceAfter;

private:
    // The caller's sheet, not a copy; it must outlive the dialog.
    const TextStyleSheet& m_sheet;
    // Empty for a new style, which also decides the window title.
    QString m_originalName;
    QTextBlockFormat m_paragraph;
    // The first family of the style as shown, used when the font list has no name to give.
    QString m_family;
    bool m_isDefault = false;
};

// Shows the sheet with a sample of the current style. Its buttons change the sheet at once, so
// Close does not take such changes back; the letter's text is left alone until UpdateText() is
// called after exec(). The dialog must therefore still exist at that point, and for Current() too.
class StylesDialog : public QDialog {
public:
    StylesDialog(WordProcessor& editor, TextStyleSheet& sheet, QWidget* owner)
        : QDialog(owner), lstStyles(new QListWidget(this)), lblSample(new QLabel(this)),
          lblDescription(new QLabel(this)), m_editor(editor), m_sheet(sheet)
    {
        setObjectName("dlgStyles");
        setWindowTitle("Styles");
        lstStyles->setObjectName("lstStyles");
        lblSample->setObjectName("lblStyleSample");
        lblSample->setFrameShape(QFrame::StyledPanel);
        lblSample->setMinimumHeight(90);
        lblSample->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        lblSample->setAutoFillBackground(true);
        QPalette white = lblSample->palette();
        white.setColor(QPalette::Window, Qt::white);
        white.setColor(QPalette::WindowText, Qt::black);
        lblSample->setPalette(white);
        lblSample->setMargin(8);
        lblSample->setWordWrap(true);
        lblDescription->setObjectName("lblStyleDescription");
        lblDescription->setWordWrap(true);

        auto* add = new QPushButton("&New...", this);
        add->setObjectName("btnNewStyle");
        btnModify = new QPushButton("&Modify...", this);
        btnModify->setObjectName("btnModifyStyle");
        btnDelete = new QPushButton("&Delete", this);
        btnDelete->setObjectName("btnDeleteStyle");
        btnDefault = new QPushButton("Make De&fault", this);
        btnDefault->setObjectName("btnDefaultStyle");
        // Push buttons in a dialog are auto-default, so Enter could otherwise press one of these
        // instead of Apply.
        for (QPushButton* button : {add, btnModify, btnDelete, btnDefault})
            button->setAutoDefault(false);
        connect(add, &QPushButton::clicked, this, [this] { NewStyle(); });
        connect(btnModify, &QPushButton::clicked, this, [this] { ModifyStyle(); });
        connect(btnDelete, &QPushButton::clicked, this, [this] { DeleteStyle(); });
        connect(btnDefault, &QPushButton::clicked, this, [this] { MakeDefault(); });
        connect(lstStyles, &QListWidget::currentRowChanged, this, [this] { Chosen(); });
        connect(lstStyles, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

        auto* buttons = new QDialogButtonBox(this);
        buttons->setObjectName("buttonBox");
        QPushButton* apply = buttons->addButton("&Apply", QDialogButtonBox::AcceptRole);
        apply->setObjectName("btnOK");
        apply->setToolTip("Gives the selected paragraphs this style");
        QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
        close->setObjectName("btnCancel");
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

        auto* layout = new QVBoxLayout(this);
        auto* top = new QHBoxLayout;
        auto* left = new QVBoxLayout;
        left->addWidget(BuddyLabel("&Styles:", lstStyles));
        left->addWidget(lstStyles, 1);
        top->addLayout(left, 2);
        auto* middle = new QVBoxLayout;
        middle->addWidget(new QLabel("Sample:", this));
        middle->addWidget(lblSample, 1);
        middle->addWidget(lblDescription);
        top->addLayout(middle, 3);
        auto* side = new QVBoxLayout;
        // Lowers the buttons by about the height of the "Styles:" label, so that they start level
        // with the list.
        side->addSpacing(lstStyles->fontMetrics().height());
        for (QPushButton* button : {add, btnModify, btnDelete, btnDefault})
            side->addWidget(button);
        side->addStretch(1);
        top->addLayout(side);
        layout->addLayout(top, 1);
        layout->addWidget(buttons);
        SetEditorSize(*this, 80, 20);

        // Last of the set-up, because filling the list runs Chosen(), which uses the buttons and
        // labels made above. The list opens on the style of the caret's paragraph, or on the first
        // row if that style is not in the sheet.
        Fill(ParagraphStyleName(editor.textCursor()));
        lstStyles->setFocus();
    }

    QString Current() const
    {
        // The name comes from the item's data, since the visible text of the default style has "
        // (default)" added. Without a current row the result is empty.
        const QListWidgetItem* item = lstStyles->currentItem();
        return item ? item->data(Qt::UserRole).toString() : QString();
    }

    /// Gives the paragraphs of each modified style the style as it is now; the names of renamed ones follow.
    void UpdateText()
    {
        // Leaves the document and its undo history untouched when no style was renamed or changed.
        if (m_renamed.isEmpty() && m_modified.isEmpty())
            return;
        QTextDocument& document = *m_editor.document();
        QTextCursor edit(&document);
        // The edit block joins the changes to all paragraphs into one undo step.
        edit.beginEditBlock();
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            QString name = block.blockFormat().stringProperty(LetterFormat::StyleName);
            if (name.isEmpty())
                continue;
            // One lookup is enough because ModifyStyle() keeps each entry pointing at the last
            // name. An empty result means "not renamed", as accept() refuses empty names.
            if (const QString renamed = m_renamed.value(name.toLower()); !renamed.isEmpty()) {
                // Starting from the block's present format keeps its other properties, since
                // setBlockFormat() replaces the whole format.
                QTextBlockFormat format = block.blockFormat();
                format.setProperty(LetterFormat::StyleName, renamed);
                QTextCursor(block).setBlockFormat(format);
                name = renamed;
            }
            // Tested after the rename and with the new name, because ModifyStyle() records a
            // changed style under its new name.
            if (m_modified.contains(name.toLower())) {
                QTextCursor paragraph(block);
                ApplyTextStyle(paragraph, m_sheet, name);
            }
        }
        edit.endEditBlock();
    }

    bool Changed() const { return m_changed; }

    QListWidget* lstStyles;
    QLabel* lblSample;
    QLabel* lblDescription;
    QPushButton* btnModify;
    QPushButton* btnDelete;
    QPushButton* btnDefault;

private:
    // Rebuilds the list from the sheet and selects the named style, regardless of case; when none
    // matches, the first row is taken.
    void Fill(const QString& current)
    {
        lstStyles->clear();
        for (const TextStyle& style : m_sheet.Styles) {
            auto* item = new QListWidgetItem(style.IsDefault ? style.Name + "  (default)" : style.Name, lstStyles);
            // Set before the item can become current: setCurrentItem() runs Chosen(), which reads
            // the name from this data.
            item->setData(Qt::UserRole, style.Name);
            if (style.Name.compare(current, Qt::CaseInsensitive) == 0)
                lstStyles->setCurrentItem(item);
        }
        if (!lstStyles->currentItem() && lstStyles->count() > 0)
            lstStyles->setCurrentRow(0);
        // Called outright as well, since an empty sheet selects no row and the buttons and sample
        // must still be brought into line.
        Chosen();
    }

    void Chosen()
    {
        const TextStyle* style = m_sheet.Find(Current());
        btnModify->setEnabled(style);
        // The default style can be neither deleted nor made default again; another style has to
        // take over the mark first.
        btnDelete->setEnabled(style && !style->IsDefault);
        btnDefault->setEnabled(style && !style->IsDefault);
        // The Apply button is a local of the constructor and is found by its object name, so the
        // name set there must stay "btnOK".
        if (auto* apply = findChild<QPushButton*>("btnOK"))
            apply->setEnabled(style);
        if (!style) {
            lblSample->clear();
            lblDescription->clear();
            return;
        }
        const TextStyle effective = m_sheet.Effective(style->Name);
        QFont font = this->font();
        // Attributes the style sets win, and the rest come from the dialog's font.
        font = effective.Character.font().resolve(font);
        // Caps the sample at 36 points so that it fits the panel: a 72 pt style is shown at 36, a
        // 12 pt style at 12. The property is tested first because a format without a size reports
        // 0.
        if (effective.Character.hasProperty(QTextFormat::FontPointSize))
            font.setPointSizeF(qMin<qreal>(effective.Character.fontPointSize(), 36));
        lblSample->setFont(font);
        QPalette palette = lblSample->palette();
        // The palette still holds the colour of the style shown before, so a style without a
        // colour has to set black again.
        palette.setColor(QPalette::WindowText, effective.Character.hasProperty(QTextFormat::ForegroundBrush)
                                                   ? effective.Character.foreground().color()
                                                   : QColor(Qt::black));
        lblSample->setPalette(palette);
        const Qt::Alignment alignment = effective.Paragraph.hasProperty(QTextFormat::BlockAlignment)
                                            ? effective.Paragraph.alignment()
                                            : Qt::AlignLeft;
        lblSample->setAlignment(alignment | Qt::AlignVCenter);
        lblSample->setText("The quick brown fox jumps over the lazy dog.");
        // Describes only what the style sets itself, whereas the sample above shows it combined
        // with the default style.
        lblDescription->setText(Describe(*style));
    }

    void NewStyle()
    {
        StyleEditDialog dialog(m_sheet, {}, this);
        TextStyle blank;
        int number = 1;
        // Takes the lowest free number: with "Style 1" and "Style 3" in the sheet, the new style
        // is offered as "Style 2".
        while (m_sheet.Find(Format("Style %d", number)))
            ++number;
        blank.Name = Format("Style %d", number);
        dialog.Show(blank);
        if (dialog.exec() != QDialog::Accepted)
            return;
        const TextStyle style = dialog.Style();
        m_sheet.Put(style);
        m_changed = true;
        Fill(style.Name);
    }

    void ModifyStyle()
    {
        const TextStyle* style = m_sheet.Find(Current());
        if (!style)
            return;
        // A copy, because the assignment below overwrites the sheet's entry, name included, and
        // the old name is still needed to record the rename.
        const QString oldName = style->Name;
        StyleEditDialog dialog(m_sheet, oldName, this);
        dialog.Show(*style);
        if (dialog.exec() != QDialog::Accepted)
            return;
        const TextStyle changed = dialog.Style();
        *m_sheet.Find(oldName) = changed;
        // Compared exactly, so a change of case alone counts as a rename and the paragraphs take
        // over the new spelling.
        if (changed.Name != oldName) {
            // With "A" renamed to "B" and then "B" to "C", the first pass stores a → B; the second
            // adds b → C, and the loop turns the first entry into a → C.
            m_renamed.insert(oldName.toLower(), changed.Name);
            // A paragraph of a style renamed twice follows to the last name.
            for (auto it = m_renamed.begin(); it != m_renamed.end(); ++it)
                if (it.value() == oldName)
                    it.value() = changed.Name;
        }
        m_modified.insert(changed.Name.toLower());
        // The default style lies under every other.
        if (changed.IsDefault)
            for (const TextStyle& other : m_sheet.Styles)
                m_modified.insert(other.Name.toLower());
        m_changed = true;
        Fill(changed.Name);
    }

    void DeleteStyle()
    {
        const TextStyle* style = m_sheet.Find(Current());
        if (!style || style->IsDefault)
            return;
        if (!Confirm(Format("Delete the style \"%s\"?", style->Name)))
            return;
        m_sheet.Remove(style->Name);
        m_changed = true;
        // No style is named, so the selection falls back to the first row.
        Fill({});
    }

    void MakeDefault()
    {
        const QString name = Current();
        // Without this test, an empty selection would clear the mark from every style in the loop
        // below.
        if (!m_sheet.Find(name))
            return;
        for (TextStyle& style : m_sheet.Styles)
            style.IsDefault = style.Name.compare(name, Qt::CaseInsensitive) == 0;
        // Every style rests on the default one, so changing the default can alter the look of them
        // all, and UpdateText() has to go over the paragraphs of each.
        for (const TextStyle& style : m_sheet.Styles)
            m_modified.insert(style.Name.toLower());
        m_changed = true;
        Fill(name);
    }

    WordProcessor& m_editor;
    TextStyleSheet& m_sheet;
    QHash<QString, QString> m_renamed;  ///< Old names in lower case, and their new names.
    QSet<QString> m_modified;           ///< In lower case.
    // Set by each change to the sheet, never by a mere selection; it becomes the result of
    // ShowStylesDialog() when no style is applied.
    bool m_changed = false;
};

}  // namespace

bool ShowStylesDialog(WordProcessor& editor, TextStyleSheet& sheet, QWidget* owner)
{
    StylesDialog dialog(editor, sheet, DialogParent(owner, editor));
    const bool apply = dialog.exec() == QDialog::Accepted;
    // Runs after Close as well, because the sheet has already been changed by then and the text
    // must follow it.
    dialog.UpdateText();
    if (apply) {
        // textCursor() gives a copy, so the cursor is handed back to the editor once the style is
        // applied.
        QTextCursor cursor = editor.textCursor();
        if (ApplyTextStyle(cursor, sheet, dialog.Current())) {
            editor.setTextCursor(cursor);
            return true;
        }
    }
    // Reached on Close, and also when applying the style reported no success; true here means that
    // the sheet was changed.
    return dialog.Changed();
}
