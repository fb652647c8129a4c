/*
 * Reads, marks, moves, deletes and adds messages that are single files in a Maildir. An item holds
 * a folder and a path relative to it; Locate() checks that path before the file is used and
 * follows a rename by another program, and Content() parses the file once and keeps the result. An
 * item built from bytes has content but no folder, so it can be read but not marked, moved or
 * deleted. MailItems lists a folder once, in order of arrival, and hands out items by 1-based
 * index. Changes of place go through RenameFile(), and the item's own path is updated only after
 * that succeeds.
 */
#include "mailstore/mail_item.h"

#include "foundation/errors.h"
#include "mailstore/mail_store.h"
#include "mailstore/maildir_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

// What one reading of a message yields. Raw serves the header block and saving, Mime the
// addresses, date and parts, Texts the bodies. It is held as a shared constant, so copies of an
// item use one parsed message.
struct MailContent {
    QByteArray Raw;
    MimeMessage Mime;
    MessageTexts Texts;
};

namespace {

std::shared_ptr<const MailContent> ReadContent(const QByteArray& raw)
{
    auto content = std::make_shared<MailContent>();
    content->Raw = raw;
    content->Mime = ReadMimeMessage(raw);
    content->Texts = TextsOf(content->Mime, false);
    return content;
}

// Also takes absolute paths, as RenameFile() passes them: the part after the last slash, or the
// whole text when there is none.
QString FileNameOf(const QString& relativePath)
{
    return relativePath.section(u'/', -1);
}

QString SystemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

/// Renames a file to a name that is free; a file system of its own in between is crossed with a copy through the
/// destination's "tmp/", so that the new name only ever names the whole message.
void RenameFile(const QString& from, const QString& to, const QString& tmpFolder)
{
    // rename() would silently replace an existing file, and with it another message.
    if (QFileInfo::exists(to))
        throw EError(QStringLiteral("The file %1 exists already.").arg(QDir::toNativeSeparators(to)));
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return;
    // Saved at once, since the calls that follow may overwrite errno.
    const int error = errno;
    // ENOENT can also mean that the destination's directory is missing, so the message is called
    // vanished only when its own file is gone.
    if (error == ENOENT && !QFileInfo::exists(from))
        RaiseVanishedItem(QStringLiteral("The message %1").arg(FileNameOf(from)));
    // EXDEV means that the two paths lie on different file systems. Callers that rename within one
    // Maildir pass no "tmp" folder, and for them this is an error like the others.
    if (error != EXDEV || tmpFolder.isEmpty())
        throw EError(QStringLiteral("The message %1 could not be moved to %2: %3")
                         .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to), SystemError(error)));
    const QString temporary = tmpFolder + '/' + FileNameOf(to);
    if (!QFile::copy(from, temporary))
        throw EError(QStringLiteral("The message %1 could not be copied to %2.")
                         .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(temporary)));
    // Both names now lie in the destination Maildir, so a plain rename finishes the move. If it
    // fails, the copy is removed and the source stays where it was.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(to).constData()) != 0) {
        const int renameError = errno;
        QFile::remove(temporary);
        throw EError(QStringLiteral("The message %1 could not be moved to %2: %3")
                         .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to), SystemError(renameError)));
    }
    // Comes last, so that until the new name stands the message still has its old one.
    QFile::remove(from);
}

/// "&amp;", "&#233;" and the other entities that plain text shows as characters.
QString DecodedEntities(const QString& text)
{
    static const struct {
        const char* name;
        char16_t character;
    } kNamed[] = {{"amp", u'&'}, {"lt", u'<'}, {"gt", u'>'}, {"quot", u'"'}, {"apos", u'\''}, {"nbsp", u' '}};
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The longest useful form, "&#x10FFFF;", has its semicolon 9 places after the "&". One
        // more than 10 places away belongs to other text, and the "&" is kept as it is.
        const qsizetype end = text[i] == u'&' ? text.indexOf(u';', i + 1) : -1;
        if (end < 0 || end - i > 10) {
            result.append(text[i]);
            continue;
        }
        const QString entity = text.mid(i + 1, end - i - 1);
        // Zero stands for "not decoded", so an unknown name, a malformed number and "&#0;" all
        // leave the text unchanged.
        char32_t code = 0;
        if (entity.startsWith(u'#')) {
            bool ok = false;
            const uint number = entity.startsWith(u"#x", Qt::CaseInsensitive) ? entity.mid(2).toUInt(&ok, 16)
                                                                              : entity.mid(1).toUInt(&ok, 10);
            // The range 0xD800 to 0xDFFF holds the UTF-16 surrogates, which are no characters by
            // themselves.
            if (ok && number > 0 && number <= 0x10FFFF && (number < 0xD800 || number > 0xDFFF))
                code = number;
        } else {
            for (const auto& [name, character] : kNamed)
                if (entity.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                    code = character;
        }
        if (code == 0) {
            result.append(text[i]);
            continue;
        }
        result.append(QString::fromUcs4(&code, 1));
        // Continues after the semicolon, so the result is not decoded again: "&amp;lt;" becomes
        // "&lt;" and not "<".
        i = end;
    }
    return result;
}

/// The text of an HTML body, for a message that has no plain one: no scripts, styles or tags, a line for each line
/// break, paragraph, division, row and list entry. Linear in the length of the text, whatever it holds.
QString PlainTextOfHtml(const QString& html)
{
    QString text;
    text.reserve(html.size());
    qsizetype i = 0;
    while (i < html.size()) {
        if (html[i] != u'<') {
            // The condition is evaluated first and moves i on, so html[i - 1] is the character
            // just tested. A line break in the source is only a blank in HTML.
            text.append(html[i++] == u'\n' ? u' ' : html[i - 1]);
            continue;
        }
        const qsizetype close = html.indexOf(u'>', i);
        // A "<" that is never closed ends the text; what follows it is dropped.
        if (close < 0)
            break;
        // The tag's name without its attributes: "<BR clear=all>" gives "br", and "</P>" gives
        // "/p".
        const QString tag = html.mid(i + 1, close - i - 1).trimmed().section(u' ', 0, 0).toLower();
        i = close + 1;
        if (tag == u"script" || tag == u"style" || tag == u"head" || tag == u"title") {
            // Skips the element's content but stops at its closing tag, which the next round reads
            // as an ordinary tag without output. Without a closing tag the rest is dropped.
            const qsizetype end = html.indexOf(QStringLiteral("</") + tag, i, Qt::CaseInsensitive);
            if (end < 0)
                break;
            i = end;
        } else if (tag == u"br" || tag == u"br/" || tag == u"/p" || tag == u"/div" || tag == u"/tr" || tag == u"/li" ||
                   tag == u"/h1" || tag == u"/h2" || tag == u"/h3" || tag == u"/h4") {
            text.append(u'\n');
        }
    }
    // Entities are decoded only after the tags are gone, so that "&lt;b&gt;" stays visible as
    // "<b>" instead of being taken for a tag.
    QStringList lines = DecodedEntities(text).split(u'\n');
    // Runs of blanks shrink to one within a line. Empty lines are then trimmed at both ends, while
    // those in the middle stay.
    for (QString& line : lines)
        line = line.simplified();
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    while (!lines.isEmpty() && lines.first().isEmpty())
        lines.removeFirst();
    return lines.join(QStringLiteral("\r\n"));
}

QList<MailRecipient> Recipients(const QList<MailboxAddress>& mailboxes, MailRecipientType type)
{
    QList<MailRecipient> recipients;
    for (const MailboxAddress& mailbox : mailboxes)
        recipients.append({mailbox.Name, mailbox.Address, type});
    return recipients;
}

bool IsEmbeddedMessage(const MimePart& part)
{
    return part.ContentType == u"message/rfc822" || part.ContentType == u"message/global";
}

}  // namespace

// Always throws. Locate() relies on it, as it has no path to return after this call.
void RaiseVanishedItem(const QString& what)
{
    throw EError(QStringLiteral("%1 is no longer in the folder: no item is left at that index.").arg(what));
}

MailAttachmentType MailAttachment::Type() const
{
    return IsEmbeddedMessage(m_part) ? MailAttachmentType::EmbeddedItem : MailAttachmentType::ByValue;
}

QString MailAttachment::Text() const
{
    return m_part.ContentType.startsWith(u"text/") ? m_part.Text : QString();
}

std::optional<MailItem> MailAttachment::Message() const
{
    // The message gets no folder, so its EntryID(), FilePath() and Flags() are empty, and changing
    // it raises.
    if (!IsEmbeddedMessage(m_part))
        return std::nullopt;
    return MailItem::FromBytes(m_part.Data);
}

QString MailAttachment::SaveAsFile(const QString& folder) const
{
    // Saves under the name shown to the caller, which for an embedded message may come from its
    // subject while the part has no name.
    MimePart named = m_part;
    named.FileName = m_fileName;
    const QString path = SaveAttachment(named, folder);
    if (path.isEmpty())
        throw EError(QStringLiteral("The attachment %1 could not be saved in %2.")
                         .arg(m_fileName, QDir::toNativeSeparators(folder)));
    return path;
}

MailItem::MailItem(MailFolder folder, QString relativePath)
    : m_folder(std::move(folder)), m_relativePath(std::move(relativePath))
{
}

MailItem MailItem::FromBytes(const QByteArray& message)
{
    MailItem item;
    item.m_content = ReadContent(message);
    return item;
}

// Made from the stored name without looking at the disk, so it does not raise for a vanished
// message.
QString MailItem::EntryID() const
{
    return m_folder ? MessageEntryID(FileNameOf(m_relativePath)) : QString();
}

MailItemClass MailItem::Class() const
{
    // The reader keeps the body's type apart from the headers: it is read from the header block.
    static const QRegularExpression kReportType(QStringLiteral("^content-type:\\s*multipart/report\\b"),
                                                QRegularExpression::CaseInsensitiveOption |
                                                    QRegularExpression::MultilineOption);
    // Only the message's own header block is searched, so a report attached to an ordinary mail
    // does not count. The "\s*" also matches a line break, for a value folded onto the next line.
    const QString headers = TransportMessageHeaders();
    return kReportType.match(headers).hasMatch() ? MailItemClass::Report : MailItemClass::Mail;
}

QString MailItem::Subject() const
{
    return Mime().Subject;
}

QString MailItem::Body() const
{
    const MessageTexts& texts = Content().Texts;
    // The plain text wins when there is one. HTML is converted only for a message whose plain body
    // is empty.
    if (!texts.PlainBody.isEmpty() || !texts.IsHtml)
        return texts.PlainBody;
    return PlainTextOfHtml(texts.HtmlBody);
}

QString MailItem::HTMLBody() const
{
    const MessageTexts& texts = Content().Texts;
    return texts.IsHtml ? texts.HtmlBody : QString();
}

MailBodyFormat MailItem::BodyFormat() const
{
    return Content().Texts.IsHtml ? MailBodyFormat::Html : MailBodyFormat::Plain;
}

MailImportance MailItem::Importance() const
{
    const MimeMessage& mime = Mime();
    // The first header with a decisive value wins; others, such as "normal", pass on to the next.
    // "Importance: normal" with "X-Priority: 1 (Highest)" therefore gives High.
    for (const char* name : {"Importance", "X-MSMail-Priority", "Priority"}) {
        const QString value = mime.Header(QLatin1String(name)).trimmed().toLower();
        if (value == u"high" || value == u"urgent")
            return MailImportance::High;
        if (value == u"low" || value == u"non-urgent")
            return MailImportance::Low;
    }
    // "1 (Highest)" to "5 (Lowest)".
    const QString priority = mime.Header(QStringLiteral("X-Priority")).trimmed();
    if (priority.startsWith(u'1') || priority.startsWith(u'2'))
        return MailImportance::High;
    if (priority.startsWith(u'4') || priority.startsWith(u'5'))
        return MailImportance::Low;
    return MailImportance::Normal;
}

DateTime MailItem::SentOn() const
{
    return Mime().Date;
}

QString MailItem::SenderName() const
{
    return Mime().From.Name;
}

QString MailItem::SenderEmailAddress() const
{
    return Mime().From.Address;
}

QList<MailRecipient> MailItem::ReplyRecipients() const
{
    // The "::" is needed: inside the class the plain name means the method Recipients(), not the
    // helper above.
    return ::Recipients(Mime().ReplyTo, MailRecipientType::To);
}

QList<MailRecipient> MailItem::Recipients() const
{
    const MimeMessage& mime = Mime();
    return ::Recipients(mime.To, MailRecipientType::To) + ::Recipients(mime.Cc, MailRecipientType::Cc) +
           ::Recipients(mime.Bcc, MailRecipientType::Bcc);
}

QList<MailAttachment> MailItem::Attachments() const
{
    QList<MailAttachment> attachments;
    for (const MimePart& part : Mime().Parts) {
        const bool embedded = IsEmbeddedMessage(part);
        // An embedded message is listed even when the reader did not class its part as an
        // attachment.
        if (part.Kind != MimePartKind::Attachment && !embedded)
            continue;
        QString name = part.FileName;
        // A nameless embedded message is named after its subject: a cleaned subject "Minutes"
        // gives "Minutes.eml", an empty one "message.eml". Other parts without a name keep an
        // empty one.
        if (name.isEmpty() && embedded) {
            name = SafeAttachmentName(ReadMimeMessage(part.Data).Subject);
            name = name.isEmpty() ? QStringLiteral("message.eml") : name + ".eml";
        }
        attachments.append(MailAttachment(part, name));
    }
    return attachments;
}

QString MailItem::TransportMessageHeaders() const
{
    const QByteArray& raw = Content().Raw;
    qsizetype end = raw.size();
    // The earlier of the two kinds of blank line ends the headers: in "A: 1\n\nText\r\n\r\n" that
    // is position 4. Without a blank line the whole message counts as headers.
    for (const char* blank : {"\r\n\r\n", "\n\n"}) {
        const qsizetype at = raw.indexOf(blank);
        if (at >= 0 && at < end)
            end = at;
    }
    QByteArray block = raw.left(end);
    // First reduced to "\n", then widened, so that mixed line ends come out alike and a "\r\n"
    // does not turn into "\r\r\n".
    block.replace("\r\n", "\n");
    block.replace('\n', "\r\n");
    block.append("\r\n\r\n");
    return QString::fromUtf8(block);
}

QByteArray MailItem::Raw() const
{
    return Content().Raw;
}

const MimeMessage& MailItem::Mime() const
{
    return Content().Mime;
}

bool MailItem::UnRead() const
{
    if (!m_folder)
        return false;
    // Must precede the test, since it may change m_relativePath to the file's present name and
    // flags.
    Locate();
    return m_relativePath.startsWith(u"new/") || !MaildirFlags(FileNameOf(m_relativePath)).contains(u'S');
}

void MailItem::SetUnRead(bool unread)
{
    RequireFolder("marked");
    // Called before the name is taken, as it may update m_relativePath.
    const QString from = Locate();
    const QString name = FileNameOf(m_relativePath);
    const bool isNew = m_relativePath.startsWith(u"new/");
    // A message in "new" is unread as it is. Otherwise the file goes to "cur", even from "new"
    // when it is marked read.
    if (isNew && unread)
        return;
    // Only "S" is touched: "FS" marked unread becomes "F".
    QString flags = MaildirFlags(name);
    if (unread)
        flags.remove(u'S');
    else
        flags.append(u'S');
    const QString target = "cur/" + WithMaildirFlags(name, flags);
    // Nothing to change. RenameFile() would find the target, which is the message itself, and
    // raise.
    if (target == m_relativePath)
        return;
    RenameFile(from, m_folder->DiskPath() + '/' + target, {});
    m_relativePath = target;
}

MailItem MailItem::Move(const MailFolder& destination)
{
    RequireFolder("moved");
    if (destination == *m_folder)
        return *this;
    if (destination.FolderKind() == MailFolder::Kind::Top)
        throw EError(QStringLiteral("The top folder of the store holds no messages."));
    // Before Create(), so that a vanished message raises without leaving a new folder behind.
    const QString from = Locate();
    destination.Create();
    QString name = WithoutFolderUid(FileNameOf(m_relativePath));
    // The message lands in "cur", where the flags decide whether it is unread. Clearing them keeps
    // a message from "new" unread.
    if (m_relativePath.startsWith(u"new/"))
        name = WithMaildirFlags(name, {});
    const QString target = "cur/" + name;
    RenameFile(from, destination.DiskPath() + '/' + target, destination.DiskPath() + "/tmp");
    // Folder and path change together and only after the rename, so a failed move leaves the item
    // naming its old place. Content already read stays in use.
    m_folder = destination;
    m_relativePath = target;
    return *this;
}

void MailItem::Delete()
{
    RequireFolder("deleted");
    const MailFolder trash = m_folder->Store().GetDefaultFolder(DefaultFolder::DeletedItems);
    // Outside the trash, deleting is a move. The item then names its place in the trash, so a
    // second Delete() removes the file for good.
    if (!(*m_folder == trash)) {
        Move(trash);
        return;
    }
    const QString path = Locate();
    // A file that another program removed first counts as deleted; only one that is still there
    // raises.
    if (!QFile::remove(path) && QFileInfo::exists(path))
        throw EError(QStringLiteral("The message %1 could not be removed.").arg(QDir::toNativeSeparators(path)));
}

void MailItem::SaveAs(const QString& fileName) const
{
    const QByteArray raw = Raw();
    // QSaveFile writes beside the target and replaces it at commit(), so a failed save leaves an
    // existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(raw) != raw.size() || !file.commit())
        throw EError(QStringLiteral("The message could not be saved as %1: %2")
                         .arg(QDir::toNativeSeparators(fileName), file.errorString()));
}

QString MailItem::FilePath() const
{
    return m_folder ? Locate() : QString();
}

QString MailItem::Flags() const
{
    if (!m_folder)
        return {};
    Locate();
    return MaildirFlags(FileNameOf(m_relativePath));
}

// Needs a folder; callers check for one first. The usual case costs one look at the disk, and the
// directories are searched only when the stored name is gone.
QString MailItem::Locate() const
{
    const QString folder = m_folder->DiskPath();
    const QString path = folder + '/' + m_relativePath;
    if (QFileInfo::exists(path))
        return path;
    // Another program changed the flags, or took the message from "new/" into "cur/".
    const QString unique = MaildirUniquePart(FileNameOf(m_relativePath));
    for (const char* part : {"cur", "new"})
        for (const QString& name : QDir(folder + '/' + part).entryList(QDir::Files))
            if (MaildirUniquePart(name) == unique) {
                // The new name is remembered although the method is const, so that later calls
                // find the file at once and callers read its current flags.
                m_relativePath = QLatin1String(part) + '/' + name;
                return folder + '/' + m_relativePath;
            }
    RaiseVanishedItem(QStringLiteral("The message %1").arg(unique));
}

const MailContent& MailItem::Content() const
{
    // Read at first use and then kept, so a message already read still answers when its file is
    // gone. An item made from bytes has its content from the start and does not reach Locate().
    if (!m_content) {
        QFile file(Locate());
        if (!file.open(QIODevice::ReadOnly))
            RaiseVanishedItem(QStringLiteral("The message %1").arg(FileNameOf(m_relativePath)));
        m_content = ReadContent(file.readAll());
    }
    return *m_content;
}

// The argument completes the sentence of the error, as in "cannot be moved".
void MailItem::RequireFolder(const char* what) const
{
    if (!m_folder)
        throw EError(QStringLiteral("An attached message is kept in no folder and cannot be %1.").arg(what));
}

namespace {

}  // namespace

MailItems::MailItems(MailFolder folder) : m_folder(std::move(folder))
{
    // The top folder has an empty path, and reading on would list "/cur" and "/new" of the file
    // system.
    if (m_folder.FolderKind() == MailFolder::Kind::Top)
        return;
    const QString path = m_folder.DiskPath();
    for (const char* part : {"cur", "new"})
        for (const QString& name : QDir(path + '/' + part).entryList(QDir::Files))
            m_files.append(QLatin1String(part) + '/' + name);
    // The names begin with the time of delivery, followed by finer parts (microseconds, a counter) that are not
    // padded to one width: compared number by number, their order is the order of arrival.
    std::sort(m_files.begin(), m_files.end(), [](const QString& a, const QString& b) {
        // Skips "cur/" or "new/", four characters each, so that the directory does not affect the
        // order. By number, a part 9 comes before 10, which a comparison as text would reverse.
        return MaildirArrivalOrderLess(QStringView(a).mid(4), QStringView(b).mid(4));
    });
}

MailItem MailItems::Item(int index) const
{
    if (index < 1 || index > Count())
        RaiseVanishedItem(
            QStringLiteral("The message at index %1 of the folder \"%2\"").arg(index).arg(m_folder.Name()));
    MailItem item(m_folder, m_files[index - 1]);
    // Called for its effect: it raises when the file has vanished since the listing, and takes
    // over a changed name.
    item.FilePath();
    return item;
}

std::optional<MailItem> MailItems::Find(const QString& field, const QString& value) const
{
    using Reader = QString (MailItem::*)() const;
    static const struct {
        const char* name;
        Reader read;
    } kFields[] = {{"Subject", &MailItem::Subject},
                   {"SenderName", &MailItem::SenderName},
                   {"SenderEmailAddress", &MailItem::SenderEmailAddress},
                   {"EntryID", &MailItem::EntryID},
                   {"Body", &MailItem::Body}};
    Reader read = nullptr;
    // The field's name is matched in any case, and an unknown one raises before a message is read.
    for (const auto& [name, reader] : kFields)
        if (field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            read = reader;
    if (!read)
        throw EError(QStringLiteral("The field \"%1\" cannot be searched in a mail folder.").arg(field));
    // Goes in order of arrival and returns the first match. Except for "EntryID", each message
    // passed on the way is read and parsed in full.
    for (int i = 1; i <= Count(); ++i) {
        try {
            const MailItem item = Item(i);
            if ((item.*read)().compare(value, Qt::CaseInsensitive) == 0)
                return item;
        } catch (const EError&) {
            // Gone in between: it cannot match.
        }
    }
    return std::nullopt;
}

MailItem MailItems::Add(const QByteArray& message, bool read) const
{
    if (m_folder.FolderKind() == MailFolder::Kind::Top)
        throw EError(QStringLiteral("The top folder of the store holds no messages."));
    m_folder.Create();
    const QString path = m_folder.DiskPath();
    // NewOnly refuses a name that exists already, and the next round tries another number. After
    // ten failures, whatever their cause, the method raises.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QString name = NewMaildirFileName(m_folder.Store().NextFileNumber());
        QFile file(path + "/tmp/" + name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            continue;
        // flush() hands Qt's buffer to the system and fsync() the data to the disk, before the
        // file gets its final name. Without them a crash could leave an incomplete message in the
        // folder.
        const bool written = file.write(message) == message.size() && file.flush() && ::fsync(file.handle()) == 0;
        file.close();
        if (!written) {
            file.remove();
            throw EError(QStringLiteral("The message could not be written into %1.")
                             .arg(QDir::toNativeSeparators(path + "/tmp")));
        }
        // A read message needs the "S" flag and so goes to "cur"; an unread one goes to "new"
        // under its bare name.
        const QString target = read ? "cur/" + WithMaildirFlags(name, QStringLiteral("S")) : "new/" + name;
        try {
            RenameFile(file.fileName(), path + '/' + target, {});
        } catch (...) {
            // Leaves no stray file in "tmp" when the rename fails, and passes the error on
            // unchanged.
            file.remove();
            throw;
        }
        return MailItem(m_folder, target);
    }
    throw EError(
        QStringLiteral("No free name for a new message was found in %1.").arg(QDir::toNativeSeparators(path + "/tmp")));
}
