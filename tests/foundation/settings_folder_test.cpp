#include "foundation/files.h"
#include "foundation/product_registry.h"
#include "foundation/registry.h"
#include "foundation/settings_folder.h"
#include "platform/command_line.h"
#include "platform/folders.h"
#include "tests/support/program_test.h"

#include <QDir>
#include <QFileInfo>

using SettingsFolder = ProgramTest;

TEST_F(SettingsFolder, IsTheUsersFolderUnlessEachDatabaseHasItsOwn)
{
    const QString userFolder = VendorDataFolder();
    SetSettingsDatabaseFolder(Path("lists/News/"));
    EXPECT_EQ(GetSettingsFolder(), userFolder);
    EXPECT_EQ(GetSettingsIniFileName(), userFolder + "Settings.ini");

    SetEachDBHasOwnSettings(true);
    EXPECT_EQ(GetSettingsFolder(), Path("lists/News/Config/"));
    EXPECT_TRUE(QFileInfo(Path("lists/News/Config")).isDir());

    // Opening another database forgets the folder of the one before.
    SetSettingsDatabaseFolder(Path("lists/Sport"));
    EXPECT_EQ(GetSettingsFilePath("Accounts.ini"), Path("lists/Sport/Config/Accounts.ini"));

    // A database folder where no Config folder can be made leaves the program folder.
    WriteFile("lists/Locked/Config", "a file in the way");
    SetSettingsDatabaseFolder(Path("lists/Locked/"));
    EXPECT_EQ(GetSettingsFolder(), ProgramFolder());
}

TEST_F(SettingsFolder, ADatabaseWithoutItsOwnSettingsStartsFromTheUsersFile)
{
    const QString userFile = WriteFile(VendorDataFolder() + "Settings.ini", "[Settings]\n");
    SetEachDBHasOwnSettings(true);
    SetSettingsDatabaseFolder(Path("lists/News/"));
    EXPECT_EQ(GetSettingsFilePath("Settings.ini", true), userFile);
    EXPECT_EQ(GetSettingsFilePath("Settings.ini", false), Path("lists/News/Config/Settings.ini"));
    EXPECT_EQ(GetSettingsFilePath("Other.ini", true), Path("lists/News/Config/Other.ini"));

    const QString ownFile = WriteFile("lists/News/Config/Settings.ini", "[Settings]\n");
    EXPECT_EQ(GetSettingsFilePath("Settings.ini", true), ownFile);
}

TEST_F(SettingsFolder, SafeModeAndOwnSettingsAreSwitchesOfTheFirstFourParameters)
{
    const struct {
        QStringList parameters;
        bool safe;
    } cases[] = {
        {{"/safe"}, true},
        {{"/DB:x", "/a", "/SafeMode"}, true},
        {{"1", "2", "3", "4", "/SAFE"}, false},
        {{"/SAFER"}, false},
    };
    for (const auto& [parameters, safe] : cases) {
        SetCommandLineParameters(parameters);
        EXPECT_EQ(IsSafeMode(), safe) << parameters.join(' ');
    }

    SetCommandLineParameters({});
    EXPECT_FALSE(ReadEachDBHasOwnSettings());
    ProductRegWrite(ProductRegistry::kEachDBHasOwnSettings, "Yes");
    EXPECT_TRUE(ReadEachDBHasOwnSettings());
    ProductRegWrite(ProductRegistry::kEachDBHasOwnSettings, "False");
    SetCommandLineParameters({"/ownsettings"});
    EXPECT_TRUE(ReadEachDBHasOwnSettings());
    SetCommandLineParameters({});
}

TEST_F(SettingsFolder, TheDefaultDatabaseFolderIsStoredAsAMark)
{
    const QString folder = DefaultDatabaseFolder();
    EXPECT_EQ(folder, VendorDataFolder() + "DB/");
    EXPECT_EQ(DatabasePathToStored(folder), "%DB%");
    EXPECT_EQ(DatabasePathToStored(RemoveSlash(folder)), "%DB%");
    EXPECT_EQ(DatabasePathToStored(Path("lists/News/")), Path("lists/News/"));
    EXPECT_EQ(StoredToDatabasePath("%DB%"), folder);
    EXPECT_EQ(StoredToDatabasePath(Path("lists/News/")), Path("lists/News/"));
}

TEST_F(SettingsFolder, RemindsOfTheWebSiteAfterTheMonthsHavePassed)
{
    const QString site = "https://example.invalid/";
    IniFile settings;
    EXPECT_EQ(SiteVisitCheckMonths(settings), 3);
    settings.SetText("[Toolbox]\nSiteVisitCheckFrequency=6\n");
    EXPECT_EQ(SiteVisitCheckMonths(settings), 6);
    EXPECT_FALSE(SiteVisitReminderDue(3, site));
    EXPECT_EQ(ProductRegRead(ProductRegistry::kLastSiteVisit), QString::number(kTestTime.DayNumber()));

    clock.Set(kTestTime.AddDays(89));
    EXPECT_FALSE(SiteVisitReminderDue(3, site));
    clock.Set(kTestTime.AddDays(90));
    EXPECT_FALSE(SiteVisitReminderDue(3, "")) << "no web site, no reminder";
    EXPECT_TRUE(SiteVisitReminderDue(3, site));
    EXPECT_TRUE(RegistryKey(VendorKeyPath("Quorvane")).ValueExists(ProductRegistry::kLastSiteVisit));
    EXPECT_EQ(ProductRegRead(ProductRegistry::kLastSiteVisit), "");

    prompts.Expect("not visited the Vantorel web site for over 3 months", Answer::No);
    EXPECT_FALSE(AskToVisitWebsite(3));
    EXPECT_FALSE(SiteVisitReminderDue(3, site)) << "the next start begins to count again";
}
