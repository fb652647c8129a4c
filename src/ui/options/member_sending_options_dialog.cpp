/*
 * Edits how members' messages are forwarded to a group: the sender shown, the subject, moderation,
 * the warning email and the added header and footer. The constructor only builds and connects the
 * controls; the first showEvent calls FormShow, which fills them from the shared
 * TMemberSendingOptions. Edits stay in the controls, and the HTML texts in two members, until
 * accept checks the custom sender and writes the options back. Cancelling skips that step. The
 * m_shown flag separates filling from use, so that ticking a box from stored options opens no
 * prompt.
 */
#include "ui/options/member_sending_options_dialog.h"

#include "foundation/format.h"
#include "foundation/prompts.h"
#include "foundation/text.h"
#include "incoming/retrieval_accounts.h"
#include "members/request_checks.h"
#include "platform/program_state.h"
#include "requests/automated_messages.h"
#include "sending/member_sending_options.h"
#include "sending/message_forwarding.h"
#include "sending/sending_profiles.h"
#include "ui/controls/help_viewer.h"
#include "ui/options/signature_editor_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The values are combo positions, so both enums must keep the order in which the constructor adds
// the items.
enum AddressItem { AdminAddress = 0, SenderAddress = 1, CustomAddress = 2 };
enum NameItem { GroupName = 0, AdminName = 1, SenderName = 2, CustomName = 3 };
// This bit shares the MemberSendingModeration value with the combo position. It is masked off for
// display and put back on saving.
constexpr int kModerationHighBit = 0x80;

template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}

/// An address needs its "@" after the first character.
bool HasAddressShape(const QString& text)
{
    // indexOf gives -1 when there is no "@" and 0 when it comes first, as in "@example.com"; both
    // fail.
    return text.indexOf('@') >= 1;
}

// Stored option codes are compared without regard to case or surrounding blanks, so " s " counts
// as "S".
QString Upper(const QString& option)
{
    return option.trimmed().toUpper();
}

}  // namespace

TdlgOptionsMemberSending::TdlgOptionsMemberSending(QWidget* owner) : QDialog(owner)
{
    setObjectName("dlgOptionsMemberSending");
    setWindowTitle("Advanced Member Sending Options");

    pgcMemberSending = Named(new QTabWidget, "pgcMemberSending");

    // Forwarding
    auto* forwarding = Named(new QWidget, "tabForwarding");
    auto* sender = Named(new QGroupBox, "grpSender");
    lblSenderHeading = Named(new QLabel("Sender of forwarded messages"), "lblSenderHeading");
    lblSenderAddress = Named(new QLabel("Sender &address:"), "lblSenderAddress");
    cmbSenderAddress = Named(new QComboBox, "cmbSenderAddress");
    cmbSenderAddress->addItems({"Default (Admin) Address", "Message Sender's Address", "Custom Address:"});
    edtSenderAddress = Named(new QLineEdit, "edtSenderAddress");
    lblSenderName = Named(new QLabel("Sender &name:"), "lblSenderName");
    cmbSenderName = Named(new QComboBox, "cmbSenderName");
    cmbSenderName->addItems({"Name of Group", "Default (Admin) Name", "Message Sender's Name", "Custom Name:"});
    edtSenderName = Named(new QLineEdit, "edtSenderName");
    lblExample = Named(new QLabel("&Example:"), "lblExample");
    edtExample = Named(new QLineEdit, "edtExample");
    edtExample->setReadOnly(true);
    lblSenderAddress->setBuddy(cmbSenderAddress);
    lblSenderName->setBuddy(cmbSenderName);
    lblExample->setBuddy(edtExample);
    auto* senderGrid = new QGridLayout(sender);
    senderGrid->addWidget(lblSenderHeading, 0, 0, 1, 3);
    senderGrid->addWidget(lblSenderAddress, 1, 0);
    senderGrid->addWidget(cmbSenderAddress, 1, 1);
    senderGrid->addWidget(edtSenderAddress, 1, 2);
    senderGrid->addWidget(lblSenderName, 2, 0);
    senderGrid->addWidget(cmbSenderName, 2, 1);
    senderGrid->addWidget(edtSenderName, 2, 2);
    senderGrid->addWidget(lblExample, 3, 0);
    senderGrid->addWidget(edtExample, 3, 1, 1, 2);
    senderGrid->setColumnStretch(2, 1);
    // The minimum width holds the column open while both custom edit boxes are hidden, so the
    // layout does not depend on them.
    senderGrid->setColumnMinimumWidth(2, 220);

    chkForwardAttachments = Named(new QCheckBox("Allow members to attach files"), "chkForwardAttachments");
    cmbForwardSubject = Named(new QComboBox, "cmbForwardSubject");
    cmbForwardSubject->addItems({"Always ADD the group name to the subject", "Do not change the message subject",
                                 "Always REMOVE the group name from the subject"});
    cmbMemberSendingModeration = Named(new QComboBox, "cmbMemberSendingModeration");
    cmbMemberSendingModeration->addItems(
        {"No confirmation or moderation", "Confirm sending by new members", "Confirm sending of all messages"});
    chkSendWarningMessage =
        Named(new QCheckBox("Send warning email if message cannot be sent"), "chkSendWarningMessage");
    btnSendWarningMessage = Named(new QPushButton("Edit Message..."), "btnSendWarningMessage");
    auto* options = new QGridLayout;
    auto* subjectLabel = new QLabel("&Subject:");
    subjectLabel->setBuddy(cmbForwardSubject);
    auto* moderationLabel = new QLabel("&Moderation:");
    moderationLabel->setBuddy(cmbMemberSendingModeration);
    options->addWidget(chkForwardAttachments, 0, 0, 1, 3);
    options->addWidget(subjectLabel, 1, 0);
    options->addWidget(cmbForwardSubject, 1, 1, 1, 2, Qt::AlignLeft);
    options->addWidget(moderationLabel, 2, 0);
    options->addWidget(cmbMemberSendingModeration, 2, 1, 1, 2, Qt::AlignLeft);
    options->addWidget(chkSendWarningMessage, 3, 0, 1, 2);
    options->addWidget(btnSendWarningMessage, 3, 2, Qt::AlignLeft);
    options->setColumnStretch(2, 1);
    auto* forwardingLayout = new QVBoxLayout(forwarding);
    forwardingLayout->addWidget(sender);
    forwardingLayout->addLayout(options);
    forwardingLayout->addStretch();
    pgcMemberSending->addTab(forwarding, "Forwarding");

    // Header and footer
    auto* texts = Named(new QWidget, "tabHeaderFooter");
    chkAddMembersHeader = Named(new QCheckBox("Header"), "chkAddMembersHeader");
    memMembersMessageHeader_Plain = Named(new QPlainTextEdit, "memMembersMessageHeader_Plain");
    btnEditHeader = Named(new QPushButton("Edit..."), "btnEditHeader");
    chkAddMembersFooter = Named(new QCheckBox("Footer/Disclaimer"), "chkAddMembersFooter");
    memMembersMessageFooter_Plain = Named(new QPlainTextEdit, "memMembersMessageFooter_Plain");
    btnEditFooter = Named(new QPushButton("Edit..."), "btnEditFooter");
    auto* textsLayout = new QGridLayout(texts);
    textsLayout->addWidget(chkAddMembersHeader, 0, 0);
    textsLayout->addWidget(btnEditHeader, 0, 1, Qt::AlignRight);
    textsLayout->addWidget(memMembersMessageHeader_Plain, 1, 0, 1, 2);
    textsLayout->addWidget(chkAddMembersFooter, 2, 0);
    textsLayout->addWidget(btnEditFooter, 2, 1, Qt::AlignRight);
    textsLayout->addWidget(memMembersMessageFooter_Plain, 3, 0, 1, 2);
    pgcMemberSending->addTab(texts, "Header and Footer");
    pgcMemberSending->setCurrentIndex(0);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    buttons->button(QDialogButtonBox::Help)->setObjectName("btnHelp");
    // accept is virtual, so this connection reaches the override below, with its checks and its
    // saving, although it names the base class.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [this] { ShowHelpTopic(this, "index23.htm#AdvancedSendingRights"); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgcMemberSending);
    layout->addWidget(buttons);

    // Choosing another item shows or hides the custom box and renews the example.
    for (QComboBox* combo : {cmbSenderAddress, cmbSenderName})
        connect(combo, &QComboBox::currentIndexChanged, this, &TdlgOptionsMemberSending::UpdateSenderExample);
    // textEdited fires for typing but not for setText, so the suggestions that UpdateSenderExample
    // puts in these boxes do not call it again.
    for (QLineEdit* edit : {edtSenderAddress, edtSenderName})
        connect(edit, &QLineEdit::textEdited, this, &TdlgOptionsMemberSending::UpdateSenderExample);
    // toggled also fires when code changes the box, which is why WarningBoxClicked looks at
    // m_shown first.
    connect(chkSendWarningMessage, &QCheckBox::toggled, this, &TdlgOptionsMemberSending::WarningBoxClicked);
    connect(btnSendWarningMessage, &QPushButton::clicked, this, [] { EditUnforwardableMessage(); });
    for (QCheckBox* box : {chkAddMembersHeader, chkAddMembersFooter})
        connect(box, &QCheckBox::toggled, this, &TdlgOptionsMemberSending::UpdateHeaderFooterControls);
    connect(btnEditHeader, &QPushButton::clicked, this, [this] { EditText(true); });
    connect(btnEditFooter, &QPushButton::clicked, this, [this] { EditText(false); });
}

// A dialog can get several show events, for instance after being minimized. Only the first fills
// the controls, since filling them again would discard the user's edits.
void TdlgOptionsMemberSending::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_shown)
        FormShow();
}

void TdlgOptionsMemberSending::FormShow()
{
    const TMemberSendingOptions& options = Instance<TMemberSendingOptions>();
    // When the forwarding profile cannot set a custom sender, the sender controls are disabled and
    // show the default "D" instead of the stored choice. accept relies on this disabled state.
    const bool customSender = Instance<TSendingProfiles>().GetProfile(SendingRole::Forwarding).SupportsCustomSender();
    for (QWidget* control :
         std::initializer_list<QWidget*>{lblSenderHeading, lblSenderAddress, cmbSenderAddress, edtSenderAddress,
                                         lblSenderName, cmbSenderName, edtSenderName, lblExample, edtExample})
        control->setEnabled(customSender);

    const QString address = customSender ? options.ForwardedMessageSenderEmailOption : QStringLiteral("D");
    if (Upper(address) == u"S") {
        cmbSenderAddress->setCurrentIndex(SenderAddress);
    } else if (Upper(address) == u"D" || !HasAddressShape(address)) {
        cmbSenderAddress->setCurrentIndex(AdminAddress);
    } else {
        // The text goes in before the index changes, because that change runs UpdateSenderExample,
        // which puts a suggestion into an empty box.
        edtSenderAddress->setText(address);
        cmbSenderAddress->setCurrentIndex(CustomAddress);
    }
    const QString name = customSender ? options.ForwardedMessageSenderNameOption : QStringLiteral("D");
    // "G", "D" and "S" are codes, and anything else shorter than two characters, including an
    // empty value, counts as the admin name. Longer text is a custom name.
    if (Upper(name) == u"G")
        cmbSenderName->setCurrentIndex(GroupName);
    else if (Upper(name) == u"D" || name.length() < 2)
        cmbSenderName->setCurrentIndex(AdminName);
    else if (Upper(name) == u"S")
        cmbSenderName->setCurrentIndex(SenderName);
    else {
        edtSenderName->setText(name);
        cmbSenderName->setCurrentIndex(CustomName);
    }

    chkForwardAttachments->setChecked(options.ForwardAttachments);
    cmbForwardSubject->setCurrentIndex(options.ForwardGroupInSubject);
    // The combo gets the value without the high bit: a stored 0x82 selects position 2.
    cmbMemberSendingModeration->setCurrentIndex(options.MemberSendingModeration & ~kModerationHighBit);
    chkSendWarningMessage->setChecked(options.CanSendWarningMessage());
    // Set directly, because setChecked sends no toggled signal when the state stays the same, and
    // the button of an unticked box would otherwise remain enabled.
    btnSendWarningMessage->setEnabled(chkSendWarningMessage->isChecked());

    chkAddMembersHeader->setChecked(options.AddMembersMessageHeader);
    memMembersMessageHeader_Plain->setPlainText(options.HeaderPlain.join('\n'));
    // The HTML version has no control of its own on the tab, so it is held in a member until
    // accept stores it.
    m_headerHTML = options.HeaderHTML;
    chkAddMembersFooter->setChecked(options.AddMembersMessageFooter);
    memMembersMessageFooter_Plain->setPlainText(options.FooterPlain.join('\n'));
    m_footerHTML = options.FooterHTML;
    UpdateHeaderFooterControls();

    UpdateSenderExample();
    // Set last, so that signals raised while filling still count as loading.
    m_shown = true;
}

// The reverse of the reading in FormShow: a one-letter code for a fixed choice, or the trimmed
// custom text. With nothing selected it gives "D".
QString TdlgOptionsMemberSending::AddressOption() const
{
    switch (cmbSenderAddress->currentIndex()) {
    case SenderAddress: return "S";
    case CustomAddress: return edtSenderAddress->text().trimmed();
    default: return "D";
    }
}

QString TdlgOptionsMemberSending::NameOption() const
{
    switch (cmbSenderName->currentIndex()) {
    case GroupName: return "G";
    case SenderName: return "S";
    case CustomName: return edtSenderName->text().trimmed();
    default: return "D";
    }
}

// Refreshes everything that depends on the sender choice: which custom boxes show, their suggested
// content and the example line. An empty box gets its suggestion even while hidden, so it is ready
// when the custom item is chosen.
void TdlgOptionsMemberSending::UpdateSenderExample()
{
    const bool customAddress = cmbSenderAddress->currentIndex() == CustomAddress;
    const bool customName = cmbSenderName->currentIndex() == CustomName;
    edtSenderAddress->setVisible(customAddress);
    edtSenderName->setVisible(customName);
    if (edtSenderAddress->text().isEmpty()) {
        const QString profileAddress =
            Instance<TSendingProfiles>().GetProfile(SendingRole::Forwarding).Sender.GetAddress();
        if (!profileAddress.isEmpty()) {
            QString domain = profileAddress.mid(profileAddress.lastIndexOf('@') + 1);
            if (!domain.isEmpty())
                domain[0] = domain[0].toUpper();
            edtSenderAddress->setText("%Group%@" + domain);
        }
    }
    if (edtSenderName->text().isEmpty())
        edtSenderName->setText("%Group%");
    // Only a chosen custom item is tested. The example line reports a bad value at once, whereas
    // accept refuses it with a message.
    if ((customAddress && !HasAddressShape(edtSenderAddress->text())) ||
        (customName && edtSenderName->text().length() < 2)) {
        edtExample->setText("Invalid values specified");
        return;
    }
    // A made-up member stands in for the sender, and the result comes from
    // GetForwardedMessageSender with the options as they would be saved now.
    const TSmtpAddress sample = MakeSmtpAddress("sender@example.com", "SENDER'S NAME");
    edtExample->setText(
        GetForwardedMessageSender(sample, "EXAMPLE_GROUP", AddressOption(), NameOption()).GetDisplayText());
}

// Ticking the box opens the message editor if the member sending account allows warnings;
// otherwise it explains the refusal and unticks the box. Nothing is asked while FormShow fills the
// dialog or when the box is being unticked.
void TdlgOptionsMemberSending::WarningBoxClicked()
{
    btnSendWarningMessage->setEnabled(chkSendWarningMessage->isChecked());
    if (!m_shown || !chkSendWarningMessage->isChecked())
        return;
    const auto& accounts = Instance<TRetrievalAccounts>();
    const TRetrievalAccount& account = accounts.MemberSendingAccount;
    QString refusal;
    // The account has to be enabled and must not share its source with another account.
    if (!account.Enabled || accounts.DuplicateSourceExists(account))
        refusal = "Warning messages cannot be sent when using the same account for member's messages and mailing list "
                  "retrieval.";
    else if (account.UnknownMessage != UnknownMessageAction::Leave)
        EditUnforwardableMessage();
    else
        refusal = "Warning messages cannot be sent unless you enable the account option to delete or move unknown "
                  "messages.";
    if (!refusal.isEmpty()) {
        ShowInformation(refusal);
        // This raises toggled and enters the method again. The inner call disables the button and
        // returns, as the box is no longer ticked.
        chkSendWarningMessage->setChecked(false);
    }
}

// Unticking a text only disables its memo and button; the content stays and is available again
// when the box is ticked.
void TdlgOptionsMemberSending::UpdateHeaderFooterControls()
{
    memMembersMessageHeader_Plain->setEnabled(chkAddMembersHeader->isChecked());
    btnEditHeader->setEnabled(chkAddMembersHeader->isChecked());
    memMembersMessageFooter_Plain->setEnabled(chkAddMembersFooter->isChecked());
    btnEditFooter->setEnabled(chkAddMembersFooter->isChecked());
}

void TdlgOptionsMemberSending::EditText(bool header)
{
    QPlainTextEdit* memo = header ? memMembersMessageHeader_Plain : memMembersMessageFooter_Plain;
    // A reference to the member, not a copy, whereas the plain lines are a local list that reaches
    // the memo only if the editor returns true.
    QStringList& html = header ? m_headerHTML : m_footerHTML;
    // Splitting an empty string gives a list with one empty line, so empty text is turned into an
    // empty list explicitly.
    QStringList plain = memo->toPlainText().isEmpty() ? QStringList() : memo->toPlainText().split('\n');
    // The field names are passed as arguments because their percent signs would be read as
    // placeholders in the format text.
    const QString heading =
        (header ? QStringLiteral("Specify the text added to the top of members' messages  ")
                : QStringLiteral("Specify the text added to the bottom of members' messages  ")) +
        Format("(You can use personalization fields such as %s, %s and %s)", "%Email%", "%FullName%", "%Date%");
    if (PromptToEditSignature(this, header ? "Edit Header for Member's Messages" : "Edit Footer for Member's Messages",
                              heading, html, plain))
        memo->setPlainText(plain.join('\n'));
    // Runs after a cancelled edit too: when neither version has any text, there is nothing to add,
    // so the box is unticked. HTML lines holding only blanks count as empty.
    if (memo->toPlainText().isEmpty() && html.join(QString()).trimmed().isEmpty())
        (header ? chkAddMembersHeader : chkAddMembersFooter)->setChecked(false);
}

// Both checks come before the first write, so a refused OK leaves the options untouched and the
// dialog open.
void TdlgOptionsMemberSending::accept()
{
    const bool customAddress = cmbSenderAddress->currentIndex() == CustomAddress;
    if (customAddress && !ValidEmailAddress(TextToSmtpAddress(QString(edtSenderAddress->text()).remove('%')), false)) {
        ShowError("You have specified the custom email option, but have not specified a valid e-mail address.");
        return;
    }
    // Two characters are the minimum because a single letter could be taken for one of the codes,
    // and FormShow reads other text that short as the admin name.
    if (cmbSenderName->currentIndex() == CustomName && edtSenderName->text().trimmed().length() < 2) {
        ShowError("You have specified the custom sender name option, but have not specified a valid name.");
        return;
    }
    TMemberSendingOptions& options = Instance<TMemberSendingOptions>();
    // A sender that the profile cannot set was never shown: it stays as stored.
    if (cmbSenderAddress->isEnabled()) {
        options.ForwardedMessageSenderEmailOption = AddressOption();
        options.ForwardedMessageSenderNameOption = NameOption();
    }
    // Replaces the combo's part and keeps the high bit: a stored 0x81 with position 2 chosen
    // becomes 0x82.
    options.MemberSendingModeration =
        (options.MemberSendingModeration & kModerationHighBit) | cmbMemberSendingModeration->currentIndex();
    options.ForwardAttachments = chkForwardAttachments->isChecked();
    options.ForwardGroupInSubject = cmbForwardSubject->currentIndex();
    options.SendWarningMessage = chkSendWarningMessage->isChecked();

    // Gives an empty list for an empty memo, so that the isEmpty tests below recognize a text that
    // was left out.
    const auto lines = [](const QPlainTextEdit* memo) {
        const QString text = memo->toPlainText();
        return text.isEmpty() ? QStringList() : text.split('\n');
    };
    options.HeaderPlain = lines(memMembersMessageHeader_Plain);
    options.HeaderHTML = m_headerHTML;
    // The header is switched on only if its box is ticked and at least one version has lines. The
    // footer follows the same rule.
    options.AddMembersMessageHeader =
        chkAddMembersHeader->isChecked() && !(options.HeaderPlain.isEmpty() && options.HeaderHTML.isEmpty());
    options.FooterPlain = lines(memMembersMessageFooter_Plain);
    options.FooterHTML = m_footerHTML;
    options.AddMembersMessageFooter =
        chkAddMembersFooter->isChecked() && !(options.FooterPlain.isEmpty() && options.FooterHTML.isEmpty());
    QDialog::accept();
}

// Runs the dialog modally and returns true only after accept has written the options, so a caller
// can tell whether they may have changed.
bool ShowMemberSendingOptions(QWidget* owner)
{
    TdlgOptionsMemberSending dialog(owner);
    return dialog.exec() == QDialog::Accepted;
}
