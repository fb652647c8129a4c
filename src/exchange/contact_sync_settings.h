#pragma once

#include "exchange/contact_sync.h"

// The stored choices of the contact synchronisation, in the section "Outlook_Synchronization" of Settings.ini, beside
// the daily run's keys that the program's settings keep. The daily run belongs to the list in which the choices were
// last saved, unless the key says "ALL".

inline constexpr char kOutlookSyncSection[] = "Outlook_Synchronization";

/// Reads the choices; what cannot be read keeps the value that it had. A stored FirstSync of False gives way to the
/// open list's new-list flag, so that a new list starts with an import.
void LoadOutlookSyncSettings(TOutlookSyncSettings& settings);
/// Writes the choices, with QVNSyncDatabase as "ALL" or the open list's folder. An error is shown, and the result is
/// false.
bool SaveOutlookSyncSettings(const TOutlookSyncSettings& settings);

/// The wizard's "Perform synchronization now" and its confirmation box.
struct SyncNowChoices {
    bool SyncNow = true;
    bool SyncNowConfirm = true;
};
SyncNowChoices LoadSyncNowChoices();
void SaveSyncNowChoices(const SyncNowChoices& choices);

/// Whether the daily run belongs to the open list: QVNSyncDatabase is "ALL" or names its folder.
bool SyncBelongsToOpenList(const TOutlookSyncSettings& settings);
