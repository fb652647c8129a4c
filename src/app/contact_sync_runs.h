#pragma once

#include "exchange/contact_sync.h"

#include <functional>

// The two runs of the contact synchronisation that need no window: the quick run with the saved choices, and the
// daily run. Both keep the program's record of the daily run and of the last successful run, which the main window
// writes with its other settings.

/// The saved choices, run with the review and deletions allowed. False without a run while the first
/// synchronisation is still to come: that one goes through the wizard. Otherwise true, whatever the run gave.
bool QuickOutlookSync();
/// The daily run, when it is switched on and belongs to the open list: no review, deletions as the user allowed.
/// True when it ran to its end.
bool AutomatedOutlookSync();
/// Runs the settings as the wizard does, keeping the last successful run's time.
bool RunOutlookSync(TOutlookSyncSettings& settings, bool interactive, bool allowDeletion);
