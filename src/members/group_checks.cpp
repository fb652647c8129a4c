#include "members/group_checks.h"

#include "members/member_links.h"

bool GroupExists(const QString& name, bool allowDeleted)
{
    const int groupId = Links().GetGroupIDByName(name, false, false, allowDeleted);
    return groupId >= 0 && (allowDeleted || !Links().IsGroupDeleted(groupId));
}

bool GroupIDExists(int groupId, bool allowDeleted)
{
    return !Links().GetGroupNameByID(groupId, false).isEmpty() && (allowDeleted || !Links().IsGroupDeleted(groupId));
}
