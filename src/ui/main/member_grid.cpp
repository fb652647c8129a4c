#include "ui/main/member_grid.h"

#include "ui/main/main_window.h"

MemberGrid::MemberGrid(MainWindow& window) : m_window(window) {}
MemberGrid::~MemberGrid() = default;

void MemberGrid::Build() {}  // PENDING

DataGrid* MemberGrid::Grid() const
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
void MemberGrid::SelectionChanged() {}       // PENDING
void MemberGrid::CopySelRecToClipboard() {}  // PENDING
void MemberGrid::SetLoadAllRecords() {}      // PENDING
bool MemberGrid::DataSourceAttached() const
{
    return false;
}  // PENDING
void MemberGrid::AttachDataSource(bool /*attached*/) {}  // PENDING
void MemberGrid::GoToFirstMember() {}                    // PENDING
void MemberGrid::SaveGridPositions() {}                  // PENDING
void MemberGrid::RestoreGridPositions() {}               // PENDING
void MemberGrid::SuspendGrid(bool /*suspended*/) {}      // PENDING
void MemberGrid::CollectWindowState() {}                 // PENDING
