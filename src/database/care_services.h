#pragma once

#include "foundation/errors.h"

#include <QString>
#include <QStringList>

#include <functional>

/// What the keeping of a list (archives, recounts, orphan checks) needs of the member and group routines. Each slot
/// is connected at start-up; an unconnected slot raises, so that a half-connected program stops before it changes
/// anything.
struct ListCareServices {
    // Members, on the current row of the members cursor.

    /// Recounts the member's groups into GroupMembership and LastGroupJoined, without history.
    std::function<void()> RecountCurrentMemberGroups;
    /// Deletes the member, with its custom-field values and pending rows, and writes the history row.
    std::function<void(int historyCode, int removedKind, const QString& detail, bool addToRemovedList)>
        DeleteCurrentMemberRecord;

    // Groups and memberships.

    /// 0 added, 1 the member was in the group already, 2 error.
    std::function<int(int memberId, int groupId, const QString& insertionInfo)> AddUserToGroup;
    /// False when the user cancelled.
    std::function<bool()> UpdateMembershipCountsForAllGroups;
    /// Writes the pending statistics when the day has changed.
    std::function<void()> CheckStatisticsDayChange;
};

/// The slot's answer; an unconnected slot raises EError naming it.
template <class Result, class... Params, class... Args>
Result CallCareService(const std::function<Result(Params...)>& slot, const char* name, Args&&... args)
{
    if (!slot)
        throw EError(QString("The routine %1 is not available").arg(QString::fromLatin1(name)));
    return slot(std::forward<Args>(args)...);
}
