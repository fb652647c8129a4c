#pragma once

#include "foundation/mail_records.h"
#include "foundation/smtp_address.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class SmtpClient;
struct SmtpServer;

// The message that the SMTP methods send, and the one connection they send it on.

struct SmtpMessageParts {
    TSmtpAddress From;
    TSmtpAddress ReplyTo;  ///< Empty: none.
    QStringList To;        ///< Display texts or bare addresses.
    QStringList Cc;
    /// Written as a header only for a mail program that reads the recipients from it and removes it before sending.
    QStringList Bcc;
    QString Subject;
    bool Urgent = false;
    QString DispositionNotificationTo;
    QString ReturnPath;
    QString XMailer;
    QString XMailerUid;
    QString Charset;  ///< Empty: none named; the text goes out as UTF-8.
    TVtMessage Message;
    /// OverrideContentTransferEncoding: "-" none; empty quoted-printable for HTML, and for plain text 7bit unless the
    /// text holds 8-bit bytes or a line over 998 bytes.
    QString TransferEncoding;
    /// Files; inline pictures as content-ID markers.
    QStringList Attachments;
    /// The Date header's moment, and the message ID's; invalid reads the clock.
    QDateTime Date;
    /// Seeds the random parts of the message ID and the boundaries; none draws them from the program's generator.
    std::optional<quint32> RandomSeed;
};

/// The whole message, lines ended by CR LF. CR and LF inside header values become blanks; display names, the
/// subject and file names are quoted or encoded where they need it. Raises EError when a file cannot be read. With
/// a Date it reads nothing of the program, so that it may run on a worker thread.
QByteArray ComposeSmtpMessage(const SmtpMessageParts& parts);

/// "Name <address>" as it goes into a header: the name quoted or encoded in the character set, the address outside.
QByteArray HeaderMailbox(const TSmtpAddress& address, const QString& charset);

/// The server that the settings name, as the client talks to it: the first host of "host,user,password" with its
/// log-on.
SmtpServer SmtpServerOf(const TSmtpSettings& settings, const QString& heloName = {});
/// Every server that the settings name, "host1,host2" with the log-ons beside them, for connections that take them
/// in turn; the one server otherwise.
QList<SmtpServer> SmtpServersOf(const TSmtpSettings& settings);

/// One connection to an SMTP server, opened once for a run or once for a message.
class SmtpDelivery {
public:
    SmtpDelivery();
    ~SmtpDelivery();
    SmtpDelivery(const SmtpDelivery&) = delete;
    SmtpDelivery& operator=(const SmtpDelivery&) = delete;

    /// Connects, greets and logs on when the settings ask for a log-on. False with the reason in ErrorText.
    bool Connect(const TSmtpSettings& settings, const QString& heloName = {});
    /// Says QUIT and closes. The connection is closed in any case; a failed QUIT leaves its reason in ErrorText
    /// and answers false.
    bool Disconnect();
    bool IsConnected() const;

    /// MAIL FROM, RCPT TO for each address, DATA. False with the reason in ErrorText; the connection is ready for
    /// the next message afterwards when it is still open.
    bool Send(const QString& from, const QStringList& recipients, const QByteArray& message);

    QString ErrorText;
    int ErrorCode = 0;
    /// The connection was lost: closed by the server or broken, rather than a refusal.
    bool ConnectionLost = false;

private:
    std::unique_ptr<SmtpClient> m_client;
};

/// Logs on to a POP3 server and off again, over TLS 1.2 or later with a verified certificate when the settings use
/// SSL. Empty when it worked; else the reason.
QString PopLogOn(const TPopSettings& settings, int timeoutSeconds);
