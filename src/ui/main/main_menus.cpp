#include "ui/main/main_menus.h"

#include "ui/main/main_window.h"

MainMenus::MainMenus(MainWindow& window) : m_window(window) {}
MainMenus::~MainMenus() = default;

void MainMenus::Build() {}  // PENDING

QMenu* MainMenus::Menu(const QString& /*name*/) const
{
    return nullptr;
}  // PENDING
