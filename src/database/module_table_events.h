#pragma once

class TdmQV;

// The data module's small table events; the member grid's place and the group caches are the ListHost's.

/// Before a member is deleted: keeps the member grid's place, unless a transaction is open.
void tblMainBeforeDelete();
/// After members were deleted: goes back to that place, unless a bulk operation or a transaction is running.
void tblMainAfterDelete();
void tblGroupsAfterOpen();
/// After a post or a delete on the groups.
void tblGroupsAfterPost();

/// Binds the events above to the data module's cursors, leaving their other events as they are.
void ConnectModuleTableEvents(TdmQV& dm);
