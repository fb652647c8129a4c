// The list's backup to a CSV file (every member with every field, its groups and its custom fields) against one bare
// SQL read of the same rows in the same run: the members' fields with their memberships and custom-field values, in
// one statement. Over a list of 100,000 and one of 1,000,000 members the backup may take at most four times as long
// as that read, and its peak memory must not grow with the list. The read of the members' own rows alone, without
// their memberships and values, is shown beside it.
//
//     bench_member_export [MEMBERS...]   the counts to measure; 100000 and 1000000 by default
//     bench_member_export --make FOLDER MEMBERS, then --export FOLDER FILE, --rows FOLDER or --members FOLDER: one
//                                        run alone, for a profiler
//
// Each run is a child process of its own, so that its peak memory is its own; each is run three times and the
// quickest counts, since the machine may be busy.

#include "exchange/member_export.h"

#include "bench/support/bench.h"
#include "database/data_module.h"
#include "foundation/errors.h"
#include "store/database.h"
#include "tests/support/member_list.h"
#include "tests/support/test_list_host.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

constexpr int kRuns = 3;

struct RunResult {
    double Seconds = 0;
    long PeakKilobytes = 0;
    qint64 Rows = 0;
};

/// The process's own peak, which starts afresh with the program: the peak that getrusage gives a child also counts
/// the parent that started it, which made the list.
long PeakKilobytes()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

/// The list of the tests' builder, with an address of two lines, a phone, notes and two custom fields for everybody.
void MakeList(const QString& folder, qint64 members)
{
    const QString failure = BuildMemberList({.Folder = folder, .Members = members});
    if (!failure.isEmpty())
        throw EError(failure);
    Database database;
    database.Open({.Folder = folder});
    Transaction transaction(database);
    database.Execute(R"(UPDATE "qvn_main" SET "Address" = "Index" || ' High Street' || char(13, 10) || 'Flat 2',
                        "Phone" = '+44 20 ' || "Index", "Comments" = 'Joined at the "spring" fair, ' || "City",
                        "Sex" = CASE "Index" % 2 WHEN 0 THEN 'F' ELSE 'M' END, "Language" = 'en')");
    database.Execute(R"(INSERT INTO "qvn_cust" ("Name", "Type", "Deleted") VALUES ('Shoe size', 0, 0),
                        ('Favourite walk', 0, 0))");
    database.Execute(R"(INSERT INTO "qvn_clnk" ("UserID", "FieldID", "Value")
                        SELECT m."Index", f."Index", CASE f."Name" WHEN 'Shoe size' THEN 36 + m."Index" % 10
                        ELSE 'Along the river, past mill ' || m."Index" % 50 END
                        FROM "qvn_main" m, "qvn_cust" f)");
    transaction.Commit();
    database.Close();
}

void OpenList(const QString& folder)
{
    TdmQV& dm = dmQV();
    TestListHost::Use();
    dm.DBQV.Open({.Folder = folder});
    for (Table* table : dm.ListCursors())
        table->Open();
    dm.DatabaseOpen = true;
}

// The child: our backup

RunResult RunExport(const QString& folder, const QString& file)
{
    OpenList(folder);
    bool done = false;
    const double seconds = Seconds([&] {
        done =
            ExportMemberList({.FileName = file, .ShowErrors = false, .Backup = true, .Cards = true, .Delimiter = ","});
    });
    if (!done)
        throw EError("The export failed");
    QFile written(file);
    if (!written.open(QIODevice::ReadOnly))
        throw EError("The export wrote no file");
    qint64 lines = 0;
    while (!written.atEnd())
        lines += written.read(1 << 20).count('\n');
    return {.Seconds = seconds, .PeakKilobytes = PeakKilobytes(), .Rows = lines - 1};
}

// The child: a bare SQL read

constexpr char kMemberColumns[] = R"("Index", "Email", "FullName", "Title", "FirstName", "LastName", "Company",
    "Address", "City", "State", "ZIP", "Country", "Phone", "Mobile", "Fax", "Sex", "Language", "Comments", "Birthday",
    "RecordDate", "GroupMembership", "LastGroupJoined")";

/// Every column of every row, as text.
RunResult RunBare(const QString& folder, const QByteArray& sql)
{
    OpenList(folder);
    sqlite3* db = dmQV().DBQV.Handle();
    qint64 rows = 0;
    qint64 bytes = 0;
    const double seconds = Seconds([&] {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
            throw EError(QString::fromUtf8(sqlite3_errmsg(db)));
        const int columns = sqlite3_column_count(statement);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int column = 0; column < columns; ++column) {
                sqlite3_column_text(statement, column);
                bytes += sqlite3_column_bytes(statement, column);
            }
            ++rows;
        }
        sqlite3_finalize(statement);
    });
    if (bytes == 0)
        throw EError("The read found nothing");
    return {.Seconds = seconds, .PeakKilobytes = PeakKilobytes(), .Rows = rows};
}

/// The rows that the backup reads: the members with their memberships and custom-field values.
RunResult RunRows(const QString& folder)
{
    return RunBare(folder, QByteArray("SELECT ") + kMemberColumns + R"(,
        (SELECT group_concat("GroupID") FROM "qvn_link" l WHERE l."UserID" = m."Index"),
        (SELECT group_concat("FieldID" || '=' || "Value", char(9)) FROM "qvn_clnk" c WHERE c."UserID" = m."Index")
        FROM "qvn_main" m ORDER BY "Index")");
}

/// The members' own rows alone.
RunResult RunMembers(const QString& folder)
{
    return RunBare(folder, QByteArray("SELECT ") + kMemberColumns + R"( FROM "qvn_main" ORDER BY "Index")");
}

// The parent

/// The quickest of the runs, and the highest peak.
std::optional<RunResult> Child(const QStringList& arguments)
{
    std::optional<RunResult> best;
    for (int run = 0; run < kRuns; ++run) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), arguments);
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            std::printf("The %s run failed\n", qPrintable(arguments.value(0).mid(2)));
            return std::nullopt;
        }
        const QStringList fields = QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(' ');
        if (fields.size() != 3)
            return std::nullopt;
        const RunResult result{
            .Seconds = fields[0].toDouble(), .PeakKilobytes = fields[1].toLong(), .Rows = fields[2].toLongLong()};
        if (!best)
            best = result;
        best->Seconds = std::min(best->Seconds, result.Seconds);
        best->PeakKilobytes = std::max(best->PeakKilobytes, result.PeakKilobytes);
    }
    return best;
}

void Print(const char* what, const RunResult& result)
{
    std::printf("%-34s %8.2f s  %9.0f rows/s  rows %lld, peak %.0f MB\n", what, result.Seconds,
                result.Rows / result.Seconds, static_cast<long long>(result.Rows), result.PeakKilobytes / 1024.0);
    std::fflush(stdout);
}

struct Measured {
    RunResult Ours;
    RunResult Read;
};

std::optional<Measured> Measure(const BenchHome& home, qint64 members)
{
    const QString folder = home.Path(QString("list-%1/").arg(members));
    std::printf("\nMaking a list of %lld members: %.1f s\n", static_cast<long long>(members),
                Seconds([&] { MakeList(folder, members); }));
    const QString file = home.Path(QString("backup-%1.csv").arg(members));
    const auto rows = Child({"--rows", folder});
    const auto own = Child({"--members", folder});
    const auto ours = Child({"--export", folder, file});
    const qint64 bytes = QFileInfo(file).size();
    QFile::remove(file);
    if (!rows || !own || !ours)
        return std::nullopt;
    Print("bare SQL read of the same rows", *rows);
    Print("bare SQL read of the members alone", *own);
    Print("our backup", *ours);
    std::printf("%-34s %8.0f MB\n", "the backup file", bytes / 1048576.0);
    if (ours->Rows != members)
        std::printf("  MISSED: the backup holds %lld members of %lld\n", static_cast<long long>(ours->Rows),
                    static_cast<long long>(members));
    Report({.Name = QString("backing up %1 members to CSV / a bare SQL read").arg(members),
            .Seconds = ours->Seconds,
            .ReferenceSeconds = rows->Seconds,
            .AtMost = 4.0});
    std::printf("%-62s %6.2f\n", "  the same against the members' own rows alone", ours->Seconds / own->Seconds);
    return Measured{*ours, *rows};
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const QString mode = arguments.value(1);
    if (mode.startsWith("--")) {
        try {
            BenchHome home;
            std::optional<RunResult> result;
            if (mode == "--make" && arguments.size() == 4)
                MakeList(arguments[2], arguments[3].toLongLong());
            else if (mode == "--export" && arguments.size() == 4)
                result = RunExport(arguments[2], arguments[3]);
            else if (mode == "--rows" && arguments.size() == 3)
                result = RunRows(arguments[2]);
            else if (mode == "--members" && arguments.size() == 3)
                result = RunMembers(arguments[2]);
            else
                throw EError("Unknown arguments");
            if (result)
                std::printf("%.4f %ld %lld\n", result->Seconds, result->PeakKilobytes,
                            static_cast<long long>(result->Rows));
            return 0;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
    }
    QList<qint64> counts;
    for (qsizetype i = 1; i < arguments.size(); ++i)
        counts << arguments[i].toLongLong();
    if (counts.isEmpty())
        counts = {100'000, 1'000'000};

    BenchHome home;
    QList<Measured> runs;
    for (const qint64 members : counts) {
        const auto run = Measure(home, members);
        if (!run)
            return 1;
        runs << *run;
    }
    // The engine's page cache fills up to its size as a larger file is read, in the bare read as in the backup; what
    // the backup needs beyond the read must not grow with the list.
    std::printf("\n");
    for (qsizetype i = 0; i < runs.size(); ++i)
        std::printf("%-62s %6.0f  (the read: %.0f MB)\n",
                    qPrintable(QString("peak memory of the backup of %1 members, MB").arg(counts[i])),
                    runs[i].Ours.PeakKilobytes / 1024.0, runs[i].Read.PeakKilobytes / 1024.0);
    if (runs.size() > 1) {
        const auto beyond = [](const Measured& run) {
            return (run.Ours.PeakKilobytes - run.Read.PeakKilobytes) / 1024.0;
        };
        constexpr double kAtMostMoreMegabytes = 8;
        std::printf("%-62s %6.0f  (%lld members: %.0f MB; at most %.0f MB more)  %s\n",
                    qPrintable(QString("memory beyond the read's for %1 members, MB").arg(counts.last())),
                    beyond(runs.last()), static_cast<long long>(counts.first()), beyond(runs.first()),
                    kAtMostMoreMegabytes,
                    beyond(runs.last()) <= beyond(runs.first()) + kAtMostMoreMegabytes ? "ok" : "MISSED");
    }
    return 0;
}
