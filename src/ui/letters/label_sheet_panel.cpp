/*
 * Lets the user pick a label sheet, change its sizes and write a return address, and gives the
 * word processor a page of one label to match. All of it turns on one label definition: a handler
 * writes the user's change into it, shows the sizes that follow from it, and then sets the
 * editor's page. Filling the controls from the definition happens under the Updating flag, which
 * stops the handlers of the sheet controls from writing the rounded values back. Load brings in
 * the list of sheets and the first definition, and changes reach the label sheets file only
 * through Save.
 */
#include "ui/letters/label_sheet_panel.h"

#include "compose/label_sheets.h"
#include "foundation/prompts.h"
#include "foundation/scoped_value.h"
#include "ui/letters/word_processor.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPageSize>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>

namespace {

constexpr char kCustomSize[] = "Custom Size";

/// A paper size of the list, in millimetres.
struct PaperSize {
    QString Name;
    QSizeF Millimetres;
};

/// The standard paper sizes, in the order of their names' kinds (ISO, then the others).
const QList<PaperSize>& PaperSizes()
{
    // Built on the first call and shared afterwards. The paper list shows these entries after
    // "Custom Size", so entry i here is index i + 1 there, and the order must not change between
    // the two.
    static const QList<PaperSize> sizes = [] {
        QList<PaperSize> list;
        for (int id = 0; id < QPageSize::LastPageSize; ++id) {
            const auto pageId = static_cast<QPageSize::PageSizeId>(id);
            // Custom names no size of its own, and the paper list has its own entry for that.
            if (pageId == QPageSize::Custom)
                continue;
            list.append({QPageSize::name(pageId), QPageSize::size(pageId, QPageSize::Millimeter)});
        }
        return list;
    }();
    return sizes;
}

// Gives inches or centimetres, the two units of a label definition: 210 mm becomes 21.0 cm, or
// about 8.27 in.
float FromMillimetres(double millimetres, bool inches)
{
    return static_cast<float>(inches ? millimetres / 25.4 : millimetres / 10.0);
}

QDoubleSpinBox* LengthEdit(QWidget* parent, const char* name, double minimum = 0)
{
    auto* edit = new QDoubleSpinBox(parent);
    edit->setObjectName(name);
    // Two decimals mean that the edit may show less than the definition holds, so a value may be
    // read back only from an edit that was really changed.
    edit->setDecimals(2);
    edit->setRange(minimum, 999);
    edit->setSingleStep(0.1);
    // Without keyboard tracking a typed number is reported when it is finished, not at each digit,
    // so the letter is not laid out again for a half-typed length.
    edit->setKeyboardTracking(false);
    edit->setAccelerated(true);
    return edit;
}

QSpinBox* CountEdit(QWidget* parent, const char* name)
{
    auto* edit = new QSpinBox(parent);
    edit->setObjectName(name);
    // A sheet has at least one column and one row, so the labels per sheet that the user can set
    // here never come to zero.
    edit->setRange(1, 255);
    edit->setKeyboardTracking(false);
    return edit;
}

}  // namespace

// The panel's state and its controls. The widgets belong to their Qt parents; the pointers here
// are set once in the panel's constructor, and the methods below may be called only after that.
struct LabelSheetPanel::Controls {
    WordProcessor& Editor;
    // The sheet as it is now, exact, with lengths in the unit that its Inches flag tells. The
    // edits are only a rounded view of it.
    LabelDefinition Current;
    // One line for each sheet, beginning with its name and '='. The order is that of cmbLabel,
    // whose index is used directly as an index here, so the two must be changed together.
    QStringList Lines;
    /// Stops the handlers from reacting to the panel's own updates.
    bool Updating = false;

    QComboBox* cmbLabel = nullptr;
    QPushButton* btnDelete = nullptr;
    QComboBox* cmbUnit = nullptr;
    QComboBox* cmbPaperSize = nullptr;
    QLabel* lblSheetWidth = nullptr;
    QLabel* lblSheetHeight = nullptr;
    QDoubleSpinBox* edtSheetWidth = nullptr;
    QDoubleSpinBox* edtSheetHeight = nullptr;
    QSpinBox* spnColumns = nullptr;
    QSpinBox* spnRows = nullptr;
    QDoubleSpinBox* edtLabelWidth = nullptr;
    QDoubleSpinBox* edtLabelHeight = nullptr;
    QDoubleSpinBox* edtMarginTop = nullptr;
    QDoubleSpinBox* edtMarginLeft = nullptr;
    QDoubleSpinBox* edtMarginRight = nullptr;
    QDoubleSpinBox* edtMarginBottom = nullptr;
    QDoubleSpinBox* edtGapHorizontal = nullptr;
    QDoubleSpinBox* edtGapVertical = nullptr;
    QDoubleSpinBox* edtInnerMargin = nullptr;
    QCheckBox* chkReturnAddress = nullptr;
    QPlainTextEdit* edtReturnAddress = nullptr;
    QLabel* lblNoRoom = nullptr;

    explicit Controls(WordProcessor& editor) : Editor(editor) {}

    QList<QDoubleSpinBox*> LengthEdits() const
    {
        return {edtSheetWidth,  edtSheetHeight,  edtLabelWidth,    edtLabelHeight, edtMarginTop,  edtMarginLeft,
                edtMarginRight, edtMarginBottom, edtGapHorizontal, edtGapVertical, edtInnerMargin};
    }

    // Fills the controls from Current. Without the guard the first setValue would run
    // LabelControlChange, which would store a rounded length and move on to the page while the
    // other edits still show the old sheet.
    void ShowLabelDefinition()
    {
        const ScopedValue guard(Updating, true);
        const QString unit = Current.Inches ? " in" : " cm";
        for (QDoubleSpinBox* edit : LengthEdits())
            edit->setSuffix(unit);
        cmbUnit->setCurrentIndex(Current.Inches ? 1 : 0);
        edtSheetWidth->setValue(Current.SheetWidth);
        edtSheetHeight->setValue(Current.SheetHeight);
        edtMarginTop->setValue(Current.MarginTop);
        edtMarginLeft->setValue(Current.MarginLeft);
        edtMarginRight->setValue(Current.MarginRight);
        edtMarginBottom->setValue(Current.MarginBottom);
        edtGapHorizontal->setValue(Current.GapHorizontal);
        edtGapVertical->setValue(Current.GapVertical);
        edtInnerMargin->setValue(Current.InnerMargin);
        spnColumns->setValue(Current.Columns);
        spnRows->setValue(Current.Rows);
        ShowLabelSize();
        SelectPaperSize();
    }

    // The label size is not stored but worked out from the rest of the definition, so this must
    // run after each change to sheet, margins, gaps or counts. A negative size, which means that
    // there is no room, shows as 0.
    void ShowLabelSize()
    {
        const ScopedValue guard(Updating, true);
        edtLabelWidth->setValue(std::max(0.0f, LabelWidth(Current)));
        edtLabelHeight->setValue(std::max(0.0f, LabelHeight(Current)));
    }

    /// The paper size whose size is the sheet's, else "Custom Size"; the sheet's size can be typed only then.
    void SelectPaperSize()
    {
        const ScopedValue guard(Updating, true);
        // Index 0 is "Custom Size", which stays chosen when nothing matches or the sheet has no
        // size yet.
        int found = 0;
        if (Current.SheetWidth > 0 && Current.SheetHeight > 0) {
            const QList<PaperSize>& sizes = PaperSizes();
            for (int i = 0; i < sizes.size(); ++i) {
                const float width = FromMillimetres(sizes[i].Millimetres.width(), Current.Inches);
                const float height = FromMillimetres(sizes[i].Millimetres.height(), Current.Inches);
                // The sheet's size may have been rounded to two decimals. A4 is 8.268 by 11.693
                // in; a sheet of 8.27 by 11.69 is off by 0.002 and 0.003, within 0.01, and is
                // still found as A4. Width is compared with width, so the same sheet turned on its
                // side does not match A4.
                const float tolerance = Current.Inches ? 0.01f : 0.03f;
                if (std::fabs(width - Current.SheetWidth) <= tolerance &&
                    std::fabs(height - Current.SheetHeight) <= tolerance) {
                    found = i + 1;
                    break;
                }
            }
        }
        cmbPaperSize->setCurrentIndex(found);
        // Called directly because the guard keeps the handler of the paper list from doing it.
        EnableSheetSize();
    }

    void EnableSheetSize()
    {
        const bool custom = cmbPaperSize->currentIndex() == 0;
        for (QWidget* control :
             std::initializer_list<QWidget*>{lblSheetWidth, lblSheetHeight, edtSheetWidth, edtSheetHeight})
            control->setEnabled(custom);
    }

    /// Gives the editing control a page of one label of the chosen sheet, when the sheet leaves room for it.
    void ApplyLabelDefinition()
    {
        // Taken over before the test for room, so that the return text is up to date even when the
        // labels do not fit.
        Current.ReturnText = chkReturnAddress->isChecked() ? edtReturnAddress->toPlainText() : QString();
        const bool fits = LabelSheetFits(Current);
        lblNoRoom->setVisible(!fits);
        // The editor keeps its last page until the sheet has room for labels again.
        if (!fits)
            return;
        const LetterPageSetup page = LabelPageSetup(Current);
        // Formatting the letter again is left out when the new definition gives the same page.
        if (!(Editor.Letter().Page == page)) {
            Editor.Letter().Page = page;
            Editor.Reformat();
        }
    }

    /// Stores the value that changed, and from the paper list both sheet sizes. The other edits show their values
    /// rounded, so the sheet keeps its own.
    void LabelControlChange(const QDoubleSpinBox* changed, bool fromPaperList)
    {
        if (Updating)
            return;
        // Reads an edit only if it is the one that changed. With a sheet 8.268 in wide, shown as
        // 8.27, a new top margin passes 8.268 on for the width. From the paper list no single edit
        // is given, and the two sheet edits count instead.
        const auto value = [&](const QDoubleSpinBox* edit, float exact) {
            const bool typed = edit == changed || (fromPaperList && (edit == edtSheetWidth || edit == edtSheetHeight));
            return typed ? static_cast<float>(edit->value()) : exact;
        };
        LabelDefinition& d = Current;
        d.SetSheetSize(value(edtSheetWidth, d.SheetWidth), value(edtSheetHeight, d.SheetHeight));
        d.SetMargins(value(edtMarginLeft, d.MarginLeft), value(edtMarginRight, d.MarginRight),
                     value(edtMarginTop, d.MarginTop), value(edtMarginBottom, d.MarginBottom));
        d.SetGaps(value(edtGapHorizontal, d.GapHorizontal), value(edtGapVertical, d.GapVertical));
        d.SetInnerMargin(value(edtInnerMargin, d.InnerMargin));
        ShowLabelSize();
        // After a choice from the paper list a new search could jump to an earlier entry of nearly
        // the same size.
        if (!fromPaperList)
            SelectPaperSize();
        ApplyLabelDefinition();
    }

    /// Only the size that was typed counts: the other edit shows its size rounded, and worked out again from that
    /// it would move its labels.
    void LabelSizeChange(bool across)
    {
        if (Updating)
            return;
        // The side that was not typed is passed as 0, so its rounded value never enters the
        // calculation. The free function needs the leading colons because this method has the same
        // name and hides it.
        const float width = across ? static_cast<float>(edtLabelWidth->value()) : 0.0f;
        const float height = across ? 0.0f : static_cast<float>(edtLabelHeight->value());
        ::LabelSizeChange(Current, width, height);
        // The definition may have changed in more than the label's size, so the controls are all
        // filled again.
        ShowLabelDefinition();
        ApplyLabelDefinition();
    }

    void ReadChosenSheet()
    {
        const int index = cmbLabel->currentIndex();
        // The index is -1 when the list is empty; the current definition then stays as it is.
        if (index < 0 || index >= Lines.size())
            return;
        // The return address belongs to the letter, not to the sheet, so it outlives the choice of
        // another sheet.
        const QString returnText = Current.ReturnText;
        ReadLabelSheetLine(Lines[index], Current);
        Current.ReturnText = returnText;
        ShowLabelDefinition();
        ApplyLabelDefinition();
    }

    // Clearing and filling the list changes its index several times, and the guard keeps those
    // changes from reading a sheet. The caller must therefore read the chosen line itself
    // afterwards. Pass -1 to choose none.
    void FillSheetList(int selected)
    {
        const ScopedValue guard(Updating, true);
        cmbLabel->clear();
        for (const QString& line : Lines)
            cmbLabel->addItem(LabelSheetLineName(line));
        cmbLabel->setCurrentIndex(selected);
        btnDelete->setEnabled(!Lines.isEmpty());
    }
};

// Creates the controls first and connects them last, since a handler may touch nearly any of them.
// The panel holds no sheets until Load is called.
LabelSheetPanel::LabelSheetPanel(WordProcessor& editor, QWidget* parent)
    : QWidget(parent), m_controls(std::make_unique<Controls>(editor))
{
    setObjectName("pnlLabels");
    Controls& c = *m_controls;

    auto* sheet = new QGroupBox("Label Sheet", this);
    c.cmbLabel = new QComboBox(sheet);
    c.cmbLabel->setObjectName("cmbLabel");
    // The width follows a minimum of 16 characters rather than the longest sheet name, which would
    // widen the whole panel.
    c.cmbLabel->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c.cmbLabel->setMinimumContentsLength(16);
    c.btnDelete = new QPushButton("&Delete", sheet);
    c.btnDelete->setObjectName("btnDelete");
    c.btnDelete->setToolTip("Remove this label type from the list");
    c.cmbUnit = new QComboBox(sheet);
    c.cmbUnit->setObjectName("cmbUnit");
    // The order matters: index 1 is read as inches by the handler below and set by
    // ShowLabelDefinition.
    c.cmbUnit->addItems({"Centimeters", "Inches"});
    auto* sheetRow = new QHBoxLayout;
    sheetRow->addWidget(c.cmbLabel, 1);
    sheetRow->addWidget(c.btnDelete);
    auto* lblUnit = new QLabel("&Units:", sheet);
    lblUnit->setBuddy(c.cmbUnit);
    auto* sheetLayout = new QFormLayout(sheet);
    sheetLayout->addRow(sheetRow);
    sheetLayout->addRow(lblUnit, c.cmbUnit);

    // Two fields a row, each with its label, so that the panel stays narrow beside the text.
    const auto addField = [](QGridLayout* grid, int row, int column, const QString& text, QWidget* field) {
        auto* label = new QLabel(text, field->parentWidget());
        label->setBuddy(field);
        // The column counts pairs of label and field: pair 0 takes grid columns 0 and 1, pair 1
        // takes columns 2 and 3.
        grid->addWidget(label, row, column * 2);
        grid->addWidget(field, row, column * 2 + 1);
        return label;
    };
    const auto grid = [](QGroupBox* box) {
        auto* layout = new QGridLayout(box);
        // Columns 1 and 3 hold the fields, so these share the spare width and the labels stay
        // tight.
        layout->setColumnStretch(1, 1);
        layout->setColumnStretch(3, 1);
        return layout;
    };

    auto* paper = new QGroupBox("Paper", this);
    c.cmbPaperSize = new QComboBox(paper);
    c.cmbPaperSize->setObjectName("cmbPaperSize");
    c.cmbPaperSize->addItem(kCustomSize);
    for (const PaperSize& size : PaperSizes())
        c.cmbPaperSize->addItem(size.Name);
    c.edtSheetWidth = LengthEdit(paper, "edtSheetWidth");
    c.edtSheetHeight = LengthEdit(paper, "edtSheetHeight");
    QGridLayout* paperLayout = grid(paper);
    auto* lblPaper = new QLabel("&Paper size:", paper);
    lblPaper->setBuddy(c.cmbPaperSize);
    paperLayout->addWidget(lblPaper, 0, 0);
    paperLayout->addWidget(c.cmbPaperSize, 0, 1, 1, 3);
    c.lblSheetWidth = addField(paperLayout, 1, 0, "&Width:", c.edtSheetWidth);
    c.lblSheetHeight = addField(paperLayout, 1, 1, "&Height:", c.edtSheetHeight);

    auto* labels = new QGroupBox("Labels", this);
    c.spnColumns = CountEdit(labels, "spnColumns");
    c.spnRows = CountEdit(labels, "spnRows");
    c.edtLabelWidth = LengthEdit(labels, "edtLabelWidth");
    c.edtLabelHeight = LengthEdit(labels, "edtLabelHeight");
    c.edtInnerMargin = LengthEdit(labels, "edtInnerMargin");
    QGridLayout* labelLayout = grid(labels);
    addField(labelLayout, 0, 0, "&Columns:", c.spnColumns);
    addField(labelLayout, 0, 1, "&Rows:", c.spnRows);
    addField(labelLayout, 1, 0, "W&idth:", c.edtLabelWidth);
    addField(labelLayout, 1, 1, "H&eight:", c.edtLabelHeight);
    addField(labelLayout, 2, 0, "I&nner:", c.edtInnerMargin)->setToolTip("The margin inside each label");

    auto* margins = new QGroupBox("Margins and Gaps", this);
    c.edtMarginTop = LengthEdit(margins, "edtMarginTop");
    c.edtMarginLeft = LengthEdit(margins, "edtMarginLeft");
    c.edtMarginRight = LengthEdit(margins, "edtMarginRight");
    c.edtMarginBottom = LengthEdit(margins, "edtMarginBottom");
    c.edtGapHorizontal = LengthEdit(margins, "edtGapHorizontal");
    c.edtGapVertical = LengthEdit(margins, "edtGapVertical");
    QGridLayout* marginLayout = grid(margins);
    addField(marginLayout, 0, 0, "&Top:", c.edtMarginTop);
    addField(marginLayout, 0, 1, "&Bottom:", c.edtMarginBottom);
    addField(marginLayout, 1, 0, "&Left:", c.edtMarginLeft);
    addField(marginLayout, 1, 1, "Ri&ght:", c.edtMarginRight);
    addField(marginLayout, 2, 0, "&Across:", c.edtGapHorizontal)->setToolTip("The gap between labels across");
    addField(marginLayout, 2, 1, "D&own:", c.edtGapVertical)->setToolTip("The gap between labels down");

    c.lblNoRoom = new QLabel("The labels do not fit on this sheet: its margins and gaps leave no room for them.", this);
    c.lblNoRoom->setObjectName("lblNoRoom");
    c.lblNoRoom->setWordWrap(true);
    c.lblNoRoom->setStyleSheet("color: #b00000");
    c.lblNoRoom->setVisible(false);

    c.chkReturnAddress = new QCheckBox("Include return addre&ss:", this);
    c.chkReturnAddress->setObjectName("chkReturnAddress");
    c.edtReturnAddress = new QPlainTextEdit(this);
    c.edtReturnAddress->setObjectName("edtReturnAddress");
    // Tab leaves the address instead of putting a tab character into it.
    c.edtReturnAddress->setTabChangesFocus(true);
    c.edtReturnAddress->setMaximumHeight(c.edtReturnAddress->fontMetrics().lineSpacing() * 4 + 12);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(sheet);
    layout->addWidget(paper);
    layout->addWidget(labels);
    layout->addWidget(margins);
    layout->addWidget(c.lblNoRoom);
    layout->addWidget(c.chkReturnAddress);
    layout->addWidget(c.edtReturnAddress);
    layout->addStretch(1);

    // The label's width and height are missing here because they are derived; they go through
    // LabelSizeChange, which works back to the definition.
    for (QDoubleSpinBox* edit : {c.edtSheetWidth, c.edtSheetHeight, c.edtMarginTop, c.edtMarginLeft, c.edtMarginRight,
                                 c.edtMarginBottom, c.edtGapHorizontal, c.edtGapVertical, c.edtInnerMargin})
        connect(edit, &QDoubleSpinBox::valueChanged, this, [&c, edit] { c.LabelControlChange(edit, false); });
    connect(c.edtLabelWidth, &QDoubleSpinBox::valueChanged, this, [&c] { c.LabelSizeChange(true); });
    connect(c.edtLabelHeight, &QDoubleSpinBox::valueChanged, this, [&c] { c.LabelSizeChange(false); });
    for (QSpinBox* edit : {c.spnColumns, c.spnRows})
        connect(edit, &QSpinBox::valueChanged, this, [this, &c] {
            if (c.Updating)
                return;
            c.Current.SetColumns(c.spnColumns->value());
            c.Current.SetRows(c.spnRows->value());
            c.ShowLabelSize();
            c.ApplyLabelDefinition();
            // Loading or picking a sheet sets the counts under the guard and has returned above,
            // so neither runs CountsChanged.
            if (isVisible() && CountsChanged)
                CountsChanged();
        });
    connect(c.cmbPaperSize, &QComboBox::currentIndexChanged, this, [&c](int index) {
        if (c.Updating)
            return;
        // "Custom Size" only opens the edits for typing; the sheet keeps the size it had.
        c.EnableSheetSize();
        if (index <= 0)
            return;
        const QSizeF size = PaperSizes()[index - 1].Millimetres;
        {
            // Both edits are set in silence, so that the sheet never has the new width with the
            // old height. The guard must end before LabelControlChange, which does nothing while
            // Updating is set. For A4 in centimetres the edits get 21.00 and 29.70.
            const ScopedValue guard(c.Updating, true);
            c.edtSheetWidth->setValue(FromMillimetres(size.width(), c.Current.Inches));
            c.edtSheetHeight->setValue(FromMillimetres(size.height(), c.Current.Inches));
        }
        c.LabelControlChange(nullptr, true);
    });
    connect(c.cmbLabel, &QComboBox::currentIndexChanged, this, [&c] {
        if (!c.Updating)
            c.ReadChosenSheet();
    });
    connect(c.cmbUnit, &QComboBox::currentIndexChanged, this, [this, &c](int index) {
        if (c.Updating)
            return;
        // SetUseInches does not run UnitChanged itself, so code that sets the unit from outside
        // gets no call back.
        SetUseInches(index == 1);
        if (UnitChanged)
            UnitChanged(index == 1);
    });
    connect(c.btnDelete, &QPushButton::clicked, this, [&c] {
        const int index = c.cmbLabel->currentIndex();
        if (index < 0 || index >= c.Lines.size())
            return;
        if (!Confirm(QString("Delete the label type, %1?").arg(LabelSheetLineName(c.Lines[index]))))
            return;
        c.Lines.removeAt(index);
        // The first remaining sheet is chosen. After the last one is deleted nothing is, and the
        // definition in use stays.
        c.FillSheetList(c.Lines.isEmpty() ? -1 : 0);
        c.ReadChosenSheet();
    });
    connect(c.edtReturnAddress, &QPlainTextEdit::textChanged, this, [&c] {
        // Typing an address ticks the box and clearing it takes the tick away. The call below is
        // still needed, as a box that keeps its state sends no signal when only the text changes.
        c.chkReturnAddress->setChecked(!c.edtReturnAddress->toPlainText().isEmpty());
        c.ApplyLabelDefinition();
    });
    connect(c.chkReturnAddress, &QCheckBox::toggled, this, [&c] { c.ApplyLabelDefinition(); });
}

// Defined here because the unique_ptr can delete Controls only where that type is complete.
LabelSheetPanel::~LabelSheetPanel() = default;

// Replaces the list and the definition, so changes not yet saved are lost. The sheet asked for is
// chosen by name, else the file's default, else the first.
void LabelSheetPanel::Load(bool useInches, const QString& selectedLabel, const QString& returnAddress)
{
    Controls& c = *m_controls;
    const QString defaultName = LoadLabelSheets(LabelSheetsFileName(), c.Lines, useInches);
    c.Current = LabelDefinition();
    c.Current.Inches = useInches;
    const QString wanted = selectedLabel.isEmpty() ? defaultName : selectedLabel;
    int selected = c.Lines.isEmpty() ? -1 : 0;
    // The '=' ends the name, so "Address" does not find a line that begins with "Address Large=".
    // The first match wins.
    if (!wanted.isEmpty())
        for (int i = 0; i < c.Lines.size(); ++i)
            if (c.Lines[i].startsWith(wanted + '=')) {
                selected = i;
                break;
            }
    {
        const ScopedValue guard(c.Updating, true);
        c.edtReturnAddress->setPlainText(returnAddress);
        c.chkReturnAddress->setChecked(!returnAddress.isEmpty());
    }
    c.FillSheetList(selected);
    // Read here rather than by ReadChosenSheet, which returns early on an empty list and would
    // leave the controls unfilled. Without sheets an empty definition in the wanted unit is shown.
    if (selected >= 0)
        ReadLabelSheetLine(c.Lines[selected], c.Current);
    c.ShowLabelDefinition();
    c.ApplyLabelDefinition();
}

// Sheets deleted from the list disappear from the file only here, and the current definition is
// written along with the list.
void LabelSheetPanel::Save()
{
    SaveLabelSheets(LabelSheetsFileName(), m_controls->Lines, m_controls->Current);
}

// Showing the definition again also renews the unit suffixes and looks up the paper size in the
// new unit.
void LabelSheetPanel::SetUseInches(bool inches)
{
    Controls& c = *m_controls;
    SetLabelUnit(c.Current, inches);
    c.ShowLabelDefinition();
    c.ApplyLabelDefinition();
}

bool LabelSheetPanel::UseInches() const
{
    return m_controls->Current.Inches;
}

// Refers to the live definition, which changes with each edit; copy it to keep a state.
const LabelDefinition& LabelSheetPanel::Current() const
{
    return m_controls->Current;
}

QString LabelSheetPanel::SelectedLabelName() const
{
    // The name under which Save keeps the chosen sheet.
    return LabelSheetDisplayName(m_controls->Current);
}

// Empty while the box for the return address is not ticked, even if an address is typed.
QString LabelSheetPanel::ReturnText() const
{
    return m_controls->Current.ReturnText;
}

int LabelSheetPanel::LabelsPerSheet() const
{
    // Three columns and eight rows give 24 labels.
    return m_controls->Current.Columns * m_controls->Current.Rows;
}

// The same test that shows the panel's message. While it is false, the editor still has the page
// of an earlier sheet.
bool LabelSheetPanel::Fits() const
{
    return LabelSheetFits(m_controls->Current);
}

QStringList LabelSheetPanel::SheetLines() const
{
    return m_controls->Lines;
}
