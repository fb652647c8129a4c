/*
 * Lets the user pick a personalization field and returns its token. Choosing a category fills the
 * list, choosing a field decides whether the date or the file panel is shown, and each change in a
 * panel rebuilds the token in the read-only field at the bottom. These steps run in that order, as
 * FillFields calls FieldChosen, which calls UpdateSelectedField. On OK, accept checks the result
 * and keeps it in m_token. The category is kept in PersonalizationFieldPickerState for the next
 * time the dialog opens.
 */
#include "ui/editor/personalization_field_dialog.h"

#include "compose/computed_tokens.h"
#include "compose/personalization_fields.h"
#include "database/member_field_catalogue.h"
#include "foundation/prompts.h"
#include "members/custom_fields.h"
#include "platform/program_state.h"
#include "ui/controls/control_setup.h"
#include "ui/controls/help_viewer.h"
#include "ui/controls/icons.h"
#include "ui/controls/spin_edit.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Item data set by FillFields: the token as the catalogue gives it, without a date offset or file
// name, and whether the field is a custom one.
constexpr int kTokenRole = Qt::UserRole + 1;
constexpr int kCustomFieldRole = Qt::UserRole + 2;

QIcon FieldIcon(const PersonalizationFieldItem& item)
{
    // An image index of -1 means that the item names no picture, and one is looked up by its
    // caption.
    const int image = item.ImageIndex == -1 ? GetFieldImageIndex(item.Caption) : item.ImageIndex;
    const QIcon icon = PictureIcon(image);
    if (!icon.isNull())
        return icon;
    // An empty picture keeps the captions of fields without one in line with the others.
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    return QIcon(blank);
}

}  // namespace

TdlgPersonalizationFieldsSelect::TdlgPersonalizationFieldsSelect(QWidget* owner, quint8 flags,
                                                                 const QStringList& fields)
    : QDialog(owner), cmbCategory(new QComboBox(this)), lbxFields(new QListWidget(this)), pnlDate(new QWidget(this)),
      cmbPlusMinus(new QComboBox(pnlDate)), spnDateNumber(new TVtSpinEdit(pnlDate)),
      cmbDatePeriod(new QComboBox(pnlDate)), pnlFile(new QWidget(this)), edtFile(new QLineEdit(pnlFile)),
      btnSelectFile(new QPushButton("Select...", pnlFile)), edtSelectedField(new QLineEdit(this)), m_flags(flags),
      m_fields(fields)
{
    setObjectName("dlgPersonalizationFieldsSelect");
    LoadCustomFieldNames();
    setWindowTitle("Insert Personalization Field");

    cmbCategory->setObjectName("cmbCategory");
    cmbCategory->addItems(PersonalizationFieldCategories(flags, fields));
    auto* categoryLabel = new QLabel("&Category:", this);
    categoryLabel->setBuddy(cmbCategory);
    lbxFields->setObjectName("lbxFields");
    lbxFields->setIconSize(QSize(16, 16));
    auto* fieldsLabel = new QLabel("&Fields:", this);
    fieldsLabel->setBuddy(lbxFields);

    pnlDate->setObjectName("pnlDate");
    cmbPlusMinus->setObjectName("cmbPlusMinus");
    cmbPlusMinus->addItems({"Plus", "Minus"});
    spnDateNumber->setObjectName("spnDateNumber");
    spnDateNumber->SetMinValue(0);
    spnDateNumber->SetMaxValue(9999);
    cmbDatePeriod->setObjectName("cmbDatePeriod");
    cmbDatePeriod->addItems({"days", "weeks", "months", "years"});
    auto* dateLabel = new QLabel("&Date:", pnlDate);
    dateLabel->setBuddy(cmbPlusMinus);
    auto* dateLayout = new QHBoxLayout(pnlDate);
    dateLayout->setContentsMargins(0, 0, 0, 0);
    dateLayout->addWidget(dateLabel);
    dateLayout->addWidget(cmbPlusMinus);
    dateLayout->addWidget(spnDateNumber);
    dateLayout->addWidget(cmbDatePeriod);
    dateLayout->addStretch();

    pnlFile->setObjectName("pnlFile");
    edtFile->setObjectName("edtFile");
    btnSelectFile->setObjectName("btnSelectFile");
    // Push buttons in a dialog are auto-default, so without this Enter could open the file
    // selection instead of confirming the dialog.
    btnSelectFile->setAutoDefault(false);
    auto* fileLabel = new QLabel("&Load from File:", pnlFile);
    fileLabel->setBuddy(edtFile);
    auto* fileLayout = new QHBoxLayout(pnlFile);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    fileLayout->addWidget(fileLabel);
    fileLayout->addWidget(edtFile, 1);
    fileLayout->addWidget(btnSelectFile);

    edtSelectedField->setObjectName("edtSelectedField");
    edtSelectedField->setReadOnly(true);
    auto* selectedLabel = new QLabel("&Selected Field:", this);
    selectedLabel->setBuddy(edtSelectedField);

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    buttons->button(QDialogButtonBox::Help)->setObjectName("btnHelp");

    auto* top = new QFormLayout;
    top->addRow(categoryLabel, cmbCategory);
    auto* bottom = new QFormLayout;
    bottom->addRow(selectedLabel, edtSelectedField);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(fieldsLabel);
    layout->addWidget(lbxFields, 1);
    layout->addWidget(pnlDate);
    layout->addWidget(pnlFile);
    layout->addLayout(bottom);
    layout->addWidget(buttons);
    SetTabChain(
        {cmbCategory, lbxFields, cmbPlusMinus, spnDateNumber, cmbDatePeriod, edtFile, btnSelectFile, edtSelectedField});
    resize(420, 460);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowHelpTopic(this, "index11.htm"); });
    connect(cmbCategory, &QComboBox::currentIndexChanged, this, &TdlgPersonalizationFieldsSelect::FillFields);
    connect(lbxFields, &QListWidget::currentItemChanged, this, &TdlgPersonalizationFieldsSelect::FieldChosen);
    // A double click confirms the field through the same checks as OK, but does nothing while
    // there is no token, so no warning appears.
    connect(lbxFields, &QListWidget::itemDoubleClicked, this, [this] {
        if (!edtSelectedField->text().isEmpty())
            accept();
    });
    // The offset controls, like the file name below, only feed the token, so a change in them
    // leaves the list and the panels alone.
    connect(cmbPlusMinus, &QComboBox::currentIndexChanged, this, &TdlgPersonalizationFieldsSelect::UpdateSelectedField);
    connect(spnDateNumber, &QSpinBox::valueChanged, this, &TdlgPersonalizationFieldsSelect::UpdateSelectedField);
    connect(cmbDatePeriod, &QComboBox::currentIndexChanged, this,
            &TdlgPersonalizationFieldsSelect::UpdateSelectedField);
    connect(edtFile, &QLineEdit::textChanged, this, &TdlgPersonalizationFieldsSelect::UpdateSelectedField);
    connect(btnSelectFile, &QPushButton::clicked, this, &TdlgPersonalizationFieldsSelect::SelectFile);

    // The remembered category may not be among those offered for these flags and fields; findText
    // then gives -1 and the first one is used.
    const int remembered = cmbCategory->findText(Instance<PersonalizationFieldPickerState>().Category);
    {
        // Selecting the category would run FillFields only if the index really changed, and the
        // first row may already be current. Blocking the signal and calling FillFields once below
        // fills the list exactly once in either case.
        const QSignalBlocker blocker(cmbCategory);
        cmbCategory->setCurrentIndex(remembered >= 0 ? remembered : 0);
    }
    FillFields();
}

// Rebuilds the list for the current category.
void TdlgPersonalizationFieldsSelect::FillFields()
{
    // Clearing the list can change its current item and so run FieldChosen half way through. The
    // signals are held back, and FieldChosen is called once when the list is complete.
    const QSignalBlocker blocker(lbxFields);
    lbxFields->clear();
    for (const PersonalizationFieldItem& field :
         PersonalizationFieldCandidates(m_flags, m_fields, cmbCategory->currentText())) {
        auto* item = new QListWidgetItem(FieldIcon(field), field.Caption, lbxFields);
        // The caption is only for display; the token and the custom flag travel with the item, and
        // FieldChosen and UpdateSelectedField read them from there.
        item->setData(kTokenRole, field.Token);
        item->setData(kCustomFieldRole, field.IsCustomField);
    }
    FieldChosen();
}

void TdlgPersonalizationFieldsSelect::FieldChosen()
{
    // With no current item neither panel is shown, and the selected field becomes empty.
    const QListWidgetItem* item = lbxFields->currentItem();
    const PersonalizationFieldPanel panel =
        item ? PanelForField(item->data(kTokenRole).toString(), item->data(kCustomFieldRole).toBool())
             : PersonalizationFieldPanel::None;
    // The panels must be switched before UpdateSelectedField runs, because it reads from them
    // which kind of token to build.
    pnlDate->setVisible(panel == PersonalizationFieldPanel::Date);
    pnlFile->setVisible(panel == PersonalizationFieldPanel::File);
    UpdateSelectedField();
}

// Starts from the token stored in the item and not from the text shown, so a change from 3 to 4
// days replaces the offset instead of adding a second one.
void TdlgPersonalizationFieldsSelect::UpdateSelectedField()
{
    const QListWidgetItem* item = lbxFields->currentItem();
    QString token = item ? item->data(kTokenRole).toString() : QString();
    // Tests isHidden and not isVisible, because isVisible is false for all children until the
    // dialog itself is shown, and this already runs from the constructor. Row 1 of the first list
    // is "Minus".
    if (item && !pnlDate->isHidden())
        token = AddDateOffset(token, cmbPlusMinus->currentIndex() == 1, spnDateNumber->value(),
                              cmbDatePeriod->currentText());
    else if (item && !pnlFile->isHidden())
        token = ReadFromFileFieldToken(edtFile->text().trimmed());
    edtSelectedField->setText(token);
    edtSelectedField->setToolTip(item ? item->text() + '\n' + token : QString());
}

void TdlgPersonalizationFieldsSelect::SelectFile()
{
    // Setting the text emits textChanged, which rebuilds the token. When no file is chosen, the
    // name already entered stays.
    if (const std::optional<QString> file = PromptForPersonalizationFile())
        edtFile->setText(*file);
}

void TdlgPersonalizationFieldsSelect::accept()
{
    if (edtSelectedField->text().isEmpty()) {
        ShowWarning("You have not selected a field");
        return;
    }
    // The file name is checked in its own field, and only while that panel is in use. A name of
    // nothing but spaces counts as missing, in line with the trimming in UpdateSelectedField.
    if (!pnlFile->isHidden() && edtFile->text().trimmed().isEmpty()) {
        ShowWarning("You have not specified a filename");
        return;
    }
    // Stored before the dialog closes, and only once both checks have passed.
    m_token = PersonalizationFieldAnswer(edtSelectedField->text());
    QDialog::accept();
}

// OK and Cancel both pass through here, so the category is remembered even when no field was
// inserted.
void TdlgPersonalizationFieldsSelect::done(int result)
{
    Instance<PersonalizationFieldPickerState>().Category = cmbCategory->currentText();
    QDialog::done(result);
}

bool SelectPersonalizationField(QWidget* owner, quint8 flags, QString& token, const QStringList& fields)
{
    // Cleared before the dialog opens, so after Cancel the caller holds an empty token and not its
    // earlier value.
    token.clear();
    TdlgPersonalizationFieldsSelect dialog(owner, flags, fields);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    token = dialog.Token();
    // An accepted dialog still counts as a failure if the answer it gives is empty.
    return !token.isEmpty();
}
