#include "requests/request_host.h"

#include "foundation/prompts.h"
#include "platform/program_state.h"
#include "requests/member_editor.h"

int RequestsAlone::ConfirmDuplicateMember(const QString&)
{
    return DuplicateCancel;
}

bool RequestsAlone::CheckEnteredAddress(TSmtpAddress& address)
{
    if (!address.Address.isEmpty())
        return true;
    ShowInformation("You have not specified a valid email address");
    return false;
}

bool RequestsAlone::EditNewWebFormSchema(const QString&)
{
    ShowInformation("The web-form schema editor is not available in this version.");
    return false;
}

RequestHost& RequestLayerHost()
{
    return Instance<RequestHost>();
}
