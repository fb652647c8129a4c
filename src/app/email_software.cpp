#include "app/email_software.h"

#include "foundation/debug_log.h"
#include "foundation/settings/mail_program_settings.h"
#include "platform/program_state.h"
#include "sending/sending_profiles.h"

void SetEmailSoftware(int kind)
{
    TEmailSoftwareSetting& setting = Instance<TEmailSoftwareSetting>();
    AddToDebugLog("SetEmailSoftware", "%d", kind);
    if (setting.EmailSoftware != kind)
        Instance<TSendingProfiles>().ResetCache();
    setting.EmailSoftware = quint8(kind);
}
