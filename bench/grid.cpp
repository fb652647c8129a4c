// The member grid over a million members against the same grid over a thousand: painting the first page, the last
// page, and the first page after a sort on an indexed column. Each may take at most three times as long as over a
// thousand members, plus one SQL count of the large table.
//
//     bench_grid [rows]     1,000,000 rows unless given.

#include "bench/support/bench.h"
#include "database/tables.h"
#include "store/database.h"
#include "store/table.h"
#include "ui/controls/data_grid.h"
#include "ui/controls/grid_helpers.h"

#include <QApplication>
#include <QTableView>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// Used both for the grid measurements and for the SQL count, so every figure is the quickest of
// the same number of runs.
constexpr int kRuns = 7;

/// Fills the table with its indexes dropped, then builds them again: far quicker than inserting into all of them.
void Fill(Database& database, qint64 rows)
{
    sqlite3* handle = database.Handle();
    QStringList indexes;
    {
        // The definitions are read into the list before the first drop, and the statement is
        // finalized by then, because SQLite refuses to drop an index while a SELECT is still
        // running. Rows with a null sql are the automatic indexes of UNIQUE or PRIMARY KEY
        // constraints, which cannot be dropped.
        sqlite3_stmt* list = nullptr;
        sqlite3_prepare_v2(handle,
                           "SELECT sql FROM sqlite_master WHERE type='index' AND tbl_name='qvn_main' AND sql "
                           "IS NOT NULL",
                           -1, &list, nullptr);
        while (sqlite3_step(list) == SQLITE_ROW)
            indexes << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
        sqlite3_finalize(list);
    }
    // The third word of the stored text is taken as the index name, so this relies on definitions
    // of the form CREATE INDEX name ON.
    for (const QString& index : indexes)
        sqlite3_exec(handle, ("DROP INDEX " + index.section(' ', 2, 2)).toUtf8(), nullptr, nullptr, nullptr);

    static const char* const cities[] = {"Berlin", "Paris", "Madrid", "Oslo", "Lima", "Quito", "Perth", "Accra"};
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(handle,
                       R"(INSERT INTO qvn_main ("Email", "Domain", "FullName", "City", "RecordDate", "BounceCount",
                          "Tagged", "Address") VALUES (?,?,?,?,?,?,?,?))",
                       -1, &insert, nullptr);
    sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr);
    for (qint64 row = 0; row < rows; ++row) {
        // Addresses in an order of their own, so that the sorted grid shows other rows than the unsorted one.
        const qint64 scrambled = (row * 7919) % rows;
        const QByteArray email = QString("member%1@mail%2.example.org").arg(scrambled).arg(row % 997).toUtf8();
        const QByteArray domain = QString("mail%1.example.org").arg(row % 997).toUtf8();
        const QByteArray name = QString("First%1 Last%2").arg(row % 5003).arg(row % 7919).toUtf8();
        // Days stop at 28 so that the date exists in every month: row 30 gives 2023-07-03.
        const QByteArray date = QString("2023-%1-%2 12:00:00.000")
                                    .arg(1 + row % 12, 2, 10, QChar('0'))
                                    .arg(1 + row % 28, 2, 10, QChar('0'))
                                    .toUtf8();
        // The line break gives the grid's one-line Address column a value of two lines to handle.
        const QByteArray street = QString("%1 Long Street\nFlat %2").arg(row % 300).arg(row % 40).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once. The city is passed as a temporary
        // QByteArray that is gone before the statement is stepped.
        auto text = [&](int place, const QByteArray& value) {
            sqlite3_bind_text(insert, place, value.constData(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        };
        text(1, email);
        text(2, domain);
        text(3, name);
        text(4, cities[row % 8]);
        text(5, date);
        sqlite3_bind_int(insert, 6, static_cast<int>(row % 4));
        sqlite3_bind_int(insert, 7, row % 3 == 0 ? 1 : 0);
        text(8, street);
        sqlite3_step(insert);
        // A reset keeps the old bindings, but all eight are bound again for the next row.
        sqlite3_reset(insert);
        // Commits in batches of 100,000 rows and opens the next transaction at once. When the row
        // count is a multiple of that, the last one stays empty and is closed by the COMMIT after
        // the loop.
        if (row % 100000 == 99999) {
            sqlite3_exec(handle, "COMMIT; BEGIN", nullptr, nullptr, nullptr);
            std::printf("  %lld rows\n", static_cast<long long>(row + 1));
            std::fflush(stdout);
        }
    }
    sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
    for (const QString& index : indexes)
        sqlite3_exec(handle, index.toUtf8(), nullptr, nullptr, nullptr);
    sqlite3_exec(handle, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    // The rows went in through the raw SQLite handle, so the Database object is told of the change
    // explicitly.
    database.NoteChange("qvn_main");
}

/// One list with its members table, a cursor on it, and the member grid shown on it.
struct GridList {
    // The order of these members matters: they are destroyed in reverse, so the grid goes before
    // the table it has as its cursor, and the table before its database.
    Database database;
    std::unique_ptr<Table> members;
    DataGrid grid;
    int email = -1;

    GridList(const QString& folder, qint64 rows)
    {
        database.Open({.Folder = folder});
        database.CreateTable(TableDefinition(TableNumber::Members));
        Fill(database, rows);
        members = std::make_unique<Table>(database, "qvn_main");
        members->Open();

        grid.setObjectName("dxgMain");
        grid.AddColumn({.Name = "dxgMainTagged", .FieldName = "Tagged", .Kind = ColumnKind::CheckBox});
        grid.AddColumn({.Name = "dxgMainIndex", .FieldName = "Index", .Caption = "Member ID"});
        email = grid.AddColumn({.Name = "dxgMainEmail", .FieldName = "Email"});
        grid.AddColumn({.Name = "dxgMainFullName", .FieldName = "FullName"});
        grid.AddColumn({.Name = "dxgMainAddress", .FieldName = "Address", .OneLine = true});
        grid.AddColumn({.Name = "dxgMainCity", .FieldName = "City"});
        grid.AddColumn({.Name = "dxgMainRecordDate", .FieldName = "RecordDate"});
        grid.AddColumn({.Name = "dxgMainBounceCount", .FieldName = "BounceCount"});
        grid.SetPartialBufferCount(300);
        grid.resize(1200, 800);
        grid.show();
        // Lets the show and layout events run now, so that they don't fall into the first timed
        // run.
        QApplication::processEvents();
    }

    // repaint() paints before it returns, whereas update() would only queue the paint and leave it
    // out of the timing.
    void Paint() { grid.View().viewport()->repaint(); }

    /// The quickest of several runs of the work, each after its own preparation.
    double Best(const std::function<void()>& prepare, const std::function<void()>& work)
    {
        // Starts at the largest double so that the first run always replaces it. Only the work is
        // timed, not the preparation.
        double best = std::numeric_limits<double>::max();
        for (int run = 0; run < kRuns; ++run) {
            prepare();
            best = std::min(best, Seconds(work));
        }
        return best;
    }

    // Puts the list back to its starting state: no cursor on the grid, no index chosen, first row
    // current. Without it a run would inherit the sort or position of the one before.
    void Unbind()
    {
        grid.SetCursor(nullptr);
        members->SetIndexName({});
        members->First();
    }

    // Binding the cursor is part of the timed work here, unlike in the other two measurements.
    double FirstPage()
    {
        return Best([this] { Unbind(); },
                    [this] {
                        grid.SetCursor(members.get());
                        Paint();
                    });
    }

    // The grid is bound and painted beforehand, so only the jump to the end and its paint are
    // timed.
    double LastPage()
    {
        return Best(
            [this] {
                Unbind();
                grid.SetCursor(members.get());
                Paint();
            },
            [this] {
                GridLast(grid);
                Paint();
            });
    }

    // Unbind clears the index name left by the previous run, so each run sorts from the unsorted
    // state.
    double SortedFirstPage()
    {
        return Best(
            [this] {
                Unbind();
                grid.SetCursor(members.get());
                Paint();
            },
            [this] {
                SortGridByColumn(grid, email);
                GridFirst(grid);
                Paint();
            });
    }
};

}  // namespace

int main(int argc, char** argv)
{
    const qint64 rows = argc > 1 ? std::atoll(argv[1]) : 1'000'000;
    // Must be set before the QApplication is constructed, which is when Qt picks its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchHome home;
    QApplication application(argc, argv);

    std::printf("Filling 1000 and %lld members\n", static_cast<long long>(rows));
    GridList small(home.Path("small"), 1000);
    GridList large(home.Path("large"), rows);

    sqlite3* handle = large.database.Handle();
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(handle, "SELECT COUNT(*) FROM qvn_main", -1, &count, nullptr);
    // The statement is prepared once and outside the timing. The reset makes the next step count
    // the table again.
    const double countSeconds = BestSeconds(kRuns, [count] {
        sqlite3_step(count);
        sqlite3_reset(count);
    });
    sqlite3_finalize(count);
    std::printf("One SQL count of %lld members: %.4f s\n", static_cast<long long>(rows), countSeconds);

    // Pointers to member functions let each measurement run on both lists through the same loop.
    const struct {
        const char* name;
        double (GridList::*measure)();
    } figures[] = {
        {"First page", &GridList::FirstPage},
        {"Last page", &GridList::LastPage},
        {"First page after sorting by an indexed column", &GridList::SortedFirstPage},
    };
    // The mark: large <= 3 x small + one count, that is large / (small + count / 3) <= 3.
    for (const auto& [name, measure] : figures) {
        const double smallSeconds = (small.*measure)();
        const double largeSeconds = (large.*measure)();
        // For example, 0.010 s on the small list and a count of 0.030 s give a reference of 0.020
        // s, so the large list may take 0.060 s, which is 3 x 0.010 + 0.030.
        Report({.Name = QString("%1, %2 members against 1000 and a count / 3").arg(name).arg(rows),
                .Seconds = largeSeconds,
                .ReferenceSeconds = smallSeconds + countSeconds / 3,
                .AtMost = 3});
    }
    return 0;
}
