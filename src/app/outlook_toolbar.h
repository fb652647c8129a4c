#pragma once

// The program's toolbar inside the desktop mail program. Whether it is shown there is kept in three values under
// the program's registry key, which the add-in reads when the mail program loads it: "OutlookToolbarRegistered",
// written only by the add-in's own registration, and the wishes "OutlookToolbarExplorer" (the main window) and
// "OutlookToolbarInspectors" (message and contact windows). All three are "True"/"False" texts, read tolerantly.

/// Whether the add-in is registered; false when the value is missing.
bool GetOutlookToolbarRegistered();
/// Writes the wish for the main window; when it differs from the registration, registers or unregisters the add-in
/// through its host (app/component_registration.h), telling the user how it went; the registration writes
/// "OutlookToolbarRegistered". Raises EError when the value cannot be written.
void SetOutlookToolbarExplorer(bool value);
/// Whether the toolbar goes into message and contact windows; true when the value is missing.
bool GetOutlookToolbarInspectors();
/// Raises EError when the value cannot be written.
void SetOutlookToolbarInspectors(bool value);
