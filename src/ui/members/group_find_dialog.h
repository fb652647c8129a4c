#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class TVtjvCheckTreeView;

/// "Find Group": the name, or part of a name, of a group to look for in a group tree.
class TdlgGroupFind : public QDialog {
public:
    explicit TdlgGroupFind(QWidget* owner = nullptr);

    /// The search text without blanks at either end.
    QString SearchText() const;
    bool AllowPartialMatches() const;

    QLabel* lblHeading;
    QLabel* lblName;
    QComboBox* cmbSearchText;
    QCheckBox* chkAllowPartialMatches;
    QDialogButtonBox* btnButtons;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void UpdateFindButton();
};

/// Shows "Find Group"; text and partial receive the trimmed search text and the partial choice also when it is
/// cancelled. True when Find was pressed.
bool PromptFindGroup(QString& text, bool& partial);

/// Asks for a group and selects its node in the tree; tells the user when no node matches.
void FindGroupInTree(TVtjvCheckTreeView& tree);
