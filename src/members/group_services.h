#pragma once

/// Puts the group, membership and statistics routines into the slots that the keeping of the list declares for them.
void ConnectGroupServices();
