/*
 * Asks for the reason before members are removed and gives back the action number that stands for
 * it. PromptToConfirmRemoval either answers at once from the settings or runs the dialog. While it
 * is open, ReasonChanged fits the options and the note to the chosen reason, and Yes goes through
 * Confirmed, which stores the choices before the dialog closes. The action number ties it all
 * together: it is the combo box's item data, the saved default and the return value.
 */
#include "ui/members/removal_confirmation_dialog.h"

#include "foundation/format.h"
#include "foundation/mail_processing_options.h"
#include "foundation/settings/database_settings.h"
#include "foundation/text.h"
#include "platform/program_state.h"
#include "requests/automated_messages.h"
#include "ui/controls/editor_dialog_parts.h"
#include "ui/controls/icons.h"
#include "ui/main/member_action_handlers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One row of the reason box: its caption and icon, the action number it stands for, and the list
// named in the note.
struct RemovalReason {
    const char* Caption;
    int Action;
    int Image;
    const char* TargetList;
};

// ReasonIndex returns positions in this table, so a row moved or inserted here needs the same
// change there.
constexpr RemovalReason kReasons[] = {
    {"Admin Delete", -9, 20, "Deleted Addresses"},
    {"Member Unsubscribed", -1, 89, "Unsubscribed Members"},
    {"Undeliverable Address", 9, 92, "Undeliverable Addresses"},
};

// An action without a row of its own falls back to 0, "Admin Delete", so a stored value that is
// not in the table still gives a valid selection.
int ReasonIndex(int action)
{
    switch (action) {
    case -1: return 1;
    case 9: return 2;
    default: return 0;
    }
}

QString Heading(qint64 count, const QString& name)
{
    // The name is used for a single member only; 2500 members are announced by their number,
    // whatever name was passed.
    if (count == 1 && !name.trimmed().isEmpty())
        return Format("Remove %s?", name.trimmed());
    return Format("Remove %s selected members?", FormatThousands(count));
}

}  // namespace

// btnYes and btnNo are fetched from btnButtons in the initializer list. Members are initialized in
// the order of their declaration, so the class has to declare btnButtons before them.
TdlgRemovalConfirmation::TdlgRemovalConfirmation(QWidget* owner, qint64 count, const QString& name)
    : QDialog(owner), lblHeading(new QLabel(QStringLiteral("Remove selected member?"), this)),
      lblReason(new QLabel(QStringLiteral("&Reason:"), this)), cmbReason(new QComboBox(this)),
      lblNote(new QLabel(this)), lblOptions(new QLabel(QStringLiteral("Options"), this)),
      chkSendAcknowledgement(new QCheckBox(QStringLiteral("Send &acknowledgement message"), this)),
      chkRequireConfirmation(new QCheckBox(QStringLiteral("Require member to &confirm via email"), this)),
      chkDontShowAgain(new QCheckBox(QStringLiteral("&Don't show this message again"), this)),
      btnButtons(new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No, this)),
      btnYes(btnButtons->button(QDialogButtonBox::Yes)), btnNo(btnButtons->button(QDialogButtonBox::No)), m_count(count)
{
    setObjectName(QStringLiteral("dlgRemovalConfirmation"));
    setWindowTitle(QStringLiteral("Confirm Removal"));
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    lblReason->setObjectName(QStringLiteral("lblReason"));
    cmbReason->setObjectName(QStringLiteral("cmbReason"));
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblOptions->setObjectName(QStringLiteral("lblOptions"));
    chkSendAcknowledgement->setObjectName(QStringLiteral("chkSendAcknowledgement"));
    chkRequireConfirmation->setObjectName(QStringLiteral("chkRequireConfirmation"));
    chkDontShowAgain->setObjectName(QStringLiteral("chkDontShowAgain"));
    btnButtons->setObjectName(QStringLiteral("btnButtons"));
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnNo->setObjectName(QStringLiteral("btnNo"));

    QFont bold = lblHeading->font();
    bold.setBold(true);
    lblHeading->setFont(bold);
    lblHeading->setWordWrap(true);
    lblHeading->setText(Heading(count, name));
    lblOptions->setFont(bold);
    lblNote->setWordWrap(true);
    // Room for three lines is kept from the start, so the controls below need not move when a
    // reason brings a longer note.
    lblNote->setMinimumHeight(lblNote->fontMetrics().lineSpacing() * 3);
    lblNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblReason->setBuddy(cmbReason);
    // The action number goes in as item data, from where Action reads it, so the order of the rows
    // does not matter to callers.
    for (const RemovalReason& reason : kReasons)
        cmbReason->addItem(PictureIcon(reason.Image), QString::fromLatin1(reason.Caption), reason.Action);
    // The signal is connected further down, so this does not run ReasonChanged yet; showEvent does
    // that once the ticks are loaded.
    cmbReason->setCurrentIndex(ReasonIndex(Instance<TDatabaseSettings>().DefaultAdminRemoveAction));
    chkDontShowAgain->setToolTip(QStringLiteral("Display this dialog whenever I delete a single member (it is always "
                                                "shown when deleting multiple members)"));

    auto* reasonRow = new QHBoxLayout;
    reasonRow->addWidget(lblReason);
    reasonRow->addWidget(cmbReason, 1);
    auto* options = new QVBoxLayout;
    options->setContentsMargins(fontMetrics().averageCharWidth() * 2, 0, 0, 0);
    options->addWidget(chkSendAcknowledgement);
    options->addWidget(chkRequireConfirmation);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addLayout(reasonRow);
    layout->addWidget(lblNote);
    layout->addWidget(lblOptions);
    layout->addLayout(options);
    layout->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chkDontShowAgain);
    bottom->addStretch();
    bottom->addWidget(btnButtons);
    layout->addLayout(bottom);
    setTabOrder(cmbReason, chkSendAcknowledgement);
    setTabOrder(chkSendAcknowledgement, chkRequireConfirmation);
    setTabOrder(chkRequireConfirmation, chkDontShowAgain);
    setTabOrder(chkDontShowAgain, btnYes);
    setTabOrder(btnYes, btnNo);
    btnYes->setDefault(true);

    connect(cmbReason, &QComboBox::currentIndexChanged, this, [this] { ReasonChanged(); });
    connect(btnButtons, &QDialogButtonBox::accepted, this, [this] { Confirmed(); });
    connect(btnButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setMinimumWidth(fontMetrics().averageCharWidth() * 62);
}

int TdlgRemovalConfirmation::Action() const
{
    return cmbReason->currentData().toInt();
}

void TdlgRemovalConfirmation::showEvent(QShowEvent* event)
{
    // The option boxes take their ticks once, from the settings, before the reason enables them.
    const AckOptionChecks checks = LoadAckOptionCheckBoxes(true, true);
    chkSendAcknowledgement->setChecked(checks.Acknowledge);
    chkRequireConfirmation->setChecked(checks.Confirm);
    // The box says the opposite of the setting: it is ticked when ConfirmSingleUserDeletion is
    // off. Confirmed turns it round again when saving.
    chkDontShowAgain->setChecked(!Instance<TDatabaseSettings>().ConfirmSingleUserDeletion);
    ReasonChanged();
    QDialog::showEvent(event);
}

// Changes which boxes are enabled but not their ticks, so switching the reason back and forth
// loses nothing the user has set.
void TdlgRemovalConfirmation::ReasonChanged()
{
    const int action = Action();
    const AckOptionBoxes boxes = UpdateAckOptionCheckBoxes(action, QStringLiteral("ALL GROUPS"));
    // Kept in members because Confirmed passes them on with the ticks when the options are saved.
    m_ackEnabled = boxes.AcknowledgeEnabled;
    m_confirmEnabled = boxes.ConfirmEnabled;
    chkSendAcknowledgement->setEnabled(m_ackEnabled);
    chkRequireConfirmation->setEnabled(m_confirmEnabled);
    if (action == -1)
        chkRequireConfirmation->setText(boxes.ConfirmCaption);
    // Open just for the case in which PromptToConfirmRemoval can skip the dialog: one member and
    // action -9. For several members, or for another reason, the tick would have no effect on the
    // removal at hand.
    chkDontShowAgain->setEnabled(m_count == 1 && action == -9);
    // The heading is greyed out when none of the three boxes below it can be used.
    lblOptions->setEnabled(m_ackEnabled || m_confirmEnabled || chkDontShowAgain->isEnabled());

    const RemovalReason& reason = kReasons[ReasonIndex(action)];
    QString note = Format(m_count == 1 ? "Note: The member will be removed from the mailing list and added to the %s "
                                         "list"
                                       : "Note: The selected members will be removed from the mailing list and added "
                                         "to the %s list",
                          QString::fromLatin1(reason.TargetList));
    // For unsubscribed members the note ends with the blocking rule in force, or with where to
    // turn it on if they may rejoin. The other reasons name the mode of the main window instead.
    if (action == -1)
        note += Instance<TBlockingOptions>().UnsubscriberBlocking != UnsubscriberBlockingMode::MayRejoin
                    ? ".  Unsubscribed members are blocked from being re-joining your list"
                    : ".  You can block unsubscribers from re-joining under File > Options, Blocking";
    else
        note += Format(" (\"%s\" mode in the main window)", QStringLiteral("Removed Members"));
    lblNote->setText(note);
}

void TdlgRemovalConfirmation::Confirmed()
{
    TDatabaseSettings& settings = Instance<TDatabaseSettings>();
    // A disabled box was not open to the user, so its tick must not overwrite the setting.
    if (chkDontShowAgain->isEnabled())
        settings.ConfirmSingleUserDeletion = !chkDontShowAgain->isChecked();
    SaveAckOptionCheckBoxes(m_ackEnabled, chkSendAcknowledgement->isChecked(), m_confirmEnabled,
                            chkRequireConfirmation->isChecked());
    // Saved for any number of members, and it affects the shortcut: after "Member Unsubscribed"
    // the default is -1, so the next single removal shows the dialog again even if "Don't show"
    // was ticked earlier.
    settings.DefaultAdminRemoveAction = Action();
    accept();
}

int PromptToConfirmRemoval(QWidget* owner, qint64 count, const QString& name)
{
    const TDatabaseSettings& settings = Instance<TDatabaseSettings>();
    // All three conditions must hold: the question is switched off, the default is "Admin Delete",
    // and it is about one member. Two members, or a default of 9, still bring up the dialog. The
    // shortcut returns before anything is saved, so the stored options stay as they are.
    if (!settings.ConfirmSingleUserDeletion && settings.DefaultAdminRemoveAction == -9 && count == 1)
        return -9;
    TdlgRemovalConfirmation dialog(owner ? owner : DialogOwner(), count, name);
    if (dialog.exec() != QDialog::Accepted)
        return kRemovalCancelled;
    // The combo box keeps its selection after the dialog has closed, so the action can still be
    // read here.
    return dialog.Action();
}
