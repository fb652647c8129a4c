#include "ui/incoming/delayed_message_dialogs.h"

#include "app/main_window_services.h"
#include "foundation/prompts.h"
#include "foundation/text.h"
#include "requests/automated_messages.h"
#include "ui/controls/control_setup.h"
#include "ui/controls/editor_dialog_parts.h"
#include "ui/controls/spin_edit.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr int kLargestNumber = 1000000;

TVtSpinEdit* NumberEdit(QWidget* parent, const char* name)
{
    auto* spin = new TVtSpinEdit(parent);
    spin->setObjectName(name);
    spin->SetMinValue(1);
    spin->SetMaxValue(kLargestNumber);
    spin->SetValue(1);
    return spin;
}

QComboBox* UnitCombo(QWidget* parent, const char* name, const QStringList& units)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->addItems(units);
    return combo;
}

const QStringList kDelayUnits = {"hour(s)", "day(s)", "week(s)"};
const QStringList kResendUnits = {"day(s)", "week(s)", "month(s)"};

QLabel* Heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName("lblHeading");
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

/// The read-only message file with its "Edit..." button.
QHBoxLayout* MessageRow(QLineEdit*& edit, QPushButton*& button, QWidget* parent)
{
    edit = new QLineEdit(parent);
    edit->setObjectName("edtMessageFile");
    edit->setReadOnly(true);
    // Room for the settings folder's usual path, so that the file's own name shows.
    edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 48);
    button = new QPushButton("&Edit...", parent);
    button->setObjectName("btnEditMessage");
    button->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(button);
    return row;
}

QDialogButtonBox* OkCancel(QDialog& dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->setObjectName("buttonBox");
    buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

}  // namespace

// The editor

TdlgDelayedMessageEdit::TdlgDelayedMessageEdit(bool groupMessage, QWidget* parent)
    : QDialog(parent), lblHeading(Heading("Automatically send a follow-up message", this)),
      spnDelay(NumberEdit(this, "spnDelay")), cmbDelayUnit(UnitCombo(this, "cmbDelayUnit", kDelayUnits)),
      chkResend(new QCheckBox("Then &resend every", this)), spnResend(NumberEdit(this, "spnResend")),
      cmbResendUnit(UnitCombo(this, "cmbResendUnit", kResendUnits)), edtMessageFile(nullptr), btnEditMessage(nullptr),
      m_groupMessage(groupMessage)
{
    setObjectName("dlgDelayedMessageEdit");
    setWindowTitle("Create Delayed Message");
    chkResend->setObjectName("chkResend");

    auto* delayLabel = new QLabel("Send message &after", this);
    delayLabel->setBuddy(spnDelay);
    auto* messageLabel = new QLabel("&Message:", this);
    QHBoxLayout* messageRow = MessageRow(edtMessageFile, btnEditMessage, this);
    messageLabel->setBuddy(edtMessageFile);

    auto* grid = new QGridLayout;
    grid->addWidget(delayLabel, 0, 0);
    grid->addWidget(spnDelay, 0, 1);
    grid->addWidget(cmbDelayUnit, 0, 2);
    grid->addWidget(chkResend, 1, 0);
    grid->addWidget(spnResend, 1, 1);
    grid->addWidget(cmbResendUnit, 1, 2);
    grid->addWidget(messageLabel, 2, 0);
    grid->addLayout(messageRow, 2, 1, 1, 3);
    grid->setColumnStretch(3, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addSpacing(fontMetrics().height() / 2);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addWidget(OkCancel(*this));

    connect(chkResend, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    connect(btnEditMessage, &QPushButton::clicked, this,
            [this] { EditDelayedMessage(edtMessageFile->text(), m_groupMessage); });
    SetTabChain({spnDelay, cmbDelayUnit, chkResend, spnResend, cmbResendUnit, edtMessageFile, btnEditMessage});
    cmbDelayUnit->setCurrentIndex(static_cast<int>(DelayUnit::Days));
    cmbResendUnit->setCurrentIndex(static_cast<int>(ResendUnit::Months));
    UpdateControls();
    SetEditorSize(*this, 64, 9);
}

void TdlgDelayedMessageEdit::UpdateControls()
{
    spnResend->setEnabled(chkResend->isChecked());
    cmbResendUnit->setEnabled(chkResend->isChecked());
}

void TdlgDelayedMessageEdit::SetChoice(const DelayedMessageChoice& choice)
{
    edtMessageFile->setText(choice.MessageFile);
    spnDelay->SetValue(choice.DelayNumber);
    cmbDelayUnit->setCurrentIndex(static_cast<int>(choice.DelayType));
    chkResend->setChecked(choice.Resend);
    spnResend->SetValue(choice.ResendNumber);
    cmbResendUnit->setCurrentIndex(static_cast<int>(choice.ResendType));
    UpdateControls();
}

DelayedMessageChoice TdlgDelayedMessageEdit::Choice() const
{
    return {.MessageFile = edtMessageFile->text(),
            .DelayNumber = spnDelay->Value(),
            .DelayType = static_cast<DelayUnit>(cmbDelayUnit->currentIndex()),
            .Resend = chkResend->isChecked(),
            .ResendNumber = spnResend->Value(),
            .ResendType = static_cast<ResendUnit>(cmbResendUnit->currentIndex())};
}

void TdlgDelayedMessageEdit::SetTarget(const QString& scheduleFile, const QString& section)
{
    m_scheduleFile = scheduleFile;
    m_section = section;
}

void TdlgDelayedMessageEdit::accept()
{
    const DelayedMessageChoice choice = Choice();
    if (!QFileInfo::exists(choice.MessageFile)) {
        ShowError("You have not created a message to send.");
        EditDelayedMessage(choice.MessageFile, m_groupMessage);
        return;
    }
    if (!WriteDelayedMessageTask(m_scheduleFile, m_section, choice))
        return;
    QDialog::accept();
}

bool EditDelayedMessageTask(QWidget* owner, const DelayedMessageTaskEdit& edit)
{
    TdlgDelayedMessageEdit dialog(edit.GroupMessage, owner ? owner : DialogOwner());
    dialog.SetTarget(edit.ScheduleFile, edit.Section);
    dialog.SetChoice(LoadDelayedMessageForEdit({.ScheduleFile = edit.ScheduleFile,
                                                .Section = edit.Section,
                                                .IsNew = edit.IsNew,
                                                .SourceSection = edit.SourceSection,
                                                .FreshMessageFile = NewMessageFileName(edit.SubFolder, edit.Section)}));
    return dialog.exec() == QDialog::Accepted;
}

// Sending by hand

TdlgDelayedMessageSend::TdlgDelayedMessageSend(qint64 recipients, QWidget* parent)
    : QDialog(parent),
      lblHeading(Heading(QString("Send follow-up message to %1 recipients?").arg(FormatThousands(recipients)), this)),
      rbSendNow(new QRadioButton("Send message &now", this)),
      rbSendAfter(new QRadioButton("Send message &after", this)), spnDelay(NumberEdit(this, "spnDelay")),
      cmbDelayUnit(UnitCombo(this, "cmbDelayUnit", kDelayUnits)), chkResend(new QCheckBox(this)),
      edtMessageFile(nullptr), btnEditMessage(nullptr)
{
    setObjectName("dlgDelayedMessageSend");
    setWindowTitle("Create Delayed Message");
    rbSendNow->setObjectName("rbSendNow");
    rbSendAfter->setObjectName("rbSendAfter");
    chkResend->setObjectName("chkResend");
    rbSendAfter->setChecked(true);
    cmbDelayUnit->setCurrentIndex(static_cast<int>(DelayUnit::Days));

    auto* messageLabel = new QLabel("&Message:", this);
    QHBoxLayout* messageRow = MessageRow(edtMessageFile, btnEditMessage, this);
    messageLabel->setBuddy(edtMessageFile);

    auto* grid = new QGridLayout;
    grid->addWidget(rbSendNow, 0, 0, 1, 3);
    grid->addWidget(rbSendAfter, 1, 0);
    grid->addWidget(spnDelay, 1, 1);
    grid->addWidget(cmbDelayUnit, 1, 2);
    grid->addWidget(chkResend, 2, 0, 1, 4);
    grid->addWidget(messageLabel, 3, 0);
    grid->addLayout(messageRow, 3, 1, 1, 3);
    grid->setColumnStretch(3, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addSpacing(fontMetrics().height() / 2);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addWidget(OkCancel(*this));

    connect(rbSendAfter, &QRadioButton::toggled, this, [this] { UpdateControls(); });
    connect(btnEditMessage, &QPushButton::clicked, this, [this] { EditDelayedMessage(edtMessageFile->text(), false); });
    SetTabChain({rbSendNow, rbSendAfter, spnDelay, cmbDelayUnit, chkResend, edtMessageFile, btnEditMessage});
    SetTask({});
    SetEditorSize(*this, 64, 10);
}

void TdlgDelayedMessageSend::UpdateControls()
{
    spnDelay->setEnabled(rbSendAfter->isChecked());
    cmbDelayUnit->setEnabled(rbSendAfter->isChecked());
}

void TdlgDelayedMessageSend::SetTask(const DelayedMessageChoice& choice)
{
    edtMessageFile->setText(choice.MessageFile);
    spnDelay->SetValue(choice.DelayNumber);
    cmbDelayUnit->setCurrentIndex(static_cast<int>(choice.DelayType));
    const int days = choice.Resend ? DaysOfResend(choice.ResendNumber, choice.ResendType) : 0;
    chkResend->setText(QString("Then &resend every %1").arg(ResendIntervalText(days, choice.ResendType)));
    // The repetition can be switched off here, but not on.
    chkResend->setChecked(choice.Resend);
    chkResend->setEnabled(choice.Resend);
    UpdateControls();
}

bool TdlgDelayedMessageSend::SendNow() const
{
    return rbSendNow->isChecked();
}

DateTime TdlgDelayedMessageSend::SendTime() const
{
    return DelayedSendTime(SendNow(), spnDelay->Value(), static_cast<DelayUnit>(cmbDelayUnit->currentIndex()));
}

bool TdlgDelayedMessageSend::Resend() const
{
    return chkResend->isChecked();
}

void TdlgDelayedMessageSend::accept()
{
    if (!QFileInfo::exists(edtMessageFile->text())) {
        ShowError("Your message could not be found.");
        return;
    }
    QDialog::accept();
}

std::optional<DelayedMessageSendChoice> AskDelayedMessageSend(QWidget* owner, const DelayedMessageSendRequest& request)
{
    TdlgDelayedMessageSend dialog(request.Recipients, owner ? owner : DialogOwner());
    const DelayedMessageReading reading = ReadDelayedMessageTask(request.ScheduleFile, request.Section, true);
    DelayedMessageChoice choice = ChoiceOfTask(reading.Task);
    if (choice.MessageFile.isEmpty() || !QFileInfo::exists(choice.MessageFile))
        choice.MessageFile = NewMessageFileName(request.SubFolder, request.Section);
    dialog.SetTask(choice);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return DelayedMessageSendChoice{.SendTime = dialog.SendTime(), .Resend = dialog.Resend()};
}
