#include "sending/sending_layer_settings.h"

#include "platform/program_state.h"
#include "sending/email_server_run.h"
#include "sending/mapi_control.h"
#include "sending/sending_limits.h"

void LoadSendingLayerSettings(const IniFile& settings)
{
    LoadSendingLimits(settings);
    Instance<TMailProgramSending>().Load(settings);
    Instance<TEmailServerRunOptions>().Load(settings);
}

void SaveSendingLayerSettings(IniFile& settings)
{
    SaveSendingLimits(settings);
    Instance<TMailProgramSending>().Save(settings);
    Instance<TEmailServerRunOptions>().Save(settings);
}
