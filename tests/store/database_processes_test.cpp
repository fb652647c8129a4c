#include "store/database.h"
#include "tests/store/store_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The test program runs itself as the other program: the test StoreChild.Run does what the variable below asks,
// in the folder that it names, and is skipped otherwise.
constexpr const char* kChildVariable = "QVN_STORE_CHILD";

/// Appends a line with one unbuffered write, so that a line is either whole in the file or not there.
void Report(const QString& fileName, const QByteArray& line)
{
    const int file = ::open(fileName.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (file < 0)
        return;
    const QByteArray text = line + '\n';
    [[maybe_unused]] const ssize_t written = ::write(file, text.constData(), static_cast<size_t>(text.size()));
    ::close(file);
}

TableDef RowsDef()
{
    return {.FileName = "qvn_hist.dat",
            .Fields = {{"Index", FieldType::AutoInc},
                       {"Batch", FieldType::Integer},
                       {"Detail", FieldType::Memo},
                       {"Email", FieldType::String, 80}},
            .Indexes = {{"ByBatch", {"Batch"}}, {"ByEmail", {"Email"}, false, false, true}}};
}

TableDef TotalsDef()
{
    return {.FileName = "qvn_stat.dat", .Fields = {{"Index", FieldType::AutoInc}, {"Total", FieldType::Integer}}};
}

/// Writes batches of rows until it is killed; after each commit it reports "batch size".
void WriteUntilKilled(const QString& folder)
{
    Database database;
    database.Open({.Folder = folder});
    if (!database.TableExists("qvn_hist")) {
        database.CreateTable(RowsDef());
        database.CreateTable(TotalsDef());
        database.Execute(R"(INSERT INTO "qvn_stat" ("Total") VALUES (0))");
    }
    qint64 batch = database.QueryValue(R"(SELECT max("Batch") FROM "qvn_hist")").AsInteger();
    Report(folder + "/started", "1");
    QRandomGenerator random(static_cast<quint32>(::getpid()));
    for (;;) {
        ++batch;
        const int size = random.bounded(1, 400);
        Transaction transaction(database);
        for (int i = 0; i < size; ++i)
            database.Execute(
                R"(INSERT INTO "qvn_hist" ("Batch", "Detail", "Email") VALUES (?, ?, ?))",
                {batch, QString(random.bounded(10, 2000), 'x'), QString("r%1.%2@example.com").arg(batch).arg(i)});
        database.Execute(R"(UPDATE "qvn_stat" SET "Total"="Total"+?)", {size});
        // Now and then the log is copied into the file, so that a kill also meets a checkpoint.
        transaction.Commit(batch % 7 == 0);
        Report(folder + "/committed", QByteArray::number(batch) + ' ' + QByteArray::number(size));
    }
}

/// Holds a write transaction open until it is killed.
void HoldWriteLock(const QString& folder, bool shared)
{
    Database database;
    database.Open({.Folder = folder, .Shared = shared});
    database.StartTransaction();
    database.Execute(R"(INSERT INTO "qvn_stat" ("Total") VALUES (-1))");
    Report(folder + "/started", "1");
    QThread::sleep(30);
}

TEST(StoreChild, Run)
{
    const QStringList task = qEnvironmentVariable(kChildVariable).split('|');
    if (task.size() != 2)
        GTEST_SKIP() << "runs only as the child of another test";
    if (task[0] == "write")
        WriteUntilKilled(task[1]);
    else if (task[0].startsWith("hold"))
        HoldWriteLock(task[1], task[0] == "hold-shared");
}

class DatabaseProcessesTest : public StoreTest {
protected:
    /// Starts the child and waits until it has the database open and is at work.
    void StartChild(QProcess& child, const QString& task)
    {
        QFile::remove(Path("list/started"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kChildVariable, task + '|' + Path("list"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.setStandardOutputFile(QProcess::nullDevice());
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=StoreChild.Run"});
        ASSERT_TRUE(child.waitForStarted());
        for (int i = 0; i < 1000 && !QFile::exists(Path("list/started")); ++i)
            QThread::msleep(10);
        ASSERT_TRUE(QFile::exists(Path("list/started"))) << "the child did not start";
    }

    static void Kill(QProcess& child)
    {
        child.kill();  // SIGKILL: nothing of the child runs any more, not even its destructors
        child.waitForFinished();
    }
};

TEST_F(DatabaseProcessesTest, AProgramKilledWhileItWritesLosesNoCommittedRow)
{
    QDir().mkpath(Path("list"));
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    SCOPED_TRACE(testing::Message() << "seed " << seed);

    qint64 reportedBatches = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        QProcess child;
        StartChild(child, "write");
        QThread::msleep(random.bounded(20, 400));
        Kill(child);

        Database database;
        database.Open({.Folder = Path("list")});
        const IntegrityReport check = database.CheckIntegrity();
        ASSERT_TRUE(check.Ok) << check.Problems.join('\n').toStdString();

        // Every batch reported as committed is there whole; and no batch is there in part.
        const QList<QByteArray> lines = ReadFile(Path("list/committed")).split('\n');
        qint64 batches = 0;
        for (const QByteArray& line : lines) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() != 2)
                continue;
            ++batches;
            ASSERT_EQ(database.QueryValue(R"(SELECT count(*) FROM "qvn_hist" WHERE "Batch"=?)", {parts[0].toLongLong()})
                          .AsInteger(),
                      parts[1].toLongLong())
                << "batch " << parts[0].toStdString();
        }
        EXPECT_EQ(database.QueryValue(R"(SELECT "Total" FROM "qvn_stat")").AsInteger(),
                  database.QueryValue(R"(SELECT count(*) FROM "qvn_hist")").AsInteger());
        reportedBatches = batches;
    }
    // The rounds wrote something to check.
    EXPECT_GT(reportedBatches, 20);
}

TEST_F(DatabaseProcessesTest, AnotherProgramsWriteTransactionGivesTheLockedError)
{
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared" : "log");
        const DatabaseOptions options{.Folder = Path("list"), .Shared = shared, .BusyTimeoutMs = 200};
        database.Open(options);
        if (!database.TableExists("qvn_stat")) {
            database.CreateTable(TotalsDef());
            database.Execute(R"(INSERT INTO "qvn_stat" ("Total") VALUES (5))");
        }
        EXPECT_EQ(database.QueryValue("PRAGMA journal_mode").AsString(), shared ? "delete" : "wal");

        QProcess child;
        StartChild(child, shared ? "hold-shared" : "hold");
        const struct {
            const char* What;
            std::function<void()> Action;
        } writes[] = {
            {"begin", [&] { database.StartTransaction(); }},
            {"statement", [&] { database.Execute(R"(UPDATE "qvn_stat" SET "Total"=6)"); }},
            {"note", [&] { database.NoteChange("qvn_stat"); }},
        };
        for (const auto& write : writes) {
            try {
                write.Action();
                ADD_FAILURE() << write.What << ": no error";
            } catch (const EDatabaseError& error) {
                EXPECT_EQ(error.ErrorCode(), 10241) << write.What;
                EXPECT_TRUE(error.Message().contains("locked")) << error.Message().toStdString();
            }
            EXPECT_FALSE(database.InTransaction());
        }
        // Tables in memory are made and written meanwhile, as a query's snapshot is.
        TableDef snapshot = TotalsDef();
        snapshot.FileName = "\\Memory\\Snapshot";
        database.CreateTable(snapshot);
        database.Execute(R"(INSERT INTO mem."Snapshot" ("Total") VALUES (1))");
        database.DropTable("\\Memory\\Snapshot");
        // Reading goes on, and sees only what was committed.
        if (!shared) {
            EXPECT_EQ(database.QueryValue(R"(SELECT group_concat("Total") FROM "qvn_stat")").AsString(), "5");
        }

        Kill(child);
        database.Execute(R"(UPDATE "qvn_stat" SET "Total"=5)");
        EXPECT_EQ(database.QueryValue(R"(SELECT group_concat("Total") FROM "qvn_stat")").AsString(), "5");
        database.Close();
    }

    // A program that holds the file alone keeps others from opening it.
    Database holder;
    holder.Open({.Folder = Path("list"), .Shared = true});
    holder.Execute("PRAGMA locking_mode=EXCLUSIVE");
    holder.Execute(R"(UPDATE "qvn_stat" SET "Total"=7)");
    try {
        database.Open({.Folder = Path("list"), .BusyTimeoutMs = 100});
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& error) {
        EXPECT_EQ(error.Code(), EngineError::TableExclusive);
        EXPECT_TRUE(error.Message().contains("locked")) << error.Message().toStdString();
    }
    EXPECT_FALSE(database.IsOpen());
}

}  // namespace
