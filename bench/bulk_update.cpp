// Long UPDATE statements through a query, which runs them in ranges of IDs and lets events through between the
// ranges, against the same statement run whole on SQLite in the same run.

#include "bench/support/bench.h"
#include "database/schema_update.h"
#include "database/tables.h"
#include "store/database.h"
#include "store/dialect.h"
#include "store/query.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr int kMembers = 1'000'000;
constexpr int kGroups = 10;

void FillList(Database& database)
{
    // Every member has a group of the ten, and one in three a second: the groups hold 100,000 to 133,000 members.
    Transaction transaction(database);
    database.Execute(QString(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
        INSERT INTO "qvn_main" ("Email", "Domain", "TLD", "FullName", "City", "Country", "RecordDate", "GroupHit",
                                "SearchHit")
        SELECT 'member' || i || '@host' || (i % 997) || '.example.com', 'host' || (i % 997) || '.example', 'com',
               'Member ' || i, 'City ' || (i % 500), 'Country ' || (i % 50), '2024-01-01 10:00:00.000', 0, 0
        FROM n)")
                         .arg(kMembers));
    database.Execute(QString(R"(INSERT INTO "qvn_link" ("UserID", "GroupID", "InsertionDate")
        SELECT "Index", 11 + "Index" % %1, '2024-01-01 10:00:00.000' FROM "qvn_main")")
                         .arg(kGroups));
    database.Execute(QString(R"(INSERT INTO "qvn_link" ("UserID", "GroupID", "InsertionDate")
        SELECT "Index", 11 + ("Index" / 3 + 5) % %1, '2024-01-01 10:00:00.000' FROM "qvn_main"
        WHERE "Index" % 3 = 0 AND ("Index" / 3 + 5) % %1 <> "Index" % %1)")
                         .arg(kGroups));
    transaction.Commit();
}

struct Pair {
    const char* name;
    QString dialect;          ///< The query's text, with %1 for the marker's value.
    QString bare;             ///< The same statement in SQLite's own words, with the marker bound first.
    QList<Value> bareValues;  ///< After the marker.
};

TranslatedStatement Translated(Database& database, const QString& text)
{
    return TranslateScript(text, DatabaseDialectContext(database)).first();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    BenchHome home;
    const QString folder = home.Path("list/");
    CreateOrAlterAllTables({.Folder = folder});

    Database database;
    database.Open({.Folder = folder});
    std::printf("Filling %d members... ", kMembers);
    std::fflush(stdout);
    std::printf("%.1f s\n", Seconds([&] { FillList(database); }));

    const Pair pairs[] = {
        {"mark a group's members (UPDATE ... WHERE Index IN (SELECT ...))",
         R"(UPDATE "qvn_main.dat" SET "GroupHit"=%1 WHERE "Index" IN (SELECT "UserID" FROM "qvn_link.dat" WHERE "GroupID"=14))",
         R"(UPDATE "qvn_main" SET "GroupHit"=? WHERE "Index" IN (SELECT "UserID" FROM "qvn_link" WHERE "GroupID"=?))",
         {14}},
        {"mark the members whose address holds a text (OCCURS ... UPPER)",
         R"(UPDATE "qvn_main.dat" SET "SearchHit"=%1 WHERE OCCURS('R77' IN UPPER("Email")) > 0)",
         R"(UPDATE "qvn_main" SET "SearchHit"=? WHERE instr(upper("Email"), ?) > 0)",
         {"R77"}},
    };

    int marker = 1;
    for (const Pair& pair : pairs) {
        qint64 queryRows = 0;
        qint64 bareRows = 0;
        qint64 wholeRows = 0;
        double querySeconds = 1e9;
        double bareSeconds = 1e9;
        double wholeSeconds = 1e9;
        // Each run writes a new marker, so that every row that matches is really written; the two take turns.
        for (int run = 0; run < 3; ++run) {
            querySeconds = std::min(querySeconds, Seconds([&] {
                                        Query query(database);
                                        query.SetSql(pair.dialect.arg(++marker));
                                        query.OnProgress = [](int) { return true; };
                                        queryRows = query.ExecSql();
                                    }));
            bareSeconds = std::min(bareSeconds, Seconds([&] {
                                       bareRows = database.Execute(pair.bare, QList<Value>{++marker} + pair.bareValues);
                                   }));
            // The query's own translation run whole: what the ranges add, apart from the translation's choices.
            const TranslatedStatement translated = Translated(database, pair.dialect.arg(++marker));
            wholeSeconds = std::min(wholeSeconds,
                                    Seconds([&] { wholeRows = database.Execute(translated.Sql, translated.Values); }));
        }
        if (queryRows != bareRows || queryRows != wholeRows)
            std::printf("Rows changed: the query %lld, the bare statement %lld, the translation whole %lld\n",
                        static_cast<long long>(queryRows), static_cast<long long>(bareRows),
                        static_cast<long long>(wholeRows));
        Report({.Name = QString(pair.name) + ", against SQLite's own statement",
                .Seconds = querySeconds,
                .ReferenceSeconds = bareSeconds,
                .AtMost = 1.5});
        Report({.Name = QString(pair.name) + ", against its translation run whole",
                .Seconds = querySeconds,
                .ReferenceSeconds = wholeSeconds,
                .AtMost = 1.5});
    }
    return 0;
}
