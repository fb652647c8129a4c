#pragma once

#include <QStringList>

// The names of the countries that the user may block, from the shipped file Countries.ddt: one name a line, in the
// order in which the pickers show them.

/// Replaces the target by the country names. The file is read once a run; when it cannot be read the user is told
/// once, and the list stays empty for the rest of the run.
void GetCountryList(QStringList& target);

/// The program's copy of the country list.
struct CountryListCache {
    bool Loaded = false;
    QStringList Names;
};
