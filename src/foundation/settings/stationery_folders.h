#pragma once

#include <QString>

// Where stationery for messages is found when the settings name no folder. What else the effective values of the
// settings need from the layers above comes from FoundationHost.

/// The stationery folder that the system shares between mail programs, as the system registry names it; empty when
/// there is none.
QString SharedStationeryFolder();
/// The stationery shipped with the program.
QString OwnStationeryFolder();
