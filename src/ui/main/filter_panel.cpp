#include "ui/main/filter_panel.h"

#include "ui/main/main_window.h"

FilterPanel::FilterPanel(MainWindow& window) : m_window(window) {}
FilterPanel::~FilterPanel() = default;

void FilterPanel::Build() {}  // PENDING

QWidget* FilterPanel::Widget() const
{
    return nullptr;
}  // PENDING
int FilterPanel::GetCustomFilterIndex() const
{
    return 0;
}  // PENDING
void FilterPanel::SetCustomFilterIndex(int /*index*/) {}  // PENDING
bool FilterPanel::GetCustomFilterText(QString& /*text*/)
{
    return false;
}  // PENDING
