#include "ui/main/filter_panel.h"

#include "ui/main/main_window.h"

struct FilterPanel::State {};

FilterPanel::FilterPanel(MainWindow& window) : m_window(window), m_state(std::make_unique<State>()) {}
FilterPanel::~FilterPanel() = default;

void FilterPanel::Build() {}  // PENDING
QWidget* FilterPanel::Widget() const
{
    return nullptr;
}  // PENDING
QComboBox* FilterPanel::FilterCombo() const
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
void FilterPanel::UpdateCustomFilterControls() {}          // PENDING
void FilterPanel::ArrangeCustomFilterPanel() {}            // PENDING
void FilterPanel::NoteFilterDropped() {}                   // PENDING
void FilterPanel::ApplyCustomFilter() {}                   // PENDING
void FilterPanel::SelectedButtonClick() {}                 // PENDING
void FilterPanel::AllButtonClick() {}                      // PENDING
void FilterPanel::ApplyCustomFilterToAll(int /*kind*/) {}  // PENDING
