/*
 * Takes one list through two days of work with the program's own routines: it is created in an
 * empty folder, groups and members come and go, and it is saved, closed and reopened. At three
 * points the counts stored in the group, member and statistics tables and in the info file are
 * compared with a fresh count of the rows. The order of the steps matters, because the expected
 * totals are those left by all the earlier ones.
 */
#include "database/data_module.h"
#include "database/database_info.h"
#include "database/failure_codes.h"
#include "database/member_field_catalogue.h"
#include "database/module_table_events.h"
#include "database/open_database.h"
#include "database/tables.h"
#include "database/transactions.h"
#include "foundation/ini_file.h"
#include "members/custom_fields.h"
#include "members/group_deletion.h"
#include "members/group_editing.h"
#include "members/group_names.h"
#include "members/member_fields.h"
#include "members/membership.h"
#include "members/membership_changes.h"
#include "members/statistics.h"
#include "platform/clock.h"
#include "tests/support/list_hosts.h"
#include "tests/support/program_test.h"
#include "tests/support/test_member_host.h"

#include <typeinfo>

namespace {

/// The list as the program has it: created in an empty folder, every slot of its layers connected, and worked on
/// through its own routines only.
class ListEndToEnd : public ProgramTest {
protected:
    TdmQV& dm = dmQV();

    ListEndToEnd()
    {
        UseListHosts();
        TestMemberHost::Use();
    }

    qint64 Count(const QString& sql, const QList<Value>& values = {})
    {
        return dm.DBQV.QueryValue(sql, values).AsInteger();
    }

    // The row starts with no groups and -1 as the last group joined; AddUserToGroup then makes the
    // membership and counts it, so the right count is not written by hand here. The ID is read
    // after Post because the row gets its key only when it is inserted.
    int NewMember(const QString& email, int groupId)
    {
        Table& members = dm.tblMain;
        members.Append();
        members.Set(Member::Email, email);
        members.Set(Member::GroupMembership, 0);
        members.Set(Member::LastGroupJoined, -1);
        members.Post();
        const int id = static_cast<int>(members.LastInsertId());
        EXPECT_EQ(AddUserToGroup(id, groupId, {.UpdateStatistics = true}), MembershipDone) << email;
        return id;
    }

    // Puts the member table on the row with this address. The removals of the current member
    // depend on it, and the test asserts the result so that they cannot act on another row.
    bool MakeCurrent(const QString& email) { return dm.tblMain.Locate({Member::Email.Name}, {email}); }

    // The inner SELECT sorts by Index before group_concat joins the codes, so that they come in
    // the order of their rows. The condition becomes part of the SQL text, while its values are
    // bound to the question marks.
    QList<int> HistoryCodes(const QString& where, const QList<Value>& values = {})
    {
        QList<int> codes;
        const QString text = dm.DBQV
                                 .QueryValue("SELECT group_concat(HistoryCode, ',') FROM (SELECT HistoryCode FROM "
                                             "qvn_hist WHERE " +
                                                 where + " ORDER BY \"Index\")",
                                             values)
                                 .AsString();
        // Without SkipEmptyParts an empty text would split into one empty part, which toInt would
        // turn into a code 0; this way no rows give an empty list.
        for (const QString& code : text.split(',', Qt::SkipEmptyParts))
            codes << code.toInt();
        return codes;
    }

    /// A column of today's statistics row of a group (-1 the whole list), or -2 when there is no row.
    qint64 TodayStatistic(int groupId, const char* column)
    {
        // A column name cannot be bound as a parameter, so it is put into the text. The day comes
        // from Today(), so the same call reads another row once the test has moved the clock on.
        // An empty column also gives -2.
        const Value value =
            dm.DBQV.QueryValue(QString(R"(SELECT "%1" FROM qvn_stat WHERE "Group"=? AND "Date"=?)").arg(column),
                               {groupId, ::Today().Date().toString("yyyy-MM-dd")});
        return value.IsNull() ? -2 : value.AsInteger();
    }

    /// Every stored count equals what the rows give.
    void ExpectStoredCountsEqualARecount(const char* when)
    {
        SCOPED_TRACE(when);
        const qint64 members = Count("SELECT COUNT(*) FROM qvn_main");
        const qint64 memberships = Count("SELECT COUNT(*) FROM qvn_link");
        // Counts the groups whose stored number differs from their rows in qvn_link, so 0 means
        // that they all agree. Deleted groups are left out.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_grps WHERE GroupDeleted = 0 AND MemberCount <> (SELECT COUNT(*) "
                        "FROM qvn_link WHERE GroupID = qvn_grps.\"Index\")"),
                  0);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_main WHERE GroupMembership <> (SELECT COUNT(*) FROM qvn_link WHERE "
                        "UserID = qvn_main.\"Index\")"),
                  0);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_link WHERE UserID NOT IN (SELECT \"Index\" FROM qvn_main) OR GroupID "
                        "NOT IN (SELECT \"Index\" FROM qvn_grps WHERE GroupDeleted = 0)"),
                  0);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_clnk WHERE UserID NOT IN (SELECT \"Index\" FROM qvn_main)"), 0);
        // DBRecordTotal counts memberships and UniqueRecordTotal members: someone in two groups
        // adds 2 to the first and 1 to the second.
        EXPECT_EQ(TodayStatistic(kWholeListStatistics, "DBRecordTotal"), memberships);
        EXPECT_EQ(TodayStatistic(kWholeListStatistics, "UniqueRecordTotal"), members);
        // A group has a row for a day on which something happened to it.
        for (const QString& name : GetGroupNames(false)) {
            const int group = GetGroupIDByName(name);
            if (const qint64 total = TodayStatistic(group, "DBRecordTotal"); total != -2) {
                EXPECT_EQ(total, Count("SELECT COUNT(*) FROM qvn_link WHERE GroupID = ?", {group}))
                    << name.toStdString();
            }
        }
        // Reads the info file itself, not gDatabaseProperties, so this also shows that the totals
        // were written to it.
        const IniFile info(GetDatabasePath() + kDatabaseInfoFileName);
        EXPECT_EQ(info.ReadString("Information", "UniqueRecords").toLongLong(), members);
        EXPECT_EQ(info.ReadString("Information", "DBRecords").toLongLong(), memberships);
    }
};

TEST_F(ListEndToEnd, CountsHistoryAndStatisticsSurviveAWholeWorkingDayAndAReopen)
{
    OpenDatabase({.Folder = Path("list/"), .Mode = OpenMode::Create, .DatabaseName = "Club"});
    ASSERT_TRUE(dm.DatabaseOpen);
    const int general = GetGroupIDByName("General");
    ASSERT_GT(general, 0);
    const int news = CreateGroup({.Name = "News"});
    const int offers = CreateGroup({.Name = "Offers"});
    const int archive = CreateGroup({.Name = "Archive"});

    const int ann = NewMember("ann@example.org", news);
    const int bob = NewMember("bob@example.org", news);
    const int cid = NewMember("cid@example.org", offers);
    const int dora = NewMember("dora@example.org", archive);
    const int eve = NewMember("eve@example.org", archive);
    EXPECT_EQ(AddUserToGroup(ann, offers, {.UpdateStatistics = true}), MembershipDone);
    // Joining the same group again changes nothing, so Ann has two memberships here, not three.
    EXPECT_EQ(AddUserToGroup(ann, offers, {.UpdateStatistics = true}), MembershipUnchanged);
    SetCustomFieldOfCurrentMember("Colour", "Green");

    // Bob moves from News to Offers.
    ASSERT_TRUE(MakeCurrent("bob@example.org"));
    ASSERT_TRUE(ChangeMembershipByAdministrator({QString::number(offers)}, {QString::number(news)}, false, false));
    // Cid leaves his only group and so the list; Ann's mail comes back undeliverable; the example member goes.
    EXPECT_EQ(RemoveUserFromGroup(cid, offers, {.Reason = Unsubscribed, .UpdateStatistics = true, .CheckOrphan = true}),
              MembershipDone);
    ASSERT_TRUE(MakeCurrent("ann@example.org"));
    ASSERT_TRUE(RemoveCurrentMemberByAction(Undeliverable));
    ASSERT_TRUE(MakeCurrent(kExampleMemberAddress));
    RemoveExampleMember();
    ASSERT_TRUE(MakeCurrent("eve@example.org"));
    ASSERT_TRUE(RemoveCurrentMemberByAction(RemovedByAdministrator));
    const int fay = NewMember("fay@example.org", archive);
    // The archive goes, and its members move to the default group.
    ASSERT_TRUE(DeleteGroupByID(archive, general, false));

    // Bob, Dora and Fay are left. Dora and Fay came to General from the archive, and Bob's one
    // membership is in Offers.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_main"), 3);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_link WHERE GroupID = ?", {general}), 2);
    EXPECT_EQ(HistoryCodes("UserID = ?", {eve}), QList<int>({9001, 1001}));
    EXPECT_EQ(HistoryCodes("UserID = ?", {ann}).mid(0, 2), QList<int>({9001, 9001}));
    EXPECT_TRUE(HistoryCodes("UserID = ?", {ann}).contains(2009));
    EXPECT_TRUE(HistoryCodes("UserID = ?", {cid}).contains(11002));
    EXPECT_TRUE(HistoryCodes("UserID = ?", {bob}).contains(9001));
    EXPECT_EQ(HistoryCodes("UserID = ?", {dora}).first(), 9001);
    EXPECT_EQ(HistoryCodes("UserID = ?", {fay}).first(), 9001);

    SaveDatabase(true);
    ExpectStoredCountsEqualARecount("after saving");
    // Each membership counts: Ann's bounce ended two of them.
    EXPECT_EQ(TodayStatistic(kWholeListStatistics, "Bounces"), 2);
    // Only Cid's leaving counts here; Eve's removal by the administrator does not.
    EXPECT_EQ(TodayStatistic(kWholeListStatistics, "Unsubscribes"), 1);
    // The sending row counts Ann's bounce once, where the whole list counts it for each
    // membership.
    EXPECT_EQ(TodayStatistic(kSendingStatistics, "Bounces"), 1);

    CloseDatabase();
    OpenDatabase({.Folder = Path("list/")});
    ASSERT_TRUE(dm.DatabaseOpen);
    EXPECT_EQ(gDatabaseProperties().DatabaseName, "Club");
    EXPECT_FALSE(gDatabaseProperties().ContainsExampleEntry);
    ExpectStoredCountsEqualARecount("after reopening");
    // The list's own history: created with its default group, three groups made and one deleted.
    EXPECT_EQ(HistoryCodes("UserID = 0 AND HistoryCode IN (4000, 1007, 1008)"),
              QList<int>({4000, 1008, 1008, 1008, 1008, 1007}));

    // The next day starts its own rows from the totals that the list holds.
    clock.Set(kTestTime.AddDays(1));
    // Dora is in General already, so the list now has 3 members and 4 memberships. News had two
    // joins the day before, and the 1 expected below shows that its new row does not carry them
    // on.
    EXPECT_EQ(AddUserToGroup(dora, news, {.UpdateStatistics = true}), MembershipDone);
    CloseDatabase();
    OpenDatabase({.Folder = Path("list/")});
    ExpectStoredCountsEqualARecount("the next day");
    EXPECT_EQ(TodayStatistic(news, "Subscribes"), 1);
    EXPECT_TRUE(prompts.Shown.isEmpty()) << prompts.Shown.join('\n').toStdString();
    CloseDatabase();
}

}  // namespace
