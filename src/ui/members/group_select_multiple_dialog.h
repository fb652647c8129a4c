#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class CheckTreeGroupView;
class GroupTreeMouse;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QMenu;
class TLinkLabel;
class TVtjvCheckTreeView;

/// "Select Groups": the list's groups with check boxes, and whether the checked ones are sent to or left out.
class TdlgGroupSelectMultiple : public QDialog {
public:
    explicit TdlgGroupSelectMultiple(QWidget* owner = nullptr);
    ~TdlgGroupSelectMultiple() override;

    void SetHeading(const QString& heading);
    /// Fills the tree with these groups checked: a comma list, or the pseudo group for all.
    void SetGroups(const QString& groups);
    void SetExclude(bool exclude);

    /// The choice: sending to the checked groups, "ALL GROUPS" when every one is checked, empty when none is;
    /// excluding them, the checked groups, or "ALL GROUPS" without exclusion when none is checked.
    QString Groups() const;
    bool Exclude() const;

    QLabel* lblHeading;
    TVtjvCheckTreeView* trvGroups;
    QMenu* popEditGroup;
    QComboBox* cmbGroupSelection;
    TLinkLabel* lnkSelectAll;
    TLinkLabel* lnkDeselectAll;
    QDialogButtonBox* btnButtons;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowPopup(const QPoint& point);
    void TreeDoubleClick();
    void RunTreeCommand(const QString& action);
    /// Fills the tree again, keeping its checks.
    void ReloadTree();

    std::unique_ptr<CheckTreeGroupView> m_view;
    GroupTreeMouse* m_mouse;
    bool m_filled = false;
};

/// Shows "Select Groups" with the heading, starting from the groups (a comma list) and the exclude state; after OK
/// both hold the choice and the result is true.
bool PromptToSelectGroups(QWidget* owner, QString& groups, bool& exclude, const QString& heading);
