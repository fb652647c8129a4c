#include "requests/automated_message_saving.h"

#include "foundation/debug_log.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

bool UsesMemberFieldTokens(const QString& subject, const QString& body)
{
    const QString text = subject + "\r\n" + body;
    return text.contains(u"%Field:") || text.contains(u"%FIELD:");
}

bool CopyMessageToTemplate(const QString& messageFile, const QString& templateFile)
{
    if (templateFile.isEmpty() || QFileInfo(messageFile) == QFileInfo(templateFile))
        return true;
    QFile source(messageFile);
    QSaveFile target(templateFile);
    const bool copied = source.open(QIODevice::ReadOnly) && target.open(QIODevice::WriteOnly) &&
                        target.write(source.readAll()) == source.size() && target.commit();
    if (!copied)
        AddToDebugLog("PromptToEditMessage", "Could not copy %s to %s", messageFile, templateFile);
    return copied;
}
