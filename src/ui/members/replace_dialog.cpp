#include "ui/members/replace_dialog.h"

#include "compose/condition_evaluators.h"
#include "compose/condition_value_choices.h"
#include "database/data_module.h"
#include "database/member_field_catalogue.h"
#include "foundation/format.h"
#include "foundation/ini_values.h"
#include "foundation/prompts.h"
#include "foundation/settings_folder.h"
#include "foundation/text.h"
#include "members/member_fields.h"
#include "platform/program_state.h"
#include "ui/controls/date_time_picker.h"
#include "ui/controls/editor_dialog_parts.h"
#include "ui/controls/icons.h"
#include "ui/controls/link_label.h"
#include "ui/controls/spin_edit.h"
#include "ui/editor/condition_value_editors.h"
#include "ui/main/member_action_handlers.h"
#include "ui/members/custom_field_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr auto kSection = "Replace_Defaults";
constexpr unsigned kFieldOptions =
    GroupFields | CounterFields | DateFields | HistoryField | YesNoFields | CustomFieldNames;

/// The four value editors of one place, of which the one for the field's kind shows.
struct ValuePlace {
    QWidget* Place = nullptr;
    ConditionEditors Editors;
};

ValuePlace MakeValuePlace(QWidget* parent, const QString& prefix, QComboBox* evaluator = nullptr)
{
    ValuePlace place;
    place.Place = new QWidget(parent);
    place.Place->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    place.Place->setMinimumWidth(parent->fontMetrics().averageCharWidth() * 16);
    auto* row = new QHBoxLayout(place.Place);
    row->setContentsMargins(0, 0, 0, 0);
    auto* edit = new QLineEdit(place.Place);
    auto* spin = new TVtSpinEdit(place.Place);
    auto* date = new TDateTimePicker(place.Place);
    auto* combo = new QComboBox(place.Place);
    edit->setObjectName("edt" + prefix + "String");
    spin->setObjectName("spn" + prefix + "Integer");
    spin->SetMinValue(-999999999);
    spin->SetMaxValue(999999999);
    date->setObjectName("dtp" + prefix + "Date");
    date->setCalendarPopup(true);
    date->setDisplayFormat(ShortDateFormat());
    combo->setObjectName("cmb" + prefix + "List");
    for (QWidget* editor : std::initializer_list<QWidget*>{edit, spin, date, combo}) {
        editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(editor, 1);
    }
    place.Editors = {.Edit = edit, .SpinEdit = spin, .DatePicker = date, .Combo = combo, .EvaluatorCombo = evaluator};
    return place;
}

/// Lays the editors' place out at once after one of them was shown or hidden, so that the shown one takes the whole
/// place even while the window has not handled its events yet.
void Relayout(const ConditionEditors& editors)
{
    if (QLayout* place = editors.Edit->parentWidget()->layout()) {
        place->invalidate();
        place->activate();
    }
}

/// Shows the editor for the field's kind of value: a date, a whole number, "False" or "True", or any text.
void PrepareValueEditors(const QString& fieldLabel, const ConditionEditors& editors)
{
    const FieldValueKind kind = ConditionFieldKind(fieldLabel);
    QWidget* shown = editors.Edit;
    if (kind == FieldValueKind::Date)
        shown = editors.DatePicker;
    else if (kind == FieldValueKind::WholeNumber)
        shown = editors.SpinEdit;
    else if (kind == FieldValueKind::YesNo)
        shown = editors.Combo;
    if (shown == editors.Combo && editors.Combo->count() != 2) {
        editors.Combo->clear();
        editors.Combo->addItems({QStringLiteral("False"), QStringLiteral("True")});
    }
    for (QWidget* editor :
         std::initializer_list<QWidget*>{editors.Edit, editors.SpinEdit, editors.DatePicker, editors.Combo})
        editor->setVisible(editor == shown);
    Relayout(editors);
}

QLineEdit* ShownEdit(const ConditionEditors& editors)
{
    return editors.Edit && !editors.Edit->isHidden() ? editors.Edit : nullptr;
}

void FillFieldCombo(QComboBox& combo, const QStringList& excludedNames)
{
    QStringList labels;
    FillMemberFieldList(labels, kFieldOptions);
    const QString current = combo.currentText();
    const QSignalBlocker blocker(&combo);
    combo.clear();
    for (const QString& label : labels) {
        const QString name = DisplayNameToFieldName(label);
        bool excluded = false;
        for (const QString& other : excludedNames)
            excluded = excluded || SameText(name, other);
        if (excluded)
            continue;
        const int image = GetFieldImageIndex(label);
        combo.addItem(image >= 0 ? PictureIcon(image) : QIcon(), label);
    }
    combo.setMaxVisibleItems(24);
    // Long labels show in the open list; closed, the combo keeps to a size that leaves room beside it.
    combo.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo.setMinimumContentsLength(16);
    combo.setCurrentIndex(std::max(0, combo.findText(current)));
}

QString FieldOf(const QComboBox& combo)
{
    return DisplayNameToFieldName(combo.currentText());
}

qint64 ListMemberCount()
{
    try {
        return dmQV().DBQV.QueryValue(QStringLiteral("SELECT COUNT(*) FROM \"qvn_main\"")).AsInteger();
    } catch (const std::exception&) {
        return dmQV().tblMain.RecordCount();
    }
}

}  // namespace

struct TdlgReplace::Parts {
    ValuePlace SetValue;
    ValuePlace FindValue;
    ValuePlace NewValue;
    ValuePlace ConditionValue;
};

TdlgReplace::TdlgReplace(QWidget* owner)
    : QDialog(owner), lblHeading(new QLabel(this)), cmbAction(new QComboBox(this)), cmbSelection(new QComboBox(this)),
      pnlUpdateField(new QWidget(this)), cmbSetFieldField(new QComboBox(pnlUpdateField)),
      pnlReplaceText(new QWidget(this)), cmbReplaceTextInField(new QComboBox(pnlReplaceText)),
      chkOnlyIf(new QCheckBox(QStringLiteral("&Only set if:"), this)), cmbOnlyIfField(new QComboBox(this)),
      cmbOnlyIfEvaluator(new TEvaluatorCombo(this)),
      chkAppendData(new QCheckBox(QStringLiteral("Add to existing &comment"), this)),
      chkMatchCase(new QCheckBox(QStringLiteral("&Match case"), this)),
      chkMatchEntireField(new QCheckBox(QStringLiteral("Match &whole field"), this)),
      lnkEditCustomFields(new TLinkLabel(QStringLiteral("Edit Custom Field List"), this)),
      btnButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)),
      m_parts(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("dlgReplace"));
    setWindowTitle(QStringLiteral("Update Field of Members"));
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    cmbAction->setObjectName(QStringLiteral("cmbAction"));
    cmbSelection->setObjectName(QStringLiteral("cmbSelection"));
    pnlUpdateField->setObjectName(QStringLiteral("pnlUpdateField"));
    cmbSetFieldField->setObjectName(QStringLiteral("cmbSetFieldField"));
    pnlReplaceText->setObjectName(QStringLiteral("pnlReplaceText"));
    cmbReplaceTextInField->setObjectName(QStringLiteral("cmbReplaceTextInField"));
    chkOnlyIf->setObjectName(QStringLiteral("chkOnlyIf"));
    cmbOnlyIfField->setObjectName(QStringLiteral("cmbOnlyIfField"));
    cmbOnlyIfEvaluator->setObjectName(QStringLiteral("cmbOnlyIfEvaluator"));
    chkAppendData->setObjectName(QStringLiteral("chkAppendData"));
    chkMatchCase->setObjectName(QStringLiteral("chkMatchCase"));
    chkMatchEntireField->setObjectName(QStringLiteral("chkMatchEntireField"));
    lnkEditCustomFields->setObjectName(QStringLiteral("lnkEditCustomFields"));
    btnButtons->setObjectName(QStringLiteral("btnButtons"));
    btnButtons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    btnButtons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));

    QFont bold = lblHeading->font();
    bold.setBold(true);
    lblHeading->setFont(bold);
    cmbAction->addItems({QStringLiteral("Replace Text"), QStringLiteral("Update Field")});
    cmbSelection->addItems({QStringLiteral("Selected Members"), QStringLiteral("All Members")});

    Parts& parts = *m_parts;
    parts.SetValue = MakeValuePlace(pnlUpdateField, QStringLiteral("SetFieldValue"));
    parts.SetValue.Editors.Edit->setToolTip(
        QStringLiteral("Specify the new value for this field (Can use %CURRENT% to update existing data)"));
    parts.FindValue = MakeValuePlace(pnlReplaceText, QStringLiteral("FindValue"));
    parts.NewValue = MakeValuePlace(pnlReplaceText, QStringLiteral("NewValue"));
    parts.ConditionValue = MakeValuePlace(this, QStringLiteral("OnlyIfValue"), cmbOnlyIfEvaluator);

    auto* header = new QGridLayout;
    auto* actionLabel = new QLabel(QStringLiteral("&Action:"), this);
    actionLabel->setBuddy(cmbAction);
    header->addWidget(lblHeading, 0, 0, 1, 3);
    header->addWidget(actionLabel, 1, 0);
    header->addWidget(cmbAction, 1, 1);
    header->addWidget(cmbSelection, 1, 2);
    header->setColumnStretch(2, 1);

    auto* update = new QGridLayout(pnlUpdateField);
    update->setContentsMargins(0, 0, 0, 0);
    auto* setLabel = new QLabel(QStringLiteral("&Set the field:"), pnlUpdateField);
    setLabel->setBuddy(cmbSetFieldField);
    auto* toLabel = new QLabel(QStringLiteral("&To:"), pnlUpdateField);
    toLabel->setBuddy(parts.SetValue.Editors.Edit);
    update->addWidget(setLabel, 0, 0);
    update->addWidget(cmbSetFieldField, 0, 1);
    update->addWidget(toLabel, 1, 0);
    update->addWidget(parts.SetValue.Place, 1, 1);
    update->setColumnStretch(1, 1);

    auto* replace = new QGridLayout(pnlReplaceText);
    replace->setContentsMargins(0, 0, 0, 0);
    auto* findLabel = new QLabel(QStringLiteral("&Find text:"), pnlReplaceText);
    findLabel->setBuddy(parts.FindValue.Editors.Edit);
    auto* inLabel = new QLabel(QStringLiteral("&In the field:"), pnlReplaceText);
    inLabel->setBuddy(cmbReplaceTextInField);
    auto* withLabel = new QLabel(QStringLiteral("&Replace with:"), pnlReplaceText);
    withLabel->setBuddy(parts.NewValue.Editors.Edit);
    replace->addWidget(findLabel, 0, 0);
    replace->addWidget(parts.FindValue.Place, 0, 1);
    replace->addWidget(inLabel, 1, 0);
    replace->addWidget(cmbReplaceTextInField, 1, 1);
    replace->addWidget(withLabel, 2, 0);
    replace->addWidget(parts.NewValue.Place, 2, 1);
    replace->setColumnStretch(1, 1);

    auto* condition = new QHBoxLayout;
    condition->addWidget(chkOnlyIf);
    condition->addWidget(cmbOnlyIfField, 1);
    condition->addWidget(cmbOnlyIfEvaluator);
    condition->addWidget(parts.ConditionValue.Place, 2);
    auto* options = new QHBoxLayout;
    options->addWidget(chkAppendData);
    options->addWidget(chkMatchCase);
    options->addWidget(chkMatchEntireField);
    options->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lnkEditCustomFields);
    bottom->addStretch();
    bottom->addWidget(btnButtons);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    layout->addLayout(header);
    layout->addWidget(pnlUpdateField);
    layout->addWidget(pnlReplaceText);
    layout->addLayout(condition);
    layout->addLayout(options);
    layout->addStretch();
    layout->addLayout(bottom);
    setMinimumWidth(fontMetrics().averageCharWidth() * 84);

    FillFieldLists();
    const auto update_ = [this] { UpdateControls(); };
    connect(cmbAction, &QComboBox::currentIndexChanged, this, update_);
    connect(cmbSelection, &QComboBox::currentIndexChanged, this, update_);
    connect(cmbOnlyIfField, &QComboBox::currentIndexChanged, this, update_);
    connect(chkOnlyIf, &QCheckBox::toggled, this, update_);
    // The two field lists show the same field.
    connect(cmbSetFieldField, &QComboBox::currentIndexChanged, this, [this] {
        if (m_updating)
            return;
        const int index = cmbReplaceTextInField->findText(cmbSetFieldField->currentText());
        if (index >= 0)
            cmbReplaceTextInField->setCurrentIndex(index);
        UpdateControls();
    });
    connect(cmbReplaceTextInField, &QComboBox::currentIndexChanged, this, [this] {
        if (m_updating)
            return;
        const int index = cmbSetFieldField->findText(cmbReplaceTextInField->currentText());
        if (index >= 0)
            cmbSetFieldField->setCurrentIndex(index);
        UpdateControls();
    });
    connect(cmbOnlyIfEvaluator, &QComboBox::currentIndexChanged, this, [this] { EvaluatorChanged(); });
    connect(lnkEditCustomFields, &TLinkLabel::Clicked, this, [this] { EditCustomFields(); });
    connect(btnButtons, &QDialogButtonBox::accepted, this, &TdlgReplace::accept);
    connect(btnButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TdlgReplace::~TdlgReplace() = default;

const ConditionEditors& TdlgReplace::SetValueEditors() const
{
    return m_parts->SetValue.Editors;
}
const ConditionEditors& TdlgReplace::FindValueEditors() const
{
    return m_parts->FindValue.Editors;
}
const ConditionEditors& TdlgReplace::NewValueEditors() const
{
    return m_parts->NewValue.Editors;
}
const ConditionEditors& TdlgReplace::ConditionValueEditors() const
{
    return m_parts->ConditionValue.Editors;
}

void TdlgReplace::FillFieldLists()
{
    const bool updating = m_updating;
    m_updating = true;
    FillFieldCombo(*cmbSetFieldField, {"Index", "Domain", "TLD", "Email", "CustomFields"});
    FillFieldCombo(*cmbReplaceTextInField, {"Index", "Domain", "TLD", "CustomFields"});
    FillFieldCombo(*cmbOnlyIfField, {"CustomFields"});
    m_updating = updating;
}

bool TdlgReplace::Execute(int mode, qint64 selectedCount)
{
    m_selectedCount = selectedCount;
    m_mode = mode;
    {
        const QSignalBlocker blocker(cmbAction);
        cmbAction->setCurrentIndex(mode == ReplaceText ? 0 : mode == UpdateField ? 1 : -1);
    }
    return exec() == QDialog::Accepted;
}

bool TdlgReplace::AllMembersChosen() const
{
    return cmbSelection->currentIndex() == 1;
}

int TdlgReplace::GetMode() const
{
    switch (cmbAction->currentIndex()) {
    case 0: return ReplaceText;
    case 1: return UpdateField;
    default: return NoMode;
    }
}

void TdlgReplace::showEvent(QShowEvent* event)
{
    ReadSettings();
    QDialog::showEvent(event);
}

void TdlgReplace::ReadSettings()
{
    const IniFile ini(GetSettingsIniFileName());
    const QString section = QString::fromLatin1(kSection);
    m_updating = true;
    if (m_selectedCount == 0)
        cmbSelection->setCurrentIndex(1);
    else if (m_selectedCount == 1)
        cmbSelection->setCurrentIndex(IniReadBool(ini, section, "ReplaceAllMembers", true) ? 1 : 0);
    else
        cmbSelection->setCurrentIndex(0);
    chkMatchCase->setChecked(IniReadBool(ini, section, "MatchCase", false));
    chkMatchEntireField->setChecked(IniReadBool(ini, section, "MatchEntireField", false));
    chkAppendData->setChecked(IniReadBool(ini, section, "AppendData", true));
    chkOnlyIf->setChecked(IniReadBool(ini, section, "Filtered", false));
    if (m_mode == NoMode) {
        const int stored = IniReadInt(ini, section, "ReplaceType", ReplaceText);
        cmbAction->setCurrentIndex(stored == ReplaceText ? 0 : stored == UpdateField ? 1 : -1);
    }
    const int fieldIndex = IniReadInt(ini, section, "FieldIndex", 0);
    cmbReplaceTextInField->setCurrentIndex(std::clamp(fieldIndex, 0, cmbReplaceTextInField->count() - 1));
    const int updateIndex = cmbSetFieldField->findText(cmbReplaceTextInField->currentText());
    cmbSetFieldField->setCurrentIndex(updateIndex >= 0 ? updateIndex
                                                       : std::clamp(fieldIndex, 0, cmbSetFieldField->count() - 1));
    cmbOnlyIfField->setCurrentIndex(
        std::clamp(IniReadInt(ini, section, "FilterFieldIndex", 0), 0, cmbOnlyIfField->count() - 1));
    m_updating = false;
    UpdateControls();
    const int evaluator = cmbOnlyIfEvaluator->findText(ini.ReadString(section, "FilterFieldEvaluator"));
    cmbOnlyIfEvaluator->setCurrentIndex(evaluator >= 0 ? evaluator : 0);
    EvaluatorChanged();

    const Parts& parts = *m_parts;
    SetConditionValue(parts.FindValue.Editors, ini.ReadString(section, "ExistingValue"));
    SetConditionValue(parts.NewValue.Editors, ini.ReadString(section, "NewValue"));
    SetConditionValue(parts.SetValue.Editors, ini.ReadString(section, "NewValue"));
    SetConditionValue(parts.ConditionValue.Editors, ini.ReadString(section, "FilterValue"));
    for (const ValuePlace* place : {&parts.SetValue, &parts.FindValue, &parts.NewValue, &parts.ConditionValue})
        place->Editors.Edit->selectAll();
    (GetMode() == ReplaceText ? parts.FindValue : parts.SetValue).Editors.Edit->setFocus();
}

void TdlgReplace::WriteSettings()
{
    IniFile ini(GetSettingsIniFileName());
    const QString section = QString::fromLatin1(kSection);
    const Parts& parts = *m_parts;
    IniWriteBool(ini, section, "ReplaceAllMembers", AllMembersChosen());
    IniWriteBool(ini, section, "MatchCase", chkMatchCase->isChecked());
    IniWriteBool(ini, section, "MatchEntireField", chkMatchEntireField->isChecked());
    IniWriteBool(ini, section, "AppendData", chkAppendData->isChecked());
    IniWriteBool(ini, section, "Filtered", chkOnlyIf->isChecked());
    if (GetMode() != NoMode)
        IniWriteInt(ini, section, "ReplaceType", GetMode());
    IniWriteInt(ini, section, "FieldIndex", cmbReplaceTextInField->currentIndex());
    IniWriteInt(ini, section, "FilterFieldIndex", cmbOnlyIfField->currentIndex());
    ini.WriteString(section, "ExistingValue", GetConditionValue(parts.FindValue.Editors));
    ini.WriteString(section, "NewValue",
                    GetConditionValue((GetMode() == ReplaceText ? parts.NewValue : parts.SetValue).Editors));
    ini.WriteString(section, "FilterValue", GetConditionValue(parts.ConditionValue.Editors));
    ini.WriteString(section, "FilterFieldEvaluator", cmbOnlyIfEvaluator->currentText());
    // The choices are a convenience: a settings file that cannot be written loses only them.
    ini.UpdateFile();
}

void TdlgReplace::UpdateControls()
{
    if (m_updating)
        return;
    m_updating = true;
    const Parts& parts = *m_parts;
    if (AllMembersChosen())
        lblHeading->setText(Format("Update field of all %s mailing list members", FormatThousands(ListMemberCount())));
    else if (m_selectedCount == 1)
        lblHeading->setText(QStringLiteral("Update field of selected member"));
    else
        lblHeading->setText(Format("Update field of %s selected members", FormatThousands(m_selectedCount)));
    cmbSelection->setEnabled(m_selectedCount > 0);

    const int mode = GetMode();
    pnlUpdateField->setVisible(mode == UpdateField);
    pnlReplaceText->setVisible(mode == ReplaceText);
    if (mode == UpdateField)
        PrepareValueEditors(cmbSetFieldField->currentText(), parts.SetValue.Editors);
    if (mode == ReplaceText) {
        PrepareValueEditors(cmbReplaceTextInField->currentText(), parts.FindValue.Editors);
        PrepareValueEditors(cmbReplaceTextInField->currentText(), parts.NewValue.Editors);
    }

    cmbOnlyIfField->setEnabled(chkOnlyIf->isChecked());
    cmbOnlyIfEvaluator->setEnabled(chkOnlyIf->isChecked());
    {
        const QSignalBlocker blocker(cmbOnlyIfEvaluator);
        PrepareConditionEditors(false, cmbOnlyIfField->currentText(), parts.ConditionValue.Editors);
    }

    const QString field = FieldOf(mode == ReplaceText ? *cmbReplaceTextInField : *cmbSetFieldField);
    const bool notes = SameText(field, u"Comments");
    chkAppendData->setVisible(mode == UpdateField && (notes || SameText(field, u"History")));
    chkAppendData->setEnabled(notes);
    lnkEditCustomFields->setVisible(mode == UpdateField);
    m_updating = false;
    EvaluatorChanged();
    adjustSize();
}

void TdlgReplace::EvaluatorChanged()
{
    if (m_updating)
        return;
    const Parts& parts = *m_parts;
    const ConditionEditors& editors = parts.ConditionValue.Editors;
    ShowConditionValueEditor(cmbOnlyIfField->currentText(), cmbOnlyIfEvaluator->currentText(), editors);
    const bool needsValue = chkOnlyIf->isChecked() && EvaluatorNeedsValue(cmbOnlyIfEvaluator->currentText());
    for (QWidget* editor :
         std::initializer_list<QWidget*>{editors.Edit, editors.SpinEdit, editors.DatePicker, editors.Combo})
        editor->setEnabled(needsValue);
    Relayout(editors);
    const bool replaceEdit = GetMode() == ReplaceText && ShownEdit(parts.FindValue.Editors);
    chkMatchCase->setEnabled(replaceEdit || (chkOnlyIf->isChecked() && ShownEdit(editors)));
    chkMatchEntireField->setEnabled(replaceEdit);
}

void TdlgReplace::EditCustomFields()
{
    ShowCustomFieldListDialog();
    FillFieldLists();
    UpdateControls();
}

void TdlgReplace::accept()
{
    const int mode = GetMode();
    const Parts& parts = *m_parts;
    const QString newValue = GetConditionValue((mode == ReplaceText ? parts.NewValue : parts.SetValue).Editors);
    if (mode == UpdateField && SameText(FieldOf(*cmbSetFieldField), u"Comments") && chkAppendData->isChecked() &&
        newValue.isEmpty()) {
        ShowInformation("You have not specified the text to append");
        return;
    }
    if (chkOnlyIf->isChecked() && cmbOnlyIfEvaluator->currentIndex() < 0)
        return;
    if (mode == ReplaceText && GetConditionValue(parts.FindValue.Editors).isEmpty()) {
        ShowInformation("You have not specified the text to find");
        return;
    }
    if (mode == UpdateField && newValue.isEmpty() &&
        !Confirm("You have not specified your new text.  This will clear the specified field for your "
                 "members.\r\n\r\nAre you sure you want to continue?"))
        return;
    if (mode == NoMode)
        return;
    QDialog::accept();
}

void TdlgReplace::done(int result)
{
    WriteSettings();
    QDialog::done(result);
}

void TdlgReplace::UpdateCurrentMember()
{
    const Parts& parts = *m_parts;
    const int mode = GetMode();
    FieldChange change;
    change.Mode = mode == ReplaceText ? FieldChangeMode::Replace : FieldChangeMode::Set;
    change.Field = FieldOf(mode == ReplaceText ? *cmbReplaceTextInField : *cmbSetFieldField);
    change.FindText = GetConditionValue(parts.FindValue.Editors);
    change.Value = GetConditionValue((mode == ReplaceText ? parts.NewValue : parts.SetValue).Editors);
    if (chkOnlyIf->isChecked()) {
        const QString evaluator = cmbOnlyIfEvaluator->currentText();
        change.ConditionField = FieldOf(*cmbOnlyIfField);
        change.ConditionEvaluator =
            static_cast<int>(evaluator.isEmpty() ? TConditionEvaluator::Equal : TextToEvaluator(evaluator));
        if (EvaluatorNeedsValue(evaluator))
            change.ConditionValue = GetConditionValue(parts.ConditionValue.Editors);
    }
    int options = 0;
    if (chkMatchEntireField->isChecked())
        options = chkMatchCase->isChecked() ? 3 : 2;
    else if (chkMatchCase->isChecked())
        options = kFieldCaseSensitive;
    if (chkAppendData->isChecked())
        options |= kFieldAppendNotes;
    change.Options = options;
    ReplaceFieldOfCurrentMember(change);
}

TdlgReplace& ReplaceDialog()
{
    struct Holder {
        std::unique_ptr<TdlgReplace> Dialog;
    };
    auto& holder = Instance<Holder>();
    if (!holder.Dialog)
        // Without an owner: the dialog lives as long as the program, longer than any window.
        holder.Dialog = std::make_unique<TdlgReplace>();
    return *holder.Dialog;
}

ReplaceDialogAnswer RunReplaceDialog(int mode, qint64 selectedCount)
{
    TdlgReplace& dialog = ReplaceDialog();
    ReplaceDialogAnswer answer;
    answer.Accepted = dialog.Execute(mode, selectedCount);
    answer.AllMembers = dialog.AllMembersChosen();
    answer.ReplaceTextMode = [&dialog] { return dialog.GetMode() == TdlgReplace::ReplaceText; };
    answer.UpdateCurrentMemberField = [&dialog] { dialog.UpdateCurrentMember(); };
    return answer;
}
