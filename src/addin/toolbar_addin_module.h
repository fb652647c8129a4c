#pragma once

#include "addin/addin_host.h"

#include <QStringList>

// The add-in itself: it keeps its bars and groups in the host in step with the user's wishes, and turns each click
// into a command of the main program.
//
// The wishes are two: the bar and groups in the main window, and the bar in message and contact windows. They are
// read at load and written back at unload. A wish changes when the user says so in the options dialog, and when the
// user hides or shows a bar by hand in the host: the add-in remembers the visibility that it gave each bar itself,
// so a bar that differs from it was changed by the user. A bar that the host hid in a folder of another kind (a
// calendar, say) does not count. The main program writes the same wishes while the host runs; at unload the add-in
// writes only a wish that differs from what it read at load, so that what the main program wrote holds.
//
// No handler lets an error out towards the host. Each catches its own, and shows it with its own words only when
// "ShowOutlookToolbarErrors" allows (by default it does); a few messages show in any case.
class ToolbarAddInModule : public AddInHostInterface::AddInModule {
public:
    explicit ToolbarAddInModule(AddInHostInterface::AddInHost& host);

    QString AddInName() const override;
    const AddInHostInterface::CommandBarTable& ExplorerCommandBarTable() const override { return m_explorerBar; }
    const AddInHostInterface::CommandBarTable& InspectorCommandBarTable() const override { return m_inspectorBar; }
    const std::vector<AddInHostInterface::RibbonTabTable>& RibbonTabs() const override { return m_tabs; }

    void AddInInitialize() override;
    void AddInStartupComplete() override;
    void AddInFinalize() override;

    void NewExplorer() override;
    void ExplorerActivate() override {}
    void ExplorerBeforeFolderSwitch() override;
    void ExplorerFolderSwitch() override;
    void ExplorerSelectionChange() override;
    void ExplorerClose() override;
    void InspectorActivate() override;
    void InspectorClose() override;

    void ExplorerButtonClick(int tag) override;
    void InspectorButtonClick(int tag) override;
    void RibbonClick(AddInHostInterface::RibbonTabKind tab, const QString& controlId) override;

    /// Runs one command (AddInAction) and reports its own errors.
    void PerformAction(int action, bool fromExplorer);
    /// The options dialog; a change takes effect at the next start of the host.
    void ShowToolbarOptions();

    void ShowExplorerToolbar(bool value);
    void ShowInspectorToolbar(bool value);
    /// Takes over the user's own hiding or showing of a bar into the wishes.
    void SyncExplorerToolbarState();
    void SyncInspectorToolbarState();
    void SetToolbarInExplorer(bool value);
    void SetToolbarInInspector(bool value);

    bool ToolbarInExplorer() const { return m_toolbarInExplorer; }
    bool ToolbarInInspector() const { return m_toolbarInInspector; }
    bool VerboseErrors() const { return m_verboseErrors; }

private:
    bool ExplorerToolbarVisible();
    bool InspectorToolbarVisible();
    void CollectSelectionEntryIDs(int action, QStringList& entryIDs, bool& isMail);
    void CollectInspectorEntryID(QStringList& entryIDs, bool& isMail);
    void RunAction(int action, const QStringList& entryIDs, bool isMail);
    void OpenCurrentMessage();
    /// Shows the prefix and the error's message when errors are to be shown.
    void ReportError(const QString& prefix, const std::exception& error) const;

    AddInHostInterface::AddInHost& m_host;
    AddInHostInterface::CommandBarTable m_explorerBar;
    AddInHostInterface::CommandBarTable m_inspectorBar;
    std::vector<AddInHostInterface::RibbonTabTable> m_tabs;

    bool m_toolbarInInspector = false;
    bool m_toolbarInExplorer = false;
    /// The wishes are to be written back at unload.
    bool m_toolbarVisibilityChanged = false;
    /// The wishes as read at load: a wish that is the same at unload is not written.
    bool m_loadedInExplorer = false;
    bool m_loadedInInspector = false;
    bool m_verboseErrors = false;
    /// The visibility that the add-in itself last gave each bar.
    bool m_expectedExplorerCommandBarVisibility = false;
    bool m_expectedInspectorCommandBarVisibility = false;
};

/// Registers (true) or unregisters the add-in's library by running the host program on it, and waits for that; it
/// reports nothing, whatever the outcome.
void RegisterAddInServer(const QString& libraryPath, bool registerServer);
/// The file of the add-in's library.
QString AddInModulePath();
