#pragma once

#include "foundation/smtp_address.h"

#include <QDialog>

class QLabel;
class QLineEdit;

/// "Specify E-mail Address": one address with an optional display name.
class AskEmailDialog : public QDialog {
public:
    explicit AskEmailDialog(QWidget* owner = nullptr);

    /// Refuses an empty address; asks before taking one that does not look valid. A personalization token such as
    /// %EMAIL% is taken as it is.
    void accept() override;

    QLabel* lblPrompt;
    QLineEdit* edtName;
    QLineEdit* edtEmail;
};

/// Asks for an address, starting from the given one; true on OK with an address that is not restricted, which is
/// then written back as typed.
bool AskEmailAddress(QWidget* owner, const QString& prompt, TSmtpAddress& address);
