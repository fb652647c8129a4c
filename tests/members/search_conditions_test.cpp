#include "database/sql_execution.h"
#include "database/tables.h"
#include "members/custom_fields.h"
#include "members/search_conditions.h"
#include "tests/support/list_test.h"

using E = SearchEvaluator;

class SearchConditionsTest : public ListTest {
protected:
    int AddMember(const QString& email, const QString& city = {}, const QString& lastBounce = {})
    {
        dm.tblMain.Append();
        dm.tblMain.Set(Member::Email, email);
        dm.tblMain.Set(Member::City, city);
        if (!lastBounce.isEmpty())
            dm.tblMain.Set(Member::LastBounce, DateTime(QDate::fromString(lastBounce, Qt::ISODate)));
        dm.tblMain.Set(Member::SearchHit, 0);
        dm.tblMain.Post();
        return static_cast<int>(dm.tblMain.LastInsertId());
    }

    void AddValue(int memberId, int fieldId, const QString& value)
    {
        dm.DBQV.Execute("INSERT INTO qvn_clnk (UserID, FieldID, Value, ValueStr) VALUES (?, ?, ?, ?)",
                        {memberId, fieldId, value, value});
    }

    /// The members that the search marks, by address.
    QStringList Found(SearchHitSearch search)
    {
        dm.DBQV.Execute("UPDATE qvn_main SET SearchHit = 0");
        search.HitValue = 99;
        const QString sql = BuildSearchHitUpdate(search);
        EXPECT_TRUE(ExecuteSQLQuery({.Sql = sql})) << sql;
        QStringList found;
        Table members(dm.DBQV, "qvn_main");
        members.Open();
        for (members.First(); !members.Eof(); members.Next())
            if (members.Get(Member::SearchHit) == 99)
                found << members.Get(Member::Email);
        return found;
    }
};

TEST(SearchConditions, TextConditionsCompareUpperCasedFieldsWithValuesAsTyped)
{
    const struct {
        E evaluator;
        const char* value;
        const char* expected;
    } cases[] = {
        {E::Is, "o'Neil", "(UPPER(\"City\")='o''Neil')"},
        {E::Contains, "ar", "(OCCURS('ar' IN UPPER(\"City\")) > 0)"},
        {E::Contains, "", "(\"City\"='')"},
        {E::DoesNotContain, "", "(\"City\"<>'')"},
        {E::GreaterOrEqual, "m", "UPPER(\"City\")>='m'"},
        {E::Between, "m", "(UPPER(\"City\")>='m') AND (UPPER(\"City\")<='q')"},
        {E::NotBetween, "m", "(UPPER(\"City\")<'m') OR (UPPER(\"City\")>'q')"},
    };
    for (const auto& [evaluator, value, expected] : cases)
        EXPECT_EQ(BuildFieldCondition({.Field = "\"City\"", .Evaluator = evaluator, .Value = value, .Value2 = "q"}),
                  expected)
            << expected;

    EXPECT_EQ(BuildFieldCondition({.Field = "\"Mobile\"", .Value = "+44 (20) 7946-0000"}),
              "(UPPER(\"MobileRaw\")='442079460000')");
}

TEST(SearchConditions, DatesCoverWholeDaysAndEmptyDatesNeverComeBefore)
{
    const auto date = [](E evaluator, const char* value2 = "") {
        return BuildFieldCondition({.Field = "H2.\"Date\"",
                                    .Evaluator = evaluator,
                                    .Value = "2025-03-12",
                                    .IsDate = true,
                                    .TextMode = false,
                                    .Value2 = value2});
    };
    EXPECT_EQ(date(E::Is, "2025-03-13"), "(H2.\"Date\">='2025-03-12') AND (H2.\"Date\"<'2025-03-13')");
    EXPECT_EQ(date(E::Is), "H2.\"Date\"='2025-03-12'");
    EXPECT_EQ(date(E::Less), "(H2.\"Date\"<'2025-03-12') AND (H2.\"Date\">'1899-12-31')");
    EXPECT_EQ(
        BuildFieldCondition({.Field = "\"BounceCount\"", .Evaluator = E::Greater, .Value = "2", .TextMode = false}),
        "\"BounceCount\">2");
    for (const E evaluator : {E::Contains, E::DoesNotContain, E::HasText, E::HasNoText})
        EXPECT_THROW(BuildFieldCondition({.Field = "\"BounceCount\"", .Evaluator = evaluator, .TextMode = false}),
                     EError);
}

TEST_F(SearchConditionsTest, FindsTheMembersThatTheConditionsDescribe)
{
    AddMember("ann@example.co.uk", "Paris", "2025-03-01");
    AddMember("bob@example.com", "Lyon", "2025-03-12");
    AddMember("cy@example.org", {}, {});

    EXPECT_EQ(Found({.FieldOrCategory = "City", .Evaluator = E::Contains, .Values = {"AR", "yo"}}),
              (QStringList{"ann@example.co.uk", "bob@example.com"}));
    EXPECT_EQ(Found({.FieldOrCategory = "City", .Evaluator = E::Contains}), QStringList{"cy@example.org"});
    EXPECT_EQ(Found({.FieldOrCategory = "LastBounce",
                     .Kind = FieldValueKind::Date,
                     .Evaluator = E::Less,
                     .Values = {"2025-03-12"}}),
              QStringList{"ann@example.co.uk"});
    EXPECT_EQ(Found({.FieldOrCategory = "LastBounce",
                     .Kind = FieldValueKind::Date,
                     .Evaluator = E::Is,
                     .Value2 = "2025-03-13",
                     .Values = {"2025-03-12"}}),
              QStringList{"bob@example.com"});

    // Searching within an earlier search: only joins with AND narrow it.
    dm.DBQV.Execute("UPDATE qvn_main SET SearchHit = 7 WHERE Email LIKE 'ann%'");
    const QString narrowed =
        BuildSearchHitUpdate({.FieldOrCategory = "City", .Evaluator = E::IsNot, .WithinHit = 7, .Values = {"Lyon"}});
    EXPECT_TRUE(narrowed.endsWith("\r\nWHERE (\"SearchHit\"=7) AND (UPPER(\"City\")<>'Lyon')")) << narrowed;
    const QString widened =
        BuildSearchHitUpdate({.FieldOrCategory = "City", .Evaluator = E::Contains, .WithinHit = 7, .Values = {"a"}});
    EXPECT_FALSE(widened.contains("SearchHit\"=7")) << widened;
}

TEST_F(SearchConditionsTest, IgnoringCaseFoldsEveryLetterOnBothSides)
{
    for (const char* name : {"Müller", "MÜLLER", "müller", "Straße", "STRASSE", "Σοφία", "Привет", "Istanbul",
                             "Ispanak", "ıspanak", "İzmir", "Paris", "a_b", "axb"})
        AddMember(QString(name) + "@example.org", name);
    const auto addresses = [](std::initializer_list<const char*> names) {
        QStringList found;
        for (const char* name : names)
            found << QString(name) + "@example.org";
        return found;
    };
    const struct {
        const char* field;
        E evaluator;
        const char* value;
        QStringList found;
    } cases[] = {
        {"City", E::Contains, "Müller", addresses({"Müller", "MÜLLER", "müller"})},
        {"City", E::Is, "MÜLLER", addresses({"Müller", "MÜLLER", "müller"})},
        {"Email", E::Is, "müller@EXAMPLE.ORG", addresses({"Müller", "MÜLLER", "müller"})},
        {"City", E::IsNot, "müller",
         addresses({"Straße", "STRASSE", "Σοφία", "Привет", "Istanbul", "Ispanak", "ıspanak", "İzmir", "Paris", "a_b",
                    "axb"})},
        {"City", E::DoesNotContain, "ü",
         addresses({"Straße", "STRASSE", "Σοφία", "Привет", "Istanbul", "Ispanak", "ıspanak", "İzmir", "Paris", "a_b",
                    "axb"})},
        // Simple folding: "ẞ" is "ß", which is not "SS".
        {"City", E::Is, "STRAẞE", addresses({"Straße"})},
        {"City", E::Contains, "ss", addresses({"STRASSE"})},
        {"City", E::Contains, "ΣΟΦΊΑ", addresses({"Σοφία"})},
        {"City", E::Is, "привет", addresses({"Привет"})},
        // The dotless and the dotted i keep apart from I and i.
        {"City", E::Contains, "is", addresses({"Istanbul", "Ispanak", "Paris"})},
        {"City", E::Contains, "ıs", addresses({"ıspanak"})},
        {"City", E::Is, "izmir", {}},
        {"City", E::Is, "PARIS", addresses({"Paris"})},
        {"City", E::Contains, "_", addresses({"a_b"})},
        {"City", E::GreaterOrEqual, "ÿ", addresses({"Σοφία", "Привет", "ıspanak", "İzmir"})},
    };
    for (const auto& [field, evaluator, value, found] : cases)
        EXPECT_EQ(Found({.FieldOrCategory = field, .Evaluator = evaluator, .Values = {value}}), found)
            << field << " " << static_cast<int>(evaluator) << " " << value;
}

TEST_F(SearchConditionsTest, ACountrysDomainTurnsIsIntoContainsForTheRestOfTheSearch)
{
    AddMember("ann@example.co.uk");
    AddMember("bob@example.com");
    AddMember("cy@example.org");
    dm.DBQV.Execute("UPDATE qvn_main SET TLD = SUBSTR(Email, INSTR(Email, '.') + 1)");
    const SearchHitSearch search{
        .FieldOrCategory = "TLD", .Kind = FieldValueKind::TopLevelDomain, .Evaluator = E::Is, .Values = {"uk", "com"}};
    EXPECT_EQ(BuildSearchHitUpdate(search).count("OCCURS("), 2);
    EXPECT_EQ(Found(search), (QStringList{"ann@example.co.uk", "bob@example.com"}));
}

TEST_F(SearchConditionsTest, CategoriesSearchEachOfTheirFields)
{
    AddMember("ann@example.org", "Paris");
    AddMember("paris@example.org");
    AddMember("cy@example.org", "Lyon");
    const QString contains =
        BuildSearchHitUpdate({.FieldOrCategory = "Common Fields", .Evaluator = E::Contains, .Values = {"paris"}});
    EXPECT_EQ(contains.count("OCCURS("), 6);
    EXPECT_EQ(contains.count(" OR "), 5);
    EXPECT_EQ(Found({.FieldOrCategory = "Common Fields", .Evaluator = E::Contains, .Values = {"paris"}}),
              (QStringList{"ann@example.org", "paris@example.org"}));
    EXPECT_EQ(Found({.FieldOrCategory = "Common Fields", .Evaluator = E::DoesNotContain, .Values = {"paris"}}),
              QStringList{"cy@example.org"});
    EXPECT_EQ(Found({.FieldOrCategory = "Address Fields", .Evaluator = E::Is, .Values = {"lyon"}}),
              QStringList{"cy@example.org"});
}

TEST_F(SearchConditionsTest, ACustomFieldSearchCountsAMemberWithoutAValueAsEmpty)
{
    const int colour = CreateCustomField("Colour", CustomFieldType::Text, {});
    const int size = CreateCustomField("Size", CustomFieldType::Text, {});
    ASSERT_GT(colour, 0);
    const int ann = AddMember("ann@example.org");
    const int bob = AddMember("bob@example.org");
    const int cy = AddMember("cy@example.org");
    AddValue(ann, colour, "Red");
    AddValue(bob, colour, "Blue");
    AddValue(cy, size, "Red");
    const auto search = [&](E evaluator, const QString& value) {
        return Found({.FieldOrCategory = "CustomFields",
                      .Evaluator = evaluator,
                      .CustomFieldName = "Colour",
                      .Values = {value}});
    };
    EXPECT_EQ(search(E::Is, "red"), QStringList{"ann@example.org"});
    EXPECT_EQ(search(E::HasNoText, ""), QStringList{"cy@example.org"});
    EXPECT_EQ(search(E::IsNot, "red"), (QStringList{"bob@example.org", "cy@example.org"}));
    EXPECT_EQ(search(E::DoesNotContain, "re"), (QStringList{"bob@example.org", "cy@example.org"}));
}
