#include "compose/personalized_attachments.h"

#include "compose/personalization.h"
#include "foundation/files.h"
#include "foundation/inline_picture_marker.h"
#include "foundation/text_patterns.h"

#include <QDir>
#include <QFileInfo>

namespace {

/// The folder written before the first token of a path, as an absolute clean path; empty when the path begins with
/// a token, holds none, or names no folder before it.
QString FixedFolder(const QString& path)
{
    const QRegularExpressionMatch token = PersonalizationTokenPattern().match(path);
    if (!token.hasMatch() || token.capturedStart() == 0)
        return {};
    const QString before = path.left(token.capturedStart());
    const qsizetype slash = before.lastIndexOf(u'/');
    if (slash < 0)
        return {};
    return QDir::cleanPath(QFileInfo(before.left(slash + 1)).absoluteFilePath());
}

bool LiesInFolder(const QString& file, const QString& folder)
{
    const QString clean = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    const QString root = folder.endsWith(u'/') ? folder : folder + u'/';
    return clean.startsWith(root);
}

}  // namespace

QStringList GetPersonalizedAttachments(const AttachmentPersonalization& input)
{
    QStringList result;
    for (const QString& entry : input.Entries) {
        const QString personalized = ReplacePersonalizationFields({.Text = entry,
                                                                   .IsHTML = false,
                                                                   .Recipient = input.Recipient,
                                                                   .CurrentYearText = input.CurrentYearText,
                                                                   .DateFormat = input.DateFormat,
                                                                   .Sender = input.Sender,
                                                                   .Defaults = input.Defaults,
                                                                   .Values = input.Values,
                                                                   .Tokens = input.Tokens});
        if (personalized.isEmpty())
            continue;
        const QString file = CidMarkerFileName(personalized);
        const QString folder = FixedFolder(CidMarkerFileName(entry));
        const bool allowed = folder.isEmpty() || LiesInFolder(file, folder);
        if (allowed && FileExistsQuiet(file))
            result.append(personalized);
        else if (input.ReportMissing)
            input.ReportMissing("Personalized attachment not found: " + personalized);
    }
    return result;
}
