#pragma once

// The tools that a desktop user keeps mail and contacts with, set up in the test's home against the tests' servers
// (tests/support/mail_servers.h) and run for real: a Maildir kept in step with the IMAP mailbox, a vCard folder kept in
// step with the CardDAV address book, and mail handed to the SMTP server by the submission program. Each tool finds
// its configuration where it looks for it by itself ($HOME, $XDG_CONFIG_HOME), so that the program under test finds
// it there too; a test's home must be in place (TemporaryHome, ProgramTest) before one is written.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>

class MailServers;

/// How a run of a tool ended.
struct DesktopToolRun {
    int ExitCode =
        -1;          ///< -1 when the tool did not start, crashed, or did not end within its time-out and was stopped.
    QString Output;  ///< What it wrote, standard error after standard output.
    bool Ok() const { return ExitCode == 0; }
};

/// The Maildir sync tool, with one channel between the IMAP mailbox (over TLS, trusting only the tests' CA, log-on
/// "list" / "secret") and a Maildir whose root is the Inbox. Every folder is synchronised both ways, made on either
/// side when new, and messages removed on one side are removed on the other. Its state lives in the Maildir's
/// folders, as the tool keeps it by default.
///
/// The tool names the files it writes "<unique part>,U=<number>:2,<flags>". A program that moves a file to another
/// folder must leave out the ",U=<number>", which belongs to the old folder: where the new folder has a message of
/// that number, the tool would take the file for it.
class Mbsync {
public:
    enum Direction { Pull, Push, Both };
    /// How the Maildir keeps its folders: Maildir++ has ".Lists.Club" directly below the root; Verbatim nests
    /// "Lists/Club" below the root. The root is the Inbox in both.
    enum class Layout { MaildirPlusPlus, Verbatim };

    /// Writes ~/.mbsyncrc for this Maildir root (made if missing).
    Mbsync(const MailServers& servers, const QString& maildir, Layout layout);

    QString ConfigFile() const { return m_configFile; }
    /// Pull takes the server's changes into the Maildir, Push the Maildir's to the server.
    DesktopToolRun Run(Direction direction = Both, std::chrono::seconds timeOut = std::chrono::seconds(60)) const;

private:
    QString m_configFile;
};

/// The vCard folder sync tool, with one pair between a folder of ".vcf" files and the CardDAV address book (https,
/// trusting only the tests' CA). A change on either side reaches the other; when both changed, the address book's
/// version wins.
class Vdirsyncer {
public:
    /// Writes $XDG_CONFIG_HOME/vdirsyncer/config for this folder (made if missing), with the tool's status in the
    /// home.
    Vdirsyncer(const MailServers& servers, const QString& vcardFolder);

    QString ConfigFile() const { return m_configFile; }
    DesktopToolRun Sync(std::chrono::seconds timeOut = std::chrono::seconds(60)) const;

private:
    QString m_configFile;
};

/// One account of the mail submission program's configuration.
struct MsmtpTestAccount {
    QString Name = "list";
    bool Smtps = false;  ///< TLS from the start on the SMTPS port, else STARTTLS on the SMTP port.
    QString From = "list@example.test";
    QString Password = "secret";  ///< The SMTP servers take only "list" / "secret".
};

/// Writes $XDG_CONFIG_HOME/msmtp/config with these accounts against the tests' SMTP servers, with TLS trusting only
/// the tests' CA, the log-on "list" and the account's password; the first account is the default. Gives the file's
/// path. The file may be read by its owner only, as the tool requires of a file that holds a password.
QString WriteMsmtpConfig(const MailServers& servers, const QList<MsmtpTestAccount>& accounts = {MsmtpTestAccount{}});

/// Pipes the message to "msmtp -a ACCOUNT -t", which takes the recipients from its headers.
DesktopToolRun RunMsmtp(const QString& account, const QByteArray& message,
                        std::chrono::seconds timeOut = std::chrono::seconds(60));
