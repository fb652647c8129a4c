#pragma once

#include <QString>
#include <QStringList>

// Editing a document with a program of the desktop.

/// The desktop's program for editing text files (an HTML file would open in the browser, which cannot edit it):
/// the default program for plain text in the desktop's associations. A desktop without one opens the file with its
/// own program. False when nothing could be started.
bool EditWithDesktop(const QString& file);
/// The command line that EditWithDesktop starts for the file; empty when the desktop names no text editor.
QStringList DesktopEditorCommand(const QString& file);
