#pragma once

/// Lets the auto-responder replies read the program's settings. Called once at start.
void ConnectAutoResponderOptions();
