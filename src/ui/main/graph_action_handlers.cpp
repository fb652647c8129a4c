/*
 * Carries out the two commands on the home page's chart: editing its settings and printing it. One
 * setting, SendingGraphInInfoMode, tells both commands whether the chart stands for sending or for
 * membership. Editing works on a copy of the chosen chart's values, which goes back to the shared
 * settings only on OK; the home page is then updated from them.
 */
#include "ui/main/graph_action_handlers.h"

#include "app/program_settings.h"
#include "app/program_start.h"
#include "database/database_info.h"
#include "foundation/format.h"
#include "platform/program_state.h"
#include "ui/controls/chart_view.h"
#include "ui/main/home_page.h"
#include "ui/main/main_window.h"
#include "ui/statistics/graph_settings_dialog.h"

#include <QApplication>
#include <QWidget>

// Returns copies of the stored values, so changes in the dialog do not touch the shared settings
// until EditHomeGraphSettings writes them back.
GraphSettingsRequest HomeGraphSettingsRequest(bool sendingGraph)
{
    const TActivityCharts& charts = Instance<TActivityCharts>();
    const TProgramSettings& settings = Instance<TProgramSettings>();
    if (sendingGraph)
        return {.Caption = "Sending Graph Settings",
                .StyleHeading = "Sending Graph Style",
                .SettingsHeading = "Sending Graph Settings",
                .UniqueCaption = "Exclude Automated Messages",
                .UniqueHint = "Whether Acknowledgement, Double Opt-in and Welcome messages are included in the graph",
                .ActivityHeading = "Recent Sending Activity",
                .Settings = charts.SendingChart,
                .RecentActivityDays = settings.SendingChartRecentActivityDays};
    return {.Caption = "Membership Graph Settings",
            .StyleHeading = "Membership Graph Style",
            .SettingsHeading = "Membership Graph Settings",
            .UniqueCaption = "Unique Members Only",
            .UniqueHint = "Even if a member belongs to multiple groups they will only be counted once",
            .ActivityHeading = "Recent Membership Activity",
            .Settings = charts.MainChart,
            .RecentActivityDays = settings.MainChartRecentActivityDays};
}

bool EditHomeGraphSettings(bool sendingGraph)
{
    GraphSettingsRequest request = HomeGraphSettingsRequest(sendingGraph);
    {
        // The block ends the bracket as soon as the dialog is done, on Cancel as well as on OK,
        // before the settings are written.
        const DialogBracket bracket;
        if (!EditGraphSettings(request, QApplication::activeWindow()))
            return false;
    }
    TActivityCharts& charts = Instance<TActivityCharts>();
    TProgramSettings& settings = Instance<TProgramSettings>();
    (sendingGraph ? charts.SendingChart : charts.MainChart) = request.Settings;
    (sendingGraph ? settings.SendingChartRecentActivityDays : settings.MainChartRecentActivityDays) =
        request.RecentActivityDays;
    // The caller redraws on this result; on Cancel nothing was written, so there is nothing to
    // redraw.
    return true;
}

QString HomeGraphPrintTitle(bool sendingGraph, const QString& listName)
{
    return Format(sendingGraph ? "Message Sending for %s" : "Membership of %s", listName);
}

GraphActions::GraphActions(MainWindow& window) : m_window(window) {}
GraphActions::~GraphActions() = default;

void GraphActions::Build() {}

bool GraphActions::Available(const QString& actionName) const
{
    // Printing is the one command that needs a chart to exist; any other name is answered with
    // true.
    if (actionName == "actPrintGraph")
        return HomeChart() != nullptr;
    return true;
}

ChartView* GraphActions::HomeChart() const
{
    // The chart is looked up by type and object name at each call and not kept, so it may appear
    // later than this part. Renaming the widget would make printing unavailable without an error.
    QWidget* page = m_window.Home().Widget();
    return page ? page->findChild<ChartView*>("chtMain") : nullptr;
}

void GraphActions::PrintGraph()
{
    // Checked again here, because the command can be called without asking Available first.
    if (ChartView* chart = HomeChart())
        chart->Print(HomeGraphPrintTitle(Instance<TProgramSettings>().SendingGraphInInfoMode,
                                         gDatabaseProperties().DatabaseName));
}

void GraphActions::MainGraphSettings()
{
    if (EditHomeGraphSettings(Instance<TProgramSettings>().SendingGraphInInfoMode))
        m_window.Home().UpdateInfoDisplay();
}
