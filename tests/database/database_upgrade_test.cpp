/*
 * Tests the upgrade of lists written at older versions, from the question to the user through the
 * backup to the data steps. Older lists are built from today's table layout by removing newer
 * fields and setting the version number, then filled with one row in each table of interest.
 * UpgradeDatabase() works on the shared data module, which must be open on that folder before the
 * call and is queried afterwards. The version passed in decides which steps run, and a refusal by
 * the user must leave the list at its old version.
 */
#include "database/data_module.h"
#include "database/database_upgrade.h"
#include "database/schema_update.h"
#include "database/tables.h"
#include "foundation/format.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/settings_folder.h"
#include "tests/support/program_test.h"
#include "tests/support/test_list_host.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The fields that the layout gained since the older versions; an older file has neither them nor their indexes.
const QStringList kNewerFields = {"MobileRaw",
                                  "Week",
                                  "Month",
                                  "Quarter",
                                  "Year",
                                  "SendWelcomeMessage",
                                  "SendSubscribeAck",
                                  "SendUnsubscribeAck",
                                  "SendDoubleOptIn",
                                  "SendDoubleOptOut",
                                  "RecipientSentSuccess",
                                  "PersonalizedDateFormat",
                                  "PersonalizedDateCurrentYear"};

TableDef OlderDef(const TableSpec& spec, int version)
{
    TableDef def = MakeTableDef(spec);
    def.Fields.removeIf([](const FieldDef& field) { return kNewerFields.contains(field.Name); });
    // An index cannot be created on a column that is gone, so one newer field among its columns is
    // enough to drop the whole index.
    def.Indexes.removeIf([](const IndexDef& index) {
        return std::any_of(index.Fields.begin(), index.Fields.end(),
                           [](const QString& field) { return kNewerFields.contains(field); });
    });
    def.UserVersion = version;
    return def;
}

class DatabaseUpgrade : public ProgramTest {
protected:
    // A reference to the shared data module, not an object of this fixture; what a test opens
    // there has to be closed by the destructor.
    TdmQV& dm = dmQV();
    QStringList customFieldLines;

    DatabaseUpgrade()
    {
        // Collects the lines of custom fields that the upgrade hands to the host, so that a test
        // can compare them.
        TestListHost::Use().CustomFieldLines = [this](const QStringList& lines) { customFieldLines << lines; };
    }
    ~DatabaseUpgrade() override
    {
        // The tables are closed before the connection they read through.
        for (Table* table :
             {&dm.tblMain, &dm.tblGroups, &dm.tblStats, &dm.tblCustomFieldList, &dm.tblAssignedCustomFields})
            table->Close();
        dm.DBQV.Close();
    }

    QString Folder() const { return Path("old/"); }

    /// A list written at an older version, with one row in each table that a data step fills.
    void CreateOlderList(int version)
    {
        {
            // The inner block closes this connection before the data module opens the same folder.
            Database older;
            older.Open({.Folder = Folder()});
            for (const TableSpec* spec : kListTables) {
                older.CreateTable(OlderDef(*spec, version));
                // Sets where numbering goes on, for tables that have a start value. The first
                // member thus becomes 15001 and the first group 11, the pair that the row in
                // qvn_link names.
                if (spec->LastAutoInc > 0)
                    older.SetLastAutoInc(QString::fromLatin1(spec->FileName), spec->LastAutoInc);
            }
            older.Execute(
                R"(INSERT INTO "qvn_stat" ("Date","Group","Bounces","Movement") VALUES ('2021-01-01',-99,5,3))");
            older.Execute(R"(INSERT INTO "qvn_task" ("TaskName","RecipientSent","CharSet") VALUES ('T',7,'old'))");
            older.Execute(R"(INSERT INTO "qvn_link" ("UserID","GroupID") VALUES (15001,11))");
            older.Execute(R"(INSERT INTO "qvn_sent" ("RecipientString") VALUES ('News'))");
            // The spaces, plus sign, brackets and hyphen in the number are there for the upgrade
            // to strip, and the custom fields are two lines in one text.
            older.Execute(R"(INSERT INTO "qvn_main" ("Email","Mobile","CustomFields") VALUES (?,?,?))",
                          {"ann@example.com", " +43 (660) 123-45 ", "Color=Blue\nSize=L"});
            older.Execute(
                R"(INSERT INTO "qvn_grps" ("Group","HasWelcomeMessage","DisableDoubleOptIns") VALUES ('News',1,1))");
        }
        dm.DBQV.Open({.Folder = Folder()});
    }

    Value Read(const QString& sql) { return dm.DBQV.QueryValue(sql); }
};

TEST_F(DatabaseUpgrade, TheOldestListGetsEveryDataStep)
{
    CreateOlderList(500);
    // Values with quotes reach the tasks as they are.
    WriteFile(".local/share/Vantorel/Quorvane/Settings.ini", "[Servers]\nOverrideCharSet=it's \"8859\"\n");
    Instance<TPersonalizationSettings>().PersonalizationCustomDateFormat = "d 'de' MMMM";
    // Named after the group. The upgrade has to bring the text to a file named by the group's
    // number, which is checked at the end.
    WriteFile(".local/share/Vantorel/Quorvane/Welcome/News.qvn", "Welcome!");
    prompts.Expect("Your database is in an older format.", Answer::Ok);

    EXPECT_TRUE(UpgradeDatabase(Folder(), 500, false));

    EXPECT_EQ(GetDatabaseVersion(dm.DBQV), kTableVersion);
    EXPECT_GE(QDir(Folder() + "UpgradeBackup").entryList(QDir::Files).size(), 13);
    // January 1, 2021 was a Friday in ISO week 53 of 2020, so the week reads 202053 although
    // month, quarter and year belong to 2021.
    EXPECT_EQ(
        Read(R"(SELECT "Week" || ' ' || "Month" || ' ' || "Quarter" || ' ' || "Year" FROM "qvn_stat")").AsString(),
        "202053 202101 202101 2021");
    // The row began with 5 and 3; the upgrade resets both.
    EXPECT_EQ(Read(R"(SELECT "Bounces" + "Movement" FROM "qvn_stat")").AsInt(), 0);
    EXPECT_EQ(Read(R"(SELECT "CharSet" FROM "qvn_task")").AsString(), R"(it's "8859")");
    // Taken over from RecipientSent, the only count of sent messages that the old row had.
    EXPECT_EQ(Read(R"(SELECT "RecipientSentSuccess" FROM "qvn_task")").AsInt(), 7);
    EXPECT_EQ(Read(R"(SELECT "PersonalizedDateFormat" FROM "qvn_task")").AsString(), "d 'de' MMMM");
    EXPECT_EQ(Read(R"(SELECT "SubscribeCount" FROM "qvn_link")").AsInt(), 1);
    EXPECT_TRUE(Read(R"(SELECT "RecipientString" FROM "qvn_sent")").IsNull());
    // Only the digits of " +43 (660) 123-45 " are left.
    EXPECT_EQ(Read(R"(SELECT "MobileRaw" FROM "qvn_main")").AsString(), "4366012345");
    EXPECT_EQ(customFieldLines, QStringList({"Color=Blue", "Size=L"}));
    EXPECT_EQ(Read(R"(SELECT "LastReminder" FROM "qvn_main")").AsDateTime(), kTestTime);
    // The digits are one value per column: 1 from the welcome message that was on, 2 for the
    // double opt-in that was disabled, and 2 for the double opt-out.
    EXPECT_EQ(
        Read(R"(SELECT "SendWelcomeMessage" || "SendDoubleOptIn" || "SendDoubleOptOut" FROM "qvn_grps")").AsString(),
        "122");
    EXPECT_TRUE(Read(R"(SELECT "SendSubscribeAck" FROM "qvn_grps")").IsNull());
    EXPECT_EQ(ReadFile(".local/share/Vantorel/Quorvane/GroupMessages/Group_11_Welcome.qvn"), "Welcome!");
}

TEST_F(DatabaseUpgrade, EachVersionRunsTheStepsAfterIt)
{
    // Each true marks a step that must run from that version. Version 1100 no longer gets the
    // mobile step, 1121 gets only the totals, and 1300 gets none of the four, even with CheckDb
    // set.
    const struct {
        int Version;
        bool CheckDb;
        bool Mobile, Reminder, DateFormat, Totals;
    } cases[] = {
        {999, false, true, true, true, true},
        {1100, false, false, true, true, true},
        {1121, false, false, false, false, true},
        {1300, true, false, false, false, false},
    };
    // Must not be empty, so that a filled column in qvn_task shows that the step ran.
    Instance<TPersonalizationSettings>().PersonalizationCustomDateFormat = "dd.MM.";
    for (const auto& c : cases) {
        CreateOlderList(c.Version);
        prompts.Expect("Your database is in an older format.", Answer::Ok);
        EXPECT_TRUE(UpgradeDatabase(Folder(), c.Version, c.CheckDb)) << c.Version;
        // The steps are recognized by their traces: the first three fill a column that was null.
        EXPECT_EQ(!Read(R"(SELECT "MobileRaw" FROM "qvn_main")").IsNull(), c.Mobile) << c.Version;
        EXPECT_EQ(!Read(R"(SELECT "LastReminder" FROM "qvn_main")").IsNull(), c.Reminder) << c.Version;
        EXPECT_EQ(!Read(R"(SELECT "PersonalizedDateFormat" FROM "qvn_task")").IsNull(), c.DateFormat) << c.Version;
        // The row starts with 5 bounces, so 0 means that the totals were reset.
        EXPECT_EQ(Read(R"(SELECT "Bounces" FROM "qvn_stat")").AsInt() == 0, c.Totals) << c.Version;
        EXPECT_EQ(GetDatabaseVersion(dm.DBQV), kTableVersion);
        // Each round builds its list in the same folder, so the connection is closed and the
        // folder removed in between.
        dm.DBQV.Close();
        QDir(Folder()).removeRecursively();
    }
}

TEST_F(DatabaseUpgrade, DecliningChangesNothing)
{
    CreateOlderList(1100);
    prompts.Expect("Your database is in an older format.", Answer::Cancel);
    EXPECT_FALSE(UpgradeDatabase(Folder(), 1100, false));
    // The backup comes after the user's consent, so a refusal leaves no folder for it.
    EXPECT_FALSE(QFileInfo::exists(Folder() + "UpgradeBackup"));
    EXPECT_EQ(GetDatabaseVersion(dm.DBQV), 1100);

    // A backup that cannot be made is the user's to override.
    WriteFile("old/UpgradeBackup", "a file where the folder should be");
    prompts.Expect("Your database is in an older format.", Answer::Ok);
    prompts.Expect("QVN was unable to back up your database to:", Answer::No);
    // Answering No to the failed backup stops the upgrade before the version changes.
    EXPECT_FALSE(UpgradeDatabase(Folder(), 1100, false));
    EXPECT_EQ(GetDatabaseVersion(dm.DBQV), 1100);

    // The file is still in the way, so the backup fails again; this time Yes lets the upgrade run
    // without one.
    prompts.Expect("Your database is in an older format.", Answer::Ok);
    prompts.Expect("QVN was unable to back up your database to:", Answer::Yes);
    EXPECT_TRUE(UpgradeDatabase(Folder(), 1100, false));
    EXPECT_EQ(GetDatabaseVersion(dm.DBQV), kTableVersion);
}

}  // namespace
