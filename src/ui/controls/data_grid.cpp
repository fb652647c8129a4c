/*
 * Keeps three things in step: the rows read through m_rows, the view's current index and the
 * cursor's current record. A move in the view arrives at OnCurrentRowChanged, which goes on to
 * MoveCursorTo; a move of the cursor is found by the m_watch timer and goes through FollowCursor
 * to FocusRowQuietly. m_quietFocus tells the two directions apart, so that a focus set by the grid
 * itself does not move the cursor. Changes of data, order or grouping end in Reset, which rereads
 * the rows between the model's BeginReset and EndReset and restores focus and scroll position;
 * while m_updateDepth is above zero it reads nothing.
 */
#include "ui/controls/data_grid.h"

#include "foundation/debug_log.h"
#include "foundation/hourglass.h"
#include "foundation/prompts.h"
#include "foundation/text.h"
#include "ui/controls/grid_cell_painting.h"
#include "ui/controls/grid_helpers.h"
#include "ui/controls/grid_parts.h"

#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <numeric>

namespace {

/// How often a shown grid looks whether its cursor moved or its table changed.
constexpr int kWatchMs = 300;
/// Three seconds without anything else waking the program.
constexpr int kQuietWatchesBeforeRest = 10;

}  // namespace

/// Tells of every event of the program but the watch's own time-outs. It watches the whole application, so it must
/// be gone before the grid that it calls is taken apart: the grid owns it, not as a child that QWidget deletes only
/// after the grid's own part is destroyed, but by a member that its destructor ends first.
class DataGrid::ActivityWatch : public QObject {
public:
    // A filter on qApp sees the events of all objects in the main thread, not just the grid's.
    // Destroying this object removes the filter, which is what ends the calls.
    ActivityWatch(QTimer* watch, std::function<void()> onActivity) : m_watch(watch), m_onActivity(std::move(onActivity))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* /*event*/) override
    {
        // The timer's own time-outs do not count as activity. If they did, each tick would reset
        // the quiet count and the watch would never come to rest.
        if (watched != m_watch)
            m_onActivity();
        // False lets the event go on to its receiver; true would swallow it for the whole program.
        return false;
    }

private:
    // Used only to compare with the watched object; the grid owns the timer.
    QTimer* m_watch;
    std::function<void()> m_onActivity;
};

namespace {

// A null and a blob both give an empty text.
QString FieldText(const Value& value, const FieldDef* field)
{
    if (value.IsNull())
        return {};
    // Without a field definition the type is unknown, so the value's own text form serves.
    if (!field)
        return value.AsString();
    switch (field->Type) {
    case FieldType::Date: return DateTimeText(DateTextKind::ShortDate, 0, {}, value.AsDateTime(), false);
    case FieldType::DateTime: return DateTimeText(DateTextKind::ShortDateTime, 0, u" ", value.AsDateTime(), false);
    case FieldType::Boolean: return BoolToText(value.AsBoolean());
    case FieldType::Blob: return {};
    default: return value.AsString();
    }
}

}  // namespace

// Checks against the present row count, so a node kept across a reread may become invalid, or stay
// valid and stand for another record.
bool GridNode::IsValid() const
{
    return Grid && Row >= 0 && Row < Grid->RowCount();
}

// The watch starts here, before a cursor is bound; CheckForChanges returns at once until there is
// one.
DataGrid::DataGrid(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    m_model = new GridItemModel(*this);
    m_view = new GridView(*this);
    m_view->setObjectName("grdView");
    m_header = new GridHeader(*this);
    m_view->setHorizontalHeader(m_header);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new GridDelegate(*this));
    m_groupPanel = new GroupByPanel(*this);
    m_groupPanel->setObjectName("pnlGroupBy");
    m_groupPanel->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_groupPanel);
    layout->addWidget(m_view, 1);
    setFocusProxy(m_view);

    connect(m_header, &QHeaderView::sectionClicked, this, [this](int section) { OnHeaderClicked(section); });
    connect(m_header, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        // With an indicator, Offset() is 1, so section 0 gives column -1 and is skipped, and
        // section 3 gives column 2. While m_adjustingWidths is set, a resize is not recorded as
        // the column's own width.
        const int column = GridColumnOf(section);
        if (m_adjustingWidths || column < 0 || column >= ColumnCount())
            return;
        m_naturalWidths[static_cast<size_t>(column)] = size;
        m_columns[static_cast<size_t>(column)].Width = size;
        // Waits for the event loop, so that the sections are not resized from within the header's
        // own signal.
        if (m_autoFit)
            QTimer::singleShot(0, this, [this] { ApplyAutoFit(); });
    });
    // moveSection emits this signal again, but by then the indicator is at visual place 0, so the
    // nested call does nothing.
    connect(m_header, &QHeaderView::sectionMoved, this, [this](int logical, int, int) {
        // The indicator stays the first column.
        if (Offset() && m_header->visualIndex(0) != 0)
            m_header->moveSection(m_header->visualIndex(0), 0);
        (void)logical;
    });

    // The grid looks at its cursor a few times a second while the program is busy, and not at all once it has
    // been quiet for a while: an idle program wakes for nothing. Whatever else happens in the program (input, a
    // timer of its work, a socket) wakes the watch again, since that is when the cursor or the table may change.
    m_watch = new QTimer(this);
    m_watch->setInterval(kWatchMs);
    connect(m_watch, &QTimer::timeout, this, [this] {
        // A hidden grid skips the look but still counts the tick, so its timer comes to rest as
        // well.
        if (isVisible())
            CheckForChanges();
        if (++m_quietWatches >= kQuietWatchesBeforeRest)
            m_watch->stop();
    });
    // Runs for nearly every event of the program, so it must stay cheap. An active timer is left
    // alone, because start() would begin its interval anew and a steady stream of events would
    // keep it from ever firing.
    m_activity = std::make_unique<ActivityWatch>(m_watch, [this] {
        m_quietWatches = 0;
        if (!m_watch->isActive())
            m_watch->start();
    });
    m_watch->start();
}

DataGrid::~DataGrid()
{
    // Nothing that the application does from here on may wake the grid's watch.
    m_activity.reset();
    m_watch->stop();
    // m_chooser is a QPointer: if the chooser is already gone it is null, and deleting null does
    // nothing.
    delete m_chooser;
    // The view outlives this object's own members while QWidget takes down the children, and it asks its model for
    // captions as it goes: the model must not reach columns that are gone.
    delete m_view;
    m_view = nullptr;
}

QTableView& DataGrid::View() const
{
    return *m_view;
}

// Data

void DataGrid::SetCursor(Table* cursor)
{
    // Row numbers and grouping ordinals refer to the old cursor's rows and fields, so they are
    // dropped before the new cursor is bound.
    m_selection.Clear();
    m_anchor = -1;
    m_focusedRow = -1;
    m_groupColumns.clear();
    m_rows.SetGrouping({});
    // Read once, by the reset that follows.
    m_rows.Bind(cursor);
    Reset(false);
    UpdateGroupPanel();
}

void DataGrid::RefreshData()
{
    Reset(true);
}

// Rereads the rows and puts the focus on the cursor's current record. Inside BeginUpdate it
// returns without reading, and the outermost EndUpdate calls it again with keepSelection true. The
// old focus, top row and count are taken before Reload, since afterwards the old row numbers may
// mean other records.
void DataGrid::Reset(bool keepSelection)
{
    if (m_updateDepth > 0) {
        m_pendingReset = true;
        return;
    }
    m_pendingReset = false;
    Table* cursor = Cursor();
    // An unbound cursor, or one in the middle of an edit, is not asked for its position; the focus
    // then goes back to the record that had it.
    const bool browsing = m_rows.IsBound() && cursor->State() == CursorState::Browse;
    const qint64 focusKey = browsing ? cursor->GetBookmark().Id : FocusedKey();
    const int oldFocused = m_focusedRow;
    const int oldTop = TopRow();
    const int oldCount = RowCount();
    const int focusedColumn = std::max(FocusedColumn(), 0);

    // While this is set, OnCurrentRowChanged only stores the row, so the index changes below
    // cannot move the cursor in the middle of the reread.
    m_quietFocus = true;
    m_model->BeginReset();
    int row = -1;
    try {
        m_rows.Reload();
        // Finding the row opens the groups around it, so it happens before the view counts the rows.
        if (RowCount() > 0) {
            // At the cursor's ends the row is known without a search. Descending turns the rows
            // over: with 100 rows, Bof is row 99 and Eof is row 0. A grouped grid goes by key, as
            // its end rows may be group rows.
            if (browsing && !m_rows.IsGrouped() && cursor->Bof())
                row = m_rows.Descending() ? RowCount() - 1 : 0;
            else if (browsing && !m_rows.IsGrouped() && cursor->Eof())
                row = m_rows.Descending() ? 0 : RowCount() - 1;
            else
                row = m_rows.RowOfKey(focusKey);
        }
    } catch (const EError& error) {
        // The error is logged and the code goes on, so that EndReset still follows BeginReset.
        AddToDebugLog("DataGrid.RefreshData", "Error: %s", error.Message());
    }
    m_model->EndReset();
    m_focusedRow = -1;
    // The selection holds row numbers, not keys, so it is kept only while the count stays the
    // same: 500 rows before and after keep it, 499 after clear it. Grouping clears it too, since
    // opened groups shift the rows.
    if (!keepSelection || RowCount() != oldCount || m_rows.IsGrouped()) {
        m_selection.Clear();
        m_anchor = -1;
    }
    // When the record is not found, the focus stays near its old place: row 9 of 10, with 8 rows
    // left, becomes row 7. Without an earlier focus, -1 becomes row 0.
    if (row < 0 && RowCount() > 0)
        row = std::clamp(oldFocused, 0, RowCount() - 1);
    if (row >= 0) {
        m_view->setCurrentIndex(m_model->index(row, ModelColumn(std::min(focusedColumn, ColumnCount() - 1))));
        m_focusedRow = row;
        if (m_selection.IsEmpty()) {
            m_selection.Add(row);
            m_anchor = row;
            m_selectionAtAnchor = m_selection;
        }
        // The old scroll position comes first; MakeRowVisible then scrolls only if the focused row
        // lies outside it, so the picture does not jump without need.
        SetTopRow(oldTop);
        MakeRowVisible(row);
    }
    m_quietFocus = false;
    // When the focus had to land on another record, for instance because the filter no longer lets
    // the old one through, the cursor is moved there, so that both name the same record again.
    if (row >= 0 && browsing && RowKey(row) != focusKey)
        MoveCursorTo(row);
    ApplyHeader();
    m_view->viewport()->update();
    Q_EMIT focusedRowChanged(m_focusedRow);
    NotifySelection();
}

// Returns without effect during an update or an edit, so the watch may call it at any time. Stale
// rows go to Reset, which places the focus itself; otherwise only the focus moves.
void DataGrid::FollowCursor()
{
    Table* cursor = Cursor();
    if (m_updateDepth > 0 || !m_rows.IsBound() || cursor->State() != CursorState::Browse)
        return;
    if (m_rows.IsStale()) {
        Reset(true);
        return;
    }
    const qint64 key = cursor->GetBookmark().Id;
    // The cheap way out for a tick on which the cursor has not moved.
    if (key == 0 || key == FocusedKey())
        return;
    int row = -1;
    if (m_rows.IsGrouped()) {
        const int top = TopRow();
        m_quietFocus = true;
        // Finding a record in a grouped grid may open groups and so change the number of rows,
        // which the model has to announce around the search.
        m_model->BeginReset();
        row = m_rows.RowOfKey(key);
        m_model->EndReset();
        m_quietFocus = false;
        SetTopRow(top);
    } else if (cursor->Bof()) {
        row = m_rows.Descending() ? RowCount() - 1 : 0;
    } else if (cursor->Eof()) {
        row = m_rows.Descending() ? 0 : RowCount() - 1;
    } else {
        row = m_rows.RowOfKey(key);
    }
    if (row < 0)
        return;
    FocusRowQuietly(row);
    MakeRowVisible(row);
}

// Unlike FollowCursor, this does not ask for a cursor in Browse state, and it leaves the focus
// alone when nothing is stale.
void DataGrid::RefreshIfChanged()
{
    if (m_updateDepth == 0 && m_rows.IsStale())
        Reset(true);
}

void DataGrid::CheckForChanges()
{
    if (m_updateDepth > 0 || !m_rows.IsBound() || Cursor()->State() != CursorState::Browse)
        return;
    // Called from the timer's slot, where no caller could handle the error, and an exception must
    // not pass through Qt's event loop.
    try {
        FollowCursor();
    } catch (const EError& error) {
        AddToDebugLog("DataGrid.CheckForChanges", "Error: %s", error.Message());
    }
}

void DataGrid::BeginUpdate()
{
    ++m_updateDepth;
}

void DataGrid::EndUpdate()
{
    // An EndUpdate without its BeginUpdate is ignored, so the depth never falls below zero.
    if (m_updateDepth == 0)
        return;
    // Two nested updates bring the depth from 2 to 1 to 0, and the rows are read once, at 0.
    if (--m_updateDepth == 0)
        Reset(true);
}

void DataGrid::SetLoadAllRecords(bool loadAll)
{
    if (m_loadAll == loadAll)
        return;
    m_loadAll = loadAll;
    // The flag is already false here, which does not hinder ClearGrouping: SetColumnGroupIndex
    // refuses such a grid only for a groupIndex of 0 or more.
    if (!loadAll) {
        ClearGrouping();
        m_groupPanel->hide();
    }
}

void DataGrid::SetPartialBufferCount(int rows)
{
    m_rows.SetBufferCount(rows);
}

// Rows

void DataGrid::SetRowExpanded(int row, bool expanded)
{
    if (!IsGroupRow(row) || IsRowExpanded(row) == expanded)
        return;
    const int top = TopRow();
    m_quietFocus = true;
    m_model->BeginReset();
    m_rows.SetExpanded(row, expanded);
    m_model->EndReset();
    // Rows below the group have moved, so the old ranges no longer fit. The group row itself keeps
    // its number and takes focus, selection and anchor.
    m_selection.Clear();
    FocusRowQuietly(row);
    m_selection.Add(row);
    m_anchor = row;
    m_quietFocus = false;
    SetTopRow(top);
    NotifySelection();
}

void DataGrid::SetAllExpanded(bool expanded)
{
    if (!m_rows.IsGrouped())
        return;
    // Read before the rows change. Opening all groups looks this record up again; closing them
    // does not, because RowOfKey would open its groups once more, and the focus goes to row 0
    // instead.
    const qint64 key = FocusedKey();
    m_quietFocus = true;
    m_model->BeginReset();
    m_rows.SetAllExpanded(expanded);
    const int row = key && expanded ? m_rows.RowOfKey(key) : -1;
    m_model->EndReset();
    m_selection.Clear();
    m_quietFocus = false;
    FocusRowQuietly(row >= 0 ? row : (RowCount() > 0 ? 0 : -1));
    NotifySelection();
}

const GridRecord* DataGrid::RowRecord(int row) const
{
    // GridRows::Record is not const, so even this const method may change the state of m_rows.
    return const_cast<GridRows&>(m_rows).Record(row);
}

qint64 DataGrid::RowKey(int row) const
{
    return const_cast<GridRows&>(m_rows).Key(row);
}

Value DataGrid::RowValue(int row, int column) const
{
    const int ordinal = OrdinalOf(column);
    const GridRecord* record = ordinal >= 0 ? RowRecord(row) : nullptr;
    return record ? record->Values.value(ordinal) : Value();
}

// The field's definition chooses the form: a date field gives a short date here, where RowValue
// gives the stored value.
QString DataGrid::RowValueText(int row, int column) const
{
    const int ordinal = OrdinalOf(column);
    if (ordinal < 0 || row < 0 || row >= RowCount())
        return {};
    const GridRecord* record = RowRecord(row);
    return record ? FieldText(record->Values.value(ordinal), &Cursor()->Layout().Fields[ordinal]) : QString();
}

// Builds the text in steps: the field's text, then a single line if the column asks for it, then
// GetText, which receives the text so far and may replace it. Group rows and the HTML export go
// through here too, and so agree with the cells.
QString DataGrid::CellText(int row, int column) const
{
    if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount())
        return {};
    const GridColumn& definition = Column(column);
    QString text = RowValueText(row, column);
    if (definition.OneLine)
        text = ListCellText(", ", text);
    if (definition.GetText) {
        // The hook works on a copy, so one that throws halfway leaves the earlier text standing.
        QString given = text;
        try {
            definition.GetText(Node(row), given);
            text = given;
        } catch (const std::exception& error) {
            AddToDebugLog("DataGrid.CellText", "Error: %s", QString::fromUtf8(error.what()));
        }
    }
    return text;
}

QString DataGrid::GroupRowText(int row) const
{
    // The group knows only its field's ordinal, so the grouping column on that field is looked up
    // for its caption and text form.
    const GridRows::GroupInfo group = m_rows.Group(row);
    int column = -1;
    for (const int grouping : m_groupColumns)
        if (OrdinalOf(grouping) == group.Ordinal)
            column = grouping;
    const QString value = column >= 0 ? CellText(row, column) : RowValue(row, column).AsString();
    // Gives, for example, "City: Rome (12)". All three texts go into one arg call, so a "%2"
    // inside a caption or value is not taken for a marker.
    return QString("%1: %2 (%3)").arg(ColumnCaption(column), value, FormatThousands(group.Records));
}

// Without grouping the search leaves the row numbers as they are. In a grouped grid it may open
// groups, so the search runs inside a model reset, and focus and scroll position are restored
// after it.
int DataGrid::RowOfKey(qint64 key)
{
    if (!m_rows.IsGrouped())
        return m_rows.RowOfKey(key);
    const int top = TopRow();
    const int focused = m_focusedRow;
    const qint64 focusedKey = FocusedKey();
    m_quietFocus = true;
    m_model->BeginReset();
    const int row = m_rows.RowOfKey(key);
    m_model->EndReset();
    // Looked up by key, since groups opened above the focused record push it to a higher row
    // number.
    const int refocus = focusedKey ? m_rows.RowOfKey(focusedKey) : focused;
    FocusRowQuietly(refocus);
    m_quietFocus = false;
    SetTopRow(top);
    return row;
}

int DataGrid::RowAt(const QPoint& point) const
{
    // The viewport begins below the header and the group panel, so a point of the grid has to be
    // mapped before rowAt can use it.
    const QPoint inView = m_view->viewport()->mapFrom(this, point);
    return m_view->rowAt(inView.y());
}

// An empty grid gives -1, which SetTopRow ignores, so a saved top row can be handed back without a
// check.
int DataGrid::TopRow() const
{
    return RowCount() > 0 ? std::max(m_view->rowAt(0), 0) : -1;
}

void DataGrid::SetTopRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    // The scroll bar's value is a row number only while the view scrolls by whole rows.
    m_view->verticalScrollBar()->setValue(row);
}

void DataGrid::MakeRowVisible(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    // Staying in the current column keeps the view from scrolling sideways to another one.
    const int column = m_view->currentIndex().isValid() ? m_view->currentIndex().column() : ModelColumn(0);
    m_view->scrollTo(m_model->index(row, column), QAbstractItemView::EnsureVisible);
}

// Focus and selection

void DataGrid::SetFocusedRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    const int column = m_view->currentIndex().isValid() ? m_view->currentIndex().column() : ModelColumn(0);
    // Not quiet: the change reaches OnCurrentRowChanged, which takes the cursor along.
    m_view->setCurrentIndex(m_model->index(row, column));
    MakeRowVisible(row);
}

// Sets the focus without moving the cursor. The former m_quietFocus is put back rather than
// cleared, because callers such as SetRowExpanded have it set already. A row out of range leaves
// the view's index alone but is still stored, so -1 records that no row is focused.
void DataGrid::FocusRowQuietly(int row)
{
    const bool wasQuiet = m_quietFocus;
    m_quietFocus = true;
    if (row >= 0 && row < RowCount()) {
        const int column = m_view->currentIndex().isValid() ? m_view->currentIndex().column() : ModelColumn(0);
        m_view->setCurrentIndex(m_model->index(row, column));
    }
    m_quietFocus = wasQuiet;
    if (m_focusedRow != row) {
        m_focusedRow = row;
        Q_EMIT focusedRowChanged(row);
    }
}

void DataGrid::OnCurrentRowChanged(int row)
{
    if (m_quietFocus) {
        m_focusedRow = row;
        return;
    }
    if (row == m_focusedRow)
        return;
    // Stored before the cursor moves, so that code run by the cursor's events already sees the new
    // row, and a FollowCursor called from there finds equal keys and returns.
    m_focusedRow = row;
    MoveCursorTo(row);
    m_view->viewport()->update();
    Q_EMIT focusedRowChanged(row);
}

void DataGrid::MoveCursorTo(int row)
{
    Table* cursor = Cursor();
    if (!m_rows.IsBound() || cursor->State() != CursorState::Browse)
        return;
    const qint64 key = RowKey(row);
    // A group row has key 0 and leaves the cursor where it is. The test for equal keys stops grid
    // and cursor from driving each other in a circle.
    if (key == 0 || cursor->GetBookmark().Id == key)
        return;
    try {
        // If the cursor refuses the move, its key and the focused row's differ, and the next watch
        // takes the focus back to the cursor's record through FollowCursor.
        cursor->FindId(key);
    } catch (const EAbort&) {
        // The cursor's own events keep it where it is.
    } catch (const EError& error) {
        AddToDebugLog("DataGrid.MoveCursorTo", "Error: %s", error.Message());
    }
}

void DataGrid::SetMultiSelect(bool multiSelect)
{
    m_multiSelect = multiSelect;
    // Several selected rows shrink to the focused one, or to none without a focus. A single
    // selected row stays, even if the focus is elsewhere.
    if (!multiSelect && m_selection.Count() > 1) {
        m_selection.Clear();
        if (m_focusedRow >= 0)
            m_selection.Add(m_focusedRow);
        NotifySelection();
    }
}

qint64 DataGrid::SelectedCount() const
{
    // Only a grouped grid walks its selected rows, to take off the group rows: rows 0 to 9 with
    // group rows at 0 and 5 give 10 - 2 = 8.
    qint64 count = m_selection.Count();
    if (m_rows.IsGrouped())
        for (const RowRanges::Range& range : m_selection.Ranges())
            for (int row = range.First; row <= range.Last; ++row)
                if (IsGroupRow(row))
                    --count;
    return count;
}

void DataGrid::ClearSelection()
{
    if (m_selection.IsEmpty())
        return;
    m_selection.Clear();
    m_anchor = -1;
    NotifySelection();
}

void DataGrid::SelectRow(int row, bool selected)
{
    // A row already in the wanted state causes no signal. The anchor is left alone here, so a
    // later Shift selection still starts from the old one.
    if (row < 0 || row >= RowCount() || m_selection.Contains(row) == selected)
        return;
    if (selected) {
        if (!m_multiSelect)
            m_selection.Clear();
        m_selection.Add(row);
    } else {
        m_selection.Remove(row);
    }
    NotifySelection();
}

void DataGrid::SelectRange(int first, int last)
{
    first = std::clamp(first, 0, RowCount() - 1);
    last = std::clamp(last, 0, RowCount() - 1);
    if (RowCount() == 0)
        return;
    if (!m_multiSelect) {
        SelectRow(last);
        return;
    }
    m_selection.Add(first, last);
    NotifySelection();
}

void DataGrid::SelectAll()
{
    if (RowCount() == 0)
        return;
    if (!m_multiSelect) {
        SelectRow(std::max(m_focusedRow, 0));
        return;
    }
    m_selection.Clear();
    m_selection.Add(0, RowCount() - 1);
    NotifySelection();
}

// A false from visit has to end two loops: as the lambda's result it stops the pass through the
// range, and kept in going it stops the loop over the ranges.
void DataGrid::VisitSelectedRows(const std::function<bool(const GridNode& node, const GridRecord& record)>& visit)
{
    bool going = true;
    for (const RowRanges::Range& range : m_selection.Ranges()) {
        m_rows.VisitRecords(range.First, range.Last, [&](int row, const GridRecord& record) {
            going = visit(Node(row), record);
            return going;
        });
        if (!going)
            return;
    }
}

// Applies a click or key move to the selection. A plain one selects the row alone and makes it the
// anchor; Shift selects from the anchor to the row; Ctrl+Shift adds that range to what was
// selected at the anchor. Shift without an anchor has no effect of its own.
void DataGrid::NavigationSelect(int row, Qt::KeyboardModifiers modifiers, bool byMouse)
{
    if (row < 0)
        return;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool control = modifiers & Qt::ControlModifier;
    if (!m_multiSelect) {
        m_selection.Clear();
        m_selection.Add(row);
        SetAnchor(row);
    } else if (shift && m_anchor >= 0) {
        // Starts from the selection at the anchor rather than the present one, so that a range can
        // shrink again: with anchor 5, Shift to row 9 and then to row 7 leaves rows 5 to 7.
        m_selection = control ? m_selectionAtAnchor : RowRanges();
        m_selection.Add(m_anchor, row);
    } else if (control) {
        // Ctrl with an arrow key moves the focus only; Ctrl+Space or a click toggles.
        if (byMouse) {
            m_selection.Toggle(row);
            SetAnchor(row);
        }
    } else {
        m_selection.Clear();
        m_selection.Add(row);
        SetAnchor(row);
    }
    NotifySelection();
}

// Call it after m_selection has its new content, because the copy taken here is what Ctrl+Shift
// later builds on.
void DataGrid::SetAnchor(int row)
{
    m_anchor = row;
    m_selectionAtAnchor = m_selection;
}

void DataGrid::NotifySelection()
{
    m_view->viewport()->update();
    Q_EMIT selectionChanged();
}

// Offers the key in turn to OnKeyDown, Select All, the Ctrl+Space toggle, the opening and closing
// of a group row, and the type-ahead search. handled stays false for a key that none of them took.
void DataGrid::HandleKey(QKeyEvent& event, bool& handled)
{
    handled = false;
    if (OnKeyDown && OnKeyDown(event)) {
        handled = true;
        return;
    }
    // Keys of the number pad carry KeypadModifier; left in, it would keep the pad's Plus and Minus
    // from matching NoModifier below.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const int row = m_focusedRow;
    if (event.matches(QKeySequence::SelectAll)) {
        SelectAll();
        handled = true;
        return;
    }
    if (event.key() == Qt::Key_Space && modifiers == Qt::ControlModifier && row >= 0) {
        m_selection.Toggle(row);
        SetAnchor(row);
        NotifySelection();
        handled = true;
        return;
    }
    if (IsGroupRow(row) && modifiers == Qt::NoModifier) {
        const bool open = event.key() == Qt::Key_Right || event.key() == Qt::Key_Plus;
        const bool close = event.key() == Qt::Key_Left || event.key() == Qt::Key_Minus;
        // The key counts as handled even when the group is already in that state and nothing
        // changes.
        if (open || close) {
            SetRowExpanded(row, open);
            handled = true;
            return;
        }
    }
    // Any modifier, Shift included, keeps a key out of the search.
    if (!m_searchField.isEmpty() && IsTypeAheadKey(event.key()) && modifiers == Qt::NoModifier) {
        GridIncrementalSearch(*this, event.key(), modifiers, m_searchField, {});
        handled = true;
    }
}

// Sorting

ColumnSort DataGrid::ColumnSorting(int column) const
{
    return column >= 0 && column < ColumnCount() ? m_sorting[static_cast<size_t>(column)] : ColumnSort::None;
}

void DataGrid::SetColumnSorting(int column, ColumnSort sorting)
{
    if (column < 0 || column >= ColumnCount())
        return;
    // At most one column carries a marker: setting one clears the others, while None clears only
    // the named column's.
    if (sorting != ColumnSort::None)
        std::fill(m_sorting.begin(), m_sorting.end(), ColumnSort::None);
    m_sorting[static_cast<size_t>(column)] = sorting;
    ApplyHeader();
}

int DataGrid::SortedColumn() const
{
    for (int column = 0; column < ColumnCount(); ++column)
        if (m_sorting[static_cast<size_t>(column)] != ColumnSort::None)
            return column;
    return -1;
}

std::optional<QString> DataGrid::SortIndexFor(int column) const
{
    if (column < 0 || column >= ColumnCount())
        return std::nullopt;
    return SortIndexForField(Column(column).FieldName);
}

std::optional<QString> DataGrid::SortIndexForField(const QString& fieldName) const
{
    Table* cursor = Cursor();
    if (!cursor || !cursor->Active() || fieldName.isEmpty())
        return std::nullopt;
    // Only an index on this single field counts; one on Date and Name does not serve for Date.
    // Callers must test for nullopt rather than for an empty name, since an empty name is a valid
    // index.
    for (const IndexDef& index : cursor->Layout().Indexes) {
        if (index.Fields.size() == 1 && index.Fields.first().compare(fieldName, Qt::CaseInsensitive) == 0)
            return index.Name;
    }
    return std::nullopt;
}

bool DataGrid::SortByColumn(int column, ColumnSort sorting)
{
    return SortByColumn(column, sorting, {});
}

bool DataGrid::SortByColumn(int column, ColumnSort sorting, const QString& sortField)
{
    const std::optional<QString> index = sortField.isEmpty() ? SortIndexFor(column) : SortIndexForField(sortField);
    if (!index || sorting == ColumnSort::None || column < 0 || column >= ColumnCount()) {
        Beep();
        ApplyHeader();
        return false;
    }
    const auto hourglass = ShowHourglass();
    try {
        // The index is switched before the markers change, so a switch that throws leaves the
        // markers as they were.
        Cursor()->SetIndexName(*index);
        std::fill(m_sorting.begin(), m_sorting.end(), ColumnSort::None);
        m_sorting[static_cast<size_t>(column)] = sorting;
        // The index stays the same for both directions; descending only turns the rows over, which
        // is why Reset puts Bof on the last row then.
        m_rows.SetDescending(sorting == ColumnSort::Descending);
        Reset(true);
    } catch (const EError& error) {
        AddToDebugLog("DataGrid.SortByColumn", "Error: %s", error.Message());
        Beep();
        ApplyHeader();
        return false;
    }
    return true;
}

void DataGrid::OnHeaderClicked(int modelColumn)
{
    const int column = GridColumnOf(modelColumn);
    if (column < 0 || column >= ColumnCount()) {
        ApplyHeader();
        return;
    }
    // Goes out before the sorting, so a receiver still sees the old order.
    Q_EMIT columnClicked(column);
    if (m_sortOnClick)
        SortByColumn(column,
                     ColumnSorting(column) == ColumnSort::Ascending ? ColumnSort::Descending : ColumnSort::Ascending);
    else
        ApplyHeader();
}

// Grouping

void DataGrid::SetGroupByPanelVisible(bool visible)
{
    m_groupPanel->setVisible(visible && m_loadAll);
    UpdateGroupPanel();
}

bool DataGrid::GroupByPanelVisible() const
{
    // isHidden rather than isVisible: a panel that is switched on counts as visible even while the
    // grid's window is not shown.
    return !m_groupPanel->isHidden();
}

int DataGrid::ColumnGroupIndex(int column) const
{
    return static_cast<int>(m_groupColumns.indexOf(column));
}

// A negative groupIndex ends the grouping by this column, and one past the end puts it last. Each
// change rereads the rows and drops the selection, unless an update is running.
void DataGrid::SetColumnGroupIndex(int column, int groupIndex)
{
    if (column < 0 || column >= ColumnCount())
        return;
    const int current = ColumnGroupIndex(column);
    if (groupIndex >= 0 && (!m_loadAll || Column(column).FieldName.isEmpty()))
        return;
    if (groupIndex < 0 && current < 0)
        return;
    // Removing the column first turns a call for an already grouped column into a move: with A, B,
    // C, moving A to place 2 gives B, C, A.
    m_groupColumns.removeAll(column);
    if (groupIndex >= 0) {
        m_groupColumns.insert(std::min<qsizetype>(groupIndex, m_groupColumns.size()), column);
        Column(column).Visible = false;
    } else {
        Column(column).Visible = true;
        m_sorting[static_cast<size_t>(column)] = ColumnSort::None;
    }
    // GridRows groups by field ordinals, not by columns, so a column whose field has no ordinal is
    // left out here.
    QList<int> ordinals;
    for (const int grouping : m_groupColumns)
        if (const int ordinal = OrdinalOf(grouping); ordinal >= 0)
            ordinals.append(ordinal);
    m_rows.SetGrouping(ordinals);
    Reset(false);
    UpdateGroupPanel();
    if (m_chooser)
        m_chooser->Rebuild();
    Q_EMIT groupingChanged();
}

void DataGrid::ClearGrouping()
{
    // Each step takes one column off through SetColumnGroupIndex, which shows it again and emits
    // groupingChanged, so receivers hear once per column.
    while (!m_groupColumns.isEmpty())
        SetColumnGroupIndex(m_groupColumns.last(), -1);
}

void DataGrid::UpdateGroupPanel()
{
    m_groupPanel->Rebuild();
}

// Column chooser

void DataGrid::ShowColumnChooser()
{
    if (!m_chooser) {
        m_chooser = new ColumnChooser(*this);
        m_chooser->setObjectName("dlgColumnChooser");
    }
    // The chooser is kept while hidden, so its list is rebuilt at each showing to match the
    // present columns.
    m_chooser->Rebuild();
    m_chooser->show();
    m_chooser->raise();
}

void DataGrid::HideColumnChooser()
{
    if (m_chooser)
        m_chooser->hide();
}

bool DataGrid::ColumnChooserVisible() const
{
    return m_chooser && m_chooser->isVisible();
}

void DataGrid::SetIndicator(Indicator indicator)
{
    if (m_indicator == indicator)
        return;
    // Going from None to another indicator moves every model column up by one, since Offset()
    // turns from 0 to 1. The model must therefore announce the change before m_indicator is set.
    m_model->BeginColumns();
    m_indicator = indicator;
    m_model->EndReset();
    ApplyHeader();
    // A model reset clears the view's current index, so the focus is set again.
    FocusRowQuietly(m_focusedRow);
}

void DataGrid::ToggleCheckBox(int row, int column)
{
    Table* cursor = Cursor();
    const int ordinal = OrdinalOf(column);
    if (!m_rows.IsBound() || ordinal < 0 || IsGroupRow(row))
        return;
    try {
        MoveCursorTo(row);
        // MoveCursorTo does not report a refused move. Without this comparison the edit below
        // would change whichever record the cursor still stands on.
        if (cursor->GetBookmark().Id != RowKey(row)) {
            Beep();
            return;
        }
        const bool value = RowValue(row, column).AsBoolean();
        cursor->Edit();
        cursor->SetValueAt(ordinal, Value(!value));
        cursor->Post();
    } catch (const EError& error) {
        AddToDebugLog("DataGrid.ToggleCheckBox", "Error: %s", error.Message());
        // A failed Edit or Post may leave the cursor in its edit state, in which MoveCursorTo and
        // the watch do nothing; Cancel brings it back to Browse.
        if (cursor->State() != CursorState::Browse)
            cursor->Cancel();
        Beep();
    }
    Reset(true);
}

void DataGrid::ShowHeaderMenu(int modelColumn, const QPoint& globalPosition)
{
    const int column = GridColumnOf(modelColumn);
    // A receiver of the signal replaces the built-in menu altogether. For the indicator it gets
    // column -1.
    if (isSignalConnected(QMetaMethod::fromSignal(&DataGrid::headerContextMenu))) {
        Q_EMIT headerContextMenu(column, globalPosition);
        return;
    }
    QMenu menu(this);
    FillHeaderMenu(menu, column);
    if (!menu.isEmpty())
        menu.exec(globalPosition);
}

void DataGrid::FillHeaderMenu(QMenu& menu, int column)
{
    if (column >= 0 && column < ColumnCount()) {
        QAction* sort = menu.addAction(tr("Sort by this Column"), this, [this, column] {
            SortByColumn(column, ColumnSorting(column) == ColumnSort::Ascending ? ColumnSort::Descending
                                                                                : ColumnSort::Ascending);
        });
        // Greyed out without a fitting index, where SortByColumn would only beep.
        sort->setEnabled(SortIndexFor(column).has_value());
        if (m_loadAll && !Column(column).FieldName.isEmpty())
            menu.addAction(tr("Group by this Column"), this, [this, column] {
                SetGroupByPanelVisible(true);
                // The present size is one past the last place, so the column becomes the innermost
                // group.
                SetColumnGroupIndex(column, static_cast<int>(m_groupColumns.size()));
            });
        if (Column(column).Customizable)
            menu.addAction(tr("Remove This Column"), this, [this, column] { SetColumnVisible(column, false); });
        menu.addAction(tr("Best Fit"), this, [this, column] { BestFitColumn(column); });
        menu.addSeparator();
    }
    if (m_loadAll) {
        QAction* panel = menu.addAction(tr("Group-By Panel"), this, [this](bool on) { SetGroupByPanelVisible(on); });
        panel->setCheckable(true);
        panel->setChecked(GroupByPanelVisible());
    }
    menu.addAction(tr("Column Selector..."), this, [this] {
        if (ColumnChooserVisible())
            HideColumnChooser();
        else
            ShowColumnChooser();
    });
}

// Rows are written one at a time, so memory does not grow with their number. The file is emptied
// on opening, before anything is known to succeed.
bool DataGrid::ExportToHtml(const QString& fileName, QString* error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Walks the positions and finds the column at each, so the cells come in screen order: columns
    // 0, 1, 2 at positions 2, 0, 1 come out as 1, 2, 0. Hidden and image columns are left out.
    QList<int> shown;
    for (int position = 0; position < ColumnCount(); ++position)
        for (int column = 0; column < ColumnCount(); ++column)
            if (ColumnPosition(column) == position && IsColumnVisible(column) &&
                Column(column).Kind != ColumnKind::Image)
                shown.append(column);
    QString html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" +
                   (windowTitle().isEmpty() ? objectName() : windowTitle()).toHtmlEscaped() +
                   "</title>\n<style>table{border-collapse:collapse;font-family:sans-serif;font-size:10pt}"
                   "th,td{border:1px solid #999;padding:2px 6px;text-align:left;vertical-align:top}"
                   "th{background:#e8e8e8}</style></head><body>\n<table>\n<tr>";
    for (const int column : shown)
        html += "<th>" + ColumnCaption(column).toHtmlEscaped() + "</th>";
    html += "</tr>\n";
    file.write(html.toUtf8());
    bool ok = true;
    const auto writeRow = [&](int row) {
        QString line = "<tr>";
        for (const int column : shown) {
            QString text = CellText(row, column);
            // A text that cannot be read as yes or no counts as unticked.
            if (Column(column).Kind == ColumnKind::CheckBox)
                text = TextToBoolDef(text.trimmed(), false) ? QString(QChar(0x2611)) : QString(QChar(0x2610));
            // Escaping comes before the line breaks are replaced; the other way round, each <br>
            // would be escaped and show as text.
            line += "<td>" + text.toHtmlEscaped().replace('\n', "<br>") + "</td>";
        }
        line += "</tr>\n";
        // The write stands first, so later rows are still tried after a failure, while ok, once
        // false, stays false.
        ok = file.write(line.toUtf8()) >= 0 && ok;
    };
    if (m_rows.IsGrouped()) {
        for (int row = 0; row < RowCount(); ++row) {
            if (IsGroupRow(row)) {
                // colspan is at least 1, even with no column shown. The row's text is filled in
                // last, so a "%1" within it is not taken for a marker.
                file.write(QString("<tr><th colspan=\"%1\">%2</th></tr>\n")
                               .arg(std::max<qsizetype>(shown.size(), 1))
                               .arg(GroupRowText(row).toHtmlEscaped())
                               .toUtf8());
            } else {
                writeRow(row);
            }
        }
    } else {
        for (int row = 0; row < RowCount(); ++row)
            writeRow(row);
    }
    file.write("</table>\n</body></html>\n");
    file.close();
    // Closing writes out what is still buffered, so an error such as a full disk may show only
    // now.
    if (!ok || file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
