/*
 * Serves failure groups and removal record lines to Qt views from lists held in memory. The tree
 * is two levels deep and keeps no node objects: index() packs the group into the internal id, and
 * parent() and data() unpack it. Both setters swap the list inside a model reset, because indexes
 * handed out before would point into the old list.
 */
#include "ui/controls/processing_summary_models.h"

#include <QFont>

namespace {

// A child index carries its group's row plus one; an error's own index carries 0.
constexpr quintptr kTopLevel = 0;

QFont BoldFont()
{
    QFont font;
    font.setBold(true);
    return font;
}

}  // namespace

void FailureTreeModel::SetGroups(QList<FailureGroup> groups)
{
    beginResetModel();
    m_groups = std::move(groups);
    endResetModel();
}

QModelIndex FailureTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row < m_groups.size() ? createIndex(row, 0, kTopLevel) : QModelIndex();
    // A parent with a non-zero id is itself an item, and items have no children, so the tree ends
    // at the second level.
    if (parent.internalId() != kTopLevel || row >= m_groups[parent.row()].Items.size())
        return {};
    // The third item of the first group gets row 2 and id 0 + 1 = 1; parent() computes 1 - 1 = 0
    // and so finds the group's row again.
    return createIndex(row, 0, static_cast<quintptr>(parent.row()) + 1);
}

QModelIndex FailureTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == kTopLevel)
        return {};
    return createIndex(static_cast<int>(child.internalId() - 1), 0, kTopLevel);
}

int FailureTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return static_cast<int>(m_groups.size());
    if (parent.internalId() != kTopLevel)
        return 0;
    return static_cast<int>(m_groups[parent.row()].Items.size());
}

int FailureTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant FailureTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (index.internalId() == kTopLevel) {
        if (role == Qt::DisplayRole)
            return m_groups[index.row()].Caption();
        if (role == Qt::FontRole)
            return BoldFont();
        return {};
    }
    const FailureItem& item = m_groups[static_cast<qsizetype>(index.internalId() - 1)].Items[index.row()];
    if (role == Qt::DisplayRole)
        return item.Text;
    if (role == RemovalNoteRole)
        return item.RemovalNote;
    return {};
}

void RemovalRecordModel::SetLines(QStringList lines)
{
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

int RemovalRecordModel::rowCount(const QModelIndex& parent) const
{
    // Rows of a flat list have no children, so a valid parent gives 0.
    return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

QVariant RemovalRecordModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const QString& line = m_lines[index.row()];
    const bool title = line.startsWith(u'*');
    if (role == Qt::DisplayRole)
        return title ? RemovalSectionTitle(line) : QStringLiteral("     ") + line;
    if (role == Qt::FontRole && title)
        return BoldFont();
    return {};
}
