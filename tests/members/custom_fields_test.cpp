/*
 * Exercises custom fields, whose definitions are rows of one table and whose values are rows of
 * another, keyed by member and field. The functions that set and read values take the member from
 * the current row of tblMain, so the fixture adds one member and leaves it current. Setting a
 * value looks the field up by name, creates it when missing, converts the text by the field's type
 * and then writes or deletes the row. Line lists and the grid are further ways to the same values.
 */
#include "database/tables.h"
#include "foundation/format.h"
#include "members/custom_fields.h"
#include "members/member_values.h"
#include "tests/support/list_test.h"

class CustomFieldsTest : public ListTest {
protected:
    CustomFieldsTest()
    {
        dm.tblMain.Append();
        dm.tblMain.Set(Member::Email, "ann@example.org");
        dm.tblMain.Post();
        memberId = static_cast<int>(dm.tblMain.LastInsertId());
    }

    /// The member's stored row for the field, or nothing.
    std::optional<std::pair<QString, double>> Stored(const QString& name)
    {
        const int fieldId = GetCustomFieldID(name, false, false, true);
        Table& values = dm.tblAssignedCustomFields;
        // A filter left on the table by an earlier call could hide the row from Locate and make a
        // stored value look missing.
        values.SetFiltered(false);
        if (!values.Locate({"UserID", "FieldID"}, {memberId, fieldId}))
            return std::nullopt;
        return std::pair(values.Get(CustomValue::Value), values.Get(CustomValue::ValueFlo));
    }

    int memberId = 0;
};

TEST_F(CustomFieldsTest, ValuesAreStoredWithTheNumberOfTheirType)
{
    CreateCustomField("Score", CustomFieldType::Number, {});
    CreateCustomField("Renewal", CustomFieldType::Date, {});
    CreateCustomField("Notes", CustomFieldType::Text, {});
    CreateCustomField("Member Card", CustomFieldType::Checkbox, {});

    const QString today = ShortDateText(Today());
    // The cases run in order on one member, and each Score builds on the one before: 10, then +5
    // gives 15, then -20 gives -5. A leading sign means add or subtract for a number field, so -20
    // is not stored as such; in a text field +5 stays as typed.
    const struct {
        const char* field;
        QString value;
        QString stored;
        double number;
    } cases[] = {
        {"Score", "10", "10", 10},
        {"Score", "+5", "15", 15},
        {"Score", "-20", "-5", -5},
        {"Score", "lots", "lots", kNoCustomNumber},
        {"Score", "+5", "5", 5},  // an unreadable number counts as 0
        {"Renewal", "today", today, Today().Days()},
        {"Renewal", "soon", "soon", kNoCustomNumber},
        {"Notes", "+5", "+5", kNoCustomNumber},
        {"Notes", "TODAY", "TODAY", kNoCustomNumber},
        {"Member Card", "True", "True", kNoCustomNumber},
    };
    for (const auto& [field, value, stored, number] : cases) {
        SetCustomFieldOfCurrentMember(field, value);
        const auto row = Stored(field);
        ASSERT_TRUE(row) << field << " " << value.toStdString();
        EXPECT_EQ(row->first, stored) << field << " " << value.toStdString();
        EXPECT_DOUBLE_EQ(row->second, number) << field << " " << value.toStdString();
    }
    // A sign without a number after it throws, unlike plain text such as lots, which is stored.
    // The old value must survive the failure.
    EXPECT_THROW(SetCustomFieldOfCurrentMember("Score", "+x"), EError);
    EXPECT_EQ(Stored("Score")->first, "5");
}

TEST_F(CustomFieldsTest, AnEmptyValueDeletesTheRowAndAnUnknownNameCreatesATextField)
{
    SetCustomFieldOfCurrentMember("Web Site", "https://example.org");
    EXPECT_EQ(GetCustomFieldType("web site"), 0);
    EXPECT_EQ(GetCustomFieldValueOfCurrentMember("WEB SITE"), "https://example.org");
    SetCustomFieldOfCurrentMember("Web Site", "");
    EXPECT_FALSE(Stored("Web Site"));
    EXPECT_EQ(dm.tblAssignedCustomFields.RecordCount(), 0);
}

TEST_F(CustomFieldsTest, ReplacingMatchesTheWholeValueOrItsParts)
{
    const struct {
        const char* before;
        int flags;
        const char* search;
        const char* after;
    } cases[] = {
        {"Gold", kReplaceWholeValue, "GOLD", "Silver"},
        {"Gold", kReplaceWholeValue | kReplaceCaseSensitive, "GOLD", "Gold"},
        {"Gold Plus", kReplaceWholeValue, "Gold", "Gold Plus"},
        {"Gold Plus", 0, "gold", "Silver Plus"},
        {"Gold Plus", kReplaceCaseSensitive, "gold", "Gold Plus"},
    };
    for (const auto& [before, flags, search, after] : cases) {
        // Puts the starting value back, so no case depends on the one before. In the next call,
        // true asks for a replacement, which leaves the value alone when the search text does not
        // match.
        SetCustomFieldOfCurrentMember("Level", before);
        SetCustomFieldOfCurrentMember("Level", "Silver", true, flags, search);
        EXPECT_EQ(GetCustomFieldValueOfCurrentMember("Level"), after) << before << " " << search;
    }
}

TEST_F(CustomFieldsTest, ANameWithBlanksIsAlsoTriedWithUnderscores)
{
    SetCustomFieldOfCurrentMember("Member_Since", "2019");
    EXPECT_EQ(GetCustomFieldValueOfCurrentMember("Member Since"), "2019");
}

TEST_F(CustomFieldsTest, ADeletedFieldIsFoundByNameOnlyWhenAskedEvenAfterItsIdWasCached)
{
    const int fieldId = CreateCustomField("Shoe Size", CustomFieldType::Number, {});
    // Marking works on the current row of the field list, so the field has to be found first.
    dm.tblCustomFieldList.FindId(fieldId);
    MarkCustomFieldDeleted();
    EXPECT_EQ(dm.tblCustomFieldList.Get(CustomField::Name), "Shoe Size (Deleted)");

    EXPECT_EQ(GetCustomFieldName(fieldId, false), "Shoe Size");  // caches the plain name
    EXPECT_EQ(GetCustomFieldID("Shoe Size", false, true, false), -1);
    EXPECT_FALSE(CustomFieldExists("Shoe Size"));
    // A lookup that accepts deleted fields comes between two that do not; the last one must still
    // give -1 and not take the id from a cache.
    EXPECT_EQ(GetCustomFieldID("Shoe Size", false, true, true), fieldId);
    EXPECT_EQ(GetCustomFieldName(fieldId, true), "Shoe Size");
    EXPECT_EQ(GetCustomFieldID("Shoe Size", false, true, false), -1);
}

TEST_F(CustomFieldsTest, ListsOfValuesAreWrittenAndReadAsLines)
{
    // A bar stands for a line break inside a value, so that each field keeps to one line. An empty
    // value writes no row, which is why Empty does not come back.
    ASSERT_TRUE(
        SetCustomFieldsOfCurrentMember({"City Code=LDN", "Address Note=Flat 2|Back door", "Empty="}, nullptr, false));
    QStringList lines;
    ASSERT_TRUE(GetCustomFieldsOfCurrentMember(lines));
    lines.sort();
    EXPECT_EQ(lines, QStringList({"Address Note=Flat 2|Back door", "City Code=LDN"}));
    EXPECT_EQ(GetCustomFieldValueOfCurrentMember("Address Note"), "Flat 2\r\nBack door");

    // Here names and values are separate lists paired by position. Address Note has no partner,
    // since there is just one value, and is emptied.
    const QStringList values{"NYC"};
    ASSERT_TRUE(SetCustomFieldsOfCurrentMember({"City Code", "Address Note"}, &values, true));
    EXPECT_EQ(GetCustomFieldValueOfCurrentMember("City Code"), "NYC");
    EXPECT_EQ(GetCustomFieldValueOfCurrentMember("Address Note"), "");
}

TEST_F(CustomFieldsTest, DeletingAFieldTakesItsValuesWithIt)
{
    const int fieldId = CreateCustomField("Pet", CustomFieldType::Text, {});
    EXPECT_EQ(CreateCustomField("pet", CustomFieldType::Number, {}), fieldId);
    SetCustomFieldOfCurrentMember("Pet", "Cat");
    // Unlike marking a field as deleted, this removes it for good: even a lookup that accepts
    // deleted fields gives -1, and the member's value is gone.
    DeleteCustomField(fieldId);
    EXPECT_EQ(GetCustomFieldID("Pet", false, false, true), -1);
    EXPECT_EQ(dm.tblAssignedCustomFields.RecordCount(), 0);
}

TEST_F(CustomFieldsTest, NamesAndTypes)
{
    prompts.Expect("\"a=b\" is not valid");
    prompts.Expect("\"100%\" is not valid");
    EXPECT_FALSE(IsValidCustomFieldName("a=b"));
    EXPECT_FALSE(IsValidCustomFieldName("100%"));
    EXPECT_TRUE(IsValidCustomFieldName("Favourite Colour"));
    // Stops the test here if a prompt is missing, since Shown[1] would then be out of range.
    ASSERT_EQ(prompts.Shown.size(), 2);
    EXPECT_EQ(prompts.Shown[1],
              "The field \"100%\" is not valid and could not be added.\r\n\r\nField names cannot contain the "
              "following characters: = \" % '");

    CreateCustomField("Zeta", CustomFieldType::Text, {});
    CreateCustomField("Alpha", CustomFieldType::Text, {});
    LoadCustomFieldNames();
    EXPECT_EQ(CustomFieldNameList(), QStringList({"Alpha", "Zeta"}));
    EXPECT_EQ(GetCustomFieldTypeName(10), "Date");
    EXPECT_EQ(GetCustomFieldTypeImageIndex(20), 134);
    EXPECT_EQ(GetCustomFieldTypeName(3), "");
}

TEST_F(CustomFieldsTest, TheGridShowsEveryFieldAndEditsTheSelectedOne)
{
    CreateCustomField("Pet", CustomFieldType::Text, {});
    SetCustomFieldOfCurrentMember("Address Note", "Flat 2\r\nBack door");
    CustomFieldGrid grid;
    FillCustomFieldGrid(grid, false);
    EXPECT_EQ(grid.Rows, QList<QStringList>({{"Address Note", "Flat 2|Back door"}, {"Pet", ""}}));

    grid.SelectedRow = 1;
    QString told;
    grid.OnSetEditText = [&](int column, int row, const QString& text) {
        told = Format("%d %d %s", column, row, text);
    };
    prompts.ExpectChoice("Specify a value for \"Pet\"", "Cat\r\nDog");
    ASSERT_TRUE(EditCustomFieldGridValue(grid, "Edit", true));
    EXPECT_EQ(grid.Rows[1], QStringList({"Pet", "Cat|Dog"}));
    EXPECT_EQ(told, "1 1 Cat|Dog");

    // With true, the rows already in the grid are kept, so the edit survives; with false they are
    // filled from the stored values.
    grid.Rows[0][1] = "edited";
    FillCustomFieldGrid(grid, true);
    EXPECT_EQ(grid.Rows[0][1], "edited");
}
