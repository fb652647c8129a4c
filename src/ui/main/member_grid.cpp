/*
 * Builds the member grid with its surrounding panels and turns clicks, keys and menu commands on
 * it into sorting, selection, check box changes and copies to the clipboard. The constructor makes
 * the widgets, and Build later lays them out, connects the grid's signals and hands callbacks to
 * the batch operations and the grid routines; the destructor takes those callbacks back first. The
 * grid reads through a cursor on the shared members table, so moving or indexing that table also
 * matters to the grid. Much of the code branches on LoadAllRecords: a grid holding every record
 * sorts both ways, while one reading in parts depends on the table's index and sorts upwards. Code
 * that changes data or columns has to clear the cell caches before the grid draws again.
 */
#include "ui/main/member_grid.h"

#include "app/main_window_services.h"
#include "app/program_settings.h"
#include "database/data_module.h"
#include "database/member_field_catalogue.h"
#include "database/member_lookup.h"
#include "database/record_accessors.h"
#include "database/tables/member_table.h"
#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/errors.h"
#include "foundation/hourglass.h"
#include "foundation/languages.h"
#include "foundation/prompts.h"
#include "foundation/settings/request_settings.h"
#include "foundation/text.h"
#include "members/batch_operations.h"
#include "members/custom_fields.h"
#include "members/group_names.h"
#include "members/member_groups.h"
#include "members/vacation.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "sending/sms_address.h"
#include "ui/controls/data_grid.h"
#include "ui/controls/grid_cell_painting.h"
#include "ui/controls/grid_routines.h"
#include "ui/main/action_catalogue.h"
#include "ui/main/display_mode.h"
#include "ui/main/display_modes.h"
#include "ui/main/filter_panel.h"
#include "ui/main/group_panel.h"
#include "ui/main/main_menus.h"
#include "ui/main/main_window.h"
#include "ui/main/member_grid_cells.h"
#include "ui/main/member_grid_state.h"
#include "ui/main/properties_panel.h"
#include "ui/main/search_panel.h"
#include "ui/main/window_chrome.h"
#include "ui/main/window_state.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <array>

namespace {

/// The member grid behind the grid routines' hooks.
class GridHooks : public MemberGridHooks {
public:
    // Keeps only a reference, so these hooks must be replaced before the MemberGrid goes; its
    // destructor does that through WithdrawServices.
    explicit GridHooks(MemberGrid& grid) : m_grid(grid) {}
    void SortByColumnClick(DataGrid& grid, int column, ColumnSort sorting) override
    {
        m_grid.SortByHeader(grid, column, sorting);
    }
    void SetUpCustomFieldColumns(DataGrid& grid) override { m_grid.SetUpCustomFieldColumnsOf(grid); }
    void ApplyMemberGridLook(DataGrid& grid) override { m_grid.LendLook(grid); }

private:
    MemberGrid& m_grid;
};

// This and the next value are compared with GetCustomFilterIndex in ShowRowMenu, and count there
// only while the display mode is dmOtherFilters.
constexpr int kFilterChecked = 48;
constexpr int kFilterUnchecked = 49;

/// Runs a call at the first resize that gives the panel a size: sizes that depend on the page's size wait for it.
class FirstSizeWatch : public QObject {
public:
    // The watched widget becomes the parent and deletes the watch with itself, which is why Build
    // can create one with new and keep no pointer.
    FirstSizeWatch(QWidget* watched, std::function<void()> call) : QObject(watched), m_call(std::move(call))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A resize that still leaves the width at 0 is passed over and the call goes on waiting.
        if (event->type() == QEvent::Resize && m_call && static_cast<QWidget*>(watched)->width() > 0) {
            // The call is moved out and cleared before it runs, because it may resize the same
            // widget; the nested resize event then finds no call and cannot start it a second
            // time.
            const auto call = std::move(m_call);
            m_call = nullptr;
            call();
        }
        // The event is passed on in every case, so the widget still handles its own resize.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_call;
};

}  // namespace

// Creates the widgets and columns only. The search, filter and group panels are first asked for in
// MakeLayout, so that the parts of the window can be constructed before they need each other.
MemberGrid::MemberGrid(MainWindow& window) : m_window(window), m_state(std::make_unique<State>())
{
    State& s = *m_state;
    s.DatabasePanel = new QWidget;
    s.DatabasePanel->setObjectName("pnlDatabase");
    s.Splitter = new QSplitter(Qt::Vertical, s.DatabasePanel);
    s.Splitter->setObjectName("splGroups");
    s.Splitter->setChildrenCollapsible(false);
    s.GridSide = new QWidget(s.Splitter);
    s.Grid = new DataGrid(s.GridSide);
    s.Grid->setObjectName(kMemberGridName);
    MakeColumns();
}

MemberGrid::~MemberGrid()
{
    // The batch callbacks and the grid hooks capture this object, so they have to go before the
    // grid does. The flag skips this step for a grid that was never built, whose callbacks were
    // never set.
    if (m_state->ServicesProvided)
        WithdrawServices();
    // The splitter, the grid side and the grid are children of this panel and are deleted with it.
    delete m_state->DatabasePanel;
}

void MemberGrid::MakeLayout()
{
    // Stacks search panel, filter panel and grid from top to bottom, and puts the result beside
    // the group panel in the splitter. A panel that has no widget is simply left out.
    State& s = *m_state;
    auto* sideColumn = new QVBoxLayout(s.GridSide);
    sideColumn->setContentsMargins(0, 0, 0, 0);
    sideColumn->setSpacing(0);
    if (QWidget* search = m_window.Search().Widget())
        sideColumn->addWidget(search);
    if (QWidget* filters = m_window.Filters().Widget())
        sideColumn->addWidget(filters);
    sideColumn->addWidget(s.Grid, 1);
    // Inserting at index 0 moves the grid side to index 1. The stretch factors below rely on that:
    // extra space goes to index 1, the grid, while the group panel keeps its size.
    if (QWidget* groups = m_window.Groups().Widget())
        s.Splitter->insertWidget(0, groups);
    s.Splitter->setStretchFactor(0, 0);
    s.Splitter->setStretchFactor(1, 1);
    auto* panelColumn = new QVBoxLayout(s.DatabasePanel);
    panelColumn->setContentsMargins(0, 0, 0, 0);
    panelColumn->addWidget(s.Splitter);
    if (QWidget* page = m_window.Page(ModePage::MailingList)) {
        auto* pageColumn = new QVBoxLayout(page);
        pageColumn->setContentsMargins(0, 0, 0, 0);
        pageColumn->addWidget(s.DatabasePanel);
    }
}

void MemberGrid::Build()
{
    // The order matters: the layout places the other panels first, then the grid gets its
    // settings, then signals and services are connected, and the saved layout is loaded last, once
    // an open list is known.
    State& s = *m_state;
    MakeLayout();
    DataGrid& grid = *s.Grid;
    grid.SetMultiSelect(true);
    // The grid's own header sorting is off because the columnClicked signal leads to ColumnClick,
    // which picks the direction and the special sort fields. With both active, one click would
    // sort twice.
    grid.SetSortOnHeaderClick(false);
    grid.SetIncrementalSearchField(Member::Email.Name);
    grid.SetAutoFitColumns(Instance<TProgramSettings>().AutoResizeColumnsToFit);
    grid.SetColumnVisible(s.TaggedColumn, Instance<TProgramSettings>().ShowCheckedColumn);
    grid.RowHint = [this](const GridNode& node) { return RowHint(node); };
    grid.OnKeyDown = [this](QKeyEvent& event) { return KeyDown(event); };
    Connect();
    ProvideServices();
    m_window.Groups().SetGroupPanelOnLeft(Instance<TProgramSettings>().GroupSearchPanelOnLeft);
    // The page has no size yet at this point, so the group panel's side is set once more at the
    // first real resize, using whatever side is current by then.
    new FirstSizeWatch(s.DatabasePanel,
                       [this] { m_window.Groups().SetGroupPanelOnLeft(m_window.Groups().GroupPanelOnLeft()); });
    // The cache settings come before the layout, since SetLoadAllRecords may clear the grouping
    // and sort anew, which would undo parts of a layout that was already loaded.
    if (dmQV().DatabaseOpen) {
        SetLoadAllRecords();
        LoadGridLayout(grid);
    }
}

void MemberGrid::Connect()
{
    State& s = *m_state;
    DataGrid& grid = *s.Grid;
    // The grid is also the context object of these connections, so they end with it and no handler
    // runs for a deleted grid.
    QObject::connect(&grid, &DataGrid::selectionChanged, &grid, [this] { SelectionChanged(); });
    QObject::connect(&grid, &DataGrid::columnClicked, &grid, [this](int column) { ColumnClick(column); });
    QObject::connect(&grid, &DataGrid::cellClicked, &grid,
                     [this](int row, int column, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
                         CellClicked(row, column, button, modifiers);
                     });
    QObject::connect(&grid, &DataGrid::contextMenu, &grid, [this](const QPoint& position) { ShowRowMenu(position); });
    QObject::connect(&grid, &DataGrid::headerContextMenu, &grid,
                     [this](int column, const QPoint& position) { ShowHeaderMenu(column, position); });
    QObject::connect(&grid, &DataGrid::keyReleased, &grid,
                     [this](int key, Qt::KeyboardModifiers modifiers) { KeyUp(key, modifiers); });
    QObject::connect(&grid, &DataGrid::rowDoubleClicked, &grid, [this] {
        // Goes through the action instead of opening the member directly, so a double click does
        // nothing while editing is disabled.
        if (QAction* edit = m_window.Actions().Action("actEditMember"); edit && edit->isEnabled())
            edit->trigger();
    });
}

void MemberGrid::ProvideServices()
{
    State& s = *m_state;
    // Set before the callbacks are handed out; the destructor looks at this flag to decide whether
    // to withdraw them.
    s.ServicesProvided = true;
    BatchWindow& batch = BatchState().Window;
    batch.Selection = [this] { return Selection(); };
    // An empty string stands for no filter, also when the table still holds a filter text that is
    // switched off.
    batch.Filter = [] {
        const Table& members = dmQV().tblMain;
        return members.Filtered() ? members.Filter() : QString();
    };
    batch.SuspendGrid = [this](bool suspended, bool redraw) { Suspend(suspended, redraw); };
    batch.UpdateDisplay = [this] {
        // The cached cell texts may be out of date after a batch run, so they are dropped before
        // the display is built again.
        InvalidateCellCaches();
        m_window.Display().UpdateDisplay(true, false);
    };
    batch.RefreshMemberProperties = [this] { m_window.Properties().RefreshMemberProperties(); };
    batch.IsExcludedDomain = [](const QString& address) { return IsVendorAddress(address); };
    batch.IsValidPhoneNumber = [](const QString& number) { return IsValidPhoneNumber(number); };
    batch.SetClipboardText = [](const QString& text) { QApplication::clipboard()->setText(text); };

    Provide<MemberGridHooks, GridHooks>(*this);
}

void MemberGrid::SortByHeader(DataGrid& grid, int column, ColumnSort sorting)
{
    // The hooks are shared by the program's grids, so a call for another grid is ignored here.
    if (&grid != m_state->Grid)
        return;
    // Only a descending request on a grid with all its records is carried out as asked. Anything
    // else goes to ColumnClick, which works out the direction from the column's current sorting.
    if (sorting == ColumnSort::Descending && grid.LoadAllRecords())
        SortColumn(column, ColumnSort::Descending);
    else
        ColumnClick(column);
}

void MemberGrid::SetUpCustomFieldColumnsOf(DataGrid& grid)
{
    if (&grid == m_state->Grid)
        SetupCustomFieldColumns();
}

void MemberGrid::LendLook(DataGrid& grid) const
{
    // Copies the font and the auto-fit setting as they are now; later changes to the member grid
    // do not follow to the other grid.
    grid.setFont(m_state->Grid->font());
    grid.SetAutoFitColumns(m_state->Grid->AutoFitColumns());
}

void MemberGrid::WithdrawServices()
{
    // Must clear every callback that ProvideServices sets. One added there and forgotten here
    // would still point to this object after it is gone.
    BatchWindow& batch = BatchState().Window;
    batch.Selection = nullptr;
    batch.Filter = nullptr;
    batch.SuspendGrid = nullptr;
    batch.UpdateDisplay = nullptr;
    batch.RefreshMemberProperties = nullptr;
    batch.IsExcludedDomain = nullptr;
    batch.IsValidPhoneNumber = nullptr;
    batch.SetClipboardText = nullptr;
    Provide<MemberGridHooks, NoMemberGrid>();
}

DataGrid* MemberGrid::Grid() const
{
    return m_state->Grid;
}

QWidget* MemberGrid::DatabasePanel() const
{
    return m_state->DatabasePanel;
}

QSplitter* MemberGrid::GroupSplitter() const
{
    return m_state->Splitter;
}

// Selection

int MemberGrid::SelectionCount() const
{
    return static_cast<int>(m_state->Grid->SelectedCount());
}

bool MemberGrid::HasSelectedMembers(bool showMessage)
{
    // Needs a member display mode, an attached table and at least one selected row. Failing any of
    // them beeps, even when no message is wanted.
    if (IsMemberMode(m_window.Display().GetDisplayMode()) && DataSourceAttached() && SelectionCount() > 0)
        return true;
    Beep();
    if (showMessage)
        ShowInformation("You have not selected any members.");
    return false;
}

void MemberGrid::SelectAllRows()
{
    m_state->Grid->SelectAll();
}

const MemberSelection* MemberGrid::Selection()
{
    // Returns the one selection object that this grid owns and refills on each call, so an earlier
    // result changes with the next call and must not be deleted by the caller. Null means there is
    // nothing to work on.
    State& s = *m_state;
    DataGrid& grid = *s.Grid;
    if (!DataSourceAttached() || grid.SelectedCount() == 0 || !dmQV().DBQV.IsOpen())
        return nullptr;
    // Its table lives on the list's connection, so it is made once a list is open.
    if (!s.Selection)
        s.Selection = std::make_unique<MemberSelection>();
    s.Selection->Clear();
    const QList<RowRanges::Range> ranges = grid.Selection().Ranges();
    // True when one unbroken range covers all rows of an ungrouped grid: with 1000 rows, First is
    // 0 and Last is at least 999. A grouped grid takes the row by row way below, because its rows
    // also include group headings.
    const bool everyRow = grid.GroupColumns().isEmpty() && ranges.size() == 1 && ranges.first().First == 0 &&
                          ranges.first().Last >= grid.RowCount() - 1;
    if (everyRow) {
        // Every shown member: the filter names them, so that none of a million rows is read here.
        const Table& members = dmQV().tblMain;
        s.Selection->AddFiltered(members.Filtered() ? members.Filter() : QString());
        return s.Selection.get();
    }
    // IDs are handed over in blocks to keep the list small: 12,000 selected members give two
    // blocks of 5000 inside the visit and a rest of 2000 after it.
    constexpr int kBlock = 5000;
    QList<qint64> ids;
    grid.VisitSelectedRows([&](const GridNode&, const GridRecord& record) {
        ids << record.Id;
        if (ids.size() >= kBlock) {
            s.Selection->Add(ids);
            ids.clear();
        }
        return true;
    });
    // Adds what is left after the last full block; without it a selection of fewer than 5000
    // members would stay empty.
    s.Selection->Add(ids);
    return s.Selection.get();
}

bool MemberGrid::GetSelectedMemberIDs(bool check, QString& text)
{
    // Gives the IDs as text such as "12,15,40", and false when there are none. Unlike Selection it
    // reads the key of each selected row, even when the whole list is selected, so it takes longer
    // on large lists.
    text.clear();
    if (check && !HasSelectedMembers(true))
        return false;
    const auto hourglass = ShowHourglass();
    DataGrid& grid = *m_state->Grid;
    // Stops with an exception if the index column is bound to another field, before any ID is
    // collected.
    if (grid.Column(grid.ColumnIndex("dxgMainIndex")).FieldName != Member::Index.Name)
        throw EError("Invalid index field");
    QStringList ids;
    for (const RowRanges::Range& range : grid.Selection().Ranges())
        for (int row = range.First; row <= range.Last; ++row) {
            // Group heading rows lie inside the selected ranges too, but stand for no member.
            if (grid.IsGroupRow(row))
                continue;
            qint64 key = 0;
            // A key that cannot be read is logged and stays 0, which leads to the error message
            // below. The loop goes on, so the result can hold fewer IDs than there are selected
            // rows.
            try {
                key = grid.RowKey(row);
            } catch (const std::exception& error) {
                AddToDebugLog("GetSelectedMemberIDs", "Error: %s", error);
            }
            if (key > 0)
                ids << QString::number(key);
            else
                ShowError("Error encountered getting your selection.");
        }
    text = ids.join(',');
    return !text.isEmpty();
}

void MemberGrid::PositionDBAtNode(int row)
{
    // Makes the row's member the current record. It reports no failure, so a caller that goes on
    // to write must compare the current ID with the row's key, as CellClicked does.
    DataGrid& grid = *m_state->Grid;
    const qint64 key = grid.RowKey(row);
    if (key <= 0)
        return;
    grid.SetFocusedRow(row);
    Table& members = dmQV().tblMain;
    // The search is skipped when the table already stands on this member.
    if (members.Active() && members.Get(Member::Index) != key)
        members.FindId(key);
}

void MemberGrid::SelectionChanged()
{
    // Also called directly by KeyUp and GoToEnd, not only by the grid's signal, so it must be
    // harmless to run twice for one change.
    m_window.State().NoteUserActivity();
    m_window.Chrome().UpdateStatusBar();
    m_window.Properties().UpdatePropertiesPanel();
    m_window.Actions().ScheduleUpdate();
}

void MemberGrid::CopySelRecToClipboard()
{
    DataGrid& grid = *m_state->Grid;
    // One member is copied as its summary card without the status; several go through the batch
    // operation. With nothing selected the clipboard keeps its content.
    if (grid.SelectedCount() == 1) {
        const int row = grid.Selection().First();
        QApplication::clipboard()->setText(GetMemberSummaryText(row, false));
        return;
    }
    if (grid.SelectedCount() > 1)
        BatchProcessSelectedMembers(BatchAction::CopyToClipboard);
}

QString MemberGrid::GetMemberSummaryText(int row, bool withStatus) const
{
    const DataGrid& grid = *m_state->Grid;
    const GridRecord* record = grid.RowRecord(row);
    if (!record)
        return {};
    // These values come straight from the record the grid already holds, so they are filled in
    // before the part that can fail.
    MemberCardValues card{.Email = RecordText(*record, Member::Email.Ordinal),
                          .FullName = RecordText(*record, Member::FullName.Ordinal),
                          .FirstName = RecordText(*record, Member::FirstName.Ordinal),
                          .LastName = RecordText(*record, Member::LastName.Ordinal),
                          .Company = RecordText(*record, Member::Company.Ordinal),
                          .Address = RecordText(*record, Member::Address.Ordinal),
                          .City = RecordText(*record, Member::City.Ordinal),
                          .State = RecordText(*record, Member::State.Ordinal),
                          .ZIP = RecordText(*record, Member::ZIP.Ordinal),
                          .Country = RecordText(*record, Member::Country.Ordinal),
                          .Phone = RecordText(*record, Member::Phone.Ordinal),
                          .Mobile = RecordText(*record, Member::Mobile.Ordinal),
                          .Fax = RecordText(*record, Member::Fax.Ordinal)};
    // An exception costs only the texts not yet set. If the group names fail, the card still has
    // the birthday, but no membership column text and no status.
    try {
        card.BirthdayText = grid.CellText(row, grid.ColumnIndex("dxgMainBirthday"));
        card.GroupNames = GetMemberGroupNameList(static_cast<int>(record->Id)).join(", ");
        card.MembershipColumnText = grid.CellText(row, m_state->GroupMembershipColumn);
        if (withStatus)
            card.StatusText = MemberStatusText(StatusOfRecord(*record), Instance<TStarStatusSettings>(), Now());
    } catch (const std::exception& error) {
        AddToDebugLog("GetMemberSummaryText", "Error: %s", error);
    }
    return MemberSummaryText(card);
}

QString MemberGrid::RowHint(const GridNode& node)
{
    State& s = *m_state;
    // The card needs a lookup of the member's groups, so the last one is kept and reused while the
    // pointer stays on the same member. A row without a key gives no hint and empties the memory.
    const qint64 key = s.Grid->RowKey(node.Row);
    if (key <= 0) {
        s.LastHintKey = 0;
        return {};
    }
    if (key != s.LastHintKey) {
        s.LastHintKey = key;
        s.LastHint = GetMemberSummaryText(node.Row, true);
    }
    return s.LastHint;
}

void MemberGrid::ForgetHintKey()
{
    // Members have keys above 0, so 0 matches none and the next hint is built anew. The cell
    // caches are left alone.
    m_state->LastHintKey = 0;
}

void MemberGrid::RebuildCustomFieldColumns()
{
    InvalidateCellCaches();
    LoadGridLayout(*m_state->Grid);
}

// Data source and loading

void MemberGrid::SetLoadAllRecords()
{
    // Reading in parts supports no grouping, so the group panel and grouping are removed when the
    // cache settings call returns true and the grid no longer loads everything. The sorted column
    // is then clicked again, which in parts always means ascending.
    DataGrid& grid = *m_state->Grid;
    if (ApplyGridCacheSettings(grid) && !grid.LoadAllRecords()) {
        grid.SetGroupByPanelVisible(false);
        grid.ClearGrouping();
        if (const int sorted = grid.SortedColumn(); sorted >= 0)
            ColumnClick(sorted);
    }
    if (DataSourceAttached())
        grid.RefreshData();
}

bool MemberGrid::DataSourceAttached() const
{
    // Tells only that some cursor is set, not which table it belongs to.
    return m_state->Grid->Cursor() != nullptr;
}

void MemberGrid::AttachDataSource(bool attached)
{
    DataGrid& grid = *m_state->Grid;
    Table& members = dmQV().tblMain;
    // Cleared before the cursor changes, so that no cell is drawn from values cached for the
    // previous data.
    InvalidateCellCaches();
    // Asking to attach while the members table is closed detaches instead, so the grid never keeps
    // a cursor on a closed table after this call.
    if (attached && members.Active()) {
        if (grid.Cursor() != &members)
            grid.SetCursor(&members);
        else
            grid.RefreshData();
    } else if (grid.Cursor()) {
        grid.SetCursor(nullptr);
    }
}

void MemberGrid::Suspend(bool suspended, bool redraw)
{
    // Calls nest, and each suspending call needs a releasing one with the same redraw value. For
    // (true, true), (true, false), (false, false), (false, true) the suspend depth goes 1, 2, 1, 0
    // and the redraw depth 1, 1, 1, 0, so the window paints again only after the last call.
    State& s = *m_state;
    if (suspended) {
        ++s.SuspendDepth;
        s.Grid->BeginUpdate();
        if (redraw && s.RedrawDepth++ == 0)
            m_window.setUpdatesEnabled(false);
        return;
    }
    // A release without a matching suspend is ignored, which keeps the grid's BeginUpdate and
    // EndUpdate calls in balance.
    if (s.SuspendDepth == 0)
        return;
    --s.SuspendDepth;
    if (redraw && s.RedrawDepth > 0 && --s.RedrawDepth == 0)
        m_window.setUpdatesEnabled(true);
    // Comes before EndUpdate, since the grid may draw as soon as the hold ends and would otherwise
    // show the old cached texts.
    InvalidateCellCaches();
    s.Grid->EndUpdate();
}

void MemberGrid::InvalidateCellCaches()
{
    m_state->Cache.Clear();
    // The hint card is a cache of member data as well, so it expires together with the cells.
    m_state->LastHintKey = 0;
}

void MemberGrid::GoToFirstMember()
{
    GoToEnd(false);
}

void MemberGrid::GoToLastMember()
{
    GoToEnd(true);
}

void MemberGrid::GoToEnd(bool last)
{
    DataGrid& grid = *m_state->Grid;
    Table& members = dmQV().tblMain;
    if (!dmQV().DatabaseOpen || !members.Active())
        return;
    const auto hourglass = ShowHourglass();
    // With all records loaded the last row is known, so the focus moves in the grid. Otherwise the
    // table itself jumps to its first or last record and the grid follows it.
    if (grid.LoadAllRecords() && DataSourceAttached()) {
        if (grid.RowCount() > 0)
            grid.SetFocusedRow(last ? grid.RowCount() - 1 : 0);
    } else {
        last ? members.Last() : members.First();
        grid.FollowCursor();
    }
    // The selection is replaced by the one row reached, so commands on the selection afterwards
    // work on that member alone. An empty list has no focused row and only the panels are updated.
    if (const int row = grid.FocusedRow(); row >= 0) {
        grid.ClearSelection();
        grid.SelectRow(row);
        grid.MakeRowVisible(row);
    }
    SelectionChanged();
}

// Sorting

bool MemberGrid::SortColumn(int column, ColumnSort sorting)
{
    // Returns false for a column number out of range, for the group membership column, which
    // cannot be sorted, and when sorting throws; otherwise it passes on the grid's own answer.
    State& s = *m_state;
    DataGrid& grid = *s.Grid;
    if (column < 0 || column >= grid.ColumnCount())
        return false;
    if (column == s.GroupMembershipColumn) {
        Beep();
        return false;
    }
    // Three columns sort by another field's order: the join date is the members' natural order, the first name
    // goes by the full name, and the mobile number by its digits.
    QString sortField;
    if (column == s.RecordDateColumn)
        sortField = Member::Index.Name;
    else if (column == s.FirstNameColumn)
        sortField = Member::FullName.Name;
    else if (column == s.MobileColumn)
        sortField = Member::MobileRaw.Name;
    try {
        // In parts, the new order starts at its first member: finding the old current member's place in it would
        // count every member before it.
        const std::optional<QString> index =
            sortField.isEmpty() ? grid.SortIndexFor(column) : grid.SortIndexForField(sortField);
        Table& members = dmQV().tblMain;
        // The table is touched only when an index exists and the grid really shows the members
        // table; otherwise the current member stays where it is.
        if (index && !grid.LoadAllRecords() && sorting == ColumnSort::Ascending && grid.Cursor() == &members) {
            members.SetIndexName(*index);
            members.First();
        }
        return grid.SortByColumn(column, sorting, sortField);
    } catch (const std::exception& error) {
        AddToDebugLog("dxgMainColumnClick", "Error: %s", error);
        return false;
    }
}

void MemberGrid::ColumnClick(int column)
{
    DataGrid& grid = *m_state->Grid;
    // Clicks before a list is attached are ignored.
    if (!DataSourceAttached())
        return;
    ColumnSort sorting = ColumnSort::Ascending;
    // A grid that holds every record turns its order round on a second click; in parts, an index reads one way.
    if (grid.LoadAllRecords() && grid.ColumnSorting(column) == ColumnSort::Ascending)
        sorting = ColumnSort::Descending;
    SortColumn(column, sorting);
}

void MemberGrid::ClickColumnSorting(int column)
{
    DataGrid& grid = *m_state->Grid;
    // The column may come from a command and not from a click, so a number outside the grid, such
    // as -1, is answered with a beep.
    if (column < 0 || column >= grid.ColumnCount()) {
        Beep();
        return;
    }
    if (grid.LoadAllRecords())
        SortColumn(column, grid.ColumnSorting(column) == ColumnSort::Ascending ? ColumnSort::Descending
                                                                               : ColumnSort::Ascending);
    else
        ColumnClick(column);
}

void MemberGrid::ClickSendingTasksColumnSorting(int column)
{
    // Works on whichever other grid is active. The member grid is refused because its sorting has
    // to go through SortColumn, with its substituted fields and index handling.
    DataGrid* grid = m_window.Display().GetActiveGrid();
    if (!grid || grid == m_state->Grid || column < 0 || column >= grid->ColumnCount()) {
        Beep();
        return;
    }
    grid->SortByColumn(column, grid->ColumnSorting(column) == ColumnSort::Ascending ? ColumnSort::Descending
                                                                                    : ColumnSort::Ascending);
}

bool MemberGrid::OnlyCheckedShown() const
{
    return m_state->OnlyCheckedShown;
}

void MemberGrid::SetOnlyCheckedShown(bool shown)
{
    // Only records the state; nothing is filtered here. A plain click in the tagged column sets it
    // back to false.
    m_state->OnlyCheckedShown = shown;
}

// Mouse and keys

void MemberGrid::CellClicked(int row, int column, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // Only a plain left click switches a check box, so clicks with Ctrl or Shift, used to extend a
    // selection, change no member.
    if (button != Qt::LeftButton || modifiers != Qt::NoModifier)
        return;
    State& s = *m_state;
    DataGrid& grid = *s.Grid;
    if (column == s.TaggedColumn) {
        s.OnlyCheckedShown = false;
        return;
    }
    if (column != s.VacationColumn && !IsCustomFieldColumn(column))
        return;
    // The place found here also indexes CustomCheckboxes and CustomNames, so the three lists must
    // keep the same order. A custom column that is not a check box is left alone.
    const auto slot = std::find(s.CustomColumns.begin(), s.CustomColumns.end(), column);
    if (slot != s.CustomColumns.end() && !s.CustomCheckboxes[static_cast<size_t>(slot - s.CustomColumns.begin())])
        return;
    Table& members = dmQV().tblMain;
    try {
        PositionDBAtNode(row);
        // The writes below go to the table's current record. Without this comparison, a failed
        // move would switch the value of a different member.
        if (members.Get(Member::Index) != grid.RowKey(row)) {
            Beep();
            return;
        }
        if (column == s.VacationColumn) {
            if (!SetCurrentMemberVacation(!members.Get(Member::Vacation), 0, 0, -1, Now()))
                Beep();
        } else {
            const QString name = s.CustomNames[static_cast<size_t>(slot - s.CustomColumns.begin())];
            const bool checked = TextToBool(GetCustomFieldValueOfCurrentMember(name));
            SetCustomFieldOfCurrentMember(name, checked ? "False" : "True");
        }
    } catch (const std::exception& error) {
        AddToDebugLog("dxgMainMouseUp", "Error: %s", error);
        // A failure in the middle of an edit can leave the record open for changes; cancelling
        // returns the table to browsing and drops the half-made edit.
        if (members.State() != CursorState::Browse)
            members.Cancel();
        Beep();
    }
    // Runs after a failure too, so that the check box shows what is really stored.
    InvalidateCellCaches();
    grid.RefreshData();
}

bool MemberGrid::KeyDown(QKeyEvent& event)
{
    // The grid's own copy would copy cells; the member card, or the members, are what the user wants.
    if (event.key() == Qt::Key_C && event.modifiers() == Qt::ControlModifier) {
        CopySelRecToClipboard();
        return true;
    }
    return false;
}

void MemberGrid::KeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    // The Ctrl combinations return before the switch below. For Ctrl+Home and Ctrl+End, GoToEnd
    // has already called SelectionChanged, so it is not repeated.
    if (modifiers == Qt::ControlModifier && key == Qt::Key_K) {
        CopySelRecToClipboard();
        return;
    }
    if (modifiers == Qt::ControlModifier && key == Qt::Key_Home) {
        GoToFirstMember();
        return;
    }
    if (modifiers == Qt::ControlModifier && key == Qt::Key_End) {
        GoToLastMember();
        return;
    }
    // Modifiers are not checked here, so extending the selection with Shift and an arrow key
    // updates the panels as well.
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right: SelectionChanged(); break;
    default: break;
    }
}

// Menus

void MemberGrid::ShowRowMenu(const QPoint& globalPosition)
{
    // This menu is shared and stays alive between uses, so every state that depends on the
    // selection or the filter is set anew before it opens.
    QMenu* menu = m_window.Menus().Menu("popRightClick");
    if (!menu)
        return;
    m_window.State().NoteUserActivity();
    DataGrid& grid = *m_state->Grid;
    const bool checkBoxes = CheckBoxColumnVisible();
    const int kind = m_window.Filters().GetCustomFilterIndex();
    const bool filteredByChecks =
        m_window.Display().GetDisplayMode() == dmOtherFilters && (kind == kFilterChecked || kind == kFilterUnchecked);
    const int focused = grid.FocusedRow();
    const bool currentChecked = focused >= 0 && grid.RowValue(focused, m_state->TaggedColumn).AsBoolean();
    const bool single = grid.SelectedCount() == 1;
    for (QAction* action : menu->findChildren<QAction*>()) {
        const QString name = action->objectName();
        if (name == "pitShowOnlyCheckedMembers") {
            action->setVisible(checkBoxes);
            action->setEnabled(grid.SelectedCount() > 0 && currentChecked && !filteredByChecks);
        } else if (name == "pitInvertTheDisplayedList") {
            action->setVisible(Instance<TProgramSettings>().ShowAdvancedMenuItems);
        } else if (name == "pitCheckbox") {
            action->setVisible(checkBoxes);
        } else if (name == "pitSetChecked" || name == "pitSetUnchecked") {
            action->setCheckable(true);
            // The marks show the state of a single selected member: when it is checked,
            // "pitSetChecked" compares true with true and gets the mark, and "pitSetUnchecked"
            // does not. With several members selected neither is marked.
            action->setChecked(single && currentChecked == (name == "pitSetChecked"));
        }
    }
    // For a submenu the name sits on the menu itself, while its entry in the parent is the
    // menuAction, so the loop over the actions by name does not reach it.
    for (QMenu* sub : menu->findChildren<QMenu*>())
        if (sub->objectName() == "pitCheckbox")
            sub->menuAction()->setVisible(checkBoxes);
    menu->exec(globalPosition);
}

void MemberGrid::ShowHeaderMenu(int column, const QPoint& globalPosition)
{
    // The menu lives only for this call: exec waits until it closes, and the chosen action's
    // handler has run by then.
    QMenu menu;
    menu.setObjectName("popHeader");
    FillHeaderMenu(menu, column);
    menu.exec(globalPosition);
}

void MemberGrid::FillHeaderMenu(QMenu& menu, int column)
{
    DataGrid& grid = *m_state->Grid;
    // A click beside the columns leaves the menu without entries.
    if (column < 0 || column >= grid.ColumnCount())
        return;
    QAction* sort = menu.addAction("Sort by this Column");
    sort->setObjectName("pukSortByColumn");
    sort->setCheckable(true);
    sort->setChecked(grid.ColumnSorting(column) == ColumnSort::Ascending);
    QObject::connect(sort, &QAction::triggered, &grid, [this, column] {
        DataGrid& target = *m_state->Grid;
        if (target.LoadAllRecords())
            SortColumn(column, target.ColumnSorting(column) == ColumnSort::None ? ColumnSort::Descending
                                                                                : ColumnSort::Ascending);
        else
            ColumnClick(column);
    });
    QAction* remove = menu.addAction("Remove Column");
    remove->setObjectName("pukRemoveThisColumn");
    QObject::connect(remove, &QAction::triggered, &grid, [this, column] {
        DataGrid& target = *m_state->Grid;
        // A custom field column is taken out by its caption, which names the field; an ordinary
        // column is only hidden and can be shown again.
        if (IsCustomFieldColumn(column))
            RemoveCustomFieldColumn(target.ColumnCaption(column));
        else
            target.SetColumnVisible(column, false);
    });
    QAction* bestFit = menu.addAction("Best Fit Column");
    bestFit->setObjectName("pukBestFit");
    QObject::connect(bestFit, &QAction::triggered, &grid, [this, column] { m_state->Grid->BestFitColumn(column); });
    QAction* chooser = menu.addAction("Column Selector...");
    chooser->setObjectName("pukColumnSelector");
    QObject::connect(chooser, &QAction::triggered, &grid, [this] {
        State& s = *m_state;
        // Worked out at each click, because the captions depend on the fields currently assigned.
        // A column with an empty caption, or with just the general name for custom fields, is not
        // offered for choosing.
        for (int custom : s.CustomColumns) {
            const QString caption = s.Grid->ColumnCaption(custom);
            s.Grid->Column(custom).Customizable =
                !caption.isEmpty() && caption != FieldNameToDisplayName(Member::CustomFields.Name);
        }
        if (s.Grid->ColumnChooserVisible())
            s.Grid->HideColumnChooser();
        else
            s.Grid->ShowColumnChooser();
    });
    menu.addSeparator();
    QAction* grouping = menu.addAction("Allow Column Grouping");
    grouping->setObjectName("mkShowGroupPanel");
    grouping->setCheckable(true);
    grouping->setChecked(ColumnGroupingAllowed());
    // Grouping needs every record in the grid, in line with SetLoadAllRecords, which clears it
    // when reading in parts.
    grouping->setEnabled(grid.LoadAllRecords());
    QObject::connect(grouping, &QAction::triggered, &grid, [this](bool checked) { SetColumnGroupingAllowed(checked); });
}

// Layout and settings

void MemberGrid::SaveGridPositions()
{
    if (dmQV().DatabaseOpen)
        SaveGridLayout(*m_state->Grid);
}

void MemberGrid::RestoreGridPositions()
{
    if (!dmQV().DatabaseOpen)
        return;
    // A saved sort is an index of the members table, which the grid can take only while it shows that table; at the
    // first show it does not show it yet. It borrows the table for the load, held so that it reads no rows meanwhile,
    // and the table keeps the index for when the grid takes it.
    DataGrid& grid = *m_state->Grid;
    Table& members = dmQV().tblMain;
    const bool borrow = !grid.Cursor() && members.Active();
    grid.BeginUpdate();
    if (borrow)
        grid.SetCursor(&members);
    LoadGridLayout(grid);
    // The borrowed table is given back before the hold ends, so DataSourceAttached answers false
    // again and the grid never reads rows through it.
    if (borrow)
        grid.SetCursor(nullptr);
    grid.EndUpdate();
}

void MemberGrid::CollectWindowState()
{
    TProgramSettings& settings = Instance<TProgramSettings>();
    GroupPanel& groups = m_window.Groups();
    settings.GroupSearchPanelOnLeft = groups.GroupPanelOnLeft();
    // While the group panel is hidden its last stored sizes are kept, since a hidden panel's size
    // says nothing about what the user chose.
    if (const QWidget* panel = groups.Widget(); panel && panel->isVisible()) {
        // A panel of its default size keeps no size, so that it follows the page.
        const QWidget* page = m_window.Page(ModePage::MailingList);
        if (groups.GroupPanelOnLeft()) {
            // A quarter of the page, at most 280: a page 1000 wide gives 250, one 1600 wide gives
            // 280 instead of 400. A panel exactly that wide is stored as 0.
            const int defaultWidth = std::min(qRound(page->width() * 0.25), 280);
            settings.GroupSearchPanelWidth = panel->width() == defaultWidth ? 0 : panel->width();
        } else {
            // The same for a panel on top: a page 600 high gives 180, one 900 high gives 200
            // instead of 270. Only the size for the current side is written; the other keeps its
            // value.
            const int defaultHeight = std::min(qRound(page->height() * 0.3), 200);
            settings.GroupSearchPanelHeight = panel->height() == defaultHeight ? 0 : panel->height();
        }
    }
    // Build reads this and the next setting back at the following start.
    settings.ShowCheckedColumn = CheckBoxColumnVisible();
    settings.AutoResizeColumnsToFit = AutoFitColumns();
}
