#pragma once

#include <QString>

#include <memory>

class QComboBox;
class QPushButton;
class QWidget;
class TVtjvCheckTreeView;
class MainWindow;

/// The group panel of the Groups mode and the group filter: the members of the checked groups get one marker in
/// GroupHit, and the members cursor is filtered to it (or to the others). A selection of the same groups again
/// reuses the marker.
class GroupPanel {
public:
    explicit GroupPanel(MainWindow& window);
    ~GroupPanel();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    QWidget* Widget() const;
    TVtjvCheckTreeView* TreeView() const;
    QComboBox* ShowHideCombo() const;
    QPushButton* SearchGroupsButton() const;

    /// Filters the members by the checked groups; gives the number of groups used. False when the marking failed
    /// (the error is shown) or was stopped, with the filter left as it was.
    bool SetGroupFilter(int& groupCount, bool useSelectedGroup);
    /// False only when the combo shows "Hide Members of Groups".
    bool ShowMembersOfGroups() const;
    void SetShowMembersOfGroups(bool show);
    /// Switches to the Groups mode with those groups checked.
    void ShowGroupMembers(const QString& groupNames, bool hide);
    int GetCheckedGroupNames(QString& names) const;
    /// After the current member joined or left a group: marks it as the filter marks the members of the checked
    /// groups, or takes the mark away, by the groups that it is in now.
    void MarkCurrentMember();
    /// Fills the tree anew from the groups, keeping the checked ones.
    void ReloadGroupTree();

    void SetGroupPanelOnLeft(bool onLeft);
    bool GroupPanelOnLeft() const;
    bool GroupsApplyImmediately() const;
    void SetGroupsApplyImmediately(bool immediately);
    bool GroupTreeCascades() const;
    void SetGroupTreeCascades(bool cascades);
    void RepaintGroupTree();
    /// Before an action on the displayed members: offers to apply checked groups that are not shown yet, and runs
    /// a pending filter refresh at once.
    void ApplyPendingGroupSelection();
    /// A check change waits for the filter refresh, which merges quick changes.
    bool FilterRefreshPending() const;

    /// The Search Groups button; with forceMarking the groups are marked anew.
    void SearchGroups(bool forceMarking);
    void SelectAllGroups();
    void DeselectAllGroups();
    /// Fills the group tree from the groups table when it is empty or the start-up is still showing.
    void FillGroupTree();

private:
    struct State;
    void MakeLayout();
    void NodeCheckedChange();
    void NoteTreeClick();
    void TreeDoubleClick();
    void UpdateFilterTimer();
    void EnableSearchButton();
    bool TreeKey(class QKeyEvent& event);

    MainWindow& m_window;
    std::unique_ptr<State> m_state;
};
