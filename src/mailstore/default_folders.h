#pragma once

#include <QString>

struct TOutlookSettings;

// The desktop mail store: the mail folders that a Linux user keeps on disk as Maildir (as the common sync tools keep
// them, in step with an IMAP server) and the contacts kept as a folder of vCard files. It stands in for the mail
// program's own store, so its folders answer to the same default numbers.

/// The default folders by the numbers that the stored settings and the callers use.
enum class DefaultFolder { DeletedItems = 3, Outbox = 4, SentItems = 5, Inbox = 6, Contacts = 10, Drafts = 16 };

/// The Maildir root: the setting, or "Mail" in the home folder. Ends without "/".
QString MailStoreRootFolder(const TOutlookSettings& settings);
/// The vCard folder: the setting, or "contacts" in the desktop's data folder (where the sync tools keep it). Ends
/// without "/".
QString MailStoreContactsFolder(const TOutlookSettings& settings);
/// The name of a default mail folder below the root, as the settings call it; empty for the Inbox, which is the root
/// itself, and for the contacts, which are no mail folder.
QString DefaultFolderName(DefaultFolder folder, const TOutlookSettings& settings);
