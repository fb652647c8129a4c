/*
 * Connects a DataGrid to Qt's table view: the model hands out texts, icons and fonts, the delegate
 * paints cells, the header handles column drags, and the view turns mouse and keys into calls on
 * the grid. Row selection and the focused row are asked from the grid, with Qt's own selection
 * switched off. View columns and grid columns are numbered apart: GridColumnOf turns the first
 * into the second and gives a negative number for the indicator strip. Group rows come out blank
 * from model and delegate and are painted by the view over its full width after the cells. Errors
 * thrown by the grid's callbacks are caught and logged here, so that they do not pass through Qt's
 * event handling.
 */
#include "foundation/debug_log.h"
#include "ui/controls/column_widths.h"
#include "ui/controls/grid_cell_painting.h"
#include "ui/controls/grid_parts.h"

#include <QApplication>
#include <QDrag>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>

// The model, the cell painting, the header and the view of a DataGrid.

namespace {

/// A hint as the tool tip shows it: plain text, whatever it holds, with its line breaks.
QString HintHtml(QString text)
{
    text.replace("\r\n", "\n");
    // The paragraph tag makes the tool tip treat the text as rich text, and the escaping lets
    // characters such as "<" show as typed.
    return "<p style='white-space:pre'>" + text.toHtmlEscaped() + "</p>";
}

}  // namespace

// GridItemModel

int GridItemModel::rowCount(const QModelIndex& parent) const
{
    // A table has no children, so a valid parent gets 0 here and in columnCount.
    return parent.isValid() ? 0 : m_grid.RowCount();
}

int GridItemModel::columnCount(const QModelIndex& parent) const
{
    // Offset adds the view's columns that stand before the grid's own, such as the indicator.
    return parent.isValid() ? 0 : m_grid.ColumnCount() + m_grid.Offset();
}

// Answers per role; an empty QVariant leaves the view's default in place.
QVariant GridItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    const int column = m_grid.GridColumnOf(index.column());
    // The indicator strip has no column definition, so it is answered before Column is called. Row
    // numbers start at 1 for the reader.
    if (column < 0) {
        if (role == Qt::DisplayRole && m_grid.GetIndicator() == DataGrid::Indicator::RowNumber)
            return QString::number(row + 1);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return {};
    }
    // Cells of a group row stay empty because PaintGroupRows writes one text across all of them.
    if (column >= m_grid.ColumnCount() || m_grid.IsGroupRow(row))
        return {};
    const GridColumn& definition = m_grid.Column(column);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (definition.Kind == ColumnKind::Text)
            return m_grid.CellText(row, column);
        // A check box gives its text to assistive tools only; as display text it would appear
        // beside the box.
        if (definition.Kind == ColumnKind::CheckBox && role == Qt::AccessibleTextRole)
            return m_grid.CellText(row, column);
        return {};
    case Qt::DecorationRole:
        if (definition.Kind == ColumnKind::Image && definition.ImageIndex) {
            try {
                const QIcon icon = PictureIcon(definition.ImageIndex(m_grid.Node(row)));
                if (!icon.isNull())
                    return icon;
            } catch (const std::exception& error) {
                // A failing callback costs the cell its picture, not the whole view its painting.
                AddToDebugLog("DataGrid.ImageIndex", "Error: %s", QString::fromUtf8(error.what()));
            }
        }
        return {};
    case Qt::TextAlignmentRole: return QVariant::fromValue(definition.Alignment);
    case Qt::FontRole:
        if (definition.CellFont) {
            // A callback that gives no font leaves the cell in the view's own.
            try {
                if (const std::optional<QFont> font = definition.CellFont(m_grid.Node(row), m_grid.View().font()))
                    return *font;
            } catch (const std::exception& error) {
                AddToDebugLog("DataGrid.CellFont", "Error: %s", QString::fromUtf8(error.what()));
            }
        }
        return {};
    default: return {};
    }
}

QVariant GridItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    const int column = m_grid.GridColumnOf(section);
    if (column < 0 || column >= m_grid.ColumnCount())
        return {};
    if (role == Qt::DisplayRole) {
        if (m_grid.Column(column).Kind != ColumnKind::Text && m_grid.ColumnCaption(column).isEmpty())
            return {};
        // A caption wider than its column ends in an ellipsis; the hint shows it whole.
        const QHeaderView& header = *m_grid.View().horizontalHeader();
        const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
        // The width left for the caption: a section of 100 with a margin of 4 leaves 90, and a
        // sort mark of 12 takes 16 more, leaving 74. In a very narrow column the result can fall
        // below 0, hence the limit where it is used.
        int room = header.sectionSize(section) - 2 * margin - 2;
        if (header.isSortIndicatorShown() && header.sortIndicatorSection() == section)
            room -= header.style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, &header) + margin;
        return header.fontMetrics().elidedText(m_grid.ColumnCaption(column), Qt::ElideRight, std::max(room, 0));
    }
    // The caption follows its column's horizontal alignment but is always centred vertically.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(
            Qt::Alignment((m_grid.Column(column).Alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter));
    if (role == Qt::ToolTipRole)
        return m_grid.ColumnCaption(column);
    return {};
}

Qt::ItemFlags GridItemModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void GridItemModel::HeadersChanged()
{
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, std::max(columnCount() - 1, 0));
}

// Both rows must exist and the grid must have a column, since the signal needs valid corner cells.
void GridItemModel::RowsChanged(int first, int last)
{
    Q_EMIT dataChanged(index(first, 0), index(last, columnCount() - 1));
}

// GridDelegate

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int row = index.row();
    if (m_grid.IsGroupRow(row))
        return;  // The view paints group rows across their whole width.
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // The focus frame goes round the whole row in PaintFocusedRow, so no single cell may draw its
    // own.
    item.state &= ~QStyle::State_HasFocus;
    // The grid decides what is selected. Qt's state is overwritten both ways, as the view's
    // selection model stays unused.
    const bool selected = m_grid.IsRowSelected(row);
    if (selected)
        item.state |= QStyle::State_Selected;
    else
        item.state &= ~QStyle::State_Selected;
    const QWidget* widget = option.widget;

    const int column = m_grid.GridColumnOf(index.column());
    if (column < 0) {
        // A quiet strip: the window's colour, a marker at the focused row or the row's number.
        painter->save();
        painter->fillRect(option.rect, option.palette.brush(QPalette::Window));
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        if (m_grid.GetIndicator() == DataGrid::Indicator::RowNumber) {
            painter->setPen(option.palette.color(QPalette::PlaceholderText));
            painter->drawText(option.rect.adjusted(0, 0, -option.fontMetrics.averageCharWidth() / 2, 0),
                              Qt::AlignRight | Qt::AlignVCenter, item.text);
        } else if (row == m_grid.FocusedRow()) {
            // Without row numbers, the focused row gets an arrow two thirds of the font's height
            // in size, centred in the strip.
            QStyleOption arrow;
            arrow.palette = option.palette;
            arrow.state = QStyle::State_Enabled;
            const int size = option.fontMetrics.height() * 2 / 3;
            arrow.rect = QRect(option.rect.center().x() - size / 2, option.rect.center().y() - size / 2, size, size);
            widget->style()->drawPrimitive(QStyle::PE_IndicatorArrowRight, &arrow, painter, widget);
        }
        painter->restore();
        return;
    }
    const GridColumn& definition = m_grid.Column(column);
    QPalette palette = option.palette;
    if (!(option.state & QStyle::State_Active))
        palette.setCurrentColorGroup(QPalette::Inactive);
    // Setting a role without naming a group fills all colour groups, so a drawing callback gets
    // the inactive highlight whichever group it asks for.
    if (selected && !(option.state & QStyle::State_Active)) {
        palette.setColor(QPalette::Highlight, option.palette.color(QPalette::Inactive, QPalette::Highlight));
        palette.setColor(QPalette::HighlightedText,
                         option.palette.color(QPalette::Inactive, QPalette::HighlightedText));
    }
    // The alternate shade is put in as Base, so a drawing callback can fill with Base and still
    // match the striped rows.
    if (!selected && (option.features & QStyleOptionViewItem::Alternate))
        palette.setBrush(QPalette::Base, option.palette.brush(QPalette::AlternateBase));
    const CellPaint cell{
        .Painter = *painter, .Rect = option.rect, .Selected = selected, .Palette = palette, .Widget = widget};
    // Saved round the callback, so a pen, font or clip it leaves behind does not reach the next
    // cell.
    painter->save();
    painter->setFont(item.font);
    bool drawn = false;
    // The column's own drawing comes first, then the check box, then Qt's standard cell. A
    // callback that gives false or throws leaves the cell to the next of these.
    if (definition.DrawCell) {
        try {
            drawn = definition.DrawCell(cell, m_grid.Node(row));
        } catch (const std::exception& error) {
            AddToDebugLog("DataGrid.DrawCell", "Error: %s", QString::fromUtf8(error.what()));
        }
    }
    if (!drawn && definition.Kind == ColumnKind::CheckBox)
        drawn = DrawCheckBoxCell(cell, m_grid.CellText(row, column));
    painter->restore();
    if (!drawn)
        QStyledItemDelegate::paint(painter, item, index);
}

QSize GridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Depends on the font alone, so sizing reads no records. A font height of 16 gives 24, the
    // same row height that GridView sets.
    const QFontMetrics metrics(option.font);
    Q_UNUSED(index)
    return {metrics.averageCharWidth() * 12, metrics.height() + metrics.height() / 2};
}

// GridHeader

GridHeader::GridHeader(DataGrid& grid) : QHeaderView(Qt::Horizontal, &grid), m_grid(grid)
{
    setSectionsMovable(true);
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setStretchLastSection(false);
    // Needed for group fields dragged back from the group-by panel; dropEvent takes them in.
    setAcceptDrops(true);
    setTextElideMode(Qt::ElideRight);
}

void GridHeader::mousePressEvent(QMouseEvent* event)
{
    m_pressPoint = event->position().toPoint();
    // Only a left press can start a drag to the panel; -1 stands for none.
    m_pressSection = event->button() == Qt::LeftButton ? logicalIndexAt(m_pressPoint) : -1;
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const int column = m_grid.GridColumnOf(m_pressSection);
    // A header pulled down out of the header band goes to the group-by panel; along the band it moves.
    if ((event->buttons() & Qt::LeftButton) && column >= 0 && column < m_grid.ColumnCount() &&
        m_grid.GroupByPanelVisible() && !m_grid.Column(column).FieldName.isEmpty() &&
        std::abs(point.y() - m_pressPoint.y()) > height()) {
        // Forgotten at once, so that later mouse moves of the same press do not start a second
        // drag.
        m_pressSection = -1;
        // Ends the header's own move of the section before the drag takes over.
        QMouseEvent release(QEvent::MouseButtonRelease, m_pressPoint, mapToGlobal(m_pressPoint), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QHeaderView::mouseReleaseEvent(&release);
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        // The grid's column number travels as decimal text, in the same form as dropEvent reads it
        // from a group drag.
        data->setData(kColumnMimeType, QByteArray::number(column));
        drag->setMimeData(data);
        const QRect section(sectionViewportPosition(logicalIndex(visualIndex(m_grid.ModelColumn(column)))), 0,
                            sectionSize(m_grid.ModelColumn(column)), height());
        drag->setPixmap(viewport()->grab(section));
        // Runs until the drop or its cancelling. Qt disposes of the drag object afterwards, and
        // the drag owns its data.
        drag->exec(Qt::MoveAction);
        return;
    }
    QHeaderView::mouseMoveEvent(event);
}

void GridHeader::contextMenuEvent(QContextMenuEvent* event)
{
    m_grid.ShowHeaderMenu(logicalIndexAt(event->pos()), event->globalPos());
}

void GridHeader::dragEnterEvent(QDragEnterEvent* event)
{
    // Here and in dragMoveEvent only drags of a group field are taken; others get the base class's
    // treatment.
    if (event->mimeData()->hasFormat(kGroupMimeType))
        event->acceptProposedAction();
    else
        QHeaderView::dragEnterEvent(event);
}

void GridHeader::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(kGroupMimeType))
        event->acceptProposedAction();
    else
        QHeaderView::dragMoveEvent(event);
}

void GridHeader::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasFormat(kGroupMimeType)) {
        QHeaderView::dropEvent(event);
        return;
    }
    const int column = event->mimeData()->data(kGroupMimeType).toInt();
    // The place is read before the ungrouping, which can rearrange the headers under the pointer.
    const int target = visualIndexAt(event->position().toPoint().x());
    m_grid.SetColumnGroupIndex(column, -1);
    // A drop beyond the last header gives -1 and leaves the column where it is. Otherwise the
    // view's place is counted without the leading columns: with an offset of 1, place 3 becomes
    // grid position 2.
    if (target >= 0)
        m_grid.SetColumnPosition(column, target - m_grid.Offset());
    event->acceptProposedAction();
}

// GridView

GridView::GridView(DataGrid& grid) : QTableView(&grid), m_grid(grid)
{
    // Qt keeps only the current cell; the selected rows are the grid's, set through
    // NavigationSelect.
    setSelectionMode(QAbstractItemView::NoSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setAlternatingRowColors(true);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Scrolling goes by whole rows, so the one-step scrolling in mouseMoveEvent moves exactly one
    // row.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setMouseTracking(true);
    verticalHeader()->hide();
    // All rows have one height, so Qt never measures a row's contents to size it.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    const QFontMetrics metrics(font());
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(metrics.height() + metrics.height() / 2);
    setCornerButtonEnabled(false);
}

// Qt calls this for the select-all key; the base version would do nothing with selection switched
// off.
void GridView::selectAll()
{
    m_grid.SelectAll();
}

// The grid gets the key first. What it leaves goes to Qt, which moves the current cell, and the
// grid's selection then follows the row.
void GridView::keyPressEvent(QKeyEvent* event)
{
    bool handled = false;
    m_grid.HandleKey(*event, handled);
    if (handled) {
        event->accept();
        return;
    }
    const int before = currentIndex().row();
    QTableView::keyPressEvent(event);
    const int after = currentIndex().row();
    // Compared by row: Down on the last row, or a move along the columns, changes no row and
    // leaves the selection alone.
    if (after != before && after >= 0)
        m_grid.NavigationSelect(after, event->modifiers(), false);
}

void GridView::keyReleaseEvent(QKeyEvent* event)
{
    QTableView::keyReleaseEvent(event);
    Q_EMIT m_grid.keyReleased(event->key(), event->modifiers());
}

// A square as wide as the row is high, moved in by level: at height 24, level 2 starts at 48.
// Painting and mouse presses both use it, so the mark is hit where it is drawn.
QRect GridView::ExpanderRect(int row) const
{
    const int level = std::max(m_grid.GroupLevel(row), 0);
    const int height = rowHeight(row);
    const int indent = height;
    return {level * indent, rowViewportPosition(row), indent, height};
}

void GridView::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const int row = rowAt(point.y());
    if (row < 0) {
        QTableView::mousePressEvent(event);
        return;
    }
    // Ends before the base class sees the press, so opening a group by its mark moves neither the
    // current row nor the selection.
    if (m_grid.IsGroupRow(row) && event->button() == Qt::LeftButton && ExpanderRect(row).contains(point)) {
        m_grid.SetRowExpanded(row, !m_grid.IsRowExpanded(row));
        return;
    }
    if (event->button() == Qt::RightButton && m_grid.IsRowSelected(row)) {
        // A right click on the selection keeps it, for the menu that acts on it.
        m_grid.SetFocusedRow(row);
        return;
    }
    QTableView::mousePressEvent(event);
    // A press right of the last column hits no cell, so Qt leaves the current row as it was; the
    // row is then set here, with column 0 standing in. This comes before NavigationSelect, which
    // is given the same row.
    if (currentIndex().row() != row) {
        const int column = std::max(columnAt(point.x()), 0);
        setCurrentIndex(model()->index(row, column));
    }
    m_grid.NavigationSelect(row, event->modifiers(), true);
    // A press with Ctrl starts no drag selection, since mouseMoveEvent would go on as if Shift
    // were held.
    m_dragSelecting = event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ControlModifier);
}

void GridView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragSelecting || !(event->buttons() & Qt::LeftButton) || !m_grid.MultiSelect()) {
        QTableView::mouseMoveEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    int row = rowAt(point.y());
    // Above or below the rows, each mouse move scrolls by one row and takes the row now at that
    // edge.
    if (point.y() < 0) {
        verticalScrollBar()->setValue(verticalScrollBar()->value() - 1);
        row = rowAt(0);
    } else if (point.y() >= viewport()->height()) {
        verticalScrollBar()->setValue(verticalScrollBar()->value() + 1);
        row = rowAt(viewport()->height() - 1);
    }
    // Moves within the current row are dropped, so the selection is worked out once for each row
    // reached.
    if (row < 0 || row == currentIndex().row())
        return;
    setCurrentIndex(model()->index(row, std::max(currentIndex().column(), 0)));
    // Passes Shift whatever is held, so each row the drag reaches is treated like a click with
    // Shift.
    m_grid.NavigationSelect(row, Qt::ShiftModifier, true);
}

void GridView::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragSelecting = false;
    QTableView::mouseReleaseEvent(event);
    const QPoint point = event->position().toPoint();
    const int row = rowAt(point.y());
    const int column = m_grid.GridColumnOf(columnAt(point.x()));
    // Releases on the indicator strip or beside the cells are not cell clicks.
    if (row < 0 || column < 0 || column >= m_grid.ColumnCount())
        return;
    Q_EMIT m_grid.cellClicked(row, column, event->button(), event->modifiers());
    const GridColumn& definition = m_grid.Column(column);
    // A click with a modifier belongs to selecting rows, so it does not also change the box.
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier &&
        definition.Kind == ColumnKind::CheckBox && definition.ToggleOnClick && !m_grid.IsGroupRow(row))
        m_grid.ToggleCheckBox(row, column);
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position().toPoint().y());
    if (row < 0 || event->button() != Qt::LeftButton) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    // Two quick clicks on a group's mark therefore cancel out: the first press toggles the group
    // and the double click toggles it back.
    if (m_grid.IsGroupRow(row)) {
        m_grid.SetRowExpanded(row, !m_grid.IsRowExpanded(row));
        return;
    }
    // The base class is left out, so its own doubleClicked signal is not sent; listeners use the
    // grid's signal instead.
    Q_EMIT m_grid.rowDoubleClicked(row);
}

void GridView::contextMenuEvent(QContextMenuEvent* event)
{
    Q_EMIT m_grid.contextMenu(event->globalPos());
}

// Handles tool tips itself: the row's hint comes first, then the full text of a cut cell. Other
// events go to the base class.
bool GridView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int row = rowAt(help->pos().y());
        QString hint;
        if (row >= 0 && m_grid.RowHint) {
            try {
                hint = m_grid.RowHint(m_grid.Node(row)).trimmed();
            } catch (const std::exception& error) {
                AddToDebugLog("DataGrid.RowHint", "Error: %s", QString::fromUtf8(error.what()));
            }
        }
        // The tip stays while the pointer is inside this area: the whole row for a row hint, one
        // cell for a cut text.
        QRect place(0, row >= 0 ? rowViewportPosition(row) : 0, viewport()->width(), row >= 0 ? rowHeight(row) : 0);
        if (hint.isEmpty() && row >= 0) {
            // Without a hint of the row, a text that its column cuts shows whole.
            const int viewColumn = columnAt(help->pos().x());
            const int column = viewColumn >= 0 ? m_grid.GridColumnOf(viewColumn) : -1;
            if (column >= 0 && column < m_grid.ColumnCount() && !m_grid.IsGroupRow(row) &&
                m_grid.Column(column).Kind == ColumnKind::Text) {
                const QString text = m_grid.CellText(row, column).trimmed();
                const QRect cell = visualRect(model()->index(row, viewColumn));
                // Counts the padding as well: a text of 90 with a padding of 8 is taken as cut in
                // a cell 95 wide.
                if (!text.isEmpty() &&
                    fontMetrics().horizontalAdvance(text) + CellPadding(fontMetrics()) > cell.width()) {
                    hint = text;
                    place = cell;
                }
            }
        }
        if (hint.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), HintHtml(hint), viewport(), place);
        }
        // The event counts as handled even without a hint, so the base class does not look for a
        // tip of its own.
        return true;
    }
    return QTableView::viewportEvent(event);
}

// The order matters: group bands cover the blank cells, and the focus frame comes last or a band
// would hide it.
void GridView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    QPainter painter(viewport());
    PaintGroupRows(painter);
    PaintFocusedRow(painter);
}

void GridView::PaintGroupRows(QPainter& painter)
{
    if (!m_grid.m_rows.IsGrouped())
        return;
    const int first = rowAt(0);
    int last = rowAt(viewport()->height() - 1);
    if (first < 0)
        return;
    // No row at the bottom edge means the rows end above it, so the last one closes the range.
    if (last < 0)
        last = m_grid.RowCount() - 1;
    const QFontMetrics metrics(font());
    QFont bold = font();
    bold.setBold(true);
    for (int row = first; row <= last; ++row) {
        if (!m_grid.IsGroupRow(row))
            continue;
        // Starts at the viewport's left edge whatever the horizontal scroll, so a group's text and
        // mark stay in sight.
        const QRect band(0, rowViewportPosition(row), viewport()->width(), rowHeight(row));
        const bool selected = m_grid.IsRowSelected(row);
        const QPalette& colours = palette();
        const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
        painter.fillRect(band, selected ? colours.brush(group, QPalette::Highlight) : colours.brush(QPalette::Button));
        painter.setPen(colours.color(QPalette::Mid));
        painter.drawLine(band.bottomLeft(), band.bottomRight());

        QStyleOption branch;
        branch.initFrom(this);
        branch.rect = ExpanderRect(row);
        // State_Children asks the style for the opening mark; State_Open, set below, turns it to
        // the open form.
        branch.state = QStyle::State_Children | QStyle::State_Item | QStyle::State_Enabled;
        if (m_grid.IsRowExpanded(row))
            branch.state |= QStyle::State_Open;
        if (selected)
            branch.state |= QStyle::State_Selected;
        style()->drawPrimitive(QStyle::PE_IndicatorBranch, &branch, &painter, this);

        painter.setFont(bold);
        painter.setPen(colours.color(group, selected ? QPalette::HighlightedText : QPalette::ButtonText));
        const QRect text = band.adjusted(branch.rect.right() + metrics.averageCharWidth() / 2, 0, 0, 0);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         metrics.elidedText(m_grid.GroupRowText(row), Qt::ElideRight, text.width()));
        painter.setFont(font());
    }
}

// Frames the grid's focused row, while the view has the keyboard focus and the row is in sight.
void GridView::PaintFocusedRow(QPainter& painter)
{
    const int row = m_grid.FocusedRow();
    if (!hasFocus() || row < 0 || row >= m_grid.RowCount())
        return;
    const int top = rowViewportPosition(row);
    if (top + rowHeight(row) < 0 || top > viewport()->height())
        return;
    // Finds where the shown columns end. In a viewport of 800, columns ending at 500 give a frame
    // of 500; columns ending at 1200 give 800.
    int right = 0;
    for (int section = 0; section < model()->columnCount(); ++section)
        if (!isColumnHidden(section))
            right = std::max(right, columnViewportPosition(section) + columnWidth(section));
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = QRect(0, top, std::min(right, viewport()->width()), rowHeight(row));
    // Tells the style what lies under the frame, so that it can choose a line that stands out.
    focus.backgroundColor =
        m_grid.IsRowSelected(row) ? palette().color(QPalette::Highlight) : palette().color(QPalette::Base);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}

void GridView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // Comes after the base class, once the view has dealt with its new size.
    m_grid.ApplyAutoFit();
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // A move along the columns of one row is no change of record, so the grid is not told.
    if (current.row() != previous.row()) {
        // The old and new rows repaint whole, for the focus frame and the marker.
        viewport()->update();
        // Passes -1 when no cell is current any more.
        m_grid.OnCurrentRowChanged(current.isValid() ? current.row() : -1);
    }
}

// Home and End go to the first and last row and keep the column; Qt's table would move along the
// row. Without a current cell the first grid column is used, and an empty grid is left to the base
// class.
QModelIndex GridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const int column = currentIndex().isValid() ? currentIndex().column() : m_grid.ModelColumn(0);
    if (m_grid.RowCount() > 0) {
        if (action == MoveHome)
            return model()->index(0, column);
        if (action == MoveEnd)
            return model()->index(m_grid.RowCount() - 1, column);
    }
    return QTableView::moveCursor(action, modifiers);
}
