#include "members/subscribe_message.h"

#include "database/data_module.h"
#include "database/member_lookup.h"
#include "database/record_accessors.h"
#include "database/subscribe_message_file.h"
#include "database/tables/link_table.h"
#include "database/tables/member_table.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/prompts.h"
#include "foundation/shell.h"
#include "members/group_names.h"
#include "platform/program_state.h"

namespace {

constexpr char kTag[] = "HasSubscribeMessage";

/// Makes the membership of the member with the address in the group current; the reason when there is none.
void LocateMembershipOf(const TSmtpAddress& address, int groupId)
{
    if (!LookUpMemberByAddress(address, AddressMatch::EmailAndNameThenEmail, true))
        throw EError("Invalid member");
    const int memberId = dmQV().tblMain_LookUp.Get(Member::Index);
    if (!LocateMembership(memberId, groupId))
        throw EError("Locate user in group error");
}

}  // namespace

bool HasSubscribeMessage(const TSmtpAddress& address, int groupId)
{
    if (address.GetAddress().isEmpty() || groupId < 0)
        return false;
    try {
        LocateMembershipOf(address, groupId);
        const Table& links = dmQV().tblLinks;
        return !links.Get(Link::SubscribeMessageExt).isEmpty() && !links.IsNull(Link::SubscribeMessage);
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, "%s", error);
        return false;
    }
}

void ShowSubscribeMessage(const TSmtpAddress& address, int groupId)
{
    if (groupId < 0)
        return;
    try {
        if (HasSubscribeMessage(address, groupId)) {
            QString path;
            SaveSubscribeMessageToFile(dmQV().tblLinks, false, path);
            if (path.isEmpty())
                throw EError("Save Error");
            OpenDocument(path);
            return;
        }
    } catch (const std::exception& error) {
        AddToDebugLog("ShowSubscribeMessage", "%s", error);
    }
    QString groupName;
    try {
        groupName = GetGroupNameByID(groupId, true);
    } catch (const std::exception& error) {
        AddToDebugLog("ShowSubscribeMessage", "%s", error);
    }
    ShowInformation("No subscribe message is stored for the current member's subscription to the group, " + groupName +
                    ".");
}

void ShowSubscribeMessageForGroupName(const TSmtpAddress& address, const QString& groupName)
{
    ShowSubscribeMessage(address, GetGroupIDByName(groupName, false, true, false));
}
