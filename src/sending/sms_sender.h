#pragma once

#include "sending/bulk_sender.h"
#include "sending/sms_send_run.h"

// The SMS method as the delivery methods reach it: a bulk sender that hands the delivery, with the program's gateway
// settings, to an SMS run that records through the sending engine's counters and send log.

/// Gives the run the gateway, the recipients and the text of the delivery.
void ConfigureSmsSendRun(TSmsSendRun& run, const BulkDelivery& delivery);

/// Runs the delivery without a window, for a program that nobody watches.
class SmsSender : public BulkSender {
public:
    bool Run(const BulkDelivery& delivery, BulkOutcome& outcome) override;
};
