#pragma once

#include <QString>

class MainWindow;

/// The commands on groups: new, sub-group, edit, delete, bulk add and the group tree's export.
class GroupActions {
public:
    explicit GroupActions(MainWindow& window);
    ~GroupActions();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    /// Whether the command of the named action can work now: false while the window it opens is not provided.
    bool Available(const QString& actionName) const;

    void NewGroup();
    void NewSubGroup();
    void EditGroup();
    void DeleteGroup();
    void BulkAddGroups();
    void ExportGroupTree();

private:
    MainWindow& m_window;
};
