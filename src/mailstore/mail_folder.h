#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class MailItem;
class MailItems;
class MailStore;

// One folder of the desktop mail store, as the mail program's folders answer: a name, an EntryID, a parent and
// sub-folders, and its items.
//
// The tree is that of the IMAP server that the sync tool keeps in step: a top folder for the store, and below it the
// Inbox, which is the Maildir root itself, beside every other folder ("Sent", "Lists" with "Club" below it). On disk a
// folder is ".Lists.Club" under the root in the Maildir++ layout, and "Lists/Club" in the nested one.
//
// A folder is a light value that names a place: its sub-folders and items are read from the disk when asked for, so
// that what the sync tool changed in between is seen. A folder may name a place that does not exist (a special folder
// not made yet, or "Lists" when only "Lists/Club" is kept); it then has no items, and moving a message there makes it.
// The store outlives its folders.
class MailFolder {
public:
    enum class Kind { Top, Inbox, Sub };

    MailFolder(const MailStore& store, Kind kind, QStringList names = {});

    Kind FolderKind() const { return m_kind; }
    /// The top folder's name is the store's, the root's "Inbox".
    QString Name() const;
    QString EntryID() const;
    QString StoreID() const;
    /// None for the top folder.
    std::optional<MailFolder> Parent() const;
    /// A folder, as the mail program numbers its object classes.
    int Class() const { return 2; }
    /// Mail items.
    int DefaultItemType() const { return 0; }
    /// The names from the top folder's down to this one's.
    QStringList PathNames() const;
    /// The names below the top folder, as the sub-folders' EntryIDs and the settings' folder names have them.
    const QStringList& Names() const { return m_names; }

    /// The folder's Maildir on disk; empty for the top folder, which holds no messages.
    QString DiskPath() const;
    /// The folder is a Maildir on disk.
    bool Exists() const;

    /// The sub-folders, sorted by name.
    QList<MailFolder> Folders() const;
    /// The sub-folder at a 1-based index; raises when there is none.
    MailFolder Folder(int index) const;
    /// The sub-folder of that name, in any case.
    std::optional<MailFolder> FindFolder(const QString& name) const;
    /// Makes a sub-folder as a Maildir of its own (cur, new and tmp) in the store's layout, so that the next sync run
    /// creates it on the server. Raises when the name cannot be a folder's or the folder cannot be made.
    MailFolder AddFolder(const QString& name) const;
    /// Makes the Maildir when it does not exist yet, with the folders above it in the nested layout.
    void Create() const;

    /// The messages as they are now.
    MailItems Items() const;
    int UnReadItemCount() const;

    const MailStore& Store() const { return *m_store; }
    bool operator==(const MailFolder& other) const
    {
        return m_store == other.m_store && m_kind == other.m_kind && m_names == other.m_names;
    }

private:
    const MailStore* m_store;
    Kind m_kind;
    QStringList m_names;
};
