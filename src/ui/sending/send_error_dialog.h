#pragma once

#include "sending/run_observer.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QPlainTextEdit;
class TLinkLabel;

/// The sending-error window: the error, the choice whether to show further errors, and whether to go on.
class SendErrorDialog : public QDialog {
public:
    explicit SendErrorDialog(const QString& text, QWidget* owner = nullptr);

    /// A further error while the window is up goes below the first.
    void AddError(const QString& text);
    ErrorWindowReply Reply() const;
    /// "View Recipients", which shows only while the run's recipient table is open.
    void SetShowRecipients(std::function<void()> show);

protected:
    /// Escape goes on sending.
    void reject() override;

private:
    void btnAbortClick();

    QPlainTextEdit* lblError;
    QComboBox* cmbShowErrors;
    TLinkLabel* lnkViewRecipients;
    std::function<void()> m_showRecipients;
    bool m_abort = false;
};
