/*
 * Tests the clearing out of old records and the recounting of the list. Rows are put straight into
 * the tables with chosen dates, a routine runs with the number of months to keep, and the rows and
 * files that are left are compared. The rule behind the history tests is that a row is deleted
 * only once its line stands in the archive, also after a failure or a cancel. A cancel is played
 * by the progress display, which sets the cancel flag at a chosen step.
 */
#include "database/data_module.h"
#include "database/database_info.h"
#include "database/tables.h"
#include "foundation/format.h"
#include "foundation/settings/database_settings.h"
#include "members/history_sentences.h"
#include "members/log_archive.h"
#include "members/statistics.h"
#include "tests/support/list_test.h"

#include <QDir>
#include <QFile>

using namespace std::chrono_literals;

namespace {

/// The values of one CSV line, reading doubled quotes inside quoted values back as one.
QStringList ReadCsvLine(const QString& line)
{
    QStringList values;
    QString value;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        // This check has to come before the one for a single quote, which would close the value.
        // For example "say ""hi"", ok",3010 gives the two values say "hi", ok and 3010: each pair
        // becomes one quote, and the comma inside the quotes does not split.
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            value += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            values << value;
            value.clear();
        } else {
            value += c;
        }
    }
    // The last value has no comma behind it, so it is added here; an empty line gives one empty
    // value.
    values << value;
    return values;
}

class LogArchive : public ListTest {
protected:
    void AddHistory(DateTime date, const QString& email, int code, const QString& detail)
    {
        dm.DBQV.Execute(R"(INSERT INTO "qvn_hist" ("Date","Email","HistoryCode","Detail") VALUES (?,?,?,?))",
                        {date, email, code, detail});
    }
    void AddError(DateTime date)
    {
        dm.DBQV.Execute(R"(INSERT INTO "qvn_errs" ("Date","Email") VALUES (?,'x@example.com'))", {date});
    }
    int Count(const char* table)
    {
        return dm.DBQV.QueryValue(QString(R"(SELECT count(*) FROM "%1")").arg(table)).AsInt();
    }
    // A file that cannot be opened gives no lines, so the test fails on their number. The break
    // after the last line adds no empty entry.
    QStringList ArchiveLines(const QString& name)
    {
        QFile file(ListFolder() + "Archive/" + name);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    /// Every progress step is shown, and the user cancels at the given one.
    void CancelAtStep(int step)
    {
        // The clock moves on by 1.1 seconds before the run and again within each update, so that
        // no update is held back for following the last one too soon.
        clock.Advance(1100ms);
        // The counter lives in the handler, so each call of CancelAtStep starts again at 0. It is
        // raised before the comparison, which makes step 1 the first update.
        progress.OnUpdate = [this, step, shown = 0]() mutable {
            clock.Advance(1100ms);
            if (++shown == step)
                SetProcessingCancelled(true);
        };
    }
};

TEST_F(LogArchive, EveryRowGoesToTheFileOfItsMonthAsReadableCsv)
{
    Instance<TDatabaseSettings>().ArchiveHistoryAsCSV = true;
    AddHistory(DateTime(2024, 3, 5, 9, 0), "ann@example.com", 3010, R"(Spring "Sale", part 2)");
    AddHistory(DateTime(2024, 3, 20), "bob@example.com", 3010, "Plain");
    AddHistory(DateTime(2024, 4, 1), "cy@example.com", 3010, R"("quoted")");
    AddError(DateTime(2024, 1, 1));
    AddError(kTestTime - 24h);

    EXPECT_TRUE(ArchiveHistory(0));

    EXPECT_EQ(Count("qvn_hist"), 0);
    EXPECT_EQ(Count("qvn_errs"), 0);
    const QStringList march = ArchiveLines("History-03-2024.csv");
    const QStringList april = ArchiveLines("History-04-2024.csv");
    ASSERT_EQ(march.size(), 2);
    ASSERT_EQ(april.size(), 1);
    // The oldest row comes first, and every value reads back as it was, quotes and commas included.
    const QStringList first = ReadCsvLine(march[0]);
    // Four values show that the comma in the detail did not split the sentence; stopping here also
    // guards the indexes below.
    ASSERT_EQ(first.size(), 4) << march[0];
    EXPECT_EQ(first[1], "ann@example.com");
    EXPECT_EQ(first[2],
              GetHistoryDescription(MakeSmtpAddress("ann@example.com"), 3010, R"(Spring "Sale", part 2)", true, 0));
    EXPECT_TRUE(first[2].contains(R"(Spring "Sale", part 2)"));
    EXPECT_EQ(first[3], "3010");
    EXPECT_EQ(ReadCsvLine(april[0])[1], "cy@example.com");
}

TEST_F(LogArchive, KeepsTheRecentMonthsAndStopsAtTheFirstRecentError)
{
    // Six months are 181 to 184 days, so the row of 200 days ago is archived and the one of 170
    // days ago stays.
    AddHistory(kTestTime - 200 * 24h, "old@example.com", 3010, "Old");
    AddHistory(kTestTime - 170 * 24h, "new@example.com", 3010, "New");
    AddError(kTestTime - 300 * 24h);
    AddError(kTestTime - 10 * 24h);
    AddError(kTestTime - 400 * 24h);

    EXPECT_TRUE(ArchiveHistory(6));

    EXPECT_EQ(dm.DBQV.QueryValue(R"(SELECT group_concat("Email") FROM "qvn_hist")").AsString(), "new@example.com");
    const QStringList lines =
        ArchiveLines(Format("History-%s.txt", (kTestTime - 200 * 24h).Date().toString("MM-yyyy")));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith('[')) << lines[0];
    // In the order of their IDs: the newer error stops the deletion before the older one behind it.
    EXPECT_EQ(Count("qvn_errs"), 2);
}

TEST_F(LogArchive, AnArchiveThatCannotBeWrittenLosesNoRow)
{
    for (int day = 1; day <= 3; ++day)
        AddHistory(DateTime(2024, 3, day), "ann@example.com", 3010, "Row");
    // A folder where the month's file should be: the line cannot be written.
    QDir().mkpath(ListFolder() + "Archive/History-03-2024.txt");
    prompts.Expect("An error was encountered archiving your database log: ");

    EXPECT_FALSE(ArchiveHistory(0));
    // All three rows stay, since no line could be written for the first.
    EXPECT_EQ(Count("qvn_hist"), 3);
}

TEST_F(LogArchive, ACancelKeepsTheRestAndEveryDeletedRowHasItsLine)
{
    // At one row a minute, 2500 rows span less than two days, so all of them belong to March and
    // to one file.
    for (int i = 0; i < 2500; ++i)
        AddHistory(DateTime(2024, 3, 1) + std::chrono::minutes(i), "ann@example.com", 3010, "Row");
    CancelAtStep(1500);

    EXPECT_FALSE(ArchiveHistory(0));

    const int kept = Count("qvn_hist");
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 2500);
    // A row deleted without its line would make the sum too small, and a line whose row stayed
    // would make it too large.
    EXPECT_EQ(ArchiveLines("History-03-2024.txt").size() + kept, 2500);
}

TEST_F(LogArchive, OldSendLogsGoWithTheirFilesAndOldStatisticsByDate)
{
    const QString logFile = WriteFile("list/SendLogs/one.log", "sent");
    dm.DBQV.Execute(R"(INSERT INTO "qvn_sent" ("Date","SendLogFile") VALUES (?,?))", {kTestTime - 100 * 24h, logFile});
    // No file is made under this name; the row must go all the same.
    dm.DBQV.Execute(R"(INSERT INTO "qvn_sent" ("Date","SendLogFile") VALUES (?,?))",
                    {kTestTime - 90 * 24h, Path("list/SendLogs/gone.log")});
    dm.DBQV.Execute(R"(INSERT INTO "qvn_sent" ("Date") VALUES (?))", {kTestTime - 10 * 24h});
    // The rows of 400 and 40 days ago are stored behind the recent one, and both must go: this
    // deletion follows the date, unlike that of the error records, which stops at the first recent
    // row in table order.
    for (const DateTime date : {kTestTime - 10 * 24h, kTestTime - 400 * 24h, kTestTime - 40 * 24h})
        dm.DBQV.Execute(R"(INSERT INTO "qvn_stat" ("Date","Group") VALUES (?,-1))", {date.StartOfDay()});

    EXPECT_TRUE(DeleteOldSendLogs(1));
    EXPECT_TRUE(DeleteOldStatistics(1));

    EXPECT_EQ(Count("qvn_sent"), 1);
    EXPECT_FALSE(QFile::exists(logFile));
    EXPECT_EQ(Count("qvn_stat"), 1);
    EXPECT_EQ(dm.tblStats.IndexName(), "ByDate");
}

TEST_F(LogArchive, OldErrorRecordsGoOldestFirstAndZeroMonthsTakesThemAll)
{
    AddError(kTestTime - 400 * 24h);
    AddError(kTestTime - 10 * 24h);
    AddError(kTestTime - 300 * 24h);

    EXPECT_TRUE(DeleteOldErrorRecords(6));
    // In table order: the recent error stops the deletion before the old one behind it.
    EXPECT_EQ(Count("qvn_errs"), 2);

    EXPECT_TRUE(DeleteOldErrorRecords(0));
    EXPECT_EQ(Count("qvn_errs"), 0);
}

TEST_F(LogArchive, RecordCountsAndTheNewListRule)
{
    TDatabaseProperties& stored = gDatabaseProperties();
    // A count cannot give -1, so the checks below show that UpdateRecordCounts has stored its own
    // numbers.
    stored.UniqueRecords = stored.DBRecords = -1;
    stored.NewDatabase = false;
    // The day's check writes the list's statistics row of the day.
    const auto dayChecked = [&] {
        // Pending statistics are saved first, so that a row that has only been noted so far is
        // found in the table too.
        SavePendingStatistics();
        return dm.DBQV.QueryValue(R"(SELECT count(*) FROM "qvn_stat" WHERE "Group"=?)", {kWholeListStatistics})
                   .AsInt() > 0;
    };
    const auto addMembers = [&](int count) {
        for (int i = 0; i < count; ++i) {
            dm.DBQV.Execute(R"(INSERT INTO "qvn_main" ("Email") VALUES (?))", {Format("m%d@example.com", i)});
            dm.DBQV.Execute(R"(INSERT INTO "qvn_link" ("UserID","GroupID") VALUES (?,11))",
                            {dm.DBQV.LastAutoInc("qvn_main")});
        }
    };

    UpdateRecordCounts(false);
    EXPECT_EQ(stored.UniqueRecords, 0);
    EXPECT_TRUE(stored.NewDatabase);
    EXPECT_FALSE(dayChecked());

    // Between one and ten members the list keeps what it was.
    addMembers(5);
    // The call on the empty list set this to true, so it is put back to show that 5 members leave
    // it alone.
    stored.NewDatabase = false;
    UpdateRecordCounts(true);
    EXPECT_EQ(stored.UniqueRecords, 5);
    EXPECT_EQ(stored.DBRecords, 5);
    EXPECT_FALSE(stored.NewDatabase);
    EXPECT_TRUE(dayChecked());

    // 5 + 6 = 11, the first number above the range in which the flag keeps its value.
    addMembers(6);
    stored.NewDatabase = true;
    UpdateRecordCounts(false);
    EXPECT_EQ(stored.UniqueRecords, 11);
    EXPECT_FALSE(stored.NewDatabase);
}

TEST_F(LogArchive, MemberRecountVisitsEveryMemberUntilACancel)
{
    for (int i = 0; i < 3; ++i)
        dm.DBQV.Execute(R"(INSERT INTO "qvn_main" ("Email") VALUES (?))", {Format("m%d@example.com", i)});
    // The rows came in by SQL, past the table object, which has to read them anew.
    dm.tblMain.Refresh();
    // The stored 7 is wrong on purpose: three members are linked below, so a recount must give 3.
    dm.DBQV.Execute(R"(INSERT INTO "qvn_grps" ("Index","Group","GroupDeleted","MemberCount") VALUES (11,'News',0,7))");
    dm.DBQV.Execute(R"(INSERT INTO "qvn_link" ("UserID","GroupID") SELECT "Index", 11 FROM "qvn_main")");
    dm.DBQV.Execute(R"(UPDATE "qvn_main" SET "GroupMembership"=0, "LastGroupJoined"=-1)");
    dm.tblMain.Refresh();
    dm.tblGroups.Refresh();
    // A member is recounted when the run has given it its one group.
    const auto recounted = [&] {
        const QString list =
            dm.DBQV
                .QueryValue(
                    R"(SELECT group_concat("Email") FROM "qvn_main" WHERE "GroupMembership"=1 AND "LastGroupJoined"=11)")
                .AsString();
        // No match gives an empty text, and splitting that would give a list with one empty
        // address.
        return list.isEmpty() ? QStringList() : list.split(',');
    };
    const auto groupsCounted = [&] {
        return dm.DBQV.QueryValue(R"(SELECT "MemberCount" FROM "qvn_grps" WHERE "Index"=11)").AsInt() == 3;
    };
    const auto reset = [&] {
        dm.DBQV.Execute(R"(UPDATE "qvn_main" SET "GroupMembership"=0, "LastGroupJoined"=-1)");
        dm.DBQV.Execute(R"(UPDATE "qvn_grps" SET "MemberCount"=7)");
        dm.tblMain.Refresh();
        dm.tblGroups.Refresh();
    };

    EXPECT_TRUE(UpdateTableCounts(true));
    EXPECT_TRUE(groupsCounted());
    EXPECT_EQ(recounted(), QStringList({"m0@example.com", "m1@example.com", "m2@example.com"}));

    reset();
    // The one group takes the first step and m0 the second, so the cancel leaves m0 counted and m1
    // and m2 not.
    CancelAtStep(2);
    EXPECT_FALSE(UpdateTableCounts(true));
    EXPECT_EQ(recounted(), QStringList({"m0@example.com"}));

    // A cancelled group recount ends the run before the members.
    reset();
    CancelAtStep(1);
    EXPECT_FALSE(UpdateTableCounts(true));
    EXPECT_FALSE(groupsCounted());
    EXPECT_TRUE(recounted().isEmpty());
}

}  // namespace
