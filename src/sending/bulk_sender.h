#pragma once

#include "foundation/mail_records.h"
#include "foundation/smtp_address.h"
#include "sending/sending_profile.h"

#include <QString>
#include <QStringList>

#include <memory>

// The senders that take a whole delivery in one call and show their own progress window: the built-in engine (direct
// delivery, and the relay through the profile's server on several connections), Amazon SES and SMS. The delivery
// methods hand them the delivery; they take their recipients from the sending engine's recipient cursor
// (TdmMailSend::TakeNextRecipient and its companions) or from the explicit list, and record each result there.

/// What a bulk sender is asked to deliver.
struct BulkDelivery {
    int Method = 0;
    /// Straight to each recipient's mail exchangers; else through RelayHost.
    bool Direct = false;
    /// The addresses are only checked, nothing is sent: 0 and 1 check the domains, 0 from the last runs' results
    /// where it can, 2 each address at its mail exchanger.
    bool Validation = false;
    int ValidateMethod = 1;
    /// The recipients come from the open recipient table, at most MaximumCount of them (0: all).
    bool FromTable = false;
    QStringList Recipients;  ///< Otherwise these.
    int MaximumCount = 0;
    int RecipientCount = 0;
    QStringList To;  ///< The message's own addresses, in every message.
    QStringList Cc;
    QStringList Bcc;
    int SendField = 2;  ///< Where the recipients of a message to several go: 0 To, 1 Cc, else Bcc.
    int RecipientsPerMessage = 1;
    int ErrorMode = 0;
    bool ReadReceipt = false;
    bool ProcessUndeliverable = false;
    TSmtpAddress Sender;
    TSendingProfile Profile;
    QString Signature;
    QStringList Attachments;
    TVtMessage Message;
    bool Personalize = false;
    QString Charset;  ///< Empty: none named.
    QString HeloName;
    QString DnsServer;
    int ConnectTimeOut = 60;  ///< Seconds.
    int SendTimeOut = 120;    ///< Seconds; 0: none.
    int ConnectionCount = 1;
    /// The relay: the profile's server, with its log-on when the profile logs on to SMTP.
    TSmtpSettings Relay;
    QStringList ExcludedDomains;
};

/// What came of a bulk delivery beside the recorded results.
struct BulkOutcome {
    /// Messages sent; the engine's AttemptedCount when the recipients were not taken from the table.
    int SentCount = 0;
};

class BulkSender {
public:
    virtual ~BulkSender() = default;
    /// Runs the delivery to its end; false when the user closed the window with Cancel. An error that it cannot
    /// record against a recipient is raised as EError.
    virtual bool Run(const BulkDelivery& delivery, BulkOutcome& outcome) = 0;
};

/// The bulk senders of this program, set at start-up: Instance<BulkSenders>(). A method whose sender is missing
/// fails with a clear error.
struct BulkSenders {
    std::shared_ptr<BulkSender> Engine;
    std::shared_ptr<BulkSender> AmazonSes;
    std::shared_ptr<BulkSender> Sms;
};
