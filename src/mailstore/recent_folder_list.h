#pragma once

#include "foundation/outlook_folder.h"

#include <QString>
#include <QStringList>

#include <optional>

// The lists of recently chosen folders that the folder choosers offer, each kept in a file of the settings folder:
// one entry a line in the order of the list, each a folder's stored form (or one of the names of the default Inbox
// and Contacts folder), and "Other Folder..." last, the entry that opens the folder picker. A list holds the folder
// just chosen and at most ten kept from before.

inline const QString kOtherFolderEntry = QStringLiteral("Other Folder...");
/// The files, in the settings folder, of the mail folders and of the contacts folders.
inline const QString kOutlookFoldersListFile = QStringLiteral("OutlookFolders.ddt");
inline const QString kContactFoldersListFile = QStringLiteral("ContactFolders.ddt");
/// How many folders a list keeps from before the one just chosen.
inline constexpr int kRecentFoldersKept = 10;

struct RecentFolderList {
    QStringList Entries;
    /// The entry to select; -1 for none.
    int Current = -1;
};

/// The lines of a list file; none when it cannot be read.
std::optional<QStringList> ReadRecentFolderFile(const QString& fileName);
/// Replaces the file by the entries; false when it cannot be written.
bool WriteRecentFolderFile(const QString& fileName, const QStringList& entries);

/// Puts the list in order with the folder on top: empty entries and "Other Folder..." go, an empty list gets the
/// default name ("Outlook Contacts" for a contacts list, else "Inbox"), the default folder stands for defaultText,
/// an earlier entry of the same folder goes, ten entries are kept from before, then the folder goes on top and
/// "Other Folder..." at the end.
RecentFolderList ArrangeRecentFolders(QStringList entries, const TOutlookFolder& folder, const QString& defaultText,
                                      bool contactsList);

/// The path of a list file in the settings folder: the contacts folders' list or the mail folders'.
QString RecentFolderListFile(bool contactsList);
