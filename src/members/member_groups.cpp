/*
 * Finds a member's groups by querying qvn_link for group IDs and then turning these into names
 * through the group name lookup. A call starts from a member ID, from the current row of tblMain,
 * or from an address looked up through tblMain_LookUp, and ends in the same ID query. The
 * functions that start from an address, and the one for the current member's name, catch errors
 * and answer empty or false; the others let them through.
 */
#include "members/member_groups.h"

#include "database/data_module.h"
#include "database/tables/member_table.h"
#include "foundation/debug_log.h"
#include "members/group_names.h"

namespace {

/// The first column of a statement's rows as numbers. The rows are joined by the engine into one text, so that the
/// statement needs no cursor of its own.
QList<int> IdsOfRows(const QString& sql, const QList<Value>& values)
{
    // The inner statement must name its column x. Rows 4, 9 and 2 arrive as "4,9,2"; no rows give
    // an empty text, which SkipEmptyParts turns into an empty list, not a single 0.
    QList<int> ids;
    Database& database = dmQV().DBQV;
    if (!database.IsOpen())
        return ids;
    const QString joined = database.QueryValue("SELECT group_concat(x, ',') FROM (" + sql + ")", values).AsString();
    for (const QString& item : joined.split(',', Qt::SkipEmptyParts))
        ids << item.toInt();
    return ids;
}

int CurrentMemberID()
{
    // A closed or empty cursor has no row to read, so -1 stands for no current member.
    const Table& members = dmQV().tblMain;
    return members.Active() && !members.IsEmpty() ? members.Get(Member::Index) : -1;
}

}  // namespace

QList<int> GetMemberGroupIDList(int memberId)
{
    return IdsOfRows(QStringLiteral("SELECT \"GroupID\" AS x FROM qvn_link WHERE \"UserID\" = ? ORDER BY \"Index\""),
                     {memberId});
}

QString GetMemberGroupIDs(int memberId)
{
    QStringList ids;
    for (int id : GetMemberGroupIDList(memberId))
        ids << QString::number(id);
    return ids.join(',');
}

QStringList GetMemberGroupNameList(int memberId, bool sorted)
{
    QStringList names;
    for (int id : GetMemberGroupIDList(memberId)) {
        // IDs that yield no name are dropped, so this list can be shorter than the ID list and
        // must not be matched to it by position.
        const QString name = GetGroupNameByID(id, true);
        if (!name.isEmpty())
            names << name;
    }
    if (sorted)
        names.sort(Qt::CaseInsensitive);
    return names;
}

QString GetMemberGroupNames(int memberId)
{
    return GetMemberGroupNameList(memberId).join(',');
}

QString GetCurrentMemberGroupName()
{
    try {
        const Table& members = dmQV().tblMain;
        const int id = CurrentMemberID();
        if (id < 0)
            return {};
        // With exactly one membership the name comes straight from the member row, without a query
        // on the links; an empty name falls through to the full list.
        if (members.Get(Member::GroupMembership) == 1) {
            const QString name = GetGroupNameByID(members.Get(Member::LastGroupJoined), true);
            if (!name.isEmpty())
                return name;
        }
        return GetMemberGroupNames(id);
    } catch (const std::exception& error) {
        AddToDebugLog("GetCurrentMemberGroupName", "ERROR: %s", error);
        return {};
    }
}

QString GetGroupNamesOfAddress(const QString& address)
{
    try {
        const std::optional<Value> id =
            dmQV().tblMain_LookUp.Lookup({Member::Email.Name}, {address.trimmed()}, Member::Index.Name);
        return id ? GetMemberGroupNames(id->AsInt()) : QString();
    } catch (const std::exception&) {
        return {};
    }
}

int GetFirstGroupIDOfMember(int memberId)
{
    if (!dmQV().tblLinks.Active())
        return -1;
    const QList<int> ids = IdsOfRows(
        QStringLiteral("SELECT \"GroupID\" AS x FROM qvn_link WHERE \"UserID\" = ? ORDER BY \"Index\" LIMIT 1"),
        {memberId});
    return ids.isEmpty() ? -1 : ids.first();
}

int GetFirstGroupIDOfCurrentMember()
{
    return GetFirstGroupIDOfMember(CurrentMemberID());
}

bool IsAddressInGroup(const QString& address, const QString& group)
{
    try {
        const std::optional<Value> id =
            dmQV().tblMain_LookUp.Lookup({Member::Email.Name}, {address.trimmed()}, Member::Index.Name);
        if (!id)
            return false;
        // This test comes after the address lookup, so an unknown address is in no group, not even
        // in all groups.
        if (IsAllGroupsName(group, false))
            return true;
        const int groupId = GetGroupIDByName(group, false, true, false);
        if (groupId < 0)
            return false;
        // Only whether a row exists matters, hence the constant 1.
        return !IdsOfRows(QStringLiteral("SELECT 1 AS x FROM qvn_link WHERE \"UserID\" = ? AND \"GroupID\" = ?"),
                          {id->AsInt(), groupId})
                    .isEmpty();
    } catch (const std::exception&) {
        return false;
    }
}
