#pragma once

#include "foundation/ini_file.h"

// The settings that the sending code keeps in Settings.ini beside the records of the settings layer: the blackout
// window, the Amazon quota, the period counters, where the local mail programs are, the sizes of the run windows and
// the options of members' posts. The program's settings load and save call these together with LoadSettingsRecords
// and SaveSettingsRecords.

void LoadSendingLayerSettings(const IniFile& settings);
void SaveSendingLayerSettings(IniFile& settings);
