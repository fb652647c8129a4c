#include "ui/main/member_action_handlers.h"

#include "ui/main/main_window.h"

MemberActions::MemberActions(MainWindow& window) : m_window(window) {}
MemberActions::~MemberActions() = default;

void MemberActions::Build() {}  // PENDING

bool MemberActions::Available(const QString&) const
{
    return false;
}  // PENDING

void MemberActions::RemoveMember() {}             // PENDING
void MemberActions::BlockMember() {}              // PENDING
void MemberActions::BlockDomain() {}              // PENDING
void MemberActions::GroupMembership() {}          // PENDING
void MemberActions::VacationModeOn() {}           // PENDING
void MemberActions::VacationModeOff() {}          // PENDING
void MemberActions::SetVacationExpiry() {}        // PENDING
void MemberActions::UpdateEmailAddress() {}       // PENDING
void MemberActions::EditMember() {}               // PENDING
void MemberActions::PrintMember() {}              // PENDING
void MemberActions::Replace() {}                  // PENDING
void MemberActions::UpdateField() {}              // PENDING
void MemberActions::FindDuplicates() {}           // PENDING
void MemberActions::EmailToSelection() {}         // PENDING
void MemberActions::SMSToSelection() {}           // PENDING
void MemberActions::NewSMS() {}                   // PENDING
void MemberActions::FindMemberInOutlook() {}      // PENDING
void MemberActions::ExportOutlookFolder() {}      // PENDING
void MemberActions::Validate() {}                 // PENDING
void MemberActions::QuickFind(const QString&) {}  // PENDING
