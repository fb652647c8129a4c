// Importing a list of the older folder format (opening it, with its upgrade, and the nine tasks) against the
// program's own CSV import of the same members into the same group, each into a new list.
//
//     bench_older_import [MEMBERS...]   the counts to measure; 100000 by default
//
// Each run is a child process of its own, so that one's caches do not help the other.

#include "bench/support/bench.h"
#include "database/data_module.h"
#include "database/older_database.h"
#include "database/schema_update.h"
#include "database/tables.h"
#include "exchange/import_file.h"
#include "foundation/errors.h"
#include "foundation/prompts.h"
#include "foundation/settings/debug_settings.h"
#include "members/group_editing.h"
#include "members/older_database_import.h"
#include "platform/program_state.h"
#include "sending/sending_services.h"
#include "tests/support/list_hosts.h"
#include "tests/support/sending_member_host.h"
#include "tests/support/test_request_host.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <optional>

namespace {

/// Says yes to the upgrade's questions, as the user who asked for the import does.
class AgreeingPrompts : public Prompts {
public:
    // Yes is looked for before Ok, so a prompt that offers both gets Yes. A prompt with neither
    // gets its first button, and one without buttons gets Ok.
    PromptReply Show(const Prompt& prompt) override
    {
        for (const Answer answer : {Answer::Yes, Answer::Ok})
            if (prompt.Buttons.contains(answer))
                return {.Button = answer};
        return {.Button = prompt.Buttons.value(0, Answer::Ok)};
    }
};

QString Address(int i)
{
    return QString("member%1@host%2.example.com").arg(i).arg(i % 997);
}

QString FirstName(int i)
{
    return QString("First%1").arg(i);
}

// Surnames repeat after a thousand, so members 1000 and 2000 are both Last0.
QString LastName(int i)
{
    return QString("Last%1").arg(i % 1000);
}

QString City(int i)
{
    return QString("City %1").arg(i % 500);
}

// Takes its values from the same four helpers, with the same numbers from 1 up, as
// WriteOlderFolder, so that both imports get equal members. None of the values holds a comma, a
// quote or a line break, so the fields are written without quoting.
void WriteCsv(const QString& fileName, int members)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EError("The CSV file cannot be written");
    QByteArray block = "E-mail,First Name,Last Name,City\r\n";
    for (int i = 1; i <= members; ++i) {
        block += QString("%1,%2,%3,%4\r\n").arg(Address(i), FirstName(i), LastName(i), City(i)).toUtf8();
        // Writing out whenever the block passes 1 MiB (1 << 20 bytes) keeps the memory level
        // however many members are asked for.
        if (block.size() > (1 << 20)) {
            file.write(block);
            block.clear();
        }
    }
    // Writes what is left since the last full block; a list of 1000 members never fills one and is
    // written here as a whole.
    file.write(block);
}

/// An older folder of the last layout whose members are those of the CSV file, all in the group News.
void WriteOlderFolder(const QString& folder, int members)
{
    QDir().mkpath(folder);
    for (const OlderTableSpec* table : kOlderTables) {
        Database database;
        // The file name is appended directly, so the folder must end in a slash, as the one from
        // Measure does.
        database.OpenFile(folder + QString::fromLatin1(table->FileName));
        // The table's definition and the file's user_version get the same number, so the two have
        // to be changed together.
        const int version = table == &OldStatistic::kTable || table == &OldMember::kTable ? 420 : kOlderTableVersion;
        database.CreateTable(MakeOlderTableDef(*table, version));
        database.Execute(QString("PRAGMA user_version=%1").arg(version));
        // Every table of the layout is created, but only the member table gets rows.
        if (table != &OldMember::kTable)
            continue;
        // One transaction holds all the inserts; without it SQLite would commit each row by
        // itself, which is far slower.
        Transaction transaction(database);
        for (int i = 1; i <= members; ++i)
            database.Execute(R"(INSERT INTO memroll ("Item", "Name", "Salutation", "Surname", "City", "Category",
                                "InsertDate", "NewUser") VALUES (?, ?, ?, ?, ?, 'News', '2025-03-12 10:30:00.000', 1))",
                             {Address(i), FirstName(i) + ' ' + LastName(i), FirstName(i), LastName(i), City(i)});
        transaction.Commit();
    }
}

// Both children start from this same state, and call it before their clock starts, so making and
// opening the list is not in the figures.
void OpenNewList(const QString& folder)
{
    UseListHosts();
    ConnectSendingServices();
    UseSendingMemberHost();
    TestRequestHost::Use();
    Instance<TDebugSettings>().CheckForInternetConnection = false;
    CreateOrAlterAllTables({.Folder = folder});
    TdmQV& dm = dmQV();
    dm.DBQV.Open({.Folder = folder});
    for (Table* table : {&dm.tblMain, &dm.tblMain_LookUp, &dm.tblGroups, &dm.tblLinks, &dm.tblHistory, &dm.tblSendTasks,
                         &dm.tblSendTasks_Display, &dm.tblStats, &dm.tblPending, &dm.tblErrors, &dm.tblRemoved,
                         &dm.tblSendLog, &dm.tblCustomFieldList, &dm.tblAssignedCustomFields, &dm.tblBlockedAddresses})
        table->Open();
    // Both imports put their members into News, the CSV import by its DefaultGroup and the older
    // folder by its Category column.
    if (CreateGroup({.Name = "News"}) <= 0)
        throw EError("The group could not be made");
}

// The one line that a child prints and Child splits at the spaces, such as "1.2345 100000 100000":
// seconds, members, memberships. The counts are queried after the clock has stopped.
QString Counted(double seconds)
{
    Database& db = dmQV().DBQV;
    return QString("%1 %2 %3")
        .arg(seconds, 0, 'f', 4)
        .arg(db.QueryValue("SELECT count(*) FROM qvn_main").AsInteger())
        .arg(db.QueryValue("SELECT count(*) FROM qvn_link").AsInteger());
}

QString RunCsv(const QString& csv, const QString& folder)
{
    OpenNewList(folder);
    const double seconds = Seconds([&] {
        QFile file(csv);
        if (!file.open(QIODevice::ReadOnly))
            throw EError("The CSV file cannot be read");
        QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n");
        // The file ends in a line break, so the split leaves an empty last piece: two members give
        // the header, two rows and an empty string. It is dropped so that RowCount, which includes
        // the header, comes to 3.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        // Mapping has one entry for each CSV column, in the order of the header that WriteCsv
        // writes.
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

QString RunOlder(const QString& older, const QString& folder)
{
    OpenNewList(folder);
    // Has to be in place before the folder is opened, since nobody sits at the child to answer a
    // question.
    Provide<Prompts, AgreeingPrompts>();
    const double seconds = Seconds([&] {
        if (!OpenAndImportLegacyDatabase(older))
            throw EError("The older folder could not be opened");
    });
    return Counted(seconds);
}

struct RunResult {
    double Seconds = 0;
    qint64 Members = 0;
    qint64 Memberships = 0;
};

std::optional<RunResult> Child(const char* mode, const QString& source, const QString& folder)
{
    // The child's errors go straight to the parent's error output, so that its standard output
    // holds the result alone.
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {mode, source, folder});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        // Skips the two dashes, so "--csv" is reported as "csv".
        std::printf("The %s run failed\n", mode + 2);
        return std::nullopt;
    }
    const QStringList fields = QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(' ');
    if (fields.size() != 3)
        return std::nullopt;
    return RunResult{fields[0].toDouble(), fields[1].toLongLong(), fields[2].toLongLong()};
}

// False if a child failed or the older folder's import gave the wrong counts. The sources are
// written here in the parent, outside both measured times.
bool Measure(const BenchHome& home, int members)
{
    const QString csv = home.Path(QString("members-%1.csv").arg(members));
    const QString older = home.Path(QString("older-%1/").arg(members));
    WriteCsv(csv, members);
    WriteOlderFolder(older, members);
    // Child waits for its process to end, so the two imports never run at the same time and
    // compete for the machine.
    const auto reference = Child("--csv", csv, home.Path(QString("csv-%1/").arg(members)));
    const auto ours = Child("--older", older, home.Path(QString("list-%1/").arg(members)));
    if (!reference || !ours)
        return false;
    std::printf("\n%d members\n", members);
    std::printf("%-30s %8.2f s  members %lld, memberships %lld\n", "CSV import", reference->Seconds,
                static_cast<long long>(reference->Members), static_cast<long long>(reference->Memberships));
    std::printf("%-30s %8.2f s  members %lld, memberships %lld\n", "older folder import", ours->Seconds,
                static_cast<long long>(ours->Members), static_cast<long long>(ours->Memberships));
    bool ok = true;
    // Each member was written with one group, so 100000 members must also give 100000 memberships.
    if (ours->Members != members || ours->Memberships != members) {
        std::printf("  MISSED: the import made %lld members of %d\n", static_cast<long long>(ours->Members), members);
        ok = false;
    }
    // If the CSV import takes 3 s, the older folder may take up to 6 s.
    Report({.Name = QString("importing an older folder of %1 members / CSV import").arg(members),
            .Seconds = ours->Seconds,
            .ReferenceSeconds = reference->Seconds,
            .AtMost = 2.0});
    std::fflush(stdout);
    return ok;
}

}  // namespace

// The program is its own child: a mode followed by a source and a folder runs one import, and
// other arguments are read as counts.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() == 4 && (arguments[1] == "--csv" || arguments[1] == "--older")) {
        try {
            BenchHome home;
            const QString result =
                arguments[1] == "--csv" ? RunCsv(arguments[2], arguments[3]) : RunOlder(arguments[2], arguments[3]);
            std::printf("%s\n", qPrintable(result));
            return 0;
        } catch (const std::exception& error) {
            // The parent learns of the failure from the exit code, and the text reaches the
            // console through the forwarded error output.
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
    }
    QList<int> counts;
    for (qsizetype i = 1; i < arguments.size(); ++i)
        counts << arguments[i].toInt();
    if (counts.isEmpty())
        counts = {100'000};

    BenchHome home;
    bool ok = true;
    // Measure stands before the && so that the remaining counts are still measured after one has
    // failed.
    for (const int members : counts)
        ok = Measure(home, members) && ok;
    return ok ? 0 : 1;
}
