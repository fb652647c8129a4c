#pragma once

#include <QString>

// Registering the add-in: a desktop entry that starts the host, naming the library that the host loads, and the
// registry values that tell the main program that the add-in is there. Each step reports whether it really
// succeeded, so that the caller can tell the user.

/// The host's desktop entry in the user's applications folder.
QString AddInDesktopEntryPath();

/// Writes the desktop entry for the host program and the library, then "OutlookToolbarRegistered" = "True" and
/// "OutlookToolbarVersion". False, with nothing written to the registry, when the entry cannot be written; false
/// also when the registry cannot be.
bool RegisterAddIn(const QString& hostProgram, const QString& libraryPath);
/// Writes "OutlookToolbarRegistered" = "False", then removes the desktop entry. True when both are done; an entry
/// that is not there counts as removed.
bool UnregisterAddIn();
