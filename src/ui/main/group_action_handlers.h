#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class GroupTreeView;
class MainWindow;

/// The switches that the group dialogs are opened with.
struct GroupDialogOptions {
    bool SubscribeDoubleOptIn = false;
    bool UnsubscribeDoubleOptIn = false;
    bool AllowMemberSending = false;
    /// The edit dialog opens on the group's automated messages.
    bool ShowMessagesPage = false;
};

/// The group dialogs, which come with later work: Instance<GroupCommandWindows>(). Each raises on a failure; a
/// command whose dialog is not provided is not offered.
struct GroupCommandWindows {
    /// A new group in the tree (null without one); with subGroup below the tree's selected group.
    std::function<void(GroupTreeView* tree, bool subGroup, const GroupDialogOptions& options)> CreateGroup;
    /// Edits the named group; the tree, when given, shows its new name.
    std::function<void(const QString& group, GroupTreeView* tree, const GroupDialogOptions& options)> EditGroup;
    /// Asks and deletes one group; true when it was deleted.
    std::function<bool(const QString& group)> DeleteGroup;
    /// Asks and deletes the tree's checked groups, or its selected one.
    std::function<void(GroupTreeView& tree)> DeleteGroups;
    std::function<void()> BulkAddGroups;
};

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
