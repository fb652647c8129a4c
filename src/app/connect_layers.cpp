#include "app/connect_layers.h"

#include "app/desktop_mailbox.h"
#include "app/exchange_host.h"
#include "app/foundation_host.h"
#include "app/list_host.h"
#include "app/main_window_services.h"
#include "app/member_host.h"
#include "app/program_settings.h"
#include "app/program_start.h"
#include "app/retrieval_host.h"
#include "app/retrieval_timer.h"
#include "app/settings_load.h"
#include "compose/compose_services.h"
#include "database/data_module.h"
#include "incoming/email_command_services.h"
#include "platform/program_state.h"
#include "requests/web_forms.h"
#include "sending/sending_services.h"

void ConnectLayers()
{
    SetFoundationHost(Instance<ProgramFoundationHost>());
    // The host before the data module, so that it outlives every use the data module makes of it.
    ProgramListHost& list = Instance<ProgramListHost>();
    dmQV().SetHost(list);
    Provide<MemberHost, ProgramMemberHost>();
    Provide<ExchangeHost, ProgramExchangeHost>();
    Provide<EmailCommandServices, ListCommandServices>(Provide<RetrievalHost, ProgramRetrievalHost>());
    // The list first, with its data module: the composition's connections replace some of its plain defaults.
    ConnectComposeServices();
    ConnectSendingServices();
    ConnectDesktopMailbox();
    ConnectProgramStart();
}
