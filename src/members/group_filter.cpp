/*
 * Selects members by stamping a number on their rows and filtering the members cursor on that
 * number, and decides whether a sender may write to the list. A selection turns group names into
 * IDs, takes a marker that no row carries, writes it with one UPDATE and then sets the filter. The
 * last marker lives in the shared group settings, so it moves on from one selection to the next.
 * The sending checks use the look-up cursor, the memberships and the groups' own flag, and leave
 * the markers alone.
 */
#include "members/group_filter.h"

#include "database/data_module.h"
#include "database/tables/group_table.h"
#include "database/tables/link_table.h"
#include "database/tables/member_table.h"
#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "members/group_names.h"
#include "members/group_settings.h"
#include "members/group_sql.h"
#include "members/group_switches.h"
#include "members/member_groups.h"
#include "platform/program_state.h"

#include <QRandomGenerator>

namespace {

// This is 200 below the largest 32-bit int. A step adds at most 99, so a value standing at this
// limit reaches 2147483546 and does not overflow.
constexpr int kMarkerRestartAbove = 2147483447;

bool MarkerInUse(int value)
{
    return dmQV()
               .DBQV
               .QueryValue(QStringLiteral("SELECT EXISTS (SELECT 1 FROM qvn_main WHERE \"GroupHit\" = ?1) OR EXISTS "
                                          "(SELECT 1 FROM qvn_main WHERE \"SearchHit\" = ?1)"),
                           {value})
               .AsInteger() != 0;
}

/// A comma list of group IDs rebuilt from its numbers, so that nothing else reaches the statement.
QString CleanIdList(const QString& groupIds)
{
    QStringList ids;
    for (const QString& item : groupIds.split(',')) {
        bool ok = false;
        const int id = item.trimmed().toInt(&ok);
        if (ok)
            ids << QString::number(id);
    }
    // "3, x,7" gives "3,7". A list without any number gives -1, the ID that stands for no group,
    // because an empty IN () is not standard SQL.
    return ids.isEmpty() ? QStringLiteral("-1") : ids.join(',');
}

int GroupClass(const QString& name)
{
    if (GetGroupIDByName(name, false, true, false) < 0)
        return 0;
    // The look-up may have answered from its cache; read the row itself.
    return dmQV().DBQV
                   .QueryValue(QStringLiteral("SELECT \"UsersCanSendTo\" FROM qvn_grps WHERE \"Index\" = ?"),
                               {GetGroupIDByName(name, false, true, false)})
                   .AsBoolean()
               ? 2
               : 1;
}

}  // namespace

int NextGroupHitValue()
{
    // Taken by reference, so that the new marker stays in the settings for the next call.
    int& value = Instance<GroupSettings>().CurrentSearchFilterValue;
    // A marker that a row still carries from an earlier selection would let that row into the new one.
    do {
        // Past the limit the count starts over: 2147483500 is set to 1, and a step of 40 makes it
        // 41. Rows may still carry such low numbers, so the loop tests the result; with no
        // database open, the first number drawn is taken.
        if (value > kMarkerRestartAbove)
            value = 1;
        // The upper bound is exclusive, so a step is 1 to 99.
        value += QRandomGenerator::global()->bounded(1, 100);
    } while (dmQV().DBQV.IsOpen() && MarkerInUse(value));
    return value;
}

QString BuildGroupMemberUpdateSQL(const QString& field, int value, const QString& groupIds, bool notInGroups,
                                  int onlyWhereValue)
{
    // A quote inside the field name is doubled, as SQL wants it in a quoted name; otherwise it
    // would end the name early.
    const QString quotedField = '"' + QString(field).replace('"', QStringLiteral("\"\"")) + '"';
    const QString ids = CleanIdList(groupIds);
    // With 0 the statement touches just the rows whose field is 0; with -1 the condition is empty.
    const QString condition = onlyWhereValue < 0 ? QString() : Format(" AND (M2.%s=%d)", quotedField, onlyWhereValue);
    const QString members = GroupSqlTable(Member::kTable);
    const QString links = GroupSqlTable(Link::kTable);
    // The members of the groups by a sub-select, as for the others, rather than by a join of the two tables: the
    // same rows, but the statement runner finds them in the membership index alone, where the join would look up
    // every member row once more before the update reaches it.
    return Format("UPDATE %s M2 set %s=%d  WHERE (M2.\"Index\" %s (SELECT \"UserID\" FROM %s L2 WHERE "
                  "L2.\"GroupId\" IN (%s)))%s",
                  members, quotedField, value, notInGroups ? "NOT IN" : "IN", links, ids, condition);
}

int GetContactsMatchingGroup(const QString& groupIds)
{
    constexpr char kTag[] = "GetContactsMatchingGroup";
    const int value = NextGroupHitValue();
    const StatementResult result =
        RunGroupStatement({.Sql = BuildGroupMemberUpdateSQL(Member::GroupHit.Name, value, groupIds, false, -1),
                           .ProgressCaption = QStringLiteral("Filtering Members")});
    HideStatusProgress();
    if (result.Outcome == StatementOutcome::Failed) {
        AddToDebugLog(kTag, "Error: %s", result.ErrorText);
        ShowError("An error was encountered filtering your database by the specified group(s): " + result.ErrorText);
        return -1;
    }
    // A stop is the user's wish rather than an error, so no message appears. Rows that keep this
    // marker do not disturb later selections, since NextGroupHitValue passes over a number in use.
    if (result.Outcome == StatementOutcome::Stopped)
        return -1;
    // Stored after both outcome tests, so that the marker of an incomplete selection is not found
    // under these IDs.
    GroupSelectionCache().Store(groupIds, value);
    return value;
}

bool FilterTblMainByGroups(const QString& groupText, bool exclude, bool showErrors)
{
    constexpr char kTag[] = "FilterTblMainByGroups";
    AddToDebugLog(kTag, "Group: %s", groupText);
    Table& members = dmQV().tblMain;
    if (IsAllGroupsName(groupText, true)) {
        members.SetFiltered(false);
        AddToDebugLog(kTag, "Clear Filter for ALL");
        return true;
    }
    // An unknown single name arrives as a negative ID, which the statement accepts as a number but
    // which gives no member the marker.
    const QString ids = groupText.contains(',') ? GroupNamesToIDs(groupText, showErrors, 0, false)
                                                : QString::number(GetGroupIDByName(groupText, showErrors, true, false));
    const int value = GetContactsMatchingGroup(ids);
    if (value == -1) {
        AddToDebugLog(kTag, "ERROR: iNewFilterVal=-1");
        return false;
    }
    // The marking went past this cursor as a separate statement, so the rows are read again before
    // the filter compares GroupHit.
    members.Refresh();
    // Marker 57 gives "GroupHit"=57, or "GroupHit"<>57 when excluding.
    const QString filter = Format(exclude ? "%s<>%d" : "%s=%d", "\"GroupHit\"", value);
    members.SetFilter(filter);
    AddToDebugLog(kTag, "Set Filter=%s", filter);
    members.SetFiltered(true);
    AddToDebugLog(kTag, "RecordCount=%d", members.RecordCount());
    return true;
}

void LogForwardingRights(const QString& target, int rights)
{
    AddToDebugLog("MemberCanSend", "Who can forward to %s: %d", target, rights);
    // The value is reported but not changed. MemberCanSend calls this before it puts 2 in its
    // place, so the log shows the number as it was set.
    if (rights > 4 || rights < 0)
        AddToDebugLog("MemberCanSend", "Who can forward ERROR");
}

bool MemberCanSendUnder(const MemberSendingRules& rules, const TSmtpAddress& sender, const QString& target)
{
    constexpr char kTag[] = "MemberCanSend";
    const QString address = sender.GetAddress();
    // Tested before the address, so that a message without a sender address passes when anyone may
    // send.
    if (rules.ForwardingRights == 0)
        return true;
    if (address.isEmpty())
        return false;
    switch (rules.ForwardingRights) {
    case 1:
    case 2: {
        Table& lookUp = dmQV().tblMain_LookUp;
        if (!lookUp.Locate({Member::Email.Name}, {address})) {
            // A filter can hide a member who exists, so a miss is final at once only when no
            // filter is on. Otherwise the filter is dropped for a second search, and it stays off
            // afterwards.
            if (!lookUp.Filtered())
                return false;
            lookUp.SetFiltered(false);
            if (!lookUp.Locate({Member::Email.Name}, {address}))
                return false;
        }
        bool result = lookUp.Get(Member::SendRights);
        // Rights 2 asks for membership on top of the member's own flag; a ForwardingGroup of 3
        // makes it act like rights 1.
        if (result && rules.ForwardingRights == 2 && rules.ForwardingGroup != 3)
            result = IsAddressInGroup(address, target);
        AddToDebugLog(kTag, "%s (%s): %s", lookUp.Get(Member::Email), lookUp.Get(Member::SendRights), result);
        return result;
    }
    case 3: return AddressInCommaList(address, rules.ForwardingAddresses);
    case 4: return IsAddressInGroup(address, rules.PermittedMemberSendingGroup);
    // MemberCanSend has already turned other values into 2; a direct caller passing 7, say, is
    // refused here.
    default: return false;
    }
}

// Take "A,B,C", where A accepts members' messages, B does not and C is unknown: the text becomes
// "A" and the result is 2. With "B,C" the text stays and the result is 1; with unknown names alone
// it is 0.
int GroupPermitsUserSending(QString& groupText)
{
    if (!groupText.contains(','))
        return GroupClass(groupText.trimmed());
    // Kept for the log, since the parameter may be overwritten below.
    const QString given = groupText;
    QStringList sending;
    bool withoutSending = false;
    for (const QString& name : GroupNamesToList(groupText)) {
        const int kind = GroupClass(name);
        if (kind == 2)
            sending << name;
        else if (kind == 1)
            withoutSending = true;
    }
    int result = withoutSending ? 1 : 0;
    if (!sending.isEmpty()) {
        groupText = sending.join(',');
        result = 2;
    }
    AddToDebugLog("GroupPermitsUserSending", "Result for %s: %d", given, result);
    return result;
}
