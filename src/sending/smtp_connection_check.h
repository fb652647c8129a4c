#pragma once

#include "foundation/mail_records.h"

#include <QString>

#include <functional>

// A look at an SMTP server before anything is sent through it: connect, greet, turn to TLS where asked and log on,
// then say goodbye. What went wrong is told in words that point at the setting to change.

struct SmtpConnectionCheck {
    enum class Outcome { Passed, NameNotFound, Refused, NoAnswer, Certificate, LogOn, Other, Cancelled };
    Outcome Result = Outcome::Passed;
    QString Problem;  ///< Empty when it passed or was cancelled.

    bool Passed() const { return Result == Outcome::Passed; }
};

/// Talks to the first server of the settings. keepGoing is asked while the client waits; false drops the
/// connection at once and gives Cancelled.
SmtpConnectionCheck CheckSmtpConnection(const TSmtpSettings& settings, const std::function<bool()>& keepGoing = {});

/// The check with the progress display and its Cancel; a failure is shown to the user. True when it passed.
bool CheckSmtpConnectionWithProgress(const TSmtpSettings& settings);
