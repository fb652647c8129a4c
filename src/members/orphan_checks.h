#pragma once

/// Removes the memberships of deleted groups, recounts each member whose stored group count is wrong, and removes
/// the members that belong to no group (or, when the user chooses so for more than five, adds them to the orphans'
/// group). A cancel ends it with true; what was done stays. False after an error, which it shows.
bool CheckForOrphanedMembers();

/// Removes the membership rows whose member no longer exists, asking first when there are more than ten.
bool CheckTblLinksForOrphans();
