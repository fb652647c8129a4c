/*
 * Checks the helpers that find a row by a field's value and write a date field as text, using a
 * small members table filled before each test. The rows go in through plain SQL before the table
 * object opens; the tests then move that object's current row and read its fields.
 */
#include "foundation/text.h"
#include "store/dataset_helpers.h"
#include "tests/store/store_fixture.h"

class DatasetHelpers : public StoreTest {
protected:
    void SetUp() override
    {
        OpenFolder();
        database.CreateTable(MembersDef());
        // Two rows share the count 7, so a search for 7 shows that the earlier one, Bob's, is
        // taken. A date without characters goes in as NULL, not as text.
        for (const auto& [email, bounces, date] : {std::tuple{"ann@example.org", 2, "2024-05-06 00:00:00.000"},
                                                   {"Bob@Example.org", 7, "2024-05-07 14:30:05.000"},
                                                   {"cy@example.org", 7, ""}})
            database.Execute(R"(INSERT INTO qvn_main ("Email", "BounceCount", "RecordDate") VALUES (?,?,?))",
                             {email, bounces, *date ? Value(date) : Value()});
        members.Open();
    }

    Table members{database, "qvn_main"};
};

TEST_F(DatasetHelpers, LocateTheFirstRowWithTheValue)
{
    EXPECT_TRUE(LocateByIntegerField(members, "BounceCount", 7));
    EXPECT_EQ(members.FieldByName("Email").AsString(), "Bob@Example.org");
    EXPECT_FALSE(LocateByIntegerField(members, "BounceCount", 99));
    EXPECT_EQ(members.FieldByName("Email").AsString(), "Bob@Example.org") << "a miss stays where it was";

    // The last argument says whether case is ignored.
    EXPECT_FALSE(LocateByStringField(members, "Email", "bob@example.org", false));
    EXPECT_TRUE(LocateByStringField(members, "Email", "bob@example.org", true));
    EXPECT_TRUE(LocateByStringField(members, "Email", "cy@example.org", false));
}

TEST_F(DatasetHelpers, WriteADateWithItsTimeUnlessItIsMidnight)
{
    const DateTime noon(2024, 5, 7, 14, 30, 5);
    // The expected texts come from the formatter itself, so the cases test which parts are
    // written, not how a date looks.
    const struct {
        const char* email;
        QString expected;
    } cases[] = {
        {"ann@example.org", DateTimeText(DateTextKind::ShortDate, 0, {}, DateTime(2024, 5, 6), false)},
        {"Bob@Example.org", DateTimeText(DateTextKind::ShortDate, 0, {}, noon, false) + ' ' +
                                DateTimeText(DateTextKind::Time, 0, {}, noon, true)},
        {"cy@example.org", "-"},
    };
    for (const auto& [email, expected] : cases) {
        ASSERT_TRUE(LocateByStringField(members, "Email", email, true));
        EXPECT_EQ(DateTimeFieldText(members.FieldByName("RecordDate"), "-"), expected) << email;
    }
}
