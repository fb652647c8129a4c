#pragma once

#include <QString>
#include <QStringList>

class GroupTreeView;
class MainWindow;

/// Asks for a text file and writes the group hierarchy to it, one group a line, sub-groups indented. False when
/// nothing was written.
bool ExportGroupHierarchy();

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
    /// The display mode shows the statistics page's group grid.
    bool OnGroupGrid() const;
    void RefreshGroupGrid() const;
    void CreateGroup(bool subGroup);

    MainWindow& m_window;
};
