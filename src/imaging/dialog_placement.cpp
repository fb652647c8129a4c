/*
 * Hands the window to the caller's placement if there is one, else positions it on a chosen
 * screen.
 */
#include "imaging/dialog_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

void PlaceDialogOnMonitor(QWindow* window, const DialogPlacement& placement)
{
    if (placement) {
        placement(window);
        return;
    }
    if (!window)
        return;
    QScreen* screen = nullptr;
    // The dialog itself does not count as the active window.
    if (QWindow* active = QGuiApplication::focusWindow(); active && active != window)
        screen = active->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect monitor = screen->geometry();
    const QSize size = window->frameGeometry().size();
    // A 600 x 300 frame on a 1920 x 1080 monitor at 0, 0 goes to 660, 260.
    window->setFramePosition({monitor.left() + (monitor.width() - size.width()) / 2,
                              monitor.top() + (monitor.height() - size.height()) / 3});
}
