// A list's file damaged anywhere: its opening, and the repair's walk along the IDs, its reading of the indexes and
// its copy into a new file. The input says where the damage goes, over a good file made once, so that most inputs
// reach the rows: a patch is a page (one byte), an offset in it (two bytes), a length (one byte) and that many bytes.
// The IDs of the good file lie far apart over their whole range, so that the walk's jumps meet both its ends.
#include "fuzz/fuzz_program.h"
#include "store/database.h"

#include <QFile>

#include <limits>

namespace {

constexpr int kPageSize = 512;

QByteArray ReadWhole(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray MakeGoodFile()
{
    QTemporaryDir folder;
    {
        Database database;
        database.Open({.Folder = folder.path()});
        database.Execute(QString("PRAGMA page_size=%1").arg(kPageSize));
        database.Execute("VACUUM");
        database.Execute(R"(CREATE TABLE "qvn_main" ("Index" INTEGER PRIMARY KEY AUTOINCREMENT, "Email" TEXT,
                            "Comments" TEXT))");
        database.Execute(R"(CREATE INDEX "ByEmail" ON "qvn_main" ("Email"))");
        database.Execute(R"(CREATE TABLE "qvn_hist" ("Email" TEXT, "Detail" TEXT))");
        database.Execute(R"(CREATE INDEX "ByHistoryEmail" ON "qvn_hist" ("Email"))");
        constexpr qint64 kStep = std::numeric_limits<qint64>::max() / 60;
        for (qint64 i = -60; i <= 60; ++i) {
            const qint64 id = i == 60 ? std::numeric_limits<qint64>::max() : i * kStep + (i < 0 ? -1 : 1);
            const QString email = QString("m%1@example.org").arg(i);
            database.Execute(R"(INSERT INTO "qvn_main" ("Index", "Email", "Comments") VALUES (?, ?, ?))",
                             {id, email, QString(40, QChar('a' + int(i + 60) % 26))});
            database.Execute(R"(INSERT INTO "qvn_hist" ("Email", "Detail") VALUES (?, ?))", {email, "Subscribed"});
        }
        database.Close();
    }
    return ReadWhole(folder.path() + "/qvn_main.dat");
}

void WriteWhole(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    static const QByteArray good = MakeGoodFile();
    QByteArray damaged = good;
    const qsizetype pages = std::max<qsizetype>(1, damaged.size() / kPageSize);
    for (size_t i = 0; i + 4 <= size;) {
        const qsizetype page = data[i] % pages;
        const qsizetype offset = (data[i + 1] << 8 | data[i + 2]) % kPageSize;
        size_t length = data[i + 3];
        i += 4;
        length = std::min(length, size - i);
        for (size_t k = 0; k < length && page * kPageSize + offset + qsizetype(k) < damaged.size(); ++k)
            damaged[page * kPageSize + offset + qsizetype(k)] = char(data[i + k]);
        i += length;
    }

    QTemporaryDir folder;
    WriteWhole(folder.path() + "/qvn_main.dat", damaged);
    Database database;
    try {
        database.Open({.Folder = folder.path()});
    } catch (
        const std::exception&) {  // NOLINT(bugprone-empty-catch): a damaged file may not open; the repair says why.
    }
    try {
        database.Repair();
        if (database.IsOpen())
            (void)database.QueryValue(R"(SELECT count(*) FROM "qvn_main")");
    } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): a repair may fail with its error, never crash.
    }
    return 0;
}
