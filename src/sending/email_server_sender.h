#pragma once

#include "sending/bulk_sender.h"
#include "sending/email_server_run.h"

// The built-in engine as the delivery methods reach it: a bulk sender that hands the delivery to an engine run and
// records through the sending engine's counters and send log.

/// The run's needs, answered by the program's sending engine.
class MailSendRunHost : public TEmailServerRunHost {
public:
    void AddToSendLog(const QString& text, bool ensureFolder = false) override;
    void SetLastError(const QString& text) override;
    void ResetRunVars() override;
    int ElapsedSendSeconds() const override;
    double GetAverageSendSeconds(int done, int method) override;
    void RecipientAttempted(int delta) override;
    void RecipientSucceeded(const QString& address) override;
    void RecipientFailed(const QString& address, const QString& error) override;
    QString TaskCaption() const override;
    QString TaskName() const override;
    void SetLimitReached() override;
};

/// Gives the run the delivery: its mode, servers, recipients, personalization and message.
void ConfigureEmailServerRun(TEmailServerRun& run, const BulkDelivery& delivery);

/// Runs the delivery without a window, for a program that nobody watches.
class EmailServerSender : public BulkSender {
public:
    bool Run(const BulkDelivery& delivery, BulkOutcome& outcome) override;
};
