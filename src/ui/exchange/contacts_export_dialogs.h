#pragma once

#include "foundation/outlook_folder.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class TLinkLabel;
class TVtjvCheckTreeView;

// The two windows that copy members into the desktop store's contacts: members as contacts, and groups as
// distribution lists. Both offer the recently used contacts folders, remember the chosen one as the export folder of
// the settings, and leave the work to the exports (exchange/contacts_export.h) once they are closed with OK.

/// "Add Member to Outlook Contacts".
class TdlgOutlookContactsExport : public QDialog {
public:
    explicit TdlgOutlookContactsExport(QWidget* owner = nullptr);

    /// Only the current member is added, not the grid's selection.
    bool CurrentOnly = false;
    TOutlookFolder Folder() const;
    /// The folder becomes the export folder of the settings, and the list of recent folders is kept.
    void RememberFolder() const;

    QLabel* lblHeading;
    QComboBox* cmbOutlookContactsFolder;
    QPushButton* btnSelectFolder;
    QCheckBox* chkWatchForDupes;
    QCheckBox* chkAddGroupsAsCats;
    QDialogButtonBox* btnButtons;
};

/// "Export Groups to Outlook".
class TdlgOutlookDistExport : public QDialog {
public:
    explicit TdlgOutlookDistExport(QWidget* owner = nullptr);

    TOutlookFolder Folder() const;
    void RememberFolder() const;
    /// The groups to export, in tree order: the checked ones; when none is checked, the selected one.
    QStringList ChosenGroups() const;

    QLabel* lblHeading;
    QComboBox* cmbOutlookContactsFolder;
    QPushButton* btnSelectFolder;
    QLabel* lblGroups;
    TVtjvCheckTreeView* trvGroups;
    TLinkLabel* lnkSelectAll;
    TLinkLabel* lnkDeselectAll;
    QDialogButtonBox* btnButtons;
};

/// Shows the contacts window and, after OK, adds the members (or the current one) to the chosen folder.
void ShowOutlookContactsExport(bool currentOnly);
/// Shows the distribution-list window and, after OK, exports the chosen groups.
void ShowOutlookDistExport();
