#pragma once

#include "members/statistics_figures.h"
#include "platform/date_time.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>

class ChartView;
class DataGrid;
class HtmlControl;
class MainWindow;
class QAction;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTimer;
class Table;

// The statistics page is the main window's StatisticsPage and StatisticsPageCommands (ProvideStatisticsPage). A tab is
// built only when it shows and its figures may have changed. The figures are plain functions of
// members/statistics_figures.h over members/statistics_charts.h, and the charts are ChartViews, saved as a bitmap or an
// SVG picture and copied as both. The group grid reads a groups cursor of its own, so that look-ups elsewhere neither
// move nor filter it. The group cloud (members/group_cloud.h) is a page written into the list's folder and shown by the
// HTML control, which runs no script.

/// The tabs of the statistics page, in the order that the main window selects them by.
enum class StatisticsTab {
    GroupInfo = 0,
    GroupCloud = 1,
    GroupPie = 2,
    ActivityGrid = 3,
    ActivityGraph = 4,
    Membership = 5,
    SendingGrid = 6,
    MessageSending = 7,
    MemberDetail = 8,
};

/// The list's groups and the daily counters of the statistics table: a grid of the groups, the group cloud, graphs
/// of membership and activity, grids of activity and sending by period, and the members counted by a field. It has
/// no menus of its own: the main window's statistics commands call it, and it sets their states for its visible tab.
class TfraStatistics : public QWidget {
public:
    /// window may be null: the page then sets no command of a main window.
    TfraStatistics(QWidget* parent, MainWindow* window);
    ~TfraStatistics() override;

    void ShowPage(int index);
    int GetActivePageIndex() const;
    /// The group grid on its tab, the activity grid on its tab; null elsewhere.
    DataGrid* GetActiveGrid() const;
    bool HasActiveGrid() const { return GetActiveGrid() != nullptr; }
    /// The chart of the visible tab; null on the tabs without one.
    ChartView* GetActiveChart() const;
    /// Builds the visible tab when it is not built, and sets the commands for it.
    void RefreshPage();
    /// Every tab is built anew when it is next shown; without keep, the visible one now.
    void InvalidatePages(bool keep);
    QString PageTitle() const { return m_pageTitle; }
    void FocusFirstRows();

    // The chart commands.
    void ShiftChartPeriod(bool forward);
    void SetTimeScale(int scale);
    void SetChartStyle(int style);
    void ToggleRotateLabels();
    void ToggleStackColumns();
    void ToggleLegend();
    void ToggleShowBounces();
    void ToggleShowDeletes();
    void ToggleShowResponses();

    void FilterGroupList();
    void ExportCurrentPage();
    void PrintCurrentPage();
    /// Copies the chart of the visible tab; nothing without one.
    void CopyChart();

    /// The name of the focused group of the group grid; empty without one.
    QString CurrentGroupName() const;
    DateTime ChartEndDate() const { return m_chartEndDate; }
    int OtherGroupsThreshold() const { return m_otherGroupsThreshold; }
    /// The page file of the group cloud in the list's folder.
    static QString GroupCloudFileName();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildGroupInfoTab();
    void BuildGroupCloudTab();
    void BuildGroupPieTab();
    void BuildActivityGridTab();
    void BuildChartTab(StatisticsTab tab, QComboBox* combo, ChartView* chart);
    void BuildSendingGridTab();
    void BuildMemberDetailTab();
    /// Reads the open list: its groups, the first day of its statistics, the combos' groups and fields.
    void ReadList();
    void FillCombos();
    void BuildActivityGrid(DataGrid& grid, bool sending);
    void ConnectCombos();
    void FormShow();

    bool& Drawn(StatisticsTab tab) { return m_drawn[static_cast<size_t>(tab)]; }
    StatisticsTab ActiveTab() const;
    void ApplyGroupColumns();
    void ShowGroupCloud();
    void DrawGroupPie();
    void ShowGroupActivity();
    void ShowSendingActivity();
    void OpenGroupActivity(int groupId);
    void DrawActivityChart();
    void DrawMembershipChart();
    void DrawSendingChart();
    void DrawMemberDetail();
    void AddMembershipLine(int groupId, const QString& name, bool flat);
    void ApplyChartLook();
    DateTime GetChartStartDate() const;
    void PullChartEndBack();
    void UpdateActions();
    void ComboChanged(StatisticsTab tab);
    void FindGroup();
    void ShowGroupColumnsMenu();
    void ShowGridAndChartMenu(const QPoint& globalPosition);
    void TriggerAction(const char* name);
    QAction* Action(const char* name) const;
    bool HideEmptyChecked() const;
    void ExportChart(ChartView& chart);

    QPointer<MainWindow> m_window;
    QTabWidget* pgcDisplay;
    QComboBox* cmbGroupFilter;
    QLineEdit* edtFindGroup;
    QPushButton* btnFindGroup;
    DataGrid* dxGroups;
    QWidget* pnlGroupCloud;
    HtmlControl* webGroupCloud = nullptr;
    QComboBox* cmbGroupPieGroups;
    ChartView* chtGroupPie;
    QComboBox* cmbGroupActivity;
    DataGrid* dxGrpActivity;
    QComboBox* cmbActivityGroups;
    ChartView* chtActivity;
    QComboBox* cmbMembershipDisplay;
    ChartView* chtMembership;
    DataGrid* dxGrpSending;
    ChartView* chtSending;
    QComboBox* cmbMemberDetailField;
    QComboBox* cmbMemberDetailType;
    QListWidget* lbxMemberDetail;
    QSplitter* splMemberDetail;
    ChartView* chtMemberDetailPie;
    ChartView* chtMemberDetailBar;
    QMenu* popGroupColumns;
    QMenu* popGridAndChart;
    QTimer* tmrUpdateCharts;

    std::unique_ptr<Table> m_groups;
    bool m_shown = false;
    std::array<bool, 9> m_drawn{};
    DateTime m_chartEndDate;
    DateTime m_firstStatisticsDate;
    int m_otherGroupsThreshold = 0;
    QString m_pageTitle;
    QString m_listPath;
};

/// The file name that a chart export writes: the chosen filter's extension (1 a bitmap, 2 a vector picture) in place
/// of the typed one, and a bitmap's for a name without any.
QString ChartExportFileName(const QString& typed, int chosenFilter);

/// Puts the page behind the main window's statistics modes and commands.
void ProvideStatisticsPage();
