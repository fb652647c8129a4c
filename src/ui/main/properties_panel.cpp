#include "ui/main/properties_panel.h"

#include "ui/main/main_window.h"

PropertiesPanel::PropertiesPanel(MainWindow& window) : m_window(window) {}
PropertiesPanel::~PropertiesPanel() = default;

void PropertiesPanel::Build() {}  // PENDING

bool PropertiesPanel::MemberPropertiesVisible() const
{
    return false;
}  // PENDING
void PropertiesPanel::SetMemberPropertiesVisible(bool /*visible*/) {}  // PENDING
bool PropertiesPanel::SendTaskPropertiesVisible() const
{
    return false;
}  // PENDING
void PropertiesPanel::SetSendTaskPropertiesVisible(bool /*visible*/) {}  // PENDING
void PropertiesPanel::UpdatePropertiesPanel() {}                         // PENDING
void PropertiesPanel::RefreshMemberProperties() {}                       // PENDING
void PropertiesPanel::RefreshSendTaskProperties() {}                     // PENDING
