#pragma once

#include "foundation/outlook_folder.h"

#include <QIcon>
#include <QString>

class QComboBox;
class QWidget;

// The folder choosers of the dialogs that name a folder of the desktop mail program: a drop-down list of recently
// chosen folders, the current one on top, and "Other Folder..." last, which opens the folder picker. Each entry keeps
// the folder's stored form as its data and shows the folder's display name with the picture of its kind. The dialog
// names the list file (RecentFolderListFile); an empty name keeps the list in the combo only.

/// The picture of a folder kind, as the folder choosers and the folder picker show them; a plain folder for a kind
/// that has none of its own.
QIcon OutlookFolderKindIcon(int kind);

/// Fills the combo from the list file (when it names one that exists) or from its own entries, with the folder on
/// top; the default folder stands for defaultText.
void FillFolderCombo(QComboBox* combo, const TOutlookFolder& folder, const QString& defaultText,
                     const QString& listFile, bool contactsList);
void FillOutlookFolderCombo(QComboBox* combo, const TOutlookFolder& folder, const QString& listFile,
                            bool defaultToInbox);
void FillContactFolderCombo(QComboBox* combo, const TOutlookFolder& folder, const QString& listFile,
                            bool defaultToContacts);
/// The single entry "Inbox", selected: for when the mail program is not the one in use.
void ResetOutlookFolderCombo(QComboBox* combo);
/// The folder of the selected entry.
TOutlookFolder GetOutlookFolderFromCombo(const QComboBox* combo);
/// The stored forms of the entries, in order.
QStringList OutlookFolderComboEntries(const QComboBox* combo);
/// Shows an entry as its display name with the picture of its kind; "Other Folder..." as it stands.
void DrawOutlookFolderComboItem(QComboBox* combo, int index);

/// Asks for a folder with the folder picker, starting at the combo's folder. A folder picked goes on top of the combo
/// and the combo's entries into the list file (when one is named). True when a folder was picked.
bool PromptForFolderInCombo(QWidget* owner, const QString& heading, QComboBox* combo, bool contactsWanted,
                            bool allowInbox, const QString& listFile);
bool PromptForOutlookFolderInCombo(QWidget* owner, const QString& heading, QComboBox* combo, const QString& listFile);
bool PromptForContactFolderInCombo(QWidget* owner, const QString& heading, QComboBox* combo, const QString& listFile);
/// For the combo's change: "Other Folder..." opens the picker; when that is cancelled the first entry is selected
/// again.
void FolderComboChange(QComboBox* combo, const QString& listFile, bool contacts);
void OutlookFolderComboChange(QComboBox* combo, const QString& listFile);
void ContactFolderComboChange(QComboBox* combo, const QString& listFile);
