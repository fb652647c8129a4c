/*
 * Builds a member list on disk and opens it with groups, countries and statistics that tests can
 * check by SQL. OpenList makes the list, reworks it through Exec, adds the statistics if they are
 * wanted, and only then opens the cursors and fills in the database properties. Exec and Count
 * work directly on dm.DBQV, so a test can use them once OpenList has run. Dates count from
 * kTestTime and the daily figures follow from the day by arithmetic, not by chance. The destructor
 * closes the cursors before the database.
 */
#pragma once

#include "database/data_module.h"
#include "database/database_info.h"
#include "platform/clock.h"
#include "tests/support/list_hosts.h"
#include "tests/support/member_list.h"
#include "tests/support/test_list_host.h"
#include "tests/ui/support/window_test.h"

#include <QDate>

#include <cmath>

/// A list of a garden club, made by the list builder and filled out with believable groups, countries and a year of
/// daily statistics, open in the data module as the program opens a list.
class StatisticsTest : public ProgramTest {
protected:
    // A reference to the data module, not a copy: what OpenList opens there stays open until the
    // destructor closes it.
    TdmQV& dm = dmQV();
    /// The list's host, before anything that reaches the list.
    TestListHost& listHost = TestListHost::Use();

    /// members 0 gives an empty list with empty groups.
    void OpenList(qint64 members, bool statistics = true)
    {
        ASSERT_EQ(BuildMemberList({.Folder = Path("list/"), .Members = members, .Groups = 9}), "");
        dm.DBQV.Open({.Folder = Path("list/")});
        const char* const names[] = {"Newsletter", "Rose Growers", "Allotments", "Spring Show", "Volunteers",
                                     "Seed Swap",  "Orchard Walk", "Beekeepers", "Committee"};
        // Renames the builder's groups, numbered from 1, and spreads their dates and counts. For n
        // = 2 the last member joined 3 * 2 * 2 = 12 days ago, and 12 + 7 * 2 = 26 messages were
        // sent, the last of them 2 days ago.
        for (int n = 0; n < 9; ++n)
            Exec("UPDATE qvn_grps SET \"Group\" = ?, Description = ?, LastJoinDate = ?, AdminSentCount = ?, "
                 "AdminSentDate = ? WHERE \"Group\" = ?",
                 {names[n], QString("Members of the %1 list").arg(names[n]), Day(-3 * n * n), 12 + 7 * n, Day(-n),
                  MemberListGroupName(n + 1)});
        // Most members also read the newsletter; fewer join the later groups, so that the sizes differ.
        const qint64 newsletter = Count("SELECT \"Index\" FROM qvn_grps WHERE \"Group\" = 'Newsletter'");
        // Of members 1 to 9 this links 2, 4, 5, 7 and 8 to the newsletter.
        Exec("INSERT INTO qvn_link (UserID, GroupID, SubscribeCount) SELECT \"Index\", ?, 1 FROM qvn_main "
             "WHERE \"Index\" % 9 <> 1 AND \"Index\" % 3 <> 0",
             {newsletter});
        // In these four groups only the members whose number divides by 4 stay.
        Exec("DELETE FROM qvn_link WHERE UserID % 4 <> 0 AND GroupID IN (SELECT \"Index\" FROM qvn_grps WHERE "
             "\"Group\" IN ('Orchard Walk', 'Beekeepers', 'Committee', 'Seed Swap'))");
        // The stored counts are worked out after both changes to the links; any earlier they would
        // disagree with the link table.
        Exec("UPDATE qvn_grps SET MemberCount = (SELECT COUNT(*) FROM qvn_link WHERE GroupID = qvn_grps.\"Index\")");
        Exec("UPDATE qvn_grps SET Locked = 1 WHERE \"Group\" = 'Committee'");
        const char* const countries[] = {"Germany", "France",  "Spain",     "Norway",
                                         "Peru",    "Ecuador", "Australia", "Ghana"};
        // Member 1 gets Germany, member 7 Australia and member 8 Ghana. Numbers that divide by 5
        // are passed over and keep the country the builder gave them.
        for (int n = 0; n < 8; ++n)
            Exec("UPDATE qvn_main SET Country = ? WHERE \"Index\" % 8 = ? AND \"Index\" % 5 <> 0",
                 {countries[n], (n + 1) % 8});
        if (statistics && members > 0)
            AddYearOfStatistics(members);
        // The cursors open after the statements above, so they start on the finished data.
        for (Table* table : Cursors())
            table->Open();
        dm.DatabaseOpen = true;
        UseListHosts();
        // UniqueRecords counts members and DBRecords counts memberships, so someone in two groups
        // counts once in the first and twice in the second.
        TDatabaseProperties& properties = gDatabaseProperties();
        properties.DatabaseName = "Garden Club";
        properties.Path = Path("list/");
        properties.UniqueRecords = static_cast<qint32>(Count("SELECT COUNT(*) FROM qvn_main"));
        properties.DBRecords = static_cast<qint32>(Count("SELECT COUNT(*) FROM qvn_link"));
    }

    ~StatisticsTest() override
    {
        // Cleared first, so that the list no longer counts as open while its cursors close.
        dm.DatabaseOpen = false;
        for (Table* table : Cursors())
            table->Close();
        dm.DBQV.Close();
    }

    // Opening and closing both go through this list, also in tests that change to another list. A
    // cursor that is added to one must therefore be added here, or it would stay open when the
    // database closes.
    QList<Table*> Cursors()
    {
        return {&dm.tblMain,
                &dm.tblMain_LookUp,
                &dm.tblGroups,
                &dm.tblLinks,
                &dm.tblHistory,
                &dm.tblStats,
                &dm.tblPending,
                &dm.tblErrors,
                &dm.tblRemoved,
                &dm.tblSendLog,
                &dm.tblSendTasks,
                &dm.tblSendTasks_Display,
                &dm.tblCustomFieldList,
                &dm.tblAssignedCustomFields,
                &dm.tblBlockedAddresses};
    }

    void Exec(const QString& sql, const QList<Value>& values = {}) { dm.DBQV.Execute(sql, values); }
    // Reads a single value as a whole number, so it also serves for sums, minimums and the key of
    // a row.
    qint64 Count(const QString& sql, const QList<Value>& values = {})
    {
        return dm.DBQV.QueryValue(sql, values).AsInteger();
    }
    // Negative offsets lie in the past. Text in this form sorts in the order of the dates, which
    // the comparisons in SQL rely on.
    static QString Day(int offset) { return kTestTime.AddDays(offset).Date().toString("yyyy-MM-dd"); }

    QString Screenshot(const QString& name) const
    {
        return qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + '/' + name;
    }

private:
    /// A year of days for the whole list, the sending totals and the first group: a list that grows in spring.
    void AddYearOfStatistics(qint64 members)
    {
        // The first four groups by key get rows of their own.
        QList<qint64> groups;
        dm.DBQV.QueryRows("SELECT \"Index\" FROM qvn_grps ORDER BY \"Index\" LIMIT 4", {},
                          [&groups](const QList<Value>& row) { groups << row[0].AsInteger(); });
        // One transaction takes in all the rows, 366 days with six rows each, instead of a commit
        // for every insert.
        Transaction transaction(dm.DBQV);
        for (int day = 365; day >= 0; --day) {
            const QDate date = kTestTime.AddDays(-day).Date();
            // Lies between 0 and 2 and peaks near day 91 of the year, as 91 / 58 is about a
            // quarter turn. The subscribes below thus stay between 3 and 15.
            const double season = 1 + std::sin(date.dayOfYear() / 58.0);
            const int subscribes = int(3 + 4 * season + day % 5);
            const int unsubscribes = int(1 + day % 4 + season);
            const int bounces = day % 7 == 0 ? 3 : day % 3;
            const int deletes = day % 11 == 0 ? 2 : 0;
            // The list grows by two members a day: with 2400 members it had 2400 - 730 = 1670 at
            // the start.
            const qint64 total = members - day * 2;
            // The letters a to e fill Subscribes, Unsubscribes, Bounces, Deletes and Movement in
            // that order. A negative size is stored unchanged in both totals. Week, month and
            // quarter carry the year in front; May gives (5 + 2) / 3 = 2, stored as year * 100 +
            // 2.
            const auto row = [&](int group, int a, int b, int c, int d, int e, qint64 size) {
                Exec("INSERT INTO qvn_stat (\"Date\", \"Group\", Subscribes, Unsubscribes, Bounces, Deletes, Movement, "
                     "DBRecordTotal, UniqueRecordTotal, Week, Month, Quarter, \"Year\") "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {date.toString("yyyy-MM-dd"), group, a, b, c, d, e, size, size < 0 ? size : size * 9 / 10,
                      date.year() * 100 + date.weekNumber(), date.year() * 100 + date.month(),
                      date.year() * 100 + (date.month() + 2) / 3, date.year()});
            };
            // Group -1 stands for the whole list. Movement is what remains of the subscribes after
            // the three kinds of loss.
            row(-1, subscribes, unsubscribes, bounces, deletes, subscribes - unsubscribes - bounces - deletes, total);
            // The groups get a half, a third, a quarter and a fifth, rounded down: 11 subscribes
            // become 5, 3, 2 and 2.
            for (qsizetype n = 0; n < groups.size(); ++n)
                row(int(groups[n]), subscribes / int(n + 2), unsubscribes / 2, bounces / 2, 0,
                    subscribes / int(n + 2) - unsubscribes / 2 - bounces / 2, total / int(n + 2) - day / int(n + 2));
            // The sending totals: administrator, members', undeliverable, responses and automated messages.
            const int weekly = date.dayOfWeek() == 2 ? int(members * 0.9) : 0;
            // Group -99 uses the same columns for other figures, so Subscribes holds the
            // administrator's messages and Movement the automated ones. Mailings fall on Tuesdays:
            // 2400 members give 2160 messages, at least 54 undeliverable and 180 responses. The -1
            // stands where a list size would be.
            row(-99, weekly, day % 6, weekly / 40 + day % 2, weekly / 12, subscribes * 2, -1);
        }
        transaction.Commit();
    }
};
