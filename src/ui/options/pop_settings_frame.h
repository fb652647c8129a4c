#pragma once

#include "foundation/mail_records.h"

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class TLinkLabel;
class TVtSpinEdit;

/// The POP3 server settings of a retrieval account, as a frame that the account editor, "POP Server Details" and the
/// set-up wizard embed. Beside the account's own settings it shows the two program-wide POP options: the time-out of
/// every POP connection and whether connection errors are shown.
class TfraPOPSettings : public QWidget {
public:
    explicit TfraPOPSettings(QWidget* parent = nullptr);
    ~TfraPOPSettings() override;

    void SetPopSettings(const TPopSettings& settings);
    /// The server without blanks at either end; the rest as typed.
    TPopSettings GetPopSettings() const;
    /// The program-wide connection-error switch and time-out of every POP connection.
    void LoadGlobalPopOptions();
    void SaveGlobalPopOptions();
    /// Seconds: the frame's own when it shows the field, else the program-wide one.
    int GetPopTimeOut() const;
    /// "Copy from..." with the other POP accounts; the account being edited (its ID) is left out.
    void FillCopySettingsMenu(int editedAccountId);
    /// Whether the entries may be accepted; tells the user what is wrong when not.
    bool ValidateSettings(bool allowEmptyServer);

    /// The line above the fields; none when empty.
    void SetHeading(const QString& text);

    QLabel* lblHeading;
    QLineEdit* edtPOPServer;
    TLinkLabel* lnkCopySettings;
    QMenu* popCopySettings;
    TVtSpinEdit* spnPOPPort;
    QLineEdit* edtUsername;
    QLineEdit* edtPassword;
    QCheckBox* chkUseSSL;
    QLabel* lblPopTimeOut;
    TVtSpinEdit* spnPopTimeOut;
    QLabel* lblSeconds;
    QCheckBox* chkPOPShowErrors;

private:
    void UseSslClicked(bool checked);
    void CopySettingsFrom(int accountId);

    struct Private;
    Private* d = nullptr;
};

/// Connects to the server as a retrieval does, logs on and reports the outcome to the user (with Cancel while it
/// runs); true when the log-on succeeded.
bool TestPopConnection(QWidget* owner, const TPopSettings& settings, int timeoutSeconds);

/// "POP Server Details": a bare POP account, such as the one that a sending profile logs on to before SMTP.
class TdlgSimplePopSettings : public QDialog {
public:
    explicit TdlgSimplePopSettings(QWidget* owner = nullptr);

    /// Keeps the dialog open while the entries are refused.
    void accept() override;

    TfraPOPSettings* fraPOPSettings;
};

/// "POP Server Details": true on OK, with the settings changed.
bool EditPopSettings(QWidget* owner, TPopSettings& settings);
