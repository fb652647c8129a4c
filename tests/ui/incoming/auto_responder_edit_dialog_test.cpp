/*
 * Runs the auto-responder rule dialog by script and checks what it leaves behind: the rules file,
 * the message and schedule files named after the rule's section, and in one test the answer
 * delivered through local servers. Most tests first register an ExpectedDialog with the steps for
 * the window and then call EditAutoResponderRule, which returns true after Finish and false after
 * Cancel. The message editor and the task list are replaced by a recorder, so the steps meet no
 * further window there. A rule saved by the dialog is switched on separately through Activate.
 */
#include "app/automated_sending.h"
#include "app/connect_layers.h"
#include "compose/message_files.h"
#include "foundation/debug_log.h"
#include "foundation/ini_file.h"
#include "foundation/mail_processing_options.h"
#include "foundation/settings/debug_settings.h"
#include "foundation/settings/sending_settings.h"
#include "incoming/retrieval_accounts.h"
#include "members/group_editing.h"
#include "requests/automated_messages.h"
#include "tests/app/timers_fixture.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/group_picker.h"
#include "ui/incoming/auto_responder_edit_dialog.h"
#include "ui/incoming/auto_responder_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

namespace {

/// The message editor writes the message that the user would write; the task list notes how it was opened.
class RecordingMessageEditor : public AutomatedMessageEditorAlone {
public:
    // Files in the order in which they were opened; a list of exactly one entry also shows that
    // the editor opened only once.
    QStringList EditedMessages;
    // Holds copies, so a test can inspect the request after the dialog that made it has closed.
    QList<TaskListEdit> TaskLists;

    bool EditAutomatedMessage(const AutomatedMessageEdit& edit) override
    {
        // A real file is written, because the dialog wants a message before it finishes and the
        // sending test looks for this text in the delivered mail. The result of the save is passed
        // on as the editor's own.
        EditedMessages.append(edit.MessageFile);
        return SaveQVNMessageFile(edit.MessageFile, "Our price list", "The prices, %Email%.", "The prices.", false);
    }
    bool EditTaskList(const TaskListEdit& edit) override
    {
        // Answers as if closed with OK but writes no schedule file.
        TaskLists.append(edit);
        return true;
    }
};

class AutoResponderEditorTest : public TimersTest {
protected:
    // Members are initialised before the constructor's body, so the recorder is in place by the
    // time ConnectLayers runs.
    RecordingMessageEditor& editor = Provide<AutomatedMessageEditor, RecordingMessageEditor>();
    TRetrievalAccounts& accounts = Instance<TRetrievalAccounts>();

    AutoResponderEditorTest()
    {
        ConnectLayers();
        Instance<TSendingSettings>().ShowSendingErrors = false;
        Instance<TDebugSettings>().CheckForInternetConnection = false;
    }

    static QString Screenshot(const QString& name)
    {
        return qEnvironmentVariable("QUORVANE_SCREENSHOTS", "/tmp") + '/' + name;
    }
    // The name is appended as it is, so the folder has to come with its closing separator.
    static QString Responder(const QString& name) { return GetResponderFolder(true) + name; }
    static int Page(WindowDriver& dialog) { return dialog.Find<QStackedWidget>("pgcWiz").currentIndex(); }
    static QString Text(WindowDriver& dialog, const char* edit) { return dialog.Find<QLineEdit>(edit).text(); }

    // Opened anew on each call, so a check made after a dialog does not use an object from before
    // it.
    static IniFile Rules() { return IniFile(AutoResponderRulesFileName()); }

    /// The task list switches a saved rule on when it closes with OK.
    static void Activate(const QString& section)
    {
        // The change and UpdateFile need the same object; a second call of Rules() would give
        // another one without the change.
        IniFile rules = Rules();
        rules.WriteString(section, "Active", "True");
        ASSERT_TRUE(rules.UpdateFile());
    }

    // Writes a rules file with this one active rule. Account 99 is one that no test adds, so the
    // rule refers to an account that is not there.
    void WriteRule(const QString& section, const QString& messageFile)
    {
        WriteFile(AutoResponderRulesFileName(),
                  ("[" + section + "]\nActive=True\nDisplayName=Prices\nMessageFile=" + messageFile +
                   "\nRuleSubjectText=prices\nDefaultToAccount=0\nRuleReceivedFromAccount=99\n")
                      .toUtf8());
    }
};

}  // namespace

// Follows one rule the whole way: made in the dialog, switched on, matched against a fetched
// message and answered by mail.
TEST_F(AutoResponderEditorTest, ARuleMadeInTheEditorAnswersAMessageFetchedFromTheMailbox)
{
    StartServers({.Smtp = true, .Pop3 = true});
    Instance<TSendingProfiles>().SetRoleProfileID(SendingRole::Automated, SaveProfile(SmtpProfile("list@example.org")));
    TRetrievalAccount mailbox = DefaultRetrievalAccount();
    mailbox.AccountType = int(RetrievalMethod::Pop);
    // The port is that of the running server, so StartServers has to come first.
    mailbox.Pop = {.Host = "127.0.0.1", .Username = "list", .Password = "secret", .Port = servers->Pop3Port};
    accounts.Add(mailbox);
    // Goes into the picture names, so runs at different scale factors do not overwrite each
    // other's files.
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", "1");

    // Registered before the call that opens the dialog. The steps capture local variables by
    // reference, which therefore have to outlive that call.
    const ExpectedDialog steps([&](WindowDriver& dialog) {
        EXPECT_EQ(dialog.Window().windowTitle(), "Create Auto-Responder (Step 1 of 3)");
        EXPECT_EQ(dialog.Find<QComboBox>("cmbAccount").currentText(), "All Mailing List Accounts");
        EXPECT_EQ(Text(dialog, "edtSource"), GetRetrievalAccountName(mailbox));
        EXPECT_FALSE(dialog.Find<QPushButton>("btnPrevious").isEnabled());
        dialog.SaveScreenshot(Screenshot("auto_responder_step1_x" + scale + ".png"));
        dialog.Click("btnNext");

        dialog.Type("edtSubject", "price list");
        EXPECT_TRUE(dialog.Find<QCheckBox>("chkSubject").isChecked()) << "typing ticks the condition";
        dialog.SaveScreenshot(Screenshot("auto_responder_step2_x" + scale + ".png"));
        dialog.Click("btnNext");

        EXPECT_EQ(dialog.Window().windowTitle(), "Create Auto-Responder (Step 3 of 3)");
        EXPECT_EQ(Text(dialog, "edtRuleName"), "Messages with subject, \"price list\"");
        EXPECT_FALSE(dialog.Find<QPushButton>("btnNext").isVisible());
        dialog.SaveScreenshot(Screenshot("auto_responder_step3_x" + scale + ".png"));
        // Without a message the rule cannot be finished: the editor opens on it.
        prompts.Expect("You have not created a message to send for this rule.");
        // The first Finish is refused: the prompt appears, the recorder writes the message and the
        // dialog stays on its message page. Now that a message exists, the second Finish goes
        // through.
        dialog.Click("btnFinish");
        EXPECT_EQ(Page(dialog), TdlgAutoResponderEdit::kMessagePage);
        dialog.Click("btnFinish");
    });
    ASSERT_TRUE(EditAutoResponderRule(nullptr, "Task_1", true));
    // One entry means that only the refused Finish opened the editor. The file takes its name from
    // the rule's section.
    ASSERT_EQ(editor.EditedMessages, QStringList{Responder("Task_1.qvn")});
    EXPECT_EQ(Rules().ReadString("Task_1", "RuleSubjectText"), "price list");
    EXPECT_EQ(Rules().ReadString("Task_1", "DefaultToAccount"), "0");
    Activate("Task_1");

    // The subject has "Price List" in other capitals and among other words than the rule's "price
    // list", so the match must ignore case and accept a part of the subject.
    ASSERT_TRUE(servers->DropMessage("From: Ann Lee <ann@example.org>\r\nTo: list@example.org\r\nSubject: Your Price "
                                     "List, please\r\nMessage-ID: <1@example.net>\r\n\r\nHello\r\n"));
    // The fetch has to come first, since the answer arises only from a message that was read.
    CheckForNewEntries();
    SendAutomatedMessages(false);

    // The envelope names the sender first: the address of the automated profile, then the From
    // address of the fetched message.
    EXPECT_EQ(servers->Envelopes(), QStringList{"list@example.org ann@example.org"});
    ASSERT_EQ(servers->StoredMessages().size(), 1);
    EXPECT_THAT(ParseWithPython(servers->StoredMessages().first()).toStdString(), testing::HasSubstr("Our price list"));
    EXPECT_TRUE(servers->MailboxMessages().isEmpty()) << "the answered message is removed";
}

// The clone must copy the source's files rather than share them, so the test later changes the
// clone's and reads the source's again.
TEST_F(AutoResponderEditorTest, ACloneGetsItsOwnMessageAndScheduleAndCancelWritesNothing)
{
    const QString message = Responder("Task_1.qvn");
    SaveQVNMessageFile(message, "Prices", "The prices.", "The prices.", false);
    WriteFile(Responder("Task_1.skd"), "[Task_1_Delayed_1]\nDelay=7\n");
    WriteRule("Task_1", message);

    const ExpectedDialog clone([&](WindowDriver& dialog) {
        dialog.Click("btnNext");
        EXPECT_EQ(Text(dialog, "edtSubject"), "prices");
        // The source's condition names account 99, which does not exist, so the clone starts
        // without it.
        EXPECT_FALSE(dialog.Find<QCheckBox>("chkFromAccount").isChecked());
        dialog.Click("btnNext");
        EXPECT_EQ(Text(dialog, "edtMessageFile"), Responder("Task_2.qvn"));
        // Typed before the delayed messages are opened, because their caption is made from the
        // name as it stands in the dialog at that moment, shortened to "Prices for...".
        dialog.Type("edtRuleName", "Prices for the shops");
        dialog.Click("btnDelayedMessages");
        dialog.Click("btnFinish");
    });
    // The last argument names the section to clone from; the new rule is stored under "Task_2".
    ASSERT_TRUE(EditAutoResponderRule(nullptr, "Task_2", true, "Task_1"));
    ASSERT_EQ(editor.TaskLists.size(), 1);
    const TaskListEdit& delayed = editor.TaskLists.first();
    EXPECT_EQ(delayed.Mode, 3);
    EXPECT_EQ(delayed.ScheduleFile, Responder("Task_2.skd"));
    EXPECT_EQ(delayed.SectionPrefix, "Task_2_Delayed");
    EXPECT_EQ(delayed.Caption, "Delayed Message for Prices for...");
    EXPECT_EQ(delayed.GroupName, "");

    const IniFile rules = Rules();
    EXPECT_EQ(rules.ReadString("Task_2", "MessageFile"), Responder("Task_2.qvn"));
    EXPECT_EQ(rules.ReadString("Task_2", "DisplayName"), "Prices for the shops");
    EXPECT_EQ(rules.ReadString("Task_1", "MessageFile"), message);
    EXPECT_EQ(rules.ReadString("Task_1", "DisplayName"), "Prices");
    EXPECT_EQ(rules.ReadString("Task_2", "RuleReceivedFromAccount"), "0") << "account 99 has been deleted";
    // Editing the clone's message and schedule leaves the source's alone.
    SaveQVNMessageFile(Responder("Task_2.qvn"), "Shop prices", "For shops.", "For shops.", false);
    // Had the clone kept pointing at the source's files, the next two checks would find "Shop
    // prices" and a delay of 1 instead of "Prices" and 7.
    WriteFile(Responder("Task_2.skd"), "[Task_2_Delayed_1]\nDelay=1\n");
    EXPECT_EQ(LoadQVNMessageFileSubject(message), "Prices");
    EXPECT_EQ(ReadFile(Responder("Task_1.skd")), "[Task_1_Delayed_1]\nDelay=7\n");

    // The whole file is compared byte for byte, so even a rewrite with equal values in another
    // layout would show.
    const QByteArray before = ReadFile(AutoResponderRulesFileName());
    const ExpectedDialog cancelled([](WindowDriver& dialog) {
        dialog.Click("btnNext");
        dialog.Type("edtSubject", "everything");
        dialog.Cancel();
    });
    EXPECT_FALSE(EditAutoResponderRule(nullptr, "Task_1", false));
    EXPECT_EQ(ReadFile(AutoResponderRulesFileName()), before);
}

// Group membership only narrows a rule; without a condition on the message itself the dialog does
// not leave the rules page.
TEST_F(AutoResponderEditorTest, ARuleWithOnlyGroupConditionsCannotBeFinished)
{
    CreateGroup({.Name = "Customers"});
    const ExpectedDialog steps([&](WindowDriver& dialog) {
        dialog.Click("btnNext");
        dialog.Tick("chkInGroup");
        dialog.Type("cmbInGroup", "Customers");
        prompts.Expect("You have not specified the rules for when this auto-responder should be processed.");
        // The prompt comes up during this click, so it has to be expected beforehand. The page
        // check then shows that Next was refused.
        dialog.Click("btnNext");
        EXPECT_EQ(Page(dialog), TdlgAutoResponderEdit::kRulesPage);
        // A blank text is no condition either.
        dialog.Type("edtBody", "   ");
        prompts.Expect("You have not specified the rules for when this auto-responder should be processed.");
        dialog.Click("btnNext");
        EXPECT_EQ(Page(dialog), TdlgAutoResponderEdit::kRulesPage);
        dialog.Cancel();
    });
    EXPECT_FALSE(EditAutoResponderRule(nullptr, "Task_1", true));
    // The refused attempts have written nothing either: the rules file was never created.
    EXPECT_FALSE(QFileInfo::exists(AutoResponderRulesFileName()));
}

// Works on a window that the test owns instead of one opened by EditAutoResponderRule, so its
// controls can be read between the steps.
TEST_F(AutoResponderEditorTest, TheControlsFollowTheChoicesAndTheSchemaEditorGetsItsMode)
{
    TdlgAutoResponderEdit window;
    window.LoadRule(NewAutoResponderRule("Task_1"));
    window.ShowPage(TdlgAutoResponderEdit::kSourcePage);
    WindowDriver dialog(window);
    dialog.Click("rdbWebForm");
    EXPECT_FALSE(window.chkAddToGroup->isEnabled()) << "a web-form rule adds no sender to a group";

    // Each row gives the web-form setting and the account choice, then the expected schema editor
    // mode and whether the settings button and the account condition are enabled. Only the mailing
    // list accounts with web forms processed lead to the warning.
    const struct {
        bool processWebForms;
        const char* account;
        WebFormSchemaEditMode mode;
        bool settings;
        bool fromAccount;
    } cases[] = {
        {true, "All Mailing List Accounts", WebFormSchemaEditMode::AutoResponderWarning, false, true},
        {false, "All Mailing List Accounts", WebFormSchemaEditMode::SchemaOnly, false, true},
        {true, "Default Auto-Responder Account", WebFormSchemaEditMode::SchemaOnly, true, false},
        {true, "New Account", WebFormSchemaEditMode::SchemaOnly, true, false},
    };
    accounts.Add(DefaultRetrievalAccount());
    // The account was added after the first load. Reading the rule back from the controls and
    // loading it again refreshes the window without losing the choices made so far.
    window.LoadRule(window.BuildRule());
    for (const auto& [processWebForms, account, mode, settings, fromAccount] : cases) {
        Instance<TWebFormProcessing>().ProcessWebForms = processWebForms;
        dialog.Pick("cmbAccount", account);
        // The schema editor shows the subjects only as the warning's tab.
        int tabs = 0;
        // A new expectation for each pass, as every click on the button opens one schema editor.
        // The tab count is carried out by reference because that window is gone afterwards.
        const ExpectedDialog editor([&](WindowDriver& schema) {
            tabs = schema.Find<QTabWidget>("pgcWebForms").count();
            schema.Cancel();
        });
        dialog.Click("btnEditFormat");
        // Two tabs for the first row, one for the other three.
        EXPECT_EQ(tabs, mode == WebFormSchemaEditMode::AutoResponderWarning ? 2 : 1) << account;
        EXPECT_EQ(window.btnSettings->isEnabled(), settings) << account;
        EXPECT_EQ(window.chkFromAccount->isEnabled(), fromAccount) << account;
    }

    // Back to the standard kind, since a web-form rule keeps the group controls disabled whatever
    // is ticked.
    dialog.Click("rdbStandard");
    window.ShowPage(TdlgAutoResponderEdit::kMessagePage);
    EXPECT_FALSE(window.cmbAddToGroup->isEnabled());
    dialog.Tick("chkAddToGroup");
    EXPECT_TRUE(window.cmbAddToGroup->isEnabled());
    EXPECT_FALSE(window.cmbCc->isEnabled());
    dialog.Tick("chkCc");
    EXPECT_TRUE(window.btnSpecifyCc->isEnabled());
}

TEST_F(AutoResponderEditorTest, ARuleWithItsOwnAccountSetsItUpAndKeepsItInItsSection)
{
    // The listed account that a new rule's own account starts from names no server yet.
    TRetrievalAccount listed = DefaultRetrievalAccount();
    listed.AccountType = int(RetrievalMethod::Pop);
    // The empty host is what makes the first Next in the steps below fail.
    listed.Pop = MakePopSettings("", "list", "secret");
    accounts.Add(listed);

    const ExpectedDialog steps([&](WindowDriver& dialog) {
        dialog.Pick("cmbAccount", "New Account");
        prompts.Expect("You have specified a POP retrieval account, but have not specified the POP server settings.");
        dialog.Click("btnNext");
        EXPECT_EQ(Page(dialog), TdlgAutoResponderEdit::kSourcePage);
        // The account editor opens inside this dialog.
        const ExpectedDialog account([](WindowDriver& editor) {
            // This expectation is registered inside the outer steps, before the click on the
            // settings button that opens the account editor. The outer steps go on once that
            // editor has finished.
            editor.Click("btnNext");
            editor.Type("edtPOPServer", "pop.example.net");
            editor.Type("edtUsername", "rules");
            editor.Type("edtPassword", "secret");
            editor.Click("btnNext");
            editor.Type("edtPOPAccountName", "Rules mailbox");
            editor.Click("btnFinish");
        });
        dialog.Click("btnSettings");
        EXPECT_EQ(Text(dialog, "edtSource"), "Rules mailbox");
        dialog.Click("btnNext");
        dialog.Type("edtBody", "opening hours");
        dialog.Click("btnNext");
        // The message is written beforehand this time, so Finish succeeds at once and no prompt is
        // expected.
        dialog.Click("btnEditMessage");
        dialog.Click("btnFinish");
    });
    ASSERT_TRUE(EditAutoResponderRule(nullptr, "Task_1", true));
    // Needed for the count of active rules below, which has to list this section.
    Activate("Task_1");

    const AutoResponderRuleAccount own = GetAutoResponderRuleAccount("Task_1");
    EXPECT_EQ(own.DisplayName, "Messages containing text, \"opening hours\"");
    EXPECT_EQ(own.Account.Pop.Host, "pop.example.net");
    EXPECT_EQ(own.Account.Pop.Username, "rules");
    EXPECT_EQ(CountActiveAutoResponderRules().OwnAccountSections, QStringList{"Task_1"});
    // The rule's account started from the listed one and was then given the user "rules"; "list"
    // here shows that it was changed as a copy.
    EXPECT_EQ(accounts.GetAccount(0).Pop.Username, "list") << "the listed account is left alone";

    // A clone reads the same account, and a change of the choice keeps the account's keys.
    const ExpectedDialog clone([](WindowDriver& dialog) {
        EXPECT_EQ(Text(dialog, "edtSource"), "Rules mailbox");
        dialog.Pick("cmbAccount", "All Mailing List Accounts");
        dialog.Click("btnNext");
        dialog.Click("btnNext");
        dialog.Click("btnFinish");
    });
    ASSERT_TRUE(EditAutoResponderRule(nullptr, "Task_2", true, "Task_1"));
    // The choice now says all accounts, stored as 0, yet the server copied from "Task_1" is still
    // in the clone's section, so choosing the own account again would not mean entering it anew.
    EXPECT_EQ(GetAutoResponderRuleAccount("Task_2").Account.Pop.Host, "pop.example.net");
    EXPECT_EQ(Rules().ReadString("Task_2", "DefaultToAccount"), "0");
}
