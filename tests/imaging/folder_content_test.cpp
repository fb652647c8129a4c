/*
 * Tests a folder walk that takes a path ending in a mask and hands out one matching entry per call
 * until it returns false. The walk object itself carries the details of the current entry, such as
 * size, times and folder flag, so they must be read before the next call. The fixture sets up
 * files, folders, hidden entries and links, and results are collected in sets because no order is
 * promised.
 */
#include "imaging/folder_content.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

// A failed assertion here returns from this helper only and marks the test as failed; the caller
// carries on.
void Touch(const QString& path, const QByteArray& content = "x")
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Besides gathering the names, this checks the walk at each step: no name comes twice, the folder
// flag agrees with the disk with links followed, and the name is empty once the walk ends.
std::set<QString> Walk(const QString& pattern, bool files, bool folders, bool hidden)
{
    TPVDirContent walk(pattern);
    std::set<QString> names;
    QString name;
    while (walk.FindNext(name, files, folders, hidden)) {
        EXPECT_TRUE(walk.Started);
        EXPECT_EQ(walk.IsFolder, QFileInfo(QFileInfo(pattern).path() + "/" + name).isDir()) << name.toStdString();
        EXPECT_TRUE(names.insert(name).second) << name.toStdString();
    }
    EXPECT_TRUE(name.isEmpty());
    return names;
}

class FolderContent : public testing::Test {
protected:
    // The two links differ on purpose: one leads to a folder and one to nothing, so link handling
    // is seen from both sides.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        Touch(Path("Photo.JPG"), "12345");
        Touch(Path("notes.txt"));
        Touch(Path("README"));
        Touch(Path(".hidden.jpg"));
        ASSERT_TRUE(QDir(folder.path()).mkdir("Albums"));
        ASSERT_TRUE(QDir(folder.path()).mkdir(".cache"));
        ASSERT_TRUE(QFile::link(Path("Albums"), Path("link-to-albums")));
        ASSERT_TRUE(QFile::link(Path("nowhere"), Path("dangling")));
    }
    QString Path(const QString& name) const { return folder.path() + "/" + name; }

    QTemporaryDir folder;
};

TEST_F(FolderContent, ChoosesFilesFoldersAndHiddenEntriesAndNeverTheDotEntries)
{
    using Names = std::set<QString>;
    // A link counts as what it points to, and one that points nowhere counts as a file. The hidden
    // flag only widens a choice of files or folders; by itself it yields nothing.
    const struct {
        bool Files, Folders, Hidden;
        Names Expected;
    } cases[] = {
        {true, false, false, {"Photo.JPG", "notes.txt", "README", "dangling"}},
        {false, true, false, {"Albums", "link-to-albums"}},
        {false, true, true, {"Albums", "link-to-albums", ".cache"}},
        {true,
         true,
         true,
         {"Photo.JPG", "notes.txt", "README", "dangling", ".hidden.jpg", "Albums", "link-to-albums", ".cache"}},
        {false, false, true, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Walk(Path("*.*"), c.Files, c.Folders, c.Hidden), c.Expected) << c.Files << c.Folders << c.Hidden;
}

TEST_F(FolderContent, MasksMatchWithoutCase)
{
    EXPECT_EQ(Walk(Path("*.jpg"), true, false, true), (std::set<QString>{"Photo.JPG", ".hidden.jpg"}));
    EXPECT_EQ(Walk(Path("*.jpg"), true, false, false), (std::set<QString>{"Photo.JPG"}));
    EXPECT_EQ(Walk(Path("readme"), true, false, false), (std::set<QString>{"README"}));
    EXPECT_EQ(Walk(Path("n?tes.*"), true, false, false), (std::set<QString>{"notes.txt"}));

    // A question mark stands for exactly one character, so "a?" does not cover "abc". An empty
    // mask matches nothing, "*.*" also takes names without a dot, and case is ignored beyond ASCII
    // as well.
    const struct {
        const char* Name;
        const char* Mask;
        bool Matches;
    } masks[] = {
        {"README", "*.*", true}, {"a.b.c", "*.c", true},   {"abc", "a*c*", true},
        {"abc", "a?", false},    {"abc", "*b", false},     {"Ünïcode.png", "ü*.PNG", true},
        {"x", "", false},        {"aXbXc", "a*b*c", true}, {"*x", "*", true},
        {"a*b", "a?b", true},
    };
    for (const auto& m : masks)
        EXPECT_EQ(MatchesFolderMask(QString::fromUtf8(m.Name), QString::fromUtf8(m.Mask)), m.Matches)
            << m.Name << " " << m.Mask;
}

TEST_F(FolderContent, GivesSizeAndTimesOfTheEntry)
{
    TPVDirContent walk(Path("photo.jpg"));
    QString name;
    ASSERT_TRUE(walk.FindNext(name, true, false, false));
    EXPECT_EQ(name, "Photo.JPG");
    EXPECT_EQ(walk.Size, 5);
    EXPECT_FALSE(walk.IsFolder || walk.IsHidden);
    const QDateTime written = QFileInfo(Path("Photo.JPG")).lastModified();
    // Two seconds of slack allow for rounding when the time is converted or stored.
    EXPECT_NEAR(walk.LastWriteTime.MSecs(), DateTime(written).MSecs(), 2000);
    EXPECT_FALSE(walk.CreationTime.IsZero());
    // Reaching the end also clears the name and the size left from the last entry.
    EXPECT_FALSE(walk.FindNext(name, true, false, false));
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(walk.Size, 0);

    TPVDirContent folders(Path("albums"));
    ASSERT_TRUE(folders.FindNext(name, false, true, false));
    EXPECT_TRUE(folders.IsFolder);
    EXPECT_EQ(folders.Size, 0);
}

TEST_F(FolderContent, AnEmptyOrMissingFolderOrAnUnmatchedMaskEndsAtOnce)
{
    ASSERT_TRUE(QDir(folder.path()).mkdir("empty"));
    for (const QString& pattern : {Path("empty/*.*"), Path("missing/*.*"), Path("*.gif"), Path("")}) {
        TPVDirContent walk(pattern);
        // Starting from a filled name proves that the failing call empties it. The second call
        // shows that an ended walk stays ended and does not start over.
        QString name = "stale";
        EXPECT_FALSE(walk.FindNext(name, true, true, true)) << pattern.toStdString();
        EXPECT_TRUE(name.isEmpty());
        EXPECT_FALSE(walk.FindNext(name, true, true, true));
    }
}

}  // namespace
