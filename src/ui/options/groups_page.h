#pragma once

#include "ui/options/options_page.h"

#include <memory>

class CheckTreeGroupView;
class GroupTreeMouse;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class TVtjvCheckTreeView;
class TVtjvCheckTreeViewComboBox;
struct GroupDialogOptions;

/// The code of a group-action combo as it is stored: the chosen item's code, 2 (ask) when none is chosen, and 1
/// (the error list) in place of 2 while a retrieval account works by POP3, where nobody is there to answer.
int GetGroupActionCode(int chosenCode, bool popAccountEnabled);

/// The switches that the group dialogs get from the Options dialog: its double opt-in boxes and whether members may
/// send, as checked there now.
GroupDialogOptions OptionsGroupDialogOptions(OptionsDialogContext& context);

/// "Groups": the list's groups, edited in place, sub-grouping, the default group and what to do with a request whose
/// group is unknown or missing.
class OptionsGroupsPage : public OptionsPage {
public:
    explicit OptionsGroupsPage(OptionsDialogContext& context);
    ~OptionsGroupsPage() override;

    QString Caption() const override { return "Groups"; }
    QString HelpTopic() const override { return "index17.htm"; }
    void Load() override;
    void AfterLoad() override;
    CheckResult Check(OptionsCheck check) override;
    QList<QWidget*> WidthFollowers() const override;

    /// Hides the "Group Options" box, for a dialog opened only to edit groups.
    void HideGroupOptions(bool hide);
    /// The POP rule: a request cannot wait for a group that nobody is there to give. Switches the "unknown group"
    /// combos that ask to the error list while a POP3 account is enabled; true when one was switched.
    bool CheckInvalidGroupActions(bool showMessage);
    /// The default group combo's text, else the first group of the tree, else "General".
    QString GetDefaultGroupText() const;
    /// Sets the three group combos of the dialog up from the group tree again.
    void ReloadGroupCombos();

    QLabel* lblGroups;
    TVtjvCheckTreeView* trvGroups;
    QPushButton* btnNewGroup;
    QPushButton* btnEditGroup;
    QPushButton* btnDeleteGroup;
    QCheckBox* chkAllowGroupNesting;
    QGroupBox* grpGroupOptions;
    TVtjvCheckTreeViewComboBox* cmbSubscribeDefaultGroup;
    QComboBox* cmbSubscribeInvalidGroup;
    QComboBox* cmbSubscribeNoGroup;
    QComboBox* cmbUnsubscribeInvalidGroup;
    QComboBox* cmbUnsubscribeNoGroup;
    QMenu* popGroups;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void BindControls();
    void Connect();
    /// Fills the tree from the list when it is empty or shows sub-groups otherwise than the setting says.
    void LoadGroupTree(bool force);
    void NewGroup();
    void EditGroup();
    void DeleteGroups();
    void AllowSubGroupingClicked();
    void ShowPopup(const QPoint& point);
    void RunTreeCommand(const QString& action);
    void TreeDoubleClick();
    /// Tells the other pages that the groups changed.
    void GroupsChangedHere(const QString& renamedFrom = {}, const QString& renamedTo = {});

    std::unique_ptr<CheckTreeGroupView> m_view;
    GroupTreeMouse* m_mouse;
    bool m_treeShowsSubGroups = false;
};

std::unique_ptr<OptionsPage> MakeGroupsPage(OptionsDialogContext& context);
