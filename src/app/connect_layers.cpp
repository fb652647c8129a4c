#include "app/connect_layers.h"

#include "app/auto_responder_connections.h"
#include "app/desktop_mailbox.h"
#include "app/folder_run_connections.h"
#include "app/foundation_host.h"
#include "app/import_connections.h"
#include "app/import_session_links.h"
#include "app/list_host.h"
#include "app/main_window_services.h"
#include "app/member_host.h"
#include "app/program_settings.h"
#include "app/program_start.h"
#include "app/remote_admin_links.h"
#include "app/retrieval_timer.h"
#include "app/settings_load.h"
#include "compose/compose_services.h"
#include "exchange/contact_sync.h"
#include "exchange/member_export.h"
#include "incoming/remote_admin.h"
#include "members/member_services.h"
#include "platform/program_state.h"
#include "requests/automated_messages.h"
#include "requests/web_forms.h"
#include "sending/sending_services.h"

namespace {

void ConnectAutomatedMessageSettings()
{
    AutomatedMessageServices& services = Instance<AutomatedMessageServices>();
    services.NeverSendDomains = [] { return Instance<TProgramSettings>().NeverSendDomains_Automated; };
    services.AlwaysReadPersonalizationFieldsFromDB = [] {
        return Instance<TProgramSettings>().AlwaysReadPersonalizationFieldsFromDB;
    };
}

/// The exports leave out the members of the excluded mail domain (the prompts and the sending refuse its addresses
/// through the foundation's host).
void ConnectExcludedDomain()
{
    Instance<MemberExportServices>().IsExcludedAddress = [](const QString& address) {
        return IsVendorAddress(address);
    };
}

/// The contact synchronisation shows its failures as the program's other runs do.
void ConnectContactSync()
{
    Instance<OutlookSyncLinks>().ShowProcessingFailures = [] {
        return Instance<TProgramSettings>().AlwaysShowProcessingFailures;
    };
}

}  // namespace

void ConnectLayers()
{
    Provide<FoundationHost, ProgramFoundationHost>();
    Provide<ListHost, ProgramListHost>();
    Provide<MemberHost, ProgramMemberHost>();
    // The list first, with its data module: the composition's connections replace some of its plain defaults.
    ConnectMemberServices();
    ConnectComposeServices();
    ConnectSendingServices();
    ConnectDesktopMailbox();
    ConnectAutomatedMessages();
    ConnectAutomatedMessageSettings();
    ConnectRemoteAdministration();
    ConnectRemoteAdminServices();
    ConnectAutoResponderOptions();
    ConnectFolderRunOptions();
    ConnectImportServices();
    ConnectImportSessionServices();
    ConnectExcludedDomain();
    ConnectContactSync();
    ConnectAutomaticTimers();
    ConnectProgramStart();
}
