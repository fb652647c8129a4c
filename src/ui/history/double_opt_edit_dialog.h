#pragma once

#include "app/history_operations.h"
#include "foundation/smtp_address.h"

#include <QDialog>

#include <optional>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class TDateTimePicker;
class TVtjvCheckTreeViewComboBox;
class QRadioButton;

/// The address and the group of a pending double opt-in request.
struct DoubleOptEditChoice {
    TSmtpAddress Address;
    QString Group;
};

/// "Edit Double Opt-In Recipient": the request's address and group; all groups are offered only for an opt-out.
class TdlgEditDoubleOpt : public QDialog {
public:
    TdlgEditDoubleOpt(QWidget* owner, bool optOut);

    QLabel* lblMessage;
    QLineEdit* edtEmail;
    TVtjvCheckTreeViewComboBox* cmbGroup;
    QDialogButtonBox* btnButtons;
};

/// True on OK, with the choice changed.
bool PromptToEditDoubleOptRecipient(QWidget* owner, bool optOut, DoubleOptEditChoice& choice);

/// On or off, and until when.
struct VacationExpiryChoice {
    bool On = true;
    DateTime Expiry;
};

/// "Specify Vacation Status" of the member commands for the current row's address and the selected count; nothing
/// when cancelled, or when no vacation dialog is provided.
std::optional<VacationExpiryChoice> PromptVacationStatus(const QString& address, qint64 count, DateTime expiry);
