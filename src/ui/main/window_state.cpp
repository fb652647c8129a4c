/*
 * Watches the events of the whole application to learn when the user is at work, and runs the
 * small handlers of the main window's controls. The event filter installed by Build stamps the
 * time of the last key, click or wheel turn and of the filter list opening or closing. Later
 * handlers compare the clock with those stamps to tell a user's act from a change made by code.
 * The other methods mostly reach the window's parts through m_window and shared settings through
 * Instance, so Build has to wait until those parts exist. Work that loads a list or shows a dialog
 * is enclosed in a loading pair or a bracket.
 */
#include "ui/main/window_state.h"

#include "app/contact_sync_runs.h"
#include "app/program_settings.h"
#include "app/program_start.h"
#include "app/retrieval_timer.h"
#include "app/update_check_run.h"
#include "database/data_module.h"
#include "database/database_info.h"
#include "database/open_database.h"
#include "database/sql_execution.h"
#include "foundation/debug_log.h"
#include "foundation/entry_list_rules.h"
#include "foundation/prompts.h"
#include "foundation/settings/request_settings.h"
#include "foundation/shell.h"
#include "foundation/text.h"
#include "members/group_names.h"
#include "members/member_filters.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "ui/controls/data_grid.h"
#include "ui/controls/edit_entries_dialog.h"
#include "ui/controls/icons.h"
#include "ui/exchange/contact_sync_wizard.h"
#include "ui/main/action_catalogue.h"
#include "ui/main/display_modes.h"
#include "ui/main/embedded_pages.h"
#include "ui/main/filter_panel.h"
#include "ui/main/group_panel.h"
#include "ui/main/main_window.h"
#include "ui/main/mode_tree.h"
#include "ui/main/properties_panel.h"
#include "ui/main/window_chrome.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTreeWidget>

#include <cmath>

namespace {

/// A handler that notes the user's activity this soon after a key or a click follows the user.
constexpr qint64 kInputEchoMs = 1000;

/// A change of the filter list this soon after its list closed was a choice from the list.
constexpr qint64 kDropDownChoiceMs = 250;

constexpr int kFilterImage = 150;
constexpr int kSeparatorMargin = 22;
constexpr int kHeadingIndent = 20;

// Both ends of these two ranges count: 71 and 72 lead to the hint about validating addresses, 65
// to 68 to the one about message tracking. The numbers are rows of the filter list, so they must
// move with it.
constexpr int kFirstValidationFilter = 71;
constexpr int kLastValidationFilter = 72;
constexpr int kFirstReadMessageFilter = 65;
constexpr int kLastReadMessageFilter = 68;

// These names get the hand cursor, while LabelClicked compares the same names again to act on
// them. A label added to one place only would look clickable and do nothing, or the reverse.
const char* const kClickableLabels[] = {"lblInfoHeading", "lblLastMessage", "lblLastMessageCap", "lblDBName",
                                        "lblDBNameTitle"};

// Looked up by object name on each call, so the result is null when the window has no such child,
// and the caller has to test it.
QWidget* ButtonsPanel(MainWindow& window)
{
    return window.findChild<QWidget*>("pnlMemberPropertiesButtons");
}

}  // namespace

CustomFilterItemDelegate::CustomFilterItemDelegate(QWidget* combo)
    : ListItemDelegate(combo, [](const QModelIndex& index) {
          return ListItemDrawing{
              .Text = index.data().toString(), .Images = ImageList::Toolbar16, .ImageIndex = kFilterImage};
      })
{
}

// The row number is itself the filter's number, so the entries must stand in the list in the order
// that GetMemberFilterName counts them. A row with an empty name is drawn as a separator, a
// heading in bold without a picture, and what remains goes to the base class.
void CustomFilterItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    const int kind = index.row();
    if (GetMemberFilterName(kind).isEmpty()) {
        DrawCenteredLine(*painter, option.rect, QColor(0xDF, 0xDF, 0xDF), kSeparatorMargin);
        return;
    }
    if (!IsMemberFilterHeading(kind)) {
        ListItemDelegate::paint(painter, option, index);
        return;
    }
    // The painter is shared by the rows of the list: without save and restore the bold font and
    // the dark pen would carry over to the rows drawn next.
    painter->save();
    painter->fillRect(option.rect, option.palette.base());
    QFont bold = option.font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(option.palette.color(QPalette::Dark));
    painter->drawText(option.rect.adjusted(kHeadingIndent, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                      index.data().toString());
    painter->restore();
}

QSize DefaultGroupPanelSize(QSize page)
{
    // A page of 1000 by 600 gives 250 by 180; one of 1600 by 900 would give 400 by 270 and is held
    // to 280 by 200. RememberGroupPanelSize compares with these exact pixels, so a change in the
    // rounding also changes what it takes for the default size.
    return {std::min(static_cast<int>(std::lround(page.width() * 0.25)), 280),
            std::min(static_cast<int>(std::lround(page.height() * 0.30)), 200)};
}

WindowState::WindowState(MainWindow& window) : m_window(window) {}

WindowState::~WindowState()
{
    // The filter sits on the application object, which lives longer than this one. It is taken off
    // while the members that eventFilter reads still exist.
    qApp->removeEventFilter(this);
}

void WindowState::Build()
{
    // Every press of a key or a button in the window is the user at work.
    qApp->installEventFilter(this);
    // The watch of events outlives some parts while the window goes: it keeps what it compares with.
    if (QTreeWidget* tree = m_window.Tree().Tree())
        m_modeTreeViewport = tree->viewport();
    if (QComboBox* filters = m_window.Filters().FilterCombo()) {
        // The view's top-level window is the drop-down itself, and its Show and Hide events are
        // what eventFilter looks for.
        m_filterDropDown = filters->view()->window();
        filters->setItemDelegate(new CustomFilterItemDelegate(filters));
        // The signal comes for changes made by code as well as for the user's, which is why the
        // hint checks the time. Running Build twice would connect it twice, and each change would
        // then be handled twice.
        connect(filters, &QComboBox::currentIndexChanged, this, [this] { CustomFilterChanged(); });
    }
    ConnectLabels();
}

void WindowState::ConnectLabels()
{
    for (const char* name : kClickableLabels)
        if (auto* label = m_window.findChild<QLabel*>(name))
            label->setCursor(Qt::PointingHandCursor);
}

// Being installed on the application, this sees the events of its dialogs and menus too. Returning
// false lets an event go on to its receiver; only a click on one of the known labels is held back.
bool WindowState::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // A scroll area receives its mouse events through the viewport, so the comparison is with
        // that and not with the tree.
        if (m_modeTreeViewport && watched == m_modeTreeViewport)
            ModeTreeMouseDown = true;
        // A press on the mode tree is also the user's activity and must reach the code below.
        [[fallthrough]];
    case QEvent::KeyPress:
    case QEvent::Wheel:
        // The user's own keys and clicks, in the window and in its menus and dialogs.
        if (watched->isWidgetType()) {
            // Qt delivers the same input to the native window object first, which is no widget and
            // is passed over. The stamp is what NoteUserActivity later measures from.
            m_lastInputTick = TickCount();
            ::NoteUserActivity();
        }
        return false;
    case QEvent::Show:
    case QEvent::Hide:
        // The filter list's drop-down is a window of its own, shown and hidden as the list opens and closes.
        if (m_filterDropDown && watched == m_filterDropDown)
            NoteCustomFilterDropped();
        return false;
    case QEvent::MouseButtonRelease:
        // The test of the label's window keeps out a label in a dialog that happens to bear one of
        // the names.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            if (const auto* label = qobject_cast<QLabel*>(watched); label && label->window() == &m_window)
                return LabelClicked(label->objectName());
        return false;
    default: return false;
    }
}

// True means that the name was known and the click is used up, even if the properties action was
// not found. For other names the false lets the release reach the label.
bool WindowState::LabelClicked(const QString& name)
{
    if (name == "lblInfoHeading") {
        m_window.Display().ShowDisplayMode(Instance<TProgramSettings>().SendingGraphInInfoMode ? dmSendingActivityGraph
                                                                                               : dmGroupActivityGraph);
    } else if (name == "lblLastMessage" || name == "lblLastMessageCap") {
        m_window.Display().ShowDisplayMode(dmSentMailHistory);
    } else if (name == "lblDBName" || name == "lblDBNameTitle") {
        if (QAction* properties = m_window.Actions().Action("actDBProperties"))
            properties->trigger();
    } else {
        return false;
    }
    return true;
}

// The user's activity

void WindowState::NoteUserActivity()
{
    // Handlers also run for refreshes that nobody asked for; those must not hold automatic work back. A handler that
    // follows the user's key or click comes within a moment of it.
    if (TickCount() - m_lastInputTick < kInputEchoMs)
        ::NoteUserActivityFollowing(m_lastInputTick);
}

void WindowState::ForgetUserActivity()
{
    ::ForgetUserActivity();
}

bool WindowState::UserRecentlyActive() const
{
    return ::UserRecentlyActive();
}

bool WindowState::IsMainWindowMinimized() const
{
    // A window hidden in the tray need not report itself as minimised, so a visible tray icon is
    // taken as the sign of it.
    return m_window.isMinimized() || m_window.Chrome().TrayIconVisible();
}

// The member panel

bool WindowState::IsEditingMemberProperties() const
{
    const QWidget* frame = m_window.Properties().MemberFrame();
    // The order matters: the frame's instance is asked only once the frame is known to exist and
    // to be visible.
    return frame && frame->isVisible() && Instance<MemberPropertiesFrame>().HasActiveEditControl();
}

void WindowState::EndMemberPropertiesEdit(bool ask)
{
    PropertiesPanel& panel = m_window.Properties();
    const QWidget* frame = panel.MemberFrame();
    QWidget* buttons = ButtonsPanel(m_window);
    // The visible buttons are the sign of an edit under way. If a widget is missing or hidden, or
    // nothing is pending, there is no question and no save.
    if (!frame || !frame->isVisible() || !buttons || !buttons->isVisible() || !panel.MemberEditsPending())
        return;
    // Without ask the save runs at once. With ask, a refusal by the user skips the save and goes
    // straight on to hiding the buttons.
    if (!ask || Confirm("You have made changes to this member.  Save these changes?")) {
        // A save that was refused keeps the edits, and the buttons that still offer them.
        if (!panel.SaveMemberProperties())
            return;
    }
    buttons->hide();
    m_window.Post([this] {
        m_window.Chrome().UpdateStatusBar();
        m_window.Actions().ScheduleUpdate();
    });
}

void WindowState::AlphabetBarClosed()
{
    Instance<TProgramSettings>().AlphabetToolbarVisible = false;
    m_window.Actions().ScheduleUpdate();
}

void WindowState::PropertiesPanelClosed()
{
    TProgramSettings& settings = Instance<TProgramSettings>();
    // Member modes and the remaining modes each have their own setting, so closing the panel in
    // one kind of mode leaves it as it was in the other.
    if (IsMemberMode(m_window.Display().GetDisplayMode()))
        settings.MemberPropertiesPanelVisible = false;
    else
        settings.SendTaskPropertiesPanelVisible = false;
    m_window.Actions().ScheduleUpdate();
}

// The dialog bracket and loading

void WindowState::NewFormPreparation()
{
    LifeCycle().NewFormPreparation();
}

void WindowState::AfterDialogDisplay(bool forceRefresh)
{
    LifeCycle().AfterDialogDisplay(false, forceRefresh);
}

// To be paired with AfterLoading on every way out, as OpenRecentDatabase does by catching errors
// before its last line.
void WindowState::BeforeLoading()
{
    LifeCycle().BeforeLoading();
}

void WindowState::AfterLoading()
{
    LifeCycle().AfterLoading();
}

void WindowState::OpenWebPage(const QString& url)
{
    try {
        OpenDocument(url);
    } catch (const std::exception&) {
        ShowError("An error was encountered opening the following site: \n\n" + url);
    }
    // Reached after a failed opening too, since the error was dealt with above.
    NoteUserActivity();
}

void WindowState::OpenRecentDatabase(const QString& folderText)
{
    BeforeLoading();
    try {
        const QString folder = TrimAll(folderText, true);
        if (!folder.isEmpty() && DatabaseExistsInFolder(folder)) {
            // The current list is closed only after the new folder has proved to hold one, so a
            // stale entry in the recent list leaves the open list alone.
            CloseDatabase();
            OpenDatabase({.Folder = folder, .Mode = OpenMode::Report});
        } else {
            const Answer answer = MessageDialog(
                {.Text = "Quorvane cannot locate this database.  Use \"File > Open Mailing List...\" to browse for "
                         "it.\n\nYour recent databases list will be refreshed.",
                 .Type = MessageType::Information,
                 .Buttons = {Answer::Ok, Answer::Cancel}});
            // Only a flag is set here, before AfterLoading is called; Cancel leaves the recent
            // list as it is.
            if (answer == Answer::Ok)
                LifeCycle().RecentListRefreshPending = true;
        }
    } catch (const std::exception& error) {
        AddToDebugLog("OpenRecentDatabaseClick", "Error: %s", error.what());
        ShowError("Error opening your database");
    }
    AfterLoading();
}

void WindowState::PerformSqlQuery()
{
    // A statement may change any member: the window shows them anew afterwards.
    const DialogBracket bracket(false, true);
    // The bracket above ends when the method returns, including the early returns for a cancelled
    // editor or an empty statement.
    QStringList lines;
    // The statement's lines stay as typed: sorting them or dropping repeated ones would change the statement.
    if (!PromptToEditEntries(&m_window, "SQL Editor", EntryOption::KeepAsTyped, lines, {},
                             "Specify the SQL command to execute"))
        return;
    // The blank keeps words on neighbouring lines apart: "SELECT *" and "FROM t" become "SELECT *
    // FROM t". Lines of nothing but blanks trim to an empty text, and nothing is run.
    const QString sql = lines.join(' ').trimmed();
    if (sql.isEmpty())
        return;
    ExecuteSQLQuery({.Sql = sql,
                     .Refresh = &dmQV().tblMain,
                     .ShowMessages = true,
                     .ProgressText = "Executing SQL...",
                     .ProgressCaption = "SQL Editor",
                     .Progress = SqlProgressMode::Window});
}

void WindowState::CheckForUpdates(bool manual)
{
    // Without a server to ask, the command is hidden and nothing is asked.
    if (UpdateCheckAddress().isEmpty()) {
        AddToDebugLog("CheckForUpdates", "Not available");
        return;
    }
    RunUpdateCheck("QVN", "SOFTWARE\\Vantorel\\Quorvane", manual);
}

bool WindowState::SynchronizeWithOutlook(int kind)
{
    // Tested before the bracket is opened, so an unknown kind has no effect on the window.
    if (kind < 0 || kind > 2)
        return false;
    const DialogBracket bracket(false, true);
    if (kind == 0)
        RunOutlookSyncWizard(QApplication::activeWindow());
    else if (kind == 1) {
        // A false from the quick run leads to the wizard, so the user still gets a way to
        // synchronise.
        if (!QuickOutlookSync())
            RunOutlookSyncWizard(QApplication::activeWindow());
    } else {
        AutomatedOutlookSync();
    }
    // Says that the kind was valid, not that the synchronisation succeeded.
    return true;
}

// The custom filter list

void WindowState::NoteCustomFilterDropped()
{
    // Stamped on opening and again on closing, so a list that stayed open for a minute still
    // counts as just used. If it closes at tick 10000, a check at 10040 passes the 250 ms test and
    // one at 10300 does not.
    m_customFilterDropTick = TickCount();
}

void WindowState::CustomFilterChanged()
{
    constexpr char kTag[] = "cmbCustomFilterChange";
    AddToDebugLog(kTag, "Start");
    NoteUserActivity();
    m_window.Filters().UpdateCustomFilterControls();
    m_window.Display().UpdateDisplay(false, false);
    // Comes last because the hint depends on the number of members left once the display has been
    // updated for the new filter.
    ShowCustomFilterHint(m_window.Filters().GetCustomFilterIndex());
    AddToDebugLog(kTag, "End");
}

void WindowState::ShowCustomFilterHint(int kind)
{
    // A choice made by code, long after the list closed, needs no explanation.
    if (TickCount() - m_customFilterDropTick >= kDropDownChoiceMs)
        return;
    const Table& members = dmQV().tblMain;
    // The hint is for an empty result only. The record count is read after the table is known to
    // be active.
    if (!dmQV().DatabaseOpen || !members.Active() || members.RecordCount() != 0)
        return;
    if (kind >= kFirstValidationFilter && kind <= kLastValidationFilter &&
        !Instance<TProgramSettings>().AddressesHaveBeenValidated)
        ShowInformation("You have not yet validated your e-mail addresses.  You can do this by selecting "
                        "\"Validate Addresses\" from the List menu.");
    else if (kind >= kFirstReadMessageFilter && kind <= kLastReadMessageFilter &&
             !Instance<TMessageTrackingSettings>().AutomaticallyProcessReadReceipts)
        ShowInformation("You have not enabled the message tracking options under \"File > Options, Other\" so "
                        "this filter may not return any data.");
}

// The optional nodes of the mode tree

void WindowState::SetArchivedTasksFolderVisible(bool visible)
{
    // The node is touched only when its state differs from the wanted one. An error goes to the
    // debug log and not to the caller.
    try {
        if (visible != m_window.Tree().OptionalNodeShown(dmArchivedTasks))
            m_window.Tree().SetOptionalNodeShown(dmArchivedTasks, visible);
    } catch (const std::exception& error) {
        AddToDebugLog("SetArchivedTasksFolderVisible", "Error: %s", error.what());
    }
}

void WindowState::SetPendingDoubleOptInFolderVisible(bool visible)
{
    try {
        if (visible != m_window.Tree().OptionalNodeShown(dmPendingDoubleOptIn))
            m_window.Tree().SetOptionalNodeShown(dmPendingDoubleOptIn, visible);
    } catch (const std::exception& error) {
        AddToDebugLog("SetPendingDoubleOptInFolderVisible", "Error: %s", error.what());
    }
}

// The grids of the actions

DataGrid* WindowState::GetGroupGrid() const
{
    // Null in every mode but the group detail, so a caller has to test the result as
    // RefreshGroupGrid does.
    return m_window.Display().GetDisplayMode() == dmGroupDetail ? m_window.Display().GetActiveGrid() : nullptr;
}

void WindowState::RefreshGroupGrid()
{
    DataGrid* grid = GetGroupGrid();
    if (!grid)
        return;
    // The filter is set before the grid reads its data again, so that the refresh shows the
    // filtered groups.
    FilterNonDeletedGroups(true);
    grid->RefreshData();
}

// The table is recognised by its address, not its content: it must be one of the data module's own
// tables, and a copy would give null. Null also comes back outside the history modes, before the
// page exists and after an error.
DataGrid* WindowState::GetHistoryGridForTable(const Table& table) const
{
    if (!IsHistoryMode(m_window.Display().GetDisplayMode()))
        return nullptr;
    try {
        // Checked before the page's instance is asked for.
        if (!m_window.Embedded().HistoryWidget())
            return nullptr;
        const TdmQV& dm = dmQV();
        HistoryPage& page = Instance<HistoryPage>();
        if (&table == &dm.tblErrors)
            return page.Grid("dxgErrors");
        // Two grids share this table, and the tab's present state decides which one is meant.
        if (&table == &dm.tblPending)
            return page.Grid(page.PendingTabShowsDoubleOptIns() ? "dxgDoubleOpt" : "dxgVacation");
        if (&table == &dm.tblRemoved)
            return page.Grid("dxgRemovals");
        if (&table == &dm.tblSendLog)
            return page.Grid("dxgSendLog");
        if (&table == &dm.tblHistory)
            return page.Grid("dxgHistory");
    } catch (const std::exception& error) {
        AddToDebugLog("GetHistoryGridForTable", "Error: %s", error.what());
    }
    return nullptr;
}

void WindowState::RememberGroupPanelSize()
{
    const QWidget* panel = m_window.Groups().Widget();
    if (!panel)
        return;
    // Worked out from the page's present size, so the panel has to be compared while the page
    // still has the size it was laid out in.
    const QSize defaults = DefaultGroupPanelSize(m_window.Page(ModePage::MailingList)->size());
    TProgramSettings& settings = Instance<TProgramSettings>();
    // Only the dimension that the splitter moves is stored; the setting for the other position
    // keeps its value. On a page 1000 wide the default is 250: a panel of 250 stores 0 and one of
    // 300 stores 300.
    if (m_window.Groups().GroupPanelOnLeft())
        settings.GroupSearchPanelWidth = panel->width() == defaults.width() ? 0 : panel->width();
    else
        settings.GroupSearchPanelHeight = panel->height() == defaults.height() ? 0 : panel->height();
}
