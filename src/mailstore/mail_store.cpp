#include "mailstore/mail_store.h"

#include "foundation/errors.h"
#include "foundation/settings/mail_program_settings.h"
#include "mailstore/maildir_names.h"
#include "platform/events.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>

namespace {

bool IsMaildir(const QString& path)
{
    return QFileInfo(path + "/cur").isDir() || QFileInfo(path + "/new").isDir();
}

bool IsMaildirPart(const QString& name)
{
    return name == u"cur" || name == u"new" || name == u"tmp";
}

/// Deeper folders are no folders that anybody keeps.
constexpr int kMaxFolderDepth = 32;

/// A folder reached a second time, through a link, is left out: a link to a folder above would lead on for ever.
void AddFolderTree(const MailFolder& folder, QList<MailFolder>& folders, QSet<QString>& seen, int depth)
{
    if (depth > kMaxFolderDepth)
        return;
    for (const MailFolder& child : folder.Folders()) {
        const QString place = QFileInfo(child.DiskPath()).canonicalFilePath();
        if (!place.isEmpty() && seen.contains(place))
            continue;
        seen.insert(place);
        folders.append(child);
        AddFolderTree(child, folders, seen, depth + 1);
    }
}

/// A listing read closer than this to the root's last change is read again at the next look: a change made later in
/// the same tick of the file system's clock would leave the root's time unchanged. File systems that keep whole
/// seconds only get a longer wait.
constexpr qint64 kFineTick = 100'000'000;
constexpr qint64 kCoarseTick = 2'000'000'000;

qint64 NowNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

/// A folder's name that is no step of a path: not empty, "." or "..".
bool IsFolderNameOnDisk(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u"..";
}

}  // namespace

bool MailStore::IsBelowRoot(const QString& path) const
{
    return QDir::cleanPath(path).startsWith(QDir::cleanPath(m_root) + '/');
}

MailStore::MailStore(const TOutlookSettings& settings) : m_root(MailStoreRootFolder(settings))
{
    for (DefaultFolder folder :
         {DefaultFolder::DeletedItems, DefaultFolder::Outbox, DefaultFolder::SentItems, DefaultFolder::Drafts})
        m_specialFolders.insert(int(folder), DefaultFolderName(folder, settings).split(u'/', Qt::SkipEmptyParts));
    DetectLayout();
}

void MailStore::DetectLayout() const
{
    bool nested = false;
    const QStringList entries = QDir(m_root).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : entries) {
        if (name.startsWith(u'.')) {
            if (IsMaildir(m_root + '/' + name)) {
                m_layout = MaildirLayout::MaildirPlusPlus;
                return;
            }
        } else if (!IsMaildirPart(name)) {
            nested = true;
        }
    }
    m_layout = nested ? MaildirLayout::Nested : MaildirLayout::MaildirPlusPlus;
}

QString MailStore::StoreID() const
{
    return "S" +
           QString::fromLatin1(QCryptographicHash::hash(m_root.toUtf8(), QCryptographicHash::Sha1).toHex().left(32));
}

MailFolder MailStore::TopFolder() const
{
    return MailFolder(*this, MailFolder::Kind::Top);
}

MailFolder MailStore::Inbox() const
{
    return MailFolder(*this, MailFolder::Kind::Inbox);
}

MailFolder MailStore::GetDefaultFolder(DefaultFolder folder) const
{
    if (folder == DefaultFolder::Inbox)
        return Inbox();
    const QStringList names = m_specialFolders.value(int(folder));
    if (names.isEmpty())
        throw EError(folder == DefaultFolder::Contacts
                         ? QStringLiteral("The contacts are kept in the contacts folder, which holds no mail.")
                         : QStringLiteral("No folder is set for the default folder %1.").arg(int(folder)));
    return MailFolder(*this, MailFolder::Kind::Sub, names);
}

MailFolder MailStore::GetFolderFromID(const QString& entryID) const
{
    if (entryID == kTopFolderEntryID)
        return TopFolder();
    if (entryID == kInboxEntryID)
        return Inbox();
    if (entryID.startsWith(u"FS/")) {
        // The ID comes from settings and the add-in: its names must lead to a folder of this store, never above it.
        const QStringList names = entryID.mid(3).split(u'/');
        const MailFolder folder(*this, MailFolder::Kind::Sub, names);
        if (std::all_of(names.begin(), names.end(), IsFolderNameOnDisk) && IsBelowRoot(folder.DiskPath()) &&
            (folder.Exists() || !folder.Folders().isEmpty()))
            return folder;
    } else if (entryID.startsWith(u"FH")) {
        for (const MailFolder& folder : AllFolders())
            if (folder.EntryID() == entryID)
                return folder;
    }
    throw EError(QStringLiteral("The folder %1 could not be found.").arg(entryID));
}

MailFolder MailStore::GetFolderFromPath(const QString& path) const
{
    QStringList names = path.split(QStringLiteral("//"));
    if (!names.isEmpty() && names.first().compare(kTopFolderName, Qt::CaseInsensitive) == 0)
        names.removeFirst();
    MailFolder folder = TopFolder();
    for (const QString& name : std::as_const(names)) {
        const std::optional<MailFolder> child = folder.FindFolder(name);
        if (!child)
            throw EError(QStringLiteral("The folder \"%1\" has no sub-folder \"%2\".").arg(folder.Name(), name));
        folder = *child;
    }
    return folder;
}

MailItem MailStore::GetItemFromID(const QString& entryID) const
{
    if (!m_indexed)
        RebuildIndex();
    if (std::optional<MailItem> item = FromIndex(entryID))
        return *item;
    RebuildIndex();
    if (std::optional<MailItem> item = FromIndex(entryID))
        return *item;
    throw EError(QStringLiteral("The message %1 could not be found in the store's index.").arg(entryID));
}

std::optional<MailItem> MailStore::FromIndex(const QString& entryID) const
{
    const QString path = m_index.value(entryID);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return std::nullopt;
    const QFileInfo file(path);
    const std::optional<MailFolder> folder = FolderAt(QFileInfo(file.absolutePath()).absolutePath());
    if (!folder)
        return std::nullopt;
    return MailItem(*folder, file.dir().dirName() + '/' + file.fileName());
}

std::optional<MailFolder> MailStore::FolderAt(const QString& diskPath) const
{
    if (diskPath == m_root)
        return Inbox();
    if (!diskPath.startsWith(m_root + '/'))
        return std::nullopt;
    const QString rest = diskPath.mid(m_root.size() + 1);
    if (m_layout == MaildirLayout::Nested)
        return MailFolder(*this, MailFolder::Kind::Sub, rest.split(u'/'));
    if (!rest.startsWith(u'.') || rest.contains(u'/'))
        return std::nullopt;
    return MailFolder(*this, MailFolder::Kind::Sub, rest.mid(1).split(u'.'));
    return std::nullopt;
}

void MailStore::RebuildIndex() const
{
    DetectLayout();
    m_index.clear();
    for (const MailFolder& folder : AllFolders()) {
        const QString path = folder.DiskPath();
        for (const char* part : {"cur", "new"}) {
            const QString dir = path + '/' + part;
            for (const QString& name : QDir(dir).entryList(QDir::Files)) {
                m_index.insert(MessageEntryID(name), dir + '/' + name);
                LetEventsThrough();
            }
        }
    }
    m_indexed = true;
}

QList<MailFolder> MailStore::AllFolders() const
{
    QList<MailFolder> folders;
    QSet<QString> seen;
    AddFolderTree(TopFolder(), folders, seen, 0);
    return folders;
}

QList<MailStore::DottedEntry> MailStore::DottedEntriesBelow(const QStringList& names) const
{
    struct stat status {};
    RootStamp stamp;
    qint64 tick = kCoarseTick;
    if (::stat(QFile::encodeName(m_root).constData(), &status) == 0) {
        stamp = {qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec, quint64(status.st_nlink)};
        if (status.st_mtim.tv_nsec != 0)
            tick = kFineTick;
    }
    if (!m_listingReusable || stamp != m_listedStamp || stamp.ModifiedNanoseconds < 0) {
        const qint64 readAt = NowNanoseconds();
        m_dottedEntries.clear();
        for (const QString& entry : QDir(m_root).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (!entry.startsWith(u'.'))
                continue;
            const QStringList parts = entry.mid(1).split(u'.');
            if (parts.contains(QString()))
                continue;
            for (qsizetype depth = 0; depth < parts.size(); ++depth)
                m_dottedEntries[parts.mid(0, depth).join(u'/')].append({parts[depth], entry});
        }
        m_listedStamp = stamp;
        m_listingReusable = stamp.ModifiedNanoseconds >= 0 && readAt - stamp.ModifiedNanoseconds >= tick;
    }
    return m_dottedEntries.value(names.join(u'/'));
}
