#include "ui/main/quick_access_toolbar.h"

#include "ui/main/main_window.h"

QuickAccessToolbar::QuickAccessToolbar(MainWindow& window) : m_window(window) {}
QuickAccessToolbar::~QuickAccessToolbar() = default;

void QuickAccessToolbar::Build() {}  // PENDING

void QuickAccessToolbar::UpdateQuickButtons() {}  // PENDING
