/*
 * Checks the optimize and list properties dialogs against a real list, covering what they load,
 * show and store. The dialogs are built directly and driven through their widgets, without a modal
 * call. They take their input from shared places, namely the settings ini file, the program
 * settings, the database properties and the statistics table, so each test fills these before it
 * builds or loads the dialog. Results are then read back from the same places.
 */
#include "app/database_maintenance.h"
#include "app/program_settings.h"
#include "database/database_info.h"
#include "foundation/ini_file.h"
#include "foundation/settings_folder.h"
#include "foundation/text.h"
#include "tests/support/list_test.h"
#include "tests/ui/support/window_driver.h"
#include "ui/controls/link_label.h"
#include "ui/database/list_properties_dialog.h"
#include "ui/database/optimize_database_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTest>

using namespace std::chrono_literals;

namespace {

class MaintenanceDialogs : public ListTest {
protected:
    // The dialogs are given no folder of their own, so the shared properties have to point at the
    // list that the base class made.
    MaintenanceDialogs() { SetDatabasePath(gDatabaseProperties(), ListFolder()); }

    static QString Screenshot(const QString& name)
    {
        const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
        return folder.isEmpty() ? QString() : folder + '/' + name;
    }
    // Does nothing unless the screenshot folder is set, because Screenshot then gives an empty
    // name.
    static void Shoot(const WindowDriver& window, const QString& name)
    {
        if (const QString file = Screenshot(name); !file.isEmpty())
            window.SaveScreenshot(file);
    }
    static void ClickLink(TLinkLabel* link) { QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center()); }
};

TEST_F(MaintenanceDialogs, ToggleShowsTheOtherChoicesAndOkStoresThoseShown)
{
    // This section belongs to the automatic choices; the manual ones live in "Optimize_Defaults".
    // UpdateFile has to put the values on disk before LoadSettings looks for them.
    IniFile ini(GetSettingsIniFileName());
    ini.WriteString("Optimize_Settings", "Statistics", "True");
    ini.WriteString("Optimize_Settings", "Statistics_Months", "24");
    ASSERT_TRUE(ini.UpdateFile());
    Instance<TProgramSettings>().AutomatedDBOptimizeLastOptimizeDate = kTestTime - 24h;

    TdlgOptimizeDatabase dialog(false);
    ASSERT_TRUE(dialog.LoadSettings());
    WindowDriver window(dialog);
    EXPECT_EQ(dialog.windowTitle(), "Optimize Database Now");
    EXPECT_EQ(dialog.lblLastUpdated->text(),
              "Last Optimized: " + DateTimeText(DateTextKind::ShortDateTime, 0, u" ", kTestTime - 24h, true));
    EXPECT_TRUE(dialog.lblDatabaseSize->text().startsWith("Database Size: "));
    // The dialog starts with the manual choices, so the "True" stored for the automatic ones does
    // not show until the link is clicked.
    EXPECT_FALSE(dialog.chkStatistics->isChecked());
    EXPECT_FALSE(dialog.spnStatistics->isEnabled());
    Shoot(window, "optimize-database.png");

    ClickLink(dialog.lnkToggle);
    EXPECT_TRUE(dialog.ShowsAutomaticChoices());
    EXPECT_TRUE(dialog.chkStatistics->isChecked());
    EXPECT_TRUE(dialog.spnStatistics->isEnabled());
    EXPECT_EQ(dialog.spnStatistics->value(), 24);
    window.Tick("chkRepair", false);
    window.Tick("chkSendingTasks", false);
    EXPECT_FALSE(dialog.spnSendingTasks->isEnabled());
    window.Click("btnOK");

    // Opened afresh to read what the dialog put on disk, since the earlier object was filled
    // before that.
    const IniFile saved(GetSettingsIniFileName());
    EXPECT_EQ(saved.ReadString("Optimize_Settings", "Repair"), "False");
    EXPECT_EQ(saved.ReadString("Optimize_Settings", "Statistics_Months"), "24");
    // OK stores the set on screen and no other, so the manual section has gained no value.
    EXPECT_FALSE(saved.ValueExists("Optimize_Defaults", "Repair"));
    EXPECT_FALSE(dialog.Choices().Repair);
}

TEST_F(MaintenanceDialogs, UpgradeBackupsAreOfferedOnlyInTheManualDialogWhenThereAreSome)
{
    // Builds a new dialog each time, so that a backup made between two calls is noticed. It asks
    // isHidden and not isVisible because the dialog itself is never shown here, and a child of an
    // unshown window is not visible in either case.
    const auto offered = [](bool automatic) {
        TdlgOptimizeDatabase dialog(automatic);
        EXPECT_TRUE(dialog.LoadSettings());
        return !dialog.chkDeleteUpgradeFiles->isHidden();
    };
    EXPECT_FALSE(offered(false));
    // Tables in this subfolder are what counts as an upgrade backup.
    CreateOrAlterAllTables({.Folder = ListFolder() + "UpgradeBackup/"});
    EXPECT_TRUE(offered(false));
    EXPECT_FALSE(offered(true));

    TdlgOptimizeDatabase automatic(true);
    ASSERT_TRUE(automatic.LoadSettings());
    EXPECT_EQ(automatic.windowTitle(), "Automatic Optimization Settings");
    WindowDriver window(automatic);
    ClickLink(automatic.lnkSelectAll);
    EXPECT_TRUE(automatic.chkUpdateCounts->isChecked() && automatic.chkErrors->isChecked());
    ClickLink(automatic.lnkDeselectAll);
    // Fails if either box is still ticked, so both must have been cleared.
    EXPECT_FALSE(automatic.chkOptimize->isChecked() || automatic.chkSendingLogs->isChecked());
    window.Cancel();
}

TEST_F(MaintenanceDialogs, PropertiesShowTheListAndRefuseAnEmptyName)
{
    TDatabaseProperties& properties = gDatabaseProperties();
    properties.DatabaseName = "Garden Club News";
    properties.UniqueRecords = 12480;
    properties.Groups = 7;
    properties.CreateDate = DateTime(2021, 4, 17);
    // Writes sixty days, counting back from the test's day, with two rows a day told apart by
    // their group.
    for (int day = 0; day < 60; ++day) {
        const DateTime date = (kTestTime - std::chrono::days(day)).StartOfDay();
        // The total falls by 4 for each day back, from 12480 on day 0 to 12244 on day 59.
        dm.DBQV.Execute(R"(INSERT INTO "qvn_stat" ("Date","Group","Subscribes","Unsubscribes","UniqueRecordTotal"))"
                        R"( VALUES (?,-1,?,?,?))",
                        {date, 5 + day % 7, day % 3, 12480 - day * 4});
        // The record total is 12000 on days 0, 10, 20, 30, 40 and 50 and zero on the others. That
        // makes six sendings, or 72,000 messages, which the summary's last line must show; the
        // period chosen at the start therefore has to cover all six.
        dm.DBQV.Execute(R"(INSERT INTO "qvn_stat" ("Date","Group","Subscribes","Bounces","DBRecordTotal"))"
                        R"( VALUES (?,-99,?,?,?))",
                        {date, day % 4, day % 5, day % 10 == 0 ? 12000 : 0});
    }

    TdlgDBProperties dialog;
    WindowDriver window(dialog);
    EXPECT_EQ(window.Find<QLineEdit>("edtDBName").text(), "Garden Club News");
    EXPECT_EQ(window.Find<QLineEdit>("edtMembers").text(), "12,480");
    EXPECT_EQ(window.Find<QLineEdit>("edtGroups").text(), "7");
    EXPECT_TRUE(window.Find<QLineEdit>("edtDBSize").text().contains("files)"));
    const QListWidget& summary = *dialog.memStatistics;
    ASSERT_GT(summary.count(), 3);
    EXPECT_TRUE(summary.item(0)->text().startsWith("Period:|"));
    EXPECT_EQ(summary.item(summary.count() - 1)->text(), "Messages Sent:|" + FormatThousands(12000 * 6));
    Shoot(window, "list-properties.png");

    window.Pick("cmbStatistics", "All time");
    // The totals inserted above never go below 12,244, so this 0 is not one of them.
    EXPECT_TRUE(summary.item(2)->text().startsWith("Min Membership:|0 on "));

    window.Type("edtDBName", "   ");
    prompts.Expect("You have not specified a name for your mailing list database.");
    window.Click("btnOK");
    EXPECT_TRUE(dialog.isVisible());
    // The blanks around the name are trimmed before it is stored, as the last check shows.
    window.Type("edtDBName", "  Garden Club  ");
    window.Click("btnOK");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(properties.DatabaseName, "Garden Club");
}

}  // namespace
