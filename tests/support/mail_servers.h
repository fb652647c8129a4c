#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

/// Which servers a test needs.
struct MailServerSet {
    bool Smtp = false;        ///< STARTTLS and log-on required, keeps what it gets.
    bool Smtps = false;       ///< The same with TLS from the start.
    bool Sink = false;        ///< Plain, fast, forgets; one on 127.0.0.1 and one on 127.0.0.2, on the same port.
    bool Dns = false;         ///< The domains told below.
    bool Pop3 = false;        ///< A mailbox: plain text with STLS offered, and the same with TLS from the start.
    bool SmsGateway = false;  ///< An SMS gateway over https, and the same over plain http.
};

/// Real mail servers on free loopback ports, in a folder of the test, stopped with the object. The log-on is
/// "list" / "secret"; the certificate is for "localhost" and 127.0.0.1, signed by CaFile().
///
/// The DNS server knows these, and gives the MX records of each in the reply with the higher preference first:
///     example.test   MX 10 mx1.example.test (127.0.0.1), MX 20 mx2.example.test (127.0.0.2)
///     fallback.test  MX 10 down.fallback.test (127.0.0.3, where nothing listens), MX 20 mx2.example.test
///     nomx.test      no MX; an address, 127.0.0.1
/// and answers "no such domain" for every other name under .test.
///
/// The mailbox server knows the log-on "list" / "secret" by USER and PASS and by APOP. It cannot reach a folder of
/// the test when it runs for an unprivileged user, so it keeps its files in a folder of its own below the system's
/// temporary folder, removed with the object.
class MailServers {
public:
    MailServers(const QString& folder, MailServerSet which);
    ~MailServers();
    MailServers(const MailServers&) = delete;
    MailServers& operator=(const MailServers&) = delete;

    /// Empty when every server listens; else what went wrong.
    QString Error() const { return m_error; }

    quint16 SmtpPort = 0;
    quint16 SmtpsPort = 0;
    quint16 SinkPort = 0;
    quint16 DnsPort = 0;
    quint16 Pop3Port = 0;
    quint16 Pop3sPort = 0;
    quint16 SmsGatewayPort = 0;      ///< https
    quint16 SmsGatewayHttpPort = 0;  ///< plain http

    QString CaFile() const { return m_folder + "/ca.pem"; }
    /// A certificate authority that signed nothing here.
    QString OtherCaFile() const { return m_folder + "/other-ca.pem"; }

    /// The messages the SMTP servers kept, oldest first, as files.
    QStringList StoredMessages() const;
    /// "sender recipient,recipient" for each message the SMTP servers took.
    QStringList Envelopes() const;
    /// "mechanism user" for every log-on attempt the SMTP servers saw.
    QStringList Logons() const;
    /// "local-address sender recipient,... size" for each message the sinks took.
    QStringList SinkLog() const;

    /// Waits until the sinks have logged this many messages.
    bool WaitForSink(qsizetype messages) const;

    /// Puts a message into the mailbox, after those already there.
    bool DropMessage(const QByteArray& message);
    /// The messages in the mailbox, as files, whether they have been read or not.
    QStringList MailboxMessages() const;
    /// "user=<name>, method=MECHANISM" for every log-on attempt the mailbox server saw; USER and PASS count as PLAIN.
    QStringList Pop3Logons() const;

    /// The SMS gateway's address over https, or over plain http, with the path given.
    QString SmsGatewayUrl(const QString& path = "/send", bool plain = false) const;
    /// "scheme<TAB>path<TAB>form body" for every post the SMS gateways got, oldest first.
    QStringList SmsGatewayRequests() const;
    /// The gateways answer every post from now on with this status and body; an empty body with status 0 brings
    /// back the accepting "ID: " answer.
    bool SetSmsGatewayAnswer(const QByteArray& body, int status = 200);

private:
    void StartSmsGateways();
    bool MakeCertificates();
    void StartMailbox();
    void Start(const QString& name, const QString& program, const QStringList& arguments);
    bool WaitForPort(quint16 port, bool udp);
    QStringList Lines(const QString& file) const;

    QString m_folder;
    QString m_error;
    std::unique_ptr<QTemporaryDir> m_mailboxFolder;
    int m_dropped = 0;
    uint m_mailboxUser = 0;
    uint m_mailboxGroup = 0;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

/// The text of a message file as Python's own e-mail parser reads it: one line for each header that matters and
/// each part, with decoded names and texts. See read_message.py.
QString ParseWithPython(const QString& messageFile);
