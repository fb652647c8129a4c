/*
 * Extends QTableWidget with fixed heading cells, automatic column widths, hover hints and a
 * divider that can be dragged. The delegate paints the cells, asking the grid which are fixed and
 * how much of a text fits. ApplyAutoColumnWidths runs when the grid is shown or resized and when a
 * width setter is called, but not when SetCell or a public field changes something, so callers run
 * it themselves after filling the grid. The mouse handlers share m_dragX, which is -1 unless the
 * divider is being dragged.
 */
#include "ui/controls/string_grid.h"

#include "ui/controls/text_elision.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace {

class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(TVtStringGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int row = index.row();
        const bool fixed = m_grid->IsFixedCell(row, index.column());
        // A grid without edit triggers shows its selection only while it has the focus; an
        // editable one also shows it without.
        const bool selected = !fixed && (option.state & QStyle::State_Selected) &&
                              (m_grid->hasFocus() || m_grid->editTriggers() != QAbstractItemView::NoEditTriggers);
        const QPalette& palette = option.palette;
        const QPalette::ColorGroup group = m_grid->isEnabled() ? QPalette::Normal : QPalette::Disabled;
        QColor background = palette.color(group, fixed      ? QPalette::Button
                                                 : selected ? QPalette::Highlight
                                                            : QPalette::Base);
        QColor text = palette.color(group, fixed      ? QPalette::ButtonText
                                           : selected ? QPalette::HighlightedText
                                                      : QPalette::Text);

        QFont font = option.font;
        const bool fixedRow = row < m_grid->FixedRows();
        // BoldTopRow works only when row 0 is a fixed row. ApplyAutoColumnWidths repeats this rule
        // to measure texts, so the two must change together.
        font.setBold((fixedRow && m_grid->BoldFixedRows) || (row == 0 && fixedRow && m_grid->BoldTopRow));
        const QRect cell = option.rect;
        painter->save();
        painter->fillRect(cell, background);
        painter->setPen(palette.color(QPalette::Midlight));
        // The table's own grid is off. Each cell draws its bottom and right line inside its own
        // rectangle, which is the 1 pixel that the width sums add to the margins.
        painter->drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());
        painter->drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
        painter->setFont(font);
        painter->setPen(text);
        const QFontMetrics metrics(font);
        const QString shown = m_grid->ShownText(index.data().toString(), cell.width(), metrics);
        painter->drawText(cell.adjusted(m_grid->TextMargin, 0, -m_grid->TextMargin, 0),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        painter->restore();
    }

private:
    TVtStringGrid* m_grid;
};

}  // namespace

TVtStringGrid::TVtStringGrid(QWidget* parent) : QTableWidget(parent)
{
    setItemDelegate(new CellDelegate(this));
    setShowGrid(false);
    horizontalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Taken once, with the font and TextMargin of this moment: a font height of 16 gives rows of
    // 24.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 2 * TextMargin);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWordWrap(false);
    // Moves must arrive without a pressed button too, for the divider cursor and the hint.
    setMouseTracking(true);
    setColumnCount(2);
}

// Takes the column first, unlike QTableWidget's item. A cell without an item reads as empty text.
QString TVtStringGrid::Cell(int column, int row) const
{
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

void TVtStringGrid::SetCell(int column, int row, const QString& text)
{
    if (row >= rowCount())
        setRowCount(row + 1);
    if (column >= columnCount())
        setColumnCount(column + 1);
    if (QTableWidgetItem* cell = item(row, column)) {
        cell->setText(text);
        return;
    }
    auto* cell = new QTableWidgetItem(text);
    // ApplyCellFlags reaches only items that exist, so a new one gets its flags here. With
    // ItemIsEnabled alone it can be neither selected nor edited.
    if (IsFixedCell(row, column))
        cell->setFlags(Qt::ItemIsEnabled);
    setItem(row, column, cell);
}

// Adds rows when there are too few and removes none; a negative count becomes 0. Cells that are no
// longer fixed become editable again.
void TVtStringGrid::SetFixedRows(int rows)
{
    m_fixedRows = qMax(0, rows);
    if (rowCount() < m_fixedRows)
        setRowCount(m_fixedRows);
    ApplyCellFlags();
}

void TVtStringGrid::SetFixedColumns(int columns)
{
    m_fixedColumns = qMax(0, columns);
    if (columnCount() < m_fixedColumns)
        setColumnCount(m_fixedColumns);
    ApplyCellFlags();
}

void TVtStringGrid::ApplyCellFlags()
{
    for (int row = 0; row < rowCount(); ++row) {
        for (int column = 0; column < columnCount(); ++column) {
            if (QTableWidgetItem* cell = item(row, column))
                cell->setFlags(IsFixedCell(row, column)
                                   ? Qt::ItemIsEnabled
                                   : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        }
    }
    // The delegate's colours depend on IsFixedCell, so cells without an item need a repaint as
    // well.
    viewport()->update();
}

void TVtStringGrid::SetAutoWidthColumn(int column)
{
    m_autoWidthColumn = column;
    ApplyAutoColumnWidths();
}

void TVtStringGrid::SetAutoColumnWidthMode(TAutoColumnWidthModes mode)
{
    m_mode = mode;
    ApplyAutoColumnWidths();
}

void TVtStringGrid::SetMaxHeaderColWidth(int width)
{
    m_maxHeaderColWidth = width;
    ApplyAutoColumnWidths();
}

void TVtStringGrid::SetShowHoverHint(bool show)
{
    m_showHoverHint = show;
    if (!show) {
        m_hint.clear();
        setToolTip({});
    }
}

// Works from the viewport's width, which leaves out the vertical scroll bar. The two modes for a
// single column do nothing when m_autoWidthColumn is out of range.
void TVtStringGrid::ApplyAutoColumnWidths()
{
    const int width = viewport()->width();
    const int columns = columnCount();
    const bool validColumn = m_autoWidthColumn >= 0 && m_autoWidthColumn < columns;
    switch (m_mode) {
    case TAutoColumnWidthModes::acwNone: break;
    case TAutoColumnWidthModes::acwEqualWidths:
        for (int column = 0; columns > 0 && column < columns; ++column)
            setColumnWidth(column, width / columns);
        break;
    case TAutoColumnWidthModes::acwAutoSizeColumn: {
        if (!validColumn)
            break;
        int others = 0;
        for (int column = 0; column < columns; ++column)
            others += column == m_autoWidthColumn ? 0 : columnWidth(column);
        SetAutoColumnWidth(qMax(width - others, MinimumAutoColumnWidth));
        break;
    }
    case TAutoColumnWidthModes::acwFitToColumnTextWidth: {
        if (!validColumn)
            break;
        // The result fits ShownText: a widest text of 80 with a margin of 4 gives 80 + 8 + 1 = 89,
        // where ShownText finds 89 - 9 = 80 available and shortens nothing.
        int widest = 0;
        for (int row = 0; row < rowCount(); ++row) {
            QFont font = this->font();
            font.setBold(row < m_fixedRows && (BoldFixedRows || (row == 0 && BoldTopRow)));
            widest = qMax(widest, QFontMetrics(font).horizontalAdvance(Cell(m_autoWidthColumn, row)));
        }
        // The cell's grid line is part of its width.
        SetAutoColumnWidth(widest + 2 * TextMargin + 1);
        break;
    }
    case TAutoColumnWidthModes::acwMaxSizeHeaderRow: {
        if (columns != 2)
            break;
        // 300 pixels with a maximum of 100 become 100 and 200. A maximum of 0 means no limit, and
        // the columns get 150 each.
        int first = width / 2;
        if (m_maxHeaderColWidth > 0 && m_maxHeaderColWidth < first)
            first = m_maxHeaderColWidth;
        setColumnWidth(0, first);
        setColumnWidth(1, width - first);
        break;
    }
    }
}

// Callers have checked m_autoWidthColumn. With two columns the total is kept: widths of 100 and
// 200, with column 0 as the auto column set to 140, become 140 and 160.
void TVtStringGrid::SetAutoColumnWidth(int width)
{
    const int columns = columnCount();
    int total = 0;
    for (int column = 0; column < columns; ++column)
        total += columnWidth(column);
    setColumnWidth(m_autoWidthColumn, width);
    if (columns < 2)
        return;
    // What the auto column gave up or took is shared by the others, the last one taking the rest.
    int rest = total - width;
    // The auto column now takes as much as all columns did before, so nothing is left to share and
    // the others keep their widths.
    if (rest <= 0)
        return;
    for (int column = 0; column < columns; ++column) {
        if (column == m_autoWidthColumn)
            continue;
        const int share = column == columns - 1 ? rest : rest / (columns - 1);
        setColumnWidth(column, share);
        rest -= share;
    }
}

void TVtStringGrid::ClearRows()
{
    // Without fixed rows one row remains, and the loop below empties it. With fixed rows the loop
    // finds no row to empty.
    setRowCount(qMax(m_fixedRows, 1));
    for (int row = m_fixedRows; row < rowCount(); ++row) {
        for (int column = 0; column < columnCount(); ++column) {
            if (QTableWidgetItem* cell = item(row, column))
                cell->setText({});
        }
    }
}

QString TVtStringGrid::ShownText(const QString& text, int cellWidth, const QFontMetrics& metrics) const
{
    const int available = cellWidth - (2 * TextMargin + 1);
    if (!EllipsesForWideText || metrics.horizontalAdvance(text) <= available)
        return text;
    if (LooksLikePath(text))
        return ElidePath(text, metrics, available);
    return ElideEnd(text, metrics, available, 2);
}

// In a two-column grid the hint covers the whole row, whichever cell is under the mouse: "Size"
// and "4|8" give "Size: 4", a line break and "8". Two empty cells give no hint.
QString TVtStringGrid::HoverHintAt(const QPoint& position) const
{
    const QModelIndex index = indexAt(position);
    if (!index.isValid() || state() == EditingState)
        return {};
    QString hint = columnCount() == 2 ? Cell(0, index.row()) + ": " + Cell(1, index.row()) : index.data().toString();
    if (hint == u": ")
        return {};
    return hint.replace('|', '\n');
}

void TVtStringGrid::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    ApplyAutoColumnWidths();
}

void TVtStringGrid::showEvent(QShowEvent* event)
{
    QTableWidget::showEvent(event);
    // Widths computed before the first show may rest on a viewport that was not laid out yet.
    ApplyAutoColumnWidths();
}

// Hits within one pixel: for a first column of 100, x from 99 to 101. This takes column 0 to begin
// at the viewport's left edge.
bool TVtStringGrid::OnDivider(int x) const
{
    return columnCount() == 2 && qAbs(x - columnWidth(0)) < 2;
}

void TVtStringGrid::mouseMoveEvent(QMouseEvent* event)
{
    const int x = event->position().toPoint().x();
    if (m_dragX >= 0) {
        const int width = viewport()->width();
        // Keeps the mouse position 20 pixels from either side; qMax keeps the range valid for
        // std::clamp in a viewport narrower than 40.
        const int held = std::clamp(x, 20, qMax(20, width - 20));
        // Adds the distance since the last position, so a press beside the divider causes no jump:
        // width 100, pressed at 101 and moved to 131, becomes 130.
        const int first = columnWidth(0) + held - m_dragX;
        setColumnWidth(0, first);
        setColumnWidth(1, width - first);
        // Stores the clamped position, not x, so the divider waits at its limit until the mouse
        // comes back to it.
        m_dragX = held;
        return;
    }
    viewport()->setCursor(OnDivider(x) ? Qt::SplitHCursor : Qt::ArrowCursor);
    if (m_showHoverHint) {
        const QString hint = HoverHintAt(event->position().toPoint());
        // Acts only on a change, so that moving within one cell does not keep hiding its tip.
        if (hint != m_hint) {
            QToolTip::hideText();
            m_hint = hint;
            setToolTip(hint);
        }
    }
    QTableWidget::mouseMoveEvent(event);
}

void TVtStringGrid::mousePressEvent(QMouseEvent* event)
{
    const int x = event->position().toPoint().x();
    // The base class does not see this press, which would otherwise also select a cell.
    if (event->button() == Qt::LeftButton && OnDivider(x)) {
        m_dragX = x;
        return;
    }
    QTableWidget::mousePressEvent(event);
}

void TVtStringGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragX >= 0) {
        m_dragX = -1;
        return;
    }
    QTableWidget::mouseReleaseEvent(event);
}

bool TVtStringGrid::viewportEvent(QEvent* event)
{
    // A scroll area's tool tip events come through its viewport, so help->pos() already suits
    // indexAt. Returning true keeps the base class from showing a tip of its own.
    if (event->type() == QEvent::ToolTip && m_showHoverHint) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString hint = HoverHintAt(help->pos());
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, viewport());
        return true;
    }
    return QTableWidget::viewportEvent(event);
}
