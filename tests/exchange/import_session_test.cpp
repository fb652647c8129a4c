/*
 * Drives an import session from loading a file through mapping its columns to validating and
 * importing. Each test writes a small file with Load, reads the resulting column codes with Codes,
 * changes destinations and checks what the session then accepts. In those codes 0 is the address,
 * 20 a new custom field, 100 an ignored column, and 1000 plus its ID an existing custom field. A
 * prompt has to be announced with prompts.Expect before the call that raises it.
 */
#include "exchange/import_session.h"
#include "foundation/ini_file.h"
#include "foundation/settings_folder.h"
#include "members/custom_fields.h"
#include "tests/support/list_test.h"
#include "tests/support/test_exchange_host.h"

namespace {

class ImportSessionTest : public ListTest {
protected:
    /// A session over a file of these lines, loaded as the wizard loads it.
    ImportSession& Load(const QString& name, const QByteArray& content, bool reload = true)
    {
        session.SetFileName(WriteFile(name, content), reload);
        return session;
    }

    // No expected list contains -99, so a row for which CodeValue hands back its argument fails
    // the comparison.
    QList<int> Codes() const
    {
        QList<int> codes;
        for (const ImportMappingRow& row : session.Mapping())
            codes.append(row.CodeValue(-99));
        return codes;
    }

    // The fixture is built anew for each test, so no mapping carries over from one test to the
    // next within the session.
    ImportSession session{TestExchangeHost::Use()};
};

using ImportGuesses = ImportSessionTest;

}  // namespace

TEST_F(ImportGuesses, ColumnNamesFindTheirFieldsByTheTable)
{
    // A code of -1 means that no field matches. Names match whole, not by their beginning: "Name"
    // gives 2 but "Names" and "Job Title" give nothing. A number at the end does not matter, so
    // "Category 2" is still the group and "Address 2" still the address.
    const struct {
        const char* name;
        int code;
    } cases[] = {
        {"Email Address", 0}, {"e-mail", 0},    {"Group", 1},      {"Category 2", 1},     {"Full name", 2},
        {"Name", 2},          {"Names", -1},    {"Title", 3},      {"Job Title", -1},     {"Salutation", 3},
        {"FirstName", 4},     {"Surname", 5},   {"Company", 6},    {"Company Name", -1},  {"Organisation", 6},
        {"Address 2", 7},     {"City", 8},      {"Province", 9},   {"State/Province", 9}, {"Zip code", 10},
        {"Postal code", 10},  {"Postal", -1},   {"Country", 11},   {"Home Phone", 12},    {"Cell", 13},
        {"Facsimile", 14},    {"Birthday", 15}, {"Gender", 16},    {"Language", 17},      {"Insertion Date", 18},
        {"Join Date", 18},    {"Comments", 19}, {"MemberID", 100}, {"Member ID", -1},     {"", -1},
    };
    EXPECT_EQ(GuessMappingFields().size(), 45u);
    for (const auto& [name, code] : cases)
        EXPECT_EQ(GuessDestinationCode(name), code) << name;
}

TEST_F(ImportGuesses, TheFirstDelimiterOfTheOrderWins)
{
    // The order of the delimiters decides, not their place in the line: "a,b\tc" gives the tab
    // although the comma comes first. A line with none of them gives the fallback, which is how
    // "a;b" gets its semicolon.
    const struct {
        const char* line;
        const char* fallback;
        const char* expected;
    } cases[] = {
        {"a,b\tc", "", "Tab"}, {"a,b|c", "", "|"}, {"a#b,c", "", "#"},
        {"a,b", "", ","},      {"a;b", ";", ";"},  {"a@b.com", "", ""},
    };
    for (const auto& [line, fallback, expected] : cases)
        EXPECT_EQ(GuessDelimiter(line, fallback), expected) << line;
    // An empty text stands for the number sign, and both "T" and "tab" are taken as the tab
    // character.
    EXPECT_EQ(GetDelimiterChar(""), u'#');
    EXPECT_EQ(GetDelimiterChar("T"), u'\t');
    EXPECT_EQ(GetDelimiterChar("tab"), u'\t');
    EXPECT_EQ(GetDelimiterChar(";"), u';');
}

TEST_F(ImportSessionTest, AHeaderOfKnownNamesIsReadyWithoutADecision)
{
    Load("members.csv", "Email,Name,Group\r\nann@example.com,Ann Lee,News\r\n");
    EXPECT_TRUE(session.Loaded());
    EXPECT_TRUE(session.MultipleColumns());
    EXPECT_TRUE(session.HasHeaderRow());
    EXPECT_EQ(Codes(), (QList<int>{0, 2, 1}));
    EXPECT_EQ(session.Mapping()[1].Example, "Ann Lee");
    EXPECT_TRUE(session.ReadyToImport());
    EXPECT_FALSE(session.GroupEnabled()) << "the file names the groups";
}

TEST_F(ImportSessionTest, ATakenFieldOrAnUnknownNameNeedsADecision)
{
    Load("members.csv", "MemberID,E-mail,E-mail 2,Address,Address 2,Favourite colour\n1,a@x.org,b@x.org,,,red\n");
    // "E-mail" takes code 0, so "E-mail 2" is left at 100, as is the unknown colour column. The
    // postal address is the exception that may be filled twice, hence 7 and 7.
    EXPECT_EQ(Codes(), (QList<int>{100, 0, 100, 7, 7, 100}));
    EXPECT_FALSE(session.ReadyToImport());

    const int field = CreateCustomField("Favourite colour", CustomFieldType::Text, {});
    // The guess is run again because the custom field was created after the file was loaded.
    session.GuessBestMapping();
    EXPECT_EQ(Codes().last(), 1000 + field) << "a custom field of the same name";
}

TEST_F(ImportSessionTest, WithoutAHeaderTheColumnWithAnAtIsTheAddress)
{
    Load("list.txt", "Ann,ann@example.com,News\nBob,bob@example.com,Sales\n");
    EXPECT_TRUE(session.MultipleColumns());
    EXPECT_FALSE(session.HasHeaderRow());
    // No name can be matched here, so the content decides: the second column holds an at sign and
    // gets 0, the others stay at 100.
    EXPECT_EQ(Codes(), (QList<int>{100, 0, 100}));
    EXPECT_FALSE(session.ReadyToImport());

    ASSERT_TRUE(session.SetDestination(2, 1));
    prompts.Expect("Columns cannot be added as new custom fields");
    // A new custom field takes its name from the heading, which this file lacks. The refusal
    // leaves the mapping as it was, so the first column keeps 100.
    EXPECT_FALSE(session.SetDestination(0, 20));
    EXPECT_EQ(Codes(), (QList<int>{100, 0, 1}));
}

TEST_F(ImportSessionTest, UntickingTheHeaderTurnsNewCustomFieldsIntoIgnore)
{
    Load("members.csv", "Email,Shoe size\na@x.org,42\n");
    ASSERT_TRUE(session.SetDestination(1, 20));
    session.SetHeaderRow(false);
    // The address keeps its code because it does not depend on a column name, while code 20 falls
    // back to 100.
    EXPECT_EQ(Codes(), (QList<int>{0, 100}));
}

TEST_F(ImportSessionTest, ASemicolonHeaderMapsOnceTheDelimiterIsChosen)
{
    // No delimiter of the guess is in the line, so it loads as one column; the user then chooses several columns,
    // keeps the header box and types the semicolon.
    Load("members.txt", "Name;Email Address\nAnn;ann@example.com\n");
    EXPECT_FALSE(session.MultipleColumns());
    session.SetMultipleColumns(true);
    session.UpdateFieldMappingGrid(true, true, true);
    session.SetHeaderRow(true);
    session.SetDelimiterText(";");
    EXPECT_EQ(Codes(), (QList<int>{2, 0}));
    EXPECT_TRUE(session.ReadyToImport());
}

TEST_F(ImportSessionTest, SeveralAddressesOnALineAreWarnedAbout)
{
    prompts.Expect("multiple addresses on each line");
    Load("list.txt", "a@x.org,b@x.org,c@x.org\n");
    // Loaded with no prompt expected: two addresses with a comma between them pass, while three
    // with commas, or two with just a space, are warned about.
    Load("list.txt", "a@x.org,b@x.org\n");
    prompts.Expect("multiple addresses on each line");
    Load("list.txt", "a@x.org b@x.org\n");
    Load("list.txt", "a@x.org\n");
    EXPECT_FALSE(session.MultipleColumns());

    session.Silent = true;
    Load("list.txt", "a@x.org b@x.org\n");
    EXPECT_TRUE(session.Loaded()) << "silent: only logged";
}

TEST_F(ImportSessionTest, RepeatedDestinationsAreAskedAboutOneByOne)
{
    Load("members.csv", "Email,Town,City,Place,Street,Address\na@x.org,A,B,C,D,E\n");
    for (int row : {1, 3})
        ASSERT_TRUE(session.SetDestination(row, 8));
    ASSERT_TRUE(session.SetDestination(4, 7));
    EXPECT_EQ(Codes(), (QList<int>{0, 8, 8, 8, 7, 7}));

    int failedRow = -1;
    prompts.Expect("two import fields should fill the City field", Answer::No);
    EXPECT_FALSE(session.ValidateMappingStep(&failedRow));
    // Rows 1, 2 and 3 all go to City. Row 1 came first and keeps it, so the first row in question,
    // and the one reported after a No, is row 2.
    EXPECT_EQ(failedRow, 2);

    prompts.Expect("two import fields should fill the City field", Answer::YesToAll);
    EXPECT_TRUE(session.ValidateMappingStep());
    // Row 1 keeps City, and both later rows become 100 after the one answer.
    EXPECT_EQ(Codes(), (QList<int>{0, 8, 100, 100, 7, 7})) << "Yes to All asks no more; Address may repeat";
}

TEST_F(ImportSessionTest, AMappingWithoutTheAddressIsRefused)
{
    Load("members.csv", "Email,Name\na@x.org,Ann\n");
    ASSERT_TRUE(session.SetDestination(0, 100));
    prompts.Expect("You have not mapped your e-mail field.");
    EXPECT_FALSE(session.ValidateMappingStep());
}

TEST_F(ImportSessionTest, TheMappingIsRememberedByColumnNameButNotInSilence)
{
    Load("members.csv", "Email,Post Town\na@x.org,Leeds\n");
    ASSERT_TRUE(session.SetDestination(1, 8));
    // A validation that succeeds is what writes the mapping file, so it has to come before the
    // file is read below.
    ASSERT_TRUE(session.ValidateMappingStep());
    const IniFile mapping(MappingFileName());
    EXPECT_EQ(mapping.ReadString("FieldDestinations", "Post Town"), "8");
    EXPECT_EQ(MappingFileName(), GetSettingsFolder() + "Mapping.ddt");

    ImportSession again{TestExchangeHost::Use()};
    again.SetFileName(Path("members.csv"), true);
    // "Post Town" is no name that the guess knows, so the 8 can come only from the remembered
    // mapping; the silent session below ends at 100 instead.
    EXPECT_EQ(again.Mapping()[1].Code, "8");
    EXPECT_TRUE(again.ReadyToImport());

    ImportSession silent{TestExchangeHost::Use()};
    silent.Silent = true;
    silent.SetFileName(Path("members.csv"), false);
    EXPECT_EQ(silent.Mapping()[1].Code, "100");
    EXPECT_FALSE(silent.ReadyToImport());
}

TEST_F(ImportSessionTest, MovingADestinationSwapsWithTheNeighbour)
{
    Load("members.csv", "Email,Name,City\na@x.org,Ann,Leeds\n");
    EXPECT_TRUE(session.MoveDestination(1, true));
    // Moving row 1 up exchanges codes 0 and 2 and leaves the third row alone. The first row cannot
    // go up nor the last one down.
    EXPECT_EQ(Codes(), (QList<int>{2, 0, 8}));
    EXPECT_FALSE(session.MoveDestination(0, true));
    EXPECT_FALSE(session.MoveDestination(2, false));
    EXPECT_EQ(prompts.Beeps, 1);
    prompts.Expect("You have not selected a field to move!");
    EXPECT_FALSE(session.MoveDestination(-1, false));
}

TEST_F(ImportSessionTest, ScriptsAndWebFormsSkipTheMapping)
{
    Load("commands.vtscript", "SUBSCRIBE a@x.org\n");
    EXPECT_TRUE(session.ReadyToImport());
    EXPECT_FALSE(session.StepUsed(ImportStep::Mapping));
    EXPECT_FALSE(session.FormatChoiceEnabled());

    QStringList ran;
    // The script's lines go to this hook instead of a real interpreter. The session is silent, so
    // it must ask for no messages.
    TestExchangeHost::Use().ScriptLines = [&ran](const QStringList& lines, bool showMessages) {
        ran = lines;
        EXPECT_FALSE(showMessages);
        return 1;
    };
    session.Silent = true;
    EXPECT_TRUE(session.DoImport());
    EXPECT_EQ(ran, QStringList{"SUBSCRIBE a@x.org"});

    Load("form.formtxt", "Email: a@x.org\n");
    EXPECT_TRUE(session.ReadyToImport());
    EXPECT_FALSE(session.MultipleColumns());
}

TEST_F(ImportSessionTest, EngineSourcesThatCannotBeReadSayWhyOnValidation)
{
    Load("members.adt", "not really");
    EXPECT_TRUE(session.UsesImportEngine());
    // Loading such a file fails without a prompt; the reason is told when the step is validated.
    // An empty file differs: it is reported while loading and once more on validation.
    EXPECT_FALSE(session.Loaded());
    prompts.Expect("You have specified an unknown import file type.");
    EXPECT_FALSE(session.ValidateFileStep());

    prompts.Expect("Your import file is blank.");
    Load("empty.txt", "");
    prompts.Expect("You have not specified a valid import file.");
    EXPECT_FALSE(session.ValidateFileStep());
}

TEST_F(ImportSessionTest, UpdateModeOffersNoGroupAndNoConfirmation)
{
    Load("members.csv", "Email,Name\na@x.org,Ann\n");
    session.Prepare();
    EXPECT_TRUE(session.GroupEnabled());
    session.UpdateMode = true;
    // Called after the flag is set, so that the group options are worked out again for update
    // mode.
    session.UpdateGroupOptions();
    EXPECT_FALSE(session.GroupEnabled());
    EXPECT_FALSE(session.DoubleOptInEnabled());
}
