#pragma once

#include "mailstore/dbx_store_file.h"

#include <QList>
#include <QString>

// The folders of the older mail program's folder list as a tree. The list names each folder's parent by its ID,
// but the first folder stands for the parent of the second whatever the IDs say, and a parent may come after its
// children, so the folders are placed in passes over the list, each folder once its parent has been placed.

/// The pictures of the folder tree, by their index among the main window's mail-folder pictures.
enum class DbxFolderPicture {
    Folder = 4,
    Inbox = 8,
    Outbox = 9,
    SentItems = 10,
    Drafts = 11,
    LocalFolders = 12,
    Store = 16
};

/// A folder of the tree, in the order in which the tree adds its nodes.
struct DbxFolderNode {
    qsizetype Folder = 0;   ///< Its index in the folder list.
    qsizetype Parent = -1;  ///< The index in the folder list of the folder that it lies under; -1 for a root.
    DbxFolderPicture Picture = DbxFolderPicture::Folder;
};

/// Every folder of the list, each after the folder that it lies under. A folder whose parent ID names no folder of the
/// list, or one that is not placed after the passes (a chain of parents that loops), lies under the first folder.
QList<DbxFolderNode> PlaceDbxFolders(const QList<Toe5_FolderInfo>& folders);

/// The picture of a folder, by its name in any case.
DbxFolderPicture DbxFolderPictureOf(const QString& name);

/// The path of a folder's store file: the name that the list gives, without any folders, in the store folder, so
/// that a damaged or hostile list cannot lead the reader out of it. Empty when the list gives no name.
QString DbxFolderFilePath(const QString& storeFolder, const Toe5_FolderInfo& folder);
