#include "requests/web_form_steps.h"

#include "foundation/debug_log.h"

void SendWebFormGroupInformation(const TSmtpAddress& address, const QString&)
{
    AddToDebugLog("SendWebFormGroupInformation", "Not available: %s", address.GetAddress());
}

void SendWebFormSubscriptionInformation(const TSmtpAddress& address, const QString&)
{
    AddToDebugLog("SendWebFormSubscriptionInformation", "Not available: %s", address.GetAddress());
}

bool SendWebFormResponse(const WebFormResponse&)
{
    return false;
}
