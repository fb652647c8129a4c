#pragma once

#include <QString>

// Making a folder the open list: creating, upgrading or repairing it on the way, and the questions that pick a
// folder. Exactly one list is open at a time; dmQV().DatabaseOpen tells whether one is.

/// What OpenDatabase does when the folder holds no list.
enum class OpenMode {
    Report = 0,  ///< Says so, and offers to open the list last used.
    Ask = 1,     ///< Asks whether to create one there.
    Create = 2,  ///< Creates one without asking.
};

/// The history code of a list's creation. The catalogue of history codes lies in a later layer, which checks that
/// its CreatedDatabase is this value.
inline constexpr int kCreatedDatabaseHistory = 4000;

struct OpenRequest {
    QString Folder;
    OpenMode Mode = OpenMode::Report;
    QString DatabaseName;      ///< The name of a list created on the way.
    bool ForcePrompt = false;  ///< Passed to ReopenLastDatabase when Report offers the last list.
};

/// Makes the folder the open list. Success is dmQV().DatabaseOpen. An open that ends because the folder holds no
/// list leaves the list that was open as it was; one that fails or is declined later leaves none open.
void OpenDatabase(const OpenRequest& request);
/// Opens the first list of the recent list that still exists, unless forcePrompt; else asks for a folder.
void ReopenLastDatabase(bool forcePrompt);
/// Makes the folder and every table in it. False, after saying why, when that failed.
bool CreateDatabase(const QString& folder, const QString& databaseName);

/// Asks for a folder and opens it in the mode; false when the choice was cancelled.
bool PromptToSelectDatabase(const QString& caption, bool newFolderButton, OpenMode mode, const QString& prompt);
bool PromptToCreateOrOpenDatabase();
bool PromptToOpenDatabase();
/// Imports the members of a list of the older format into the open one; false when it could not be opened.
bool PromptToImportLegacyDatabase();

/// Saves the open list, then runs the backup that the settings ask for on closing.
void CloseDatabase();
/// Writes what the open list holds in memory: the pending statistics, its counts and information file, the grid's
/// custom columns, and every table's buffers.
void SaveDatabase(bool reportErrors);

/// Detaches the grids from the cursors, and attaches them again; a group-list refresh asked for meanwhile runs then.
void DisableDataSources();
void EnableDataSources();
