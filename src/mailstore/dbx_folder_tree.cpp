#include "mailstore/dbx_folder_tree.h"

#include "foundation/files.h"
#include "foundation/text.h"

namespace {

// After so many passes a folder still waiting for its parent waits in vain.
constexpr int kMostPasses = 51;

}  // namespace

QList<DbxFolderNode> PlaceDbxFolders(const QList<Toe5_FolderInfo>& folders)
{
    QList<DbxFolderNode> nodes;
    QList<bool> placed(folders.size(), false);
    const auto place = [&](qsizetype folder, qsizetype parent) {
        nodes.append({folder, parent, DbxFolderPictureOf(folders[folder].Name)});
        placed[folder] = true;
    };
    const auto indexOfId = [&](quint32 id) -> qsizetype {
        for (qsizetype i = 0; i < folders.size(); ++i)
            if (folders[i].Id == id)
                return i;
        return -1;
    };

    for (int pass = 0; pass < kMostPasses && nodes.size() < folders.size(); ++pass) {
        for (qsizetype i = 0; i < folders.size(); ++i) {
            if (placed[i])
                continue;
            if (i == 0) {
                place(i, -1);
                continue;
            }
            if (i == 1) {
                place(i, 0);
                continue;
            }
            if (folders[i].ParentId == 0) {
                place(i, -1);
                continue;
            }
            const qsizetype parent = indexOfId(folders[i].ParentId);
            if (parent < 0)
                place(i, 0);
            else if (placed[parent])
                place(i, parent);
        }
    }
    for (qsizetype i = 0; i < folders.size(); ++i)
        if (!placed[i])
            place(i, 0);
    return nodes;
}

DbxFolderPicture DbxFolderPictureOf(const QString& name)
{
    const struct {
        const char16_t* name;
        DbxFolderPicture picture;
    } pictures[] = {{u"OUTLOOK EXPRESS", DbxFolderPicture::Store}, {u"LOCAL FOLDERS", DbxFolderPicture::LocalFolders},
                    {u"INBOX", DbxFolderPicture::Inbox},           {u"OUTBOX", DbxFolderPicture::Outbox},
                    {u"SENT ITEMS", DbxFolderPicture::SentItems},  {u"DRAFTS", DbxFolderPicture::Drafts}};
    for (const auto& [pictureName, picture] : pictures)
        if (SameText(name, pictureName))
            return picture;
    return DbxFolderPicture::Folder;
}

QString DbxFolderFilePath(const QString& storeFolder, const Toe5_FolderInfo& folder)
{
    // The list was written on a system whose paths use back slashes.
    QString name = QString(folder.FileName).replace(u'\\', u'/').section(u'/', -1);
    if (name.isEmpty() || name == u"." || name == u"..")
        return {};
    return RemoveSlash(storeFolder) + '/' + name;
}
