/*
 * Turns text and bytes into the forms that mail headers and bodies carry, and reads
 * transfer-encoded content back. On the way out EncodeText comes first: it gives the bytes of a
 * character set, which Base64Lines, QuotedPrintable or EncodedWord make fit for transport.
 * DecodeTransfer goes the other way and picks a decoder by the name of the encoding. Two further
 * functions map file names to MIME types and types to extensions. No function depends on an
 * earlier call.
 */
#include "net/mime_encoding.h"

#include "foundation/errors.h"

#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>

#include <iconv.h>

QByteArray EncodeText(const QString& text, const QString& charset)
{
    const QString name = charset.trimmed().toLower();
    if (name.isEmpty() || name == "utf-8" || name == "utf8" || name == "-")
        return text.toUtf8();
    // These sets match the first code points of Unicode, so a comparison with the limit replaces a
    // converter. It works on UTF-16 units: a character stored as a surrogate pair gives two "?".
    if (name == "us-ascii" || name == "iso-8859-1" || name == "latin1") {
        QByteArray bytes;
        bytes.reserve(text.size());
        const ushort limit = name == "us-ascii" ? 0x7f : 0xff;
        for (const QChar c : text)
            bytes += c.unicode() <= limit ? static_cast<char>(c.unicode()) : '?';
        return bytes;
    }
    iconv_t converter = iconv_open(name.toLatin1().constData(), "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return text.toUtf8();
    QByteArray in = text.toUtf8();
    QByteArray out;
    char buffer[4096];
    char* input = in.data();
    size_t inputLeft = in.size();
    while (inputLeft > 0) {
        char* output = buffer;
        size_t outputLeft = sizeof buffer;
        // Moves input and inputLeft past what it converted, even when it stops early. E2BIG only
        // means that the buffer is full: its bytes are saved and the loop goes on from there.
        const size_t done = iconv(converter, &input, &inputLeft, &output, &outputLeft);
        out.append(buffer, output - buffer);
        if (done == static_cast<size_t>(-1) && errno != E2BIG) {
            // A character the set lacks, or broken input: one "?" for the whole character.
            out += '?';
            ++input;
            --inputLeft;
            // Bytes of the form 10xxxxxx continue a UTF-8 character. Skipping them with the first
            // byte makes the three bytes E2 82 AC one "?", and the next round starts at a whole
            // character.
            while (inputLeft > 0 && (static_cast<unsigned char>(*input) & 0xC0) == 0x80) {
                ++input;
                --inputLeft;
            }
        }
    }
    char* output = buffer;
    size_t outputLeft = sizeof buffer;
    // Without input, iconv writes what returns a stateful set such as ISO-2022-JP to its initial
    // state. Without this call such text could end in the middle of a shift.
    iconv(converter, nullptr, nullptr, &output, &outputLeft);
    out.append(buffer, output - buffer);
    iconv_close(converter);
    return out;
}

QByteArray Base64Lines(const QByteArray& data)
{
    // 57 bytes make 76 characters. As a multiple of 3 it leaves no "=" padding inside the content,
    // only at its end: 60 bytes give a line of 76 characters and one of 4. Empty data gives no
    // line at all.
    constexpr qsizetype kBytesPerLine = 57;
    QByteArray out;
    out.reserve(data.size() * 4 / 3 + data.size() / kBytesPerLine * 2 + 4);
    for (qsizetype at = 0; at < data.size(); at += kBytesPerLine) {
        out += data.mid(at, kBytesPerLine).toBase64();
        out += "\r\n";
    }
    return out;
}

QByteArray QuotedPrintable(const QByteArray& data)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(data.size() + data.size() / 8);
    int count = 0;
    for (const char c : data) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 128 || c == '=') {
            out += '=';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
            count += 3;
        } else {
            out += c;
            // A CR starts the count again, so the LF after it counts as the first character of the
            // new line.
            count = c == '\r' ? 0 : count + 1;
        }
        // Checked after a whole byte is written, so "=XX" is never torn apart. The longest case is
        // 71 characters plus one "=XX", 74, and with the "=" of the soft break 75, within the 76
        // that the standard allows.
        if (count > 71) {
            out += "=\r\n";
            count = 0;
        }
    }
    return out;
}

QString EncodedWord(const QString& text, const QString& charset)
{
    const QByteArray bytes = EncodeText(text, charset);
    // Tests the bytes in the target character set, not the Unicode text, since those are what the
    // word would carry.
    const bool needed = std::any_of(bytes.begin(), bytes.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 128 || byte < 32 || c == '"' || c == '\\';
    });
    if (!needed)
        return text;
    static constexpr char kHex[] = "0123456789ABCDEF";
    QByteArray word = "=?" + charset.toLatin1() + "?Q?";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // "?" too: left as it is, it would end the word early.
        if (byte >= 128 || byte < 33 || c == '=' || c == '"' || c == '_' || c == '?') {
            word += '=';
            word += kHex[byte >> 4];
            word += kHex[byte & 15];
        } else {
            word += c;
        }
    }
    return QString::fromLatin1(word + "?=");
}

namespace {
QByteArray DecodeQuotedPrintable(const QByteArray& data)
{
    QByteArray out;
    out.reserve(data.size());
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (data[i] != '=') {
            out += data[i];
            continue;
        }
        if (i + 1 < data.size() && (data[i + 1] == '\r' || data[i + 1] == '\n')) {
            // Skips a soft line break, which is not part of the content: "=" CR LF as well as "="
            // with a single CR or LF. The loop itself steps over the "=".
            i += data[i + 1] == '\r' && i + 2 < data.size() && data[i + 2] == '\n' ? 2 : 1;
            continue;
        }
        bool ok = false;
        const int byte = data.mid(i + 1, 2).toInt(&ok, 16);
        // Both digits must be there. "=3D" gives "=", while "=ZZ" or a "=4" at the very end is
        // kept as text, so malformed input loses nothing.
        if (ok && i + 2 < data.size()) {
            out += static_cast<char>(byte);
            i += 2;
        } else {
            out += '=';
        }
    }
    return out;
}

QByteArray DecodeUucode(const QByteArray& data)
{
    QByteArray out;
    for (QByteArray line : data.split('\n')) {
        // Trimming removes the CR, but also trailing blanks, which are digits of value 0; the
        // group below puts zeros in their place.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith("begin ") || line == "end")
            continue;
        const auto value = [](char c) {
            if (c == ' ' || c == '`')
                return 0;
            if (c < '!' || c > '_')
                throw EError("UUCODE message format error");
            return c - ' ';
        };
        // The first character tells how many bytes the line holds, and each four after it carry
        // three bytes. In "#0V%T" the "#" means 3, and the digits 16, 54, 5 and 52 give 43 61 74
        // in hex, "Cat".
        const int length = value(line[0]);
        QByteArray bytes;
        for (qsizetype at = 1; at < line.size() && bytes.size() < length; at += 4) {
            int group = 0;
            for (int k = 0; k < 4; ++k)
                group = group << 6 | (at + k < line.size() ? value(line[at + k]) : 0);
            bytes += static_cast<char>(group >> 16);
            bytes += static_cast<char>(group >> 8 & 0xff);
            bytes += static_cast<char>(group & 0xff);
        }
        // Cuts the bytes that only fill up the last group. A line with length 0 adds nothing.
        out += bytes.left(length);
    }
    return out;
}
}  // namespace

QByteArray DecodeTransfer(const QString& encoding, const QByteArray& data)
{
    const QString name = encoding.trimmed().toLower();
    if (name == "quoted-printable")
        return DecodeQuotedPrintable(data);
    if (name == "base64")
        return QByteArray::fromBase64(data);
    if (name == "uucode" || name == "x-uuencode")
        return DecodeUucode(data);
    // "7bit" is copied like everything else: read as quoted-printable it would turn "id=42" into other bytes.
    return data;
}

QString ContentTypeOfFile(const QString& fileName)
{
    static const QHash<QString, QString> kKnown{
        {"bmp", "image/bmp"},
        {"css", "text/css"},
        {"csv", "text/csv"},
        {"gif", "image/gif"},
        {"htm", "text/html"},
        {"html", "text/html"},
        {"ico", "image/vnd.microsoft.icon"},
        {"jp2", "image/jp2"},
        {"jpe", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"jpg", "image/jpeg"},
        {"jpm", "image/jpm"},
        {"jpx", "image/jpx"},
        {"pdf", "application/pdf"},
        {"png", "image/png"},
        {"rtf", "text/rtf"},
        {"rtx", "text/rtf"},
        {"sgml", "application/sgml"},
        {"svg", "image/svg+xml"},
        {"targa", "image/targa"},
        {"tga", "image/targa"},
        {"text", "text/plain"},
        {"txt", "text/plain"},
        {"tfx", "image/tiff-fx"},
        {"tif", "image/tiff"},
        {"tiff", "image/tiff"},
        {"vcard", "text/x-vcard"},
        {"vcf", "text/x-vcard"},
        {"wbmp", "image/vnd.wap.wbmp"},
        {"xhtm", "application/xhtml+xml"},
        {"xml", "text/xml"},
    };
    const QString extension = QFileInfo(fileName).suffix().toLower();
    // The table goes before the system's database, so these extensions give the same type on every
    // machine. Only the part after the last dot counts, in any case: "a.b.PDF" is looked up as
    // "pdf".
    if (const auto known = kKnown.constFind(extension); known != kKnown.constEnd())
        return *known;
    if (!extension.isEmpty()) {
        // Matches by the name alone, so the file is not opened and need not exist.
        const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
        if (type.isValid() && !type.isDefault())
            return type.name();
    }
    return "application/octet-stream";
}

QString ExtensionOfContentType(const QString& contentType)
{
    const QMimeType type = QMimeDatabase().mimeTypeForName(contentType.trimmed());
    // An unknown type, or one without a preferred extension, gives an empty string, which callers
    // can append as it is.
    return type.isValid() && !type.preferredSuffix().isEmpty() ? '.' + type.preferredSuffix() : QString();
}

QString OneLine(QString value)
{
    // Replaces character by character, so CR LF becomes two blanks and the length stays the same.
    return value.replace('\r', ' ').replace('\n', ' ');
}
