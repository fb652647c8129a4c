#pragma once

#include "ui/main/display_mode.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class DataGrid;
class MainWindow;

// The pages of the sending-task, history and statistics modes are windows of their own (ui/sending, ui/history,
// ui/statistics), which ConnectWindows provides. Each is reached through its interface here, Instance<...>(), which
// also carries out the window's commands on the page; until one is provided (Provided() true) its modes have no node
// in the mode tree and its commands are hidden. The history and statistics pages, once
// made, stay with their choices until the window goes; the sending-task page is made again for each visit.

class NoSendingTasksPage;

/// The sending-task grid of Outbox, Completed Tasks, Automated Emails and Archived Tasks, which carries out the
/// commands of the main window's task actions. The grid (ui/sending) implements it; until it is provided,
/// NoSendingTasksPage stands in.
class SendingTasksPage {
public:
    using Standby = NoSendingTasksPage;

    virtual ~SendingTasksPage() = default;
    virtual bool Provided() const = 0;
    /// Makes the page's widget; the window puts it into the Sending Tasks page and deletes it when the modes are left.
    virtual QWidget* Create(QWidget* parent) = 0;
    /// The display mode changed, to one of the page's or away from them.
    virtual void ModeChanged(int mode) = 0;
    virtual void Refresh() = 0;
    /// The grid shows its "group by" panel as the member grid does.
    virtual void SetGroupByPanelShown(bool shown) = 0;
    virtual void FocusFirstTask() = 0;
    virtual QString StatusText() = 0;
    virtual DataGrid* ActiveGrid() = 0;
    /// The window's caption while the page shows.
    virtual QString Title() = 0;
    virtual int SelectedTaskCount() = 0;

    // The commands, each on the page while it is made.
    /// 0 the task's properties, 1 its schedule, 2 its message, 3 its properties for printing.
    virtual void OpenSelectedTask(int page) = 0;
    /// 0 send now, 1 send to all recipients, 2 pause, 4 restart.
    virtual void PerformTaskAction(int action) = 0;
    virtual void PauseAllSending() = 0;
    virtual void DeleteSelectedTasks() = 0;
    virtual void ArchiveSelectedTasks() = 0;
    virtual void UnarchiveSelectedTasks() = 0;
    virtual void ExportTasksToCSV() = 0;
    /// Sets the task commands' states for the selected task; runs with every update of the commands.
    virtual void UpdateTaskActions() = 0;
    /// Copies the selected tasks' recipients to the clipboard.
    virtual void CopySelectedTaskRecipients() = 0;
    /// The grid's search: opens the task that the text finds; false when none.
    virtual bool OpenTaskByText(const QString& text) = 0;
};

/// No sending-task page: its modes have no node, and its commands are not offered and do nothing.
class NoSendingTasksPage : public SendingTasksPage {
public:
    bool Provided() const override { return false; }
    QWidget* Create(QWidget*) override { return nullptr; }
    void ModeChanged(int) override {}
    void Refresh() override {}
    void SetGroupByPanelShown(bool) override {}
    void FocusFirstTask() override {}
    QString StatusText() override { return {}; }
    DataGrid* ActiveGrid() override { return nullptr; }
    QString Title() override { return {}; }
    int SelectedTaskCount() override { return 0; }
    void OpenSelectedTask(int) override {}
    void PerformTaskAction(int) override {}
    void PauseAllSending() override {}
    void DeleteSelectedTasks() override {}
    void ArchiveSelectedTasks() override {}
    void UnarchiveSelectedTasks() override {}
    void ExportTasksToCSV() override {}
    void UpdateTaskActions() override {}
    void CopySelectedTaskRecipients() override {}
    bool OpenTaskByText(const QString&) override { return false; }
};

class NoHistoryPage;

/// The history page: its six tabs are the history modes, from Processing Errors to Mailing List History, and it
/// carries out the commands of the main window's history actions on the grid of its visible tab. The history page
/// (ui/history) implements it; until it is provided, NoHistoryPage stands in.
class HistoryPage {
public:
    using Standby = NoHistoryPage;

    virtual ~HistoryPage() = default;
    virtual bool Provided() const = 0;
    /// Makes the page's widget; the window keeps it, hidden while other modes show, until the window goes.
    virtual QWidget* Create(QWidget* parent) = 0;
    virtual void ShowTab(int tab) = 0;
    /// The grids of the log tables (history, sent log, pending, errors, removed) follow their cursors; they are
    /// held while the page shows its own, and let go again when it is left.
    virtual void SetDataSourcesEnabled(bool enabled) = 0;
    /// The history modes are left: a search in progress stops.
    virtual void Left() = 0;
    /// The visible tab shows a grid, not a message.
    virtual bool ShowsGrid() const = 0;
    virtual void ReloadVisibleTab() = 0;
    virtual void Refresh() = 0;
    virtual QString StatusText() = 0;
    virtual DataGrid* ActiveGrid() = 0;
    /// The visible tab's title, for the window's caption.
    virtual QString Title() = 0;
    /// A grid by its name: "dxgErrors", "dxgDoubleOpt", "dxgVacation", "dxgRemovals", "dxgSendLog", "dxgHistory".
    virtual DataGrid* Grid(const QString& name) = 0;
    /// The pending tab shows the double opt-in requests, not the vacations.
    virtual bool PendingTabShowsDoubleOptIns() = 0;

    // The commands, each on the page once it is made.
    virtual void ReprocessErroneousEntry() = 0;
    virtual void ReprocessSelectedErrors() = 0;
    virtual void AddSelectedErrorsToUnsubscribers() = 0;
    /// resend: send the confirmation requests again instead of confirming the entries.
    virtual void ProcessDoubleOptRecords(bool resend) = 0;
    virtual void EditDoubleOptRecipient() = 0;
    /// 0 adds the members back, 1 removes them again from their groups, 2 removes them from all groups.
    virtual void ReprocessRemovedMembers(int how) = 0;
    virtual void ShowRemovalDetails() = 0;
    /// The recipients of the selected sent message, or its responders, as the search shows them under the caption;
    /// true when it found members.
    virtual bool FindSendTaskRecipients(const QString& caption) = 0;
    virtual void ViewHistoryEntry() = 0;
    virtual void EditHistoryEntry() = 0;
    virtual void ViewMessage() = 0;
    virtual void CopySelectedToClipboard(bool addressesOnly) = 0;
    virtual void ClearSelectedRecords() = 0;
    virtual void PreviousLogMonth() = 0;
    virtual void NextLogMonth() = 0;
    virtual void DisableVacationOfSelected() = 0;
    virtual void SetVacationExpiryOfSelected() = 0;
    virtual void ImportHistory() = 0;
    virtual void ImportUnsubscribers() = 0;
    virtual void ImportUndeliverableAddresses() = 0;
    virtual void ImportVacationAddresses() = 0;
    virtual void ExportActivePage() = 0;
    virtual void PrintActiveGrid() = 0;
    /// Sets the History page's caption and the history commands for the visible tab; runs with every update of the
    /// commands, so it reads the record count it keeps, renewed after a write or a filter change, and never counts.
    virtual void UpdateActions() = 0;
};

/// No history page: its modes have no node, and its commands are not offered and do nothing.
class NoHistoryPage : public HistoryPage {
public:
    bool Provided() const override { return false; }
    QWidget* Create(QWidget*) override { return nullptr; }
    void ShowTab(int) override {}
    void SetDataSourcesEnabled(bool) override {}
    void Left() override {}
    bool ShowsGrid() const override { return false; }
    void ReloadVisibleTab() override {}
    void Refresh() override {}
    QString StatusText() override { return {}; }
    DataGrid* ActiveGrid() override { return nullptr; }
    QString Title() override { return {}; }
    DataGrid* Grid(const QString&) override { return nullptr; }
    bool PendingTabShowsDoubleOptIns() override { return false; }
    void ReprocessErroneousEntry() override {}
    void ReprocessSelectedErrors() override {}
    void AddSelectedErrorsToUnsubscribers() override {}
    void ProcessDoubleOptRecords(bool) override {}
    void EditDoubleOptRecipient() override {}
    void ReprocessRemovedMembers(int) override {}
    void ShowRemovalDetails() override {}
    bool FindSendTaskRecipients(const QString&) override { return false; }
    void ViewHistoryEntry() override {}
    void EditHistoryEntry() override {}
    void ViewMessage() override {}
    void CopySelectedToClipboard(bool) override {}
    void ClearSelectedRecords() override {}
    void PreviousLogMonth() override {}
    void NextLogMonth() override {}
    void DisableVacationOfSelected() override {}
    void SetVacationExpiryOfSelected() override {}
    void ImportHistory() override {}
    void ImportUnsubscribers() override {}
    void ImportUndeliverableAddresses() override {}
    void ImportVacationAddresses() override {}
    void ExportActivePage() override {}
    void PrintActiveGrid() override {}
    void UpdateActions() override {}
};

class NoStatisticsPage;

/// The statistics page: its views are the statistics modes, and it carries out the commands of the main window's
/// statistics actions, menus and shortcuts. The statistics page (ui/statistics) implements it; until it is provided,
/// NoStatisticsPage stands in.
class StatisticsPage {
public:
    using Standby = NoStatisticsPage;

    virtual ~StatisticsPage() = default;
    virtual bool Provided() const = 0;
    /// Makes the page's widget; the window keeps it, hidden while other modes show, until the window goes.
    virtual QWidget* Create(QWidget* parent) = 0;
    virtual void ShowView(int view) = 0;
    /// The first rows of the group grid and of the group-activity grid become current.
    virtual void FocusFirstNodes() = 0;
    virtual void Refresh() = 0;
    virtual DataGrid* ActiveGrid() = 0;
    /// The current view's title, for the window's caption.
    virtual QString Title() = 0;

    // The commands, each on the page once it is made.
    virtual void ToggleShowResponses() = 0;
    virtual void ToggleShowBounces() = 0;
    virtual void ToggleShowDeletes() = 0;
    virtual void ToggleLegend() = 0;
    virtual void ToggleStackColumns() = 0;
    virtual void ToggleRotateLabels() = 0;
    virtual void ShiftChartPeriod(bool forward) = 0;
    /// Shows the page again; it reads the Hide Empty check mark.
    virtual void RefreshPage() = 0;
    virtual void ExportCurrentPage() = 0;
    virtual void PrintCurrentPage() = 0;
    virtual void SetChartStyle(int style) = 0;
    virtual void SetTimeScale(int scale) = 0;
    /// Copies the chart that shows to the clipboard.
    virtual void CopyChart() = 0;
    /// The group of the group detail view's grid; empty when none is current.
    virtual QString CurrentGroupName() = 0;
    /// Reads the group detail view's grid again.
    virtual void RefreshGroupGrid() = 0;
};

/// No statistics page: its modes have no node, and its commands are not offered and do nothing.
class NoStatisticsPage : public StatisticsPage {
public:
    bool Provided() const override { return false; }
    QWidget* Create(QWidget*) override { return nullptr; }
    void ShowView(int) override {}
    void FocusFirstNodes() override {}
    void Refresh() override {}
    DataGrid* ActiveGrid() override { return nullptr; }
    QString Title() override { return {}; }
    void ToggleShowResponses() override {}
    void ToggleShowBounces() override {}
    void ToggleShowDeletes() override {}
    void ToggleLegend() override {}
    void ToggleStackColumns() override {}
    void ToggleRotateLabels() override {}
    void ShiftChartPeriod(bool) override {}
    void RefreshPage() override {}
    void ExportCurrentPage() override {}
    void PrintCurrentPage() override {}
    void SetChartStyle(int) override {}
    void SetTimeScale(int) override {}
    void CopyChart() override {}
    QString CurrentGroupName() override { return {}; }
    void RefreshGroupGrid() override {}
};

/// The tab of the history page that a history mode shows; -1 for other modes.
constexpr int HistoryTabOfMode(int mode)
{
    return IsHistoryMode(mode) ? mode - dmProcessingErrors : -1;
}
/// The view of the statistics page that a statistics mode shows; -1 for other modes.
int StatisticsViewOfMode(int mode);
/// The section of the feature guide that a parent mode shows; -1 for other modes.
int GuideSectionOfMode(int mode);

/// The pages of the sending-task, history, statistics and feature-guide modes, made when their mode is first shown.
class EmbeddedPages {
public:
    explicit EmbeddedPages(MainWindow& window);
    ~EmbeddedPages();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    void ShowHelpPanel(bool show);
    bool HelpPanelShown() const { return m_helpShown; }
    void ShowSendingTasksPanel(bool show);
    void ShowHistoryLogsPanel(int mode);
    void ShowStatisticsPanel(int mode);
    void RefreshHelpPanel();
    /// The mode's page is there to show: false for the modes of a page that no later work provides yet.
    bool ModeAvailable(int mode) const;

    /// The pages made so far; null while not made.
    QWidget* SendingTasksWidget() const { return m_sendingTasks; }
    QWidget* HistoryWidget() const { return m_history; }
    QWidget* StatisticsWidget() const { return m_statistics; }
    /// The grid that the page of the mode shows, when that page is made.
    DataGrid* ActiveGrid(int mode) const;
    /// The status text that the sending-task or history page gives for its mode.
    QString StatusText(int mode) const;
    /// Refreshes the page that the current mode shows: the sending tasks, the history or the statistics.
    void RefreshVisiblePage();

private:
    QWidget* Embed(QWidget* page, QWidget* widget);

    MainWindow& m_window;
    QPointer<QWidget> m_sendingTasks;
    QPointer<QWidget> m_history;
    QPointer<QWidget> m_statistics;
    bool m_helpShown = false;
    bool m_historyEntered = false;
};
