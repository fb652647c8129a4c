/*
 * Runs the modal dialog in which the user picks a folder from a tree of the desktop store. The
 * entry functions at the end create the dialog, set its fields, run it and read the choice back
 * while it still exists. The first show event schedules the fill, and later expansions load
 * further levels through outlook_folder_tree. The nodes hold positions in EntryIDList, so tree and
 * list must come from the same dialog.
 */
#include "ui/exchange/outlook_folder_picker.h"

#include "app/program_mail_store.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/hourglass.h"
#include "foundation/prompts.h"
#include "mailstore/mail_program/outlook_folders.h"
#include "platform/program_state.h"
#include "ui/controls/bit_button.h"
#include "ui/exchange/outlook_folder_tree.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Hands the widget back so that it can be named inside the constructor's initializer list.
template <class T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

}  // namespace

TdlgGetOLFolder::TdlgGetOLFolder(QWidget* owner)
    : QDialog(owner), lblHeading(Named(new QLabel, "lblHeading")),
      trvOutlookFolders(Named(new QTreeWidget, "trvOutlookFolders")),
      btnNewFolder(Named(new TVtBitBtn, "btnNewFolder")), btnOK(Named(new TVtBitBtn(TBitBtnKind::bkOK), "btnOK")),
      btnCancel(Named(new TVtBitBtn(TBitBtnKind::bkCancel), "btnCancel"))
{
    setObjectName("dlgGetOLFolder");
    setWindowTitle("Select Outlook Folder");
    lblHeading->setWordWrap(true);
    lblHeading->setBuddy(trvOutlookFolders);
    SetUpOutlookTreeView(*trvOutlookFolders);

    btnNewFolder->setText("&New Folder...");
    btnNewFolder->setIcon(QIcon::fromTheme("folder-new"));
    btnNewFolder->setToolTip("Creates a new sub-folder of the currently selected folder");
    // OK closes only once the chosen folder passed its checks.
    btnOK->SetModalResult(0);
    btnOK->setDefault(true);

    // The controls were made without a parent. Adding them to this layout makes them children of
    // the dialog, and setTabOrder below needs them in one window.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addWidget(trvOutlookFolders, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnNewFolder);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    setTabOrder(trvOutlookFolders, btnNewFolder);
    setTabOrder(btnNewFolder, btnOK);
    setTabOrder(btnOK, btnCancel);
    resize(360, 420);

    // Connected before the fill, so the setExpanded call in DeferredStart also arrives at
    // FolderExpanding and loads the first store's level.
    connect(trvOutlookFolders, &QTreeWidget::itemExpanded, this, &TdlgGetOLFolder::FolderExpanding);
    connect(btnOK, &QPushButton::clicked, this, &TdlgGetOLFolder::OkClick);
    connect(btnNewFolder, &QPushButton::clicked, this, &TdlgGetOLFolder::NewFolderClick);
}

TdlgGetOLFolder::~TdlgGetOLFolder() = default;

void TdlgGetOLFolder::SetHeading(const QString& heading)
{
    lblHeading->setText(heading);
}

void TdlgGetOLFolder::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once, but the fill expects an empty tree, so it is scheduled
    // only the first time.
    if (m_started)
        return;
    m_started = true;
    // The store is read once the dialog is on the screen, which may take a while for a large one.
    m_hourglass = ShowHourglass();
    // A zero timer fires from the event loop, after this handler has returned. The hourglass is a
    // member because it has to last until DeferredStart releases it.
    QTimer::singleShot(0, this, &TdlgGetOLFolder::DeferredStart);
}

void TdlgGetOLFolder::DeferredStart()
{
    try {
        AddFoldersToOutlookTreeView(*trvOutlookFolders, EntryIDList, InitialFolder);
        if (QTreeWidgetItem* first = trvOutlookFolders->topLevelItem(0))
            first->setExpanded(true);
    } catch (const EError& error) {
        // Released before the message box opens, so that the user doesn't answer it under a wait
        // cursor.
        m_hourglass.reset();
        ShowError(error.Message());
    }
    m_hourglass.reset();
    m_filled = true;
}

void TdlgGetOLFolder::FolderExpanding(QTreeWidgetItem* node)
{
    try {
        // Nodes that are already loaded return at once, so reopening one costs no read. False
        // keeps the load to one level.
        ExpandFolderNode(*trvOutlookFolders, EntryIDList, node, false);
    } catch (const EError& error) {
        // Caught here because an exception must not leave a slot and pass through Qt's event loop.
        ShowError(error.Message());
    }
}

void TdlgGetOLFolder::OkClick()
{
    QTreeWidgetItem* node = trvOutlookFolders->currentItem();
    // Also refuses a missing selection and a top-level store, and shows the message itself.
    if (!ValidateFolderNode(node, ContactsRequired, AllowInbox, true))
        return;
    // The check above lets mail folders through even when contacts are wanted. A folder of kind
    // 10, for example, passes it and is stopped here; 2 is kContactsKind in
    // outlook_folder_tree.cpp.
    if (ContactsRequired && FolderNodeKind(node) != 2) {
        ShowInformation("You have not selected a Contacts folder.");
        return;
    }
    accept();
}

void TdlgGetOLFolder::NewFolderClick()
{
    QTreeWidgetItem* node = trvOutlookFolders->currentItem();
    if (!ValidateFolderNode(node, true, true, true))
        return;
    const std::optional<QString> name =
        PromptForText({.Caption = "Create Outlook Folder", .Label = "Specify the name of your new Outlook folder"});
    if (!name || name->isEmpty() || !node)
        return;
    TOutlookFolder created;
    CreateOutlookFolder(ProgramMailStore(), NodeToOutlookFolder(node, EntryIDList), *name, false, true, created);
    if (IsDefaultOutlookFolder(created))
        return;
    try {
        // ExpandFolderNode would pass over a node that already has children, so the level is
        // thrown away and read again.
        ReloadFolderNode(*trvOutlookFolders, EntryIDList, node);
    } catch (const EError& error) {
        // The folder is made; the tree shows it when it is opened again.
        AddToDebugLog("btnNewFolderClick", "Error: %s", error.Message());
    }
}

TOutlookFolder TdlgGetOLFolder::ChosenFolder() const
{
    // The node holds only a position, which is looked up in EntryIDList, so this must be called
    // before the dialog is destroyed.
    return NodeToOutlookFolder(trvOutlookFolders->currentItem(), EntryIDList);
}

bool ShowOutlookFolderPicker(QWidget* owner, const QString& heading, TOutlookFolder& folder, bool contactsRequired,
                             bool allowInbox)
{
    // Declared outside the block so that the dialog outlives the hourglass, which covers the
    // construction only and not the user's choosing.
    std::unique_ptr<TdlgGetOLFolder> dialog;
    {
        const auto hourglass = ShowHourglass();
        dialog = std::make_unique<TdlgGetOLFolder>(owner);
    }
    dialog->SetHeading(heading);
    dialog->ContactsRequired = contactsRequired;
    dialog->AllowInbox = allowInbox;
    // Must be set before exec, because the fill that starts after the first show reads it.
    dialog->InitialFolder = folder;
    if (dialog->exec() != QDialog::Accepted)
        return false;
    // Written only after OK, so a cancelled dialog leaves the caller's folder as it was.
    folder = dialog->ChosenFolder();
    return true;
}

bool PromptForOutlookFolder(QWidget* owner, const QString& heading, TOutlookFolder& folder)
{
    return ShowOutlookFolderPicker(owner, heading, folder, false, true);
}

QString PromptForOutlookFolderText(const QString& heading, const QString& initialFolder)
{
    TOutlookFolder folder = StringToOutlookFolder(initialFolder);
    // There is no owner parameter here, so the dialog belongs to whichever window is active.
    if (!PromptForOutlookFolder(QApplication::activeWindow(), heading, folder))
        return QString();
    return OutlookFolderToString(folder);
}
