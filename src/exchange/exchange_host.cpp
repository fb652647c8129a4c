#include "exchange/exchange_host.h"

#include "foundation/debug_log.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "platform/program_state.h"

QString ExchangeAlone::DefaultGroupForNewMembers()
{
    return Instance<TDatabaseSettings>().GetDefaultGroup();
}

void ExchangeAlone::ProcessAddresses(const QString& caption, const QString& message, const QStringList& addresses)
{
    AddToDebugLog("ProcessAddresses", "%s: %s, %d addresses", caption, message, int(addresses.size()));
    ShowInformation(message + ".\r\n\r\nAdding or removing these addresses is not available in this version.");
}

ExchangeHost& ExchangeLayerHost()
{
    return Instance<ExchangeHost>();
}
