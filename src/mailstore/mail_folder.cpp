/*
 * Turns a folder's kind and names into a path on disk, and directory listings back into folders,
 * for both Maildir layouts. Folder(), FindFolder() and, through it, AddFolder() work on a fresh
 * listing from Folders(), so no listing is kept between calls. AddFolder() checks the name and
 * leaves the making to Create(), which does nothing for a folder that exists. The store supplies
 * the root, the layout and the fixed folders.
 */
#include "mailstore/mail_folder.h"

#include "foundation/errors.h"
#include "mailstore/mail_item.h"
#include "mailstore/mail_store.h"
#include "mailstore/maildir_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

// Either of the two is enough; a directory with only "tmp" is no Maildir.
bool IsMaildir(const QString& path)
{
    return QFileInfo(path + "/cur").isDir() || QFileInfo(path + "/new").isDir();
}

// Compared in exact case. In the nested layout these directories lie beside the sub-folders and
// must not be listed as such.
bool IsMaildirPart(const QString& name)
{
    return name == u"cur" || name == u"new" || name == u"tmp";
}

void SortByName(QStringList& names)
{
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    names.erase(std::unique(names.begin(), names.end()), names.end());
}

/// The names of the sub-folders below the folder of these names (the top folder's for none), as they are on disk.
QStringList ChildNames(const MailStore& store, const QStringList& names)
{
    QStringList children;
    const QString root = store.Root();
    if (store.Layout() == MaildirLayout::MaildirPlusPlus) {
        // A name is looked at on disk once it turns up: most entries below this folder lie deeper, below a child
        // already found.
        QSet<QString> found;
        // One Maildir among a child's entries is enough to list the child, and the set keeps a
        // child with several from being listed twice.
        for (const MailStore::DottedEntry& entry : store.DottedEntriesBelow(names))
            if (!found.contains(entry.Child) && IsMaildir(root + '/' + entry.Directory)) {
                found.insert(entry.Child);
                children.append(entry.Child);
            }
    } else {
        // Here a directory counts without being a Maildir, since it may only hold deeper folders.
        // Entries beginning with a dot are hidden on Unix and not listed.
        const QString folder = names.isEmpty() ? root : root + '/' + names.join(u'/');
        for (const QString& entry : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (!IsMaildirPart(entry))
                children.append(entry);
    }
    SortByName(children);
    return children;
}

void MakeFolder(const QString& path)
{
    if (!QDir().mkpath(path) || !QFileInfo(path).isDir())
        throw EError(QStringLiteral("The folder %1 could not be made.").arg(QDir::toNativeSeparators(path)));
}

}  // namespace

// Names are dropped for the top folder and the Inbox, so that two Inbox values of one store
// compare equal whatever was passed.
MailFolder::MailFolder(const MailStore& store, Kind kind, QStringList names)
    : m_store(&store), m_kind(kind), m_names(kind == Kind::Sub ? std::move(names) : QStringList())
{
}

QString MailFolder::Name() const
{
    switch (m_kind) {
    case Kind::Top: return MailStore::kTopFolderName;
    case Kind::Inbox: return QStringLiteral("Inbox");
    case Kind::Sub: break;
    }
    // With an empty list the index is -1, for which value() gives an empty string instead of
    // failing.
    return m_names.value(m_names.size() - 1);
}

QString MailFolder::EntryID() const
{
    switch (m_kind) {
    case Kind::Top: return kTopFolderEntryID;
    case Kind::Inbox: return kInboxEntryID;
    case Kind::Sub: break;
    }
    return FolderEntryID(m_names);
}

QString MailFolder::StoreID() const
{
    return m_store->StoreID();
}

std::optional<MailFolder> MailFolder::Parent() const
{
    if (m_kind == Kind::Top)
        return std::nullopt;
    // "Lists" has one name and belongs to the top folder; "Lists", "Club" falls through and loses
    // its last name.
    if (m_kind == Kind::Inbox || m_names.size() <= 1)
        return m_store->TopFolder();
    return MailFolder(*m_store, Kind::Sub, m_names.mid(0, m_names.size() - 1));
}

QStringList MailFolder::PathNames() const
{
    QStringList names{MailStore::kTopFolderName};
    if (m_kind == Kind::Inbox)
        names.append(Name());
    return names + m_names;
}

QString MailFolder::DiskPath() const
{
    switch (m_kind) {
    case Kind::Top: return {};
    case Kind::Inbox: return m_store->Root();
    case Kind::Sub: break;
    }
    // The dot separates the levels, which is why AddFolder() refuses a name with a dot in this
    // layout.
    if (m_store->Layout() == MaildirLayout::MaildirPlusPlus)
        return m_store->Root() + "/." + m_names.join(u'.');
    return m_store->Root() + '/' + m_names.join(u'/');
}

bool MailFolder::Exists() const
{
    // The top folder is ruled out first: its path is empty, and the test would look at "/cur" of
    // the file system.
    return m_kind != Kind::Top && IsMaildir(DiskPath());
}

QList<MailFolder> MailFolder::Folders() const
{
    QList<MailFolder> folders;
    if (m_kind == Kind::Inbox)
        return folders;
    if (m_kind == Kind::Top) {
        // Must come before ChildNames(), which chooses how to read the disk by the store's layout.
        m_store->DetectLayout();
        folders.append(m_store->Inbox());
    }
    for (const QString& name : ChildNames(*m_store, m_names))
        folders.append(MailFolder(*m_store, Kind::Sub, m_names + QStringList{name}));
    return folders;
}

MailFolder MailFolder::Folder(int index) const
{
    // The listing is read anew at each call, so an index can mean another folder once the disk has
    // changed. Index 1 is folders[0].
    const QList<MailFolder> folders = Folders();
    if (index < 1 || index > folders.size())
        throw EError(QStringLiteral("The folder \"%1\" has no sub-folder at index %2.").arg(Name()).arg(index));
    return folders[index - 1];
}

std::optional<MailFolder> MailFolder::FindFolder(const QString& name) const
{
    // In the top folder the Inbox comes first in the list, so "INBOX" finds it, and AddFolder()
    // refuses that name there.
    for (const MailFolder& folder : Folders())
        if (folder.Name().compare(name, Qt::CaseInsensitive) == 0)
            return folder;
    return std::nullopt;
}

MailFolder MailFolder::AddFolder(const QString& name) const
{
    if (m_kind == Kind::Inbox)
        throw EError(
            QStringLiteral("Folders are kept beside the Inbox: make the folder \"%1\" in the top folder.").arg(name));
    const bool dotted = m_store->Layout() == MaildirLayout::MaildirPlusPlus;
    const bool control = std::any_of(name.begin(), name.end(), [](QChar c) {
        return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
    });
    // A slash would add a level to the path, and a leading dot would hide the directory from the
    // nested listing. Invisible control and format characters would make two names look alike.
    if (name.trimmed() != name || name.isEmpty() || name.startsWith(u'.') || name.contains(u'/') || control ||
        (dotted && name.contains(u'.')) || (!dotted && IsMaildirPart(name)))
        throw EError(QStringLiteral("\"%1\" cannot be the name of a mail folder.").arg(name));
    if (FindFolder(name))
        throw EError(QStringLiteral("The folder \"%1\" exists already.").arg(name));
    const MailFolder folder(*m_store, Kind::Sub, m_names + QStringList{name});
    folder.Create();
    return folder;
}

void MailFolder::Create() const
{
    if (m_kind == Kind::Top || Exists())
        return;
    // The Inbox is made first, as it is the root that the others lie under. For the Inbox itself
    // the second round finds its directories in place, which MakeFolder() accepts.
    for (const MailFolder& folder : {m_store->Inbox(), *this})
        for (const char* part : {"cur", "new", "tmp"})
            MakeFolder(folder.DiskPath() + '/' + part);
    // Maildir++ marks its sub-folders, and some servers look for the mark.
    if (m_kind == Kind::Sub && m_store->Layout() == MaildirLayout::MaildirPlusPlus) {
        QFile mark(DiskPath() + "/maildirfolder");
        if (!mark.exists())
            mark.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    }
}

MailItems MailFolder::Items() const
{
    return MailItems(*this);
}

int MailFolder::UnReadItemCount() const
{
    if (m_kind == Kind::Top)
        return 0;
    const QString path = DiskPath();
    // The same rule as MailItem::UnRead(): a file in "new" counts whatever its flags, one in "cur"
    // only without "S". Two files in "new" and three in "cur", one of them with "S", give 4.
    int count = int(QDir(path + "/new").entryList(QDir::Files).size());
    for (const QString& name : QDir(path + "/cur").entryList(QDir::Files))
        if (!MaildirFlags(name).contains(u'S'))
            ++count;
    return count;
}
