// The task window's recipients page over a million recipients against the same page over a thousand: opening the
// page (the table opened and counted, the first screen of the grid read) and selecting all rows. Opening may take at
// most three times as long as over a thousand, plus one count of the statuses of the million, which the page's
// labels need; selecting all may take at most three times as long.
//
//     bench_task_recipients [rows]     1,000,000 rows unless given.

#include "bench/support/bench.h"
#include "database/data_module.h"
#include "database/schema_update.h"
#include "database/tables.h"
#include "foundation/text.h"
#include "sending/recipient_table.h"
#include "sending/send_tasks.h"
#include "tests/support/test_list_host.h"
#include "ui/controls/data_grid.h"
#include "ui/sending/send_task_properties.h"
#include "ui/sending/task_recipients_page.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kRuns = 3;

struct Figures {
    double Open = 0;
    double SelectAll = 0;
    double Count = 0;
};

// Fills a new database in the folder with one task of that many recipients and returns the task's
// row id, which the window later takes as its task index. The database and its tables stay open
// for the caller to close.
int MakeTask(const QString& folder, qint64 rows)
{
    CreateOrAlterAllTables({.Folder = folder});
    TdmQV& dm = dmQV();
    TestListHost::Use();
    dm.DBQV.Open({.Folder = folder});
    for (Table* table : dm.ListCursors())
        table->Open();
    dm.DatabaseOpen = true;
    const QString file = QFileInfo(CreateOrLoadSendMailTable({})).fileName();
    // One statement generates all rows, and at least one even for a count of 0. The statuses
    // repeat every 21 rows: row 7 gets 7 % 3 * 4 + 1 = 5, row 8 gets 8.
    dm.SendListDB.Execute(
        QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO %2 (Email, FullName, SendStatus, BatchID) "
                "SELECT 'm' || i || '@example.org', 'Member ' || i, i % 3 * 4 + (i % 7 = 0), 0 FROM n")
            .arg(rows)
            .arg(QuoteText(SendListTableName(), true)));
    CloseSendMailTable(false);
    dm.tblSendTasks.Append();
    SetSendTaskDetails({.Name = "Bench", .TaskID = GetNewSendTaskID()});
    SetSendTaskRecipients({.Total = static_cast<int>(rows), .DisplayText = "All", .TableFile = file});
    dm.tblSendTasks.Set(SendTask::Status, 1);
    dm.tblSendTasks.Post();
    dm.tblSendTasks_Display.Refresh();
    return static_cast<int>(dm.tblSendTasks.LastInsertId());
}

Figures Measure(const QString& folder, qint64 rows)
{
    const int task = MakeTask(folder, rows);
    TdmQV& dm = dmQV();
    Figures figures;
    // Each run builds, shows and destroys its own window, all within the timed work, so no run
    // finds a page that an earlier one has filled.
    figures.Open = BestSeconds(kRuns, [&] {
        TdlgSendTaskProperties window;
        window.SetTaskIndex(task);
        window.show();
        window.ShowPage(TaskWindowPage::Recipients);
        window.Recipients().Grid().CellText(0, 1);
        QApplication::processEvents();
        window.close();
    });
    // This window is opened outside the timing, so that the figure holds only the clearing and the
    // selecting. Clearing first makes each run start from no selection.
    TdlgSendTaskProperties window;
    window.SetTaskIndex(task);
    window.show();
    window.ShowPage(TaskWindowPage::Recipients);
    figures.SelectAll = BestSeconds(kRuns, [&] {
        window.Recipients().Grid().ClearSelection();
        window.Recipients().Action("actSelectAll")->trigger();
    });
    figures.Count = BestSeconds(kRuns, [&] {
        dm.SendListDB.QueryValue("SELECT SUM(CASE WHEN SendStatus = 5 THEN 1 ELSE 0 END) FROM " +
                                 QuoteText(SendListTableName(), true));
    });
    std::printf("%lld recipients: open %.3f s, select all %.4f s, one count %.3f s; rows read %d\n",
                static_cast<long long>(rows), figures.Open, figures.SelectAll, figures.Count,
                window.Recipients().Grid().Rows().CachedRows());
    window.close();
    // Both measurements share the one data module, so the small list must be closed before the
    // large one is opened in its place.
    for (Table* table : dm.ListCursors())
        table->Close();
    dm.DBQV.Close();
    return figures;
}

}  // namespace

int main(int argc, char** argv)
{
    const qint64 rows = argc > 1 ? std::atoll(argv[1]) : 1'000'000;
    // Must be set before the application object is made, since Qt chooses its platform then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchHome home;
    QApplication application(argc, argv);
    const Figures small = Measure(home.Path("small/"), 1000);
    const Figures large = Measure(home.Path("large/"), rows);
    // The count is part of the reference, so the factor covers it too: 0.05 s for the small page
    // and 0.1 s for the count allow 3 * 0.15 = 0.45 s.
    Report({.Name = QString("Recipients page opened, %1 recipients against 1000 and a count").arg(rows),
            .Seconds = large.Open,
            .ReferenceSeconds = small.Open + large.Count,
            .AtMost = 3});
    // The reference is held at 0.1 ms or more, because a tiny or zero time would make the ratio
    // meaningless; the large list thus always has at least 0.3 ms.
    Report({.Name = QString("Select All, %1 recipients against 1000").arg(rows),
            .Seconds = large.SelectAll,
            .ReferenceSeconds = std::max(small.SelectAll, 1e-4),
            .AtMost = 3});
    return 0;
}
