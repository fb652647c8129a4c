#include "sending/sending_layer_settings.h"

#include "platform/program_state.h"
#include "sending/amazon_ses_client.h"
#include "sending/delivery_settings.h"
#include "sending/email_server_run.h"
#include "sending/mapi_control.h"
#include "sending/member_sending_options.h"
#include "sending/run_observer.h"
#include "sending/sending_limits.h"
#include "sending/task_schedule.h"

void LoadSendingLayerSettings(const IniFile& settings)
{
    LoadSendingLimits(settings);
    Instance<TMailProgramSending>().Load(settings);
    Instance<TEmailServerRunOptions>().Load(settings);
    Instance<TDeliverySettings>().Load(settings);
    Instance<SendingWindowSettings>().Load(settings);
    Instance<TMemberSendingOptions>().Load(settings);
    Instance<TScheduleDefaults>().Load(settings);
    // Read only: the program's own settings write the key back.
    Instance<AmazonSesState>().ConfiguredUrl = settings.ReadString("Servers", "AmazonSesApiURL");
}

void SaveSendingLayerSettings(IniFile& settings)
{
    SaveSendingLimits(settings);
    Instance<TMailProgramSending>().Save(settings);
    Instance<TEmailServerRunOptions>().Save(settings);
    Instance<TDeliverySettings>().Save(settings);
    Instance<SendingWindowSettings>().Save(settings);
    Instance<TMemberSendingOptions>().Save(settings);
    Instance<TScheduleDefaults>().Save(settings);
}
