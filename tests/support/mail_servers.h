#pragma once

#include <QList>
#include <QMap>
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
    bool Ses = false;         ///< The SES query interface over HTTPS, checking every signature; see SesRequests.
    bool Imap = false;        ///< The mailbox over IMAP, with folders: STARTTLS on ImapPort, TLS on ImapsPort.
    bool CardDav = false;     ///< An address book over CardDAV and https; see CardDavUrl.
};

/// A message on the IMAP server, as an independent client sees it.
struct ImapServerMessage {
    QString Folder;  ///< With "/" between the levels; "INBOX" is the mailbox itself.
    int Uid = 0;
    QStringList Flags;  ///< Such as "\\Seen", sorted.
    QString MessageId;
    QString Subject;
};

/// A contact in the CardDAV address book, as an independent vCard reader sees it.
struct CardDavServerContact {
    QString Href;
    QString Uid;
    QString Name;  ///< FN
    QStringList Emails;
    QStringList Members;  ///< MEMBER, of a group card.
};

/// The keys that the SES server knows.
inline constexpr char kSesTestAccessKeyId[] = "AKIDQUORVANETEST";
inline constexpr char kSesTestSecretAccessKey[] = "test/Secret+Key=Quorvane0123456789abcdef";

/// One request that the SES server took.
struct SesServerRequest {
    QString Action;
    QString Signature;       ///< "ok", or why the signature did not hold (the request was then refused with 403).
    QString Region;          ///< The region it was signed for.
    QString SignatureValue;  ///< The signature itself, which no log of the program may hold.
    int Status = 0;          ///< What the server answered.
    QMap<QString, QString> Parameters;  ///< Decoded; RawMessage.Data is saved to MessageFile instead.
    QString MessageFile;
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
/// The mailbox server knows the log-on "list" / "secret" by USER and PASS and by APOP, and by IMAP's LOGIN and PLAIN.
/// It cannot reach a folder of the test when it runs for an unprivileged user, so it keeps its files in a folder of its
/// own below the system's temporary folder, removed with the object. POP3 and IMAP serve the same mailbox: a message
/// dropped with DropMessage is in the IMAP folder "INBOX". The IMAP folders below it are kept in the server's own
/// layout, which no test should look at: ask the server through ImapFolders and ImapMessages instead.
///
/// The CardDAV server holds one address book, "contacts" of the user "list", at CardDavUrl(); it knows the same
/// log-on.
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
    quint16 SesPort = 0;
    quint16 SmsGatewayPort = 0;      ///< https
    quint16 SmsGatewayHttpPort = 0;  ///< plain http
    quint16 ImapPort = 0;            ///< STARTTLS
    quint16 ImapsPort = 0;           ///< TLS from the start
    quint16 CardDavPort = 0;         ///< https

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

    /// The folders of the IMAP mailbox, sorted, "INBOX" among them; with "/" between the levels.
    QStringList ImapFolders() const;
    /// The messages of every folder of the IMAP mailbox, folder by folder; those of one folder when it is given.
    QList<ImapServerMessage> ImapMessages(const QString& folder = {}) const;
    /// Puts a message into an IMAP folder, which is made when missing, with these flags (such as "\\Seen").
    bool ImapAppend(const QString& folder, const QByteArray& message, const QStringList& flags = {}) const;
    bool ImapCreateFolder(const QString& folder) const;
    /// Removes the messages of an IMAP folder with this Message-ID (angle brackets included), as another client that
    /// reads the mailbox would; gives how many there were.
    int ImapDelete(const QString& folder, const QString& messageId) const;

    /// The address book's collection on the CardDAV server, ending in "/".
    QString CardDavUrl() const;
    /// Stores a vCard in the address book under this file name, as a phone or another client would.
    bool CardDavPut(const QString& name, const QByteArray& vcard) const;
    /// Every contact in the address book, by Href.
    QList<CardDavServerContact> CardDavContacts() const;

    /// The SES endpoint, for AmazonSesApiURL.
    QString SesUrl() const;
    /// Every request the SES server took, in order.
    QList<SesServerRequest> SesRequests() const;
    /// Every SendRawEmail is refused with this HTTP status and error, until SesAnswerNormally.
    void SesAnswerWithError(int status, const QString& code, const QString& message);
    void SesAnswerNormally();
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
    void StartMailbox(bool pop3, bool imap);
    QString ImapConfiguration();
    void StartCardDav();
    QString RunImapClient(const QStringList& arguments, bool* ok) const;
    void StartSes();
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
