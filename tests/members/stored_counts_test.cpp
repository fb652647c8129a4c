/*
 * Runs long random sequences of membership changes through the program's own functions and then
 * compares the stored counts with a recount of the rows. Each step draws an action and its members
 * and groups from one seeded generator, so a failure can be repeated from its seed. The steps work
 * on whatever list the earlier ones left behind, which brings about combinations that a written
 * test would hardly cover. The comparison comes after the pending statistics are saved, since
 * counts still waiting would look like errors.
 */
#include "members/group_deletion.h"
#include "members/group_settings.h"
#include "members/membership.h"
#include "members/membership_changes.h"
#include "members/statistics.h"
#include "members/statistics_transaction.h"
#include "tests/members/group_fixture.h"

#include <random>

namespace {

/// Whatever mix of joining, leaving, moving, removing members and deleting groups runs, the counts that the list
/// stores must equal what a recount of the membership rows gives.
class StoredCounts : public GroupListTest {
protected:
    // Seeded by the test before each run. The choices made from it go through a standard
    // distribution whose results may differ between standard libraries, so a seed repeats a run
    // just with the same library.
    std::mt19937 random;
    QList<int> groups;
    // Numbers both new members and new groups, so addresses and group names stay unique over the
    // whole test.
    int nextMember = 0;

    // Gives 0 to count - 1, as the distribution includes both ends. The count must be at least 1,
    // so callers check for an empty list first.
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }
    QList<int> Members() { return IdsOf("SELECT \"Index\" FROM qvn_main"); }
    QList<int> LiveGroups() { return IdsOf("SELECT \"Index\" FROM qvn_grps WHERE GroupDeleted = 0"); }
    // QueryValue returns a single value, so the ids are joined into one text and split again. The
    // second word of the query is renamed to x: SELECT "Index" FROM qvn_main becomes SELECT
    // "Index" AS x FROM qvn_main inside the brackets. The query therefore needs one column name
    // without spaces.
    QList<int> IdsOf(const QString& sql)
    {
        QList<int> ids;
        const QString text = dm.DBQV
                                 .QueryValue("SELECT group_concat(x, ',') FROM (" + sql.section(' ', 0, 1) + " AS x " +
                                             sql.section(' ', 2) + ")")
                                 .AsString();
        // Skipping empty parts makes an empty text an empty list, not a list with the id 0.
        for (const QString& id : text.split(',', Qt::SkipEmptyParts))
            ids << id.toInt();
        return ids;
    }
    // Makes a group when none is left, so callers always have one to work with. Two calls may
    // return the same group.
    int AnyGroup()
    {
        const QList<int> live = LiveGroups();
        return live.isEmpty() ? NewGroup(QString("G%1").arg(++nextMember)) : live[Pick(live.size())];
    }
    // The functions for the current member work on the record where tblMain stands, so they may
    // run only after this has found the member.
    bool MakeCurrent(int member) { return dm.tblMain.FindId(member); }

    // The new member joins a group at once, because the final check accepts no member without one.
    void NewMemberInAGroup()
    {
        const int member = AddMember(QString("m%1@example.org").arg(++nextMember));
        AddUserToGroup(member, AnyGroup(), {.UpdateStatistics = true});
    }

    // Makes one random change. With fewer than eight members it adds one instead, which keeps the
    // list from running dry and gives Pick a count above zero. Several numbers share a case to
    // weight the draw: 3 of 12 add a member, 2 of 12 add a membership.
    void RunOne()
    {
        const QList<int> members = Members();
        if (members.size() < 8) {
            NewMemberInAGroup();
            return;
        }
        const int member = members[Pick(members.size())];
        switch (Pick(12)) {
        case 0:
        case 8:
        case 9: NewMemberInAGroup(); break;
        case 10:
        case 1: AddUserToGroup(member, AnyGroup(), {.UpdateStatistics = true}); break;
        case 2: {
            const int reasons[] = {RemovedByAdministrator, Unsubscribed, Undeliverable};
            // The group is drawn without regard to the member, so removing somebody who is not in
            // it is covered too.
            RemoveUserFromGroup(member, AnyGroup(),
                                {.Reason = reasons[Pick(3)], .UpdateStatistics = true, .CheckOrphan = true});
            break;
        }
        case 3: {  // a move by the administrator
            const int from = AnyGroup();
            const int to = AnyGroup();
            if (MakeCurrent(member) && from != to)
                ChangeMembershipByAdministrator({QString::number(to)}, {QString::number(from)}, false, false);
            break;
        }
        case 4: {
            const QList<int> live = LiveGroups();
            QStringList names;
            // Draws up to two names, possibly the same one twice or none at all, so an empty list
            // of groups is tried as well.
            for (int i = Pick(3); i > 0 && !live.isEmpty(); --i)
                names << GetGroupNameByID(live[Pick(live.size())], false);
            if (MakeCurrent(member))
                SetCurrentMemberGroups(names.join(','), {}, false, true, 0, false);
            break;
        }
        case 5:
            if (MakeCurrent(member))
                RemoveCurrentMemberAndSubbedGroups(RemovedByAdministrator, "test", false, {}, 1001, true);
            break;
        case 6: {
            const QList<int> live = LiveGroups();
            // Below four live groups it makes a new one, so deletions cannot use up the groups the
            // other actions need.
            if (live.size() < 4) {
                NewGroup(QString("G%1").arg(++nextMember));
                break;
            }
            const int victim = live[Pick(live.size())];
            // Half of the deletions name a group to go with the deleted one, the others pass -1. A
            // group drawn as its own target also becomes -1.
            const int target = Pick(2) ? live[Pick(live.size())] : -1;
            DeleteGroupByID(victim, target == victim ? -1 : target, false);
            break;
        }
        case 7: {  // an import-like run inside one transaction
            StartListTransaction();
            // Draws 0 to 11 joins, so a transaction with nothing in it gets committed now and
            // then.
            for (int i = Pick(12); i > 0; --i) {
                const int joiner = members[Pick(members.size())];
                if (IsMember(joiner))
                    AddUserToGroup(joiner, AnyGroup(), {.UpdateStatistics = true});
            }
            CommitListTransaction();
            break;
        }
        default: NewGroup(QString("G%1").arg(++nextMember)); break;
        }
    }

    // Takes the membership rows as the truth and measures the stored counts against them, for
    // groups, members and the list as a whole.
    void ExpectCountsEqualARecount(unsigned seed)
    {
        CheckStatisticsDayChange();
        // Has to come before the comparisons, which read the stored rows and would miss counts
        // that are still held back.
        SavePendingStatistics();
        // Includes deleted groups: their stored count must match as well, and the query further
        // down demands that they have no rows left.
        for (int group : IdsOf("SELECT \"Index\" FROM qvn_grps")) {
            const qint64 rows = Links(group);
            EXPECT_EQ(StoredMemberCount(group), rows) << "seed " << seed << ", group " << group;
            // An answer of -2 leaves the group out of the comparison for today.
            if (TodayStatistic(group, "DBRecordTotal") != -2) {
                EXPECT_EQ(TodayStatistic(group, "DBRecordTotal"), rows) << "seed " << seed << ", group " << group;
                EXPECT_EQ(TodayStatistic(group, "UniqueRecordTotal"), rows) << "seed " << seed << ", group " << group;
            }
        }
        for (int member : Members()) {
            const qint64 rows = Count("SELECT COUNT(*) FROM qvn_link WHERE UserID = ?", {member});
            EXPECT_EQ(StoredGroupMembership(member), rows) << "seed " << seed << ", member " << member;
            EXPECT_GT(rows, 0) << "seed " << seed << ": member " << member << " was left without a group";
        }
        // No membership may point to a member that is gone or to a deleted group.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_link WHERE UserID NOT IN (SELECT \"Index\" FROM qvn_main) OR "
                        "GroupID IN (SELECT \"Index\" FROM qvn_grps WHERE GroupDeleted = 1)"),
                  0)
            << "seed " << seed;
        EXPECT_EQ(TodayStatistic(-1, "DBRecordTotal"), Count("SELECT COUNT(*) FROM qvn_link")) << "seed " << seed;
        EXPECT_EQ(TodayStatistic(-1, "UniqueRecordTotal"), Count("SELECT COUNT(*) FROM qvn_main")) << "seed " << seed;
    }
};

TEST_F(StoredCounts, EqualARecountAfterAnyMixOfChanges)
{
    Instance<GroupSettings>().AddImportedEntriesToStatistics = true;
    // The seeds run one after another on the same list, so the third starts from what 300 changes
    // have left. After a failure the loop stops, since a later seed would build on the wrong
    // counts and report them again.
    for (unsigned seed : {1u, 2u, 3u}) {
        random.seed(seed);
        for (int i = 0; i < 150; ++i)
            RunOne();
        ExpectCountsEqualARecount(seed);
        if (HasFailure())
            break;
    }
}

}  // namespace
