#pragma once

#include "foundation/ini_file.h"

// The program's settings records, each one program-wide object reached by Instance<>(), loaded from and saved to
// the settings file together.

struct SettingsLoadOptions {
    /// The sending profiles had to be built from an older version's settings: the program was upgraded. A new
    /// install, which has no profiles at all, is no upgrade.
    bool ProfilesFromOlderSettings = false;
};

void LoadSettingsRecords(const IniFile& ini, const SettingsLoadOptions& options = {});
/// Writes the effective values where a record has them.
void SaveSettingsRecords(IniFile& ini);
