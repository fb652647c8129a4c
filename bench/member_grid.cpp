// The main window's member grid over a million members against the same window over a thousand, so that both fill
// a page: showing the first page of all members, of the members of a group chosen again (its marker is reused), and
// after a sort by a column that sorts by another field's index. Each may take at most three times as long as over
// a thousand members, plus one SQL count of the rows it shows. Taking every shown member as the selection of a batch
// run writes one row for each, and is only printed.
//
//     bench_member_grid [rows]     1,000,000 rows unless given.

#include "ui/main/member_grid.h"

#include "bench/support/bench.h"
#include "database/data_module.h"
#include "database/schema_update.h"
#include "members/batch_operations.h"
#include "store/database.h"
#include "tests/support/list_hosts.h"
#include "tests/support/test_member_host.h"
#include "ui/controls/check_tree_view.h"
#include "ui/controls/data_grid.h"
#include "ui/main/group_panel.h"
#include "ui/main/main_window.h"

#include <QApplication>
#include <QTableView>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kRuns = 5;
constexpr int kGroups = 10;

/// Every member is in one of ten groups; half of them are in the fourth, which the measures choose.
void FillList(Database& database, qint64 members)
{
    Transaction transaction(database);
    for (int group = 0; group < kGroups; ++group)
        database.Execute(R"(INSERT INTO "qvn_grps" ("Group", "GroupDeleted", "MemberCount", "CreationDate")
                            VALUES (?, 0, 0, '2024-01-01 10:00:00.000'))",
                         {QString("Group %1").arg(group)});
    const int first = database.QueryValue(R"(SELECT min("Index") FROM "qvn_grps")").AsInt();
    database.Execute(QString(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
        INSERT INTO "qvn_main" ("Email", "Domain", "TLD", "FullName", "FirstName", "City", "Country", "RecordDate",
                                "GroupMembership", "LastGroupJoined", "AdminSentCount")
        SELECT 'member' || ((i * 7919) % %1) || '@host' || (i % 997) || '.example.com', 'host' || (i % 997),
               'com', 'Member ' || ((i * 7919) % %1), 'Member', 'City ' || (i % 500), 'Country ' || (i % 50),
               '2024-01-01 10:00:00.000', 1, %2 + (CASE WHEN i % 2 = 0 THEN 3 ELSE i % %3 END), i % 60
        FROM n)")
                         .arg(members)
                         .arg(first)
                         .arg(kGroups));
    database.Execute(QString(R"(INSERT INTO "qvn_link" ("UserID", "GroupID", "InsertionDate")
        SELECT "Index", "LastGroupJoined", '2024-01-01 10:00:00.000' FROM "qvn_main")"));
    database.Execute(R"(UPDATE "qvn_grps" SET "MemberCount" =
                            (SELECT count(*) FROM "qvn_link" WHERE "GroupID" = "qvn_grps"."Index"))");
    transaction.Commit();
}

struct Figures {
    double AllMembers = 0;
    double Group = 0;
    double Sorted = 0;
    double SelectAll = 0;
    double CountAll = 0;
    double CountGroup = 0;
};

Figures Measure(const QString& folder, qint64 members)
{
    CreateOrAlterAllTables({.Folder = folder});
    TdmQV& dm = dmQV();
    dm.DBQV.Open({.Folder = folder});
    std::printf("Filling %lld members: %.1f s\n", static_cast<long long>(members),
                Seconds([&] { FillList(dm.DBQV, members); }));
    for (Table* table : dm.ListCursors())
        table->Open();
    dm.tblMain.SetIndexName({});
    dm.DatabaseOpen = true;

    Figures figures;
    {
        auto window = std::make_unique<MainWindow>();
        window->resize(1200, 800);
        window->Page(ModePage::MailingList)->show();
        window->show();
        QApplication::processEvents();
        MemberGrid& grid = window->Members();
        DataGrid& view = *grid.Grid();
        const auto paint = [&view] { view.View().viewport()->repaint(); };
        const auto best = [](const std::function<void()>& prepare, const std::function<void()>& work) {
            double seconds = 1e9;
            for (int run = 0; run < kRuns; ++run) {
                prepare();
                seconds = std::min(seconds, Seconds(work));
            }
            return seconds;
        };
        // Each opening starts at the first member, as a list that was just opened does.
        const auto detach = [&] {
            grid.AttachDataSource(false);
            dm.tblMain.SetFiltered(false);
            dm.tblMain.First();
        };

        figures.AllMembers = best(detach, [&] {
            grid.AttachDataSource(true);
            paint();
        });

        GroupPanel& groups = window->Groups();
        TVtjvCheckTreeView& tree = *groups.TreeView();
        tree.SetNodeChecked(tree.Nodes().at(3), true, true);
        int count = 0;
        groups.SetGroupFilter(count, false);  // the first choice marks the members
        figures.Group = best(detach, [&] {
            groups.SetGroupFilter(count, false);
            grid.AttachDataSource(true);
            paint();
        });
        const QString groupFilter = dm.tblMain.Filter();

        const int recordDate = view.ColumnIndex("dxgMainRecordDate");
        const int firstName = view.ColumnIndex("dxgMainFirstName");
        detach();
        grid.AttachDataSource(true);
        figures.Sorted = best([&] { grid.ColumnClick(recordDate); },
                              [&] {
                                  grid.ColumnClick(firstName);
                                  paint();
                              });

        figures.SelectAll = best([&] { view.ClearSelection(); },
                                 [&] {
                                     view.SelectAll();
                                     grid.Selection();
                                 });

        figures.CountAll = BestSeconds(kRuns, [&] { dm.DBQV.QueryValue("SELECT COUNT(*) FROM qvn_main"); });
        const QString marker = groupFilter.section('=', 1);
        figures.CountGroup = BestSeconds(
            kRuns, [&] { dm.DBQV.QueryValue("SELECT COUNT(*) FROM qvn_main WHERE GroupHit = ?", {marker.toInt()}); });
    }
    dm.DatabaseOpen = false;
    for (Table* table : dm.ListCursors())
        table->Close();
    dm.DBQV.Close();
    return figures;
}

}  // namespace

int main(int argc, char** argv)
{
    const qint64 rows = argc > 1 ? std::atoll(argv[1]) : 1'000'000;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchHome home;
    QApplication application(argc, argv);
    UseListHosts();
    TestMemberHost::Use();

    const Figures small = Measure(home.Path("small/"), 1000);
    const Figures large = Measure(home.Path("large/"), rows);
    // The mark: large <= 3 x small + one count of the rows shown, that is large / (small + count / 3) <= 3.
    const auto report = [&](const char* name, double smallSeconds, double largeSeconds, double countSeconds) {
        Report({.Name = QString("%1, %2 members against 1000 and a count / 3").arg(name).arg(rows),
                .Seconds = largeSeconds,
                .ReferenceSeconds = smallSeconds + countSeconds / 3,
                .AtMost = 3});
    };
    report("All members, first page", small.AllMembers, large.AllMembers, large.CountAll);
    report("A group chosen again, first page", small.Group, large.Group, large.CountGroup);
    report("Sorted by first name, first page", small.Sorted, large.Sorted, large.CountAll);
    std::printf("Select all and take the selection: %.3f s for %lld members, %.4f s for 1000\n", large.SelectAll,
                static_cast<long long>(rows), small.SelectAll);
    return 0;
}
