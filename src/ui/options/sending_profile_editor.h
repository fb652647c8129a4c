#pragma once

#include "foundation/mail_records.h"
#include "sending/sending_profile.h"
#include "sending/sending_profiles.h"
#include "ui/options/option_bindings.h"

#include <QDialog>

class QButtonGroup;
class QIcon;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;

/// The sending-profile editor. Creating starts from a new default profile; editing works on a copy and changes the
/// caller's profile only on OK. Both return true on OK.
bool CreateSendingProfile(TSendingProfile& profile);
bool EditSendingProfile(TSendingProfile& profile);

/// The picture of a sending method in lists and menus.
QIcon SendingMethodIcon(int method);

/// The editor as the sending layer opens it (TSendingProfiles::PromptToCreateProfile and PromptToEditProfile).
class SendingProfileWindows : public SendingProfileEditor {
public:
    bool Edit(TSendingProfile& profile, bool isNew) override;
};

/// One sending profile: a wizard (method, its settings, the details) when creating, tabs when editing. The methods
/// that this program cannot offer are not shown; what a profile stores for them is kept as it is.
class TdlgSendingProfileEdit : public QDialog {
    Q_OBJECT
public:
    /// The pages, by index.
    enum Page { kDetails = 0, kSendMethod = 1, kSmtp = 2, kSmtpServer = 3 };

    TdlgSendingProfileEdit(bool creating, QWidget* owner = nullptr);
    ~TdlgSendingProfileEdit() override;

    /// Full: every page, as when the editor opens. Partial, as "Copy settings from": the active page, and the pages
    /// that are still empty.
    void LoadProfile(const TSendingProfile& profile, bool full);
    /// The profile as the controls show it; with storeSwitches the program-wide switch of the SMTP page is stored.
    TSendingProfile BuildProfile(bool storeSwitches);
    int GetSelectedMethod() const;
    int ActivePage() const;
    void SetActivePage(int page);
    QMenu& CopyMenu(bool smtpPage) const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* MakeDetailsPage();
    QWidget* MakeMethodPage();
    QWidget* MakeSmtpPage();
    QWidget* MakeServerPage();
    void BindControls();
    void BuildCopyMenus();
    void FillLastAttemptCombo(int selectID);
    void SelectMethod(int method);
    void ShowTestPanel();
    void UpdateControls();
    void UpdateHeading();
    int SettingsPageOf(int method) const;
    void Navigate(bool forward);
    bool CheckPage(int page);
    bool ReplyAddressOK();
    bool MethodOK();
    bool SmtpPageOK();
    bool ServerPageOK();
    void TryAccept();
    void CopyFromProfile(int id);
    void SendTestEmail();
    void EditSignature();
    void EditPopSettingsClicked();
    void LastAttemptChosen();
    void LastAttemptSettings();
    void SslToggled(bool on);
    QString DefaultHeloName() const;

    bool m_creating = false;
    bool m_shown = false;
    bool m_automaticName = false;
    bool m_testShown = false;
    bool m_loading = false;
    TSendingProfile m_base;  ///< As opened: what no control shows is kept from it.
    TSendingProfile m_io;    ///< What the bindings read from and write to.
    TPopSettings m_popSettings;
    QString m_htmlSignature;

    OptionBindings m_addressBindings;
    OptionBindings m_signatureBindings;
    OptionBindings m_smtpBindings;
    OptionBindings m_serverBindings;

    QLabel* lblHeading = nullptr;
    QTabWidget* pgcWizard = nullptr;
    // Details
    QLineEdit* edtProfileName = nullptr;
    QLabel* lblSpecifyAddress = nullptr;
    QLineEdit* edtFromName = nullptr;
    QLineEdit* edtFromAddress = nullptr;
    QPlainTextEdit* memSignature = nullptr;
    QPushButton* btnEditSignature = nullptr;
    // Sending method
    QLabel* lblMethodHeading = nullptr;
    QButtonGroup* m_methods = nullptr;
    QRadioButton* rbMAPI = nullptr;
    QRadioButton* rbSMTP = nullptr;
    QRadioButton* rbServer = nullptr;
    QRadioButton* rbTest = nullptr;
    QWidget* pnlTest = nullptr;
    // SMTP
    QLineEdit* edtSmtpHost = nullptr;
    QSpinBox* spnSmtpPort = nullptr;
    QCheckBox* chkSmtpSSL = nullptr;
    QRadioButton* rbSmtpNoAuth = nullptr;
    QRadioButton* rbSmtpLogon = nullptr;
    QRadioButton* rbSmtpPopAuth = nullptr;
    QLabel* lblSmtpUser = nullptr;
    QLineEdit* edtSmtpUser = nullptr;
    QLabel* lblSmtpPassword = nullptr;
    QLineEdit* edtSmtpPassword = nullptr;
    QPushButton* btnPopSettings = nullptr;
    QSpinBox* spnSmtpTimeout = nullptr;
    QCheckBox* chkMultipleConnections = nullptr;
    QSpinBox* spnThreadCount = nullptr;
    QLabel* lblThreadNote = nullptr;
    QCheckBox* chkPersistent = nullptr;
    // Internal server
    QCheckBox* chkCustomDns = nullptr;
    QLineEdit* edtDnsServer = nullptr;
    QRadioButton* rbHeloDefault = nullptr;
    QRadioButton* rbHeloCustom = nullptr;
    QLineEdit* edtHeloName = nullptr;
    QSpinBox* spnConnectTimeout = nullptr;
    QSpinBox* spnSendTimeout = nullptr;
    QSpinBox* spnConnectionCount = nullptr;
    QCheckBox* chkProcessUndeliverable = nullptr;
    QSpinBox* spnMaxSendAttempts = nullptr;
    QCheckBox* chkLastAttempt = nullptr;
    QComboBox* cmbLastAttemptProfile = nullptr;
    QPushButton* btnLastAttemptSettings = nullptr;
    // Buttons
    QPushButton* btnSendTest = nullptr;
    QPushButton* btnCopySettings = nullptr;
    QPushButton* btnPrevious = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnFinish = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;
    QMenu* m_profileMenu = nullptr;
    QMenu* m_smtpMenu = nullptr;
};
