#include "foundation/errors.h"
#include "foundation/files.h"
#include "platform/command_line.h"
#include "platform/folders.h"
#include "tests/support/program_test.h"

#include <QDir>
#include <QFileInfo>

using FilesTest = ProgramTest;

TEST_F(FilesTest, VendorDataFolderIsPrivateAndNeverShared)
{
    EXPECT_EQ(VendorDataFolder(), UserDataFolder());
    EXPECT_EQ(VendorDataFolder("Other", false), Path(".local/share/Vantorel/Other/"));

    WriteFile(".local/share/Vantorel/Other", "a file where the folder should be");
    EXPECT_EQ(VendorDataFolder("Other", true), RunTempFolder());
    EXPECT_NE(RunTempFolder(), SystemTempFolder());
    EXPECT_EQ(TempFolder(), RunTempFolder());
}

TEST_F(FilesTest, RemoveSlashTrimsAndDropsOneSlash)
{
    const struct {
        const char* folder;
        const char* expected;
    } cases[] = {{"/srv/lists/", "/srv/lists"},
                 {" /srv/lists\t", "/srv/lists"},
                 {"/srv/lists//", "/srv/lists/"},
                 {"C:\\data\\", "C:\\data"},
                 {"/", "/"},
                 {"", ""}};
    for (const auto& [folder, expected] : cases)
        EXPECT_EQ(RemoveSlash(QString(folder)), expected) << folder;
}

TEST_F(FilesTest, ForceFolderMakesEveryLevelAndAsksFirstWhenTold)
{
    EXPECT_TRUE(ForceFolder("/"));
    EXPECT_TRUE(EnsureFolder("/"));
    EXPECT_TRUE(ForceFolder(Path("a/b/c")));
    EXPECT_TRUE(FolderExists(Path("a/b/c/")));

    prompts.Expect("does not exist.  Would you like to create it?", Answer::Cancel);
    EXPECT_FALSE(ForceFolder(Path("asked"), true));
    EXPECT_FALSE(FolderExists(Path("asked")));
    prompts.Expect(Path("asked") + ", does not exist", Answer::Ok);
    EXPECT_TRUE(ForceFolder(Path("asked"), true));

    const QString file = WriteFile("plain", "x");
    EXPECT_FALSE(EnsureFolder(file + "/below"));
    prompts.Expect("An error was encountered whilst trying to create the folder, " + file + "/below.");
    EXPECT_FALSE(EnsureFolder(file + "/below", true));
    EXPECT_FALSE(ForceFolder(""));
}

TEST_F(FilesTest, FileExistsAndDeleteTellFilesFromFolders)
{
    const QString file = WriteFile("a.txt", "x");
    EXPECT_TRUE(FileExistsSafe(file));
    EXPECT_FALSE(FileExistsSafe(Path()));
    EXPECT_FALSE(FileExistsSafe(""));

    EXPECT_TRUE(DeleteFileSafe(file));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(DeleteFileSafe(file));
    EXPECT_TRUE(DeleteFileSafe(""));
    EXPECT_FALSE(DeleteFileSafe(Path()));
}

TEST_F(FilesTest, UniqueFileNameContinuesANumberOrStartsOne)
{
    for (const char* name :
         {"a.txt", "b (3).txt", "c [7]", "d_5.csv", "e.txt", "e_2.txt", "f(2).txt", "g_x.txt", "h (3) .txt"})
        WriteFile(name, "x");
    const struct {
        const char* name;
        const char* separator;
        int minDigits;
        const char* expected;
    } cases[] = {
        {"free.txt", "_", 0, "free.txt"},
        {"free.txt", "_", 2, "free_01.txt"},
        {"a.txt", "_", 0, "a_2.txt"},
        {"a.txt", "(", 0, "a (2).txt"},
        {"a.txt", "[", 3, "a [001].txt"},
        {"b (3).txt", "(", 0, "b (4).txt"},
        {"c [7]", "[", 0, "c [8]"},
        {"d_5.csv", "_", 0, "d_6.csv"},
        {"e.txt", "_", 0, "e_3.txt"},
        {"f(2).txt", "(", 0, "f (3).txt"},
        {"g_x.txt", "_", 0, "g_x_2.txt"},
        {"d_5.csv", "(", 0, "d_5 (2).csv"},
        {"h (3) .txt", "(", 0, "h (3)  (2).txt"},
    };
    for (const auto& [name, separator, minDigits, expected] : cases)
        EXPECT_EQ(UniqueFileName(Path(name), separator, minDigits), Path(expected)) << name << " " << separator;

    // A number in the folder's name is not the file's.
    WriteFile("list_4/notes", "x");
    EXPECT_EQ(UniqueFileName(Path("list_4/notes")), Path("list_4/notes_2"));
}

TEST_F(FilesTest, TextFilesRoundTripAndReportFailure)
{
    const QString file = Path("text.txt");
    EXPECT_TRUE(SaveFileText(file, "Grüße\r\nline two"));
    EXPECT_EQ(LoadFileText(file), "Grüße\r\nline two");
    EXPECT_TRUE(SaveFileText(file, ""));
    EXPECT_EQ(ReadFile(file), "");

    WriteFile("bom.txt", "\xEF\xBB\xBFhello");
    EXPECT_EQ(LoadFileText(Path("bom.txt")), "hello");
    WriteFile("old.txt", "caf\xE9");
    EXPECT_EQ(LoadFileText(Path("old.txt")), "café");

    EXPECT_THROW(LoadFileText(Path("missing.txt")), EError);
    EXPECT_FALSE(SaveFileText(Path("no/such/folder.txt"), "x"));
}

TEST_F(FilesTest, AppendToLogFileMovesAFullFileAside)
{
    const QString log = Path("logs/send.log");
    QDir().mkpath(Path("logs"));
    EXPECT_TRUE(AppendToLogFile(log, "one"));
    EXPECT_TRUE(AppendToLogFile(log, "two", {.MaxMB = 1}));
    EXPECT_EQ(ReadFile(log), "one\ntwo\n");
    EXPECT_TRUE(AppendToLogFile(log, "fresh", {.Rewrite = true}));
    EXPECT_EQ(ReadFile(log), "fresh\n");

    // Exactly at the limit stays; above it goes, and a limit above ten megabytes counts as ten.
    WriteFile("logs/send.log", QByteArray(10 * 1048576, 'x'));
    EXPECT_TRUE(AppendToLogFile(log, "more", {.MaxMB = 50}));
    EXPECT_FALSE(QFileInfo::exists(Path("logs/send-2025-03-12.log")));
    EXPECT_TRUE(AppendToLogFile(log, "over", {.MaxMB = 50}));
    EXPECT_EQ(ReadFile(log), "over\n");
    EXPECT_EQ(QFileInfo(Path("logs/send-2025-03-12.log")).size(), 10 * 1048576 + 5);

    WriteFile("logs/send.log", QByteArray(1048577, 'y'));
    EXPECT_TRUE(AppendToLogFile(log, "again", {.MaxMB = 1}));
    EXPECT_TRUE(QFileInfo::exists(Path("logs/send-2025-03-12_2.log")));

    WriteFile("logs/send.log", QByteArray(1048577, 'z'));
    EXPECT_TRUE(AppendToLogFile(log, "named", {.MaxMB = 1, .RotatedName = Path("logs/old.log")}));
    EXPECT_TRUE(QFileInfo::exists(Path("logs/old.log")));

    EXPECT_FALSE(AppendToLogFile(Path("no/such/folder.log"), "x"));
}

TEST_F(FilesTest, HasSwitchLooksAtTheFirstFourParametersOnly)
{
    SetCommandLineParameters({"/DB:/srv/list", "/b", "/debug", "/m", "/tray"});
    EXPECT_TRUE(HasSwitch(u"/DEBUG"));
    EXPECT_TRUE(HasSwitch(u"/M"));
    EXPECT_FALSE(HasSwitch(u"/TRAY"));
    EXPECT_FALSE(HasSwitch(u"/DB:"));
    EXPECT_FALSE(HasSwitch(u"/DEBU"));
}
