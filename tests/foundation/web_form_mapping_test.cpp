#include "foundation/ini_file.h"
#include "foundation/settings_folder.h"
#include "foundation/web_form_mapping.h"
#include "tests/support/program_test.h"
#include "tests/support/test_foundation_host.h"

using testing::ElementsAre;

namespace {

class WebFormMappingTest : public ProgramTest {
protected:
    QString SchemaFile(const QString& name) const { return WebFormSchemaFolder() + name + ".ini"; }

    TWebFormMapping mapping;
};

}  // namespace

TEST_F(WebFormMappingTest, ReadsANamedSchemaInTheOrderOfItsFile)
{
    WriteFile(SchemaFile("Shop"), "[Settings]\nFormsFieldDelimiter=^:^\nFormsCustomFields=True\n"
                                  "TreatMultipleSpacesAsDelimitersInWebForms=Yes\nDisplayName=Shop orders\n"
                                  "[Fields]\nField_3=Email\nField_1=Name\nOther=\nField_2=City\n");
    mapping.SetSchemaName("Shop");

    EXPECT_THAT(mapping.Fields, ElementsAre("Email", "Name", "", "City"));
    EXPECT_EQ(mapping.GetFieldDelimiter(), " : ");
    EXPECT_TRUE(mapping.FormsCustomFields);
    EXPECT_TRUE(mapping.TreatMultipleSpacesAsDelimiters);
    EXPECT_EQ(mapping.GetDisplayName(), "Shop orders");
    EXPECT_FALSE(mapping.IsDefaultSchema());
    EXPECT_EQ(TWebFormMapping::LookupSchemaDisplayName("Shop"), "Shop orders");
    EXPECT_EQ(TWebFormMapping::LookupSchemaDisplayName("Missing"), "");
    EXPECT_EQ(TWebFormMapping::LookupSchemaDisplayName("default schema"), "");
}

TEST_F(WebFormMappingTest, ASchemaOfAtMostOneFieldGetsTheBuiltInFields)
{
    WriteFile(SchemaFile("One"), "[Fields]\nField_1=Email\n");
    mapping.SetSchemaName("One");
    EXPECT_EQ(mapping.Fields.size(), 19);
    EXPECT_EQ(mapping.Fields, TWebFormMapping::BuiltInFields());
    EXPECT_EQ(mapping.Fields.last(), "Language:");
    EXPECT_EQ(mapping.GetFieldDelimiter(), ":");
}

TEST_F(WebFormMappingTest, TheDefaultNameReloadsOnlyWhenItChangesTheSelection)
{
    mapping.SetSchemaName("default schema");
    EXPECT_EQ(mapping.SchemaName(), "Default Schema");
    EXPECT_EQ(mapping.Fields, TWebFormMapping::BuiltInFields());

    mapping.Fields = {"Edited", "List"};
    mapping.SetSchemaName("DEFAULT schema");
    mapping.SetSchemaName("");
    EXPECT_THAT(mapping.Fields, ElementsAre("Edited", "List"));
    EXPECT_EQ(mapping.GetDisplayName(), "Default Schema");
}

TEST_F(WebFormMappingTest, SavesNamedAndDefaultSchemasSoThatTheyReadBack)
{
    int clears = 0;
    TestFoundationHost::Use().SchemaSaved = [&clears] { ++clears; };
    WriteFile(GetSettingsIniFileName(), "[Settings]\nKept=1\n");

    mapping.SetSchemaName("Default Schema");
    mapping.Fields = {"Name", "Email"};
    mapping.FieldDelimiter = " = ";
    mapping.FormsCustomFields = true;
    EXPECT_TRUE(mapping.SaveChanges());
    EXPECT_EQ(ReadFile(GetSettingsFolder() + "WebForms.ddt"), "Name\nEmail\n");
    const IniFile settings(GetSettingsIniFileName());
    EXPECT_EQ(settings.ReadString("Settings", "FormsFieldDelimiter"), "^=^");
    EXPECT_EQ(settings.ReadString("Settings", "FormsCustomFields"), "True");
    EXPECT_EQ(settings.ReadString("MessageChecking", "TreatMultipleSpacesAsDelimitersInWebForms"), "False");
    EXPECT_EQ(settings.ReadString("Settings", "Kept"), "1");

    mapping.SetSchemaName("Shop");  // no file yet: the default's values
    EXPECT_EQ(mapping.GetFieldDelimiter(), " = ");
    mapping.DisplayName = "Shop orders";
    mapping.Fields = {"A", "B", "C"};
    EXPECT_TRUE(mapping.SaveChanges());
    const IniFile schema(SchemaFile("Shop"));
    EXPECT_THAT(schema.ReadSectionValues("Fields"), ElementsAre("Field_1=A", "Field_2=B", "Field_3=C"));
    EXPECT_EQ(schema.ReadString("Settings", "DisplayName"), "Shop orders");
    EXPECT_EQ(clears, 2);

    TWebFormMapping reread;
    reread.SetSchemaName("Shop");
    EXPECT_THAT(reread.Fields, ElementsAre("A", "B", "C"));
    EXPECT_EQ(reread.GetFieldDelimiter(), " = ");
    EXPECT_TRUE(reread.FormsCustomFields);
    reread.SetSchemaName("");
    EXPECT_THAT(reread.Fields, ElementsAre("Name", "Email"));
    EXPECT_EQ(reread.DisplayName, "");
}

TEST_F(WebFormMappingTest, AFolderThatCannotBeMadeIsReportedAsAWriteError)
{
    WriteFile(GetSettingsFolder() + "WebFormSchemas", "a file in the way");
    prompts.Expect("Error encountered writing your web form schema: Cannot create folder: " + WebFormSchemaFolder());
    mapping.SetSchemaName("Shop");
    EXPECT_FALSE(mapping.SaveChanges());
}

TEST_F(WebFormMappingTest, AnUnselectedSchemaIsNotSaved)
{
    prompts.Expect("Error encountered writing your web form schema: Schema not initialized");
    EXPECT_FALSE(mapping.SaveChanges());
}

TEST_F(WebFormMappingTest, OlderDefaultSettingsAreUpgradedWhenLoaded)
{
    WriteFile(GetSettingsFolder() + "WebForms.ddt", "Name:\nE-mail: \n%Comment\nGroup:\n");
    WriteFile(GetSettingsIniFileName(), "[Settings]\nFormsCustomFieldsDelimiter=;\n");
    prompts.Expect("Your web form processing settings have been updated.");
    mapping.SetSchemaName("");
    EXPECT_THAT(mapping.Fields, ElementsAre("Name", "E-mail", "%Comment", "Group"));
    EXPECT_EQ(mapping.GetFieldDelimiter(), ":");
}

TEST_F(WebFormMappingTest, TheUpgradeTakesTheDelimiterFromTheFirstNameThatEndsInOne)
{
    const struct {
        QStringList fields;
        const char* delimiter;
        QStringList upgraded;
    } cases[] = {
        {{"  ", "%Skip=", "First Name: ", "Email:"}, ": ", {"", "%Skip=", "First Name", "Email"}},
        {{"Name -", "Email - "}, "-", {"Name", "Email"}},
        {{"Fuß", "Straße="}, "=", {"Fuß", "Straße"}},
    };
    for (const auto& [fields, delimiter, upgraded] : cases) {
        prompts.Expect("have been updated");
        mapping.Fields = fields;
        mapping.UpgradeFieldDelimiter(true);
        EXPECT_EQ(mapping.FieldDelimiter, QString::fromUtf8(delimiter));
        EXPECT_EQ(mapping.Fields, upgraded);
    }

    mapping.FieldDelimiter.clear();
    mapping.Fields = {"Name", "Email"};
    mapping.UpgradeFieldDelimiter(false);
    prompts.Expect("could not be updated");
    mapping.UpgradeFieldDelimiter(true);
    EXPECT_THAT(mapping.Fields, ElementsAre("Name", "Email"));
    EXPECT_EQ(mapping.FieldDelimiter, "");
}

TEST_F(WebFormMappingTest, NewSchemaNamesAreNumberedFromOne)
{
    EXPECT_EQ(TWebFormMapping::NewSchemaName(), "Schema_01");
    WriteFile(SchemaFile("Schema_01"), "");
    EXPECT_EQ(TWebFormMapping::NewSchemaName(), "Schema_02");
}
