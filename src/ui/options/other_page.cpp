/*
 * Shows and stores the e-mail software, interface, message tracking and SMS settings on one page
 * of the Options dialog. Most controls are tied to their settings by bindings made in the
 * constructor, which Load shows and WriteBack saves. The e-mail software goes its own way:
 * ShowStoredEmailSoftware fills the list, a user's pick is stored at once and passed on to other
 * pages by FollowEmailSoftware, and Check stores the final kind on OK. Three private fields tell a
 * stored kind that the list lacks from a real choice.
 */
#include "ui/options/other_page.h"

#include "app/email_software.h"
#include "app/program_settings.h"
#include "app/program_start.h"
#include "foundation/errors.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/settings/request_settings.h"
#include "incoming/retrieval_account.h"
#include "incoming/retrieval_accounts.h"
#include "incoming/retrieval_run.h"
#include "platform/program_state.h"
#include "sending/delivery_settings.h"
#include "ui/controls/group_picker.h"
#include "ui/controls/group_tree_combo.h"
#include "ui/controls/help_viewer.h"
#include "ui/controls/icons.h"
#include "ui/controls/link_label.h"
#include "ui/options/email_processing_page.h"
#include "ui/options/member_sending_page.h"
#include "ui/options/outlook_options_dialog.h"
#include "ui/options/sending_page.h"
#include "ui/options/setup_wizard.h"
#include "ui/sending/sms_options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}

// ResponseMethodChanged compares this number with the combo's index and the loading compares it
// with the stored method, so the combo's items have to stay in the order of the stored numbers.
constexpr int kResponseGroupsMethod = TMessageTrackingSettings::ResponseGroupsOnly;
constexpr int kDesktopMailPicture = 80;

QLabel* Buddy(const QString& caption, QWidget* control, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setBuddy(control);
    return label;
}

}  // namespace

// Builds the controls, then their layout, then the bindings, then the signals. The signals are
// connected before Load runs, so filling the controls already calls the handlers of
// currentIndexChanged and toggled; activated and clicked do not come from setting a value in code.
OtherPage::OtherPage(OptionsDialogContext& context) : OptionsPage(context, OptionsPageIndex::Other)
{
    grpEmailSoftware = Named(new QGroupBox("Email Software", this), "grpEmailSoftware");
    cmbEmailSoftware = Named(new QComboBox(grpEmailSoftware), "cmbEmailSoftware");
    cmbEmailSoftware->setMinimumContentsLength(24);
    btnEmailWizard = Named(new QPushButton("Email Software &Wizard...", grpEmailSoftware), "btnEmailWizard");
    auto* software = new QHBoxLayout(grpEmailSoftware);
    software->addWidget(Buddy("&Email Software:", cmbEmailSoftware, grpEmailSoftware));
    software->addWidget(cmbEmailSoftware);
    software->addStretch(1);
    software->addWidget(btnEmailWizard);
    btnOutlookOptions = Named(new QPushButton("Outlook &Options...", grpEmailSoftware), "btnOutlookOptions");
    software->addWidget(btnOutlookOptions);

    grpInterface = Named(new QGroupBox("Interface", this), "grpInterface");
    cmbUISkin = Named(new QComboBox(grpInterface), "cmbUISkin");
    cmbUISkin->addItems({"Windows", "Office Blue", "Office Silver", "Office Black"});
    chkCloseToTray =
        Named(new QCheckBox("Don't close Quorvane.  &Minimize to the System Tray", grpInterface), "chkCloseToTray");
    chkConfirmSingleUserDeletion =
        Named(new QCheckBox("Always &confirm the deletion of members by administrator", grpInterface),
              "chkConfirmSingleUserDeletion");
    auto* face = new QGridLayout(grpInterface);
    face->addWidget(Buddy("Interface &Style:", cmbUISkin, grpInterface), 0, 0);
    face->addWidget(cmbUISkin, 0, 1);
    face->addWidget(chkCloseToTray, 1, 0, 1, 3);
    face->addWidget(chkConfirmSingleUserDeletion, 2, 0, 1, 3);
    face->setColumnStretch(2, 1);

    grpTracking = Named(new QGroupBox("Message Tracking", this), "grpTracking");
    cmbResponseMethod = Named(new QComboBox(grpTracking), "cmbResponseMethod");
    cmbResponseMethod->addItems({"None", "Member joins any new group", "Member joins specific groups",
                                 "\"Read Receipt\" is processed from member"});
    cmbResponseGroup = Named(new TVtjvCheckTreeViewComboBox(grpTracking), "cmbResponseGroup");
    cmbResponseGroup->setMinimumContentsLength(24);
    lblResponseGroup = Named(Buddy("Response &Groups:", cmbResponseGroup, grpTracking), "lblResponseGroup");
    lblProcessResponse = Named(new TLinkLabel("ProcessResponse command", grpTracking), "lblProcessResponse");
    lblProcessResponse->setToolTip("Members can also be marked as having responded by a remote administration "
                                   "command");
    chkRequestReadReceipts = Named(new QCheckBox("Automatically request and process \"&Read Receipts\"", grpTracking),
                                   "chkRequestReadReceipts");
    auto* tracking = new QGridLayout(grpTracking);
    tracking->addWidget(Buddy("&Treat as \"response\" when:", cmbResponseMethod, grpTracking), 0, 0);
    tracking->addWidget(cmbResponseMethod, 0, 1);
    tracking->addWidget(lblProcessResponse, 0, 2);
    tracking->addWidget(lblResponseGroup, 1, 0);
    tracking->addWidget(cmbResponseGroup, 1, 1);
    tracking->addWidget(chkRequestReadReceipts, 2, 0, 1, 4);
    tracking->setColumnStretch(3, 1);

    grpSms = Named(new QGroupBox("SMS", this), "grpSms");
    chkSMSSending_ =
        Named(new QCheckBox("Enable sending of &SMS text messages to mobile phones", grpSms), "chkSMSSending_");
    btnSMSSending = Named(new QPushButton("Se&ttings...", grpSms), "btnSMSSending");
    auto* sms = new QHBoxLayout(grpSms);
    sms->addWidget(chkSMSSending_);
    sms->addStretch(1);
    sms->addWidget(btnSMSSending);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpEmailSoftware);
    layout->addWidget(grpInterface);
    layout->addWidget(grpTracking);
    layout->addWidget(grpSms);
    layout->addStretch(1);

    TProgramSettings& program = Instance<TProgramSettings>();
    TMessageTrackingSettings& tracked = Instance<TMessageTrackingSettings>();
    // The main window follows the style of the setting.
    Bindings().Bind(cmbUISkin, program.UIStyle);
    Bindings().BindFlag(
        chkCloseToTray, [] { return LifeCycle().CloseToTray; },
        [](bool toTray) { LifeCycle().SetCloseToTray(toTray); });
    Bindings().Bind(chkConfirmSingleUserDeletion, Instance<TDatabaseSettings>().ConfirmSingleUserDeletion);
    // One box stands for two settings. When they agree it is a plain on or off box; when they
    // differ, say ReadReceipt true and AutomaticallyProcessReadReceipts false, it gets a third
    // state and starts half checked. The lambdas capture tracked by reference, which refers to the
    // settings object itself and so does not end with the constructor.
    Bindings().Bind(
        [this, &tracked] {
            const bool mixed = tracked.ReadReceipt != tracked.AutomaticallyProcessReadReceipts;
            chkRequestReadReceipts->setTristate(mixed);
            chkRequestReadReceipts->setCheckState(mixed                 ? Qt::PartiallyChecked
                                                  : tracked.ReadReceipt ? Qt::Checked
                                                                        : Qt::Unchecked);
        },
        [this, &tracked] {
            const Qt::CheckState state = chkRequestReadReceipts->checkState();
            // Half checked means that the user settled nothing, so both settings keep their
            // differing values; writing one bool into both would lose that.
            if (state == Qt::PartiallyChecked)
                return;
            const bool on = state == Qt::Checked;
            // Has to come before the assignments below, since it compares the box with the value
            // still stored.
            if (on != tracked.AutomaticallyProcessReadReceipts &&
                GetRetrievalMethod(Instance<TRetrievalAccounts>().GetDefaultAccount()) != int(RetrievalMethod::Pop))
                ShowInformation("Automatic processing of Read Receipts is mainly supported when mailing list messages "
                                "are being retrieved directly from a POP mail server as most e-mail software "
                                "automatically processes the read receipts so QVN is unable to access them.");
            tracked.ReadReceipt = on;
            tracked.AutomaticallyProcessReadReceipts = on;
            // The sending side keeps its own copy of the same key.
            Instance<TDeliverySettings>().ReadReceipt = on;
        });
    Bindings().Bind(cmbResponseMethod, tracked.AutoSetResponseMethod);
    Bindings().Bind(chkSMSSending_, program.EnableSMSSending);
    Bindings().Bind(
        [this, &tracked] {
            if (tracked.AutoSetResponseMethod == kResponseGroupsMethod)
                InitGroupTreeCombo(*cmbResponseGroup, false, true);
            // Shown for every method, so that OK keeps the groups of a method chosen before.
            cmbResponseGroup->SetTextSilently(tracked.ResponseGroups);
        },
        [this, &tracked] { tracked.ResponseGroups = cmbResponseGroup->Text(); });

    connect(cmbEmailSoftware, &QComboBox::activated, this, [this] { EmailSoftwareChosen(); });
    connect(btnEmailWizard, &QPushButton::clicked, this, [this] { RunSetUpWizard(); });
    connect(btnOutlookOptions, &QPushButton::clicked, this, [this] { ShowOutlookOptions(Context().Window()); });
    connect(cmbResponseMethod, &QComboBox::currentIndexChanged, this, [this] { ResponseMethodChanged(); });
    connect(lblProcessResponse, &TLinkLabel::Clicked, this,
            [this] { ShowHelpTopic(Context().Window(), "Remote_Administration_Commands.htm#RAC_List"); });
    connect(chkRequestReadReceipts, &QCheckBox::clicked, this, [this] { ReadReceiptsClicked(); });
    connect(chkSMSSending_, &QCheckBox::toggled, btnSMSSending, &QWidget::setEnabled);
    connect(btnSMSSending, &QPushButton::clicked, this, [this] {
        // The gateway alone: its settings are stored at once, as the SMS window's own button does.
        DateTime unused;
        PromptToEditSMSSendingOptions(Context().Window(), true, false, unused);
    });
}

// Empties and refills the list, leaving the first entry, if there is one, current, so a caller has
// to select the right entry afterwards. The codes arrive as strings and are kept as ints in the
// item data, where findData looks up a stored kind.
void OtherPage::FillEmailSoftwareCombo()
{
    QStringList kinds;
    // Outlook stands for the desktop mail store, whose retrieval is always there.
    FillEmailSoftwareList(kinds, true, true);
    const QSignalBlocker blocker(cmbEmailSoftware);
    cmbEmailSoftware->clear();
    for (const QString& kind : kinds) {
        const int code = kind.toInt();
        const QIcon icon =
            code == int(EmailSoftwareKind::None) ? QIcon::fromTheme("dialog-cancel") : PictureIcon(kDesktopMailPicture);
        cmbEmailSoftware->addItem(icon, EmailSoftwareName(code), code);
    }
}

// Starts afresh from the setting and forgets an earlier choice, which is why it also runs after
// the wizard. A stored kind that is not in the list is shown as the last entry: with three entries
// and no match the index becomes 2, while EmailSoftwareToStore still answers with the stored code.
// An empty list gives index -1, which Check turns into an error.
void OtherPage::ShowStoredEmailSoftware()
{
    m_storedSoftware = Instance<TEmailSoftwareSetting>().EmailSoftware;
    m_softwareChosen = false;
    FillEmailSoftwareCombo();
    const int index = cmbEmailSoftware->findData(m_storedSoftware);
    m_shownSoftwareIndex = index >= 0 ? index : cmbEmailSoftware->count() - 1;
    cmbEmailSoftware->setCurrentIndex(m_shownSoftwareIndex);
    UpdateOutlookOptionsButton();
}

void OtherPage::UpdateOutlookOptionsButton()
{
    btnOutlookOptions->setEnabled(EmailSoftwareToStore() == int(EmailSoftwareKind::Outlook));
}

// Answers with the stored code only while three things hold: no choice was made, the combo is
// still at the index shown first, and the stored code is missing from the list. If the stored kind
// is in the list, the entry shown carries the same code anyway.
int OtherPage::EmailSoftwareToStore() const
{
    const int chosen = cmbEmailSoftware->currentData().toInt();
    // A kind that is not offered here (Outlook, or none chosen yet) stays until the user picks another.
    if (!m_softwareChosen && cmbEmailSoftware->currentIndex() == m_shownSoftwareIndex &&
        cmbEmailSoftware->findData(m_storedSoftware) < 0)
        return m_storedSoftware;
    return chosen;
}

// The steps after the base's loading are needed because Qt sends no change signal when a control
// gets the value it already has. A stored SMS flag of false leaves the unchecked box silent, and
// the Settings button would stay enabled; a stored method equal to the combo's first index would
// likewise leave the group picker enabled.
void OtherPage::Load()
{
    ShowStoredEmailSoftware();
    OptionsPage::Load();
    ResponseMethodChanged();
    btnSMSSending->setEnabled(chkSMSSending_->isChecked());
}

CheckResult OtherPage::Check(OptionsCheck check)
{
    if (check != OptionsCheck::EmailSoftware)
        return CheckResult::Pass;
    // Reached when the list came out empty, as ShowStoredEmailSoftware selects an entry in a
    // filled one. The throw comes before the kind is stored.
    if (cmbEmailSoftware->currentIndex() < 0)
        throw EError("No Email Software selected!");
    SetEmailSoftware(EmailSoftwareToStore());
    return CheckResult::Pass;
}

// The base saves all bindings at the first piece it is given, whichever that is, so other pieces
// are held off and the page's settings are saved with InterfaceAndTracking.
void OtherPage::WriteBack(OptionsWriteBack piece)
{
    if (piece == OptionsWriteBack::InterfaceAndTracking)
        OptionsPage::WriteBack(piece);
}

QList<QWidget*> OtherPage::WidthFollowers() const
{
    return {grpEmailSoftware, grpInterface, grpTracking, grpSms};
}

// The flag is set before the button is updated. If the stored kind is Outlook, is not listed, and
// the user picks the very entry shown in its place, EmailSoftwareToStore would still answer
// Outlook without the flag. The kind is stored before FollowEmailSoftware, so that the other pages
// refresh after the change.
void OtherPage::EmailSoftwareChosen()
{
    if (!Context().Loaded())
        return;
    m_softwareChosen = true;
    SetEmailSoftware(cmbEmailSoftware->currentData().toInt());
    UpdateOutlookOptionsButton();
    FollowEmailSoftware(false);
}

void OtherPage::RunSetUpWizard()
{
    // A cancelled wizard wrote nothing: what the user changed on the pages meanwhile stays shown.
    if (!SetUpWizard(false))
        return;
    ShowStoredEmailSoftware();
    FollowEmailSoftware(true);
}

// Uses dynamic_cast on pointers because the dialog's factories may put another class at an index;
// the cast then gives null and that page is passed over. The sending method is refreshed only
// after the wizard, since a pick in the combo passes false.
void OtherPage::FollowEmailSoftware(bool sendingMethod)
{
    // The pages of the dialog that show what the e-mail software decides.
    if (auto* processing =
            dynamic_cast<OptionsEmailProcessingPage*>(&Context().Page(OptionsPageIndex::EmailProcessing)))
        processing->FillAccountList();
    if (auto* members = dynamic_cast<MemberSendingPage*>(&Context().Page(OptionsPageIndex::MemberSending)))
        members->UpdateMemberSendingControls();
    if (sendingMethod)
        if (auto* sending = dynamic_cast<SendingPage*>(&Context().Page(OptionsPageIndex::Sending)))
            sending->UpdateSendMethodDisplay();
}

// Greys the group picker for the other methods but keeps its text. The tree is filled only when it
// is needed and still empty; the text is read before and set again after, so the chosen groups
// survive the filling.
void OtherPage::ResponseMethodChanged()
{
    const bool groups = cmbResponseMethod->currentIndex() == kResponseGroupsMethod;
    lblResponseGroup->setEnabled(groups);
    cmbResponseGroup->setEnabled(groups);
    if (groups && cmbResponseGroup->Tree()->topLevelItemCount() == 0) {
        const QString text = cmbResponseGroup->Text();
        InitGroupTreeCombo(*cmbResponseGroup, false, true);
        cmbResponseGroup->SetTextSilently(text);
    }
}

// Bound to clicked, so showing the stored state in Load raises no message. The box leaves the
// stored ReadReceipt alone until OK; with false stored, ticking, clearing and ticking again
// therefore shows the text twice.
void OtherPage::ReadReceiptsClicked()
{
    if (Context().Loaded() && chkRequestReadReceipts->checkState() == Qt::Checked &&
        !Instance<TMessageTrackingSettings>().ReadReceipt)
        ShowInformation(
            "READ RECEIPT INFORMATION:\r\n\r\nRead Receipts are not supported by all e-mail software (particularly "
            "web based e-mail systems) and some e-mail software requires users to confirm the delivery of read "
            "receipts.  \r\n\r\nFor this reason we recommend that this option be used with caution and that you be "
            "aware that many members who read your messages will not be registered as having done so.");
}

std::unique_ptr<OptionsPage> MakeOtherPage(OptionsDialogContext& context)
{
    return std::make_unique<OtherPage>(context);
}
