/*
 * Creates, shows and hides the pages of the sending-task, history and statistics modes, and
 * answers which grid and status text a mode has. The Show methods expect Build to have run, since
 * Embed adds each widget to a layout made there. Afterwards the three page pointers tell whether a
 * page exists, and the grid, status and refresh methods ask a page only when its pointer is set.
 * The sending-task widget is deleted on leaving, while the other two are only hidden.
 */
#include "ui/main/embedded_pages.h"

#include "platform/program_state.h"
#include "ui/main/display_modes.h"
#include "ui/main/feature_guide.h"
#include "ui/main/main_window.h"

#include <QVBoxLayout>

// The offset from dmGroupDetail indexes the table, so offset 5 gives view 8 and offset 6 gives
// view 5. The mode test comes first and keeps other modes from reading outside the array; a
// further statistics mode needs an entry at its own offset.
int StatisticsViewOfMode(int mode)
{
    // Member Detail came later than the views after it, and kept the last number.
    constexpr int kViews[] = {0, 1, 2, 3, 4, 8, 5, 6, 7};
    return IsStatisticsMode(mode) ? kViews[mode - dmGroupDetail] : -1;
}

int GuideSectionOfMode(int mode)
{
    switch (mode) {
    case dmFeatures: return 0;
    case dmMailingList: return 1;
    case dmMessageCenter: return 2;
    case dmHistory: return 3;
    case dmStatistics: return 4;
    default: return -1;
    }
}

EmbeddedPages::EmbeddedPages(MainWindow& window) : m_window(window) {}
EmbeddedPages::~EmbeddedPages() = default;

void EmbeddedPages::Build()
{
    for (const ModePage page : {ModePage::SendingTasks, ModePage::History, ModePage::Statistics}) {
        auto* layout = new QVBoxLayout(m_window.Page(page));
        layout->setContentsMargins(0, 0, 0, 0);
    }
}

QWidget* EmbeddedPages::Embed(QWidget* page, QWidget* widget)
{
    if (!widget)
        return nullptr;
    // Qt hides a widget when its parent is set, hence the explicit show() below.
    widget->setParent(page);
    page->layout()->addWidget(widget);
    widget->show();
    return widget;
}

bool EmbeddedPages::ModeAvailable(int mode) const
{
    if (IsSendingTaskMode(mode))
        return Instance<SendingTasksPage>().Provided();
    if (IsHistoryMode(mode))
        return Instance<HistoryPage>().Provided();
    if (IsStatisticsMode(mode))
        return Instance<StatisticsPage>().Provided();
    // Modes without an embedded page need only lie in the range 0 to kDisplayModeCount - 1.
    return mode >= 0 && mode < kDisplayModeCount;
}

void EmbeddedPages::ShowHelpPanel(bool show)
{
    // Hiding only clears this flag, which stops RefreshHelpPanel from reaching the guide.
    m_helpShown = show;
    if (!show)
        return;
    const int section = GuideSectionOfMode(m_window.Display().GetDisplayMode());
    try {
        // A mode without a section of its own falls back to section 0.
        m_window.Guide().ShowSection(section < 0 ? 0 : section);
    } catch (const std::exception&) {
        // The guide only explains; the mode is shown without it.
    }
}

void EmbeddedPages::RefreshHelpPanel()
{
    if (m_helpShown)
        m_window.Guide().Refresh();
}

void EmbeddedPages::ShowSendingTasksPanel(bool show)
{
    SendingTasksPage& tasks = Instance<SendingTasksPage>();
    if (!show) {
        // The QPointer becomes null once the widget is deleted, so the next visit makes a new
        // page, and a second call to hide deletes nothing.
        delete m_sendingTasks;
        return;
    }
    if (m_sendingTasks || !tasks.Provided())
        return;
    try {
        QWidget* page = m_window.Page(ModePage::SendingTasks);
        m_sendingTasks = Embed(page, tasks.Create(page));
    } catch (const std::exception&) {
        delete m_sendingTasks;
    }
}

void EmbeddedPages::ShowHistoryLogsPanel(int mode)
{
    HistoryPage& history = Instance<HistoryPage>();
    const int tab = HistoryTabOfMode(mode);
    if (tab < 0) {
        // The page stays, with its choices, for the next visit; what it holds in the tables does not.
        if (m_historyEntered) {
            // This branch runs once for each visit, so moving between two non-history modes does
            // not call Left() or enable the data sources again.
            m_historyEntered = false;
            history.Left();
            history.SetDataSourcesEnabled(true);
        }
        if (m_history)
            m_history->hide();
        return;
    }
    if (!history.Provided())
        return;
    try {
        if (!m_historyEntered) {
            history.SetDataSourcesEnabled(false);
            // Set only after the call succeeded, and before the page is made: if Create throws,
            // leaving the mode still enables the data sources again.
            m_historyEntered = true;
        }
        if (!m_history) {
            QWidget* page = m_window.Page(ModePage::History);
            m_history = Embed(page, history.Create(page));
        }
        if (m_history)
            m_history->show();
        history.ShowTab(tab);
    } catch (const std::exception&) {
        // The tab stays as it was; the mode still shows.
    }
}

void EmbeddedPages::ShowStatisticsPanel(int mode)
{
    StatisticsPage& statistics = Instance<StatisticsPage>();
    const int view = StatisticsViewOfMode(mode);
    if (view < 0) {
        if (m_statistics)
            m_statistics->hide();
        return;
    }
    if (!statistics.Provided())
        return;
    try {
        // Made on the first visit only; if Create fails, the pointer stays null and the next visit
        // tries again.
        if (!m_statistics) {
            QWidget* page = m_window.Page(ModePage::Statistics);
            m_statistics = Embed(page, statistics.Create(page));
        }
        if (m_statistics)
            m_statistics->show();
        statistics.ShowView(view);
    } catch (const std::exception&) {
        // The view stays as it was; the mode still shows.
    }
}

DataGrid* EmbeddedPages::ActiveGrid(int mode) const
{
    if (IsSendingTaskMode(mode) && m_sendingTasks)
        return Instance<SendingTasksPage>().ActiveGrid();
    if (IsHistoryMode(mode) && m_history)
        return Instance<HistoryPage>().ActiveGrid();
    if (IsStatisticsMode(mode) && m_statistics)
        return Instance<StatisticsPage>().ActiveGrid();
    return nullptr;
}

QString EmbeddedPages::StatusText(int mode) const
{
    if (IsSendingTaskMode(mode) && m_sendingTasks)
        return Instance<SendingTasksPage>().StatusText();
    if (IsHistoryMode(mode) && m_history)
        return Instance<HistoryPage>().StatusText();
    // Statistics modes also end here with an empty text, as their page interface offers no status
    // text.
    return {};
}

void EmbeddedPages::RefreshVisiblePage()
{
    const int mode = m_window.Display().GetDisplayMode();
    if (IsSendingTaskMode(mode) && m_sendingTasks)
        Instance<SendingTasksPage>().Refresh();
    else if (IsHistoryMode(mode) && m_history)
        Instance<HistoryPage>().Refresh();
    else if (IsStatisticsMode(mode) && m_statistics)
        Instance<StatisticsPage>().Refresh();
}
