#include "ui/main/embedded_pages.h"

#include "ui/main/main_window.h"

EmbeddedPages::EmbeddedPages(MainWindow& window) : m_window(window) {}
EmbeddedPages::~EmbeddedPages() = default;

void EmbeddedPages::Build() {}  // PENDING

void EmbeddedPages::ShowHelpPanel(bool /*show*/) {}          // PENDING
void EmbeddedPages::ShowSendingTasksPanel(bool /*show*/) {}  // PENDING
void EmbeddedPages::ShowHistoryLogsPanel(int /*mode*/) {}    // PENDING
void EmbeddedPages::ShowStatisticsPanel(int /*mode*/) {}     // PENDING
void EmbeddedPages::RefreshHelpPanel() {}                    // PENDING
bool EmbeddedPages::ModeAvailable(int /*mode*/) const
{
    return true;
}  // PENDING
QString EmbeddedPages::PageTitle(int /*mode*/) const
{
    return {};
}  // PENDING
int EmbeddedPages::SelectedTaskCount() const
{
    return 0;
}  // PENDING
std::optional<QString> EmbeddedPages::HistoryStatusText() const
{
    return std::nullopt;
}  // PENDING
DataGrid* EmbeddedPages::HistoryGrid(const QString& /*name*/) const
{
    return nullptr;
}  // PENDING
bool EmbeddedPages::PendingTabShowsDoubleOptIns() const
{
    return false;
}  // PENDING
