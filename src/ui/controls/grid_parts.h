/*
 * Declares the Qt classes that make up a DataGrid on screen: the table model, the painting of
 * cells, the header, the table view, the group-by panel and the column chooser. Each keeps a
 * reference to the one DataGrid and no copy of its data, so none may be used after the grid is
 * gone. The header and the panel both accept drops, and the two MIME types below tell a dragged
 * header from a dragged grouping column.
 */
#pragma once

// The pieces that a DataGrid is made of. Only the grid's own files use them.

#include "ui/controls/data_grid.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

class QHBoxLayout;
class QLabel;
class QListWidget;

/// The drag of a column header, or of a grouping column from the group-by panel: the column's number as text.
inline constexpr char kColumnMimeType[] = "application/x-quorvane-grid-column";
inline constexpr char kGroupMimeType[] = "application/x-quorvane-grid-group";

// Gives Qt's view the grid's rows and columns. It does not override setData, so the view cannot
// change a value through it. The grid is its QObject parent and deletes it.
class GridItemModel : public QAbstractTableModel {
public:
    explicit GridItemModel(DataGrid& grid) : QAbstractTableModel(&grid), m_grid(grid) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Must come before the rows change, with EndReset after: Qt drops its indexes, current cell
    // and selection on a reset.
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    // This starts a full model reset too. It has no end of its own, so EndReset closes it, and it
    // must not be called between BeginReset and EndReset.
    void BeginColumns() { beginResetModel(); }
    void HeadersChanged();
    void RowsChanged(int first, int last);

private:
    DataGrid& m_grid;
};

class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(DataGrid& grid) : QStyledItemDelegate(&grid), m_grid(grid) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    DataGrid& m_grid;
};

class GridHeader : public QHeaderView {
public:
    explicit GridHeader(DataGrid& grid);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    DataGrid& m_grid;
    QPoint m_pressPoint;
    // Starts at -1, which is no section of a QHeaderView.
    int m_pressSection = -1;
};

class GridView : public QTableView {
public:
    explicit GridView(DataGrid& grid);

    // Qt calls this for typed text; the empty body turns off its built-in search, which would move
    // the current cell on its own beside the grid's type-ahead.
    void keyboardSearch(const QString&) override {}
    void selectAll() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // Qt asks this for the target of arrow, page, Home and End keys; the index returned becomes
    // the current one.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    void PaintGroupRows(QPainter& painter);
    void PaintFocusedRow(QPainter& painter);
    QRect ExpanderRect(int row) const;

    DataGrid& m_grid;
    bool m_dragSelecting = false;
};

/// The band above the grid that shows the grouping columns, and takes the headers dropped on it.
class GroupByPanel : public QFrame {
public:
    explicit GroupByPanel(DataGrid& grid);
    void Rebuild();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Sees the events of the objects it is installed on before they do; returning true keeps an
    // event from them.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int DropPosition(const QPoint& point) const;

    DataGrid& m_grid;
    QHBoxLayout* m_layout;
    QLabel* m_hint;
    QList<QWidget*> m_chips;
    QPoint m_pressPoint;
};

/// The small window that shows and hides columns.
class ColumnChooser : public QDialog {
public:
    explicit ColumnChooser(DataGrid& grid);
    void Rebuild();

private:
    DataGrid& m_grid;
    QListWidget* m_list;
    bool m_filling = false;
};
