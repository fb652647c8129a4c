#include "foundation/settings/settings_records.h"

#include "foundation/settings/auto_checking_settings.h"
#include "foundation/settings/chart_settings.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/debug_settings.h"
#include "foundation/settings/editor_settings.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/settings/request_settings.h"
#include "foundation/settings/sending_settings.h"
#include "platform/program_state.h"

void LoadSettingsRecords(const IniFile& ini, const SettingsLoadOptions& options)
{
    Instance<TDatabaseSettings>().Load(ini);
    Instance<TDatabaseUsageSettings>().Load(ini);
    Instance<TDatabaseBackup>().Load(ini);
    Instance<TSendingSettings>().Load(ini, options.ProfilesFromOlderSettings);
    Instance<TSendingRestrictions>().Load(ini);
    Instance<TSendExclusionSettings>().Load(ini);
    Instance<TAverageDeliveryTimes>().Load(ini);
    Instance<TPersonalizationSettings>().Load(ini);
    Instance<TMessageEditorSettings>().Load(ini);
    Instance<TImageSettings>().Load(ini);
    Instance<TClipArtSettings>().Load(ini);
    Instance<TMessageTrackingSettings>().Load(ini);
    Instance<TAutomatedMessages>().Load(ini);
    Instance<TDoubleOptInSettings>().Load(ini);
    Instance<TRemoteAdminCommands>().Load(ini);
    Instance<TEmailSoftwareSetting>().Load(ini);
    Instance<TOutlookSettings>().Load(ini);
    Instance<TActivityCharts>().Load(ini);
    Instance<TStatsChartSettings>().Load(ini);
    Instance<TAutoCheckingSettings>().Load(ini);
    Instance<TDebugSettings>().Load(ini);
}

void SaveSettingsRecords(IniFile& ini)
{
    Instance<TDatabaseSettings>().Save(ini);
    Instance<TDatabaseUsageSettings>().Save(ini);
    Instance<TDatabaseBackup>().Save(ini);
    Instance<TSendingSettings>().Save(ini);
    Instance<TSendingRestrictions>().Save(ini);
    Instance<TSendExclusionSettings>().Save(ini);
    Instance<TAverageDeliveryTimes>().Save(ini);
    Instance<TPersonalizationSettings>().Save(ini);
    Instance<TMessageEditorSettings>().Save(ini);
    Instance<TImageSettings>().Save(ini);
    Instance<TClipArtSettings>().Save(ini);
    Instance<TMessageTrackingSettings>().Save(ini);
    Instance<TAutomatedMessages>().Save(ini);
    Instance<TDoubleOptInSettings>().Save(ini);
    Instance<TRemoteAdminCommands>().Save(ini);
    Instance<TEmailSoftwareSetting>().Save(ini);
    // Only a user of the desktop mail program has a build to check it against.
    Instance<TOutlookSettings>().Save(ini, Instance<TEmailSoftwareSetting>().Kind() == EmailSoftwareKind::Outlook);
    Instance<TActivityCharts>().Save(ini);
    Instance<TStatsChartSettings>().Save(ini);
    Instance<TAutoCheckingSettings>().Save(ini);
    Instance<TDebugSettings>().Save(ini);
}
