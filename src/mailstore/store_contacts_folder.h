#pragma once

#include <QString>

#include <optional>

struct TOutlookSettings;

// The contacts folder of the desktop store as the folder lists show it: one folder below the store's top folder,
// beside the mail folders, that answers to the default number of the contacts. It is the vCard folder of the settings,
// shown only when that folder is there, and it holds no sub-folders. What it holds is read by the contacts side of
// the store; the lists need no more of it than its place.

struct StoreContactsFolder {
    static inline const QString kName = QStringLiteral("Contacts");
    /// Apart from the mail folders' EntryIDs, which begin "FS/" or "FH", and from the top folder's and the Inbox's.
    static inline const QString kEntryID = QStringLiteral("FC");

    QString DiskPath;  ///< The vCard folder.
};

/// The contacts folder of the settings, when it exists on disk.
std::optional<StoreContactsFolder> FindStoreContactsFolder(const TOutlookSettings& settings);
