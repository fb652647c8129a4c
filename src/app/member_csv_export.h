#pragma once

#include <QString>

/// Writes the members of the groups (every member for an empty or all-groups name) to a comma-separated UTF-8 file
/// with a header row: their contact fields and the names of their groups. The rows are read and written a block at a
/// time, so that a list of any size fits in memory, and the file replaces an older one only once it is complete.
/// False when nobody was written or the file could not be; with showMessages the reason is shown.
bool ExportMembersAsCsv(const QString& fileName, const QString& groups, bool showMessages);
