#pragma once

#include <QString>

class MainWindow;

/// The window's caption, the status bar and the tray icon.
class WindowChrome {
public:
    explicit WindowChrome(MainWindow& window);
    ~WindowChrome();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    void SetStatusText(const QString& text);
    void SetStatusProgressText(const QString& text);
    void SetOutboxStatusText(const QString& text);
    void UpdateMainCaption();
    void UpdateStatusBar();
    void SendToSystemTray(bool toTray);
    bool MainWindowActive() const;
    bool TrayIconVisible() const;

private:
    MainWindow& m_window;
};
