#include "incoming/incoming_services.h"

#include "foundation/settings/settings_links.h"
#include "incoming/retrieval_accounts.h"
#include "platform/program_state.h"

namespace {

class ListedRetrievalAccounts : public RetrievalAccountsInfo {
public:
    bool HasEnabledPopAccount() const override { return Instance<TRetrievalAccounts>().HasEnabledPopAccount(); }
};

}  // namespace

void ConnectIncomingServices()
{
    Provide<RetrievalAccountsInfo, ListedRetrievalAccounts>();
}
