#pragma once

/// Gives remote administration the application's member-list mail and backup. The program calls it once at start.
void ConnectRemoteAdminServices();
