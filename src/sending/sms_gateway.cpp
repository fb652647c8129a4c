/*
 * Turns a text message into an HTTP form post and reads the gateway's answer. TSmsHostSettings
 * reads the gateway's address, limits and parameter template from a file of lines and writes them
 * back, so LoadFromLines and ToLines must agree on the line order. PostSMSToURL does not look at
 * that object: its caller passes template, sender, text and recipients in an SmsPost. It fills in
 * the placeholders, encodes the values, posts them and leaves a received answer to
 * ReadSmsGatewayAnswer. Parameters and URL are masked before they reach the log.
 */
#include "sending/sms_gateway.h"

#include "foundation/debug_log.h"
#include "foundation/format.h"
#include "foundation/prompts.h"
#include "foundation/string_lists.h"
#include "net/http_client.h"

#include <QUrl>

namespace {

constexpr int kCurrentVersion = 400;
const QString kSeparator = QStringLiteral("---");
const QString kMask = QStringLiteral("****");

const QString kRecipientField = QStringLiteral("%Recipient%");
const QString kTextField = QStringLiteral("%Text%");
const QString kSenderField = QStringLiteral("%Sender%");

// The whole value must equal a placeholder, in either case. A value that only contains one, such
// as "x%Text%", counts as literal, and PostSMSToURL compares in the same way.
bool IsPlaceholder(const QString& value)
{
    for (const QString& field : {kRecipientField, kTextField, kSenderField})
        if (value.compare(field, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

/// A number line of the file; anything else reads as 1.
int NumberLine(const QString& line)
{
    bool ok = false;
    const int value = line.trimmed().toInt(&ok);
    return ok ? value : 1;
}

// Runs on loading and on saving, so blank lines at the end do not pile up in the file. Blank lines
// between parameters stay.
void DropTrailingBlankLines(QStringList& lines)
{
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
}

/// One parameter line: the name before the first "=", the value after it, both trimmed.
std::pair<QString, QString> SplitParameter(const QString& line)
{
    // Only the first "=" splits, so "key=a=b" gives the name "key" and the value "a=b".
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return {line.trimmed(), {}};
    return {line.left(equals).trimmed(), line.mid(equals + 1).trimmed()};
}

// Removes only CR and LF from the two ends; spaces there and breaks inside the text stay. A text
// made of nothing but breaks becomes empty.
QString TrimLineBreaks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u'\r' || text[start] == u'\n'))
        ++start;
    while (end > start && (text[end - 1] == u'\r' || text[end - 1] == u'\n'))
        --end;
    return text.mid(start, end - start);
}

/// The text after the first marker, found ignoring case.
QString TextAfter(const QString& response, QStringView marker)
{
    // The marker must occur in the response, which the caller checks first. The search runs on the
    // response itself and not on its upper-case copy, because upper-casing can change a text's
    // length ("ß" becomes "SS") and shift the positions.
    const qsizetype at = response.indexOf(marker, 0, Qt::CaseInsensitive);
    return response.mid(at + marker.size()).trimmed();
}

}  // namespace

QString TSmsHostSettings::GetAccountName() const
{
    const QString name = QStringLiteral("Default SMS Account");
    return Sender.isEmpty() ? name : Format("%s (%s)", name, Sender);
}

// For "United Kingdom (+44)" the text after the plus is "44)", and trimming brackets and spaces
// leaves "44". An entry without a plus, or with nothing after it, gives "1".
QString TSmsHostSettings::GetCountryCallingCode() const
{
    const qsizetype plus = CountryPrefix.indexOf(u'+');
    QString code = plus < 0 ? QString() : CountryPrefix.mid(plus + 1);
    qsizetype start = 0;
    qsizetype end = code.size();
    const auto trimmed = [](QChar c) { return c == u')' || c.isSpace(); };
    while (start < end && trimmed(code[start]))
        ++start;
    while (end > start && trimmed(code[end - 1]))
        --end;
    code = code.mid(start, end - start);
    return code.isEmpty() ? QStringLiteral("1") : code;
}

bool TSmsHostSettings::LoadFromFile(const QString& fileName)
{
    // The old settings go first, so a file that cannot be read leaves the defaults and not the
    // former gateway.
    Clear();
    QStringList lines;
    if (!LoadListFromFile(lines, fileName))
        return false;
    return LoadFromLines(lines, fileName);
}

bool TSmsHostSettings::SaveToFile(const QString& fileName) const
{
    return SaveListToFile(ToLines(), fileName);
}

// Later versions added lines in the middle of the file, so next moves on only past lines that the
// file's version has. All values go into a separate object that replaces this one at the end; a
// refused file therefore leaves plain defaults, never a half-read gateway.
bool TSmsHostSettings::LoadFromLines(const QStringList& lines, const QString& fileName)
{
    Clear();
    if (lines.isEmpty())
        return false;
    bool numbered = false;
    const int firstNumber = lines[0].trimmed().toInt(&numbered);
    // A file whose first line is not a number has no version line. It is read as version 100, and
    // that first line is already the post URL.
    const int version = numbered ? firstNumber : 100;
    qsizetype next = numbered ? 1 : 0;
    // The lines that every version has, and those that came with later ones.
    const qsizetype fixedLines =
        next + 5 + (version >= 200 ? 1 : 0) + (version >= 300 ? 1 : 0) + (version >= 400 ? 1 : 0);
    if (lines.size() < fixedLines)
        return false;

    TSmsHostSettings read;
    read.PostURL = lines[next++].trimmed();
    if (version >= 300)
        read.SignUpURL = lines[next++].trimmed();
    read.Sender = lines[next++].trimmed();
    read.CountryPrefix = lines[next++].trimmed();
    if (version >= 200)
        read.IncludePlusPrefix = lines[next++].trimmed().compare(u"True", Qt::CaseInsensitive) == 0;
    read.MaxLength = NumberLine(lines[next++]);
    read.RecipientsPerPost = NumberLine(lines[next++]);
    // The version is tested first, so next steps over a separator only in files that have one. In
    // older files the parameters follow the recipient count directly.
    if (version >= 400 && lines[next++].trimmed() != kSeparator) {
        AddToDebugLog("SmsHostSettings.LoadFromFile", "Invalid format: %s", fileName);
        if (!fileName.isEmpty())
            ShowError("Error Encountered processing SMS configuration: \r\n\r\n" + fileName);
        return false;
    }
    read.PostParameters = lines.mid(next);
    DropTrailingBlankLines(read.PostParameters);
    *this = read;
    return true;
}

QStringList TSmsHostSettings::ToLines() const
{
    // The order must match the reads in LoadFromLines for version 400, and kCurrentVersion must
    // change together with it.
    QStringList lines{QString::number(kCurrentVersion),
                      PostURL,
                      SignUpURL,
                      Sender,
                      CountryPrefix,
                      IncludePlusPrefix ? QStringLiteral("True") : QStringLiteral("False"),
                      QString::number(MaxLength),
                      QString::number(RecipientsPerPost),
                      kSeparator};
    QStringList parameters = PostParameters;
    DropTrailingBlankLines(parameters);
    return lines + parameters;
}

// When the user cancels or leaves the box blank, result keeps what it held. The number is not
// tested here with IsValidPhoneNumber.
bool AskPhoneNumber(const QString& prompt, const TSmsAddress& current, TSmsAddress& result)
{
    const std::optional<QString> answer =
        PromptForText({.Caption = "Specify Phone Number", .Label = prompt, .Text = current.GetDisplayText()});
    if (!answer || answer->trimmed().isEmpty())
        return false;
    result.SetText(*answer);
    return true;
}

// With country code "44", "020 7946 0000" loses its spaces and leading zero and becomes
// "442079460000"; "0044 20 7946 0000" gives the same. With includePlus both get a "+" in front. A
// number with neither a plus nor a leading zero is not known to be international, so it gets no
// country code and no plus.
QString NormalizePhoneNumber(const QString& number, const QString& countryCode, bool includePlus)
{
    bool international = number.trimmed().startsWith(u'+');
    qsizetype start = 0;
    while (start < number.size() && (number[start] == u'+' || number[start].isSpace()))
        ++start;
    QString result;
    for (qsizetype i = start; i < number.size(); ++i) {
        const QChar c = number[i];
        if (!c.isSpace() && c != u'-' && c != u'(' && c != u')')
            result += c;
    }
    // This must come before the test for a single zero, which would otherwise strip both zeros and
    // put the country code in front of a number that already has one.
    if (result.startsWith(u"00")) {
        // "00" is the international prefix itself: the country code follows it.
        international = true;
        result.remove(0, 2);
    } else if (!result.isEmpty() && !countryCode.isEmpty() && result.startsWith(u'0')) {
        qsizetype zeros = 0;
        while (zeros < result.size() && result[zeros] == u'0')
            ++zeros;
        result = countryCode + result.mid(zeros);
        international = true;
    }
    if (includePlus && international)
        result.prepend(u'+');
    return result;
}

// Works on UTF-8 bytes, so "é" becomes "%C3%A9". The listed characters include "%", "&", "=" and
// "+", which would change the meaning of the form if sent bare.
QString SmsUrlEncode(const QString& text)
{
    static const QByteArray kEncoded = " \"#%&*+,./:;<=>?";
    QString result;
    result.reserve(text.size());
    for (const char byte : text.toUtf8()) {
        const auto code = static_cast<unsigned char>(byte);
        // CR is dropped, so a CR LF pair is sent as a single "%0A".
        if (code == '\r')
            continue;
        if (code < 32 || code >= 128 || kEncoded.contains(byte))
            result += u'%' + QString::number(code, 16).toUpper().rightJustified(2, u'0');
        else
            result += QChar(code);
    }
    return result;
}

// CR carries the cost of a CR LF pair and the line feed adds nothing. "Hi", a CR LF pair and "€5"
// cost 2 + 2 + 3 = 7.
int GetSmsLength(const QString& text)
{
    int length = 0;
    for (const char32_t c : text.toUcs4()) {
        switch (c) {
        case U'\n': break;
        case U'\r':
        case U'[':
        case U'\\':
        case U']':
        case U'^':
        case U'{':
        case U'|':
        case U'}':
        case U'~':
        case U'\u20AC': length += 2; break;
        default: length += 1;
        }
    }
    return length;
}

// "user=ann" becomes "user=****", while "to=%Recipient%" and "flag=" stay readable. Blank lines
// are left out, so the result can be shorter than the input.
QStringList MaskedPostParameters(const QStringList& parameters)
{
    QStringList masked;
    for (const QString& line : parameters) {
        if (line.trimmed().isEmpty())
            continue;
        // A line without "=" is posted whole as a field's name, and some gateways take their key so.
        if (!line.contains(u'=')) {
            masked << kMask;
            continue;
        }
        const auto [name, value] = SplitParameter(line);
        masked << name + u'=' + (value.isEmpty() || IsPlaceholder(value) ? value : kMask);
    }
    return masked;
}

QString MaskedPostUrl(const QString& url)
{
    QUrl parsed(url.trimmed());
    // A URL that cannot be taken apart is hidden whole, since its secret parts cannot be told from
    // the host.
    if (!parsed.isValid())
        return kMask;
    const bool hadQuery = parsed.hasQuery();
    const bool hadUser = !parsed.userInfo().isEmpty();
    // Some gateways take the key as a step of the path: only the host is shown.
    const bool hadPath = !parsed.path().isEmpty() && parsed.path() != u"/";
    parsed.setQuery(QString());
    parsed.setUserInfo(QString());
    parsed.setFragment(QString());
    parsed.setPath(hadPath ? u'/' + kMask : QString());
    QString shown = parsed.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    if (hadUser) {
        const qsizetype authority = shown.indexOf(u"//");
        if (authority >= 0)
            shown.insert(authority + 2, kMask + u'@');
    }
    if (hadQuery)
        shown += u'?' + kMask;
    return shown;
}

SmsPostResult ReadSmsGatewayAnswer(const QByteArray& body, QString& response)
{
    response = QString::fromUtf8(body);
    // CR LF pairs are first reduced to LF; otherwise the second replacement would turn them into
    // CR CR LF.
    response.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    response.replace(u'\n', QStringLiteral("\r\n"));
    AddToDebugLog("PostSMSToURL", "Result: %s", response);
    const QString upper = response.toUpper();
    // The cases run from the most to the least specific. "Err: 105, no credit" is refused with
    // "105, no credit" as the response. The word "error" without a colon also refuses, with the
    // whole answer kept, unless the answer holds the empty element "<ERROR />", which reports no
    // error.
    if (upper.contains(u"ERR:"))
        response = TextAfter(response, u"Err:");
    else if (upper.contains(u"ERROR:"))
        response = TextAfter(response, u"Error:");
    else if (!upper.contains(u"ERROR") || upper.contains(u"<ERROR />"))
        return SmsPostResult::Accepted;
    return SmsPostResult::Refused;
}

// The response is filled on each path: with the connection or status error when the post fails,
// otherwise with the gateway's answer or the error text cut out of it.
SmsPostResult PostSMSToURL(const SmsPost& post, QString& response)
{
    const char* tag = "PostSMSToURL";
    AddToDebugLog(tag, "Start");
    response.clear();
    AddToDebugLog(tag, "Params: %s", MaskedPostParameters(post.Parameters).join("\r\n"));

    QStringList fields;
    for (const QString& line : post.Parameters) {
        // A line without "=" gets an empty value and is posted as its name followed by "=". Names
        // are posted as written, so the template must hold them in a form-ready spelling.
        auto [name, value] = SplitParameter(line);
        if (name.isEmpty())
            continue;
        AddToDebugLog(tag, "Param: %s", MaskedPostParameters({line}).value(0));
        // The placeholders are replaced before encoding, which would turn their "%" into "%25".
        // Numbers joined by "," are sent with "%2C" between them.
        if (value.compare(kRecipientField, Qt::CaseInsensitive) == 0)
            value = post.Recipients;
        else if (value.compare(kTextField, Qt::CaseInsensitive) == 0)
            value = TrimLineBreaks(post.Text);
        else if (value.compare(kSenderField, Qt::CaseInsensitive) == 0)
            value = post.Sender;
        fields << name + u'=' + SmsUrlEncode(value);
    }

    AddToDebugLog(tag, "Posting to: %s", MaskedPostUrl(post.Url));
    QString url = post.Url;
    // Removing trailing question marks and spaces first means that an address ending in "?" and
    // one without it both end in exactly one.
    while (!url.isEmpty() && (url.back().isSpace() || url.back() == u'?'))
        url.chop(1);
    // A query of the gateway's own stays as it is: a "?" after it would become part of its last value.
    if (!url.contains(u'?'))
        url += u'?';
    const HttpReply reply = HttpPost({.Url = QUrl(url.trimmed()), .Body = fields.join(u'&').toUtf8()});
    if (!reply.Ok) {
        response = reply.Error;
        AddToDebugLog(tag, "ERROR: %s", response);
        return SmsPostResult::Failed;
    }
    const SmsPostResult result = ReadSmsGatewayAnswer(reply.Body, response);
    if (result != SmsPostResult::Accepted)
        AddToDebugLog(tag, "ERROR: %s", response);
    // A failed post has already returned, so this line shows either "OK" or the number of Refused,
    // 7.
    AddToDebugLog(tag, "End: %s",
                  result == SmsPostResult::Accepted ? QStringLiteral("OK") : QString::number(static_cast<int>(result)));
    return result;
}
