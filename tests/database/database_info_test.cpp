/*
 * Tests the information file of a list and the rules around it: defaults for a missing file,
 * repair of contradictory values, bookkeeping on each save, and the flag for a new list. It also
 * covers the stored form of a list's path and the choice of the list used last. The test clock
 * stands at kTestTime until a test moves it, so a date equal to kTestTime means "now" at the time
 * of the call.
 */
#include "database/database_info.h"
#include "database/recent_databases.h"
#include "foundation/ini_file.h"
#include "foundation/product_registry.h"
#include "platform/clock.h"
#include "tests/support/program_test.h"

using DatabaseInfoTest = ProgramTest;

TEST_F(DatabaseInfoTest, AFolderWithoutTheFileReadsAsANewList)
{
    TDatabaseProperties properties;
    // Set beforehand to show that reading resets old values instead of keeping them.
    properties.UniqueRecords = 7;
    const DatabaseInfoDates dates = ReadDatabaseInfo(Path("list"), {}, properties);
    EXPECT_EQ(properties.DatabaseName, "My Mailing List");
    EXPECT_EQ(properties.UniqueRecords, 0);
    EXPECT_EQ(properties.DBRecords, 0);
    EXPECT_TRUE(properties.NewDatabase);
    EXPECT_FALSE(properties.ContainsExampleEntry);
    EXPECT_EQ(properties.LastMessageSentDate, DateTime());
    EXPECT_EQ(dates.DBVersion, 1300);
    EXPECT_EQ(dates.CreateDate, kTestTime);
    EXPECT_EQ(dates.EditDate, kTestTime);
    EXPECT_EQ(properties.CreateDate, kTestTime);

    // The name passed in serves as the default when the file gives none; with an empty one it is
    // "My Mailing List".
    ReadDatabaseInfo(Path("list"), "Club", properties);
    EXPECT_EQ(properties.DatabaseName, "Club");
}

TEST_F(DatabaseInfoTest, ReadingMendsCountsThatContradictTheFlagAndDatesFromTheFarFuture)
{
    // No unique records but NewDatabase=False is the contradiction: the flag is turned to true,
    // while DBRecords stays 5. The year 2350 is replaced by the current time; the edit date is
    // plausible and stays.
    WriteFile("list/qvn_info.ddt", "[Information]\nDBRecords=5\nUniqueRecords=0\nNewDatabase=False\n"
                                   "CreateDate=2350-01-01 10:00:00\nEditDate=2024-05-06 08:00:00\n"
                                   "DatabaseName=Club\nContainsExampleEntry=True\n");
    TDatabaseProperties properties;
    const DatabaseInfoDates dates = ReadDatabaseInfo(Path("list"), "Other", properties);
    EXPECT_TRUE(properties.NewDatabase);
    EXPECT_EQ(properties.DBRecords, 5);
    EXPECT_EQ(properties.DatabaseName, "Club");
    EXPECT_TRUE(properties.ContainsExampleEntry);
    EXPECT_EQ(dates.CreateDate, kTestTime);
    EXPECT_EQ(dates.EditDate, DateTime(2024, 5, 6, 8, 0));
    EXPECT_EQ(GetDatabaseNameOfFolder(Path("list")), "Club");
    EXPECT_EQ(GetDatabaseNameOfFolder(Path("none")), "");
}

TEST_F(DatabaseInfoTest, EverySaveIsCountedAndTheHighestMembershipCountKept)
{
    // A key that the program does not write itself must survive the saves.
    WriteFile("list/qvn_info.ddt", "[Information]\nOwnKey=kept\n");
    TDatabaseProperties properties;
    properties.DatabaseName = "Club";
    properties.DBRecords = 40;
    properties.UniqueRecords = 30;
    properties.Groups = 3;
    properties.LastMessageSentDate = DateTime(2025, 1, 2, 9, 15);
    WriteDatabaseInfo(Path("list"), properties, Path("settings"));

    // With the clock moved on, the second save shows which dates are renewed: the edit date
    // changes, the creation date and the date of the maximum do not.
    clock.Set(DateTime(2025, 4, 1, 12, 0));
    // Below the 40 of the first save, so DBRecords becomes 25 while DBRecordsMax keeps 40 and the
    // day it was reached.
    properties.DBRecords = 25;
    WriteDatabaseInfo(Path("list"), properties, Path("settings"));

    const IniFile ini(Path("list/qvn_info.ddt"));
    EXPECT_EQ(ini.ReadString("Information", "EditCount"), "2");
    EXPECT_EQ(ini.ReadString("Information", "DBRecords"), "25");
    EXPECT_EQ(ini.ReadString("Information", "DBRecordsMax"), "40");
    EXPECT_EQ(ini.ReadString("Information", "DBRecordsMaxDate"), "2025-03-12");
    EXPECT_EQ(ini.ReadString("Information", "OwnKey"), "kept");
    EXPECT_EQ(ini.ReadString("Information", "SettingsPath"), Path("settings/"));
    EXPECT_EQ(ini.ReadString("Information", "DBVersion"), "1300");

    TDatabaseProperties read;
    const DatabaseInfoDates dates = ReadDatabaseInfo(Path("list"), {}, read);
    EXPECT_EQ(dates.CreateDate, kTestTime) << "the creation date stays";
    EXPECT_EQ(dates.EditDate, DateTime(2025, 4, 1, 12, 0));
    EXPECT_EQ(read.Groups, 3);
    EXPECT_EQ(read.UniqueRecords, 30);
    EXPECT_EQ(read.LastMessageSentDate, DateTime(2025, 1, 2, 9, 15));
}

TEST_F(DatabaseInfoTest, CountsDecideWhetherAListIsStillNew)
{
    // A count of zero on either side makes the list new again. With 5 and 5 the flag stays as it
    // was, true or false, and 11 and 11 clear it. The 10 and 12 of the last case do not set it
    // again.
    const struct {
        bool before;
        int members;
        int memberships;
        bool after;
    } cases[] = {{false, 0, 5, true},  {false, 5, 0, true},   {true, 5, 5, true},
                 {false, 5, 5, false}, {true, 11, 11, false}, {false, 10, 12, false}};
    for (const auto& [before, members, memberships, after] : cases) {
        TDatabaseProperties properties;
        properties.NewDatabase = before;
        SetRecordCounts(properties, members, memberships);
        EXPECT_EQ(properties.NewDatabase, after) << members << " " << memberships;
    }
}

TEST_F(DatabaseInfoTest, TheStoredPathNamesTheDefaultFolderByItsMark)
{
    TDatabaseProperties properties;
    properties.Path = DefaultDatabaseFolder();
    EXPECT_EQ(GetStoredDatabasePath(properties), "%DB%");
    // The bare name "DB" is stored under the same mark as the full default path.
    properties.Path = "DB";
    EXPECT_EQ(GetStoredDatabasePath(properties), "%DB%");
    properties.Path = Path("club");
    // Any other folder is stored in full, with a closing slash added.
    EXPECT_EQ(GetStoredDatabasePath(properties), Path("club/"));
    EXPECT_EQ(GetDatabasePath(properties), Path("club/"));
}

TEST_F(DatabaseInfoTest, TheLastUsedListIsTheFirstRecentFolderThatStillHoldsOne)
{
    WriteFile("b/qvn_main.dat", "");
    WriteFile("c/qvn_main.dat", "");
    // The folder "a" has no qvn_main.dat and is passed over; "b" and "c" both have one, so the
    // order decides. An empty file is enough to count.
    RecentDatabases().Paths = {Path("a/"), Path("b/"), Path("c/")};
    EXPECT_EQ(GetLastUsedDatabasePath(), Path("b/"));
    RecentDatabases().Paths = {Path("a/")};
    EXPECT_EQ(GetLastUsedDatabasePath(), "");
}
