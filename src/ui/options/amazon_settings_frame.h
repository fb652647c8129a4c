#pragma once

#include "foundation/smtp_address.h"
#include "sending/sending_profile.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
struct SesCall;

/// The page of the sending-profile editor for a profile that sends through the Amazon SES query interface: the
/// account's keys and the sender address that the service has verified, in the order of the steps that the user
/// takes to open an account. The two sending limits on the page are the program's own (they hold for every profile
/// that sends through Amazon), so they are read from and stored into the sending limits, not the profile.
///
/// The two buttons ask the service itself, through the SES client; a request that fails has been reported by the
/// client and leaves the page as it was.
class TfraAmazonSettings : public QWidget {
public:
    explicit TfraAmazonSettings(QWidget* parent = nullptr);

    /// The keys as typed; the verified address unless the page shows "None". With storeLimits the two spins become
    /// the program's Amazon sending limits.
    TAmazonApiSettings GetAmazonSettings(bool storeLimits = true) const;
    /// Shows the keys, the verified address when it is one (else "None") and the program's Amazon sending limits.
    void SetAmazonSettings(const TAmazonApiSettings& settings);
    /// The address that the profile sends from. The verified address shown gives way to "None" when it is another.
    void SetReplyAddress(const TSmtpAddress& address);
    TSmtpAddress ReplyAddress() const { return m_replyAddress; }

    /// The page check: both keys look like keys and, withVerification, the reply address is the verified one or the
    /// user has it verified now.
    bool CheckAmazonKeys(bool withVerification);
    /// "Verify Address...": the reply address is looked up among the account's verified addresses, and sent for
    /// verification when it is not there.
    void VerifyAddress();
    /// "Check Sending Limits...": shows the account's quota and offers it as the sending limits.
    void CheckSendingLimits();

    /// The height that shows every step, at the given width (else its own): the space above the heading again below
    /// the last button.
    int GetNeededHeight(int width = -1) const;

    /// Asked first when "Verify Address..." is clicked, so that the owner can supply a reply address; false stops.
    std::function<bool()> BeforeVerify;

    QLabel* lblHeading;
    QLineEdit* edtAccessKeyID;
    QLineEdit* edtSecretAccessKey;
    QLineEdit* edtVerifiedAddress;
    QPushButton* btnVerifyAddress;
    QSpinBox* spnEmailsPerSec;
    QSpinBox* spnEmailsPerDay;
    QPushButton* btnCheckSendingLimits;

private:
    /// The call with the keys as typed; the client shows its own errors.
    SesCall MakeCall() const;
    /// Keeps the page still while a request waits for the service, which lets events through.
    class Busy;

    TSmtpAddress m_replyAddress;
    bool m_busy = false;
};
