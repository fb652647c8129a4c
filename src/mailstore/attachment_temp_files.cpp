#include "mailstore/attachment_temp_files.h"

#include "foundation/debug_log.h"
#include "foundation/file_names.h"
#include "foundation/files.h"
#include "foundation/shell.h"
#include "foundation/text.h"
#include "net/mime_message.h"
#include "platform/clock.h"
#include "platform/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

/// Where a run's attachment folders go: the user's own temporary folder, else the run's.
QString AttachmentTempFolder()
{
    const QString folder = UserTempFolder();
    return folder.isEmpty() ? TempFolder() : folder;
}

/// Only folders that carry this in their name are ever removed: they are the runs' own.
const QString kTempFolderMarker = QStringLiteral("~qvn");

}  // namespace

QString MakeMessageTempFolder()
{
    // Not the run's own temporary folder: a queued forward still needs its attachments after the program has ended,
    // and the stale "~qvn" folders are cleared later by the list's maintenance.
    const QString temp = AttachmentTempFolder();
    if (temp.isEmpty())
        return {};
    const QString stamp = DateTimeText(DateTextKind::ShortDateTime, 2, u"-", Now(), true).remove(u'\\');
    // A folder of its own for each message, also for two in the same second.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QString folder = UniqueFolderName(AddSlash(temp) + kTempFolderMarker + stamp);
        if (QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            return AddSlash(folder);
    }
    return {};
}

QString MakeTempAttachmentFileName(const QString& name, const QString& folder)
{
    QString target = folder;
    if (target.isEmpty())
        target = MakeMessageTempFolder();
    if (target.isEmpty())
        target = AttachmentTempFolder();
    QString fileName = SafeAttachmentName(name);
    if (fileName.isEmpty())
        fileName = "att" + Today().Date().toString(u"yyMMdd");
    return UniqueFileName(AddSlash(target) + fileName, "[");
}

QString CopyToTempAttachment(const QString& sourceFile, const QString& name, const QString& folder)
{
    try {
        const QString target =
            MakeTempAttachmentFileName(name.isEmpty() ? QFileInfo(sourceFile).fileName() : name, folder);
        return QFile::copy(sourceFile, target) ? target : sourceFile;
    } catch (...) {
        return {};
    }
}

void CheckDeleteTemporaryAttachmentsFolder(const QString& folder, bool onlyWhenEmpty)
{
    constexpr QStringView tag = u"CheckDeleteTemporaryAttachmentsFolder";
    // The marker must begin a folder's name, and stay in the path once it no longer climbs out of folders again:
    // only the runs' own folders carry it.
    const QString cleaned = QDir::cleanPath(folder);
    if (folder.isEmpty() || !("/" + cleaned).contains("/" + kTempFolderMarker, Qt::CaseInsensitive)) {
        AddToDebugLog(tag, "SKIP: %s", folder);
        return;
    }
    AddToDebugLog(tag, "Flag: %s", folder);
    if (onlyWhenEmpty)
        RemoveFolderSafe(cleaned);
    else
        ShellDeleteFolder(cleaned,
                          ShellDeletion{.ToRecycleBin = false, .Confirm = false, .Silent = true, .ShowErrors = false});
}
