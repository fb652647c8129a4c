#pragma once

#include <QString>

/// A group of this name exists; a deleted one counts only with allowDeleted.
bool GroupExists(const QString& name, bool allowDeleted);
/// A group has this ID; a deleted one counts only with allowDeleted.
bool GroupIDExists(int groupId, bool allowDeleted);
