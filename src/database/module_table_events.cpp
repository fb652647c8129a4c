#include "database/module_table_events.h"

#include "database/data_module.h"
#include "database/list_host.h"
#include "platform/program_state.h"

void tblMainBeforeDelete()
{
    if (!dmQV().DBQV.InTransaction())
        ListLayerHost().SaveMemberGridPosition();
}

void tblMainAfterDelete()
{
    const TdmQV& dm = dmQV();
    if (!dm.BulkOperation && !dm.DBQV.InTransaction())
        ListLayerHost().RestoreMemberGridPosition();
}

void tblGroupsAfterOpen()
{
    ListLayerHost().ClearGroupLookupCache();
}

void tblGroupsAfterPost()
{
    ListHost& host = ListLayerHost();
    host.ClearGroupLookupCache();
    host.ClearGroupFilterCache();
}

void ConnectModuleTableEvents(TdmQV& dm)
{
    dm.tblMain.Events.BeforeDelete = tblMainBeforeDelete;
    dm.tblMain.Events.AfterDelete = tblMainAfterDelete;
    dm.tblGroups.Events.AfterOpen = tblGroupsAfterOpen;
    dm.tblGroups.Events.AfterPost = tblGroupsAfterPost;
    dm.tblGroups.Events.AfterDelete = tblGroupsAfterPost;
}
