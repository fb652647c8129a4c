#pragma once

#include <QString>
#include <QStringList>
#include <Qt>

class QMimeData;

// The desktop's side of the picture views' files: opening a file with its program, the user's special folders,
// copying, moving and deleting lists of files, and file lists on the clipboard and in drags.
//
// Copies and moves are our own: a move within one file system renames, one across file systems deletes the source
// only after its copy is complete and closed, and a move onto the file itself does nothing. A delete goes to the
// desktop's trash unless it is permanent. A file that this process holds open (a list's database, its log) is never
// copied, since reading it through another descriptor would drop the database engine's locks on it. File names stay
// Unicode and compare with case. Confirmations, progress (with Cancel) and error messages go through the program's
// prompts and progress display, each only when its switch asks for it.

inline constexpr int kShellMove = 1;
inline constexpr int kShellCopy = 2;
inline constexpr int kShellDelete = 3;

/// Opens the file with the desktop's program for it; EPVException with the reason when that fails.
void ShellLaunchFile(const QString& fileName);

/// The user's special folders, with a trailing path delimiter; empty when the desktop names none.
QString GetMyDocumentsFolder();
QString GetMyPicturesFolder();
QString GetMyVideosFolder();
QString GetDesktopFolder();

/// One operation on the files: a move or copy into the folder Destination, or a delete (to the trash when
/// AllowUndo). True when every file was handled and nothing was cancelled or refused. Without RenameOnCollision an
/// existing file is replaced only when ShowConfirmation is off or the user says yes.
bool ShellFileListOperation(int operation, const QStringList& files, const QString& destination, bool renameOnCollision,
                            bool allowUndo, bool showConfirmation, bool showProgress, bool verboseErrors);
/// Copies and moves allow undo; a delete only when it goes to the trash.
bool ShellCopyFileList(const QStringList& files, const QString& destination, bool renameOnCollision,
                       bool showConfirmation, bool showProgress, bool verboseErrors);
bool ShellMoveFileList(const QStringList& files, const QString& destination, bool renameOnCollision,
                       bool showConfirmation, bool showProgress, bool verboseErrors);
bool ShellDeleteFileList(const QStringList& files, bool showConfirmation, bool showProgress, bool verboseErrors,
                         bool toTrash);

/// Renames a file within its own folder; the reason as a message, or empty on success.
QString ShellRenameFile(const QString& fileName, const QString& newName);

// File lists on the clipboard and in drags. A list is written as text/uri-list with both desktops' cut markers when
// cut, and as "Preferred DropEffect" (2 = move); any of the markers reads as cut, except an effect other than 2.

/// The data of a file list; null for an empty list.
QMimeData* CreateFilesMimeData(const QStringList& files, bool cut);
/// The local files in the data and whether they were cut; false with an empty list when there are none.
bool ReadFilesMimeData(const QMimeData* data, QStringList& files, bool& isCut);

/// Puts the files on the clipboard, marked as cut or not; false with the clipboard unchanged for an empty list or
/// when there is no clipboard.
bool CutFilesToClipboard(const QStringList& files);
bool CopyFilesToClipboard(const QStringList& files);
/// The files on the clipboard (Files may be null) and whether they were cut; false when it holds no file list.
bool GetClipboardFiles(QStringList* files, bool& isCut);

/// What a drop may do.
enum TPVFileDragDropAction { pvdaCopy = 1, pvdaMove = 2 };
using TPVFileDragDropActions = int;
/// The effect of a drop: a move with Shift when both are allowed, else a copy; the one allowed; none when neither is.
Qt::DropAction FileDropEffect(TPVFileDragDropActions allowed, Qt::KeyboardModifiers modifiers);
