#include "ui/main/display_modes.h"

#include "ui/main/main_window.h"

DisplayModes::DisplayModes(MainWindow& window) : m_window(window) {}
DisplayModes::~DisplayModes() = default;

void DisplayModes::Build() {}  // PENDING

int DisplayModes::GetDisplayMode() const
{
    return 0;
}  // PENDING
void DisplayModes::DisplayModeChanged(bool /*force*/, bool /*refresh*/) {}                         // PENDING
void DisplayModes::ShowDisplayMode(int /*mode*/) {}                                                // PENDING
void DisplayModes::SelectDisplayMode(int /*mode*/, const QString& /*extra*/, bool /*refresh*/) {}  // PENDING
QString DisplayModes::GetDisplayModeText() const
{
    return {};
}  // PENDING
void DisplayModes::RestoreDisplayMode(const QString& /*text*/) {}                        // PENDING
void DisplayModes::UpdateDisplay(bool /*keepDataSource*/, bool /*useSelectedGroup*/) {}  // PENDING
void DisplayModes::UpdateSelectionStatus(int /*groupCount*/) {}                          // PENDING
DataGrid* DisplayModes::GetActiveGrid() const
{
    return nullptr;
}  // PENDING
