#include "members/group_services.h"

#include "database/care_services.h"
#include "database/change_reasons.h"
#include "database/data_module.h"
#include "database/record_accessors.h"
#include "database/tables/member_table.h"
#include "database/transactions.h"
#include "members/group_counts.h"
#include "members/membership.h"
#include "members/statistics.h"
#include "platform/program_state.h"

namespace {

int CurrentMemberID()
{
    return dmQV().tblMain.Get(Member::Index);
}

void ConnectCareServices()
{
    ListCareServices& care = Instance<ListCareServices>();
    care.RecountCurrentMemberGroups = [] {
        int group = -1;
        const int count = GetMemberGroupCount(CurrentMemberID(), group);
        if (count < 0)
            return;
        Table& members = dmQV().tblMain;
        members.Edit();
        members.Set(Member::GroupMembership, count);
        members.Set(Member::LastGroupJoined, group);
        members.Post();
    };
    care.DeleteCurrentMemberRecord = [](int historyCode, int removedKind, const QString& detail,
                                        bool addToRemovedList) {
        DeleteCurrentMemberRecord(historyCode, removedKind, detail, {}, {}, addToRemovedList);
    };
    care.AddUserToGroup = [](int memberId, int groupId, const QString& insertionInfo) {
        return AddUserToGroup(memberId, groupId, {.InsertionInfo = insertionInfo});
    };
    care.UpdateMembershipCountsForAllGroups = [] { return UpdateMembershipCountsForAllGroups(); };
    care.CheckStatisticsDayChange = [] { CheckStatisticsDayChange(); };
}

}  // namespace

void ConnectGroupServices()
{
    ConnectCareServices();
}
