#include "sending/amazon_ses_client.h"

#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/format.h"
#include "foundation/html_text.h"
#include "foundation/prompts.h"
#include "foundation/text.h"
#include "net/email_text.h"
#include "net/http_client.h"
#include "net/mime_encoding.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/program_state.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr char kVersion[] = "Version=2010-12-01";
constexpr char kService[] = "ses";
constexpr char kDefaultRegion[] = "us-east-1";
constexpr char kContentType[] = "application/x-www-form-urlencoded";
constexpr char kSignedHeaders[] = "content-type;host;x-amz-date";
constexpr char kErrorIntro[] = "An error was encountered connecting to Amazon SES: ";

QByteArray Hmac(const QByteArray& key, const QByteArray& data)
{
    return QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256);
}

QByteArray Sha256Hex(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

/// The Host header as the HTTP client sends it: the port only when it is not the scheme's own.
QByteArray HostHeader(const QUrl& url)
{
    const int standard = url.scheme().compare("https", Qt::CaseInsensitive) == 0 ? 443 : 80;
    QByteArray host = url.host(QUrl::FullyEncoded).toLower().toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() != -1 && url.port() != standard)
        host += ':' + QByteArray::number(url.port());
    return host;
}

/// The path and query of the endpoint in the signature's canonical form.
QByteArray CanonicalPath(const QUrl& url)
{
    const QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
    return path.isEmpty() ? QByteArray("/") : path;
}

QByteArray CanonicalQuery(const QUrl& url)
{
    if (!url.hasQuery())
        return {};
    QList<QByteArray> pairs;
    for (const QString& item : url.query(QUrl::FullyDecoded).split('&', Qt::SkipEmptyParts)) {
        const qsizetype equals = item.indexOf('=');
        const QString name = equals < 0 ? item : item.left(equals);
        const QString value = equals < 0 ? QString() : item.mid(equals + 1);
        pairs.append(name.toUtf8().toPercentEncoding() + '=' + value.toUtf8().toPercentEncoding());
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs.join('&');
}

bool HasControl(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 32 || c.unicode() == 127; });
}

bool IsPlainAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 32 && c.unicode() < 127; });
}

QString HeaderCharset(const QString& charset)
{
    const QString set = charset.trimmed();
    return set.isEmpty() || set == u"-" ? QStringLiteral("utf-8") : set;
}

/// A phrase of the header: encoded when it is not plain ASCII.
QString HeaderText(const QString& text, const QString& charset)
{
    const QString line = OneLine(text).trimmed();
    return IsPlainAscii(line) ? line : EncodedWord(line, HeaderCharset(charset));
}

bool NeedsQuoting(QStringView name)
{
    return std::any_of(name.begin(), name.end(), [](QChar c) { return QStringView(u"()<>[]:;@\\,.\"").contains(c); });
}

/// "Name <address>" made safe for the header, or the bare address; nothing when the address cannot go out.
std::optional<QString> HeaderAddress(const QString& item, const QString& charset, QString& error)
{
    const QString text = item.trimmed();
    QString address;
    QString name;
    const qsizetype open = text.lastIndexOf('<');
    if (open >= 0 && text.endsWith('>')) {
        // Only blanks are trimmed: a line break around the address is a fault of the address.
        address = text.mid(open + 1, text.size() - open - 2);
        while (address.startsWith(' '))
            address.remove(0, 1);
        while (address.endsWith(' '))
            address.chop(1);
        name = OneLine(text.left(open)).trimmed();
        if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"')) {
            name = name.mid(1, name.size() - 2).replace("\\\"", "\"").replace("\\\\", "\\");
        } else if (name.contains('<') || name.contains('>')) {
            error = Format("The address \"%s\" cannot be used: it names more than one address.", OneLine(text));
            return std::nullopt;
        }
    } else {
        address = text;
    }
    error = SesAddressProblem(address);
    if (!error.isEmpty())
        return std::nullopt;
    if (name.isEmpty())
        return address;
    QString shown = HeaderText(name, charset);
    if (shown == name && NeedsQuoting(name))
        shown = '"' + QString(name).replace('\\', "\\\\").replace('"', "\\\"") + '"';
    return shown + " <" + address + '>';
}

bool AddAddressLine(QByteArray& lines, const char* field, const QStringList& items, const QString& charset,
                    QString& error)
{
    QStringList shown;
    for (const QString& item : items) {
        if (item.trimmed().isEmpty())
            continue;
        const std::optional<QString> address = HeaderAddress(item, charset, error);
        if (!address)
            return false;
        shown.append(*address);
    }
    if (!shown.isEmpty())
        lines += QByteArray(field) + ": " + shown.join(", ").toUtf8() + "\r\n";
    return true;
}

int ReadWholeNumber(const QString& answer, const char* tag)
{
    bool ok = false;
    const double value = GetHtmlTagText(answer, tag).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > 2'000'000'000.0)
        return 0;
    return static_cast<int>(std::trunc(value));
}

qsizetype CountAddresses(const QStringList& list)
{
    return std::count_if(list.begin(), list.end(), [](const QString& item) { return !item.trimmed().isEmpty(); });
}
}  // namespace

QString SesAddressProblem(const QString& address)
{
    if (!address.isEmpty() && !HasControl(address) && IsSafeEnvelopeAddress(address) && !address.contains(' ') &&
        !address.contains(','))
        return {};
    return Format("The address \"%s\" cannot be used: it holds a line break, another control character or a "
                  "character that no address may hold.",
                  OneLine(address));
}

QString GetSesHost()
{
    AmazonSesState& state = Instance<AmazonSesState>();
    if (state.Host.isEmpty()) {
        const QString configured = state.ConfiguredUrl.trimmed();
        state.Host = configured.isEmpty() ? QString(kSesDefaultHost) : configured;
    }
    return state.Host;
}

QString SesEncodeValue(const QString& value)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    static constexpr char kEncoded[] = " #%*+<>&=";
    QString out;
    const QByteArray bytes = value.toUtf8();
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte >= 127 || std::strchr(kEncoded, c)) {
            out += '%';
            out += QChar(kHex[byte >> 4]);
            out += QChar(kHex[byte & 15]);
        } else {
            out += QChar(c);
        }
    }
    return out;
}

QString SesBase64(const QByteArray& data, bool stripPadding)
{
    QByteArray text = data.toBase64();
    if (stripPadding)
        while (text.size() > 2 && text.endsWith('='))
            text.chop(1);
    return QString::fromLatin1(text);
}

QString SesSigningRegion(const QUrl& endpoint)
{
    static const QRegularExpression region("^[a-z]{2}(-gov|-iso[a-z]*)?-[a-z]+-\\d+$");
    for (const QString& label : endpoint.host().toLower().split('.'))
        if (region.match(label).hasMatch())
            return label;
    return kDefaultRegion;
}

SesSignature SignSesRequest(const QString& accessKeyId, const QString& secretAccessKey, const QUrl& endpoint,
                            const QByteArray& body, const QDateTime& utc)
{
    SesSignature signature;
    const QDateTime at = utc.toUTC();
    signature.AmzDate = at.toString("yyyyMMdd'T'HHmmss'Z'").toLatin1();
    const QByteArray day = at.toString("yyyyMMdd").toLatin1();
    const QByteArray region = SesSigningRegion(endpoint).toLatin1();
    const QByteArray scope = day + '/' + region + '/' + kService + "/aws4_request";
    const QByteArray canonical = "POST\n" + CanonicalPath(endpoint) + '\n' + CanonicalQuery(endpoint) + '\n' +
                                 "content-type:" + kContentType + '\n' + "host:" + HostHeader(endpoint) + '\n' +
                                 "x-amz-date:" + signature.AmzDate + "\n\n" + kSignedHeaders + '\n' + Sha256Hex(body);
    const QByteArray toSign = "AWS4-HMAC-SHA256\n" + signature.AmzDate + '\n' + scope + '\n' + Sha256Hex(canonical);
    QByteArray key = Hmac("AWS4" + secretAccessKey.toUtf8(), day);
    key = Hmac(key, region);
    key = Hmac(key, kService);
    key = Hmac(key, "aws4_request");
    const QByteArray start = "AWS4-HMAC-SHA256 Credential=" + accessKeyId.trimmed().toUtf8() + '/' + scope +
                             ", SignedHeaders=" + kSignedHeaders + ", Signature=";
    signature.Authorization = start + Hmac(key, toSign).toHex();
    signature.Masked = start + "****";
    return signature;
}

namespace {

/// The post's parameters as the logs show them: a raw message by its length alone, since it holds the address of
/// every recipient, the hidden copies too.
QByteArray LoggedParameters(const QByteArray& body)
{
    constexpr QByteArrayView kRawMessage = "RawMessage.Data=";
    QList<QByteArray> shown;
    for (const QByteArray& parameter : body.split('&'))
        shown << (parameter.startsWith(kRawMessage)
                      ? kRawMessage.toByteArray() + "(" + QByteArray::number(parameter.size() - kRawMessage.size()) +
                            " characters)"
                      : parameter);
    return shown.join('&');
}

/// The header lines of a raw message, without its Bcc field.
QString HeadersWithoutBcc(const QByteArray& message)
{
    QStringList shown;
    bool inBcc = false;
    for (const QString& line : QString::fromUtf8(message).section(QStringLiteral("\r\n\r\n"), 0, 0).split("\r\n")) {
        const bool continued = line.startsWith(u' ') || line.startsWith(u'\t');
        inBcc = line.startsWith(u"Bcc:", Qt::CaseInsensitive) || (inBcc && continued);
        if (!inBcc)
            shown << line;
    }
    return shown.join("\r\n");
}

}  // namespace

SesPostResult PerformAmazonSesPost(const SesCall& call, QStringList parameters, QString& response)
{
    AddToDebugLog("PerformAmazonSesPost", "Start");
    response.clear();
    const QUrl endpoint(GetSesHost());
    if (!parameters.contains(kVersion))
        parameters.append(kVersion);
    const QByteArray body = parameters.join('&').trimmed().toUtf8();
    const SesSignature signature =
        SignSesRequest(call.AccessKeyId, call.SecretAccessKey, endpoint, body, Now().ToQDateTime().toUTC());
    const QByteArray logged = "X-Amz-Date: " + signature.AmzDate + "\r\nAuthorization: " + signature.Masked;
    AddToDebugLog("PerformAmazonSesPost", "Headers: %s", QString::fromLatin1(logged));
    AddToDebugLog("PerformAmazonSesPost", "Posting, Params: %s", QString::fromUtf8(LoggedParameters(body)));
    if (call.DataSent)
        call.DataSent("POST " + CanonicalPath(endpoint) + "\r\nHost: " + HostHeader(endpoint) +
                      "\r\nContent-Type: " + kContentType + "\r\n" + logged + "\r\n\r\n" + LoggedParameters(body));

    HttpReply reply;
    if (call.SecretAccessKey.isEmpty() || call.AccessKeyId.trimmed().isEmpty())
        reply.Error = "No access key has been given for Amazon SES.";
    else
        reply = HttpPost({.Url = endpoint,
                          .Body = body,
                          .ContentType = kContentType,
                          .Headers = {{"X-Amz-Date", signature.AmzDate}, {"Authorization", signature.Authorization}}});
    if (call.DataReceived && (!reply.Body.isEmpty() || reply.Status != 0))
        call.DataReceived(reply.Body);
    if (reply.Ok) {
        response = QString::fromUtf8(reply.Body);
        AddToDebugLog("PerformAmazonSesPost", "Success: %s", response);
        return SesPostResult::Success;
    }
    response = reply.Error;
    if (const QString service = ParseSesError(QString::fromUtf8(reply.Body)); !service.isEmpty())
        response += ' ' + service;
    AddToDebugLog("PerformAmazonSesPost", "ERROR: %s", response);
    if (call.ShowErrors)
        ShowError(kErrorIntro + response);
    return SesPostResult::Failure;
}

bool SesVerifyEmailAddress(const SesCall& call, const QString& address, QString& response)
{
    const QString bare = ExtractEmailAddress(address).toLower();
    const bool ok = PerformAmazonSesPost(call, {"Action=VerifyEmailAddress", "EmailAddress=" + SesEncodeValue(bare)},
                                         response) == SesPostResult::Success;
    if (ok)
        AddToDebugLog("SesVerifyEmailAddress", "Verified Email: %s", bare);
    return ok;
}

bool SesGetVerifiedEmailAddresses(const SesCall& call, QStringList& addresses, QString& response)
{
    addresses.clear();
    if (PerformAmazonSesPost(call, {"Action=ListVerifiedEmailAddresses"}, response) != SesPostResult::Success)
        return false;
    addresses = ParseSesVerifiedAddresses(response);
    AddToDebugLog("SesGetVerifiedEmailAddresses", "Verified Emails: %s", addresses.join(", "));
    return true;
}

bool SesGetVerifiedEmailAddressesText(const SesCall& call, QString& addresses, QString& response)
{
    QStringList list;
    const bool ok = SesGetVerifiedEmailAddresses(call, list, response);
    addresses = list.join(", ");
    return ok;
}

bool SesIsEmailAddressVerified(const SesCall& call, const QString& address, QString& response)
{
    QStringList addresses;
    if (!SesGetVerifiedEmailAddresses(call, addresses, response))
        return false;
    const QString bare = ExtractEmailAddress(address);
    return !bare.isEmpty() && InCommaList(bare, addresses.join(','));
}

bool SesGetSendingQuota(const SesCall& call, SesSendingQuota& quota, QString& response)
{
    quota = {};
    if (PerformAmazonSesPost(call, {"Action=GetSendQuota"}, response) != SesPostResult::Success)
        return false;
    quota = ParseSesSendingQuota(response);
    AddToDebugLog("SesGetSendingQuota", "Max24HourSend: %d", quota.Max24HourSend);
    AddToDebugLog("SesGetSendingQuota", "MaxSendRate: %d", quota.MaxSendRate);
    AddToDebugLog("SesGetSendingQuota", "SentLast24Hours: %d", quota.SentLast24Hours);
    return true;
}

qint64 GetAmazonRequiredWaitMS()
{
    const qint64 next = Instance<AmazonSesState>().NextSendTick;
    if (next == 0)
        return 0;
    const qint64 wait = next - TickCount();
    if (wait <= 0 || wait > kSesLongestWaitMs)
        return 0;
    AddToDebugLog("GetAmazonRequiredWaitMS", "Wait for: %d", static_cast<int>(wait / 1000));
    return wait;
}

bool SesSendRawEmail(const SesCall& call, const SesRawEmail& email, QString& response)
{
    AddToDebugLog("SesSendRawEmail", "Start");
    AddToDebugLog("SesSendRawEmail", "Message of %d bytes:\r\n%s", static_cast<int>(email.RawMessage.size()),
                  HeadersWithoutBcc(email.RawMessage));
    const QStringList parameters{"Action=SendRawEmail", "Source=" + SesEncodeValue(email.Source.trimmed().toLower()),
                                 "RawMessage.Data=" + SesEncodeValue(SesBase64(email.RawMessage, true))};
    // Events go on while the pacing holds the send back; the pause and abort buttons are read after it.
    if (const qint64 wait = GetAmazonRequiredWaitMS(); wait > 0) {
        const qint64 until = TickCount() + wait;
        WaitUntil([until] { return TickCount() >= until; }, std::chrono::milliseconds(wait + 50));
    }
    const int rate = email.MaxSendRate <= 0 ? 1 : email.MaxSendRate;
    const qint64 interval = 1000 / rate;
    const qint64 recipients = CountAddresses(email.To) + CountAddresses(email.Cc) + CountAddresses(email.Bcc);
    AmazonSesState& state = Instance<AmazonSesState>();
    state.NextSendTick = TickCount() + interval * recipients;
    const bool ok = PerformAmazonSesPost(call, parameters, response) == SesPostResult::Success;
    const qint64 left = state.NextSendTick - TickCount();
    if (left <= 0)
        AddToDebugLog("SesSendRawEmail", "Next send in: NOW");
    else
        AddToDebugLog("SesSendRawEmail", "Next send in: %d", static_cast<int>(left / 1000));
    return ok;
}

bool SesBuildRawHeader(const SesMessageHeader& header, QByteArray& lines, QString& error)
{
    lines.clear();
    error.clear();
    QByteArray built;
    QString from = header.From;
    if (from.trimmed().isEmpty()) {
        error = "The message has no sender.";
        return false;
    }
    const std::optional<QString> sender = HeaderAddress(from, header.Charset, error);
    if (!sender)
        return false;
    built += "From: " + sender->toUtf8() + "\r\n";
    if (!AddAddressLine(built, "To", header.To, header.Charset, error) ||
        !AddAddressLine(built, "Cc", header.Cc, header.Charset, error) ||
        !AddAddressLine(built, "Bcc", header.Bcc, header.Charset, error))
        return false;
    built += "Subject: " + HeaderText(header.Subject, header.Charset).toUtf8() + "\r\n";
    built += "MIME-Version: 1.0\r\n";
    if (header.ContentType.trimmed().isEmpty()) {
        built += "Content-Type: multipart/mixed; boundary=\"" + OneLine(header.Boundary).toUtf8() + "\"\r\n";
    } else {
        built += "Content-Type: " + OneLine(header.ContentType).trimmed().toUtf8() + "\r\n";
        if (!header.ContentTransferEncoding.trimmed().isEmpty())
            built +=
                "Content-Transfer-Encoding: " + OneLine(header.ContentTransferEncoding).trimmed().toUtf8() + "\r\n";
    }
    lines = built;
    return true;
}

bool SesSendMultipartEmail(const SesCall& call, const SesMultipartEmail& email, QString& response)
{
    QByteArray header;
    if (!SesBuildRawHeader(email.Header, header, response)) {
        AddToDebugLog("SesSendMultipartEmail", "ERROR: %s", response);
        if (call.ShowErrors)
            ShowError(kErrorIntro + response);
        return false;
    }
    return SesSendRawEmail(call,
                           {.MaxSendRate = email.MaxSendRate,
                            .Source = ExtractEmailAddress(email.Header.From),
                            .RawMessage = header + "\r\n" + email.Body,
                            .To = email.Header.To,
                            .Cc = email.Header.Cc,
                            .Bcc = email.Header.Bcc},
                           response);
}

QStringList ParseSesVerifiedAddresses(const QString& answer)
{
    QStringList addresses;
    const QString list = GetHtmlTagText(answer, "VerifiedEmailAddresses");
    // The service writes one member a line; every member of a line is read, so that an answer on one line loses none.
    qsizetype at = 0;
    while (true) {
        const qsizetype open = list.indexOf(u"<member>", at, Qt::CaseInsensitive);
        if (open < 0)
            break;
        const qsizetype start = open + 8;
        const qsizetype close = list.indexOf(u"</member>", start, Qt::CaseInsensitive);
        if (close < 0)
            break;
        const QString member = OneLine(list.mid(start, close - start)).trimmed();
        if (!member.isEmpty())
            addresses.append(member);
        at = close + 9;
    }
    return addresses;
}

SesSendingQuota ParseSesSendingQuota(const QString& answer)
{
    return {.Max24HourSend = ReadWholeNumber(answer, "Max24HourSend"),
            .MaxSendRate = ReadWholeNumber(answer, "MaxSendRate"),
            .SentLast24Hours = ReadWholeNumber(answer, "SentLast24Hours")};
}

QString ParseSesError(const QString& answer)
{
    const QString code = OneLine(GetHtmlTagText(answer, "Code")).trimmed();
    const QString message = OneLine(GetHtmlTagText(answer, "Message")).trimmed();
    if (code.isEmpty())
        return message;
    return message.isEmpty() ? code : code + ": " + message;
}
