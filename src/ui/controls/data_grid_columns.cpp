/*
 * Column settings live in parallel arrays, where one index in m_columns, m_naturalWidths,
 * m_programWidths and m_sorting means the same column. Grid column numbers differ from header
 * sections by Offset(), so calls to the header go through ModelColumn. ApplyHeader carries the
 * settings to the header and ends in ApplyAutoFit, which computes the widths shown from the
 * natural widths without overwriting those. m_adjustingWidths is raised while these passes resize
 * sections, which marks such changes as the grid's own.
 */
#include "ui/controls/column_widths.h"
#include "ui/controls/data_grid.h"
#include "ui/controls/grid_cell_painting.h"
#include "ui/controls/grid_helpers.h"
#include "ui/controls/grid_parts.h"

#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>
#include <numeric>

// The grid's columns: their captions, order, visibility and widths, and the fitting of widths to what the rows hold.

int DataGrid::AddColumn(GridColumn column)
{
    // The arrays have to grow between BeginColumns and EndReset, so that the model's reset covers
    // the new column. ApplyHeader comes after it, because it addresses the header section of that
    // column.
    m_model->BeginColumns();
    m_columns.push_back(std::move(column));
    m_naturalWidths.push_back(m_columns.back().Width);
    m_programWidths.push_back(m_columns.back().Width);
    m_sorting.push_back(ColumnSort::None);
    m_model->EndReset();
    ApplyHeader();
    return ColumnCount() - 1;
}

void DataGrid::UpdateColumns()
{
    m_model->HeadersChanged();
    ApplyHeader();
    m_view->viewport()->update();
}

int DataGrid::ColumnIndex(const QString& name) const
{
    for (int i = 0; i < ColumnCount(); ++i)
        if (Column(i).Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DataGrid::ColumnOfField(const QString& fieldName) const
{
    // Columns without a field are skipped, so an empty fieldName finds nothing. Of several columns
    // on one field, the first is returned.
    for (int i = 0; i < ColumnCount(); ++i)
        if (!Column(i).FieldName.isEmpty() && Column(i).FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString DataGrid::ColumnCaption(int column) const
{
    if (column < 0 || column >= ColumnCount())
        return {};
    const GridColumn& definition = Column(column);
    // A caption that was set wins even when it is empty, which lets a column show no heading.
    // Without one, the order is the field's label from the active table, then the field name.
    if (definition.Caption || definition.FieldName.isEmpty())
        return definition.Caption.value_or(QString());
    if (Table* cursor = Cursor(); cursor && cursor->Active()) {
        const TableDef& layout = cursor->Layout();
        const int ordinal = layout.FieldIndex(definition.FieldName);
        if (ordinal >= 0 && !layout.Fields[ordinal].Label.isEmpty())
            return layout.Fields[ordinal].Label;
    }
    return definition.FieldName;
}

void DataGrid::SetColumnCaption(int column, const QString& caption)
{
    if (column < 0 || column >= ColumnCount())
        return;
    Column(column).Caption = caption;
    UpdateColumns();
}

bool DataGrid::IsColumnVisible(int column) const
{
    return column >= 0 && column < ColumnCount() && Column(column).Visible;
}

void DataGrid::SetColumnVisible(int column, bool visible)
{
    // An unchanged state returns here, so neither the header pass nor the chooser's rebuild runs
    // for nothing.
    if (column < 0 || column >= ColumnCount() || Column(column).Visible == visible)
        return;
    Column(column).Visible = visible;
    ApplyHeader();
    if (m_chooser)
        m_chooser->Rebuild();
}

int DataGrid::ColumnPosition(int column) const
{
    if (column < 0 || column >= ColumnCount())
        return -1;
    // The position is where the column stands now, after any moves, counted without the leading
    // section. With an Offset() of 1, visual index 3 gives position 2.
    return m_header->visualIndex(ModelColumn(column)) - Offset();
}

void DataGrid::SetColumnPosition(int column, int position)
{
    if (column < 0 || column >= ColumnCount())
        return;
    // The range check above guarantees at least one column, so the bounds of the clamp are in
    // order. With five columns, position 99 becomes 4. The move changes only the visual order, and
    // column numbers stay as they were.
    position = std::clamp(position, 0, ColumnCount() - 1);
    m_header->moveSection(m_header->visualIndex(ModelColumn(column)), position + Offset());
}

int DataGrid::ColumnWidth(int column) const
{
    if (column < 0 || column >= ColumnCount())
        return 0;
    // Qt reports a size of 0 for a hidden section, so a hidden column answers with its stored
    // width.
    const int width = m_header->sectionSize(ModelColumn(column));
    return width > 0 ? width : Column(column).Width;
}

int DataGrid::DesignedColumnWidth(int column) const
{
    if (column < 0 || column >= ColumnCount())
        return 0;
    // This is the width before auto fit stretched or shrank it, whereas ColumnWidth gives the one
    // on screen.
    const int natural = m_naturalWidths[static_cast<size_t>(column)];
    return natural > 0 ? natural : ColumnWidth(column);
}

void DataGrid::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= ColumnCount() || width <= 0)
        return;
    Column(column).Width = width;
    // m_programWidths is deliberately left alone here: once the two differ, ApplyAutoFit takes the
    // width as given and stops sampling the rows for this column.
    m_naturalWidths[static_cast<size_t>(column)] = width;
    m_header->resizeSection(ModelColumn(column), width);
    ApplyAutoFit();
}

int DataGrid::FocusedColumn() const
{
    const QModelIndex current = m_view->currentIndex();
    const int column = current.isValid() ? GridColumnOf(current.column()) : -1;
    return column >= 0 && column < ColumnCount() ? column : -1;
}

int DataGrid::ColumnAt(const QPoint& point) const
{
    const QPoint inView = m_view->viewport()->mapFrom(this, point);
    // The header expects an x in viewport coordinates and accounts for sideways scrolling itself.
    // A point beyond the last section gives no valid column and ends as -1.
    const int column = GridColumnOf(m_header->logicalIndexAt(inView.x()));
    return column >= 0 && column < ColumnCount() ? column : -1;
}

void DataGrid::BestFitColumn(int column)
{
    if (column < 0 || column >= ColumnCount())
        return;
    const QFontMetrics metrics(m_view->font());
    const int padding = 2 * metrics.averageCharWidth() + 4;
    // The caption gets three paddings where a cell gets one. With an average character of 7
    // pixels, padding is 18, so the caption is given 54 extra.
    int width = QFontMetrics(m_header->font()).horizontalAdvance(ColumnCaption(column)) + 3 * padding;
    const int first = std::max(TopRow(), 0);
    // Only rows on screen are measured. rowAt gives -1 when the rows end above the bottom edge,
    // and then the last row is the limit. An empty grid makes last -1, so the loop doesn't run and
    // the caption decides.
    const int last = std::min(RowCount() - 1, m_view->rowAt(m_view->viewport()->height() - 1) < 0
                                                  ? RowCount() - 1
                                                  : m_view->rowAt(m_view->viewport()->height() - 1));
    for (int row = first; row <= last && row >= 0; ++row)
        if (!IsGroupRow(row))
            width = std::max(width, metrics.horizontalAdvance(CellText(row, column)) + padding);
    if (Column(column).Kind != ColumnKind::Text)
        width = std::max(width, metrics.height() + padding);
    // Going through SetColumnWidth makes the result the column's new natural width, which auto fit
    // may still adjust.
    SetColumnWidth(column, width);
}

void DataGrid::SetAutoFitColumns(bool autoFit)
{
    m_autoFit = autoFit;
    if (!autoFit) {
        // Switching off puts back the natural widths that auto fit had overridden on screen. The
        // header's signals are blocked meanwhile, so its listeners don't hear of these sizes.
        // ApplyAutoFit below then returns at once.
        const QSignalBlocker blocker(m_header);
        m_adjustingWidths = true;
        for (int column = 0; column < ColumnCount(); ++column)
            if (m_naturalWidths[static_cast<size_t>(column)] > 0)
                m_header->resizeSection(ModelColumn(column), m_naturalWidths[static_cast<size_t>(column)]);
        m_adjustingWidths = false;
    }
    ApplyAutoFit();
}

void DataGrid::ApplyAutoFit()
{
    if (!m_autoFit)
        return;
    // The budget starts as the viewport's width and loses the leading section here and the columns
    // of fixed size in the loop. What remains is shared among the visible text columns.
    int available = m_view->viewport()->width();
    if (Offset())
        available -= m_header->sectionSize(0);
    const QFontMetrics metrics(m_view->font());
    QList<int> shared;
    QList<FittedColumn> fitted;
    QList<int> holds;
    m_adjustingWidths = true;
    for (int column = 0; column < ColumnCount(); ++column) {
        if (m_header->isSectionHidden(ModelColumn(column)))
            continue;
        // At least 1, which keeps the limits derived from it positive.
        const int designed = std::max(m_naturalWidths[static_cast<size_t>(column)], 1);
        // A check box or a picture needs no more room on a wider grid.
        if (Column(column).Kind != ColumnKind::Text) {
            m_header->resizeSection(ModelColumn(column), designed);
            available -= designed;
            continue;
        }
        const ContentWidths widths = ColumnContentWidths(Column(column).Content, metrics, ColumnCaption(column));
        const int least = Column(column).MinimumWidth > 0 ? Column(column).MinimumWidth : widths.Least;
        // Least and Last may not exceed the designed width: a MinimumWidth of 120 on a column
        // designed for 80 gives a Least of 80. For content marked Whole, Last equals that minimum,
        // so there is no second, lower stage of shrinking.
        FittedColumn fit{.Natural = designed,
                         .Least = std::min(least, designed),
                         .Last = std::min(widths.Whole ? least : widths.Last, designed),
                         .Rank = widths.Rank};
        int holding = designed;
        // Rows are sampled only while the width is still the one the program gave, so a width set
        // later through SetColumnWidth is respected.
        if (!widths.Whole && designed == m_programWidths[static_cast<size_t>(column)] && RowCount() > 0) {
            const int caption = metrics.horizontalAdvance(ColumnCaption(column)) + CellPadding(metrics);
            // The rows may widen or narrow the column, but never below its caption's need unless
            // that passes three times the design. With designed 100, Least 40 and caption 60, a
            // sample of 350 gives 300 and one of 20 gives 60. Least is at most designed, so the
            // clamp's bounds are in order.
            holding = std::clamp(std::max(SampledTextWidth(column, metrics), caption), fit.Least, 3 * designed);
        }
        shared.append(column);
        fitted.append(fit);
        holds.append(holding);
    }
    if (!shared.isEmpty() && available > 0) {
        // With 470 pixels to share, holds of 300 and 250 exceed it and are applied as they are,
        // while 200 and 150 leave 120 to distribute.
        const int wanted = std::accumulate(holds.begin(), holds.end(), 0);
        if (wanted > available) {
            // Short of room, every column keeps what its rows need and the grid scrolls sideways: a cut address or
            // sentence tells nothing, and a wide grid that scrolls is what users know from their spreadsheets.
            for (qsizetype i = 0; i < shared.size(); ++i)
                m_header->resizeSection(ModelColumn(shared[i]), holds[i]);
        } else {
            // The room to spare goes to the columns in the proportions of what they hold.
            for (qsizetype i = 0; i < fitted.size(); ++i) {
                // The held width replaces the designed one as the basis, and the two lower limits
                // are pulled down with it, since a hold may be smaller than the design.
                fitted[i].Natural = holds[i];
                fitted[i].Least = std::min(fitted[i].Least, holds[i]);
                fitted[i].Last = std::min(fitted[i].Last, holds[i]);
            }
            const QList<int> widths = FitColumnWidths(fitted, available);
            for (qsizetype i = 0; i < shared.size(); ++i)
                m_header->resizeSection(ModelColumn(shared[i]), widths[i]);
        }
    }
    m_adjustingWidths = false;
}

int DataGrid::SampledTextWidth(int column, const QFontMetrics& metrics) const
{
    // The rows on screen at most: reading further would cost a large list its speed.
    constexpr int kSampledRows = 60;
    int widest = 0;
    const int first = std::max(TopRow(), 0);
    // With TopRow at 10 and 500 rows, rows 10 to 69 are read. Group rows don't count, as their
    // text doesn't belong to the column.
    const int end = std::min(RowCount(), first + kSampledRows);
    for (int row = first; row < end; ++row)
        if (!IsGroupRow(row))
            widest = std::max(widest, metrics.horizontalAdvance(CellText(row, column)));
    return widest + CellPadding(metrics);
}

void DataGrid::ApplyHeader()
{
    const QFontMetrics metrics(m_header->font());
    m_adjustingWidths = true;
    if (Offset()) {
        m_header->setSectionResizeMode(0, QHeaderView::Fixed);
        // Zeros stand in for the widest row number: 1250 rows reserve four digits, and an empty
        // grid still reserves one.
        const int digits = m_indicator == Indicator::RowNumber ? QString::number(std::max(RowCount(), 9)).size() : 1;
        m_header->resizeSection(0, metrics.horizontalAdvance(QString(digits, '0')) + 2 * metrics.averageCharWidth() +
                                       (m_indicator == Indicator::Marker ? metrics.height() / 2 : 0));
    }
    for (int column = 0; column < ColumnCount(); ++column) {
        const int section = ModelColumn(column);
        m_header->setSectionHidden(section, !Column(column).Visible);
        // A natural width of 0 or less means none was given. The computed one is stored in all
        // three places, so later passes keep it, and the equal natural and program widths leave
        // the column open to sampling.
        if (m_naturalWidths[static_cast<size_t>(column)] <= 0) {
            // A column without a width gets room for its caption and for what it holds.
            const int width =
                Column(column).Kind == ColumnKind::Text
                    ? ColumnContentWidths(Column(column).Content, QFontMetrics(m_view->font()), ColumnCaption(column))
                          .Natural
                    : std::max(metrics.horizontalAdvance(ColumnCaption(column)) + 4 * metrics.averageCharWidth(),
                               2 * metrics.height());
            m_naturalWidths[static_cast<size_t>(column)] = width;
            m_programWidths[static_cast<size_t>(column)] = width;
            Column(column).Width = width;
            // With auto fit on, existing widths are left to ApplyAutoFit at the end, which avoids
            // resizing them twice.
            m_header->resizeSection(section, width);
        } else if (!m_autoFit && m_header->sectionSize(section) != m_naturalWidths[static_cast<size_t>(column)]) {
            m_header->resizeSection(section, m_naturalWidths[static_cast<size_t>(column)]);
        }
    }
    m_adjustingWidths = false;
    const int sorted = SortedColumn();
    m_header->setSortIndicatorShown(sorted >= 0);
    if (sorted >= 0)
        m_header->setSortIndicator(ModelColumn(sorted), ColumnSorting(sorted) == ColumnSort::Descending
                                                            ? Qt::DescendingOrder
                                                            : Qt::AscendingOrder);
    // This has to come last, as it relies on the hidden flags, the natural widths and the size of
    // the leading section set above.
    ApplyAutoFit();
}

int DataGrid::OrdinalOf(int column) const
{
    Table* cursor = Cursor();
    if (!cursor || !cursor->Active() || column < 0 || column >= ColumnCount() || Column(column).FieldName.isEmpty())
        return -1;
    // The ordinal is looked up by name on each call, so it follows the layout of the table that is
    // active now. A column without a field gives -1, like one without an active table.
    return cursor->Layout().FieldIndex(Column(column).FieldName);
}
