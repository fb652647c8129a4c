// The comparison of a contact synchronisation over a large list: every member against a contacts table that shares
// half of their addresses in another case, with a few thousand blocked addresses. The reference, in the same run, is
// one copy of the members' addresses into a table in memory, which reads each member once. The run fills two
// indexed working tables and runs seven statements over them, which costs some tens of such copies; matching
// through the case-insensitive indexes keeps that linear, so the mark is 100 copies at any size, while a comparison
// of the upper-cased addresses would grow with the square of the list and pass it by far.
//
//     bench_contact_sync [MEMBERS]   100000 members unless a count is given

#include "exchange/contact_sync.h"

#include "bench/support/bench.h"
#include "database/data_module.h"
#include "database/database_info.h"
#include "foundation/errors.h"
#include "store/database.h"
#include "store/table_sql.h"
#include "tests/support/member_list.h"
#include "tests/support/test_list_host.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

constexpr qint64 kMembers = 100000;
constexpr int kBlocked = 3000;

void OpenList(const QString& folder)
{
    TdmQV& dm = dmQV();
    TestListHost::Use();
    dm.DBQV.Open({.Folder = folder});
    for (Table* table : dm.ListCursors())
        table->Open();
    dm.DatabaseOpen = true;
    SetDatabasePath(gDatabaseProperties(), folder);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const qint64 members = argc > 1 ? std::max<qint64>(10, QString(argv[1]).toLongLong()) : kMembers;
    BenchHome home;
    const QString folder = home.Path("list") + '/';
    if (const QString failure = BuildMemberList({.Folder = folder, .Members = members}); !failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        return 1;
    }
    OpenList(folder);
    Database& list = dmQV().DBQV;
    list.Execute(R"(UPDATE "qvn_main" SET "ModifyDate" = '2025-07-01 10:00:00.000',
                    "LastSyncDate" = CASE "Index" % 3 WHEN 0 THEN NULL ELSE '2025-06-01 10:00:00.000' END)");

    QStringList blocked;
    for (int i = 0; i < kBlocked; ++i)
        blocked << QString("MEMBER%1@mail%2.example.org").arg(i * 7).arg(i * 7 % 997);
    QFile file(folder + "OutlookSyncBlockedEmails.txt");
    if (!file.open(QIODevice::WriteOnly) || file.write(blocked.join("\r\n").toUtf8()) < 0)
        return 1;
    file.close();

    const double reference = BestSeconds(3, [&] {
        list.Execute("DROP TABLE IF EXISTS temp.bench_copy");
        list.Execute(R"(CREATE TEMP TABLE bench_copy ("Email" TEXT COLLATE NOCASE))");
        list.Execute(R"(INSERT INTO temp.bench_copy SELECT "Email" FROM "qvn_main")");
        list.Execute("DROP TABLE temp.bench_copy");
    });

    qint64 rows = 0;
    const double comparison = BestSeconds(3, [&] {
        TdmOutlookSyncData data(list);
        // Every other member has its contact, written in capitals, and as many contacts again have no member.
        Transaction transaction(list);
        list.Execute("INSERT INTO " + data.ContactsTable() +
                     R"( ("Email1Address", "FullName", "EntryID", "LastModificationTime")
                        SELECT upper("Email"), "FullName", 'C' || "Index", '2025-05-01 10:00:00.000'
                        FROM "qvn_main" WHERE "Index" % 2 = 0)");
        list.Execute("INSERT INTO " + data.ContactsTable() +
                     R"( ("Email1Address", "FullName", "EntryID", "LastModificationTime")
                        SELECT 'other' || "Index" || '@example.net', "FullName", 'D' || "Index",
                        '2025-07-01 10:00:00.000' FROM "qvn_main" WHERE "Index" % 2 = 1)");
        transaction.Commit(false);
        if (!data.CompareContacts(true, {2, 1, 6, 5, 5, 0}, true))
            throw EError("The comparison was cancelled");
        rows = data.SyncRowCount();
    });
    std::printf("%lld members, %lld rows compared\n", static_cast<long long>(members), static_cast<long long>(rows));
    Report({.Name = "Comparison of members and contacts",
            .Seconds = comparison,
            .ReferenceSeconds = reference,
            .AtMost = 100});
    return 0;
}
