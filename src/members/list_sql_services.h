#pragma once

/// Connects the error log, the blocked list, the domain look-up and the group caches to the slots through which the
/// member routines and the data module's table events reach them.
void ConnectListSqlServices();
