/*
 * Runs the optimisation steps on a small list and checks which rows, files and counts are left.
 * PerformSelectedOptimizationTasks takes the choices and a flag for the automatic run, which does
 * less than a manual one with the same choices. Most tests here start from Nothing() and switch on
 * just the steps they look at. GroupsRecounted works by a wrong count planted in the group, which
 * it plants again after reading.
 */
#include "app/database_maintenance.h"
#include "app/program_settings.h"
#include "database/database_info.h"
#include "database/tables.h"
#include "foundation/ini_file.h"
#include "foundation/settings_folder.h"
#include "tests/support/list_test.h"

#include <QDir>
#include <QFile>

using namespace std::chrono_literals;

namespace {

class DatabaseMaintenance : public ListTest {
protected:
    DatabaseMaintenance()
    {
        SetDatabasePath(gDatabaseProperties(), ListFolder());
        // The group's stored count is wrong until the groups are counted again.
        dm.DBQV.Execute(
            R"(INSERT INTO "qvn_grps" ("Index","Group","GroupDeleted","MemberCount") VALUES (11,'News',0,5))");
    }

    /// No step at all: not even the repair, the repacking or the temporary folders.
    static OptimizeChoices Nothing()
    {
        // Steps not named here keep the defaults of OptimizeChoices, so a new step that is on by
        // default has to be added to this list.
        return {.Optimize = false,
                .Repair = false,
                .SendingTasks = false,
                .SendingLogs = false,
                .CheckForOldTempFiles = false};
    }
    int Count(const QString& sql) { return dm.DBQV.QueryValue(sql).AsInt(); }
    // The extra argument names a second column, already quoted, which is given -1. With
    // "\"Group\"" the statement becomes INSERT INTO "qvn_stat" ("Date","Group") VALUES (?,-1);
    // without it the date is the sole column.
    void AddDated(const char* table, DateTime date, const char* extra = "")
    {
        dm.DBQV.Execute(QString(R"(INSERT INTO "%1" ("Date"%2) VALUES (?%3))")
                            .arg(table, *extra ? QString(",") + extra : QString(), *extra ? ",-1" : ""),
                        {date});
    }

    /// The groups were counted again since the last call.
    bool GroupsRecounted()
    {
        // The group has no members, so a real count gives 0 and a 5 means that nobody counted. The
        // 5 is then put back, which makes a second call in the same test meaningful but also means
        // that asking twice after one run gives true, then false.
        const bool recounted = Count(R"(SELECT "MemberCount" FROM "qvn_grps" WHERE "Index"=11)") == 0;
        dm.DBQV.Execute(R"(UPDATE "qvn_grps" SET "MemberCount"=5 WHERE "Index"=11)");
        // The update went around the table object, which has to read the row again.
        dm.tblGroups.Refresh();
        return recounted;
    }
};

TEST_F(DatabaseMaintenance, ChoicesKeepTheirOwnSectionAndTheHiddenKeysStayWithTheAutomaticRun)
{
    const OptimizeChoices defaults = LoadOptimizeChoices(false);
    EXPECT_TRUE(defaults.Optimize && defaults.Repair && defaults.SendingTasks && defaults.SendingLogs);
    EXPECT_FALSE(defaults.Statistics || defaults.Errors || defaults.DBLogs || defaults.UpdateCounts);
    EXPECT_EQ(defaults.SendingTasksMonths, 3);
    EXPECT_EQ(defaults.ErrorsMonths, 12);
    EXPECT_TRUE(defaults.CheckForOldTempFiles);

    OptimizeChoices manual = defaults;
    manual.Statistics = true;
    manual.StatisticsMonths = 0;
    manual.UpdateUserGroupCounts = true;
    // The changes part ways here. The statistics choices go to the manual run's own section,
    // "Optimize_Defaults", so the automatic run still reads off and 36 months.
    // UpdateUserGroupCounts goes to "Optimize_Settings", where the automatic run finds it.
    SaveOptimizeChoices(manual, false);

    const OptimizeChoices automatic = LoadOptimizeChoices(true);
    EXPECT_FALSE(automatic.Statistics);
    EXPECT_EQ(automatic.StatisticsMonths, 36);
    EXPECT_TRUE(automatic.UpdateUserGroupCounts);
    const OptimizeChoices reread = LoadOptimizeChoices(false);
    EXPECT_TRUE(reread.Statistics);
    EXPECT_EQ(reread.StatisticsMonths, 0);

    const IniFile ini(GetSettingsIniFileName());
    EXPECT_EQ(ini.ReadString("Optimize_Defaults", "Statistics_Months"), "0");
    EXPECT_EQ(ini.ReadString("Optimize_Settings", "UpdateUserGroupCounts"), "True");
    EXPECT_FALSE(ini.ValueExists("Optimize_Defaults", "UpdateUserGroupCounts"));
}

TEST_F(DatabaseMaintenance, ZeroMonthsTakesEveryRowAndOtherAgesKeepTheRecentOnes)
{
    // The two ages lie on either side of the six months used first: the row of 400 days goes and
    // the row of 10 days stays, which leaves one in each table.
    for (const DateTime date : {kTestTime - 400 * 24h, kTestTime - 10 * 24h}) {
        AddDated("qvn_errs", date);
        AddDated("qvn_sent", date);
        AddDated("qvn_stat", date.StartOfDay(), "\"Group\"");
        AddDated("qvn_hist", date);
    }
    OptimizeChoices choices = Nothing();
    choices.SendingLogs = choices.Statistics = choices.Errors = choices.DBLogs = true;
    choices.SendingLogsMonths = choices.StatisticsMonths = choices.ErrorsMonths = choices.DBLogsMonths = 6;

    PerformSelectedOptimizationTasks(choices, false);
    for (const char* table : {"qvn_errs", "qvn_sent", "qvn_stat", "qvn_hist"})
        EXPECT_EQ(Count(QString(R"(SELECT count(*) FROM "%1")").arg(table)), 1) << table;

    // Zero sets no age limit, so the row of 10 days goes as well.
    choices.SendingLogsMonths = choices.StatisticsMonths = choices.ErrorsMonths = choices.DBLogsMonths = 0;
    PerformSelectedOptimizationTasks(choices, false);
    for (const char* table : {"qvn_errs", "qvn_sent", "qvn_stat", "qvn_hist"})
        EXPECT_EQ(Count(QString(R"(SELECT count(*) FROM "%1")").arg(table)), 0) << table;
    EXPECT_EQ(Instance<TProgramSettings>().AutomatedDBOptimizeLastOptimizeDate, kTestTime);
}

TEST_F(DatabaseMaintenance, TheAutomaticRunRecountsButLeavesOutTheOrphanChecks)
{
    // A member with no group is the orphan that a manual run deletes and an automatic one keeps.
    dm.DBQV.Execute(R"(INSERT INTO "qvn_main" ("Email","GroupMembership") VALUES ('orphan@example.com',0))");
    dm.tblMain.Refresh();
    OptimizeChoices choices = Nothing();
    choices.UpdateCounts = true;

    PerformSelectedOptimizationTasks(choices, true);
    // This check also plants the wrong count again, so the one after the manual run cannot pass on
    // the work of this run.
    EXPECT_TRUE(GroupsRecounted());
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "qvn_main")"), 1);

    PerformSelectedOptimizationTasks(choices, false);
    EXPECT_TRUE(GroupsRecounted());
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "qvn_main")"), 0);
}

TEST_F(DatabaseMaintenance, ACancelledStepEndsTheRunAfterTheDateWasSet)
{
    for (const auto days : {400, 300})
        AddDated("qvn_stat", (kTestTime - days * 24h).StartOfDay(), "\"Group\"");
    AddDated("qvn_errs", kTestTime - 400 * 24h);
    dm.DBQV.Execute(R"(INSERT INTO "qvn_main" ("Email","CustomFields") VALUES ('ann@example.com','Old'))");
    WriteFile("list/qvn_cust.old", "");
    // Moves the clock off kTestTime, so the recorded date can be told from the fixture's starting
    // time.
    clock.Advance(1100ms);
    // The first progress report asks for the cancellation, so it arrives while a step is at work
    // and not before the run.
    progress.OnUpdate = [] { SetProcessingCancelled(true); };
    OptimizeChoices choices = Nothing();
    choices.Statistics = choices.Errors = true;
    choices.StatisticsMonths = choices.ErrorsMonths = 0;

    PerformSelectedOptimizationTasks(choices, false);

    EXPECT_EQ(Instance<TProgramSettings>().AutomatedDBOptimizeLastOptimizeDate, kTestTime + 1100ms);
    // With zero months the errors step would have taken this row, so its survival shows that the
    // step did not run.
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "qvn_errs")"), 1);
    // Nothing after the cancelled step ran: not even the clean-up of the custom-field upgrade.
    EXPECT_TRUE(QFile::exists(ListFolder() + "qvn_cust.old"));
}

TEST_F(DatabaseMaintenance, AManualRunClearsWhatUpgradesLeftAndTheAutomaticOneDoesNot)
{
    dm.DBQV.Execute(R"(INSERT INTO "qvn_main" ("Email","CustomFields") VALUES ('ann@example.com','Old'))");
    WriteFile("list/qvn_cust.old", "");
    WriteFile("list/qvn_main.DBK", "backup");
    // Builds real tables in the backup folder, which is what HasUpgradeBackup has to find before
    // the run and miss after it.
    CreateOrAlterAllTables({.Folder = ListFolder() + "UpgradeBackup/"});
    OptimizeChoices choices = Nothing();
    choices.Optimize = true;
    choices.DeleteUpgradeFiles = true;

    // DeleteUpgradeFiles is set for this run too, yet the automatic flag outweighs it and the
    // leftovers stay.
    PerformSelectedOptimizationTasks(choices, true);
    EXPECT_TRUE(QFile::exists(ListFolder() + "qvn_cust.old"));
    EXPECT_TRUE(QFile::exists(ListFolder() + "qvn_main.DBK"));
    EXPECT_TRUE(HasUpgradeBackup());

    PerformSelectedOptimizationTasks(choices, false);
    EXPECT_FALSE(QFile::exists(ListFolder() + "qvn_cust.old"));
    EXPECT_FALSE(QFile::exists(ListFolder() + "qvn_main.DBK"));
    EXPECT_FALSE(HasUpgradeBackup());
    EXPECT_EQ(dm.DBQV.QueryValue(R"(SELECT "CustomFields" FROM "qvn_main")").AsString(), "");
    // Clearing the old custom-field text must not cost the member: the row itself stays.
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "qvn_main")"), 1);
}

}  // namespace
