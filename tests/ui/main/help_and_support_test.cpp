#include "database/database_info.h"
#include "database/engine_locks.h"
#include "database/tables.h"
#include "foundation/debug_logger.h"
#include "foundation/format.h"
#include "foundation/settings_folder.h"
#include "platform/folders.h"
#include "sending/send_tasks.h"
#include "tests/support/list_test.h"
#include "tests/ui/support/window_driver.h"
#include "ui/main/help_and_support.h"
#include "ui/main/key_folders_dialog.h"
#include "ui/main/main_window.h"

#include <QAction>
#include <QDir>
#include <QListWidget>
#include <QMenu>

namespace {

class HelpAndSupportTest : public ListTest {
protected:
    int AddTask(const QString& name, TaskMessageType type, TaskStatus status)
    {
        Table& tasks = dm.tblSendTasks;
        tasks.Append();
        tasks.Set(SendTask::TaskName, name);
        tasks.Set(SendTask::MessageType, static_cast<int>(type));
        tasks.Set(SendTask::Status, static_cast<int>(status));
        tasks.Post();
        return static_cast<int>(tasks.LastInsertId());
    }
};

TEST_F(HelpAndSupportTest, ASupportRequestAttachesOnlyTheLogsThatExist)
{
    EXPECT_TRUE(SupportAttachments({}).isEmpty());
    const QString debugLog = WriteFile(GetDebugFolder() + "Debuglog.txt", "12: [Start] run\n");
    const QString testSend = WriteFile(GetSettingsFolder() + "TestSend.txt", "sent\n");
    const QString sendLog = WriteFile("logs/task1.txt", "log\n");
    EXPECT_EQ(SupportAttachments({}), (QStringList{debugLog, testSend}));
    EXPECT_EQ(SupportAttachments(Path("logs/missing.txt")), (QStringList{debugLog, testSend}));
    EXPECT_EQ(SupportAttachments(sendLog), (QStringList{sendLog, debugLog, testSend}));
}

TEST_F(HelpAndSupportTest, TheKeyFoldersWindowOpensTheCheckedFolders)
{
    QStringList items = KeyFolderItems();
    ASSERT_EQ(items.size(), 3);
    EXPECT_TRUE(items[0].startsWith("Settings Folder: "));
    EXPECT_EQ(KeyFolderOfItem(items[0]), GetSettingsFolder());
    EXPECT_EQ(KeyFolderOfItem("Database Folder: /data/a: b/"), "/data/a: b/");

    WriteFile(GetDebugFolder() + "Debuglog.txt", "log\n");
    QDir().mkpath(UserDataFolder() + "UserStationery");
    items = KeyFolderItems();
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[3], "Debug Log Folder: " + GetDebugFolder());
    EXPECT_EQ(items[4], "User Stationery Folder: " + UserDataFolder() + "UserStationery/");

    KeyFoldersDialog dialog(items);
    WindowDriver window(dialog);
    auto& list = window.Find<QListWidget>("lstFolders");
    list.item(1)->setCheckState(Qt::Checked);
    list.item(3)->setCheckState(Qt::Checked);
    window.SaveScreenshot(qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + "/key_folders.png");
    window.Accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Checked(), (QStringList{items[1], items[3]}));
}

TEST_F(HelpAndSupportTest, OnlyTheAdministratorsWaitingTasksCanBeStartedAtOnce)
{
    MainWindow window;
    QMenu popup;
    QMenu* startMenu = popup.addMenu("Start Sending Task");
    window.Help().FillStartSendingTaskMenu(startMenu);
    EXPECT_FALSE(startMenu->menuAction()->isVisible());

    AddTask("Welcome series", TaskMessageType::Automated, TaskStatus::Active);
    const int done = AddTask("Old news", TaskMessageType::Administrator, TaskStatus::Completed);
    const int news = AddTask("Spring News", TaskMessageType::Administrator, TaskStatus::Paused);
    window.Help().FillStartSendingTaskMenu(startMenu);
    EXPECT_TRUE(startMenu->menuAction()->isVisible());
    ASSERT_EQ(startMenu->actions().size(), 1);
    EXPECT_EQ(startMenu->actions()[0]->text(), "Spring News");
    EXPECT_EQ(startMenu->actions()[0]->data().toInt(), news);
    EXPECT_FALSE(dm.tblSendTasks.Filtered());

    prompts.Expect("No active sending tasks could be found.");
    EXPECT_FALSE(StartWaitingSendingTask(done));
    // The first startable task is the paused mailing, not the automated task before it.
    prompts.Expect("Do you want to commence sending for the following task?\n\nSpring News", Answer::No);
    EXPECT_FALSE(StartWaitingSendingTask(0));
}

TEST_F(HelpAndSupportTest, EachFileOfAFolderGoesOutInAMessageOfItsOwn)
{
    QDir().mkpath(Path("empty"));
    prompts.Expect("FOLDER SENDING UTILITY");
    prompts.ExpectChoice("Select the folder containing files you want to email:", Path("empty"));
    prompts.Expect("No files were found.");
    SendFilesOfFolder();

    WriteFile("out/a.txt", "first\n");
    WriteFile("out/b.pdf", "second\n");
    prompts.Expect("FOLDER SENDING UTILITY");
    prompts.ExpectChoice("Select the folder containing files you want to email:", Path("out"));
    prompts.ExpectChoice("Specify the recipient for these 2 files", "Ann <ann@example.org>");
    prompts.ExpectChoice("Specify the subject for the messages", "Reports");
    SendFilesOfFolder();

    Table& tasks = dm.tblSendTasks;
    tasks.Refresh();
    QStringList names;
    for (tasks.First(); !tasks.Eof(); tasks.Next())
        names.append(tasks.Get(SendTask::TaskName) + "|" + tasks.Get(SendTask::Subject));
    EXPECT_EQ(names, (QStringList{"Forwarded Email to Ann <ann@example.org>|Reports",
                                  "Forwarded Email to Ann <ann@example.org>|Reports"}));
    EXPECT_EQ(progress.Messages.value(0), "Sending File: a.txt");

    // The open list's own folder: its database goes as a copy of the engine's, its log and shared memory not at all,
    // and the engine keeps its locks.
    const QStringList listFiles = QDir(ListFolder()).entryList(QDir::Files, QDir::Name);
    ASSERT_TRUE(listFiles.contains("qvn_main.dat-shm"));
    const qsizetype sent = listFiles.size() - 2;
    prompts.Expect("FOLDER SENDING UTILITY");
    prompts.ExpectChoice("Select the folder containing files you want to email:", ListFolder());
    prompts.ExpectChoice(Format("Specify the recipient for these %d files", int(sent)), "ann@example.org");
    prompts.ExpectChoice("Specify the subject for the messages", "The list");
    SendFilesOfFolder();
    EXPECT_EQ(DatabaseFilesWithoutLocks(), QStringList());
    tasks.Refresh();
    QStringList attached;
    for (tasks.First(); !tasks.Eof(); tasks.Next())
        if (tasks.Get(SendTask::Subject) == "The list")
            attached << tasks.Get(SendTask::Attachments);
    ASSERT_EQ(attached.size(), sent);
    const QString main = attached.filter("qvn_main.dat").value(0);
    EXPECT_FALSE(main.startsWith(ListFolder())) << main.toStdString();
    EXPECT_EQ(attached.filter("-shm").size() + attached.filter("-wal").size(), 0);
}

TEST_F(HelpAndSupportTest, CheckingAFolderWithoutAListCreatesNoList)
{
    const auto pick = [](const QString& folder) {
        return [folder](WindowDriver& dialog) {
            dialog.Type("edtpath", folder);
            dialog.Accept();
        };
    };
    QDir().mkpath(Path("other"));
    {
        const ExpectedDialog chooser(pick(Path("other")));
        prompts.Expect("does not contain a database");
        EXPECT_FALSE(CheckStructureOfDatabase());
    }
    EXPECT_TRUE(QDir(Path("other")).isEmpty());

    dm.DatabaseOpen = true;
    SetDatabasePath(gDatabaseProperties(), ListFolder());
    const ExpectedDialog chooser(pick(ListFolder()));
    EXPECT_TRUE(CheckStructureOfDatabase());
}

}  // namespace
