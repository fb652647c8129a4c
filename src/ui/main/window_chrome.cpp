#include "ui/main/window_chrome.h"

#include "ui/main/main_window.h"

WindowChrome::WindowChrome(MainWindow& window) : m_window(window) {}
WindowChrome::~WindowChrome() = default;

void WindowChrome::Build() {}  // PENDING

void WindowChrome::SetStatusText(const QString& /*text*/) {}          // PENDING
void WindowChrome::SetStatusProgressText(const QString& /*text*/) {}  // PENDING
void WindowChrome::SetOutboxStatusText(const QString& /*text*/) {}    // PENDING
void WindowChrome::UpdateMainCaption() {}                             // PENDING
void WindowChrome::UpdateStatusBar() {}                               // PENDING
void WindowChrome::SendToSystemTray(bool /*toTray*/) {}               // PENDING
bool WindowChrome::MainWindowActive() const
{
    return true;
}  // PENDING
bool WindowChrome::TrayIconVisible() const
{
    return false;
}  // PENDING
