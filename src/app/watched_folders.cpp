/*
 * Works through the files waiting in one folder, sending or importing each in turn.
 * ProcessWatchedFolder lists them once, then moves each into "Done/" before ProcessFile sees it,
 * so the work runs on the moved path. A file that does not succeed goes on from there into
 * "Failed/". Files that arrive during the loop wait for the next call.
 */
#include "app/watched_folders.h"

#include "exchange/import_session.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/text.h"
#include "platform/program_state.h"
#include "sending/message_forwarding.h"

#include <QFileInfo>

namespace {

constexpr char kTag[] = "ProcessWatchedFolder";

/// Moves the file into the folder under its own name, replacing a file of that name there. The path that it has
/// there, or empty when it stays where it was.
QString MoveIntoFolder(const QString& fileName, const QString& folder)
{
    // The folder must end in a slash, as the paths of WatchedDoneFolder and WatchedFailedFolder
    // do: "in/Done/" and "in/a.txt" give "in/Done/a.txt".
    const QString target = folder + QFileInfo(fileName).fileName();
    if (IsReadOnly(fileName))
        ClearReadOnly(fileName);
    if (!MoveFileChecked(fileName, target)) {
        AddToDebugLog(kTag, "Cannot move %s to %s", fileName, folder);
        return {};
    }
    return target;
}

bool ProcessFile(const QString& fileName, bool send)
{
    if (send)
        return ForwardMessageFileToGroup(fileName);
    return ImportMailingList(Instance<ExchangeHost>(), Instance<ExchangeWindows>(),
                             {.FileName = fileName, .PromptImmediately = true, .Silent = true});
}

}  // namespace

QString WatchedDoneFolder(const QString& folder)
{
    return AddSlash(folder) + QStringLiteral("Done/");
}

QString WatchedFailedFolder(const QString& folder)
{
    return AddSlash(folder) + QStringLiteral("Failed/");
}

void ProcessWatchedFolder(const QString& folder, bool send)
{
    if (folder.trimmed().isEmpty())
        return;
    const QString doneFolder = WatchedDoneFolder(folder);
    const QString failedFolder = WatchedFailedFolder(folder);
    SetProcessingCancelled(false);
    const QString caption =
        send ? QStringLiteral("Automatically Sending Files") : QStringLiteral("Automatically Importing Files");
    const QString message =
        send ? QStringLiteral("Generating message from file: %s") : QStringLiteral("Importing from file: %s");

    QStringList files;
    if (!ListFiles(files, folder, {.ExtList = send ? kWatchedSendKinds : kWatchedImportKinds, .FullPaths = true}))
        ShowInformation(Format("Unable to change to the folder, %s.", folder));
    // "Done/" is created only when there is work, and without it nothing is processed.
    if (files.isEmpty() || !ForceFolder(doneFolder))
        return;

    const ProgressScope progress;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString& fileName = files[i];
        if (!UpdateProgress({.Caption = caption,
                             .Message = Format(message, QFileInfo(fileName).fileName()),
                             .Position = i,
                             .Total = files.size(),
                             .AnimationID = 1009}))
            break;
        // In "Done" before the work starts: a file that the run stops in is never taken up again by itself.
        const QString moved = MoveIntoFolder(fileName, doneFolder);
        // A file that cannot be moved ends the whole run; it and the files after it stay in the
        // watched folder.
        if (moved.isEmpty())
            break;
        // Stays false when ProcessFile throws, so an exception and a plain false both lead to
        // "Failed/".
        bool processed = false;
        bool stop = false;
        try {
            processed = ProcessFile(moved, send);
            AddToDebugLog(kTag, "%s: %s", fileName, processed ? "processed" : "failed");
        } catch (const std::exception& error) {
            AddToDebugLog(kTag, "Error: %s", ErrorText(error));
            SetProgressError();
            // Only an exception asks the user; a false result is logged and the loop goes on.
            stop =
                !Confirm(Format("An error was encountered processing the file, %s. Do you want to continue processing?",
                                fileName),
                         MessageType::Error);
        }
        // Runs before the stop test, so the file that ended the run is moved too. If "Failed/"
        // cannot be made, the file remains in "Done/".
        if (!processed && ForceFolder(failedFolder))
            MoveIntoFolder(moved, failedFolder);
        if (stop)
            break;
    }
}
