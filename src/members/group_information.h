#pragma once

#include "members/statistics.h"
#include "platform/date_time.h"

#include <QString>

/// What the group tree, the group hints and the group cloud show of a group.
struct TGroupDisplayInfo {
    qint32 MemberCount = 0;
    /// The state icon: 99 locked, 161 no members or no such group, 162 no join for more than three years, 97 for
    /// more than one, else 95. -1 while the record is not filled.
    qint32 ImageIndex = -1;
    TStatisticCounts Counts;
    DateTime LastJoinDate;

    void Init() { *this = TGroupDisplayInfo(); }
};

/// The cached information of a group, read from the list when it is not cached.
TGroupDisplayInfo GetGroupDisplayInfo(const QString& groupName);
/// The information read from the list; false on an error, with what was read so far.
bool GetLiveGroupDisplayInfo(const QString& groupName, TGroupDisplayInfo& info);
void SetGroupDisplayInfo(const QString& groupName, const TGroupDisplayInfo& info);
/// Marks a group's information for reading again; whenever a group changes or its memberships do.
void InvalidateGroupDisplayInfo(const QString& groupName);
/// Forgets every group's information and closes the grouped statistics query; when a list is opened.
void ClearGroupInformationCache();

/// The hint of a group.
QString GetGroupDisplayText(const QString& groupName);
/// The icon of a group's recent movement; 9999 for none.
int GetGroupMovementImageIndex(const TGroupDisplayInfo& info);
