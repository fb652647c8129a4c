/*
 * Parses a received message into a flat MimeMessage and takes from it the bodies, the delivery
 * report and the files to save. ReadMimeMessage lets GMime build the tree, and Reader walks it and
 * copies what it needs into Qt values, so the result outlives the library's objects. TextsOf and
 * ReportTextOf work on that result alone and choose by content type and by the Kind that Leaf
 * sets. SaveAttachment writes the bytes of one part to a new file under a cleaned name.
 */
#include "net/mime_message.h"

#include "foundation/file_names.h"
#include "foundation/files.h"
#include "platform/clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gmime/gmime.h>

#include <memory>

namespace {
/// Deeper parts are no mail that anybody wrote; they are left out, and the stack is safe from the rest.
constexpr int kMaxDepth = 64;
/// Bytes of a file name in UTF-8, well below what any file system allows, with room for a number that makes it free.
constexpr qsizetype kMaxNameBytes = 200;

// Gives back one reference. GPointer is therefore for objects that this code owns, such as those
// from the "_new" functions; an object that a getter merely lends must not go into it.
struct GObjectUnref {
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template <class T>
using GPointer = std::unique_ptr<T, GObjectUnref>;

// For strings that the library allocates for the caller, which must go back through g_free and not
// through delete.
struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
using GString = std::unique_ptr<char, GFree>;

// The library returns null for a header or parameter that is absent; here that becomes an empty
// string, so callers need no check of their own.
QString FromUtf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

/// A text that goes into headers and into lists of one entry a line.
QString OneLine(QString text)
{
    // NUL is replaced as well, and each character by one blank, so the length stays the same.
    for (QChar& c : text)
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            c = u' ';
    return text;
}

// Copies the bytes, because the array belongs to the stream and goes away with it.
QByteArray Bytes(GMimeStream* memory)
{
    const GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory));
    return bytes ? QByteArray(reinterpret_cast<const char*>(bytes->data), static_cast<qsizetype>(bytes->len))
                 : QByteArray();
}

/// The parser's choices for mail as it is, not as the standards would have it.
GMimeParserOptions* NewParserOptions()
{
    GMimeParserOptions* options = g_mime_parser_options_new();
    // The order matters. Text in another set is seldom valid UTF-8, so UTF-8 can be tried first,
    // whereas windows-1252 accepts nearly any bytes and would hide it. Decoded uses the same list
    // for text that names no character set.
    static const char* fallback[] = {"UTF-8", "windows-1252", nullptr};
    g_mime_parser_options_set_fallback_charsets(options, fallback);
    g_mime_parser_options_set_rfc2047_compliance_mode(options, GMIME_RFC_COMPLIANCE_LOOSE);
    g_mime_parser_options_set_address_compliance_mode(options, GMIME_RFC_COMPLIANCE_LOOSE);
    g_mime_parser_options_set_parameter_compliance_mode(options, GMIME_RFC_COMPLIANCE_LOOSE);
    g_mime_parser_options_set_allow_addresses_without_domain(options, TRUE);
    // The caller frees the options, and not before the Reader that borrows them is done.
    return options;
}

// Copies one parsed message into a MimeMessage. It holds nothing but the borrowed options, so one
// Reader could read several messages.
class Reader {
public:
    explicit Reader(GMimeParserOptions* options) : m_options(options) {}

    MimeMessage Read(GMimeMessage* message) const
    {
        MimeMessage result;
        GMimeObject* object = GMIME_OBJECT(message);
        result.Subject = OneLine(FromUtf8(g_mime_message_get_subject(message)));
        // Without a date header the Date keeps its default. The moment is converted to this
        // machine's time zone: 10:00 +0000 becomes 12:00 where the clock is two hours ahead. Only
        // the converted copy is released, since the other belongs to the message.
        if (GDateTime* date = g_mime_message_get_date(message)) {
            GDateTime* local = g_date_time_to_local(date);
            result.Date =
                DateTime(g_date_time_get_year(local), g_date_time_get_month(local), g_date_time_get_day_of_month(local),
                         g_date_time_get_hour(local), g_date_time_get_minute(local), g_date_time_get_second(local));
            g_date_time_unref(local);
        }
        QList<MailboxAddress> from;
        AddMailboxes(g_mime_message_get_from(message), from, 0);
        // Only the first sender is kept; with none, From is empty. Any others can still be found
        // in Headers.
        result.From = from.value(0);
        AddMailboxes(g_mime_message_get_to(message), result.To, 0);
        AddMailboxes(g_mime_message_get_cc(message), result.Cc, 0);
        AddMailboxes(g_mime_message_get_bcc(message), result.Bcc, 0);
        AddMailboxes(g_mime_message_get_reply_to(message), result.ReplyTo, 0);

        GMimeHeaderList* headers = g_mime_object_get_header_list(object);
        // Keeps the order and the repeated names, as with the several Received lines of a message.
        for (int i = 0; i < g_mime_header_list_get_count(headers); ++i) {
            GMimeHeader* header = g_mime_header_list_get_header_at(headers, i);
            result.Headers.append(
                {FromUtf8(g_mime_header_get_name(header)), OneLine(FromUtf8(g_mime_header_get_value(header)))});
        }

        GMimeObject* body = g_mime_message_get_mime_part(message);
        // Only a multipart/report has a report type. It is put in lower case because ReportTextOf
        // compares it exactly.
        if (GMimeContentType* type = body ? g_mime_object_get_content_type(body) : nullptr;
            type && g_mime_content_type_is_type(type, "multipart", "report"))
            result.ReportType =
                OneLine(FromUtf8(g_mime_content_type_get_parameter(type, "report-type"))).trimmed().toLower();
        AddLeaves(body, result.Parts, 0);
        // The first text body that names its character set decides for the whole message. If none
        // does, the charset of the outermost part is used, which may be empty too.
        for (const MimePart& part : std::as_const(result.Parts))
            if (part.Kind == MimePartKind::Text && part.ContentType.startsWith(u"text/") && !part.Charset.isEmpty()) {
                result.CharSet = part.Charset;
                break;
            }
        if (result.CharSet.isEmpty())
            if (body)
                result.CharSet = OneLine(FromUtf8(g_mime_object_get_content_type_parameter(body, "charset")));
        return result;
    }

private:
    // Appends the mailboxes in order and puts the members of a group in the group's place. The
    // depth limit admits a group in the list itself but not a group inside a group. A null list,
    // for an absent header, adds nothing.
    void AddMailboxes(InternetAddressList* list, QList<MailboxAddress>& out, int depth) const
    {
        if (!list || depth > 1)
            return;
        for (int i = 0; i < internet_address_list_length(list); ++i) {
            InternetAddress* address = internet_address_list_get_address(list, i);
            if (INTERNET_ADDRESS_IS_MAILBOX(address))
                out.append({OneLine(FromUtf8(internet_address_get_name(address))).trimmed(),
                            OneLine(FromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address))))
                                .trimmed()});
            else if (INTERNET_ADDRESS_IS_GROUP(address))
                AddMailboxes(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), out, depth + 1);
        }
    }

    // Goes through the multiparts depth first, so the leaves stand in the order of the message and
    // the nesting is lost. An embedded message is one leaf and is not entered; its own attachments
    // do not appear in the list.
    void AddLeaves(GMimeObject* object, QList<MimePart>& parts, int depth) const
    {
        if (!object || depth > kMaxDepth)
            return;
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart* multipart = GMIME_MULTIPART(object);
            for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
                AddLeaves(g_mime_multipart_get_part(multipart, i), parts, depth + 1);
            return;
        }
        if (GMIME_IS_MESSAGE_PART(object) || GMIME_IS_PART(object))
            parts.append(Leaf(object));
    }

    MimePart Leaf(GMimeObject* object) const
    {
        MimePart part;
        GMimeContentType* type = g_mime_object_get_content_type(object);
        // A part without a type counts as text/plain, the default of the MIME standard.
        // ContentType is the bare type in lower case, fit for direct comparison; the parameters
        // remain in ContentTypeHeader.
        part.ContentType = type ? FromUtf8(GString(g_mime_content_type_get_mime_type(type)).get()).toLower()
                                : QStringLiteral("text/plain");
        part.ContentTypeHeader = OneLine(FromUtf8(g_mime_object_get_header(object, "Content-Type")));
        if (part.ContentTypeHeader.isEmpty())
            part.ContentTypeHeader = part.ContentType;
        part.Charset = OneLine(FromUtf8(g_mime_object_get_content_type_parameter(object, "charset")));
        part.ContentId = OneLine(FromUtf8(g_mime_object_get_content_id(object)));

        const bool embedded = GMIME_IS_MESSAGE_PART(object);
        QString name;
        // An embedded message is not a GMimePart, so g_mime_part_get_filename cannot be used on
        // it. Its name is looked up by hand, first in the disposition and then in the content
        // type.
        if (embedded) {
            name = FromUtf8(g_mime_object_get_content_disposition_parameter(object, "filename"));
            if (name.isEmpty())
                name = FromUtf8(g_mime_object_get_content_type_parameter(object, "name"));
        } else {
            name = FromUtf8(g_mime_part_get_filename(GMIME_PART(object)));
        }
        part.FileName = SafeAttachmentName(name);
        GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(object);
        const bool attachedDisposition = disposition && g_mime_content_disposition_is_attachment(disposition);

        // Separate from Kind on purpose: a named text file is an attachment and still gets its
        // Text, which the report functions read when attachments are wanted.
        const bool holdsText = part.ContentType.startsWith(u"text/") || part.ContentType.startsWith(u"message/") ||
                               part.ContentType.endsWith(u"/rfc822-headers");
        const bool textPart =
            name.isEmpty() && !attachedDisposition &&
            (part.ContentType.startsWith(u"text/") || part.ContentType.endsWith(u"/delivery-status") ||
             part.ContentType.endsWith(u"/rfc822-headers") || part.ContentType == u"message/rfc822");
        part.Kind = textPart ? MimePartKind::Text : MimePartKind::Attachment;

        GPointer<GMimeStream> memory(g_mime_stream_mem_new());
        // An embedded message is written out whole, with its header, so that Data can be saved as
        // a mail file. Any other part gives its content with the transfer encoding undone. A part
        // without content leaves Data empty.
        if (embedded) {
            if (GMimeMessage* message = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object)))
                g_mime_object_write_to_stream(GMIME_OBJECT(message), nullptr, memory.get());
        } else if (GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(object))) {
            g_mime_data_wrapper_write_to_stream(content, memory.get());
        }
        part.Data = Bytes(memory.get());
        if (holdsText)
            part.Text = Decoded(part.Data, part.Charset);
        return part;
    }

    /// The text in Unicode: from the character set it names, or from whichever of the usual ones fits.
    QString Decoded(const QByteArray& data, const QString& charset) const
    {
        if (data.isEmpty())
            return {};
        const QByteArray name = charset.toLatin1();
        const char* canonical = name.isEmpty() ? nullptr : g_mime_charset_canon_name(name.constData());
        // Text marked us-ascii is treated as if nothing were named. Pure ASCII reads the same
        // either way, and where bytes above 127 do occur, the fallback sets can still make sense
        // of them.
        const bool unnamed = !canonical || g_ascii_strcasecmp(canonical, "us-ascii") == 0;
        if (canonical && g_ascii_strcasecmp(canonical, "utf-8") == 0)
            return QString::fromUtf8(data);
        if (!unnamed)
            if (GMimeFilter* filter = g_mime_filter_charset_new(canonical, "UTF-8")) {
                GPointer<GMimeStream> memory(g_mime_stream_mem_new());
                GPointer<GMimeStream> filtered(g_mime_stream_filter_new(memory.get()));
                g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered.get()), filter);
                // The stream holds its own reference to the filter, so the one from its creation
                // is given back here.
                g_object_unref(filter);
                g_mime_stream_write(filtered.get(), data.constData(), static_cast<size_t>(data.size()));
                // Must come before the bytes are read: the filter may still hold the end of the
                // text.
                g_mime_stream_flush(filtered.get());
                return QString::fromUtf8(Bytes(memory.get()));
            }
        // Tries the fallback sets from NewParserOptions, which is why Reader carries the options.
        const GString text(g_mime_utils_decode_8bit(m_options, data.constData(), static_cast<size_t>(data.size())));
        return FromUtf8(text.get());
    }

    GMimeParserOptions* m_options;
};

// Accepts LF and CR LF. "a\r\nb\r\n" gives "a" and "b", without an empty entry for the final
// break; an empty text gives no lines. Just one such entry is dropped, so empty lines before it
// stay.
QStringList Lines(const QString& text)
{
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

/// message/delivery-status, and message/global-delivery-status for addresses beyond ASCII.
bool IsDeliveryStatus(const MimePart& part)
{
    return part.ContentType.startsWith(u"message/") && part.ContentType.endsWith(u"delivery-status");
}

// The returned header without the message's body; message/global-headers is the form for mail with
// addresses beyond ASCII.
bool IsReturnedHeaders(const MimePart& part)
{
    return part.ContentType.endsWith(u"/rfc822-headers") || part.ContentType == u"message/global-headers";
}

/// The header lines of a message's text: those before its first empty line.
QString HeaderBlockOf(const QString& message)
{
    QString text = message;
    // The line breaks are made equal first, so that one search finds the empty line. The result
    // therefore has LF only. Without an empty line the whole text counts as header.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const qsizetype end = text.indexOf(QStringLiteral("\n\n"));
    return end < 0 ? text : text.left(end);
}

/// Parts one after the other, an empty line between them, as the blocks of a report stand.
QString JoinedTexts(const QStringList& texts)
{
    return texts.join(QStringLiteral("\r\n\r\n"));
}
}  // namespace

QString MailboxAddress::Text() const
{
    return Name.isEmpty() ? Address : Name + " <" + Address + ">";
}

QString MimeMessage::Header(const QString& name) const
{
    // The first line of that name wins. An absent header and an empty one give the same result;
    // repeated headers have to be read from Headers.
    for (const auto& [headerName, value] : Headers)
        if (headerName.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

MimeMessage ReadMimeMessage(const QByteArray& message)
{
    // Counted by the library: a second call costs nothing.
    g_mime_init();
    GMimeParserOptions* options = NewParserOptions();
    GPointer<GMimeStream> stream(
        g_mime_stream_mem_new_with_buffer(message.constData(), static_cast<size_t>(message.size())));
    GPointer<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    GPointer<GMimeMessage> parsed(g_mime_parser_construct_message(parser.get(), options));
    // Where the parser finds no message, the result is an empty MimeMessage and not an error, so
    // callers have to look at its fields.
    MimeMessage result = parsed ? Reader(options).Read(parsed.get()) : MimeMessage();
    g_mime_parser_options_free(options);
    return result;
}

// Keeps one plain and one HTML body. A later part replaces an earlier one of the same sort, and an
// empty text replaces nothing.
void MessageTexts::AddBody(const QString& text, const QString& contentType)
{
    if (text.isEmpty())
        return;
    // A part with this mark is taken only while there is no plain body; it must not push out the
    // text that was written before it.
    if (!PlainBody.isEmpty() && contentType.contains(u"x-avg=cert;", Qt::CaseInsensitive))
        return;
    // Looks for the letters in the whole header, in any case. An HTML text under five characters
    // is dropped and leaves IsHtml as it was.
    if (!contentType.contains(u"HTM", Qt::CaseInsensitive)) {
        PlainBody = text;
    } else if (text.size() >= 5) {
        IsHtml = true;
        HtmlBody = text;
    }
}

MessageTexts TextsOf(const MimeMessage& message, bool withAttachments)
{
    MessageTexts texts;
    for (const MimePart& part : message.Parts) {
        // The first returned message or header block that has text is used, whatever its Kind and
        // whether or not attachments are wanted. From a whole message only the header lines are
        // taken.
        if (texts.ReturnedHeaders.isEmpty() && !part.Text.isEmpty()) {
            if (part.ContentType == u"message/rfc822" || part.ContentType == u"message/global")
                texts.ReturnedHeaders = HeaderBlockOf(part.Text);
            else if (IsReturnedHeaders(part))
                texts.ReturnedHeaders = part.Text;
        }
        // A named text file reaches the report lines only on request and never becomes a body.
        if (part.Kind == MimePartKind::Attachment) {
            if (!withAttachments || part.Text.isEmpty())
                continue;
            texts.ReportParts += Lines(part.Text);
        } else if (part.ContentType.endsWith(u"/delivery-status") || part.ContentType.endsWith(u"/rfc822-headers")) {
            texts.ReportParts += Lines(part.Text);
        } else if (part.ContentType != u"message/rfc822") {
            // An embedded message is no body: the retrieval keeps it as a file.
            texts.AddBody(part.Text, part.ContentTypeHeader);
        }
    }
    texts.ReportText = ReportTextOf(message, withAttachments);
    return texts;
}

// Collects all candidates first and ranks them afterwards, so the order of the parts does not
// matter. Status parts come before a details attachment, and that before returned headers, which
// count only in a message that declares itself a delivery report. Otherwise the result is empty.
QString ReportTextOf(const MimeMessage& message, bool withAttachments)
{
    QStringList statuses;
    QString details;
    QStringList headers;
    for (const MimePart& part : message.Parts) {
        if (part.Text.isEmpty())
            continue;
        // Status parts are taken even when they came as attachments and withAttachments is false.
        // Of several details files the last one is used.
        if (IsDeliveryStatus(part))
            statuses << part.Text;
        else if (part.Kind == MimePartKind::Attachment && withAttachments && IsDetailsAttachment(part.FileName))
            details = part.Text;
        else if (IsReturnedHeaders(part))
            headers << part.Text;
    }
    if (!statuses.isEmpty())
        return JoinedTexts(statuses);
    if (!details.isEmpty())
        return details;
    // A delivery report, with or without the delivery-status part that it should have.
    return message.ReportType == u"delivery-status" ? JoinedTexts(headers) : QString();
}

bool IsDetailsAttachment(const QString& name)
{
    return name.contains(u"Details.txt", Qt::CaseInsensitive);
}

QString SafeAttachmentName(const QString& name)
{
    // Keeps what follows the last separator of either kind, whatever system the sender used:
    // "a/b\c.txt" becomes "c.txt". A name that ends in a separator becomes empty.
    QString safe = name.section(u'/', -1).section(u'\\', -1);
    // Format characters include those that turn the writing direction and can make a name appear
    // with another extension than it has.
    safe.removeIf([](QChar c) { return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format; });
    safe = CleanFileName(safe);
    // Comes after the removals, which can bring two dots together. One pass is not enough:
    // "a....b" becomes "a..b" and only then "a.b".
    while (safe.contains(u".."))
        safe.replace(QStringLiteral(".."), QStringLiteral("."));
    // A leading dot would make the file hidden on Unix systems.
    while (!safe.isEmpty() && (safe.front() == u'.' || safe.front().isSpace()))
        safe.remove(0, 1);
    while (!safe.isEmpty() && safe.back().isSpace())
        safe.chop(1);
    // Measured in UTF-8 bytes, not characters. The base is cut and the extension kept, if it has
    // at most 16 characters with its dot: 300 letters "a" and ".pdf" become 196 letters and
    // ".pdf". A longer ending is treated as part of the base.
    if (safe.toUtf8().size() > kMaxNameBytes) {
        const qsizetype dot = safe.lastIndexOf(u'.');
        QString extension = dot > 0 && safe.size() - dot <= 16 ? safe.mid(dot) : QString();
        QString base = safe.left(safe.size() - extension.size());
        // Removes both halves of a surrogate pair together, since half a pair is no valid
        // character.
        while (!base.isEmpty() && (base + extension).toUtf8().size() > kMaxNameBytes)
            base.chop(base.back().isLowSurrogate() && base.size() > 1 ? 2 : 1);
        safe = base + extension;
    }
    return safe;
}

// Returns the path of the new file, or an empty string on failure; it does not say which step
// failed.
QString SaveAttachment(const MimePart& part, const QString& folder)
{
    // Resolves links and relative parts, so that the folder can be compared with the path below.
    // The result is empty when the folder does not exist.
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalFolder.isEmpty())
        return {};
    // Cleaned again, so that the rule also holds for a MimePart that was not filled by Leaf. A
    // name that comes out empty is replaced by "message.eml" or by the date, as in "att240305".
    QString name = SafeAttachmentName(part.FileName);
    if (name.isEmpty())
        name = part.ContentType == u"message/rfc822" ? QStringLiteral("message.eml")
                                                     : "att" + Today().Date().toString(u"yyMMdd");
    // A few tries, for a name that another program takes in between.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QString path = UniqueFileName(canonicalFolder + '/' + name, "[");
        // The file must lie directly in the folder. A path that leads anywhere else ends the
        // attempt before anything is opened.
        if (QFileInfo(path).absolutePath() != canonicalFolder)
            return {};
        QFile file(path);
        // A new file only: never one that is there already, nor the target of a link.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            continue;
        // After a short write the incomplete file is removed, so that nobody takes it for the
        // attachment.
        if (file.write(part.Data) != part.Data.size()) {
            file.remove();
            return {};
        }
        return path;
    }
    return {};
}
