#pragma once

#include "foundation/mail_records.h"

#include <QWidget>

/// The POP3 server settings of a retrieval account, as a frame that the account editor, "POP Server Details" and the
/// set-up wizard embed.
class TfraPOPSettings : public QWidget {
public:
    explicit TfraPOPSettings(QWidget* parent = nullptr);
    ~TfraPOPSettings() override;

    void SetPopSettings(const TPopSettings& settings);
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

private:
    struct Private;
    Private* d = nullptr;
};

/// Connects to the server as a retrieval does, logs on and reports the outcome to the user (with Cancel while it
/// runs); true when the log-on succeeded.
bool TestPopConnection(QWidget* owner, const TPopSettings& settings, int timeoutSeconds);

/// "POP Server Details": true on OK, with the settings changed.
bool EditPopSettings(QWidget* owner, TPopSettings& settings);
