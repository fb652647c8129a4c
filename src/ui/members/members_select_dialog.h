#pragma once

#include <QDialog>
#include <QSet>
#include <QStringList>

#include <memory>

class CheckTreeGroupView;
class DataGrid;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class Table;
class TLinkLabel;
class TVtjvCheckTreeView;

/// Which page the members selection closed on last, so that the next one opens there.
struct MembersSelectPageMemory {
    bool GroupsPage = false;
};

/// "Select Members": members picked one by one from the whole list, or whole groups, as texts of name and address
/// (or name and mobile number).
class TdlgMembersSelect : public QDialog {
public:
    explicit TdlgMembersSelect(QWidget* owner = nullptr);
    ~TdlgMembersSelect() override;

    /// The mobile number takes the place of the address; set before the dialog is shown.
    void SetMobileMode(bool mobile) { m_mobileMode = mobile; }
    bool MobileMode() const { return m_mobileMode; }

    /// The chosen texts, sorted, each once.
    QStringList Selection() const;
    /// Adds or removes the text of each selected row, or with allRows of every member shown.
    void SetChecks(bool check, bool allRows);
    /// Looks for the search text from the record after the current one.
    void Find();
    /// What the dialog gives after OK.
    QStringList Result() const { return m_result; }

    QTabWidget* pgcSource;
    QWidget* tabMembers;
    QWidget* tabGroups;
    DataGrid* dxgMembers;
    QLabel* lblSelection;
    QLineEdit* edtFind;
    QPushButton* btnFind;
    QMenu* popMembers;
    TVtjvCheckTreeView* trvGroups;
    QLabel* lblGroupsSelected;
    TLinkLabel* lnkSelectAll;
    TLinkLabel* lnkDeselectAll;
    QLabel* lblHeading;
    QDialogButtonBox* btnButtons;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    QWidget* BuildMembersPage();
    QWidget* BuildGroupsPage();
    QString KeyField() const;
    /// The text of a row of the grid: name and key.
    QString RowText(int row) const;
    bool IsRowChecked(int row) const;
    void ToggleRow(int row);
    void UpdateSelectionLabel();
    void UpdateGroupsLabel();
    void ShowMembersPopup(const QPoint& where);
    void PageChanged(int index);
    bool CollectGroupMembers();

    std::unique_ptr<Table> m_table;
    bool m_mobileMode = false;
    bool m_restartSearch = true;
    bool m_groupsFilled = false;
    QSet<QString> m_selection;
    QStringList m_result;
    std::unique_ptr<CheckTreeGroupView> m_groupView;
};

/// Shows "Select Members"; after OK appends the chosen texts to the result. True for OK.
bool PromptToSelectMembers(QWidget* owner, QStringList& result, bool mobileMode);
