#pragma once

#include "foundation/processing_summary.h"

#include <QAbstractItemModel>
#include <QStringList>

// The two lists of the processing summary as item models, so that a summary of many thousand failures shows at once.

/// The errors with their items below them. An error shows in bold as "Error (count)"; an item's removal date is
/// given in RemovalNoteRole and drawn at the right of the row.
class FailureTreeModel : public QAbstractItemModel {
public:
    static constexpr int RemovalNoteRole = Qt::UserRole + 1;

    using QAbstractItemModel::QAbstractItemModel;

    void SetGroups(QList<FailureGroup> groups);
    const QList<FailureGroup>& Groups() const { return m_groups; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<FailureGroup> m_groups;
};

/// The lines of a removal record: section titles ("*" and the title) in bold, the other lines indented.
class RemovalRecordModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void SetLines(QStringList lines);
    const QStringList& Lines() const { return m_lines; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QStringList m_lines;
};
