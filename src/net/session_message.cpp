#include "net/session_message.h"

#include "foundation/email_address.h"
#include "foundation/errors.h"
#include "net/email_text.h"
#include "net/mime_encoding.h"
#include "platform/clock.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {
constexpr qsizetype kLongestLine = 1021;

/// A header line of an address list: one entry a line, a comma inside quotes kept with its entry.
QByteArray AddressLines(const QString& name, const QString& list)
{
    const QStringList entries = SplitAddressCommaText(list);
    return (name + ": " + entries.join(",\r\n\t")).toUtf8() + "\r\n";
}

QString GmtDate()
{
    static const char* const kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDateTime utc = Now().ToQDateTime().toUTC();
    const QDate date = utc.date();
    const QTime time = utc.time();
    return QString::asprintf("%s, %d %s %4d %02d:%02d:%02d GMT", kDays[date.dayOfWeek() - 1], date.day(),
                             kMonths[date.month() - 1], date.year(), time.hour(), time.minute(), time.second());
}

QString ReadReceiptId()
{
    auto* random = QRandomGenerator::global();
    QString id;
    for (int i = 0; i < 12; ++i)
        id += QChar('a' + random->bounded(26));
    id += '$';
    for (int i = 0; i < 14; ++i)
        id += QString::number(random->bounded(13));
    const QString user = qEnvironmentVariable("USER");
    return id + '$' + (user.isEmpty() ? "Unknown" : user);
}

QString AttachmentType(const QString& fileName)
{
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (extension == "htm" || extension == "html")
        return "text/html";
    if (extension == "gif" || extension == "bmp")
        return "image/" + extension;
    if (extension == "jpg" || extension == "jpeg")
        return "image/jpeg";
    if (extension == "txt")
        return "text/plain";
    return "application/octet-stream";
}
}  // namespace

int ClientPriority(TPriorityType priority)
{
    switch (priority) {
    case TPriorityType::ptHigh: return 2;
    case TPriorityType::ptLow: return 4;
    case TPriorityType::ptNormal: break;
    }
    return 3;
}

QStringList WrapLongLines(const QStringList& lines)
{
    // The tail goes on lines of its own: put in front of the next line it would change that line.
    QStringList wrapped;
    wrapped.reserve(lines.size());
    for (const QString& line : lines) {
        for (qsizetype at = 0; at + kLongestLine < line.size(); at += kLongestLine)
            wrapped.append(line.mid(at, kLongestLine));
        wrapped.append(line.size() > kLongestLine ? line.mid((line.size() - 1) / kLongestLine * kLongestLine) : line);
    }
    return wrapped;
}

QByteArray ComposeSessionMessage(const SessionMessage& message)
{
    QByteArray out;
    const auto line = [&](const QString& name, const QString& value, bool always = false) {
        if (always || !value.isEmpty())
            out += (name + ": " + OneLine(value)).toUtf8() + "\r\n";
    };
    line("Reply-To", message.ReplyTo);
    line("Return-Path", message.ReturnPath);
    line("From", message.From);
    if (!message.To.isEmpty())
        out += AddressLines("To", OneLine(message.To));
    if (!message.Cc.isEmpty())
        out += AddressLines("Cc", OneLine(message.Cc));
    line("Subject", message.Subject, true);
    line("Sender", message.Sender.isEmpty() ? message.From : message.Sender);
    out += "Mime-Version: 1.0\r\n";
    line("Date", GmtDate(), true);
    if (message.RequestReadReceipt) {
        line("Message-ID", '<' + ReadReceiptId() + '>');
        line("Disposition-Notification-To", message.From);
    }

    const QString textType = (message.Html ? "text/html" : "text/plain") + CharsetClause(message.Charset);
    const bool attached = message.MultiPartHeader.isEmpty() && !message.Attachments.isEmpty();
    const QString boundary = "= Multipart Boundary " + Now().ToQDateTime().toString("MMddyyhhmm");
    if (!message.MultiPartHeader.isEmpty()) {
        // The composer's header may span lines of its own; it is written as it was given.
        const QString header = message.MultiPartHeader.trimmed();
        out += (header.startsWith("Content-Type:", Qt::CaseInsensitive) ? header : "Content-Type: " + header).toUtf8();
        out += "\r\nX-AntiAbuse: \r\n";
    } else if (attached) {
        out += "Content-Type: multipart/mixed;\r\n\tboundary=\"" + boundary.toUtf8() + "\"\r\n";
    } else {
        line("Content-Type", textType);
    }
    if (message.Priority > 0) {
        line("X-Priority", QString::number(message.Priority));
        line("Priority", message.Priority <= 2 ? "urgent" : message.Priority == 3 ? "Normal" : "non-urgent");
    }
    if (!message.ExtraHeader.trimmed().isEmpty()) {
        QString extra = message.ExtraHeader;
        while (extra.endsWith('\n') || extra.endsWith('\r'))
            extra.chop(1);
        out += extra.replace("\r\n", "\n").replace('\n', "\r\n").toUtf8() + "\r\n";
    }
    if (!message.XMailer.isEmpty()) {
        line("X-Mailer", message.XMailer);
        if (message.XMailer.contains("OUTLOOK", Qt::CaseInsensitive))
            out += "X-MimeOLE: Produced By Microsoft MimeOLE V6.00.2800.1409\r\n";
    }
    out += "\r\n";

    const QByteArray text = message.Lines.join("\r\n").toUtf8() + "\r\n";
    if (!attached)
        return out + text;
    out += "This is a multipart MIME message.\r\n\r\n--" + boundary.toUtf8() + "\r\n";
    out += "Content-Type: " + textType.toUtf8() + "\r\nContent-Transfer-Encoding: 7bit\r\n\r\n" + text;
    for (const QString& fileName : message.Attachments) {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw EError("File not found '" + fileName + "'");
        const QByteArray name = EncodedWord(OneLine(QFileInfo(fileName).fileName()), "utf-8").toUtf8();
        out += "\r\n--" + boundary.toUtf8() + "\r\n";
        out += "Content-Type: " + AttachmentType(fileName).toUtf8() + ";\r\n\tname=\"" + name + "\"\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        out += "Content-Disposition: attachment;\r\n\tfilename=\"" + name + "\"\r\n\r\n";
        out += Base64Lines(file.readAll());
    }
    return out + "\r\n--" + boundary.toUtf8() + "--\r\n";
}
