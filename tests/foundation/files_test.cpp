#include "foundation/errors.h"
#include "foundation/files.h"
#include "platform/command_line.h"
#include "platform/folders.h"
#include "tests/support/program_test.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>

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
    EXPECT_TRUE(DeleteFileSafe(Path()));
    EXPECT_TRUE(FolderExists(Path()));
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

TEST_F(FilesTest, FolderNamesAndFreeFolders)
{
    EXPECT_EQ(ParentFolder("/srv/lists/news/"), "/srv/lists/");
    EXPECT_EQ(ParentFolder("/srv/lists/news"), "/srv/lists/");
    EXPECT_EQ(LastFolderName("/srv/lists/news/"), "news");
    EXPECT_TRUE(SameFolder("/srv/News", "/srv/News/"));
    EXPECT_FALSE(SameFolder("/srv/News/", "/srv/news/"));

    QDir().mkpath(Path("list"));
    QDir().mkpath(Path("list_2"));
    EXPECT_EQ(UniqueFolderName(Path("free/")), Path("free/"));
    EXPECT_EQ(UniqueFolderName(Path("list/")), Path("list_3/"));
    EXPECT_EQ(UniqueFolderName(Path("list"), "("), Path("list (2)"));

    WriteFile("list/member.txt", "x");
    EXPECT_FALSE(RemoveFolderSafe(Path("list")));
    EXPECT_TRUE(RemoveFolderSafe(Path("list_2")));
    EXPECT_FALSE(FolderExists(Path("list_2")));
    EXPECT_TRUE(RemoveFolderSafe(""));

    const QString stamped = TimeStampedTempFolder("Import-");
    EXPECT_TRUE(stamped.startsWith(TempFolder() + "Import-")) << stamped;
    EXPECT_TRUE(stamped.endsWith('/'));
    EXPECT_FALSE(stamped.sliced(TempFolder().size()).contains(':')) << stamped;
    EXPECT_TRUE(FolderExists(stamped));
}

TEST_F(FilesTest, CopyAndMoveKeepTheSourceSafe)
{
    const QString source = WriteFile("source.txt", "members");
    const QString target = WriteFile("target.txt", "old and longer");
    EXPECT_TRUE(CopyFileChecked(source, target, true));
    EXPECT_EQ(ReadFile(target), "members");

    // Onto itself, under its own name or through a link, the copy is refused and the file stays.
    QFile::link(source, Path("link.txt"));
    EXPECT_FALSE(CopyFileChecked(source, source));
    EXPECT_FALSE(CopyFileChecked(source, Path("link.txt")));
    EXPECT_FALSE(MoveFileChecked(source, Path("./source.txt")));
    EXPECT_EQ(ReadFile(source), "members");
    EXPECT_FALSE(CopyFileChecked(Path("missing.txt"), target));

    EXPECT_TRUE(MoveFileChecked(source, Path("moved.txt"), true));
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_EQ(ReadFile("moved.txt"), "members");
}

TEST_F(FilesTest, ReadOnlyIsTheOwnersWritePermission)
{
    const QString file = WriteFile("locked.txt", "x");
    EXPECT_FALSE(IsReadOnly(file));
    QFile::setPermissions(file, QFile::ReadOwner);
    EXPECT_TRUE(IsReadOnly(file));
    EXPECT_TRUE(ClearReadOnly(file));
    EXPECT_FALSE(IsReadOnly(file));
    EXPECT_FALSE(IsReadOnly(Path("missing")));
    EXPECT_FALSE(ClearReadOnly(Path("missing")));
}

TEST_F(FilesTest, DeleteFilesByMaskTakesHiddenFilesAndIgnoresCase)
{
    for (const char* name : {"a.TMP", "b.tmp", ".c.tmp", "d.txt", "sub/e.tmp"})
        WriteFile(QString("work/") + name, "x");
    QDir().mkpath(Path("work/folder.tmp"));
    EXPECT_TRUE(DeleteFilesByMask(Path("work"), "*.tmp"));
    QStringList left;
    ListFiles(left, Path("work"), {.IncludeHidden = true, .IncludeFolders = true});
    EXPECT_EQ(left, QStringList({"d.txt", "folder.tmp", "sub"}));
    EXPECT_TRUE(QFileInfo::exists(Path("work/sub/e.tmp")));

    EXPECT_THROW(DeleteFilesByMask("", "*.tmp"), EError);
    EXPECT_THROW(DeleteFilesByMask(Path("work"), ""), EError);
}

TEST_F(FilesTest, CopyFolderFilesStopsAtTheFirstFailure)
{
    for (const char* name : {"a.csv", "b.CSV", ".c.csv", "d.txt"})
        WriteFile(QString("from/") + name, name);
    WriteFile("to/a.csv", "kept");
    EXPECT_TRUE(CopyFolderFiles(Path("from"), Path("to"), {.Mask = "*.csv", .SkipExisting = true}));
    QStringList copied;
    ListFiles(copied, Path("to"), {.IncludeHidden = true});
    EXPECT_EQ(copied, QStringList({".c.csv", "a.csv", "b.CSV"}));
    EXPECT_EQ(ReadFile("to/a.csv"), "kept");

    prompts.Expect("Error processing folder, " + Path("missing"));
    EXPECT_FALSE(CopyFolderFiles(Path("missing"), Path("to"), {.ShowErrors = true}));
    WriteFile("blocked", "a file, not a folder");
    prompts.Expect("Error copying file, " + Path("from/.c.csv"));
    EXPECT_FALSE(CopyFolderFiles(Path("from"), Path("blocked"), {.ShowErrors = true}));
}

TEST_F(FilesTest, ListingsFilterAndShapeTheirEntries)
{
    for (const char* name : {"b.htm", "a.HTML", ".hidden.htm", "c.txt", "README"})
        WriteFile(QString("site/") + name, "x");
    QDir().mkpath(Path("site/images"));
    QFile::link(Path("site/gone"), Path("site/broken.htm"));

    const struct {
        FileListing how;
        QStringList expected;
    } cases[] = {
        {{}, {"README", "a.HTML", "b.htm", "c.txt"}},
        {{.ExtList = "*.htm;*.html"}, {"a.HTML", "b.htm"}},
        {{.ExtList = ".NOTHING", .IncludeFolders = true}, {"README", "images"}},
        {{.Mask = "B*", .IncludeHidden = true, .NoExtensions = true}, {"b"}},
        {{.ExtList = "*.htm", .IncludeHidden = true, .IncludeSystem = true}, {".hidden.htm", "b.htm", "broken.htm"}},
        {{.Mask = "c.*", .FullPaths = true}, {Path("site/c.txt")}},
    };
    for (const auto& [how, expected] : cases) {
        QStringList list = {"left over"};
        EXPECT_TRUE(ListFiles(list, Path("site"), how));
        EXPECT_EQ(list, expected) << how.Mask << " " << how.ExtList;
    }

    QStringList list = {"left over"};
    prompts.Expect("Unable to change to the folder, " + Path("nowhere") + ".");
    EXPECT_FALSE(ListFiles(list, Path("nowhere"), {.ShowErrors = true}));
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(FilesTest, ListFoldersLeavesOutNewerOnes)
{
    QDir().mkpath(Path("lists/old"));
    QDir().mkpath(Path("lists/new"));
    WriteFile("lists/file.txt", "x");
    using namespace std::chrono;
    std::filesystem::last_write_time(Path("lists/old").toStdString(),
                                     file_clock::from_sys(sys_seconds{sys_days{year(2020) / January / 1}}));

    QStringList list;
    EXPECT_TRUE(ListFolders(list, Path("lists")));
    EXPECT_EQ(list, QStringList({"new", "old"}));
    EXPECT_TRUE(ListFolders(list, Path("lists"), true, DateTime(2021, 1, 1)));
    EXPECT_EQ(list, QStringList({Path("lists/old")}));
    EXPECT_FALSE(ListFolders(list, Path("nowhere")));
}

TEST_F(FilesTest, SizesAsText)
{
    const struct {
        qint64 bytes;
        const char* expected;
    } sizes[] = {
        {1048576, "1 MB"},   {1572864, "1.5 MB"},  {2097152, "2 MB"},    {5767168, "5.5 MB"}, {10485760, "10 MB"},
        {15728640, "15 MB"}, {1073741824, "1 GB"}, {5368709120, "5 GB"}, {524288, "0.5 MB"},  {1610612736, "1.5 GB"},
    };
    for (const auto& [bytes, expected] : sizes)
        EXPECT_EQ(SizeText(bytes), expected) << bytes;

    const struct {
        qint64 bytes;
        bool showSmall;
        const char* expected;
    } texts[] = {
        {1536, true, "2 KB"},        {999, true, "999 bytes"},    {999, false, "1 KB"},
        {1048575, false, "1024 KB"}, {1048576, false, "1.00 MB"}, {5242880, true, "5.00 MB"},
        {999999, true, "977 KB"},    {10485760, false, "10 MB"},  {0, false, "0 KB"},
    };
    for (const auto& [bytes, showSmall, expected] : texts)
        EXPECT_EQ(BytesToText(bytes, showSmall), expected) << bytes << " " << showSmall;

    const QString file = WriteFile("sized.bin", QByteArray(3000, 'x'));
    EXPECT_EQ(FileSize64(file), 3000);
    EXPECT_EQ(FileSizeKB(file), 2);
    EXPECT_EQ(FileSize64(Path("missing")), 0);
}

TEST_F(FilesTest, FileDatesAreLocalTimes)
{
    const QString file = WriteFile("dated.txt", "x");
    QFile dated(file);
    ASSERT_TRUE(dated.open(QIODevice::ReadWrite));
    ASSERT_TRUE(dated.setFileTime(QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6)), QFileDevice::FileModificationTime));
    EXPECT_EQ(FileDateSafe(file), DateTime(2024, 2, 3, 4, 5, 6));
    EXPECT_FALSE(FileDateSafe(file, true).IsZero());
    EXPECT_TRUE(FileDateSafe(Path("missing")).IsZero());

    EXPECT_TRUE(FileTimeToDateTime(0).IsZero());
    // 2024-02-03 04:05:06.7 UTC in 100 ns steps since 1601.
    const qint64 fileTime = 133'514'067'067'000'000;
    EXPECT_EQ(FileTimeToDateTime(fileTime), DateTime(QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6), Qt::UTC)));
}

TEST_F(FilesTest, ConfirmOverwriteAsksOnlyForAnExistingFile)
{
    EXPECT_TRUE(ConfirmOverwrite(Path("new.txt")));
    const QString file = WriteFile("old.txt", "x");
    prompts.Expect("Are you sure you want to overwrite the file, " + file + "?", Answer::No);
    EXPECT_FALSE(ConfirmOverwrite(file));
    prompts.Expect("overwrite", Answer::Yes);
    EXPECT_TRUE(ConfirmOverwrite(file));
}
