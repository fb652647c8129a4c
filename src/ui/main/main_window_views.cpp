/*
 * Adapts the main window to the interfaces through which the life cycle, the timers, the sending
 * code and the message windows reach it. Each adapter keeps a QPointer to the window, so a call
 * that comes after the window is destroyed does nothing or gives a neutral answer.
 * ProvideMainWindowViews installs the five adapters together and WithdrawMainWindowViews replaces
 * the same five with windowless defaults. WindowView also carries state between calls: saved grid
 * positions, which pair a save with a later restore, and a count of nested update locks.
 */
#include "ui/main/main_window_views.h"

#include "app/database_maintenance.h"
#include "app/program_start.h"
#include "app/retrieval_tasks.h"
#include "app/retrieval_timer.h"
#include "app/sending_timer.h"
#include "database/data_module.h"
#include "foundation/splash_screen.h"
#include "members/group_tree_view.h"
#include "platform/program_state.h"
#include "sending/recipient_chooser.h"
#include "sending/send_tasks.h"
#include "ui/controls/chart_view.h"
#include "ui/controls/data_grid.h"
#include "ui/controls/grid_helpers.h"
#include "ui/editor/view_log_message_dialog.h"
#include "ui/main/action_catalogue.h"
#include "ui/main/display_modes.h"
#include "ui/main/embedded_pages.h"
#include "ui/main/file_menu.h"
#include "ui/main/group_panel.h"
#include "ui/main/help_and_support.h"
#include "ui/main/home_page.h"
#include "ui/main/main_window.h"
#include "ui/main/member_action_handlers.h"
#include "ui/main/member_grid.h"
#include "ui/main/mode_tree.h"
#include "ui/main/properties_panel.h"
#include "ui/main/search_panel.h"
#include "ui/main/window_chrome.h"
#include "ui/main/window_state.h"
#include "ui/members/group_select_multiple_dialog.h"
#include "ui/options/options_dialog.h"
#include "ui/options/setup_wizard.h"
#include "ui/sending/send_message_window.h"

#include <QApplication>
#include <QPointer>

#include <algorithm>
#include <map>
#include <memory>

namespace {

/// The window may go before the life cycle's last call: a call after that does nothing.
class WindowLink {
protected:
    // The link does not own the window. QPointer turns null only when the QObject base is
    // destroyed, which is after MainWindow's own members, the parts, are gone; a non-null pointer
    // therefore does not prove that the parts still exist.
    explicit WindowLink(MainWindow& window) : m_window(&window) {}
    MainWindow* Window() const { return m_window.data(); }

private:
    QPointer<MainWindow> m_window;
};

// The life cycle's view of the window. Queries need an answer even without a window, so each one
// names its fallback; commands just return.
class WindowView : public MainWindowView, WindowLink {
public:
    explicit WindowView(MainWindow& window) : WindowLink(window) {}

    void CloseWindow() override
    {
        if (MainWindow* window = Window())
            window->close();
    }
    void CollectWindowState() override
    {
        if (MainWindow* window = Window())
            window->CollectWindowState();
    }
    void ShowCaption(const QString& caption) override
    {
        if (MainWindow* window = Window())
            window->setWindowTitle(caption);
    }
    // One position is kept: a second save overwrites the first, and a call while there is no grid
    // leaves the earlier one in place.
    void SaveMemberGridPosition() override
    {
        if (MainWindow* window = Window(); window && window->Members().Grid())
            m_gridPosition = SaveGridPosition(*window->Members().Grid());
    }
    // The position stays stored after the restore, unlike the positions kept per table, so it can
    // be applied more than once.
    void RestoreMemberGridPosition() override
    {
        if (MainWindow* window = Window(); window && window->Members().Grid())
            RestoreGridPosition(*window->Members().Grid(), m_gridPosition);
    }
    // The position is filed under the table's address, so the restore must pass the same Table
    // object. When no grid shows the table, nothing is stored.
    void SaveTableGridPosition(Table& table) override
    {
        if (DataGrid* grid = GridShowing(table))
            m_tablePositions[&table] = SaveGridPosition(*grid);
    }
    void RestoreTableGridPosition(Table& table) override
    {
        // A table without a saved position is left alone, so a restore without its save does not
        // move the grid.
        const auto saved = m_tablePositions.find(&table);
        if (saved == m_tablePositions.end())
            return;
        // The position is copied out first because erasing the entry invalidates what the iterator
        // points to. The entry goes even if no grid shows the table any more, so each save serves
        // one restore at most.
        const GridPosition position = saved->second;
        m_tablePositions.erase(saved);
        if (DataGrid* grid = GridShowing(table))
            RestoreGridPosition(*grid, position);
    }
    // Detaching is unconditional, but attaching happens only in a member mode. In any other mode
    // the member grid stays detached after an enabling call.
    void SetDataSourcesEnabled(bool enabled) override
    {
        MainWindow* window = Window();
        if (!window)
            return;
        if (!enabled)
            window->Members().AttachDataSource(false);
        else if (IsMemberMode(window->Display().GetDisplayMode()))
            window->Members().AttachDataSource(true);
    }
    // Locks nest by counting: lock, lock, unlock gives 1, 2, 1 and painting stays off; the next
    // unlock gives 0 and turns it on. An unlock without a lock stays at 0 instead of going
    // negative, where it would cancel a later lock. The count is kept up even when the window is
    // gone.
    void LockWindowUpdates(bool locked) override
    {
        // The window paints again when the outermost lock ends.
        m_updateLocks = locked ? m_updateLocks + 1 : std::max(0, m_updateLocks - 1);
        if (MainWindow* window = Window())
            window->setUpdatesEnabled(m_updateLocks == 0);
    }
    void RefreshDatabaseActions() override
    {
        if (MainWindow* window = Window())
            window->Help().UpdateDatabaseActions();
    }
    void RebuildSearchFields() override
    {
        if (MainWindow* window = Window())
            window->Search().FillSearchFieldCombo();
    }
    void ApplyLoadAllRecords() override
    {
        if (MainWindow* window = Window())
            window->Members().SetLoadAllRecords();
    }
    void RebuildCustomFieldColumns() override
    {
        if (MainWindow* window = Window())
            window->Members().RebuildCustomFieldColumns();
    }
    void ReloadGroupTree() override
    {
        if (MainWindow* window = Window())
            window->Groups().ReloadGroupTree();
    }
    void RecentDatabasesChanged() override
    {
        if (MainWindow* window = Window())
            window->File().FillRecentList();
    }
    // The leading colons here and in the next method are needed: without them the name would find
    // this member function, which would call itself without end.
    void ShowSplashScreen() override { ::ShowSplashScreen(); }
    void ShowOptionsDialog(int pageIndex, bool onlyThatPage) override { ::ShowOptionsDialog(pageIndex, onlyThatPage); }
    void RunSetUpWizard() override { SetUpWizard(true); }
    // Shares SynchronizeWithOutlook with the timers' call in WorkWindow; the two differ only in
    // the argument, 0 here and 2 there.
    void RunContactSyncWizard() override
    {
        if (MainWindow* window = Window())
            window->State().SynchronizeWithOutlook(0);
    }
    void CheckForUpdates() override
    {
        if (MainWindow* window = Window())
            window->State().CheckForUpdates(false);
    }
    void SaveGridPositions() override
    {
        if (MainWindow* window = Window())
            window->Members().SaveGridPositions();
    }
    void RestoreGridPositions() override
    {
        if (MainWindow* window = Window())
            window->Members().RestoreGridPositions();
    }
    // Without a window there are no edits to lose, so the answer is false.
    bool MemberEditsPending() override
    {
        MainWindow* window = Window();
        return window && window->Properties().MemberEditsPending();
    }
    void SaveMemberEdits() override
    {
        if (MainWindow* window = Window())
            window->Properties().SaveMemberEdits();
    }
    void SuspendMemberGrid(bool suspended) override
    {
        if (MainWindow* window = Window())
            window->Members().Suspend(suspended, false);
    }
    int DisplayMode() override
    {
        MainWindow* window = Window();
        return window ? window->Display().GetDisplayMode() : 0;
    }
    // The grid's count is used only in a member mode with the data source attached. While
    // SetDataSourcesEnabled(false) holds the source off, the answer is 0 whatever was selected
    // before.
    int SelectedMemberCount() override
    {
        MainWindow* window = Window();
        if (!window || !IsMemberMode(window->Display().GetDisplayMode()) || !window->Members().DataSourceAttached())
            return 0;
        return window->Members().SelectionCount();
    }
    void SearchMailingList(const QString& fieldCaption, const QString& value, bool contains, bool run) override
    {
        if (MainWindow* window = Window())
            window->Search().SearchMailingList(fieldCaption, value, contains, run);
    }
    void RebuildModeTree() override
    {
        if (MainWindow* window = Window())
            window->Tree().BuildModeTree();
    }
    void ShowArchivedTasksNode() override
    {
        // The test for an open database comes first, so archived tasks are looked up only when
        // there is a database to look in; with none open the folder is hidden.
        if (MainWindow* window = Window())
            window->State().SetArchivedTasksFolderVisible(dmQV().DatabaseOpen && ArchivedSendTasksExist());
    }
    void ShowPendingDoubleOptInNode(bool shown) override
    {
        if (MainWindow* window = Window())
            window->State().SetPendingDoubleOptInFolderVisible(shown);
    }
    void FillGroupTree() override
    {
        if (MainWindow* window = Window())
            window->Groups().FillGroupTree();
    }
    void RestoreDisplayMode(const QString& mode) override
    {
        if (MainWindow* window = Window())
            window->Display().RestoreDisplayMode(mode);
    }
    void ApplyDisplayMode() override
    {
        // The restored mode has been applied already, unless there was none to restore.
        MainWindow* window = Window();
        // A negative last mode means that none has been applied yet. Call this after
        // RestoreDisplayMode; in the other order the mode would be applied twice.
        if (window && window->Display().LastAppliedMode() < 0)
            window->Display().DisplayModeChanged(false, true);
    }
    void ShowCurrentModePage() override
    {
        if (MainWindow* window = Window())
            window->Display().PostFocusModePage();
    }
    void RefreshCaption() override
    {
        if (MainWindow* window = Window())
            window->Chrome().UpdateMainCaption();
    }
    void RefreshInformation() override
    {
        if (MainWindow* window = Window())
            window->Home().UpdateInfoDisplay();
    }
    void RefreshFeatureGuide() override
    {
        if (MainWindow* window = Window())
            window->Embedded().RefreshHelpPanel();
    }
    void RefreshSevenDayStatistics() override
    {
        if (MainWindow* window = Window())
            window->Home().RefreshSevenDayStatistics();
    }
    void RefreshSearchFields() override
    {
        if (MainWindow* window = Window())
            window->Search().FillSearchFieldCombo();
    }
    void MarkCurrentMemberInGroups() override
    {
        MainWindow* window = Window();
        // Marking matters only while the group page is the current mode, so other modes skip the
        // work.
        if (window && window->Display().GetDisplayMode() == dmGroups)
            window->Groups().MarkCurrentMember();
    }
    // The small refresh leaves the page as it is and updates just the selection status and the
    // toolbar buttons; the whole one goes through UpdateDisplay.
    void RefreshDisplay(bool whole) override
    {
        MainWindow* window = Window();
        if (!window)
            return;
        if (whole) {
            window->Display().UpdateDisplay(true, false);
            return;
        }
        window->Display().UpdateSelectionStatus(-1);
        window->Actions().UpdateToolbarButtons();
    }
    void RefreshMemberTable() override
    {
        MainWindow* window = Window();
        if (!window)
            return;
        // A closed members table cannot be refreshed, so it is skipped; the selection status is
        // updated either way.
        if (Table& members = dmQV().tblMain; members.Active())
            members.Refresh();
        window->Display().UpdateSelectionStatus(-1);
    }
    void RepaintGroupTree() override
    {
        if (MainWindow* window = Window())
            window->Groups().RepaintGroupTree();
    }
    void ReselectCurrentMode() override
    {
        if (MainWindow* window = Window())
            window->Display().DisplayModeChanged(true, true);
    }
    // With no window the answer is true, whereas the other yes-or-no queries of this class answer
    // false. A caller that waits for the main window to be in front is thus not held up by its
    // absence.
    bool ActiveFormIsMainWindow() override
    {
        MainWindow* window = Window();
        return !window || window->Chrome().MainWindowActive();
    }
    void BringToFront() override
    {
        if (MainWindow* window = Window())
            window->BringToFront();
    }
    void SendToSystemTray(bool toTray) override
    {
        if (MainWindow* window = Window())
            window->Chrome().SendToSystemTray(toTray);
    }
    bool TrayIconVisible() override
    {
        MainWindow* window = Window();
        return window && window->Chrome().TrayIconVisible();
    }
    void SetCloseToTrayButtons(bool) override
    {
        // The close-to-tray command's check mark follows the setting at the next update of the commands.
        if (MainWindow* window = Window())
            window->Actions().ScheduleUpdate();
    }
    void SaveModeTreeState() override
    {
        if (MainWindow* window = Window())
            window->Tree().SaveExpandedState();
    }

private:
    /// The grid of the window, or of a page in it, that shows the table; null when none does.
    DataGrid* GridShowing(const Table& table) const
    {
        // The search covers all descendants of the window, so grids on embedded pages count too.
        // Grids are matched by the identity of the table they show, and the first match wins if
        // several show the same one.
        if (MainWindow* window = Window())
            for (DataGrid* grid : window->findChildren<DataGrid*>())
                if (grid->Cursor() == &table)
                    return grid;
        return nullptr;
    }

    GridPosition m_gridPosition;
    // The keys are compared as addresses and not followed. An entry is added by a save and leaves
    // with its restore.
    std::map<const Table*, GridPosition> m_tablePositions;
    // The number of update locks still open; the window paints only at 0.
    int m_updateLocks = 0;
};

// What the automatic work asks of the window. Requests that need no part of the window go straight
// to the program's own functions and so work without the window link.
class WorkWindow : public AutomaticWorkWindow, WindowLink {
public:
    explicit WorkWindow(MainWindow& window) : WindowLink(window) {}

    bool MemberEditInProgress() override
    {
        MainWindow* window = Window();
        return window && window->State().IsEditingMemberProperties();
    }
    void EndMemberPropertiesEdit(bool ask) override
    {
        if (MainWindow* window = Window())
            window->State().EndMemberPropertiesEdit(ask);
    }
    // The close goes through the life cycle rather than to the window's close directly, as
    // WindowView's CloseWindow does.
    void CloseMainWindow() override { LifeCycle().CloseMainWindow(); }
    void RefreshTaskAndHistoryViews() override
    {
        if (MainWindow* window = Window())
            window->Embedded().RefreshVisiblePage();
    }
    void SynchroniseOutlookContacts() override
    {
        if (MainWindow* window = Window())
            window->State().SynchronizeWithOutlook(2);
    }
    void RunRetrievalTasks() override { ::RunRetrievalTasks({}, false, {}); }
    void PerformAutomaticOptimization() override { ::PerformAutomaticOptimization(); }
};

// Spreads the state of sending over the places that show it.
class OutboxDisplay : public SendingDisplay, WindowLink {
public:
    explicit OutboxDisplay(MainWindow& window) : WindowLink(window) {}

    void ShowOutbox(const OutboxStatus& status, const QString&, const SendScan& scan) override
    {
        MainWindow* window = Window();
        if (!window)
            return;
        // One scan feeds the status bar, the home page and the mode tree in the same call, so the
        // three agree. The second parameter is not used here.
        window->Chrome().SetOutboxStatusText(status.Label);
        window->Home().ShowOutbox(status);
        window->Tree().SetTaskCounts(scan.Counts.Outbox, scan.Counts.Automated, scan.NextDeliveryText);
    }
    void RefreshTaskViews() override
    {
        MainWindow* window = Window();
        if (!window)
            return;
        // Only the visible page is refreshed; the counts in the tree are updated whichever page is
        // showing.
        window->Embedded().RefreshVisiblePage();
        window->Tree().UpdateModeTreeCounts();
    }
};

}  // namespace

namespace {

/// What the message viewer asks of the window: its member search and its mails about a sending log.
class ViewerLinks : public MessageViewerLinks {
public:
    explicit ViewerLinks(MainWindow& window) : m_window(&window) {}
    bool Provided() const override { return true; }
    bool SearchMembers(const QString& fieldCaption, const QString& value) override
    {
        if (!m_window)
            return false;
        // The search reports nothing back, so its success is read from the state it leaves: the
        // window must have turned to the search mode and the members table must hold at least one
        // record.
        m_window->Search().SearchMailingList(fieldCaption, value, true, true);
        return m_window->Display().GetDisplayMode() == dmFilterSearch && !dmQV().tblMain.IsEmpty();
    }
    void ForwardSendingLog(const QString& logFile, const QString& subject) override
    {
        if (m_window)
            m_window->Help().ForwardSendingLog(logFile, subject);
    }
    void SendSupportRequest(const QString& logFile) override
    {
        if (m_window)
            m_window->Help().SendSupportRequest(logFile);
    }

private:
    QPointer<MainWindow> m_window;
};

/// What the message windows read of the window: its display, grid and group tree, and its group choice.
class MessageWindowsOfTheWindow : public MessageWindowLinks {
public:
    explicit MessageWindowsOfTheWindow(MainWindow& window) : m_window(&window) {}
    void ConnectChooser(RecipientChooserWindow& chooser) override
    {
        // The callbacks capture this local copy of the pointer rather than the adapter itself, so
        // they stay valid if the chooser outlives the adapter, and each tests the window again
        // when called.
        const QPointer<MainWindow> window = m_window;
        chooser.Displayed = [window] { return window ? window->Home().GetDisplayedMembers() : DisplayedMembers{}; };
        chooser.GridBound = [window] { return window && window->Members().DataSourceAttached(); };
        chooser.TaggedColumnShown = [window] { return window && window->Members().CheckBoxColumnVisible(); };
        // The tree is looked up at each call and not through the window, so the chooser gets
        // whatever view is current then.
        chooser.GroupTree = []() -> const GroupTreeView* { return Instance<MainGroupTree>().View; };
    }
    bool ChoosesGroups() const override { return true; }
    bool SelectGroups(const QString& prompt) override
    {
        if (!m_window)
            return false;
        QString groups;
        m_window->Groups().GetCheckedGroupNames(groups);
        // The dialog speaks of excluding groups while the panel speaks of showing their members,
        // so the flag is turned round here: a panel that shows the members gives false.
        bool exclude = !m_window->Groups().ShowMembersOfGroups();
        // The window is tested a second time because it may be destroyed while the dialog is open.
        // Cancelling leaves the panel's choice as it was.
        if (!PromptToSelectGroups(QApplication::activeWindow(), groups, exclude, prompt) || !m_window)
            return false;
        m_window->Groups().ShowGroupMembers(groups, exclude);
        return true;
    }

private:
    QPointer<MainWindow> m_window;
};

}  // namespace

// The window must be fully made before this call, since any adapter may be called as soon as it is
// installed and reaches straight into the parts.
void ProvideMainWindowViews(MainWindow& window)
{
    Provide<MessageViewerLinks, ViewerLinks>(window);
    Provide<MainWindowView, WindowView>(window);
    Provide<AutomaticWorkWindow, WorkWindow>(window);
    Provide<SendingDisplay, OutboxDisplay>(window);
    Provide<MessageWindowLinks, MessageWindowsOfTheWindow>(window);
}

// Each interface provided above needs its default here. An interface left out would keep an
// adapter whose window is going, so a new one must be added in both functions.
void WithdrawMainWindowViews()
{
    Provide<MessageWindowLinks, NoMessageWindowLinks>();
    Provide<MessageViewerLinks, NoMessageViewerLinks>();
    Provide<MainWindowView, WindowlessView>();
    Provide<AutomaticWorkWindow, WindowlessWork>();
    Provide<SendingDisplay, NoSendingDisplay>();
}
