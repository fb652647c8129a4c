#pragma once

#include <QString>

class QWidget;
class TVtjvCheckTreeView;
class MainWindow;

/// The group panel of the Groups mode and the group filter.
class GroupPanel {
public:
    explicit GroupPanel(MainWindow& window);
    ~GroupPanel();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    QWidget* Widget() const;
    TVtjvCheckTreeView* TreeView() const;
    bool SetGroupFilter(int& groupCount, bool useSelectedGroup);
    bool ShowMembersOfGroups() const;
    void SetShowMembersOfGroups(bool show);
    int GetCheckedGroupNames(QString& names) const;
    bool GroupsApplyImmediately() const;
    void ApplyPendingGroupSelection();
    /// Fills the group tree from the groups table when it is empty or the start-up is still showing.
    void FillGroupTree();

private:
    MainWindow& m_window;
};
