#include "ui/main/search_panel.h"

#include "ui/main/main_window.h"

SearchPanel::SearchPanel(MainWindow& window) : m_window(window) {}
SearchPanel::~SearchPanel() = default;

void SearchPanel::Build() {}  // PENDING

QWidget* SearchPanel::Widget() const
{
    return nullptr;
}  // PENDING
void SearchPanel::SetSearchCancelled(bool /*cancelled*/, bool /*enableSearch*/) {}  // PENDING
bool SearchPanel::CanSearch() const
{
    return false;
}  // PENDING
void SearchPanel::ExecuteSearch() {}  // PENDING
QString SearchPanel::SearchFieldCaption() const
{
    return {};
}  // PENDING
void SearchPanel::SelectSearchField(const QString& /*caption*/) {}  // PENDING
void SearchPanel::ApplySearchFilter() {}                            // PENDING
void SearchPanel::CollectWindowState() {}                           // PENDING
