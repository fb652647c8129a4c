/*
 * Turns the contacts path from the settings into a folder entry, or none when no directory is
 * there.
 */
#include "mailstore/store_contacts_folder.h"

#include "mailstore/default_folders.h"

#include <QFileInfo>

std::optional<StoreContactsFolder> FindStoreContactsFolder(const TOutlookSettings& settings)
{
    const QString path = MailStoreContactsFolder(settings);
    if (!QFileInfo(path).isDir())
        return std::nullopt;
    return StoreContactsFolder{.DiskPath = path};
}
