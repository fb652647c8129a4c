/*
 * Carries out commands given as a text of group names, and builds the texts and address lists that
 * describe groups and their members. The commands clear the shared last-error text before each
 * name and read it after the change, so that a failed name gets its own reply line and the loop
 * goes on to the next. The information text reads the shared groups table, either at the record a
 * name look-up made current or by walking the table under a filter. The member addresses come from
 * a query that joins the membership rows to the members.
 */
#include "members/group_commands.h"

#include "database/data_module.h"
#include "database/tables/group_table.h"
#include "database/tables/link_table.h"
#include "database/tables/member_table.h"
#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/hourglass.h"
#include "foundation/last_error.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/text.h"
#include "members/group_editing.h"
#include "members/group_filter.h"
#include "members/group_names.h"
#include "members/group_sql.h"
#include "members/group_switches.h"

namespace {

// Format strings for the outcomes of a switch. Each takes the group's name, and Failed takes the
// error text as a second argument, so a new wording must keep the same placeholders in the same
// order.
struct SwitchReplies {
    const char* AlreadySet;
    const char* Failed;
    const char* Unexpected;
    const char* Changed;
};

// Calls change for each name in turn and gathers one line for each. A failure makes Result false
// for the whole command without ending the loop: with three names and a failure at the second, the
// third is still changed. No names at all give an empty text and a Result of true.
CommandReply RunSwitchCommand(const QString& names, const SwitchReplies& replies, int (*change)(const QString&, bool),
                              bool value)
{
    CommandReply reply;
    QStringList lines;
    for (const QString& name : GroupNamesToList(names)) {
        // The error text is shared, so one left by an earlier name would otherwise be reported as
        // the reason for this one.
        LastErrorText().clear();
        switch (change(name, value)) {
        case SwitchAlreadySet: lines << Format(replies.AlreadySet, name); break;
        case SwitchChanged: lines << Format(replies.Changed, name); break;
        // Whatever is neither "already set" nor "changed" counts as a failure. The reason is
        // quoted when the change left one, otherwise the wording without a reason is used.
        default:
            reply.Result = false;
            lines << (LastErrorText().isEmpty() ? Format(replies.Unexpected, name)
                                                : Format(replies.Failed, name, LastErrorText()));
        }
    }
    reply.Text = lines.join(QStringLiteral("\r\n"));
    return reply;
}

QString DateTimeOf(DateTime moment)
{
    return DateTimeText(DateTextKind::ShortDateTime, 0, u" ", moment, false);
}

// A count of zero stands without a date, as there is no last message to tell of.
QString CountAndLastDate(int count, DateTime last)
{
    return FormatThousands(count) + (count > 0 ? ", last " + DateTimeOf(last) : QString());
}

// Reads the record that is current in groups, so the caller must have placed the table first. A
// missing description or last join drops its line, and the count of the members' own messages
// appears only while members may send to the group, even if some were counted before.
QString GroupReport(const Table& groups, bool withHints)
{
    const QString name = groups.Get(Group::Group);
    QStringList lines{"Group Report: " + name.toUpper(), QString()};
    if (!groups.Get(Group::Description).isEmpty())
        lines << "Description: " + groups.Get(Group::Description);
    lines << "Number of members: " + FormatThousands(groups.Get(Group::MemberCount));
    lines << "Creation date: " + DateTimeOf(groups.Get(Group::CreationDate));
    if (!groups.Get(Group::LastJoinDate).IsZero())
        lines << "Last member joined: " + DateTimeOf(groups.Get(Group::LastJoinDate));
    lines << QString();
    lines << "Messages sent to group: " +
                 CountAndLastDate(groups.Get(Group::AdminSentCount), groups.Get(Group::AdminSentDate));
    if (groups.Get(Group::UsersCanSendTo))
        lines << "Messages sent by members: " +
                     CountAndLastDate(groups.Get(Group::UserSentCount), groups.Get(Group::UserSentDate));
    lines << QStringLiteral("Members can join group: ") + (groups.Get(Group::Locked) ? "No" : "Yes");
    lines << QStringLiteral("Members can send to group: ") + (groups.Get(Group::UsersCanSendTo) ? "Yes" : "No");
    QString text = lines.join(QStringLiteral("\r\n"));
    if (withHints)
        text += "\r\n\r\n" + Format("To join this list send an e-mail with the subject SUBSCRIBE %s", name.toUpper());
    return text;
}

// Lists the groups by walking the shared table, so the caller's current record is lost. Groups
// whose stored count is zero or less are passed over. A group News with 12 members gives "News: 12
// members", or "News: Weekly letter, 12 members" when it has that description.
QString GroupList(bool withHints)
{
    Table& groups = dmQV().tblGroups;
    // The filter is set on the shared table, so it is switched off again right after the walk,
    // ahead of both returns, and does not stay on for other users of the table.
    FilterNonDeletedGroups(true);
    QString list;
    QString first;
    for (groups.First(); !groups.Eof() && !groups.IsEmpty(); groups.Next()) {
        const int members = groups.Get(Group::MemberCount);
        if (members <= 0)
            continue;
        const QString name = groups.Get(Group::Group);
        // The first listed group serves as the example in both hints. If this is still empty after
        // the walk, nothing was listed.
        if (first.isEmpty())
            first = name;
        const QString description = groups.Get(Group::Description);
        list += name + ": " +
                (description.isEmpty() ? Format("%s members", FormatThousands(members))
                                       : description + Format(", %s members", FormatThousands(members))) +
                "\r\n";
    }
    FilterNonDeletedGroups(false);
    if (first.isEmpty())
        return QStringLiteral("No active groups could be found");
    QString text = "The following groups are available:\r\n\r\n" + list;
    if (withHints)
        text += "\r\n\r\n" +
                Format("For detailed information on a specific list send an e-mail with the subject \"GroupInfo\" "
                       "followed by the group name, e.g. GROUPINFO %s",
                       first.toUpper()) +
                "\r\n\r\n" +
                Format("To join a particular list send an e-mail with the subject \"Subscribe\" followed by the group "
                       "name, e.g. SUBSCRIBE %s",
                       first.toUpper());
    return text;
}

}  // namespace

CommandReply CreateGroupsByCommand(const QString& names)
{
    CommandReply reply;
    QStringList lines;
    for (const QString& name : GroupNamesToList(names)) {
        LastErrorText().clear();
        // An ID of zero or more is success. Members may send to a group made this way from the
        // start.
        if (CreateGroup({.Name = name, .UsersCanSendTo = true}) >= 0) {
            lines << Format("Success: Created the group, %s", name);
            continue;
        }
        reply.Result = false;
        lines << (LastErrorText().isEmpty()
                      ? Format("ERROR: Unexpected error while creating the group, %s", name)
                      : Format("ERROR: Unable to create the group, %s: %s", name, LastErrorText()));
    }
    reply.Text = lines.join(QStringLiteral("\r\n"));
    return reply;
}

// The flag picks the wording and is also the value handed to SetGroupLocked, so the two cannot
// disagree. The failure texts are the same in both directions.
CommandReply SetGroupsLockedByCommand(const QString& names, bool lock)
{
    return RunSwitchCommand(names,
                            lock ? SwitchReplies{"The group, %s, is already locked",
                                                 "ERROR: Unable to change the lock status for the group, %s: %s",
                                                 "ERROR: Unexpected error while changing lock status for the group, %s",
                                                 "Success: Locked the group, %s"}
                                 : SwitchReplies{"The group, %s, is already unlocked",
                                                 "ERROR: Unable to change the lock status for the group, %s: %s",
                                                 "ERROR: Unexpected error while changing lock status for the group, %s",
                                                 "Success: Unlocked the group, %s"},
                            SetGroupLocked, lock);
}

CommandReply SetGroupsMemberSendingByCommand(const QString& names, bool allow, bool memberSendingEnabled)
{
    // Permitting is refused as a whole before any name is looked at, while blocking goes ahead
    // whatever the option says.
    if (allow && !memberSendingEnabled)
        return {.Result = false, .Text = "Member sending has not been configured in Quorvane Options"};
    const char* failed = "ERROR: Unable to change the member sending status for the group, %s: %s";
    const char* unexpected = "ERROR: Unexpected error while changing member sending status for the group, %s";
    return RunSwitchCommand(names,
                            allow ? SwitchReplies{"The group, %s, already permits member sending", failed, unexpected,
                                                  "Success: Enabled member sending to the group, %s"}
                                  : SwitchReplies{"The group, %s, already blocks member sending", failed, unexpected,
                                                  "Success: Disabled member sending to the group, %s"},
                            SetGroupMemberSending, allow);
}

QString GetGroupInformationText(const QString& groupName, bool withHints)
{
    if (IsAllGroupsName(groupName, true))
        return GroupList(withHints);
    // GroupReport reads whatever record is current, so it relies on this look-up to place the
    // table, and nothing that moves the cursor may come between the two. An unknown name is
    // answered with the list, so that the sender sees which names exist.
    if (GetGroupIDByName(groupName, false, false, false) < 0)
        return Format("The Group, %s, does not exist", groupName) + "\r\n\r\n" + GroupList(withHints);
    return GroupReport(dmQV().tblGroups, withHints);
}

bool GetGroupMemberAddresses(QStringList& list, const QString& groupIds, bool useMobile)
{
    const auto hourglass = ShowHourglass();
    list.clear();
    QStringList ids;
    // Each ID is turned into a number and back before it enters the SQL text, so nothing but
    // numbers can get there: "3, 7" becomes 3 and 7, and a part that is no number becomes 0.
    for (const QString& id : groupIds.split(',', Qt::SkipEmptyParts))
        ids << QString::number(id.trimmed().toInt());
    bool result = true;
    {
        const ProgressScope progress;
        try {
            Query& query = dmQV().qryOtherOpen;
            // The condition on L2 drops members without a membership row, so the outer join gives
            // the same rows as an inner one. With no IDs, -1 takes their place and the IN list is
            // never empty.
            query.SetSql(Format("SELECT %s,%s FROM %s M2 LEFT OUTER JOIN %s L2 ON (M2.\"Index\"=L2.\"UserID\") WHERE "
                                "(L2.\"GroupID\" in (%s))",
                                GroupSqlField(useMobile ? "Mobile" : "Email"), GroupSqlField("FullName"),
                                GroupSqlTable(Member::kTable), GroupSqlTable(Link::kTable),
                                ids.isEmpty() ? QStringLiteral("-1") : ids.join(',')));
            query.SetParams({});
            ShowProgress({.Caption = "Adding Group Members", .Message = "Retrieving members of group..."});
            query.OpenQuery();
            const qint64 total = query.RecordCount();
            qint64 done = 0;
            for (query.First(); !query.Eof() && !query.IsEmpty(); query.Next()) {
                const QString text = FormatAddressWithName(query.ValueAt(0).AsString(), query.ValueAt(1).AsString());
                // A cancel leaves the loop but not the block, so the query is still closed and the
                // result stays true.
                if (!UpdateProgress({.Caption = "Adding Group Members",
                                     .Message = Format("Adding member: %s", text),
                                     .Position = ++done,
                                     .Total = total}))
                    break;
                if (!text.isEmpty())
                    list << text;
            }
            query.Close();
        } catch (const std::exception& error) {
            // Addresses added before the error stay in the list, so a result of false does not
            // mean that it is empty.
            ShowError(Format("Error retrieving group members: %s", error));
            result = false;
        }
    }
    HideStatusProgress();
    return result;
}
