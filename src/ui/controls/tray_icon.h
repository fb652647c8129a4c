#pragma once

#include <QIcon>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

#include <functional>

class QMenu;
class QWidget;

/// The program's icon in the desktop's notification area. It tells a single click from a double click, can
/// alternate between two icons, and can put the main window away in the tray when it is minimised. On a desktop
/// without a tray the main window is only ever minimised, never hidden, so that the user can always get it back.
class TrayIcon : public QSystemTrayIcon {
    Q_OBJECT

public:
    /// The tip shows this many characters of the hint at most.
    static constexpr int kMaxHintLength = 127;

    explicit TrayIcon(QObject* parent = nullptr);

    /// The window that the tray hides and shows; it is watched for being minimised.
    void SetMainWindow(QWidget* window);

    void SetIcons(const QIcon& first, const QIcon& second = {});
    /// 0 shows the first icon, 1 the second; other values are taken as the nearer of these.
    void SetIconIndex(int index);
    int IconIndex() const { return m_iconIndex; }
    /// A click waits to be told from a double click.
    bool ClickPending() const { return m_clickPending; }
    /// Alternates the icons every interval; off goes back to the first icon.
    void SetCycleIcons(bool cycle, int intervalMs);

    void SetHint(const QString& hint);
    void SetShowHint(bool show);
    /// While disabled the icon reports no clicks.
    void SetEnabled(bool enabled) { m_enabled = enabled; }

    /// The menu of the right button, and with leftPopup also of the left one.
    void SetPopupMenu(QMenu* menu, bool leftPopup = false);

    /// Minimising the main window hides it and shows the icon, where the desktop has a tray.
    bool MinimizeToTray = false;
    /// Asked once by Startup; false keeps the main window hidden.
    std::function<bool()> OnStartup;

    /// Applies the start-up question; called once the main window is set up.
    void Startup();
    void ShowMainForm();
    /// Hides the main window in the tray, or minimises it where there is none.
    void HideMainForm();

    /// Whether the desktop has a notification area. A test may say that it has none.
    std::function<bool()> TrayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };

Q_SIGNALS:
    /// A single click; when something listens to doubleClicked, only after the double-click time has passed
    /// without a second click.
    void clicked();
    void doubleClicked();
    void middleClicked();
    void cycled(int nextIndex);
    void minimizedToTray();
    void balloonClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Activated(QSystemTrayIcon::ActivationReason reason);
    void ClickTimeUp();
    void ModifyIcon();
    void DoMinimizeToTray();

    QIcon m_icons[2];
    int m_iconIndex = 0;
    QString m_hint;
    bool m_showHint = true;
    bool m_enabled = true;
    bool m_leftPopup = false;
    bool m_clickPending = false;
    QPointer<QMenu> m_menu;
    QPointer<QWidget> m_mainWindow;
    QTimer m_clickDelay;
    QTimer m_cycle;
};
