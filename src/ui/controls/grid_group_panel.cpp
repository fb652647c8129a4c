#include "ui/controls/grid_parts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// The group-by panel and the column chooser of a DataGrid.

GroupByPanel::GroupByPanel(DataGrid& grid) : QFrame(&grid), m_grid(grid)
{
    setAcceptDrops(true);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    setFrameShape(QFrame::NoFrame);
    m_layout = new QHBoxLayout(this);
    const int margin = fontMetrics().height() / 3;
    m_layout->setContentsMargins(margin * 2, margin, margin * 2, margin);
    m_layout->setSpacing(margin);
    m_hint = new QLabel(tr("Drag a column header here to group by that column"), this);
    m_hint->setForegroundRole(QPalette::PlaceholderText);
    m_layout->addWidget(m_hint);
    m_layout->addStretch(1);
    setMinimumHeight(fontMetrics().height() * 2 + 2 * margin);
}

void GroupByPanel::Rebuild()
{
    for (QWidget* chip : m_chips) {
        m_layout->removeWidget(chip);
        chip->hide();
        chip->deleteLater();
    }
    m_chips.clear();
    const QList<int> columns = m_grid.GroupColumns();
    m_hint->setVisible(columns.isEmpty());
    int place = 0;
    for (const int column : columns) {
        if (place > 0) {
            auto* arrow = new QLabel(QString(QChar(0x203A)), this);
            arrow->setForegroundRole(QPalette::PlaceholderText);
            m_layout->insertWidget(static_cast<int>(m_chips.size()), arrow);
            m_chips.append(arrow);
        }
        auto* chip = new QToolButton(this);
        chip->setObjectName("btnGroup_" + m_grid.Column(column).Name);
        chip->setText(m_grid.ColumnCaption(column));
        chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        chip->setIcon(QIcon::fromTheme("window-close"));
        chip->setToolTip(tr("Click to stop grouping by this column, or drag it back to the header"));
        chip->setProperty("gridColumn", column);
        chip->setAutoRaise(false);
        chip->installEventFilter(this);
        connect(chip, &QToolButton::clicked, this, [this, column] { m_grid.SetColumnGroupIndex(column, -1); });
        m_layout->insertWidget(static_cast<int>(m_chips.size()), chip);
        m_chips.append(chip);
        ++place;
    }
    if (!columns.isEmpty()) {
        auto* menu = new QToolButton(this);
        menu->setObjectName("btnGroupOptions");
        menu->setText(tr("Expand All"));
        menu->setIcon(QIcon::fromTheme("view-list-tree"));
        menu->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        menu->setAutoRaise(true);
        menu->setPopupMode(QToolButton::MenuButtonPopup);
        auto* options = new QMenu(menu);
        options->addAction(tr("Expand All"), this, [this] { m_grid.SetAllExpanded(true); });
        options->addAction(tr("Collapse All"), this, [this] { m_grid.SetAllExpanded(false); });
        options->addSeparator();
        options->addAction(tr("Clear Grouping"), this, [this] { m_grid.ClearGrouping(); });
        menu->setMenu(options);
        connect(menu, &QToolButton::clicked, this, [this] { m_grid.SetAllExpanded(true); });
        m_layout->insertWidget(static_cast<int>(m_chips.size()), menu);
        m_chips.append(menu);
    }
}

int GroupByPanel::DropPosition(const QPoint& point) const
{
    int position = 0;
    for (QWidget* chip : m_chips) {
        if (!chip->property("gridColumn").isValid())
            continue;
        if (point.x() < chip->geometry().center().x())
            return position;
        ++position;
    }
    return position;
}

void GroupByPanel::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(kColumnMimeType) || event->mimeData()->hasFormat(kGroupMimeType))
        event->acceptProposedAction();
}

void GroupByPanel::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(kColumnMimeType) || event->mimeData()->hasFormat(kGroupMimeType))
        event->acceptProposedAction();
}

void GroupByPanel::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    const QByteArray column =
        data->hasFormat(kColumnMimeType) ? data->data(kColumnMimeType) : data->data(kGroupMimeType);
    if (column.isEmpty())
        return;
    const int number = column.toInt();
    int position = DropPosition(event->position().toPoint());
    // A grouping column moved to the right of its own place counts itself there once.
    const int current = m_grid.ColumnGroupIndex(number);
    if (current >= 0 && current < position)
        --position;
    event->acceptProposedAction();
    m_grid.SetColumnGroupIndex(number, position);
}

bool GroupByPanel::eventFilter(QObject* watched, QEvent* event)
{
    auto* chip = qobject_cast<QToolButton*>(watched);
    if (!chip || !chip->property("gridColumn").isValid())
        return QFrame::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressPoint = static_cast<QMouseEvent*>(event)->position().toPoint();
    } else if (event->type() == QEvent::MouseMove) {
        auto* move = static_cast<QMouseEvent*>(event);
        if ((move->buttons() & Qt::LeftButton) &&
            (move->position().toPoint() - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
            chip->setDown(false);
            auto* drag = new QDrag(chip);
            auto* data = new QMimeData;
            data->setData(kGroupMimeType, QByteArray::number(chip->property("gridColumn").toInt()));
            drag->setMimeData(data);
            drag->setPixmap(chip->grab());
            drag->exec(Qt::MoveAction);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// ColumnChooser

ColumnChooser::ColumnChooser(DataGrid& grid) : QDialog(&grid, Qt::Tool), m_grid(grid)
{
    setWindowTitle(tr("Customize Columns"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(tr("&Columns shown in the grid:"), this);
    m_list = new QListWidget(this);
    m_list->setObjectName("lstColumns");
    label->setBuddy(m_list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setObjectName("btnBox");
    buttons->button(QDialogButtonBox::Close)->setObjectName("btnClose");
    layout->addWidget(label);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (m_filling)
            return;
        m_grid.SetColumnVisible(item->data(Qt::UserRole).toInt(), item->checkState() == Qt::Checked);
    });
    const QFontMetrics metrics(font());
    resize(metrics.averageCharWidth() * 36, metrics.height() * 22);
}

void ColumnChooser::Rebuild()
{
    m_filling = true;
    m_list->clear();
    QList<int> order;
    for (int column = 0; column < m_grid.ColumnCount(); ++column)
        if (m_grid.Column(column).Customizable && m_grid.ColumnGroupIndex(column) < 0 &&
            !m_grid.ColumnCaption(column).isEmpty())
            order.append(column);
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return m_grid.ColumnPosition(a) < m_grid.ColumnPosition(b); });
    for (const int column : order) {
        auto* item = new QListWidgetItem(m_grid.ColumnCaption(column), m_list);
        item->setData(Qt::UserRole, column);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(m_grid.IsColumnVisible(column) ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
}
