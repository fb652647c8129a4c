#pragma once

#include "foundation/outlook_folder.h"

#include <QString>
#include <QStringList>

class ContactItem;
class MailProgram;

// Copying members into the desktop store's contacts: one contact for each selected member (or for the current one),
// and one distribution list for each chosen group, kept in a contacts folder of vCard files (contact_folder.h), where
// a list is a group card whose members are the group's addresses.
//
// A group's list replaces the one that its previous export made, which is found by the EntryID kept for the group's
// name in the settings file (section DistributionLists). The new list is saved before the old one is deleted, and
// only then is its EntryID kept: an export that fails or is cancelled half-way leaves the old list, and the EntryID
// that finds it, as they were. A group that has become empty has its old list deleted and gets none.
//
// A run ends quietly when the members cannot be filtered to the group: going on would export whichever members the
// previous filter showed. Each export command clears an earlier Cancel once as it starts, since a run of one row shows
// no progress display that would clear it, so that an old Cancel cannot make the command silently do nothing.

/// A group with more members than this asks before it is exported.
inline constexpr int kDistributionListWarnLimit = 600;
/// The settings file's section of the lists made, one key per group name, its value the list's EntryID.
inline const QString kDistributionListsSection = QStringLiteral("DistributionLists");

/// How members become contacts.
struct ContactsExport {
    TOutlookFolder Folder;  ///< The default folder stands for the store's contacts folder.
    /// A contact whose first address is the member's is updated instead of a second one being added.
    bool NoDuplicates = true;
    /// The member's group names become the contact's categories.
    bool GroupsAsCategories = false;
};

/// Fills the contact from the current member of the members cursor, writing only what differs where the details
/// may have been kept apart in the contact, and saves it. Raises what goes wrong.
void CopyCurrentMemberToOutlookContact(ContactItem& contact, bool categoriesAreGroups);

/// The current member as a contact of the folder, without progress display or questions.
void AddCurrentMemberToOutlookContacts(MailProgram& store, const ContactsExport& run);
/// The members that the grid has selected (the batch window's selection), in grid order, as contacts of the folder,
/// with a progress display that can be cancelled.
void CreateOutlookContactsForSelectedMembers(MailProgram& store, const ContactsExport& run);

/// Makes the group's distribution list in the folder, replacing the one of its previous export. Leaves the members
/// cursor filtered to the group. False only when the run is to stop: the user cancelled, or the members could not
/// be filtered to the group.
bool CreateDistributionList(MailProgram& store, const TOutlookFolder& folder, const QString& groupName,
                            bool showMessages);
/// One list for each group, in the order given, stopping after the first that gives false.
void CreateDistributionLists(MailProgram& store, const TOutlookFolder& folder, const QStringList& groupNames,
                             bool showMessages);

/// The EntryID kept for the group's list; empty when none is.
QString StoredDistributionListEntryID(const QString& groupName);
