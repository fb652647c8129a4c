#pragma once

#include <QString>

/// Deletes a group, moving its members to another group or, with an empty target, removing them from it; members
/// left without a group leave the list. The row stays, marked deleted. A group and target that are the same group
/// change nothing.
bool DeleteGroup(const QString& name, const QString& moveToName, bool refreshTrees);
/// The same by ID; a target of -1 removes the members.
bool DeleteGroupByID(int id, int moveToId, bool refreshTrees);
