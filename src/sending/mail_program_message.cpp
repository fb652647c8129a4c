#include "sending/mail_program_message.h"

#include "foundation/errors.h"
#include "foundation/format.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QUrl>

namespace {

/// Bytes of UTF-8 in one encoded word: 60 characters of base64, so that a word stays under 75 characters.
constexpr qsizetype kEncodedWordBytes = 45;
/// Longer plain header text is encoded too, so that folding can keep its lines short.
constexpr qsizetype kLongestPlainHeader = 900;
constexpr qsizetype kLongestPlainLine = 998;

QString WithoutLineBreaks(const QString& text)
{
    QString result = text;
    for (QChar& character : result)
        if (character == u'\r' || character == u'\n')
            character = u' ';
    return result;
}

bool IsPlainHeaderText(const QString& text)
{
    if (text.size() > kLongestPlainHeader || text.contains(u"=?"))
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
}

/// Base64 encoded words of at most kEncodedWordBytes each, never splitting a character, joined by folding.
QByteArray EncodedWords(const QString& text)
{
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype index = 0; index < text.size();) {
        const qsizetype length = text[index].isHighSurrogate() && index + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(index, length).toUtf8();
        if (chunk.size() + bytes.size() > kEncodedWordBytes) {
            words.append("=?utf-8?B?" + chunk.toBase64() + "?=");
            chunk.clear();
        }
        chunk += bytes;
        index += length;
    }
    if (!chunk.isEmpty())
        words.append("=?utf-8?B?" + chunk.toBase64() + "?=");
    return words.join("\n ");
}

bool NeedsQuoting(const QString& name)
{
    static constexpr QStringView specials = u"()<>[]:;@\\,.\"";
    return std::any_of(name.begin(), name.end(), [](QChar c) { return specials.contains(c); });
}

QByteArray QuotedName(const QString& name)
{
    QByteArray result = "\"";
    for (const QChar c : name) {
        if (c == u'"' || c == u'\\')
            result += '\\';
        result += c.toLatin1();
    }
    return result + '"';
}

QByteArray MailboxList(const QList<MailParty>& parties)
{
    QList<QByteArray> mailboxes;
    for (const MailParty& party : parties)
        mailboxes.append(FormatMailbox(party));
    return mailboxes.join(",\n ");
}

QString NormalisedLineBreaks(const QString& text)
{
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(u'\r', u'\n');
    return result;
}

bool IsSevenBitText(const QByteArray& bytes)
{
    qsizetype lineLength = 0;
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        if (value == '\n') {
            lineLength = 0;
            continue;
        }
        if (value >= 0x80 || value == 0 || ++lineLength > kLongestPlainLine)
            return false;
    }
    return true;
}

QByteArray TextPart(const QString& body)
{
    const QByteArray bytes = NormalisedLineBreaks(body).toUtf8();
    if (IsSevenBitText(bytes))
        return "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: 7bit\n\n" + bytes;
    return "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n" +
           EncodeQuotedPrintable(bytes);
}

QByteArray Base64Lines(const QByteArray& bytes)
{
    const QByteArray encoded = bytes.toBase64();
    QByteArray result;
    for (qsizetype start = 0; start < encoded.size(); start += 76)
        result += encoded.mid(start, 76) + '\n';
    return result;
}

/// The name parameters of an attachment: plain when they can be, else encoded (RFC 2231 for the file name, an
/// encoded word for the older name parameter).
QByteArray FileNameParameters(const QString& fileName, QByteArray& nameParameter)
{
    const bool plain = IsPlainHeaderText(fileName) && !fileName.contains(u'"') && !fileName.contains(u'\\');
    if (plain) {
        nameParameter = "name=\"" + fileName.toLatin1() + '"';
        return "filename=\"" + fileName.toLatin1() + '"';
    }
    nameParameter = "name=\"" + EncodedWords(fileName) + '"';
    return "filename*=utf-8''" + QUrl::toPercentEncoding(fileName);
}

QByteArray AttachmentPart(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EError(Format("The attachment %s cannot be read", path));
    const QString fileName = WithoutLineBreaks(QFileInfo(path).fileName());
    QByteArray nameParameter;
    const QByteArray fileNameParameter = FileNameParameters(fileName, nameParameter);
    const QByteArray type = QMimeDatabase().mimeTypeForFile(path).name().toLatin1();
    return "Content-Type: " + type + ";\n " + nameParameter + "\nContent-Transfer-Encoding: base64\n" +
           "Content-Disposition: attachment;\n " + fileNameParameter + "\n\n" + Base64Lines(file.readAll());
}

QByteArray NewBoundary()
{
    QByteArray random(12, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(random.data()), 3);
    // "=_" never occurs in quoted-printable or base64 text.
    return "=_part_" + random.toHex();
}

}  // namespace

QByteArray EncodeHeaderText(const QString& text)
{
    const QString value = WithoutLineBreaks(text);
    return IsPlainHeaderText(value) ? value.toLatin1() : EncodedWords(value);
}

QByteArray FormatMailbox(const MailParty& party)
{
    const QString name = WithoutLineBreaks(party.Name).trimmed();
    const QByteArray address = WithoutLineBreaks(party.Address).trimmed().toUtf8();
    if (name.isEmpty())
        return address;
    if (!IsPlainHeaderText(name))
        return EncodedWords(name) + " <" + address + '>';
    return (NeedsQuoting(name) ? QuotedName(name) : name.toLatin1()) + " <" + address + '>';
}

QByteArray EncodeQuotedPrintable(const QByteArray& bytes)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    QByteArray result;
    result.reserve(bytes.size() * 3 / 2);
    qsizetype column = 0;
    const auto append = [&](const QByteArray& piece) {
        // A soft break keeps each line at 76 characters at most, the "=" at its end included.
        if (column + piece.size() > 75) {
            result += "=\n";
            column = 0;
        }
        result += piece;
        column += piece.size();
    };
    for (qsizetype index = 0; index < bytes.size(); ++index) {
        const auto byte = static_cast<unsigned char>(bytes[index]);
        if (byte == '\n') {
            result += '\n';
            column = 0;
            continue;
        }
        const bool lineEnds = index + 1 == bytes.size() || bytes[index + 1] == '\n';
        const bool literal = (byte >= 33 && byte <= 126 && byte != '=') || ((byte == ' ' || byte == '\t') && !lineEnds);
        if (literal)
            append(QByteArray(1, static_cast<char>(byte)));
        else
            append(QByteArray("=") + hex[byte >> 4] + hex[byte & 15]);
    }
    return result;
}

QByteArray ComposeMailProgramMessage(const MailProgramMessage& message)
{
    QByteArray head;
    if (!message.From.Address.trimmed().isEmpty())
        head += "From: " + FormatMailbox(message.From) + '\n';
    if (!message.To.isEmpty())
        head += "To: " + MailboxList(message.To) + '\n';
    if (!message.Cc.isEmpty())
        head += "Cc: " + MailboxList(message.Cc) + '\n';
    head += "Subject: " + EncodeHeaderText(message.Subject) + '\n';
    head += "Date: " + message.Date.ToQDateTime().toString(Qt::RFC2822Date).toLatin1() + '\n';
    head += "MIME-Version: 1.0\n";

    if (message.Attachments.isEmpty())
        return head + TextPart(message.Body);

    QByteArray parts;
    const QByteArray boundary = NewBoundary();
    parts += "--" + boundary + '\n' + TextPart(message.Body) + '\n';
    for (const QString& path : message.Attachments)
        parts += "--" + boundary + '\n' + AttachmentPart(path);
    parts += "--" + boundary + "--\n";
    return head + "Content-Type: multipart/mixed;\n boundary=\"" + boundary + "\"\n\n" + parts;
}
