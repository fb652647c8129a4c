#pragma once

#include "foundation/smtp_address.h"

#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class TVtjvCheckTreeViewComboBox;

/// "Choose Group": one group, or several, or all groups, optionally with an e-mail address.
class TdlgGroupSelect : public QDialog {
public:
    explicit TdlgGroupSelect(QWidget* owner = nullptr);

    /// The picker offers "All Groups"; setting it up again keeps the text.
    void SetAllowAllGroups(bool allow);
    bool AllowAllGroups() const { return m_allowAllGroups; }
    /// The group must exist (on by default).
    void SetCheckGroup(bool check) { m_checkGroup = check; }
    /// The picker has check boxes, and a comma list is accepted.
    void SetMultipleGroups(bool multiple);
    void SetHeading(const QString& heading);
    /// Shows the address field and its label, the window growing by their height.
    void ShowAddress(bool shown);
    bool AddressShown() const { return m_addressShown; }

    QLabel* lblHeading;
    QLabel* lblGroup;
    TVtjvCheckTreeViewComboBox* cmbGroup;
    QLabel* lblAddress;
    QLineEdit* edtAddress;
    QDialogButtonBox* btnButtons;

protected:
    void done(int result) override;

private:
    bool Validate();
    void SetUpPicker();

    bool m_allowAllGroups = false;
    bool m_checkGroup = true;
    bool m_multipleGroups = false;
    bool m_addressShown = false;
};

/// What "Choose Group" is opened with.
struct GroupChoice {
    QString Caption;
    QString Heading;
    /// The initial text; receives the choice, empty when it means all groups.
    QString GroupName;
    bool ShowAddress = false;
    TSmtpAddress Address;  ///< Shown as its display text, and read back.
    bool CheckGroup = true;
    bool AllowAllGroups = false;
    bool MultipleGroups = false;
};

/// Shows "Choose Group"; true after OK, with the choice in the group name and address.
bool PromptToSelectGroup(QWidget* owner, GroupChoice& choice);
/// The chosen group's name, or empty when cancelled.
QString PromptForGroupName(QWidget* owner, const QString& caption, const QString& heading, const QString& initialGroup,
                           bool multipleGroups, bool allowAllGroups, bool checkGroup);
