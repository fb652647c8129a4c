#pragma once

#include <QString>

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

private:
    MainWindow& m_window;
};
