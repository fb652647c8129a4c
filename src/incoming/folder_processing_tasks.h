#pragma once

#include "foundation/outlook_folder.h"

#include <QString>

// A folder-processing task: the retrieval goes through every message of one mail folder and acts on it (collects its
// addresses for a group, forwards it, reads it as a web form or writes it to a CSV file). Tasks are sections of
// RetrievalTasks.ddt in the settings folder; the task list owns the file's Active flags and its section names, and
// this is the rest of what the editor does without a window: the catalogue of actions, reading and writing a
// section, and the checks that OK makes, in the order that the user meets them.
//
// The display name is derived from the action and the folder, so the stored one is only information: it is made again
// whenever a task is read or written.

/// What is done with each processed message. Stored as these numbers; the editor offers all but MarkRead, which
/// the folder processing understands in older tasks.
enum class FolderTaskAfterProcessing { Nothing = 0, MarkRead = 1, Move = 2, Delete = 3 };

/// One action of the task: its place in the editor's list, the stored code, the small toolbar picture and the text
/// that the task's display name begins with.
struct FolderTaskAction {
    const char* ListText;
    int Code;
    int ImageIndex;
    const char* DisplayName;
};
inline constexpr FolderTaskAction kFolderTaskActions[] = {
    {"Add to mailing list", 1, 90, "Add members found in folder"},
    {"Remove from mailing list", -1, 89, "Remove members found in folder"},
    {"Process as undeliverable recipient", 9, 92, "Bounce members found in folder"},
    {"Record response from member", 11, 241, "Response received from members found in folder"},
    {"Forward messages to group", 69, 87, "Forward messages found in folder"},
    {"Process messages as web forms", 79, 126, "Process as web forms the messages found in folder"},
    {"Output messages to CSV file", 77, 220, "Export messages found in folder"},
};
/// Positions in kFolderTaskActions.
enum FolderTaskActionPosition {
    kAddToList = 0,
    kRemoveFromList = 1,
    kBounce = 2,
    kRecordResponse = 3,
    kForwardToGroup = 4,
    kWebForms = 5,
    kExportToCsv = 6,
};
inline constexpr int kFolderTaskDisplayImage = 114;

/// The position of a stored action code; an unknown code is the first action.
int FolderTaskActionPositionOf(int code);

/// The task as the editor holds it between reading and writing.
struct TFolderProcessingTask {
    TOutlookFolder ProcessFolder;  ///< The default folder means that none is chosen.
    FolderTaskAfterProcessing AfterProcessing = FolderTaskAfterProcessing::Nothing;
    TOutlookFolder MoveFolder;
    QString Group;            ///< One group, a comma list, or "ALL GROUPS".
    int Action = kAddToList;  ///< The position in kFolderTaskActions.
    /// Sender, To and Cc, body, attached messages and files: "1" or "0" each.
    QString AddressSources = QStringLiteral("1000");
    QString DisplayName;
    QString ExportFileName;
    QString WebFormFieldDelimiter;  ///< Empty when the exported messages are no web forms.
    QString WebFormSchema;          ///< Empty for the default schema.
};

/// RetrievalTasks.ddt in the settings folder.
QString FolderTasksFileName();

/// The action's display name, followed by ", " and the folder's display name when that is not empty.
QString FolderTaskDisplayName(int action, const TOutlookFolder& folder);

/// A new task: no folders chosen, the default group, "Add to mailing list", addresses from the sender only, nothing
/// done after processing.
TFolderProcessingTask NewFolderProcessingTask();

/// Reads the section. False, after "An error was encountered loading your task settings.", when the file cannot be
/// read; the display name is made again in every case.
bool LoadFolderProcessingTask(TFolderProcessingTask& task, const QString& taskFile, const QString& section);

/// Writes every key of the task but Active into the section, keeping the file's other sections. False, after "An
/// error was encountered saving your task settings.", when the file cannot be read or written.
bool SaveFolderProcessingTask(TFolderProcessingTask& task, const QString& taskFile, const QString& section);

/// Whether the address source (0 to 3) is on.
bool FolderTaskAddressSource(const TFolderProcessingTask& task, int source);

/// The checks of OK, in order: a folder to process; when a retrieval account or the member-sending account reads
/// that folder, the user's Yes to using it all the same; a move folder other than the processed one; a usable group
/// for "Add to mailing list" (the group text comes back as corrected); an export file for "Output messages to CSV
/// file"; a move folder when moving is chosen. Each failure has been shown; the first one ends the checks.
bool CheckFolderProcessingTask(TFolderProcessingTask& task);
