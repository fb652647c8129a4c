#pragma once

#include "foundation/outlook_folder.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

class HourglassHandler;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TVtBitBtn;

// Wherever the user chooses a folder of the desktop store (a retrieval account's folders, a folder task, a contacts
// folder, an export), the program shows this one dialog. The store is read once the dialog is on the screen, and
// deeper levels as the user opens them (outlook_folder_tree.h). A new folder is made as a Maildir of its own, which
// the next run of the sync tool creates on the server.

/// "Select Outlook Folder".
class TdlgGetOLFolder : public QDialog {
public:
    explicit TdlgGetOLFolder(QWidget* owner = nullptr);
    ~TdlgGetOLFolder() override;

    void SetHeading(const QString& heading);
    /// The folder of the selected node; the default folder when none is selected.
    TOutlookFolder ChosenFolder() const;
    /// The tree is filled (or could not be).
    bool Filled() const { return m_filled; }

    QStringList EntryIDList;  ///< The EntryIDs recorded for the nodes; a node's data is its 1-based position here.
    bool ContactsRequired = false;  ///< Only a contacts folder may be chosen.
    bool AllowInbox = true;
    TOutlookFolder InitialFolder;  ///< Selected when the tree is shown; the default folder selects none.

protected:
    void showEvent(QShowEvent* event) override;

private:
    void DeferredStart();
    void FolderExpanding(QTreeWidgetItem* node);
    void OkClick();
    void NewFolderClick();

    QLabel* lblHeading;
    QTreeWidget* trvOutlookFolders;
    TVtBitBtn* btnNewFolder;
    TVtBitBtn* btnOK;
    TVtBitBtn* btnCancel;
    std::shared_ptr<HourglassHandler> m_hourglass;
    bool m_started = false;
    bool m_filled = false;
};

/// "Select Outlook Folder": a tree of the desktop store's folders, loaded as it is opened. On OK the folder is the
/// one chosen (the default folder when none is selected) and the result is true.
bool ShowOutlookFolderPicker(QWidget* owner, const QString& heading, TOutlookFolder& folder, bool contactsRequired,
                             bool allowInbox);
/// The same for a message folder.
bool PromptForOutlookFolder(QWidget* owner, const QString& heading, TOutlookFolder& folder);

/// The same for a folder task's folder, as its text (outlook_folder.h), starting at the given one; empty when
/// cancelled.
QString PromptForOutlookFolderText(const QString& heading, const QString& initialFolder);
