/*
 * Turns an Outlook message file, a compound file of storages and streams, into a SavedMessage.
 * ReadSavedMessageFile opens one reader and lays a PropertyStorage over the top level and over
 * each recipient and attachment storage. Variable-length values come from a stream each,
 * fixed-size ones from a table loaded at construction. The code page found at the top level has to
 * be handed to the other storages before their text is read. A message attached inside is rebuilt
 * as a separate file and returned as bytes.
 */
#include "mailstore/saved_message_file.h"

#include "foundation/compound_file_reader.h"
#include "foundation/compound_file_writer.h"
#include "foundation/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtEndian>

#include <map>

namespace {

// Property types: the low 16 bits of a property tag, whose high 16 bits are the property number.
constexpr quint16 kUnicode = 0x001F;
constexpr quint16 kString8 = 0x001E;
constexpr quint16 kBinary = 0x0102;
constexpr quint16 kLong = 0x0003;
constexpr quint16 kSystemTime = 0x0040;

// Property numbers.
constexpr quint16 kImportance = 0x0017;
constexpr quint16 kSubject = 0x0037;
constexpr quint16 kClientSubmitTime = 0x0039;
constexpr quint16 kSentRepresentingEmail = 0x0065;
constexpr quint16 kTransportHeaders = 0x007D;
constexpr quint16 kRecipientType = 0x0C15;
constexpr quint16 kSenderName = 0x0C1A;
constexpr quint16 kSenderEmail = 0x0C1F;
constexpr quint16 kDeliveryTime = 0x0E06;
constexpr quint16 kBody = 0x1000;
constexpr quint16 kHtml = 0x1013;
constexpr quint16 kDisplayName = 0x3001;
constexpr quint16 kEmailAddress = 0x3003;
constexpr quint16 kAttachFileName = 0x3704;
constexpr quint16 kAttachMethod = 0x3705;
constexpr quint16 kAttachLongFileName = 0x3707;
constexpr quint16 kAttachData = 0x3701;
constexpr quint16 kAttachMimeTag = 0x370E;
constexpr quint16 kAttachContentId = 0x3712;
constexpr quint16 kSmtpAddress = 0x39FE;
constexpr quint16 kInternetCodePage = 0x3FDE;
constexpr quint16 kSenderSmtpAddress = 0x5D01;

constexpr int kAttachEmbeddedMessage = 5;
constexpr int kCodePageUtf8 = 65001;

/// One storage of the file: the message itself, a recipient or an attachment.
class PropertyStorage {
public:
    // The prefix is empty for the top level and otherwise ends in '/', as stream names are
    // appended to it directly. The header size is what precedes the first entry of the property
    // table: 32 bytes at the top level, 8 for a recipient or an attachment.
    PropertyStorage(const CompoundFileReader& reader, QString prefix, int headerSize)
        : m_reader(reader), m_prefix(std::move(prefix))
    {
        ReadFixed(headerSize);
    }

    // Looks for a stream only, so a fixed-size property such as the importance is not found this
    // way; Long and Fixed serve those.
    bool Has(quint16 id, quint16 type) const { return m_reader.HasStream(Name(id, type)); }

    // A missing stream and an empty one both give an empty array; Has tells them apart.
    QByteArray Bytes(quint16 id, quint16 type = kBinary) const
    {
        const QString name = Name(id, type);
        if (!m_reader.HasStream(name))
            return {};
        const auto stream = m_reader.Stream(name);
        return stream->Read(0, stream->Size());
    }

    /// The text in either form; 8-bit text is in the message's code page.
    QString Text(quint16 id) const
    {
        if (Has(id, kUnicode)) {
            QByteArray bytes = Bytes(id, kUnicode);
            // Clearing the lowest bit drops an odd last byte, so 7 bytes are read as 3 UTF-16
            // units.
            bytes.truncate(bytes.size() & ~qsizetype(1));
            QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
            return Trimmed(text);
        }
        return Trimmed(Decode(Bytes(id, kString8), m_codePage));
    }

    std::optional<qint32> Long(quint16 id) const
    {
        // The key is the full tag: number 0x0017 with type 0x0003 is looked up as 0x00170003. A
        // property stored under another type is therefore not found.
        const auto found = m_fixed.find((quint32(id) << 16) | kLong);
        if (found == m_fixed.end())
            return std::nullopt;
        // The value fills the low four of the eight bytes; narrowing discards the rest and keeps
        // the sign, so 0xFFFFFFFF gives -1.
        return qint32(quint32(found->second));
    }

    std::optional<quint64> Fixed(quint16 id, quint16 type) const
    {
        const auto found = m_fixed.find((quint32(id) << 16) | type);
        if (found == m_fixed.end())
            return std::nullopt;
        return found->second;
    }

    // Affects only 8-bit text read afterwards; until it is called the page is 0, which Decode
    // treats as UTF-8.
    void SetCodePage(int codePage) { m_codePage = codePage; }
    int CodePage() const { return m_codePage; }

    static QString Decode(const QByteArray& bytes, int codePage)
    {
        if (bytes.isEmpty())
            return {};
        if (codePage == kCodePageUtf8 || codePage == 0)
            return QString::fromUtf8(bytes);
        // Code page 1252 becomes "windows-1252". A page the decoder does not know falls back to
        // Latin-1, which maps each byte to one character and so cannot fail.
        QStringDecoder decoder(QStringLiteral("windows-%1").arg(codePage).toLatin1().constData());
        if (!decoder.isValid())
            return QString::fromLatin1(bytes);
        return decoder.decode(bytes);
    }

private:
    QString Name(quint16 id, quint16 type) const
    {
        // Number 0x0037 with type 0x001F gives "__SUBSTG1.0_0037001F" after the prefix. Padding to
        // four digits keeps number and type in their places; the upper-casing covers the whole
        // stream name but not the prefix.
        return m_prefix + QStringLiteral("__substg1.0_%1%2")
                              .arg(id, 4, 16, QLatin1Char('0'))
                              .arg(type, 4, 16, QLatin1Char('0'))
                              .toUpper();
    }

    /// Text properties may end in a zero character.
    static QString Trimmed(QString text)
    {
        while (text.endsWith(QChar(0)))
            text.chop(1);
        return text;
    }

    void ReadFixed(int headerSize)
    {
        const QString name = m_prefix + "__properties_version1.0";
        if (!m_reader.HasStream(name))
            return;
        const auto stream = m_reader.Stream(name);
        const QByteArray bytes = stream->Read(0, stream->Size());
        // Entries of 16 bytes: the tag, flags and eight bytes of value, after the header.
        for (qsizetype at = headerSize; at + 16 <= bytes.size(); at += 16) {
            // The loop condition leaves out an incomplete entry at the end: with a 32-byte header
            // and 70 bytes in all, entries at 32 and 48 are read and the last 6 bytes ignored.
            const quint32 tag = qFromLittleEndian<quint32>(bytes.constData() + at);
            m_fixed[tag] = qFromLittleEndian<quint64>(bytes.constData() + at + 8);
        }
    }

    // Held by reference, so the reader must outlive this object.
    const CompoundFileReader& m_reader;
    QString m_prefix;
    int m_codePage = 0;
    std::map<quint32, quint64> m_fixed;
};

/// A file time (100 ns since 1601, UTC) in local time; zero for none.
DateTime FromFileTime(std::optional<quint64> fileTime)
{
    constexpr qint64 kEpochDifference = 11'644'473'600'000;  // ms from 1601 to 1970
    if (!fileTime || *fileTime == 0 || *fileTime > quint64(0x7FFFFFFFFFFFFFFF))
        return {};
    // 10,000 units of 100 ns make a millisecond. A file time of 116,444,736,000,000,000 becomes
    // 11,644,473,600,000 ms, less the difference 0, the start of 1970; earlier times come out
    // negative and are still valid.
    const qint64 msecs = qint64(*fileTime / 10'000) - kEpochDifference;
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc());
    return moment.isValid() ? DateTime(moment.toLocalTime()) : DateTime();
}

/// The storages below the root whose names begin so, in their number's order.
QStringList Storages(const CompoundFileReader& reader, const QString& kind)
{
    QStringList found;
    for (const QString& path : reader.StreamPaths()) {
        const QString storage = path.section(u'/', 0, 0);
        // A storage shows up once for each stream in it, hence the check for duplicates. Only the
        // first part of the path is compared, so recipients of an attached message, which lie
        // below an attachment storage, are not taken for recipients of this one.
        if (path.contains(u'/') && storage.startsWith(kind, Qt::CaseInsensitive) && !found.contains(storage))
            found << storage;
    }
    // The numbers in these names are hexadecimal with a fixed width, so text order is number
    // order.
    found.sort(Qt::CaseInsensitive);
    return found;
}

/// A message attached inside the file, as a message file of its own: the streams of its storage at the top of a new
/// file, its fixed-size properties with the longer header of a top-level message. Empty when it cannot be written.
QByteArray EmbeddedMessageFile(const CompoundFileReader& reader, const QString& storage)
{
    // The folder and the file in it are deleted when this object goes out of scope, on the early
    // returns too.
    QTemporaryDir folder;
    if (!folder.isValid())
        return {};
    const QString file = folder.filePath("embedded.msg");
    CompoundFileWriter writer;
    if (!writer.Open(file))
        return {};
    for (const QString& path : reader.StreamPaths()) {
        if (!path.startsWith(storage, Qt::CaseInsensitive))
            continue;
        // The storage argument ends in '/', so what remains is the path relative to the attached
        // message, with its own recipients and attachments still in their storages.
        const QString name = path.mid(storage.size());
        const auto stream = reader.Stream(path);
        QByteArray bytes = stream->Read(0, stream->Size());
        // Eight zero bytes after the 24-byte header move the first entry to offset 32, where a
        // top-level reader expects it. The relative name must match in full, so the property
        // tables of nested recipients and attachments keep their 8-byte headers.
        if (name.compare(u"__properties_version1.0", Qt::CaseInsensitive) == 0 && bytes.size() >= 24)
            bytes.insert(24, QByteArray(8, '\0'));
        if (!writer.BeginStream(name) || !writer.Write(bytes))
            return {};
    }
    // The file has to be closed before it is read back below.
    if (!writer.Close())
        return {};
    QFile written(file);
    return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
}

MailRecipientType RecipientType(std::optional<qint32> type)
{
    // The low bits are the type; higher bits flag a resent or a responsible recipient.
    switch (type.value_or(1) & 0xF) {
    // Masking turns 0x10000001 into 1, To, and 0x80000002 into 2, Cc. A missing type or an
    // unlisted one counts as To.
    case 2: return MailRecipientType::Cc;
    case 3: return MailRecipientType::Bcc;
    default: return MailRecipientType::To;
    }
}

}  // namespace

bool IsSavedMessageData(const QByteArray& firstBytes)
{
    // The signature is that of compound files in general, so other documents in that format pass
    // as well; fewer than eight bytes never do.
    return firstBytes.startsWith(QByteArray(kCompoundFileSignature, 8));
}

SavedMessage ReadSavedMessageFile(const QString& fileName)
{
    const CompoundFileReader reader(fileName);
    // The top-level header is 32 bytes in a message file, 24 in a message attached inside one.
    PropertyStorage top(reader, {}, 32);
    // Has to come before the first Text call, as 8-bit strings are decoded with this page.
    top.SetCodePage(top.Long(kInternetCodePage).value_or(0));

    SavedMessage message;
    message.Subject = top.Text(kSubject);
    message.SenderName = top.Text(kSenderName);
    message.SenderEmailAddress = top.Text(kSenderEmail);
    message.SenderSmtpAddress = top.Text(kSenderSmtpAddress);
    message.SentRepresentingEmailAddress = top.Text(kSentRepresentingEmail);
    message.PlainBody = top.Text(kBody);
    // The HTML body may be stored as raw bytes, which need decoding with the code page, or as a
    // text property, which Text handles.
    if (top.Has(kHtml, kBinary))
        message.HtmlBody = PropertyStorage::Decode(top.Bytes(kHtml), top.CodePage());
    else
        message.HtmlBody = top.Text(kHtml);
    message.TransportMessageHeaders = top.Text(kTransportHeaders);
    message.SentOn = FromFileTime(top.Fixed(kClientSubmitTime, kSystemTime));
    // A message without a submit time takes its delivery time; with neither, SentOn stays zero.
    if (message.SentOn.IsZero())
        message.SentOn = FromFileTime(top.Fixed(kDeliveryTime, kSystemTime));
    switch (top.Long(kImportance).value_or(1)) {
    case 0: message.Importance = MailImportance::Low; break;
    case 2: message.Importance = MailImportance::High; break;
    default: break;
    }

    for (const QString& storage : Storages(reader, "__recip_version1.0_#")) {
        PropertyStorage recipient(reader, storage + '/', 8);
        recipient.SetCodePage(top.CodePage());
        // The SMTP address goes first because the general address property can hold another kind,
        // such as an Exchange directory name.
        QString address = recipient.Text(kSmtpAddress);
        if (address.isEmpty())
            address = recipient.Text(kEmailAddress);
        message.Recipients.append(
            {recipient.Text(kDisplayName), address, RecipientType(recipient.Long(kRecipientType))});
    }

    for (const QString& storage : Storages(reader, "__attach_version1.0_#")) {
        PropertyStorage attachment(reader, storage + '/', 8);
        attachment.SetCodePage(top.CodePage());
        SavedMessageAttachment entry;
        // The names are tried from the most to the least exact: long name, short name, display
        // name.
        entry.FileName = attachment.Text(kAttachLongFileName);
        if (entry.FileName.isEmpty())
            entry.FileName = attachment.Text(kAttachFileName);
        if (entry.FileName.isEmpty())
            entry.FileName = attachment.Text(kDisplayName);
        entry.ContentId = attachment.Text(kAttachContentId);
        // "<a@b>" becomes "a@b"; an id with only one of the brackets is left alone.
        if (entry.ContentId.startsWith(u'<') && entry.ContentId.endsWith(u'>'))
            entry.ContentId = entry.ContentId.mid(1, entry.ContentId.size() - 2);
        entry.MimeType = attachment.Text(kAttachMimeTag);
        // A missing method counts as 1, an attachment whose data is held by value.
        entry.EmbeddedMessage = attachment.Long(kAttachMethod).value_or(1) == kAttachEmbeddedMessage;
        if (entry.EmbeddedMessage) {
            // An attached message is a storage, not a stream: the data property 0x3701 with the
            // object type 0x000D. Hence its streams are gathered into a file instead of read with
            // Bytes.
            entry.Data = EmbeddedMessageFile(reader, storage + "/__substg1.0_3701000D/");
            // "Meeting" becomes "Meeting.msg", while a name that already has a suffix is kept.
            if (QFileInfo(entry.FileName).suffix().isEmpty())
                entry.FileName += ".msg";
        } else {
            entry.Data = attachment.Bytes(kAttachData);
        }
        // The entry is added even when its data came out empty, so the attachment's name still
        // reaches the caller.
        message.Attachments.append(entry);
    }
    return message;
}
