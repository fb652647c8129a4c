/*
 * Builds the options page that decides who may post to the list, which mail account the posts come
 * from and which group receives them. The constructor creates the controls, ties them to the
 * shared settings through two sets of bindings, and then connects the signals. Loading fills the
 * controls from the settings, and UpdateMemberSendingControls works out from their state what is
 * enabled and shown. On closing, Check tests one concern per call and WriteBack saves one set of
 * bindings per call. The retrieval account takes another path: EditAccount puts it straight into
 * the shared account settings, where the checks and the displayed name read it.
 */
#include "ui/options/member_sending_page.h"

#include "database/data_module.h"
#include "foundation/entry_list_rules.h"
#include "foundation/format.h"
#include "foundation/prompts.h"
#include "foundation/scoped_value.h"
#include "foundation/settings/database_settings.h"
#include "incoming/retrieval_accounts.h"
#include "members/request_checks.h"
#include "platform/program_state.h"
#include "sending/member_sending_options.h"
#include "ui/controls/edit_entries_dialog.h"
#include "ui/controls/group_picker.h"
#include "ui/controls/group_tree_combo.h"
#include "ui/options/member_sending_options_dialog.h"
#include "ui/options/retrieval_account_dialog.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The values are row numbers of cmbMemberForwardingRights and are compared with its current index.
// Adding or moving a row there means changing these too, or the wrong panel is shown and the wrong
// check runs.
enum Rights { Anyone = 0, ListRights = 1, GroupRights = 2, Listed = 3, SendingGroup = 4 };
// The first row of cmbMemberSendGroup. It has a name because the enabling depends on it and
// because it stands in for stored values that the list does not offer.
enum Destination { FromSubject = 0 };
// Row numbers of cmbMemberSendingAccount, which is stored as a flag and not as a number.
enum Source { AllAccounts = 0, NewAccount = 1 };

// Returns the same pointer with its own type, so a control can be created, named and assigned in
// one expression. The names matter to code that looks objects up by name, as
// FollowWithSendingRightsAction does with an action of another window.
template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}

// The constructor's binding functions keep this reference, so the object has to live at least as
// long as the page.
TMemberSendingOptions& Options()
{
    return Instance<TMemberSendingOptions>();
}

}  // namespace

// The order matters: the bindings and connections take the control pointers by value or read them
// through the page, so the controls have to exist first. Controls created here without a parent
// get one when they are added to a layout that is already set on a widget, and Qt then deletes
// them with that parent.
MemberSendingPage::MemberSendingPage(OptionsDialogContext& context)
    : OptionsPage(context, OptionsPageIndex::MemberSending)
{
    chkMemberSendingEnabled =
        Named(new QCheckBox("Allow members to send to the mailing list"), "chkMemberSendingEnabled");

    grpRights = Named(new QGroupBox("Sending Rights", this), "grpRights");
    lblMemberForwardingRights = Named(new QLabel("&Who can send:"), "lblMemberForwardingRights");
    cmbMemberForwardingRights = Named(new QComboBox, "cmbMemberForwardingRights");
    // The order of the rows has to match Rights.
    cmbMemberForwardingRights->addItems(
        {"Anyone ", "Anyone in mailing list with sending rights", "Anyone in destination group with sending rights",
         "Only specified addresses and domains", "Only members of a \"sending\" group"});
    lblMemberForwardingRights->setBuddy(cmbMemberForwardingRights);
    chkMembersDontSendByDefault =
        Named(new QCheckBox("Don't allow members to send until accepted"), "chkMembersDontSendByDefault");
    pnlMemberSendingAddresses = Named(new QWidget, "pnlMemberSendingAddresses");
    lblMemberSendingAddresses = Named(new QLabel("&Permitted Addresses/Domains:"), "lblMemberSendingAddresses");
    edtMemberSendingAddresses = Named(new QLineEdit, "edtMemberSendingAddresses");
    btnForwardingAddresses = Named(new QPushButton("Edit..."), "btnForwardingAddresses");
    lblMemberSendingAddresses->setBuddy(edtMemberSendingAddresses);
    auto* addresses = new QHBoxLayout(pnlMemberSendingAddresses);
    addresses->setContentsMargins(0, 0, 0, 0);
    addresses->addWidget(lblMemberSendingAddresses);
    addresses->addWidget(edtMemberSendingAddresses, 1);
    addresses->addWidget(btnForwardingAddresses);
    pnlMemberSendingGroup = Named(new QWidget, "pnlMemberSendingGroup");
    lblMemberSendingGroup = Named(new QLabel("Sending &group:"), "lblMemberSendingGroup");
    cmbMemberSendingGroup = Named(new TVtjvCheckTreeViewComboBox, "cmbMemberSendingGroup");
    lblMemberSendingGroup->setBuddy(cmbMemberSendingGroup);
    auto* sendingGroup = new QHBoxLayout(pnlMemberSendingGroup);
    sendingGroup->setContentsMargins(0, 0, 0, 0);
    sendingGroup->addWidget(lblMemberSendingGroup);
    sendingGroup->addWidget(cmbMemberSendingGroup, 1);
    auto* rights = new QGridLayout(grpRights);
    rights->addWidget(lblMemberForwardingRights, 0, 0);
    rights->addWidget(cmbMemberForwardingRights, 0, 1, Qt::AlignLeft);
    // The two rows share one place: only the one that the choice needs is shown.
    rights->addWidget(pnlMemberSendingAddresses, 1, 0, 1, 2);
    rights->addWidget(pnlMemberSendingGroup, 1, 0, 1, 2);
    rights->addWidget(chkMembersDontSendByDefault, 2, 0, 1, 2);
    rights->setColumnStretch(1, 1);

    grpRetrieval = Named(new QGroupBox("Members' Messages", this), "grpRetrieval");
    lblMemberSendingAccount = Named(new QLabel("&Retrieve From:"), "lblMemberSendingAccount");
    cmbMemberSendingAccount = Named(new QComboBox, "cmbMemberSendingAccount");
    // The order of the rows has to match Source.
    cmbMemberSendingAccount->addItems({"All Accounts", "New Account"});
    lblMemberSendingAccount->setBuddy(cmbMemberSendingAccount);
    edtMemberSendingAccount = Named(new QLineEdit, "edtMemberSendingAccount");
    // This field only displays a name or summary that UpdateMemberSendingControls works out. It
    // has no binding, so nothing typed here could be saved.
    edtMemberSendingAccount->setReadOnly(true);
    btnMemberSendingAccount = Named(new QPushButton("Settings"), "btnMemberSendingAccount");
    lblWhichMessages = Named(new QLabel("Which messages to send:"), "lblWhichMessages");
    // The three radio buttons exclude each other because they end up with the same parent,
    // grpRetrieval. Moving one into a panel of its own would break that.
    rdbUMDForwardAll = Named(new QRadioButton("All messages in folder"), "rdbUMDForwardAll");
    rdbUMDSubject = Named(new QRadioButton("Messages with the text [GROUP_NAME] in the subject"), "rdbUMDSubject");
    rdbUMDEmailStem = Named(new QRadioButton("Messages with the group name in the To address"), "rdbUMDEmailStem");
    auto* retrieval = new QGridLayout(grpRetrieval);
    retrieval->addWidget(lblMemberSendingAccount, 0, 0);
    retrieval->addWidget(cmbMemberSendingAccount, 0, 1);
    retrieval->addWidget(edtMemberSendingAccount, 0, 2);
    retrieval->addWidget(btnMemberSendingAccount, 0, 3);
    retrieval->addWidget(lblWhichMessages, 1, 0, 1, 4);
    retrieval->addWidget(rdbUMDForwardAll, 2, 1, 1, 3);
    retrieval->addWidget(rdbUMDSubject, 3, 1, 1, 3);
    retrieval->addWidget(rdbUMDEmailStem, 4, 1, 1, 3);
    retrieval->setColumnStretch(2, 1);

    grpDestination = Named(new QGroupBox("Destination", this), "grpDestination");
    lblMemberSendGroup = Named(new QLabel("&How is the destination group determined?"), "lblMemberSendGroup");
    cmbMemberSendGroup = Named(new QComboBox, "cmbMemberSendGroup");
    // The row number itself is stored in ForwardingGroup, so moving a row would change the meaning
    // of settings already saved.
    cmbMemberSendGroup->addItems(
        {"From the subject, e.g. \"[GROUP_NAME] My Message\"", "From the To address, e.g. \"GROUP_NAME@example.com\"",
         "Use the group(s) that the sender belongs to", "Always send to all members of the mailing list"});
    lblMemberSendGroup->setBuddy(cmbMemberSendGroup);
    chkMemberSendingDefaultGroup =
        Named(new QCheckBox("If a group is not specified send to:"), "chkMemberSendingDefaultGroup");
    cmbMemberSendingDefaultGroup = Named(new TVtjvCheckTreeViewComboBox, "cmbMemberSendingDefaultGroup");
    chkMemberSendingSendToSubGroups =
        Named(new QCheckBox("Also send to all sub-groups of the specified group"), "chkMemberSendingSendToSubGroups");
    auto* destination = new QGridLayout(grpDestination);
    destination->addWidget(lblMemberSendGroup, 0, 0);
    destination->addWidget(cmbMemberSendGroup, 0, 1);
    destination->addWidget(chkMemberSendingDefaultGroup, 1, 0);
    destination->addWidget(cmbMemberSendingDefaultGroup, 1, 1);
    destination->addWidget(chkMemberSendingSendToSubGroups, 2, 0, 1, 2);
    destination->setColumnStretch(1, 1);

    btnAdvancedMemberSending = Named(new QPushButton("Advanced Member Sending Options..."), "btnAdvancedMemberSending");

    auto* page = new QVBoxLayout(this);
    page->addWidget(chkMemberSendingEnabled);
    page->addWidget(grpRights);
    page->addWidget(grpRetrieval);
    page->addWidget(grpDestination);
    page->addStretch();
    page->addWidget(btnAdvancedMemberSending, 0, Qt::AlignRight);

    // The source and rights are written first of all; the other options with the member-sending options.
    TMemberSendingOptions& options = Options();
    auto& accounts = Instance<TRetrievalAccounts>();
    // The choice is kept as the account's enabled flag: row 1 saves true and row 0 saves false,
    // and loading turns the flag back into a row.
    m_source.BindIndex(
        cmbMemberSendingAccount, [&accounts] { return accounts.GetMemberSendingEnabled() ? NewAccount : AllAccounts; },
        [&accounts](int index) { accounts.SetMemberSendingEnabled(index == NewAccount); });
    // These bindings go into m_source and not into Bindings(), so that WriteBack can save them in
    // a step of their own.
    m_source.Bind(cmbMemberForwardingRights, options.ForwardingRights);
    m_source.Bind(edtMemberSendingAddresses, options.ForwardingAddresses);
    Bindings().Bind(chkMemberSendingEnabled, options.AllowMemberSending);
    Bindings().Bind(chkMemberSendingSendToSubGroups, options.AlsoSendToSubGroups);
    Bindings().Bind(chkMembersDontSendByDefault, options.DefaultNoMemberSending);
    Bindings().Bind(
        [this, &options] {
            // A stored way that the list does not offer routes by the subject, so it shows so; it stays stored as it
            // is until the user picks another.
            m_unofferedDestination =
                options.ForwardingGroup < 0 || options.ForwardingGroup >= cmbMemberSendGroup->count();
            // With the four rows above, a stored 7 shows row 0 and sets the flag. Saving with row
            // 0 still selected leaves the 7 alone, while picking row 2 stores 2.
            cmbMemberSendGroup->setCurrentIndex(m_unofferedDestination ? FromSubject : options.ForwardingGroup);
        },
        [this, &options] {
            if (!(m_unofferedDestination && cmbMemberSendGroup->currentIndex() == FromSubject))
                options.ForwardingGroup = cmbMemberSendGroup->currentIndex();
        });
    // The position in this list is the stored number. A number outside 0 to 2 is read as 0, so a
    // stored 5 selects "All messages in folder".
    Bindings().BindChoice(
        {rdbUMDForwardAll, rdbUMDSubject, rdbUMDEmailStem},
        [&options] {
            return options.MemberMessageDetermination >= 0 && options.MemberMessageDetermination <= 2
                       ? options.MemberMessageDetermination
                       : 0;
        },
        [&options](int value) { options.MemberMessageDetermination = value; });
    // There is no separate flag for the check box: an empty group name means that it is not
    // checked. The list's default group is then shown as a suggestion, but saving with the box
    // unchecked stores an empty name and not the suggestion.
    Bindings().Bind(
        [this, &options] {
            chkMemberSendingDefaultGroup->setChecked(!options.MemberSendingDefaultGroup.isEmpty());
            cmbMemberSendingDefaultGroup->SetTextSilently(
                options.MemberSendingDefaultGroup.isEmpty() ? DefaultGroupText() : options.MemberSendingDefaultGroup);
        },
        [this, &options] {
            options.MemberSendingDefaultGroup =
                chkMemberSendingDefaultGroup->isChecked() ? cmbMemberSendingDefaultGroup->Text() : QString();
        });
    Bindings().Bind(
        [this, &options] {
            m_shownSendingGroup = options.PermittedMemberSendingGroup.isEmpty() ? DefaultGroupText()
                                                                                : options.PermittedMemberSendingGroup;
            cmbMemberSendingGroup->SetTextSilently(m_shownSendingGroup);
        },
        [this, &options] {
            // The default group stood in for an empty setting; unchanged, the setting stays empty.
            const QString text = cmbMemberSendingGroup->Text();
            // If the setting is empty and the default group "Members" is shown, saving "Members"
            // unchanged writes nothing, so a later load shows whatever the default group is by
            // then. If the setting already held a name, the text is written whatever it is.
            if (!(options.PermittedMemberSendingGroup.isEmpty() && text == m_shownSendingGroup))
                options.PermittedMemberSendingGroup = text;
        });

    // One function serves all the signals below, because the enabling rules depend on each other
    // and are worked out together. The signals also fire while loading changes the controls, so
    // the function has to cope with a page that is only partly filled.
    const auto update = [this] { UpdateMemberSendingControls(); };
    for (QCheckBox* box : {chkMemberSendingEnabled, chkMemberSendingDefaultGroup, chkMemberSendingSendToSubGroups,
                           chkMembersDontSendByDefault})
        connect(box, &QCheckBox::toggled, this, update);
    for (QRadioButton* radio : {rdbUMDForwardAll, rdbUMDSubject, rdbUMDEmailStem})
        connect(radio, &QRadioButton::toggled, this, update);
    for (QComboBox* combo : {cmbMemberForwardingRights, cmbMemberSendingAccount, cmbMemberSendGroup})
        connect(combo, &QComboBox::currentIndexChanged, this, update);
    // This is a second connection to the same signal. Qt calls slots in the order they were
    // connected, so the page itself is updated before the command in the other window.
    connect(chkMemberSendingEnabled, &QCheckBox::toggled, this, &MemberSendingPage::FollowWithSendingRightsAction);
    connect(btnMemberSendingAccount, &QPushButton::clicked, this, &MemberSendingPage::EditAccount);
    connect(btnForwardingAddresses, &QPushButton::clicked, this, &MemberSendingPage::EditAddresses);
    connect(btnAdvancedMemberSending, &QPushButton::clicked, this,
            [this] { ShowMemberSendingOptions(Context().Window()); });
}

QList<QWidget*> MemberSendingPage::WidthFollowers() const
{
    return {grpRights, grpRetrieval, grpDestination, btnAdvancedMemberSending};
}

// Reads the setting at each call, so a default group changed in the meantime is picked up at the
// next load of the bindings.
QString MemberSendingPage::DefaultGroupText() const
{
    return Instance<TDatabaseSettings>().GetDefaultGroup();
}

void MemberSendingPage::ReloadGroupCombos()
{
    // Without an open list there are no groups to offer; the texts are kept as typed.
    if (!dmQV().DBQV.IsOpen())
        return;
    // The flag beside each picker says whether it also offers the "all groups" choice. Check
    // passes the same value as the first flag for the same picker, so the two places have to be
    // changed together.
    for (auto [picker, allGroups] : {std::pair{cmbMemberSendingGroup, false}, {cmbMemberSendingDefaultGroup, true}}) {
        // The text is taken before the picker is set up again and put back afterwards, so the
        // user's entry does not depend on what the setup does to it.
        const QString text = picker->Text();
        InitGroupTreeCombo(*picker, allGroups, false);
        picker->SetTextSilently(text);
    }
}

// The pickers get their groups before the bindings put the stored names into them. m_source
// belongs to this page, so it is loaded here explicitly. The last call is needed because a control
// that already has the loaded value sends no change signal.
void MemberSendingPage::Load()
{
    ReloadGroupCombos();
    m_source.Load();
    OptionsPage::Load();
    UpdateMemberSendingControls();
}

// The enabling also reads settings that have no control on this page, such as AllowSubGroups and
// the retrieval accounts, so it is worked out once more here.
void MemberSendingPage::AfterLoad()
{
    UpdateMemberSendingControls();
}

bool MemberSendingPage::NewAccountChosen() const
{
    return cmbMemberSendingAccount->currentIndex() == NewAccount;
}

// Works out the whole state afresh from the current choices and keeps nothing from the previous
// run, so it can be called at any time after construction.
void MemberSendingPage::UpdateMemberSendingControls()
{
    // Selecting rdbUMDSubject further down sends a signal that calls this method again. The flag
    // makes that inner call return at once, and the outer call goes on with the new selection.
    if (m_updating)
        return;
    const ScopedValue updating(m_updating, true);
    const bool allowed = chkMemberSendingEnabled->isChecked();
    // The groups come first because a child of a disabled group reports itself as disabled, and
    // the default-group picker below relies on that answer.
    for (QWidget* group :
         std::initializer_list<QWidget*>{grpRights, grpRetrieval, grpDestination, btnAdvancedMemberSending})
        group->setEnabled(allowed);

    const bool newAccount = NewAccountChosen();
    btnMemberSendingAccount->setEnabled(newAccount);
    rdbUMDForwardAll->setEnabled(newAccount);
    // Forwarding a whole folder is offered only for a separate account, so that choice moves to
    // the subject rule when all accounts are used. Going back to a new account does not restore
    // it. This has to come before the default-group rule below, which reads the same radio button.
    if (!newAccount && rdbUMDForwardAll->isChecked())
        rdbUMDSubject->setChecked(true);

    const int rights = cmbMemberForwardingRights->currentIndex();
    pnlMemberSendingGroup->setVisible(rights == SendingGroup);
    // The address panel stays visible but greyed for the first three rights, is enabled for
    // Listed, and gives way to the group panel for SendingGroup.
    pnlMemberSendingAddresses->setVisible(rights != SendingGroup);
    pnlMemberSendingAddresses->setEnabled(rights == Listed);
    // Waiting for acceptance applies only where members have sending rights of their own, in the
    // list or in a group.
    chkMembersDontSendByDefault->setEnabled(rights == ListRights || rights == GroupRights);

    const bool fromSubject = cmbMemberSendGroup->currentIndex() == FromSubject;
    // A default group is of use only if a message can arrive without a group name. The other two
    // radio choices select messages by the group name they carry.
    chkMemberSendingDefaultGroup->setEnabled(fromSubject && rdbUMDForwardAll->isChecked());
    // Because isEnabled() includes the parents, the picker is also disabled when member sending is
    // off. Check relies on this.
    cmbMemberSendingDefaultGroup->setEnabled(chkMemberSendingDefaultGroup->isEnabled() &&
                                             chkMemberSendingDefaultGroup->isChecked());
    chkMemberSendingSendToSubGroups->setEnabled(fromSubject && Instance<TDatabaseSettings>().AllowSubGroups);

    const auto& accounts = Instance<TRetrievalAccounts>();
    // A separate account is shown by its own name, otherwise a summary of the list's accounts is
    // shown. An empty result becomes "None".
    QString text = newAccount ? GetRetrievalAccountName(accounts.MemberSendingAccount) : accounts.GetSummaryText();
    edtMemberSendingAccount->setText(text.isEmpty() ? QStringLiteral("None") : text);
    // The picture on the tab follows the main check box through TabPictureOn, so it is refreshed
    // with every update.
    Context().UpdateTabPictures();
}

// The command belongs to another top-level window, so it is found by its object name. Windows
// without such an action are passed over, and renaming the action would silently end the link.
void MemberSendingPage::FollowWithSendingRightsAction()
{
    const bool allowed = chkMemberSendingEnabled->isChecked();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != Context().Window())
            if (auto* action = window->findChild<QAction*>("actSendingRights"))
                action->setVisible(allowed);
}

std::optional<bool> MemberSendingPage::TabPictureOn() const
{
    return chkMemberSendingEnabled->isChecked();
}

void MemberSendingPage::EditAccount()
{
    auto& accounts = Instance<TRetrievalAccounts>();
    // The dialog works on a copy, so cancelling leaves the stored account as it was.
    TRetrievalAccount account = accounts.MemberSendingAccount;
    if (EditRetrievalAccount(RetrievalPurpose::MemberSending, account)) {
        // The source choice decides the enabled flag, when the options are written back.
        account.Enabled = accounts.MemberSendingAccount.Enabled;
        accounts.MemberSendingAccount = account;
    }
    // Refreshes the displayed account name.
    UpdateMemberSendingControls();
}

// The editor changes the text of the line edit; the setting gets it when m_source is saved.
void MemberSendingPage::EditAddresses()
{
    PromptToEditEntriesText(Context().Window(), "Edit Items", EntryOption::LowerCase | EntryOption::AddressPattern,
                            *edtMemberSendingAddresses, "Note: Add each address or domain on a new line",
                            "Edit Permitted Sending Addresses and Domains\n"
                            "Specify the addresses and domains which are permitted to send to your mailing list:");
}

// Judges mostly by the controls, because their values have not yet been saved. The moderation
// setting and the account are read from the shared settings, since their own dialogs work on
// those. Kinds of check that do not concern this page pass.
CheckResult MemberSendingPage::Check(OptionsCheck check)
{
    const bool allowed = chkMemberSendingEnabled->isChecked();
    const int rights = cmbMemberForwardingRights->currentIndex();
    auto& accounts = Instance<TRetrievalAccounts>();
    switch (check) {
    case OptionsCheck::MemberSendingModeration:
        // Moderation value 1 needs the "until accepted" box. OK ticks it, so it is saved with the
        // other options; any other answer stops the closing and changes nothing.
        if (Options().MemberSendingModeration == 1 && !chkMembersDontSendByDefault->isChecked()) {
            if (MessageDialog({.Text = "As you have elected to confirm sending by members without sending rights, the "
                                       "option, \"Do not allow members to send until accepted,\" has been enabled.",
                               .Type = MessageType::Information,
                               .Buttons = {Answer::Ok, Answer::Cancel}}) != Answer::Ok)
                return CheckResult::Stop;
            chkMembersDontSendByDefault->setChecked(true);
        }
        return CheckResult::Pass;
    case OptionsCheck::MemberSendingAccount:
        if (allowed && !RetrievalAccountComplete(accounts.MemberSendingAccount)) {
            ShowInformation("You have not specified the details of your POP mail server to allow QVN to retrieve your "
                            "members' messages.");
            return CheckResult::StopAtPage;
        }
        return CheckResult::Pass;
    case OptionsCheck::PermittedAddresses:
        // A text of nothing but spaces counts as empty.
        if (allowed && rights == Listed && edtMemberSendingAddresses->text().trimmed().isEmpty()) {
            ShowInformation("You have not specified any permitted addresses or domains for forwarding of messages.");
            return CheckResult::StopAtPage;
        }
        return CheckResult::Pass;
    case OptionsCheck::SendingGroup:
        if (allowed && rights == SendingGroup) {
            QString text = cmbMemberSendingGroup->Text();
            const bool supported = CheckGroupSupported_GroupsCombo(text, false, false, false);
            // The text goes back into the picker before the result is looked at, so a name altered
            // by the check is shown even when the check fails.
            cmbMemberSendingGroup->SetTextSilently(text);
            if (!supported)
                return CheckResult::StopAtPage;
        }
        return CheckResult::Pass;
    case OptionsCheck::MemberSendingDuplicateSource:
        // Forwarding everything is refused when the posts share an account with the list's own
        // requests. With "All Accounts" that is so by definition, so the account comparison runs
        // only for a separate account.
        if (allowed && rdbUMDForwardAll->isChecked() &&
            (!NewAccountChosen() || accounts.DuplicateSourceExists(accounts.MemberSendingAccount))) {
            // The page is brought up before the message so that the user sees the choice it speaks
            // of.
            Context().ActivatePage(OptionsPageIndex::MemberSending);
            ShowInformation(Format("You have chosen to forward all members messages using the account \"%s\".  "
                                   "However this is the same as one of your mailing list retrieval accounts.  This "
                                   "would cause all Subscribe and Unsubscribe messages to be forwarded to your mailing "
                                   "list.  Select a new account!",
                                   GetRetrievalAccountName(accounts.MemberSendingAccount)));
            return CheckResult::Stop;
        }
        return CheckResult::Pass;
    case OptionsCheck::MemberDefaultGroup:
        // The picker's enabled state already combines the conditions: sending allowed, group taken
        // from the subject, all messages forwarded and the box checked. Testing it here keeps the
        // check in step with UpdateMemberSendingControls.
        if (cmbMemberSendingDefaultGroup->isEnabled()) {
            QString text = cmbMemberSendingDefaultGroup->Text();
            const bool supported = CheckGroupSupported_GroupsCombo(text, true, false, false);
            cmbMemberSendingDefaultGroup->SetTextSilently(text);
            if (!supported)
                return CheckResult::StopAtPage;
        }
        return CheckResult::Pass;
    default: return CheckResult::Pass;
    }
}

// The two sets are saved by separate calls, so the caller decides what happens between them. Other
// pieces are ignored here.
void MemberSendingPage::WriteBack(OptionsWriteBack piece)
{
    if (piece == OptionsWriteBack::MemberSendingSource)
        m_source.Save();
    else if (piece == OptionsWriteBack::MemberSendingOptions)
        Bindings().Save();
}

std::unique_ptr<OptionsPage> MakeMemberSendingPage(OptionsDialogContext& context)
{
    return std::make_unique<MemberSendingPage>(context);
}
