/*
 * Provides the options page for automatic emails: which messages are sent, where each one is
 * edited, and the language and failure copy of processing summaries. BuildControls creates the
 * layout and the signals between controls, and BindControls ties the controls to the shared
 * TAutomatedMessages instance, so loading and storing run through the page's bindings. After a
 * load, AfterLoad brings the enabled states in line, and later toggles keep them so. Other parts
 * of the options dialog can ask the page about its current ticks, which may differ from the stored
 * settings until they are written back.
 */
#include "ui/options/auto_emails_page.h"

#include "app/automation_task_lists.h"
#include "database/data_module.h"
#include "foundation/ini_values.h"
#include "foundation/prompts.h"
#include "foundation/settings/request_settings.h"
#include "members/group_names.h"
#include "members/request_checks.h"
#include "platform/folders.h"
#include "platform/program_state.h"
#include "requests/automated_messages.h"
#include "sending/member_sending_options.h"
#include "ui/controls/control_setup.h"
#include "ui/controls/link_label.h"
#include "ui/main/group_action_handlers.h"
#include "ui/members/group_dialogs.h"
#include "ui/options/groups_page.h"
#include "ui/options/page_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

// Each section name of Localize.txt is one language. If the file yields no sections, "English" is
// offered, so the list is never empty and index 0 can be selected.
QStringList AckLanguages()
{
    QStringList languages;
    IniReadSectionNames(languages, ProgramFolder() + "/Localize.txt");
    if (languages.isEmpty())
        languages << "English";
    return languages;
}

OptionsAutoEmailsPage::OptionsAutoEmailsPage(OptionsDialogContext& context)
    : OptionsPage(context, OptionsPageIndex::AutoEmails),
      grpMessages(new QGroupBox("Send an automatic email when someone:", this)),
      chkSubscribeAck(new QCheckBox("Try to &subscribe to mailing list", grpMessages)),
      btnEditSubscribeAck(new QPushButton("Edit Subscribe Message...", grpMessages)),
      chkUnsubscribeAck(new QCheckBox("Try to &unsubscribe from mailing list", grpMessages)),
      btnEditUnsubscribeAck(new QPushButton("Edit Unsubscribe Message...", grpMessages)),
      chkModifyAck(new QCheckBox("Update their &e-mail address", grpMessages)),
      btnEditModifyAck(new QPushButton("Edit Update Message...", grpMessages)),
      chkVacationAck(new QCheckBox("Change &vacation status", grpMessages)),
      btnEditVacationAck(new QPushButton("Edit Vacation Message...", grpMessages)),
      chkWelcomeMessage(new QCheckBox("&Join a group (Welcome Message)", grpMessages)),
      btnEditWelcomeMessage(new QPushButton("Edit Welcome Message...", grpMessages)),
      btnDelayedWelcomeMessages(new QPushButton("Delayed Messages...", grpMessages)),
      chkReminderMessage(new QCheckBox("Need a subscription &reminder", grpMessages)),
      btnEditReminderMessage(new QPushButton("Edit Reminder Message...", grpMessages)),
      btnDelayedReminderMessages(new QPushButton("Delayed Messages...", grpMessages)),
      chkBirthday(new QCheckBox("Have a &birthday", grpMessages)),
      btnEditBirthday(new QPushButton("Edit Birthday Greeting...", grpMessages)),
      lnkEditGroupMessages(new TLinkLabel("Edit Messages for Group...", grpMessages)),
      popGroupMessages(new QMenu(this)), grpProcessing(new QGroupBox("Processing Summaries", this)),
      lblAckLanguage(new QLabel("Processing Summary &Language:", grpProcessing)),
      cmbAckLanguage(new QComboBox(grpProcessing)),
      chkCCAckFailures(new QCheckBox("Send a &copy of failures to:", grpProcessing)),
      edtAckFailureEmail(new QLineEdit(grpProcessing)),
      btnAutoResponding(new QPushButton("Automatic &Message Responding...", this))
{
    // The controls come first: the language list has to be filled before a binding can look up the
    // stored language in it.
    BuildControls();
    BindControls();
    PadPageButtons(*this);
}

void OptionsAutoEmailsPage::BuildControls()
{
    grpMessages->setObjectName("grpMessages");
    chkSubscribeAck->setObjectName("chkSubscribeAck");
    btnEditSubscribeAck->setObjectName("btnEditSubscribeAck");
    chkUnsubscribeAck->setObjectName("chkUnsubscribeAck");
    btnEditUnsubscribeAck->setObjectName("btnEditUnsubscribeAck");
    chkModifyAck->setObjectName("chkModifyAck");
    btnEditModifyAck->setObjectName("btnEditModifyAck");
    chkVacationAck->setObjectName("chkVacationAck");
    btnEditVacationAck->setObjectName("btnEditVacationAck");
    chkWelcomeMessage->setObjectName("chkWelcomeMessage");
    btnEditWelcomeMessage->setObjectName("btnEditWelcomeMessage");
    btnDelayedWelcomeMessages->setObjectName("btnDelayedWelcomeMessages");
    chkReminderMessage->setObjectName("chkReminderMessage");
    btnEditReminderMessage->setObjectName("btnEditReminderMessage");
    btnDelayedReminderMessages->setObjectName("btnDelayedReminderMessages");
    chkBirthday->setObjectName("chkBirthday");
    btnEditBirthday->setObjectName("btnEditBirthday");
    lnkEditGroupMessages->setObjectName("lnkEditGroupMessages");
    popGroupMessages->setObjectName("popGroupMessages");
    grpProcessing->setObjectName("grpProcessing");
    lblAckLanguage->setObjectName("lblAckLanguage");
    lblAckLanguage->setBuddy(cmbAckLanguage);
    cmbAckLanguage->setObjectName("cmbAckLanguage");
    cmbAckLanguage->addItems(AckLanguages());
    // A provisional choice until the binding loads the stored language.
    cmbAckLanguage->setCurrentIndex(0);
    cmbAckLanguage->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cmbAckLanguage->setMinimumWidth(160);
    chkCCAckFailures->setObjectName("chkCCAckFailures");
    edtAckFailureEmail->setObjectName("edtAckFailureEmail");
    btnAutoResponding->setObjectName("btnAutoResponding");
    // The group dialog holds the group's own messages; without it there is nothing to offer.

    auto* messages = new QGridLayout(grpMessages);
    int row = 0;
    // Adds one message per row and moves on to the next row. The delayed button is optional; null
    // leaves the third column of that row empty.
    const auto addRow = [&](QCheckBox* box, QPushButton* edit, QPushButton* delayed) {
        messages->addWidget(box, row, 0);
        messages->addWidget(edit, row, 1);
        if (delayed)
            messages->addWidget(delayed, row, 2);
        ++row;
    };
    addRow(chkSubscribeAck, btnEditSubscribeAck, nullptr);
    addRow(chkUnsubscribeAck, btnEditUnsubscribeAck, nullptr);
    addRow(chkModifyAck, btnEditModifyAck, nullptr);
    addRow(chkVacationAck, btnEditVacationAck, nullptr);
    addRow(chkWelcomeMessage, btnEditWelcomeMessage, btnDelayedWelcomeMessages);
    addRow(chkReminderMessage, btnEditReminderMessage, btnDelayedReminderMessages);
    addRow(chkBirthday, btnEditBirthday, nullptr);
    // The seven calls above used rows 0 to 6, so the link lands in row 7 across all three columns.
    // An added message row moves it down by itself.
    messages->addWidget(lnkEditGroupMessages, row, 0, 1, 3, Qt::AlignLeft);
    messages->setColumnStretch(0, 1);

    auto* processing = new QGridLayout(grpProcessing);
    processing->addWidget(lblAckLanguage, 0, 0);
    processing->addWidget(cmbAckLanguage, 0, 1, Qt::AlignLeft);
    processing->addWidget(chkCCAckFailures, 1, 0);
    processing->addWidget(edtAckFailureEmail, 1, 1);
    processing->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpMessages);
    layout->addWidget(grpProcessing);
    layout->addStretch(1);
    layout->addWidget(btnAutoResponding, 0, Qt::AlignRight);

    // The order is row by row, left to right, as the grid shows it; a new control has to be
    // entered here too.
    SetTabChain({chkSubscribeAck,
                 btnEditSubscribeAck,
                 chkUnsubscribeAck,
                 btnEditUnsubscribeAck,
                 chkModifyAck,
                 btnEditModifyAck,
                 chkVacationAck,
                 btnEditVacationAck,
                 chkWelcomeMessage,
                 btnEditWelcomeMessage,
                 btnDelayedWelcomeMessages,
                 chkReminderMessage,
                 btnEditReminderMessage,
                 btnDelayedReminderMessages,
                 chkBirthday,
                 btnEditBirthday,
                 lnkEditGroupMessages,
                 cmbAckLanguage,
                 chkCCAckFailures,
                 edtAckFailureEmail,
                 btnAutoResponding});

    // The menu is built at the click instead of once, so it shows the groups as they are at that
    // moment.
    connect(lnkEditGroupMessages, &TLinkLabel::Clicked, this, [this] { ShowGroupMessagesMenu(); });
    connect(btnAutoResponding, &QPushButton::clicked, this, [] { EditAutoResponderRules(); });
    connect(btnDelayedWelcomeMessages, &QPushButton::clicked, this,
            [] { EditDelayedWelcomeMessages(kListWideMessage, {}, {}); });
    connect(btnDelayedReminderMessages, &QPushButton::clicked, this,
            [] { EditDelayedReminderMessages(kListWideMessage, {}, {}); });
    // Typing an address ticks the box, and emptying the field clears it. textEdited fires for user
    // input but not for setText, so loading the address leaves the tick to the binding.
    connect(edtAckFailureEmail, &QLineEdit::textEdited, this,
            [this](const QString& text) { chkCCAckFailures->setChecked(!text.isEmpty()); });
    // These four boxes decide whether processing summaries are sent at all and therefore whether
    // their options are usable. The welcome, reminder and birthday boxes have no part in it.
    for (QCheckBox* box : {chkSubscribeAck, chkUnsubscribeAck, chkModifyAck, chkVacationAck})
        connect(box, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    // The Blocking page is told at once, so it can follow the tick while the dialog is still open
    // and nothing has been stored.
    connect(chkSubscribeAck, &QCheckBox::toggled, this,
            [this] { Context().Page(OptionsPageIndex::Blocking).DependenciesChanged(); });
    // The delayed messages are available just while their main message is ticked.
    connect(chkWelcomeMessage, &QCheckBox::toggled, btnDelayedWelcomeMessages, &QWidget::setEnabled);
    connect(chkReminderMessage, &QCheckBox::toggled, btnDelayedReminderMessages, &QWidget::setEnabled);
    // toggled fires on a change only. The boxes start unticked, so without these two lines the
    // buttons would stay enabled when the loaded setting is off as well.
    btnDelayedWelcomeMessages->setEnabled(false);
    btnDelayedReminderMessages->setEnabled(false);
}

void OptionsAutoEmailsPage::BindControls()
{
    // The lambdas below keep references to this shared instance and run when the page is loaded or
    // stored, so it must outlive the page.
    TAutomatedMessages& messages = Instance<TAutomatedMessages>();
    // Joins a box, its edit button, the setting behind it, the function that names the message
    // file and the editor to open. The file is given as a function rather than as a path, so its
    // name can be asked for when it is needed.
    const auto bind = [this](QCheckBox* box, QPushButton* edit, bool& setting, QString (*file)(), auto editor) {
        BindMessageFileBox(Bindings(), Context(),
                           {.Box = box, .EditButton = edit, .Setting = &setting, .MessageFile = file, .Edit = editor});
    };
    bind(chkSubscribeAck, btnEditSubscribeAck, messages.SubAcknowledgement, GetSubscribeAckFile,
         [] { EditSubscribeAcknowledgement(kListWideMessage); });
    bind(chkUnsubscribeAck, btnEditUnsubscribeAck, messages.UnsubAcknowledgement, GetUnsubscribeAckFile,
         [] { EditUnsubscribeAcknowledgement(kListWideMessage); });
    bind(chkModifyAck, btnEditModifyAck, messages.ModifyAcknowledgement, GetModifyAckFile,
         [] { EditEmailUpdateAcknowledgement(); });
    bind(chkVacationAck, btnEditVacationAck, messages.VacationAcknowledgement, GetVacationModeMessageFile,
         [] { EditVacationAcknowledgement(); });
    // Here the list-wide tick stands for members without a group of their own; the messages of
    // single groups are reached through the link below the rows.
    bind(chkWelcomeMessage, btnEditWelcomeMessage, messages.SendWelcomeMessageForUnassignedGroups,
         GetDefaultWelcomeMessageFile, [] { EditWelcomeMessage(kListWideMessage); });
    bind(chkBirthday, btnEditBirthday, messages.SendBirthdayGreetings, GetBirthdayMessageFile,
         [] { EditBirthdayGreeting(); });
    bind(chkReminderMessage, btnEditReminderMessage, messages.SendReminderForUnassignedGroups,
         GetDefaultReminderMessageFile, [] { EditReminderMessage(kListWideMessage); });
    // A language that is not offered leaves nothing chosen, and is then stored as no language.
    Bindings().Bind(
        [this, &messages] { cmbAckLanguage->setCurrentIndex(cmbAckLanguage->findText(messages.AckLanguage)); },
        [this, &messages] { messages.AckLanguage = cmbAckLanguage->currentText(); });
    // Two controls share one stored string: a non-empty address means that copies are sent, so
    // there is no separate flag to keep in step.
    Bindings().Bind(
        [this, &messages] {
            chkCCAckFailures->setChecked(!messages.AcknowledgementFailureEmail.isEmpty());
            edtAckFailureEmail->setText(messages.AcknowledgementFailureEmail);
        },
        [this, &messages] {
            // Clearing the box stores an empty string and thereby forgets the address, even if
            // text is still in the field. Ticked with nothing but spaces also stores empty, so the
            // box opens unticked the next time.
            messages.AcknowledgementFailureEmail =
                chkCCAckFailures->isChecked() ? edtAckFailureEmail->text().trimmed() : QString();
        });
}

// The toggles during loading are not enough: a box whose loaded value equals its current state
// emits nothing, and the warning-message option counted in UpdateEnabling has no box on this page.
void OptionsAutoEmailsPage::AfterLoad()
{
    UpdateEnabling();
}

// Write-backs come in pieces, and this page answers just to its own; without the filter its values
// would be stored along with pieces meant for other pages.
void OptionsAutoEmailsPage::WriteBack(OptionsWriteBack piece)
{
    if (piece == OptionsWriteBack::AutomaticEmails)
        OptionsPage::WriteBack(piece);
}

void OptionsAutoEmailsPage::UpdateEnabling()
{
    // Summary options stay usable with all four boxes off if warning messages can be sent. With
    // one box ticked the result is true whatever the sending options say.
    const bool on = chkSubscribeAck->isChecked() || chkUnsubscribeAck->isChecked() || chkModifyAck->isChecked() ||
                    chkVacationAck->isChecked() || Instance<TMemberSendingOptions>().CanSendWarningMessage();
    lblAckLanguage->setEnabled(on);
    cmbAckLanguage->setEnabled(on);
    // Disabling does not clear: the tick and the address remain, and the binding still stores
    // them.
    chkCCAckFailures->setEnabled(on);
    edtAckFailureEmail->setEnabled(on);
}

// Reports the box as it stands now and not the stored setting, so another page can react to a
// change that is not yet saved.
bool OptionsAutoEmailsPage::SubscribeAcknowledged() const
{
    return chkSubscribeAck->isChecked();
}

// Warns about a doubtful failure address but leaves the last word to the user: Yes keeps it, No
// stops at this page so that it can be corrected.
CheckResult OptionsAutoEmailsPage::Check(OptionsCheck check)
{
    // Other checks pass straight through, and an unticked box needs no address, because none will
    // be stored.
    if (check != OptionsCheck::FailureCopyAddress || !chkCCAckFailures->isChecked())
        return CheckResult::Pass;
    const QString text = edtAckFailureEmail->text();
    // The trimmed text is tested because that is what the binding stores; spaces around a good
    // address therefore cause no question.
    if (ValidEmailAddressText(text.trimmed(), false))
        return CheckResult::Pass;
    return Confirm(QString("The address that you specified, %1, to copy erroneous acknowledgements to does not appear "
                           "to be valid. Are you sure you want to use it?")
                       .arg(text))
               ? CheckResult::Pass
               : CheckResult::StopAtPage;
}

// On as soon as one of the seven messages is ticked. This page always gives a definite answer,
// never an empty optional; the summary options do not count.
std::optional<bool> OptionsAutoEmailsPage::TabPictureOn() const
{
    for (const QCheckBox* box : {chkSubscribeAck, chkUnsubscribeAck, chkModifyAck, chkVacationAck, chkWelcomeMessage,
                                 chkBirthday, chkReminderMessage})
        if (box->isChecked())
            return true;
    return false;
}

QList<QWidget*> OptionsAutoEmailsPage::WidthFollowers() const
{
    return {grpMessages, grpProcessing, btnAutoResponding};
}

// Fills and opens the menu with one entry per group, each leading to the messages page of that
// group's dialog.
void OptionsAutoEmailsPage::ShowGroupMessagesMenu()
{
    // Group names come from the database, so with none open the click does nothing.
    if (!dmQV().DatabaseOpen)
        return;
    // The same menu object is reused; without clearing it, a second click would list every group
    // twice.
    popGroupMessages->clear();
    // The action runs after the loop has ended, so the name is captured by value; a reference to
    // the loop variable would dangle by then.
    for (const QString& group : GetGroupNames())
        popGroupMessages->addAction(group, this, [this, group] {
            // The handler is called from Qt's event loop, which exceptions must not pass through,
            // so an error is shown here and the options dialog stays open.
            try {
                GroupDialogOptions options = OptionsGroupDialogOptions(Context());
                options.ShowMessagesPage = true;
                EditGroupInTree(group, nullptr, options);
            } catch (const std::exception& error) {
                ShowError(QString::fromUtf8(error.what()));
            }
        });
    // With no groups, nothing opens. Otherwise the menu drops down from the lower left corner of
    // the link; popup returns at once, which works because the menu is a member and outlives this
    // call.
    if (!popGroupMessages->isEmpty())
        popGroupMessages->popup(lnkEditGroupMessages->mapToGlobal(QPoint(0, lnkEditGroupMessages->height())));
}

// Hands the new page to the caller as the base type, so the options dialog can own it without
// knowing this class.
std::unique_ptr<OptionsPage> MakeAutoEmailsPage(OptionsDialogContext& context)
{
    return std::make_unique<OptionsAutoEmailsPage>(context);
}
