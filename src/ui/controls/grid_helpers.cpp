#include "ui/controls/grid_helpers.h"

#include "foundation/debug_log.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/prompts.h"
#include "foundation/shell.h"
#include "foundation/text.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/program_state.h"

#include <QGuiApplication>

namespace {

/// The type-ahead text that all grids share, and when its last key came.
struct TypeAheadBuffer {
    QString Text;
    qint64 LastKeyTick = -1;
};

/// Pauses longer than this start a new type-ahead text.
constexpr qint64 kTypeAheadPauseMs = 1000;

QString UpperAscii(QString text)
{
    for (QChar& character : text)
        if (character >= 'a' && character <= 'z')
            character = QChar(character.unicode() - ('a' - 'A'));
    return text;
}

QString TrimBlanksAndStars(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto isEdge = [](QChar c) { return c == ' ' || c == '*' || c == '\t'; };
    while (start < end && isEdge(text.at(start)))
        ++start;
    while (end > start && isEdge(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

int NextRecordRow(const DataGrid& grid, int from, int step)
{
    for (int row = from + step; row >= 0 && row < grid.RowCount(); row += step) {
        if (!grid.IsGroupRow(row))
            return row;
        const bool edge = step > 0 ? row == grid.RowCount() - 1 : row == 0;
        if (edge)
            return row;
    }
    return -1;
}

}  // namespace

// Cell values

int NodeValueAsInteger(const GridNode& node, int column)
{
    if (!node.IsValid())
        return 0;
    try {
        const Value value = node.Grid->RowValue(node.Row, column);
        if (value.IsInteger())
            return static_cast<int>(value.AsInteger());
        const QString text = value.IsNull() && node.Grid->Column(column).FieldName.isEmpty()
                                 ? node.Grid->CellText(node.Row, column)
                                 : value.AsString();
        return TextToIntDef(text, 0);
    } catch (const std::exception&) {
        return 0;
    }
}

bool NodeValueAsBoolean(const GridNode& node, int column)
{
    if (!node.IsValid())
        return false;
    try {
        const Value value = node.Grid->RowValue(node.Row, column);
        if (value.IsText())
            return TextToBoolDef(value.AsString().trimmed(), false);
        return !value.IsNull() && value.AsBoolean();
    } catch (const std::exception&) {
        return false;
    }
}

QString NodeValueAsString(const GridNode& node, int column)
{
    if (!node.IsValid())
        return {};
    try {
        if (node.Grid->Column(column).FieldName.isEmpty())
            return node.Grid->CellText(node.Row, column);
        return node.Grid->RowValueText(node.Row, column);
    } catch (const std::exception&) {
        return {};
    }
}

DateTime NodeValueAsDateTime(const GridNode& node, int column, DateTime fallback)
{
    if (!node.IsValid())
        return fallback;
    try {
        const Value value = node.Grid->RowValue(node.Row, column);
        if (value.IsDateTime())
            return value.AsDateTime();
        return TextToTimeDef(NodeValueAsString(node, column), fallback);
    } catch (const std::exception&) {
        return fallback;
    }
}

// Focus and selection

Table* GridDataSet(const DataGrid* grid)
{
    return grid ? grid->Cursor() : nullptr;
}

void EnsureGridFocus(DataGrid& grid)
{
    if (grid.Selection().IsEmpty() || grid.IsRowSelected(grid.FocusedRow()))
        return;
    grid.SetFocusedRow(grid.Selection().First());
}

void SelectFocusedNode(DataGrid& grid)
{
    const int row = grid.FocusedRow();
    if (row < 0 || grid.IsRowSelected(row))
        return;
    grid.ClearSelection();
    grid.SelectRow(row);
    grid.MakeRowVisible(row);
}

void FocusGridNode(DataGrid& grid, const GridNode& node)
{
    if (!node.IsValid())
        return;
    try {
        grid.ClearSelection();
        grid.SetFocusedRow(node.Row);
        grid.SelectRow(node.Row);
    } catch (const std::exception& error) {
        AddToDebugLog("FocusGridNode", "Error: %s", QString::fromUtf8(error.what()));
    }
}

void FocusFirstGridNode(DataGrid& grid)
{
    if (grid.RowCount() == 0)
        return;
    FocusGridNode(grid, {&grid, 0});
    grid.MakeRowVisible(0);
}

void FocusLastGridNode(DataGrid& grid)
{
    if (grid.RowCount() == 0)
        return;
    FocusGridNode(grid, {&grid, grid.RowCount() - 1});
    grid.MakeRowVisible(grid.RowCount() - 1);
}

bool IsFirstGridNode(const DataGrid& grid)
{
    return grid.RowCount() > 0 && grid.FocusedRow() == 0;
}

bool IsLastGridNode(const DataGrid& grid)
{
    return grid.RowCount() > 0 && grid.FocusedRow() == grid.RowCount() - 1;
}

bool GridNext(DataGrid& grid)
{
    if (grid.FocusedRow() < 0 || IsLastGridNode(grid))
        return false;
    const int row = NextRecordRow(grid, grid.FocusedRow(), 1);
    if (row < 0)
        return false;
    FocusGridNode(grid, {&grid, row});
    return true;
}

bool GridPrior(DataGrid& grid)
{
    if (grid.FocusedRow() < 0 || IsFirstGridNode(grid))
        return false;
    const int row = NextRecordRow(grid, grid.FocusedRow(), -1);
    if (row < 0)
        return false;
    FocusGridNode(grid, {&grid, row});
    return true;
}

void GridFirst(DataGrid& grid)
{
    const auto hourglass = ShowHourglass();
    Table* cursor = grid.Cursor();
    if (!grid.LoadAllRecords() || !cursor || !cursor->Active()) {
        FocusFirstGridNode(grid);
        return;
    }
    cursor->First();
    grid.FollowCursor();
    SelectFocusedNode(grid);
}

void GridLast(DataGrid& grid)
{
    const auto hourglass = ShowHourglass();
    Table* cursor = grid.Cursor();
    if (!grid.LoadAllRecords() || !cursor || !cursor->Active()) {
        FocusLastGridNode(grid);
        return;
    }
    cursor->Last();
    grid.FollowCursor();
    SelectFocusedNode(grid);
}

bool GridLoadsAllRecords(const DataGrid& grid)
{
    return grid.LoadAllRecords();
}

QList<int> GetGridColumns(const DataGrid* grid)
{
    QList<int> columns;
    if (!grid)
        return columns;
    for (int column = 0; column < grid->ColumnCount(); ++column)
        columns.append(column);
    std::stable_sort(columns.begin(), columns.end(),
                     [grid](int a, int b) { return grid->ColumnPosition(a) < grid->ColumnPosition(b); });
    return columns;
}

void ClearGridGrouping(DataGrid& grid)
{
    grid.ClearGrouping();
}

// Type-ahead

bool IsTypeAheadKey(int key)
{
    return (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z);
}

void ResetTypeAhead()
{
    Instance<TypeAheadBuffer>() = {};
}

QString AddTypeAheadKey(int key)
{
    TypeAheadBuffer& buffer = Instance<TypeAheadBuffer>();
    const qint64 now = TickCount();
    if (buffer.LastKeyTick < 0 || now < buffer.LastKeyTick || now - buffer.LastKeyTick > kTypeAheadPauseMs)
        buffer.Text.clear();
    buffer.Text += QChar(key);
    buffer.LastKeyTick = now;
    return buffer.Text;
}

bool GridIncrementalSearch(DataGrid& grid, int key, Qt::KeyboardModifiers modifiers, const QString& defaultField,
                           const QString& field)
{
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        return false;
    Table* cursor = grid.Cursor();
    if (!cursor || !cursor->Active() || !IsTypeAheadKey(key))
        return false;

    const auto hourglass = ShowHourglass();
    const QString typed = AddTypeAheadKey(key);

    QString searched = field;
    if (searched.isEmpty()) {
        searched = defaultField;
        const int column = grid.FocusedColumn();
        if (column >= 0 && !grid.Column(column).FieldName.isEmpty()) {
            const std::optional<Field> focused = cursor->FindField(grid.Column(column).FieldName);
            if (grid.Column(column).SearchableText || (focused && focused->DataType() == FieldType::Memo))
                searched = grid.Column(column).FieldName;
        }
    }
    if (searched.isEmpty())
        return false;

    grid.ClearSelection();
    const LocateOptions options{.CaseInsensitive = true, .PartialKey = true};
    bool found = false;
    try {
        found = cursor->Locate({searched}, {Value(typed)}, options);
    } catch (const EError&) {
        if (!defaultField.isEmpty())
            found = cursor->Locate({defaultField}, {Value(typed)}, options);
    }
    grid.FollowCursor();
    SelectFocusedNode(grid);
    return found;
}

// Position

GridPosition SaveGridPosition(const DataGrid& grid)
{
    const int focused = grid.FocusedRow();
    if (focused < 0)
        return {};
    int neighbour = NextRecordRow(grid, focused, 1);
    if (neighbour < 0 || grid.IsGroupRow(neighbour))
        neighbour = NextRecordRow(grid, focused, -1);
    if (neighbour < 0 || neighbour == focused || grid.IsGroupRow(neighbour))
        return {};
    return {.TopIndex = grid.TopRow(), .Key = grid.RowKey(neighbour)};
}

void RestoreGridPosition(DataGrid& grid, const GridPosition& position)
{
    if (position.TopIndex < 0)
        return;
    grid.RefreshIfChanged();
    grid.SetTopRow(position.TopIndex);
    const int row = grid.RowOfKey(position.Key);
    if (row >= 0)
        FocusGridNode(grid, {&grid, row});
    else
        FocusFirstGridNode(grid);
}

void LocateNodeRecord(Table& table, const GridNode& node)
{
    if (!node.IsValid())
        throw EError("Invalid Node");
    const qint64 key = node.Grid->RowKey(node.Row);
    if (key == 0 || !table.Locate({"Index"}, {Value(key)}))
        throw EError(Format("Cannot locate node %d", key));
}

// Sorting, searching, printing

void SortGridByColumn(DataGrid& grid, int column)
{
    if (column < 0 || column >= grid.ColumnCount()) {
        Beep();
        return;
    }
    grid.SortByColumn(column, ColumnSort::Ascending);
}

bool FindTextInGrid(const QString& text, bool& first, DataGrid& grid, const QString& secondField, const QString& field,
                    Table& dataSet)
{
    const auto hourglass = ShowHourglass();
    grid.BeginUpdate();
    bool found = false;
    const QString wanted = UpperAscii(TrimBlanksAndStars(text));
    if (!wanted.isEmpty()) {
        try {
            // One walk of a cursor of our own in the data set's order and filter; the data set moves only to a match.
            Table scan(dataSet.GetDatabase(), dataSet.TableName());
            scan.Open();
            CursorShape::Of(dataSet).ApplyTo(scan);
            scan.FieldByName(field);
            const int fieldOrdinal = scan.Layout().FieldIndex(field);
            const int secondOrdinal =
                secondField.isEmpty() ? -1 : (scan.FieldByName(secondField), scan.Layout().FieldIndex(secondField));
            bool atRow = false;
            const qint64 current = dataSet.GetBookmark().Id;
            if (first || current == 0 || !scan.FindId(current)) {
                scan.First();
                atRow = !scan.IsEmpty();
            } else {
                atRow = scan.MoveBy(1) == 1;
            }
            while (atRow) {
                const bool matches =
                    UpperAscii(scan.ValueAt(fieldOrdinal).AsString()).contains(wanted) ||
                    (secondOrdinal >= 0 && UpperAscii(scan.ValueAt(secondOrdinal).AsString()).contains(wanted));
                if (matches) {
                    found = dataSet.FindId(scan.GetBookmark().Id);
                    break;
                }
                LetEventsThrough();
                atRow = scan.MoveBy(1) == 1;
            }
            if (found) {
                first = false;
            } else {
                ShowInformation(first ? "No items were found matching your search text."
                                      : "No more items were found matching your search text.");
                first = true;
            }
        } catch (const EError& error) {
            AddToDebugLog("FindTextInGrid", "Error: %s", error.Message());
            ShowError("An error was encountered search for your text");
        }
    }
    grid.EndUpdate();
    grid.FollowCursor();
    SelectFocusedNode(grid);
    return found;
}

void PrintGrid(QWidget* owner, DataGrid* grid)
{
    Q_UNUSED(owner)
    if (!grid)
        return;
    const QString file = TempFolder() + "~qvnprint.htm";
    QString error;
    if (!grid->ExportToHtml(file, &error))
        throw EError(Format("The grid could not be saved for printing: %s", error));
    ShellOpenVerb(file, {}, ShellVerb::Print);
}
