/*
 * Runs the contact synchronisation from saved settings, either on request or as the automated run.
 * Both load the settings, pass them through RunOutlookSync and write them back only when it
 * succeeds.
 */
#include "app/contact_sync_runs.h"

#include "app/program_mail_store.h"
#include "app/program_settings.h"
#include "exchange/contact_sync.h"
#include "exchange/contact_sync_settings.h"
#include "platform/program_state.h"

bool RunOutlookSync(TOutlookSyncSettings& settings, bool interactive, bool allowDeletion)
{
    return PerformOutlookSync(Instance<ExchangeHost>(), Instance<ExchangeWindows>(), ProgramMailStore(), settings,
                              interactive, allowDeletion, Instance<TProgramSettings>().LastSyncDate);
}

bool QuickOutlookSync()
{
    TOutlookSyncSettings settings;
    LoadOutlookSyncSettings(settings);
    if (settings.FirstSync)
        return false;
    if (RunOutlookSync(settings, true, true)) {
        settings.FirstSync = false;
        SaveOutlookSyncSettings(settings);
    }
    return true;
}

bool AutomatedOutlookSync()
{
    const TProgramSettings& program = Instance<TProgramSettings>();
    if (!program.AutomatedOutlookSyncEnabled)
        return false;
    TOutlookSyncSettings settings;
    LoadOutlookSyncSettings(settings);
    // Tested after loading, because the answer depends on the saved settings; a run for another
    // list ends here with nothing changed.
    if (!SyncBelongsToOpenList(settings))
        return false;
    if (!RunOutlookSync(settings, false, program.AutomatedOutlookSyncAllowDeletion))
        return false;
    // Once this is saved, QuickOutlookSync no longer turns the user away for a first
    // synchronisation.
    settings.FirstSync = false;
    SaveOutlookSyncSettings(settings);
    return true;
}
