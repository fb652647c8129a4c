#pragma once

#include <QString>

class QTreeWidgetItem;
class QWidget;
class MainWindow;

/// The mode tree on the left, whose nodes choose the display mode.
class ModeTree {
public:
    explicit ModeTree(MainWindow& window);
    ~ModeTree();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    QWidget* Widget() const;
    void BuildModeTree();
    QTreeWidgetItem* FindModeNode(int mode) const;
    void UpdateModeTreeCounts();
    /// Adds the node of an optional mode under the parent, before the sibling or last; null when it failed.
    QTreeWidgetItem* AddModeNode(int mode, const QString& caption, int image, QTreeWidgetItem* parent,
                                 QTreeWidgetItem* before = nullptr);

private:
    MainWindow& m_window;
};
