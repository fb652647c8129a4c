/*
 * Builds a folder in an older list format, imports it into the current list and checks what each
 * import task wrote. The fixture fills the old tables and text files with rows chosen for their
 * edge cases, and the current list already holds one of the members. A test first opens the
 * folder, which asks for consent, and then runs the import. Other tests interrupt that import by a
 * cancel or a failing read and expect the rows written before to remain. The last two check that a
 * folder which is not converted keeps its contents unchanged.
 */
#include "database/older_database.h"
#include "database/tables.h"
#include "members/group_names.h"
#include "members/history_codes.h"
#include "members/older_database_import.h"
#include "members/processing_error_log.h"
#include "tests/members/member_fixture.h"
#include "tests/support/older_folder.h"

#include <QDir>
#include <QFile>

#include <chrono>

namespace {

// The hour shows that the time of joining survives the import; the day used for statistics has
// none.
const DateTime kJoined{2020, 1, 5, 9, 0};
const DateTime kDay{2020, 1, 5};

class OlderDatabaseImportTest : public MemberTest {
protected:
    OlderFolder folder{Path("old")};

    OlderDatabaseImportTest()
    {
        // The old tables have to exist before AddRows can fill them.
        folder.Create(OlderRevision::V42);
        // This member goes into the current list, not the old folder, so the old row with the same
        // address meets someone already there.
        AddMember("existing@example.com", "Already Here");
        AddRows();
    }

    void AddRows()
    {
        using R = OlderFolder::Row;
        // Supplies the columns that each old member row needs; a caller appends further ones
        // through the last argument.
        const auto member = [&](const char* item, const char* name, const char* category, R more = {}) {
            R row{{"Item", item}, {"Name", name}, {"Category", category}, {"InsertDate", kJoined}};
            row.append(more);
            folder.Add(OldMember::kTable, row);
        };
        member("ann@example.com", "Ann Lee", "News",
               {{"Comments", "from the fair"},
                {"Country", "Canada"},
                {"Bounces", 2},
                {"SendRights", true},
                {"Phone", "555-1234"}});
        // The same person again in other letter case and another category, which must become a
        // second group and not a second member.
        member("ANN@example.com", "Ann Lee", "Sales");
        member("", "", "Skipped");
        member("existing@example.com", "Already Here", "News");
        member("nogroup@example.com", "No Group", "");

        // Three subscribes and one unsubscribe give the movement of 2 that the import is expected
        // to work out.
        folder.Add(OldStatistic::kTable,
                   {{"Date", kDay}, {"Subscribes", 3}, {"Unsubscribes", 1}, {"Bounces", 2}, {"Total", 40}});
        folder.Add(OldGroupStatistic::kTable, {{"Date", kDay}, {"Category", "News"}, {"Count", 3}});
        // No group is called Ghost, so this row must be left out without creating one.
        folder.Add(OldGroupStatistic::kTable, {{"Date", kDay}, {"Category", "Ghost"}, {"Count", 9}});

        // The three mails differ on purpose: the first has no sender address and counts as sent by
        // the administrator, and only the second is HTML.
        for (int i = 1; i <= 3; ++i)
            folder.Add(OldSentMail::kTable, {{"Date", kDay},
                                             {"Subject", QString("Issue %1").arg(i)},
                                             {"RecipientCount", 10 * i},
                                             {"IsHTML", i == 2},
                                             {"Comments", i == 1 ? "" : "member@example.com"}});

        folder.Add(OldScheduledMail::kTable,
                   {{"BatchName", "Weekly"}, {"Status", 7}, {"SendType", 3}, {"SendCount", 50}});
        // Status 1 is not a finished state, so the import has to change it, unlike the 7 above.
        folder.Add(OldScheduledMail::kTable, {{"BatchName", "Running"}, {"Status", 1}, {"RecipientSent", 4}});

        folder.Add(OldOptIn::kTable,
                   {{"Email", "wait@example.com"}, {"Group", "News"}, {"Action", 0}, {"Comments", "first"}});
        // Same address in other letter case and the same group, so this row updates the one before
        // it and adds the name that was missing there.
        folder.Add(OldOptIn::kTable, {{"Email", "WAIT@example.com"},
                                      {"Group", "News"},
                                      {"Action", 0},
                                      {"Comments", "again"},
                                      {"FullName", "Wait Here"}});
        folder.Add(OldOptIn::kTable, {{"Email", "leave@example.com"}, {"Group", "Nowhere"}, {"Action", 1}});

        // The separator appears with and without spaces around it. The second line names a group
        // that does not exist, and the third has no address.
        folder.WriteText("Removed.txt", "gone@example.com:News\nlost@example.com : Nowhere\n:News\n");
        folder.WriteText("Bounced.txt", "bounce@example.com\n");
        // Each line is a command, an address and a group. Commands come in mixed letter case,
        // words after the group are ignored, and the third line lacks its group.
        folder.WriteText("Errors.txt", "add x@example.com News\nMODIFY y@example.com Sales more\nADD z@example.com\n"
                                       "WHAT q@example.com News\n");
    }

    bool OpenFolder()
    {
        // Opening the folder asks for consent, so the answer must be set up before the call.
        prompts.Expect("Your database will now be upgraded", Answer::Yes);
        return LegacyDB().OpenLegacyDatabase(folder.Folder());
    }

    int Count(const char* sql) { return dm.DBQV.QueryValue(sql).AsInt(); }

    QStringList GroupsOf(const QString& email)
    {
        // Sorted by name, so that the expected lists do not depend on the order in which the
        // memberships were written.
        QStringList names;
        dm.DBQV.QueryRows(R"(SELECT g."Group" FROM qvn_link l JOIN qvn_grps g ON g."Index" = l."GroupID"
                             JOIN qvn_main m ON m."Index" = l."UserID" WHERE m."Email" = ? ORDER BY g."Group")",
                          {email}, [&](const QList<Value>& row) { names << row[0].AsString(); });
        return names;
    }

    QStringList SentSubjects()
    {
        // Ordered by index, so the list also shows that the mails were written in their old order.
        QStringList subjects;
        dm.DBQV.QueryRows(R"(SELECT "Subject" FROM qvn_sent ORDER BY "Index")", {},
                          [&](const QList<Value>& row) { subjects << row[0].AsString(); });
        return subjects;
    }
};

}  // namespace

TEST_F(OlderDatabaseImportTest, BringsOverEveryTaskOfTheFolder)
{
    ASSERT_TRUE(OpenFolder());
    // Only Ann and the member without a group are new; the third address was in the list before.
    prompts.Expect("Your mailing list database has been imported.  2 members have been added to your database.");

    ImportLegacyDatabase();

    // Members: the row without address or name is skipped; one address in two groups is one member.
    EXPECT_EQ(Count("SELECT count(*) FROM qvn_main"), 3);
    EXPECT_EQ(GroupsOf("ann@example.com"), QStringList({"News", "Sales"}));
    EXPECT_EQ(GroupsOf("existing@example.com"), QStringList({"News"}));
    // An empty category does not leave the member without a group but puts the address into this
    // one.
    EXPECT_EQ(GroupsOf("nogroup@example.com"), QStringList({"Unassigned_Group"}));
    Table& members = dm.tblMain;
    ASSERT_TRUE(members.Locate({"Email"}, {"ann@example.com"}));
    // The old format has a single name, which is split here: "Ann Lee" becomes first name Ann and
    // last name Lee.
    EXPECT_EQ(members.Get(Member::FirstName), "Ann");
    EXPECT_EQ(members.Get(Member::LastName), "Lee");
    EXPECT_EQ(members.Get(Member::Country), "Canada");
    EXPECT_EQ(members.Get(Member::Phone), "555-1234");
    EXPECT_EQ(members.Get(Member::BounceCount), 2);
    EXPECT_TRUE(members.Get(Member::SendRights));
    EXPECT_EQ(members.Get(Member::RecordDate), kJoined);
    EXPECT_EQ(members.Get(Member::GroupMembership), 2);
    EXPECT_EQ(members.Get(Member::Domain), "example.com");
    // The index is taken while the cursor stands on Ann, because the history and link queries
    // below need it.
    const int ann = members.Get(Member::Index);
    EXPECT_EQ(dm.DBQV
                  .QueryValue(R"(SELECT count(*) FROM qvn_hist WHERE "UserID" = ? AND "HistoryCode" = ?)",
                              {ann, HistoryCode::ImportedLegacyDatabase})
                  .AsInt(),
              1);
    EXPECT_EQ(Count(R"(SELECT count(*) FROM qvn_hist WHERE "HistoryCode" = 4001)"), 2)
        << "the member who was there already is not imported again";
    // The old comment lands on the membership and not on the member, so it is read from the link
    // to News.
    EXPECT_EQ(dm.DBQV
                  .QueryValue(R"(SELECT "InsertionInfo" FROM qvn_link WHERE "UserID" = ? AND "GroupID" = ?)",
                              {ann, GetGroupIDByName("News")})
                  .AsString(),
              "from the fair");

    // Statistics: the whole list's day takes the old totals, a group's day its subscribes, an unknown group nothing.
    const auto stat = [&](int group, const char* field) {
        // A column name cannot be bound as a parameter, so it is put into the text, while the
        // group is bound.
        return dm.DBQV
            .QueryValue(QString(R"(SELECT "%1" FROM qvn_stat WHERE "Date" = '2020-01-05' AND "Group" = ?)").arg(field),
                        {group})
            .AsInt();
    };
    EXPECT_EQ(stat(-1, "Subscribes"), 3);
    EXPECT_EQ(stat(-1, "Movement"), 2);
    EXPECT_EQ(stat(-1, "DBRecordTotal"), 40);
    EXPECT_EQ(stat(-1, "UniqueRecordTotal"), 40);
    // Year and week share one number, year * 100 + week. 5 January 2020 is the Sunday that ends
    // week 1, which gives 202001; the quarter is built the same way.
    EXPECT_EQ(stat(-1, "Week"), 202001);
    EXPECT_EQ(stat(-1, "Quarter"), 202001);
    const int news = GetGroupIDByName("News");
    EXPECT_EQ(stat(news, "Subscribes"), 3);
    // The old group rows have no unsubscribes, so the movement equals the 3 subscribes.
    EXPECT_EQ(stat(news, "Movement"), 3);
    EXPECT_EQ(stat(news, "DBRecordTotal"), 0);
    EXPECT_EQ(GetGroupIDByName("Ghost"), -1);

    // Sent mail.
    EXPECT_EQ(SentSubjects(), QStringList({"Issue 1", "Issue 2", "Issue 3"}));
    // Only Issue 1 came without a sender address.
    EXPECT_EQ(Count(R"(SELECT count(*) FROM qvn_sent WHERE "SenderIsAdmin" = 1)"), 1);
    EXPECT_EQ(Count(R"(SELECT "HTMLFormat" FROM qvn_sent WHERE "Subject" = 'Issue 2')"), 1);
    EXPECT_EQ(dm.DBQV.QueryValue(R"(SELECT "SenderEmail" FROM qvn_sent WHERE "Subject" = 'Issue 3')").AsString(),
              "member@example.com");

    // Scheduled mailings: a finished state stays, any other becomes 5.
    EXPECT_EQ(Count(R"(SELECT "Status" FROM qvn_task WHERE "TaskName" = 'Weekly')"), 7);
    EXPECT_EQ(Count(R"(SELECT "SendMethod" FROM qvn_task WHERE "TaskName" = 'Weekly')"), 3);
    EXPECT_EQ(Count(R"(SELECT "SendCountPerBatch" FROM qvn_task WHERE "TaskName" = 'Weekly')"), 50);
    EXPECT_EQ(Count(R"(SELECT "SendRecipPerMessage" FROM qvn_task WHERE "TaskName" = 'Weekly')"), 49);
    EXPECT_EQ(Count(R"(SELECT "Status" FROM qvn_task WHERE "TaskName" = 'Running')"), 5);
    EXPECT_EQ(Count(R"(SELECT "RecipientSentSuccess" FROM qvn_task WHERE "TaskName" = 'Running')"), 4);

    // Pending rows: a second row of one address and group updates the first.
    Table& pending = dm.tblPending;
    // The table's filter could hide rows, so it is lifted before they are counted.
    pending.SetFiltered(false);
    EXPECT_EQ(pending.RecordCount(), 2);
    ASSERT_TRUE(pending.Locate({"Email"}, {"wait@example.com"}));
    EXPECT_EQ(pending.Get(Pending::Group), news);
    // Old action 0, a pending subscribe, is stored as 1, and old action 1, an unsubscribe, as -1.
    EXPECT_EQ(pending.Get(Pending::Action), 1);
    EXPECT_EQ(pending.Get(Pending::FullName), "Wait Here");
    // The comment of the later row, "again", replaces "first" and follows a line that records the
    // old index.
    EXPECT_EQ(pending.Get(Pending::Details), "V4 Index was 10001\r\nagain");
    EXPECT_EQ(pending.Get(Pending::LegacyIndex), 10001);
    EXPECT_TRUE(pending.Get(Pending::ReminderSent));
    ASSERT_TRUE(pending.Locate({"Email"}, {"leave@example.com"}));
    EXPECT_EQ(pending.Get(Pending::Group), -1) << "an unsubscribe of an unknown group gets no default";
    EXPECT_EQ(pending.Get(Pending::Action), -1);

    // Removed rows: an unknown group is the default one; a line without an address is skipped.
    const int general = GetGroupIDByName("General");
    // The removed rows below are compared with this ID, so the test stops here if the default
    // group was not made.
    ASSERT_GT(general, 0);
    // Joins the group and the bounce flag into one text, so a row of group 7 that was no bounce
    // reads "7/0".
    const auto removed = [&](const char* email) {
        return dm.DBQV
            .QueryValue(R"(SELECT "WasInGroup" || '/' || "WasBounce" FROM qvn_rmvd WHERE "Email" = ?)", {email})
            .AsString();
    };
    // Two rows come from Removed.txt and one from Bounced.txt, which names no group and therefore
    // gets the default.
    EXPECT_EQ(Count("SELECT count(*) FROM qvn_rmvd"), 3);
    EXPECT_EQ(removed("gone@example.com"), QString("%1/0").arg(news));
    EXPECT_EQ(removed("lost@example.com"), QString("%1/0").arg(general));
    EXPECT_EQ(removed("bounce@example.com"), QString("%1/1").arg(general));

    // Erroneous records: a line of two words is skipped; an unknown command is the action -1.
    const auto errorAction = [&](const char* email) {
        return dm.DBQV.QueryValue(R"(SELECT "Action" FROM qvn_errs WHERE "Email" = ?)", {email}).AsInt();
    };
    EXPECT_EQ(Count("SELECT count(*) FROM qvn_errs"), 3);
    // The lower-case "add" is understood like "ADD" and stored as action 1; MODIFY is 5.
    EXPECT_EQ(errorAction("x@example.com"), StoredErrorAction(1, RequestSource::Member));
    EXPECT_EQ(errorAction("y@example.com"), StoredErrorAction(5, RequestSource::Member));
    EXPECT_EQ(errorAction("q@example.com"), StoredErrorAction(-1, RequestSource::Member));
    EXPECT_FALSE(dm.DBQV.InTransaction());
}

TEST_F(OlderDatabaseImportTest, ACancelInTheSentMailKeepsWhatWasWrittenAndSaysNothing)
{
    ASSERT_TRUE(OpenFolder());
    // Every step is shown, and the second step of the sent mail is cancelled.
    clock.Advance(std::chrono::seconds(1));
    int sentMailSteps = 0;
    progress.OnUpdate = [&] {
        clock.Advance(std::chrono::seconds(1));
        // The counter rises only for messages of task 4, because && skips the increment for other
        // tasks. The cancel therefore falls after one mail has been written.
        if (progress.Messages.last().startsWith("Task 4 of 9") && ++sentMailSteps == 2)
            SetProcessingCancelled(true);
    };

    // No prompt is expected here, neither the closing message nor an error, since the user asked
    // for the stop.
    ImportLegacyDatabase();

    // The tasks before the sent mail had finished, so their members, groups and statistics stay.
    EXPECT_EQ(Count("SELECT count(*) FROM qvn_main"), 3);
    EXPECT_EQ(GroupsOf("ann@example.com"), QStringList({"News", "Sales"}));
    EXPECT_GT(Count(R"(SELECT count(*) FROM qvn_stat WHERE "Group" = -1 AND "Subscribes" = 3)"), 0);
    EXPECT_EQ(SentSubjects(), QStringList{"Issue 1"});
    // Scheduled mailings come after the sent mail, so their task must not have run.
    EXPECT_EQ(Count("SELECT count(*) FROM qvn_task"), 0);
    EXPECT_FALSE(dm.DBQV.InTransaction());
    EXPECT_FALSE(IsProgressShown());
    // Written for good: a fresh connection sees the rows.
    Database reader;
    // A second connection cannot see rows of an open transaction, so finding the mail here proves
    // that it was committed.
    reader.Open({.Folder = ListFolder(), .ReadOnly = true});
    EXPECT_EQ(reader.QueryValue("SELECT count(*) FROM qvn_sent").AsInt(), 1);
}

TEST_F(OlderDatabaseImportTest, AnErrorStopsTheTasksAndKeepsTheRowsBeforeIt)
{
    ASSERT_TRUE(OpenFolder());
    // The sent mail's table goes while the import runs: the read fails.
    LegacyDB().TableFile(OldSentMail::kTable).Execute("DROP TABLE maillog");
    // Only the opening words are given, because the text of the failed read follows them.
    prompts.Expect("An error was encountered while importing your database: ");

    ImportLegacyDatabase();

    EXPECT_EQ(Count("SELECT count(*) FROM qvn_main"), 3);
    // The tasks after the failed one are not attempted, although their own old tables and files
    // are intact.
    EXPECT_EQ(Count("SELECT count(*) FROM qvn_task"), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM qvn_rmvd"), 0);
    EXPECT_FALSE(dm.DBQV.InTransaction());
}

TEST_F(OlderDatabaseImportTest, AFolderWithAForeignMembersFileGetsNoListMadeInIt)
{
    const QString foreign = Path("foreign/");
    QDir().mkpath(foreign);
    QFile file(foreign + "memroll.DAT");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file has the name of the old members table but not its contents, so the folder cannot be
    // read as a list.
    file.write(QByteArray(4096, '\x07'));
    // Closed before the fingerprint is taken, so that all bytes are on disk and the comparison
    // starts from the final state.
    file.close();
    const QStringList before = FolderFingerprint(foreign);
    prompts.Expect("export your members from that version to a CSV file");

    UpgradeLegacyDatabase(foreign);

    // Neither a new list nor any helper file may be left in a folder that could not be converted.
    EXPECT_EQ(FolderFingerprint(foreign), before);
}

TEST_F(OlderDatabaseImportTest, AConversionDeclinedLeavesTheFolderAsItWas)
{
    // Taken before the question is asked, so that even files made while only looking at the folder
    // would show up.
    const QStringList before = FolderFingerprint(folder.Folder());
    prompts.Expect("Your database will now be upgraded", Answer::No);

    UpgradeLegacyDatabase(folder.Folder());

    // Declining must also leave no list open, since the folder holds none in the current format.
    EXPECT_FALSE(dm.DatabaseOpen);
    EXPECT_EQ(FolderFingerprint(folder.Folder()), before);
    // The folder still reads as a list of the older format.
    EXPECT_TRUE(IsLegacyDatabaseFolder(folder.Folder()));
}
