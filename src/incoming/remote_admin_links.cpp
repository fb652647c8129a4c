// Remote administration answers the e-mail commands and the forwarding's question who administers a group.

#include "incoming/email_command_services.h"
#include "incoming/remote_admin.h"
#include "platform/program_state.h"
#include "requests/automated_messages.h"
#include "sending/message_forwarding.h"

namespace {

// Holds no state: a call through the interface goes to the free function of the same name, so the
// e-mail command code depends on the interface alone.
class ListCommandServices : public EmailCommandServices {
public:
    // The leading :: selects the free function; without it the name would find this member, which
    // would call itself without end.
    int RemoteAdminCommandFromName(const QString& word) override { return ::RemoteAdminCommandFromName(word); }

    bool PerformRemoteAdminCommand(const RemoteAdminCommandRequest& request) override
    {
        return ::PerformRemoteAdminCommand(request);
    }

    void SendSubscriptionInformationAdvisory(const TSmtpAddress& address, const QString& group) override
    {
        ::SendSubscriptionInformationAdvisory(address, group);
    }

    void SendGroupInformationAdvisory(const TSmtpAddress& address, const QString& group) override
    {
        ::SendGroupInformationAdvisory(address, group);
    }
};

}  // namespace

// Registers the class above as the implementation behind EmailCommandServices.
void ConnectRemoteAdministration()
{
    Provide<EmailCommandServices, ListCommandServices>();
}
