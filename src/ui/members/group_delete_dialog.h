#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QDialogButtonBox;
class QLabel;
class QRadioButton;
class TVtjvCheckTreeViewComboBox;

/// "Delete Group": whether the members that only belong to the group leave the list or move to another group.
class TdlgGroupDelete : public QDialog {
public:
    explicit TdlgGroupDelete(QWidget* owner = nullptr);

    void SetHeading(const QString& heading);
    /// The groups being deleted, which the members cannot move to.
    void SetGroupsToDelete(const QStringList& names) { m_deleting = names; }
    /// The picker's group while "Moved to group:" is checked, else empty.
    QString TargetGroup() const;

    QLabel* lblHeading;
    QLabel* lblMembers;
    QRadioButton* rdbDeleteMembers;
    QRadioButton* rdbMoveMembers;
    TVtjvCheckTreeViewComboBox* cmbGroup;
    QDialogButtonBox* btnButtons;

protected:
    void done(int result) override;

private:
    void UpdateOkButton();

    QStringList m_deleting;
};

/// Asks how and deletes the groups, in order, stopping at the first that fails; the group lists are refreshed in
/// any case. True when OK was pressed.
bool ConfirmAndDeleteGroups(QWidget* owner, const QStringList& names);
/// The same for one group; false for an empty name.
bool PromptToDeleteGroup(const QString& name);
