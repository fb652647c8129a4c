#pragma once

#include "foundation/mail_records.h"
#include "mailstore/msmtp_configuration.h"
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
class TfraAmazonSettings;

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
///
/// The mail program's method is offered, in place of the default e-mail software, when the mail program is chosen
/// as the e-mail software and msmtp has an account to send through. Its accounts are the mail program's: they fill
/// the account choice of the details page, and the SMTP page can copy the server settings of each (without its
/// password, which stays with msmtp). A profile whose account msmtp does not list keeps it until another is chosen,
/// as the other settings of a method that is not offered are kept.
///
/// Amazon SES is one choice with two ways in: its query interface (method 6, with the keys on the Amazon SES page)
/// or its SMTP servers (method 7, on the Amazon SMTP page). The program-wide setting UseApiForAmazonSending decides
/// which one the choice means, so a profile follows the setting when it is next saved. A profile of the SMTP method
/// whose server is one of Amazon's is shown as the Amazon choice, and its server settings on the Amazon SMTP page.
class TdlgSendingProfileEdit : public QDialog {
    Q_OBJECT
public:
    /// The pages, by index.
    enum Page { kDetails = 0, kSendMethod = 1, kSmtp = 2, kSmtpServer = 3, kAmazonApi = 4, kAmazonSmtp = 5 };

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
    QWidget* MakeAmazonApiPage();
    QWidget* MakeAmazonSmtpPage();
    void BindControls();
    void BuildCopyMenus();
    void FillLastAttemptCombo(int selectID);
    void SelectMethod(int method);
    void ShowTestPanel();
    void UpdateControls();
    void UpdateHeading();
    /// The accounts of the user's msmtp configuration, for the account choice and the SMTP page's copy menu.
    void FillAccounts();
    /// Shows the account's server settings on the SMTP page.
    void CopyFromAccount(const QString& name);
    int SettingsPageOf(int method) const;
    void Navigate(bool forward);
    bool CheckPage(int page);
    bool ReplyAddressOK();
    bool MethodOK();
    bool SmtpPageOK();
    bool ServerPageOK();
    bool AmazonApiPageOK();
    bool AmazonSmtpPageOK();
    void TryAccept();
    void CopyFromProfile(int id);
    void SendTestEmail();
    void EditSignature();
    void EditPopSettingsClicked();
    void LastAttemptChosen();
    void LastAttemptSettings();
    void SslToggled(bool on);
    void ResetAmazonSmtpDefaults();
    /// The reply address as the details page shows it.
    TSmtpAddress ReplyAddress() const;
    /// Before "Verify Address...": asks for a reply address when there is none; false when the user gave none.
    bool SupplyReplyAddress();
    /// Makes the dialog high enough for the tallest of the method page and the Amazon SES page.
    void FitHeight();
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
    MsmtpConfiguration m_accounts;
    /// The first account, whose settings a new SMTP profile starts from; empty when there is none.
    QString m_firstAccount;
    /// The profile names an account that the choice does not list, and keeps it while the choice stays on the default.
    bool m_unlistedAccount = false;

    OptionBindings m_addressBindings;
    OptionBindings m_signatureBindings;
    OptionBindings m_smtpBindings;
    OptionBindings m_serverBindings;
    OptionBindings m_amazonSmtpBindings;

    QLabel* lblHeading = nullptr;
    QTabWidget* pgcWizard = nullptr;
    // Details
    QLineEdit* edtProfileName = nullptr;
    QLabel* lblSpecifyAddress = nullptr;
    QCheckBox* chkOverrideSender = nullptr;
    QLabel* lblCustomAddressNote = nullptr;
    QWidget* grpOutlookAccount = nullptr;
    QComboBox* cmbOutlookAccount = nullptr;
    QLineEdit* edtFromName = nullptr;
    QLineEdit* edtFromAddress = nullptr;
    QPlainTextEdit* memSignature = nullptr;
    QPushButton* btnEditSignature = nullptr;
    // Sending method
    QLabel* lblMethodHeading = nullptr;
    QButtonGroup* m_methods = nullptr;
    QRadioButton* rbMAPI = nullptr;
    QRadioButton* rbOutlook = nullptr;
    QRadioButton* rbSMTP = nullptr;
    QRadioButton* rbServer = nullptr;
    QRadioButton* rbAmazon = nullptr;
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
    // Amazon SES
    TfraAmazonSettings* fraAmazonSettings = nullptr;
    // Amazon SMTP
    QLineEdit* edtAmazonSmtpHost = nullptr;
    QSpinBox* spnAmazonSmtpPort = nullptr;
    QCheckBox* chkAmazonSmtpSSL = nullptr;
    QLineEdit* edtAmazonSmtpUser = nullptr;
    QLineEdit* edtAmazonSmtpPassword = nullptr;
    QSpinBox* spnAmazonSmtpTimeout = nullptr;
    QPushButton* btnAmazonSmtpReset = nullptr;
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
