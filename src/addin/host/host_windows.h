#pragma once

#include "addin/addin_host.h"
#include "mailstore/mail_folder.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QToolBar>

#include <functional>
#include <optional>

class HostCommandBar;
class HostRibbonGroup;
class InspectorWindow;
class MailStore;
class QLabel;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
struct TOutlookSettings;

// The host's two kinds of window: the main window (explorer), with the store's folders on the left and the items of
// the folder shown on the right, and the window of one item (inspector). Both draw the add-in's bar and ribbon groups
// and tell the session what happens in them; the session passes it on to the add-in.

/// What the windows tell the session.
class HostWindowEvents {
public:
    virtual ~HostWindowEvents() = default;
    virtual void ExplorerActivated() = 0;
    virtual void ExplorerBeforeFolderSwitch() = 0;
    virtual void ExplorerFolderSwitched() = 0;
    virtual void ExplorerSelectionChanged() = 0;
    virtual void ExplorerClosing() = 0;
    /// The user opened the item.
    virtual void OpenItem(const AddInHostInterface::Item& item) = 0;
    virtual void InspectorActivated(InspectorWindow* inspector) = 0;
    virtual void InspectorClosing(InspectorWindow* inspector) = 0;
};

/// The add-in's drawings that a window holds.
struct HostAddInParts {
    HostCommandBar* Bar = nullptr;
    /// The groups of the window's tabs: for the main window those of mail folders and of contacts folders, for an
    /// inspector those of messages and of contacts.
    HostRibbonGroup* MailGroup = nullptr;
    HostRibbonGroup* ContactsGroup = nullptr;
};

class ExplorerWindow : public QMainWindow, public AddInHostInterface::Explorer {
public:
    ExplorerWindow(const MailStore& store, const TOutlookSettings& settings, HostWindowEvents& events);

    /// Draws the add-in's bar and groups; once, before the window is shown.
    void DrawAddIn(const HostAddInParts& parts);
    /// Reads the folders again.
    void ReloadFolders();
    /// Shows the folder of that EntryID; false when there is none.
    bool ShowFolder(const QString& entryID);

    int SelectionCount() override;
    std::optional<AddInHostInterface::Item> SelectionItem(int index) override;
    int CurrentFolderDefaultItemType() override;
    QWidget* Window() override { return this; }

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FolderChosen(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void FillItems();
    void AddMailFolders(QTreeWidgetItem* parent, const QList<MailFolder>& folders);
    void UpdateAddIn();
    void OpenCurrent();
    QList<QTreeWidgetItem*> SelectedRows() const;

    const MailStore& m_store;
    const TOutlookSettings& m_settings;
    HostWindowEvents& m_events;
    QTreeWidget* m_folders;
    QTreeWidget* m_items;
    QWidget* m_ribbon;
    QVBoxLayout* m_ribbonRow;
    QWidget* m_mailGroups = nullptr;
    QWidget* m_contactGroups = nullptr;
    /// Gone with the add-in.
    QPointer<QToolBar> m_bar;
    HostAddInParts m_parts;
    QLabel* m_count;
    /// The default item type of the folder whose items are listed; the tree's current row is the next one already
    /// while the folder switch begins.
    int m_shownType = AddInHostInterface::kNoFolder;
};

class InspectorWindow : public QMainWindow, public AddInHostInterface::Inspector {
public:
    /// A message's window; raises when the message cannot be read.
    InspectorWindow(const MailStore& store, const QString& entryID, HostWindowEvents& events);
    /// A contact's or a distribution list's window.
    InspectorWindow(const QString& contactsFolder, const QString& entryID, HostWindowEvents& events);

    void DrawAddIn(const HostAddInParts& parts);

    AddInHostInterface::Item CurrentItem() override { return m_item; }
    int EditorType() override;
    bool SaveAs(const QString& fileName, int fileFormat, QString* error) override;
    QWidget* Window() override { return this; }

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Build(const QList<std::pair<QString, QString>>& header, const QString& html, const QString& text);

    HostWindowEvents& m_events;
    AddInHostInterface::Item m_item;
    QString m_html;
    QWidget* m_ribbon = nullptr;
    QVBoxLayout* m_ribbonRow = nullptr;
    QTextBrowser* m_body = nullptr;
    /// Gone with the add-in.
    QPointer<QToolBar> m_bar;
    HostAddInParts m_parts;
    bool m_closing = false;
    /// A message (of any class), not a contact or list.
    bool m_isMessage = false;
};
