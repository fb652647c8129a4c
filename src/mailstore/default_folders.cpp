#include "mailstore/default_folders.h"

#include "foundation/settings/mail_program_settings.h"

#include <QDir>
#include <QStandardPaths>

namespace {

QString WithoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

}  // namespace

QString MailStoreRootFolder(const TOutlookSettings& settings)
{
    const QString root = settings.MailStoreRoot.trimmed();
    return WithoutTrailingSlash(root.isEmpty() ? QDir::homePath() + "/Mail" : QDir::fromNativeSeparators(root));
}

QString MailStoreContactsFolder(const TOutlookSettings& settings)
{
    const QString folder = settings.MailStoreContacts.trimmed();
    if (!folder.isEmpty())
        return WithoutTrailingSlash(QDir::fromNativeSeparators(folder));
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/contacts";
}

QString DefaultFolderName(DefaultFolder folder, const TOutlookSettings& settings)
{
    switch (folder) {
    case DefaultFolder::DeletedItems: return settings.MailStoreTrash;
    case DefaultFolder::Outbox: return settings.MailStoreOutbox;
    case DefaultFolder::SentItems: return settings.MailStoreSent;
    case DefaultFolder::Drafts: return settings.MailStoreDrafts;
    case DefaultFolder::Inbox:
    case DefaultFolder::Contacts: break;
    }
    return {};
}
