#pragma once

/// Puts the group, membership and statistics routines into the slots that the member routines, the keeping of the
/// list and the list's transactions declare for them.
void ConnectGroupServices();
