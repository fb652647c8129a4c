#pragma once

#include <QString>

#include <functional>

class QWidget;

/// The folder-processing tasks of the task list work on the folders of the desktop mail store, which brings their
/// editor, the folder picker and the run over a folder's messages: Instance<FolderTaskWindows>(). While a slot is
/// empty, the task list's action that needs it tells the user that it is not available.
struct FolderTaskWindows {
    /// Edits the task of the section in RetrievalTasks.ddt: an existing one, a new one, or a new copy of
    /// sourceSection. True when the task was saved.
    std::function<bool(QWidget* owner, const QString& section, bool isNew, const QString& sourceSection)>
        EditFolderProcessingTask;
    /// Asks for a mail folder under the heading, starting at the given folder text; empty when cancelled.
    std::function<QString(const QString& heading, const QString& initialFolder)> PromptForOutlookFolder;
    /// Processes the addresses of the folder's messages by the rules of the task of the section.
    std::function<void(const QString& section, const QString& folder)> RunFolderTask;
};
