/*
 * Covers what a folder browser needs: resolving named folders, splitting folder lists, building
 * target paths, and listing a folder through a filter. Path rules are checked with tables of
 * literal strings, listings against a fresh temporary folder for each test. The filter weighs file
 * type, masks, hidden state and, on request, file content, and one entry judged alone must get the
 * same answer as in a listing. Two cases guard side effects: links that lead back to a folder
 * already listed, and files on which the process holds a lock.
 */
#include "imaging/folder_listing.h"
#include "imaging/shell_files.h"
#include "platform/file_locks.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gmock/gmock.h>
#include <unistd.h>

#include <algorithm>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

class FolderListing : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString Path(const QString& name) const { return folder.filePath(name); }
    // Missing parent folders are created first. The default content is 13 bytes long, a size that
    // a later test relies on.
    void Write(const QString& name, const QByteArray& bytes = "not a picture") const
    {
        QDir().mkpath(QFileInfo(Path(name)).path());
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The content is PNG whatever the name says, so a file with an unrelated extension can still
    // be a real picture.
    void WritePicture(const QString& name) const
    {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(Path(name), "PNG"));
    }
    // Folders get a trailing slash so that they stand out from files, and sorting makes the result
    // independent of the listing order. A maxCount of -1 sets no limit.
    QStringList Names(const TPVFolderFilter& filter, int maxCount = -1, TPVVisitedFolders* visited = nullptr) const
    {
        QStringList names;
        for (const TPVFolderEntry& entry : ListFolderEntries(folder.path(), filter, maxCount, visited))
            names.push_back(QFileInfo(entry.Path).fileName() + (entry.Folder ? "/" : ""));
        names.sort();
        return names;
    }

    QTemporaryDir folder;
};

TEST(FolderNames, SpecialNamesResolveOnlyAsTheWholeTextInAnyCase)
{
    // Case does not matter, but the name must be the entire text: a leading space or a place in a
    // list with bars leaves the value unchanged.
    const struct {
        const char* value;
        QString expected;
    } cases[] = {
        {"PVF_MYPICTURES_FOLDER", GetMyPicturesFolder()},
        {"pvf_mypictures_folder", GetMyPicturesFolder()},
        {"Pvf_Desktop_Folder", GetDesktopFolder()},
        {"PVF_MYDOCUMENTS_FOLDER", GetMyDocumentsFolder()},
        {"PVF_MYVIDEOS_FOLDER", GetMyVideosFolder()},
        {"PVF_ROOT_DIRECTORY", "/"},
        {"/photos|PVF_MYPICTURES_FOLDER", "/photos|PVF_MYPICTURES_FOLDER"},
        {" PVF_MYPICTURES_FOLDER", " PVF_MYPICTURES_FOLDER"},
        {"/photos", "/photos"},
        {"", ""},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(ResolveSpecialFolder(value), expected) << value;

    EXPECT_EQ(DefaultFolderName(pvdfNone, "/photos"), "");
    // The symbolic name is returned, not a path, so it still has to pass through
    // ResolveSpecialFolder before it can be opened.
    EXPECT_EQ(DefaultFolderName(pvdfRootDir, "/photos"), "PVF_ROOT_DIRECTORY");
    EXPECT_EQ(DefaultFolderName(pvdfMyVideos, "/photos"), "PVF_MYVIDEOS_FOLDER");
    EXPECT_EQ(DefaultFolderName(pvdfSpecified, "/photos"), "/photos");
}

TEST(FolderNames, PartsOfAFolderListAndParentFolders)
{
    EXPECT_THAT(FolderParts("/a||/b|"), ElementsAre("/a", "/b"));
    EXPECT_THAT(FolderParts("/a"), ElementsAre("/a"));
    EXPECT_THAT(FolderParts(""), IsEmpty());
    EXPECT_THAT(FolderParts("|"), IsEmpty());

    QTemporaryDir root;
    const QString named = root.filePath("left|right");
    // The folder has to exist for this check: the same kind of text is split at the bar in the
    // cases above, where no such folder is expected on disk.
    ASSERT_TRUE(QDir().mkpath(named));
    EXPECT_THAT(FolderParts(named), ElementsAre(named)) << "a name with a bar is one folder";

    // The parent keeps its trailing slash, while one on the input makes no difference. The root
    // and a bare relative name have no parent and give an empty text.
    const struct {
        const char* folder;
        const char* parent;
    } cases[] = {
        {"/photos/2024", "/photos/"},
        {"/photos/2024/", "/photos/"},
        {"/photos", "/"},
        {"/", ""},
        {"", ""},
        {"photos", ""},
    };
    for (const auto& [folder, parent] : cases)
        EXPECT_EQ(ParentFolderOf(folder), parent) << folder;

    // Only the last part of the path is carried over. Dot entries give an empty result, since
    // joining ".." to /photos/ would name its parent and "." the folder itself; a caller must test
    // for the empty text.
    const struct {
        const char* file;
        const char* target;
    } targets[] = {
        {"/elsewhere/a.png", "/photos/a.png"},
        {"/elsewhere/sub/", "/photos/sub"},
        {"b.png", "/photos/b.png"},
        {"/elsewhere/..", ""},
        {"/elsewhere/.", ""},
        {"/", ""},
        {"", ""},
    };
    for (const auto& [file, target] : targets)
        EXPECT_EQ(FileTargetInFolder("/photos/", file), target) << file;
    EXPECT_EQ(FileTargetInFolder("/photos", "a.png"), "/photos/a.png");
    EXPECT_EQ(FileTargetInFolder("", "a.png"), "");
}

TEST(FolderNames, FileTypesGiveTheirFilters)
{
    // The extension list passed as second argument counts only for the custom type; the other
    // types ignore it.
    EXPECT_EQ(GetFileTypeFilter(pvfAllImages, "jpg"), TPVFileTypeFilter{});
    EXPECT_EQ(GetFileTypeFilter(pvfAllImagesAndVideos, "jpg"), TPVFileTypeFilter{.Videos = true});
    EXPECT_EQ(GetFileTypeFilter(pvfAllFiles, "jpg"), (TPVFileTypeFilter{.AllFiles = true, .Videos = true}));
    EXPECT_EQ(GetFileTypeFilter(pvfCustom, "jpg,png"),
              (TPVFileTypeFilter{.AllFiles = true, .Videos = true, .IncludeMask = "jpg,png"}));
}

TEST(FolderNames, ExtensionListsCompareWholeItems)
{
    // Items are trimmed and compared without case. A plain substring search would wrongly accept
    // "peg" and even "g,p", which occurs across the comma in "jpeg,png".
    const struct {
        const char* extension;
        const char* list;
        bool expected;
    } cases[] = {
        {"peg", "jpeg,png", false},  {"jpeg", "jpeg,png", true}, {"PNG", "jpeg,png", true},
        {"png", "JPEG, PNG ", true}, {"pn", "jpeg,png", false},  {"", "jpeg,png", false},
        {"png", "", false},          {"g,p", "jpeg,png", false}, {"jpe", "jpe", true},
    };
    for (const auto& [extension, list, expected] : cases)
        EXPECT_EQ(FolderFileTypes::ExtensionInList(extension, list), expected) << extension << " in " << list;
}

TEST_F(FolderListing, FileTypesAndMasksChooseTheFiles)
{
    WritePicture("a.png");
    Write("b.jpg");  // Not a picture inside, but its name says it is one.
    Write("c.peg");
    Write("notes.txt");
    Write(".hidden.png");
    ASSERT_TRUE(QDir(folder.path()).mkdir("sub"));
    ASSERT_TRUE(QDir(folder.path()).mkdir(".secret"));

    const TPVFolderFilter images;
    EXPECT_THAT(Names(images), ElementsAre("a.png", "b.jpg", "sub/"));
    EXPECT_THAT(Names({.ShowFolders = false}), ElementsAre("a.png", "b.jpg"));
    EXPECT_THAT(Names({.ShowHiddenFiles = true}), ElementsAre(".hidden.png", ".secret/", "a.png", "b.jpg", "sub/"));
    EXPECT_THAT(Names({.Types = GetFileTypeFilter(pvfAllFiles, {})}),
                ElementsAre("a.png", "b.jpg", "c.peg", "notes.txt", "sub/"));
    // The include mask restricts files only, so the folder stays in the list. The same holds for
    // the exclusion masks below.
    EXPECT_THAT(Names({.Types = GetFileTypeFilter(pvfCustom, "jpg,png")}), ElementsAre("a.png", "b.jpg", "sub/"));
    EXPECT_THAT(Names({.Types = GetFileTypeFilter(pvfAllFiles, {}), .ExclusionMask = "jpeg"}),
                ElementsAre("a.png", "b.jpg", "c.peg", "notes.txt", "sub/"))
        << "peg is not jpeg";
    EXPECT_THAT(Names({.Types = GetFileTypeFilter(pvfAllFiles, {}), .ExclusionMask = "peg,TXT"}),
                ElementsAre("a.png", "b.jpg", "sub/"));
    // The limit counts files and folders alike; 0 means no entries, in contrast to the unlimited
    // -1.
    EXPECT_THAT(Names(images, 2), testing::SizeIs(2));
    EXPECT_THAT(Names(images, 0), IsEmpty());

    // One entry looked at by itself is admitted as the listing admits it.
    const TPVFolderFilter all{.Types = GetFileTypeFilter(pvfAllFiles, {}), .ExclusionMask = "jpeg"};
    // The two flags say whether the entry is a folder and whether it is hidden. They come from the
    // caller, and the path c.peg passes or fails by the filter alone.
    EXPECT_TRUE(AdmitsEntry(all, Path("c.peg"), false, false));
    EXPECT_FALSE(AdmitsEntry(images, Path("c.peg"), false, false));
    EXPECT_FALSE(AdmitsEntry(images, Path(".hidden.png"), false, true));
    EXPECT_FALSE(AdmitsEntry({.ShowFolders = false}, Path("sub"), true, false));
}

TEST_F(FolderListing, ContentDecidesOnlyWhenAskedAndEntriesCarryTheirSizes)
{
    WritePicture("picture.dat");
    Write("b.jpg");
    // Without the content check the extension decides, so the real picture named .dat is missing
    // and the false .jpg is present. Turning the check on adds the first and does not drop the
    // second.
    EXPECT_THAT(Names({}), ElementsAre("b.jpg"));
    EXPECT_THAT(Names({.CheckFileContent = true}), ElementsAre("b.jpg", "picture.dat"));

    TPVFolderEntry entry;
    ASSERT_TRUE(ReadFolderEntry(Path("b.jpg"), entry));
    EXPECT_EQ(entry.Size, 13);
    EXPECT_FALSE(entry.Folder);
    EXPECT_GT(entry.Modified.Days(), 0);
    ASSERT_TRUE(ReadFolderEntry(folder.path() + "/", entry));
    EXPECT_TRUE(entry.Folder);
    // The trailing slash is removed from the stored path, so one folder does not appear under two
    // spellings.
    EXPECT_EQ(entry.Path, folder.path());
    EXPECT_FALSE(ReadFolderEntry(Path("missing.png"), entry));
}

TEST_F(FolderListing, AFolderReachedAgainThroughALinkIsListedOnce)
{
    WritePicture("a.png");
    // A link to the folder itself inside it, and one to its parent: listing either never ends in a loop.
    ASSERT_TRUE(QFile::link(folder.path(), Path("self")));
    ASSERT_TRUE(QFile::link(QFileInfo(folder.path()).path(), Path("up")));
    EXPECT_THAT(Names({}), ElementsAre("a.png", "self/", "up/")) << "links are listed as the folders they point to";

    // The record of visited folders is shared by the calls that follow. It goes by the real folder
    // and not by its spelling, so the link and the path with a slash both come back empty after
    // the first listing, until the record is cleared.
    TPVVisitedFolders visited;
    EXPECT_THAT(ListFolderEntries(folder.path(), {}, -1, &visited), testing::SizeIs(3));
    EXPECT_THAT(ListFolderEntries(Path("self"), {}, -1, &visited), IsEmpty());
    EXPECT_THAT(ListFolderEntries(folder.path() + "/", {}, -1, &visited), IsEmpty());
    EXPECT_FALSE(visited.Visit(Path("missing")));
    visited.Clear();
    EXPECT_THAT(ListFolderEntries(Path("self"), {}, -1, &visited), testing::SizeIs(3));
}

// POSIX record locks belong to the process and the file: closing any descriptor of that file drops
// them, even one opened just to read a few bytes. Looking into a held file would thus silently
// lose the lock.
TEST_F(FolderListing, AFileHeldWithALockIsNeverOpenedSoTheLockStays)
{
    WritePicture("held.png");
    const QByteArray name = QFile::encodeName(Path("held.png"));
    // A write lock needs a descriptor that is open for writing.
    const int descriptor = ::open(name.constData(), O_RDWR);
    ASSERT_GE(descriptor, 0);
    // Zeroed start and length, measured from SEEK_SET, make the lock cover the whole file.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(descriptor, F_SETLK, &lock), 0);
    ASSERT_TRUE(ProcessHoldsLockOn(Path("held.png")));

    // Even with the content check on, the held file must be listed without being opened.
    EXPECT_THAT(Names({.CheckFileContent = true}), ElementsAre("held.png"));
    EXPECT_THAT(Names({.Types = GetFileTypeFilter(pvfAllFiles, {})}), ElementsAre("held.png"));
    TPVFolderEntry entry;
    EXPECT_TRUE(ReadFolderEntry(Path("held.png"), entry));
    // The lock is asked for again after the listings and the single read, since any of them could
    // have dropped it.
    EXPECT_TRUE(ProcessHoldsLockOn(Path("held.png")));
    ::close(descriptor);
}

}  // namespace
