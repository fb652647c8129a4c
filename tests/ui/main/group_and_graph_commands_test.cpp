#include "app/program_settings.h"
#include "foundation/errors.h"
#include "foundation/settings/database_settings.h"
#include "members/group_editing.h"
#include "tests/support/list_hosts.h"
#include "tests/support/list_test.h"
#include "tests/ui/support/window_test.h"
#include "ui/main/graph_action_handlers.h"
#include "ui/main/group_action_handlers.h"
#include "ui/main/main_window.h"

#include <QCheckBox>
#include <QComboBox>

namespace {

class GroupCommandsTest : public ListTest {
protected:
    GroupCommandsTest()
    {
        UseListHosts();
    }
};

TEST_F(GroupCommandsTest, TheHierarchyIsExportedToATextFileWithSubGroupsIndented)
{
    Instance<TDatabaseSettings>().AllowSubGroups = true;
    CreateGroup({.Name = "News"});
    CreateGroup({.Name = "Local"});
    CreateGroup({.Name = "Sport"});
    ASSERT_TRUE(SetGroupParentByName("Local", "News"));

    prompts.ExpectChoice("Export Group Hierarchy", Path("groups"));
    ASSERT_TRUE(ExportGroupHierarchy());
    const QStringList lines = QString::fromUtf8(ReadFile(Path("groups.txt"))).split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains("  + Local")) << lines.join('|').toStdString();
    EXPECT_EQ(lines.indexOf("  + Local"), lines.indexOf("News") + 1);
    EXPECT_TRUE(lines.contains("Sport"));

    prompts.ExpectChoice("Export Group Hierarchy", Path("groups.txt"));
    prompts.Expect("groups.txt", Answer::No);
    EXPECT_FALSE(ExportGroupHierarchy());
    prompts.ExpectChoice("Export Group Hierarchy", std::nullopt);
    EXPECT_FALSE(ExportGroupHierarchy());
}

TEST_F(GroupCommandsTest, AGroupCommandWithoutASelectionSaysWhatWasNotSelected)
{
    MainWindow window;
    GroupActions& commands = window.GroupCommands();
    EXPECT_TRUE(commands.Available("actNewGroup"));
    // No group of the tree is selected, and no dialog opens.
    prompts.Expect("You have not selected a group");
    commands.EditGroup();
}

class GraphCommandsTest : public ProgramTest {
protected:
    TActivityCharts& charts = Instance<TActivityCharts>();
    TProgramSettings& settings = Instance<TProgramSettings>();
};

TEST_F(GraphCommandsTest, TheSettingsDialogEditsTheGraphThatTheHomePageShows)
{
    const struct {
        bool sending;
        bool ok;
        const char* caption;
        const char* unique;
    } cases[] = {{true, true, "Sending Graph Settings", "Exclude Automated Messages"},
                 {false, true, "Membership Graph Settings", "Unique Members Only"},
                 {false, false, "Membership Graph Settings", "Unique Members Only"}};
    for (const auto& [sending, ok, caption, unique] : cases) {
        charts = {};
        settings = {};
        const ExpectedDialog script([&, ok = ok, caption = caption, unique = unique](WindowDriver& dialog) {
            EXPECT_EQ(dialog.Window().windowTitle(), caption);
            EXPECT_EQ(dialog.Find<QCheckBox>("chkUniqueUsers").text(), unique);
            EXPECT_EQ(dialog.Find<QComboBox>("cmbRecentActivity").currentText(), "Last 7 days");
            dialog.Type("spnWeekCount", "12");
            dialog.Pick("cmbRecentActivity", "Last 30 days");
            if (ok)
                dialog.Accept();
            else
                dialog.Cancel();
        });
        EXPECT_EQ(EditHomeGraphSettings(sending), ok);
        EXPECT_EQ(script.Handled(), 1);
        const TChartSettings& edited = sending ? charts.SendingChart : charts.MainChart;
        const TChartSettings& other = sending ? charts.MainChart : charts.SendingChart;
        EXPECT_EQ(edited.WeekCount, ok ? 12 : 52) << caption;
        EXPECT_EQ(other.WeekCount, 52);
        EXPECT_EQ(sending ? settings.SendingChartRecentActivityDays : settings.MainChartRecentActivityDays,
                  ok ? 30 : 7);
        EXPECT_EQ(sending ? settings.MainChartRecentActivityDays : settings.SendingChartRecentActivityDays, 7);
    }
    EXPECT_EQ(HomeGraphPrintTitle(true, "News"), "Message Sending for News");
    EXPECT_EQ(HomeGraphPrintTitle(false, "News"), "Membership of News");
}

}  // namespace
