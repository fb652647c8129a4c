// Importing members from a CSV file through the multi-column import, each row a subscribe request, against the same
// member, membership and history rows inserted by bare SQL into a list with the same tables and indexes, with a
// durable commit every 5000 rows in both.
//
//     bench_import_members [MEMBERS...]   the counts to measure; 100000 and 1000000 by default
//
// Each run is a child process of its own, so that its peak memory is its own.

#include "bench/support/bench.h"
#include "database/data_module.h"
#include "database/schema_update.h"
#include "database/tables.h"
#include "exchange/import_file.h"
#include "foundation/errors.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/debug_settings.h"
#include "members/group_editing.h"
#include "platform/program_state.h"
#include "sending/sending_services.h"
#include "tests/support/list_hosts.h"
#include "tests/support/sending_member_host.h"
#include "tests/support/test_request_host.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <sqlite3.h>
#include <sys/resource.h>

#include <cstdio>
#include <optional>

namespace {

// Counts rows of the file, not statements: each row makes three inserts, so a full transaction
// holds 15,000 new rows and one update of the group. Only RunBare reads it. The request that
// RunImport makes does not carry it, so a change here moves the bare side alone.
constexpr int kCommitInterval = 5000;

// Travels from child to parent as one line of five numbers, in the order of these fields. A field
// added here must also be added to the printf in main, to the parsing in Child and to the field
// count that Child checks.
struct RunResult {
    double Seconds = 0;
    long PeakKilobytes = 0;
    qint64 Members = 0;
    qint64 Memberships = 0;
    qint64 History = 0;
};

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // This is the high-water mark of the whole process and never falls, so it also takes in what
    // was used before the timed part. Linux gives it in kilobytes, which the later divisions by
    // 1024 rely on.
    return usage.ru_maxrss;
}

QString MemberLine(int i)
{
    return QString("member%1@host%2.example.com,First%1,Last%3,City %4").arg(i).arg(i % 997).arg(i % 1000).arg(i % 500);
}

void WriteCsv(const QString& fileName, int members)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EError("The CSV file cannot be written");
    QByteArray block = "E-mail,First Name,Last Name,City\r\n";
    for (int i = 1; i <= members; ++i) {
        block += MemberLine(i).toUtf8();
        block += "\r\n";
        // Writing out whenever the block passes 1 MiB keeps memory level however many members are
        // asked for; the rest goes out after the loop.
        if (block.size() > (1 << 20)) {
            file.write(block);
            block.clear();
        }
    }
    file.write(block);
}

QStringList ReadLines(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EError("The CSV file cannot be read");
    QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n");
    // The file ends with a line break, so the split leaves an empty last piece. Without it the
    // list holds the header and one line a member: 100,001 lines for 100,000 members.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

/// A new list in the folder, open in the data module, with the group News.
int OpenNewList(const QString& folder)
{
    UseListHosts();
    ConnectSendingServices();
    UseSendingMemberHost();
    TestRequestHost::Use();
    Instance<TDebugSettings>().CheckForInternetConnection = false;
    // The tables must exist in the folder before the data module opens it. Both runs start from
    // here, outside their timing, so that they fill equal lists.
    CreateOrAlterAllTables({.Folder = folder});
    TdmQV& dm = dmQV();
    dm.DBQV.Open({.Folder = folder});
    for (Table* table : {&dm.tblMain, &dm.tblMain_LookUp, &dm.tblGroups, &dm.tblLinks, &dm.tblHistory, &dm.tblSendTasks,
                         &dm.tblSendTasks_Display, &dm.tblStats, &dm.tblPending, &dm.tblErrors, &dm.tblRemoved,
                         &dm.tblSendLog, &dm.tblCustomFieldList, &dm.tblAssignedCustomFields, &dm.tblBlockedAddresses})
        table->Open();
    const int group = CreateGroup({.Name = "News"});
    if (group <= 0)
        throw EError("The group could not be made");
    return group;
}

RunResult Counted(double seconds)
{
    // The data module must have the list open. Members of a braced initialiser are evaluated in
    // order, so the peak memory is read before the three counting queries can add to it.
    Database& db = dmQV().DBQV;
    return {.Seconds = seconds,
            .PeakKilobytes = PeakKilobytes(),
            .Members = db.QueryValue("SELECT count(*) FROM qvn_main").AsInteger(),
            .Memberships = db.QueryValue("SELECT count(*) FROM qvn_link").AsInteger(),
            .History = db.QueryValue("SELECT count(*) FROM qvn_hist").AsInteger()};
}

// The child: our import

RunResult RunImport(const QString& csv, const QString& folder)
{
    OpenNewList(folder);
    const double seconds = Seconds([&] {
        // Reading the file is inside the timing here and in RunBare, so it weighs on both alike.
        const QStringList lines = ReadLines(csv);
        // The group name must be the one that OpenNewList creates, and the row count includes the
        // header line.
        ImportMultiColumnFile({.FileName = csv,
                               .HasHeaderRow = true,
                               .Delimiter = ",",
                               .Mapping = {"0", "4", "5", "8"},
                               .SummaryMode = ImportSummaryMode::None,
                               .DefaultGroup = "News",
                               .TextLines = lines,
                               .RowCount = static_cast<int>(lines.size()),
                               .Quiet = true});
    });
    return Counted(seconds);
}

// The child: the same rows by bare SQL

class Sql {
public:
    // Borrows the connection: RunBare opens it and closes it.
    explicit Sql(sqlite3* db) : m_db(db) {}
    void Exec(const char* sql)
    {
        char* message = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            const QString text = QString::fromUtf8(message);
            sqlite3_free(message);
            throw EError(text);
        }
    }
    // The caller owns the statement and must finalize it. The persistent flag tells SQLite that it
    // will be kept and used many times.
    sqlite3_stmt* Prepare(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
            throw EError(QString::fromUtf8(sqlite3_errmsg(m_db)));
        return statement;
    }
    void Step(sqlite3_stmt* statement)
    {
        // Only a statement that gives no rows can pass, since a row would be reported as
        // SQLITE_ROW and throw. The reset makes the statement ready for new values; it keeps the
        // old bindings until they are replaced.
        if (sqlite3_step(statement) != SQLITE_DONE)
            throw EError(QString::fromUtf8(sqlite3_errmsg(m_db)));
        sqlite3_reset(statement);
    }

private:
    sqlite3* m_db;
};

void BindText(sqlite3_stmt* statement, int index, const QByteArray& text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text. Callers pass temporaries, such as a cell just
    // turned into UTF-8, which are gone before the statement is stepped. Indexes start at 1.
    sqlite3_bind_text(statement, index, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

RunResult RunBare(const QString& csv, const QString& folder)
{
    const int group = OpenNewList(folder);
    const QString file = folder + "qvn_main.dat";
    // The data module lets go of the list so that the plain connection below has the file to
    // itself in this process.
    dmQV().DBQV.Close();

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw EError("The list cannot be opened");
    Sql sql(db);
    // Set before the first BEGIN, because the journal mode cannot change inside a transaction.
    sql.Exec("PRAGMA journal_mode=WAL");
    // In WAL mode NORMAL does not sync at each commit but at a checkpoint, which is why the commit
    // below is followed by one.
    sql.Exec("PRAGMA synchronous=NORMAL");
    // A negative size is in KiB, so this is 64 MiB.
    sql.Exec("PRAGMA cache_size=-65536");
    sql.Exec("PRAGMA temp_store=MEMORY");
    const QByteArray date = "2025-03-12 10:30:00.000";

    const double seconds = Seconds([&] {
        const QStringList lines = ReadLines(csv);
        // The columns that a subscribe request fills for a row of this file.
        sqlite3_stmt* member = sql.Prepare(R"(INSERT INTO "qvn_main" ("Email", "Domain", "TLD", "FirstName", "LastName",
                "City", "Country", "RecordDate", "GroupMembership", "LastGroupJoined", "NewUser", "Language",
                "ModifyDate", "LastReminder", "SearchHit", "GroupHit", "BounceCount", "Vacation")
                VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'USA', ?7, 1, ?8, 1, 'en', ?7, ?7, 0, 0, 0, 0))");
        sqlite3_stmt* link = sql.Prepare(R"(INSERT INTO "qvn_link" ("UserID", "GroupID", "InsertionDate",
                "InsertionInfo", "SubscribeCount") VALUES (?, ?, ?, ?, 1))");
        sqlite3_stmt* history = sql.Prepare(R"(INSERT INTO "qvn_hist" ("Date", "UserID", "Email", "HistoryCode",
                "DetailID") VALUES (?, ?, ?, 9001, ?))");
        sqlite3_stmt* count = sql.Prepare(R"(UPDATE "qvn_grps" SET "MemberCount" = "MemberCount" + ?,
                "LastJoinDate" = ? WHERE "Index" = ?)");
        // The group's count is raised in the same transaction as its new rows, so the two agree at
        // every commit. The checkpoint comes after COMMIT, as it cannot run within a write
        // transaction, and brings the rows to the main file and to disk.
        const auto commit = [&](int added) {
            sqlite3_bind_int(count, 1, added);
            BindText(count, 2, date);
            sqlite3_bind_int(count, 3, group);
            sql.Step(count);
            sql.Exec("COMMIT");
            sql.Exec("PRAGMA main.wal_checkpoint(FULL)");
        };
        sql.Exec("BEGIN");
        int pending = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QStringList cells = lines.at(i).split(',');
            const QByteArray email = cells.value(0).toUtf8();
            const QByteArray domain = email.mid(email.indexOf('@') + 1);
            BindText(member, 1, email);
            BindText(member, 2, domain);
            BindText(member, 3, domain.mid(domain.lastIndexOf('.') + 1));
            BindText(member, 4, cells.value(1).toUtf8());
            BindText(member, 5, cells.value(2).toUtf8());
            BindText(member, 6, cells.value(3).toUtf8());
            // Parameter 7 stands three times in the statement, so this one binding fills
            // RecordDate, ModifyDate and LastReminder.
            BindText(member, 7, date);
            sqlite3_bind_int(member, 8, group);
            sql.Step(member);
            // Read before the link is inserted, because that insert replaces the connection's last
            // row ID.
            const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
            sqlite3_bind_int64(link, 1, id);
            sqlite3_bind_int(link, 2, group);
            BindText(link, 3, date);
            BindText(link, 4, "~107~members.csv");
            sql.Step(link);
            BindText(history, 1, date);
            sqlite3_bind_int64(history, 2, id);
            BindText(history, 3, email);
            sqlite3_bind_int(history, 4, group);
            sql.Step(history);
            if (++pending == kCommitInterval) {
                commit(pending);
                pending = 0;
                sql.Exec("BEGIN");
            }
        }
        // A transaction is always open here. Of 12,345 rows it holds the last 2,345; after an
        // exact multiple of the interval it holds none, and the count is raised by 0.
        commit(pending);
        // sqlite3_close refuses to close a connection that still has statements, so they go first.
        for (sqlite3_stmt* statement : {member, link, history, count})
            sqlite3_finalize(statement);
    });
    sqlite3_close(db);
    // Counted asks the data module for its counts, so the list must be open there again.
    dmQV().DBQV.Open({.Folder = folder});
    return Counted(seconds);
}

// The parent

std::optional<RunResult> Child(const char* mode, const QString& csv, const QString& folder)
{
    QProcess child;
    // Errors of the child go straight to the parent's error output, which leaves standard output
    // for the result line alone.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {mode, csv, folder});
    // Waits without a time limit. A child that never started, crashed or gave an exit code other
    // than 0 has no result.
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::printf("The %s run failed\n", mode + 2);
        return std::nullopt;
    }
    const QStringList fields = QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(' ');
    if (fields.size() != 5)
        return std::nullopt;
    return RunResult{.Seconds = fields[0].toDouble(),
                     .PeakKilobytes = fields[1].toLong(),
                     .Members = fields[2].toLongLong(),
                     .Memberships = fields[3].toLongLong(),
                     .History = fields[4].toLongLong()};
}

void Print(const char* what, const RunResult& result)
{
    std::printf("%-30s %8.2f s  %8.0f rows/s  members %lld, memberships %lld, history %lld, peak %.0f MB\n", what,
                result.Seconds, result.Members / result.Seconds, static_cast<long long>(result.Members),
                static_cast<long long>(result.Memberships), static_cast<long long>(result.History),
                result.PeakKilobytes / 1024.0);
    std::fflush(stdout);
}

// True only if both children gave a result and the import made the rows expected of it. The
// children run one after the other, so they do not compete for the machine.
bool Measure(const BenchHome& home, int members)
{
    const QString csv = home.Path(QString("members-%1.csv").arg(members));
    WriteCsv(csv, members);
    const auto bare = Child("--bare", csv, home.Path(QString("bare-%1/").arg(members)));
    const auto ours = Child("--import", csv, home.Path(QString("import-%1/").arg(members)));
    // Removed before the results are looked at, so that a failed run leaves no file behind either.
    QFile::remove(csv);
    if (!bare || !ours)
        return false;
    std::printf("\n%d members\n", members);
    Print("bare SQL", *bare);
    Print("our import", *ours);
    bool ok = true;
    // Members and memberships must match exactly, while the history may hold more than one row a
    // member.
    if (ours->Members != members || ours->Memberships != members || ours->History < members) {
        std::printf("  MISSED: the import made %lld members of %d\n", static_cast<long long>(ours->Members), members);
        ok = false;
    }
    Report({.Name = QString("importing %1 members / bare SQL").arg(members),
            .Seconds = ours->Seconds,
            .ReferenceSeconds = bare->Seconds,
            .AtMost = members >= 1'000'000 ? 2.0 : 4.0});
    if (members >= 1'000'000) {
        constexpr double kAtMostMegabytes = 600;
        const double megabytes = ours->PeakKilobytes / 1024.0;
        std::printf("%-62s %6.0f  (under %.0f MB)  %s\n", "peak memory of the import, MB", megabytes, kAtMostMegabytes,
                    megabytes < kAtMostMegabytes ? "ok" : "MISSED");
    }
    std::fflush(stdout);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    // The program starts itself with these arguments from Child; anything else is taken as a list
    // of counts.
    if (arguments.size() == 4 && (arguments[1] == "--import" || arguments[1] == "--bare")) {
        try {
            BenchHome home;
            const RunResult result = arguments[1] == "--import" ? RunImport(arguments[2], arguments[3])
                                                                : RunBare(arguments[2], arguments[3]);
            std::printf("%.4f %ld %lld %lld %lld\n", result.Seconds, result.PeakKilobytes,
                        static_cast<long long>(result.Members), static_cast<long long>(result.Memberships),
                        static_cast<long long>(result.History));
            return 0;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
    }
    QList<int> counts;
    for (qsizetype i = 1; i < arguments.size(); ++i)
        counts << arguments[i].toInt();
    if (counts.isEmpty())
        counts = {100'000, 1'000'000};

    BenchHome home;
    bool ok = true;
    // Measure stands before the && so that the remaining counts are still measured after one has
    // failed.
    for (const int members : counts)
        ok = Measure(home, members) && ok;
    return ok ? 0 : 1;
}
