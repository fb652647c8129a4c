#pragma once

#include "foundation/errors.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

/// What the keeping of a list (repair, upgrade, copies, archives, recounts, orphan checks) needs of the data
/// module's opening, the member and group routines and the main window, which are written elsewhere. Each slot is
/// connected at start-up. The display slots do nothing while unconnected; a slot that would change data raises
/// instead, so that a half-connected program stops before it changes anything.
struct ListCareServices {
    // The data module and the main window.

    /// The name of a table file in progress texts, such as "Members Table"; unconnected, the file name itself.
    std::function<QString(const QString& tableFileName)> GetTableDisplayName;
    std::function<void()> DisableDataSources;
    std::function<void()> EnableDataSources;
    std::function<void(const QString& caption)> SetMainWindowCaption;
    /// Writes every setting and list to the settings folder, so that the files there are current.
    std::function<void()> SaveAllSettings;
    /// Stores the unfiltered member and membership row counts of the open list, and whether it is still new (no
    /// value: unchanged).
    std::function<void(int uniqueRecords, int dbRecords, std::optional<bool> newDatabase)> StoreRecordCounts;

    // Members, on the current row of the members cursor.

    /// Writes "Name=Value" lines as the member's custom-field values, leaving its other values alone.
    std::function<void(const QStringList& lines)> SetCustomFieldsOfCurrentMember;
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

    // The blocked list.

    /// Adds the lines of an older blocked-address file to the blocked list.
    std::function<void(const QStringList& lines)> ImportBlockedAddresses;
};

/// The slot's answer; an unconnected slot raises EError naming it.
template <class Result, class... Params, class... Args>
Result CallCareService(const std::function<Result(Params...)>& slot, const char* name, Args&&... args)
{
    if (!slot)
        throw EError(QString("The routine %1 is not available").arg(QString::fromLatin1(name)));
    return slot(std::forward<Args>(args)...);
}

/// The display name of a table file, as the progress texts show it.
QString TableDisplayName(const QString& tableFileName);
