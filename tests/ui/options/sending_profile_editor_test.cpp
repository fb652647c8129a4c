/*
 * Runs the sending profile editor as a real dialog and compares the profile that comes out with
 * what was typed and clicked. A test first puts an ExpectedDialog callback in place and then makes
 * the call that opens the window; the callback drives the controls while that call waits, and the
 * checks on the result follow after it returns. Some tests go through TSendingProfiles and the
 * accounts file, others hand a profile in memory to CreateSendingProfile or EditSendingProfile and
 * look at that object. Message boxes are announced through prompts.Expect before the click that
 * raises them, with the answer to give. Program-wide settings that steer the editor have to be set
 * before it opens.
 */
#include "foundation/settings/mail_program_settings.h"
#include "foundation/settings/sending_settings.h"
#include "platform/program_state.h"
#include "sending/all_sending_profiles.h"
#include "sending/amazon_ses_client.h"
#include "sending/sending_limits.h"
#include "sending/sending_profiles.h"
#include "tests/support/mail_servers.h"
#include "tests/ui/support/window_test.h"
#include "ui/options/amazon_settings_frame.h"
#include "ui/options/sending_profile_editor.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

class SendingProfileEditorTest : public ProgramTest {
protected:
    // Done in the constructor so that it is in place before a test body asks TSendingProfiles to
    // open the editor.
    SendingProfileEditorTest() { Provide<SendingProfileEditor, SendingProfileWindows>(); }

    QString AccountsFile() const { return Instance<TSendingProfiles>().GetProfilesIniFilename(); }

    /// Writes the profiles as the accounts file, in this order.
    void Store(const QList<TSendingProfile>& profiles) const
    {
        // The assertion below returns from this helper only, not from the test that called it, and
        // is the reason the return type has to be void.
        TAllSendingProfilesList list;
        for (const TSendingProfile& profile : profiles)
            list.Add(profile);
        ASSERT_TRUE(list.SaveToIni(AccountsFile()));
        // The file was written behind the back of the shared profile list, so its cache is
        // dropped; otherwise the list could go on answering from what it had read before.
        Instance<TSendingProfiles>().ResetCache();
    }

    // Reads the accounts file itself instead of asking the shared list, so a check sees what was
    // really saved. The order is kept: after Store({edited, other}), first() is the edited one.
    QList<TSendingProfile> Stored() const
    {
        QList<TSendingProfile> profiles;
        LoadProfilesFromIni(AccountsFile(), -1, [&](const TSendingProfile& profile) { profiles.append(profile); });
        return profiles;
    }

    static TSendingProfile SmtpProfile(int id, const QString& host, const QString& address)
    {
        TSendingProfile profile;
        profile.ID = id;
        profile.SendingMethod = MethodNumber(SendingMethod::Smtp);
        profile.Sender = MakeSmtpAddress(address, "Sender " + QString::number(id));
        profile.SmtpSettings = MakeSmtpSettings(
            {.Host = host, .Authenticate = true, .Username = "user" + QString::number(id), .Password = "pw"});
        return profile;
    }

    // The cast is to a reference, so a window of another class throws std::bad_cast at once
    // instead of giving a null pointer to trip over later.
    static TdlgSendingProfileEdit& Editor(WindowDriver& box)
    {
        return dynamic_cast<TdlgSendingProfileEdit&>(box.Window());
    }
    static QString Heading(WindowDriver& box) { return box.Find<QLabel>("lblHeading").text(); }
    static TfraAmazonSettings& AmazonFrame(WindowDriver& box)
    {
        return dynamic_cast<TfraAmazonSettings&>(box.Find<QWidget>("fraAmazonSettings"));
    }

    // The method stays plain SMTP and only the host name points to Amazon, which is the
    // combination the editor has to recognise by the server. Port 587 differs from both 25 and
    // 465, the values the SSL box sets, so a port that was overwritten on loading would show.
    static TSendingProfile AmazonSmtpProfile(int id)
    {
        TSendingProfile profile = SmtpProfile(id, "email-smtp.eu-west-1.amazonaws.com", "news@example.org");
        profile.SmtpSettings.UseSSL = true;
        profile.SmtpSettings.Port = 587;
        return profile;
    }

    // Does nothing unless the environment variable names a folder, so ordinary runs write no
    // pictures. A failed save is reported without ending the test.
    static void Screenshot(WindowDriver& box, const QString& name)
    {
        const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
        if (!folder.isEmpty()) {
            EXPECT_TRUE(box.SaveScreenshot(folder + '/' + name));
        }
    }
};

// Creation through the profile list, from the first wizard page to the accounts file. The file
// holds no profiles beforehand, so exactly one is expected afterwards.
TEST_F(SendingProfileEditorTest, TheWizardRunsMethodSettingsAndDetailsAndStoresTheNewProfile)
{
    // Only stored here; it runs inside PromptToCreateProfile below, when the window opens. It must
    // stay in scope until that call has returned.
    const ExpectedDialog dialog([](WindowDriver& box) {
        TdlgSendingProfileEdit& editor = Editor(box);
        EXPECT_EQ(box.Window().windowTitle(), "Create Sending Profile");
        EXPECT_EQ(editor.ActivePage(), TdlgSendingProfileEdit::kSendMethod);
        EXPECT_EQ(Heading(box), "Create Sending Profile");
        EXPECT_FALSE(box.Find<QWidget>("btnPrevious").isEnabled());
        Screenshot(box, "profile_wizard_method.png");
        box.Click("rbSMTP");
        box.Click("btnNext");

        EXPECT_EQ(editor.ActivePage(), TdlgSendingProfileEdit::kSmtp);
        EXPECT_EQ(Heading(box), "SMTP Server Settings");
        box.Type("edtSmtpHost", "smtp.example.org");
        box.Tick("rbSmtpLogon");
        box.Type("edtSmtpUser", "ann");
        box.Type("edtSmtpPassword", "secret");
        // The port is not typed anywhere in this test, so the 465 checked at the end can only come
        // from ticking this box.
        box.Tick("chkSmtpSSL");
        Screenshot(box, "profile_wizard_smtp.png");
        box.Click("btnNext");

        EXPECT_EQ(editor.ActivePage(), TdlgSendingProfileEdit::kDetails);
        EXPECT_EQ(Heading(box), "Profile Settings");
        EXPECT_FALSE(box.Find<QWidget>("btnNext").isVisible());
        box.Type("edtFromName", "Ann Lee");
        box.Type("edtFromAddress", "ann@example.org");
        EXPECT_EQ(box.Find<QLineEdit>("edtProfileName").text(), "SMTP (ann@example.org)")
            << "a profile without a name of its own shows the automatic name";
        Screenshot(box, "profile_wizard_details.png");
        box.Click("btnFinish");
    });
    // The caller receives the new profile as well as the file; comparing the two IDs below shows
    // that both are the same profile and that it was given a positive number.
    TSendingProfile created;
    ASSERT_TRUE(Instance<TSendingProfiles>().PromptToCreateProfile(&created));

    const QList<TSendingProfile> stored = Stored();
    ASSERT_EQ(stored.size(), 1);
    const TSendingProfile& profile = stored.first();
    EXPECT_EQ(profile.ID, created.ID);
    EXPECT_GT(profile.ID, 0);
    EXPECT_EQ(profile.SendingMethod, MethodNumber(SendingMethod::Smtp));
    EXPECT_EQ(profile.Sender.GetDisplayText(), "Ann Lee <ann@example.org>");
    EXPECT_TRUE(profile.HasDefaultProfileName());
    EXPECT_EQ(profile.SmtpSettings.Host, "smtp.example.org");
    EXPECT_EQ(profile.SmtpSettings.Authentication, SmtpAuthentication::SmtpLogon);
    EXPECT_EQ(profile.SmtpSettings.Username, "ann");
    EXPECT_EQ(profile.SmtpSettings.Password, "secret");
    EXPECT_TRUE(profile.SmtpSettings.UseSSL);
    EXPECT_EQ(profile.SmtpSettings.Port, 465) << "SSL moves the plain port to the secure one";
    EXPECT_EQ(profile.SmtpSettings.ThreadCount, 1) << "multiple connections go with SSL off only";
    // Creating the profile through the list also makes its address the program's default address.
    EXPECT_EQ(Instance<TSendingProfiles>().DefaultEmailAddress.GetAddress(), "ann@example.org");
}

// Covers the short path through the wizard and the refusals along it: a Next or Finish that fails
// its check leaves the dialog open, so the same callback can correct the input and click again.
TEST_F(SendingProfileEditorTest, AMethodWithoutSettingsGoesFromTheMethodStraightToTheDetails)
{
    const ExpectedDialog dialog([](WindowDriver& box) {
        TdlgSendingProfileEdit& editor = Editor(box);
        box.Click("btnNext");  // nothing chosen yet
        box.Click("rbMAPI");
        box.Click("btnNext");
        EXPECT_EQ(editor.ActivePage(), TdlgSendingProfileEdit::kDetails);
        // Back skips the settings pages just as Next did, since this method has none.
        box.Click("btnPrevious");
        EXPECT_EQ(editor.ActivePage(), TdlgSendingProfileEdit::kSendMethod);
        box.Click("btnNext");
        box.Click("btnFinish");  // no address yet
        box.Type("edtFromAddress", "not an address");
        box.Click("btnFinish");  // answered No
        box.Type("edtFromAddress", "ann@example.org");
        box.Click("btnFinish");
    });
    // Queued in the order in which the callback raises them: Next with no method, Finish with no
    // address, Finish with a malformed one. All three must be known before the call below, because
    // the whole dialog runs inside it.
    prompts.Expect("Select one of the available sending options.");
    prompts.Expect("You have not specified an e-mail address.");
    // No means "do not use this address", so the editor stays open and the callback can type a
    // proper one; the later Finish raises no further question.
    prompts.Expect("does not appear to be valid", Answer::No);
    TSendingProfile profile;
    ASSERT_TRUE(CreateSendingProfile(profile));
    EXPECT_EQ(profile.SendingMethod, MethodNumber(SendingMethod::DefaultEmailSoftware));
    EXPECT_GT(profile.ID, 0);
    EXPECT_EQ(profile.Sender.GetAddress(), "ann@example.org");
}

// Fills a profile with settings of several methods and edits only two fields, so that whatever the
// editor drops or overwrites by accident shows up in the checks at the end.
TEST_F(SendingProfileEditorTest, EditingChangesWhatTheControlsShowAndKeepsWhatTheyDoNot)
{
    TSendingProfile stored = SmtpProfile(7001, "old.example.org", "office@example.org");
    stored.ProfileName = "Office";
    // The two forms of the signature differ on purpose: the page shows the plain text, and the
    // HTML form must survive an edit that never touches the signature.
    stored.Signature = {"Regards", "<b>Regards</b>"};
    stored.AmazonApiSettings = {"AKIDEXAMPLE12", "secret-key-1234", "office@example.org"};
    stored.OutlookSendingSettings = {true, "Work account"};
    stored.InternalSMTPServerSettings.HeloName = "helo.example.org";
    Store({stored});

    const ExpectedDialog dialog([](WindowDriver& box) {
        TdlgSendingProfileEdit& editor = Editor(box);
        auto& tabs = box.Find<QTabWidget>("pgcWizard");
        EXPECT_EQ(box.Window().windowTitle(), "Edit Sending Profile");
        EXPECT_EQ(editor.ActivePage(), TdlgSendingProfileEdit::kDetails);
        EXPECT_EQ(Heading(box), "Edit Sending Profile");
        EXPECT_TRUE(tabs.isTabVisible(TdlgSendingProfileEdit::kSmtp));
        EXPECT_FALSE(tabs.isTabVisible(TdlgSendingProfileEdit::kSmtpServer)) << "only the method's own settings";
        EXPECT_EQ(box.Find<QPlainTextEdit>("memSignature").toPlainText(), "Regards");
        Screenshot(box, "profile_edit_details.png");
        box.Type("edtProfileName", "Office mail");

        // When editing, unlike in the wizard, the pages are tabs that can be opened in any order,
        // and the heading follows the open tab.
        tabs.setCurrentIndex(TdlgSendingProfileEdit::kSendMethod);
        EXPECT_EQ(Heading(box), "Select Sending Method");
        Screenshot(box, "profile_edit_method.png");
        tabs.setCurrentIndex(TdlgSendingProfileEdit::kSmtp);
        EXPECT_EQ(box.Find<QLineEdit>("edtSmtpHost").text(), "old.example.org");
        box.Type("edtSmtpHost", "new.example.org");
        Screenshot(box, "profile_edit_smtp.png");

        // Goes over to another method and back. The server page must show the stored HELO name
        // although the profile uses SMTP, and the host typed a moment ago must still be there once
        // SMTP is chosen again.
        tabs.setCurrentIndex(TdlgSendingProfileEdit::kSendMethod);
        box.Click("rbServer");
        EXPECT_TRUE(tabs.isTabVisible(TdlgSendingProfileEdit::kSmtpServer));
        tabs.setCurrentIndex(TdlgSendingProfileEdit::kSmtpServer);
        EXPECT_TRUE(box.Find<QRadioButton>("rbHeloCustom").isChecked());
        EXPECT_EQ(box.Find<QLineEdit>("edtHeloName").text(), "helo.example.org");
        Screenshot(box, "profile_edit_server.png");
        tabs.setCurrentIndex(TdlgSendingProfileEdit::kSendMethod);
        box.Click("rbSMTP");
        box.Accept();
    });
    // Finds the profile by its ID and saves the result, so the outcome is read from the file and
    // not from the local copy.
    ASSERT_TRUE(Instance<TSendingProfiles>().PromptToEditProfile(7001));

    const QList<TSendingProfile> after = Stored();
    ASSERT_EQ(after.size(), 1);
    const TSendingProfile& profile = after.first();
    EXPECT_EQ(profile.ID, 7001);
    EXPECT_EQ(profile.ProfileName, "Office mail");
    EXPECT_EQ(profile.SendingMethod, MethodNumber(SendingMethod::Smtp));
    EXPECT_EQ(profile.SmtpSettings.Host, "new.example.org");
    EXPECT_EQ(profile.SmtpSettings.Username, "user7001");
    EXPECT_EQ(profile.Signature.HTMLSignature, "<b>Regards</b>");
    EXPECT_EQ(profile.InternalSMTPServerSettings.HeloName, "helo.example.org");
    // The methods that are not offered here keep what they stored.
    EXPECT_EQ(profile.AmazonApiSettings.AccessKeyId, "AKIDEXAMPLE12");
    EXPECT_EQ(profile.AmazonApiSettings.SecretAccessKey, "secret-key-1234");
    EXPECT_TRUE(profile.OutlookSendingSettings.OverrideSenderAddress);
    EXPECT_EQ(profile.OutlookSendingSettings.SendUsingAccount, "Work account");
}

// A profile can name a method that the editor has no choice for, here Outlook without the mail
// program setting that makes it available. Nothing is preselected then, and OK is refused until
// the user picks something else.
TEST_F(SendingProfileEditorTest, AMethodThatIsNotOfferedMustBeReplacedBeforeOk)
{
    TSendingProfile outlook;
    outlook.ID = 7002;
    outlook.SendingMethod = MethodNumber(SendingMethod::Outlook);
    outlook.Sender = MakeSmtpAddress("ann@example.org");
    outlook.OutlookSendingSettings = {false, "Home"};

    const ExpectedDialog dialog([this](WindowDriver& box) {
        TdlgSendingProfileEdit& editor = Editor(box);
        // Zero stands for no method selected, because no radio button matches the stored one.
        EXPECT_EQ(editor.GetSelectedMethod(), 0);
        // Announced inside the callback, right before the Accept that raises it, so each prompt is
        // tied to its own step. After a refusal the editor turns to the page with the problem,
        // which the ActivePage checks confirm.
        prompts.Expect("Select one of the available sending options.");
        box.Accept();
        EXPECT_EQ(editor.ActivePage(), TdlgSendingProfileEdit::kSendMethod);
        box.Click("rbSMTP");
        prompts.Expect("Specify your SMTP server.");
        box.Accept();
        EXPECT_EQ(editor.ActivePage(), TdlgSendingProfileEdit::kSmtp);
        // The "pop." host brings up a question and not a plain refusal. Answering No keeps the
        // dialog open, which is why a second host can be typed and accepted.
        box.Type("edtSmtpHost", "pop.example.org");
        prompts.Expect("You appear to have specified a POP (receiving) server", Answer::No);
        box.Accept();
        box.Type("edtSmtpHost", "smtp.example.org");
        box.Accept();
    });
    ASSERT_TRUE(EditSendingProfile(outlook));
    EXPECT_EQ(outlook.SendingMethod, MethodNumber(SendingMethod::Smtp));
    EXPECT_EQ(outlook.SmtpSettings.Host, "smtp.example.org");
    // Replacing the method changes SendingMethod and leaves the Outlook settings as they were,
    // ready for a return to that method.
    EXPECT_EQ(outlook.OutlookSendingSettings.SendUsingAccount, "Home");
}

// The page in front is overwritten by the copied profile, while the details page takes over values
// only if its address is empty. Address and signature go together: the edited profile has no
// signature in either case, yet it receives "From B" only when the address was cleared too.
TEST_F(SendingProfileEditorTest, CopyingSettingsReplacesTheActivePageAndFillsOnlyPagesThatAreEmpty)
{
    TSendingProfile edited = SmtpProfile(7010, "a.example.org", "a@example.org");
    edited.Signature.PlainSignature.clear();
    edited.InternalSMTPServerSettings.HeloName = "helo.a.example.org";
    TSendingProfile other = SmtpProfile(7020, "b.example.org", "b@example.org");
    other.Signature.PlainSignature = "From B";
    other.InternalSMTPServerSettings.HeloName = "helo.b.example.org";
    Store({edited, other});

    // One row for each outcome: the address kept, with the signature still empty, or the address
    // cleared and both taken from the other profile.
    const struct {
        const char* why;
        bool clearAddress;
        QString address;
        QString signature;
    } cases[] = {
        {"pages that hold something keep it", false, "a@example.org", ""},
        {"an empty address takes the other's, with its signature", true, "b@example.org", "From B"},
    };
    for (const auto& [why, clearAddress, address, signature] : cases) {
        // A fresh copy for each row, since EditSendingProfile writes its result into the object it
        // is given.
        TSendingProfile profile = edited;
        // The init-captures turn the structured bindings into ordinary variables of the lambda,
        // because not all compilers accept a structured binding captured by name.
        const ExpectedDialog dialog([&, why = why, clearAddress = clearAddress](WindowDriver& box) {
            TdlgSendingProfileEdit& editor = Editor(box);
            if (clearAddress)
                box.Type("edtFromAddress", "");
            editor.SetActivePage(TdlgSendingProfileEdit::kSmtp);
            QMenu& menu = editor.CopyMenu(true);
            ASSERT_EQ(menu.actions().size(), 2) << why;
            // The other profile is the second entry; the index matters for the trigger below.
            EXPECT_EQ(menu.actions()[1]->text(), "Copy settings from: SMTP (b@example.org)") << why;
            menu.actions()[1]->trigger();
            EXPECT_EQ(box.Find<QLineEdit>("edtSmtpHost").text(), "b.example.org") << why;
            box.Accept();
        });
        ASSERT_TRUE(EditSendingProfile(profile)) << why;
        EXPECT_EQ(profile.ID, 7010) << why;
        EXPECT_EQ(profile.SmtpSettings.Host, "b.example.org") << why;
        // The user name arrives together with the host, so the page is copied as a whole and not
        // field by field on demand.
        EXPECT_EQ(profile.SmtpSettings.Username, "user7020") << why;
        EXPECT_EQ(profile.Sender.GetAddress(), address) << why;
        EXPECT_EQ(profile.Signature.PlainSignature, signature) << why;
        EXPECT_EQ(profile.InternalSMTPServerSettings.HeloName, "helo.a.example.org") << why << ": not the active page";
    }
    EXPECT_EQ(Stored().first().SmtpSettings.Host, "a.example.org") << "the editor itself stores nothing";
}

// The last attempt of the built-in server may be handed to another profile. Of the two stored
// profiles only the SMTP one may be offered, as the other one uses the built-in server itself.
TEST_F(SendingProfileEditorTest, TheServerPageOffersNoProfileOfTheBuiltInServerForTheLastAttempt)
{
    TSendingProfile server;
    server.ID = 7030;
    server.SendingMethod = MethodNumber(SendingMethod::BuiltInSmtpServer);
    server.Sender = MakeSmtpAddress("server@example.org");
    server.InternalSMTPServerSettings.MaxSendAttempts = 2;
    const TSendingProfile fallback = SmtpProfile(7031, "smtp.example.org", "fallback@example.org");
    // Refers to the fallback by ID, so both profiles have to be in the accounts file before the
    // editor fills its list.
    server.InternalSMTPServerSettings.ProfileForLastSendAttempt = 7031;
    Store({server, fallback});

    const ExpectedDialog dialog([](WindowDriver& box) {
        Editor(box).SetActivePage(TdlgSendingProfileEdit::kSmtpServer);
        auto& combo = box.Find<QComboBox>("cmbLastAttemptProfile");
        QStringList items;
        for (int i = 0; i < combo.count(); ++i)
            items.append(combo.itemText(i));
        EXPECT_EQ(items, QStringList({"SMTP (fallback@example.org)", "New Sending Profile..."}));
        EXPECT_TRUE(box.Find<QCheckBox>("chkLastAttempt").isChecked());
        EXPECT_TRUE(combo.isEnabled());
        // Zero attempts leave no last attempt to hand over, so the check box and the list are both
        // disabled. The stored choice of 7031 must still come through OK, although its controls
        // can no longer be used.
        box.Type("spnMaxSendAttempts", "0");
        EXPECT_FALSE(box.Find<QCheckBox>("chkLastAttempt").isEnabled());
        EXPECT_FALSE(combo.isEnabled());
        box.Accept();
    });
    TSendingProfile profile = server;
    ASSERT_TRUE(EditSendingProfile(profile));
    EXPECT_EQ(profile.InternalSMTPServerSettings.MaxSendAttempts, 0);
    EXPECT_EQ(profile.InternalSMTPServerSettings.ProfileForLastSendAttempt, 7031)
        << "a choice put out of reach is kept";
}

// Follows the port through the SSL box: ticked 465, cleared 25, ticked again 465. The four
// connections in the profile end as 1, because SSL is on when the dialog is accepted.
TEST_F(SendingProfileEditorTest, SslSwitchesThePortAndTheMultipleConnections)
{
    TSendingProfile profile = SmtpProfile(7040, "smtp.example.org", "ann@example.org");
    profile.SmtpSettings.ThreadCount = 4;
    // Cleared first, so that the true value checked at the end can only come from the dialog. It
    // belongs to the program's settings and not to the profile.
    Instance<TSendingSettings>().PersistentMultiSMTPSend = false;
    const ExpectedDialog dialog([](WindowDriver& box) {
        Editor(box).SetActivePage(TdlgSendingProfileEdit::kSmtp);
        // Not stored as a flag of its own here: a ThreadCount of 4 is what makes the box appear
        // ticked.
        EXPECT_TRUE(box.Find<QCheckBox>("chkMultipleConnections").isChecked());
        EXPECT_EQ(box.Find<QSpinBox>("spnThreadCount").value(), 4);
        box.Tick("chkPersistent");
        box.Tick("chkSmtpSSL");
        EXPECT_EQ(box.Find<QSpinBox>("spnSmtpPort").value(), 465);
        EXPECT_FALSE(box.Find<QCheckBox>("chkMultipleConnections").isEnabled());
        EXPECT_FALSE(box.Find<QSpinBox>("spnThreadCount").isEnabled());
        box.Tick("chkSmtpSSL", false);
        EXPECT_EQ(box.Find<QSpinBox>("spnSmtpPort").value(), 25);
        box.Tick("chkSmtpSSL");
        box.Accept();
    });
    ASSERT_TRUE(EditSendingProfile(profile));
    EXPECT_TRUE(profile.SmtpSettings.UseSSL);
    EXPECT_EQ(profile.SmtpSettings.ThreadCount, 1);
    EXPECT_TRUE(Instance<TSendingSettings>().PersistentMultiSMTPSend) << "the program-wide switch is stored on OK";
}

// Walks the Amazon SMTP pages and tries the refusals on the way: no server first, then a user name
// without a password.
TEST_F(SendingProfileEditorTest, TheAmazonSmtpWizardStartsFromTheDefaultsAndNeedsTheCredentials)
{
    // Decides which page the single Amazon choice leads to. False means the SMTP page and the
    // AmazonSmtp method, true the page for the keys and the AmazonSes method.
    Instance<TSendingSettings>().UseApiForAmazonSending = false;
    const ExpectedDialog dialog([this](WindowDriver& box) {
        TdlgSendingProfileEdit& editor = Editor(box);
        box.Click("rbAmazon");
        EXPECT_EQ(editor.GetSelectedMethod(), MethodNumber(SendingMethod::AmazonSmtp));
        box.Click("btnNext");
        EXPECT_EQ(editor.ActivePage(), TdlgSendingProfileEdit::kAmazonSmtp);
        EXPECT_EQ(Heading(box), "Amazon SMTP Settings");
        EXPECT_EQ(box.Find<QLineEdit>("edtAmazonSmtpHost").text(), "email-smtp.us-east-1.amazonaws.com");
        EXPECT_EQ(box.Find<QSpinBox>("spnAmazonSmtpPort").value(), 465);
        EXPECT_EQ(box.Find<QSpinBox>("spnAmazonSmtpTimeout").value(), 60);
        EXPECT_TRUE(box.Find<QCheckBox>("chkAmazonSmtpSSL").isChecked());
        Screenshot(box, "profile_wizard_amazon_smtp.png");

        // Host, port and SSL are all moved away from their defaults, so the reset button has to
        // restore three things and a partial reset would be noticed.
        box.Type("edtAmazonSmtpHost", "");
        box.Type("spnAmazonSmtpPort", "2587");
        box.Tick("chkAmazonSmtpSSL", false);
        // The password is empty as well at this point, but the server is the first thing asked
        // for, and only one prompt appears.
        prompts.Expect("Specify the Amazon SMTP server.");
        box.Click("btnNext");
        box.Click("btnAmazonSmtpReset");
        EXPECT_EQ(box.Find<QLineEdit>("edtAmazonSmtpHost").text(), "email-smtp.us-east-1.amazonaws.com");
        EXPECT_EQ(box.Find<QSpinBox>("spnAmazonSmtpPort").value(), 465);
        EXPECT_TRUE(box.Find<QCheckBox>("chkAmazonSmtpSSL").isChecked());
        box.Type("edtAmazonSmtpUser", "AKIASMTPUSER");
        prompts.Expect("You have not specified your Amazon SMTP Username or Password.");
        box.Click("btnNext");
        EXPECT_EQ(editor.ActivePage(), TdlgSendingProfileEdit::kAmazonSmtp);
        box.Type("edtAmazonSmtpPassword", "smtp-secret");
        box.Click("btnNext");
        EXPECT_EQ(editor.ActivePage(), TdlgSendingProfileEdit::kDetails);
        box.Click("btnPrevious");
        EXPECT_EQ(editor.ActivePage(), TdlgSendingProfileEdit::kAmazonSmtp) << "back to the method's own page";
        // The credentials are still in the page after going back, so this Next passes without a
        // prompt.
        box.Click("btnNext");
        box.Type("edtFromAddress", "news@example.org");
        box.Click("btnFinish");
    });
    TSendingProfile profile;
    ASSERT_TRUE(CreateSendingProfile(profile));
    EXPECT_EQ(profile.SendingMethod, MethodNumber(SendingMethod::AmazonSmtp));
    const TSmtpSettings& smtp = profile.SmtpSettings;
    EXPECT_EQ(smtp.Host, "email-smtp.us-east-1.amazonaws.com");
    EXPECT_EQ(smtp.Authentication, SmtpAuthentication::SmtpLogon);
    EXPECT_EQ(smtp.Username, "AKIASMTPUSER");
    EXPECT_EQ(smtp.Password, "smtp-secret");
    EXPECT_TRUE(smtp.UseSSL);
    EXPECT_EQ(smtp.Port, 465);
    EXPECT_EQ(smtp.TimeOut, 60);
    EXPECT_EQ(smtp.ThreadCount, 1);
}

// An SMTP profile is recognised as Amazon by its host name, and the program-wide setting then
// chooses which of the two Amazon pages is shown. Opening alone must not change the profile: only
// OK turns the method from Smtp into AmazonSmtp.
TEST_F(SendingProfileEditorTest, AnSmtpProfileOnAnAmazonServerOpensAsTheAmazonChoiceOfTheSetting)
{
    // The setting, the page it must show and the Amazon page it must hide.
    const struct {
        bool useApi;
        int page;
        int hiddenPage;
    } cases[] = {
        {false, TdlgSendingProfileEdit::kAmazonSmtp, TdlgSendingProfileEdit::kAmazonApi},
        {true, TdlgSendingProfileEdit::kAmazonApi, TdlgSendingProfileEdit::kAmazonSmtp},
    };
    for (const auto& [useApi, page, hiddenPage] : cases) {
        Instance<TSendingSettings>().UseApiForAmazonSending = useApi;
        TSendingProfile profile = AmazonSmtpProfile(7050);
        const ExpectedDialog dialog([&, useApi = useApi, page = page, hiddenPage = hiddenPage](WindowDriver& box) {
            TdlgSendingProfileEdit& editor = Editor(box);
            auto& tabs = box.Find<QTabWidget>("pgcWizard");
            EXPECT_TRUE(box.Find<QRadioButton>("rbAmazon").isChecked()) << useApi;
            EXPECT_TRUE(tabs.isTabVisible(page)) << useApi;
            EXPECT_FALSE(tabs.isTabVisible(hiddenPage)) << useApi;
            EXPECT_FALSE(tabs.isTabVisible(TdlgSendingProfileEdit::kSmtp)) << useApi;
            EXPECT_EQ(box.Find<QLineEdit>("edtSmtpHost").text(), "") << "an Amazon server is not an SMTP page's";
            // Filled for both values of the setting, so the server details are there even while
            // the page that shows them is hidden.
            EXPECT_EQ(box.Find<QLineEdit>("edtAmazonSmtpHost").text(), "email-smtp.eu-west-1.amazonaws.com");
            EXPECT_EQ(box.Find<QLineEdit>("edtAmazonSmtpUser").text(), "user7050");
            EXPECT_EQ(box.Find<QSpinBox>("spnAmazonSmtpPort").value(), 587);
            if (useApi) {
                // The interface needs the account's keys, which this profile never had.
                prompts.Expect("You do not appear to have specified a valid Access Key ID.");
                box.Accept();
                EXPECT_EQ(editor.ActivePage(), TdlgSendingProfileEdit::kAmazonApi);
                EXPECT_EQ(Heading(box), "Amazon SES Settings");
                box.Cancel();
            } else {
                box.Accept();
            }
        });
        // The callback ends with Cancel when the setting is true and with OK otherwise, and the
        // function returns false for a cancelled dialog. That makes !useApi the expected result
        // and leaves the method at Smtp in the cancelled case.
        EXPECT_EQ(EditSendingProfile(profile), !useApi);
        EXPECT_EQ(profile.SendingMethod, MethodNumber(useApi ? SendingMethod::Smtp : SendingMethod::AmazonSmtp));
        EXPECT_EQ(profile.SmtpSettings.Host, "email-smtp.eu-west-1.amazonaws.com");
        EXPECT_EQ(profile.SmtpSettings.Username, "user7050");
        EXPECT_EQ(profile.SmtpSettings.Port, 587);
    }
}

TEST_F(SendingProfileEditorTest, TheAmazonSesPageChecksTheKeysAndTheVerifiedReplyAddressAndKeepsTheLimitsProgramWide)
{
    Instance<TSendingSettings>().UseApiForAmazonSending = true;
    // A reference to the shared limits and not a copy, so the checks after the dialog see what the
    // editor did to the program's own values.
    TAmazonSendingLimits& limits = Instance<SendingLimits>().Amazon;
    limits.MaxRecipPerSecond = 3;
    limits.MaxRecipientsPerDay = 5000;
    TSendingProfile profile;
    profile.ID = 7060;
    profile.SendingMethod = MethodNumber(SendingMethod::AmazonSes);
    profile.Sender = MakeSmtpAddress("news@example.org");
    // The access key ID has eleven characters and is refused; the one typed later has twelve and
    // passes. The verified address differs from the sender on purpose.
    profile.AmazonApiSettings = {"AKIDEXAMPLE", "0123456789a", "old@example.org"};

    const ExpectedDialog dialog([this](WindowDriver& box) {
        TdlgSendingProfileEdit& editor = Editor(box);
        TfraAmazonSettings& frame = AmazonFrame(box);
        EXPECT_EQ(box.Find<QLineEdit>("edtVerifiedAddress").text(), "old@example.org") << "shown as stored at first";
        editor.SetActivePage(TdlgSendingProfileEdit::kAmazonApi);
        EXPECT_EQ(box.Find<QLineEdit>("edtVerifiedAddress").text(), "None") << "not the reply address";
        EXPECT_EQ(box.Find<QSpinBox>("spnEmailsPerSec").value(), 3);
        EXPECT_EQ(box.Find<QSpinBox>("spnEmailsPerDay").value(), 5000);
        // Maps the bottom edge of the button into the coordinates of the frame; a value above the
        // frame's height would mean that the button is cut off.
        EXPECT_LE(frame.btnCheckSendingLimits->mapTo(&frame, QPoint(0, frame.btnCheckSendingLimits->height())).y(),
                  frame.height())
            << "the dialog is high enough for every step";
        Screenshot(box, "profile_edit_amazon_ses.png");

        prompts.Expect("You do not appear to have specified a valid Access Key ID.");
        box.Accept();
        box.Type("edtAccessKeyID", "AKIDEXAMPLE1");
        box.Type("edtSecretAccessKey", "0123456789ab");

        // Without a reply address "Verify Address..." asks for one first; cancelled, nothing is verified.
        editor.SetActivePage(TdlgSendingProfileEdit::kDetails);
        box.Type("edtFromAddress", "");
        editor.SetActivePage(TdlgSendingProfileEdit::kAmazonApi);
        {
            // Answers the window that the click below opens on top of the editor. The inner block
            // ends its lifetime as soon as that click has been dealt with.
            const ExpectedDialog ask([](WindowDriver& asked) {
                EXPECT_EQ(asked.Find<QLabel>("lblPrompt").text(), "Specify your reply address:");
                asked.Cancel();
            });
            box.Click("btnVerifyAddress");
        }
        EXPECT_EQ(box.Find<QLineEdit>("edtFromAddress").text(), "");
        // Typed only to be thrown away: after Cancel the limit must still be 3.
        box.Type("spnEmailsPerSec", "14");
        box.Cancel();
    });
    EXPECT_FALSE(EditSendingProfile(profile));
    EXPECT_EQ(limits.MaxRecipPerSecond, 3) << "a cancelled editor leaves the program's limits";
    EXPECT_EQ(profile.AmazonApiSettings.AccessKeyId, "AKIDEXAMPLE");

    // No to verifying now keeps the keys all the same: the address is verified later, and a send asks first.
    const ExpectedDialog unverified([this](WindowDriver& box) {
        Editor(box).SetActivePage(TdlgSendingProfileEdit::kAmazonApi);
        // The cancelled run returned nothing, so the profile still has its short keys and they
        // have to be replaced again.
        box.Type("edtAccessKeyID", "AKIDEXAMPLE1");
        box.Type("edtSecretAccessKey", "0123456789ab");
        prompts.Expect("You have not verified your current reply address.", Answer::No);
        box.Accept();
    });
    EXPECT_TRUE(EditSendingProfile(profile));
    EXPECT_EQ(profile.AmazonApiSettings.AccessKeyId, "AKIDEXAMPLE1");
    EXPECT_NE(profile.AmazonApiSettings.LastVerifiedSenderAddress, "news@example.org");
}

// Runs the verification against a local test server, first from the button in the wizard and then
// from the question asked on OK, and finally checks which requests the server received.
TEST_F(SendingProfileEditorTest, TheAmazonSesPageVerifiesTheReplyAddressWithTheServiceBeforeTheProfileIsKept)
{
    // Declared before the dialogs, so it is destroyed after them and stays up for both editor
    // runs.
    const MailServers servers(Path("servers"), {.Ses = true});
    ASSERT_EQ(servers.Error(), "");
    // Makes the certificate authority of the test server known through SSL_CERT_FILE, and has to
    // come before the first connection to it.
    qputenv("SSL_CERT_FILE", servers.CaFile().toLocal8Bit());
    Instance<AmazonSesState>().ConfiguredUrl = servers.SesUrl();
    Instance<TSendingSettings>().UseApiForAmazonSending = true;

    // A new profile: "Verify Address..." asks for the reply address that the details page does not have yet.
    const ExpectedDialog dialog([this](WindowDriver& box) {
        TdlgSendingProfileEdit& editor = Editor(box);
        box.Click("rbAmazon");
        box.Click("btnNext");
        EXPECT_EQ(editor.ActivePage(), TdlgSendingProfileEdit::kAmazonApi);
        box.Type("edtAccessKeyID", kSesTestAccessKeyId);
        box.Type("edtSecretAccessKey", kSesTestSecretAccessKey);
        box.Type("spnEmailsPerSec", "5");
        {
            const ExpectedDialog ask([](WindowDriver& asked) {
                asked.Type("edtName", "News");
                asked.Type("edtEmail", "news@example.org");
                asked.Accept();
            });
            // Raised after the address window has been accepted, once the request has gone out; it
            // must be announced before the click, because both happen inside it.
            prompts.Expect("Your sender address has now been sent to Amazon.");
            box.Click("btnVerifyAddress");
        }
        // Name and address given in the small window are carried to the details page, so the
        // wizard can finish without asking for them again.
        EXPECT_EQ(box.Find<QLineEdit>("edtFromAddress").text(), "news@example.org");
        EXPECT_EQ(box.Find<QLineEdit>("edtFromName").text(), "News");
        EXPECT_EQ(box.Find<QLineEdit>("edtVerifiedAddress").text(), "news@example.org");
        Screenshot(box, "profile_wizard_amazon_ses.png");
        box.Click("btnNext");
        EXPECT_EQ(editor.ActivePage(), TdlgSendingProfileEdit::kDetails);
        // No prompt is announced here: the reply address equals the one just verified, so the
        // editor has nothing left to ask.
        box.Click("btnFinish");
    });
    TSendingProfile profile;
    ASSERT_TRUE(CreateSendingProfile(profile));
    EXPECT_EQ(profile.SendingMethod, MethodNumber(SendingMethod::AmazonSes));
    EXPECT_EQ(profile.Sender.GetDisplayText(), "News <news@example.org>");
    EXPECT_EQ(profile.AmazonApiSettings.AccessKeyId, kSesTestAccessKeyId);
    EXPECT_EQ(profile.AmazonApiSettings.SecretAccessKey, kSesTestSecretAccessKey);
    EXPECT_EQ(profile.AmazonApiSettings.LastVerifiedSenderAddress, "news@example.org");
    EXPECT_EQ(Instance<SendingLimits>().Amazon.MaxRecipPerSecond, 5) << "the program's limit, stored on Finish";

    // A new reply address is verified when the profile is kept, if the user agrees.
    const ExpectedDialog edit([this](WindowDriver& box) {
        box.Type("edtFromAddress", "office@example.org");
        prompts.Expect("You have not verified your current reply address.", Answer::Yes);
        prompts.Expect("Your sender address has now been sent to Amazon.");
        box.Accept();
    });
    ASSERT_TRUE(EditSendingProfile(profile));
    EXPECT_EQ(profile.AmazonApiSettings.LastVerifiedSenderAddress, "office@example.org");
    // Checked from the server's side: one request for each address, in this order. A second
    // request for the first address when the wizard finished would show up here as an extra entry.
    QStringList verified;
    for (const SesServerRequest& request : servers.SesRequests())
        if (request.Action == "VerifyEmailAddress")
            verified.append(request.Parameters.value("EmailAddress"));
    EXPECT_EQ(verified, QStringList({"news@example.org", "office@example.org"}));
}

}  // namespace

// The fixture lives in the unnamed namespace above, but its name is visible in the rest of the
// same source file, so the test can stand outside. It shows the Outlook method working with the
// accounts of an msmtp configuration.
TEST_F(SendingProfileEditorTest, TheMailProgramsMethodSendsThroughAnMsmtpAccountChosenOnTheDetailsPage)
{
    Instance<TEmailSoftwareSetting>().EmailSoftware = quint8(EmailSoftwareKind::Outlook);
    // Two accounts, where "board" is based on "club" and changes only the sender address. Host,
    // port and user of "board" therefore have to be looked up in "club".
    const QString configuration = WriteFile(".msmtprc", "defaults\n"
                                                        "tls on\n"
                                                        "auth on\n"
                                                        "account club\n"
                                                        "host smtp.example.org\n"
                                                        "port 587\n"
                                                        "user club\n"
                                                        "password never-read\n"
                                                        "from club@example.org\n"
                                                        "account board : club\n"
                                                        "from board@example.org\n");
    // msmtp wants a user configuration that holds a password to be open to its owner alone, so the
    // test file gets the same permissions.
    QFile::setPermissions(configuration, QFile::ReadOwner | QFile::WriteOwner);
    TSendingProfile profile;
    profile.ID = 7030;
    profile.SendingMethod = MethodNumber(SendingMethod::Outlook);
    profile.Sender = MakeSmtpAddress("news@example.org", "The News");
    profile.OutlookSendingSettings = {false, "Board"};

    const ExpectedDialog dialog([](WindowDriver& box) {
        TdlgSendingProfileEdit& editor = Editor(box);
        EXPECT_EQ(editor.GetSelectedMethod(), MethodNumber(SendingMethod::Outlook));
        EXPECT_FALSE(box.Find<QWidget>("pnlOutlook").isHidden());
        EXPECT_TRUE(box.Find<QWidget>("pnlMAPI").isHidden());

        // The account that the profile names, in any case; the address is the account's until overridden.
        auto& accounts = box.Find<QComboBox>("cmbOutlookAccount");
        // The default entry plus the two accounts in file order: "club" has index 1 and "board"
        // index 2. The profile says "Board" and the file "board", so the match must ignore case.
        ASSERT_EQ(accounts.count(), 3);
        EXPECT_EQ(accounts.itemText(0), "< Default Outlook Account >");
        EXPECT_EQ(accounts.currentText(), "board");
        EXPECT_TRUE(box.Find<QWidget>("grpOutlookAccount").isVisible());
        EXPECT_FALSE(box.Find<QLineEdit>("edtFromAddress").isEnabled());
        EXPECT_FALSE(box.Find<QLabel>("lblCustomAddressNote").isVisible());
        box.Click("chkOverrideSender");
        EXPECT_TRUE(box.Find<QLineEdit>("edtFromAddress").isEnabled());
        EXPECT_TRUE(box.Find<QLabel>("lblCustomAddressNote").isVisible());
        // Picks "club", the account expected in the profile after OK.
        accounts.setCurrentIndex(1);
        Screenshot(box, "profile_edit_mail_program.png");
        editor.SetActivePage(TdlgSendingProfileEdit::kSendMethod);
        Screenshot(box, "profile_edit_mail_program_method.png");

        // The SMTP page copies an account's server, never its password.
        box.Click("rbSMTP");
        editor.SetActivePage(TdlgSendingProfileEdit::kSmtp);
        EXPECT_EQ(box.Find<QLineEdit>("edtSmtpHost").text(), "smtp.example.org") << "the first account's, at once";
        // The host is already filled in from the first account, so it is emptied to make the
        // effect of the copy action visible.
        box.Type("edtSmtpHost", "");
        box.Trigger("actCopyAccount_board");
        EXPECT_EQ(box.Find<QLineEdit>("edtSmtpHost").text(), "smtp.example.org");
        EXPECT_EQ(box.Find<QSpinBox>("spnSmtpPort").value(), 587);
        // Comes from "club" through the inheritance, although the account copied is "board".
        EXPECT_EQ(box.Find<QLineEdit>("edtSmtpUser").text(), "club");
        EXPECT_EQ(box.Find<QLineEdit>("edtSmtpPassword").text(), "");
        editor.SetActivePage(TdlgSendingProfileEdit::kSendMethod);
        // Back to the original method before OK, so the values tried out on the SMTP page do not
        // decide how the profile sends.
        box.Click("rbOutlook");
        box.Accept();
    });
    ASSERT_TRUE(EditSendingProfile(profile));
    EXPECT_EQ(profile.SendingMethod, MethodNumber(SendingMethod::Outlook));
    EXPECT_EQ(profile.OutlookSendingSettings.SendUsingAccount, "club");
    EXPECT_TRUE(profile.OutlookSendingSettings.OverrideSenderAddress);
    EXPECT_EQ(profile.Sender.GetAddress(), "news@example.org");
}
