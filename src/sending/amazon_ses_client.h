#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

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
    /// What went out and what came back, for the caller's logs. What went out never holds the signature, nor the
    /// raw message of a send: only its length.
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

// The rest of the client: the request itself, the raw send and what it is built from.
//
// Requests are signed with the service's Signature Version 4 (HMAC-SHA256 with a key derived from the secret for the
// day, the region and the service "ses"), which is the only form that the service still accepts. The region is read
// from the endpoint's host name ("email.eu-west-1.amazonaws.com"), else it is us-east-1. Every post goes through
// HttpPost: TLS 1.2 or later, the server verified, no redirect followed, a status outside 2xx a failure.
//
// Neither the secret nor the signature is ever written anywhere: the logs and the DataSent callback get the
// Authorization header with its signature masked. Nor are a message's hidden copies: the debug log shows a raw
// message by its header lines without the Bcc field and by its size.
//
// Pacing: the account allows so many recipients a second. A raw send records when the next may start (now plus the
// interval for each of its recipients), and the next send waits until then. That moment is program-wide, shared by
// every send of the run, and read from the program's clock.

/// What the run keeps for every SES call: the endpoint and the moment the next raw send may start. One for the
/// program: Instance<AmazonSesState>().
struct AmazonSesState {
    /// AmazonSesApiURL of [Servers]; read with the settings.
    QString ConfiguredUrl;
    /// The endpoint, fixed at its first use.
    QString Host;
    /// TickCount() at which the next raw send may start; 0: none recorded.
    qint64 NextSendTick = 0;
};

/// The endpoint when nothing is configured: the query endpoint of US East (N. Virginia).
inline constexpr char kSesDefaultHost[] = "https://email.us-east-1.amazonaws.com";
/// A wait longer than this is taken for a clock that went wrong, and is not waited.
inline constexpr qint64 kSesLongestWaitMs = 3'599'999;

/// The result of a request, as the callers of the query interface know it.
enum class SesPostResult { Failure = 3, Success = 6 };

/// A value of a request parameter: the UTF-8 bytes of controls, of characters from 128 up and of
/// " #%*+<>&=" become "%XX" with upper-case hexadecimal digits; everything else is sent as it is.
QString SesEncodeValue(const QString& value);
/// Standard base64; with stripPadding the trailing "=" go, though never below a length of 2.
QString SesBase64(const QByteArray& data, bool stripPadding);
/// The region that a request to this endpoint is signed for.
QString SesSigningRegion(const QUrl& endpoint);

/// The parts of a signature, for the request and for the tests that check it.
struct SesSignature {
    QByteArray AmzDate;        ///< "20260101T120000Z", UTC.
    QByteArray Authorization;  ///< The whole header value.
    QByteArray Masked;         ///< The same with the signature hidden, for logs.
};
/// Signs a form post of this body to the endpoint at this UTC moment.
SesSignature SignSesRequest(const QString& accessKeyId, const QString& secretAccessKey, const QUrl& endpoint,
                            const QByteArray& body, const QDateTime& utc);

/// Posts the parameters ("Name=encoded value" each; Version=2010-12-01 is added) to GetSesHost(), signed. Response:
/// the service's answer on success, else the reason, with the service's own message when it gave one.
SesPostResult PerformAmazonSesPost(const SesCall& call, QStringList parameters, QString& response);

/// The milliseconds until the next raw send may start; 0 when it may start now.
qint64 GetAmazonRequiredWaitMS();

/// One raw message for the service to send.
struct SesRawEmail {
    int MaxSendRate = 1;  ///< Recipients a second; 0 or less counts as 1.
    QString Source;
    QByteArray RawMessage;
    QStringList To;
    QStringList Cc;
    QStringList Bcc;
};
/// Waits as the pacing demands, then sends the message.
bool SesSendRawEmail(const SesCall& call, const SesRawEmail& email, QString& response);

/// The header of a raw message. The lists hold display texts ("Name <address>") or bare addresses.
struct SesMessageHeader {
    QString From;
    QStringList To;
    QStringList Cc;
    QStringList Bcc;
    QString Subject;
    QString Boundary;
    /// The set that a subject or name that is not plain ASCII is encoded in; empty: UTF-8.
    QString Charset;
    /// The body's own type, when it is not multipart/mixed with the boundary above: a plain body without parts.
    QString ContentType;
    QString ContentTransferEncoding;
};
/// Why an address cannot be given to the service (a control character, an angle bracket, a blank or a comma, any of
/// which would change what the header says); empty when it can.
QString SesAddressProblem(const QString& address);
/// The header lines, each ended by CR LF. A CR or LF in a value becomes a blank; a subject or name that is not
/// plain ASCII is MIME-encoded in the message's character set, and a name is quoted where it needs it. An address
/// that holds a control character or angle bracket fails: error says which, and nothing is built.
bool SesBuildRawHeader(const SesMessageHeader& header, QByteArray& lines, QString& error);

/// Builds the raw message (header, empty line, body) and sends it. The source is the From address.
struct SesMultipartEmail {
    int MaxSendRate = 1;
    SesMessageHeader Header;
    QByteArray Body;
};
bool SesSendMultipartEmail(const SesCall& call, const SesMultipartEmail& email, QString& response);

// Reading the service's answers.

/// The members of VerifiedEmailAddresses, in order, without empty ones.
QStringList ParseSesVerifiedAddresses(const QString& answer);
/// Max24HourSend, MaxSendRate and SentLast24Hours, truncated to whole numbers; 0 where a number is missing.
SesSendingQuota ParseSesSendingQuota(const QString& answer);
/// The service's Code and Message of an error answer, "Code: Message"; empty when it holds none.
QString ParseSesError(const QString& answer);
