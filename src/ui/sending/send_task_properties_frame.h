#pragma once

#include "sending/task_display.h"

#include <QWidget>

class ChartView;
class QLabel;
class TVtStringGrid;

/// Puts a task's progress into a chart: the pie or the bar form, with its hint.
void FillTaskProgressChart(ChartView& chart, bool pie, const TaskProgressCounts& counts);

/// The properties panel of the task lists: the focused task's properties and its progress as a chart.
class TfraSendTaskProperties : public QWidget {
public:
    explicit TfraSendTaskProperties(QWidget* parent = nullptr);

    /// The task of that Index; -1 the current task of tblSendTasks.
    void ShowTaskProperties(int taskIndex);
    void ClearPropertyValues();
    void SetPanelEnabled(bool enabled);
    bool IsPanelEnabled() const;
    void SetChartStyle(bool pie);
    bool IsPieStyle() const;

    TVtStringGrid& Properties() const { return *sgdSendingTask; }
    ChartView& PieChart() const { return *chtProgressPie; }
    ChartView& BarChart() const { return *chtProgressBar; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetPropertyValue(int row, const QString& text);

    QLabel* lblProperties;
    TVtStringGrid* sgdSendingTask;
    ChartView* chtProgressPie;
    ChartView* chtProgressBar;
    bool m_pie = true;
};

/// The frame in the panel, shown.
TfraSendTaskProperties* CreateSendTaskPropertiesFrame(QWidget* parent);

/// Puts the frame behind the main window's properties panel.
void ProvideTaskPropertiesFrame();
