#pragma once

#include <QStringList>

class QMenu;
class QWidget;

// The menu of a set of files: Open, Cut, Copy, Paste, Rename and Delete. Each command acts on each file's own full
// path, so files of several folders that share a name stay apart. Paste puts the clipboard's files into the one folder
// chosen; Rename asks for the new name of the one file chosen; Delete moves the files to the trash after the user
// confirms.

enum class TPVShellCommand { None, Open, Cut, Copy, Paste, Rename, Delete };

/// Fills the menu for the files; each action's data is its command.
void FillShellContextMenu(QMenu& menu, const QStringList& files);

/// Runs one command on the files; true when it did what it says. Failures are shown to the user.
bool RunShellCommand(TPVShellCommand command, const QStringList& files);

/// Shows the menu at (X, Y) of the window and runs what the user chooses; the command chosen, None for none. Nothing
/// for an empty list.
TPVShellCommand ShowShellContextMenu(QWidget* window, const QStringList& files, int x, int y);
