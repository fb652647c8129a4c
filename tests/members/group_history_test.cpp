/*
 * Fills the daily statistics and the history table by hand and checks how the reader merges them
 * into one list for a group. Days are summed up into one movement row per month, and the group's
 * own events are sorted in between, newest first. Creating a group already writes an event, so the
 * expected counts include it.
 */
#include "database/tables.h"
#include "foundation/date_routines.h"
#include "members/group_editing.h"
#include "members/group_history.h"
#include "members/history_codes.h"
#include "tests/support/list_test.h"

namespace {

class GroupHistoryTest : public ListTest {
protected:
    int group = CreateGroup({.Name = "News"});
    int other = CreateGroup({.Name = "Staff"});

    // The movement is that day's change and total the membership after it. Month is worked out
    // from the same date, so the two columns agree.
    void AddDay(int groupId, DateTime day, int movement, int total)
    {
        Table& stats = dm.tblStats;
        stats.Append();
        stats.Set(Statistic::Date, day);
        stats.Set(Statistic::Group, groupId);
        stats.Set(Statistic::Movement, movement);
        stats.Set(Statistic::DBRecordTotal, total);
        stats.Set(Statistic::Month, DateToYearMonth(day));
        stats.Post();
    }

    // The group an event belongs to is given by detailId, which is how bob's event is kept apart
    // from ann's.
    void AddHistory(const QString& email, int code, int detailId, DateTime date)
    {
        Table& history = dm.tblHistory;
        history.Append();
        history.Set(History::Email, email);
        history.Set(History::HistoryCode, code);
        history.Set(History::DetailID, detailId);
        history.Set(History::Date, date);
        history.Post();
    }

    static DateTime Day(int year, int month, int day) { return DateTime(year, month, day); }

    static QStringList Texts(const QList<GroupHistoryRow>& rows, int groupId)
    {
        QStringList texts;
        for (const GroupHistoryRow& row : rows)
            texts << GroupHistoryRowText(row, groupId);
        return texts;
    }
};

TEST_F(GroupHistoryTest, MonthsOfMovementAndTheGroupsEventsComeNewestFirst)
{
    // March: three days, the group grew from 2 to 5. April: it shrank to 3. May: a single member does not count.
    AddDay(group, Day(2024, 3, 2), 1, 3);
    AddDay(group, Day(2024, 3, 9), 2, 5);
    AddDay(group, Day(2024, 4, 1), -2, 3);
    AddDay(group, Day(2024, 5, 1), -2, 1);
    AddDay(other, Day(2024, 3, 20), 9, 40);
    AddHistory("ann@example.org", HistoryCode::MemberSubscribed, group, Day(2024, 3, 20));
    AddHistory("bob@example.org", HistoryCode::MemberSubscribed, other, Day(2024, 3, 21));
    ASSERT_TRUE(AddGroupHistoryNote(group, "Renamed the newsletter"));

    // The group's creation is one of its events, as old as the note: the later row comes first.
    const GroupHistoryReader reader(group);
    // The five are the creation, the note, ann's subscription and the movements of March and
    // April. The other group's day and bob's event do not belong here.
    ASSERT_EQ(reader.Count(), 5);
    QList<GroupHistoryRow> rows = reader.Rows(0, 10);
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].HistoryCode, kGroupNoteHistory);
    EXPECT_EQ(rows[0].Detail, "Renamed the newsletter");
    EXPECT_EQ(rows[1].HistoryCode, 1008);
    // With the note gone, the creation is at 0, April at 1, ann's event of 20 March at 2 and the
    // movement of March at 3.
    rows.removeAt(0);
    EXPECT_TRUE(rows[1].IsMovement());
    EXPECT_EQ(rows[1].Movement, -2);
    EXPECT_EQ(GroupHistoryRowText(rows[1], group), "Membership decreased to 3");
    EXPECT_EQ(GroupHistoryRowImage(rows[1]), 124);
    EXPECT_EQ(rows[2].Email, "ann@example.org");
    EXPECT_EQ(GroupHistoryRowText(rows[3], group), "Membership increased to 5");
    // March adds up to 1 + 2 = 3, while its text takes the total of its last day, 5.
    EXPECT_EQ(rows[3].Movement, 3);
    EXPECT_EQ(GroupHistoryRowImage(rows[3]), 123);
    // A member's row keeps the history row's Index, by which it is deleted.
    EXPECT_GT(rows[2].DBRecordTotal, 0);

    // Page by page gives the same rows in the same order.
    QStringList paged;
    // Pages of two start at 0, 2 and 4, and the last holds a single row. A differing order between
    // calls would repeat or lose rows at the page borders.
    for (qint64 first = 0; first < reader.Count(); first += 2)
        paged << Texts(reader.Rows(first, 2), group);
    EXPECT_EQ(paged, Texts(reader.Rows(0, 10), group));
}

TEST_F(GroupHistoryTest, AGroupWithoutEventsShowsOnlyItsMonths)
{
    AddDay(group, Day(2024, 1, 5), 2, 2);
    AddDay(group, Day(2024, 2, 5), 1200, 1202);
    QList<GroupHistoryRow> rows = GroupHistoryReader(group).Rows(0, 10);
    // Two months and the creation, which is the newest row and is taken off before the texts are
    // compared.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.takeFirst().HistoryCode, 1008);
    EXPECT_EQ(Texts(rows, group), QStringList({"Membership increased to 1,202", "Membership increased to 2"}));
    // -1 stands for no group: the reader finds nothing and a note is refused instead of being
    // stored.
    EXPECT_EQ(GroupHistoryReader(-1).Count(), 0);
    EXPECT_FALSE(AddGroupHistoryNote(-1, "No group"));
}

}  // namespace
