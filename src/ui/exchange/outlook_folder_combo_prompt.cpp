// The folder choosers' use of the folder picker, apart from the rest of them, which needs no picker.

#include "mailstore/recent_folder_list.h"
#include "ui/exchange/outlook_folder_combo.h"
#include "ui/exchange/outlook_folder_picker.h"

#include <QApplication>
#include <QComboBox>

// The local folder goes into the picker as the starting point and comes back as the one picked.
// Cancelling returns before the combo or the file is touched.
bool PromptForFolderInCombo(QWidget* owner, const QString& heading, QComboBox* combo, bool contactsWanted,
                            bool allowInbox, const QString& listFile)
{
    TOutlookFolder folder = GetOutlookFolderFromCombo(combo);
    if (!ShowOutlookFolderPicker(owner, heading, folder, contactsWanted, allowInbox))
        return false;
    // The empty file name makes the combo's own entries the source, not the file. The file is
    // written afterwards, so it receives the list with the new folder in it.
    FillFolderCombo(combo, folder, QString(), QString(), contactsWanted);
    if (!listFile.isEmpty())
        WriteRecentFolderFile(listFile, OutlookFolderComboEntries(combo));  // a list that cannot be kept is no loss
    return true;
}

bool PromptForOutlookFolderInCombo(QWidget* owner, const QString& heading, QComboBox* combo, const QString& listFile)
{
    return PromptForFolderInCombo(owner, heading, combo, false, true, listFile);
}

bool PromptForContactFolderInCombo(QWidget* owner, const QString& heading, QComboBox* combo, const QString& listFile)
{
    return PromptForFolderInCombo(owner, heading, combo, true, false, listFile);
}

void FolderComboChange(QComboBox* combo, const QString& listFile, bool contacts)
{
    if (combo->currentData().toString() != kOtherFolderEntry)
        return;
    const QString heading =
        contacts ? QStringLiteral("Select an Outlook Contacts folder:") : QStringLiteral("Select an Outlook folder:");
    // No window is active while another application has the focus; the combo's own window then
    // serves as owner.
    QWidget* owner = QApplication::activeWindow() ? QApplication::activeWindow() : combo->window();
    // With a single entry, "Other Folder..." is itself the first, so there is no folder to return
    // to. Selecting index 0 signals another change, which ends at the check above when that entry
    // is a folder.
    if (!PromptForFolderInCombo(owner, heading, combo, contacts, !contacts, listFile) && combo->count() > 1)
        combo->setCurrentIndex(0);
}

void OutlookFolderComboChange(QComboBox* combo, const QString& listFile)
{
    FolderComboChange(combo, listFile, false);
}

void ContactFolderComboChange(QComboBox* combo, const QString& listFile)
{
    FolderComboChange(combo, listFile, true);
}
