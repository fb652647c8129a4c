#pragma once

#include <QIcon>
#include <QString>

class TPVBitmap;

// The icons the desktop shows for files: the icon theme's picture of the file's type, told by its name alone, or of a
// folder. The theme is the program's own, set up at start-up. Those that draw into a picture go through the GUI, so
// they run on its thread, in a running QGuiApplication.

/// The icon of a file's type (its name is enough), or of a folder; null when the desktop has none for it.
QIcon GetFileIcon(const QString& fileName);

/// The file's icon at 32 x 32, pv24RGB with its alpha channel, into bitmap. False, and bitmap emptied, when the theme
/// has no icon for the file's type.
bool GetShellIcon(const QString& fileName, TPVBitmap& bitmap);

/// The file's icon at 256 x 256, as GetShellIcon; GetShellIcon's when the theme has none that large.
bool GetJumboShellIcon(const QString& fileName, TPVBitmap& bitmap);
