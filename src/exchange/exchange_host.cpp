#include "exchange/exchange_host.h"

#include "platform/program_state.h"

ExchangeHost& ExchangeLayerHost()
{
    return Instance<ExchangeHost>();
}
