// The list's own marking of members: a group selection through the group filter, and a substring search through the
// search builder run by the list's statement runner, each against the bare SQLite UPDATE that marks the same rows,
// in the same run.

#include "bench/support/bench.h"
#include "database/data_module.h"
#include "database/schema_update.h"
#include "database/sql_execution.h"
#include "database/tables.h"
#include "members/group_filter.h"
#include "members/group_names.h"
#include "members/search_conditions.h"
#include "store/database.h"
#include "tests/support/list_hosts.h"
#include "tests/support/test_member_host.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr int kMembers = 1'000'000;
constexpr int kGroups = 10;
// A machine that is busy with other work disturbs single turns of a few seconds.
constexpr int kTurns = 5;

/// Ten groups; every member is in one of them, and one in three in a second: 100,000 to 133,000 members a group.
/// Gives the ID of the first group.
int FillList(Database& database)
{
    Transaction transaction(database);
    for (int group = 0; group < kGroups; ++group)
        database.Execute(R"(INSERT INTO "qvn_grps" ("Group", "GroupDeleted", "MemberCount", "CreationDate")
                            VALUES (?, 0, 0, '2024-01-01 10:00:00.000'))",
                         {QString("Group %1").arg(group)});
    // The links below reckon a group's ID as this one plus 0 to 9, so they need the ten inserts
    // above to have received consecutive IDs.
    const int first = database.QueryValue(R"(SELECT min("Index") FROM "qvn_grps")").AsInt();
    database.Execute(QString(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
        INSERT INTO "qvn_main" ("Email", "Domain", "TLD", "FullName", "City", "Country", "RecordDate", "GroupHit",
                                "SearchHit", "GroupMembership", "LastGroupJoined")
        SELECT 'member' || i || '@host' || (i % 997) || '.example.com', 'host' || (i % 997) || '.example', 'com',
               'Member ' || i, 'City ' || (i % 500), 'Country ' || (i % 50), '2024-01-01 10:00:00.000', 0, 0, 1, -1
        FROM n)")
                         .arg(kMembers));
    // The last digit of the member's ID chooses the group: member 27 goes into the first ID plus
    // 7.
    database.Execute(QString(R"(INSERT INTO "qvn_link" ("UserID", "GroupID", "InsertionDate")
        SELECT "Index", %2 + "Index" % %1, '2024-01-01 10:00:00.000' FROM "qvn_main")")
                         .arg(kGroups)
                         .arg(first));
    // Every third member gets a second group. Member 3 is in group 3 and, by (1 + 5) % 10, also in
    // group 6. The last condition prevents a double link; with ten groups the two never coincide,
    // but with another number of groups they may.
    database.Execute(QString(R"(INSERT INTO "qvn_link" ("UserID", "GroupID", "InsertionDate")
        SELECT "Index", %2 + ("Index" / 3 + 5) % %1, '2024-01-01 10:00:00.000' FROM "qvn_main"
        WHERE "Index" % 3 = 0 AND ("Index" / 3 + 5) % %1 <> "Index" % %1)")
                         .arg(kGroups)
                         .arg(first));
    // The groups were inserted with a count of 0, so it is now taken from the links.
    database.Execute(R"(UPDATE "qvn_grps" SET "MemberCount" =
                            (SELECT count(*) FROM "qvn_link" WHERE "GroupID" = "qvn_grps"."Index"))");
    transaction.Commit();
    return first;
}

QList<Table*> Cursors(TdmQV& dm)
{
    // Used both to open and to close, so that the two cannot drift apart.
    return {&dm.tblMain,
            &dm.tblMain_LookUp,
            &dm.tblGroups,
            &dm.tblLinks,
            &dm.tblHistory,
            &dm.tblStats,
            &dm.tblCustomFieldList,
            &dm.tblAssignedCustomFields,
            &dm.tblBlockedAddresses};
}

struct Measured {
    // Starts above any real time, so that the first turn always replaces it.
    double Seconds = 1e9;
    double ReferenceSeconds = 1e9;
    qint64 Rows = -1;
    qint64 ReferenceRows = -1;
};

/// The best of several turns of each, taking turns so that the cache treats both alike. Each turn writes a marker of
/// its own, so that every row that matches is really written; the rows that carry it are counted outside the time.
Measured Compare(const std::function<int()>& ours, const std::function<void(int marker)>& bare,
                 const std::function<qint64(int marker)>& marked)
{
    Measured measured;
    // The bare statement writes 2,000,000,001 and upwards, which still fits an int and lies far
    // from the small values that the search counts up from 1.
    int marker = 2'000'000'000;
    for (int run = 0; run < kTurns; ++run) {
        int ourMarker = -1;
        // Our side chooses its own marker and hands it back, while the bare side is told which to
        // write. The least time of all turns is kept, but the row counts are those of the last
        // turn.
        measured.Seconds = std::min(measured.Seconds, Seconds([&] { ourMarker = ours(); }));
        measured.Rows = marked(ourMarker);
        ++marker;
        measured.ReferenceSeconds = std::min(measured.ReferenceSeconds, Seconds([&] { bare(marker); }));
        measured.ReferenceRows = marked(marker);
    }
    return measured;
}

void Print(const char* name, const Measured& measured)
{
    // Times compare fairly only if both sides marked the same number of rows, so a difference is
    // printed ahead of the report.
    if (measured.Rows != measured.ReferenceRows)
        std::printf("Rows marked differ: ours %lld, the bare statement %lld\n", static_cast<long long>(measured.Rows),
                    static_cast<long long>(measured.ReferenceRows));
    Report({.Name = name, .Seconds = measured.Seconds, .ReferenceSeconds = measured.ReferenceSeconds, .AtMost = 1.5});
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    BenchHome home;
    UseListHosts();
    TestMemberHost::Use();
    const QString folder = home.Path("list/");
    CreateOrAlterAllTables({.Folder = folder});

    TdmQV& dm = dmQV();
    dm.DBQV.Open({.Folder = folder});
    std::printf("Filling %d members... ", kMembers);
    std::fflush(stdout);
    int firstGroup = 0;
    // The lambda sets the first group's ID while it is being timed; the flush before it shows the
    // message during the wait.
    std::printf("%.1f s\n", Seconds([&] { firstGroup = FillList(dm.DBQV); }));
    for (Table* table : Cursors(dm))
        table->Open();
    // The fourth group, named Group 3. It has 133,333 members: 100,000 whose ID ends in 3 and
    // 33,333 who have it as their second group.
    const int group = firstGroup + 3;
    Database& database = dm.DBQV;

    const QString markGroup =
        R"(UPDATE "qvn_main" SET "GroupHit"=? WHERE "Index" IN (SELECT "UserID" FROM "qvn_link" WHERE "GroupID"=?))";
    const auto markedByGroupHit = [&](int marker) {
        return database.QueryValue(R"(SELECT count(*) FROM "qvn_main" WHERE "GroupHit"=?)", {marker}).AsInteger();
    };
    const auto bareGroupMark = [&](int marker) { database.Execute(markGroup, {marker, group}); };
    Print("mark a group (GetContactsMatchingGroup)",
          Compare([&] { return GetContactsMatchingGroup(QString::number(group)); }, bareGroupMark, markedByGroupHit));
    Print("filter the members by a group (FilterTblMainByGroups)",
          Compare(
              [&] {
                  // This function takes the group's name, not its ID. The difference gives back
                  // the number that FillList put in the name.
                  FilterTblMainByGroups(QString("Group %1").arg(group - firstGroup), false, false);
                  // The marker is read from the selection cache, and the count of marked rows
                  // rests on it.
                  return GroupSelectionCache().Index;
              },
              bareGroupMark, markedByGroupHit));
    // The filter is taken off again so that it has no part in the search below.
    dm.tblMain.SetFiltered(false);

    int searchHit = 1;
    const auto search = [&] {
        // Every call raises the hit value, so each turn has a statement of its own and really
        // writes its rows. The call that prints the statement uses 2, and the first timed turn 3.
        return BuildSearchHitUpdate({.FieldOrCategory = "Email",
                                     .Kind = FieldValueKind::Text,
                                     .Evaluator = SearchEvaluator::Contains,
                                     .HitValue = ++searchHit,
                                     .Values = {"r77"}});
    };
    std::printf("The search: %s\n", qUtf8Printable(search()));
    Print("search a part of the address (BuildSearchHitUpdate)",
          Compare(
              [&] {
                  ExecuteSQLQuery({.Sql = search(), .Progress = SqlProgressMode::Searching});
                  // Read after search() has raised it, so it is the value this turn's statement
                  // wrote.
                  return searchHit;
              },
              [&](int marker) {
                  // instr minds case, so both sides are in capitals. Only addresses whose number
                  // begins with 77 match: 1 + 10 + 100 + 1,000 + 10,000 = 11,111 members.
                  database.Execute(R"(UPDATE "qvn_main" SET "SearchHit"=? WHERE instr(upper("Email"), ?) > 0)",
                                   {marker, QString("R77")});
              },
              [&](int marker) {
                  return database.QueryValue(R"(SELECT count(*) FROM "qvn_main" WHERE "SearchHit"=?)", {marker})
                      .AsInteger();
              }));

    // The cursors are closed before the database they read from.
    for (Table* table : Cursors(dm))
        table->Close();
    dm.DBQV.Close();
    return 0;
}
