/*
 * Drives the task list window through its folder, rule and delayed message lists, and checks what
 * the user sees, what reaches the schedule file and which mails go out. A fixture sets up a
 * scripted desktop store, writes message files and a schedule of three tasks, and can start a mail
 * server. A test that brings its own schedule writes it before building the window, and expected
 * prompts and nested dialogs are set up before the click that brings them. Adding or cloning
 * stores the task at once, while check marks wait for OK.
 */
#include "app/automated_sending.h"
#include "app/program_settings.h"
#include "compose/message_files.h"
#include "foundation/ini_file.h"
#include "foundation/settings/debug_settings.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/settings/request_settings.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/settings_folder.h"
#include "incoming/auto_responder_rules.h"
#include "members/custom_fields.h"
#include "members/group_editing.h"
#include "members/group_message_files.h"
#include "requests/automated_messages.h"
#include "tests/app/timers_fixture.h"
#include "tests/support/request_member_host.h"
#include "tests/support/scripted_program_store.h"
#include "tests/ui/support/window_driver.h"
#include "ui/controls/icons.h"
#include "ui/controls/link_label.h"
#include "ui/controls/spin_edit.h"
#include "ui/incoming/delayed_message_dialogs.h"
#include "ui/incoming/edit_ack_message_dialog.h"
#include "ui/incoming/task_list_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include <chrono>

using namespace std::chrono_literals;

namespace {

class TaskListWindow : public TimersTest {
protected:
    /// The program's desktop store, as the program builds it at start.
    ScriptedMailHost& mailHost = UseScriptedProgramStore();

    // The reference above is initialised before this body runs, so the scripted store is already
    // in place when the request member host is set up. Moving that call into the body would leave
    // the reference without an initialiser, which does not compile.
    TaskListWindow()
    {
        UseRequestMemberHost();
        Instance<TSendingSettings>().ShowSendingErrors = false;
        Instance<TDebugSettings>().CheckForInternetConnection = false;
        SetUpIconTheme(QGuiApplication::palette());
    }

    // Pictures are taken only when the variable names a folder; unset or empty, the call does
    // nothing. It is static because some dialog handlers capture nothing and still call it.
    static void Shoot(const WindowDriver& window, const QString& name)
    {
        const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
        if (!folder.isEmpty())
            window.SaveScreenshot(folder + '/' + name);
    }

    // Returns the path so that a call can stand inside a larger expression. A failed save is
    // reported with EXPECT, because ASSERT can be used only in functions that return void; the
    // path is handed back even then.
    QString Message(const QString& file, const QString& subject)
    {
        EXPECT_TRUE(SaveQVNMessageFile(file, subject, "Hello %Email%", "Hello %Email%", false)) << file.toStdString();
        return file;
    }

    /// A welcome schedule of three delayed messages, named out of the order of their delays.
    QString WelcomeSchedule()
    {
        const QString folder = GetGroupMessagesFolder(true);
        const QString schedule = folder + "Welcome.skd";
        QByteArray text;
        // The numbers leave a gap at Task_3 and do not follow the delays. Sorted by delay, the
        // rows are 0 = Task_2 (1 hour), 1 = Task_4 (48 hours) and 2 = Task_1 (168 hours); the
        // tests below pick their tasks by these rows.
        const struct {
            const char* section;
            int hours;
            const char* subject;
        } tasks[] = {{"Task_1", 168, "A week on"}, {"Task_2", 1, "An hour on"}, {"Task_4", 48, "Two days on"}};
        for (const auto& task : tasks) {
            const QString file = Message(folder + task.section + ".qvn", task.subject);
            // The first arg call fills %1 and %2 together, and each later one fills the lowest
            // marker still left. Hours must therefore come before the subject, to match %3 and %4.
            text +=
                QString(
                    "[%1]\nMessageFile=%2\nDelayHours=%3\nDelayType=0\nDisplayName=%4\nDisplayImage=52\nActive=True\n")
                    .arg(task.section, file)
                    .arg(task.hours)
                    .arg(task.subject)
                    .toUtf8();
        }
        WriteFile(schedule, text);
        return schedule;
    }

    static QStringList Texts(const QListWidget& list)
    {
        QStringList texts;
        for (int row = 0; row < list.count(); ++row)
            texts << list.item(row)->text();
        return texts;
    }

    // Called before the schedule and window are made in the tests that deliver mail. The saved
    // profile must also be tied to the automated role, since the tests send through
    // SendAutomatedMessages.
    void UseSmtpServer()
    {
        StartServers({.Smtp = true});
        Instance<TSendingProfiles>().SetRoleProfileID(SendingRole::Automated,
                                                      SaveProfile(SmtpProfile("list@example.org")));
    }

    QStringList Recipients() const
    {
        QStringList recipients;
        // Keeps everything after the first blank, so an envelope "x a,b" gives "a,b". The
        // recipients of one mail stay together in one entry, which makes the size of the list the
        // number of mails and not of addresses.
        for (const QString& envelope : servers->Envelopes())
            recipients << envelope.section(' ', 1);
        return recipients;
    }
};

}  // namespace

// The new task is Task_5 although Task_3 is unused, so a gap in the numbers is not filled. The
// names expected here and in the clone test fit a search that starts one past the number of tasks:
// with three tasks, Task_4 is taken and Task_5 is free, while News_Delayed_4 is free at once.
TEST_F(TaskListWindow, DelayedMessagesFollowTheirDelaysAndANewOneTakesTheFirstFreeName)
{
    const QString schedule = WelcomeSchedule();
    TdlgTaskListEdit dialog({.Mode = 2, .ScheduleFile = schedule, .Caption = "Mailing List Delayed Welcome Messages"});
    WindowDriver window(dialog);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Delayed Welcome Messages");
    EXPECT_EQ(dialog.btnAdd->text(), "Add...");
    EXPECT_EQ(dialog.lnkAction->text(), "Send to Addresses...");
    EXPECT_EQ(Texts(*dialog.lstTasks), (QStringList{"An hour on", "Two days on", "A week on"}));
    Shoot(window, "task-list-delayed.png");

    // The new message is refused until it has a message file; then it is saved as Task_5 and listed, checked.
    QString fresh;
    {
        const ExpectedDialog editor([&](WindowDriver& edit) {
            Shoot(edit, "delayed-message-edit.png");
            EXPECT_EQ(edit.Window().windowTitle(), "Create Delayed Message");
            EXPECT_FALSE(edit.Find<QSpinBox>("spnResend").isEnabled());
            fresh = edit.Find<QLineEdit>("edtMessageFile").text();
            EXPECT_TRUE(fresh.endsWith("GroupMessages/Task_5.qvn")) << fresh.toStdString();
            // Two prompts answer the first OK: the missing message file, then the editor that
            // cannot be opened in this test. The window has to stay open after both, so the
            // handler can go on with the same task.
            prompts.Expect("You have not created a message to send.");
            prompts.Expect("the message editor is not available");
            edit.Click("btnOK");
            EXPECT_TRUE(edit.Window().isVisible());
            // Saving under the path the editor proposed is what lets the second OK through; the
            // subject saved here also becomes the end of the list text.
            Message(fresh, "Three weeks on");
            edit.Find<QSpinBox>("spnDelay").setValue(3);
            edit.Pick("cmbDelayUnit", "week(s)");
            edit.Click("btnOK");
        });
        window.Click("btnAdd");
    }
    ASSERT_EQ(dialog.lstTasks->count(), 4);
    // The longest delay comes last. 3 weeks are 3 * 7 * 24 = 504 hours, the value expected in the
    // file, while the list text keeps the unit that was picked.
    const QListWidgetItem* added = dialog.lstTasks->item(3);
    EXPECT_EQ(added->text(), "After 3 weeks send: Three weeks on");
    EXPECT_EQ(added->checkState(), Qt::Checked);
    const IniFile file(schedule);
    EXPECT_EQ(file.ReadString("Task_5", "MessageFile"), fresh);
    EXPECT_EQ(file.ReadString("Task_5", "DelayHours"), "504");
    EXPECT_FALSE(file.ValueExists("Task_5", "Active")) << "written at OK";
}

// OK works in two steps: the check marks are written first, then the stop conditions are checked
// and stored. A refusal in the second step leaves the marks of the first in the file.
TEST_F(TaskListWindow, AStopFieldWithoutAValueKeepsTheWindowOpenWithTheFlagsWritten)
{
    CustomFieldNameList() = {"City", "Colour"};
    const QString schedule = WelcomeSchedule();
    TdlgTaskListEdit dialog({.Mode = 2, .ScheduleFile = schedule, .Caption = "Mailing List Delayed Welcome Messages"});
    WindowDriver window(dialog);
    dialog.show();
    EXPECT_EQ(dialog.cmbStopField->currentText(), "City") << "the first field at first";
    EXPECT_EQ(dialog.spnStopDays->Value(), 7);
    // Row 0 is the task with the shortest delay, Task_2, and not the first section of the file.
    dialog.lstTasks->item(0)->setCheckState(Qt::Unchecked);
    window.Tick("chkStopField");
    window.Pick("cmbStopField", "Colour");

    prompts.Expect("You have not specified a value to check in the Colour field.");
    window.Click("btnOK");
    EXPECT_TRUE(dialog.isVisible());
    const IniFile file(schedule);
    EXPECT_EQ(file.ReadString("Task_2", "Active"), "False");
    EXPECT_EQ(file.ReadString("Task_1", "Active"), "True");
    // The section of stop conditions must be absent after the refusal, or a half-filled condition
    // would have been stored.
    EXPECT_FALSE(file.SectionExists("Global_Settings"));

    window.Type("edtStopValue", "Red");
    window.Click("btnOK");
    EXPECT_FALSE(dialog.isVisible());
    // With an empty section name the call is used here for the settings shared by the whole
    // schedule. Their name comes from the caption given to the window, not from its shorter title.
    const DelayedScheduleSettings saved = ReadDelayedMessageTask(schedule, {}, true).Settings;
    EXPECT_EQ(saved.Name, "Mailing List Delayed Welcome Messages");
    EXPECT_EQ(JoinFieldCondition(saved.StopField, saved.StopValue), "Colour=Red");

    // Shown again as stored.
    TdlgTaskListEdit again({.Mode = 2, .ScheduleFile = schedule});
    // This second window is not shown, so the values must already be loaded when its constructor
    // returns.
    EXPECT_TRUE(again.chkStopField->isChecked());
    EXPECT_EQ(again.cmbStopField->currentText(), "Colour");
    EXPECT_EQ(again.edtStopValue->text(), "Red");
    EXPECT_FALSE(again.chkStopGroup->isChecked());
}

// A clone has to copy the message file as well as the section. If both tasks named one file,
// editing the clone's message would change the original's too.
TEST_F(TaskListWindow, ACloneGetsItsOwnMessageFile)
{
    const QString schedule = WelcomeSchedule();
    TdlgTaskListEdit dialog({.Mode = 4, .ScheduleFile = schedule, .SectionPrefix = "News_Delayed"});
    WindowDriver window(dialog);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Delayed Reminder Messages");
    // Row 1 is Task_4, the task of 48 hours, which the editor's delay confirms before OK.
    dialog.lstTasks->setCurrentRow(1);
    {
        const ExpectedDialog editor([](WindowDriver& edit) {
            EXPECT_EQ(edit.Find<QSpinBox>("spnDelay").value(), 48);
            edit.Click("btnOK");
        });
        window.Click("btnClone");
    }
    const IniFile file(schedule);
    const QString original = file.ReadString("Task_4", "MessageFile");
    // The section takes the window's prefix instead of "Task", and it is in the file before the
    // list itself is closed with OK.
    const QString copy = file.ReadString("News_Delayed_4", "MessageFile");
    EXPECT_NE(copy, original);
    EXPECT_EQ(ReadFile(copy), ReadFile(original));
    EXPECT_EQ(dialog.lstTasks->count(), 4);
}

// The rule's own response goes out on the first run. The follow-up is in a separate schedule file
// derived from the response's path, and falls due 48 hours later.
TEST_F(TaskListWindow, SendingARuleToAddressesMailsTheResponseAndLaterItsFollowUp)
{
    UseSmtpServer();
    const QString responder = GetResponderFolder(true);
    const QString response = Message(responder + "Prices.qvn", "Our prices");
    const QString later = Message(responder + "Later.qvn", "Still interested?");
    WriteFile(ScheduleFileOf(response),
              QString("[Prices_Delayed_1]\nMessageFile=%1\nDelayHours=48\nActive=True\n").arg(later).toUtf8());
    const QString rules = AutoResponderRulesFileName();
    WriteFile(rules, QString("[Task_1]\nDisplayName=Prices\nMessageFile=%1\nRuleSubjectText=prices\nActive=True\n"
                             "CcAddress=office@example.org\n")
                         .arg(response)
                         .toUtf8());

    TdlgTaskListEdit dialog({.Mode = 1, .ScheduleFile = rules});
    WindowDriver window(dialog);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Automatic Message Responding Rules");
    EXPECT_FALSE(dialog.grpOptions->isVisible());
    Shoot(window, "task-list-rules.png");
    {
        const ExpectedDialog addresses([](WindowDriver& box) {
            EXPECT_TRUE(box.Find<QLabel>("lblPrompt").text().contains("auto-responder \"Prices\""));
            // Empty lines and lines of blanks are skipped, so these four lines give two
            // recipients. The name before the first address does not reach the envelope.
            box.Find<QPlainTextEdit>("memEmails").setPlainText("Ann Lee <ann@example.org>\n\n  \nbob@example.org\n");
            box.Accept();
        });
        QTest::mouseClick(dialog.lnkAction, Qt::LeftButton);
    }

    SendAutomatedMessages(false);
    // One mail goes to each address, and the rule's Cc address is added to both envelopes.
    EXPECT_EQ(Recipients(), (QStringList{"ann@example.org,office@example.org", "bob@example.org,office@example.org"}));
    clock.Advance(48h);
    SendAutomatedMessages(false);
    // Two responses and two follow-ups make four mails, so index 3 is the last follow-up.
    EXPECT_EQ(Recipients().size(), 4);
    EXPECT_TRUE(ParseWithPython(servers->StoredMessages().value(3)).contains("Still interested?"));
}

TEST_F(TaskListWindow, SendingADelayedMessageNowMailsItAtOnce)
{
    UseSmtpServer();
    const QString schedule = WelcomeSchedule();
    TdlgTaskListEdit dialog({.Mode = 2, .ScheduleFile = schedule, .Caption = "Mailing List Delayed Welcome Messages"});
    WindowDriver window(dialog);
    dialog.show();
    // Row 2 is the week-long task, hence the 168 hours in the send window.
    dialog.lstTasks->setCurrentRow(2);
    {
        // The handlers are used in the order the windows appear: the address box first, then the
        // send window added with Then. That call changes the object, so it cannot be const as
        // elsewhere.
        ExpectedDialog dialogs([](WindowDriver& box) {
            EXPECT_TRUE(box.Find<QLabel>("lblPrompt").text().contains("delayed message \"A week on\""));
            box.Find<QPlainTextEdit>("memEmails").setPlainText("ann@example.org\n\ncy@example.org\n");
            box.Accept();
        });
        dialogs.Then([](WindowDriver& send) {
            Shoot(send, "delayed-message-send.png");
            EXPECT_TRUE(send.Find<QLabel>("lblHeading").text().contains("to 2 recipients?"));
            EXPECT_EQ(send.Find<QSpinBox>("spnDelay").value(), 168);
            EXPECT_FALSE(send.Find<QCheckBox>("chkResend").isEnabled()) << "the task does not repeat";
            EXPECT_EQ(send.Find<QCheckBox>("chkResend").text(), "Then &resend every 7 days");
            send.Find<QRadioButton>("rbSendNow").setChecked(true);
            EXPECT_FALSE(send.Find<QSpinBox>("spnDelay").isEnabled());
            send.Click("btnOK");
        });
        QTest::mouseClick(dialog.lnkAction, Qt::LeftButton);
    }
    // The stop conditions and flags were written first, as OK writes them.
    EXPECT_TRUE(IniFile(schedule).SectionExists("Global_Settings"));
    // The clock is not moved. With the delay of 168 hours still in force nothing would be due
    // here, so the two mails show that the choice to send now was honoured.
    SendAutomatedMessages(false);
    EXPECT_EQ(Recipients(), (QStringList{"ann@example.org", "cy@example.org"}));
}

// The flags are negative: true means that no task or rule is active. The first half turns the last
// active task off and expects true; the second turns one rule on and expects false.
TEST_F(TaskListWindow, OkRecordsWhetherAnyFolderTaskOrRuleIsActive)
{
    const QString tasks = GetSettingsFolder() + "RetrievalTasks.ddt";
    WriteFile(tasks, "[Task_1]\nDisplayName=Sales folder\nProcessFolder=Inbox\\Sales\nActive=True\n");
    // With only this setting switched on here, the opt-in box is enabled while the acknowledgement
    // box stays disabled.
    Instance<TDoubleOptInSettings>().SubscribeDoubleOptIn = true;
    {
        TdlgTaskListEdit dialog({.Mode = 0, .ScheduleFile = tasks});
        WindowDriver window(dialog);
        dialog.show();
        Shoot(window, "task-list-folders.png");
        EXPECT_TRUE(dialog.chkSendOptIn->isEnabled());
        EXPECT_FALSE(dialog.chkSendAcknowledgement->isEnabled());
        // The editor of a new task, and the folder that a run of the task asks for in the desktop store, each
        // cancelled.
        for (const char* part : {"cur", "new", "tmp"})
            QDir().mkpath(Path("Mail/") + part);
        // The folders cur, new and tmp make up a Maildir, which gives the picker a store to read.
        // It has to exist before the action link is clicked.
        Instance<TOutlookSettings>().MailStoreRoot = Path("Mail");
        {
            const ExpectedDialog editor([](WindowDriver& edit) { edit.Cancel(); });
            window.Click("btnAdd");
        }
        {
            const ExpectedDialog picker([](WindowDriver& folders) {
                auto& tree = folders.Find<QTreeWidget>("trvOutlookFolders");
                // The tree is filled after the picker opens, so cancelling at once could end the
                // step before a folder was read.
                folders.WaitFor([&] { return tree.topLevelItemCount() > 0; }, "the folders to be read");
                folders.Click("btnCancel");
            });
            QTest::mouseClick(dialog.lnkAction, Qt::LeftButton);
        }
        window.Tick("chkSendOptIn");
        QTest::mouseClick(dialog.lnkDeselectAll, Qt::LeftButton);
        window.Click("btnOK");
    }
    EXPECT_TRUE(retrieval.NoActiveRetrievalTasks);
    EXPECT_TRUE(program.RetrievalTasksSendOptIn);
    EXPECT_EQ(IniFile(tasks).ReadString("Task_1", "Active"), "False");

    const QString rules = AutoResponderRulesFileName();
    WriteFile(rules, "[Task_1]\nDisplayName=Prices\n[Task_2]\nDisplayName=Brochure\n");
    // Set to the opposite of the expected result, so that the check below passes only if OK really
    // changes it. One checked rule of the two is enough.
    retrieval.NoActiveRespondingRules = true;
    TdlgTaskListEdit dialog({.Mode = 1, .ScheduleFile = rules});
    WindowDriver window(dialog);
    dialog.show();
    dialog.lstTasks->item(0)->setCheckState(Qt::Checked);
    window.Click("btnOK");
    EXPECT_FALSE(retrieval.NoActiveRespondingRules);
}

TEST_F(TaskListWindow, TheDelayedWelcomeMessagesOfTheOptionsOpenTheList)
{
    // Ties the editor interface to its real windows, so that the call below opens the task list.
    // The warning prompt comes first and must be answered with Yes.
    Provide<AutomatedMessageEditor, AutomatedMessageWindows>();
    prompts.Expect("ADVANCED OPTION WARNING", Answer::Yes);
    const ExpectedDialog list([](WindowDriver& tasks) {
        EXPECT_EQ(tasks.Window().windowTitle(), "Delayed Welcome Messages");
        tasks.Click("btnOK");
    });
    EXPECT_TRUE(EditDelayedWelcomeMessages(kListWideMessage, {}, {}));
    EXPECT_EQ(ReadDelayedMessageTask(GetDefaultWelcomeSkdFile(), {}, true).Settings.Name,
              "Mailing List Delayed Welcome Messages");
}
