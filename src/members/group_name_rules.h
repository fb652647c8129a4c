#pragma once

#include <QString>

/// Whether a name may be a group's: none of the characters that the filters, the request commands and the message
/// files give a meaning, not the pseudo group, and, when asked, no comma and no blank. An empty name passes; callers
/// test emptiness themselves. With showMessages the user is told why, and may allow a blank for the rest of the run.
bool IsValidGroupName(const QString& name, bool showMessages, bool warnSpaces, bool rejectCommas);
/// A name or a comma list with the characters that no group name may hold dropped, and blanks inside names written
/// as "_" unless the settings allow them.
QString CleanGroupNames(const QString& text);
