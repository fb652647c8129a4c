/*
 * Turns the current row of the send log or of the error table into a ViewedMessage, and deletes
 * such a row together with the files stored for it. CurrentViewedMessage picks the builder by
 * source, and both builders ask IsViewableRow first and give nullopt when the row has nothing to
 * show. They read the row that the table stands on, so the caller must place the cursor
 * beforehand.
 */
#include "compose/viewed_messages.h"

#include "database/data_module.h"
#include "database/database_copy.h"
#include "database/tables/processing_error_table.h"
#include "database/tables/send_log_table.h"
#include "foundation/email_address.h"
#include "foundation/files.h"
#include "foundation/inline_picture_marker.h"
#include "members/processing_error_log.h"

#include <QUrl>

#include <algorithm>

namespace {

QString TitleOf(SentTaskType type)
{
    switch (type) {
    case SentTaskType::Sms: return QStringLiteral("View SMS");
    case SentTaskType::Letter: return QStringLiteral("View Letter");
    default: return QStringLiteral("View Message");
    }
}

/// The files stored with a retrieved message, one a line: the marker of an inline picture names its file too.
QStringList StoredFiles(const QString& memo)
{
    QStringList files;
    for (const QString& line : memo.split('\n')) {
        // Trimming also takes off the carriage return that a CRLF memo leaves at the end of a
        // line.
        const QString entry = line.trimmed();
        if (!entry.isEmpty())
            files.append(CidMarkerFileName(entry));
    }
    return files;
}

/// The row keeps the HTML body when the message had one, else the plain one, and no flag that tells which.
bool LooksLikeHtml(const QString& body)
{
    // A fragment such as "<p>Hello" passes by its first character; the other two tests find markup
    // that comes after leading text.
    return body.trimmed().startsWith('<') || body.contains(QStringLiteral("<html"), Qt::CaseInsensitive) ||
           body.contains(QStringLiteral("<body"), Qt::CaseInsensitive);
}

}  // namespace

// The reference is to the data module's own table, so moving it or deleting through it acts on
// that table for everyone who uses it.
Table& ViewedMessageCursor(ViewedMessageSource source)
{
    return source == ViewedMessageSource::SentMessages ? dmQV().tblSendLog : dmQV().tblErrors;
}

std::optional<ViewedMessage> CurrentSentMessage(const Table& log)
{
    if (!IsViewableRow(ViewedMessageSource::SentMessages, log))
        return std::nullopt;
    const QString subject = log.Get(SendLog::Subject);
    const QString body = log.Get(SendLog::Body);
    const QString senderEmail = log.Get(SendLog::SenderEmail);
    // A row without subject, body and sender counts as no message, even if it has a date or
    // recipients.
    if (subject.isEmpty() && body.isEmpty() && senderEmail.isEmpty())
        return std::nullopt;

    ViewedMessage message;
    message.Index = log.Get(SendLog::Index);
    message.Date = log.Get(SendLog::Date);
    message.Recipients = log.Get(SendLog::Recipients);
    const QString groups = log.Get(SendLog::RecipientString);
    // Recipients "Members" with the groups "North" become "Members (North)".
    if (!groups.isEmpty())
        message.Recipients += " (" + groups + ")";
    message.RecipientCount = log.Get(SendLog::RecipientCount);
    message.Sender = FormatAddressWithName(senderEmail, log.Get(SendLog::SenderName));
    if (message.Sender.isEmpty())
        message.Sender = QStringLiteral("Administrator");
    message.Subject = subject;
    const int type = log.Get(SendLog::ExtraInt);
    // Only 2 and 3 are cast; every other number becomes Email, so no value outside the enum can
    // get in.
    message.TaskType = type == 2 || type == 3 ? SentTaskType(type) : SentTaskType::Email;
    message.Body = body;
    message.IsHTML = log.Get(SendLog::HTMLFormat);
    message.HTMLBasePath = log.Get(SendLog::HTMLBasePath);
    message.Attachments = log.Get(SendLog::Attachments);
    const QString stored = log.Get(SendLog::SendLogFile).trimmed();
    // A blank name is not searched for and leaves the path empty.
    message.SendLogFile = stored.isEmpty() ? QString() : FindSendLogFile(stored);
    message.Title = TitleOf(message.TaskType);
    return message;
}

std::optional<ViewedMessage> CurrentUnknownMessage(const Table& errors)
{
    if (!IsViewableRow(ViewedMessageSource::UnknownMessages, errors))
        return std::nullopt;
    ViewedMessage message;
    message.Index = errors.Get(ProcessingError::Index);
    message.Date = errors.Get(ProcessingError::Date);
    message.Recipients = QStringLiteral("Administrator (Message retrieved from POP Server)");
    message.ShowCount = false;
    message.Sender = FormatAddressWithName(errors.Get(ProcessingError::Email), errors.Get(ProcessingError::FullName));
    // These rows keep the subject where the others keep the group.
    message.Subject = errors.Get(ProcessingError::Group);
    const QString body = errors.Get(ProcessingError::Details);
    // This field holds the stored files, one entry a line. It is used three ways below: split, to
    // resolve inline pictures; whole, as the attachments; and as plain file names in AllowedFiles.
    const QString stored = errors.Get(ProcessingError::CustomFields);
    const QStringList entries = stored.split('\n', Qt::SkipEmptyParts);
    message.IsHTML = LooksLikeHtml(body);
    // Plain text stays as it is, since "cid:" in it refers to no picture.
    message.Body = message.IsHTML ? ContentIdsToFiles(body, entries) : body;
    message.Attachments = stored;
    // The names come from the row's own list and not from the body, so a file that only the body
    // mentions is not among them.
    message.AllowedFiles = StoredFiles(stored);
    message.Stranger = true;
    message.Title = QStringLiteral("View Unknown Message");
    return message;
}

std::optional<ViewedMessage> CurrentViewedMessage(ViewedMessageSource source, const Table& cursor)
{
    return source == ViewedMessageSource::SentMessages ? CurrentSentMessage(cursor) : CurrentUnknownMessage(cursor);
}

bool IsViewableRow(ViewedMessageSource source, const Table& cursor)
{
    // Must come before the Get below, which needs a row to read. Rows of the error table with
    // another action are not messages to view.
    if (cursor.IsEmpty())
        return false;
    return source == ViewedMessageSource::SentMessages ||
           cursor.Get(ProcessingError::Action) == kUnprocessedMessageAction;
}

QString ContentIdsToFiles(const QString& html, const QStringList& entries)
{
    QList<CidMarker> markers;
    for (const QString& entry : entries) {
        CidMarker marker = ParseCidMarker(entry.trimmed());
        // An empty content id would make the search text just "cid:" and so replace the start of
        // every reference in the body.
        if (marker.IsMarker && !marker.ContentId.isEmpty() && !marker.FileName.isEmpty())
            markers.append(marker);
    }
    // A longer content id first, so that one that begins another cannot take its place.
    std::sort(markers.begin(), markers.end(),
              [](const CidMarker& a, const CidMarker& b) { return a.ContentId.size() > b.ContentId.size(); });
    // If "img1" were replaced before "img10", the reference "cid:img10" would turn into the first
    // picture's address followed by "0".
    QString result = html;
    for (const CidMarker& marker : markers)
        result.replace("cid:" + marker.ContentId, QUrl::fromLocalFile(marker.FileName).toString(), Qt::CaseInsensitive);
    return result;
}

// The files go first, because their names are known only from the row. IsViewableRow is not asked
// here, so the cursor must already stand on the row to delete.
void DeleteCurrentViewedMessage(ViewedMessageSource source, Table& cursor)
{
    if (source == ViewedMessageSource::SentMessages) {
        const QString stored = cursor.Get(SendLog::SendLogFile).trimmed();
        if (!stored.isEmpty())
            DeleteFileSafe(FindSendLogFile(stored));
    } else {
        // StoredFiles turns picture markers into file names, so inline pictures are deleted along
        // with the ordinary attachments.
        for (const QString& file : StoredFiles(cursor.Get(ProcessingError::CustomFields)))
            DeleteFileSafe(file);
    }
    cursor.Delete();
}

// The log id 42 gives "[MSG:42]"; the closing bracket keeps a search for 4 from matching it.
QString SentMessageSearchTag(int sentLogId)
{
    return QStringLiteral("[MSG:%1]").arg(sentLogId);
}
