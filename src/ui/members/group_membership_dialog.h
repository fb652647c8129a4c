#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

class CheckTreeGroupView;
class GroupTreeMouse;
class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QMenu;
class QPushButton;
class TLinkLabel;
class TVtjvCheckTreeView;
struct GroupMembershipAnswer;
struct GroupMembershipRequest;
struct GroupTreeFill;

/// The dialog's result when every group was cleared and the user agreed that the members leave the list.
inline constexpr int kRemoveFromAllGroups = 7;

/// "Set Group Membership": the groups of one or several members in a tree of three states. Checked groups are
/// joined, cleared ones left, grayed ones stay as they are.
class TdlgGroupsOfUser : public QDialog {
public:
    explicit TdlgGroupsOfUser(QWidget* owner = nullptr);
    ~TdlgGroupsOfUser() override;

    /// Fills the tree with the memberships that the fill names.
    void FillTree(const GroupTreeFill& fill);
    bool GetSendWelcomeMessages() const;

    /// The IDs of the checked and of the cleared groups, filled by OK.
    QStringList JoinGroups;
    QStringList LeaveGroups;

    QLabel* lblHeading;
    TVtjvCheckTreeView* trvGroupMembership;
    QMenu* popEditGroup;
    TLinkLabel* lnkSelectAll;
    TLinkLabel* lnkDeselectAll;
    TLinkLabel* lnkSkipAll;
    QCheckBox* chkSendWelcomeMessages;
    QPushButton* btnNewGroup;
    QDialogButtonBox* btnButtons;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateWelcomeBox();
    void ShowPopup(const QPoint& point);
    void RunTreeCommand(const QString& action);
    void NewGroup();
    /// Fills the tree again with the states it shows.
    void ReloadTree();

    std::unique_ptr<CheckTreeGroupView> m_view;
    GroupTreeMouse* m_mouse;
};

/// Shows the dialog for the members of the request; Ok with the lists, No to take every group away, or Cancel.
GroupMembershipAnswer PromptForGroupMembership(const GroupMembershipRequest& request);
