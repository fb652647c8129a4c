/*
 * Tests the editing model of a web form schema, without any window. ReadWebFormSchemaEdit turns a
 * mapping into an edit, BuildWebFormExample writes a sample submission from it,
 * CheckWebFormSchemaEdit judges whether it may be accepted, and CopyWebFormSchemaEdit writes it
 * back into a mapping. One test closes the circle by saving an edited schema and feeding its own
 * example to ProcessWebFormMessage.
 */
#include "foundation/mail_processing_options.h"
#include "foundation/settings/database_settings.h"
#include "foundation/web_form_mapping.h"
#include "requests/web_form_schema_edit.h"
#include "requests/web_forms.h"
#include "tests/requests/request_fixture.h"

using testing::ElementsAre;

namespace {

class WebFormSchemaEditTest : public RequestTest {
protected:
    WebFormSchemaEditTest()
    {
        NewGroup("News");
        Instance<TDatabaseSettings>().DefaultGroup = "News";
    }

    // Starts from the built-in labels and default processing, so each test states just what it
    // changes.
    static WebFormSchemaEdit Standard()
    {
        TWebFormMapping mapping;
        mapping.Fields = TWebFormMapping::BuiltInFields();
        return ReadWebFormSchemaEdit(mapping, TWebFormProcessing());
    }

    static QStringList Lines(const WebFormExample& example) { return example.Text.split('\n'); }
};

}  // namespace

TEST_F(WebFormSchemaEditTest, TheExampleHasALineForEveryNamedField)
{
    WebFormSchemaEdit edit = Standard();
    // The entry beginning with SENDER: is a rule about the sender, so the example takes the next
    // one as its subject.
    edit.Subjects = {"SENDER:forms@example.org", "Shop order"};
    edit.Labels[int(WebFormField::Group)] = " *- ";  // nothing left once trimmed: no line
    const WebFormExample example = BuildWebFormExample(edit, {"Shoe size", "Colour"});
    EXPECT_EQ(example.Subject, "Shop order");
    const QStringList lines = Lines(example);
    // One heading and eighteen labelled lines. The two custom names passed in add nothing while
    // CustomFields is off.
    ASSERT_EQ(lines.size(), 1 + 18);
    EXPECT_EQ(lines[0], "Submission from your Web Site:");
    EXPECT_EQ(lines[1], "Action: Subscribe");
    EXPECT_EQ(lines[2], "E-mail: jane.doe@example.com");
    EXPECT_EQ(lines[3], "Full Name: Jane Doe");
    EXPECT_FALSE(example.Text.contains("Group_1"));

    // With the option on, the custom lines follow the nineteen lines counted above, hence mid(19).
    edit.CustomFields = true;
    EXPECT_THAT(Lines(BuildWebFormExample(edit, {"Shoe size", "Colour"})).mid(19),
                ElementsAre("Shoe size: Example Text 1", "Colour: Example Text 2"));

    // A blank as the delimiter is still followed by the usual blank, which gives two between label
    // and value.
    edit.Delimiter = " ";
    EXPECT_EQ(Lines(BuildWebFormExample(edit, {})).value(2), "E-mail  jane.doe@example.com");
    edit.Subjects.clear();
    EXPECT_EQ(BuildWebFormExample(edit, {}).Subject, "Submission from your web site");
}

TEST_F(WebFormSchemaEditTest, WithoutAnAddressLabelTheExampleIsInvalid)
{
    // Each of these is empty once blanks, tabs, stars and dashes are trimmed, and a custom field
    // does not make up for the missing address line.
    for (const char* label : {"", "  ", "\t* -", "**"}) {
        WebFormSchemaEdit edit = Standard();
        edit.Labels[int(WebFormField::Email)] = label;
        edit.CustomFields = true;
        EXPECT_EQ(BuildWebFormExample(edit, {"Colour"}).Text, "Invalid Formatting!") << label;
    }
}

TEST_F(WebFormSchemaEditTest, TheExampleIsASubmissionThatTheReaderAccepts)
{
    WebFormSchemaEdit edit = Standard();
    edit.Labels[int(WebFormField::Email)] = "Your address";
    // With the full name cleared, "Jane Doe" has to come from other lines of the example; with the
    // group cleared too, the submission names no group and the default group is there for it.
    edit.Labels[int(WebFormField::FullName)] = "";
    edit.Labels[int(WebFormField::Group)] = "";
    edit.Delimiter = " = ";
    edit.DisplayName = "Shop";
    edit.DefaultSchema = false;
    TWebFormMapping& mapping = Instance<TWebFormMapping>();
    mapping.SetSchemaName("Shop");
    CopyWebFormSchemaEdit(edit, mapping);
    ASSERT_TRUE(mapping.SaveChanges());
    // The mapping is a shared instance. Moving it off Shop means the schema name in the message
    // has to bring the saved labels and delimiter back.
    mapping.SetSchemaName("");

    const WebFormExample example = BuildWebFormExample(edit, {});
    ASSERT_TRUE(ProcessWebFormMessage(
        {.SchemaName = "Shop", .Body = example.Text.split('\n'), .MessageDate = kTestTime, .DoubleOptIn = false}));
    EXPECT_EQ(dm.DBQV
                  .QueryValue("SELECT FirstName || ' ' || LastName || '/' || City FROM qvn_main WHERE Email = ?",
                              {"jane.doe@example.com"})
                  .AsString(),
              "Jane Doe/San Diego");
}

TEST_F(WebFormSchemaEditTest, OkNeedsANameSubjectsWhenTheyAreShownAndADelimiter)
{
    // The order of the checks matters when several things are missing: the last row lacks all
    // three and reports the display name. A single blank is a valid delimiter, an empty text is
    // not.
    const struct {
        const char* displayName;
        QStringList subjects;
        const char* delimiter;
        bool subjectsRequired;
        WebFormSchemaProblem problem;
    } cases[] = {
        {"Shop", {"Order"}, ":", true, WebFormSchemaProblem::None},
        {"", {"Order"}, ":", true, WebFormSchemaProblem::DisplayName},
        {"Shop", {}, ":", true, WebFormSchemaProblem::Subjects},
        {"Shop", {}, ":", false, WebFormSchemaProblem::None},
        {"Shop", {"Order"}, "", true, WebFormSchemaProblem::Delimiter},
        {"Shop", {"Order"}, " ", true, WebFormSchemaProblem::None},
        {"", {}, "", true, WebFormSchemaProblem::DisplayName},
    };
    for (const auto& [displayName, subjects, delimiter, subjectsRequired, problem] : cases) {
        WebFormSchemaEdit edit = Standard();
        edit.DisplayName = displayName;
        edit.Subjects = subjects;
        edit.Delimiter = delimiter;
        const WebFormSchemaCheck check = CheckWebFormSchemaEdit(edit, subjectsRequired);
        EXPECT_EQ(check.Problem, problem) << displayName << '/' << subjects.join(',').toStdString() << '/' << delimiter;
        // A message is present exactly when there is a problem, so a caller can show it without a
        // text of its own.
        EXPECT_EQ(check.Message.isEmpty(), problem == WebFormSchemaProblem::None);
    }
}

TEST_F(WebFormSchemaEditTest, CopyingKeepsFieldsPastTheStandardOnesAndTheDefaultHasNoDisplayName)
{
    TWebFormMapping mapping;
    mapping.SetSchemaName("");
    mapping.Fields = TWebFormMapping::BuiltInFields();
    // One field more than the edit can show. It has to come through the copy untouched, at its
    // place after the standard ones.
    mapping.Fields << "Extra";
    WebFormSchemaEdit edit = ReadWebFormSchemaEdit(mapping, TWebFormProcessing());
    EXPECT_EQ(edit.Labels.size(), kWebFormFieldCount);
    EXPECT_EQ(edit.DisplayName, "Default Schema");
    edit.Labels[0] = "Request";
    CopyWebFormSchemaEdit(edit, mapping);
    EXPECT_EQ(mapping.Fields.size(), kWebFormFieldCount + 1);
    EXPECT_EQ(mapping.Fields.first(), "Request");
    EXPECT_EQ(mapping.Fields.last(), "Extra");
    // "Default Schema" is what the edit shows for the schema without a name; copying back must not
    // store it as a real display name.
    EXPECT_EQ(mapping.DisplayName, "");
}
