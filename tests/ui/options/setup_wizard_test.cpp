/*
 * Walks the setup wizard through its real widgets and checks the route and step count that the
 * choices give, the questions asked before a page is left, and what finishing or cancelling leaves
 * in the settings. The settings are shared objects reached through Instance, so a test prepares
 * them before it builds the wizard that starts from them. Expected prompts are likewise set up
 * before the click that raises them. Results are then read from the settings objects, from the raw
 * files, or from the choices the wizard reports.
 */
#include "app/component_registration.h"
#include "app/outlook_toolbar.h"
#include "app/program_settings.h"
#include "app/program_start.h"
#include "app/settings_load.h"
#include "app/setup_choices.h"
#include "foundation/ini_file.h"
#include "foundation/product_registry.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/settings_folder.h"
#include "incoming/retrieval_accounts.h"
#include "mailstore/mail_store.h"
#include "mailstore/recent_folder_list.h"
#include "sending/sending_profiles.h"
#include "tests/support/mail_servers.h"
#include "tests/support/scripted_program_store.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/link_label.h"
#include "ui/exchange/outlook_folder_picker.h"
#include "ui/options/setup_wizard.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include <vector>

namespace {

/// The content of each page, by which a test names it.
const char* PageName(SetupPage page)
{
    // These strings are the object names of the page contents. They serve to find a page's widget
    // and to name its screenshot, so they must match the names in the wizard.
    switch (page) {
    case SetupPage::Intro: return "tab_1";
    case SetupPage::EmailSoftware: return "tab_2";
    case SetupPage::Retrieval: return "tabRetrieval";
    case SetupPage::OutlookFolder: return "tabOLFolder";
    case SetupPage::PopServer: return "tabPOP";
    case SetupPage::Sending: return "tabSending";
    case SetupPage::SmtpServer: return "tabSMTP";
    case SetupPage::SendingOptions: return "tabSendingOptions";
    case SetupPage::Finish: return "tabFinish";
    }
    return "";
}

class SetupWizardTest : public ProgramTest {
protected:
    /// The program's desktop store, as the program builds it at start.
    ScriptedMailHost& mailHost = UseScriptedProgramStore();

    // The member mailHost is initialised before this body runs, so the scripted store is already
    // in place when the settings are loaded.
    SetupWizardTest()
    {
        ConnectSettingsParts();
        LoadAllSettings(false);
    }

    static QString ScreenshotPath(const QString& home, const QString& name)
    {
        // The test's own folder is used when the variable is not set. The name tabOLFolder then
        // gives setup-wizard-tabOLFolder.png in that folder.
        return qEnvironmentVariable("QUORVANE_SCREENSHOTS", home) + "/setup-wizard-" + name + ".png";
    }

    /// The settings of a user who finished a set-up before: Outlook Express, a POP account and an SMTP profile.
    void StoreEarlierSetUp()
    {
        Instance<TEmailSoftwareSetting>().EmailSoftware = quint8(EmailSoftwareKind::None);
        TRetrievalAccount account = DefaultRetrievalAccount();
        account.AccountType = int(RetrievalMethod::Pop);
        account.Pop = MakePopSettings("pop.example.org", "list", "secret");
        Instance<TRetrievalAccounts>().Add(account);
        TSendingProfile profile = Instance<TSendingProfiles>().MakeDefaultProfile();
        profile.SendingMethod = MethodNumber(SendingMethod::Smtp);
        profile.Sender = MakeSmtpAddress("news@example.org", "News");
        profile.SmtpSettings.Host = "smtp.example.org";
        // ASSERT_TRUE needs a function that returns void, and on failure it leaves this helper
        // only, not the test that called it.
        ASSERT_TRUE(Instance<TSendingProfiles>().SaveChangesToProfile(profile));
        // The role refers to the profile by its ID. Tests that later ask for the Administrator's
        // profile get this SMTP one.
        Instance<TSendingProfiles>().SetRoleProfileID(SendingRole::Administrator, profile.ID);
        // Writes everything to disk, which gives the cancel test files to compare with.
        ASSERT_TRUE(SaveAllSettings());
    }

    // Returns the raw bytes, so a comparison notices every difference in the file and not just
    // changed values.
    QByteArray SettingsFile(const QString& name) const { return ReadFile(GetSettingsFilePath(name)); }
};

/// The mailbox on the POP page.
void FillPop(WindowDriver& window)
{
    window.Type("edtPOPServer", "pop.example.org");
    window.Type("edtUsername", "list");
    window.Type("edtPassword", "secret");
}

/// Presses Next and says which page came.
SetupPage Next(WindowDriver& window, TdlgSetupWizard& wizard)
{
    // When the wizard refuses to move on, the page returned is the one it was on. Tests of a
    // refusal therefore expect the same page again.
    window.Click("btnNext");
    return wizard.CurrentPage();
}

// The longest route here is e-mail software, retrieval, POP server, sending, SMTP server, sending
// options and finish. These are the seven steps; the intro page comes before them and is not
// counted.
TEST_F(SetupWizardTest, PagesFollowTheChoicesWithTheirStepCount)
{
    TdlgSetupWizard wizard(nullptr, true, {});
    WindowDriver window(wizard);
    EXPECT_EQ(wizard.CurrentPage(), SetupPage::Intro);
    EXPECT_EQ(wizard.windowTitle(), "Welcome to Quorvane");
    EXPECT_FALSE(wizard.button(QWizard::BackButton)->isVisible());

    // A first run proposes what this machine can do: the list's own POP mailbox and an SMTP server.
    EXPECT_EQ(Next(window, wizard), SetupPage::EmailSoftware);
    EXPECT_EQ(wizard.windowTitle(), "Quorvane Setup Wizard (Step 1 of 7)");
    EXPECT_TRUE(window.Find<QRadioButton>("rbEmailNone").isChecked());
    EXPECT_FALSE(window.Find<QRadioButton>("rbEmailOther").isVisible()) << "no mail program takes messages here";
    EXPECT_EQ(Next(window, wizard), SetupPage::Retrieval);
    EXPECT_TRUE(window.Find<QRadioButton>("rbRetrievePOP").isChecked());
    EXPECT_FALSE(window.Find<QRadioButton>("rbRetrieveEmail").isVisible());
    EXPECT_EQ(wizard.windowTitle(), "Quorvane Setup Wizard (Step 2 of 7)");
    // Without automatic retrieval the POP page drops out, which takes the total from 7 to 6 while
    // the page itself stays step 2.
    window.Tick("rbRetrieveNone");
    EXPECT_EQ(wizard.windowTitle(), "Quorvane Setup Wizard (Step 2 of 6)") << "the count follows the choice at once";
    window.Tick("rbRetrievePOP");
    EXPECT_EQ(Next(window, wizard), SetupPage::PopServer);
    // The server is still empty, so Next asks first, and the answer No keeps the wizard on the POP
    // page.
    prompts.Expect("You have not specified a valid POP server (You can fill this in later", Answer::No);
    EXPECT_EQ(Next(window, wizard), SetupPage::PopServer);
    FillPop(window);
    EXPECT_EQ(Next(window, wizard), SetupPage::Sending);
    EXPECT_TRUE(window.Find<QRadioButton>("rbSendSMTP").isChecked());
    EXPECT_EQ(Next(window, wizard), SetupPage::SmtpServer);
    window.Type("edtSMTPServer", "smtp.example.org");
    EXPECT_EQ(Next(window, wizard), SetupPage::SendingOptions);
    window.Type("edtReplyAddress", "news@example.org");
    EXPECT_EQ(Next(window, wizard), SetupPage::Finish);
    EXPECT_EQ(wizard.windowTitle(), "Quorvane Setup Wizard (Step 7 of 7)");
    EXPECT_TRUE(wizard.button(QWizard::FinishButton)->isVisible());

    // Previous retraces the pages; other choices skip the server pages.
    for (int i = 0; i < 4; ++i)
        window.Click("btnBack");
    // Four steps back from the finish page pass the sending options, the SMTP server and the
    // sending page, and end on the POP server.
    EXPECT_EQ(wizard.CurrentPage(), SetupPage::PopServer);
    window.Click("btnBack");
    window.Tick("rbRetrieveNone");
    EXPECT_EQ(Next(window, wizard), SetupPage::Sending);
    window.Tick("rbSendServer");
    EXPECT_EQ(Next(window, wizard), SetupPage::SendingOptions);
    // Both server pages are gone now: e-mail software, retrieval, sending, sending options and
    // finish make five, and the options page is the fourth.
    EXPECT_EQ(wizard.windowTitle(), "Quorvane Setup Wizard (Step 4 of 5)");
    window.Click("btnBack");
    window.Tick("rbSendNone");
    EXPECT_EQ(Next(window, wizard), SetupPage::Finish) << "nothing to send, no sending options";
    EXPECT_EQ(wizard.windowTitle(), "Quorvane Setup Wizard (Step 4 of 4)");
    EXPECT_FALSE(window.Find<QAbstractButton>("btnSendTest").isVisible());
}

/// The access key of a text: the letter after a single "&", lower case; none without one.
QChar AccessKey(const QString& text)
{
    // Stopping one short of the end keeps the look at the next letter inside the text, and a lone
    // "&" at the very end gives no key.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != u'&')
            continue;
        if (text.at(i + 1) != u'&')
            return text.at(i + 1).toLower();
        // A double "&" stands for a plain ampersand, so its second half is skipped too. In "A&&B
        // &C" the loop passes the pair and returns "c".
        ++i;
    }
    // A null QChar means that there is no key, which callers test with isNull.
    return {};
}

// Looks the pages up by name instead of stepping through them. findChildren also returns hidden
// controls, so the check covers controls that the present choices do not show.
TEST_F(SetupWizardTest, NoTwoControlsOfAPageShareAnAccessKeyWithEachOtherOrTheWizardsButtons)
{
    TdlgSetupWizard wizard(nullptr, true, {.EmailSoftware = true, .Outlook = true});
    // The wizard's own buttons are collected first, as their keys are taken on whichever page is
    // open.
    QMap<QChar, QString> buttons;
    for (QWizard::WizardButton which :
         {QWizard::BackButton, QWizard::NextButton, QWizard::FinishButton, QWizard::CancelButton, QWizard::HelpButton})
        if (const QChar key = AccessKey(wizard.button(which)->text()); !key.isNull())
            buttons.insert(key, wizard.button(which)->text());
    for (SetupPage page : {SetupPage::Intro, SetupPage::EmailSoftware, SetupPage::Retrieval, SetupPage::OutlookFolder,
                           SetupPage::PopServer, SetupPage::Sending, SetupPage::SmtpServer, SetupPage::SendingOptions,
                           SetupPage::Finish}) {
        QWidget* content = wizard.findChild<QWidget*>(PageName(page));
        ASSERT_TRUE(content) << PageName(page);
        // Each page starts from a fresh copy, so two pages may use the same key while neither may
        // take one from the wizard's buttons.
        QMap<QChar, QString> taken = buttons;
        const auto note = [&](const QString& text) {
            const QChar key = AccessKey(text);
            if (key.isNull())
                return;
            EXPECT_FALSE(taken.contains(key)) << PageName(page) << ": \"" << text.toStdString() << "\" and \""
                                              << taken.value(key).toStdString() << "\"";
            taken.insert(key, text);
        };
        // QAbstractButton is the common base of push buttons, check boxes and radio buttons, so
        // one search finds them all.
        for (const QAbstractButton* button : content->findChildren<QAbstractButton*>())
            note(button->text());
        // In a QLabel the "&" works as an access key only when a buddy is set to receive the
        // focus. Other labels do not count.
        for (const QLabel* label : content->findChildren<QLabel*>())
            if (label->buddy())
                note(label->text());
    }
}

TEST_F(SetupWizardTest, TheEmailSoftwareChoiceSetsTheOtherChoicesWhereAMailProgramTakesMessages)
{
    // Without e-mail software the e-mail software's choices are off, and its sending becomes the SMTP server.
    Instance<TEmailSoftwareSetting>().EmailSoftware = quint8(EmailSoftwareKind::Other);
    {
        // The inner block destroys this wizard before the stored e-mail software changes and a
        // second wizard is built from the new value.
        TdlgSetupWizard wizard(nullptr, false, {.EmailSoftware = true});
        WindowDriver window(wizard);
        EXPECT_EQ(wizard.CurrentPage(), SetupPage::EmailSoftware);
        EXPECT_TRUE(window.Find<QRadioButton>("rbEmailOther").isChecked());
        EXPECT_FALSE(wizard.button(QWizard::BackButton)->isVisible()) << "no Previous on the first page";
        window.Tick("rbEmailNone");
        EXPECT_EQ(Next(window, wizard), SetupPage::Retrieval);
        EXPECT_EQ(Next(window, wizard), SetupPage::PopServer);
        FillPop(window);
        EXPECT_EQ(Next(window, wizard), SetupPage::Sending);
        EXPECT_FALSE(window.Find<QRadioButton>("rbSendEmail").isEnabled());
        EXPECT_TRUE(window.Find<QRadioButton>("rbSendSMTP").isChecked());
    }
    // A new kind turns "None" into sending through it.
    Instance<TEmailSoftwareSetting>().EmailSoftware = quint8(EmailSoftwareKind::None);
    TdlgSetupWizard wizard(nullptr, false, {.EmailSoftware = true});
    WindowDriver window(wizard);
    EXPECT_TRUE(window.Find<QRadioButton>("rbEmailNone").isChecked());
    window.Tick("rbEmailOther");
    window.Pick("cmbEmailSoftware", "Eudora");
    window.SaveScreenshot(ScreenshotPath(Path(), "tab_2-with-mail-program"));
    // These two steps lead over the retrieval page to the POP page, which must be filled in or the
    // next step would raise the question about a missing server.
    Next(window, wizard);
    Next(window, wizard);
    FillPop(window);
    Next(window, wizard);
    // Ticks None on the sending page, then goes back three pages to the e-mail software. The three
    // steps forward pass the choice of Eudora again, where the stored kind was None.
    window.Tick("rbSendNone");
    window.Click("btnBack");
    window.Click("btnBack");
    window.Click("btnBack");
    Next(window, wizard);
    Next(window, wizard);
    Next(window, wizard);
    ASSERT_EQ(wizard.CurrentPage(), SetupPage::Sending);
    // The None ticked before has given way to sending through the mail program.
    EXPECT_TRUE(window.Find<QRadioButton>("rbSendEmail").isChecked());
    EXPECT_EQ(window.Find<QRadioButton>("rbSendEmail").text(), "Using my E-&mail Software (Recommended)");
    // Checks the choices as well as the radio button, since the choices are what gets saved.
    EXPECT_EQ(SendingMethodOf(wizard.CurrentChoices()), MethodNumber(SendingMethod::DefaultEmailSoftware));
}

// Follows the Outlook route from the first page to the saved settings: a folder of the store as
// the list's source, and a toolbar registration that a small script records.
TEST_F(SetupWizardTest, OutlookIsOfferedOverTheDesktopStoreAndItsFolderBecomesTheListsSource)
{
    TOutlookSettings& outlook = Instance<TOutlookSettings>();
    outlook.MailStoreRoot = Path("Mail");
    // Starts switched off, so that the check of StoredUseExtendedMAPI at the end can show that
    // finishing the set-up switched it on.
    outlook.SetUseExtendedMAPI(false);
    // cur, new and tmp are the three directories that make a folder a Maildir.
    for (const char* sub : {"cur", "new", "tmp"})
        QDir().mkpath(Path("Mail/") + sub);
    MailStore(outlook).TopFolder().AddFolder("Lists").AddFolder("Club");
    // Puts the folder among the recent ones, which gives the folder box its entry. The file and
    // the account write the path with "//", while the box shows it as Lists/Club.
    ASSERT_TRUE(WriteRecentFolderFile(RecentFolderListFile(false), {"OL:~11~Lists//Club"}));
    Instance<TEmailSoftwareSetting>().EmailSoftware = quint8(EmailSoftwareKind::None);
    // The toolbar's host is installed, as a script that notes the arguments of each registration.
    const QString calls = Path("bin/registrations");
    // The script appends its arguments as one line per call to the file that replaces %1, so the
    // test can later read how it was called.
    QFile host(WriteFile("bin/addin-host", QString("#!/bin/sh\necho \"$*\" >> '%1'\n").arg(calls).toUtf8()));
    // The script is written as an ordinary file and needs the execute permission before it can be
    // started as the toolbar's host.
    host.setPermissions(host.permissions() | QFileDevice::ExeOwner);
    Instance<ComponentInstallation>().ToolbarHost = host.fileName();
    Instance<ComponentInstallation>().ToolbarLibrary = WriteFile("bin/libquorvane-addin.so", "");

    TdlgSetupWizard wizard(nullptr, false, {.Outlook = true});
    WindowDriver window(wizard);
    EXPECT_TRUE(window.Find<QRadioButton>("rbEmailOutlook").isVisible());
    EXPECT_FALSE(window.Find<QRadioButton>("rbEmailOther").isVisible());
    // Held by reference, so the later checks see the box as it is after each click.
    const auto& toolbar = window.Find<QCheckBox>("chkOutlookToolbar");
    EXPECT_TRUE(toolbar.isVisible());
    EXPECT_FALSE(toolbar.isEnabled()) << "only for Outlook";
    EXPECT_FALSE(toolbar.isChecked()) << "the toolbar is not registered";
    window.Tick("rbEmailOutlook");
    EXPECT_TRUE(toolbar.isEnabled());
    window.Tick("chkOutlookToolbar");
    window.SaveScreenshot(ScreenshotPath(Path(), "tab_2-with-outlook"));
    EXPECT_EQ(Next(window, wizard), SetupPage::Retrieval);
    const auto& fromOutlook = window.Find<QRadioButton>("rbRetrieveEmail");
    EXPECT_TRUE(fromOutlook.isVisible());
    EXPECT_TRUE(fromOutlook.isEnabled());
    EXPECT_EQ(fromOutlook.text(), "From Microsoft &Outlook (Recommended)");
    window.Tick("rbRetrieveEmail");
    EXPECT_EQ(Next(window, wizard), SetupPage::OutlookFolder);
    auto& folder = window.Find<QComboBox>("cmbOutlookFolder");
    // findText gives -1 for a text it does not find, which would leave the box without a
    // selection. The entry written to the recent folder file above prevents that.
    folder.setCurrentIndex(folder.findText("Lists/Club"));
    window.SaveScreenshot(ScreenshotPath(Path(), "tabOLFolder"));
    // Retrieval from a folder takes the place of the POP page, so the sending page follows
    // directly.
    EXPECT_EQ(Next(window, wizard), SetupPage::Sending);
    EXPECT_FALSE(window.Find<QRadioButton>("rbSendEmail").isVisible()) << "msmtp has no account to send through";

    prompts.Expect("The Quorvane toolbar has been registered.");
    // Applies the choices directly while the wizard still stands on the sending page. This tests
    // the saving apart from the remaining pages and the Finish button.
    ASSERT_TRUE(FinishSetup(wizard.CurrentChoices()));
    const TRetrievalAccount account = Instance<TRetrievalAccounts>().GetDefaultAccount();
    EXPECT_EQ(account.AccountType, int(RetrievalMethod::OutlookFolder));
    EXPECT_EQ(account.OutlookFolder.Path, "Lists//Club");
    EXPECT_EQ(Instance<TEmailSoftwareSetting>().Kind(), EmailSoftwareKind::Outlook);
    EXPECT_TRUE(outlook.StoredUseExtendedMAPI);
    // The box became the toolbar's wishes, and the toolbar was registered.
    QFile registered(calls);
    ASSERT_TRUE(registered.open(QIODevice::ReadOnly));
    // The comparison takes in the whole file, so it also proves that the host was called exactly
    // once.
    EXPECT_EQ(registered.readAll(), "/s " + Path("bin/libquorvane-addin.so").toUtf8() + "\n");
    // The single check box sets both values, one for the explorer and one for the inspectors.
    EXPECT_EQ(ProductRegRead("OutlookToolbarExplorer"), "True");
    EXPECT_EQ(ProductRegRead("OutlookToolbarInspectors"), "True");
}

// Tries each questionable entry with the answer No, which must keep the page, and the server
// entries also with Yes, which must let it go.
TEST_F(SetupWizardTest, TheServerAndAddressPagesAskBeforeTheyAreLeft)
{
    StoreEarlierSetUp();
    TdlgSetupWizard wizard(nullptr, false, {});
    WindowDriver window(wizard);
    // The loop relies on the SMTP profile stored above, which puts this page on the route and lets
    // the earlier pages pass with their stored values.
    while (wizard.CurrentPage() != SetupPage::SmtpServer)
        Next(window, wizard);

    // An empty server and one that looks like a POP server each have their own question. The
    // capital P shows that the name is recognised in that spelling too.
    const struct {
        const char* server;
        const char* question;
    } servers[] = {
        {"", "You have not specified a valid SMTP server (You can fill it in later under File > Options, Sending)"},
        {"Pop.example.org",
         "You appear to have specified a POP (receiving) server rather than a SMTP (sending) server"},
    };
    for (const auto& [server, question] : servers) {
        window.Type("edtSMTPServer", server);
        prompts.Expect(question, Answer::No);
        EXPECT_EQ(Next(window, wizard), SetupPage::SmtpServer) << server;
        prompts.Expect(question, Answer::Yes);
        EXPECT_EQ(Next(window, wizard), SetupPage::SendingOptions) << server;
        // The answer Yes has moved the wizard on, so it must go back before the next server is
        // typed.
        window.Click("btnBack");
    }
    window.Type("edtSMTPServer", "smtp.example.org");
    EXPECT_EQ(Next(window, wizard), SetupPage::SendingOptions);

    const struct {
        const char* reply;
        const char* question;
    } replies[] = {
        {"", "You have not specified an email address. Are you sure you want to continue?"},
        {"news.example.org", "You do not appear to have specified a valid email address."},
    };
    // Only No is answered here, so the wizard stays on the page and the next address can be typed
    // at once.
    for (const auto& [reply, question] : replies) {
        window.Type("edtReplyAddress", reply);
        prompts.Expect(question, Answer::No);
        EXPECT_EQ(Next(window, wizard), SetupPage::SendingOptions) << reply;
    }
    // A valid reply address leaves the "To" address as the one thing still to be asked about, and
    // the suggestion below is built from it.
    window.Type("edtReplyAddress", "news@example.org");

    // The "To" address: asked about with hidden addresses, quietly put back with separate messages.
    window.Tick("rbMultipleRecipients");
    // The suggestion is a link label and not a button, so the click is sent to the widget itself.
    QTest::mouseClick(&window.Find<TLinkLabel>("lnkSuggest"), Qt::LeftButton);
    EXPECT_EQ(window.Find<QLineEdit>("edtDefaultToAddress").text(), "Mailing List Members <news@example.org>");
    window.Type("edtDefaultToAddress", "nobody");
    prompts.Expect("You do not appear to have specified a valid \"To\" email address.", Answer::No);
    EXPECT_EQ(Next(window, wizard), SetupPage::SendingOptions);
    window.Tick("rbSeparateMessages");
    EXPECT_FALSE(window.Find<QLineEdit>("edtDefaultToAddress").isEnabled());
    // The field still held "nobody" when separate messages were chosen, yet no question comes,
    // because that way of sending does not use the address.
    EXPECT_EQ(Next(window, wizard), SetupPage::Finish);
    EXPECT_EQ(wizard.CurrentChoices().ToAddress, "") << "the stored address, which is none";

    window.Click("btnBack");
    window.Tick("rbMultipleRecipients");
    // "list" is no full address, so the link asks for a reply address instead of making a
    // suggestion.
    window.Type("edtReplyAddress", "list");
    prompts.Expect("Specify your Reply Email Address first");
    QTest::mouseClick(&window.Find<TLinkLabel>("lnkSuggest"), Qt::LeftButton);
}

TEST_F(SetupWizardTest, CancelWritesNothingAndAFirstRunAsksFirst)
{
    StoreEarlierSetUp();
    // Taken after the earlier set-up is saved and before a wizard exists, as the state that a
    // cancel must leave behind.
    const QByteArray settings = SettingsFile("Settings.ini");
    const QByteArray accounts = SettingsFile("Accounts.ini");
    // Two empty files would compare as equal and prove nothing, so both must have content first.
    ASSERT_FALSE(settings.isEmpty());
    ASSERT_FALSE(accounts.isEmpty());
    {
        TdlgSetupWizard wizard(nullptr, false, {});
        WindowDriver window(wizard);
        // Every page gets a choice that differs in effect from the stored set-up or could change
        // it, so a stray write would show.
        window.Tick("rbEmailNone");
        Next(window, wizard);
        window.Tick("rbRetrieveNone");
        Next(window, wizard);
        window.Tick("rbSendServer");
        Next(window, wizard);
        window.Type("edtReplyAddress", "other@example.org");
        window.Tick("rbSeparateMessages");
        window.Click("btnCancel");
        EXPECT_EQ(wizard.result(), QDialog::Rejected) << "a set-up was finished before: no question";
    }
    EXPECT_EQ(SettingsFile("Settings.ini"), settings);
    EXPECT_EQ(SettingsFile("Accounts.ini"), accounts);
    // The settings in memory must be untouched too. Finishing with these choices would have
    // switched the account off and set the recipient count to 1 instead of 49.
    EXPECT_TRUE(Instance<TRetrievalAccounts>().GetAccount(0).Enabled);
    EXPECT_EQ(Instance<TSendingSettings>().MessageRecipientCount, 49);

    // With no e-mail software chosen, the set-up counts as never finished, and this is what makes
    // Cancel ask.
    Instance<TEmailSoftwareSetting>().EmailSoftware = quint8(EmailSoftwareKind::NotChosen);
    TdlgSetupWizard wizard(nullptr, true, {});
    WindowDriver window(wizard);
    prompts.Expect("Are you sure you want to cancel the setup of Quorvane?", Answer::No);
    // Cancels once through the window and once through the button below, and both ways must ask
    // the question.
    window.Cancel();
    EXPECT_TRUE(wizard.isVisible());
    prompts.Expect("Are you sure you want to cancel the setup of Quorvane?", Answer::Yes);
    window.Click("btnCancel");
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(SettingsFile("Accounts.ini"), accounts);
}

// Goes through the full POP and SMTP route of a first run, presses Finish, and then reloads the
// settings from the files to see what was really written.
TEST_F(SetupWizardTest, FinishingAFirstRunWritesTheAccountProfileSoftwareAndSendingSettings)
{
    TdlgSetupWizard wizard(nullptr, true, {});
    WindowDriver window(wizard);
    // The %1 stays in the path as a place for the page name, which shoot fills in for whichever
    // page is open.
    const QString shots = ScreenshotPath(Path(), "%1");
    const auto shoot = [&] { window.SaveScreenshot(shots.arg(PageName(wizard.CurrentPage()))); };
    shoot();
    Next(window, wizard);
    shoot();
    Next(window, wizard);
    shoot();
    Next(window, wizard);
    // Must come before the next step, as an empty POP server would raise a question that this test
    // does not expect.
    FillPop(window);
    shoot();
    Next(window, wizard);
    shoot();
    Next(window, wizard);
    window.Type("edtSMTPServer", "smtp.example.org");
    window.Type("spnSMTPPort", "587");
    window.Tick("chkSMTPSSL");
    window.Tick("chkSMTPLogon");
    window.Type("edtSMTPUsername", "news");
    window.Type("edtSMTPPassword", "Sesame-42");
    shoot();
    Next(window, wizard);
    window.Type("edtSenderName", "Village News");
    window.Type("edtReplyAddress", "news@example.org");
    window.Tick("rbMultipleRecipients");
    window.Type("edtDefaultToAddress", "Readers <readers@example.org>");
    shoot();
    Next(window, wizard);
    EXPECT_TRUE(window.Find<QAbstractButton>("btnSendTest").isVisible());
    shoot();
    // The frame counts as well as the content. It is measured on the last page, after the wizard
    // has shown all the pages on this route.
    const QSize screen(1280, 800);
    EXPECT_LE(wizard.frameGeometry().width(), screen.width());
    EXPECT_LE(wizard.frameGeometry().height(), screen.height());
    window.Click("btnFinish");
    EXPECT_EQ(wizard.result(), QDialog::Accepted);

    // What the files say now, as the next start reads them.
    Instance<TRetrievalAccounts>().Clear();
    // Clears the shared objects, so that the values checked below can only come from the files
    // that LoadAllSettings reads.
    Instance<TEmailSoftwareSetting>().EmailSoftware = quint8(EmailSoftwareKind::NotChosen);
    Instance<TDatabaseSettings>() = {};
    Instance<TSendingProfiles>() = {};
    const SettingsLoadResult loaded = LoadAllSettings(true);
    EXPECT_EQ(loaded.CurrentMode, "0") << "the set-up wizard does not come again";
    EXPECT_EQ(Instance<TEmailSoftwareSetting>().EmailSoftware, quint8(EmailSoftwareKind::None));
    const TRetrievalAccount account = Instance<TRetrievalAccounts>().GetDefaultAccount();
    EXPECT_EQ(account.AccountType, int(RetrievalMethod::Pop));
    EXPECT_TRUE(account.Enabled);
    EXPECT_EQ(account.Pop.Host, "pop.example.org");
    EXPECT_EQ(Instance<TDatabaseSettings>().WrongGroupWhenSubscribe, int(RequestGroupAction::ErrorList));
    EXPECT_EQ(Instance<TDatabaseSettings>().WrongGroupWhenUnsubscribe, int(RequestGroupAction::ErrorList));

    TSendingProfiles& profiles = Instance<TSendingProfiles>();
    const TSendingProfile profile = profiles.GetProfile(SendingRole::Administrator);
    EXPECT_EQ(profile.SendingMethod, MethodNumber(SendingMethod::Smtp));
    EXPECT_EQ(profile.Sender.GetDisplayText(), "Village News <news@example.org>");
    EXPECT_EQ(profile.SmtpSettings.Host, "smtp.example.org");
    EXPECT_EQ(profile.SmtpSettings.Port, 587);
    EXPECT_TRUE(profile.SmtpSettings.UseSSL);
    // The ticked logon box is stored as a kind of authentication and not as a yes or no.
    EXPECT_EQ(profile.SmtpSettings.Authentication, SmtpAuthentication::SmtpLogon);
    EXPECT_EQ(profile.SmtpSettings.Password, "Sesame-42");
    // No profile name was typed on the way, so the profile must still carry its default one.
    EXPECT_TRUE(profile.HasDefaultProfileName());
    EXPECT_EQ(profiles.GetStoredRoleProfileID(SendingRole::Administrator), profile.ID);
    // Only the Administrator role gets a stored ID. The Automated role is left without a profile
    // of its own.
    EXPECT_EQ(profiles.GetStoredRoleProfileID(SendingRole::Automated), kNoProfileID);
    EXPECT_FALSE(SettingsFile("Accounts.ini").contains("Sesame-42")) << "passwords are kept only scrambled";
    EXPECT_EQ(Instance<TSendingSettings>().MessageRecipientCount, 49) << "more than one already";
    EXPECT_EQ(Instance<TProgramSettings>().DefaultToAddress.GetDisplayText(), "Readers <readers@example.org>");
}

// Changes an earlier set-up to no retrieval, the built-in server and separate messages, then opens
// a second wizard to see that it starts from what was saved.
TEST_F(SetupWizardTest, NoAutomaticProcessingSwitchesTheAccountOffAndSeparateMessagesGoOneByOne)
{
    StoreEarlierSetUp();
    {
        TdlgSetupWizard wizard(nullptr, false, {});
        WindowDriver window(wizard);
        Next(window, wizard);
        EXPECT_TRUE(window.Find<QRadioButton>("rbRetrievePOP").isChecked());
        window.Tick("rbRetrieveNone");
        Next(window, wizard);
        window.Tick("rbSendServer");
        Next(window, wizard);
        window.Tick("rbSeparateMessages");
        Next(window, wizard);
        window.Click("btnFinish");
        ASSERT_EQ(wizard.result(), QDialog::Accepted);
    }
    const TRetrievalAccounts& accounts = Instance<TRetrievalAccounts>();
    // Makes sure that index 0 exists before it is read, and that the wizard changed the stored
    // account instead of adding another.
    ASSERT_EQ(accounts.Count(), 1);
    EXPECT_FALSE(accounts.GetAccount(0).Enabled) << "a mailbox that nobody is to process is not read";
    EXPECT_EQ(accounts.GetAccount(0).Pop.Host, "pop.example.org") << "its settings stay for later";
    // Separate messages mean one recipient per message, which replaces the 49 that the cancel test
    // finds after the same earlier set-up.
    EXPECT_EQ(Instance<TSendingSettings>().MessageRecipientCount, 1);
    const TSendingProfile profile = Instance<TSendingProfiles>().GetProfile(SendingRole::Administrator);
    EXPECT_EQ(profile.SendingMethod, MethodNumber(SendingMethod::BuiltInSmtpServer));

    TdlgSetupWizard again(nullptr, false, {});
    WindowDriver window(again);
    Next(window, again);
    // The account still has its POP type and host, so it is the switched-off state that makes the
    // wizard tick None.
    EXPECT_TRUE(window.Find<QRadioButton>("rbRetrieveNone").isChecked());
}

// Tests the button against a running POP3 server, first with a wrong password and then with the
// right one.
TEST_F(SetupWizardTest, TestAccountLogsOnToTheMailboxOnThePage)
{
    const MailServers servers(Path("servers"), {.Pop3 = true});
    // Without a running server both logons would fail for another reason, so the test stops here
    // with the server's own message.
    ASSERT_EQ(servers.Error(), "");
    TdlgSetupWizard wizard(nullptr, false, {});
    WindowDriver window(wizard);
    Next(window, wizard);
    ASSERT_EQ(Next(window, wizard), SetupPage::PopServer);
    window.Type("edtPOPServer", "localhost");
    // The port comes from the server object, so the test does not depend on a fixed one being
    // free.
    window.Type("spnPOPPort", QString::number(servers.Pop3Port));
    window.Type("edtUsername", "list");
    window.Type("edtPassword", "wrong");
    prompts.Expect("An error was encountered accessing your POP Server");
    window.Click("btnTestAccount");
    window.Type("edtPassword", "secret");
    prompts.Expect("Quorvane successfully connected to your POP Server account.");
    window.Click("btnTestAccount");
    // Both attempts reached the server. The button uses what stands on the page at the time of the
    // click, without Next being pressed.
    EXPECT_EQ(servers.Pop3Logons().size(), 2);
}

}  // namespace

TEST_F(SetupWizardTest, TheSmtpPageTakesTheServerOfAnMsmtpAccountButNoPassword)
{
    // The first account takes "auth on" and "tls on" from the defaults, while the second switches
    // both off and names no port. The password is there to show that it is not taken over.
    const QString configuration = WriteFile(".msmtprc", "defaults\n"
                                                        "auth on\n"
                                                        "tls on\n"
                                                        "account club\n"
                                                        "host smtp.club.example.org\n"
                                                        "port 587\n"
                                                        "user club\n"
                                                        "password never-read\n"
                                                        "account board\n"
                                                        "host mail.board.example.org\n"
                                                        "tls off\n"
                                                        "auth off\n");
    // msmtp expects a configuration file that holds a password to be closed to other users, so it
    // gets owner permissions only.
    QFile::setPermissions(configuration, QFile::ReadOwner | QFile::WriteOwner);
    StoreEarlierSetUp();
    TSendingProfile profile = Instance<TSendingProfiles>().GetProfile(SendingRole::Administrator);
    // Only a profile without a server is filled from the msmtp accounts, so the stored host has to
    // go while the SMTP method stays.
    profile.SmtpSettings.Host.clear();
    ASSERT_TRUE(Instance<TSendingProfiles>().SaveChangesToProfile(profile));

    TdlgSetupWizard wizard(nullptr, false, {});
    WindowDriver window(wizard);
    while (wizard.CurrentPage() != SetupPage::SmtpServer)
        Next(window, wizard);
    // A profile without a server starts from the first account.
    EXPECT_EQ(window.Find<QLineEdit>("edtSMTPServer").text(), "smtp.club.example.org");
    EXPECT_EQ(window.Find<QSpinBox>("spnSMTPPort").value(), 587);
    EXPECT_TRUE(window.Find<QCheckBox>("chkSMTPLogon").isChecked());
    EXPECT_EQ(window.Find<QLineEdit>("edtSMTPUsername").text(), "club");
    EXPECT_EQ(window.Find<QLineEdit>("edtSMTPPassword").text(), "");
    EXPECT_TRUE(window.Find<QWidget>("btnSMTPFromAccount").isVisible());
    window.SaveScreenshot(ScreenshotPath(Path(), "tabSMTP-with-accounts"));

    // The action's name ends in the account's name, so each account in the file can be picked by
    // its own menu entry.
    window.Trigger("actSMTPAccount_board");
    EXPECT_EQ(window.Find<QLineEdit>("edtSMTPServer").text(), "mail.board.example.org");
    // The board account names no port, so the value falls back to 25 and does not keep the 587 of
    // the club account.
    EXPECT_EQ(window.Find<QSpinBox>("spnSMTPPort").value(), 25);
    EXPECT_FALSE(window.Find<QCheckBox>("chkSMTPSSL").isChecked());
    EXPECT_FALSE(window.Find<QCheckBox>("chkSMTPLogon").isChecked());
    EXPECT_EQ(Next(window, wizard), SetupPage::SendingOptions);
    // The picked server must reach the choices too, as these are what finishing saves, and not
    // just the field on the page.
    EXPECT_EQ(wizard.CurrentChoices().Smtp.Host, "mail.board.example.org");
}

// Takes the Outlook route with sending included, picks the folder in the tree dialog, and finishes
// with the wizard's own button.
TEST_F(SetupWizardTest, WithOutlookTheListIsReadFromAStoreFolderAndSentThroughTheMailProgram)
{
    Instance<TOutlookSettings>().MailStoreRoot = Path("Mail");
    // In this layout the subfolders lie side by side, and dots show the nesting: ".Lists.Club" is
    // Club inside Lists. The empty name is the top folder itself.
    for (const char* folder : {"", ".Lists", ".Lists.Club"})
        for (const char* part : {"/cur", "/new", "/tmp"})
            ASSERT_TRUE(QDir().mkpath(Path("Mail/") + folder + part));
    Instance<TOutlookSettings>().SetUseExtendedMAPI(false);
    StoreEarlierSetUp();

    TdlgSetupWizard wizard(nullptr, false, {.Outlook = true, .OutlookSending = true});
    WindowDriver window(wizard);
    window.Tick("rbEmailOutlook");
    window.SaveScreenshot(ScreenshotPath(Path(), "tab_2-outlook"));
    EXPECT_EQ(Next(window, wizard), SetupPage::Retrieval);
    EXPECT_EQ(window.Find<QRadioButton>("rbRetrieveEmail").text(), "From Microsoft &Outlook (Recommended)");
    window.Tick("rbRetrieveEmail");
    EXPECT_EQ(Next(window, wizard), SetupPage::OutlookFolder);
    {
        const ExpectedDialog picker([](WindowDriver& tree) {
            // A cast to a reference throws if another kind of window has opened, so the script
            // cannot carry on with the wrong dialog.
            auto& dialog = dynamic_cast<TdlgGetOLFolder&>(tree.Window());
            // The tree is not filled at once, so the script waits until the dialog reports that it
            // is, before it reads the first item.
            tree.WaitFor([&] { return dialog.Filled(); }, "the store's folders");
            auto& view = tree.Find<QTreeWidget>("trvOutlookFolders");
            QTreeWidgetItem* node = view.topLevelItem(0);
            // Goes down one level per name: it expands the node, looks for the child with that
            // text and continues from there, first to Lists and then to Club.
            for (const QString name : {"Lists", "Club"}) {
                node->setExpanded(true);
                QTreeWidgetItem* found = nullptr;
                for (int i = 0; i < node->childCount(); ++i)
                    if (node->child(i)->text(0) == name)
                        found = node->child(i);
                // A missing folder ends the script here, before the null pointer would be used as
                // the next node.
                ASSERT_NE(found, nullptr);
                node = found;
            }
            view.setCurrentItem(node);
            tree.Click("btnOK");
        });
        window.Click("btnSelectFolder");
    }
    EXPECT_EQ(window.Find<QComboBox>("cmbOutlookFolder").currentText(), "Lists/Club");
    // The folders were created without a message in them, so the test of the folder must count 0.
    prompts.Expect("It contains 0 messages.");
    window.Click("btnTestFolder");
    window.SaveScreenshot(ScreenshotPath(Path(), "tabOLFolder"));
    EXPECT_EQ(Next(window, wizard), SetupPage::Sending);
    EXPECT_EQ(window.Find<QRadioButton>("rbSendEmail").text(), "Using Microsoft &Outlook (Recommended)");
    window.Tick("rbSendEmail");
    // Sending through the mail program needs no server, so the SMTP page is left out although the
    // earlier profile used SMTP.
    EXPECT_EQ(Next(window, wizard), SetupPage::SendingOptions);
    // The reply address comes from the stored profile, so the page lets go without a question.
    EXPECT_EQ(Next(window, wizard), SetupPage::Finish);
    window.Click("btnFinish");
    ASSERT_EQ(wizard.result(), QDialog::Accepted);

    const TRetrievalAccount account = Instance<TRetrievalAccounts>().GetDefaultAccount();
    EXPECT_EQ(account.AccountType, int(RetrievalMethod::OutlookFolder));
    EXPECT_EQ(account.OutlookFolder.Path, "Lists//Club");
    // The profile that held the SMTP server before now has the Outlook method, still under the
    // Administrator role.
    EXPECT_EQ(Instance<TSendingProfiles>().GetProfile(SendingRole::Administrator).SendingMethod,
              MethodNumber(SendingMethod::Outlook));
    EXPECT_EQ(Instance<TEmailSoftwareSetting>().EmailSoftware, quint8(EmailSoftwareKind::Outlook));
    EXPECT_TRUE(Instance<TOutlookSettings>().UseExtendedMAPI(false)) << "switched on with Outlook";
}
