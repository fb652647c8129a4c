#include "ui/options/extra_advanced_options_dialog.h"

#include "app/settings_load.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/hourglass.h"
#include "foundation/prompts.h"
#include "foundation/settings_folder.h"
#include "foundation/string_lists.h"
#include "foundation/text.h"
#include "ui/controls/editor_dialog_parts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <limits>

namespace {

QLabel* ValueLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

TdlgOptionsAdvancedExtra::TdlgOptionsAdvancedExtra(QWidget* owner, const QString& catalogue)
    : QDialog(owner), cmbCategory(new QComboBox(this)), edtFilter(new QLineEdit(this)),
      sgdOptions(new QTableWidget(0, 2, this)), grpSelected(new QGroupBox("Selected Option", this)),
      lblName(ValueLabel("lblName", grpSelected)), lblCategory(ValueLabel("lblCategory", grpSelected)),
      lblDefault(ValueLabel("lblDefault", grpSelected)), lblDescription(ValueLabel("lblDescription", grpSelected)),
      edtValue(new QLineEdit(grpSelected)), spnIntValue(new QSpinBox(grpSelected)),
      cmbBoolValue(new QComboBox(grpSelected)), btnSetOption(new QPushButton("&Update", grpSelected)),
      btnReset(new QPushButton("&Reset", grpSelected)), btnCancel(new QPushButton("Close", this))
{
    const auto hourglass = ShowHourglass();
    setObjectName("dlgOptionsAdvancedExtra");
    setWindowTitle("Extra Advanced Options");

    // The file must hold the values in force before they are shown and changed there.
    if (!SaveAllSettings())
        throw EError("Options could not be read");
    if (!FileExistsQuiet(catalogue))
        throw EError("Could not found options file: " + catalogue);
    LoadListFromFile(m_lines, catalogue);

    cmbCategory->setObjectName("cmbCategory");
    cmbCategory->addItems(AdvancedOptionCategories(m_lines));
    cmbCategory->setCurrentIndex(0);
    edtFilter->setObjectName("edtFilter");
    edtFilter->setPlaceholderText("Part of a name, category or description");
    edtFilter->setClearButtonEnabled(true);
    edtFilter->setVisible(false);

    sgdOptions->setObjectName("sgdOptions");
    sgdOptions->horizontalHeader()->setVisible(false);
    sgdOptions->verticalHeader()->setVisible(false);
    sgdOptions->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    sgdOptions->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    sgdOptions->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    sgdOptions->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgdOptions->setSelectionMode(QAbstractItemView::SingleSelection);
    sgdOptions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgdOptions->setWordWrap(false);

    grpSelected->setObjectName("grpSelected");
    lblDescription->setWordWrap(true);
    lblDescription->setMinimumHeight(fontMetrics().lineSpacing() * 2);
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    edtValue->setObjectName("edtValue");
    spnIntValue->setObjectName("spnIntValue");
    spnIntValue->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    cmbBoolValue->setObjectName("cmbBoolValue");
    cmbBoolValue->addItems({"True", "False"});
    btnSetOption->setObjectName("btnSetOption");
    btnReset->setObjectName("btnReset");
    btnReset->setToolTip("Sets the option back to its default value");
    btnCancel->setObjectName("btnCancel");

    auto* categoryLabel = new QLabel("&Category:", this);
    categoryLabel->setBuddy(cmbCategory);
    auto* top = new QHBoxLayout;
    top->addWidget(categoryLabel);
    top->addWidget(cmbCategory, 1);
    top->addWidget(edtFilter, 2);

    // The three editors share one place; only the one for the option's type shows.
    auto* valueLabel = new QLabel("&Value:", grpSelected);
    valueLabel->setBuddy(edtValue);
    auto* editors = new QHBoxLayout;
    editors->addWidget(edtValue, 1);
    editors->addWidget(spnIntValue, 1);
    editors->addWidget(cmbBoolValue, 1);
    editors->addWidget(btnSetOption);
    editors->addWidget(btnReset);
    auto* details = new QFormLayout(grpSelected);
    details->addRow("Name:", lblName);
    details->addRow("Category:", lblCategory);
    details->addRow("Default:", lblDefault);
    details->addRow("Description:", lblDescription);
    details->addRow(valueLabel, editors);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(sgdOptions, 1);
    layout->addWidget(grpSelected);
    layout->addLayout(bottom);

    setTabOrder(cmbCategory, edtFilter);
    setTabOrder(edtFilter, sgdOptions);
    setTabOrder(sgdOptions, edtValue);
    setTabOrder(edtValue, spnIntValue);
    setTabOrder(spnIntValue, cmbBoolValue);
    setTabOrder(cmbBoolValue, btnSetOption);
    setTabOrder(btnSetOption, btnReset);
    setTabOrder(btnReset, btnCancel);

    connect(cmbCategory, &QComboBox::currentIndexChanged, this, [this] {
        edtFilter->setVisible(cmbCategory->currentText() == QLatin1String(kFilterCategory));
        FillGrid();
    });
    connect(edtFilter, &QLineEdit::textChanged, this, [this] { FillGrid(); });
    connect(sgdOptions, &QTableWidget::itemSelectionChanged, this, [this] {
        if (lblName->text() != SelectedOption().DisplayName())
            ShowSelectedOption();
    });
    connect(btnSetOption, &QPushButton::clicked, this, [this] { SetOrReset(false); });
    connect(btnReset, &QPushButton::clicked, this, [this] { SetOrReset(true); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    SetEditorSize(*this, 110, 38);
}

void TdlgOptionsAdvancedExtra::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_filled) {
        m_filled = true;
        FillGrid();
    }
}

void TdlgOptionsAdvancedExtra::FillGrid()
{
    const auto hourglass = ShowHourglass();
    m_filled = true;
    const QSignalBlocker blocker(sgdOptions);
    sgdOptions->setRowCount(0);
    const IniFile settings(GetSettingsIniFileName());
    const QString category = cmbCategory->currentText();
    const QString filter = edtFilter->text();
    TAdvancedOption option;
    try {
        for (int i = 0; i < m_lines.size(); ++i) {
            ParseAdvancedOption(m_lines[i], i, option);
            if (option.Category.isEmpty() || !AdvancedOptionListed(option, category, filter))
                continue;
            const int row = sgdOptions->rowCount();
            sgdOptions->insertRow(row);
            auto* name = new QTableWidgetItem(option.DisplayName());
            name->setData(Qt::UserRole, i + 1);
            name->setToolTip(option.Description);
            sgdOptions->setItem(row, 0, name);
            sgdOptions->setItem(row, 1, new QTableWidgetItem(ShownAdvancedOptionText(settings, option)));
        }
    } catch (const EError& error) {
        ShowError(error.Message());
    }
    if (sgdOptions->rowCount() > 0)
        sgdOptions->selectRow(0);
    ShowSelectedOption();
}

TAdvancedOption TdlgOptionsAdvancedExtra::SelectedOption() const
{
    TAdvancedOption option;
    const int row = sgdOptions->currentRow();
    if (row < 0 || row >= sgdOptions->rowCount() || !sgdOptions->item(row, 0))
        return option;
    const int index = sgdOptions->item(row, 0)->data(Qt::UserRole).toInt() - 1;
    if (index < 0 || index >= m_lines.size())
        return option;
    ParseAdvancedOption(m_lines[index], index, option);
    return option;
}

void TdlgOptionsAdvancedExtra::ShowSelectedOption()
{
    const TAdvancedOption option = SelectedOption();
    const AdvancedOptionType type = option.ValueType;
    const bool text = type == AdvancedOptionType::String || type == AdvancedOptionType::ScrambledString;
    edtValue->setVisible(text);
    spnIntValue->setVisible(type == AdvancedOptionType::Integer);
    cmbBoolValue->setVisible(type == AdvancedOptionType::Boolean);
    // A secret is typed unseen, as in every password field of the program.
    edtValue->setEchoMode(type == AdvancedOptionType::ScrambledString ? QLineEdit::Password : QLineEdit::Normal);

    const bool valid = option.Valid();
    lblName->setText(option.DisplayName());
    lblCategory->setText(option.Category);
    const QString defaultText = option.DefaultText();
    lblDefault->setText(valid && defaultText.isEmpty() ? QStringLiteral("---") : defaultText);
    lblDescription->setText(option.Description);
    lblDescription->setToolTip(option.Description);

    const IniFile settings(GetSettingsIniFileName());
    const QString value = valid ? EditedAdvancedOptionText(settings, option) : QString();
    switch (type) {
    case AdvancedOptionType::Integer: spnIntValue->setValue(TextToIntDef(value, 0)); break;
    case AdvancedOptionType::Boolean: cmbBoolValue->setCurrentIndex(TextToBoolDef(value, false) ? 0 : 1); break;
    default: edtValue->setText(value); break;
    }
    btnSetOption->setEnabled(valid);
    btnReset->setEnabled(valid);
    edtValue->setEnabled(valid);
    spnIntValue->setEnabled(valid);
    cmbBoolValue->setEnabled(valid);
}

void TdlgOptionsAdvancedExtra::SetOrReset(bool reset)
{
    try {
        const TAdvancedOption option = SelectedOption();
        if (option.DisplayName() != lblName->text()) {
            ShowSelectedOption();
            throw EError("Could not set option");
        }
        m_changed = true;
        IniFile settings(GetSettingsIniFileName());
        if (reset) {
            ResetAdvancedOption(settings, option);
        } else {
            switch (option.ValueType) {
            case AdvancedOptionType::Integer:
                WriteAdvancedOption(settings, option, QString::number(spnIntValue->value()));
                break;
            case AdvancedOptionType::Boolean:
                WriteAdvancedOption(settings, option, BoolToText(cmbBoolValue->currentIndex() == 0));
                break;
            default: WriteAdvancedOption(settings, option, edtValue->text()); break;
            }
        }
        if (!settings.UpdateFile())
            throw EError("The file " + settings.FileName() + " could not be written.");
        if (const int row = sgdOptions->currentRow(); row >= 0)
            sgdOptions->setItem(row, 1, new QTableWidgetItem(ShownAdvancedOptionText(settings, option)));
        ShowSelectedOption();
    } catch (const EError& error) {
        ShowError(error.Message());
    }
}

bool ShowExtraAdvancedOptions(QWidget* owner)
{
    TdlgOptionsAdvancedExtra dialog(owner ? owner : DialogOwner());
    dialog.exec();
    const bool changed = dialog.Changed();
    if (changed)
        LoadAllSettings(false);
    return changed;
}
