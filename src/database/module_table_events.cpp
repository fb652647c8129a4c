/*
 * Saves and restores the member grid's position around single deletes and drops the cached group
 * data when the groups change. ConnectModuleTableEvents must run first, and its handlers keep a
 * reference to the data module.
 */
#include "database/module_table_events.h"

#include "database/data_module.h"
#include "database/list_host.h"

void tblMainBeforeDelete(TdmQV& dm)
{
    if (!dm.DBQV.InTransaction())
        dm.Host().SaveMemberGridPosition();
}

void tblMainAfterDelete(TdmQV& dm)
{
    if (!dm.BulkOperation && !dm.DBQV.InTransaction())
        dm.Host().RestoreMemberGridPosition();
}

void tblGroupsAfterOpen(TdmQV& dm)
{
    dm.Host().ClearGroupLookupCache();
}

void tblGroupsAfterPost(TdmQV& dm)
{
    ListHost& host = dm.Host();
    host.ClearGroupLookupCache();
    host.ClearGroupFilterCache();
}

void ConnectModuleTableEvents(TdmQV& dm)
{
    dm.tblMain.Events.BeforeDelete = [&dm] { tblMainBeforeDelete(dm); };
    dm.tblMain.Events.AfterDelete = [&dm] { tblMainAfterDelete(dm); };
    dm.tblGroups.Events.AfterOpen = [&dm] { tblGroupsAfterOpen(dm); };
    dm.tblGroups.Events.AfterPost = [&dm] { tblGroupsAfterPost(dm); };
    // A deleted group makes both caches stale just as a changed one does, so the post handler
    // serves here too.
    dm.tblGroups.Events.AfterDelete = [&dm] { tblGroupsAfterPost(dm); };
}
