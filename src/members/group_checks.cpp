/*
 * Tells whether a group exists: a negative ID or an empty name means none, and the deleted mark is
 * tested after that.
 */
#include "members/group_checks.h"

#include "members/group_names.h"

bool GroupExists(const QString& name, bool allowDeleted)
{
    const int groupId = GetGroupIDByName(name, false, false, allowDeleted);
    return groupId >= 0 && (allowDeleted || !IsGroupDeleted(groupId));
}

bool GroupIDExists(int groupId, bool allowDeleted)
{
    return !GetGroupNameByID(groupId, false).isEmpty() && (allowDeleted || !IsGroupDeleted(groupId));
}
