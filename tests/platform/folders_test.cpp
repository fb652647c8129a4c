/*
 * Checks where the program keeps its folders and who may enter them, then how command line
 * arguments are completed. Paths are compared as texts, so the closing slash of a folder counts.
 */
#include "platform/command_line.h"
#include "platform/folders.h"
#include "tests/support/program_test.h"

#include <QDir>
#include <QFileInfo>

using FoldersTest = ProgramTest;

namespace {

// Keeps just the bits for group and others; an empty result means that the owner alone has access.
QFile::Permissions PermissionsOf(const QString& folder)
{
    return QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                              QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
}

}  // namespace

TEST_F(FoldersTest, UserFoldersArePrivateAndBelowTheXdgFolders)
{
    EXPECT_EQ(UserDataFolder(), Path(".local/share/Vantorel/Quorvane/"));
    EXPECT_EQ(UserConfigFolder(), Path(".config/Vantorel/Quorvane/"));
    // UserDataFolder() has already run above and made the missing parents as well, which have to
    // be just as private.
    for (const QString& folder : {Path(".local/share"), Path(".local/share/Vantorel"), UserDataFolder()}) {
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder;
        EXPECT_EQ(PermissionsOf(folder), QFile::Permissions()) << folder;
    }
    // With false the path is named but the folder isn't made.
    EXPECT_EQ(MakerDataFolder("Other", false), Path(".local/share/Vantorel/Other/"));
    EXPECT_FALSE(QFileInfo::exists(Path(".local/share/Vantorel/Other")));
}

TEST_F(FoldersTest, AUserFolderThatCannotBeMadeIsEmpty)
{
    // A plain file in the place of the parent folder makes creating the rest impossible.
    WriteFile(".local/share/Vantorel", "a file where the folder should be");
    EXPECT_EQ(UserDataFolder(), "");
}

TEST_F(FoldersTest, TheRunTemporaryFolderIsPrivateAndGoesWithTheProgram)
{
    QString folder;
    {
        // The inner scope ends this ProgramState, and the folder has to go with it even though
        // left.txt is still inside.
        const ProgramState program;
        folder = RunTempFolder();
        ASSERT_TRUE(folder.endsWith('/'));
        EXPECT_EQ(RunTempFolder(), folder);
        EXPECT_EQ(PermissionsOf(folder), QFile::Permissions());
        QFile(folder + "left.txt").open(QIODevice::WriteOnly);
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(FoldersTest, SharedFilesLieBesideTheProgram)
{
    // cleanPath resolves the ".." and drops a closing slash, so one is added.
    EXPECT_EQ(SharedDataFolder(), QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/quorvane") + '/');
}

using CommandLineTest = ProgramTest;

TEST_F(CommandLineTest, OnlyKnownSwitchesStayAsTheyAreAndPathsBecomeAbsolute)
{
    const QString current = QDir::currentPath();
    // "/db:lists/news" gains the current folder after its colon, while "/DB:/srv/a;b" is absolute
    // already and "/IMPORT:" has no path to complete.
    SetCommandLineParameters({"/debug", "/SafeMode", "/db:lists/news", "/DB:/srv/a;b", "/srv/lists/news", "/C", "/Cx",
                              "notes.txt", "/IMPORT:"});
    EXPECT_EQ(CommandLineParameters(),
              QStringList({"/debug", "/SafeMode", "/db:" + current + "/lists/news", "/DB:/srv/a;b", "/srv/lists/news",
                           "/C", "/Cx", current + "/notes.txt", "/IMPORT:"}));

    // After a switch of the mail program's toolbar stands an EntryID, or a list file that may be given relatively.
    ASSERT_TRUE(QDir::setCurrent(Path()));
    // Read back from the system, since it may spell the folder differently from Path().
    const QString home = QDir::currentPath();
    // Of the values after the three switches only this one names an existing file, and only it
    // becomes absolute.
    WriteFile("picked.eid", "M1\r\n");
    SetCommandLineParameters({"/F", "M1766912400.1.desk", "/b", "picked.eid", "/S", "C4f2a", "notes.txt"});
    EXPECT_EQ(CommandLineParameters(), QStringList({"/F", "M1766912400.1.desk", "/b", home + "/picked.eid", "/S",
                                                    "C4f2a", home + "/notes.txt"}));
    // The current folder belongs to the whole process, so it is put back for later tests.
    QDir::setCurrent(current);

    EXPECT_TRUE(IsKnownSwitch(u"/ownsettings"));
    EXPECT_TRUE(IsKnownSwitch(u"/Import:/srv/file.csv"));
    // A known switch with more letters after it isn't known, nor is "/DB" without its colon.
    EXPECT_FALSE(IsKnownSwitch(u"/Cx"));
    EXPECT_FALSE(IsKnownSwitch(u"/DB"));
}
