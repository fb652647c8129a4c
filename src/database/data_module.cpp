#include "database/data_module.h"

#include "platform/program_state.h"

TdmQV::TdmQV() = default;

TdmQV::~TdmQV()
{
    // The cursors go before the connections that they read.
    tblSendList.reset();
}

TdmQV& dmQV()
{
    return Instance<TdmQV>();
}
