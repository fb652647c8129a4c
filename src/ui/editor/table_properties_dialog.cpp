/*
 * Edits the attributes of an HTML table and of one of its cells in two tab pages.
 * PromptForTableProperties fills the controls from saved defaults for a new table, or from the
 * given attributes for an existing one, and after OK saves the defaults and writes the attributes
 * back. Sizes and alignments pass through helper pairs, one to show a value and one to read it.
 * For an existing table the dialog remembers what it loaded and what it showed, so that numbers
 * the user did not touch go back as they were.
 */
#include "ui/editor/table_properties_dialog.h"

#include "app/program_settings.h"
#include "compose/embedded_pictures.h"
#include "foundation/ini_values.h"
#include "foundation/prompts.h"
#include "foundation/settings_folder.h"
#include "platform/program_state.h"
#include "ui/controls/common_dialogs.h"
#include "ui/controls/control_setup.h"
#include "ui/controls/spin_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

constexpr char kSection[] = "HTML_Table_Defaults";

// The control's alignment values in the order of the lists; the empty value leaves the choice to the mail program.
const QStringList kAlignments = {"", "left", "center", "right"};
// The saved defaults hold an index into these lists, not the word. Inserting or moving a value
// would change the meaning of settings already saved: 2 is "center" in the list above and "middle"
// here.
const QStringList kVerticalAlignments = {"", "top", "middle", "bottom", "baseline"};

// Keeps the order and number of the values, so a row in the list box is also the index of its
// value. "left" becomes "Left", and the empty value "Default".
QStringList AlignmentCaptions(const QStringList& values)
{
    QStringList captions;
    for (const QString& value : values)
        captions << (value.isEmpty() ? QStringLiteral("Default") : value.front().toUpper() + value.mid(1));
    return captions;
}

// Looks at the scheme only; whether the address leads to a picture is not tested.
bool IsWebAddress(const QString& text)
{
    return text.startsWith(u"http://", Qt::CaseInsensitive) || text.startsWith(u"https://", Qt::CaseInsensitive);
}

/// A background that can be used: none, one on the web, or a file that is there.
bool BackgroundFound(const QString& background)
{
    // Trimmed as the background is when it is applied or saved, so the text tested is the text
    // that is kept.
    const QString path = background.trimmed();
    return path.isEmpty() || IsWebAddress(path) || QFileInfo(path).isFile();
}

// The range also limits values set by code, as in any QSpinBox: setting 1500 in a box with a
// maximum of 1000 leaves 1000.
TVtSpinEdit* NewSpin(QWidget* parent, const char* name, int min, int max)
{
    auto* spin = new TVtSpinEdit(parent);
    spin->setObjectName(name);
    spin->SetMinValue(min);
    spin->SetMaxValue(max);
    return spin;
}

QComboBox* NewList(QWidget* parent, const char* name, const QStringList& items)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->addItems(items);
    return list;
}

// IsPercentage and SetPercentage rely on Percent being row 0 and Pixels row 1.
QComboBox* NewUnitList(QWidget* parent, const char* name)
{
    return NewList(parent, name, {"Percent", "Pixels"});
}

bool IsPercentage(const QComboBox& unit)
{
    return unit.currentIndex() == 0;
}

void SetPercentage(QComboBox& unit, bool percentage)
{
    unit.setCurrentIndex(percentage ? 0 : 1);
}

/// A size as the control writes it: "50%", "120", or empty for none.
QString AttributeSize(const TVtSpinEdit& spin, const QComboBox& unit)
{
    // Zero stands for no size, whatever unit is chosen.
    if (spin.value() <= 0)
        return {};
    return QString::number(spin.value()) + (IsPercentage(unit) ? "%" : "");
}

// The counterpart of AttributeSize: splits an attribute into a number and a unit. "50%" shows 50
// and Percent, "120px" shows 120 and Pixels. Text that is no whole number, such as "12em" or
// nothing, shows 0.
void ShowSize(const QString& size, TVtSpinEdit& spin, QComboBox& unit)
{
    const QString text = size.trimmed();
    const bool percentage = text.endsWith(u'%');
    bool ok = false;
    // Works on a copy, since remove changes the string that it is called on.
    const int value = QString(text).remove(u'%').remove(QStringLiteral("px"), Qt::CaseInsensitive).trimmed().toInt(&ok);
    spin.setValue(ok ? value : 0);
    // Without a usable number the unit goes to Percent, which is then the unit offered when the
    // user enters a size.
    SetPercentage(unit, !ok || percentage);
}

// Compares without regard to case or outer spaces, so "CENTER" selects row 2 of kAlignments. A
// word that is not in the list selects row 0, "Default".
void SelectValue(QComboBox& list, const QStringList& values, const QString& value)
{
    const qsizetype index = values.indexOf(value.trimmed().toLower());
    list.setCurrentIndex(index < 0 ? 0 : int(index));
}

// QList::value gives an empty string for an index outside the list, so a list box without a
// selection (-1) counts as "Default".
QString ChosenValue(const QComboBox& list, const QStringList& values)
{
    return values.value(list.currentIndex());
}

// The layout makes the edit and the button children of the new row, whatever parent they were
// created with. The edit takes all the spare width.
QWidget* WithButton(QWidget* parent, QLineEdit* edit, QPushButton* button)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit, 1);
    layout->addWidget(button);
    return row;
}

// Here the spare width goes to the stretch at the end, so the number and its unit stay side by
// side.
QWidget* WithUnit(QWidget* parent, TVtSpinEdit* spin, QComboBox* unit)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(spin);
    layout->addWidget(unit);
    layout->addStretch();
    return row;
}

/// A control at its own width, the rest of the row left free.
QWidget* AtOwnWidth(QWidget* parent, QWidget* control)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(control);
    layout->addStretch();
    return row;
}

// The buddy makes the letter after "&" in the caption move the focus to the control.
QLabel* Buddy(QWidget* parent, const QString& caption, QWidget* control)
{
    auto* label = new QLabel(caption, parent);
    label->setBuddy(control);
    return label;
}

/// A number that the user left as it was shown goes back as the table had it: unset, or unknown.
int KeptOrNew(int loaded, int shown, int now)
{
    // A table without a border attribute is loaded as -1 and shown as 0. Left at 0 it goes back as
    // -1, and changed to 2 it goes back as 2. A number changed and then set back to the shown one
    // also counts as untouched.
    return now == shown ? loaded : now;
}

}  // namespace

// A click opens the menu at once, with one entry to clear the colour and one to pick it. An
// invalid QColor stands for no colour throughout.
TableColorButton::TableColorButton(QWidget* parent) : QToolButton(parent)
{
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setMinimumWidth(110);
    auto* menu = new QMenu(this);
    QAction* none = menu->addAction("No Colour");
    none->setObjectName("actNoColour");
    QAction* choose = menu->addAction("Choose Colour...");
    choose->setObjectName("actChooseColour");
    setMenu(menu);
    connect(none, &QAction::triggered, this, [this] { SetColor({}); });
    connect(choose, &QAction::triggered, this, [this] {
        // The picker works on a copy that starts at the present colour, or at white when there is
        // none. The button changes only if PickColor returns true.
        QColor color = m_color.isValid() ? m_color : QColor(Qt::white);
        if (PickColor(color))
            SetColor(color);
    });
    // Draws the first swatch and caption, which would otherwise be missing until a colour is set.
    SetColor({});
}

// Stores the colour and redraws the button to match, so the two cannot differ as long as changes
// go through here.
void TableColorButton::SetColor(const QColor& color)
{
    m_color = color;
    QPixmap swatch(16, 16);
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    painter.setPen(palette().color(QPalette::Mid));
    if (color.isValid())
        painter.setBrush(color);
    // With a pen one pixel wide the outline reaches one pixel beyond the given size, so 15 by 15
    // fills the pixmap of 16 by 16.
    painter.drawRect(0, 0, 15, 15);
    // No colour is drawn as an empty square with a diagonal line, which tells it apart from white.
    if (!color.isValid())
        painter.drawLine(1, 14, 14, 1);
    // The painter has to finish before the pixmap is used for the icon.
    painter.end();
    setIcon(QIcon(swatch));
    // A colour is written as its hexadecimal name in capitals, such as "#FF8000".
    setText(color.isValid() ? color.name().toUpper() : QStringLiteral("None"));
}

// Builds both pages and sets the starting values; the Load methods then replace them. The
// automated flag is only kept here, for SelectBackground to pass on.
TdlgTableProperties::TdlgTableProperties(QWidget* owner, bool automated)
    : QDialog(owner), pgcProperties(new QTabWidget(this)), m_automated(automated)
{
    setObjectName("dlgTableProperties");
    setWindowTitle("Table Properties");
    pgcProperties->setObjectName("pgcProperties");

    // The table page.
    auto* tablePage = new QWidget(pgcProperties);
    tablePage->setObjectName("tabTable");
    spnColumns = NewSpin(tablePage, "spnColumns", 1, 100);
    spnRows = NewSpin(tablePage, "spnRows", 1, 1000);
    edtCaption = new QLineEdit(tablePage);
    edtCaption->setObjectName("edtCaption");
    // The minimum of 0 lets the user leave out the width. Columns and rows start at 1, since a
    // table needs at least one of each.
    spnTableWidth = NewSpin(tablePage, "spnTableWidth", 0, 9999);
    cmbTableWidthUnit = NewUnitList(tablePage, "cmbTableWidthUnit");
    spnCellSpacing = NewSpin(tablePage, "spnCellSpacing", 0, 100);
    spnCellPadding = NewSpin(tablePage, "spnCellPadding", 0, 100);
    cmbTableAlignment = NewList(tablePage, "cmbTableAlignment", AlignmentCaptions(kAlignments));
    spnBorderWidth = NewSpin(tablePage, "spnBorderWidth", 0, 100);
    btnTableBorderColor = new TableColorButton(tablePage);
    btnTableBorderColor->setObjectName("btnTableBorderColor");
    btnTableBackgroundColor = new TableColorButton(tablePage);
    btnTableBackgroundColor->setObjectName("btnTableBackgroundColor");
    edtTableBackground = new QLineEdit(tablePage);
    edtTableBackground->setObjectName("edtTableBackground");
    edtTableBackground->setMinimumWidth(240);
    btnSelectTableBackground = new QPushButton("Select...", tablePage);
    btnSelectTableBackground->setObjectName("btnSelectTableBackground");
    // A push button in a dialog is an auto default button unless told otherwise, and could then
    // take the Return key from OK.
    btnSelectTableBackground->setAutoDefault(false);

    auto* size = new QGroupBox("Size", tablePage);
    auto* sizeLayout = new QFormLayout(size);
    sizeLayout->addRow(Buddy(size, "&Columns:", spnColumns), spnColumns);
    sizeLayout->addRow(Buddy(size, "&Rows:", spnRows), spnRows);
    sizeLayout->addRow(Buddy(size, "&Width:", spnTableWidth), WithUnit(size, spnTableWidth, cmbTableWidthUnit));
    auto* layoutBox = new QGroupBox("Layout", tablePage);
    auto* layoutLayout = new QFormLayout(layoutBox);
    layoutLayout->addRow(Buddy(layoutBox, "Cell &spacing:", spnCellSpacing), spnCellSpacing);
    layoutLayout->addRow(Buddy(layoutBox, "Cell &padding:", spnCellPadding), spnCellPadding);
    layoutLayout->addRow(Buddy(layoutBox, "&Alignment:", cmbTableAlignment), cmbTableAlignment);
    auto* look = new QGroupBox("Border and Background", tablePage);
    // The border width lines up with the colour buttons under it.
    spnBorderWidth->setMinimumWidth(std::max(spnBorderWidth->sizeHint().width(), btnTableBorderColor->minimumWidth()));
    auto* lookLayout = new QFormLayout(look);
    lookLayout->addRow(Buddy(look, "&Border width:", spnBorderWidth), AtOwnWidth(look, spnBorderWidth));
    lookLayout->addRow(Buddy(look, "B&order colour:", btnTableBorderColor), btnTableBorderColor);
    lookLayout->addRow(Buddy(look, "Back&ground colour:", btnTableBackgroundColor), btnTableBackgroundColor);
    lookLayout->addRow(Buddy(look, "Background &image:", edtTableBackground),
                       WithButton(look, edtTableBackground, btnSelectTableBackground));
    auto* captionRow = new QFormLayout;
    captionRow->addRow(Buddy(tablePage, "Ca&ption:", edtCaption), edtCaption);
    auto* tableGrid = new QHBoxLayout;
    tableGrid->addWidget(size);
    tableGrid->addWidget(layoutBox);
    auto* tableLayout = new QVBoxLayout(tablePage);
    tableLayout->addLayout(captionRow);
    tableLayout->addLayout(tableGrid);
    tableLayout->addWidget(look);
    tableLayout->addStretch();
    pgcProperties->addTab(tablePage, "Table Properties");

    // The cell page.
    m_cellPage = new QWidget(pgcProperties);
    m_cellPage->setObjectName("tabCell");
    cmbCellHorzAlignment = NewList(m_cellPage, "cmbCellHorzAlignment", AlignmentCaptions(kAlignments));
    cmbCellVertAlignment = NewList(m_cellPage, "cmbCellVertAlignment", AlignmentCaptions(kVerticalAlignments));
    btnCellBorderColor = new TableColorButton(m_cellPage);
    btnCellBorderColor->setObjectName("btnCellBorderColor");
    btnCellBackgroundColor = new TableColorButton(m_cellPage);
    btnCellBackgroundColor->setObjectName("btnCellBackgroundColor");
    edtCellBackground = new QLineEdit(m_cellPage);
    edtCellBackground->setObjectName("edtCellBackground");
    btnSelectCellBackground = new QPushButton("Select...", m_cellPage);
    btnSelectCellBackground->setObjectName("btnSelectCellBackground");
    btnSelectCellBackground->setAutoDefault(false);
    spnCellWidth = NewSpin(m_cellPage, "spnCellWidth", 0, 9999);
    cmbCellWidthUnit = NewUnitList(m_cellPage, "cmbCellWidthUnit");
    spnCellHeight = NewSpin(m_cellPage, "spnCellHeight", 0, 9999);
    cmbCellHeightUnit = NewUnitList(m_cellPage, "cmbCellHeightUnit");
    chkWrapText = new QCheckBox("&Wrap text", m_cellPage);
    chkWrapText->setObjectName("chkWrapText");

    auto* cellForm = new QFormLayout;
    cellForm->addRow(Buddy(m_cellPage, "&Horizontal alignment:", cmbCellHorzAlignment), cmbCellHorzAlignment);
    cellForm->addRow(Buddy(m_cellPage, "&Vertical alignment:", cmbCellVertAlignment), cmbCellVertAlignment);
    cellForm->addRow(Buddy(m_cellPage, "&Width:", spnCellWidth), WithUnit(m_cellPage, spnCellWidth, cmbCellWidthUnit));
    cellForm->addRow(Buddy(m_cellPage, "H&eight:", spnCellHeight),
                     WithUnit(m_cellPage, spnCellHeight, cmbCellHeightUnit));
    cellForm->addRow(Buddy(m_cellPage, "B&order colour:", btnCellBorderColor), btnCellBorderColor);
    cellForm->addRow(Buddy(m_cellPage, "Back&ground colour:", btnCellBackgroundColor), btnCellBackgroundColor);
    cellForm->addRow(Buddy(m_cellPage, "Background &image:", edtCellBackground),
                     WithButton(m_cellPage, edtCellBackground, btnSelectCellBackground));
    cellForm->addRow(QString(), chkWrapText);
    auto* cellLayout = new QVBoxLayout(m_cellPage);
    cellLayout->addLayout(cellForm);
    cellLayout->addStretch();
    pgcProperties->addTab(m_cellPage, "Cell Properties");

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgcProperties, 1);
    layout->addWidget(buttons);
    // Each page gets its own chain, which follows the layout on the screen and not the order in
    // which the controls were made.
    SetTabChain({edtCaption, spnColumns, spnRows, spnTableWidth, cmbTableWidthUnit, spnCellSpacing, spnCellPadding,
                 cmbTableAlignment, spnBorderWidth, btnTableBorderColor, btnTableBackgroundColor, edtTableBackground,
                 btnSelectTableBackground});
    SetTabChain({cmbCellHorzAlignment, cmbCellVertAlignment, spnCellWidth, cmbCellWidthUnit, spnCellHeight,
                 cmbCellHeightUnit, btnCellBorderColor, btnCellBackgroundColor, edtCellBackground,
                 btnSelectCellBackground, chkWrapText});

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btnSelectTableBackground, &QPushButton::clicked, this, [this] { SelectBackground(*edtTableBackground); });
    connect(btnSelectCellBackground, &QPushButton::clicked, this, [this] { SelectBackground(*edtCellBackground); });
    // These are the three sizes where 0 means none, so each change may switch a unit list on or
    // off.
    for (TVtSpinEdit* spin : {spnTableWidth, spnCellWidth, spnCellHeight})
        connect(spin, &QSpinBox::valueChanged, this, &TdlgTableProperties::UpdateUnits);

    // The values of a table without saved defaults.
    spnColumns->setValue(3);
    spnRows->setValue(2);
    spnCellSpacing->setValue(1);
    spnCellPadding->setValue(1);
    spnBorderWidth->setValue(1);
    chkWrapText->setChecked(true);
    // Needed although the signals are connected: the sizes still stand at 0, so no change has been
    // reported for them.
    UpdateUnits();
}

// A unit has a meaning only beside a number. At 0 the list is disabled, and AttributeSize ignores
// it as well.
void TdlgTableProperties::UpdateUnits()
{
    cmbTableWidthUnit->setEnabled(spnTableWidth->value() > 0);
    cmbCellWidthUnit->setEnabled(spnCellWidth->value() > 0);
    cmbCellHeightUnit->setEnabled(spnCellHeight->value() > 0);
}

// Hides only the tab. The page and its controls stay, and so do their values and the page's index.
void TdlgTableProperties::ShowCellPage(bool show)
{
    pgcProperties->setTabVisible(pgcProperties->indexOf(m_cellPage), show);
}

// This is more than a matter of display: accept checks the cell background, and
// PromptForTableProperties writes the cell back, only while the page is visible.
bool TdlgTableProperties::IsCellPageVisible() const
{
    return pgcProperties->isTabVisible(pgcProperties->indexOf(m_cellPage));
}

// Without a picture from the picker the edit keeps its text.
void TdlgTableProperties::SelectBackground(QLineEdit& edit)
{
    if (const std::optional<QString> picture =
            PickPictureForHTML(Instance<TProgramSettings>().DefaultImageFolder, m_automated))
        edit.setText(*picture);
}

// Each value is read with the control's present value as its default, so a missing key leaves the
// control as the constructor set it. If reading throws, the values read up to then remain and the
// others keep their starting values.
void TdlgTableProperties::LoadTableDefaults()
{
    try {
        const IniFile ini(GetSettingsIniFileName());
        const auto readInt = [&](const char* key, TVtSpinEdit& spin) {
            spin.setValue(IniReadInt(ini, kSection, key, spin.value()));
        };
        const auto readUnit = [&](const char* key, QComboBox& unit) {
            SetPercentage(unit, IniReadBool(ini, kSection, key, IsPercentage(unit)));
        };
        const auto readIndex = [&](const char* key, QComboBox& list) {
            const int index = IniReadInt(ini, kSection, key, list.currentIndex());
            // Ignores an index outside the list, such as 7 in a list of four, and keeps the
            // present choice.
            if (index >= 0 && index < list.count())
                list.setCurrentIndex(index);
        };
        const auto readColor = [&](const char* key, TableColorButton& button) {
            button.SetColor(IniReadColor(ini, kSection, key, button.Color()));
        };
        const auto readPicture = [&](const char* key, QLineEdit& edit) {
            const QString picture = IniReadStringDef(ini, kSection, key, edit.text());
            // A saved picture that no longer exists is dropped. Otherwise accept would refuse OK
            // because of a file that the user did not choose this time.
            edit.setText(BackgroundFound(picture) ? picture : QString());
        };
        readInt("ColumnCount", *spnColumns);
        readInt("RowCount", *spnRows);
        readInt("TableWidth", *spnTableWidth);
        readUnit("TableWidthIsPercentage", *cmbTableWidthUnit);
        readInt("CellSpacing", *spnCellSpacing);
        readInt("CellPadding", *spnCellPadding);
        readIndex("TableAlignment", *cmbTableAlignment);
        readInt("BorderWidth", *spnBorderWidth);
        readColor("TableBorderColor", *btnTableBorderColor);
        readColor("TableBackgroundColor", *btnTableBackgroundColor);
        readPicture("TableBackground", *edtTableBackground);
        readIndex("CellHorzAlignment", *cmbCellHorzAlignment);
        readIndex("CellVertAlignment", *cmbCellVertAlignment);
        readColor("CellBorderColor", *btnCellBorderColor);
        readColor("CellBackgroundColor", *btnCellBackgroundColor);
        readPicture("CellBackground", *edtCellBackground);
        readInt("CellWidth", *spnCellWidth);
        readUnit("CellWidthIsPercentage", *cmbCellWidthUnit);
        readInt("CellHeight", *spnCellHeight);
        readUnit("CellHeightIsPercentage", *cmbCellHeightUnit);
        chkWrapText->setChecked(IniReadBool(ini, kSection, "CellWrapText", chkWrapText->isChecked()));
    } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): the dialog starts from what it holds.
    }
    // Stands after the try block, so the unit lists fit the sizes also when reading stopped
    // halfway.
    UpdateUnits();
}

// Writes the keys that LoadTableDefaults reads, so a key changed in one must be changed in the
// other. Errors are swallowed, and the edit itself goes on without saved defaults.
void TdlgTableProperties::SaveTableDefaults(bool includeCell) const
{
    try {
        IniFile ini(GetSettingsIniFileName());
        IniWriteInt(ini, kSection, "ColumnCount", spnColumns->value());
        IniWriteInt(ini, kSection, "RowCount", spnRows->value());
        IniWriteInt(ini, kSection, "TableWidth", spnTableWidth->value());
        IniWriteBool(ini, kSection, "TableWidthIsPercentage", IsPercentage(*cmbTableWidthUnit));
        IniWriteInt(ini, kSection, "CellSpacing", spnCellSpacing->value());
        IniWriteInt(ini, kSection, "CellPadding", spnCellPadding->value());
        IniWriteInt(ini, kSection, "TableAlignment", cmbTableAlignment->currentIndex());
        IniWriteInt(ini, kSection, "BorderWidth", spnBorderWidth->value());
        IniWriteColor(ini, kSection, "TableBorderColor", btnTableBorderColor->Color());
        IniWriteColor(ini, kSection, "TableBackgroundColor", btnTableBackgroundColor->Color());
        ini.WriteString(kSection, "TableBackground", edtTableBackground->text().trimmed());
        // For an existing table the cell values are left out, and the cell defaults saved earlier
        // stay as they are.
        if (includeCell) {
            IniWriteInt(ini, kSection, "CellHorzAlignment", cmbCellHorzAlignment->currentIndex());
            IniWriteInt(ini, kSection, "CellVertAlignment", cmbCellVertAlignment->currentIndex());
            IniWriteColor(ini, kSection, "CellBorderColor", btnCellBorderColor->Color());
            IniWriteColor(ini, kSection, "CellBackgroundColor", btnCellBackgroundColor->Color());
            ini.WriteString(kSection, "CellBackground", edtCellBackground->text().trimmed());
            IniWriteInt(ini, kSection, "CellWidth", spnCellWidth->value());
            IniWriteBool(ini, kSection, "CellWidthIsPercentage", IsPercentage(*cmbCellWidthUnit));
            IniWriteInt(ini, kSection, "CellHeight", spnCellHeight->value());
            IniWriteBool(ini, kSection, "CellHeightIsPercentage", IsPercentage(*cmbCellHeightUnit));
            IniWriteBool(ini, kSection, "CellWrapText", chkWrapText->isChecked());
        }
        // Reached only when none of the writes above has thrown.
        ini.UpdateFile();
    } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): defaults that cannot be kept are no error.
    }
}

// Shows an existing table and keeps a copy of it. The copy and the m_shown values are what
// ApplyTableAttributes needs to tell an untouched number from a changed one.
void TdlgTableProperties::LoadTableAttributes(const HtmlTableAttributes& table)
{
    m_loadedTable = table;
    m_loaded = true;
    spnRows->setValue(table.Rows);
    spnColumns->setValue(table.Columns);
    // Read back from the controls and not taken from the table, since the range may have limited
    // them. A table of 1500 rows shows 1000; if the user leaves that, ApplyTableAttributes gives
    // back 1500.
    m_shownRows = spnRows->value();
    m_shownColumns = spnColumns->value();
    edtCaption->setText(table.Caption);
    ShowSize(table.Width, *spnTableWidth, *cmbTableWidthUnit);
    // What a table without these attributes looks like in mail programs.
    m_shownBorder = table.Border >= 0 ? table.Border : 0;
    // A negative number marks an attribute that the table does not have. A padding of -1 is shown
    // as 1, and goes back as -1 if it is left at 1.
    m_shownPadding = table.CellPadding >= 0 ? table.CellPadding : 1;
    m_shownSpacing = table.CellSpacing >= 0 ? table.CellSpacing : 2;
    spnBorderWidth->setValue(m_shownBorder);
    spnCellPadding->setValue(m_shownPadding);
    spnCellSpacing->setValue(m_shownSpacing);
    SelectValue(*cmbTableAlignment, kAlignments, table.Align);
    btnTableBorderColor->SetColor(table.BorderColor);
    btnTableBackgroundColor->SetColor(table.BackColor);
    edtTableBackground->setText(table.Background);
    // Setting a size to the value it already has sends no signal, so the unit lists are brought up
    // to date here.
    UpdateUnits();
}

// Nothing is remembered for a cell: ApplyCellAttributes writes back what the controls hold.
void TdlgTableProperties::LoadCellAttributes(const HtmlCellAttributes& cell)
{
    SelectValue(*cmbCellHorzAlignment, kAlignments, cell.Align);
    SelectValue(*cmbCellVertAlignment, kVerticalAlignments, cell.VAlign);
    btnCellBorderColor->SetColor(cell.BorderColor);
    btnCellBackgroundColor->SetColor(cell.BackColor);
    edtCellBackground->setText(cell.Background);
    ShowSize(cell.Width, *spnCellWidth, *cmbCellWidthUnit);
    ShowSize(cell.Height, *spnCellHeight, *cmbCellHeightUnit);
    // The box says the opposite of the attribute: ticked means that NoWrap is false.
    chkWrapText->setChecked(!cell.NoWrap);
    UpdateUnits();
}

// Writes the controls into the table. Text, sizes, colours and alignment come straight from the
// controls; the five plain numbers go through the helper below.
void TdlgTableProperties::ApplyTableAttributes(HtmlTableAttributes& table) const
{
    const auto number = [this](int loaded, int shown, const TVtSpinEdit& spin) {
        // A new table was never loaded, so there is nothing to keep and the number in the control
        // counts.
        return m_loaded ? KeptOrNew(loaded, shown, spin.value()) : spin.value();
    };
    table.Rows = number(m_loadedTable.Rows, m_shownRows, *spnRows);
    table.Columns = number(m_loadedTable.Columns, m_shownColumns, *spnColumns);
    table.Caption = edtCaption->text();
    table.Width = AttributeSize(*spnTableWidth, *cmbTableWidthUnit);
    table.Border = number(m_loadedTable.Border, m_shownBorder, *spnBorderWidth);
    table.CellPadding = number(m_loadedTable.CellPadding, m_shownPadding, *spnCellPadding);
    table.CellSpacing = number(m_loadedTable.CellSpacing, m_shownSpacing, *spnCellSpacing);
    table.Align = ChosenValue(*cmbTableAlignment, kAlignments);
    table.BorderColor = btnTableBorderColor->Color();
    table.BackColor = btnTableBackgroundColor->Color();
    table.Background = edtTableBackground->text().trimmed();
}

void TdlgTableProperties::ApplyCellAttributes(HtmlCellAttributes& cell) const
{
    cell.Align = ChosenValue(*cmbCellHorzAlignment, kAlignments);
    cell.VAlign = ChosenValue(*cmbCellVertAlignment, kVerticalAlignments);
    cell.BorderColor = btnCellBorderColor->Color();
    cell.BackColor = btnCellBackgroundColor->Color();
    cell.Background = edtCellBackground->text().trimmed();
    cell.Width = AttributeSize(*spnCellWidth, *cmbCellWidthUnit);
    cell.Height = AttributeSize(*spnCellHeight, *cmbCellHeightUnit);
    cell.NoWrap = !chkWrapText->isChecked();
}

// Runs on OK and closes the dialog only when the backgrounds can be found. Otherwise it turns to
// the page with the wrong entry, so that the user sees it behind the message, and stays open.
void TdlgTableProperties::accept()
{
    if (!BackgroundFound(edtTableBackground->text())) {
        // The table page was added first, so it is index 0.
        pgcProperties->setCurrentIndex(0);
        ShowError("The image you have specified for your table background cannot be located");
        return;
    }
    // A hidden cell page is not checked, because its values are not written back and the user
    // could not get to the field.
    if (IsCellPageVisible() && !BackgroundFound(edtCellBackground->text())) {
        pgcProperties->setCurrentWidget(m_cellPage);
        ShowError("The image you have specified for your cell background cannot be located");
        return;
    }
    QDialog::accept();
}

// Runs the whole edit. The attributes in "edit" are changed only after OK; on Cancel it returns
// false and leaves them alone.
bool PromptForTableProperties(QWidget* owner, TablePropertiesEdit& edit)
{
    TdlgTableProperties dialog(owner, edit.Automated);
    if (edit.NewTable) {
        // A new table offers its cell settings too, starting from the saved defaults.
        dialog.ShowCellPage(true);
        dialog.LoadTableDefaults();
    } else {
        dialog.LoadTableAttributes(edit.Table);
        // For an existing table the cell page appears only when the edit concerns a cell; without
        // one there are no cell attributes to load.
        dialog.ShowCellPage(edit.InCell);
        if (edit.InCell)
            dialog.LoadCellAttributes(edit.Cell);
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The table values become the defaults for the next new table, also when an existing table was
    // edited. The cell values do so only for a new table.
    dialog.SaveTableDefaults(edit.NewTable);
    dialog.ApplyTableAttributes(edit.Table);
    // Tells the caller whether edit.Cell was filled from the dialog. It is true for a new table,
    // and for an existing one when InCell was set.
    edit.CellEdited = dialog.IsCellPageVisible();
    if (edit.CellEdited)
        dialog.ApplyCellAttributes(edit.Cell);
    return true;
}
