// The history page over a list of a million members and five million history rows against the same page over a
// small list: each of its six tabs opened afresh and painted, and the history searched for a domain. Each may take
// at most three times as long as on the small list, plus one SQL count of the rows its tab shows, which the page
// takes for its status line.
//
//     bench_history_tabs [members [history rows]]     1,000,000 and 5,000,000 unless given.

#include "app/history_operations.h"
#include "bench/support/bench.h"
#include "database/data_module.h"
#include "members/history_logs.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "store/database.h"
#include "store/dialect.h"
#include "tests/support/list_hosts.h"
#include "tests/support/member_list.h"
#include "tests/support/test_member_host.h"
#include "ui/controls/data_grid.h"
#include "ui/history/history_page.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kRuns = 5;

/// History over two years up to now, a tenth of it for the list as a whole; a log row for every fiftieth row in
/// each of the other logs.
void FillLogs(Database& database, qint64 historyRows)
{
    Transaction transaction(database);
    const QString rows = QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ");
    // Minutes back from now, so that every month of the two years has its rows and the newest are this month's.
    database.Execute(rows.arg(historyRows) + QString(R"(
        INSERT INTO "qvn_hist" ("Date", "UserID", "Email", "HistoryCode", "Detail", "DetailID", "SearchHit")
        SELECT strftime('%Y-%m-%d %H:%M:%S.000', '2026-03-20 12:00:00', '-' || ((i * 7) % 1051200) || ' minutes'),
               i % 1000000, CASE WHEN i % 10 = 0 THEN '' ELSE 'member' || (i % 1000000) || '@mail' ||
               ((i % 1000000) % 997) || '.example.org' END,
               CASE i % 5 WHEN 0 THEN 9001 WHEN 1 THEN 6005 WHEN 2 THEN 8000 WHEN 3 THEN 11002 ELSE 14003 END,
               'Spring newsletter', i % 40, 0
        FROM n)"));
    const qint64 logRows = std::max<qint64>(historyRows / 50, 20);
    database.Execute(rows.arg(logRows) + R"(
        INSERT INTO "qvn_errs" ("Date", "Action", "Email", "Group", "FailureCode")
        SELECT '2026-03-01 10:00:00.000', CASE i % 3 WHEN 0 THEN 100 WHEN 1 THEN 120 ELSE 140 END,
               'failed' || i || '@mail' || (i % 997) || '.example.org', 'Group 1', i % 23 FROM n)");
    database.Execute(rows.arg(logRows) + R"(
        INSERT INTO "qvn_opts" ("Date", "Action", "Email", "FullName", "Group", "UserID")
        SELECT '2026-03-01 10:00:00.000', CASE WHEN i % 4 = 0 THEN -3 WHEN i % 4 = 1 THEN -1 ELSE 1 END,
               'pending' || i || '@mail' || (i % 997) || '.example.org', 'Pending ' || i, 1, i FROM n)");
    database.Execute(rows.arg(logRows) + R"(
        INSERT INTO "qvn_rmvd" ("Date", "Email", "FullName", "WasInGroup", "WasBounce", "Notes")
        SELECT '2026-02-01 10:00:00.000', 'removed' || i || '@mail' || (i % 997) || '.example.org', 'Removed ' || i,
               1, i % 2, '1' FROM n)");
    database.Execute(rows.arg(logRows) + R"(
        INSERT INTO "qvn_sent" ("Date", "Subject", "SenderEmail", "SenderIsAdmin", "ExtraInt", "Recipients",
                                "RecipientCount")
        SELECT '2026-01-01 10:00:00.000', 'Newsletter ' || i, 'news@shop.example', 1, 1, 'Group 1', 1000 FROM n)");
    transaction.Commit();
}

struct Figures {
    double Tabs[kHistoryTabCount] = {};
    double Counts[kHistoryTabCount] = {};
    double Search = 0;
    double SearchCount = 0;
};

Figures Measure(const QString& folder, qint64 members, qint64 historyRows)
{
    const QString failure = BuildMemberList({.Folder = folder, .Members = members});
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        std::exit(1);
    }
    TdmQV& dm = dmQV();
    dm.DBQV.Open({.Folder = folder});
    std::printf("Filling %lld history rows: %.1f s\n", static_cast<long long>(historyRows),
                Seconds([&] { FillLogs(dm.DBQV, historyRows); }));
    for (Table* table : dm.ListCursors())
        table->Open();
    dm.DatabaseOpen = true;

    Figures figures;
    {
        auto page = std::make_unique<TrfmHistoryGrids>(nullptr, nullptr);
        page->resize(1200, 800);
        page->show();
        QApplication::processEvents();
        for (int tab = 0; tab < kHistoryTabCount; ++tab) {
            DataGrid& grid = *page->Grid(tab);
            double best = 1e9;
            for (int run = 0; run < kRuns; ++run) {
                // Each opening starts as the first visit of a history mode does: no grid holds its table.
                page->ReleaseDataSources();
                HistoryTabTable(tab).SetFiltered(false);
                best = std::min(best, Seconds([&] {
                                    page->ShowPage(tab);
                                    grid.View().viewport()->repaint();
                                }));
            }
            figures.Tabs[tab] = best;
            // The reference: one count of the rows that the tab shows, by its filter.
            const Table& table = HistoryTabTable(tab);
            const TranslatedStatement where =
                TranslateFilter(table.Filtered() ? table.Filter() : QString(), table.Layout());
            const QString sql = QString("SELECT COUNT(*) FROM \"%1\"").arg(table.TableName()) +
                                (where.Sql.isEmpty() ? QString() : " WHERE " + where.Sql);
            figures.Counts[tab] = BestSeconds(kRuns, [&] { dm.DBQV.QueryValue(sql, where.Values); });
        }

        // A domain that a thousandth of the addresses have, found by the part of its name.
        DataGrid& history = *page->Grid(5);
        page->ShowPage(5);
        page->cmbDBLog->setCurrentIndex(4);
        page->edtLogSearch->setText("MAIL996.EXAMPLE");
        figures.Search = BestSeconds(kRuns, [&] {
            page->FilterHistoryLog();
            history.View().viewport()->repaint();
        });
        figures.SearchCount = BestSeconds(kRuns, [&] {
            dm.DBQV.QueryValue(R"(SELECT COUNT(*) FROM "qvn_hist" WHERE INSTR(UPPER("Email"), 'MAIL996.EXAMPLE') > 0)");
        });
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
    const qint64 members = argc > 1 ? std::atoll(argv[1]) : 1'000'000;
    const qint64 historyRows = argc > 2 ? std::atoll(argv[2]) : 5 * members;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchHome home;
    QApplication application(argc, argv);
    UseListHosts();
    TestMemberHost::Use();
    Instance<Clock>().Set(DateTime(2026, 3, 20, 12, 0));

    const Figures small = Measure(home.Path("small/"), 1000, 5000);
    const Figures large = Measure(home.Path("large/"), members, historyRows);
    // The mark: large <= 3 x small + one count of the tab's rows, that is large / (small + count / 3) <= 3.
    const auto report = [&](const QString& name, double smallSeconds, double largeSeconds, double countSeconds) {
        Report({.Name = QString("%1, %2 members and %3 history rows against a small list and a count / 3")
                            .arg(name)
                            .arg(members)
                            .arg(historyRows),
                .Seconds = largeSeconds,
                .ReferenceSeconds = smallSeconds + countSeconds / 3,
                .AtMost = 3});
    };
    for (int tab = 0; tab < kHistoryTabCount; ++tab)
        report(HistoryTabTitle(tab), small.Tabs[tab], large.Tabs[tab], large.Counts[tab]);
    report("A domain searched in the history", small.Search, large.Search, large.SearchCount);
    return 0;
}
