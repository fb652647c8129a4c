/*
 * Gives group tests a connected list, quick creation of members and groups, and direct reads of
 * the stored data. Records go in through the table objects or the group routines, while the checks
 * go by SQL to the database and so see what was really stored, not what a cache holds.
 */
#pragma once

#include "database/data_module.h"
#include "database/tables/group_table.h"
#include "database/tables/history_table.h"
#include "database/tables/link_table.h"
#include "database/tables/member_table.h"
#include "database/tables/statistic_table.h"
#include "members/group_editing.h"
#include "members/group_names.h"
#include "tests/support/list_hosts.h"
#include "tests/support/list_test.h"

/// A list with the group routines connected, and short ways to make members and read what is stored.
class GroupListTest : public ListTest {
protected:
    // Runs before the initialisers of a derived fixture, which may therefore create groups and
    // members.
    GroupListTest()
    {
        UseListHosts();
    }

    // The new member starts in no group: a membership count of 0 and -1 as the last group joined.
    // The returned ID is the row's Index.
    int AddMember(const QString& email)
    {
        Table& members = dm.tblMain;
        members.Append();
        members.Set(Member::Email, email);
        members.Set(Member::GroupMembership, 0);
        members.Set(Member::LastGroupJoined, -1);
        members.Post();
        return static_cast<int>(members.LastInsertId());
    }

    int NewGroup(const QString& name) { return CreateGroup({.Name = name}); }

    // Returns the single value of the query, so it serves for reading one numeric column as well
    // as for counting.
    qint64 Count(const QString& sql, const QList<Value>& values = {})
    {
        return dm.DBQV.QueryValue(sql, values).AsInteger();
    }
    // Counts the actual link rows, whereas StoredMemberCount reads the number kept in the group's
    // row; a test can compare the two.
    qint64 Links(int groupId) { return Count("SELECT COUNT(*) FROM qvn_link WHERE GroupID = ?", {groupId}); }
    qint64 StoredMemberCount(int groupId)
    {
        return Count("SELECT MemberCount FROM qvn_grps WHERE \"Index\" = ?", {groupId});
    }
    bool IsMember(int memberId) { return Count("SELECT COUNT(*) FROM qvn_main WHERE \"Index\" = ?", {memberId}) == 1; }
    qint64 StoredGroupMembership(int memberId)
    {
        return Count("SELECT GroupMembership FROM qvn_main WHERE \"Index\" = ?", {memberId});
    }
    /// A field of today's statistics row of a group, or -2 when there is none.
    qint64 TodayStatistic(int groupId, const char* field)
    {
        // A column name cannot be bound as a parameter, so it is put into the text, while the
        // values are bound. Today is the date of kTestTime, even if a test has moved the clock.
        const Value value = dm.DBQV.QueryValue(QString("SELECT \"%1\" FROM qvn_stat WHERE \"Group\" = ? AND "
                                                       "\"Date\" = ?")
                                                   .arg(field),
                                               {groupId, kTestTime.Date().toString("yyyy-MM-dd")});
        return value.IsNull() ? -2 : value.AsInteger();
    }
    // The inner query fixes the order of entry and the outer one joins the codes, so 5 and then 7
    // arrive as "5,7". SkipEmptyParts makes an empty text an empty list.
    QList<int> HistoryCodes(int memberId)
    {
        QList<int> codes;
        const QString text = dm.DBQV
                                 .QueryValue("SELECT group_concat(HistoryCode, ',') FROM (SELECT HistoryCode FROM "
                                             "qvn_hist WHERE UserID = ? ORDER BY \"Index\")",
                                             {memberId})
                                 .AsString();
        for (const QString& code : text.split(',', Qt::SkipEmptyParts))
            codes << code.toInt();
        return codes;
    }
};
