/*
 * Runs a folder scan over small trees built in a temporary directory and checks what it reports,
 * and in which order. The scan is set up through its public fields, delivers folders, files and
 * its end through callbacks, and does all its work inside Execute. Most tests go through Run,
 * which records the callbacks as one list of relative names, so order and omissions show in a
 * single comparison.
 */
#include "imaging/disk_scan.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Each test gets its own empty root, which is deleted with the fixture.
class DiskScanTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    // Makes an empty file along with any folders missing above it. A failed assertion here returns
    // from this helper only, and the test goes on, marked as failed.
    void Touch(const QString& name)
    {
        const QString path = root.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    /// Names relative to the root of what the scan reported: folders end in "/".
    QStringList Run(TDiskScan& scan)
    {
        QStringList found;
        // The canonical form is needed because names are cut by the length of this prefix, which
        // would be wrong if the temporary folder were reached through a link.
        const QString base = QDir(root.path()).canonicalPath();
        // The extra one skips the separator. For the root itself nothing is left, so it appears in
        // the list as a bare "/".
        const auto relative = [base](const QString& path) { return path.mid(base.size() + 1); };
        scan.SetStartDirectory(base + u'/');
        // The callbacks refer to the local list, so they are set anew on each call and must not be
        // used after Run returns.
        scan.OnDirFound = [&](TDiskScan&, const QString& folder) { found << relative(folder) + u'/'; };
        scan.OnFileFound = [&](TDiskScan&, const QString& file) { found << relative(file); };
        scan.OnScanFinish = [&](TDiskScan&) { found << QStringLiteral("(end)"); };
        scan.Execute();
        return found;
    }

    QTemporaryDir root;
};

TEST_F(DiskScanTest, StartsWithTheDefaultsAndRemovesATrailingSlash)
{
    TDiskScan scan;
    EXPECT_EQ(scan.FileMask, "*.*");
    EXPECT_TRUE(scan.RecurseDirectories);
    EXPECT_TRUE(scan.IncludeHiddenFiles);
    EXPECT_TRUE(scan.IncludeSystemFiles);
    EXPECT_FALSE(scan.DocumentFoldersOnly);
    EXPECT_FALSE(scan.IgnoreTempFolders);
    EXPECT_EQ(scan.IgnoreFoldersType, iftExactMatchForFolderName);
    scan.SetStartDirectory("/photos/2024/");
    EXPECT_EQ(scan.StartDirectory(), "/photos/2024");
    scan.SetStartDirectory("/");
    // The slash of the file system root is kept, since removing it would leave no path at all.
    EXPECT_EQ(scan.StartDirectory(), "/");
}

TEST_F(DiskScanTest, WalksFilesBeforeSubFoldersInNameOrderByTheMask)
{
    for (const char* name : {"b.png", "a.PNG", "notes", "c.txt", "sub/d.jpg", "sub/deeper/e.png", "other/f.png"})
        Touch(name);
    TDiskScan scan;
    EXPECT_THAT(Run(scan), ElementsAre("/", "a.PNG", "b.png", "c.txt", "notes", "other/", "other/f.png", "sub/",
                                       "sub/d.jpg", "sub/deeper/", "sub/deeper/e.png", "(end)"))
        << "*.* takes names without a point too";

    // Masks are separated by semicolons and ignore case, so "*.png" takes a.PNG. Without recursion
    // the folders below are not even reported.
    scan.FileMask = "*.png;*.jpg";
    scan.RecurseDirectories = false;
    EXPECT_THAT(Run(scan), ElementsAre("/", "a.PNG", "b.png", "(end)"));
}

TEST_F(DiskScanTest, PassesOverHiddenIgnoredAndTemporaryFolders)
{
    for (const char* name : {".hidden.png", ".thumbs/a.png", "tmp/b.png", "Old stuff/c.png", "Stuff/d.png"})
        Touch(name);
    TDiskScan scan;
    scan.FileMask = "*.png";
    scan.IncludeHiddenFiles = false;
    scan.IgnoreTempFolders = true;
    scan.IgnoreFolders = {"Stuff"};
    // Exact matching drops "Stuff" but not "Old stuff", which merely contains a similar word.
    EXPECT_THAT(Run(scan), ElementsAre("/", "Old stuff/", "Old stuff/c.png", "(end)"));

    scan.IgnoreFoldersType = iftMatchAnyTextInFolderName;
    scan.IgnoreFolders = {"stuff"};
    EXPECT_THAT(Run(scan), ElementsAre("/", "Stuff/", "Stuff/d.png", "(end)")) << "the match keeps case";
}

TEST_F(DiskScanTest, LeavesOutSystemFilesWhenAsked)
{
    Touch("a.png");
    const QByteArray socketPath = QFile::encodeName(root.filePath("socket.png"));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The strict comparison leaves room for a closing zero, which the zeroed address supplies.
    ASSERT_LT(socketPath.size(), static_cast<qsizetype>(sizeof address.sun_path));
    std::memcpy(address.sun_path, socketPath.constData(), socketPath.size());
    // Binding is what creates the socket's entry in the folder, and such an entry counts as a
    // system file.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    TDiskScan scan;
    EXPECT_THAT(Run(scan), ElementsAre("/", "a.png", "socket.png", "(end)"));
    scan.IncludeSystemFiles = false;
    EXPECT_THAT(Run(scan), ElementsAre("/", "a.png", "(end)"));
    ::close(fd);
}

TEST_F(DiskScanTest, EntersNoFolderTwiceThroughALinkToAnAncestor)
{
    Touch("a/b/c.png");
    // The first link leads back to a folder above it and would make the walk endless. The second
    // names a folder that was already visited by the time it is reached, so neither link is
    // reported.
    ASSERT_TRUE(QFile::link(root.filePath("a"), root.filePath("a/b/loop")));
    ASSERT_TRUE(QFile::link(root.filePath("a/b"), root.filePath("again")));
    TDiskScan scan;
    EXPECT_THAT(Run(scan), ElementsAre("/", "a/", "a/b/", "a/b/c.png", "(end)"));
}

TEST_F(DiskScanTest, AMissingStartFolderStillFinishesAndStopEndsTheWalk)
{
    TDiskScan scan;
    bool finished = false;
    scan.SetStartDirectory(root.filePath("missing"));
    scan.OnScanFinish = [&](TDiskScan&) { finished = true; };
    scan.Execute();
    EXPECT_TRUE(finished);

    for (const char* name : {"a.png", "b.png", "sub/c.png"})
        Touch(name);
    QStringList files;
    scan.SetStartDirectory(root.path());
    // Stop is called from within the callback, while Execute is still running. It takes effect
    // before the next file, so b.png is not delivered.
    scan.OnFileFound = [&](TDiskScan& sender, const QString& file) {
        files << QFileInfo(file).fileName();
        sender.Stop();
    };
    scan.Execute();
    EXPECT_THAT(files, ElementsAre("a.png"));
    EXPECT_TRUE(scan.Stopped());
}

}  // namespace
