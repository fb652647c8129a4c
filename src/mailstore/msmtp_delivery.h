#pragma once

#include <QString>

#include <chrono>

// Handing one message file to msmtp, which sends it through one of the user's accounts: "msmtp -a ACCOUNT -t", the
// recipients taken from the message's own To, Cc and Bcc headers and the message given on standard input. msmtp is
// started with its arguments as a list, never through a shell, and reads the same configuration file as
// msmtp_configuration.h; the program hands it no password. Events go on while it runs, and a run past the time-out is
// killed, so a server that never answers cannot hold the program.

inline constexpr char kMsmtpProgram[] = "msmtp";

struct MsmtpDelivery {
    QString Account;      ///< As msmtp names it.
    QString MessageFile;  ///< A whole MIME message.
    std::chrono::milliseconds TimeOut = std::chrono::minutes(2);
};

struct MsmtpOutcome {
    bool Delivered = false;
    /// When not delivered: msmtp's own words, or why it could not run.
    QString Message;
};

/// Sends the message; Delivered only when msmtp ends with success.
MsmtpOutcome DeliverWithMsmtp(const MsmtpDelivery& delivery);
