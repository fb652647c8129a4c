#pragma once

#include <QString>

#include <optional>

class DataGrid;
class MainWindow;

/// The pages of the sending-task, history, statistics and feature-guide modes, made when their mode is first shown.
class EmbeddedPages {
public:
    explicit EmbeddedPages(MainWindow& window);
    ~EmbeddedPages();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    void ShowHelpPanel(bool show);
    void ShowSendingTasksPanel(bool show);
    void ShowHistoryLogsPanel(int mode);
    void ShowStatisticsPanel(int mode);
    void RefreshHelpPanel();
    bool ModeAvailable(int mode) const;

    /// The caption's title of the mode's page: the sending tasks', the visible history tab's or the statistics
    /// page's; empty while that page does not exist.
    QString PageTitle(int mode) const;
    /// The selected sending tasks; 0 without the sending-task page.
    int SelectedTaskCount() const;
    /// The history page's status text; nothing while the page does not exist.
    std::optional<QString> HistoryStatusText() const;
    /// A grid of the history page by its name ("dxgErrors", "dxgDoubleOpt", "dxgVacation", "dxgRemovals",
    /// "dxgSendLog", "dxgHistory"); none while the page does not exist.
    DataGrid* HistoryGrid(const QString& name) const;
    /// The history page's pending tab shows the double opt-in requests, not the vacations.
    bool PendingTabShowsDoubleOptIns() const;

private:
    MainWindow& m_window;
};
