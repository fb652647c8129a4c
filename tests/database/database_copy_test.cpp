/*
 * Tests copying, deleting and measuring the files of a list, copying settings folders, and finding
 * a sending log after its list has moved. The list stays open in the fixture while most copies
 * run, so committed rows must arrive in the copy and the engine's locks must survive. Questions
 * and error messages are scripted through prompts before the call that raises them. Failures are
 * forced with ordinary files and folders that stand where something else should go.
 */
#include "database/data_module.h"
#include "database/database_copy.h"
#include "database/engine_locks.h"
#include "foundation/format.h"
#include "platform/file_locks.h"
#include "tests/support/list_test.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

using namespace std::chrono_literals;

namespace {

class DatabaseCopyTest : public ListTest {
protected:
    QStringList Names(const QString& folder) const { return QDir(folder).entryList(QDir::Files, QDir::Name); }
    DatabaseCopy CopyTo(const QString& target) const { return {.Source = ListFolder(), .Target = target}; }
};

TEST_F(DatabaseCopyTest, TheFileSetAndItsSize)
{
    WriteFile("list/qvn_main.dat.old", "copy");
    WriteFile("list/qvn_main.bak", "copy");
    WriteFile("list/qvn_send_task_1.dat", "recipients");
    WriteFile("list/qvn_info.ddt", QByteArray(3000, 'x'));
    WriteFile("list/other.dat", "not ours");

    QStringList files;
    // The old copy, the ".bak" file and other.dat do not belong to the set, and with false as the
    // last argument the recipients file is left out too.
    const int size = ListDatabaseFiles(files, ListFolder(), false);
    EXPECT_EQ(files.size(), 14);
    EXPECT_TRUE(files.contains(ListFolder() + "qvn_info.ddt"));
    EXPECT_FALSE(files.contains(ListFolder() + "qvn_send_task_1.dat"));
    // The size is in units of 1024 bytes, rounded down: the 3000 bytes of qvn_info.ddt give 3000 /
    // 1024 = 2.
    EXPECT_EQ(size, QFileInfo(ListFolder() + "qvn_main.dat").size() / 1024 + 2);
    int count = 0;
    GetDatabaseFilesInfo(ListFolder(), count);
    // One more than the 14 above, which left out qvn_send_task_1.dat.
    EXPECT_EQ(count, 15);

    // Twelve files are no database.
    QDir().mkpath(Path("twelve"));
    for (int i = 0; i < 12; ++i)
        WriteFile(Format("twelve/qvn_%d.dat", i), "x");
    // The result is -1, yet the list still holds the twelve files that were found.
    EXPECT_EQ(ListDatabaseFiles(files, Path("twelve"), true), -1);
    EXPECT_EQ(files.size(), 12);
    prompts.Expect("An error was encountered copying your database: Cannot find database files in: ");
    EXPECT_FALSE(CopyDatabaseToFolder({.Source = Path("twelve"), .Target = Path("copy"), .ShowErrors = true}));
    prompts.Expect("An error was encountered deleting your database: Cannot find database files in: ");
    EXPECT_FALSE(DeleteDatabaseFilesInFolder(Path("twelve")));
    // The refused deletion has removed none of them.
    EXPECT_EQ(Names(Path("twelve")).size(), 12);
}

TEST_F(DatabaseCopyTest, AnOpenDatabaseIsCopiedWithEveryCommittedRow)
{
    dm.DBQV.Execute(R"(INSERT INTO "qvn_main" ("Email") VALUES ('ann@example.com'))");
    dm.tblMain.Refresh();
    // Another connection writes meanwhile: its committed row is in the copy.
    Database other;
    other.Open({.Folder = ListFolder()});
    other.Execute(R"(INSERT INTO "qvn_main" ("Email") VALUES ('bob@example.com'))");

    // Both connections are still open here, so the copy may not depend on the list being closed.
    ASSERT_TRUE(CopyDatabaseToFolder(CopyTo(Path("copy"))));

    // The copy has the same ".dat" files as the list and nothing else, whatever lies beside them
    // in the open folder.
    EXPECT_EQ(Names(Path("copy")), Names(ListFolder()).filter(QRegularExpression("\\.dat$")));
    Database copy;
    copy.Open({.Folder = Path("copy")});
    EXPECT_EQ(copy.QueryValue(R"(SELECT group_concat("Email") FROM "qvn_main")").AsString(),
              "ann@example.com,bob@example.com");
    EXPECT_TRUE(copy.CheckIntegrity().Ok);
    // Closed first, so that the deletion does not pull the files from under an open connection.
    copy.Close();

    // Deleting the copy leaves no folder.
    EXPECT_TRUE(DeleteDatabaseFilesInFolder(Path("copy")));
    EXPECT_FALSE(QFileInfo::exists(Path("copy")));
}

TEST_F(DatabaseCopyTest, WhatReadsTheOpenListLeavesItsLocksInPlace)
{
    // A close() of any other descriptor of the list's files would drop the engine's locks on them.
    ASSERT_TRUE(ProcessHoldsLockOn(ListFolder() + "qvn_main.dat"));
    // Each case opens its connections within run() and lets them go out of scope there, so the
    // locks are checked after everything has been closed again.
    const struct {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"a second connection",
         [&] {
             Database other;
             other.Open({.Folder = ListFolder()});
             other.QueryValue(R"(SELECT count(*) FROM "qvn_main")");
         }},
        {"an attachment",
         [&] {
             Database other;
             other.OpenInMemory();
             // Declared after the connection and therefore destroyed before it, while the
             // connection still exists.
             const Database::Attachment list(other, ListFolder() + "qvn_main.dat", "list");
             other.QueryValue(R"(SELECT count(*) FROM list."qvn_main")");
         }},
        {"a copy", [&] { ASSERT_TRUE(CopyDatabaseToFolder(CopyTo(Path("copy")))); }},
        {"a repair", [&] { EXPECT_TRUE(dm.DBQV.Repair().Ok); }},
    };
    for (const auto& [what, run] : cases) {
        run();
        EXPECT_EQ(DatabaseFilesWithoutLocks(), QStringList()) << what;
    }
}

TEST_F(DatabaseCopyTest, ADatabaseInTheTargetIsReplacedOnlyAfterOneQuestion)
{
    ASSERT_TRUE(CopyDatabaseToFolder(CopyTo(Path("copy"))));
    // The two contents tell afterwards which side's file lies in the target.
    WriteFile("copy/qvn_info.ddt", "older");
    WriteFile("list/qvn_info.ddt", "newer");

    prompts.Expect("A Quorvane database already exists in the folder", Answer::No);
    EXPECT_FALSE(CopyDatabaseToFolder(CopyTo(Path("copy"))));
    EXPECT_EQ(ReadFile("copy/qvn_info.ddt"), "older");

    prompts.Expect("A Quorvane database already exists in the folder", Answer::Yes);
    EXPECT_TRUE(CopyDatabaseToFolder(CopyTo(Path("copy"))));
    EXPECT_EQ(ReadFile("copy/qvn_info.ddt"), "newer");
}

TEST_F(DatabaseCopyTest, ACancelledOrFailedCopyLeavesNothingBehind)
{
    // The user cancels at the third file.
    progress.OnUpdate = [this, shown = 0]() mutable {
        clock.Advance(1100ms);
        if (++shown == 3)
            SetProcessingCancelled(true);
    };
    clock.Advance(1100ms);
    EXPECT_FALSE(CopyDatabaseToFolder(CopyTo(Path("copy"))));
    EXPECT_FALSE(QFileInfo::exists(Path("copy")));
    // The copies further down must run without being cancelled.
    progress.OnUpdate = nullptr;

    // A file where a file of the set should go.
    QDir().mkpath(Path("busy/qvn_main.dat"));
    // A folder with the name of a database file is enough for the question to come; the copy then
    // fails on it after the user has agreed.
    prompts.Expect("A Quorvane database already exists", Answer::Yes);
    prompts.Allow("An error was encountered copying your database: Error copying files.");
    EXPECT_FALSE(CopyDatabaseToFolder({.Source = ListFolder(), .Target = Path("busy"), .ShowErrors = true}));

    // A target that cannot be a folder.
    const QString file = WriteFile("plain", "x");
    prompts.Expect("An error was encountered copying your database: Cannot create: ");
    EXPECT_FALSE(CopyDatabaseToFolder({.Source = ListFolder(), .Target = file, .ShowErrors = true}));
    // The file that stood in the way of the folder is untouched.
    EXPECT_EQ(ReadFile("plain"), "x");
}

TEST_F(DatabaseCopyTest, SettingsCopiesReportAFileThatCouldNotBeCopied)
{
    WriteFile("settings/Settings.ini", "[Database]\n");
    WriteFile("settings/Accounts.ini", "[A]\n");
    WriteFile("settings/Responder/auto.qvn", "reply");

    EXPECT_TRUE(CopySettingsToFolder({.Source = Path("settings"), .Target = Path("out")}));
    EXPECT_EQ(ReadFile("out/Responder/auto.qvn"), "reply");
    // The source has no such folder, so the copy creates it by itself.
    EXPECT_TRUE(QFileInfo(Path("out/GroupMessages")).isDir());

    // Without asking, files that exist stay as they are.
    WriteFile("out/Accounts.ini", "mine");
    EXPECT_TRUE(CopySettingsToFolder({.Source = Path("settings"), .Target = Path("out")}));
    EXPECT_EQ(ReadFile("out/Accounts.ini"), "mine");

    // A folder in the place of Accounts.ini makes the copy of that one file fail, and the whole
    // call then reports false.
    QDir().mkpath(Path("blocked/Accounts.ini"));
    prompts.Expect("Error copying file, ");
    EXPECT_FALSE(CopySettingsToFolder(
        {.Source = Path("settings"), .Target = Path("blocked"), .AskOverwrite = true, .ShowErrors = true}));

    // Declining the question also counts as a copy that was not made.
    prompts.Expect("Settings files already exist in the folder", Answer::No);
    EXPECT_FALSE(CopySettingsToFolder({.Source = Path("settings"), .Target = Path("out"), .AskOverwrite = true}));
}

TEST_F(DatabaseCopyTest, ASendingLogIsFoundWhereTheDatabaseNowIs)
{
    const QString moved = WriteFile("list/SendLogs/task.log", "log");
    const QString here = WriteFile("elsewhere/here.log", "log");
    // The recorded path no longer exists, so the log is looked for in the SendLogs folder of the
    // open list. A path that still exists is returned as it is, and so is one that is found
    // nowhere.
    EXPECT_EQ(FindSendLogFile("/gone/away/SendLogs/task.log"), moved);
    EXPECT_EQ(FindSendLogFile(here), here);
    EXPECT_EQ(FindSendLogFile("/gone/away/other.log"), "/gone/away/other.log");
}

}  // namespace
