#include "ui/main/group_panel.h"

#include "ui/main/main_window.h"

struct GroupPanel::State {};

GroupPanel::GroupPanel(MainWindow& window) : m_window(window), m_state(std::make_unique<State>()) {}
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
QComboBox* GroupPanel::ShowHideCombo() const
{
    return nullptr;
}  // PENDING
QPushButton* GroupPanel::SearchGroupsButton() const
{
    return nullptr;
}  // PENDING
bool GroupPanel::SetGroupFilter(int& /*groupCount*/, bool /*useSelectedGroup*/)
{
    return false;
}  // PENDING
bool GroupPanel::ShowMembersOfGroups() const
{
    return false;
}  // PENDING
void GroupPanel::SetShowMembersOfGroups(bool /*show*/) {}                           // PENDING
void GroupPanel::ShowGroupMembers(const QString& /*groupNames*/, bool /*hide*/) {}  // PENDING
int GroupPanel::GetCheckedGroupNames(QString& /*names*/) const
{
    return 0;
}  // PENDING
void GroupPanel::ReloadGroupTree() {}                     // PENDING
void GroupPanel::SetGroupPanelOnLeft(bool /*onLeft*/) {}  // PENDING
bool GroupPanel::GroupPanelOnLeft() const
{
    return false;
}  // PENDING
bool GroupPanel::GroupsApplyImmediately() const
{
    return false;
}  // PENDING
void GroupPanel::SetGroupsApplyImmediately(bool /*immediately*/) {}  // PENDING
bool GroupPanel::GroupTreeCascades() const
{
    return false;
}  // PENDING
void GroupPanel::SetGroupTreeCascades(bool /*cascades*/) {}  // PENDING
void GroupPanel::RepaintGroupTree() {}                       // PENDING
void GroupPanel::ApplyPendingGroupSelection() {}             // PENDING
bool GroupPanel::FilterRefreshPending() const
{
    return false;
}  // PENDING
void GroupPanel::SearchGroups(bool /*forceMarking*/) {}  // PENDING
void GroupPanel::SelectAllGroups() {}                    // PENDING
void GroupPanel::DeselectAllGroups() {}                  // PENDING
void GroupPanel::FillGroupTree() {}                      // PENDING
