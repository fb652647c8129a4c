#pragma once

/// Puts the data module's own routines into the slots through which the list's keeping reaches them (table names
/// in progress texts, the grids' data sources, the stored record counts). The program calls it once at start.
void ConnectDataModuleServices();
