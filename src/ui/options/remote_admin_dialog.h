#pragma once

#include "ui/options/option_bindings.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TVtjvCheckTreeViewComboBox;

/// "Remote Administration Commands": who may manage the list by e-mail, with which password, who gets a copy of the
/// replies, and which group's members count as administrators. It works on the program's remote-administration
/// settings and writes them back only on OK.
class TdlgRemoteAdmin : public QDialog {
public:
    explicit TdlgRemoteAdmin(QWidget* owner = nullptr);

    /// Refuses a password with blanks and a group that the list does not have; the dialog then stays open.
    void accept() override;

    /// The entries of the list as stored: an address or domain, and "~" and a group ID for one group.
    QStringList Addresses() const;

    QCheckBox* chkRemoteAdminCommands;
    QLabel* lblRACAddresses;
    QListWidget* lbxRACAddresses;
    QPushButton* btnAdd;
    QPushButton* btnEdit;
    QPushButton* btnRemove;
    QCheckBox* chkRACPassword;
    QLineEdit* edtRACPassword;
    QCheckBox* chkRACCcAddress;
    QLineEdit* edtRACCcAddress;
    QCheckBox* chkRACGroup;
    TVtjvCheckTreeViewComboBox* cmbRACGroup;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnHelp;

private:
    void UpdateControls();
    /// Adds an entry (editing false) or changes the selected one.
    void EditAddress(bool editing);
    void SetAddresses(const QStringList& entries);

    OptionBindings m_bindings;
};

/// What the list shows beside an entry's address: its group's name, "All Groups" for an entry without a group, or
/// "Unknown Group" for a group that the list no longer has.
QString RemoteAdminEntryGroupText(const QString& entry);

/// "Remote Administration Commands": edits the remote-administration settings; true when they were changed (OK).
bool ShowRemoteAdminSettings(QWidget* owner);
