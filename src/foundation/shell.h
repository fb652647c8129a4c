#pragma once

#include "platform/desktop.h"

#include <QString>
#include <QStringList>

class QMimeData;

// Opening and printing documents, and deleting to the trash (RunAndWait, for programs, is in platform/desktop.h). Each
// works on the paths it is given as they are: a path is never split or cut.

/// What ShellOpenVerb does with a file.
enum class ShellVerb { Open = 0, Print = 1, Explore = 2 };

/// Opens, prints or shows a file. An executable file is started with the parameters as its arguments (split at
/// blanks, quotes kept together, never through a shell); a document is opened by its desktop program. With no
/// file, the parameters name it. Raises EError when the desktop cannot do it.
void ShellOpenVerb(const QString& file, const QString& parameters, ShellVerb verb);
/// The same, false instead of raising.
bool ShellOpenVerbBool(const QString& file, const QString& parameters, ShellVerb verb);
bool ShellOpen(const QString& file, const QString& parameters = {});
bool PrintDocument(const QString& file);
/// Opens a file or an address such as a web page; a warning tells when no browser could be started.
void OpenDocument(const QString& document);
bool AddToRecentDocs(const QString& fileName);

struct ShellDeletion {
    bool ToRecycleBin = false;  ///< To the user's trash rather than at once.
    bool Confirm = false;       ///< Asks before deleting.
    bool Silent = true;         ///< Shows no progress.
    bool ShowErrors = false;    ///< Tells the user what could not be deleted.
};
/// Deletes files and folders, a folder with its contents. A name whose last part holds "*" or "?" and names no
/// existing entry is a mask, matched against the files of its folder ignoring case. True when every name was deleted.
bool ShellDeleteFiles(const QStringList& names, const ShellDeletion& how);
bool ShellDeleteFolder(const QString& folder, const ShellDeletion& how);
/// Deletes a folder with its contents at once, asking nothing.
bool DeleteFolderQuiet(const QString& folder, bool showErrors = false);

/// The first local file of a drop; the others are ignored.
QStringList GetDroppedFiles(const QMimeData& data);
