#include "ui/sending/send_task_properties_frame.h"

#include "app/program_settings.h"
#include "database/data_module.h"
#include "database/tables.h"
#include "platform/program_state.h"
#include "ui/controls/chart_view.h"
#include "ui/controls/screen_helpers.h"
#include "ui/controls/string_grid.h"
#include "ui/main/properties_panel.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr char kNotUpToDate[] =
    "\r\n\r\nNOTE: Counts are not up-to-date. Display the properties of the sending task to refresh\r\nClick to change "
    "style";

}  // namespace

void FillTaskProgressChart(ChartView& chart, bool pie, const TaskProgressCounts& counts)
{
    chart.ClearSeries();
    const int series = chart.AddSeries(pie ? ChartKind::Pie : ChartKind::Bar, pie ? QString() : QString("Sending"));
    for (const ChartSlice& slice : pie ? FillTaskProgressPie(counts) : FillTaskProgressBar(counts))
        chart.AddPoint(series, slice.Label, slice.Value, QColor(slice.Red, slice.Green, slice.Blue));
}

TfraSendTaskProperties::TfraSendTaskProperties(QWidget* parent)
    : QWidget(parent), lblProperties(new QLabel("Sending Task Properties", this)),
      sgdSendingTask(new TVtStringGrid(this)), chtProgressPie(new ChartView(this)), chtProgressBar(new ChartView(this))
{
    setObjectName("fraSendTaskProperties");
    lblProperties->setObjectName("lblProperties");
    QFont bold = lblProperties->font();
    bold.setBold(true);
    lblProperties->setFont(bold);
    sgdSendingTask->setObjectName("sgdSendingTask");
    sgdSendingTask->setColumnCount(2);
    sgdSendingTask->horizontalHeader()->hide();
    sgdSendingTask->verticalHeader()->hide();
    sgdSendingTask->SetMaxHeaderColWidth(ScaleToScreen(115));
    sgdSendingTask->SetAutoColumnWidthMode(TAutoColumnWidthModes::acwMaxSizeHeaderRow);
    sgdSendingTask->SetShowHoverHint(true);
    // The list scrolls, so that the chart below keeps its room in a short panel.
    sgdSendingTask->setMinimumHeight(ScaleToScreen(80));
    sgdSendingTask->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    chtProgressPie->setObjectName("chtProgressPie");
    chtProgressBar->setObjectName("chtProgressBar");
    chtProgressBar->SetTitle("Sending");
    for (ChartView* chart : {chtProgressPie, chtProgressBar}) {
        chart->installEventFilter(this);
        chart->SetLegendVisible(false);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(lblProperties);
    layout->addWidget(sgdSendingTask, 1);
    layout->addWidget(chtProgressPie);
    layout->addWidget(chtProgressBar);
    ClearPropertyValues();
    SetChartStyle(Instance<TProgramSettings>().ShowSendProgressAsPie);
}

void TfraSendTaskProperties::ClearPropertyValues()
{
    if (sgdSendingTask->rowCount() < 2) {
        sgdSendingTask->setRowCount(20);
        FillSendTaskPropertyList(Instance<SendingHost>(), {.TaskIndex = -999}, [this](int row, const QString& text) {
            if (row < 20)
                sgdSendingTask->SetCell(0, row, text);
        });
    }
    for (int row = 0; row < sgdSendingTask->rowCount(); ++row)
        sgdSendingTask->SetCell(1, row, {});
}

void TfraSendTaskProperties::SetPropertyValue(int row, const QString& text)
{
    if (row < sgdSendingTask->rowCount())
        sgdSendingTask->SetCell(1, row, QString(text).replace("\r\n", " ").replace('\n', ' '));
}

void TfraSendTaskProperties::ShowTaskProperties(int taskIndex)
{
    ClearPropertyValues();
    try {
        FillSendTaskPropertyList(Instance<SendingHost>(), {.TaskIndex = taskIndex},
                                 [this](int row, const QString& text) { SetPropertyValue(row, text); });
        TaskProgressCounts counts = TaskProgressCountsOf(dmQV().tblSendTasks);
        counts.ReturnedKnown = counts.UnsubscribedKnown = counts.ResponsesKnown = false;
        FillTaskProgressChart(*chtProgressPie, true, counts);
        FillTaskProgressChart(*chtProgressBar, false, counts);
    } catch (const std::exception&) {
        // The task went meanwhile: the panel stays empty.
    }
    chtProgressPie->setToolTip(QString(kPieChartHint) + kNotUpToDate);
    chtProgressBar->setToolTip(QString(kBarChartHint) + kNotUpToDate);
    SetChartStyle(Instance<TProgramSettings>().ShowSendProgressAsPie);
}

void TfraSendTaskProperties::SetPanelEnabled(bool enabled)
{
    if (enabled == sgdSendingTask->isEnabled())
        return;
    sgdSendingTask->setEnabled(enabled);
    QPalette palette = lblProperties->palette();
    palette.setColor(QPalette::WindowText, enabled ? palette.color(QPalette::Active, QPalette::WindowText) : Qt::gray);
    lblProperties->setPalette(palette);
    if (!enabled) {
        ClearPropertyValues();
        chtProgressPie->ClearSeries();
    }
    sgdSendingTask->viewport()->update();
}

bool TfraSendTaskProperties::IsPanelEnabled() const
{
    return sgdSendingTask->isEnabled();
}

void TfraSendTaskProperties::SetChartStyle(bool pie)
{
    m_pie = pie;
    chtProgressPie->setVisible(pie);
    chtProgressBar->setVisible(!pie);
}

bool TfraSendTaskProperties::IsPieStyle() const
{
    return m_pie;
}

bool TfraSendTaskProperties::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == chtProgressPie || watched == chtProgressBar) && event->type() == QEvent::MouseButtonRelease) {
        bool& pie = Instance<TProgramSettings>().ShowSendProgressAsPie;
        pie = !pie;
        SetChartStyle(pie);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfraSendTaskProperties::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int chartHeight = std::max(60, std::min(width() * 8 / 10, height() / 2));
    chtProgressPie->setFixedHeight(chartHeight);
    chtProgressBar->setFixedHeight(chartHeight);
}

TfraSendTaskProperties* CreateSendTaskPropertiesFrame(QWidget* parent)
{
    // The main window reads its keys wherever the focus is, so the frame needs no handler of its own.
    auto* frame = new TfraSendTaskProperties(parent);
    frame->show();
    return frame;
}

namespace {

class PanelFrame : public TaskPropertiesFrame {
public:
    bool Provided() const override { return true; }
    QWidget* Create(QWidget* parent, std::function<void()>) override
    {
        m_frame = CreateSendTaskPropertiesFrame(parent);
        return m_frame;
    }
    void SetEditingEnabled(bool enabled) override
    {
        if (m_frame)
            m_frame->SetPanelEnabled(enabled);
    }
    void LoadCurrentTask() override
    {
        Table& display = dmQV().tblSendTasks_Display;
        if (m_frame && display.Active() && !display.IsEmpty())
            m_frame->ShowTaskProperties(display.Get(SendTask::Index));
    }

private:
    QPointer<TfraSendTaskProperties> m_frame;
};

}  // namespace

void ProvideTaskPropertiesFrame()
{
    Provide<TaskPropertiesFrame, PanelFrame>();
}
