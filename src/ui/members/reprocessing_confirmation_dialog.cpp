/*
 * Asks the user to confirm reprocessing and, in the same modal dialog, which acknowledgement and
 * confirmation messages to send. UpdateAckOptionCheckBoxes decides from the action and the group
 * which options apply, LoadAckOptionCheckBoxes supplies their opening ticks, and
 * SaveAckOptionCheckBoxes receives the choices when OK is pressed. The caller learns just whether
 * OK was pressed; the ticks themselves travel through the load and save calls.
 */
#include "ui/members/reprocessing_confirmation_dialog.h"

#include "requests/automated_messages.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

class TdlgReprocessingConfirmation : public QDialog {
public:
    // The state of the boxes is worked out in the initializer list because the body reads the
    // caption and both enabled flags from it.
    TdlgReprocessingConfirmation(QWidget* owner, const QString& groupText, int actionType, const QString& heading)
        : QDialog(owner), m_boxes(UpdateAckOptionCheckBoxes(actionType, groupText))
    {
        setObjectName("dlgReprocessingConfirmation");
        setWindowTitle("Confirm Reprocessing");
        auto* label = new QLabel(heading, this);
        label->setObjectName("lblHeading");
        label->setWordWrap(true);
        chkSendAcknowledgement = new QCheckBox("Send &acknowledgement messages", this);
        chkSendAcknowledgement->setObjectName("chkSendAcknowledgement");
        chkSendDoubleOptIn = new QCheckBox(m_boxes.ConfirmCaption, this);
        chkSendDoubleOptIn->setObjectName("chkSendDoubleOptIn");
        chkSendAcknowledgement->setEnabled(m_boxes.AcknowledgeEnabled);
        chkSendDoubleOptIn->setEnabled(m_boxes.ConfirmEnabled);
        // The opening ticks depend on which options are available, so the enabled flags have to be
        // known by now.
        const AckOptionChecks checks = LoadAckOptionCheckBoxes(m_boxes.AcknowledgeEnabled, m_boxes.ConfirmEnabled);
        chkSendAcknowledgement->setChecked(checks.Acknowledge);
        chkSendDoubleOptIn->setChecked(checks.Confirm);

        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
        buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(label);
        layout->addSpacing(6);
        layout->addWidget(chkSendAcknowledgement);
        layout->addWidget(chkSendDoubleOptIn);
        layout->addStretch(1);
        layout->addWidget(buttons);
        layout->setSizeConstraint(QLayout::SetMinimumSize);
        resize(fontMetrics().averageCharWidth() * 60, sizeHint().height());
        connect(buttons, &QDialogButtonBox::accepted, this, &TdlgReprocessingConfirmation::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &TdlgReprocessingConfirmation::reject);
    }

    // Reached through OK; Cancel goes to reject, which drops the choices without saving them.
    void accept() override
    {
        // The enabled flags go along with the ticks, so that an option the user could not change
        // can be told from one left unticked.
        SaveAckOptionCheckBoxes(chkSendAcknowledgement->isEnabled(), chkSendAcknowledgement->isChecked(),
                                chkSendDoubleOptIn->isEnabled(), chkSendDoubleOptIn->isChecked());
        QDialog::accept();
    }

private:
    AckOptionBoxes m_boxes;
    QCheckBox* chkSendAcknowledgement;
    QCheckBox* chkSendDoubleOptIn;
};

}  // namespace

bool ConfirmReprocessing(QWidget* owner, const QString& groupText, int actionType, const QString& heading)
{
    const QString text = heading.isEmpty()
                             ? QStringLiteral("Add the selected addresses back into your mailing list (by ignoring "
                                              "blocking rules)?")
                             : heading;
    // Action 0 is treated as 1, so it gets the options of a subscribe; -1 and 5 pass through
    // unchanged.
    TdlgReprocessingConfirmation dialog(owner, groupText, actionType == 0 ? 1 : actionType, text);
    return dialog.exec() == QDialog::Accepted;
}
