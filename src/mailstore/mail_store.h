#pragma once

#include "mailstore/default_folders.h"
#include "mailstore/mail_folder.h"
#include "mailstore/mail_item.h"

#include <QHash>
#include <QString>

struct TOutlookSettings;

// The mail half of the desktop mail store: the Maildir folders under one root, which stand in for the mail program's
// store of mail. The callers reach its folders by the default numbers, by EntryID and by path, and its items by
// EntryID.
//
// The layout is found by looking at the root: a sub-folder whose name begins with a dot and that is a Maildir makes it
// the Maildir++ layout, any other sub-folder the nested one; a root with no sub-folders is taken as Maildir++, the
// layout that puts the Inbox at the root as the store does. It is looked at again whenever the top folder's
// sub-folders are listed, since the first sync run may make the first sub-folder.
//
// Items are found by EntryID through an index of the whole store (EntryID to file), made on the first look-up and made
// again when a look-up misses or finds its file gone, so that the flag changes and moves of other programs are
// followed.
//
// In the Maildir++ layout every folder is a directory of the root, so listing one folder's sub-folders means reading
// the root. The store keeps the root's listing, indexed by the folder names above each entry, and reuses it while the
// root directory is unchanged: its modification time in nanoseconds and its link count (which changes with every
// sub-directory made or removed) are compared at each look. A listing read within a moment of the root's last change
// is not reused, as a change in the same tick of the file system's clock would leave the time as it was. Whether an
// entry is a Maildir is still looked at on each listing, since the sync tool makes cur and new after the folder.

enum class MaildirLayout { MaildirPlusPlus, Nested };

class MailStore {
public:
    /// The top folder's name, which also opens stored paths that name no store.
    static inline const QString kTopFolderName = QStringLiteral("Personal Folders");

    explicit MailStore(const TOutlookSettings& settings);
    MailStore(const MailStore&) = delete;
    MailStore& operator=(const MailStore&) = delete;

    /// Ends without "/".
    const QString& Root() const { return m_root; }
    MaildirLayout Layout() const { return m_layout; }
    /// Looks at the root again.
    void DetectLayout() const;
    QString StoreID() const;

    MailFolder TopFolder() const;
    MailFolder Inbox() const;
    /// The mail folders by their default numbers; the contacts are no mail folder, and raise.
    MailFolder GetDefaultFolder(DefaultFolder folder) const;
    /// Raises when no folder has that EntryID.
    MailFolder GetFolderFromID(const QString& entryID) const;
    /// A path of names joined by "//", from the top folder or from below it; raises when a name is not there.
    MailFolder GetFolderFromPath(const QString& path) const;
    /// Raises when no message has that EntryID.
    MailItem GetItemFromID(const QString& entryID) const;

    /// Every folder that holds messages or may, the Inbox first.
    QList<MailFolder> AllFolders() const;
    /// For the names of new files; counts on.
    qint64 NextFileNumber() const { return ++m_fileCounter; }

    /// A directory of a Maildir++ root below some folder: the next name down and the directory's name.
    struct DottedEntry {
        QString Child;
        QString Directory;
    };
    /// The root's directories that begin with a dot, by the names of the folder that they lie below (joined by "/";
    /// empty for the top folder), in the root's order; read again when the root has changed.
    QList<DottedEntry> DottedEntriesBelow(const QStringList& names) const;

private:
    void RebuildIndex() const;
    std::optional<MailItem> FromIndex(const QString& entryID) const;
    /// The folder whose Maildir that is.
    std::optional<MailFolder> FolderAt(const QString& diskPath) const;
    /// Whether a path, once its "." and ".." steps are taken, lies inside the root.
    bool IsBelowRoot(const QString& path) const;

    QString m_root;
    QHash<int, QStringList> m_specialFolders;  ///< By default number: the names below the top folder.
    mutable MaildirLayout m_layout = MaildirLayout::MaildirPlusPlus;
    mutable QHash<QString, QString> m_index;  ///< EntryID to the file's path.
    mutable bool m_indexed = false;
    mutable qint64 m_fileCounter = 0;

    /// The root's directory as last read, and what was read from it.
    struct RootStamp {
        qint64 ModifiedNanoseconds = -1;
        quint64 Links = 0;
        bool operator==(const RootStamp&) const = default;
    };
    mutable RootStamp m_listedStamp;
    mutable bool m_listingReusable = false;
    mutable QHash<QString, QList<DottedEntry>> m_dottedEntries;
};
