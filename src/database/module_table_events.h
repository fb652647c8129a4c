#pragma once

#include <functional>

class TdmQV;

/// What the data module's small table events need of the main window, which fills them while it lives; an
/// unconnected one does nothing. The group caches are the ListHost's.
struct ModuleTableHooks {
    std::function<void()> SaveMemberGridPosition;
    std::function<void()> RestoreMemberGridPosition;
};

/// Before a member is deleted: keeps the member grid's place, unless a transaction is open.
void tblMainBeforeDelete();
/// After members were deleted: goes back to that place, unless a bulk operation or a transaction is running.
void tblMainAfterDelete();
void tblGroupsAfterOpen();
/// After a post or a delete on the groups.
void tblGroupsAfterPost();

/// Binds the events above to the data module's cursors, leaving their other events as they are.
void ConnectModuleTableEvents(TdmQV& dm);
