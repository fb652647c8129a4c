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

private:
    MainWindow& m_window;
};
