// The cursor against the bare prepared statement that does the same work, on a members table with its nineteen
// secondary indexes: walking a filtered cursor, locating members by address, and editing with a post.
//
//     bench_cursor [rows]     1,000,000 rows unless given; the tests run it with a few thousand.

#include "bench/support/bench.h"
#include "database/tables.h"
#include "store/database.h"
#include "store/dialect.h"
#include "store/table.h"

#include <QRandomGenerator>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace {

QString Address(qint64 row)
{
    return QString("member%1@mail%2.example.org").arg(row).arg(row % 997);
}

/// Fills the table with the indexes dropped, then builds them: far quicker than inserting into nineteen indexes.
void Fill(Database& database, sqlite3* handle, qint64 rows)
{
    // The statements that made the indexes are kept as text, since dropping an index removes its
    // entry from sqlite_master. Indexes that SQLite makes by itself for a constraint have no text
    // there and cannot be dropped, so the query leaves them out.
    QStringList indexes;
    {
        sqlite3_stmt* list = nullptr;
        sqlite3_prepare_v2(handle,
                           "SELECT sql FROM sqlite_master WHERE type='index' AND tbl_name='qvn_main' AND sql "
                           "IS NOT NULL",
                           -1, &list, nullptr);
        while (sqlite3_step(list) == SQLITE_ROW)
            indexes << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
        // The list is read to its end and finalized before the first DROP INDEX, because SQLite
        // refuses to drop an index while a SELECT is still running on the same connection.
        sqlite3_finalize(list);
    }
    // A higher threshold keeps SQLite from copying the log back into the database again and again
    // during the filling.
    sqlite3_exec(handle, "PRAGMA wal_autocheckpoint=100000", nullptr, nullptr, nullptr);
    // The third word of "CREATE INDEX name ON ..." is the name. A UNIQUE index would have it one
    // word later, so this relies on plain ones.
    for (const QString& index : indexes)
        sqlite3_exec(handle, ("DROP INDEX " + index.section(' ', 2, 2)).toUtf8(), nullptr, nullptr, nullptr);

    static const char* const cities[] = {"Berlin", "Paris", "Madrid", "Oslo", "Lima", "Quito", "Perth", "Accra"};
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(handle,
                       R"(INSERT INTO qvn_main ("Email", "Domain", "TLD", "FullName", "FirstName", "LastName", "City",
                          "Country", "RecordDate", "BounceCount", "Tagged", "GroupMembership", "Address", "Language",
                          "BirthMonthDay", "ModifyDate") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?))",
                       -1, &insert, nullptr);
    // Without an open transaction each insert would commit by itself, which would dominate the
    // filling.
    sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr);
    for (qint64 row = 0; row < rows; ++row) {
        const QByteArray email = Address(row).toUtf8();
        const QByteArray first = QString("First%1").arg(row % 5003).toUtf8();
        const QByteArray last = QString("Last%1").arg(row % 7919).toUtf8();
        const QByteArray full = first + ' ' + last;
        const QByteArray domain = QString("mail%1.example.org").arg(row % 997).toUtf8();
        // Days stop at 28, so every month has them. Row 13 gives 2023-02-14.
        const QByteArray date = QString("2023-%1-%2 12:00:00.000")
                                    .arg(1 + row % 12, 2, 10, QChar('0'))
                                    .arg(1 + row % 28, 2, 10, QChar('0'))
                                    .toUtf8();
        const QByteArray street = QString("%1 Long Street\nFlat %2").arg(row % 300).arg(row % 40).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes. Several calls pass a literal, whose
        // temporary QByteArray is gone before the insert is stepped.
        auto text = [&](int place, const QByteArray& value) {
            sqlite3_bind_text(insert, place, value.constData(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        };
        text(1, email);
        text(2, domain);
        text(3, "org");
        text(4, full);
        text(5, first);
        text(6, last);
        text(7, cities[row % 8]);
        text(8, "Country");
        text(9, date);
        sqlite3_bind_int(insert, 10, static_cast<int>(row % 4));
        // Every third row is tagged and every eighth, from row 1, is in Paris. Of 24 rows, 8 are
        // tagged and one of those, row 9, is in Paris, so the walk in main sees 7 rows in 24.
        sqlite3_bind_int(insert, 11, row % 3 == 0 ? 1 : 0);
        sqlite3_bind_int(insert, 12, 1 + static_cast<int>(row % 3));
        text(13, street);
        text(14, "en");
        sqlite3_bind_int(insert, 15, static_cast<int>(101 + row % 1200));
        text(16, date);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        // Row 99999 is the 100,000th, so each batch commits 100,000 rows. The insert has been
        // reset by then and stays prepared across the commit.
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
    // Emptying the log here keeps the filling's leftover checkpoint work out of the measurements,
    // which then run with a threshold of 1000 pages.
    sqlite3_exec(handle, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA wal_autocheckpoint=1000", nullptr, nullptr, nullptr);
    // The rows went in through the bare handle, past the Database object, so it is told of the
    // change before a cursor opens on the table.
    database.NoteChange("qvn_main");
}

/// A prepared statement of the reference, reset after each use as the cursor's are.
class Bare {
public:
    // The flag tells SQLite that the statement will be kept and used many times. Preparing happens
    // here, outside the timed runs, and the destructor finalizes, so each Bare must go before the
    // database closes.
    Bare(sqlite3* handle, const QByteArray& sql)
    {
        sqlite3_prepare_v3(handle, sql.constData(), -1, SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr);
    }
    ~Bare() { sqlite3_finalize(m_statement); }
    sqlite3_stmt* operator*() const { return m_statement; }

private:
    sqlite3_stmt* m_statement = nullptr;
};

// Places count from 1. Anything that is not null, an integer or a float is bound as text, copied
// because the UTF-8 bytes are a temporary.
void BindValue(sqlite3_stmt* statement, int place, const Value& value)
{
    if (value.IsNull())
        sqlite3_bind_null(statement, place);
    else if (value.IsInteger())
        sqlite3_bind_int64(statement, place, value.AsInteger());
    else if (value.IsFloat())
        sqlite3_bind_double(statement, place, value.AsFloat());
    else
        sqlite3_bind_text(statement, place, value.AsString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
}

// Columns count from 0, unlike the places of bound values. A NULL column comes back as an empty
// string, which the callers' size tests do not count.
QString TextColumn(sqlite3_stmt* statement, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                             sqlite3_column_bytes(statement, column));
}

}  // namespace

int main(int argc, char** argv)
{
    const qint64 rows = argc > 1 ? std::atoll(argv[1]) : 1'000'000;
    BenchHome home;
    Database database;
    database.Open({.Folder = home.Path("list")});
    database.CreateTable(TableDefinition(TableNumber::Members));
    sqlite3* handle = database.Handle();
    std::printf("Filling %lld members\n", static_cast<long long>(rows));
    Fill(database, handle, rows);

    Table members(database, "qvn_main");
    members.Open();

    // Walking: every tagged member outside Paris in ID order, reading one text of each. The reference runs the
    // filter's own translation.
    {
        const QString filter = R"("Tagged" = True AND "City" <> 'Paris')";
        // The reference gets the filter's translated condition and its values, so both sides
        // select by the same rule and the ratio shows the cost of the cursor.
        const TranslatedStatement condition = TranslateFilter(filter, members.Layout());
        std::printf("  WHERE %s\n", qUtf8Printable(condition.Sql));
        qint64 seen = 0, bareSeen = 0;
        // Setting the filter is inside the timed part. It is switched off at the end because the
        // same cursor serves the locating and editing below, which need all rows.
        const double cursor = BestSeconds(2, [&] {
            members.SetFilter(filter);
            members.SetFiltered(true);
            seen = 0;
            for (members.First(); !members.Eof(); members.Next())
                seen += members.Get(Member::Email).size() > 0;
            members.SetFiltered(false);
        });
        // SELECT * returns the columns in table order, which lets Member::Email.Ordinal pick the
        // address. The ORDER BY gives the walk the cursor's ID order.
        Bare walk(handle, ("SELECT * FROM qvn_main WHERE " + condition.Sql + R"( ORDER BY "Index")").toUtf8());
        const double bare = BestSeconds(2, [&] {
            bareSeen = 0;
            for (qsizetype i = 0; i < condition.Values.size(); ++i)
                BindValue(*walk, static_cast<int>(i + 1), condition.Values[i]);
            while (sqlite3_step(*walk) == SQLITE_ROW)
                bareSeen += TextColumn(*walk, Member::Email.Ordinal).size() > 0;
            // The reset ends the read and lets the next run bind again, which SQLite refuses on a
            // statement that is still being stepped.
            sqlite3_reset(*walk);
        });
        if (seen != bareSeen)
            std::printf("The walk saw %lld rows, the statement %lld\n", static_cast<long long>(seen),
                        static_cast<long long>(bareSeen));
        Report({.Name = "Walking a filtered cursor", .Seconds = cursor, .ReferenceSeconds = bare, .AtMost = 3});
    }

    // Locating by address.
    const int lookups = static_cast<int>(std::min<qint64>(rows, 20000));
    QStringList addresses;
    // The fixed seed gives the same addresses in each execution with the same row count. Rows may
    // repeat, and each repeat counts as a look-up of its own.
    QRandomGenerator random(7);
    for (int i = 0; i < lookups; ++i)
        addresses << Address(random.bounded(rows)).toUpper();
    {
        int found = 0;
        const double cursor = BestSeconds(3, [&] {
            found = 0;
            for (const QString& address : addresses)
                found += members.Locate({"Email"}, {address}) && members.Get(Member::City).size() > 0;
        });
        // The addresses are in capitals while the stored ones are in lower case, so this finds
        // them only through a column collation that ignores case. The check of both counts below
        // would show a miss.
        Bare locate(handle, R"(SELECT * FROM qvn_main WHERE "Email" = ? LIMIT 1)");
        int bareFound = 0;
        const double bare = BestSeconds(3, [&] {
            bareFound = 0;
            for (const QString& address : addresses) {
                // The length is in bytes, two for each UTF-16 unit.
                sqlite3_bind_text16(*locate, 1, address.utf16(), static_cast<int>(address.size() * 2),
                                    SQLITE_TRANSIENT);
                if (sqlite3_step(*locate) == SQLITE_ROW)
                    bareFound += TextColumn(*locate, Member::City.Ordinal).size() > 0;
                sqlite3_reset(*locate);
            }
        });
        if (found != lookups || bareFound != lookups)
            std::printf("Found %d and %d of %d\n", found, bareFound, lookups);
        Report({.Name = "Locating members by address", .Seconds = cursor, .ReferenceSeconds = bare, .AtMost = 3});
    }

    // Editing with a post, one transaction for each, along the rows from the middle of the table.
    {
        // Starting at the middle leaves rows / 2 rows to edit, so a small table lowers the number
        // of posts: 3000 rows give 1500.
        const int posts = static_cast<int>(std::min<qint64>(rows / 2, 5000));
        int round = 0;
        // With a million rows the edits start at ID 515000. The cursor moves on by Next and the
        // reference by adding i, so they touch the same rows as long as the IDs have no gaps.
        const qint64 firstId = 15000 + rows / 2;
        const double cursor = BestSeconds(3, [&] {
            // The round goes on counting through the reference's runs, so no run writes a city
            // that is already there: the first row gets "City 1 0" in the cursor's first run and
            // "City 4 0" in the reference's first.
            ++round;
            members.FindId(firstId);
            for (int i = 0; i < posts; ++i) {
                members.Edit();
                members.Set(Member::City, QString("City %1 %2").arg(round).arg(i));
                members.Post();
                members.Next();
            }
        });
        Bare update(handle, R"(UPDATE qvn_main SET "City" = ? WHERE "Index" = ?)");
        const double bare = BestSeconds(3, [&] {
            ++round;
            for (int i = 0; i < posts; ++i) {
                const QString city = QString("City %1 %2").arg(round).arg(i);
                sqlite3_bind_text16(*update, 1, city.utf16(), static_cast<int>(city.size() * 2), SQLITE_TRANSIENT);
                sqlite3_bind_int64(*update, 2, firstId + i);
                // No transaction is open, so each step commits by itself, matching the cursor's
                // one transaction for each post.
                sqlite3_step(*update);
                sqlite3_reset(*update);
            }
        });
        Report({.Name = "Editing with a post", .Seconds = cursor, .ReferenceSeconds = bare, .AtMost = 3});
    }
    return 0;
}
