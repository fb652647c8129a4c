#pragma once

#include <QString>

// The toolbar add-in is loaded by a small host program of its own, installed beside the main program. Registering
// the add-in puts a desktop entry for that host into the user's applications folder, so that the desktop offers it,
// and records the registration in the program's registry key, where the main program and the add-in read it:
// "OutlookToolbarRegistered" ("True" or "False") and "OutlookToolbarVersion". The main program registers when the
// user turns the toolbar on, the add-in's options when the user changes them there; both call these routines, so
// two processes may do so at the same time, which the registry's own lock allows.

namespace ToolbarHost {
/// The host program's file name in the program folder.
inline constexpr char kProgramName[] = "addin-host";
/// The add-in's version, as the registration records it.
inline constexpr char kVersion[] = "1301";
inline constexpr char kRegisteredValue[] = "OutlookToolbarRegistered";
inline constexpr char kVersionValue[] = "OutlookToolbarVersion";
}  // namespace ToolbarHost

/// The host program beside the running program.
QString ToolbarHostProgram();
/// The desktop entry of the host: quorvane-addin-host.desktop in $XDG_DATA_HOME/applications/.
QString ToolbarHostDesktopEntry();

/// Writes the host's desktop entry, starting hostProgram, then "OutlookToolbarRegistered" = "True" and
/// "OutlookToolbarVersion". Raises EError with the reason when the entry or a value cannot be written; a failure
/// after the entry was written takes the entry away again, so that nothing claims a registration that is not there.
void RegisterToolbarHost(const QString& hostProgram);
/// Writes "OutlookToolbarRegistered" = "False" and removes the desktop entry; a missing entry is no error. Raises
/// EError with the reason when either cannot be done.
void UnregisterToolbarHost();
