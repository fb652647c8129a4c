/*
 * Carries out a change of display mode: the mode tree holds the chosen mode, and the code here
 * makes the pages, member filter, ribbon and status text follow it. A request goes through
 * SelectDisplayMode to DisplayModeChanged, which skips a mode already applied, then to ApplyMode
 * for the widgets and UpdateDisplay for the data. UpdateDisplay can also run alone to filter the
 * current mode again. Two remembered modes serve different ends: m_lastApplied stops repeated
 * changes, while m_previousMode tells the ribbon where the last completed refresh stood.
 */
#include "ui/main/display_modes.h"

#include "app/information_display.h"
#include "app/program_start.h"
#include "database/data_module.h"
#include "database/database_info.h"
#include "foundation/debug_log.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/prompts.h"
#include "foundation/scoped_value.h"
#include "foundation/text.h"
#include "members/group_counts.h"
#include "members/group_names.h"
#include "platform/program_state.h"
#include "ui/controls/check_tree_view.h"
#include "ui/controls/data_grid.h"
#include "ui/controls/ribbon.h"
#include "ui/main/action_catalogue.h"
#include "ui/main/embedded_pages.h"
#include "ui/main/feature_guide.h"
#include "ui/main/filter_panel.h"
#include "ui/main/group_panel.h"
#include "ui/main/home_page.h"
#include "ui/main/main_window.h"
#include "ui/main/member_grid.h"
#include "ui/main/mode_tree.h"
#include "ui/main/properties_panel.h"
#include "ui/main/ribbon_pages.h"
#include "ui/main/search_panel.h"
#include "ui/main/window_chrome.h"
#include "ui/main/window_state.h"

#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

constexpr char kTag[] = "UpdateDisplay";

/// The statistics views whose toolbar page is View.
constexpr bool IsGraphView(int mode)
{
    // Relies on the order of the enum: 21 to 28 are in, while dmGroupDetail (20) stays out because
    // it brings up the Group tab instead.
    return mode >= dmGroupCloud && mode <= dmSendingActivityGraph;
}

bool StatusBarShown(int mode)
{
    return IsMemberMode(mode) || IsSendingTaskMode(mode) || IsHistoryMode(mode);
}

}  // namespace

// The order of the tests decides the text. Groups mode is settled first and never reaches the
// filter texts, and a detached grid in Other Filters is reported before the Filtered flag is
// looked at. What is left is the unfiltered list, which gives the total alone.
QString SelectionStatusText(const SelectionStatus& status)
{
    const int percent = PercentDone(status.Shown, status.Total, true);
    const QString total = FormatThousands(status.Total);
    // "1 member", "2 members".
    const auto members = [](qint64 count) {
        return FormatThousands(count) + (count == 1 ? QStringLiteral(" member") : QStringLiteral(" members"));
    };
    if (status.Mode == dmGroups) {
        if (status.GroupCount == 0 && status.Shown == 0)
            return "No groups are selected";
        if (status.GroupCount == 1)
            return Format("Selected group contains %s (%d%% of the total membership of %s)", members(status.Shown),
                          percent, total);
        return Format("%s selected groups contain %s (%d%% of the total membership of %s)",
                      FormatThousands(status.GroupCount), members(status.Shown), percent, total);
    }
    if (status.Mode == dmOtherFilters && status.Detached)
        return "A valid filter is not selected";
    if (status.Filtered)
        return Format("Found %s (%d%% of the total membership of %s)", members(status.Shown), percent, total);
    return Format("Mailing list contains %s unique %s", total, status.Total == 1 ? "member" : "members");
}

// Splits at the first comma only, so "6,2" gives mode 6 with extra "2", and later commas stay in
// the extra. Without a comma, left(-1) returns the whole text and the extra is empty. When the
// first part is no number the result is false and mode is 0, which must not be taken for dmHome.
bool ParseDisplayModeText(const QString& text, int& mode, QString& extra)
{
    const qsizetype comma = text.indexOf(',');
    bool number = false;
    mode = text.left(comma).trimmed().toInt(&number);
    extra = comma < 0 ? QString() : text.mid(comma + 1);
    return number;
}

// Picks the tab to bring forward, or nothing when the user's own choice may stay. Entering a mode
// is tested before leaving one, so going from dmGroupDetail (20) to dmGroupCloud (21) gives View
// and not Home. Going from 21 to dmAllMembers (3) with View in front gives Home, while a move from
// 21 to 24 leaves the tab alone as long as it is shown.
std::optional<ToolbarTab> ToolbarTabAfterModeChange(int previousMode, int mode, ToolbarTab current, bool currentShown)
{
    if (IsGraphView(mode) && !IsGraphView(previousMode))
        return ToolbarTab::View;
    if (mode == dmFeatures && previousMode != dmFeatures)
        return ToolbarTab::Tools;
    // Has no test of the previous mode, so each refresh in this mode brings the Group tab forward
    // again.
    if (mode == dmGroupDetail)
        return ToolbarTab::Group;
    // The Group case needs no look at the new mode, since dmGroupDetail has already returned
    // above.
    const bool leftItsMode = (current == ToolbarTab::View && IsGraphView(previousMode) && !IsGraphView(mode)) ||
                             (current == ToolbarTab::Group && previousMode == dmGroupDetail) ||
                             (current == ToolbarTab::Tools && previousMode == dmFeatures && mode != dmFeatures);
    if (leftItsMode || !currentShown)
        return ToolbarTab::Home;
    return std::nullopt;
}

DisplayModes::DisplayModes(MainWindow& window) : m_window(window) {}
DisplayModes::~DisplayModes() = default;

void DisplayModes::Build() {}

int DisplayModes::GetDisplayMode() const
{
    return m_window.Tree().SelectedMode();
}

void DisplayModes::ShowDisplayMode(int mode)
{
    SelectDisplayMode(mode, {}, true);
}

void DisplayModes::PostShowDisplayMode(int mode)
{
    // Only the low byte of the number counts: 259 shows mode 3.
    m_window.Post([this, mode] { ShowDisplayMode(mode & 0xff); });
}

void DisplayModes::SelectDisplayMode(int mode, const QString& extra, bool refresh)
{
    // A mode that the tree cannot select changes nothing, and its extra is dropped with it.
    if (!m_window.Tree().SelectMode(mode))
        return;
    // The extra is set before DisplayModeChanged, so that the refresh there already filters by it.
    // Its meaning depends on the mode: in Groups anything but "HIDE" shows the members, and in
    // Other Filters a text that is no number selects index 0.
    if (!extra.isEmpty()) {
        if (mode == dmGroups) {
            m_window.Groups().SetShowMembersOfGroups(extra.compare("HIDE", Qt::CaseInsensitive) != 0);
        } else if (mode == dmFilterSearch) {
            m_window.Search().SelectSearchField(extra);
        } else if (mode == dmOtherFilters) {
            bool number = false;
            const int index = extra.trimmed().toInt(&number);
            m_window.Filters().SetCustomFilterIndex(number ? index : 0);
        }
    }
    DisplayModeChanged(false, refresh);
}

// Writes the form that ParseDisplayModeText reads, such as "4,Hide", "6,2" or a plain "3". The
// extras must stay in step with what SelectDisplayMode accepts for the same mode.
QString DisplayModes::GetDisplayModeText() const
{
    const int mode = GetDisplayMode();
    QString text = QString::number(mode);
    if (mode == dmGroups)
        text += m_window.Groups().ShowMembersOfGroups() ? ",Show" : ",Hide";
    else if (mode == dmFilterSearch)
        text += "," + m_window.Search().SearchFieldCaption();
    else if (mode == dmOtherFilters)
        text += "," + QString::number(m_window.Filters().GetCustomFilterIndex());
    return text;
}

void DisplayModes::RestoreDisplayMode(const QString& text)
{
    int mode = 0;
    QString extra;
    if (ParseDisplayModeText(text, mode, extra))
        SelectDisplayMode(mode, extra, true);
}

// A call for the mode applied last does nothing unless forced, though it still counts as user
// activity. With refresh false the widgets change but the members are not filtered again.
void DisplayModes::DisplayModeChanged(bool force, bool refresh)
{
    m_window.State().NoteUserActivity();
    const int mode = GetDisplayMode();
    if (!force && mode == m_lastApplied)
        return;
    // Ends the edit while the members table still has its old filter and row; ApplyMode may change
    // both.
    m_window.State().EndMemberPropertiesEdit(true);
    // Set before ApplyMode, so that an unforced call for the same mode from within it returns at
    // once.
    m_lastApplied = mode;
    if (m_window.Embedded().SendingTasksWidget())
        Instance<SendingTasksPage>().ModeChanged(mode);
    {
        const ScopedValue changing(LifeCycle().ModeChangeInProgress, true);
        // Holds back painting, so that the steps between the two modes do not show. The catch has
        // to turn it on again before passing the exception on, or the window would stay frozen.
        m_window.setUpdatesEnabled(false);
        try {
            ApplyMode(mode, refresh);
        } catch (...) {
            m_window.setUpdatesEnabled(true);
            throw;
        }
        m_window.setUpdatesEnabled(true);
    }
    if (m_window.ShownOnce())
        m_window.Home().UpdateInfoDisplay();
    for (const char* tab : {"tabHome", "tabView"})
        if (RibbonPage* page = m_window.Pages().Tab(tab))
            page->Arrange();
    // This page is hidden outside the history modes, so it is arranged only while it is visible.
    if (RibbonPage* history = m_window.Pages().Tab("tabHistory");
        history && m_window.RibbonBar().IsPageVisible(history))
        history->Arrange();
}

// Widgets and pages come first, then the data, and the focus last, since the first row is known
// only once the filter has run.
void DisplayModes::ApplyMode(int mode, bool refresh)
{
    m_window.Search().SetSearchCancelled(true, false);
    m_window.ShowModePage(PageOfMode(mode));
    ShowModeWidgets(mode);
    EmbeddedPages& pages = m_window.Embedded();
    pages.ShowHelpPanel(IsFeatureGuideMode(mode));
    pages.ShowSendingTasksPanel(IsSendingTaskMode(mode));
    pages.ShowHistoryLogsPanel(mode);
    pages.ShowStatisticsPanel(mode);
    m_window.statusBar()->setVisible(StatusBarShown(mode));
    if (mode == dmGroups)
        WarnOfNoGroups();
    const bool tasksShown = IsSendingTaskMode(mode) && pages.SendingTasksWidget();
    if (tasksShown) {
        SendingTasksPage& tasks = Instance<SendingTasksPage>();
        tasks.Refresh();
        tasks.SetGroupByPanelShown(m_window.Members().Grid() && m_window.Members().Grid()->GroupByPanelVisible());
    }
    GroupPanel& groups = m_window.Groups();
    // Where groups do not apply immediately, keepDataSource is false, and Groups and Filter/Search
    // open with the member grid detached.
    if (refresh)
        UpdateDisplay(groups.GroupsApplyImmediately(), false);
    // With groups applied on demand, the button needs something to search for: a checked group or
    // at least a current node in the tree.
    if (QPushButton* search = groups.SearchGroupsButton(); search && !groups.GroupsApplyImmediately()) {
        QString names;
        const QTreeWidget* tree = groups.TreeView();
        search->setEnabled(groups.GetCheckedGroupNames(names) > 0 || (tree && tree->currentItem()));
    }
    if (IsMemberMode(mode))
        m_window.Members().GoToFirstMember();
    else if (tasksShown)
        Instance<SendingTasksPage>().FocusFirstTask();
    // UpdateDisplay has done this too, but it may have been skipped, and the focus has moved
    // since.
    m_window.Actions().UpdateToolbarButtons();
    // The panel belongs to some modes only; a request already posted covers this one.
    m_window.Properties().UpdatePropertiesPanel();
}

void DisplayModes::ShowModeWidgets(int mode)
{
    // The parts' widgets may still be null here, so each is tested first.
    const auto show = [](QWidget* widget, bool shown) {
        if (widget)
            widget->setVisible(shown);
    };
    show(m_window.Groups().Widget(), mode == dmGroups);
    show(m_window.Search().Widget(), mode == dmFilterSearch);
    show(m_window.Filters().Widget(), mode == dmOtherFilters);
    show(m_window.Home().Widget(), mode == dmHome);
    if (DataGrid* grid = m_window.Members().Grid())
        grid->setVisible(mode != dmHome);
}

// Hints that groups exist when the tree holds none, or only a General without members of the
// user's own. It stays quiet before the window's first show and without an open database.
void DisplayModes::WarnOfNoGroups()
{
    if (!m_window.ShownOnce() || !dmQV().DatabaseOpen)
        return;
    int nodes = 0;
    QString onlyName;
    if (QTreeWidget* tree = m_window.Groups().TreeView()) {
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            ++nodes;
            // Holds the node visited last, so it is the only name just when the count is 1.
            onlyName = (*it)->text(0);
        }
    }
    if (nodes > 1 || (nodes == 1 && onlyName.compare("General", Qt::CaseInsensitive) != 0))
        return;
    // A lone General that holds members of the user's own is in use as the user's group: the hint would deny what
    // the tree shows behind it. The example member of a new list is nobody's.
    if (nodes == 1) {
        const int general = GetGroupIDByName(onlyName);
        // With the example entry in the list, one member in General still brings the hint and two
        // do not; without it, one member is enough to suppress it.
        const int example = gDatabaseProperties().ContainsExampleEntry ? 1 : 0;
        if (general >= 0 && GetGroupMemberCount(general, false) > example)
            return;
    }
    TDatabaseProperties& properties = gDatabaseProperties();
    MessageDlgWithCheckBox({.Text = "You have not added any groups to your Group List.  Groups allow you to "
                                    "categorize your mailing list and send messages only to specific members.  You "
                                    "can specify your groups under File > Options, Groups.",
                            .Type = MessageType::Information,
                            .Buttons = {Answer::Ok},
                            .Caption = "No Groups Specified"},
                           properties.HideNoGroupsWarning);
}

// Tells whether the member grid shows rows after a refresh. All Members always does, Other Filters
// needs a filter text, and Groups and Filter/Search follow the caller's wish; every other mode
// lets the grid go.
bool DisplayModes::MemberGridStaysAttached(int mode, bool keepDataSource, const QString& customFilter)
{
    if (mode == dmOtherFilters)
        return !customFilter.isEmpty();
    if (mode == dmGroups || mode == dmFilterSearch)
        return keepDataSource;
    return mode == dmAllMembers;
}

// Sets the members table's filter for the mode and gives the number of groups, which stays -1
// unless the group filter ran. Sending-task modes return before the switch, so the table keeps the
// filter it had; history and statistics modes clear it and then bring their own page up to date.
int DisplayModes::FilterByMode(int mode, bool useSelectedGroup, const QString& customFilter, bool& groupFilterRan)
{
    Table& members = dmQV().tblMain;
    int groupCount = -1;
    groupFilterRan = false;
    if (IsSendingTaskMode(mode))
        return groupCount;
    switch (mode) {
    case dmGroups:
        groupFilterRan = true;
        m_window.Groups().SetGroupFilter(groupCount, useSelectedGroup);
        break;
    case dmFilterSearch: m_window.Search().ApplySearchFilter(); break;
    case dmOtherFilters:
        if (!customFilter.isEmpty()) {
            members.SetFilter(customFilter);
            members.SetFiltered(true);
        } else {
            // Without a filter text the table is unfiltered, but UpdateDisplay has detached the
            // grid by then, so the whole list does not appear as if it matched.
            members.SetFiltered(false);
        }
        break;
    default: members.SetFiltered(false); break;
    }
    if (IsHistoryMode(mode) && m_window.Embedded().HistoryWidget() && Instance<HistoryPage>().ShowsGrid())
        Instance<HistoryPage>().ReloadVisibleTab();
    if (IsStatisticsMode(mode) && m_window.Embedded().StatisticsWidget())
        Instance<StatisticsPage>().FocusFirstNodes();
    return groupCount;
}

// Filters the members for the current mode and brings the grid, status text, ribbon and caption
// into line. Without an open database it only notes that a refresh is due, and m_previousMode
// stays as it was, so the ribbon's change of mode is handled by the refresh that does run.
void DisplayModes::UpdateDisplay(bool keepDataSource, bool useSelectedGroup)
{
    AddToDebugLog(kTag, "Start");
    TdmQV& dm = dmQV();
    if (!dm.DatabaseOpen) {
        // The idle handler comes back once a list is open.
        LifeCycle().FilterRefreshPending = true;
        return;
    }
    LifeCycle().FilterRefreshPending = false;
    const int mode = GetDisplayMode();
    MemberGrid& grid = m_window.Members();
    grid.ForgetHintKey();
    // Read before the filter changes; 0 means that there is no row to return to.
    const qint64 recNo = dm.tblMain.Active() ? dm.tblMain.RecNo() : 0;
    {
        const auto hourglass = ShowHourglass();
        RefreshListCounts(false);
        QString customFilter;
        if (mode == dmOtherFilters && !m_window.Filters().GetCustomFilterText(customFilter))
            customFilter.clear();
        const bool attached = MemberGridStaysAttached(mode, keepDataSource, customFilter);
        // A grid that is to show nothing is let go before the filter changes; one that shows rows
        // is attached after it, when the filter is complete.
        if (!attached)
            grid.AttachDataSource(false);
        grid.SetLoadAllRecords();
        bool groupFilterRan = false;
        const int groupCount = FilterByMode(mode, useSelectedGroup, customFilter, groupFilterRan);
        AddToDebugLog(kTag, "Set Datasource");
        if (attached)
            grid.AttachDataSource(true);
        RefreshListCounts(false);
        // The count from the group filter is passed on as it is; -1 makes the status code count
        // the checked groups itself.
        UpdateSelectionStatus(groupFilterRan ? groupCount : -1);
    }
    try {
        if (recNo > 0 && dm.tblMain.Active())
            dm.tblMain.SetRecNo(recNo);
    } catch (const std::exception&) {
        // The row may have left the filter; the grid then starts at the top.
    }
    // Rows without a focused one get the first, which also covers a row number that could not be
    // restored.
    if (DataGrid* shown = grid.Grid(); shown && shown->FocusedRow() < 0 && shown->RowCount() > 0)
        shown->SetFocusedRow(0);
    ChooseRibbonPage(mode);
    m_window.Actions().UpdateToolbarButtons();
    m_window.Chrome().UpdateMainCaption();
    // Set after ChooseRibbonPage, which compares the old mode with the new one. A later refresh in
    // the same mode then finds both equal.
    m_previousMode = mode;
    AddToDebugLog(kTag, "End");
}

void DisplayModes::ChooseRibbonPage(int mode)
{
    Ribbon& ribbon = m_window.RibbonBar();
    RibbonPages& pages = m_window.Pages();
    const auto showTab = [&](const char* name, bool shown) {
        RibbonPage* page = pages.Tab(name);
        // A page already in the wanted state is left alone, so a refresh within the mode does not
        // pull the user back from another tab.
        if (!page || ribbon.IsPageVisible(page) == shown)
            return;
        ribbon.SetPageVisible(page, shown);
        if (shown)
            ribbon.SetCurrentPage(page);
    };
    showTab("tabHistory", IsHistoryMode(mode));
    showTab("tabSendingTask", IsSendingTaskMode(mode));

    constexpr struct {
        ToolbarTab Tab;
        const char* Name;
    } kTabs[] = {{ToolbarTab::Home, "tabHome"},       {ToolbarTab::SendingTask, "tabSendingTask"},
                 {ToolbarTab::History, "tabHistory"}, {ToolbarTab::Group, "tabGroup"},
                 {ToolbarTab::Tools, "tabTools"},     {ToolbarTab::View, "tabView"}};
    // Read only after the calls above, since they may have changed the current page. Entering a
    // history mode makes tabHistory current and shown, so it stays; if a page hidden on leaving is
    // still current, Home takes its place.
    RibbonPage* currentPage = ribbon.CurrentPage();
    ToolbarTab current = ToolbarTab::Other;
    for (const auto& [tab, name] : kTabs)
        if (currentPage && pages.Tab(name) == currentPage)
            current = tab;
    const bool currentShown = currentPage && ribbon.IsPageVisible(currentPage);
    if (const std::optional<ToolbarTab> next = ToolbarTabAfterModeChange(m_previousMode, mode, current, currentShown))
        for (const auto& [tab, name] : kTabs)
            if (tab == *next)
                if (RibbonPage* page = pages.Tab(name))
                    ribbon.SetCurrentPage(page);
}

// A negative groupCount means that it is not known, and the checked groups are counted here.
void DisplayModes::UpdateSelectionStatus(int groupCount)
{
    const int mode = GetDisplayMode();
    WindowChrome& chrome = m_window.Chrome();
    if (IsSendingTaskMode(mode) || IsHistoryMode(mode)) {
        chrome.SetStatusText(m_window.Embedded().StatusText(mode));
        return;
    }
    // The status bar is hidden in these modes, so its old text may stay.
    if (IsStatisticsMode(mode))
        return;
    const Table& members = dmQV().tblMain;
    SelectionStatus status{.Mode = mode,
                           .Shown = members.Active() ? members.RecordCount() : 0,
                           .Total = gDatabaseProperties().UniqueRecords,
                           .Filtered = members.Active() && members.Filtered(),
                           .Detached = !m_window.Members().DataSourceAttached()};
    if (mode == dmGroups) {
        QString names;
        status.GroupCount = groupCount >= 0 ? groupCount : m_window.Groups().GetCheckedGroupNames(names);
    }
    chrome.SetStatusText(SelectionStatusText(status));
}

// Can give null while the member grid does not exist, so callers have to test the result.
DataGrid* DisplayModes::GetActiveGrid() const
{
    const int mode = GetDisplayMode();
    if (IsMemberMode(mode))
        return m_window.Members().Grid();
    return m_window.Embedded().ActiveGrid(mode);
}

void DisplayModes::FocusModePage()
{
    const int mode = GetDisplayMode();
    try {
        if (mode == dmHome) {
            if (QWidget* home = m_window.Home().Widget())
                home->setFocus();
        } else if (IsFeatureGuideMode(mode)) {
            // The guide takes the focus only while its panel is shown; otherwise the focus stays
            // put.
            if (m_window.Embedded().HelpPanelShown())
                m_window.Guide().FocusGuide();
        } else if (DataGrid* grid = GetActiveGrid(); grid && grid->isVisible()) {
            grid->setFocus();
        }
    } catch (const std::exception&) {
        // A control that cannot take the focus leaves it where it is.
    }
}

void DisplayModes::PostFocusModePage()
{
    // The mode is read when the posted call runs, so the focus goes to the page current at that
    // moment.
    m_window.Post([this] { FocusModePage(); });
}
