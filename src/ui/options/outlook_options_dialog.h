#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Outlook Integration Options": how the program works with the desktop mail program — sending through it, deleting
// its messages, the extended interface, Exchange addresses and the toolbar inside it — and where the desktop mail
// store that stands in for it keeps its folders: the Maildir root (which is the Inbox), the vCard folder of the
// contacts and the names of the special mail folders below the root.
//
// OK writes into the settings in memory and the toolbar's registry values; the settings file follows with the
// Options dialog's OK, or with the next save of the settings when that dialog is cancelled.
//
// The Exchange setting is a three-way value: -1 until the user decided, then 1 or 0. OK never decides for the user:
// only a box that the user could tick makes it 1, only a stored 1 can become 0.

class TdlgOptionsOutlook : public QDialog {
public:
    explicit TdlgOptionsOutlook(QWidget* owner = nullptr);

    void accept() override;

    /// The toolbar choice of the settings: 0 none, 1 the main window only, 2 every window.
    static int ToolbarChoice();

    QCheckBox* chkTriggerSendReceive;
    QCheckBox* chkCheckOutboxCount;
    QCheckBox* chkAfterSendDelete;
    QComboBox* cmbOutlookDelete;
    QLabel* lblOutlookToolbar;
    QComboBox* cmbOutlookToolbar;
    QCheckBox* chkUseRedemption;
    QCheckBox* chkRetrieveExchangeAddresses;
    QLineEdit* edtMailStoreRoot;
    QPushButton* btnMailStoreRoot;
    QLineEdit* edtMailStoreContacts;
    QPushButton* btnMailStoreContacts;
    QLineEdit* edtMailStoreTrash;
    QLineEdit* edtMailStoreSent;
    QLineEdit* edtMailStoreDrafts;
    QLineEdit* edtMailStoreOutbox;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnHelp;

private:
    void LoadSettings();
    void FollowExtendedMAPI();
    void ChooseFolder(QLineEdit* edit, const QString& caption, const QString& defaultFolder);
    void SaveToolbarChoice();
    void SaveMailStore();

    int m_shownToolbar = 0;
};

/// Shows the dialog modally; true when closed with OK.
bool ShowOutlookOptions(QWidget* owner = nullptr);
