/*
 * Turns the raw activations of a system tray icon into separate click signals, and moves the main
 * window between the screen and the tray. The icon and hint setters store their value and then go
 * through ModifyIcon, which passes the whole state on to the desktop. A click runs from Activated,
 * if need be by way of the m_clickDelay timer, to ClickTimeUp. Minimising runs from the event
 * filter on the main window to DoMinimizeToTray.
 */
#include "ui/controls/tray_icon.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QStyleHints>
#include <QWidget>

TrayIcon::TrayIcon(QObject* parent) : QSystemTrayIcon(parent)
{
    setObjectName("TrayIcon");
    m_clickDelay.setSingleShot(true);
    connect(&m_clickDelay, &QTimer::timeout, this, &TrayIcon::ClickTimeUp);
    connect(&m_cycle, &QTimer::timeout, this, [this] {
        // 1 - index swaps 0 and 1. The signal follows the switch, so it carries the index that is
        // now current.
        SetIconIndex(1 - m_iconIndex);
        Q_EMIT cycled(m_iconIndex);
    });
    connect(this, &QSystemTrayIcon::activated, this, &TrayIcon::Activated);
    connect(this, &QSystemTrayIcon::messageClicked, this, &TrayIcon::balloonClicked);
}

void TrayIcon::SetMainWindow(QWidget* window)
{
    // The old window has to lose the filter first, or its events would still arrive at
    // eventFilter.
    if (m_mainWindow)
        m_mainWindow->removeEventFilter(this);
    m_mainWindow = window;
    if (window)
        window->installEventFilter(this);
}

void TrayIcon::SetIcons(const QIcon& first, const QIcon& second)
{
    m_icons[0] = first;
    m_icons[1] = second;
    ModifyIcon();
}

void TrayIcon::SetIconIndex(int index)
{
    m_iconIndex = std::clamp(index, 0, 1);
    ModifyIcon();
}

void TrayIcon::SetCycleIcons(bool cycle, int intervalMs)
{
    // An interval of 0 or less counts as off; a QTimer at 0 ms would fire on each pass of the
    // event loop.
    if (cycle && intervalMs > 0) {
        m_cycle.start(intervalMs);
    } else {
        m_cycle.stop();
        SetIconIndex(0);
    }
}

void TrayIcon::SetHint(const QString& hint)
{
    m_hint = hint;
    ModifyIcon();
}

void TrayIcon::SetShowHint(bool show)
{
    m_showHint = show;
    ModifyIcon();
}

void TrayIcon::SetPopupMenu(QMenu* menu, bool leftPopup)
{
    m_menu = menu;
    m_leftPopup = leftPopup;
    setContextMenu(menu);
}

void TrayIcon::ModifyIcon()
{
    const QIcon& second = m_icons[1];
    // Without a second icon, index 1 still shows the first one, while m_iconIndex keeps its value.
    setIcon(m_iconIndex == 1 && !second.isNull() ? second : m_icons[0]);
    setToolTip(m_showHint ? m_hint.left(kMaxHintLength) : QString());
}

void TrayIcon::Activated(QSystemTrayIcon::ActivationReason reason)
{
    if (!m_enabled)
        return;
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        if (m_leftPopup && m_menu) {
            m_menu->popup(QCursor::pos());
            return;
        }
        // A first click may still become a double click; only a listener to that one needs to wait.
        if (isSignalConnected(QMetaMethod::fromSignal(&TrayIcon::doubleClicked))) {
            // A DoubleClick within the desktop's own double-click interval clears this flag and
            // stops the timer, so only doubleClicked goes out.
            m_clickPending = true;
            m_clickDelay.start(QGuiApplication::styleHints()->mouseDoubleClickInterval());
        } else {
            Q_EMIT clicked();
        }
        break;
    case QSystemTrayIcon::DoubleClick:
        m_clickPending = false;
        m_clickDelay.stop();
        Q_EMIT doubleClicked();
        // A menu of the right button only also runs its default action, after the listeners to
        // doubleClicked.
        if (m_menu && !m_leftPopup)
            if (QAction* fallback = m_menu->defaultAction())
                fallback->trigger();
        break;
    case QSystemTrayIcon::MiddleClick: Q_EMIT middleClicked(); break;
    default: break;
    }
}

void TrayIcon::ClickTimeUp()
{
    // The flag is cleared before the signal, so a listener that asks ClickPending already gets
    // false.
    if (std::exchange(m_clickPending, false))
        Q_EMIT clicked();
}

void TrayIcon::Startup()
{
    if (OnStartup && !OnStartup())
        HideMainForm();
    ModifyIcon();
}

void TrayIcon::ShowMainForm()
{
    if (!m_mainWindow)
        return;
    // show() alone would leave a minimised window minimised.
    if (m_mainWindow->isMinimized())
        m_mainWindow->showNormal();
    else
        m_mainWindow->show();
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
}

void TrayIcon::HideMainForm()
{
    if (!m_mainWindow)
        return;
    if (TrayAvailable())
        m_mainWindow->hide();
    else
        m_mainWindow->showMinimized();
}

void TrayIcon::DoMinimizeToTray()
{
    // Without a tray a hidden window could not be got back: it stays minimised on the task bar.
    if (!TrayAvailable())
        return;
    Q_EMIT minimizedToTray();
    HideMainForm();
    show();
}

bool TrayIcon::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_mainWindow && event->type() == QEvent::WindowStateChange && MinimizeToTray &&
        m_mainWindow->isMinimized()) {
        // Hiding the window inside its own state change confuses some window managers.
        QTimer::singleShot(0, this, [this] {
            // By the time this runs the window may be restored or destroyed, so both are asked
            // again; the QPointer turns null with its window.
            if (m_mainWindow && m_mainWindow->isMinimized())
                DoMinimizeToTray();
        });
    }
    return false;
}
