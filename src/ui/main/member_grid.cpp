#include "ui/main/member_grid.h"

#include "ui/controls/data_grid.h"
#include "ui/main/main_window.h"

struct MemberGrid::State {};

MemberGrid::MemberGrid(MainWindow& window) : m_window(window), m_state(std::make_unique<State>()) {}
MemberGrid::~MemberGrid() = default;

void MemberGrid::Build() {}  // PENDING
DataGrid* MemberGrid::Grid() const
{
    return nullptr;
}  // PENDING
QWidget* MemberGrid::DatabasePanel() const
{
    return nullptr;
}  // PENDING
QSplitter* MemberGrid::GroupSplitter() const
{
    return nullptr;
}  // PENDING
int MemberGrid::SelectionCount() const
{
    return 0;
}  // PENDING
bool MemberGrid::HasSelectedMembers(bool /*showMessage*/)
{
    return false;
}  // PENDING
bool MemberGrid::GetSelectedMemberIDs(bool /*check*/, QString& /*text*/)
{
    return false;
}  // PENDING
const MemberSelection* MemberGrid::Selection()
{
    return nullptr;
}  // PENDING
void MemberGrid::PositionDBAtNode(int /*row*/) {}  // PENDING
void MemberGrid::SelectionChanged() {}             // PENDING
void MemberGrid::CopySelRecToClipboard() {}        // PENDING
QString MemberGrid::GetMemberSummaryText(int /*row*/, bool /*withStatus*/) const
{
    return {};
}  // PENDING
void MemberGrid::SetLoadAllRecords() {}  // PENDING
bool MemberGrid::DataSourceAttached() const
{
    return false;
}  // PENDING
void MemberGrid::AttachDataSource(bool /*attached*/) {}           // PENDING
void MemberGrid::Suspend(bool /*suspended*/, bool /*redraw*/) {}  // PENDING
void MemberGrid::InvalidateCellCaches() {}                        // PENDING
void MemberGrid::GoToFirstMember() {}                             // PENDING
void MemberGrid::GoToLastMember() {}                              // PENDING
void MemberGrid::ForgetHintKey() {}                               // PENDING
bool MemberGrid::CheckBoxColumnVisible() const
{
    return false;
}  // PENDING
void MemberGrid::SetCheckBoxColumnVisible(bool /*visible*/) {}  // PENDING
void MemberGrid::ToggleMemberColumn(int /*column*/) {}          // PENDING
void MemberGrid::SetupCustomFieldColumns() {}                   // PENDING
bool MemberGrid::IsCustomFieldColumnShown(const QString& /*name*/) const
{
    return false;
}  // PENDING
void MemberGrid::RemoveCustomFieldColumn(const QString& /*name*/) {}  // PENDING
void MemberGrid::ToggleCustomFieldColumn(const QString& /*name*/) {}  // PENDING
void MemberGrid::SetAutoFitColumns(bool /*autoFit*/) {}               // PENDING
bool MemberGrid::AutoFitColumns() const
{
    return false;
}  // PENDING
void MemberGrid::SetColumnGroupingAllowed(bool /*allowed*/) {}  // PENDING
bool MemberGrid::ColumnGroupingAllowed() const
{
    return false;
}  // PENDING
void MemberGrid::ColumnClick(int /*column*/) {}         // PENDING
void MemberGrid::ClickColumnSorting(int /*column*/) {}  // PENDING
bool MemberGrid::OnlyCheckedShown() const
{
    return false;
}  // PENDING
void MemberGrid::SetOnlyCheckedShown(bool /*shown*/) {}              // PENDING
void MemberGrid::FillHeaderMenu(QMenu& /*menu*/, int /*column*/) {}  // PENDING
void MemberGrid::SaveGridPositions() {}                              // PENDING
void MemberGrid::RestoreGridPositions() {}                           // PENDING
void MemberGrid::CollectWindowState() {}                             // PENDING
