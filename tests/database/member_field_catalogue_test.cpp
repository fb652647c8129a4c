/*
 * Checks the catalogue of member fields: the translation between labels and field names, the kind
 * of value each field holds, the field lists offered for a set of options, and the pick lists,
 * readable values and pictures that go with them. Built-in fields come from the catalogue, while
 * custom fields and groups come from the list's host, which the fixture fills before each test.
 * The list tests compare whole lists or positions, so the order of entries is part of what is
 * checked.
 */
#include "database/member_field_catalogue.h"
#include "database/tables/member_table.h"
#include "tests/support/program_test.h"
#include "tests/support/test_list_host.h"

namespace {

class MemberFieldCatalogue : public ProgramTest {
protected:
    // A new fixture is built for each test, so each one starts with these two custom fields and
    // two groups.
    MemberFieldCatalogue()
    {
        TestListHost& host = TestListHost::Use();
        // FieldExists compares exactly, case included. It answers whether a name is a custom
        // field, while FieldNames supplies the names to list, so the two must agree.
        host.FieldExists = [](const QString& name) { return name == "Shoe Size" || name == "Pet"; };
        host.FieldNames = {"Shoe Size", "Pet"};
        host.Groups = {"News", "Sales"};
    }

    // FillMemberFieldList appends, so starting from an empty list makes the result just the
    // entries that this call added.
    static QStringList List(unsigned options, const QString& category = {}, const MemberFieldSet& excluded = {})
    {
        QStringList list;
        FillMemberFieldList(list, options, category, excluded);
        return list;
    }
};

// The 22 labels that appear whatever the options, in list order. Other tests derive their
// expectations from this list, so a field that becomes permanent has to be added here at its
// place.
const QStringList kAlwaysListed = {"Email Address",
                                   "Full Name",
                                   "First Name",
                                   "Last Name",
                                   "Title",
                                   "Company",
                                   "Address",
                                   "City",
                                   "State/Province",
                                   "ZIP/Postcode",
                                   "Country",
                                   "Phone",
                                   "Mobile",
                                   "Fax",
                                   "Gender",
                                   "Language",
                                   "Notes",
                                   "Member ID",
                                   "Last Admin Message",
                                   "Domain",
                                   "Top Level Domain",
                                   "Custom Fields"};

TEST_F(MemberFieldCatalogue, LabelsAndAliasesTurnIntoFieldNames)
{
    // A label, an alias or a plain field name may come in. Text that matches nothing comes back
    // unchanged, as with notes in lower case and the custom field Shoe Size.
    const struct {
        const char* label;
        const char* name;
    } cases[] = {
        {"E-mail", "Email"},            // the field's own label
        {"email", "Email"},             // an alias in any case
        {"Join Date", "RecordDate"},    // the field's own label
        {"Record Date", "RecordDate"},  // an alias
        {"member id", "Index"},
        {"Title", "Title"},  // a field without a label goes by its name
        {"Notes", "Comments"},
        {"Checked", "Tagged"},
        {"Processing Success", "SUCCESS"},
        {"Full Postal Address", "PostalAddress"},
        {"Birthday (Annual)", "BirthMonthDay"},
        {"Response Count", "ClickCount"},
        {"notes", "notes"},  // aliases other than the ID and the address are exact
        {"Shoe Size", "Shoe Size"},
    };
    for (const auto& [label, name] : cases)
        EXPECT_EQ(DisplayNameToFieldName(label), name) << label;

    // In this direction the field name matches in any case. A field without a label, a text that
    // is already a label and an unknown name come back as they are.
    EXPECT_EQ(FieldNameToDisplayName("ClickCount"), "Response Count");
    EXPECT_EQ(FieldNameToDisplayName("clickcount"), "Response Count");
    EXPECT_EQ(FieldNameToDisplayName("Title"), "Title");
    EXPECT_EQ(FieldNameToDisplayName("Full Name"), "Full Name");
    EXPECT_EQ(FieldNameToDisplayName("NoSuchField"), "NoSuchField");

    // Only built-in fields count as known, in any case. A custom field does not, even though the
    // host has it, and neither does an empty name.
    EXPECT_TRUE(IsKnownMemberField("group"));
    EXPECT_TRUE(IsKnownMemberField("HISTORY"));
    EXPECT_TRUE(IsKnownMemberField("lastclick"));
    EXPECT_FALSE(IsKnownMemberField("Shoe Size"));
    EXPECT_FALSE(IsKnownMemberField(""));
}

TEST_F(MemberFieldCatalogue, EachFieldHasTheKindOfItsValues)
{
    // Field names match in any case (tld) and labels are accepted too (Read Message), but the
    // HIST: prefix must be in capitals. A name that is not built in is a custom field only if the
    // host knows it: Shoe Size is one, Hat Size is Unknown.
    const struct {
        const char* name;
        FieldValueKind kind;
    } cases[] = {
        {"Birthday", FieldValueKind::Date},
        {"BirthMonthDay", FieldValueKind::AnnualBirthday},
        {"LastClick", FieldValueKind::Date},
        {"ClickCount", FieldValueKind::WholeNumber},
        {"Index", FieldValueKind::WholeNumber},
        {"Vacation", FieldValueKind::YesNo},
        {"SUCCESS", FieldValueKind::YesNo},
        {"Processing Success", FieldValueKind::YesNo},
        {"Country", FieldValueKind::Country},
        {"tld", FieldValueKind::TopLevelDomain},
        {"Language", FieldValueKind::Language},
        {"Sex", FieldValueKind::Gender},
        {"Group", FieldValueKind::Group},
        {"CustomFields", FieldValueKind::LegacyCustomFields},
        {"History", FieldValueKind::Text},
        {"City", FieldValueKind::Text},
        {"AdminSentMsgID", FieldValueKind::SentMessage},
        {"Read Message", FieldValueKind::SentMessage},
        {"HIST:9001", FieldValueKind::HistoryFilterItem},
        {"hist:9001", FieldValueKind::Unknown},
        {"Shoe Size", FieldValueKind::CustomField},
        {"Hat Size", FieldValueKind::Unknown},
    };
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(GetFieldValueKind(name), kind) << name;
}

TEST_F(MemberFieldCatalogue, WithoutOptionsOnlyTheAlwaysListedFieldsAppearInOrder)
{
    EXPECT_EQ(List(0), kAlwaysListed);
}

TEST_F(MemberFieldCatalogue, EachOptionAddsItsEntriesInTheirPlace)
{
    // The date entries are slotted in among the permanent ones rather than added at the end: Join
    // Date just before Member ID, Last Reminder just after it, Birthday just after Gender.
    const QStringList dates = List(DateFields);
    EXPECT_EQ(dates.count("Last Reminder"), 1);
    EXPECT_EQ(dates.indexOf("Last Reminder"), dates.indexOf("Member ID") + 1);
    EXPECT_EQ(dates.indexOf("Join Date"), dates.indexOf("Member ID") - 1);
    EXPECT_EQ(dates.indexOf("Birthday"), dates.indexOf("Gender") + 1);

    // 0xFF sets the eight lowest option bits at once.
    const QStringList all = List(0xFF);
    EXPECT_EQ(all.mid(0, 4), QStringList({"Email Address", "Group", "Group Membership Count", "Full Name"}));
    const qsizetype history = all.indexOf("History");
    // These nine entries must follow one another without a gap, so the block is cut out from the
    // position of its first entry.
    EXPECT_EQ(all.mid(history, 9),
              QStringList({"History", "New Member", "Activity Count", "Last Activity Date", "Response Count",
                           "Last Response", "Recipients of Message", "Read Message", "Responded to Message"}));
    // The host's custom fields come last, after the Custom Fields entry and in the order the host
    // gives them.
    EXPECT_EQ(all.mid(all.size() - 5),
              QStringList({"Top Level Domain", "Checked", "Custom Fields", "Shoe Size", "Pet"}));
    // With 22 permanent entries the full list has 52. The total catches an entry added or lost in
    // the stretches that are not compared above.
    EXPECT_EQ(all.size(), kAlwaysListed.size() + 30);
}

TEST_F(MemberFieldCatalogue, ACategoryAppendsOnlyItsFields)
{
    // The entry already in the list must survive, since a caller may put its own entries first.
    QStringList list{"Kept"};
    FillMemberFieldList(list, 0xFF, "Address Fields");
    EXPECT_EQ(list, QStringList({"Kept", "Address", "City", "State/Province", "ZIP/Postcode", "Country", "Phone",
                                 "Mobile", "Fax"}));

    // Group is not among the permanent entries, so it shows up here because of the options; a
    // category narrows what the options allow.
    EXPECT_EQ(List(0xFF, "Common Fields"),
              QStringList({"Email Address", "Group", "Full Name", "First Name", "Last Name", "Company"}));
    EXPECT_EQ(List(0xFF, "Custom Fields"), QStringList({"Custom Fields", "Shoe Size", "Pet"}));
    // The lists ask with Title among the other fields.
    EXPECT_TRUE(List(0, "Other Fields").contains("Title"));
    // Only the first three entries are compared, so later ones in this category may change without
    // failing the test.
    EXPECT_EQ(List(SentMessageFields | HistoryField, "Sending Fields").mid(0, 3),
              QStringList({"Recipients of Message", "Read Message", "Responded to Message"}));
}

TEST_F(MemberFieldCatalogue, ExcludedFieldsAreLeftOut)
{
    // The set is indexed by a field's ordinal, not by its label, so the bit for Member::Email
    // removes the entry Email Address.
    MemberFieldSet excluded;
    excluded.set(Member::City.Ordinal);
    excluded.set(Member::Email.Ordinal);
    QStringList expected = kAlwaysListed;
    expected.removeAll("City");
    expected.removeAll("Email Address");
    EXPECT_EQ(List(0, {}, excluded), expected);
}

TEST_F(MemberFieldCatalogue, PickListsAndReadableValues)
{
    // Unlike FillMemberFieldList, FillValueList replaces what the list held: stale must be gone
    // after the first call, and each later call starts afresh.
    QStringList list{"stale"};
    FillValueList(list, FieldValueKind::Gender);
    EXPECT_EQ(list, QStringList({"Female", "Male", "Unspecified"}));
    FillValueList(list, FieldValueKind::YesNo);
    EXPECT_EQ(list, QStringList({"True", "False"}));
    FillValueList(list, FieldValueKind::Group);
    EXPECT_EQ(list, QStringList({"News", "Sales"}));
    FillValueList(list, FieldValueKind::Language);
    EXPECT_EQ(list.size(), 69);
    // Dates have no pick list. The 69 languages from the call before must still be cleared, or
    // they would be offered as dates.
    FillValueList(list, FieldValueKind::Date);
    EXPECT_TRUE(list.isEmpty());

    // BirthMonthDay is stored as month times 100 plus day: 1225 gives 12/25, and 101 gives 1/01
    // with the day padded to two digits. Values below 100, such as 0 and 12, have no month and
    // show as empty, as does an unknown gender letter.
    const struct {
        const char* field;
        const char* stored;
        const char* shown;
    } cases[] = {{"Sex", "M", "Male"},
                 {"Sex", "f", "Female"},
                 {"Sex", "X", ""},
                 {"BirthMonthDay", "0", ""},
                 {"BirthMonthDay", "12", ""},
                 {"BirthMonthDay", "101", "1/01"},
                 {"BirthMonthDay", "1225", "12/25"},
                 {"birthmonthday", "315", "3/15"},
                 {"City", "Paris", "Paris"}};
    for (const auto& [field, stored, shown] : cases)
        EXPECT_EQ(GetFieldDisplayValue(field, stored), shown) << field << " " << stored;
    // Only the presence of a name is checked, not its wording.
    EXPECT_FALSE(GetFieldDisplayValue("Language", "de").isEmpty());
}

TEST_F(MemberFieldCatalogue, PickerPictures)
{
    // Pictures are looked up by label. Both labels of the address share one, a custom field has
    // the same one as the entry for any custom field, and -1 means that the label has no picture.
    const struct {
        const char* label;
        int image;
    } cases[] = {{"E-mail", 73},
                 {"Email Address", 73},
                 {"Notes", 30},
                 {"Birthday (Annual)", 37},
                 {"Shoe Size", 196},
                 {"Any Custom Field", 196},
                 {"Processing Success", 23},
                 {"City", -1}};
    for (const auto& [label, image] : cases)
        EXPECT_EQ(GetFieldImageIndex(label), image) << label;
}

}  // namespace
