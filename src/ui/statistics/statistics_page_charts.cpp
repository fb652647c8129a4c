/*
 * Draws the charts of the statistics page, carries out the chart commands, and lets the main
 * window reach the page through the StatisticsPage interface. A command first writes
 * TStatsChartSettings, then reapplies the look, shows or hides one series, or has the pages drawn
 * again where the data itself changes. The drawing methods mark their tab in Drawn, clear the old
 * series, and fill new ones from the settings and m_chartEndDate. The order in which they add
 * series matters, because the toggles address series by position. StatisticsWindowPage at the end
 * forwards the interface calls and ignores them while there is no page.
 */
#include "database/data_module.h"
#include "database/database_info.h"
#include "database/member_field_catalogue.h"
#include "foundation/debug_log.h"
#include "foundation/hourglass.h"
#include "foundation/prompts.h"
#include "foundation/settings/chart_settings.h"
#include "members/group_cloud.h"
#include "members/group_names.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "ui/controls/chart_view.h"
#include "ui/controls/data_grid.h"
#include "ui/controls/grid_helpers.h"
#include "ui/editor/html_control.h"
#include "ui/main/action_catalogue.h"
#include "ui/main/embedded_pages.h"
#include "ui/main/main_window.h"
#include "ui/statistics/statistics_page.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

TStatsChartSettings& Charts()
{
    return Instance<TStatsChartSettings>();
}

StatisticsPeriod Period()
{
    // Caps only the upper end, so a stored value beyond the last period still gives a usable one:
    // 9 reads as 4.
    return static_cast<StatisticsPeriod>(std::min<int>(Charts().StatsChartsTimeScale, 4));
}

ChartStyle Style()
{
    return static_cast<ChartStyle>(std::min<int>(Charts().StatsChartsStyle, 2));
}

}  // namespace

// The chart commands

DateTime TfraStatistics::GetChartStartDate() const
{
    // The start is never stored, only counted back from the end, so moving m_chartEndDate moves
    // the whole window. With a window of 30 days, an end on 31 March gives a start on 1 March.
    return m_chartEndDate.AddDays(-ChartWindowDays(Period()));
}

void TfraStatistics::PullChartEndBack()
{
    // An end in the past stays as it is; one in the future becomes the present moment. The drawing
    // methods with a time axis call this before GetChartStartDate, as the start depends on the
    // end.
    if (m_chartEndDate > Now())
        m_chartEndDate = Now();
}

// Moves the date and leaves the drawing to the timer. Starting a QTimer that already runs begins
// its wait again, so each further click puts the drawing off. A date past the present is pulled
// back when the chart is drawn.
void TfraStatistics::ShiftChartPeriod(bool forward)
{
    m_chartEndDate = ShiftChartEnd(m_chartEndDate, Period(), forward);
    // Clicks in quick succession are drawn once.
    tmrUpdateCharts->start();
}

void TfraStatistics::SetTimeScale(int scale)
{
    // The clamp has to come before the narrowing: -1 becomes 0 here, while a bare cast to quint8
    // would make it 255, which Period() reads as 4.
    Charts().StatsChartsTimeScale = static_cast<quint8>(std::clamp(scale, 0, 4));
    // Another time scale means other points and another start date, so reapplying the look would
    // not be enough.
    InvalidatePages(false);
}

void TfraStatistics::SetChartStyle(int style)
{
    Charts().StatsChartsStyle = static_cast<quint8>(std::clamp(style, 0, 2));
    // ApplyChartLook does not set the style of chtMembership, because AddMembershipLine chooses
    // it. With one line or none the style follows the setting, so the tab goes through
    // ComboChanged. With several lines it is fixed at Standard2D, and the new setting makes no
    // difference.
    if (chtMembership->SeriesCount() <= 1)
        ComboChanged(StatisticsTab::Membership);
    ApplyChartLook();
    UpdateActions();
}

void TfraStatistics::ToggleRotateLabels()
{
    // The setting has to change first, since ApplyChartLook takes nothing as an argument and reads
    // everything from the settings.
    Charts().StatsChartsVerticalLabels = !Charts().StatsChartsVerticalLabels;
    ApplyChartLook();
    UpdateActions();
}

void TfraStatistics::ToggleStackColumns()
{
    Charts().StatsChartsStackColumns = !Charts().StatsChartsStackColumns;
    ApplyChartLook();
    UpdateActions();
}

void TfraStatistics::ToggleLegend()
{
    Charts().StatsChartsShowLegends = !Charts().StatsChartsShowLegends;
    ApplyChartLook();
    UpdateActions();
}

void TfraStatistics::ToggleShowBounces()
{
    TStatsChartSettings& charts = Charts();
    // One command serves two settings: on the activity graph it switches the bounce removals, on
    // every other tab the undeliverable messages of the sending chart.
    if (ActiveTab() == StatisticsTab::ActivityGraph) {
        charts.StatsChartsShowBounces = !charts.StatsChartsShowBounces;
        // Position 2 is the third series that DrawActivityChart adds. A chart that was not drawn
        // yet has no such series; it picks the setting up when it is drawn.
        if (chtActivity->SeriesCount() > 2)
            chtActivity->SetSeriesVisible(2, charts.StatsChartsShowBounces);
    } else {
        charts.StatsChartsShowSendBounces = !charts.StatsChartsShowSendBounces;
        // Position 4 is the fifth series of DrawSendingChart, "Undeliverable".
        if (chtSending->SeriesCount() > 4)
            chtSending->SetSeriesVisible(4, charts.StatsChartsShowSendBounces);
    }
    UpdateActions();
}

void TfraStatistics::ToggleShowDeletes()
{
    TStatsChartSettings& charts = Charts();
    charts.StatsChartsShowAdminDeletes = !charts.StatsChartsShowAdminDeletes;
    // Position 3 is "Deletes" in DrawActivityChart. The points are loaded even while the series is
    // hidden, so showing it needs no new query.
    if (chtActivity->SeriesCount() > 3)
        chtActivity->SetSeriesVisible(3, charts.StatsChartsShowAdminDeletes);
    UpdateActions();
}

void TfraStatistics::ToggleShowResponses()
{
    TStatsChartSettings& charts = Charts();
    charts.StatsChartsShowSendResponses = !charts.StatsChartsShowSendResponses;
    // Position 3 is "Responses" here, as DrawSendingChart adds it fourth. Reordering the AddSeries
    // calls there would make this switch another series.
    if (chtSending->SeriesCount() > 3)
        chtSending->SetSeriesVisible(3, charts.StatsChartsShowSendResponses);
    UpdateActions();
}

/// The style, stacking, label angle and legends of every chart, from the settings.
void TfraStatistics::ApplyChartLook()
{
    const TStatsChartSettings& charts = Charts();
    // chtMembership is missing on purpose from this list: its style depends on how many lines it
    // shows, and AddMembershipLine sets it.
    for (ChartView* chart : {chtActivity, chtSending, chtMemberDetailBar, chtGroupPie, chtMemberDetailPie})
        chart->SetStyle(Style());
    for (ChartView* chart : {chtActivity, chtSending})
        chart->SetStacked(charts.StatsChartsStackColumns);
    for (ChartView* chart : {chtActivity, chtMembership, chtSending, chtMemberDetailBar})
        chart->SetLabelsVertical(charts.StatsChartsVerticalLabels);
    for (ChartView* chart : {chtGroupPie, chtActivity, chtMembership, chtSending})
        chart->SetLegendVisible(charts.StatsChartsShowLegends);
    // Slice labels and legend replace each other on the group pie, so the slices stay named
    // whichever way the setting stands.
    chtGroupPie->SetSliceLabelsVisible(!charts.StatsChartsShowLegends);
    // The member detail charts do not follow the legend setting: the pie always carries slice
    // labels, and neither chart has a legend.
    chtMemberDetailPie->SetLegendVisible(false);
    chtMemberDetailPie->SetSliceLabelsVisible(true);
    chtMemberDetailBar->SetLegendVisible(false);
}

// The charts

void TfraStatistics::DrawGroupPie()
{
    // Marked before the work begins, so the tab counts as drawn even when the query below throws
    // and is only logged.
    Drawn(StatisticsTab::GroupPie) = true;
    const auto hourglass = ShowHourglass();
    // The guard and the hourglass are locals, so they last until the method returns, also when an
    // exception is caught below.
    const ChartUpdate update(*chtGroupPie);
    chtGroupPie->SetTitle("Membership of " + cmbGroupPieGroups->currentText());
    chtGroupPie->ClearSeries();
    const int series = chtGroupPie->AddSeries(ChartKind::Pie, "Members");
    try {
        // The position in the combo box is the GroupPieDisplay value itself, so the entries have
        // to keep the order of that enumeration. With nothing selected currentIndex() is -1, and
        // max turns that into the first display.
        const QList<GroupPieSlice> slices =
            GroupPieSlices(static_cast<GroupPieDisplay>(std::max(0, cmbGroupPieGroups->currentIndex())),
                           GroupsByMembers(), gDatabaseProperties().DBRecords, m_otherGroupsThreshold);
        for (const GroupPieSlice& slice : slices)
            chtGroupPie->AddPoint(series, slice.Label, double(slice.Value));
    } catch (const std::exception& error) {
        // A failure goes to the log without a prompt. GroupPieSlices runs before the first point
        // is added, so if it throws, the pie stays empty rather than half filled.
        AddToDebugLog("DrawGroupPie", "ERROR: %s", error);
    }
}

void TfraStatistics::DrawActivityChart()
{
    Drawn(StatisticsTab::ActivityGraph) = true;
    // Must precede the query further down, which takes both its start and its end from
    // m_chartEndDate.
    PullChartEndBack();
    const auto hourglass = ShowHourglass();
    const TStatsChartSettings& charts = Charts();
    const QString group = cmbActivityGroups->currentText();
    const bool all = IsAllGroupsName(group);
    ChartView& chart = *chtActivity;
    const ChartUpdate update(chart);
    chart.SetTitle(all ? QString("Activity for All Groups") : "Group Activity for " + group);
    chart.ClearSeries();
    // The order of these four calls is a contract with ToggleShowBounces and ToggleShowDeletes,
    // which use the positions 2 and 3.
    const int subscribes = chart.AddSeries(ChartKind::Bar, "Subscribes", QColor(0x17, 0xA2, 0x00));
    const int unsubscribes = chart.AddSeries(ChartKind::Bar, "Unsubscribes", QColor(0xFF, 0x8C, 0x00));
    const int bounces = chart.AddSeries(ChartKind::Bar, "Bounce Removals", QColor(0xD6, 0x28, 0x28));
    const int deletes = chart.AddSeries(ChartKind::Bar, "Deletes", QColor(0x70, 0x70, 0x90));
    chart.SetAxisMinimum(0.0);
    // The group number -1 asks for the totals of all groups; otherwise the name in the combo box
    // is looked up.
    for (const ChartPoint& point :
         ActivityChartPoints(all ? -1 : GetGroupIDByName(group), Period(), GetChartStartDate(), m_chartEndDate)) {
        chart.AddPoint(subscribes, point.Label, point.Values.value(0));
        chart.AddPoint(unsubscribes, point.Label, point.Values.value(1));
        chart.AddPoint(bounces, point.Label, point.Values.value(2));
        chart.AddPoint(deletes, point.Label, point.Values.value(3));
    }
    // Hidden series have received their points too, so the toggles only switch visibility later.
    chart.SetSeriesVisible(bounces, charts.StatsChartsShowBounces);
    chart.SetSeriesVisible(deletes, charts.StatsChartsShowAdminDeletes);
    ApplyChartLook();
}

void TfraStatistics::DrawSendingChart()
{
    Drawn(StatisticsTab::MessageSending) = true;
    PullChartEndBack();
    const auto hourglass = ShowHourglass();
    const TStatsChartSettings& charts = Charts();
    ChartView& chart = *chtSending;
    const ChartUpdate update(chart);
    chart.SetTitle("Message Sending");
    chart.ClearSeries();
    // The sending totals keep their counters in the places of the membership counters.
    const int admin = chart.AddSeries(ChartKind::Bar, "Admin Messages", QColor(0x00, 0x9D, 0x4F));
    // The series order sets the positions that the toggles use, and it differs from the order of
    // the counters read below.
    const int members = chart.AddSeries(ChartKind::Bar, "Members Messages", QColor(0x48, 0x48, 0xFF));
    const int automated = chart.AddSeries(ChartKind::Bar, "Automated Messages", QColor(0xF2, 0x8E, 0x08));
    const int responses = chart.AddSeries(ChartKind::Bar, "Responses", QColor(0x9B, 0x59, 0xB6));
    const int bounces = chart.AddSeries(ChartKind::Bar, "Undeliverable", QColor(0xD6, 0x28, 0x28));
    chart.SetAxisMinimum(0.0);
    // The sending totals come from the same query as the group activity, under the group number
    // -99.
    for (const ChartPoint& point : ActivityChartPoints(-99, Period(), GetChartStartDate(), m_chartEndDate)) {
        chart.AddPoint(admin, point.Label, point.Values.value(0));
        chart.AddPoint(members, point.Label, point.Values.value(1));
        // Series and counter positions part ways here: the automated messages are the third series
        // but the fifth counter, and the undeliverable ones the fifth series but the third
        // counter.
        chart.AddPoint(automated, point.Label, point.Values.value(4));
        chart.AddPoint(responses, point.Label, point.Values.value(3));
        chart.AddPoint(bounces, point.Label, point.Values.value(2));
    }
    chart.SetSeriesVisible(bounces, charts.StatsChartsShowSendBounces);
    chart.SetSeriesVisible(responses, charts.StatsChartsShowSendResponses);
    ApplyChartLook();
}

// Adds one line for the current window. DrawMembershipChart calls it once for a single group or
// for the total, and once per group, with flat set, when it compares several; it has cleared the
// old series by then.
void TfraStatistics::AddMembershipLine(int groupId, const QString& name, bool flat)
{
    ChartView& chart = *chtMembership;
    const int series = chart.AddSeries(ChartKind::Line, name);
    const MembershipChart points =
        MembershipChartPoints({.GroupID = groupId,
                               .Period = Period(),
                               .Start = GetChartStartDate(),
                               .End = m_chartEndDate,
                               .DistinctMembers = Instance<TActivityCharts>().MainChart.UniqueOnly});
    for (const ChartPoint& point : points.Points)
        chart.AddPoint(series, point.Label, point.Values.value(0));
    // Several lines share one standard look, so that none stands out.
    chart.SetStyle(flat ? ChartStyle::Standard2D : Style());
    chart.SetAxisMinimum({});
}

void TfraStatistics::DrawMembershipChart()
{
    Drawn(StatisticsTab::Membership) = true;
    {
        // Without the blocker, setCurrentIndex would send the combo box's change signals in the
        // middle of this drawing. The block ends the silence before the rest of the method runs.
        const QSignalBlocker blocker(cmbMembershipDisplay);
        // Entries 3 and 4 and an empty selection have no chart of their own and fall back to the
        // first entry: 4 becomes 0, while 5 stays 5.
        if (const int index = cmbMembershipDisplay->currentIndex(); index == 3 || index == 4 || index < 0)
            cmbMembershipDisplay->setCurrentIndex(0);
    }
    PullChartEndBack();
    const auto hourglass = ShowHourglass();
    // Read only after the correction above, so that the entry, the title and the lines agree.
    const int entry = cmbMembershipDisplay->currentIndex();
    const QString text = cmbMembershipDisplay->currentText().trimmed();
    ChartView& chart = *chtMembership;
    const ChartUpdate update(chart);
    chart.SetTitle(text.isEmpty() ? QString("Group Subscription by Date")
                                  : QString("Membership of %1 by Date").arg(text));
    chart.ClearSeries();
    // Set here one by one, since this method does not call ApplyChartLook; the style follows with
    // each line.
    chart.SetLabelsVertical(Charts().StatsChartsVerticalLabels);
    chart.SetLegendVisible(Charts().StatsChartsShowLegends);
    try {
        // After the correction, entries 1 and 2 draw a line for each group they stand for, entries
        // from 5 on are single groups found by their text, and what remains is 0, the total under
        // group number -1.
        if (entry == 1 || entry == 2) {
            for (const GroupMembers& group : MembershipChartGroups(entry, GroupsByMembers()))
                AddMembershipLine(group.ID, group.Name, true);
        } else if (entry >= 5) {
            const QString name = cmbMembershipDisplay->currentText().trimmed();
            AddMembershipLine(GetGroupIDByName(name), name, false);
        } else {
            AddMembershipLine(-1, "ALL GROUPS", false);
        }
    } catch (const std::exception& error) {
        AddToDebugLog("DrawMembershipChart", "ERROR: %s", error);
    }
}

void TfraStatistics::DrawMemberDetail()
{
    Drawn(StatisticsTab::MemberDetail) = true;
    const auto hourglass = ShowHourglass();
    const ChartUpdate pieUpdate(*chtMemberDetailPie);
    const ChartUpdate barUpdate(*chtMemberDetailBar);
    // Sets the look before any early return, so that even an emptied chart follows the settings.
    ApplyChartLook();
    lbxMemberDetail->clear();
    chtMemberDetailBar->ClearSeries();
    chtMemberDetailPie->ClearSeries();
    const int type = cmbMemberDetailType->currentIndex();
    const int limit = GetMemberDetailLimit(type);
    const bool pie = MemberDetailIsPie(type);
    // At most one of the two charts is visible; a limit of 0 or less hides both.
    chtMemberDetailPie->setVisible(limit > 0 && pie);
    chtMemberDetailBar->setVisible(limit > 0 && !pie);
    const QString label = cmbMemberDetailField->currentText();
    // The list and both charts are empty by now, so returning here leaves nothing of the former
    // field on the page.
    if (label.isEmpty() || limit <= 0)
        return;
    try {
        const MemberDetail detail = BuildMemberDetail(label, limit);
        for (ChartView* chart : {chtMemberDetailPie, chtMemberDetailBar})
            chart->SetTitle(detail.Title);
        // The list holds encoded lines: the title starts with a caret, and each item joins value,
        // count and colour with tildes. The value Oslo with 12 members in pure red becomes
        // "Oslo~12~#ff0000".
        lbxMemberDetail->addItem("^" + detail.Title);
        // Both charts are filled, although only one of them is shown.
        const int bar = chtMemberDetailBar->AddSeries(ChartKind::Bar, label);
        const int slices = chtMemberDetailPie->AddSeries(ChartKind::Pie, label);
        for (const MemberDetailItem& item : detail.Items) {
            const QString shown = GetFieldDisplayValue(detail.FieldName, item.Value);
            // A value without a display form is labelled with the raw value, so no bar goes
            // unnamed.
            chtMemberDetailBar->AddPoint(bar, shown.isEmpty() ? item.Value : shown, double(item.Count), item.Colour);
            auto* line =
                new QListWidgetItem(QStringList{item.Value, QString::number(item.Count), item.Colour.name()}.join('~'));
            // Keeps the field name with the line, as the encoded text carries only the value.
            line->setData(Qt::UserRole, detail.FieldName);
            lbxMemberDetail->addItem(line);
        }
        // The pie takes the items in reverse order. The counter has to be signed: for an empty
        // list it starts at -1 and the loop never runs.
        for (qsizetype n = detail.Items.size() - 1; n >= 0; --n) {
            const MemberDetailItem& item = detail.Items[n];
            const QString shown = GetFieldDisplayValue(detail.FieldName, item.Value);
            chtMemberDetailPie->AddPoint(slices, shown.isEmpty() ? item.Value : shown, double(item.Count), item.Colour);
        }
    } catch (const std::exception& error) {
        // Hides both charts, so a partly filled one does not stand behind the error message.
        chtMemberDetailPie->hide();
        chtMemberDetailBar->hide();
        ShowError("An error was encountered creating your graph: " + QString::fromUtf8(error.what()));
    }
}

void TfraStatistics::ShowGroupCloud()
{
    Drawn(StatisticsTab::GroupCloud) = true;
    const QString fileName = GroupCloudFileName();
    // Without a fresh page file nothing is loaded, and the view, if there is one, keeps what it
    // showed.
    if (!CreateGroupCloudPage(fileName, true))
        return;
    // The view is made once, on the first success, and belongs to pnlGroupCloud; later calls only
    // load the file again.
    if (!webGroupCloud) {
        webGroupCloud = new HtmlControl(pnlGroupCloud);
        webGroupCloud->setObjectName("webGroupCloud");
        webGroupCloud->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(webGroupCloud, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& at) { ShowGridAndChartMenu(webGroupCloud->mapToGlobal(at)); });
        // The page is ours, and loads nothing beside itself.
        webGroupCloud->SetResourcePolicy(HtmlResourcePolicy::OnlyListedFiles);
        webGroupCloud->SetAllowedFiles({});
        webGroupCloud->SetReadOnly(true);
        pnlGroupCloud->layout()->addWidget(webGroupCloud);
    }
    webGroupCloud->LoadFile(fileName);
}

// Print and copy

void TfraStatistics::PrintCurrentPage()
{
    switch (ActiveTab()) {
    case StatisticsTab::GroupInfo: PrintGrid(this, dxGroups); return;
    case StatisticsTab::ActivityGrid: PrintGrid(this, dxGrpActivity); return;
    case StatisticsTab::SendingGrid: PrintGrid(this, dxGrpSending); return;
    case StatisticsTab::GroupCloud: {
        // The view exists only after ShowGroupCloud has once succeeded.
        if (!webGroupCloud)
            return;
        QPrinter printer(QPrinter::HighResolution);
        QPrintDialog dialog(&printer, this);
        dialog.setObjectName("dlgPrint");
        if (dialog.exec() == QDialog::Accepted)
            webGroupCloud->Print(printer);
        return;
    }
    default:
        // The remaining tabs print their chart; without an active chart nothing happens.
        if (ChartView* chart = GetActiveChart())
            chart->Print(gDatabaseProperties().DatabaseName + " - " + m_pageTitle);
    }
}

void TfraStatistics::CopyChart()
{
    if (ChartView* chart = GetActiveChart())
        chart->CopyToClipboard();
}

void TfraStatistics::ShowGridAndChartMenu(const QPoint& globalPosition)
{
    QMenu& menu = *popGridAndChart;
    // The menu is shared and rebuilt at each opening, as its entries depend on the tab.
    // QMenu::clear deletes the copy action, which the menu owns, but only takes out the
    // catalogue's actions.
    menu.clear();
    const bool groups = ActiveTab() == StatisticsTab::GroupInfo;
    if (groups) {
        for (const char* name : {"actEditGroup", "actDeleteGroup", "actNewGroup"})
            if (QAction* action = Action(name); action && action->isVisible())
                menu.addAction(action);
        menu.addSeparator();
    }
    QAction* copy = menu.addAction("Copy to Clipboard", this, [this] { CopyChart(); });
    copy->setObjectName("tbpCopy");
    // On a tab without a chart the entry stays in the menu, greyed out.
    copy->setEnabled(GetActiveChart() != nullptr);
    menu.addSeparator();
    for (const char* name : {"actExportStatistics", "actExportGroupTree", "actPrintStatistics"})
        if (QAction* action = Action(name); action && action->isVisible())
            menu.addAction(action);
    // popup returns at once, so the menu has to outlive this call; as a member it does.
    menu.popup(globalPosition);
}

// The page behind the main window's interfaces

namespace {

// Declared ahead because OnPage and the class below call it, while its body needs the complete
// class.
TfraStatistics* ThePage();

/// Runs f on the page, once the window made it.
template <class F>
void OnPage(F f)
{
    if (TfraStatistics* page = ThePage())
        f(*page);
}

// Stands between the main window and the page widget. The widget belongs to its parent; the
// QPointer only observes it and turns null when it is destroyed, so late calls do nothing or
// return an empty result.
class StatisticsWindowPage : public StatisticsPage {
public:
    /// The page, once the window made it.
    QPointer<TfraStatistics> Page;

    bool Provided() const override { return true; }
    QWidget* Create(QWidget* parent) override
    {
        // The window is null when there is no parent or when the parent's top-level window is not
        // a MainWindow.
        MainWindow* window = parent ? qobject_cast<MainWindow*>(parent->window()) : nullptr;
        Page = new TfraStatistics(parent, window);
        return Page;
    }
    void ShowView(int view) override
    {
        if (TfraStatistics* page = ThePage())
            page->ShowPage(view);
    }
    void FocusFirstNodes() override
    {
        if (TfraStatistics* page = ThePage())
            page->FocusFirstRows();
    }
    void Refresh() override
    {
        if (TfraStatistics* page = ThePage())
            page->RefreshPage();
    }
    DataGrid* ActiveGrid() override { return ThePage() ? ThePage()->GetActiveGrid() : nullptr; }
    QString Title() override { return ThePage() ? ThePage()->PageTitle() : QString(); }

    void ToggleShowResponses() override
    {
        OnPage([](TfraStatistics& page) { page.ToggleShowResponses(); });
    }
    void ToggleShowBounces() override
    {
        OnPage([](TfraStatistics& page) { page.ToggleShowBounces(); });
    }
    void ToggleShowDeletes() override
    {
        OnPage([](TfraStatistics& page) { page.ToggleShowDeletes(); });
    }
    void ToggleLegend() override
    {
        OnPage([](TfraStatistics& page) { page.ToggleLegend(); });
    }
    void ToggleStackColumns() override
    {
        OnPage([](TfraStatistics& page) { page.ToggleStackColumns(); });
    }
    void ToggleRotateLabels() override
    {
        OnPage([](TfraStatistics& page) { page.ToggleRotateLabels(); });
    }
    void ShiftChartPeriod(bool forward) override
    {
        OnPage([forward](TfraStatistics& page) { page.ShiftChartPeriod(forward); });
    }
    void RefreshPage() override
    {
        OnPage([](TfraStatistics& page) { page.RefreshPage(); });
    }
    void ExportCurrentPage() override
    {
        OnPage([](TfraStatistics& page) { page.ExportCurrentPage(); });
    }
    void PrintCurrentPage() override
    {
        OnPage([](TfraStatistics& page) { page.PrintCurrentPage(); });
    }
    void SetChartStyle(int style) override
    {
        OnPage([style](TfraStatistics& page) { page.SetChartStyle(style); });
    }
    void SetTimeScale(int scale) override
    {
        OnPage([scale](TfraStatistics& page) { page.SetTimeScale(scale); });
    }
    void CopyChart() override
    {
        OnPage([](TfraStatistics& page) { page.CopyChart(); });
    }
    QString CurrentGroupName() override { return ThePage() ? ThePage()->CurrentGroupName() : QString(); }
    void RefreshGroupGrid() override
    {
        OnPage([](TfraStatistics& page) { page.InvalidatePages(false); });
    }

private:
    static TfraStatistics* ThePage();
};

TfraStatistics* ThePage()
{
    // The cast gives null when another implementation of StatisticsPage is in place, and callers
    // then act as if there were no page.
    auto* provided = dynamic_cast<StatisticsWindowPage*>(&Instance<StatisticsPage>());
    return provided ? provided->Page.data() : nullptr;
}

TfraStatistics* StatisticsWindowPage::ThePage()
{
    // The leading colons matter: a plain ThePage() would find this member again and recurse
    // without end.
    return ::ThePage();
}

}  // namespace

void ProvideStatisticsPage()
{
    Provide<StatisticsPage, StatisticsWindowPage>();
}
