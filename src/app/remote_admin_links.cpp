#include "app/remote_admin_links.h"

#include "app/automated_sending.h"
#include "app/information_display.h"
#include "app/retrieval_timer.h"
#include "incoming/remote_admin.h"
#include "platform/program_state.h"

void ConnectRemoteAdminServices()
{
    RemoteAdminServices& services = Instance<RemoteAdminServices>();
    services.SendMailingList = [](const QString& recipient, const QString& group) {
        return SendMailingList({.EmailList = recipient, .Group = group, .IsRemoteCommand = true});
    };
    services.BackupMailingList = [] { return BackupMailingList(false, false, true); };
    services.GetStatusReport = [] { return GetStatusReport(); };
}
