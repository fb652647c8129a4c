#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// The client of the Amazon SES query interface: one signed POST and, on it, the four actions that the program uses
// (verifying a sender address, listing the verified addresses, reading the sending quota, sending one raw message),
// the raw message's header, and the pacing that keeps the sends within the account's maximum send rate.

/// The keys and the caller's wishes of one request.
struct SesCall {
    QString AccessKeyId;
    QString SecretAccessKey;
    /// A failure is also shown to the user, as "An error was encountered connecting to Amazon SES: " and its text.
    bool ShowErrors = false;
    /// What went out and what came back, for the caller's logs. What went out never holds the signature.
    std::function<void(const QByteArray&)> DataSent;
    std::function<void(const QByteArray&)> DataReceived;
};

/// The service's endpoint for this run: AmazonSesApiURL of [Servers] when it is set, else the query endpoint of the
/// US East (N. Virginia) region.
QString GetSesHost();

/// Asks the service to send its verification mail to the address. Response: the service's answer, or the error.
bool SesVerifyEmailAddress(const SesCall& call, const QString& address, QString& response);
/// The addresses that the account has verified.
bool SesGetVerifiedEmailAddresses(const SesCall& call, QStringList& addresses, QString& response);
/// The same as one text, the addresses joined by ", ", for the user to read.
bool SesGetVerifiedEmailAddressesText(const SesCall& call, QString& addresses, QString& response);
/// Whether the bare address is among the verified ones, without regard to case.
bool SesIsEmailAddressVerified(const SesCall& call, const QString& address, QString& response);

struct SesSendingQuota {
    int Max24HourSend = 0;
    int MaxSendRate = 0;
    int SentLast24Hours = 0;
};
/// All three stay 0 unless the request succeeds.
bool SesGetSendingQuota(const SesCall& call, SesSendingQuota& quota, QString& response);
