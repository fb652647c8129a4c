/*
 * Runs the multi-column import on lines held in memory and checks the outcome in the member
 * tables. Each import takes one settings object that says how columns map to fields, which group
 * applies and how much the user is asked. Tests that expect a question or message queue it, with
 * its answer, before the import starts, since the import asks while it runs. The last test needs
 * no list and checks only how passwords in connection strings are masked.
 */
#include "database/change_reasons.h"
#include "database/transactions.h"
#include "foundation/settings/database_settings.h"
#include "members/custom_fields.h"
#include "tests/exchange/import_fixture.h"
#include "tests/support/test_exchange_host.h"

namespace {

class MultiColumnImportTest : public ImportTest {
protected:
    QString Value(const QString& column, const QString& address)
    {
        // The column is spliced into the SQL text because a bound parameter cannot stand for an
        // identifier; the address is bound as usual.
        return dm.DBQV.QueryValue(QString(R"(SELECT "%1" FROM qvn_main WHERE Email = ?)").arg(column), {address})
            .AsString();
    }
};

TEST_F(MultiColumnImportTest, MapsTheColumnsToTheMembersFields)
{
    // The header starts with a byte order mark, Ann's street is quoted, and an empty line sits
    // between the two members; none of these may make the import fail.
    const QStringList lines{
        QString(QChar(0xFEFF)) + "E-mail,Name,Street,Town,Street 2,Shoe size,Skip",
        R"(ann@example.org,Ann Lee,"1 High St",Lyon,Flat 2,38,x)",
        "",
        "bob@example.org,Bob Ray,,Metz,,44,y",
    };
    // With an offset of 1, a column reads the mapping entry one place further on: Town, at index
    // 3, takes entry 4, "8", and lands in City. No column supplies a group here, so DefaultGroup
    // places both members in News.
    const bool result =
        ImportMultiColumnFile(TestExchangeHost::Use(), {.FileName = "/data/lists/members.csv",
                                                        .HasHeaderRow = true,
                                                        .Delimiter = ",",
                                                        .Mapping = {"", "0", "2", "7", "8", "7", "20", "100"},
                                                        .MappingOffset = 1,
                                                        .SummaryMode = ImportSummaryMode::None,
                                                        .DefaultGroup = "News",
                                                        .TextLines = lines,
                                                        .RowCount = 4});
    EXPECT_TRUE(result);
    EXPECT_EQ(Memberships("ann@example.org", news), 1);
    EXPECT_EQ(Memberships("bob@example.org", news), 1);
    EXPECT_EQ(Value("FullName", "ann@example.org"), "Ann Lee");
    EXPECT_EQ(Value("Address", "ann@example.org"), "1 High St\r\nFlat 2") << "two columns feed the address";
    EXPECT_EQ(Value("City", "bob@example.org"), "Metz");
    const int shoeSize = GetCustomFieldID("Shoe size", false, false, false);
    ASSERT_GT(shoeSize, 0) << "a new custom field is named by its column's header";
    // One row for each member, holding 38 and 44.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_clnk WHERE FieldID = ?", {shoeSize}), 2);
    // Only the file name is recorded, without its directory. Any row will do, as both memberships
    // come from the same import.
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT InsertionInfo FROM qvn_link LIMIT 1").AsString(),
              EncodeChangeReason(ChangeReason::Import, "members.csv"));
}

TEST_F(MultiColumnImportTest, RowsWithoutAGroupTakeThePromptedOneAskedOnce)
{
    const int club = NewGroup("Club");
    const QStringList lines{"ann@example.org,", "bob@example.org,Club", "cy@example.org,"};
    // This single answer has to serve both ann and cy, while bob keeps the group of his own row.
    prompts.ExpectChoice("Which group should be used for members that do not have one specified?", "News");
    EXPECT_TRUE(ImportMultiColumnFile(TestExchangeHost::Use(),
                                      {.Delimiter = ",", .SummaryMode = ImportSummaryMode::None, .TextLines = lines}));
    EXPECT_EQ(Memberships("ann@example.org", news), 1);
    EXPECT_EQ(Memberships("bob@example.org", club), 1);
    EXPECT_EQ(Memberships("cy@example.org", news), 1);
}

TEST_F(MultiColumnImportTest, ARowWithoutAGroupIsARowErrorThatMayEndTheRun)
{
    const QStringList lines{"ann@example.org,", "bob@example.org,", "cy@example.org,News"};
    // No group is chosen here, so rows 0 and 1 each become an error.
    prompts.ExpectChoice("Which group", std::nullopt);
    prompts.Expect(
        "An error was encountered processing line 0:\r\n\r\nNo group was specified for an import record\r\n\r\n"
        "Do you want to continue importing?",
        Answer::Yes);
    prompts.Expect("processing line 1", Answer::No);
    EXPECT_FALSE(ImportMultiColumnFile(TestExchangeHost::Use(),
                                       {.Delimiter = ",", .SummaryMode = ImportSummaryMode::None, .TextLines = lines}));
    // Row 2 names a valid group, so its absence shows that the answer No at row 1 stopped the run
    // before reaching it.
    EXPECT_EQ(Memberships("cy@example.org", news), 0);

    // The unattended import shows nothing and goes on.
    EXPECT_TRUE(ImportMultiColumnFile(
        TestExchangeHost::Use(),
        {.Delimiter = ",", .SummaryMode = ImportSummaryMode::Always, .TextLines = lines, .Quiet = true}));
    EXPECT_EQ(Memberships("cy@example.org", news), 1);
}

TEST_F(MultiColumnImportTest, AnEmptyAddressIsLeftOutOnlyWhileEveryMemberNeedsOne)
{
    const QStringList lines{",Ann Lee,News"};
    // Maps the columns to address, name and group. The same settings serve both runs, so only the
    // database setting changed in between can alter the result.
    const MultiColumnImport import{
        .Delimiter = ",", .Mapping = {"0", "2", "1"}, .SummaryMode = ImportSummaryMode::None, .TextLines = lines};
    EXPECT_FALSE(ImportMultiColumnFile(TestExchangeHost::Use(), import));
    EXPECT_EQ(MemberCount(), 0);
    Instance<TDatabaseSettings>().OnlyInsertEmailEntries = false;
    EXPECT_TRUE(ImportMultiColumnFile(TestExchangeHost::Use(), import));
    // Looked up by name, as this member has no address to search for.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_main WHERE FullName = 'Ann Lee'"), 1);
}

TEST_F(MultiColumnImportTest, UpdateModeReplacesTheGroupsOfMembersAndAddsNobody)
{
    const int club = NewGroup("Club");
    // Ann must exist beforehand, because update mode changes members but does not create them; the
    // unknown second address is passed over and the import still returns true.
    Subscribe({"ann@example.org"});
    const QStringList lines{"ann@example.org,Club,Lyon", "new@example.org,Club,Metz"};
    EXPECT_TRUE(ImportMultiColumnFile(TestExchangeHost::Use(), {.Delimiter = ",",
                                                                .Mapping = {"0", "1", "8"},
                                                                .SummaryMode = ImportSummaryMode::None,
                                                                .TextLines = lines,
                                                                .UpdateMode = true}));
    EXPECT_EQ(Memberships("ann@example.org", club), 1);
    EXPECT_EQ(Memberships("ann@example.org", news), 0);
    EXPECT_EQ(Value("City", "ann@example.org"), "Lyon");
    EXPECT_EQ(Members("new@example.org"), 0);
}

TEST_F(MultiColumnImportTest, AnEngineSourceMustBeLoadedFirst)
{
    prompts.Expect("The import file has not been loaded");
    EXPECT_FALSE(ImportMultiColumnFile(TestExchangeHost::Use(), {.FileName = "members.xlsx", .UseImportEngine = true}));
    // A refused import must not leave a transaction open on the list.
    EXPECT_FALSE(InListTransaction());
}

TEST(ImportSource, PasswordsOfConnectionStringsAreMasked)
{
    // The mask is eight asterisks whatever the password's length. A quoted value is covered up to
    // its closing quote, so the semicolon in 'a;b' does not end it early. Key case and the spaces
    // around the equals sign are kept, and text without a password key comes back unchanged.
    const struct {
        const char* source;
        const char* masked;
    } cases[] = {
        {"Provider=X;Data Source=db;Password=s3cret;User ID=ann",
         "Provider=X;Data Source=db;Password=********;User ID=ann"},
        {"DSN=list;PWD='a;b';UID=ann", "DSN=list;PWD=********;UID=ann"},
        {"Data Source=db;password = x", "Data Source=db;password = ********"},
        {"/home/ann/members.csv", "/home/ann/members.csv"},
    };
    for (const auto& [source, masked] : cases)
        EXPECT_EQ(MaskConnectionPassword(source), masked) << source;
}

}  // namespace
