#pragma once

#include "addin/addin_host.h"
#include "addin/host/host_windows.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>

class HostCommandBar;
class HostRibbonGroup;
class LoadedAddIn;
class MailStore;
struct TOutlookSettings;

// One run of the host: the store, the main window and the open inspectors, and the add-in that is loaded into them.
//
// The session is what the add-in sees as its host. It fires the add-in's events in the order that a mail program
// does: AddInInitialize once the bars and groups are drawn, AddInStartupComplete once the main window is shown, the
// window events while the user works, and at the end, while every window still exists, the inspectors' and the main
// window's close events, AddInFinalize, and the module's end. The add-in's drawings go with it.
class HostSession : public AddInHostInterface::AddInHost, public HostWindowEvents {
public:
    /// The host's version, as a mail program with ribbons in every window gives it.
    static inline const QString kVersion = QStringLiteral("16.0.4266.1001");

    HostSession(const MailStore& store, const TOutlookSettings& settings);
    ~HostSession() override;

    /// Loads the add-in of that library before Start; false with the reason when it cannot be loaded.
    bool LoadAddIn(const QString& library, QString* error);
    /// Loads a module that the functions make, as a library's are made.
    bool LoadAddInModule(AddInHostInterface::CreateFunction create, AddInHostInterface::DestroyFunction destroy,
                         QString* error = nullptr);
    /// Draws the windows, starts the add-in and shows the main window.
    void Start();
    /// Ends the add-in while the windows still exist; the main window's closing calls it, and it runs once.
    void Finish();

    ExplorerWindow* MainWindow() const { return m_explorer.get(); }
    QList<InspectorWindow*> Inspectors() const;
    AddInHostInterface::AddInModule* Module() const;
    /// Opens the item's window; false, and a message to the user, when it cannot be read.
    bool Open(const AddInHostInterface::Item& item);

    // What the add-in asks of its host.
    QString Version() override { return kVersion; }
    AddInHostInterface::Explorer* ActiveExplorer() override { return m_explorer.get(); }
    AddInHostInterface::Inspector* ActiveInspector() override;
    AddInHostInterface::CommandBar* ExplorerCommandBar() override;
    AddInHostInterface::CommandBar* InspectorCommandBar() override;
    AddInHostInterface::RibbonGroup* Group(AddInHostInterface::RibbonTabKind tab) override;

private:
    // What the windows tell.
    void ExplorerActivated() override;
    void ExplorerBeforeFolderSwitch() override;
    void ExplorerFolderSwitched() override;
    void ExplorerSelectionChanged() override;
    void ExplorerClosing() override;
    void OpenItem(const AddInHostInterface::Item& item) override { Open(item); }
    void InspectorActivated(InspectorWindow* inspector) override;
    void InspectorClosing(InspectorWindow* inspector) override;

    bool Loaded(std::unique_ptr<LoadedAddIn> addIn, QString* error);
    HostAddInParts ExplorerParts() const;
    HostAddInParts InspectorParts() const;

    const MailStore& m_store;
    const TOutlookSettings& m_settings;
    std::unique_ptr<LoadedAddIn> m_addIn;
    std::unique_ptr<HostCommandBar> m_explorerBar;
    std::unique_ptr<HostCommandBar> m_inspectorBar;
    std::map<AddInHostInterface::RibbonTabKind, std::unique_ptr<HostRibbonGroup>> m_groups;
    std::unique_ptr<ExplorerWindow> m_explorer;
    QList<QPointer<InspectorWindow>> m_inspectors;
    QPointer<InspectorWindow> m_activeInspector;
    bool m_finished = false;
};
