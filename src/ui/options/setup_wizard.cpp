/*
 * Runs the set-up wizard: stored choices are loaded into a SetupChoices, spread over the controls
 * of the pages, and gathered again by ReadChoices whenever they are needed. The controls thus hold
 * the current state, and Loaded fills in what they do not show. The route is not fixed, as each
 * page asks NextId for its successor under the choices made so far. The constructor builds all
 * pages before it shows the choices. Finish hands the result to FinishSetup, and SetUpWizard runs
 * the dialog and reports whether it was accepted.
 */
#include "ui/options/setup_wizard.h"

#include "app/automated_sending.h"
#include "app/component_registration.h"
#include "app/program_mail_store.h"
#include "app/program_settings.h"
#include "app/program_start.h"
#include "foundation/debug_log.h"
#include "foundation/format.h"
#include "foundation/prompts.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/splash_screen.h"
#include "mailstore/mail_program/outlook_folders.h"
#include "mailstore/msmtp_configuration.h"
#include "mailstore/recent_folder_list.h"
#include "platform/build_settings.h"
#include "platform/desktop.h"
#include "platform/program_state.h"
#include "sending/profile_check.h"
#include "ui/controls/ask_email_dialog.h"
#include "ui/controls/help_viewer.h"
#include "ui/controls/icons.h"
#include "ui/controls/link_label.h"
#include "ui/exchange/outlook_folder_combo.h"
#include "ui/options/pop_settings_frame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include <map>

namespace {

constexpr int kWizardPicture = 135;  // the mailing list
constexpr char kQuickStartTopic[] = "index4.htm";
constexpr char kWizardHelpTopic[] = "index65.htm";
constexpr char kSmtpHelpTopic[] = "index64.htm";
constexpr char kRulesHelpTopic[] = "index73.htm";

// Returns the widget with its own type, so that creating, naming and storing it fit in one
// expression.
template <class T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The label has no parent yet. It gets one when the layout that holds it is set on a widget, as
// Page does.
QLabel* Wrapped(const QString& text, const char* name = nullptr)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    return label;
}

/// A choice with the lines that explain it, indented below it.
QLabel* AddChoice(QVBoxLayout* layout, QRadioButton* radio, const QString& description, const char* descriptionName)
{
    layout->addWidget(radio);
    QLabel* label = Wrapped(description, descriptionName);
    // The text starts below the caption of the button and not below its circle: with an indicator
    // of 16 pixels and a spacing of 6, the left margin is 22. Both values come from the style, so
    // the indent follows the look of the desktop.
    const int indent = radio->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                       radio->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
    label->setContentsMargins(indent, 0, 0, radio->fontMetrics().height() / 2);
    layout->addWidget(label);
    return label;
}

// setLayout makes this page the parent of the widgets in the layout, nested layouts included, so
// the Build functions can create their controls without one.
QWidget* Page(const char* name, QLayout* layout)
{
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    page->setLayout(layout);
    return page;
}

}  // namespace

// The widgets belong to the wizard's tree of children, and the pointers here only refer to them.
// They are null until the Build functions have run. ShowChoices and ReadChoices use them without a
// check, so every page has to be built before either is called.
struct TdlgSetupWizard::Controls {
    // Context of the signal connections and owner of the dialogs that the pages open, so it must
    // be set before the first page is built.
    TdlgSetupWizard* Wizard = nullptr;
    SetupOffers Offers;
    /// The choices as loaded, kept where no shown control holds them (a choice that this machine does not offer).
    SetupChoices Loaded;
    // The QWizard id of each page, filled by AddPage. NextId goes from page to id, and CurrentPage
    // from id to page.
    std::map<SetupPage, int> Ids;
    // Holds the result of FinishSetup; once it is true, reject closes without asking.
    bool Finished = false;

    // E-mail software
    QRadioButton* EmailNone = nullptr;
    QRadioButton* EmailOutlook = nullptr;
    QCheckBox* OutlookToolbar = nullptr;
    QRadioButton* EmailOther = nullptr;
    QComboBox* EmailSoftware = nullptr;
    QLabel* NoEmailSoftware = nullptr;
    // Retrieval
    QRadioButton* RetrieveEmail = nullptr;
    // Kept as a member, unlike the fixed descriptions, because its wording and visibility change
    // with the kind of e-mail software.
    QLabel* RetrieveEmailText = nullptr;
    QRadioButton* RetrievePop = nullptr;
    QRadioButton* RetrieveNone = nullptr;
    QComboBox* OutlookFolder = nullptr;
    TfraPOPSettings* PopFrame = nullptr;
    // Sending
    QRadioButton* SendEmail = nullptr;
    QLabel* SendEmailText = nullptr;
    QRadioButton* SendSmtp = nullptr;
    QRadioButton* SendServer = nullptr;
    QRadioButton* SendNone = nullptr;
    QLineEdit* SmtpServer = nullptr;
    QSpinBox* SmtpPort = nullptr;
    QCheckBox* SmtpSecure = nullptr;
    QCheckBox* SmtpLogon = nullptr;
    // The labels of the log-on fields are kept so that they can be greyed out together with the
    // fields.
    QLabel* SmtpUserLabel = nullptr;
    QLineEdit* SmtpUser = nullptr;
    QLabel* SmtpPasswordLabel = nullptr;
    QLineEdit* SmtpPassword = nullptr;
    QPushButton* SmtpFromAccount = nullptr;
    // Sending options
    QLineEdit* SenderName = nullptr;
    QLineEdit* ReplyAddress = nullptr;
    QRadioButton* Separate = nullptr;
    QRadioButton* Multiple = nullptr;
    QLabel* ToLabel = nullptr;
    QLineEdit* ToAddress = nullptr;
    TLinkLabel* Suggest = nullptr;
    TLinkLabel* Specify = nullptr;
    QLabel* ToText = nullptr;
    // Finish
    QPushButton* SendTest = nullptr;

    QWidget* BuildIntroPage();
    QWidget* BuildEmailSoftwarePage();
    QWidget* BuildRetrievalPage();
    QWidget* BuildOutlookFolderPage();
    QWidget* BuildPopPage();
    QWidget* BuildSendingPage();
    QWidget* BuildSmtpPage();
    QWidget* BuildSendingOptionsPage();
    QWidget* BuildFinishPage();
    TLinkLabel* HelpLink(const QString& caption, const char* name, const QString& topic);
    void AddPage(SetupPage page, WizardStep step);

    void ShowChoices(const SetupChoices& choices);
    void ShowEmailSoftwareChoices(const SetupChoices& choices);
    SetupChoices ReadChoices() const;
    int NextId(SetupPage page) const;
    void UpdateControls();
    void UpdateCaption();

    void SuggestToAddress();
    void SpecifyToAddress();
    void TestPopAccount();
    void ShowSmtpSettings(const TSmtpSettings& smtp);
    void SendTestMessage();
    bool Finish();
};

TLinkLabel* TdlgSetupWizard::Controls::HelpLink(const QString& caption, const char* name, const QString& topic)
{
    auto* link = Named(new TLinkLabel(caption), name);
    // The topic is captured by value, as the handler runs long after the parameter is gone.
    QObject::connect(link, &TLinkLabel::Clicked, Wizard, [this, topic] { ShowHelpTopic(Wizard, topic); });
    return link;
}

QWidget* TdlgSetupWizard::Controls::BuildIntroPage()
{
    auto* layout = new QVBoxLayout;
    layout->addWidget(Wrapped("This wizard sets up how Quorvane works with your mail: where the incoming mail of your "
                              "mailing list is picked up, how your messages are sent, and the address that your "
                              "members reply to."));
    layout->addWidget(Wrapped("It takes a few minutes. Every choice can be changed later under File > Options, "
                              "where this wizard can also be run again."));
    layout->addWidget(Wrapped("Press Next to begin."));
    layout->addSpacing(Wizard->fontMetrics().height());
    layout->addWidget(HelpLink("Quick Start Guide", "lnkQuickStartIntro", kQuickStartTopic), 0, Qt::AlignLeft);
    layout->addStretch(1);
    return Page("tab_1", layout);
}

QWidget* TdlgSetupWizard::Controls::BuildEmailSoftwarePage()
{
    auto* layout = new QVBoxLayout;
    layout->addWidget(Wrapped("Quorvane can hand the messages it sends to the e-mail program of this computer, or do "
                              "all of the mailing list's mail work by itself."));
    EmailNone = Named(new QRadioButton("Non&e"), "rbEmailNone");
    AddChoice(layout, EmailNone,
              "Quorvane sends and retrieves the mailing list's mail itself, through your mail servers.",
              "lblEmailNone");
    EmailOutlook = Named(new QRadioButton("Microsoft Out&look"), "rbEmailOutlook");
    QLabel* outlookText = AddChoice(layout, EmailOutlook,
                                    "Quorvane works with the mail folders on this computer that your mail program and "
                                    "sync tools keep, and sends through their Outbox.",
                                    "lblEmailOutlook");
    OutlookToolbar =
        Named(new QCheckBox("Add a Quorvane &Toolbar to Outlook (available after restart)"), "chkOutlookToolbar");
    auto* toolbarRow = new QHBoxLayout;
    toolbarRow->addSpacing(EmailOutlook->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                           EmailOutlook->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing));
    toolbarRow->addWidget(OutlookToolbar, 1);
    layout->addLayout(toolbarRow);
    // Offered where the desktop store's folders can be read, or where the user chose it before.
    const bool outlookOffered = Offers.Outlook || Loaded.StoredEmailSoftware == int(EmailSoftwareKind::Outlook);
    // setVisible(false) marks a control as hidden even while its page is not on screen, and
    // ShowChoices asks isHidden for that mark. isVisible would not do, as it is false for every
    // control of a page that is not shown.
    EmailOutlook->setVisible(outlookOffered);
    outlookText->setVisible(outlookOffered);
    OutlookToolbar->setVisible(outlookOffered);
    // UpdateControls keeps the box disabled in this case, and the tip tells the user why.
    if (!ToolbarHostInstalled())
        OutlookToolbar->setToolTip("The Quorvane toolbar add-in is not installed");
    EmailOther =
        Named(new QRadioButton("&Other E-mail Software (e.g. Windows Mail, Outlook Express, Eudora)"), "rbEmailOther");
    layout->addWidget(EmailOther);
    EmailSoftware = Named(new QComboBox, "cmbEmailSoftware");
    QStringList kinds;
    FillEmailSoftwareList(kinds, false, false);
    // The kinds arrive as numbers in text form. The number becomes the data of the item, and the
    // program is found again by that data and not by its row, so the order of the list does not
    // matter.
    for (const QString& kind : kinds)
        EmailSoftware->addItem(EmailSoftwareName(kind.toInt()), kind.toInt());
    auto* row = new QHBoxLayout;
    auto* label = Named(new QLabel("P&rogram:"), "lblEmailSoftware");
    label->setBuddy(EmailSoftware);
    row->addSpacing(EmailOther->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                    EmailOther->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing));
    row->addWidget(label);
    row->addWidget(EmailSoftware);
    row->addStretch(1);
    layout->addLayout(row);
    NoEmailSoftware = Wrapped("This computer has no e-mail program that takes messages from other programs, so "
                              "Quorvane sends and retrieves the mailing list's mail by itself.",
                              "lblNoEmailSoftware");
    layout->addWidget(NoEmailSoftware);
    layout->addStretch(1);

    // An exclusive group lets at most one button be checked, which the chain of tests in
    // ReadChoices relies on. The wizard is its parent because a QButtonGroup is not a widget, so
    // no layout would give it one.
    auto* group = new QButtonGroup(Wizard);
    group->addButton(EmailNone);
    group->addButton(EmailOutlook);
    group->addButton(EmailOther);
    // Offered where a mail program can take the messages, or where the user chose one before.
    const bool offered = Offers.EmailSoftware || EmailSoftware->findData(Loaded.StoredEmailSoftware) >= 0;
    EmailOther->setVisible(offered);
    label->setVisible(offered);
    EmailSoftware->setVisible(offered);
    // The explanation appears only when neither Outlook nor another program can be picked, which
    // leaves None as the one choice.
    NoEmailSoftware->setVisible(!offered && !outlookOffered);
    return Page("tab_2", layout);
}

QWidget* TdlgSetupWizard::Controls::BuildRetrievalPage()
{
    auto* layout = new QVBoxLayout;
    // Created without a caption: ShowEmailSoftwareChoices supplies the wording, which differs
    // between Outlook and other programs. It also sets the visibility anew, so the visibility
    // given at the end of this function is only a starting value.
    RetrieveEmail = Named(new QRadioButton, "rbRetrieveEmail");
    RetrieveEmailText = AddChoice(layout, RetrieveEmail, {}, "lblRetrieveEmail");
    RetrievePop = Named(new QRadioButton("Directly from a POP &Server (Requires Configuration)"), "rbRetrievePOP");
    AddChoice(layout, RetrievePop,
              "Quorvane logs on to the mailing list's own mailbox and processes the messages that arrive there. Use "
              "a mailbox that receives only the mailing list's mail.",
              "lblRetrievePOP");
    RetrieveNone = Named(new QRadioButton("&Do not automatically process messages"), "rbRetrieveNone");
    AddChoice(layout, RetrieveNone,
              "Subscriptions, removals and returned messages that arrive by e-mail are not processed; you add and "
              "remove members yourself.",
              "lblRetrieveNone");
    layout->addStretch(1);
    auto* group = new QButtonGroup(Wizard);
    for (QRadioButton* radio : {RetrieveEmail, RetrievePop, RetrieveNone})
        group->addButton(radio);
    RetrieveEmail->setVisible(Offers.EmailSoftwareRetrieval);
    RetrieveEmailText->setVisible(Offers.EmailSoftwareRetrieval);
    return Page("tabRetrieval", layout);
}

QWidget* TdlgSetupWizard::Controls::BuildOutlookFolderPage()
{
    auto* layout = new QVBoxLayout;
    auto* label = Wrapped("Which Outlook folder should be checked for mailing list messages:", "lblOLFolder");
    layout->addWidget(label);
    OutlookFolder = Named(new QComboBox, "cmbOutlookFolder");
    // Folder names can be long. Sizing the box by a minimum of 20 characters keeps the widest
    // entry from stretching the page.
    OutlookFolder->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    OutlookFolder->setMinimumContentsLength(20);
    label->setBuddy(OutlookFolder);
    const QString listFile = RecentFolderListFile(false);
    FillOutlookFolderCombo(OutlookFolder, Loaded.OutlookFolder, listFile, true);
    // activated is emitted for a choice by the user and not for changes made by code, so filling
    // the box does not reach this handler. The file name is captured by value because it is a
    // local variable.
    QObject::connect(OutlookFolder, &QComboBox::activated, Wizard,
                     [this, listFile] { OutlookFolderComboChange(OutlookFolder, listFile); });
    auto* select = Named(new QPushButton("&Select..."), "btnSelectFolder");
    QObject::connect(select, &QPushButton::clicked, Wizard, [this, listFile] {
        PromptForOutlookFolderInCombo(
            Wizard, "Select the Outlook folder that is checked for mailing list messages:", OutlookFolder, listFile);
    });
    auto* test = Named(new QPushButton("&Test Folder..."), "btnTestFolder");
    QObject::connect(test, &QPushButton::clicked, Wizard, [this] {
        // The test uses the folder now shown in the box, which need not have been stored yet.
        TestOutlookFolderConnection(ProgramMailStore(), GetOutlookFolderFromCombo(OutlookFolder), true);
    });
    auto* row = new QHBoxLayout;
    row->addWidget(OutlookFolder, 1);
    row->addWidget(select);
    row->addWidget(test);
    layout->addLayout(row);
    layout->addSpacing(Wizard->fontMetrics().height());
    layout->addWidget(Wrapped("Rules of your mail program or of your mail server can move the mailing list's "
                              "messages into a folder of their own as they arrive, away from the rest of your mail.",
                              "lblRules"));
    layout->addWidget(HelpLink("Setting rules in Outlook", "lnkRules", kRulesHelpTopic), 0, Qt::AlignLeft);
    layout->addStretch(1);
    return Page("tabOLFolder", layout);
}

QWidget* TdlgSetupWizard::Controls::BuildPopPage()
{
    auto* layout = new QVBoxLayout;
    PopFrame = Named(new TfraPOPSettings, "fraPOPSettings");
    // The stored options go into the frame first. ShowChoices calls SetPopSettings later, so the
    // account in the loaded choices has the last word.
    PopFrame->LoadGlobalPopOptions();
    layout->addWidget(PopFrame);
    auto* test = Named(new QPushButton("&Test Account..."), "btnTestAccount");
    QObject::connect(test, &QPushButton::clicked, Wizard, [this] { TestPopAccount(); });
    layout->addWidget(test, 0, Qt::AlignLeft);
    layout->addStretch(1);
    return Page("tabPOP", layout);
}

QWidget* TdlgSetupWizard::Controls::BuildSendingPage()
{
    auto* layout = new QVBoxLayout;
    // Caption and description stay empty until ShowEmailSoftwareChoices fills them in, as on the
    // retrieval page.
    SendEmail = Named(new QRadioButton, "rbSendEmail");
    SendEmailText = AddChoice(layout, SendEmail, {}, "lblSendEmail");
    SendSmtp = Named(new QRadioButton("Using my &ISP's SMTP Server (Requires configuration)"), "rbSendSMTP");
    AddChoice(layout, SendSmtp,
              "Your messages go through the outgoing mail server of your Internet provider or mail service, which "
              "you enter on the next page.",
              "lblSendSMTP");
    SendServer = Named(new QRadioButton("Using &Quorvane's SMTP Server (Requires configuration)"), "rbSendServer");
    AddChoice(layout, SendServer,
              "Quorvane delivers each message itself to the mail server of its recipient. Your Internet connection "
              "must allow outgoing connections to port 25.",
              "lblSendServer");
    SendNone = Named(new QRadioButton("Non&e"), "rbSendNone");
    AddChoice(layout, SendNone,
              "Quorvane sends nothing until you choose a way of sending under File > Options, Sending.", "lblSendNone");
    layout->addStretch(1);
    auto* group = new QButtonGroup(Wizard);
    for (QRadioButton* radio : {SendEmail, SendSmtp, SendServer, SendNone})
        group->addButton(radio);
    SendEmail->setVisible(Offers.EmailSoftware);
    SendEmailText->setVisible(Offers.EmailSoftware);
    return Page("tabSending", layout);
}

QWidget* TdlgSetupWizard::Controls::BuildSmtpPage()
{
    auto* form = new QFormLayout;
    SmtpServer = Named(new QLineEdit, "edtSMTPServer");
    SmtpServer->setPlaceholderText("smtp.example.com");
    form->addRow("SMTP &server:", SmtpServer);
    SmtpPort = Named(new QSpinBox, "spnSMTPPort");
    // A QSpinBox brings values into its range, so a loaded port of 0 would be shown, and read
    // back, as 1.
    SmtpPort->setRange(1, 65535);
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(SmtpPort);
    portRow->addStretch(1);
    auto* portLabel = Named(new QLabel("P&ort:"), "lblSMTPPort");
    portLabel->setBuddy(SmtpPort);
    form->addRow(portLabel, portRow);
    SmtpSecure = Named(new QCheckBox("Use a s&ecure connection (SSL)"), "chkSMTPSSL");
    form->addRow(SmtpSecure);
    SmtpLogon = Named(new QCheckBox("The server requires me to &log on"), "chkSMTPLogon");
    form->addRow(SmtpLogon);
    SmtpUser = Named(new QLineEdit, "edtSMTPUsername");
    SmtpUserLabel = Named(new QLabel("&User name:"), "lblSMTPUsername");
    SmtpUserLabel->setBuddy(SmtpUser);
    form->addRow(SmtpUserLabel, SmtpUser);
    SmtpPassword = Named(new QLineEdit, "edtSMTPPassword");
    SmtpPassword->setEchoMode(QLineEdit::Password);
    SmtpPasswordLabel = Named(new QLabel("Pass&word:"), "lblSMTPPassword");
    SmtpPasswordLabel->setBuddy(SmtpPassword);
    form->addRow(SmtpPasswordLabel, SmtpPassword);
    // The log-on fields follow the box, both after a click and when ShowSmtpSettings changes it.
    QObject::connect(SmtpLogon, &QCheckBox::toggled, Wizard, [this] { UpdateControls(); });

    // The mail program's accounts are those of msmtp: choosing one copies its server, but no password.
    SmtpFromAccount = Named(new QPushButton("Retrieve from Outlook &Account..."), "btnSMTPFromAccount");
    // Keeps Enter for the wizard's default button instead of opening the account menu.
    SmtpFromAccount->setAutoDefault(false);
    auto* accounts = Named(new QMenu(SmtpFromAccount), "popSMTPAccounts");
    // Read once while the page is built, so accounts added while the wizard is open do not appear
    // in the menu.
    const MsmtpConfiguration configuration = ReadMsmtpConfiguration();
    for (const MsmtpAccount& account : configuration.Accounts) {
        QAction* item = accounts->addAction(account.Name);
        item->setObjectName("actSMTPAccount_" + account.Name);
        // The settings are copied into the handler, because the configuration is a local variable
        // that ends with this function.
        QObject::connect(item, &QAction::triggered, Wizard, [this, smtp = account.Smtp] { ShowSmtpSettings(smtp); });
    }
    SmtpFromAccount->setMenu(accounts);
    SmtpFromAccount->setVisible(configuration.HasAccounts());

    auto* layout = new QVBoxLayout;
    layout->addWidget(Wrapped("Your Internet provider or mail service tells you the name of its outgoing (SMTP) mail "
                              "server, its port and whether you log on to it."));
    layout->addLayout(form);
    layout->addWidget(SmtpFromAccount, 0, Qt::AlignLeft);
    layout->addWidget(HelpLink("Obtaining your SMTP Settings", "lnkSMTPHelp", kSmtpHelpTopic), 0, Qt::AlignLeft);
    layout->addStretch(1);
    return Page("tabSMTP", layout);
}

QWidget* TdlgSetupWizard::Controls::BuildSendingOptionsPage()
{
    auto* form = new QFormLayout;
    SenderName = Named(new QLineEdit, "edtSenderName");
    form->addRow("Yo&ur name:", SenderName);
    ReplyAddress = Named(new QLineEdit, "edtReplyAddress");
    ReplyAddress->setPlaceholderText("list@example.com");
    form->addRow("&Reply e-mail address:", ReplyAddress);

    auto* layout = new QVBoxLayout;
    layout->addWidget(Wrapped("Your messages come from this name and address, and the members' replies go to it."));
    layout->addLayout(form);
    layout->addSpacing(Wizard->fontMetrics().height() / 2);
    Separate =
        Named(new QRadioButton("Send a &separate message to each contact (more professional)"), "rbSeparateMessages");
    Multiple =
        Named(new QRadioButton("Send messages with &multiple hidden addresses (much faster)"), "rbMultipleRecipients");
    layout->addWidget(Separate);
    layout->addWidget(Multiple);
    auto* group = new QButtonGroup(Wizard);
    group->addButton(Separate);
    group->addButton(Multiple);

    ToLabel = Named(new QLabel("Displayed \"&To\" address:"), "lblDefaultToAddress1");
    ToAddress = Named(new QLineEdit, "edtDefaultToAddress");
    ToLabel->setBuddy(ToAddress);
    Suggest = Named(new TLinkLabel("Suggest"), "lnkSuggest");
    Specify = Named(new TLinkLabel("Specify..."), "lnkSpecify");
    QObject::connect(Suggest, &TLinkLabel::Clicked, Wizard, [this] { SuggestToAddress(); });
    QObject::connect(Specify, &TLinkLabel::Clicked, Wizard, [this] { SpecifyToAddress(); });
    auto* toRow = new QHBoxLayout;
    // The same indent as in AddChoice, so that the address row and its explanation read as part of
    // the second choice.
    const int indent = Multiple->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                       Multiple->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
    toRow->addSpacing(indent);
    toRow->addWidget(ToLabel);
    toRow->addWidget(ToAddress, 1);
    toRow->addWidget(Suggest);
    toRow->addWidget(Specify);
    layout->addLayout(toRow);
    ToText = Wrapped("The members' addresses stay hidden: every message shows this address in its \"To\" field.",
                     "lblDefaultToAddress2");
    ToText->setContentsMargins(indent, 0, 0, 0);
    layout->addWidget(ToText);
    layout->addStretch(1);
    QObject::connect(Multiple, &QRadioButton::toggled, Wizard, [this] { UpdateControls(); });
    return Page("tabSendingOptions", layout);
}

QWidget* TdlgSetupWizard::Controls::BuildFinishPage()
{
    auto* layout = new QVBoxLayout;
    layout->addWidget(Wrapped("Quorvane is ready to run your mailing list."));
    layout->addWidget(Wrapped("Press Finish to keep your choices. You can change them at any time under File > "
                              "Options."));
    layout->addWidget(Wrapped("To see that your messages arrive, send yourself a test message now."));
    SendTest = Named(new QPushButton("Send &Test Email..."), "btnSendTest");
    QObject::connect(SendTest, &QPushButton::clicked, Wizard, [this] { SendTestMessage(); });
    layout->addWidget(SendTest, 0, Qt::AlignLeft);
    layout->addSpacing(Wizard->fontMetrics().height());
    layout->addWidget(HelpLink("Quick Start Guide", "lnkQuickStart", kQuickStartTopic), 0, Qt::AlignLeft);
    const QString community = BuildSettings::SupportUrl();
    if (!community.isEmpty()) {
        auto* forum = Named(new TLinkLabel("Quorvane User Community"), "lnkForum");
        QObject::connect(forum, &TLinkLabel::Clicked, Wizard, [community] { OpenWithDesktop(community); });
        layout->addWidget(forum, 0, Qt::AlignLeft);
    }
    layout->addStretch(1);
    return Page("tabFinish", layout);
}

// Installs the routing and registers the page. NextStep has to be in place before the step is
// moved into AddStep, while the id is known only afterwards. The function looks up the successor
// anew at each call, so a changed choice reroutes pages that were added long before.
void TdlgSetupWizard::Controls::AddPage(SetupPage page, WizardStep step)
{
    step.NextStep = [this, page] { return NextId(page); };
    Ids[page] = Wizard->AddStep(std::move(step));
}

// Returns the id of the page that follows under the present choices. A result of -1 tells QWizard
// that no page follows, which is the answer for the Finish page and also for a successor that has
// no entry in Ids.
int TdlgSetupWizard::Controls::NextId(SetupPage page) const
{
    if (page == SetupPage::Finish)
        return -1;
    const auto id = Ids.find(NextSetupPage(page, ReadChoices()));
    return id != Ids.end() ? id->second : -1;
}

// Overwrites all six fields, for the loaded choices as well as for an account picked from the
// menu. A password typed before is replaced by the one in the given settings, even if that is
// empty.
void TdlgSetupWizard::Controls::ShowSmtpSettings(const TSmtpSettings& smtp)
{
    SmtpServer->setText(smtp.Host);
    SmtpPort->setValue(smtp.Port);
    SmtpSecure->setChecked(smtp.UseSSL);
    // Only SmtpLogon ticks the box. Another method leaves it clear, and ReadChoices then takes the
    // method over from Loaded. A loaded SmtpLogon turns into None once the box is cleared.
    SmtpLogon->setChecked(smtp.Authentication == SmtpAuthentication::SmtpLogon);
    SmtpUser->setText(smtp.Username);
    SmtpPassword->setText(smtp.Password);
}

// Spreads one set of choices over the controls. The Outlook folder box is not among them, as it
// was filled from Loaded when its page was built.
void TdlgSetupWizard::Controls::ShowChoices(const SetupChoices& choices)
{
    EmailNone->setChecked(choices.EmailSoftware == int(EmailSoftwareKind::None));
    OutlookToolbar->setChecked(choices.OutlookToolbar);
    // A hidden button is not checked, so that no option is active which the user cannot see.
    // ReadChoices then falls back on the loaded kind.
    EmailOutlook->setChecked(choices.EmailSoftware == int(EmailSoftwareKind::Outlook) && !EmailOutlook->isHidden());
    // If the list does not contain the kind, both the box and its radio button are left alone.
    if (const int index = EmailSoftware->findData(choices.EmailSoftware); index >= 0) {
        EmailSoftware->setCurrentIndex(index);
        EmailOther->setChecked(!EmailOther->isHidden());
    }
    ShowEmailSoftwareChoices(choices);
    PopFrame->SetPopSettings(choices.Pop);

    ShowSmtpSettings(choices.Smtp);

    SenderName->setText(choices.Sender.Name);
    ReplyAddress->setText(choices.Sender.GetAddress());
    (choices.SeparateMessages ? Separate : Multiple)->setChecked(true);
    ToAddress->setText(choices.ToAddress);
    // setChecked sends no signal when the state stays the same, so the enabled states are worked
    // out once more here, after the last field is filled.
    UpdateControls();
}

// Adapts the retrieval and sending pages to the kind of e-mail software: first the wording, then
// the visibility, then the checked buttons. The order counts, because the e-mail options are
// checked only if they are not hidden. It runs for the loaded choices and again when the e-mail
// software page is validated.
void TdlgSetupWizard::Controls::ShowEmailSoftwareChoices(const SetupChoices& choices)
{
    const bool outlook = choices.EmailSoftware == int(EmailSoftwareKind::Outlook);
    RetrieveEmail->setText(outlook ? "From Microsoft &Outlook (Recommended)"
                                   : "From my &E-mail Software (Recommended)");
    RetrieveEmailText->setText(
        outlook ? "Quorvane will automatically process any relevant messages in an Outlook message folder"
                : "Quorvane will automatically process any relevant messages in your Inbox");
    SendEmail->setText(outlook ? "Using Microsoft &Outlook (Recommended)" : "Using my E-&mail Software (Recommended)");
    SendEmailText->setText(outlook ? "Quorvane will send messages from the Outlook Outbox"
                                   : "Quorvane will send messages from the Outbox of your e-mail software");
    // With None the two e-mail options are greyed out, yet they stay visible if this machine could
    // offer them with some program. With Offers.Outlook true and None chosen, for example, the
    // retrieval option is shown but cannot be picked.
    const bool kind = choices.EmailSoftware != int(EmailSoftwareKind::None);
    RetrieveEmail->setEnabled(kind);
    SendEmail->setEnabled(kind);
    // What a kind offers: Outlook the store's folders and its Outbox, another program its Inbox and its sending.
    const bool retrieval = kind ? EmailSoftwareRetrievalOffered(choices.EmailSoftware, Offers)
                                : Offers.EmailSoftwareRetrieval || Offers.Outlook;
    const bool sending = kind ? EmailSoftwareSendingOffered(choices.EmailSoftware, Offers)
                              : Offers.EmailSoftware || Offers.OutlookSending;
    RetrieveEmail->setVisible(retrieval);
    RetrieveEmailText->setVisible(retrieval);
    SendEmail->setVisible(sending);
    SendEmailText->setVisible(sending);

    // A choice that is not on offer here stays as it was, with none of the shown buttons checked.
    const auto check = [](QRadioButton* radio, bool on) {
        // Off is not passed on: in an exclusive group Qt ignores setChecked(false) on the checked
        // button, and only checking another one clears it.
        if (on)
            radio->setChecked(true);
    };
    check(RetrieveEmail, choices.Retrieval == SetupRetrieval::EmailSoftware && !RetrieveEmail->isHidden());
    check(RetrievePop, choices.Retrieval == SetupRetrieval::Pop);
    check(RetrieveNone, choices.Retrieval == SetupRetrieval::None);
    check(SendEmail, choices.Sending == SetupSending::EmailSoftware && !SendEmail->isHidden());
    check(SendSmtp, choices.Sending == SetupSending::Smtp);
    check(SendServer, choices.Sending == SetupSending::BuiltInServer);
    check(SendNone, choices.Sending == SetupSending::None);
}

// Starts from Loaded and replaces what the controls can tell, so a group with no button checked
// keeps the loaded value. If Loaded.Retrieval is EmailSoftware but that option is hidden, no
// retrieval button is checked at first and EmailSoftware comes back unchanged. The function alters
// no control, which lets the routing, the caption, the test message and Finish call it freely.
SetupChoices TdlgSetupWizard::Controls::ReadChoices() const
{
    SetupChoices choices = Loaded;
    if (EmailNone->isChecked())
        choices.EmailSoftware = int(EmailSoftwareKind::None);
    else if (EmailOutlook->isChecked())
        choices.EmailSoftware = int(EmailSoftwareKind::Outlook);
    else if (EmailOther->isChecked())
        choices.EmailSoftware = EmailSoftware->currentData().toInt();
    choices.OutlookToolbar = OutlookToolbar->isChecked();

    if (RetrieveNone->isChecked())
        choices.Retrieval = SetupRetrieval::None;
    else if (RetrievePop->isChecked())
        choices.Retrieval = SetupRetrieval::Pop;
    else if (RetrieveEmail->isChecked())
        choices.Retrieval = SetupRetrieval::EmailSoftware;
    choices.Pop = PopFrame->GetPopSettings();
    // An index of -1 means that nothing is selected, and the loaded folder is kept.
    if (OutlookFolder->currentIndex() >= 0)
        choices.OutlookFolder = GetOutlookFolderFromCombo(OutlookFolder);

    if (SendNone->isChecked())
        choices.Sending = SetupSending::None;
    else if (SendSmtp->isChecked())
        choices.Sending = SetupSending::Smtp;
    else if (SendServer->isChecked())
        choices.Sending = SetupSending::BuiltInServer;
    else if (SendEmail->isChecked())
        choices.Sending = SetupSending::EmailSoftware;

    choices.Smtp.Host = SmtpServer->text().trimmed();
    choices.Smtp.Port = SmtpPort->value();
    choices.Smtp.UseSSL = SmtpSecure->isChecked();
    // A log-on through the POP server is kept, as the wizard has no box for it.
    if (SmtpLogon->isChecked())
        choices.Smtp.Authentication = SmtpAuthentication::SmtpLogon;
    else if (choices.Smtp.Authentication == SmtpAuthentication::SmtpLogon)
        choices.Smtp.Authentication = SmtpAuthentication::None;
    choices.Smtp.Username = SmtpUser->text().trimmed();
    // The server and user names are trimmed of blanks around them, but the password is taken as
    // typed, since a blank can be part of it.
    choices.Smtp.Password = SmtpPassword->text();

    choices.Sender = MakeSmtpAddress(ReplyAddress->text().trimmed(), SenderName->text().trimmed());
    choices.SeparateMessages = Separate->isChecked();
    choices.ToAddress = ToAddress->text().trimmed();
    return choices;
}

// Sets the enabled states that depend on other controls, and then the caption, because a choice
// can also change the number of steps. Everything is derived from the controls, so repeated calls
// give the same result, but the pages must exist.
void TdlgSetupWizard::Controls::UpdateControls()
{
    EmailSoftware->setEnabled(EmailOther->isChecked());
    // The box needs both conditions: Outlook is the chosen program and the toolbar add-in is
    // installed.
    OutlookToolbar->setEnabled(EmailOutlook->isChecked() && ToolbarHostInstalled());
    const bool logon = SmtpLogon->isChecked();
    for (QWidget* widget : std::initializer_list<QWidget*>{SmtpUserLabel, SmtpUser, SmtpPasswordLabel, SmtpPassword})
        widget->setEnabled(logon);
    const bool hidden = Multiple->isChecked();
    for (QWidget* widget : std::initializer_list<QWidget*>{ToLabel, ToAddress, Suggest, Specify, ToText})
        widget->setEnabled(hidden);
    UpdateCaption();
}

void TdlgSetupWizard::Controls::UpdateCaption()
{
    // While the wizard has no current page, as during construction, CurrentPage answers Intro, and
    // the function returns below without reading any choice.
    const SetupPage page = Wizard->CurrentPage();
    if (page == SetupPage::Intro) {
        Wizard->setWindowTitle("Welcome to Quorvane");
        return;
    }
    // Number and count depend on the present choices, so the total can change while the user picks
    // options. A Number of 2 and a Count of 6 read "Step 2 of 6".
    const SetupStep step = SetupStepOf(page, ReadChoices());
    Wizard->setWindowTitle(Format("Quorvane Setup Wizard (Step %d of %d)", step.Number, step.Count));
    // A sending method of 0 leaves nothing to send a test with, so the button is hidden until
    // another choice brings it back.
    if (QAbstractButton* send = SendTest)
        send->setVisible(SendingMethodOf(ReadChoices()) != 0);
}

void TdlgSetupWizard::Controls::SuggestToAddress()
{
    const QString reply = ReplyAddress->text().trimmed();
    // Only the presence of an @ is checked. Text without one, such as an empty field, leads to the
    // message instead of a suggestion.
    if (!reply.contains(u'@')) {
        ShowInformation("Specify your Reply Email Address first");
        return;
    }
    ToAddress->setText(MakeSmtpAddress(reply, "Mailing List Members").GetDisplayText());
}

void TdlgSetupWizard::Controls::SpecifyToAddress()
{
    const QString current = ToAddress->text().trimmed();
    // The dialog starts with the address already entered, or with the reply address and a general
    // name if the field is empty. Cancelling it leaves the field as it was.
    TSmtpAddress address = current.isEmpty()
                               ? MakeSmtpAddress(ReplyAddress->text().trimmed(), "Mailing List Recipients")
                               : TextToSmtpAddress(current);
    if (AskEmailAddress(Wizard,
                        "Specify the address that appears in the To field when you send messages to your mailing "
                        "list:",
                        address))
        ToAddress->setText(address.GetDisplayText());
}

void TdlgSetupWizard::Controls::TestPopAccount()
{
    // The test takes account and time-out from the frame as typed, and runs only if the frame
    // accepts its contents.
    if (PopFrame->ValidateSettings(false))
        TestPopConnection(Wizard, PopFrame->GetPopSettings(), PopFrame->GetPopTimeOut());
}

void TdlgSetupWizard::Controls::SendTestMessage()
{
    // The profile is made from the choices on screen, so a test can be sent from the last page
    // before Finish has stored them.
    const TSendingProfile profile = SetupProfile(ReadChoices());
    AddToDebugLog("SetupWizard", "Test message with %s", profile.GetProfileName());
    CreatedmMailSend();
    SendProfileTestMessage(profile);
}

// Serves as the validation of the last page, so a result of false keeps the wizard open there.
bool TdlgSetupWizard::Controls::Finish()
{
    const SetupChoices choices = ReadChoices();
    // The options of the frame are written from here only when POP retrieval is the final choice,
    // and not when the user merely tried that page and went back to another way.
    if (choices.Retrieval == SetupRetrieval::Pop)
        PopFrame->SaveGlobalPopOptions();
    Finished = FinishSetup(choices);
    return Finished;
}

TdlgSetupWizard::TdlgSetupWizard(QWidget* owner, bool firstRun, const SetupOffers& offers)
    : WizardFrame(owner, "Setup Wizard", PictureIcon(kWizardPicture)), d(std::make_unique<Controls>())
{
    setObjectName("dlgSetupWizard");
    // Wizard, Offers and Loaded have to be set before the pages are built: the Build functions
    // connect to the first and use the other two to decide what to show.
    d->Wizard = this;
    d->Offers = offers;
    d->Loaded = LoadSetupChoices(firstRun, offers);
    setButtonText(QWizard::BackButton, "&Previous");
    setButtonText(QWizard::NextButton, "&Next");
    setButtonText(QWizard::FinishButton, "&Finish");
    setButtonText(QWizard::CancelButton, "Cancel");
    setOption(QWizard::HaveHelpButton);
    setButtonText(QWizard::HelpButton, "&Help");
    button(QWizard::HelpButton)->setObjectName("btnHelp");
    connect(this, &QWizard::helpRequested, this, [this] { ShowHelpTopic(this, kWizardHelpTopic); });

    // The handlers below capture this plain pointer, which is valid only as long as d. The
    // destructor therefore cuts their connections before d goes.
    Controls* c = d.get();
    c->AddPage(SetupPage::Intro, {.Title = "Welcome To Quorvane", .Content = c->BuildIntroPage()});
    c->AddPage(SetupPage::EmailSoftware, {.Title = "E-mail Software Integration",
                                          .SubTitle = "The e-mail program that Quorvane works with",
                                          .Content = c->BuildEmailSoftwarePage(),
                                          .Validate = [c] {
                                              // AdjustToEmailSoftware alters only this local copy.
                                              // Showing the copy puts its retrieval and sending
                                              // into the buttons of the later pages, from which
                                              // ReadChoices, and with it the route, takes them.
                                              // The page itself is always accepted.
                                              SetupChoices choices = c->ReadChoices();
                                              AdjustToEmailSoftware(choices, c->Offers);
                                              c->ShowEmailSoftwareChoices(choices);
                                              return true;
                                          }});
    c->AddPage(SetupPage::Retrieval, {.Title = "Mailing List Message Retrieval",
                                      .SubTitle = "Where Quorvane picks up the mail that your mailing list receives",
                                      .Content = c->BuildRetrievalPage()});
    c->AddPage(SetupPage::OutlookFolder, {.Title = "Mailing List Folder in Outlook",
                                          .SubTitle = "The mail folder that receives your mailing list's mail",
                                          .Content = c->BuildOutlookFolderPage()});
    c->AddPage(SetupPage::PopServer, {.Title = "POP Server Settings",
                                      .SubTitle = "The mailbox that receives your mailing list's mail",
                                      .Content = c->BuildPopPage(),
                                      .Validate = [c] { return c->PopFrame->ValidateSettings(true); }});
    c->AddPage(SetupPage::Sending, {.Title = "Sending Messages",
                                    .SubTitle = "How Quorvane sends your messages",
                                    .Content = c->BuildSendingPage()});
    c->AddPage(SetupPage::SmtpServer, {.Title = "SMTP Server Settings",
                                       .SubTitle = "The server that your messages go out through",
                                       .Content = c->BuildSmtpPage(),
                                       .Validate = [c] { return ConfirmSmtpServer(c->SmtpServer->text()); }});
    c->AddPage(SetupPage::SendingOptions, {.Title = "Sending Options",
                                           .SubTitle = "Who your messages come from, and how they are addressed",
                                           .Content = c->BuildSendingOptionsPage(),
                                           .Validate = [c] {
                                               SetupChoices choices = c->ReadChoices();
                                               if (!ConfirmSendingOptions(choices))
                                                   return false;
                                               // The address goes back into its field, since later
                                               // readers take it from there and not from this local
                                               // copy.
                                               c->ToAddress->setText(choices.ToAddress);
                                               return true;
                                           }});
    c->AddPage(SetupPage::Finish,
               {.Title = "Finish", .Content = c->BuildFinishPage(), .Validate = [c] { return c->Finish(); }});

    // Reaches the radio buttons of all pages at once. findChildren sees only what exists already,
    // so the loop has to follow the last AddPage.
    for (QRadioButton* radio : findChildren<QRadioButton*>())
        connect(radio, &QRadioButton::toggled, this, [c] { c->UpdateControls(); });
    connect(this, &QWizard::currentIdChanged, this, [c] { c->UpdateCaption(); });
    c->ShowChoices(c->Loaded);
    // The introduction belongs to a first run; a later run starts at the e-mail software page.
    setStartId(c->Ids[firstRun ? SetupPage::Intro : SetupPage::EmailSoftware]);
    // The window size follows the font: an M that is 10 pixels wide gives 600 by 350.
    const int em = fontMetrics().horizontalAdvance('M');
    resize(em * 60, em * 35);
}

// Defined where Controls is a complete type, as the unique_ptr needs that to delete it. The member
// d is destroyed right after this body, while the child widgets live on until the base class
// deletes them, and a signal sent in between would run a handler on a pointer that is no longer
// valid.
TdlgSetupWizard::~TdlgSetupWizard()
{
    // The controls go after the choices that their handlers read: nothing they signal on the way out may reach them.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
    // The loop covers the children only. This call cuts the wizard's own signals, such as
    // currentIdChanged, from its own handlers; lambdas are included because the wizard is their
    // context object.
    disconnect(this);
}

SetupChoices TdlgSetupWizard::CurrentChoices() const
{
    return d->ReadChoices();
}

// Searches Ids for the current id. Before the wizard has started, currentId is -1, which matches
// no entry, and the answer is Intro.
SetupPage TdlgSetupWizard::CurrentPage() const
{
    for (const auto& [page, id] : d->Ids)
        if (id == currentId())
            return page;
    return SetupPage::Intro;
}

// Asks only if no kind of e-mail software had been chosen before and Finish has not succeeded.
// Declining returns without calling the base class, so the wizard stays open. In the other cases
// it closes without a question.
void TdlgSetupWizard::reject()
{
    // Until a set-up was finished the program knows of no e-mail software, and the wizard comes back next time.
    if (!d->Finished && d->Loaded.StoredEmailSoftware == int(EmailSoftwareKind::NotChosen) &&
        !Confirm("Are you sure you want to cancel the setup of Quorvane?"))
        return;
    WizardFrame::reject();
}

// Returns true only if the wizard was finished; cancelling it and an unattended run both give
// false.
bool SetUpWizard(bool firstRun)
{
    AddToDebugLog("SetUpWizard", "Start (%d)", firstRun ? 1 : 0);
    // In an unattended run nobody could answer the wizard and exec would wait without end, so the
    // prompt is logged as cancelled.
    if (RunIsUnattended()) {
        LogUnseenPrompt("The set-up wizard: the settings are not complete", "Cancel");
        return false;
    }
    HideSplashScreen();
    // The wizard offers the mail program only where its classes are defined.
    CheckOutlookClassDefinitions(ProgramMailStore());
    // Declared before the wizard and therefore destroyed after it, so the bracket spans the whole
    // life of the dialog.
    const DialogBracket bracket;
    // An open modal dialog blocks the windows behind it, so the wizard has to belong to that
    // dialog if there is one. Otherwise the active window serves, which may be null.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    TdlgSetupWizard wizard(owner, firstRun);
    const bool finished = wizard.exec() == QDialog::Accepted;
    AddToDebugLog("SetUpWizard", finished ? "Finished" : "Cancelled");
    return finished;
}
