#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class FormPlacement;
class MainWindow;
class QLabel;
class QMenu;
class QStatusBar;
class TrayIcon;

/// What the caption is made of for the current display mode.
struct CaptionParts {
    int Mode = 0;
    /// The title of the mode's embedded page (the sending tasks, the visible history tab, the statistics page) or
    /// of the feature guide; empty while the page does not exist.
    QString PageTitle;
    QString DatabaseName;
};
/// "Quorvane  - <page title>" for a mode with a page of its own, else "Quorvane  (Mailing List: <name>)".
QString MainCaptionText(const CaptionParts& parts);

/// The program's title on the task bar: it names the list only when the user has more than one.
QString ApplicationTitleText(bool databaseOpen, int recentDatabaseCount, const QString& databaseName);

/// What the status text is made of for the current display mode.
struct StatusParts {
    int Mode = 0;
    int SelectedMembers = 0;
    int SelectedTasks = 0;
    /// The history page's own status text, while the page exists.
    std::optional<QString> HistoryStatus;
    /// The last text that the program set.
    QString Remembered;
};
/// The status bar's first panel: one blank and the text of the mode, trimmed.
QString StatusBarText(const StatusParts& parts);

/// A hint longer than the width is broken into lines of at most that many characters, after a blank, a comma, a
/// hyphen or a full stop where there is one. A hint that has line breaks of its own is left as it is.
QString WrapHintText(const QString& hint, int width = 120);

/// Whether a window may go back to its stored placement: not in safe mode, so that a window that was placed off the
/// screen comes up where the user can see it. The placement of every window asks this.
bool AllowPlacementRestore();

/// The window's caption, the status bar and the tray icon.
class WindowChrome : public QObject {
public:
    explicit WindowChrome(MainWindow& window);
    ~WindowChrome() override;

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    void UpdateMainCaption();
    QString GetApplicationTitle() const;
    void RestoreApplicationTitle();
    /// The main window's title on the desktop: its caption, and the program's title while it differs.
    void ShowProgramTitle();

    /// Remembers the text and shows it, unless the mode shows a selection of its own.
    void SetStatusText(const QString& text);
    void UpdateStatusBar();
    /// A passing text of a long step in the first panel; empty brings back the remembered status text.
    void SetStatusProgressText(const QString& text);
    /// The next delivery, in the last panel.
    void SetOutboxStatusText(const QString& text);
    void ShowOutboxStatusText(bool show);

    /// Hides the window in the tray, or brings it back from there.
    void SendToSystemTray(bool toTray);
    bool TrayIconVisible() const;
    /// The tray's "Open Quorvane" and double click: the window comes back, and so does a retrieval window that
    /// went away with it.
    void OpenFromTray();
    /// Alternates the tray's icons while work runs in the background.
    void SetTrayIconCycling(bool cycle);

    /// Whether the main window counts as the one the user works in, so that automatic work may run.
    bool MainWindowActive() const;

    QStatusBar* StatusBar() const { return m_statusBar; }
    TrayIcon* Tray() const { return m_tray; }
    FormPlacement* Placement() const { return m_placement; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildTray();
    void ReplaceInTrayMenu(const QString& actionName, const QString& itemName, const QString& caption);
    void ApplicationActivated();
    bool ShowPanelHint(QObject* panel, class QHelpEvent* event);
    bool ShowWrappedHint(QWidget* widget, class QHelpEvent* event);

    MainWindow& m_window;
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_statusPanel = nullptr;
    QLabel* m_outboxPanel = nullptr;
    QPointer<QWidget> m_progressPanel;
    TrayIcon* m_tray = nullptr;
    QPointer<QMenu> m_trayMenu;
    FormPlacement* m_placement = nullptr;

    QString m_statusText;
    QString m_outboxText;
    /// The retrieval window went out of sight with the main window, and comes back with it.
    bool m_retrievalHiddenInTray = false;
};
