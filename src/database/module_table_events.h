#pragma once

class TdmQV;

// The data module's small table events; the member grid's place and the group caches are those of the data
// module's ListHost.

/// Before a member is deleted: keeps the member grid's place, unless a transaction is open.
void tblMainBeforeDelete(TdmQV& dm);
/// After members were deleted: goes back to that place, unless a bulk operation or a transaction is running.
void tblMainAfterDelete(TdmQV& dm);
void tblGroupsAfterOpen(TdmQV& dm);
/// After a post or a delete on the groups.
void tblGroupsAfterPost(TdmQV& dm);

/// Binds the events above to the data module's cursors, leaving their other events as they are.
void ConnectModuleTableEvents(TdmQV& dm);
