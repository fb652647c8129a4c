/*
 * Fills and reads combo boxes whose entries keep a folder's stored string as item data, with text
 * and icon derived from it for display only. FillFolderCombo takes the entries from the list file
 * or the combo, lets ArrangeRecentFolders arrange them and has SetEntries rebuild the combo.
 * Reading goes back through the item data, so a display name never has to be parsed.
 */
#include "ui/exchange/outlook_folder_combo.h"

#include "mailstore/recent_folder_list.h"

#include <QComboBox>
#include <QFileInfo>

namespace {

struct KindPicture {
    int Kind;
    const char* ThemeName;
};

constexpr KindPicture kKindPictures[] = {
    {0, "folder-mail"},            // the store of the Inbox
    {2, "x-office-address-book"},  // contacts
    {3, "user-trash"},             // deleted items
    {4, "document-edit"},          // drafts
    {8, "mail-folder-inbox"},      // Inbox
    {9, "mail-folder-outbox"},     // Outbox
    {10, "mail-folder-sent"},      // sent items
    {11, "folder"},                // any other folder
    {12, "drive-harddisk"},        // a store
    {14, "mail-mark-junk"},        // junk mail
};

}  // namespace

QIcon OutlookFolderKindIcon(int kind)
{
    for (const KindPicture& picture : kKindPictures)
        if (picture.Kind == kind)
            return QIcon::fromTheme(QString::fromLatin1(picture.ThemeName));
    return QIcon::fromTheme(QStringLiteral("folder"));
}

QStringList OutlookFolderComboEntries(const QComboBox* combo)
{
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i)
        entries.append(combo->itemData(i).toString());
    return entries;
}

void DrawOutlookFolderComboItem(QComboBox* combo, int index)
{
    const QString entry = combo->itemData(index).toString();
    // This entry is a command and not a folder string, so it must be caught before the parsing
    // below.
    if (entry == kOtherFolderEntry) {
        combo->setItemText(index, entry);
        combo->setItemIcon(index, QIcon());
        return;
    }
    const TOutlookFolder folder = ParseOutlookFolderString(entry);
    combo->setItemText(index, GetOutlookFolderDisplayName(folder));
    combo->setItemIcon(index, OutlookFolderKindIcon(GetOutlookFolderKind(folder)));
}

namespace {

void SetEntries(QComboBox* combo, const RecentFolderList& list)
{
    // Clearing, adding and selecting would each signal a change, and a handler would run on a
    // half-built list. Filling a combo is therefore silent to its listeners.
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (const QString& entry : list.Entries) {
        combo->addItem(entry, entry);
        DrawOutlookFolderComboItem(combo, combo->count() - 1);
    }
    // Set last, because Qt selects the first item added to an empty combo by itself.
    combo->setCurrentIndex(list.Current);
}

}  // namespace

void FillFolderCombo(QComboBox* combo, const TOutlookFolder& folder, const QString& defaultText,
                     const QString& listFile, bool contactsList)
{
    // Read before SetEntries clears the combo; these entries are used when no list file is named
    // or it does not exist.
    QStringList entries = OutlookFolderComboEntries(combo);
    // An existing file replaces the combo's entries even when it cannot be read: the list then
    // starts out empty.
    if (!listFile.isEmpty() && QFileInfo::exists(listFile))
        entries = ReadRecentFolderFile(listFile).value_or(QStringList());
    SetEntries(combo, ArrangeRecentFolders(entries, folder, defaultText, contactsList));
}

void FillOutlookFolderCombo(QComboBox* combo, const TOutlookFolder& folder, const QString& listFile,
                            bool defaultToInbox)
{
    FillFolderCombo(combo, folder, defaultToInbox ? kInboxFolderName : QString(), listFile, false);
}

void FillContactFolderCombo(QComboBox* combo, const TOutlookFolder& folder, const QString& listFile,
                            bool defaultToContacts)
{
    FillFolderCombo(combo, folder, defaultToContacts ? kContactsFolderName : QString(), listFile, true);
}

void ResetOutlookFolderCombo(QComboBox* combo)
{
    // Bypasses ArrangeRecentFolders, so the list has no "Other Folder..." entry and offers no way
    // to the picker.
    SetEntries(combo, {.Entries = {kInboxFolderName}, .Current = 0});
}

TOutlookFolder GetOutlookFolderFromCombo(const QComboBox* combo)
{
    // With nothing selected the data is invalid, and an empty string is parsed.
    return ParseOutlookFolderString(combo->currentData().toString());
}
