#include "compose/mail_file_message.h"

#include "compose/picture_names.h"
#include "foundation/debug_log.h"
#include "foundation/files.h"
#include "net/mime_message.h"
#include "platform/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

bool IsMailFile(const QString& fileName)
{
    return fileName.endsWith(".eml", Qt::CaseInsensitive);
}

namespace {

/// A folder of its own for this message's files.
QString NewMessageFolder(const QString& parent, const QString& fileName)
{
    const QString base = QDir(parent).filePath(QFileInfo(fileName).completeBaseName().left(40));
    const QString folder = UniqueFileName(base.isEmpty() ? parent + "message" : base);
    return MakePrivateFolder(folder) ? folder + u'/' : QString();
}

}  // namespace

bool ReadMailFile(const QString& fileName, const QString& attachmentFolder, MailFileMessage& out)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        AddToDebugLog("ReadMailFile", "Cannot open %s", fileName);
        return false;
    }
    const MimeMessage mime = ReadMimeMessage(file.readAll());
    if (mime.Headers.isEmpty() && mime.Parts.isEmpty())
        return false;
    const MessageTexts texts = TextsOf(mime, false);
    out.Message = {};
    out.Attachments.clear();
    out.Message.Subject = mime.Subject;
    out.Message.CharSet = mime.CharSet;
    out.Message.HTML = texts.IsHtml && !texts.HtmlBody.isEmpty();
    out.Message.Body = out.Message.HTML ? texts.HtmlBody : texts.PlainBody;
    out.Message.PlainTextBody = texts.PlainBody;

    QString folder;
    for (const MimePart& part : mime.Parts) {
        if (part.Kind != MimePartKind::Attachment)
            continue;
        if (folder.isEmpty() && (folder = NewMessageFolder(attachmentFolder, fileName)).isEmpty())
            return false;
        const QString saved = SaveAttachment(part, folder);
        if (saved.isEmpty())
            continue;
        const QString reference = "cid:" + part.ContentId;
        if (out.Message.HTML && !part.ContentId.isEmpty() &&
            out.Message.Body.contains(reference, Qt::CaseInsensitive)) {
            // A picture of the body: the body shows the file, and the frame finds it as one of its pictures.
            static const QRegularExpression::PatternOption caseless = QRegularExpression::CaseInsensitiveOption;
            const QRegularExpression pattern(QRegularExpression::escape(reference) + "(?=[\"'\\s)>])", caseless);
            out.Message.Body.replace(pattern, PathToFileUrl(saved));
            continue;
        }
        out.Attachments.append(saved);
    }
    return true;
}
