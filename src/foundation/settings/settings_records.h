#pragma once

#include "foundation/ini_file.h"

// The program's settings records, each one program-wide object reached by Instance<>(), loaded from and saved to
// the settings file together.

struct SettingsLoadOptions {
    /// The sending profiles were found in their own file, not built from older settings.
    bool ProfilesFound = true;
};

void LoadSettingsRecords(const IniFile& ini, const SettingsLoadOptions& options = {});
/// Writes the effective values where a record has them.
void SaveSettingsRecords(IniFile& ini);
