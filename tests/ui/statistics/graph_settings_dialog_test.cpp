/*
 * Checks the graph settings dialog from its single controls up to the command that runs it. The
 * first two tests pass values through the setters and getters of a dialog that they never show.
 * The last one calls EditHomeGraphSettings, which comes back only when the dialog is closed, so
 * the ExpectedDialog script that types and closes has to exist before the call.
 */
#include "foundation/settings/chart_settings.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/color_combo_box.h"
#include "ui/controls/spin_edit.h"
#include "ui/main/graph_action_handlers.h"
#include "ui/statistics/graph_settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>

namespace {

class GraphSettingsDialogTest : public ProgramTest {};

TEST_F(GraphSettingsDialogTest, RecentActivityIsFoldedToTheDaysOffered)
{
    TdlgGraphSettings dialog;
    // 1, 7, 14 and 30 come back as they were stored. 3, 0 and 90 match no entry, show as seven
    // days and are read back as 7.
    const struct {
        int stored;
        const char* shown;
        int saved;
    } cases[] = {{1, "Today", 1},          {3, "Last 7 days", 7}, {7, "Last 7 days", 7}, {14, "Last 14 days", 14},
                 {30, "Last 30 days", 30}, {0, "Last 7 days", 7}, {90, "Last 7 days", 7}};
    for (const auto& [stored, shown, saved] : cases) {
        // One dialog serves all cases, so a choice must also replace the one before it: 0 follows
        // 30 and has to bring back the seven days.
        dialog.SetRecentActivityDays(stored);
        EXPECT_EQ(dialog.findChild<QComboBox*>("cmbRecentActivity")->currentText(), shown) << stored;
        EXPECT_EQ(dialog.GetRecentActivityDays(), saved) << stored;
    }
}

TEST_F(GraphSettingsDialogTest, TheSettingsGoThroughTheControlsAndBack)
{
    // The two colours differ so that a mix-up of the bars would be noticed, and the minimum is
    // negative so that a lost sign would be.
    const TChartSettings settings{.BarColor1 = QColor(0, 128, 0),
                                  .BarColor2 = QColor(255, 0, 255),
                                  .MinYValue = -3000,
                                  .Style = 2,
                                  .WeekCount = 104,
                                  .UniqueOnly = false,
                                  .TimeScale = 3};
    TdlgGraphSettings dialog;
    dialog.SetSettings(settings);
    const TChartSettings back = dialog.GetSettings();
    EXPECT_EQ(back.BarColor1, settings.BarColor1);
    EXPECT_EQ(back.BarColor2, settings.BarColor2);
    EXPECT_EQ(back.MinYValue, -3000);
    EXPECT_EQ(back.Style, 2);
    EXPECT_EQ(back.WeekCount, 104);
    EXPECT_FALSE(back.UniqueOnly);
    EXPECT_EQ(back.TimeScale, 3);

    // The week count keeps to 10 to 520; the minimum value takes any number.
    auto& weeks = static_cast<TVtSpinEdit&>(*dialog.findChild<QSpinBox*>("spnWeekCount"));
    // The spin boxes are looked up by their Qt base class and cast without a check, so both must
    // be built as TVtSpinEdit.
    auto& minimum = static_cast<TVtSpinEdit&>(*dialog.findChild<QSpinBox*>("spnMinY"));
    for (const auto& [typed, kept] : {std::pair{3, 10}, std::pair{9999, 520}, std::pair{52, 52}}) {
        weeks.SetValue(typed);
        EXPECT_EQ(dialog.GetSettings().WeekCount, kept) << typed;
    }
    for (int value : {-250000, 0, 1234567}) {
        minimum.SetValue(value);
        EXPECT_EQ(dialog.GetSettings().MinYValue, value);
    }
}

TEST_F(GraphSettingsDialogTest, TheHomeGraphCommandKeepsWhatOKGives)
{
    // Differs from the 78 typed below, so that the stored value is seen to change.
    Instance<TActivityCharts>().SendingChart.WeekCount = 26;
    // The argument true of the command picks the sending graph, hence the title, caption and
    // heading expected here and SendingChart as the place of the result.
    const ExpectedDialog script([this](WindowDriver& dialog) {
        EXPECT_EQ(dialog.Window().windowTitle(), "Sending Graph Settings");
        EXPECT_EQ(dialog.Find<QCheckBox>("chkUniqueUsers").text(), "Exclude Automated Messages");
        EXPECT_EQ(dialog.Find<QLabel>("lblActivityHeading").text(), "Recent Sending Activity");
        dialog.Type("spnWeekCount", "78");
        dialog.Pick("cmbRecentActivity", "Last 30 days");
        dialog.Pick("cmbStyle", "Standard 2D");
        SaveScreenshot(dialog.Window(), qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + "/graph-settings.png");
        dialog.Accept();
    });
    EXPECT_TRUE(EditHomeGraphSettings(true));
    EXPECT_EQ(Instance<TActivityCharts>().SendingChart.WeekCount, 78);
    // "Standard 2D" is the entry for style 0.
    EXPECT_EQ(Instance<TActivityCharts>().SendingChart.Style, 0);
    // 300 lies within the permitted weeks, so only the cancelling can explain that 78 is still
    // stored afterwards.
    const ExpectedDialog cancelled([](WindowDriver& dialog) {
        dialog.Type("spnWeekCount", "300");
        dialog.Cancel();
    });
    EXPECT_FALSE(EditHomeGraphSettings(true));
    EXPECT_EQ(Instance<TActivityCharts>().SendingChart.WeekCount, 78);
}

}  // namespace
