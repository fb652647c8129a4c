#include "ui/main/group_panel.h"

#include "ui/main/main_window.h"

GroupPanel::GroupPanel(MainWindow& window) : m_window(window) {}
GroupPanel::~GroupPanel() = default;

void GroupPanel::Build() {}  // PENDING

QWidget* GroupPanel::Widget() const
{
    return nullptr;
}  // PENDING
TVtjvCheckTreeView* GroupPanel::TreeView() const
{
    return nullptr;
}  // PENDING
bool GroupPanel::SetGroupFilter(int& groupCount, bool /*useSelectedGroup*/)
{
    groupCount = 0;
    return true;
}  // PENDING
bool GroupPanel::ShowMembersOfGroups() const
{
    return true;
}  // PENDING
void GroupPanel::SetShowMembersOfGroups(bool /*show*/) {}  // PENDING
int GroupPanel::GetCheckedGroupNames(QString& /*names*/) const
{
    return 0;
}  // PENDING
bool GroupPanel::GroupsApplyImmediately() const
{
    return false;
}  // PENDING
void GroupPanel::ApplyPendingGroupSelection() {}  // PENDING
void GroupPanel::FillGroupTree() {}               // PENDING
