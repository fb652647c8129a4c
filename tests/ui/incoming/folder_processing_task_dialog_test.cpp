#include "foundation/ini_file.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/settings/sending_settings.h"
#include "incoming/folder_processing_tasks.h"
#include "incoming/retrieval_accounts.h"
#include "mailstore/recent_folder_list.h"
#include "members/group_editing.h"
#include "members/group_names.h"
#include "sending/member_sending_options.h"
#include "tests/app/timers_fixture.h"
#include "tests/support/scripted_program_store.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/group_picker.h"
#include "ui/controls/icons.h"
#include "ui/exchange/outlook_folder_picker.h"
#include "ui/incoming/folder_processing_task_dialog.h"
#include "ui/incoming/task_list_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <functional>

namespace {

const QString kLists = "OL:~-1~Personal Folders//Lists";
const QString kProcessed = "OL:~-1~Personal Folders//Processed";

class FolderTaskEditor : public TimersTest {
protected:
    /// The program's desktop store, as the program builds it at start.
    ScriptedMailHost& mailHost = UseScriptedProgramStore();

    TRetrievalAccounts& accounts = Instance<TRetrievalAccounts>();
    QStringList pickerHeadings;

    FolderTaskEditor()
    {
        Instance<TSendingSettings>().ShowSendingErrors = false;
        Instance<TEmailSoftwareSetting>().EmailSoftware = quint8(EmailSoftwareKind::Outlook);
        SetUpIconTheme(QGuiApplication::palette());
        for (const char* folder : {"", ".Lists", ".Processed"})
            for (const char* part : {"cur", "new", "tmp"})
                EXPECT_TRUE(QDir().mkpath(Path("Mail/") + folder + '/' + part));
        Instance<TOutlookSettings>().MailStoreRoot = Path("Mail");
        // The folders chosen lately, which the folder choosers offer.
        EXPECT_TRUE(
            WriteRecentFolderFile(RecentFolderListFile(false), {"Inbox", kLists, kProcessed, kOtherFolderEntry}));
        CreateGroup({.Name = "Customers"});
        Instance<TDatabaseSettings>().DefaultGroup = "Customers";
    }

    static void Shoot(const WindowDriver& window, const QString& name)
    {
        const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
        if (!folder.isEmpty())
            window.SaveScreenshot(folder + '/' + name);
    }

    void AccountReading(const QString& folder, bool memberSending)
    {
        TRetrievalAccount account = DefaultRetrievalAccount();
        account.AccountType = int(RetrievalMethod::OutlookFolder);
        account.OutlookFolder = StringToOutlookFolder(folder);
        if (memberSending) {
            account.Enabled = true;
            accounts.MemberSendingAccount = account;
            Instance<TMemberSendingOptions>().AllowMemberSending = true;
        } else {
            accounts.Add(account);
        }
    }

    static IniFile Tasks() { return IniFile(FolderTasksFileName()); }
};

/// The editor as a new task opens it.
struct NewEditor {
    TdlgFolderProcessingTaskEdit dialog;
    WindowDriver window{dialog};

    NewEditor()
    {
        dialog.LoadTask(NewFolderProcessingTask());
        dialog.show();
    }
    void Pick(const char* combo, const QString& text) { window.Pick(combo, text); }
};

}  // namespace

TEST_F(FolderTaskEditor, OkChecksTheTaskInOrderAndStaysOpenAtTheFirstThatFails)
{
    // Each case passes the checks before its own and fails its own and, where they can, the later ones too.
    const struct {
        const char* name;
        std::function<void(NewEditor&)> arrange;
        const char* refusal;
        Answer answer = Answer::Ok;
    } cases[] = {
        {"no folder to process",
         [this](NewEditor& e) {
             e.window.Tick("rdbMove");
             e.window.Type("cmbGroup", "ALL GROUPS");
         },
         "You have not specified a folder to process."},
        {"a retrieval account reads the folder",
         [this](NewEditor& e) {
             AccountReading("Inbox", false);
             e.Pick("cmbProcessFolder", "Inbox");
             e.window.Tick("rdbMove");
         },
         "same as that for checking of mailing list messages", Answer::No},
        {"the member-sending account reads the folder",
         [this](NewEditor& e) {
             AccountReading(kLists, false);
             AccountReading(kLists, true);
             prompts.Expect("checking of mailing list messages", Answer::Yes);
             e.Pick("cmbProcessFolder", "Personal Folders/Lists");
             e.window.Tick("rdbMove");
         },
         "checking for messages sent by members", Answer::No},
        {"moving to the processed folder",
         [this](NewEditor& e) {
             e.Pick("cmbProcessFolder", "Personal Folders/Lists");
             e.window.Tick("rdbMove");
             e.Pick("cmbMoveFolder", "Personal Folders/Lists");
             e.window.Type("cmbGroup", "ALL GROUPS");
         },
         "You have specified the same folder to process and to move"},
        {"all groups for adding",
         [this](NewEditor& e) {
             e.Pick("cmbProcessFolder", "Inbox");
             e.window.Type("cmbGroup", "ALL GROUPS");
             e.window.Tick("rdbMove");
         },
         "You cannot specify \"ALL\" as a group."},
        {"an export without a file",
         [this](NewEditor& e) {
             e.Pick("cmbProcessFolder", "Inbox");
             e.Pick("cmbAction", "Output messages to CSV file");
             e.window.Tick("rdbMove");
         },
         "You have not specifed an export filename."},
        {"moving without a folder",
         [this](NewEditor& e) {
             e.Pick("cmbProcessFolder", "Inbox");
             e.window.Tick("rdbMove");
         },
         "You have not specified a folder to move processed messages to"},
    };
    for (const auto& [name, arrange, refusal, answer] : cases) {
        SCOPED_TRACE(name);
        accounts.Clear();
        Instance<TMemberSendingOptions>().AllowMemberSending = false;
        NewEditor editor;
        arrange(editor);
        prompts.Expect(refusal, answer);
        editor.window.Click("btnOK");
        EXPECT_TRUE(editor.dialog.isVisible());
        EXPECT_EQ(editor.dialog.result(), QDialog::Rejected);
    }

    // Both warnings answered Yes, the task passes.
    AccountReading("Inbox", false);
    AccountReading("Inbox", true);
    NewEditor editor;
    editor.Pick("cmbProcessFolder", "Inbox");
    prompts.Expect("checking of mailing list messages", Answer::Yes);
    prompts.Expect("checking for messages sent by members", Answer::Yes);
    editor.window.Click("btnOK");
    EXPECT_EQ(editor.dialog.result(), QDialog::Accepted);
}

TEST_F(FolderTaskEditor, TheActionDecidesWhatTheEditorOffers)
{
    NewEditor editor;
    TdlgFolderProcessingTaskEdit& d = editor.dialog;
    Shoot(editor.window, "folder_task_editor.png");
    const struct {
        int action;
        bool groupEnabled, groupShown, sources, schema, settings;
    } cases[] = {
        {kAddToList, true, true, true, false, false},       {kRemoveFromList, true, true, true, false, false},
        {kBounce, false, true, true, false, false},         {kRecordResponse, false, false, true, false, false},
        {kForwardToGroup, true, true, false, false, false}, {kWebForms, false, false, false, true, false},
        {kExportToCsv, false, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kFolderTaskActions[c.action].ListText);
        editor.Pick("cmbAction", kFolderTaskActions[c.action].ListText);
        EXPECT_EQ(d.cmbGroup->isEnabled(), c.groupEnabled);
        EXPECT_EQ(d.lblGroup->isEnabled(), c.groupEnabled);
        EXPECT_EQ(d.cmbGroup->isVisible(), c.groupShown);
        EXPECT_EQ(d.lblGroup->isVisible(), c.groupShown);
        for (QCheckBox* box : {d.chkFromSender, d.chkFromRecipients, d.chkFromBody, d.chkFromAttachments})
            EXPECT_EQ(box->isEnabled(), c.sources) << box->objectName().toStdString();
        EXPECT_EQ(d.cmbSchema->isVisible(), c.schema);
        EXPECT_EQ(d.lblSchema->isVisible(), c.schema);
        EXPECT_EQ(d.btnEditFormat->isVisible(), c.schema);
        EXPECT_EQ(d.btnSettings->isVisible(), c.settings);
        EXPECT_EQ(d.cmbGroup->toolTip().startsWith("Specify the group or email"), c.action == kForwardToGroup);
        Shoot(editor.window, QString("folder_task_editor_%1.png").arg(c.action));
    }

    // The group box follows the action: removing keeps the default group, an empty box offers all groups to
    // forwarding, and adding puts the default group back in place of all groups.
    editor.Pick("cmbAction", "Add to mailing list");
    EXPECT_EQ(d.cmbGroup->Text(), "Customers");
    editor.Pick("cmbAction", "Remove from mailing list");
    EXPECT_EQ(d.cmbGroup->Text(), "Customers");
    editor.window.Type("cmbGroup", "");
    editor.Pick("cmbAction", "Forward messages to group");
    EXPECT_TRUE(IsAllGroupsName(d.cmbGroup->Text(), false)) << d.cmbGroup->Text().toStdString();
    editor.Pick("cmbAction", "Add to mailing list");
    EXPECT_EQ(d.cmbGroup->Text(), "Customers");

    EXPECT_FALSE(d.cmbMoveFolder->isEnabled());
    editor.window.Tick("rdbMove");
    EXPECT_TRUE(d.cmbMoveFolder->isEnabled());
    EXPECT_TRUE(d.btnSelectMoveFolder->isEnabled());
}

TEST_F(FolderTaskEditor, ATaskIsReadAndWrittenBackWithItsOtherKeysAndNeighboursKept)
{
    WriteFile(FolderTasksFileName(), "[Task_1]\nAction=5\nSelectedRetrievalFields=1\nGroup=Customers\n"
                                     "ProcessFolder=Inbox\nDisplayName=stale\nWebFormSchema=Orders\nActive=True\n"
                                     "[Task_2]\nDisplayName=Other\nActive=False\n");
    const ExpectedDialog edit([&](WindowDriver& dialog) {
        auto& editor = static_cast<TdlgFolderProcessingTaskEdit&>(dialog.Window());
        EXPECT_EQ(editor.cmbAction->currentText(), "Add to mailing list") << "an unknown code is the first action";
        EXPECT_TRUE(editor.chkFromSender->isChecked());
        EXPECT_TRUE(editor.chkFromRecipients->isChecked());
        EXPECT_FALSE(editor.chkFromBody->isChecked());
        EXPECT_FALSE(editor.chkFromAttachments->isChecked());
        EXPECT_EQ(editor.cmbProcessFolder->currentText(), "Inbox");
        const auto pickLists = [&](WindowDriver& folders) {
            pickerHeadings << folders.Find<QLabel>("lblHeading").text();
            auto& tree = folders.Find<QTreeWidget>("trvOutlookFolders");
            folders.WaitFor([&] { return !tree.findItems("Lists", Qt::MatchExactly | Qt::MatchRecursive).isEmpty(); },
                            "the folders to be read");
            tree.setCurrentItem(tree.findItems("Lists", Qt::MatchExactly | Qt::MatchRecursive).value(0));
            folders.Accept();
        };
        // The store's folder goes on top of the folders chosen lately, and once only when it is picked again.
        ExpectedDialog picker(pickLists);
        picker.Then(pickLists);
        dialog.Click("btnSelectProcessFolder");
        dialog.Click("btnSelectProcessFolder");
        EXPECT_EQ(editor.cmbProcessFolder->currentText(), "Lists");
        EXPECT_EQ(editor.cmbProcessFolder->count(), 5) << "the picked folder goes on top, once";
        EXPECT_EQ(StringToOutlookFolder(editor.cmbProcessFolder->itemData(0).toString()).Path, "Lists");
        const QStringList kept = ReadRecentFolderFile(RecentFolderListFile(false)).value_or(QStringList());
        ASSERT_EQ(kept.size(), 5) << "the list that the choosers offer next time";
        EXPECT_EQ(StringToOutlookFolder(kept[0]).Path, "Lists");
        EXPECT_EQ(kept.last(), kOtherFolderEntry);
        dialog.Tick("chkFromBody");
        dialog.Pick("cmbAction", "Output messages to CSV file");
        const ExpectedDialog settings([this](WindowDriver& box) {
            EXPECT_FALSE(box.Find<QCheckBox>("chkWebForms").isChecked());
            EXPECT_FALSE(box.Find<QPushButton>("btnOK").isEnabled()) << "no file yet";
            box.Type("edtFileName", Path("out.csv"));
            box.Click("btnOK");
        });
        dialog.Click("btnSettings");
        dialog.Tick("rdbMove");
        dialog.Pick("cmbMoveFolder", "Personal Folders/Processed");
        dialog.Click("btnOK");
    });
    EXPECT_TRUE(EditFolderProcessingTask(nullptr, "Task_1", false, {}));
    EXPECT_EQ(pickerHeadings, QStringList(2, "Select the Outlook folder to process:"));

    const IniFile tasks = Tasks();
    const struct {
        const char* key;
        QString value;
    } expected[] = {
        {"Action", "77"},
        {"FolderName", "Lists"},
        {"DisplayName", "Export messages found in folder, Lists"},
        {"DisplayImage", "114"},
        {"AfterMessageProcessing", "2"},
        {"SelectedRetrievalFields", "1110"},
        {"Group", "Customers"},
        {"ExportFileName", Path("out.csv")},
        {"WebFormFieldDelimiter", ""},
        {"WebFormSchema", "Orders"},
        {"Active", "True"},
    };
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(tasks.ReadString("Task_1", key, "<none>"), value) << key;
    }
    EXPECT_EQ(StringToOutlookFolder(tasks.ReadString("Task_1", "ProcessFolder")).Path, "Lists");
    EXPECT_EQ(StringToOutlookFolder(tasks.ReadString("Task_1", "MoveProcessed")).Path, "Personal Folders//Processed");
    EXPECT_EQ(tasks.ReadString("Task_2", "DisplayName"), "Other");

    // Cancel writes nothing; the copy of a task starts from its source.
    const ExpectedDialog cancelled([](WindowDriver& dialog) {
        auto& editor = static_cast<TdlgFolderProcessingTaskEdit&>(dialog.Window());
        EXPECT_EQ(editor.cmbAction->currentText(), "Output messages to CSV file");
        EXPECT_TRUE(editor.rdbMove->isChecked());
        dialog.Cancel();
    });
    EXPECT_FALSE(EditFolderProcessingTask(nullptr, "Task_3", true, "Task_1"));
    EXPECT_FALSE(Tasks().SectionExists("Task_3"));
}

TEST_F(FolderTaskEditor, ATaskThatCannotBeWrittenIsReportedAndNotTakenAsSaved)
{
    // A folder in the place of the task file cannot be read nor replaced.
    ASSERT_TRUE(QDir().mkpath(FolderTasksFileName()));
    prompts.Expect("An error was encountered loading your task settings.");
    prompts.Expect("An error was encountered saving your task settings.");
    const ExpectedDialog edit([](WindowDriver& dialog) {
        dialog.Pick("cmbProcessFolder", "Inbox");
        dialog.Click("btnOK");
    });
    EXPECT_FALSE(EditFolderProcessingTask(nullptr, "Task_1", false, {}));
}

TEST_F(FolderTaskEditor, TheExportSettingsGiveTheDelimiterOnlyForWebForms)
{
    {
        TdlgExportMessageToCSV dialog("", "", nullptr);
        WindowDriver window(dialog);
        dialog.show();
        Shoot(window, "export_messages_to_csv.png");
        EXPECT_FALSE(dialog.chkWebForms->isChecked());
        EXPECT_EQ(dialog.edtDelimiter->text(), ":") << "the default schema's delimiter";
        EXPECT_FALSE(dialog.edtDelimiter->isEnabled());
        EXPECT_FALSE(dialog.btnOK->isEnabled());
        prompts.ExpectChoice("Export Messages to CSV File", Path("messages"));
        window.Click("btnSelectFile");
        EXPECT_EQ(dialog.FileName(), Path("messages.csv")) << "the extension is forced";
        EXPECT_TRUE(dialog.btnOK->isEnabled());
        EXPECT_EQ(dialog.Delimiter(), "");
        window.Tick("chkWebForms");
        EXPECT_TRUE(dialog.edtDelimiter->isEnabled());
        window.Type("edtDelimiter", "=");
        EXPECT_EQ(dialog.Delimiter(), "=");
    }
    QString file = Path("a.csv");
    QString delimiter = ";";
    const ExpectedDialog untick([](WindowDriver& box) {
        EXPECT_TRUE(box.Find<QCheckBox>("chkWebForms").isChecked());
        EXPECT_EQ(box.Find<QLineEdit>("edtDelimiter").text(), ";");
        box.Tick("chkWebForms", false);
        box.Click("btnOK");
    });
    EXPECT_TRUE(EditMessageExportSettings(nullptr, file, delimiter));
    EXPECT_EQ(delimiter, "");
    const ExpectedDialog cancel([this](WindowDriver& box) {
        box.Type("edtFileName", Path("b.csv"));
        box.Cancel();
    });
    EXPECT_FALSE(EditMessageExportSettings(nullptr, file, delimiter));
    EXPECT_EQ(file, Path("a.csv"));
}

TEST_F(FolderTaskEditor, TheTaskListAddsAFolderTaskThroughTheEditor)
{
    TdlgTaskListEdit list({.Mode = 0, .ScheduleFile = FolderTasksFileName(), .Caption = "Tasks"});
    WindowDriver window(list);
    list.show();
    const ExpectedDialog edit([](WindowDriver& dialog) {
        dialog.Pick("cmbProcessFolder", "Personal Folders/Lists");
        dialog.Click("btnOK");
    });
    window.Click("btnAdd");
    ASSERT_EQ(list.lstTasks->count(), 1);
    EXPECT_EQ(list.lstTasks->item(0)->text(), "Add members found in folder, Personal Folders/Lists");
    EXPECT_EQ(list.lstTasks->item(0)->checkState(), Qt::Checked);
    EXPECT_FALSE(list.lstTasks->item(0)->icon().isNull()) << "the task's picture";
    window.Click("btnOK");
    const IniFile tasks = Tasks();
    ASSERT_EQ(tasks.ReadSections().size(), 1);
    const QString section = tasks.ReadSections().first();
    EXPECT_EQ(tasks.ReadString(section, "Action"), "1");
    EXPECT_EQ(tasks.ReadString(section, "Group"), "Customers");
    EXPECT_EQ(tasks.ReadString(section, "SelectedRetrievalFields"), "1000");
    EXPECT_EQ(tasks.ReadString(section, "AfterMessageProcessing"), "0");
    EXPECT_EQ(tasks.ReadString(section, "Active"), "True");
}
