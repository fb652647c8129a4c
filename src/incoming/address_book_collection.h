#pragma once

#include "incoming/folder_address_extraction.h"

#include <QString>

// Collecting e-mail addresses from the sources beside the desktop store's own folders: a folder file of the older mail
// program's message store, the e-mail program's Inbox read message by message, an address book kept as vCard files,
// a folder of contact files, and the nickname files of the other older mail program. Each shows its progress with a
// Cancel button, reports its own failure in its own words, and leaves in the result what it collected until then.

/// The messages of one folder file of the older mail program's store, in the file's order: the sender, the
/// recipients and the addresses in the message text, as the parts say. A damaged record is passed over, and the
/// rest of the file read. False when the user cancelled the progress display.
bool ProcessOutlookExpressDBXFolder(CollectedAddresses& result, const QString& storeFile, const QString& folderName,
                                    const MessageAddressParts& parts);

struct InboxCollection {
    QString Profile;
    QString Password;
    MessageAddressParts Parts;
};

/// Every message of the e-mail program's Inbox, each left where it is and as it is: the sender, every To and Cc
/// recipient and the addresses in the body, as the parts say. A message that cannot be read asks whether to go on.
/// False when the Inbox could not be read to its end.
bool CollectFromEmailSoftwareInbox(MailProgram& program, CollectedAddresses& result, const InboxCollection& collection);

/// The contacts of an address book kept as vCard files: one file, or every file of a folder. Distribution lists
/// are passed over; each contact gives its first address with its name and details.
void CollectFromVCardAddressBook(MailProgram& program, CollectedAddresses& result, const QString& fileOrFolder);

/// The contacts of the contact files of a folder and its sub-folders, each with its name and details.
void CollectFromContactFiles(CollectedAddresses& result, const QString& folder);

/// The nicknames of the main nickname file of the data folder and of its group files, each group file's nicknames
/// with the group as their category.
void CollectFromEudoraNicknames(CollectedAddresses& result, const QString& dataFolder);
