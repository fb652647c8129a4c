#pragma once

#include "foundation/mail_records.h"
#include "foundation/smtp_address.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The mail accounts of the user's msmtp configuration, through which the desktop mail store sends. msmtp does the
// sending itself, so the program reads the file only to offer its accounts and to show their SMTP settings, and
// reads it as msmtp does:
// - the file is ~/.msmtprc when that exists, else $XDG_CONFIG_HOME/msmtp/config (~/.config when the variable is
//   unset);
// - a line is a command and its argument, the argument trimmed and freed of one pair of surrounding double quotes,
//   with no escapes; a line whose first visible character is "#" is a comment, and "#" later in a line is text;
// - "defaults" starts the values that each later account starts from, as they stand when the account starts;
// - "account NAME : A,B" starts from those defaults and takes over what A and then B set themselves (or took over
//   from their own bases), not what they took from the defaults; the bases must come earlier in the file;
// - the port is 25, or 465 with TLS from the start (tls on, tls_starttls off), unless given.
// The passwords stay with msmtp: the argument of "password" and "passwordeval" is never looked at, and no password
// reaches the settings given out here.

/// One account, as msmtp would send through it.
struct MsmtpAccount {
    QString Name;
    /// Host, port, TLS (UseSSL), the SMTP log-on and the user. Password stays empty; the time-out is 120 s.
    TSmtpSettings Smtp;
    /// With TLS: through STARTTLS rather than from the start.
    bool StartTls = true;
    /// The envelope sender, as the file gives it; it may hold msmtp's substitutions such as "%U".
    TSmtpAddress From;
};

struct MsmtpConfiguration {
    /// The file that was read; empty when the user has none.
    QString File;
    /// In the order of the file. The account "default", when it only names one other account, is left out: it is
    /// that account under a second name, and DefaultAccount names it.
    QList<MsmtpAccount> Accounts;
    /// The account that sends when none is named: the account "default" (or the one it names), else the first.
    QString DefaultAccount;
    /// "line N: ..." for each line that msmtp refuses, which makes it refuse the whole file. The readable accounts
    /// are listed all the same. Only commands whose arguments are read here are checked.
    QStringList Problems;

    bool HasAccounts() const { return !Accounts.isEmpty(); }
    QStringList AccountNames() const;
    /// The account of that name: the same name first, else the same in any case; empty or "default" gives the
    /// default account. Null when there is none.
    const MsmtpAccount* Find(const QString& name) const;
    /// The first account whose envelope sender is this address, in any case; null when none is.
    const MsmtpAccount* FindBySender(const QString& address) const;
};

/// Reads the text of a configuration file. Never fails: what cannot be read is left out and noted in Problems.
MsmtpConfiguration ParseMsmtpConfiguration(const QByteArray& text);

/// The configuration file that msmtp reads for this user; empty when there is none.
QString MsmtpConfigurationFile();
/// The user's configuration; without a file, one without accounts.
MsmtpConfiguration ReadMsmtpConfiguration();

/// Sending through msmtp can be offered: the program is installed and the user's configuration has an account.
bool MsmtpSendingAvailable();
