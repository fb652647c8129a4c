#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

/// "Advanced Member Sending Options": how members' posts are forwarded. Works on the program's member-sending
/// options, which reach the settings file with the next settings save.
class TdlgOptionsMemberSending : public QDialog {
public:
    explicit TdlgOptionsMemberSending(QWidget* owner = nullptr);

    void accept() override;

    QTabWidget* pgcMemberSending;
    QLabel* lblSenderHeading;
    QLabel* lblSenderAddress;
    QComboBox* cmbSenderAddress;
    QLineEdit* edtSenderAddress;
    QLabel* lblSenderName;
    QComboBox* cmbSenderName;
    QLineEdit* edtSenderName;
    QLabel* lblExample;
    QLineEdit* edtExample;
    QCheckBox* chkForwardAttachments;
    QComboBox* cmbForwardSubject;
    QComboBox* cmbMemberSendingModeration;
    QCheckBox* chkSendWarningMessage;
    QPushButton* btnSendWarningMessage;
    QCheckBox* chkAddMembersHeader;
    QPlainTextEdit* memMembersMessageHeader_Plain;
    QPushButton* btnEditHeader;
    QCheckBox* chkAddMembersFooter;
    QPlainTextEdit* memMembersMessageFooter_Plain;
    QPushButton* btnEditFooter;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void UpdateSenderExample();
    void WarningBoxClicked();
    void UpdateHeaderFooterControls();
    void EditText(bool header);
    QString AddressOption() const;
    QString NameOption() const;

    bool m_shown = false;
    QStringList m_headerHTML;
    QStringList m_footerHTML;
};

/// Shows the dialog modally; true when it closed with OK.
bool ShowMemberSendingOptions(QWidget* owner);
