#include "mailstore/dbx_folder_tree.h"

#include <gtest/gtest.h>

namespace {

TEST(DbxFolderTree, PlacesEachFolderAfterItsParentAndLosesNone)
{
    const QList<Toe5_FolderInfo> folders = {
        {.Name = "Outlook Express", .Id = 1},
        {.Name = "Local Folders", .Id = 2, .ParentId = 5},  // The first folder is its parent whatever the IDs say.
        {.Name = "Club", .Id = 8, .ParentId = 7},           // Before its parent.
        {.Name = "Lists", .Id = 7, .ParentId = 2},
        {.Name = "inbox", .Id = 3, .ParentId = 2},
        {.Name = "Orphan", .Id = 9, .ParentId = 77},
        {.Name = "News", .Id = 10},
        {.Name = "Loop A", .Id = 20, .ParentId = 21},
        {.Name = "Loop B", .Id = 21, .ParentId = 20},
    };
    const QList<DbxFolderNode> nodes = PlaceDbxFolders(folders);
    const struct {
        qsizetype folder;
        qsizetype parent;
        DbxFolderPicture picture;
    } expected[] = {
        {0, -1, DbxFolderPicture::Store}, {1, 0, DbxFolderPicture::LocalFolders}, {3, 1, DbxFolderPicture::Folder},
        {4, 1, DbxFolderPicture::Inbox},  {5, 0, DbxFolderPicture::Folder},       {6, -1, DbxFolderPicture::Folder},
        {2, 3, DbxFolderPicture::Folder}, {7, 0, DbxFolderPicture::Folder},       {8, 0, DbxFolderPicture::Folder},
    };
    ASSERT_EQ(nodes.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(nodes[i].Folder, expected[i].folder) << i;
        EXPECT_EQ(nodes[i].Parent, expected[i].parent) << i;
        EXPECT_EQ(nodes[i].Picture, expected[i].picture) << i;
    }
    EXPECT_TRUE(PlaceDbxFolders({}).isEmpty());
}

TEST(DbxFolderTree, AStoreFileIsAlwaysInTheStoreFolder)
{
    const struct {
        const char* fileName;
        const char* path;
    } cases[] = {{"Club.dbx", "/srv/store/Club.dbx"},
                 {"..\\..\\Private\\Inbox.dbx", "/srv/store/Inbox.dbx"},
                 {"/etc/passwd", "/srv/store/passwd"},
                 {"C:\\Store\\Sent Items.dbx", "/srv/store/Sent Items.dbx"},
                 {"..", ""},
                 {"Folder\\", ""},
                 {"", ""}};
    for (const auto& [fileName, path] : cases)
        EXPECT_EQ(DbxFolderFilePath("/srv/store/", {.FileName = fileName}), path) << fileName;
}

}  // namespace
