/*
 * Fills function slots in shared objects, so that the code holding them can call the group,
 * membership, bounce and statistics routines without naming them. ConnectGroupServices must run
 * before a slot is used; running it again just assigns the same functions. The lambdas capture
 * nothing and find their member or objects when called. Most of them narrow a routine with many
 * parameters to the few that the slot offers, so the fixed arguments are decided here.
 */
#include "members/group_services.h"

#include "database/change_reasons.h"
#include "database/data_module.h"
#include "database/record_accessors.h"
#include "database/tables/member_table.h"
#include "database/transactions.h"
#include "members/bounces.h"
#include "members/custom_fields.h"
#include "members/group_counts.h"
#include "members/history_services.h"
#include "members/member_groups.h"
#include "members/member_links.h"
#include "members/membership.h"
#include "members/membership_changes.h"
#include "members/statistics.h"
#include "platform/clock.h"
#include "platform/program_state.h"

namespace {

// The ID is read at each call. A slot therefore acts on the row where the members cursor stands at
// that moment, not on the one that was current when the slots were filled.
int CurrentMemberID()
{
    return dmQV().tblMain.Get(Member::Index);
}

void ConnectMemberLinks()
{
    MemberLinks& links = Links();
    links.GetCurrentMemberGroupIDs = [] { return GetMemberGroupIDList(CurrentMemberID()); };
    links.GetCurrentMemberGroupText = [] { return GetCurrentMemberGroupName(); };
    links.AddCurrentMemberToGroup = [](int groupId, int changeReason) {
        // The numeric reason is encoded into the insertion information, and each join through this
        // slot asks for the statistics to be updated.
        return AddUserToGroup(CurrentMemberID(), groupId,
                              {.InsertionInfo = EncodeChangeReason(changeReason), .UpdateStatistics = true});
    };
    links.SetCurrentMemberGroups = [](const QString& names, int changeReason, const QString& reasonText) {
        return SetCurrentMemberGroups(names, EncodeChangeReason(changeReason, reasonText), false, true, -1, false);
    };
    links.RemoveCurrentMemberAndSubbedGroups = [](int reason, const QString& logText, DateTime date, int historyCode,
                                                  bool statistics) {
        return RemoveCurrentMemberAndSubbedGroups(reason, logText, false, date, historyCode, statistics);
    };
    links.RemoveCurrentExampleMember = [] {
        // Calls the same routine as the slot above, but with history code -1 and statistics off.
        // It also sets the last parameter to false, which the slot above leaves at its default.
        // Now() stands inside the lambda, so it gives the time of the removal.
        return RemoveCurrentMemberAndSubbedGroups(-9, "Removal of Example Member", false, Now(), -1, false, false);
    };
    // The joins before it wrote their own history, so the recount writes a row only where the stored count was wrong.
    links.RecountMemberships = [](int memberId) {
        UpdateGroupMembershipCount(memberId, MembershipCountMode::Recount, -1, 0, {});
    };
}

void ConnectMembershipServices()
{
    MembershipServices& membership = Instance<MembershipServices>();
    membership.DeleteCustomFieldValuesOfMember = [](int memberId) { DeleteCustomFieldValuesOfMember(memberId); };
    membership.MarkAddressUndeliverable = [](const TSmtpAddress& address) {
        // The slot offers no choice of bounce kind: an address reported through it is always
        // handled as RemoveAtOnce, with the time of the call.
        return MarkAddressUndeliverable(BounceKind::RemoveAtOnce, address, Now());
    };

    HistoryServices& history = Instance<HistoryServices>();
    history.LocateMembership = [](int userId, int groupId) { return LocateMembership(userId, groupId); };
    history.AddSendingStatistic = [](int kind, int count, DateTime date) { AddSendingStatistic(kind, count, date); };
}

}  // namespace

void ConnectGroupServices()
{
    ConnectMemberLinks();
    ConnectMembershipServices();
}
