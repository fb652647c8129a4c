/*
 * Runs the three-step wizard that creates or edits an auto-responder rule. EditAutoResponderRule
 * obtains a rule, LoadRule spreads it over the controls, and ShowPage moves between the source,
 * the conditions and the message. Choices reads the controls back into one record, which the rules
 * and finish checks, the suggested rule name and BuildRule share. The rule's own account has no
 * control that holds it: it lives in m_ownAccount, which the Settings button edits. The built rule
 * is saved after Finish has passed its check and closed the dialog.
 */
#include "ui/incoming/auto_responder_edit_dialog.h"

#include "foundation/address_history.h"
#include "foundation/format.h"
#include "foundation/mail_processing_options.h"
#include "foundation/member_address.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "incoming/retrieval_accounts.h"
#include "members/group_information.h"
#include "platform/program_state.h"
#include "requests/automated_messages.h"
#include "requests/web_forms.h"
#include "sending/sending_profiles.h"
#include "ui/controls/address_combo.h"
#include "ui/controls/editor_dialog_parts.h"
#include "ui/controls/group_picker.h"
#include "ui/controls/group_tree_combo.h"
#include "ui/controls/help_viewer.h"
#include "ui/controls/icons.h"
#include "ui/incoming/auto_responder_editor.h"
#include "ui/incoming/web_form_schema_combo.h"
#include "ui/options/retrieval_account_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <utility>

namespace {

// The number of pages that the constructor adds and of headings below; ShowPage clamps its page to
// this, so the three have to change together.
constexpr int kSteps = 3;
constexpr int kDelayedAutoResponderMessages = 3;  // the task list's kind for a rule's delayed messages
const char* const kHeadings[] = {"Create Auto-Responder", "Responding Rules", "Edit Responding Message"};

TRetrievalAccounts& Accounts()
{
    return Instance<TRetrievalAccounts>();
}

TSmtpAddress ProfileSender()
{
    return Instance<TSendingProfiles>().GetSenderAddress(SendingRole::Automated);
}

QPushButton* Button(const QString& text, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Dialog buttons are auto-default otherwise, and a focused one would take Enter from the Next
    // or Finish button that ShowPage makes the default.
    button->setAutoDefault(false);
    return button;
}

QCheckBox* CheckBox(const QString& text, const char* name, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

QLineEdit* LineEdit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

QComboBox* AddressCombo(const char* name, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    // Keeps a long address from widening the dialog: the width follows the minimum of 28
    // characters set next.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(28);
    return combo;
}

TVtjvCheckTreeViewComboBox* GroupPicker(const char* name, bool withAllGroups, bool checkboxes, QWidget* parent)
{
    auto* picker = new TVtjvCheckTreeViewComboBox(parent);
    picker->setObjectName(name);
    InitGroupTreeCombo(*picker, withAllGroups, checkboxes);
    // The group's details for the node under the mouse.
    QObject::connect(picker, &TVtjvCheckTreeViewComboBox::TreeViewMouseMove, picker, [picker](const QPoint& point) {
        TVtjvCheckTreeView& tree = *picker->Tree();
        // Away from any node the item is null and the name empty, which clears the tool tip
        // instead of leaving the last group's details on show.
        const QTreeWidgetItem* item = tree.itemAt(point);
        const QString name = item ? item->text(0) : QString();
        tree.setToolTip(name.isEmpty() || name == TVtjvCheckTreeViewComboBox::kAllGroups ? QString()
                                                                                         : GetGroupDisplayText(name));
    });
    return picker;
}

/// Ticks the box whenever its text holds something, and only then.
void TickWithText(QCheckBox* box, QLineEdit* edit)
{
    // setText raises this signal too, so LoadRule only has to set the text to get the matching
    // tick. A tick changed by hand stands until the text next changes.
    QObject::connect(edit, &QLineEdit::textChanged, box,
                     [box](const QString& text) { box->setChecked(!text.isEmpty()); });
}

}  // namespace

TdlgAutoResponderEdit::TdlgAutoResponderEdit(QWidget* owner)
    : QDialog(owner), pgcWiz(new QStackedWidget(this)), lblHeading(new QLabel(this))
{
    setObjectName("dlgAutoResponderEdit");
    lblHeading->setObjectName("lblHeading");
    QFont headingFont = lblHeading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.25);
    lblHeading->setFont(headingFont);
    pgcWiz->setObjectName("pgcWiz");
    // The order of these calls fixes the page indexes by which ShowPage picks heading, buttons and
    // focus. The pages also create the controls that the tab chain and Connect need, so they come
    // first.
    pgcWiz->addWidget(MakeSourcePage());
    pgcWiz->addWidget(MakeRulesPage());
    pgcWiz->addWidget(MakeMessagePage());

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addWidget(pgcWiz, 1);
    layout->addWidget(line);
    layout->addWidget(MakeButtons());

    // Each call starts from the control that the one before ended with, so the calls form a single
    // chain over all pages and the button row. A new control has to be spliced in between two
    // links, or Tab reaches it at some other point.
    setTabOrder(cmbAccount, btnSettings);
    setTabOrder(btnSettings, rdbStandard);
    setTabOrder(rdbStandard, rdbWebForm);
    setTabOrder(rdbWebForm, cmbWebFormFormat);
    setTabOrder(cmbWebFormFormat, btnEditFormat);
    setTabOrder(btnEditFormat, chkSentTo);
    setTabOrder(chkSentTo, edtSentTo);
    setTabOrder(edtSentTo, chkSubject);
    setTabOrder(chkSubject, edtSubject);
    setTabOrder(edtSubject, chkBody);
    setTabOrder(chkBody, edtBody);
    setTabOrder(edtBody, chkInGroup);
    setTabOrder(chkInGroup, cmbInGroup);
    setTabOrder(cmbInGroup, chkNotInGroup);
    setTabOrder(chkNotInGroup, cmbNotInGroup);
    setTabOrder(cmbNotInGroup, chkFromAccount);
    setTabOrder(chkFromAccount, cmbFromAccount);
    setTabOrder(cmbFromAccount, btnEditMessage);
    setTabOrder(btnEditMessage, btnDelayedMessages);
    setTabOrder(btnDelayedMessages, edtRuleName);
    setTabOrder(edtRuleName, chkAddToGroup);
    setTabOrder(chkAddToGroup, cmbAddToGroup);
    setTabOrder(cmbAddToGroup, chkReply);
    setTabOrder(chkReply, cmbReply);
    setTabOrder(cmbReply, btnSpecifyReply);
    setTabOrder(btnSpecifyReply, chkCc);
    setTabOrder(chkCc, cmbCc);
    setTabOrder(cmbCc, btnSpecifyCc);
    setTabOrder(btnSpecifyCc, btnPrevious);
    setTabOrder(btnPrevious, btnNext);
    setTabOrder(btnNext, btnFinish);
    setTabOrder(btnFinish, btnCancel);
    setTabOrder(btnCancel, btnHelp);

    Connect();
    // One size for every step, so that the window does not jump from one to the next.
    const QSize hint = sizeHint();
    resize(qMax(hint.width(), fontMetrics().averageCharWidth() * 80), hint.height());
}

QWidget* TdlgAutoResponderEdit::MakeSourcePage()
{
    auto* page = new QWidget(this);
    page->setObjectName("tabSource");

    auto* source = new QGroupBox("Message Source", page);
    source->setObjectName("grpMessageSource");
    cmbAccount = new QComboBox(source);
    cmbAccount->setObjectName("cmbAccount");
    // AccountChoice casts the index of the chosen entry to RuleAccountChoice, and LoadRule sets it
    // from the stored number, so the order of these entries has to stay in step with the
    // enumeration.
    cmbAccount->addItems({"All Mailing List Accounts", "Default Auto-Responder Account", "New Account"});
    auto* accountLabel = new QLabel("Check for messages in:", source);
    accountLabel->setBuddy(cmbAccount);
    edtSource = LineEdit("edtSource", source);
    edtSource->setReadOnly(true);
    // The box only shows what UpdateSource writes, so neither Tab nor a click stops at it.
    edtSource->setFocusPolicy(Qt::NoFocus);
    btnSettings = Button("&Settings...", "btnSettings", source);
    auto* sourceGrid = new QGridLayout(source);
    sourceGrid->setColumnStretch(1, 1);
    sourceGrid->addWidget(accountLabel, 0, 0);
    sourceGrid->addWidget(cmbAccount, 0, 1, 1, 2);
    sourceGrid->addWidget(edtSource, 1, 1);
    sourceGrid->addWidget(btnSettings, 1, 2);

    auto* format = new QGroupBox("Source Message Format", page);
    format->setObjectName("grpMessageFormat");
    rdbStandard = new QRadioButton("S&tandard E-mails", format);
    rdbStandard->setObjectName("rdbStandard");
    rdbWebForm = new QRadioButton("E-mails generated by a &Web Form submission", format);
    rdbWebForm->setObjectName("rdbWebForm");
    // Radio buttons with the same parent exclude each other, so checking one here and in LoadRule
    // is enough to clear the other.
    rdbStandard->setChecked(true);
    lblWebFormFormat = new QLabel("Web Form &Format:", format);
    lblWebFormFormat->setObjectName("lblWebFormFormat");
    cmbWebFormFormat = new QComboBox(format);
    cmbWebFormFormat->setObjectName("cmbWebFormFormat");
    cmbWebFormFormat->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbWebFormFormat->setMinimumContentsLength(24);
    lblWebFormFormat->setBuddy(cmbWebFormFormat);
    btnEditFormat = Button("&Edit Format...", "btnEditFormat", format);
    auto* schemaRow = new QHBoxLayout;
    schemaRow->addSpacing(24);
    schemaRow->addWidget(lblWebFormFormat);
    schemaRow->addWidget(cmbWebFormFormat, 1);
    schemaRow->addWidget(btnEditFormat);
    auto* formatLayout = new QVBoxLayout(format);
    formatLayout->addWidget(rdbStandard);
    formatLayout->addWidget(rdbWebForm);
    formatLayout->addLayout(schemaRow);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(source);
    layout->addWidget(format);
    layout->addStretch(1);
    return page;
}

QWidget* TdlgAutoResponderEdit::MakeRulesPage()
{
    auto* page = new QWidget(this);
    page->setObjectName("tabRules");
    chkSentTo = CheckBox("Sent to &address:", "chkSentTo", page);
    edtSentTo = LineEdit("edtSentTo", page);
    chkSubject = CheckBox("S&ubject contains word or phrase:", "chkSubject", page);
    edtSubject = LineEdit("edtSubject", page);
    chkBody = CheckBox("&Body contains word or phrase:", "chkBody", page);
    edtBody = LineEdit("edtBody", page);
    TickWithText(chkSentTo, edtSentTo);
    TickWithText(chkSubject, edtSubject);
    TickWithText(chkBody, edtBody);

    auto* other = new QGroupBox("Other conditions (optional):", page);
    other->setObjectName("grpOtherConditions");
    chkInGroup = CheckBox("Message sender belongs to &group:", "chkInGroup", other);
    // Both condition pickers offer the entry for all groups and have no check boxes; the picker on
    // the message page is the reverse, with check boxes and without that entry.
    cmbInGroup = GroupPicker("cmbInGroup", true, false, other);
    chkNotInGroup = CheckBox("Message sender does &not belong to group:", "chkNotInGroup", other);
    cmbNotInGroup = GroupPicker("cmbNotInGroup", true, false, other);
    chkFromAccount = CheckBox("Message was &retrieved from the account:", "chkFromAccount", other);
    cmbFromAccount = new QComboBox(other);
    cmbFromAccount->setObjectName("cmbFromAccount");
    auto* otherGrid = new QGridLayout(other);
    otherGrid->setColumnStretch(1, 1);
    otherGrid->addWidget(chkInGroup, 0, 0);
    otherGrid->addWidget(cmbInGroup, 0, 1);
    otherGrid->addWidget(chkNotInGroup, 1, 0);
    otherGrid->addWidget(cmbNotInGroup, 1, 1);
    otherGrid->addWidget(chkFromAccount, 2, 0);
    otherGrid->addWidget(cmbFromAccount, 2, 1);

    auto* texts = new QGridLayout;
    texts->setColumnStretch(1, 1);
    texts->addWidget(chkSentTo, 0, 0);
    texts->addWidget(edtSentTo, 0, 1);
    texts->addWidget(chkSubject, 1, 0);
    texts->addWidget(edtSubject, 1, 1);
    texts->addWidget(chkBody, 2, 0);
    texts->addWidget(edtBody, 2, 1);

    auto* intro = new QLabel("Respond to messages that meet all of the following conditions:", page);
    intro->setWordWrap(true);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(intro);
    layout->addLayout(texts);
    layout->addSpacing(6);
    layout->addWidget(other);
    layout->addStretch(1);
    return page;
}

QWidget* TdlgAutoResponderEdit::MakeMessagePage()
{
    auto* page = new QWidget(this);
    page->setObjectName("tabMessage");

    auto* message = new QGroupBox("Responder Message", page);
    message->setObjectName("grpResponderMessage");
    edtMessageFile = LineEdit("edtMessageFile", message);
    // Read-only but able to take the focus, unlike edtSource, because FinishClicked sends the user
    // here when its check fails on a rule that has a name.
    edtMessageFile->setReadOnly(true);
    btnEditMessage = Button("Edit &Message...", "btnEditMessage", message);
    btnDelayedMessages = Button("&Delayed Messages...", "btnDelayedMessages", message);
    auto* messageButtons = new QHBoxLayout;
    messageButtons->addStretch(1);
    messageButtons->addWidget(btnEditMessage);
    messageButtons->addWidget(btnDelayedMessages);
    auto* messageLayout = new QVBoxLayout(message);
    messageLayout->addWidget(edtMessageFile);
    messageLayout->addLayout(messageButtons);

    edtRuleName = LineEdit("edtRuleName", page);
    auto* nameLabel = new QLabel("Rule &Name:", page);
    nameLabel->setBuddy(edtRuleName);
    chkAddToGroup = CheckBox("Add sender to &group:", "chkAddToGroup", page);
    cmbAddToGroup = GroupPicker("cmbAddToGroup", false, true, page);
    chkReply = CheckBox("Custom &Reply address:", "chkReply", page);
    cmbReply = AddressCombo("cmbReply", page);
    btnSpecifyReply = Button("S&pecify...", "btnSpecifyReply", page);
    chkCc = CheckBox("Add &Cc Recipient:", "chkCc", page);
    cmbCc = AddressCombo("cmbCc", page);
    btnSpecifyCc = Button("Spec&ify...", "btnSpecifyCc", page);

    auto* options = new QGridLayout;
    options->setColumnStretch(1, 1);
    options->addWidget(nameLabel, 0, 0);
    options->addWidget(edtRuleName, 0, 1, 1, 2);
    options->addWidget(chkAddToGroup, 1, 0);
    options->addWidget(cmbAddToGroup, 1, 1, 1, 2);
    options->addWidget(chkReply, 2, 0);
    options->addWidget(cmbReply, 2, 1);
    options->addWidget(btnSpecifyReply, 2, 2);
    options->addWidget(chkCc, 3, 0);
    options->addWidget(cmbCc, 3, 1);
    options->addWidget(btnSpecifyCc, 3, 2);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(message);
    layout->addSpacing(6);
    layout->addLayout(options);
    layout->addStretch(1);
    return page;
}

QWidget* TdlgAutoResponderEdit::MakeButtons()
{
    auto* row = new QWidget(this);
    btnHelp = Button("&Help", "btnHelp", row);
    btnPrevious = Button("< &Previous", "btnPrevious", row);
    btnNext = Button("&Next >", "btnNext", row);
    btnFinish = Button("&Finish", "btnFinish", row);
    btnCancel = Button("Cancel", "btnCancel", row);
    auto* buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnPrevious);
    buttons->addWidget(btnNext);
    buttons->addWidget(btnFinish);
    buttons->addSpacing(12);
    buttons->addWidget(btnCancel);
    return row;
}

void TdlgAutoResponderEdit::Connect()
{
    connect(cmbAccount, &QComboBox::currentIndexChanged, this, [this] {
        UpdateSource();
        UpdateControls();
    });
    connect(btnSettings, &QPushButton::clicked, this, [this] { EditSourceAccount(); });
    // Choosing a group makes it a condition, as typing a text does.
    for (const auto& pair : {std::pair{chkInGroup, cmbInGroup}, std::pair{chkNotInGroup, cmbNotInGroup}}) {
        // The lambda copies these two pointers, since pair refers into a list that is gone once
        // the loop ends.
        QCheckBox* box = pair.first;
        TVtjvCheckTreeViewComboBox* picker = pair.second;
        connect(picker, &TVtjvCheckTreeViewComboBox::Changed, box,
                [box, picker] { box->setChecked(!picker->Text().isEmpty()); });
    }
    // These are the buttons whose state UpdateControls reads. The text and group condition boxes
    // are left out, because no control is enabled or disabled by them.
    for (QAbstractButton* box : std::initializer_list<QAbstractButton*>{rdbStandard, rdbWebForm, chkFromAccount,
                                                                        chkAddToGroup, chkReply, chkCc})
        connect(box, &QAbstractButton::toggled, this, [this] { UpdateControls(); });
    // activated is raised by the user's choice and not by setCurrentIndex, so refilling the combo
    // in code does not run SchemaChosen.
    connect(cmbWebFormFormat, &QComboBox::activated, this, [this](int index) { SchemaChosen(index); });
    connect(btnEditFormat, &QPushButton::clicked, this, [this] { EditFormat(); });
    connect(btnEditMessage, &QPushButton::clicked, this, [this] { EditAutoResponderMessage(edtMessageFile->text()); });
    connect(btnDelayedMessages, &QPushButton::clicked, this, [this] { EditDelayedMessages(); });
    connect(btnSpecifyReply, &QPushButton::clicked, this, [this] {
        AskEmailAddressForCombo(this, *cmbReply, ProfileSender(), AddressHistory::Admin,
                                "Specify the reply address that is used for messages that are automatically sent by "
                                "Quorvane:");
    });
    connect(btnSpecifyCc, &QPushButton::clicked, this, [this] {
        AskEmailAddressForCombo(this, *cmbCc, {}, AddressHistory::Cc,
                                "Specify an email address that receives a Cc copy of all auto-responder messages:");
    });
    connect(btnHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(this, "index74.htm#Rule_Editor"); });
    connect(btnPrevious, &QPushButton::clicked, this, [this] { PreviousClicked(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { NextClicked(); });
    connect(btnFinish, &QPushButton::clicked, this, [this] { FinishClicked(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Copies the rule into the controls of all three steps. Two values go into members instead: the
// rule's own account, which EditSourceAccount and Choices use, and whether the sending profile
// accepts a custom sender, which UpdateControls needs.
void TdlgAutoResponderEdit::LoadRule(const TAutoResponderRule& rule)
{
    m_ownAccount = rule.Account;
    m_customSender = Instance<TSendingProfiles>().GetProfile(SendingRole::Automated).SupportsCustomSender();
    // Lasts until the end of the method, so the change of entry does not run the handler on
    // half-loaded controls; the two update calls at the end do its work.
    const QSignalBlocker quiet(cmbAccount);
    // Keeps a stored number outside the list on a real entry: 7 becomes 2.
    cmbAccount->setCurrentIndex(qBound(0, int(rule.DefaultToAccount), cmbAccount->count() - 1));
    (rule.WebFormEmail ? rdbWebForm : rdbStandard)->setChecked(true);
    FillSchemaCombo(rule.WebFormSchema);

    // Setting the three texts also ticks or clears their boxes through TickWithText, whereas the
    // group boxes below are set explicitly.
    edtSentTo->setText(rule.RuleRecipientAddress);
    edtSubject->setText(rule.RuleSubjectText);
    edtBody->setText(rule.RuleBodyText);
    cmbInGroup->SetTextSilently(rule.RuleExistsInGroup);
    chkInGroup->setChecked(!rule.RuleExistsInGroup.isEmpty());
    cmbNotInGroup->SetTextSilently(rule.RuleNotExistsInGroup);
    chkNotInGroup->setChecked(!rule.RuleNotExistsInGroup.isEmpty());
    // An account that has been deleted since is no condition any more.
    const bool listed = rule.RuleReceivedFromAccount > 0 && Accounts().ContainsAccountID(rule.RuleReceivedFromAccount);
    FillAccountCombo(listed ? rule.RuleReceivedFromAccount : 0);
    chkFromAccount->setChecked(listed);

    edtMessageFile->setText(rule.MessageFile);
    edtRuleName->setText(rule.DisplayName);
    // An empty group shows the default group as a suggestion, while the box below stays clear.
    cmbAddToGroup->SetTextSilently(rule.Group.isEmpty() ? Instance<TDatabaseSettings>().GetDefaultGroup() : rule.Group);
    chkAddToGroup->setChecked(!rule.Group.isEmpty());
    for (TVtjvCheckTreeViewComboBox* picker : {cmbInGroup, cmbNotInGroup, cmbAddToGroup})
        if (QLineEdit* edit = picker->lineEdit())
            edit->deselect();
    // Without a valid sender of its own, the rule shows the profile's address with the box clear.
    const bool customReply = rule.Sender.IsValid();
    chkReply->setChecked(customReply);
    LoadEmailAddressCombo(*cmbReply, customReply ? rule.Sender : ProfileSender(), AddressHistory::Admin, true, false);
    const bool cc = rule.CcAddress.IsValid();
    chkCc->setChecked(cc);
    LoadEmailAddressCombo(*cmbCc, cc ? rule.CcAddress : TSmtpAddress(), AddressHistory::Cc, true, false);
    // Connecting again on a second load would run each handler twice.
    if (!m_addressEntriesConnected) {
        // After the first load, so that "Edit Addresses..." gives each box back the address that it showed.
        ConnectEditAddressesEntry(*cmbReply, AddressHistory::Admin, false);
        ConnectEditAddressesEntry(*cmbCc, AddressHistory::Cc, false);
        m_addressEntriesConnected = true;
    }
    UpdateSource();
    UpdateControls();
}

void TdlgAutoResponderEdit::FillSchemaCombo(const QString& schemaName)
{
    // The returned index is remembered as the present choice, which SchemaChosen hands over as the
    // previous one when the user picks another entry.
    m_lastSchemaIndex = FillWebFormSchemaCombo(*cmbWebFormFormat, schemaName);
}

void TdlgAutoResponderEdit::SchemaChosen(int index)
{
    m_lastSchemaIndex = WebFormSchemaChosen(*cmbWebFormFormat, index, m_lastSchemaIndex);
}

void TdlgAutoResponderEdit::FillAccountCombo(int accountId)
{
    cmbFromAccount->clear();
    for (int index = 0; index < Accounts().Count(); ++index) {
        const TRetrievalAccount account = Accounts().GetAccount(index);
        const RetrievalAccountItem look = Accounts().DescribeAccountItem(QString::number(account.ID), true);
        // A negative image index means no icon, and an account without a description shows its
        // plain name. The ID goes along as item data, which is what Choices reads back.
        cmbFromAccount->addItem(look.ImageIndex >= 0 ? ListIcon(ImageList::Toolbar16, look.ImageIndex) : QIcon(),
                                look.Text.isEmpty() ? GetRetrievalAccountName(account) : look.Text, account.ID);
    }
    // With accounts 4, 7 and 9, an ID of 7 selects index 1, while an ID that is not listed selects
    // index 0. An empty list gives -1, no selection.
    const int found = cmbFromAccount->findData(accountId);
    cmbFromAccount->setCurrentIndex(found >= 0 ? found : (cmbFromAccount->count() > 0 ? 0 : -1));
}

RuleAccountChoice TdlgAutoResponderEdit::AccountChoice() const
{
    // currentIndex() is -1 when nothing is selected; the bounds turn that into the first entry, so
    // the cast gets a number from 0 to 2.
    return RuleAccountChoice(qBound(0, cmbAccount->currentIndex(), 2));
}

void TdlgAutoResponderEdit::UpdateSource()
{
    edtSource->setText(AutoResponderRuleSourceText(AccountChoice(), m_ownAccount));
}

// Works out the state afresh from the present choices, so it can be called at any time and
// repeatedly. Ticks are left as they are when their box is disabled, so a choice comes back when
// its box is enabled again.
void TdlgAutoResponderEdit::UpdateControls()
{
    const RuleAccountChoice choice = AccountChoice();
    btnSettings->setEnabled(choice != RuleAccountChoice::AllMailingListAccounts);
    // Asking which account a message came from makes sense where several are read, so the box is
    // open just for the mailing list accounts and when there is an account to pick.
    chkFromAccount->setEnabled(choice == RuleAccountChoice::AllMailingListAccounts && cmbFromAccount->count() > 0);
    // Reads the box state set by the line above, so the two must stay in this order; the group and
    // reply pairs below work the same way.
    cmbFromAccount->setEnabled(chkFromAccount->isEnabled() && chkFromAccount->isChecked());

    const bool webForm = rdbWebForm->isChecked();
    lblWebFormFormat->setEnabled(webForm);
    cmbWebFormFormat->setEnabled(webForm);
    btnEditFormat->setEnabled(webForm);
    chkAddToGroup->setEnabled(!webForm);
    // Choices passes this enabled state on as AddToGroupEnabled, so it is more than appearance.
    cmbAddToGroup->setEnabled(chkAddToGroup->isEnabled() && chkAddToGroup->isChecked());

    // A sending profile without custom senders closes the reply address, whatever the tick says.
    chkReply->setEnabled(m_customSender);
    const bool reply = chkReply->isEnabled() && chkReply->isChecked();
    cmbReply->setEnabled(reply);
    btnSpecifyReply->setEnabled(reply);
    const bool cc = chkCc->isChecked();
    cmbCc->setEnabled(cc);
    btnSpecifyCc->setEnabled(cc);
}

void TdlgAutoResponderEdit::EditSourceAccount()
{
    // The mailing list choice stands for several accounts and has none to edit here;
    // UpdateControls disables the button for it too.
    switch (AccountChoice()) {
    case RuleAccountChoice::AutoRespondersAccount:
        // The account list's own account: the change is kept with the other accounts' settings.
        EditRetrievalAccount(RetrievalPurpose::AutoResponders, Accounts().AutoRespondersAccount);
        break;
    case RuleAccountChoice::OwnAccount: EditRetrievalAccount(RetrievalPurpose::AutoResponders, m_ownAccount); break;
    default: return;
    }
    UpdateSource();
}

void TdlgAutoResponderEdit::EditFormat()
{
    // Where the rule reads the list's own accounts, its web-form messages meet the list's web-form processing,
    // whose subjects they must not hold.
    const bool warn =
        Instance<TWebFormProcessing>().ProcessWebForms && AccountChoice() == RuleAccountChoice::AllMailingListAccounts;
    const WebFormSchemaEditMode mode =
        warn ? WebFormSchemaEditMode::AutoResponderWarning : WebFormSchemaEditMode::SchemaOnly;
    // Read before the editor opens; the combo is filled anew afterwards and this name selects the
    // same format again.
    const QString schema = GetSchemaComboName(cmbWebFormFormat->currentData().toString());
    EditWebFormSchema(mode, schema);
    // The display name may have changed.
    ClearSchemaNameCache();
    // Comes after the cache is cleared, or the list could show the old display name.
    FillSchemaCombo(schema);
}

void TdlgAutoResponderEdit::EditDelayedMessages()
{
    const QString messageFile = edtMessageFile->text();
    // The schedule file and section prefix come from the message file's name, so delayed messages
    // are tied to that file; the rule name serves the caption alone. The reply address is passed
    // whether or not its box is ticked.
    EditTaskList({.Mode = kDelayedAutoResponderMessages,
                  .ScheduleFile = SkdFileName(messageFile),
                  .SectionPrefix = DelayedResponderMessagesPrefix(messageFile),
                  .Caption = DelayedResponderMessagesCaption(edtRuleName->text()),
                  .GroupName = {},
                  .DefaultSender = GetEmailAddressFromCombo(*cmbReply)});
}

// Takes a snapshot of all three steps without judging it: texts and ticks go in side by side, even
// for disabled controls, and the code that receives the record decides what counts. With an empty
// account list the account ID is 0, since invalid item data converts to 0.
AutoResponderRuleChoices TdlgAutoResponderEdit::Choices() const
{
    return {.AccountChoice = AccountChoice(),
            .Account = m_ownAccount,
            .WebFormEmail = rdbWebForm->isChecked(),
            .WebFormSchema = GetSchemaComboName(cmbWebFormFormat->currentData().toString()),
            .RecipientAddress = {chkSentTo->isChecked(), edtSentTo->text()},
            .SubjectText = {chkSubject->isChecked(), edtSubject->text()},
            .BodyText = {chkBody->isChecked(), edtBody->text()},
            .ExistsInGroup = {chkInGroup->isChecked(), cmbInGroup->Text()},
            .NotExistsInGroup = {chkNotInGroup->isChecked(), cmbNotInGroup->Text()},
            .ReceivedFromTicked = chkFromAccount->isChecked(),
            .ReceivedFromAccount = cmbFromAccount->currentData().toInt(),
            .AddToGroupEnabled = cmbAddToGroup->isEnabled(),
            .AddToGroup = {chkAddToGroup->isChecked(), cmbAddToGroup->Text()},
            .ReplyTicked = chkReply->isChecked(),
            .ReplyAddress = GetEmailAddressFromCombo(*cmbReply),
            .CcTicked = chkCc->isChecked(),
            .CcAddress = GetEmailAddressFromCombo(*cmbCc),
            .DisplayName = edtRuleName->text(),
            .MessageFile = edtMessageFile->text()};
}

TAutoResponderRule TdlgAutoResponderEdit::BuildRule() const
{
    return BuildAutoResponderRule(Choices());
}

void TdlgAutoResponderEdit::ShowCorrected(const AutoResponderRuleChoices& choices)
{
    cmbInGroup->SetTextSilently(choices.ExistsInGroup.Text);
    cmbNotInGroup->SetTextSilently(choices.NotExistsInGroup.Text);
    cmbAddToGroup->SetTextSilently(choices.AddToGroup.Text);
}

int TdlgAutoResponderEdit::CurrentPage() const
{
    return pgcWiz->currentIndex();
}

void TdlgAutoResponderEdit::ShowPage(int page)
{
    page = qBound(0, page, kSteps - 1);
    // The conditions have been entered on arrival at the last step, so an empty name gets a
    // summary of them. A name already there stays, even if the user goes back and changes the
    // conditions.
    if (page == kMessagePage && edtRuleName->text().isEmpty())
        edtRuleName->setText(AutoResponderRuleSummary(Choices()));
    pgcWiz->setCurrentIndex(page);
    lblHeading->setText(kHeadings[page]);
    // Pages count from 0 and steps from 1: page 0 is "Step 1 of 3".
    setWindowTitle(Format("Create Auto-Responder (Step %d of %d)", page + 1, kSteps));
    btnPrevious->setEnabled(page > kSourcePage);
    const bool last = page == kMessagePage;
    // One of the two buttons is visible at a time, and the visible one becomes the default, so
    // Enter moves on or finishes.
    btnNext->setVisible(!last);
    btnFinish->setVisible(last);
    (last ? btnFinish : btnNext)->setDefault(true);
    switch (page) {
    case kSourcePage: cmbAccount->setFocus(); break;
    case kRulesPage: (chkSentTo->isChecked() ? edtSentTo : edtSubject)->setFocus(); break;
    default: edtRuleName->setFocus(); break;
    }
}

void TdlgAutoResponderEdit::NextClicked()
{
    switch (CurrentPage()) {
    case kSourcePage:
        if (CheckAutoResponderRuleSource(AccountChoice(), m_ownAccount))
            ShowPage(kRulesPage);
        break;
    case kRulesPage: {
        AutoResponderRuleChoices choices = Choices();
        const bool passed = CheckAutoResponderRuleConditions(choices);
        // The check works on a local record, and the group texts in it are shown even when the
        // check fails, so the user goes on from what it settled on.
        ShowCorrected(choices);
        if (passed)
            ShowPage(kMessagePage);
        break;
    }
    default: break;
    }
}

void TdlgAutoResponderEdit::PreviousClicked()
{
    // Going back needs no check, and what was entered stays in the controls.
    if (CurrentPage() > kSourcePage)
        ShowPage(CurrentPage() - 1);
}

void TdlgAutoResponderEdit::FinishClicked()
{
    AutoResponderRuleChoices choices = Choices();
    const bool passed = CheckAutoResponderRuleFinish(choices);
    {
        // Without the blocker, putting back the address could run TickWithText's handler and alter
        // the user's tick. It ends with this block, so later typing ticks the box again.
        const QSignalBlocker quiet(edtSentTo);
        edtSentTo->setText(choices.RecipientAddress.Text);
    }
    if (!passed) {
        (edtRuleName->text().isEmpty() ? edtRuleName : edtMessageFile)->setFocus();
        return;
    }
    // Only ends the dialog; building and saving the rule is left to EditAutoResponderRule.
    accept();
}

// Runs the dialog for one rule and returns true when the save reports success. There are three
// ways in: a new rule starts from defaults, a new rule with a source section is loaded with that
// section as its source, and an existing rule is loaded from its own. False covers a failed load,
// a cancelled dialog and a failed save alike.
bool EditAutoResponderRule(QWidget* owner, const QString& section, bool isNew, const QString& sourceSection)
{
    TAutoResponderRule rule;
    if (isNew && sourceSection.isEmpty())
        rule = NewAutoResponderRule(section);
    else if (!LoadAutoResponderRuleForEditing(rule, section, isNew ? sourceSection : QString()))
        return false;
    TdlgAutoResponderEdit dialog(owner ? owner : DialogOwner());
    dialog.LoadRule(rule);
    dialog.ShowPage(TdlgAutoResponderEdit::kSourcePage);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The dialog is closed but still exists here, so its controls can be read. The rule is built
    // anew from them and saved under section, also when it was loaded from a source section.
    TAutoResponderRule built = dialog.BuildRule();
    return SaveAutoResponderRule(built, section);
}
