/*
 * Runs copying, moving, deleting, renaming and launching against real files in a scratch tree, and
 * then checks the lists of files that travel through the clipboard and drag and drop. A test
 * writes its files with WriteFile, which hands back the full path, makes the call, and looks at
 * both the return value and what is left on disk. Where a call is to put up a message, the words
 * and the answer are queued in prompts before the call. The clipboard test works on the
 * application's one clipboard, while the last two tests need neither files nor prompts and so use
 * no fixture.
 */
#include "imaging/library_errors.h"
#include "imaging/shell_files.h"
#include "tests/support/program_test.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class ShellFiles : public ProgramTest {
protected:
    // Lies below .local/share in the test's root, the same folder that XDG_DATA_HOME is set back
    // to after the blocked trash, so Trash("info") is .local/share/Trash/info.
    QString Trash(const QString& part) const { return Path(".local/share/Trash/" + part); }
    // Hidden entries are listed too, so that a leftover dot file cannot pass for an empty folder,
    // and sorting by name gives ElementsAre a fixed order. A folder that does not exist also
    // yields an empty list.
    static QStringList Entries(const QString& folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }
};

TEST_F(ShellFiles, ListOperationsNeedFilesAndAFolderExceptThatADeleteNeedsNoFolder)
{
    const QString file = WriteFile("a/one.jpg", "1");
    // An empty destination and an empty list are both refused before anything is touched, which
    // the check that the file still exists confirms.
    EXPECT_FALSE(ShellCopyFileList({file}, QString(), false, false, false, false));
    EXPECT_FALSE(ShellMoveFileList({file}, QString(), false, false, false, false));
    EXPECT_FALSE(ShellCopyFileList({}, Path("a"), false, false, false, false));
    EXPECT_FALSE(ShellDeleteFileList({}, false, false, false, true));
    EXPECT_TRUE(QFileInfo::exists(file));
    // With the last flag off the file is removed outright, so not even the trash folder comes into
    // being.
    EXPECT_TRUE(ShellDeleteFileList({file}, false, false, false, false));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(Trash("files")));
}

TEST_F(ShellFiles, DeleteGoesToTheTrashOnlyWhenAskedAndAsksFirst)
{
    const QString first = WriteFile("pics/first.png", "1");
    const QString second = WriteFile("pics/second.png", "2");
    // The question counts the items, here 2. The answer No makes the call return false and leaves
    // the files where they are.
    prompts.Expect("move these 2 items to the trash", Answer::No);
    EXPECT_FALSE(ShellDeleteFileList({first, second}, true, false, false, true));
    EXPECT_TRUE(QFileInfo::exists(first));

    prompts.Expect("move these 2 items to the trash", Answer::Yes);
    EXPECT_TRUE(ShellDeleteFileList({first, second}, true, false, false, true));
    EXPECT_THAT(Entries(Trash("files")), ElementsAre("first.png", "second.png"));
    // The desktop's trash keeps two entries for an item: the file itself under files and a
    // description of the same name plus .trashinfo under info.
    EXPECT_THAT(Entries(Trash("info")), ElementsAre("first.png.trashinfo", "second.png.trashinfo"));
    EXPECT_THAT(Entries(Path("pics")), IsEmpty());

    // A trash that cannot be made takes nothing, and nothing lands in the working folder.
    const QString kept = WriteFile("pics/kept.png", "k");
    // A regular file stands where a folder is needed, so blocked/share cannot be made whatever
    // rights the test runs with.
    WriteFile("blocked", "a file where the data folder would be");
    qputenv("XDG_DATA_HOME", QFile::encodeName(Path("blocked/share")));
    prompts.Expect("Cannot use the trash");
    EXPECT_FALSE(ShellDeleteFileList({kept}, false, false, true, true));
    // The environment belongs to the whole process, so the good value goes back straight after the
    // call; the deletion below and the final count rely on it.
    qputenv("XDG_DATA_HOME", QFile::encodeName(Path(".local/share")));
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("files/kept.png")));

    const QString third = WriteFile("pics/third.png", "3");
    prompts.Expect("delete \"third.png\" for good", Answer::Yes);
    // The first flag asks for confirmation here as well, but with the last one off the question
    // speaks of deleting for good. The trash therefore still holds the 2 items from before.
    EXPECT_TRUE(ShellDeleteFileList({third}, true, false, false, false));
    EXPECT_FALSE(QFileInfo::exists(third));
    EXPECT_EQ(Entries(Trash("files")).size(), 2);
}

TEST_F(ShellFiles, CopyAndMoveRenameOnCollisionOrReplaceOnlyAfterConfirmation)
{
    const QString photo = WriteFile("from/photo.jpg", "new");
    WriteFile("to/photo.jpg", "old");
    WriteFile("to/photo (2).jpg", "older");

    // With the first flag set a collision is settled by a new name and no question. Numbers start
    // at 2; since photo.jpg and photo (2).jpg are taken, the copy becomes photo (3).jpg.
    EXPECT_TRUE(ShellCopyFileList({photo}, Path("to"), true, true, false, false));
    EXPECT_EQ(ReadFile(Path("to/photo (3).jpg")), "new");

    // Without renaming, the second flag makes the collision a question. No must leave both the old
    // target and the source intact; Yes, further down, replaces the target and removes the source.
    prompts.Expect("\"" + Path("to/photo.jpg") + "\" exists already", Answer::No);
    EXPECT_FALSE(ShellMoveFileList({photo}, Path("to"), false, true, false, false));
    EXPECT_EQ(ReadFile(Path("to/photo.jpg")), "old");
    EXPECT_TRUE(QFileInfo::exists(photo));

    prompts.Expect("\"" + Path("to/photo.jpg") + "\" exists already", Answer::Yes);
    EXPECT_TRUE(ShellMoveFileList({photo}, Path("to"), false, true, false, false));
    EXPECT_EQ(ReadFile(Path("to/photo.jpg")), "new");
    EXPECT_FALSE(QFileInfo::exists(photo));

    // A move onto the file itself does nothing and succeeds; a copy onto itself without renaming fails.
    EXPECT_TRUE(ShellMoveFileList({Path("to/photo.jpg")}, Path("to/"), false, true, false, false));
    EXPECT_FALSE(ShellCopyFileList({Path("to/photo.jpg")}, Path("to"), false, false, false, false));
    // Source and target are one file here, so opening the target for writing before comparing the
    // paths would have emptied it.
    EXPECT_EQ(ReadFile(Path("to/photo.jpg")), "new");
}

TEST_F(ShellFiles, FoldersCopyWholeAndAMoveAcrossFileSystemsRemovesTheSourceAfterTheCopy)
{
    WriteFile("album/a.jpg", "a");
    WriteFile("album/inner/b.jpg", "b");
    // The link points back at the folder that contains it. A copy that followed it would descend
    // without end, so it has to be recreated as a link.
    ASSERT_TRUE(QFile::link(Path("album"), Path("album/inner/loop")));
    ASSERT_TRUE(QDir().mkpath(Path("copies")));
    EXPECT_TRUE(ShellCopyFileList({Path("album")}, Path("copies"), false, false, false, false));
    EXPECT_EQ(ReadFile(Path("copies/album/inner/b.jpg")), "b");
    EXPECT_TRUE(QFileInfo(Path("copies/album/inner/loop")).isSymLink());
    // A second copy of the folder, and of a name that begins with its point, each under a name of its own.
    WriteFile("album/.hidden", "h");
    // The folder album is already in copies and becomes album (2), while .hidden meets no rival
    // there and keeps its name.
    EXPECT_TRUE(ShellCopyFileList({Path("album"), Path("album/.hidden")}, Path("copies"), true, false, false, false));
    EXPECT_EQ(ReadFile(Path("copies/album (2)/.hidden")), "h");
    EXPECT_EQ(ReadFile(Path("copies/.hidden")), "h");
    // The point at the start does not begin an extension: the number goes after the whole name,
    // giving ".hidden (2)" and not " (2).hidden".
    EXPECT_TRUE(ShellCopyFileList({Path("album/.hidden")}, Path("copies"), true, false, false, false));
    EXPECT_EQ(ReadFile(Path("copies/.hidden (2)")), "h");

    // On Linux /dev/shm is usually a file system in memory, apart from the one with the test's
    // files. A plain rename cannot cross that border, so the move has to copy and then delete.
    QTemporaryDir other(QStringLiteral("/dev/shm/shell-files-XXXXXX"));
    struct stat here {
    }, there{};
    // The order matters: the device numbers mean something only after both stat calls have
    // succeeded. Equal numbers would make the move a simple rename, which is not what is tested
    // here.
    if (!other.isValid() || stat(QFile::encodeName(Path()).constData(), &here) != 0 ||
        stat(QFile::encodeName(other.path()).constData(), &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system to move to";
    EXPECT_TRUE(ShellMoveFileList({Path("album")}, other.path(), false, false, false, false));
    EXPECT_FALSE(QFileInfo::exists(Path("album")));
    EXPECT_EQ(ReadFile(other.filePath("album/a.jpg")), "a");
    EXPECT_EQ(ReadFile(other.filePath("album/inner/b.jpg")), "b");
}

TEST_F(ShellFiles, AFileThisProcessHoldsOpenIsNeverCopied)
{
    const QString database = WriteFile("list/qvn_main.dat", "held");
    // The handle must stay open across the copy; it closes when held leaves its scope at the end
    // of the test. Opening for reading is enough to count as in use.
    QFile held(database);
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    ASSERT_TRUE(QDir().mkpath(Path("backup")));
    prompts.Expect("is in use by this program");
    EXPECT_FALSE(ShellCopyFileList({database}, Path("backup"), false, false, false, true));
    EXPECT_FALSE(QFileInfo::exists(Path("backup/qvn_main.dat")));
}

TEST_F(ShellFiles, RenameStaysInTheFilesOwnFolder)
{
    const QString file = WriteFile("pics/old.gif", "g");
    WriteFile("pics/taken.gif", "t");
    // The result is the reason for the failure, and an empty string means success.
    EXPECT_THAT(ShellRenameFile(file, "taken.gif").toStdString(), testing::HasSubstr("exists already"));
    // A name that leads out of the folder is refused with the source untouched, as the next rename
    // from the same path shows.
    EXPECT_FALSE(ShellRenameFile(file, "../out.gif").isEmpty());
    EXPECT_TRUE(ShellRenameFile(file, "new.gif").isEmpty());
    EXPECT_EQ(ReadFile(Path("pics/new.gif")), "g");
}

TEST_F(ShellFiles, LaunchingAMissingFileRaisesItsReason)
{
    // The exception is caught by hand because its message is examined. ADD_FAILURE is reached only
    // when the launch throws nothing.
    try {
        ShellLaunchFile(Path("missing.jpg"));
        ADD_FAILURE();
    } catch (const EPVException& error) {
        EXPECT_THAT(error.Message().toStdString(), testing::HasSubstr("missing.jpg"));
    }
}

TEST_F(ShellFiles, SpecialFoldersEndInADelimiter)
{
    EXPECT_EQ(GetMyPicturesFolder(), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + "/");
    EXPECT_TRUE(GetDesktopFolder().endsWith("/"));
    EXPECT_TRUE(GetMyDocumentsFolder().endsWith("/"));
    EXPECT_TRUE(GetMyVideosFolder().endsWith("/"));
}

TEST_F(ShellFiles, ClipboardCarriesTheFileListWithBothCutMarkers)
{
    QClipboard& clipboard = *QGuiApplication::clipboard();
    // Text placed beforehand shows that an empty list leaves the clipboard's content alone.
    clipboard.setText("kept");
    EXPECT_FALSE(CutFilesToClipboard({}));
    EXPECT_FALSE(CopyFilesToClipboard({}));
    EXPECT_EQ(clipboard.text(), "kept");
    // Both outputs start with wrong values, so the failed read must reset them itself.
    bool cut = true;
    QStringList files{"stale"};
    EXPECT_FALSE(GetClipboardFiles(&files, cut));
    EXPECT_THAT(files, IsEmpty());
    EXPECT_FALSE(cut);

    const QStringList names{"/photos/a b.jpg", "/photos/\xC3\xA9t\xC3\xA9.png"};
    ASSERT_TRUE(CutFilesToClipboard(names));
    const QMimeData& data = *clipboard.mimeData();
    // In text/uri-list each line ends with CR LF, the last one included. The other list begins
    // with the verb, separates by LF alone and has no line end after the last entry.
    EXPECT_EQ(data.data("text/uri-list"), "file:///photos/a%20b.jpg\r\nfile:///photos/%C3%A9t%C3%A9.png\r\n");
    EXPECT_EQ(data.data("x-special/gnome-copied-files"),
              "cut\nfile:///photos/a%20b.jpg\nfile:///photos/%C3%A9t%C3%A9.png");
    EXPECT_EQ(data.data("application/x-kde-cutselection"), "1");
    EXPECT_TRUE(GetClipboardFiles(&files, cut));
    EXPECT_EQ(files, names);
    EXPECT_TRUE(cut);

    ASSERT_TRUE(CopyFilesToClipboard(names));
    // The list may be null when just the presence of files and the cut state are wanted.
    EXPECT_TRUE(GetClipboardFiles(nullptr, cut));
    EXPECT_FALSE(cut);
    // The clipboard is asked for its data again because the earlier reference belongs to the
    // content that was just replaced. A copy leaves this marker out altogether.
    EXPECT_FALSE(clipboard.mimeData()->hasFormat("application/x-kde-cutselection"));
}

TEST(FilesMimeData, EachMarkerReadsAsCutAndOnlyTheMoveEffectCounts)
{
    struct Case {
        const char* what;
        QString format;
        QByteArray value;
        bool cut;
    };
    const QString effect = "application/x-qt-windows-mime;value=\"Preferred DropEffect\"";
    // The lengths are given explicitly because a QByteArray made from a bare literal ends at the
    // first zero byte, which would turn the four-byte effects into short ones.
    const Case cases[] = {
        {"a plain list", "text/plain", "x", false},
        {"the move effect", effect, QByteArray("\x02\0\0\0", 4), true},
        {"copy and link", effect, QByteArray("\x05\0\0\0", 4), false},
        {"a name in other case", "preferred dropeffect", QByteArray("\x02\0\0\0", 4), true},
        {"a short effect", effect, QByteArray("\x02", 1), false},
        {"the other desktop's marker", "application/x-kde-cutselection", "1", true},
        {"a copied list of the one desktop", "x-special/gnome-copied-files", "copy\nfile:///a.jpg", false},
        {"a cut list of the one desktop", "x-special/gnome-copied-files", "cut\nfile:///a.jpg", true},
    };
    for (const Case& c : cases) {
        QMimeData data;
        // The remote address is there to be dropped. In the last two cases the same file also
        // stands in the second format, yet the result names it once.
        data.setData("text/uri-list", "file:///a.jpg\r\nhttp://remote/b.jpg\r\n");
        data.setData(c.format, c.value);
        QStringList files;
        // Starts as the opposite of the expected value, so a read that leaves it untouched fails.
        bool cut = !c.cut;
        EXPECT_TRUE(ReadFilesMimeData(&data, files, cut)) << c.what;
        EXPECT_EQ(cut, c.cut) << c.what;
        EXPECT_EQ(files, QStringList{"/a.jpg"}) << c.what;
    }

    // A list of one desktop alone is read too; a list without local files is none.
    QMimeData gnome;
    // The line end after the last entry must not produce an empty file name.
    gnome.setData("x-special/gnome-copied-files", "cut\nfile:///x/y.png\n");
    QStringList files;
    bool cut = false;
    EXPECT_TRUE(ReadFilesMimeData(&gnome, files, cut));
    EXPECT_EQ(files, QStringList{"/x/y.png"});
    EXPECT_TRUE(cut);
    QMimeData remote;
    remote.setData("text/uri-list", "http://remote/b.jpg\r\n");
    EXPECT_FALSE(ReadFilesMimeData(&remote, files, cut));
    // cut was still true from the list before, so this shows that a failed read clears it.
    EXPECT_FALSE(cut);
    EXPECT_EQ(CreateFilesMimeData({}, true), nullptr);
}

// Shift turns a copy into a move where both are allowed. A single allowed action wins whatever the
// key says, and with none allowed the drop is ignored.
TEST(FileDropEffect, FollowsTheAllowedActionsAndShift)
{
    EXPECT_EQ(FileDropEffect(pvdaCopy | pvdaMove, Qt::NoModifier), Qt::CopyAction);
    EXPECT_EQ(FileDropEffect(pvdaCopy | pvdaMove, Qt::ShiftModifier), Qt::MoveAction);
    EXPECT_EQ(FileDropEffect(pvdaCopy, Qt::ShiftModifier), Qt::CopyAction);
    EXPECT_EQ(FileDropEffect(pvdaMove, Qt::NoModifier), Qt::MoveAction);
    EXPECT_EQ(FileDropEffect(0, Qt::ShiftModifier), Qt::IgnoreAction);
}

}  // namespace
