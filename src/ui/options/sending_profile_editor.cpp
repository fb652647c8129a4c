/*
 * Runs the dialog that creates or edits one sending profile, as a wizard with checked steps or as
 * a tabbed editor. A loaded profile goes to m_base, the starting copy, and to m_io, the record
 * that the binding sets load into the controls and save from them. BuildProfile starts again from
 * m_base, saves the controls over it and adds the parts that are not bound. UpdateControls derives
 * names, visibility and enabling from the current choices after nearly every change. m_loading
 * marks filling by code, so that handlers then neither rebuild the profile nor move the port.
 */
#include "ui/options/sending_profile_editor.h"

#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/prompts.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/text.h"
#include "members/request_checks.h"
#include "platform/program_state.h"
#include "sending/all_sending_profiles.h"
#include "sending/profile_check.h"
#include "ui/controls/ask_email_dialog.h"
#include "ui/controls/help_viewer.h"
#include "ui/options/amazon_settings_frame.h"
#include "ui/options/pop_settings_frame.h"
#include "ui/options/signature_editor_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// SslToggled exchanges this port and kSmtpsPort; any other port is taken as the user's own choice.
constexpr int kSmtpPort = 25;
// Stands at index 0 of the account combo and means an empty SendUsingAccount in the profile.
const QString kDefaultAccountItem = QStringLiteral("< Default Outlook Account >");

// Asked once, while the method page is made, so a changed setting shows in the next dialog and not
// in one already open.
bool EmailSoftwareIsMailProgram()
{
    return Instance<TEmailSoftwareSetting>().Kind() == EmailSoftwareKind::Outlook;
}
constexpr int kSmtpsPort = 465;

/// The defaults of the Amazon SMTP page: the SMTP endpoint of the US East (N. Virginia) region, over TLS.
constexpr char kAmazonSmtpHost[] = "email-smtp.us-east-1.amazonaws.com";
// Port 465 expects TLS from the first byte, which is why the reset also ticks the SSL box.
constexpr int kAmazonSmtpPort = 465;
constexpr int kAmazonSmtpTimeOut = 60;

/// Amazon's SMTP servers are named in the domain of its web services.
bool IsAmazonHost(const QString& host)
{
    // The text may stand anywhere in the name and in any case, so
    // "Email-SMTP.eu-west-1.AmazonAWS.com" counts and an empty host does not. LoadProfile uses the
    // answer to decide which of the two SMTP pages a record fills.
    return host.contains("amazonaws.com", Qt::CaseInsensitive);
}

// Accepts all three line endings. "\r\n" is tried first in the pattern, so "a\r\nb" gives two
// lines and not an empty third one between them.
QStringList LinesOf(const QString& text)
{
    // Splitting an empty text would give one empty line; no lines at all is the wanted answer.
    if (text.isEmpty())
        return {};
    return text.split(QRegularExpression("\r\n|\n|\r"));
}

QLabel* MakeNote(const QString& text, QWidget* parent, const char* name = nullptr)
{
    auto* label = new QLabel(text, parent);
    if (name)
        label->setObjectName(name);
    // A wrapped label's height depends on its width, which is why FitHeight has to ask the layout
    // for a height at a given width.
    label->setWordWrap(true);
    return label;
}

QSpinBox* MakeSpin(QWidget* parent, const char* name, int minimum, int maximum)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    // QSpinBox clamps what it is given to this range: a time-out of 0 set on a range of 1 to 3600
    // shows as 1, and 1 is what is read back.
    spin->setRange(minimum, maximum);
    spin->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return spin;
}

// Runs the dialog modally and returns true if it was accepted. On Cancel the profile keeps the
// value it had on entry.
bool RunEditor(TSendingProfile& profile, bool creating)
{
    // The owner is whichever window is active, so an editor opened from another dialog stands
    // above it.
    TdlgSendingProfileEdit dialog(creating, QApplication::activeWindow());
    dialog.LoadProfile(profile, true);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // True also stores the program-wide switches that the dialog shows, which belong to no single
    // profile.
    profile = dialog.BuildProfile(true);
    // The accepted reply address becomes the default for the program. A profile without one, as
    // with an Outlook account that is not overridden, leaves the default alone.
    if (profile.Sender.HasAddress())
        Instance<TSendingProfiles>().DefaultEmailAddress = profile.Sender;
    return true;
}

}  // namespace

// Takes a plain number, so 0 or an unlisted method falls through to the general mail icon. Both
// ways into Amazon SES share one icon, as they share one radio button.
QIcon SendingMethodIcon(int method)
{
    switch (method) {
    case MethodNumber(SendingMethod::DefaultEmailSoftware): return QIcon::fromTheme("internet-mail");
    case MethodNumber(SendingMethod::Outlook): return QIcon::fromTheme("mail-folder-outbox");
    case MethodNumber(SendingMethod::Smtp): return QIcon::fromTheme("network-server");
    case MethodNumber(SendingMethod::BuiltInSmtpServer): return QIcon::fromTheme("mail-send");
    case MethodNumber(SendingMethod::AmazonSes):
    case MethodNumber(SendingMethod::AmazonSmtp): return QIcon::fromTheme("applications-internet");
    case MethodNumber(SendingMethod::TestSender): return QIcon::fromTheme("document-save");
    default: return QIcon::fromTheme("mail-message");
    }
}

// Making the form

TdlgSendingProfileEdit::TdlgSendingProfileEdit(bool creating, QWidget* owner) : QDialog(owner), m_creating(creating)
{
    // The order of the steps below counts: pages and buttons first, then the menus and lists, then
    // the bindings, and the page-change signal last, because UpdateControls reaches into all of
    // these.
    setObjectName("dlgSendingProfileEdit");
    setWindowTitle(creating ? "Create Sending Profile" : "Edit Sending Profile");
    setSizeGripEnabled(true);

    lblHeading = new QLabel(this);
    lblHeading->setObjectName("lblHeading");
    QFont headingFont = lblHeading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.25);
    lblHeading->setFont(headingFont);

    pgcWizard = new QTabWidget(this);
    pgcWizard->setObjectName("pgcWizard");
    // The page constants are used as tab indexes, and both tables in UpdateHeading follow the same
    // order, so a page that is added or moved here has to be moved there too.
    pgcWizard->addTab(MakeDetailsPage(), "Details");
    pgcWizard->addTab(MakeMethodPage(), "Sending Method");
    pgcWizard->addTab(MakeSmtpPage(), "SMTP Settings");
    pgcWizard->addTab(MakeServerPage(), "Server Settings");
    pgcWizard->addTab(MakeAmazonApiPage(), "Amazon Settings");
    pgcWizard->addTab(MakeAmazonSmtpPage(), "Amazon Settings");
    if (creating) {
        // The wizard moves only by its own buttons, which check each page.
        pgcWizard->tabBar()->hide();
        // Hiding the tab bar does not switch off the page keys of QTabWidget, such as Ctrl+Tab;
        // eventFilter swallows those.
        pgcWizard->installEventFilter(this);
    }

    const auto button = [this](const QString& caption, const char* name) {
        auto* made = new QPushButton(caption, this);
        made->setObjectName(name);
        // Push buttons in a QDialog are auto-default, so the focused one would take the Enter key.
        // With that off, Enter goes to the one button set as default.
        made->setAutoDefault(false);
        return made;
    };
    btnSendTest = button("Send Test Email...", "btnSendTest");
    btnCopySettings = button("Copy Settings", "btnCopySettings");
    btnPrevious = button("< &Previous", "btnPrevious");
    btnNext = button("&Next >", "btnNext");
    btnFinish = button("&Finish", "btnFinish");
    btnOK = button("OK", "btnOK");
    btnCancel = button("Cancel", "btnCancel");
    btnHelp = button("&Help", "btnHelp");
    // The wizard has Previous, Next and Finish, the editor has OK. UpdateControls later shows
    // either Next or Finish, depending on the page.
    btnPrevious->setVisible(creating);
    btnNext->setVisible(creating);
    btnFinish->setVisible(creating);
    btnOK->setVisible(!creating);
    (creating ? btnNext : btnOK)->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnSendTest);
    buttons->addWidget(btnCopySettings);
    buttons->addStretch(1);
    for (QPushButton* each : {btnPrevious, btnNext, btnFinish, btnOK, btnCancel, btnHelp})
        buttons->addWidget(each);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addWidget(pgcWizard, 1);
    layout->addLayout(buttons);

    m_profileMenu = new QMenu(this);
    m_profileMenu->setObjectName("popCopyProfile");
    m_smtpMenu = new QMenu(this);
    m_smtpMenu->setObjectName("popCopySmtp");
    // The menus must exist by now: the first item added to the account combo moves its index from
    // -1 to 0, which calls UpdateControls, and that dereferences a copy menu. The accounts in turn
    // must be read before BuildCopyMenus lists them.
    FillAccounts();
    BuildCopyMenus();
    FillLastAttemptCombo(0);
    // Binds after the pages are made, since the bindings take the controls as they are at this
    // point.
    BindControls();
    // The SMTP page starts from a new server's defaults: a profile on an Amazon server never fills it.
    m_smtpBindings.Load();

    // Connected after the tabs are added, because adding the first one already changes the current
    // index. The Amazon frame gets the address from the Details page each time its own page opens,
    // as it may have changed since.
    connect(pgcWizard, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == kAmazonApi)
            fraAmazonSettings->SetReplyAddress(ReplyAddress());
        UpdateControls();
    });
    connect(btnPrevious, &QPushButton::clicked, this, [this] { Navigate(false); });
    connect(btnNext, &QPushButton::clicked, this, [this] { Navigate(true); });
    // Finish does the same as Next: Navigate accepts the dialog from the Details page, and that is
    // the page on which UpdateControls shows Finish.
    connect(btnFinish, &QPushButton::clicked, this, [this] { Navigate(true); });
    connect(btnOK, &QPushButton::clicked, this, &TdlgSendingProfileEdit::TryAccept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(this, "index22.htm"); });
    connect(btnSendTest, &QPushButton::clicked, this, &TdlgSendingProfileEdit::SendTestEmail);
    connect(btnCopySettings, &QPushButton::clicked, this, [this] {
        // The menu is picked at the click: the SMTP page offers the Outlook accounts as well as
        // the profiles, the other pages only the profiles.
        QMenu& menu = CopyMenu(ActivePage() == kSmtp);
        menu.popup(btnCopySettings->mapToGlobal(QPoint(0, btnCopySettings->height())));
    });
    resize(720, 560);
}

TdlgSendingProfileEdit::~TdlgSendingProfileEdit() = default;

QWidget* TdlgSendingProfileEdit::MakeDetailsPage()
{
    // Made without a parent; addTab in the constructor hands the page to the tab widget, which
    // then owns it.
    auto* page = new QWidget;
    page->setObjectName("tabDetails");
    edtProfileName = new QLineEdit(page);
    edtProfileName->setObjectName("edtProfileName");
    // textEdited comes from typing and not from setText, so the names that UpdateControls writes
    // leave automatic naming on, while the first typed character ends it.
    connect(edtProfileName, &QLineEdit::textEdited, this, [this] { m_automaticName = false; });

    lblSpecifyAddress = new QLabel("Specify your name and email address:", page);
    lblSpecifyAddress->setObjectName("lblSpecifyAddress");
    chkOverrideSender = new QCheckBox("&Override my Outlook address with the following:", page);
    chkOverrideSender->setObjectName("chkOverrideSender");
    connect(chkOverrideSender, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    lblCustomAddressNote = MakeNote({}, page, "lblCustomAddressNote");
    // The change signal also comes from code, so filling the list and loading a profile both reach
    // UpdateControls.
    cmbOutlookAccount = new QComboBox(page);
    cmbOutlookAccount->setObjectName("cmbOutlookAccount");
    connect(cmbOutlookAccount, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
    edtFromName = new QLineEdit(page);
    edtFromName->setObjectName("edtFromName");
    edtFromAddress = new QLineEdit(page);
    edtFromAddress->setObjectName("edtFromAddress");
    // An automatic profile name is rebuilt after each keystroke here. Code that sets these fields
    // with setText sends no textEdited and has to call UpdateControls itself, as
    // SupplyReplyAddress does.
    for (QLineEdit* edit : {edtFromName, edtFromAddress})
        connect(edit, &QLineEdit::textEdited, this, [this] { UpdateControls(); });

    memSignature = new QPlainTextEdit(page);
    memSignature->setObjectName("memSignature");
    memSignature->setTabChangesFocus(true);
    btnEditSignature = new QPushButton("&Edit...", page);
    btnEditSignature->setObjectName("btnEditSignature");
    btnEditSignature->setAutoDefault(false);
    connect(btnEditSignature, &QPushButton::clicked, this, &TdlgSendingProfileEdit::EditSignature);

    auto* form = new QFormLayout;
    auto* lblName = new QLabel("Profile &Name:", page);
    lblName->setBuddy(edtProfileName);
    form->addRow(lblName, edtProfileName);

    auto* account = new QGroupBox("Outlook Account", page);
    account->setObjectName("grpOutlookAccount");
    // Kept as a member because UpdateControls shows the box only while Outlook is the chosen
    // method.
    grpOutlookAccount = account;
    auto* accountForm = new QFormLayout(account);
    auto* lblAccount = new QLabel("Send &using:", account);
    lblAccount->setBuddy(cmbOutlookAccount);
    accountForm->addRow(lblAccount, cmbOutlookAccount);

    auto* sender = new QGroupBox("Reply Address", page);
    sender->setObjectName("grpReplyAddress");
    auto* senderForm = new QFormLayout(sender);
    // The controls made on the page move into the group box when its layout takes them, so they
    // are shown and enabled along with the box.
    senderForm->addRow(lblSpecifyAddress);
    senderForm->addRow(chkOverrideSender);
    auto* lblFromName = new QLabel("N&ame:", sender);
    // UpdateControls finds this label and lblFromAddress by their object names and uses the result
    // without a test, so a name changed here must be changed there as well.
    lblFromName->setObjectName("lblFromName");
    lblFromName->setBuddy(edtFromName);
    senderForm->addRow(lblFromName, edtFromName);
    auto* lblFromAddress = new QLabel("E-mail &Address:", sender);
    lblFromAddress->setObjectName("lblFromAddress");
    lblFromAddress->setBuddy(edtFromAddress);
    senderForm->addRow(lblFromAddress, edtFromAddress);
    senderForm->addRow(lblCustomAddressNote);

    auto* signature = new QGroupBox("Signature", page);
    signature->setObjectName("grpSignature");
    auto* signatureLayout = new QGridLayout(signature);
    auto* lblSignature = new QLabel("&Signature:", signature);
    lblSignature->setBuddy(memSignature);
    signatureLayout->addWidget(lblSignature, 0, 0, 1, 2);
    signatureLayout->addWidget(memSignature, 1, 0);
    auto* signatureButtons = new QVBoxLayout;
    signatureButtons->addWidget(btnEditSignature);
    signatureButtons->addStretch(1);
    signatureLayout->addLayout(signatureButtons, 1, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(account);
    layout->addWidget(sender);
    layout->addWidget(signature, 1);
    return page;
}

QWidget* TdlgSendingProfileEdit::MakeMethodPage()
{
    auto* page = new QWidget;
    page->setObjectName("tabSendMethod");
    lblMethodHeading = new QLabel("How do you want to send your messages?", page);
    lblMethodHeading->setObjectName("lblMethodHeading");
    QFont bold = lblMethodHeading->font();
    bold.setBold(true);
    lblMethodHeading->setFont(bold);
    // Lets eventFilter see the clicks on the heading that bring up the test panel.
    lblMethodHeading->installEventFilter(this);

    // Qt keeps radio buttons exclusive by themselves only among siblings. Each one here sits in a
    // panel of its own, so the group is what allows a single choice.
    m_methods = new QButtonGroup(this);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(lblMethodHeading);
    // Builds one method's panel and returns its radio button. The button's parent widget is the
    // panel, which the lines below use to hide a whole method and GetSelectedMethod uses to see
    // whether it is hidden.
    const auto panel = [&](const char* name, const char* radioName, const QString& caption, int method,
                           const QStringList& lines) {
        auto* box = new QWidget(page);
        box->setObjectName(name);
        auto* grid = new QGridLayout(box);
        grid->setContentsMargins(4, 4, 4, 4);
        auto* picture = new QLabel(box);
        picture->setPixmap(SendingMethodIcon(method).pixmap(32, 32));
        picture->setAlignment(Qt::AlignTop);
        // The picture spans the caption row and one row for each line of text: three lines make
        // four rows.
        grid->addWidget(picture, 0, 0, lines.size() + 1, 1);
        auto* radio = new QRadioButton(caption, box);
        radio->setObjectName(radioName);
        QFont radioFont = radio->font();
        radioFont.setBold(true);
        radio->setFont(radioFont);
        grid->addWidget(radio, 0, 1);
        int row = 1;
        for (const QString& line : lines) {
            auto* note = MakeNote(line, box);
            note->setContentsMargins(20, 0, 0, 0);
            grid->addWidget(note, row++, 1);
        }
        grid->setColumnStretch(1, 1);
        // The method number doubles as the button's ID in the group, and GetSelectedMethod reads
        // it back from there.
        m_methods->addButton(radio, method);
        // clicked is not sent when code checks a button, so callers of SelectMethod run
        // UpdateControls themselves, as LoadProfile does.
        connect(radio, &QRadioButton::clicked, this, [this] { UpdateControls(); });
        layout->addWidget(box);
        return radio;
    };
    rbMAPI = panel("pnlMAPI", "rbMAPI", "Send with my default e-mail software (using MAPI)",
                   MethodNumber(SendingMethod::DefaultEmailSoftware),
                   {"Your default e-mail software is used to create and send your messages (you can specify your "
                    "e-mail software in your desktop's settings for preferred applications)",
                    "Advantages: Does not require configuration", "Disadvantages: Does not support HTML messages"});
    rbOutlook = panel("pnlOutlook", "rbOutlook", "Send with Microsoft Outlook", MethodNumber(SendingMethod::Outlook),
                      {"QVN integrates with Microsoft Outlook to create and send your messages (from the Outlook "
                       "Outbox)",
                       "Advantages: Does not require configuration", "Disadvantages: Only works with Outlook"});
    // The mail program's panel stands in place of the default e-mail software's when it is the e-mail software.
    const bool mailProgram = EmailSoftwareIsMailProgram();
    rbMAPI->parentWidget()->setVisible(!mailProgram);
    // If Outlook is the e-mail software but its method is not available, neither of the two panels
    // shows. A stored choice of a hidden panel then counts as no choice in GetSelectedMethod.
    rbOutlook->parentWidget()->setVisible(mailProgram &&
                                          IsSendingMethodAvailable(MethodNumber(SendingMethod::Outlook)));
    rbSMTP = panel("pnlSMTP", "rbSMTP", "Send via a Mail Server (using SMTP)", MethodNumber(SendingMethod::Smtp),
                   {"QVN connects to the mail server of your company or ISP to deliver your messages",
                    "Advantages: Fastest delivery", "Disadvantages: Need to specify your SMTP settings"});
    rbServer = panel("pnlServer", "rbServer", "Send directly to recipients (using QVN's Internal SMTP Server)",
                     MethodNumber(SendingMethod::BuiltInSmtpServer),
                     {"QVN will use its own internal mail server to send messages directly to the mailbox of "
                      "recipients.  Your ISP or company's mail server is not used",
                      "Advantages: Does not use your ISP's mail server"});
    // One choice for both ways into the service; GetSelectedMethod tells them apart.
    rbAmazon =
        panel("pnlAmazon", "rbAmazon", "Send via Amazon's Simple Email Service", MethodNumber(SendingMethod::AmazonSes),
              {"QVN integrates with the Amazon SES service to provide a very cost effective method for bulk "
               "email delivery without using your ISP or company's mail server",
               "Advantages: Cost-effective email delivery that is not limited by your ISP",
               "Disadvantages: You will need to sign-up with Amazon"});
    rbTest = panel("pnlTest", "rbTest", "Test Sending Only", MethodNumber(SendingMethod::TestSender),
                   {"Messages are written to a file instead of being sent"});
    pnlTest = rbTest->parentWidget();
    // Hidden until ShowTestPanel is called, either by eventFilter or because a loaded profile
    // already uses the test method.
    pnlTest->hide();
    layout->addStretch(1);
    return page;
}

QWidget* TdlgSendingProfileEdit::MakeSmtpPage()
{
    auto* page = new QWidget;
    page->setObjectName("tabSmtp");
    edtSmtpHost = new QLineEdit(page);
    edtSmtpHost->setObjectName("edtSmtpHost");
    // textChanged also follows setText, so a server copied from a profile or an account enables
    // the test button just as a typed one does.
    connect(edtSmtpHost, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
    spnSmtpPort = MakeSpin(page, "spnSmtpPort", 1, 65535);
    chkSmtpSSL = new QCheckBox("This server requires a secure connection (&SSL)", page);
    chkSmtpSSL->setObjectName("chkSmtpSSL");
    // Besides updating the page, the handler moves the port along with the box when the port is a
    // standard one.
    connect(chkSmtpSSL, &QCheckBox::toggled, this, &TdlgSendingProfileEdit::SslToggled);
    spnSmtpTimeout = MakeSpin(page, "spnSmtpTimeout", 1, 3600);
    spnSmtpTimeout->setSuffix(" seconds");

    auto* server = new QGroupBox("Server", page);
    auto* serverForm = new QFormLayout(server);
    auto* lblHost = new QLabel("SMTP Ser&ver:", server);
    lblHost->setBuddy(edtSmtpHost);
    serverForm->addRow(lblHost, edtSmtpHost);
    auto* lblPort = new QLabel("Po&rt:", server);
    lblPort->setBuddy(spnSmtpPort);
    serverForm->addRow(lblPort, spnSmtpPort);
    serverForm->addRow(chkSmtpSSL);
    auto* lblTimeout = new QLabel("&Time-out:", server);
    lblTimeout->setBuddy(spnSmtpTimeout);
    serverForm->addRow(lblTimeout, spnSmtpTimeout);

    auto* logon = new QGroupBox("Authentication", page);
    auto* logonGrid = new QGridLayout(logon);
    // The three choices share one parent, which is enough for Qt to keep them exclusive without a
    // button group.
    rbSmtpNoAuth = new QRadioButton("N&one", logon);
    rbSmtpNoAuth->setObjectName("rbSmtpNoAuth");
    rbSmtpLogon = new QRadioButton("&Log on", logon);
    rbSmtpLogon->setObjectName("rbSmtpLogon");
    rbSmtpPopAuth = new QRadioButton("Connect to POP mail &account", logon);
    rbSmtpPopAuth->setObjectName("rbSmtpPopAuth");
    btnPopSettings = new QPushButton("Specify POP Settings...", logon);
    btnPopSettings->setObjectName("btnPopSettings");
    btnPopSettings->setAutoDefault(false);
    connect(btnPopSettings, &QPushButton::clicked, this, &TdlgSendingProfileEdit::EditPopSettingsClicked);
    edtSmtpUser = new QLineEdit(logon);
    edtSmtpUser->setObjectName("edtSmtpUser");
    edtSmtpPassword = new QLineEdit(logon);
    edtSmtpPassword->setObjectName("edtSmtpPassword");
    edtSmtpPassword->setEchoMode(QLineEdit::Password);
    lblSmtpUser = new QLabel("&Username:", logon);
    lblSmtpUser->setBuddy(edtSmtpUser);
    lblSmtpPassword = new QLabel("Pass&word:", logon);
    lblSmtpPassword->setBuddy(edtSmtpPassword);
    logonGrid->addWidget(rbSmtpNoAuth, 0, 0, 1, 3);
    logonGrid->addWidget(rbSmtpLogon, 1, 0, 1, 3);
    logonGrid->addWidget(lblSmtpUser, 2, 1);
    logonGrid->addWidget(edtSmtpUser, 2, 2);
    logonGrid->addWidget(lblSmtpPassword, 3, 1);
    logonGrid->addWidget(edtSmtpPassword, 3, 2);
    logonGrid->addWidget(rbSmtpPopAuth, 4, 0, 1, 2);
    logonGrid->addWidget(btnPopSettings, 4, 2, Qt::AlignLeft);
    logonGrid->setColumnMinimumWidth(0, 16);
    logonGrid->setColumnStretch(2, 1);
    // One change switches one button off and another on, so UpdateControls runs twice; it works
    // from the present state, so the second run settles the result.
    for (QRadioButton* radio : {rbSmtpNoAuth, rbSmtpLogon, rbSmtpPopAuth})
        connect(radio, &QRadioButton::toggled, this, [this] { UpdateControls(); });

    auto* speed = new QGroupBox("Speed", page);
    auto* speedGrid = new QGridLayout(speed);
    chkMultipleConnections = new QCheckBox("Speed up sending with multiple simultaneous connections:", speed);
    chkMultipleConnections->setObjectName("chkMultipleConnections");
    connect(chkMultipleConnections, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    // The range starts at 2 because a single connection is expressed by the unticked box, which
    // the binding stores as 1.
    spnThreadCount = MakeSpin(speed, "spnThreadCount", 2, 50);
    lblThreadNote = MakeNote("Several SMTP servers may be given, separated by commas, to share the connections.", speed,
                             "lblThreadNote");
    chkPersistent = new QCheckBox("Minimize reconnections for faster delivery", speed);
    chkPersistent->setObjectName("chkPersistent");
    speedGrid->addWidget(chkMultipleConnections, 0, 0);
    speedGrid->addWidget(spnThreadCount, 0, 1);
    speedGrid->addWidget(lblThreadNote, 1, 0, 1, 2);
    speedGrid->addWidget(chkPersistent, 2, 0, 1, 2);
    speedGrid->setColumnStretch(0, 1);

    auto* help = new QLabel("<a href=\"#\">How do I find my settings?</a>", page);
    help->setObjectName("lblFindSettings");
    // The link has no target of its own; QLabel reports the click and the help topic opens
    // instead.
    connect(help, &QLabel::linkActivated, this, [this] { ShowHelpTopic(this, "index64.htm"); });

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(server);
    layout->addWidget(logon);
    layout->addWidget(speed);
    layout->addWidget(help);
    layout->addStretch(1);
    return page;
}

QWidget* TdlgSendingProfileEdit::MakeServerPage()
{
    auto* page = new QWidget;
    page->setObjectName("tabSmtpServer");
    chkCustomDns = new QCheckBox("Override the default &DNS Server:", page);
    chkCustomDns->setObjectName("chkCustomDns");
    edtDnsServer = new QLineEdit(page);
    edtDnsServer->setObjectName("edtDnsServer");
    // Typing a server ticks the box. Loading uses setText, which sends no textEdited, so a stored
    // empty server leaves the box unticked.
    connect(edtDnsServer, &QLineEdit::textEdited, this, [this] { chkCustomDns->setChecked(true); });

    auto* helo = new QGroupBox("Name given to the receiving servers", page);
    auto* heloGrid = new QGridLayout(helo);
    rbHeloDefault = new QRadioButton("D&efault Name", helo);
    rbHeloDefault->setObjectName("rbHeloDefault");
    rbHeloCustom = new QRadioButton("&Custom Name:", helo);
    rbHeloCustom->setObjectName("rbHeloCustom");
    edtHeloName = new QLineEdit(helo);
    edtHeloName->setObjectName("edtHeloName");
    // The suggested default name stands in this field without being in use; the first keystroke
    // turns it into a custom name.
    connect(edtHeloName, &QLineEdit::textEdited, this, [this] { rbHeloCustom->setChecked(true); });
    heloGrid->addWidget(rbHeloDefault, 0, 0);
    heloGrid->addWidget(rbHeloCustom, 1, 0);
    heloGrid->addWidget(edtHeloName, 1, 1);
    heloGrid->setColumnStretch(1, 1);

    spnConnectTimeout = MakeSpin(page, "spnConnectTimeout", 1, 3600);
    spnSendTimeout = MakeSpin(page, "spnSendTimeout", 1, 3600);
    spnConnectTimeout->setSuffix(" seconds");
    spnSendTimeout->setSuffix(" seconds");
    spnConnectionCount = MakeSpin(page, "spnConnectionCount", 1, 200);
    chkProcessUndeliverable = new QCheckBox("&Update member's undeliverable count if sending fails", page);
    chkProcessUndeliverable->setObjectName("chkProcessUndeliverable");
    // 0 is allowed and means no re-sending, for which UpdateControls disables the choice of a
    // final attempt.
    spnMaxSendAttempts = MakeSpin(page, "spnMaxSendAttempts", 0, 20);
    connect(spnMaxSendAttempts, &QSpinBox::valueChanged, this, [this] { UpdateControls(); });
    chkLastAttempt = new QCheckBox("On the final &attempt send via", page);
    chkLastAttempt->setObjectName("chkLastAttempt");
    connect(chkLastAttempt, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    cmbLastAttemptProfile = new QComboBox(page);
    cmbLastAttemptProfile->setObjectName("cmbLastAttemptProfile");
    // Keeps the combo about 24 characters wide, whatever the length of the profile names in it, so
    // that one long name cannot stretch the page.
    cmbLastAttemptProfile->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbLastAttemptProfile->setMinimumContentsLength(24);
    // activated is sent for a choice by the user and not for an index set by code, so refilling
    // the list does not start the creation of a profile.
    connect(cmbLastAttemptProfile, &QComboBox::activated, this, &TdlgSendingProfileEdit::LastAttemptChosen);
    btnLastAttemptSettings = new QPushButton("Se&ttings...", page);
    btnLastAttemptSettings->setObjectName("btnLastAttemptSettings");
    btnLastAttemptSettings->setAutoDefault(false);
    connect(btnLastAttemptSettings, &QPushButton::clicked, this, &TdlgSendingProfileEdit::LastAttemptSettings);

    auto* dns = new QHBoxLayout;
    dns->addWidget(chkCustomDns);
    dns->addWidget(edtDnsServer, 1);

    auto* delivery = new QGroupBox("Delivery", page);
    auto* form = new QFormLayout(delivery);
    // The buddy is what makes the "&" letter in a caption move the focus to the field beside it.
    const auto row = [&](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, delivery);
        label->setBuddy(field);
        form->addRow(label, field);
    };
    row("Connect ti&me-out:", spnConnectTimeout);
    row("&Send time-out:", spnSendTimeout);
    row("Simultaneous de&liveries:", spnConnectionCount);
    form->addRow(chkProcessUndeliverable);

    auto* retries = new QGroupBox("Failed deliveries", page);
    auto* retryGrid = new QGridLayout(retries);
    auto* lblAttempts = new QLabel("&Re-send attempts:", retries);
    lblAttempts->setBuddy(spnMaxSendAttempts);
    retryGrid->addWidget(lblAttempts, 0, 0);
    retryGrid->addWidget(spnMaxSendAttempts, 0, 1, Qt::AlignLeft);
    retryGrid->addWidget(chkLastAttempt, 1, 0);
    retryGrid->addWidget(cmbLastAttemptProfile, 1, 1);
    retryGrid->addWidget(btnLastAttemptSettings, 1, 2);
    retryGrid->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(dns);
    layout->addWidget(helo);
    layout->addWidget(delivery);
    layout->addWidget(retries);
    layout->addStretch(1);
    return page;
}

QWidget* TdlgSendingProfileEdit::MakeAmazonApiPage()
{
    auto* page = new QWidget;
    page->setObjectName("tabAmazonApi");
    fraAmazonSettings = new TfraAmazonSettings(page);
    // The frame calls back here when it needs a reply address; false means that the user gave
    // none.
    fraAmazonSettings->BeforeVerify = [this] { return SupplyReplyAddress(); };
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fraAmazonSettings);
    return page;
}

QWidget* TdlgSendingProfileEdit::MakeAmazonSmtpPage()
{
    auto* page = new QWidget;
    page->setObjectName("tabAmazonSMTP");
    edtAmazonSmtpHost = new QLineEdit(page);
    edtAmazonSmtpHost->setObjectName("edtAmazonSmtpHost");
    spnAmazonSmtpPort = MakeSpin(page, "spnAmazonSmtpPort", 1, 65535);
    chkAmazonSmtpSSL = new QCheckBox("This server requires a secure connection (&SSL)", page);
    chkAmazonSmtpSSL->setObjectName("chkAmazonSmtpSSL");
    spnAmazonSmtpTimeout = MakeSpin(page, "spnAmazonSmtpTimeout", 1, 3600);
    spnAmazonSmtpTimeout->setSuffix(" seconds");
    edtAmazonSmtpUser = new QLineEdit(page);
    edtAmazonSmtpUser->setObjectName("edtAmazonSmtpUser");
    edtAmazonSmtpPassword = new QLineEdit(page);
    edtAmazonSmtpPassword->setObjectName("edtAmazonSmtpPassword");
    edtAmazonSmtpPassword->setEchoMode(QLineEdit::Password);
    btnAmazonSmtpReset = new QPushButton("&Reset to Default", page);
    btnAmazonSmtpReset->setObjectName("btnAmazonSmtpReset");
    btnAmazonSmtpReset->setAutoDefault(false);
    connect(btnAmazonSmtpReset, &QPushButton::clicked, this, &TdlgSendingProfileEdit::ResetAmazonSmtpDefaults);

    auto* intro = MakeNote("Amazon SES also takes your messages through its own SMTP servers.  Create your SMTP "
                           "credentials in the Amazon SES console, under SMTP Settings, and enter them below.",
                           page, "lblAmazonSmtpIntro");

    auto* server = new QGroupBox("Server", page);
    auto* serverGrid = new QGridLayout(server);
    auto* lblHost = new QLabel("SMTP Ser&ver:", server);
    lblHost->setBuddy(edtAmazonSmtpHost);
    auto* lblPort = new QLabel("Po&rt:", server);
    lblPort->setBuddy(spnAmazonSmtpPort);
    auto* lblTimeout = new QLabel("&Time-out:", server);
    lblTimeout->setBuddy(spnAmazonSmtpTimeout);
    serverGrid->addWidget(lblHost, 0, 0);
    serverGrid->addWidget(edtAmazonSmtpHost, 0, 1, 1, 2);
    serverGrid->addWidget(lblPort, 1, 0);
    serverGrid->addWidget(spnAmazonSmtpPort, 1, 1, Qt::AlignLeft);
    serverGrid->addWidget(btnAmazonSmtpReset, 1, 2, Qt::AlignRight);
    serverGrid->addWidget(chkAmazonSmtpSSL, 2, 0, 1, 3);
    serverGrid->addWidget(lblTimeout, 3, 0);
    serverGrid->addWidget(spnAmazonSmtpTimeout, 3, 1, Qt::AlignLeft);
    serverGrid->setColumnStretch(1, 1);

    auto* logon = new QGroupBox("SMTP Credentials", page);
    auto* logonForm = new QFormLayout(logon);
    auto* lblUser = new QLabel("&Username:", logon);
    lblUser->setBuddy(edtAmazonSmtpUser);
    logonForm->addRow(lblUser, edtAmazonSmtpUser);
    auto* lblPassword = new QLabel("Pass&word:", logon);
    lblPassword->setBuddy(edtAmazonSmtpPassword);
    logonForm->addRow(lblPassword, edtAmazonSmtpPassword);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(intro);
    layout->addWidget(server);
    layout->addWidget(logon);
    layout->addStretch(1);
    // Gives the page usable values from the start: LoadProfile fills it only for a server on
    // Amazon's domain, so for all other profiles these defaults are what the user finds when
    // choosing Amazon.
    ResetAmazonSmtpDefaults();
    return page;
}

// Puts back the server, port, time-out and SSL box. The username and password stay, as they have
// no default.
void TdlgSendingProfileEdit::ResetAmazonSmtpDefaults()
{
    edtAmazonSmtpHost->setText(kAmazonSmtpHost);
    spnAmazonSmtpPort->setValue(kAmazonSmtpPort);
    spnAmazonSmtpTimeout->setValue(kAmazonSmtpTimeOut);
    chkAmazonSmtpSSL->setChecked(true);
}

// Binding the controls to the profile's fields

void TdlgSendingProfileEdit::BindControls()
{
    // The bindings refer to fields inside m_io. LoadProfile and BuildProfile therefore assign to
    // that object and do not replace it. The bindings are kept in separate sets so that a copied
    // profile can fill one page and leave the others.
    TSendingProfile& p = m_io;
    m_addressBindings.Bind(edtFromName, p.Sender.Name);
    m_addressBindings.Bind(edtFromAddress, p.Sender.Address);

    m_signatureBindings.Bind(memSignature, p.Signature.PlainSignature);
    // The HTML signature has no control of its own, so m_htmlSignature carries it between loading
    // and saving; EditSignature changes it there.
    m_signatureBindings.Bind([this] { m_htmlSignature = m_io.Signature.HTMLSignature; },
                             [this] { m_io.Signature.HTMLSignature = m_htmlSignature; });
    TOutlookSendingSettings& outlook = p.OutlookSendingSettings;
    // The override box and the account are in the signature set, so they load under the same
    // conditions as the signature.
    m_signatureBindings.Bind(chkOverrideSender, outlook.OverrideSenderAddress);
    m_signatureBindings.Bind(
        [this, &outlook] {
            // An empty name stands for the default account at index 0. A name that is not in the
            // list gives -1: item 0 is shown in its place and m_unlistedAccount remembers that
            // this was not a choice. The comparison ignores case.
            const int index = outlook.SendUsingAccount.isEmpty()
                                  ? 0
                                  : cmbOutlookAccount->findText(outlook.SendUsingAccount, Qt::MatchFixedString);
            cmbOutlookAccount->setCurrentIndex(std::max(index, 0));
            m_unlistedAccount = index < 0;
        },
        [this, &outlook] {
            // An account that msmtp does not list (now) is kept until another one is chosen.
            if (m_unlistedAccount && cmbOutlookAccount->currentIndex() == 0)
                return;
            // The item at index 0 is stored as an empty name and not as its caption, which the
            // loader above turns back into index 0.
            outlook.SendUsingAccount = cmbOutlookAccount->isEnabled() && cmbOutlookAccount->currentIndex() > 0
                                           ? cmbOutlookAccount->currentText()
                                           : QString();
        });

    TSmtpSettings& smtp = p.SmtpSettings;
    m_smtpBindings.Bind(edtSmtpHost, smtp.Host);
    m_smtpBindings.Bind(
        [this, &smtp] {
            // The port first: showing the SSL box must not move it.
            const bool loading = std::exchange(m_loading, true);
            // With m_loading up, SslToggled leaves the port alone, so the stored pair is shown as
            // it is, even an SSL server on port 25.
            chkSmtpSSL->setChecked(smtp.UseSSL);
            spnSmtpPort->setValue(smtp.Port);
            // Puts back the former value and not simply false: this loader also runs inside
            // LoadProfile and CopyFromAccount, which still have controls to fill with the flag up.
            m_loading = loading;
        },
        [this, &smtp] {
            smtp.UseSSL = chkSmtpSSL->isChecked();
            smtp.Port = spnSmtpPort->value();
        });
    m_smtpBindings.Bind(edtSmtpUser, smtp.Username);
    m_smtpBindings.Bind(edtSmtpPassword, smtp.Password);
    m_smtpBindings.Bind(spnSmtpTimeout, smtp.TimeOut);
    m_smtpBindings.Bind(
        [this, &smtp] {
            // The POP settings are kept whichever authentication is in use, so switching to
            // another one and back does not lose them.
            m_popSettings = smtp.AuthPOP;
            // POP authentication without POP settings is shown as None. The saver below follows
            // the same rule, so choosing it without specifying the settings stores None.
            const bool pop = smtp.Authentication == SmtpAuthentication::PopBeforeSmtp && smtp.AuthPOP.IsSet();
            (smtp.Authentication == SmtpAuthentication::SmtpLogon ? rbSmtpLogon
             : pop                                                ? rbSmtpPopAuth
                                                                  : rbSmtpNoAuth)
                ->setChecked(true);
        },
        [this, &smtp] {
            smtp.AuthPOP = m_popSettings;
            smtp.Authentication = rbSmtpLogon->isChecked() ? SmtpAuthentication::SmtpLogon
                                  : rbSmtpPopAuth->isChecked() && m_popSettings.IsSet()
                                      ? SmtpAuthentication::PopBeforeSmtp
                                      : SmtpAuthentication::None;
        });
    m_smtpBindings.Bind(
        [this, &smtp] {
            // A count of 1 shows an unticked box with 2 waiting beside it; a count of 8 shows a
            // ticked box and 8.
            chkMultipleConnections->setChecked(smtp.ThreadCount > 1);
            spnThreadCount->setValue(std::max(smtp.ThreadCount, 2));
        },
        [this, &smtp] {
            // SSL disables the box but leaves its tick in view, so both are tested here: with SSL
            // on, one connection is stored whatever the tick says.
            smtp.ThreadCount = chkMultipleConnections->isEnabled() && chkMultipleConnections->isChecked()
                                   ? spnThreadCount->value()
                                   : 1;
        });
    // Program-wide: shown with the page, stored when a profile is built from the controls.
    m_smtpBindings.Bind([this] { chkPersistent->setChecked(Instance<TSendingSettings>().PersistentMultiSMTPSend); },
                        [] {});

    // The Amazon SMTP page shows the same record; the method decides which page a profile is built from.
    m_amazonSmtpBindings.Bind(edtAmazonSmtpHost, smtp.Host);
    // This set is only loaded. Saving it would write over the same fields that m_smtpBindings
    // stores, so BuildProfile reads the page's controls directly when the method calls for them.
    m_amazonSmtpBindings.Bind(spnAmazonSmtpPort, smtp.Port);
    m_amazonSmtpBindings.Bind(chkAmazonSmtpSSL, smtp.UseSSL);
    m_amazonSmtpBindings.Bind(edtAmazonSmtpUser, smtp.Username);
    m_amazonSmtpBindings.Bind(edtAmazonSmtpPassword, smtp.Password);
    m_amazonSmtpBindings.Bind(spnAmazonSmtpTimeout, smtp.TimeOut);

    TInternalSMTPServerSettings& server = p.InternalSMTPServerSettings;
    m_serverBindings.Bind(
        [this, &server] {
            // An empty server name means the default one, so no separate flag is stored. Unticking
            // the box saves an empty name even if text remains in the field.
            chkCustomDns->setChecked(!server.DnsServer.isEmpty());
            edtDnsServer->setText(server.DnsServer);
        },
        [this, &server] { server.DnsServer = chkCustomDns->isChecked() ? edtDnsServer->text().trimmed() : QString(); });
    m_serverBindings.Bind(
        [this, &server] {
            // An empty name selects the default, and the field then shows a suggestion. That text
            // is stored only if the custom choice is made.
            const bool custom = !server.HeloName.isEmpty();
            (custom ? rbHeloCustom : rbHeloDefault)->setChecked(true);
            edtHeloName->setText(custom ? server.HeloName : DefaultHeloName());
        },
        [this, &server] { server.HeloName = rbHeloCustom->isChecked() ? edtHeloName->text().trimmed() : QString(); });
    m_serverBindings.Bind(spnConnectTimeout, server.ConnectTimeOut);
    m_serverBindings.Bind(spnSendTimeout, server.SendTimeOut);
    m_serverBindings.Bind(spnConnectionCount, server.ConnectionCount);
    m_serverBindings.Bind(chkProcessUndeliverable, server.ProcessUndeliverable);
    m_serverBindings.Bind(spnMaxSendAttempts, server.MaxSendAttempts);
    m_serverBindings.Bind(
        [this, &server] {
            // 0 means that the final attempt goes the same way as the others.
            chkLastAttempt->setChecked(server.ProfileForLastSendAttempt > 0);
            FillLastAttemptCombo(server.ProfileForLastSendAttempt);
        },
        [this, &server] {
            // The fixed items of the list have no positive ID, so a ticked box with one of them
            // selected is stored as 0, just like an unticked box.
            const int id = SendingProfileItemID(cmbLastAttemptProfile->currentData().toString());
            server.ProfileForLastSendAttempt = chkLastAttempt->isChecked() && id > 0 ? id : 0;
        });
}

QString TdlgSendingProfileEdit::DefaultHeloName() const
{
    const QString address = Instance<TSendingProfiles>().GetSenderAddress(SendingRole::Automated).GetAddress();
    // The last "@" is taken because a quoted part before it may contain one too.
    const qsizetype at = address.lastIndexOf('@');
    const QString domain = at < 0 ? QString() : address.mid(at + 1).trimmed().toLower();
    return domain.isEmpty() ? QString() : "mail." + domain;
}

void TdlgSendingProfileEdit::BuildCopyMenus()
{
    try {
        const QString fileName = Instance<TSendingProfiles>().GetProfilesIniFilename();
        LoadProfilesFromIni(fileName, -1, [this](const TSendingProfile& profile) {
            const QString caption = Format("Copy settings from: %s", ShortenText(profile.GetProfileName(), 30, true));
            // Each profile gets an entry in both menus; the accounts are added to the SMTP menu
            // alone, further down.
            for (QMenu* menu : {m_profileMenu, m_smtpMenu}) {
                QAction* item = menu->addAction(SendingMethodIcon(profile.GetSendingMethod()), caption);
                // Holds the ID by value, since the profile reference need not outlive this
                // callback. CopyFromProfile looks the profile up again when the entry is chosen.
                connect(item, &QAction::triggered, this, [this, id = profile.ID] { CopyFromProfile(id); });
            }
        });
    } catch (const std::exception&) {
        // A menu that cannot be built stays as far as it got.
    }
    // The separator is added only between two groups that both have entries.
    const QStringList names = m_accounts.AccountNames();
    if (!names.isEmpty() && !m_smtpMenu->isEmpty())
        m_smtpMenu->addSeparator();
    for (const QString& name : names) {
        QAction* item = m_smtpMenu->addAction(SendingMethodIcon(MethodNumber(SendingMethod::Outlook)),
                                              Format("Copy from Outlook account: %s", ShortenText(name, 30, true)));
        item->setObjectName("actCopyAccount_" + name);
        connect(item, &QAction::triggered, this, [this, name] { CopyFromAccount(name); });
    }
    // Empty if there are no accounts. showEvent uses this name to fill an SMTP page that has no
    // server yet.
    m_firstAccount = names.value(0);
}

// Must run before BuildCopyMenus and before the first load of a profile, as both work from this
// list. The default item goes in first because the bindings take index 0 for "no account named".
void TdlgSendingProfileEdit::FillAccounts()
{
    m_accounts = ReadMsmtpConfiguration();
    cmbOutlookAccount->clear();
    cmbOutlookAccount->addItem(kDefaultAccountItem);
    cmbOutlookAccount->addItems(m_accounts.AccountNames());
}

// Fills the SMTP page with an account's settings. They reach the profile only when BuildProfile
// later saves the controls.
void TdlgSendingProfileEdit::CopyFromAccount(const QString& name)
{
    const MsmtpAccount* account = m_accounts.Find(name);
    if (!account)
        return;
    const bool loading = std::exchange(m_loading, true);
    const TSmtpSettings kept = m_io.SmtpSettings;
    // m_io serves as a carrier here: the bindings can load from nowhere else, so the account's
    // settings are put in, shown and taken out again. m_loading is up meanwhile, because otherwise
    // the first changed field could lead UpdateControls to BuildProfile, which writes over m_io
    // halfway through.
    m_io.SmtpSettings = account->Smtp;
    m_smtpBindings.Load();
    m_io.SmtpSettings = kept;
    m_loading = loading;
    // The calls made during the load skipped the automatic name; this one, with the flag back
    // down, brings it up to date.
    UpdateControls();
}

void TdlgSendingProfileEdit::FillLastAttemptCombo(int selectID)
{
    cmbLastAttemptProfile->clear();
    const QStringList items = SendingProfileItems(MethodNumber(SendingMethod::BuiltInSmtpServer), true);
    // The whole item is kept as the entry's data, and its ID and method are read from that text
    // later.
    for (const QString& item : items)
        cmbLastAttemptProfile->addItem(SendingMethodIcon(SendingProfileItemMethod(item)),
                                       SendingProfileItemCaption(item), item);
    // An ID that the list does not contain selects the first item.
    cmbLastAttemptProfile->setCurrentIndex(std::max(0, FindSendingProfileItem(items, selectID, 0)));
}

QMenu& TdlgSendingProfileEdit::CopyMenu(bool smtpPage) const
{
    return smtpPage ? *m_smtpMenu : *m_profileMenu;
}

// Loading and building

void TdlgSendingProfileEdit::LoadProfile(const TSendingProfile& profile, bool full)
{
    // A full load shows every part of the profile and makes it the new starting copy. Otherwise it
    // is a copy of settings: the page in view is overwritten, and other pages are filled only
    // where their key field is still empty. The flag must be up throughout, since UpdateControls
    // could otherwise call BuildProfile, which resets m_io to m_base in the middle of loading.
    const bool loading = std::exchange(m_loading, true);
    // Read before anything is shown, so that it names the page from which the user asked for the
    // copy.
    const int page = ActivePage();
    m_io = profile;
    if (full) {
        m_base = profile;
        // The result is dropped: the call is made for what it does to m_base, whose ID is then
        // passed on to m_io so that both records agree.
        m_base.GetID();
        m_io.ID = m_base.ID;
        // A profile that still carries its default name goes on following the settings; one with a
        // name of its own keeps it.
        m_automaticName = m_base.HasDefaultProfileName();
        edtProfileName->setText(m_base.GetProfileName());
    }
    // Remembered before the address is loaded, because loading fills the field and the test for
    // the signature below needs to know how it was before.
    const bool addressWasEmpty = edtFromAddress->text().trimmed().isEmpty();
    if (full || page == kDetails || addressWasEmpty)
        m_addressBindings.Load();
    // A copied signature goes into another page's fields only if the user has entered neither an
    // address nor a signature, so nothing typed is lost.
    if (full || page == kDetails ||
        (edtFromAddress->isEnabled() && addressWasEmpty && memSignature->toPlainText().isEmpty() &&
         m_htmlSignature.isEmpty()))
        m_signatureBindings.Load();
    const bool amazonHost = IsAmazonHost(profile.SmtpSettings.Host);
    if (full || page == kSendMethod || GetSelectedMethod() == 0) {
        // A plain SMTP profile whose server is on Amazon's domain is shown under the Amazon
        // choice, and its settings appear on the Amazon SMTP page.
        const bool amazonSmtp = profile.SendingMethod == MethodNumber(SendingMethod::Smtp) && amazonHost;
        SelectMethod(amazonSmtp ? MethodNumber(SendingMethod::AmazonSmtp) : profile.SendingMethod);
    }
    // The SMTP settings go to one of two pages, by their host. An Amazon server leaves this page
    // as it was, and any other server leaves the Amazon SMTP page with what it holds, at first the
    // defaults.
    if ((full || page == kSmtp || edtSmtpHost->text().trimmed().isEmpty()) && !amazonHost)
        m_smtpBindings.Load();
    if (full || page == kAmazonApi || fraAmazonSettings->edtAccessKeyID->text().isEmpty())
        fraAmazonSettings->SetAmazonSettings(profile.AmazonApiSettings);
    if ((full || page == kAmazonSmtp || edtAmazonSmtpUser->text().trimmed().isEmpty()) && amazonHost)
        m_amazonSmtpBindings.Load();
    // This page has no key field to tell whether it is untouched, so a copy reaches it only while
    // it is in view.
    if (full || page == kSmtpServer)
        m_serverBindings.Load();
    // Lowered before the last update, so that the automatic name is now built from the complete
    // set of controls.
    m_loading = loading;
    UpdateControls();
}

TSendingProfile TdlgSendingProfileEdit::BuildProfile(bool storeSwitches)
{
    // Starting from m_base keeps the stored values of fields that no control shows, and drops
    // whatever a copied profile left behind in m_io.
    m_io = m_base;
    m_addressBindings.Save();
    m_signatureBindings.Save();
    m_smtpBindings.Save();
    m_serverBindings.Save();
    TSendingProfile profile = m_io;
    // Replaces the bound sender with the trimmed one, so stray spaces around the name or address
    // are not stored.
    profile.Sender = ReplyAddress();
    // storeSwitches is false when UpdateControls only wants a name, so that typing in the dialog
    // changes no program-wide setting.
    profile.AmazonApiSettings = fraAmazonSettings->GetAmazonSettings(storeSwitches);
    // A method that this program does not offer stays stored until another one is chosen.
    const int method = GetSelectedMethod();
    // The SMTP page was saved above and is replaced here as a whole. Amazon's servers are stored
    // with a logon and a single connection. The password is not trimmed, since spaces may belong
    // to it.
    if (method == MethodNumber(SendingMethod::AmazonSmtp))
        profile.SmtpSettings = MakeSmtpSettingsWithPop({.Host = edtAmazonSmtpHost->text().trimmed(),
                                                        .Username = edtAmazonSmtpUser->text().trimmed(),
                                                        .Password = edtAmazonSmtpPassword->text(),
                                                        .UseSSL = chkAmazonSmtpSSL->isChecked(),
                                                        .Port = spnAmazonSmtpPort->value(),
                                                        .TimeOut = spnAmazonSmtpTimeout->value(),
                                                        .ThreadCount = 1},
                                                       SmtpAuthentication::SmtpLogon, DefaultPopSettings());
    // There are three cases. A chosen method is stored. If none is chosen although the stored one
    // is available, 0 is stored. If the stored one is not available here, it stays, so a profile
    // can pass through this program without losing its method.
    if (method != 0)
        profile.SendingMethod = static_cast<quint8>(method);
    else if (IsSendingMethodAvailable(m_base.SendingMethod))
        profile.SendingMethod = 0;
    // An automatic name is stored as empty and not as the text in the field, so it does not become
    // a fixed name.
    if (m_automaticName)
        profile.ProfileName.clear();
    else
        profile.SetProfileName(edtProfileName->text().trimmed());
    // True comes from accepting the dialog and from sending a test message, so both put this
    // setting into effect.
    if (storeSwitches)
        Instance<TSendingSettings>().PersistentMultiSMTPSend = chkPersistent->isChecked();
    return profile;
}

int TdlgSendingProfileEdit::GetSelectedMethod() const
{
    QAbstractButton* checked = m_methods->checkedButton();
    // A choice counts only if its panel is offered. isHidden tests the panel's own flag; isVisible
    // would be false for every panel as long as another tab is in front or the dialog is not yet
    // shown.
    if (!checked || !checked->isEnabled() || checked->parentWidget()->isHidden())
        return 0;
    // The group knows this button by the SES number alone, so the program-wide setting decides
    // between the service's API and its SMTP servers.
    if (checked == rbAmazon)
        return Instance<TSendingSettings>().UseApiForAmazonSending ? MethodNumber(SendingMethod::AmazonSes)
                                                                   : MethodNumber(SendingMethod::AmazonSmtp);
    return m_methods->id(checked);
}

// Checks the button of a method without calling UpdateControls. A button on a hidden panel can be
// checked too, but GetSelectedMethod then still answers 0.
void TdlgSendingProfileEdit::SelectMethod(int method)
{
    switch (method) {
    case MethodNumber(SendingMethod::Smtp): rbSMTP->setChecked(true); return;
    case MethodNumber(SendingMethod::BuiltInSmtpServer): rbServer->setChecked(true); return;
    case MethodNumber(SendingMethod::AmazonSes):
    case MethodNumber(SendingMethod::AmazonSmtp): rbAmazon->setChecked(true); return;
    case MethodNumber(SendingMethod::TestSender):
        // The panel must be shown as well, or the checked button would count as no choice.
        ShowTestPanel();
        rbTest->setChecked(true);
        return;
    case MethodNumber(SendingMethod::DefaultEmailSoftware): rbMAPI->setChecked(true); return;
    case MethodNumber(SendingMethod::Outlook): rbOutlook->setChecked(true); return;
    default:
        // No method, or one that is not offered here: nothing is chosen until the user chooses.
        m_methods->setExclusive(false);
        // An exclusive group does not let its checked button be unchecked, so exclusivity is off
        // for the length of this loop.
        for (QAbstractButton* radio : m_methods->buttons())
            radio->setChecked(false);
        m_methods->setExclusive(true);
        return;
    }
}

// Nothing in the dialog hides the panel again, so the test method stays on offer until the dialog
// is closed.
void TdlgSendingProfileEdit::ShowTestPanel()
{
    m_testShown = true;
    pnlTest->show();
}

int TdlgSendingProfileEdit::ActivePage() const
{
    return pgcWizard->currentIndex();
}

void TdlgSendingProfileEdit::SetActivePage(int page)
{
    // In the editor UpdateControls hides the settings tabs that are not in use, so the tab is
    // brought back before it is selected.
    pgcWizard->setTabVisible(page, true);
    pgcWizard->setCurrentIndex(page);
    // Needed although a page change already leads there: selecting the page that is current sends
    // no signal.
    UpdateControls();
}

// -1 means that the method has no settings page, as with Outlook, the default e-mail software, the
// test method and no choice at all. Navigate then goes straight from the method to the details.
int TdlgSendingProfileEdit::SettingsPageOf(int method) const
{
    if (method == MethodNumber(SendingMethod::Smtp))
        return kSmtp;
    if (method == MethodNumber(SendingMethod::BuiltInSmtpServer))
        return kSmtpServer;
    if (method == MethodNumber(SendingMethod::AmazonSes))
        return kAmazonApi;
    if (method == MethodNumber(SendingMethod::AmazonSmtp))
        return kAmazonSmtp;
    return -1;
}

// Showing and updating

void TdlgSendingProfileEdit::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Qt may send a show event more than once, for example when a minimized window comes back. The
    // starting page and size are set the first time only.
    if (m_shown)
        return;
    try {
        // Suggests the first Outlook account's server when the SMTP page has none; a server that
        // is already there is left alone.
        if (edtSmtpHost->text().trimmed().isEmpty() && !m_firstAccount.isEmpty())
            CopyFromAccount(m_firstAccount);
        // The wizard begins with the method although Details is the first tab, because it asks for
        // the details last.
        SetActivePage(m_creating ? kSendMethod : kDetails);
        FitHeight();
    } catch (const std::exception& error) {
        // Exceptions are caught here because Qt does not support throwing one through its event
        // handling.
        ShowError("An error was encountered displaying your SMTP settings: " + QString::fromUtf8(error.what()));
    }
    // Set last, so SslToggled moves no port during the set-up. It is also set after an error, so
    // the set-up is not tried again.
    m_shown = true;
}

void TdlgSendingProfileEdit::FitHeight()
{
    // The pages share one width; the longest of them sets the height, with its wrapped lines laid out at that width.
    const int width = pgcWizard->currentWidget()->width();
    int missing = 0;
    for (int page : {int(kSendMethod), int(kAmazonApi)}) {
        QWidget* widget = pgcWizard->widget(page);
        QLayout* layout = widget->layout();
        // Pages with wrapped notes need more height the narrower they are, so the size hint alone
        // is used only when the layout's height does not depend on its width.
        const int needed = page == kAmazonApi            ? fraAmazonSettings->GetNeededHeight(width)
                           : layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                         : layout->totalSizeHint().height();
        // A page that needs 520 where 460 are available leaves 60 missing, and the window grows by
        // 60. Starting from 0 means that it is not made smaller.
        missing = std::max(missing, needed - pgcWizard->currentWidget()->height());
    }
    if (missing > 0)
        resize(this->width(), height() + missing);
}

bool TdlgSendingProfileEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == pgcWizard && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The wizard alone installs this filter on the tabs. Were these keys let through, the user
        // could leave a page without the check that Navigate makes.
        const bool switchesPage = key->modifiers().testFlag(Qt::ControlModifier) &&
                                  (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
                                   key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown);
        if (switchesPage)
            return true;
    }
    // The test engine is offered to those who ask for it on the heading.
    if (watched == lblMethodHeading &&
        (event->type() == QEvent::MouseButtonDblClick ||
         (event->type() == QEvent::MouseButtonPress &&
          static_cast<QMouseEvent*>(event)->modifiers().testFlag(Qt::ControlModifier)))) {
        ShowTestPanel();
        UpdateControls();
        // Reporting the event as handled keeps it from the label itself.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TdlgSendingProfileEdit::UpdateHeading()
{
    static const char* const kCreating[] = {"Profile Settings",     "Create Sending Profile",
                                            "SMTP Server Settings", "Internal Server Settings",
                                            "Amazon SES Settings",  "Amazon SMTP Settings"};
    static const char* const kEditing[] = {"Edit Sending Profile",     "Select Sending Method", "SMTP Server Settings",
                                           "Internal Server Settings", "Amazon SES Settings",   "Amazon SMTP Settings"};
    // Keeps the index within the six entries of each table; without a current tab the index is -1
    // and the first heading is used.
    const int page = std::clamp(ActivePage(), 0, 5);
    lblHeading->setText((m_creating ? kCreating : kEditing)[page]);
}

void TdlgSendingProfileEdit::UpdateControls()
{
    // Works everything out afresh from the controls, so it can be called at any time after
    // construction and as often as needed. It must tolerate being called again from the signals of
    // the controls it changes.
    const int method = GetSelectedMethod();
    const int page = ActivePage();
    if (!m_creating) {
        // The editor shows the settings tab of the chosen method. The page in view stays as well,
        // so that it does not vanish under the user when the method changes. The wizard has no
        // visible tabs and needs none of this.
        for (int tab : {kSmtp, kSmtpServer, kAmazonApi, kAmazonSmtp})
            pgcWizard->setTabVisible(tab, tab == SettingsPageOf(method) || tab == page);
    }
    UpdateHeading();

    // BuildProfile writes to m_io, so it must not run while a load is still reading from there.
    if (m_automaticName && !m_loading) {
        const QString name = BuildProfile(false).GetDefaultProfileName();
        // The test avoids setting an unchanged text, which would move the cursor and clear the
        // selection.
        if (edtProfileName->text() != name)
            edtProfileName->setText(name);
    }

    // Only an SMTP profile without a server is kept from a test here; a missing choice of method
    // does not disable the button.
    btnSendTest->setEnabled(!(method == MethodNumber(SendingMethod::Smtp) && edtSmtpHost->text().trimmed().isEmpty()));
    btnCopySettings->setEnabled(!CopyMenu(page == kSmtp).isEmpty());
    if (m_creating) {
        // The wizard runs from the method through its settings to the details. There is nothing
        // before the first of these, and the last offers Finish in place of Next.
        btnPrevious->setEnabled(page != kSendMethod);
        btnFinish->setVisible(page == kDetails);
        btnNext->setVisible(page != kDetails);
        (page == kDetails ? btnFinish : btnNext)->setDefault(true);
    }

    // Details page: the mail program sends as its account, unless the profile's own address overrides it, which only
    // its extended interface can do.
    const bool mailProgram = method == MethodNumber(SendingMethod::Outlook);
    const bool extended = Instance<TOutlookSettings>().UseExtendedMAPI(true);
    grpOutlookAccount->setVisible(mailProgram);
    lblSpecifyAddress->setVisible(!mailProgram);
    chkOverrideSender->setVisible(mailProgram);
    chkOverrideSender->setEnabled(extended);
    // The name and address can be edited for every method other than Outlook; for Outlook they
    // need both the extended interface and the ticked box. ReplyAddressOK relies on this and makes
    // no check while the address is disabled.
    const bool ownAddress = !mailProgram || (extended && chkOverrideSender->isChecked());
    for (QWidget* control : std::initializer_list<QWidget*>{
             edtFromName, edtFromAddress, findChild<QLabel*>("lblFromName"), findChild<QLabel*>("lblFromAddress")})
        control->setEnabled(ownAddress);
    lblCustomAddressNote->setText(extended ? "Note: Your custom address is not shown until your message is received"
                                           : "Note: Custom addresses are not supported with Outlook 64 bit");
    // Without the extended interface the note shows even with the box unticked, since it then
    // explains why the box is disabled.
    lblCustomAddressNote->setVisible(mailProgram && (!extended || chkOverrideSender->isChecked()));
    lblCustomAddressNote->setEnabled(extended);

    // SMTP page.
    const bool logon = rbSmtpLogon->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{lblSmtpUser, edtSmtpUser, lblSmtpPassword, edtSmtpPassword})
        control->setEnabled(logon);
    // The button follows the choice and not whether settings exist, so they can be entered for the
    // first time.
    btnPopSettings->setEnabled(rbSmtpPopAuth->isChecked());
    chkMultipleConnections->setEnabled(!chkSmtpSSL->isChecked());
    // A disabled box keeps its tick, so its being enabled is tested as well. The persistent option
    // depends on the same result, as it applies to several connections.
    const bool multiple = chkMultipleConnections->isEnabled() && chkMultipleConnections->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{spnThreadCount, lblThreadNote, chkPersistent})
        control->setEnabled(multiple);

    // Internal server page.
    chkLastAttempt->setEnabled(spnMaxSendAttempts->value() > 0);
    // With 0 re-send attempts there is no final one, so the profile choice and its button are
    // disabled even if the box is still ticked.
    const bool lastAttempt = chkLastAttempt->isEnabled() && chkLastAttempt->isChecked();
    cmbLastAttemptProfile->setEnabled(lastAttempt);
    btnLastAttemptSettings->setEnabled(lastAttempt);
}

void TdlgSendingProfileEdit::SslToggled(bool on)
{
    // Moves the port only for a click by the user on the open dialog: switching on turns 25 into
    // 465 and switching off turns it back. A port such as 587 is left as it is both ways.
    if (m_shown && !m_loading) {
        if (on && spnSmtpPort->value() == kSmtpPort)
            spnSmtpPort->setValue(kSmtpsPort);
        else if (!on && spnSmtpPort->value() == kSmtpsPort)
            spnSmtpPort->setValue(kSmtpPort);
    }
    UpdateControls();
}

// Checks

bool TdlgSendingProfileEdit::ReplyAddressOK()
{
    // A disabled field means that Outlook sends with its account's own address, so there is
    // nothing to check.
    if (!edtFromAddress->isEnabled())
        return true;
    const QString address = edtFromAddress->text().trimmed();
    if (address.isEmpty()) {
        MessageDialog({.Text = "You have not specified an e-mail address.",
                       .Type = MessageType::Information,
                       .Buttons = {Answer::Ok}});
        return false;
    }
    // A doubtful address is a question and not a refusal: the user may confirm it and go on. An
    // empty one, tested above, cannot be confirmed.
    if (!ValidEmailAddress(MakeSmtpAddress(address, edtFromName->text().trimmed()), false))
        return Confirm("The e-mail address that you specified does not appear to be valid. Are you sure you want to "
                       "use it?");
    return true;
}

// Also fails when a loaded profile uses a method whose panel is hidden, since that counts as no
// choice; the user then has to pick one that is offered.
bool TdlgSendingProfileEdit::MethodOK()
{
    if (GetSelectedMethod() != 0)
        return true;
    MessageDialog({.Text = "Select one of the available sending options.",
                   .Type = MessageType::Information,
                   .Buttons = {Answer::Ok}});
    return false;
}

bool TdlgSendingProfileEdit::SmtpPageOK()
{
    // An empty server stops the user, while a name that starts with "pop." only brings a question:
    // "pop.example.com" asks and "mail.example.com" passes.
    const QString host = edtSmtpHost->text().trimmed();
    if (host.isEmpty()) {
        MessageDialog({.Text = "Specify your SMTP server.", .Type = MessageType::Information, .Buttons = {Answer::Ok}});
        return false;
    }
    // Secure connections are always available here, so SSL needs no check of its own.
    if (host.startsWith("POP.", Qt::CaseInsensitive))
        return Confirm("You appear to have specified a POP (receiving) server rather than a SMTP (sending) server.  "
                       "SMTP servers usually start with \"mail.\" or \"smtp.\". Are you sure you want to continue?");
    return true;
}

// A final attempt is meant to take another route, so a profile that uses the internal server again
// is refused. The method is read from the item's own text, without loading the profile.
bool TdlgSendingProfileEdit::ServerPageOK()
{
    const QString item = cmbLastAttemptProfile->currentData().toString();
    // An unticked box or one of the fixed items names no profile, so there is nothing to compare.
    if (!chkLastAttempt->isChecked() || SendingProfileItemID(item) <= 0)
        return true;
    if (SendingProfileItemMethod(item) != MethodNumber(SendingMethod::BuiltInSmtpServer))
        return true;
    MessageDialog({.Text = "You cannot select a sending profile that uses the Internal SMTP Server for your last "
                           "sending attempt.",
                   .Type = MessageType::Information,
                   .Buttons = {Answer::Ok}});
    return false;
}

bool TdlgSendingProfileEdit::AmazonApiPageOK()
{
    // The address may have been changed since the frame last received one, so it is passed on
    // again before the check.
    fraAmazonSettings->SetReplyAddress(ReplyAddress());
    return fraAmazonSettings->CheckAmazonKeys(true);
}

bool TdlgSendingProfileEdit::AmazonSmtpPageOK()
{
    if (edtAmazonSmtpHost->text().trimmed().isEmpty()) {
        MessageDialog(
            {.Text = "Specify the Amazon SMTP server.", .Type = MessageType::Information, .Buttons = {Answer::Ok}});
        return false;
    }
    // The password is tested as typed, without trimming, in the same form in which BuildProfile
    // stores it.
    if (edtAmazonSmtpUser->text().trimmed().isEmpty() || edtAmazonSmtpPassword->text().isEmpty()) {
        MessageDialog({.Text = "You have not specified your Amazon SMTP Username or Password.",
                       .Type = MessageType::Information,
                       .Buttons = {Answer::Ok}});
        return false;
    }
    // Secure connections are always available here, so SSL needs no check of its own.
    return true;
}

// Used by both modes: the wizard checks the page it is leaving, the editor checks the relevant
// pages on OK. False means that the user must stay, and the check itself has shown the message.
bool TdlgSendingProfileEdit::CheckPage(int page)
{
    switch (page) {
    case kDetails: return ReplyAddressOK();
    case kSendMethod: return MethodOK();
    case kSmtp: return SmtpPageOK();
    case kSmtpServer: return ServerPageOK();
    case kAmazonApi: return AmazonApiPageOK();
    case kAmazonSmtp: return AmazonSmtpPageOK();
    default: return true;
    }
}

void TdlgSendingProfileEdit::TryAccept()
{
    // The editor's OK. The pages are checked in the order of the table up to the first failure. Of
    // the settings pages only the one of the chosen method counts, so half-filled settings of
    // another method do not stand in the way.
    const int method = GetSelectedMethod();
    const struct {
        int Page;
        bool Applies;
    } checks[] = {{kDetails, true},
                  {kSendMethod, true},
                  {kSmtp, method == MethodNumber(SendingMethod::Smtp)},
                  {kAmazonApi, method == MethodNumber(SendingMethod::AmazonSes)},
                  {kAmazonSmtp, method == MethodNumber(SendingMethod::AmazonSmtp)},
                  {kSmtpServer, method == MethodNumber(SendingMethod::BuiltInSmtpServer)}};
    for (const auto& check : checks) {
        if (check.Applies && !CheckPage(check.Page)) {
            // Brings the page with the problem into view, so that the user can correct it at once.
            SetActivePage(check.Page);
            return;
        }
    }
    accept();
}

void TdlgSendingProfileEdit::Navigate(bool forward)
{
    const int page = ActivePage();
    // Only moving forward is checked; the user may go back from an unfinished page.
    if (forward && !CheckPage(page))
        return;
    const int settingsPage = SettingsPageOf(GetSelectedMethod());
    if (page == kDetails && forward) {
        accept();
        return;
    }
    // With SMTP chosen, Next leads from the method to the SMTP page, then to the details, where
    // the branch above accepts. With Outlook there is no settings page, so Next goes directly to
    // the details and Previous directly back to the method.
    int next = page;
    if (page == kSendMethod)
        next = forward ? (settingsPage >= 0 ? settingsPage : kDetails) : page;
    else if (page == kDetails)
        next = settingsPage >= 0 ? settingsPage : kSendMethod;
    else
        next = forward ? kDetails : kSendMethod;
    SetActivePage(next);
}

// Handlers

TSmtpAddress TdlgSendingProfileEdit::ReplyAddress() const
{
    // MakeSmtpAddress takes the address first and the name second, the reverse of their order on
    // the page.
    return MakeSmtpAddress(edtFromAddress->text().trimmed(), edtFromName->text().trimmed());
}

// Makes sure that the Amazon frame has a reply address, asking the user only if the Details page
// has none. False means that none was given.
bool TdlgSendingProfileEdit::SupplyReplyAddress()
{
    TSmtpAddress address = ReplyAddress();
    if (!address.HasAddress()) {
        // Confirming the question with the address left empty counts as declining it.
        if (!AskEmailAddress(this, "Specify your reply address:", address) || !address.HasAddress())
            return false;
        edtFromName->setText(address.Name);
        edtFromAddress->setText(address.Address);
        // setText does not send the signal that typing does, so the automatic name has to be
        // brought up to date here.
        UpdateControls();
    }
    fraAmazonSettings->SetReplyAddress(ReplyAddress());
    return true;
}

void TdlgSendingProfileEdit::CopyFromProfile(int id)
{
    try {
        TSendingProfile profile;
        Instance<TSendingProfiles>().ProfileByID(id, -1, profile);
        // A method of 0 after the lookup is taken to mean that no such profile was found, for
        // instance because it was deleted after the menu was built.
        if (profile.SendingMethod == 0)
            throw EError("Profile not found!");
        // False makes this a copy of settings: m_base stays, and with it the ID and name of the
        // profile being edited.
        LoadProfile(profile, false);
    } catch (const EError& error) {
        ShowError(error.Message());
    }
}

void TdlgSendingProfileEdit::SendTestEmail()
{
    // Tests the settings as they stand in the controls, before they are accepted; Cancel
    // afterwards still leaves the caller's profile unchanged.
    SendProfileTestMessage(BuildProfile(true));
}

void TdlgSendingProfileEdit::EditSignature()
{
    // The editor works on lists of lines, one for each form of the signature, and both are written
    // back only if it returns true.
    QStringList html = LinesOf(m_htmlSignature);
    QStringList plain = LinesOf(memSignature->toPlainText());
    if (!PromptToEditSignature(this, "Edit Signature",
                               "Specify the default text that is added when you create a new "
                               "message",
                               html, plain))
        return;
    // The HTML text is joined with "\r\n", the plain text with "\n", the line break that
    // QPlainTextEdit uses. LinesOf splits either one.
    m_htmlSignature = html.join("\r\n");
    memSignature->setPlainText(plain.join('\n'));
}

void TdlgSendingProfileEdit::EditPopSettingsClicked()
{
    // Works on a copy, so cancelling leaves the earlier settings. The result reaches the profile
    // when the SMTP bindings are saved.
    TPopSettings settings = m_popSettings;
    if (EditPopSettings(this, settings))
        m_popSettings = settings;
}

void TdlgSendingProfileEdit::LastAttemptChosen()
{
    // Only the item for a new profile starts anything; any other choice is simply read when the
    // profile is built.
    if (cmbLastAttemptProfile->currentData().toString() != kNewProfileItem)
        return;
    TSendingProfile created;
    // The list is refilled so that the new profile is in it and selected. If none was created, the
    // selection goes to the first item, since the "new" item is a command and not a profile.
    if (Instance<TSendingProfiles>().PromptToCreateProfile(&created))
        FillLastAttemptCombo(created.ID);
    else
        cmbLastAttemptProfile->setCurrentIndex(0);
}

void TdlgSendingProfileEdit::LastAttemptSettings()
{
    const int id = SendingProfileItemID(cmbLastAttemptProfile->currentData().toString());
    if (id <= 0)
        return;
    // The list is refilled whatever the outcome, because the edit may have changed the profile's
    // name or method, both of which show in the list.
    Instance<TSendingProfiles>().PromptToEditProfile(id);
    FillLastAttemptCombo(id);
}

// Entry points

bool CreateSendingProfile(TSendingProfile& profile)
{
    // Init works on the caller's own record before the dialog opens, so after a Cancel it does not
    // hold what it held before; callers should go by the return value.
    profile.Init();
    profile.ID = kNoProfileID;
    return RunEditor(profile, true);
}

bool EditSendingProfile(TSendingProfile& profile)
{
    // The caller's profile is assigned in one step after acceptance, so an abandoned edit leaves
    // no trace in it.
    TSendingProfile copy = profile;
    if (!RunEditor(copy, false))
        return false;
    profile = copy;
    return true;
}

bool SendingProfileWindows::Edit(TSendingProfile& profile, bool isNew)
{
    // A new profile goes to the wizard as it was passed in, unlike in CreateSendingProfile, which
    // initializes it and resets its ID first. Values that the caller has set beforehand therefore
    // show in the pages.
    return isNew ? RunEditor(profile, true) : EditSendingProfile(profile);
}
