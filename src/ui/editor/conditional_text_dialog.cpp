/*
 * Builds one block of conditional text from a field, an evaluator, a value and two message texts.
 * PromptForConditionalText runs the dialog and reads the block once it is accepted. A change of
 * field runs FieldChosen, which refills the evaluators and goes on to EvaluatorChosen; a change of
 * evaluator runs only the latter, which picks and enables the value editor. BlockText reads the
 * widgets afresh on each call and stores nothing.
 */
#include "ui/editor/conditional_text_dialog.h"

#include "compose/condition_value_choices.h"
#include "compose/personalization_fields.h"
#include "database/member_field_catalogue.h"
#include "foundation/prompts.h"
#include "members/custom_fields.h"
#include "ui/controls/control_setup.h"
#include "ui/controls/date_time_picker.h"
#include "ui/controls/help_viewer.h"
#include "ui/controls/spin_edit.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TdlgConditionalText::TdlgConditionalText(QWidget* owner, quint8 flags, const QStringList& fields)
    : QDialog(owner),
      lblExplanation(new QLabel("The text below is inserted into your message for each recipient whose field meets "
                                "the condition; the other text, when you give one, for everyone else.",
                                this)),
      cmbField(new QComboBox(this)), cmbEvaluator(new TEvaluatorCombo(this)), edtValue(new QLineEdit(this)),
      spnValue(new TVtSpinEdit(this)), dtpValue(new TDateTimePicker(this)), cmbValue(new QComboBox(this)),
      memText(new QPlainTextEdit(this)), memElseText(new QPlainTextEdit(this)),
      m_fileMode(flags & PersonalizationFieldFlag::ImportColumns)
{
    setObjectName("dlgConditionalText");
    LoadCustomFieldNames();
    setWindowTitle("Insert Conditional Text");

    lblExplanation->setObjectName("lblExplanation");
    lblExplanation->setWordWrap(true);
    lblExplanation->installEventFilter(this);
    cmbField->setObjectName("cmbField");
    cmbField->addItems(ConditionalTextFields(flags, fields));
    cmbField->setMaxVisibleItems(20);
    cmbEvaluator->setObjectName("cmbEvaluator");
    edtValue->setObjectName("edtValue");
    spnValue->setObjectName("spnValue");
    spnValue->SetMinValue(-999999999);
    spnValue->SetMaxValue(999999999);
    dtpValue->setObjectName("dtpValue");
    dtpValue->setCalendarPopup(true);
    cmbValue->setObjectName("cmbValue");
    memText->setObjectName("memText");
    memText->setTabChangesFocus(true);
    memElseText->setObjectName("memElseText");
    memElseText->setTabChangesFocus(true);
    // CheckCombo and TreeCombo stay null, as this dialog has neither, so pick lists use cmbValue.
    m_editors = {.Edit = edtValue,
                 .SpinEdit = spnValue,
                 .DatePicker = dtpValue,
                 .Combo = cmbValue,
                 .EvaluatorCombo = cmbEvaluator};

    auto* fieldLabel = new QLabel("&Field:", this);
    fieldLabel->setBuddy(cmbField);
    auto* evaluatorLabel = new QLabel("&Condition:", this);
    evaluatorLabel->setBuddy(cmbEvaluator);
    auto* valueLabel = new QLabel("&Value:", this);
    valueLabel->setBuddy(edtValue);
    // The value editors share one place, and only the one that fits the field shows.
    auto* valuePlace = new QWidget(this);
    valuePlace->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* valueRow = new QHBoxLayout(valuePlace);
    valueRow->setContentsMargins(0, 0, 0, 0);
    // The editors were created as children of the dialog and move into valuePlace here. A hidden
    // widget takes no room in a layout, so with equal stretch the one that shows gets the full
    // width.
    for (QWidget* editor : std::initializer_list<QWidget*>{edtValue, spnValue, dtpValue, cmbValue}) {
        editor->setParent(valuePlace);
        editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        valueRow->addWidget(editor, 1);
    }
    auto* condition = new QFormLayout;
    condition->addRow(fieldLabel, cmbField);
    condition->addRow(evaluatorLabel, cmbEvaluator);
    condition->addRow(valueLabel, valuePlace);

    auto* textLabel = new QLabel("&Text to display when the condition is met:", this);
    textLabel->setBuddy(memText);
    auto* elseLabel = new QLabel("Text to display &otherwise (optional):", this);
    elseLabel->setBuddy(memElseText);

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    buttons->button(QDialogButtonBox::Help)->setObjectName("btnHelp");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblExplanation);
    layout->addLayout(condition);
    layout->addWidget(textLabel);
    layout->addWidget(memText, 1);
    layout->addWidget(elseLabel);
    layout->addWidget(memElseText, 1);
    layout->addWidget(buttons);
    SetTabChain({cmbField, cmbEvaluator, edtValue, spnValue, dtpValue, cmbValue, memText, memElseText});
    resize(460, 420);

    // accept is virtual, so OK runs the checks of TdlgConditionalText::accept although the base
    // class is named here.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [this] { ShowHelpTopic(this, "index11.htm#Insert_Custom_text"); });
    // Connected only after cmbField was filled, so filling it triggers nothing and the first
    // set-up is the explicit call to FieldChosen below.
    connect(cmbField, &QComboBox::currentIndexChanged, this, &TdlgConditionalText::FieldChosen);
    connect(cmbEvaluator, &QComboBox::currentIndexChanged, this, &TdlgConditionalText::EvaluatorChosen);

    FieldChosen();
    // The set-up prefers "contains"; the dialog starts on the first evaluator instead. When this
    // changes the index, its signal runs EvaluatorChosen again for the new choice.
    cmbEvaluator->setCurrentIndex(0);
}

QString TdlgConditionalText::KindField() const
{
    return m_fileMode ? QStringLiteral("TEXT") : cmbField->currentText();
}

QString TdlgConditionalText::FieldPart() const
{
    return m_fileMode ? cmbField->currentText() : DisplayNameToFieldName(cmbField->currentText());
}

void TdlgConditionalText::FieldChosen()
{
    // Refilling the evaluators can move the combo's index. With its signals held back,
    // EvaluatorChosen runs once, by the call below, after the offer is complete, even when the
    // index ends where it was.
    const QSignalBlocker blocker(cmbEvaluator);
    PrepareConditionEditors(false, KindField(), m_editors);
    EvaluatorChosen();
}

void TdlgConditionalText::EvaluatorChosen()
{
    ShowConditionValueEditor(KindField(), cmbEvaluator->currentText(), m_editors);
    for (QWidget* editor : std::initializer_list<QWidget*>{edtValue, spnValue, dtpValue, cmbValue})
        editor->setEnabled(NeedsValue());
}

bool TdlgConditionalText::NeedsValue() const
{
    return EvaluatorNeedsValue(cmbEvaluator->currentText());
}

QString TdlgConditionalText::BlockText() const
{
    // For an evaluator that needs no value the block gets an empty one. If the user types "Paris"
    // and then picks such an evaluator, "Paris" is left out of the block.
    return BuildConditionalText({.Field = FieldPart(),
                                 .Evaluator = cmbEvaluator->currentText(),
                                 .Value = NeedsValue() ? GetConditionValue(m_editors) : QString(),
                                 .Text = memText->toPlainText(),
                                 .ElseText = memElseText->toPlainText()});
}

// Returning without the base call keeps the dialog open. One of the two texts is enough, so a
// block may have only the text for everyone else. Nothing is trimmed: a text of one space passes.
void TdlgConditionalText::accept()
{
    if (NeedsValue() && GetConditionValue(m_editors).isEmpty()) {
        ShowWarning("You have not specified the value to compare.");
        return;
    }
    if (memText->toPlainText().isEmpty() && memElseText->toPlainText().isEmpty()) {
        ShowWarning("You have not specified any text to output when your condition is met.");
        return;
    }
    QDialog::accept();
}

// The type is tested before the cast, as only a mouse event may be read as QMouseEvent. The block
// is shown without the checks of accept, so it may be incomplete.
bool TdlgConditionalText::eventFilter(QObject* watched, QEvent* event)
{
    // A look at the block as it stands, for those who write the syntax by hand.
    if (watched == lblExplanation && event->type() == QEvent::MouseButtonPress &&
        (static_cast<QMouseEvent*>(event)->modifiers() & Qt::ControlModifier)) {
        ShowInformation(BlockText());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool PromptForConditionalText(QWidget* owner, quint8 flags, const QStringList& fields, QString& text)
{
    // Cleared first, so after Cancel the caller holds an empty text and not its former one.
    text.clear();
    TdlgConditionalText dialog(owner, flags, fields);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = dialog.BlockText();
    return true;
}
