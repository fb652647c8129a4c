#include "ui/main/home_page.h"

#include "app/information_display.h"
#include "app/program_settings.h"
#include "app/program_start.h"
#include "app/sending_timer.h"
#include "database/data_module.h"
#include "foundation/hourglass.h"
#include "foundation/prompts.h"
#include "foundation/settings/chart_settings.h"
#include "foundation/settings/database_settings.h"
#include "incoming/retrieval_run.h"
#include "members/statistics.h"
#include "members/statistics_charts.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "ui/controls/chart_view.h"
#include "ui/controls/framed_section.h"
#include "ui/controls/link_label.h"
#include "ui/controls/menu_helpers.h"
#include "ui/controls/path_label.h"
#include "ui/incoming/get_messages_dialog.h"
#include "ui/main/action_catalogue.h"
#include "ui/main/display_modes.h"
#include "ui/main/group_panel.h"
#include "ui/main/help_and_support.h"
#include "ui/main/main_window.h"
#include "ui/main/window_state.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

/// The chart's gradient starts from this light colour, whatever the bars' colours.
const QColor kChartBackground(250, 250, 255);

QLabel* Caption(const QString& text, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel* ValueLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

/// A counter panel: its heading over four rows of caption and value.
struct CounterPanel {
    TVtFixedGroupBox* Panel = nullptr;
    QLabel* Heading = nullptr;
    QLabel* Values[4] = {};

    CounterPanel(QWidget* parent, const QString& panelName, const QString& headingName,
                 const std::array<std::pair<const char*, const char*>, 4>& rows)
    {
        Panel = new TVtFixedGroupBox(parent);
        Panel->setObjectName(panelName);
        auto* grid = new QGridLayout(Panel);
        grid->setContentsMargins(12, 8, 12, 8);
        grid->setHorizontalSpacing(12);
        Heading = Caption({}, headingName, Panel);
        grid->addWidget(Heading, 0, 0, 1, 2);
        for (int i = 0; i < 4; ++i) {
            grid->addWidget(new QLabel(rows[i].first, Panel), i + 1, 0);
            Values[i] = ValueLabel(rows[i].second, Panel);
            Values[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(Values[i], i + 1, 1);
        }
    }
};

StatisticsPeriod PeriodOf(quint8 timeScale)
{
    return timeScale <= quint8(StatisticsPeriod::Year) ? StatisticsPeriod(timeScale) : StatisticsPeriod::Week;
}

ChartStyle StyleOf(quint8 style)
{
    return style <= quint8(ChartStyle::Enhanced3D) ? ChartStyle(style) : ChartStyle::Standard3D;
}

}  // namespace

struct HomePage::Controls {
    QWidget* Page = nullptr;  // pnlInfo
    QWidget* Top = nullptr;   // pnlGraphTop
    QLabel* Heading = nullptr;
    QLabel* DatabaseNameCaption = nullptr;
    QLabel* DatabaseName = nullptr;
    QLabel* FolderCaption = nullptr;
    TVtPathLabel* Folder = nullptr;
    QLabel* MembershipCaption = nullptr;
    QLabel* Membership = nullptr;
    QLabel* LastMessageCaption = nullptr;
    QLabel* LastMessage = nullptr;
    QLabel* OutboxCaption = nullptr;
    QLabel* Outbox = nullptr;
    std::unique_ptr<CounterPanel> Members;
    std::unique_ptr<CounterPanel> Sending;
    ChartView* Chart = nullptr;
    TLinkLabel* AspectLink = nullptr;
    QMenu* GraphMenu = nullptr;
    QMenu* StartTaskMenu = nullptr;
    Events* Filter = nullptr;
};

/// The page's clicks, double clicks and resizes, which plain labels and panels do not signal.
class HomePage::Events : public QObject {
public:
    Events(HomePage& page, QObject* parent) : QObject(parent), m_page(page) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The page's controls go before their last events while the window is destroyed.
        if (!m_page.m_ui)
            return false;
        Controls& ui = *m_page.m_ui;
        switch (event->type()) {
        case QEvent::Resize:
            if (watched == ui.Top)
                m_page.AdjustFolderLabel();
            else if (watched == ui.Chart)
                m_page.PlaceAspectLink();
            break;
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton)
                break;
            if (watched == ui.Membership || watched == ui.MembershipCaption)
                m_page.m_window.Display().ShowDisplayMode(dmGroups);
            else if (watched == ui.Outbox || watched == ui.OutboxCaption)
                m_page.OutboxClicked();
            else if (watched == ui.Folder || watched == ui.FolderCaption)
                m_page.m_window.Help().ShowKeyFolders();
            else if (watched == ui.Members->Values[3] && (mouse->modifiers() & Qt::AltModifier))
                m_page.ShowRetrievalWindow();
            break;
        }
        case QEvent::MouseButtonDblClick:
            if (watched == ui.Members->Heading) {
                ShowInformation(GetStatusReport());
                return true;
            }
            if (watched == ui.Chart) {
                if (QAction* settings = m_page.m_window.Actions().Action("actMainGraphSettings");
                    settings && settings->isVisible() && settings->isEnabled())
                    settings->trigger();
                return true;
            }
            break;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    HomePage& m_page;
};

HomePage::HomePage(MainWindow& window) : m_window(window), m_ui(std::make_unique<Controls>())
{
    MakeWidgets();
}

HomePage::~HomePage()
{
    // The widgets go with the window, after the page; their last events must not reach it.
    delete m_ui->Filter;
}

void HomePage::MakeWidgets()
{
    Controls& ui = *m_ui;
    ui.Page = new QWidget;
    ui.Page->setObjectName("pnlInfo");
    ui.Page->setContextMenuPolicy(Qt::CustomContextMenu);
    ui.Filter = new Events(*this, ui.Page);
    auto* column = new QVBoxLayout(ui.Page);
    column->setContentsMargins(16, 12, 16, 12);

    ui.Top = new QWidget(ui.Page);
    ui.Top->setObjectName("pnlGraphTop");
    auto* top = new QHBoxLayout(ui.Top);
    top->setContentsMargins(0, 0, 0, 0);
    auto* rows = new QGridLayout;
    rows->setHorizontalSpacing(10);
    ui.DatabaseNameCaption = Caption("Mailing List:", "lblDBNameTitle", ui.Top);
    ui.DatabaseName = ValueLabel("lblDBName", ui.Top);
    QFont nameFont = ui.DatabaseName->font();
    nameFont.setBold(true);
    ui.DatabaseName->setFont(nameFont);
    ui.FolderCaption = Caption("Folder:", "Label5", ui.Top);
    ui.Folder = new TVtPathLabel({}, ui.Top);
    ui.Folder->setObjectName("lblFolder");
    ui.MembershipCaption = Caption("Membership:", "lblMembershipCap", ui.Top);
    ui.Membership = ValueLabel("lblMembership", ui.Top);
    ui.LastMessageCaption = Caption("Last Sending:", "lblLastMessageCap", ui.Top);
    ui.LastMessage = ValueLabel("lblLastMessage", ui.Top);
    ui.OutboxCaption = Caption("Outbox:", "lblOutboxCap", ui.Top);
    ui.Outbox = ValueLabel("lblOutbox", ui.Top);
    const std::pair<QLabel*, QWidget*> lines[] = {{ui.DatabaseNameCaption, ui.DatabaseName},
                                                  {ui.FolderCaption, ui.Folder},
                                                  {ui.MembershipCaption, ui.Membership},
                                                  {ui.LastMessageCaption, ui.LastMessage},
                                                  {ui.OutboxCaption, ui.Outbox}};
    for (int row = 0; row < 5; ++row) {
        rows->addWidget(lines[row].first, row, 0);
        rows->addWidget(lines[row].second, row, 1);
    }
    rows->setColumnStretch(1, 1);
    rows->setRowStretch(5, 1);
    top->addLayout(rows, 1);
    for (QWidget* clickable : {static_cast<QWidget*>(ui.MembershipCaption), static_cast<QWidget*>(ui.Membership),
                               static_cast<QWidget*>(ui.OutboxCaption), static_cast<QWidget*>(ui.Outbox),
                               static_cast<QWidget*>(ui.FolderCaption), static_cast<QWidget*>(ui.Folder)})
        clickable->setCursor(Qt::PointingHandCursor);
    ui.Membership->setToolTip("Show the members of your groups");
    ui.Folder->setToolTip("Open a folder of the mailing list");

    ui.Members = std::make_unique<CounterPanel>(
        ui.Top, "pnlLast7Members", "lblLast7Processing",
        std::array<std::pair<const char*, const char*>, 4>{{{"Subscribes:", "lblSubs"},
                                                            {"Unsubscribes:", "lblunsubs"},
                                                            {"Undeliverables:", "lblBounces"},
                                                            {"Movement:", "lblMovement"}}});
    ui.Sending = std::make_unique<CounterPanel>(
        ui.Top, "pnlLast7Sending", "lblLast7Sending",
        std::array<std::pair<const char*, const char*>, 4>{{{"Admin Sent:", "lblAdminSent"},
                                                            {"Member Sent:", "lblMemberSent"},
                                                            {"Automated:", "lblAutomated"},
                                                            {"Total:", "lblTotalSent"}}});
    ui.Sending->Panel->hide();
    top->addWidget(ui.Members->Panel, 0, Qt::AlignTop);
    top->addWidget(ui.Sending->Panel, 0, Qt::AlignTop);
    column->addWidget(ui.Top);

    ui.Heading = new QLabel("Mailing List Membership", ui.Page);
    ui.Heading->setObjectName("lblInfoHeading");
    QFont headingFont = ui.Heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.4);
    ui.Heading->setFont(headingFont);
    column->addSpacing(8);
    column->addWidget(ui.Heading);

    ui.Chart = new ChartView(ui.Page);
    ui.Chart->setObjectName("chtMain");
    ui.Chart->SetTitleVisible(false);
    ui.Chart->SetLegendVisible(false);
    ui.Chart->setToolTip("Double-click to change the graph's settings");
    column->addWidget(ui.Chart, 1);
    ui.AspectLink = new TLinkLabel("Graph", ui.Chart);
    ui.AspectLink->setObjectName("lnkAspectRatio");
    ui.AspectLink->setToolTip("Choose the graph and its settings");

    ui.GraphMenu = new QMenu(ui.Page);
    ui.GraphMenu->setObjectName("popMainGraph");
    ui.StartTaskMenu = new QMenu("Start Sending Task", ui.GraphMenu);
    ui.StartTaskMenu->setObjectName("tbiSendingTasks3");

    for (QObject* watched : {static_cast<QObject*>(ui.Top), static_cast<QObject*>(ui.Chart),
                             static_cast<QObject*>(ui.Membership), static_cast<QObject*>(ui.MembershipCaption),
                             static_cast<QObject*>(ui.Outbox), static_cast<QObject*>(ui.OutboxCaption),
                             static_cast<QObject*>(ui.Folder), static_cast<QObject*>(ui.FolderCaption),
                             static_cast<QObject*>(ui.Members->Heading), static_cast<QObject*>(ui.Members->Values[3])})
        watched->installEventFilter(ui.Filter);
}

void HomePage::Build()
{
    Controls& ui = *m_ui;
    QWidget* page = m_window.Page(ModePage::Information);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ui.Page);

    ActionCatalogue& actions = m_window.Actions();
    for (const char* name : {"actMainGraphShowMembership", "actMainGraphShowSending", "actMainGraphSettings"})
        if (QAction* action = actions.Action(name))
            ui.GraphMenu->addAction(action);
    ui.GraphMenu->addSeparator();
    if (QAction* print = actions.Action("actPrintGraph"))
        ui.GraphMenu->addAction(print);
    ui.GraphMenu->addSeparator();
    ui.GraphMenu->addMenu(ui.StartTaskMenu);
    QObject::connect(ui.GraphMenu, &QMenu::aboutToShow, ui.Page, [this] { GraphMenuAboutToShow(); });
    QObject::connect(ui.Page, &QWidget::customContextMenuRequested, ui.Page,
                     [this](const QPoint& at) { m_ui->GraphMenu->popup(m_ui->Page->mapToGlobal(at)); });
    QObject::connect(ui.AspectLink, &TLinkLabel::Clicked, ui.Page,
                     [this] { PopupMenuBelowControl(*m_ui->GraphMenu, *m_ui->AspectLink); });

    ClearInfoDisplay();
}

QWidget* HomePage::Widget() const
{
    return m_ui->Page;
}

ChartView* HomePage::Chart() const
{
    return m_ui->Chart;
}

QMenu* HomePage::GraphMenu() const
{
    return m_ui->GraphMenu;
}

void HomePage::UpdateInfoDisplay()
{
    if (m_window.Display().GetDisplayMode() != dmHome)
        return;
    Controls& ui = *m_ui;
    const auto hourglass = ShowHourglass();
    const InformationTexts info = ReadInformation();
    // The counters are written whatever the refresh met.
    UpdateWeeklyStatsDisplay();
    if (!info.DatabaseOpen) {
        ClearInfoDisplay();
        return;
    }
    if (info.ReadFailed)
        return;  // Logged by the reading; the page keeps what it showed.
    QPalette membershipColours = ui.Membership->palette();
    membershipColours.setColor(QPalette::WindowText,
                               info.EmptyDatabase ? QColor(Qt::red) : ui.Page->palette().color(QPalette::WindowText));
    ui.Membership->setPalette(membershipColours);
    ui.Membership->setText(info.Membership);
    ui.DatabaseName->setText(info.DatabaseName);
    ui.LastMessage->setText(info.LastSending);
    ui.Folder->setText(info.Folder);
    ui.Folder->setToolTip(info.Folder);
    ShowOutbox(info.Outbox);
    ui.Heading->setText(info.Heading);
    ui.Members->Panel->setVisible(!info.SendingChart);
    ui.Sending->Panel->setVisible(info.SendingChart);
    // The folder's room depends on the panel's new width, which the next layout pass would give only later.
    for (const CounterPanel* panel : {ui.Members.get(), ui.Sending.get()}) {
        panel->Panel->layout()->activate();
        panel->Panel->updateGeometry();
    }
    ui.Top->layout()->activate();
    AdjustFolderLabel();
    FillChart(info.SendingChart);
}

void HomePage::FillChart(bool sendingChart)
{
    Controls& ui = *m_ui;
    const TActivityCharts& charts = Instance<TActivityCharts>();
    const TChartSettings& settings = sendingChart ? charts.SendingChart : charts.MainChart;
    ChartView& chart = *ui.Chart;
    chart.setVisible(!Instance<TDatabaseSettings>().DisableStatistics);
    QPalette headingColours = ui.Heading->palette();
    headingColours.setColor(QPalette::WindowText, settings.BarColor2);
    ui.Heading->setPalette(headingColours);
    QPalette chartColours = chart.palette();
    chartColours.setColor(QPalette::Base, kChartBackground);
    chart.setPalette(chartColours);
    chart.SetStyle(StyleOf(settings.Style));
    chart.SetAxisMinimum(double(settings.MinYValue));
    chart.ClearSeries();
    if (!chart.isVisibleTo(ui.Page))
        return;

    const DateTime end = Now();
    const DateTime start = end.AddDays(-7 * std::max(1, settings.WeekCount));
    const StatisticsPeriod period = PeriodOf(settings.TimeScale);
    if (sendingChart) {
        chart.SetStacked(true);
        chart.SetLegendVisible(true);
        // The sending totals keep the administrator's, the members' and the automated messages in the slots
        // that the membership rows give to subscribes, unsubscribes and movement.
        const int admin = chart.AddSeries(ChartKind::Bar, "Admin Sent", settings.BarColor1);
        const int member = chart.AddSeries(ChartKind::Bar, "Member Sent", settings.BarColor2);
        const int automated = chart.AddSeries(ChartKind::Bar, "Automated", settings.BarColor1.lighter(150));
        for (int series : {admin, member, automated})
            chart.SetGradientColor(series, settings.BarColor2);
        for (const ChartPoint& point : ActivityChartPoints(kSendingStatistics, period, start, end)) {
            chart.AddPoint(admin, point.Label, point.Values.value(0));
            chart.AddPoint(member, point.Label, point.Values.value(1));
            chart.AddPoint(automated, point.Label, point.Values.value(4));
        }
        return;
    }
    chart.SetStacked(false);
    chart.SetLegendVisible(false);
    const int members = chart.AddSeries(ChartKind::Bar, "Members", settings.BarColor1);
    chart.SetGradientColor(members, settings.BarColor2);
    const MembershipChart points =
        MembershipChartPoints({.Period = period, .Start = start, .End = end, .DistinctMembers = settings.UniqueOnly});
    double highest = 0;
    for (const ChartPoint& point : points.Points) {
        chart.AddPoint(members, point.Label, point.Values.value(0));
        highest = std::max(highest, point.Values.value(0));
    }
    // Without statistics the two bars of the current size stand on a fixed scale; a list of more than a hundred
    // members would stand above it, so the scale then follows the bars.
    if (points.Placeholder && highest <= 100)
        chart.SetAxisRange(0, 100);
}

void HomePage::ClearInfoDisplay()
{
    Controls& ui = *m_ui;
    ui.DatabaseName->setText("NO DATABASE OPEN");
    for (QLabel* label : {static_cast<QLabel*>(ui.Folder), ui.Membership, ui.LastMessage, ui.Outbox})
        label->clear();
    ui.Folder->setToolTip({});
    ui.Outbox->setToolTip({});
    ui.OutboxCaption->setToolTip({});
    for (auto* panel : {ui.Members.get(), ui.Sending.get()})
        for (QLabel* value : panel->Values)
            value->clear();
    ui.Chart->ClearSeries();
}

void HomePage::UpdateWeeklyStatsDisplay()
{
    if (!LifeCycle().MainWindowFree)
        return;
    Controls& ui = *m_ui;
    const WeeklyStatsTexts texts = ReadWeeklyStatsTexts();
    ui.Members->Heading->setText(texts.MembershipHeading);
    const QString membership[] = {texts.Subscribes, texts.Unsubscribes, texts.Undeliverables, texts.Movement};
    ui.Sending->Heading->setText(texts.SendingHeading);
    const QString sending[] = {texts.AdminSent, texts.MemberSent, texts.Automated, texts.TotalSent};
    // Without a list the panels stay empty, as the cleared page shows them.
    const bool open = dmQV().DatabaseOpen;
    for (int i = 0; i < 4; ++i) {
        ui.Members->Values[i]->setText(open ? membership[i] : QString());
        ui.Sending->Values[i]->setText(open ? sending[i] : QString());
    }
}

void HomePage::AdjustFolderLabel()
{
    Controls& ui = *m_ui;
    const CounterPanel& shown = ui.Sending->Panel->isVisibleTo(ui.Top) ? *ui.Sending : *ui.Members;
    const int width = ui.Top->width() - ui.Folder->x() - shown.Panel->width() - 12;
    ui.Folder->setMaximumWidth(std::max(40, width));
}

void HomePage::ShowOutbox(const OutboxStatus& status)
{
    Controls& ui = *m_ui;
    ui.Outbox->setText(status.Label);
    ui.Outbox->setToolTip(status.Hint);
    ui.OutboxCaption->setToolTip(status.Hint);
    QPalette colours = ui.Outbox->palette();
    colours.setColor(QPalette::WindowText,
                     status.InError ? QColor(Qt::red) : ui.Page->palette().color(QPalette::WindowText));
    ui.Outbox->setPalette(colours);
}

void HomePage::OutboxClicked()
{
    const SendScanCounts counts = ScanSendingTasks(false, false).Counts;
    m_window.Display().ShowDisplayMode(counts.Outbox > 0 || counts.Automated <= 0 ? dmOutbox : dmAutomatedEmails);
}

void HomePage::ShowRetrievalWindow()
{
    // A run that started while the window was in the tray has a window of its own, hidden.
    auto* windows = dynamic_cast<RetrievalRunWindows*>(&Instance<RetrievalRunView>());
    if (!windows || !windows->Window())
        return;
    TdlgGetMessages* dialog = windows->Window();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void HomePage::GraphMenuAboutToShow()
{
    m_window.State().NoteUserActivity();
    m_window.Help().FillStartSendingTaskMenu(m_ui->StartTaskMenu);
}

void HomePage::PlaceAspectLink()
{
    Controls& ui = *m_ui;
    ui.AspectLink->adjustSize();
    ui.AspectLink->move(ui.Chart->width() - ui.AspectLink->width() - 4,
                        ui.Chart->height() - ui.AspectLink->height() - 4);
    ui.AspectLink->raise();
}

QString HomePage::GetSelectionDescription(SelectionDescriptionKind kind, SelectionDescriptionCase textCase) const
{
    return ::GetSelectionDescription(GetDisplayedMembers(), kind, textCase);
}

DisplayedMembers HomePage::GetDisplayedMembers() const
{
    DisplayedMembers shown{.DisplayMode = m_window.Display().GetDisplayMode()};
    if (shown.DisplayMode == dmGroups) {
        GroupPanel& groups = m_window.Groups();
        shown.HideGroupMembers = !groups.ShowMembersOfGroups();
        QString names;
        if (groups.GetCheckedGroupNames(names) > 0)
            for (const QString& name : names.split(','))
                if (!name.trimmed().isEmpty())
                    shown.CheckedGroupNames << name.trimmed();
    } else if (shown.DisplayMode == dmFilterSearch) {
        // The search panel's summary list, a line for each search combined into the results.
        if (const auto* list = m_window.findChild<QListWidget*>("lbxSearchResults"))
            for (int row = 0; row < list->count(); ++row)
                shown.SearchSummary << list->item(row)->text();
    }
    return shown;
}
