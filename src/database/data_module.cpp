#include "database/data_module.h"

#include "database/module_table_events.h"
#include "database/table_events.h"
#include "platform/program_state.h"

TdmQV::TdmQV()
{
    ConnectTableEvents(*this);
    ConnectModuleTableEvents(*this);
}

TdmQV::~TdmQV()
{
    DataModuleDestroy(*this);
    // The cursors go before the connections that they read.
    tblSendList.reset();
}

QList<Table*> TdmQV::ListCursors()
{
    return {&tblMain,
            &tblGroups,
            &tblLinks,
            &tblSendTasks,
            &tblHistory,
            &tblStats,
            &tblPending,
            &tblSendLog,
            &tblErrors,
            &tblRemoved,
            &tblCustomFieldList,
            &tblAssignedCustomFields,
            &tblBlockedAddresses,
            &tblSendTasks_Display,
            &tblMain_LookUp};
}

TdmQV& dmQV()
{
    return Instance<TdmQV>();
}
