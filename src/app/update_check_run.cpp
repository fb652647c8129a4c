/*
 * Chooses the address that an update check asks and starts the check with it.
 */
#include "app/update_check_run.h"

#include "app/program_settings.h"
#include "app/program_start.h"
#include "net/update_check.h"
#include "platform/build_settings.h"
#include "platform/connection.h"
#include "platform/program_state.h"

QString UpdateCheckAddress()
{
    const QString setting = Instance<TProgramSettings>().UpdateCheckURL.trimmed();
    // A setting of blanks alone counts as unset, because it is trimmed before this test.
    return setting.isEmpty() ? BuildSettings::UpdateUrl().trimmed() : setting;
}

void RunUpdateCheck(const QString& productCode, const QString& registryKey, bool manual)
{
    // Set before the call, so the flag already holds while the check runs.
    LifeCycle().UpdateCheckStarted = true;
    CheckForUpdates({.ProductCode = productCode,
                     .RegistryKey = registryKey,
                     .ServerAddress = UpdateCheckAddress(),
                     .Manual = manual,
                     .Connected = IsConnectedToInternet});
}
