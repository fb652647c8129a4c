/*
 * Polls for the clipboard on the calling thread and answers a fixed false for remote sessions.
 */
#include "imaging/desktop_helpers.h"

#include <QGuiApplication>
#include <QThread>

bool IsRemoteSession()
{
    return false;
}

bool OpenClipboardRetry(const std::function<bool()>& attempt)
{
    const auto available = [] {
        return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QGuiApplication::clipboard();
    };
    for (int i = 0; i < 10; ++i) {
        // Ten failures block the caller for about 200 ms.
        if (attempt ? attempt() : available())
            return true;
        QThread::msleep(20);
    }
    return false;
}
