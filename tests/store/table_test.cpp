/*
 * Drives Table as a cursor over the members and links tables: walking, jumping, searching,
 * filtering, editing and posting, also while a second cursor or a second connection changes the
 * same rows. SetUp creates an empty members table; Fill adds rows from formulas of a counter i, so
 * the row with ID 15001 + i is known and the expected counts can be worked out by hand. Results
 * are compared with Fill's samples or with SQL run directly on the database. A change to a formula
 * in Fill moves the numbers in many tests.
 */
#include "foundation/format.h"
#include "store/table.h"
#include "tests/store/store_fixture.h"

#include <algorithm>
#include <optional>

namespace {

namespace Member {
// The numbers and names follow MembersDef().Fields, counted from 0; a field put into the middle
// there means renumbering here.
inline constexpr Column<qint64> Index{0, "Index"};
inline constexpr Column<QString> Email{1, "Email"};
inline constexpr Column<QString> City{2, "City"};
inline constexpr Column<DateTime> RecordDate{3, "RecordDate"};
inline constexpr Column<int> BounceCount{4, "BounceCount"};
// The field itself is a Date, so a time set through this column is dropped when stored.
inline constexpr Column<DateTime> LastBounce{5, "LastBounce"};
inline constexpr Column<bool> Tagged{6, "Tagged"};
inline constexpr Column<QString> Comments{7, "Comments"};
}  // namespace Member

/// One generated member, as the tests expect to read it back.
struct Sample {
    qint64 Id = 0;
    // An empty optional stands for NULL. RecordDate is kept as the stored text, whose year-first
    // form sorts like the time itself.
    std::optional<QString> Email, City, RecordDate;
    std::optional<int> BounceCount;
};

class TableTest : public StoreTest {
protected:
    void SetUp() override
    {
        OpenFolder();
        database.CreateTable(MembersDef());
    }

    /// Rows with ties under NOCASE, ties of numbers and dates, and NULLs in every ordered column, more than a block
    /// holds so that moving must seek.
    std::vector<Sample> Fill(int count)
    {
        std::vector<Sample> samples;
        Transaction transaction(database);
        // For i = 4 the row gets user28 (4 * 37 % 60), Berlin, no bounce count as 4 % 11 is 4, and
        // 2024-01-14. Since 37 and 60 share no factor, the numbers 0 to 59 each come up once in 60
        // rows and then repeat, which gives the ties.
        for (int i = 0; i < count; ++i) {
            Sample sample;
            // An odd i also gives an odd number, so User goes with odd and user with even
            // addresses; the case-sensitive searches depend on it.
            if (i % 7 != 3)
                sample.Email = (i % 2 ? "User" : "user") + QString::number(i * 37 % 60) + "@example.org";
            if (i % 5 != 0)
                sample.City = QStringList{"Berlin", "amsterdam", "Zurich", "Åre"}[i % 4];
            if (i % 11 != 4)
                sample.BounceCount = i % 6;
            if (i % 13 != 2)
                sample.RecordDate = Format("2024-01-%d 08:00:00.000", 10 + i % 17);
            auto orNull = [](const auto& value) { return value ? Value(*value) : Value(); };
            database.Execute(
                R"(INSERT INTO qvn_main ("Email", "City", "BounceCount", "RecordDate") VALUES (?,?,?,?))",
                {orNull(sample.Email), orNull(sample.City), orNull(sample.BounceCount), orNull(sample.RecordDate)});
            // Must follow the insert at once and on the same connection, as SQLite keeps one last
            // ID for each connection.
            sample.Id = database.QueryValue("SELECT last_insert_rowid()").AsInteger();
            samples.push_back(sample);
        }
        transaction.Commit(false);
        return samples;
    }

    static QList<qint64> Walk(Table& table, bool backwards = false)
    {
        QList<qint64> ids;
        backwards ? table.Last() : table.First();
        // Going forwards, Eof turns true only when Next finds no further row, not on reaching the
        // last one, so that row is still collected. Bof does the same for Prior.
        while (!(backwards ? table.Bof() : table.Eof())) {
            ids << table.Get(Member::Index);
            backwards ? table.Prior() : table.Next();
        }
        return ids;
    }

    qint64 Id(const QString& email)
    {
        return database.QueryValue(R"(SELECT "Index" FROM qvn_main WHERE "Email"=?)", {email}).AsInteger();
    }
};

/// SQLite's order: NULL first, text folded A-Z only, ties by ID; descending turns all of it round.
template <class T>
int Compare(const std::optional<T>& a, const std::optional<T>& b)
{
    // NULL against a value gives -1, a value against NULL 1, two NULLs 0.
    if (!a || !b)
        return (a ? 1 : 0) - (b ? 1 : 0);
    if constexpr (std::is_same_v<T, QString>) {
        // Letters such as Å stay as they are and sort after z: the cities come as amsterdam,
        // Berlin, Zurich, Åre.
        auto fold = [](QString text) {
            for (QChar& c : text)
                if (c >= 'A' && c <= 'Z')
                    c = c.toLower();
            return text;
        };
        const QString x = fold(*a), y = fold(*b);
        return x < y ? -1 : y < x ? 1 : 0;
    } else {
        return *a < *b ? -1 : *b < *a ? 1 : 0;
    }
}

TEST_F(TableTest, WalksEveryOrderBothWaysWithTiesAndNulls)
{
    std::vector<Sample> samples = Fill(700);
    using Key = std::function<int(const Sample&, const Sample&)>;
    const struct {
        const char* index;
        const char* fields;
        Key compare;
    } cases[] = {
        {"", "", [](const Sample&, const Sample&) { return 0; }},
        {"ByEmail", "", [](const Sample& a, const Sample& b) { return Compare(a.Email, b.Email); }},
        {"ByBounceCount", "", [](const Sample& a, const Sample& b) { return Compare(a.BounceCount, b.BounceCount); }},
        {"ByRecordDate", "", [](const Sample& a, const Sample& b) { return -Compare(a.RecordDate, b.RecordDate); }},
        {"", "City;BounceCount",
         [](const Sample& a, const Sample& b) {
             const int city = Compare(a.City, b.City);
             return city ? city : Compare(a.BounceCount, b.BounceCount);
         }},
    };
    Table members(database, "qvn_main");
    members.Open();
    for (const auto& [index, fields, compare] : cases) {
        std::stable_sort(samples.begin(), samples.end(), [&, compare = compare](const Sample& a, const Sample& b) {
            const int order = compare(a, b);
            // The ID settles ties upwards in each case, also in ByRecordDate, where only the date
            // is turned round. It also makes the order complete, so the order in which the last
            // case left the samples does not matter.
            return order ? order < 0 : a.Id < b.Id;
        });
        QList<qint64> expected;
        for (const Sample& sample : samples)
            expected << sample.Id;
        *fields ? members.SetIndexFieldNames(fields) : members.SetIndexName(index);

        EXPECT_EQ(Walk(members), expected) << index << fields;
        // From here on expected is in reverse: record number n is at expected[700 - n]. So record
        // 322 is at 378, and expected[10] is record 690.
        std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(Walk(members, true), expected) << index << fields;

        // The record number is counted while moving, and found by key after a jump.
        members.First();
        members.MoveBy(321);
        EXPECT_EQ(members.RecNo(), 322) << index << fields;
        EXPECT_EQ(members.Get(Member::Index), expected[700 - 322]) << index << fields;
        ASSERT_TRUE(members.FindId(expected[10]));
        EXPECT_EQ(members.RecNo(), 690) << index << fields;
        members.Prior();
        EXPECT_EQ(members.Get(Member::Index), expected[11]) << index << fields;
        members.SetRecNo(500);
        EXPECT_EQ(members.Get(Member::Index), expected[200]) << index << fields;
        members.Last();
        EXPECT_EQ(members.RecNo(), 700) << index << fields;
    }
}

TEST_F(TableTest, StepsAndJumpsStopAtTheEnds)
{
    Fill(60);
    Table members(database, "qvn_main");
    members.Open();
    EXPECT_TRUE(members.Bof());
    EXPECT_EQ(members.MoveBy(-5), 0);
    EXPECT_EQ(members.MoveBy(10), 10);
    EXPECT_EQ(members.RecNo(), 11);
    // A jump is cut at the end and returns the steps really made: from record 11 of 60 that is 49,
    // and back to the first -59.
    EXPECT_EQ(members.MoveBy(1000), 49);
    EXPECT_TRUE(members.Eof());
    EXPECT_EQ(members.RecNo(), 60);
    EXPECT_EQ(members.MoveBy(-1000), -59);
    EXPECT_TRUE(members.Bof());
    members.SetRecNo(1000);
    EXPECT_EQ(members.RecNo(), 60);
    EXPECT_EQ(members.RecordCount(), 60);
}

TEST_F(TableTest, AnEmptyCursorReadsAsEmpty)
{
    Table members(database, "qvn_main");
    members.Open();
    EXPECT_TRUE(members.IsEmpty());
    EXPECT_TRUE(members.Bof());
    EXPECT_TRUE(members.Eof());
    EXPECT_EQ(members.RecordCount(), 0);
    EXPECT_EQ(members.RecNo(), 0);
    EXPECT_TRUE(members.Get(Member::Email).isEmpty());
    EXPECT_EQ(members.Get(Member::BounceCount), 0);
    EXPECT_FALSE(members.GetBookmark().IsValid());
    members.Next();
    members.Last();
    EXPECT_TRUE(members.Eof());
    EXPECT_THROW(members.Delete(), EDatabaseError);
    EXPECT_FALSE(members.Locate({"Email"}, {"a@b.c"}));
}

TEST_F(TableTest, CursorsSeeEachOthersPostsInCountAndRecordNumber)
{
    Fill(100);
    Table reader(database, "qvn_main"), writer(database, "qvn_main");
    reader.Open();
    writer.Open();
    reader.SetRecNo(50);
    const qint64 id = reader.Get(Member::Index);
    EXPECT_EQ(reader.RecordCount(), 100);

    writer.First();
    writer.Delete();
    // The first Delete made the next row current, so the two calls remove 15001 and 15002. The
    // reader stays on 15050, now two places lower at 48.
    writer.Delete();
    EXPECT_EQ(reader.RecordCount(), 98);
    EXPECT_EQ(reader.RecNo(), 48);

    writer.FindId(id + 1);
    writer.Edit();
    writer.Set(Member::City, "Oslo");
    writer.Post();
    reader.Next();
    EXPECT_EQ(reader.Get(Member::Index), id + 1);
    EXPECT_EQ(reader.Get(Member::City), "Oslo");
    EXPECT_EQ(reader.RecNo(), 49);

    writer.Append();
    writer.Set(Member::Email, "new@example.org");
    writer.Post();
    EXPECT_EQ(reader.RecordCount(), 99);
    reader.Last();
    EXPECT_EQ(reader.Get(Member::Email), "new@example.org");
}

TEST_F(TableTest, SeesAnotherProgramsWrites)
{
    Fill(30);
    Table members(database, "qvn_main");
    members.Open();
    members.SetRecNo(10);
    const qint64 next = members.Get(Member::Index) + 1;

    Database other;
    other.Open({.Folder = Path("list")});
    other.Execute(R"(UPDATE qvn_main SET "City"='Lima' WHERE "Index"=?)", {next});
    other.Execute(R"(DELETE FROM qvn_main WHERE "Index"<15005)");
    other.Close();

    // The count asks at once; a walk that runs faster than a person steps asks every few milliseconds.
    EXPECT_EQ(members.RecordCount(), 26);
    members.Next();
    EXPECT_EQ(members.Get(Member::City), "Lima");
    // ID 15011 was record 11; the other program removed the four rows 15001 to 15004 before it.
    EXPECT_EQ(members.RecNo(), 7);
}

TEST_F(TableTest, LocatesInTheFilterWithoutMovingOnAMiss)
{
    std::vector<Sample> samples = Fill(200);
    Table members(database, "qvn_main");
    members.Open();
    members.SetIndexName("ByEmail");
    // Where several addresses fit, the first in ByEmail order counts. For USER2 as a prefix that
    // is user20 and not user2, as 0 sorts before @; with case kept, User2 skips user20 and finds
    // User21.
    const struct {
        QStringList fields;
        QList<Value> values;
        LocateOptions options;
        const char* expected;  ///< The address found, or nullptr for a miss.
    } cases[] = {
        {{"Email"}, {"USER5@example.org"}, {}, "User5@example.org"},
        {{"Email"}, {"USER5@example.org"}, {.CaseInsensitive = false}, nullptr},
        {{"Email"}, {"user4@example.org"}, {.CaseInsensitive = false}, "user4@example.org"},
        {{"Email"}, {"USER2"}, {.PartialKey = true}, "user20@example.org"},
        {{"Email"}, {"User2"}, {.CaseInsensitive = false, .PartialKey = true}, "User21@example.org"},
        {{"Email"}, {"user2"}, {}, nullptr},
        {{"Email", "City"}, {"user4@example.org", "BERLIN"}, {}, "user4@example.org"},
        {{"Email", "City"}, {"user4@example.org", "Zurich"}, {}, nullptr},
        {{"City", "Email"}, {"", "user5"}, {.PartialKey = true}, "user50@example.org"},
        {{"Email"}, {"nobody@example.org"}, {}, nullptr},
    };
    for (const auto& [fields, values, options, expected] : cases) {
        // Goes to a known row before each search, so that a miss can be seen to leave the cursor
        // there.
        members.SetRecNo(3);
        const qint64 before = members.Get(Member::Index);
        EXPECT_EQ(members.Locate(fields, values, options), expected != nullptr) << fields.join(',') << expected;
        if (expected)
            EXPECT_EQ(members.Get(Member::Email), expected) << fields.join(',');
        else
            EXPECT_EQ(members.Get(Member::Index), before);
    }

    // The first match in the current order; a lookup reads without moving.
    members.SetIndexName("ByBounceCount");
    // NULLs lead this order, and the row of i = 4 is the first with Berlin and no bounce count.
    ASSERT_TRUE(members.Locate({"City"}, {"berlin"}));
    EXPECT_TRUE(members.IsNull(Member::BounceCount));
    members.First();
    // user0 is there but has no city, which gives a null Value; a row that is not found gives
    // std::nullopt, so callers can tell the two apart.
    EXPECT_EQ(members.Lookup({"Email"}, {"user0@example.org"}, "City"), Value());
    EXPECT_EQ(members.Lookup({"Email"}, {"user4@example.org"}, "BounceCount"), Value(4));
    EXPECT_EQ(members.Lookup({"Email"}, {"none"}, "City"), std::nullopt);
    EXPECT_EQ(members.RecNo(), 1);

    members.SetFilter(R"("City" = 'amsterdam')");
    members.SetFiltered(true);
    EXPECT_FALSE(members.Locate({"Email"}, {"user4@example.org"}));
    // Stored as User1 for i = 13, where 13 % 4 = 1 picks amsterdam; user4 lives in Berlin and is
    // filtered out.
    EXPECT_TRUE(members.Locate({"Email"}, {"user1@example.org"}));
    EXPECT_THROW(members.Locate({"Nowhere"}, {1}), EDatabaseError);
}

TEST_F(TableTest, FilterTextAndSwitchAreSeparate)
{
    Fill(120);
    Table members(database, "qvn_main");
    members.Open();
    const QString text = R"("BounceCount" = 3 )";
    members.SetFilter(text);
    EXPECT_EQ(members.Filter(), text);
    EXPECT_FALSE(members.Filtered());
    EXPECT_EQ(members.RecordCount(), 120);
    members.SetFiltered(true);
    // Of the 120 rows 20 have i % 6 = 3; those of i = 15 and 81 have no bounce count, which leaves
    // 18.
    EXPECT_EQ(members.RecordCount(), 18);
    QList<qint64> ids = Walk(members);
    EXPECT_EQ(ids.size(), 18);
    for (const qint64 id : ids)
        EXPECT_EQ(database.QueryValue(R"(SELECT "BounceCount" FROM qvn_main WHERE "Index"=?)", {id}).AsInteger(), 3);
    // A text that cannot be read changes nothing.
    EXPECT_THROW(members.SetFilter(R"("Nowhere" = 1)"), EDatabaseError);
    EXPECT_EQ(members.Filter(), text);
    EXPECT_EQ(members.RecordCount(), 18);
    members.SetFiltered(false);
    EXPECT_EQ(members.Filter(), text);
    EXPECT_EQ(members.RecordCount(), 120);
}

TEST_F(TableTest, DeleteAndAPostThatLeavesTheFilterMakeTheNextRowCurrent)
{
    Fill(80);
    Table members(database, "qvn_main");
    members.Open();
    members.SetFilter(R"("BounceCount" = 1)");
    members.SetFiltered(true);
    const QList<qint64> ids = Walk(members);
    // Of the 80 rows 14 have i % 6 = 1, and the one of i = 37 is NULL instead. The positions in
    // ids used below need these 13, so a wrong count ends the test.
    ASSERT_EQ(ids.size(), 13);

    members.SetRecNo(4);
    members.Edit();
    members.Set(Member::BounceCount, 2);
    members.Post();
    // The edited row was ids[3]. It no longer passes the filter, so ids[4] moves up to record 4.
    EXPECT_EQ(members.Get(Member::Index), ids[4]);
    EXPECT_EQ(members.RecNo(), 4);
    EXPECT_EQ(members.RecordCount(), 12);

    members.Delete();
    EXPECT_EQ(members.Get(Member::Index), ids[5]);
    EXPECT_EQ(members.RecordCount(), 11);

    // The last row's successor is the row before it.
    members.Last();
    members.Delete();
    EXPECT_EQ(members.Get(Member::Index), ids[11]);
    EXPECT_EQ(members.RecNo(), 10);

    // An appended row outside the filter leaves the row that would follow it current.
    members.SetRecNo(2);
    members.Append();
    members.Set(Member::BounceCount, 5);
    members.Post();
    EXPECT_EQ(members.LastInsertId(), 15081);
    EXPECT_EQ(members.RecordCount(), 10);
    // The new ID 15081 is the highest, so no row follows it; the cursor ends on the last row with
    // Eof set.
    EXPECT_TRUE(members.Eof());
    EXPECT_EQ(members.Get(Member::Index), ids[11]);
}

TEST_F(TableTest, APostWritesOnlyTheChangedColumns)
{
    Fill(3);
    database.Execute("CREATE TABLE written (name TEXT)");
    // SQLite fires an UPDATE OF trigger when the statement names the column, even if the value
    // stays the same. So the log shows which columns a post wrote, not which values differ.
    for (const char* column : {"Email", "City", "RecordDate", "BounceCount", "LastBounce", "Tagged", "Comments"})
        database.Execute(Format(R"(CREATE TRIGGER written_%s AFTER UPDATE OF "%s" ON qvn_main BEGIN )"
                                "INSERT INTO written VALUES ('%s'); END",
                                column, column, column));
    auto written = [&] {
        const QString names = database.QueryValue("SELECT group_concat(name, ',') FROM written").AsString();
        database.Execute("DELETE FROM written");
        // Splitting an empty text would give a list with one empty name, so that case is taken out
        // first. The sort is needed because the order in which the triggers fire is not fixed.
        QStringList list = names.isEmpty() ? QStringList() : names.split(',');
        list.sort();
        return list;
    };
    Table members(database, "qvn_main");
    members.Open();
    const qint64 before = database.ChangeCount("qvn_main");
    members.Edit();
    members.Set(Member::City, "Riga");
    members.Set(Member::Tagged, true);
    members.Set(Member::BounceCount, members.Get(Member::BounceCount));
    members.Post();
    EXPECT_EQ(written(), (QStringList{"City", "Tagged"}));
    EXPECT_EQ(database.ChangeCount("qvn_main"), before + 1);

    members.Edit();
    members.Set(Member::City, "Riga");
    // Riga was stored by the post above, so nothing differs, and Post writes no column and counts
    // no change.
    EXPECT_FALSE(members.Modified());
    members.Post();
    EXPECT_TRUE(written().isEmpty());
    EXPECT_EQ(database.ChangeCount("qvn_main"), before + 1);
}

TEST_F(TableTest, ValuesAreStoredInTheirFieldsForm)
{
    Table members(database, "qvn_main");
    members.Open();
    members.Append();
    members.Set(Member::Email, QString(70, 'a') + "bcdefghi" + QString::fromUtf8("\U0001F600") + "xyz");
    members.Set(Member::City, "");
    members.Set(Member::RecordDate, DateTime(2025, 3, 12, 10, 30, 5));
    members.Set(Member::LastBounce, DateTime(2025, 2, 1, 23, 59));
    members.FieldByName("Tagged").SetValue(-1);
    members.Set(Member::Comments, QString(5000, 'c'));
    members.Post();
    EXPECT_EQ(members.LastInsertId(), 15001);

    const QString where = R"( FROM qvn_main WHERE "Index"=15001)";
    // SQLite counts code points: 70 times a, 8 letters, the emoji as one and x make 80, and yz is
    // cut. A QString holds the emoji as two units, so a cut by its size would lose the x as well.
    EXPECT_EQ(database.QueryValue(R"(SELECT length("Email"))" + where).AsInteger(), 80);
    EXPECT_TRUE(members.Get(Member::Email).endsWith(QString::fromUtf8("hi\U0001F600x")));
    EXPECT_TRUE(database.QueryValue(R"(SELECT "City" IS NULL)" + where).AsBoolean());
    EXPECT_EQ(database.QueryValue(R"(SELECT "RecordDate")" + where).AsString(), "2025-03-12 10:30:05.000");
    EXPECT_EQ(database.QueryValue(R"(SELECT "LastBounce")" + where).AsString(), "2025-02-01");
    EXPECT_EQ(database.QueryValue(R"(SELECT "Tagged")" + where).AsInteger(), 1);
    EXPECT_EQ(members.Get(Member::LastBounce), DateTime(2025, 2, 1));
    EXPECT_EQ(members.Get(Member::RecordDate), DateTime(2025, 3, 12, 10, 30, 5));
    EXPECT_EQ(members.Get(Member::Comments).size(), 5000);

    // Day numbers below real dates are markers, and day 0 is a date, not NULL.
    members.Edit();
    // Day 0 is 1899-12-30, so 15 gives 1900-01-14.
    members.Set(Member::LastBounce, DateTime::FromDays(15));
    members.Set(Member::RecordDate, DateTime());
    members.Post();
    EXPECT_EQ(database.QueryValue(R"(SELECT "LastBounce")" + where).AsString(), "1900-01-14");
    EXPECT_EQ(database.QueryValue(R"(SELECT "RecordDate")" + where).AsString(), "1899-12-30 00:00:00.000");
    EXPECT_EQ(members.Get(Member::LastBounce).DayNumber(), 15);
    EXPECT_FALSE(members.IsNull(Member::RecordDate));

    Field tagged = members.FieldByName("tagged");
    EXPECT_EQ(tagged.AsString(), "True");
    EXPECT_EQ(tagged.DataType(), FieldType::Boolean);
    EXPECT_EQ(members.FieldByName("Email").Size(), 80);
    EXPECT_EQ(members.FieldAt(2).DisplayLabel(), "City");
    EXPECT_TRUE(members.FieldByName("City").IsNull());
    EXPECT_FALSE(members.FindField("Nowhere"));
    try {
        members.FieldByName("Nowhere");
        ADD_FAILURE();
    } catch (const EDatabaseError& error) {
        EXPECT_EQ(error.Message(), "Field 'Nowhere' not found");
    }
    // Outside edit mode nothing can be set.
    EXPECT_THROW(members.Set(Member::City, "Rome"), EDatabaseError);
}

TEST_F(TableTest, ARowChangedByAnotherCursorGivesRecordChanged)
{
    Fill(5);
    Table first(database, "qvn_main"), second(database, "qvn_main");
    first.Open();
    second.Open();
    second.Edit();
    second.Set(Member::City, "Kiev");
    second.Post();

    auto code = [](const std::function<void()>& work) {
        try {
            work();
        } catch (const EDatabaseError& error) {
            return error.ErrorCode();
        }
        return 0;
    };
    // first still holds the row as it was before second posted. Edit must notice that and stay in
    // Browse, so that no edit starts from old values.
    EXPECT_EQ(code([&] { first.Edit(); }), 8708);
    EXPECT_EQ(first.State(), CursorState::Browse);

    // The handler refreshes and tries again, as the list's own handlers do.
    int calls = 0;
    first.Events.OnEditError = [&](const EDatabaseError& error) {
        ++calls;
        EXPECT_EQ(error.Code(), EngineError::RecordChanged);
        // Has to come before the retry, since without it the second try would meet the same old
        // row.
        first.Refresh();
        return ErrorAction::Retry;
    };
    first.Edit();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(first.Get(Member::City), "Kiev");

    // A post of a row that changed since Edit, and a delete of a row that is gone.
    second.Edit();
    second.Set(Member::BounceCount, 9);
    second.Post();
    first.Set(Member::City, "Kyiv");
    // The two cursors changed different columns, yet the post is refused; first stays in Edit
    // until Cancel.
    EXPECT_EQ(code([&] { first.Post(); }), 8708);
    EXPECT_EQ(first.State(), CursorState::Edit);
    first.Cancel();
    first.Refresh();
    second.Delete();
    // The row is gone, so Delete must report that and not take the next one, which leaves 4 of 5.
    EXPECT_EQ(code([&] { first.Delete(); }), 8708);
    EXPECT_EQ(database.QueryValue("SELECT COUNT(*) FROM qvn_main").AsInteger(), 4);
}

TEST_F(TableTest, ADuplicateKeyIsReportedAndTheRowStaysInInsert)
{
    database.CreateTable(LinksDef());
    Table links(database, "qvn_link.dat");
    links.Open();
    auto add = [&] {
        links.Append();
        links.FieldByName("UserID").SetValue(15001);
        links.FieldByName("GroupID").SetValue(11);
        links.Post();
    };
    add();
    try {
        add();
        ADD_FAILURE();
    } catch (const EDatabaseError& error) {
        EXPECT_EQ(error.ErrorCode(), 9729);
        EXPECT_TRUE(error.Message().contains("duplicate"));
    }
    EXPECT_EQ(links.State(), CursorState::Insert);
    // The failed post keeps the cursor in Insert; Cancel drops the row before the next add.
    links.Cancel();
    EXPECT_EQ(links.RecordCount(), 1);

    int calls = 0;
    links.Events.OnPostError = [&](const EDatabaseError&) {
        // Retry posts again and fails the same way: two retries, then Abort on the third call,
        // which throws EAbort in place of the database error.
        return ++calls < 3 ? ErrorAction::Retry : ErrorAction::Abort;
    };
    EXPECT_THROW(add(), EAbort);
    EXPECT_EQ(calls, 3);
}

TEST_F(TableTest, ALockHeldByAnotherProgramGoesToTheErrorHandler)
{
    Fill(3);
    database.Close();
    // A short wait for locks keeps the test quick, as the post below has to run into the timeout.
    OpenFolder({.BusyTimeoutMs = 50});
    Table members(database, "qvn_main");
    members.Open();
    Database other;
    other.Open({.Folder = Path("list")});
    other.StartTransaction();
    // SQLite locks the whole database for writing, not single rows, so a change to 15003 also
    // blocks the post to 15001.
    other.Execute(R"(UPDATE qvn_main SET "City"='Rome' WHERE "Index"=15003)");

    QList<int> codes;
    members.Events.OnPostError = [&](const EDatabaseError& error) {
        codes << error.ErrorCode();
        return ErrorAction::Fail;
    };
    members.Edit();
    members.Set(Member::City, "Nice");
    EXPECT_THROW(members.Post(), EDatabaseError);
    EXPECT_EQ(codes, QList<int>{10241});
    EXPECT_EQ(members.State(), CursorState::Edit);

    other.Commit(false);
    // The edit survived the failure, so the same Post goes through once the other transaction has
    // ended.
    members.Post();
    EXPECT_EQ(database.QueryValue(R"(SELECT "City" FROM qvn_main WHERE "Index"=15001)").AsString(), "Nice");
}

TEST_F(TableTest, BookmarksAndEvents)
{
    Fill(50);
    Table members(database, "qvn_main");
    QStringList events;
    members.Events.AfterOpen = [&] { events << "open"; };
    members.Events.AfterScroll = [&] { events << "scroll"; };
    members.Events.BeforePost = [&] { events << "before post"; };
    members.Events.AfterPost = [&] { events << "after post"; };
    members.Events.AfterDelete = [&] { events << "delete"; };
    members.Open();
    members.SetRecNo(20);
    const Bookmark mark = members.GetBookmark();
    members.Last();
    ASSERT_TRUE(members.GotoBookmark(mark));
    EXPECT_EQ(members.RecNo(), 20);
    members.Edit();
    members.Set(Member::City, "Bern");
    members.Next();  // posts first
    // Open gives open alone; the three scrolls are SetRecNo, Last and GotoBookmark. Next posts the
    // edit before it moves, so its scroll comes last.
    EXPECT_EQ(events, (QStringList{"open", "scroll", "scroll", "scroll", "before post", "after post", "scroll"}));

    members.GotoBookmark(mark);
    members.Delete();
    members.Last();
    EXPECT_FALSE(members.GotoBookmark(mark));
    EXPECT_TRUE(members.Eof());

    members.Events.BeforeScroll = [] { throw EAbort(); };
    // BeforeScroll can veto a move by throwing; the cursor stays on the last of the 49 remaining
    // rows.
    EXPECT_THROW(members.First(), EAbort);
    EXPECT_EQ(members.RecNo(), 49);
}

}  // namespace
