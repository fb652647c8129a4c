#pragma once

#include "sending/amazon_ses_run.h"
#include "sending/bulk_sender.h"

// Amazon SES as the delivery methods reach it: a bulk sender that hands the delivery to an SES run, which records
// through the sending engine's counters and send log.

/// Gives the run the delivery: the keys, the sender, the recipients, personalization and the message. Raises EError
/// for an attachment that the service refuses, before anything is sent.
void ConfigureAmazonSesRun(TAmazonSesRun& run, const BulkDelivery& delivery);

/// Runs the delivery without a window, for a program that nobody watches.
class AmazonSesSender : public BulkSender {
public:
    bool Run(const BulkDelivery& delivery, BulkOutcome& outcome) override;
};
