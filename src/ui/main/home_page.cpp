#include "ui/main/home_page.h"

#include "ui/main/main_window.h"

HomePage::HomePage(MainWindow& window) : m_window(window) {}
HomePage::~HomePage() = default;

void HomePage::Build() {}  // PENDING

QWidget* HomePage::Widget() const
{
    return nullptr;
}  // PENDING
void HomePage::UpdateInfoDisplay() {}          // PENDING
void HomePage::ClearInfoDisplay() {}           // PENDING
void HomePage::RefreshSevenDayStatistics() {}  // PENDING
