#pragma once

/// Gives remote administration the application's member-list mail, backup and status report. The program calls it once
/// at start.
void ConnectRemoteAdminServices();
